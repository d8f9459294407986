// Bounds-checked memory and string functions in the style of C11's Annex K, and formatters that cut
// what does not fit. The checked functions give 0, or an errno value after emptying the destination.
#pragma once

#include <cstdarg>
#include <cstddef>

int memcpy_s(void* destination, size_t room, const void* source, size_t count);
int memset_s(void* destination, size_t room, int value, size_t count);
int strcpy_s(char* destination, size_t room, const char* source);
int strncpy_s(char* destination, size_t room, const char* source, size_t count);
int strncat_s(char* destination, size_t room, const char* source, size_t count);

// The length of what was written, at most `room` - 1; -1 without room or for a format error.
[[gnu::format(printf, 3, 4)]] int snprintf_truncated_s(char* destination, size_t room, const char* format, ...);
[[gnu::format(printf, 3, 0)]] int vsnprintf_truncated_s(char* destination, size_t room, const char* format,
                                                        va_list arguments);
