// Texts of bounded length. They live on the stack or inside a record, and cut what does not fit.
#pragma once

#include <array>
#include <cstdarg>
#include <string_view>

#include "zok/safe_string.h"

// At most Size - 1 characters and their terminator.
template <size_t Size>
class FixedText {
public:
    FixedText() { chars_[0] = '\0'; }

    [[gnu::format(printf, 2, 3)]] FixedText& Append(const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        AppendV(format, arguments);
        va_end(arguments);
        return *this;
    }

    // False for a format error, which adds nothing.
    [[gnu::format(printf, 2, 0)]] bool AppendV(const char* format, va_list arguments) {
        const int added = vsnprintf_truncated_s(&chars_[length_], Size - length_, format, arguments);
        if (added > 0) length_ += added;
        return added >= 0;
    }

    void Clear() { *this = {}; }

    const char* c_str() const { return chars_.data(); }
    size_t Length() const { return length_; }
    operator std::string_view() const { return {chars_.data(), length_}; }

private:
    std::array<char, Size> chars_;
    size_t length_ = 0;
};
