// A word in hex, to write beside literal hex: Hex("0004 0008" + HexWord(index)).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string HexWord(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", value);
    return text;
}
