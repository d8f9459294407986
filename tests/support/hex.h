// Messages written out by hand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zok/bytes.h"

// The bytes of a text such as "000c 80 02 00000001". Blanks are free; "00*12" repeats a byte.
std::vector<uint8_t> Hex(std::string_view text);

// In groups of four bytes, so that `EXPECT_EQ(HexText(actual), HexText("..."))` shows where two differ.
std::string HexText(Bytes bytes);
inline std::string HexText(std::string_view text) { return HexText(Hex(text)); }

// The message cut short at each length, each cut in an allocation of exactly its size.
std::vector<std::vector<uint8_t>> Truncations(Bytes message);
