/*
 * Converts between hand-written hex and bytes, and cuts a message at each shorter length for tests
 * of incomplete input.
 */
#include "tests/support/hex.h"

#include <charconv>
#include <stdexcept>

std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); at != end;) {
        if (*at == ' ' || *at == '\n') {
            ++at;
            continue;
        }
        uint8_t byte = 0;
        // A lone digit or a non-hex character stops the parse before two characters are read, so
        // "0g" throws.
        if (end - at < 2 || std::from_chars(at, at + 2, byte, 16).ptr != at + 2) {
            throw std::invalid_argument("bad hex at: " + std::string(at, end));
        }
        at += 2;
        size_t count = 1;
        // The count is decimal: "00*12" gives twelve bytes, not eighteen.
        if (at != end && *at == '*') at = std::from_chars(at + 1, end, count).ptr;
        bytes.insert(bytes.end(), count, byte);
    }
    bytes.shrink_to_fit();
    return bytes;
}

std::string HexText(Bytes bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Byte 4 is preceded by a blank, byte 32 by a newline.
        if (i != 0 && i % 4 == 0) text += i % 32 == 0 ? '\n' : ' ';
        text += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 0xF]};
    }
    return text;
}

std::vector<std::vector<uint8_t>> Truncations(Bytes message) {
    std::vector<std::vector<uint8_t>> cuts;
    // Starts with the empty cut and stops short of the whole message.
    for (size_t length = 0; length < message.size(); ++length)
        cuts.emplace_back(message.begin(), message.begin() + length);
    return cuts;
}
