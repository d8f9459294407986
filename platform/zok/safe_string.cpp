/*
 * Copies, fills and formats into a buffer whose size the caller gives as `room`. The three string
 * calls test the destination and then meet in PutText, which measures, checks and writes; the
 * variadic formatter hands its arguments to the va_list one. A copy that does not fit leaves
 * nothing of its text behind, while formatted text is cut.
 */
#include "zok/safe_string.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Puts at most `count` characters of `source` behind the first `kept` of `destination`.
int PutText(char* destination, size_t room, size_t kept, const char* source, size_t count) {
    // Looks at no more than `room` characters, so an unterminated source is not read further.
    const size_t length = source ? strnlen(source, std::min(count, room)) : 0;
    // The terminator needs a place too: with room 4, "abc" fits and "abcd" is refused. An append
    // that fails also loses the text that was there.
    if (!source || kept + length >= room) {
        destination[0] = '\0';
        return source ? ERANGE : EINVAL;
    }
    std::memmove(destination + kept, source, length);
    destination[kept + length] = '\0';
    return 0;
}

}  // namespace

int memcpy_s(void* destination, size_t room, const void* source, size_t count) {
    if (!destination) return EINVAL;
    if (!source || count > room) {
        std::memset(destination, 0, room);
        return source ? ERANGE : EINVAL;
    }
    // memmove, as the two ranges may overlap.
    std::memmove(destination, source, count);
    return 0;
}

int memset_s(void* destination, size_t room, int value, size_t count) {
    if (!destination) return EINVAL;
    // Fills what there is even when `count` is too large, and reports that afterwards.
    std::memset(destination, value, std::min(count, room));
    return count > room ? ERANGE : 0;
}

int strcpy_s(char* destination, size_t room, const char* source) {
    return strncpy_s(destination, room, source, SIZE_MAX);
}

int strncpy_s(char* destination, size_t room, const char* source, size_t count) {
    if (!destination || room == 0) return EINVAL;
    return PutText(destination, room, 0, source, count);
}

int strncat_s(char* destination, size_t room, const char* source, size_t count) {
    if (!destination || room == 0) return EINVAL;
    // With no terminator within `room`, the kept length is `room` itself and PutText gives ERANGE.
    return PutText(destination, room, strnlen(destination, room), source, count);
}

int snprintf_truncated_s(char* destination, size_t room, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf_truncated_s(destination, room, format, arguments);
    va_end(arguments);
    return length;
}

int vsnprintf_truncated_s(char* destination, size_t room, const char* format, va_list arguments) {
    if (!destination || room == 0) return -1;
    const int wanted = std::vsnprintf(destination, room, format, arguments);
    if (wanted < 0) {
        destination[0] = '\0';
        return -1;
    }
    // vsnprintf gives the length of the uncut text: 12 characters into room 8 give 7.
    return static_cast<int>(std::min<size_t>(wanted, room - 1));
}
