#include "host/reports.h"

#include <cstdio>
#include <cstring>

std::string zok::FormatText(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};

    std::string text(length, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

// As printf would write them, one after the other; a conversion that is not known ends the text.
std::string zok::FormatTypedText(const char* format, va_list arguments) {
    std::string text;
    for (const char* at = format; *at;) {
        if (*at != '%') {
            text += *at++;
            continue;
        }
        if (std::strncmp(at, "%_T_4", 5) == 0) {
            uint32_t value = 0;
            std::memcpy(&value, va_arg(arguments, const void*), sizeof(value));
            text += std::to_string(value);
            at += 5;
        } else if (at[1] == 'u') {
            text += std::to_string(va_arg(arguments, unsigned));
            at += 2;
        } else if (at[1] == 'd') {
            text += std::to_string(va_arg(arguments, int));
            at += 2;
        } else if (at[1] == 'x') {
            char number[16];
            std::snprintf(number, sizeof(number), "%x", va_arg(arguments, unsigned));
            text += number;
            at += 2;
        } else if (at[1] == 's') {
            const char* string = va_arg(arguments, const char*);
            text += string ? string : "";
            at += 2;
        } else {
            break;
        }
    }
    return text;
}
