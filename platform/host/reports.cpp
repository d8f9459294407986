/*
 * Recycles the fixed-size blocks that hold log records, and turns printf-style formats with their
 * argument lists into strings. Each thread has its own stack of spare blocks: taking pops one or
 * falls back to the heap, giving pushes it back until the stack is full, and topping up fills it
 * ahead of need. The two formatters share no state with it.
 */
#include "host/reports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/sanitizers.h"

namespace {

#if defined(ZOK_ADDRESS_SANITIZER)
constexpr size_t kMostKeptLogBlocks = 0;
#else
// What a log gives back beyond this, as when a long log is cleared, goes back to the heap.
constexpr size_t kMostKeptLogBlocks = 1024;
#endif

// The blocks are the thread's, as the boards that it runs are.
std::vector<void*>& KeptBlocks() {
    // The vector is never deleted, so logs destroyed late in the thread's exit can still give
    // blocks back.
    thread_local auto* kept = [] {
        auto* blocks = new std::vector<void*>();
        // The size never passes this reserve, so giving a block back never makes the vector itself
        // allocate.
        blocks->reserve(kMostKeptLogBlocks);
        return blocks;
    }();
    return *kept;
}

}  // namespace

void* zok::TakeLogBlock() {
    std::vector<void*>& kept = KeptBlocks();
    if (kept.empty()) return ::operator new(kLogBlockBytes);
    void* block = kept.back();
    kept.pop_back();
    return block;
}

void zok::GiveLogBlock(void* block) {
    std::vector<void*>& kept = KeptBlocks();
    if (kept.size() < kMostKeptLogBlocks) {
        kept.push_back(block);
    } else {
        ::operator delete(block);
    }
}

void zok::KeepLogBlocks(size_t count) {
    std::vector<void*>& kept = KeptBlocks();
    count = std::min(count, kMostKeptLogBlocks);
    while (kept.size() < count) kept.push_back(::operator new(kLogBlockBytes));
}

size_t zok::KeptLogBlocks() { return KeptBlocks().size(); }

std::string zok::FormatText(const char* format, va_list arguments) {
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and leaves the original for the writing
    // pass.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};

    std::string text(length, '\0');
    // For "%d LSPs" with 12 the length is 7 and the size passed 8: the terminator lands on the
    // string's own.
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
            // Without the conversion's type the later arguments can't be read; "%%" stops here
            // too, so "a%u%%b" with 7 gives "a7".
            break;
        }
    }
    return text;
}
