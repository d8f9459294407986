// The component allocates only from its memory handles, one for each class of objects, so that the
// platform's statistics say where the memory is. Failure is a null result that the caller handles.
#pragma once

#include <memory>

#include "tnq/context.h"
#include "zok/memory.h"

inline ZOK_MEM_HANDLE TNQ_MemHandle(MemClass memClass, const TNQ_LOCAL_S& ctx) {
    return ctx.memory.handles[Raw(memClass) - 1];
}

// A value-initialised T, or null.
template <class T>
T* TNQ_New(MemClass memClass, const TNQ_LOCAL_S& ctx, std::source_location at = std::source_location::current()) {
    return ZOK_New<T>(TNQ_MemHandle(memClass, ctx), at);
}

// Accepts null.
template <class T>
void TNQ_Delete(T* object, std::source_location at = std::source_location::current()) {
    ZOK_Delete(object, at);
}

// `count` value-initialised elements, or an empty span. TNQ_Delete(span.data()) frees them.
template <class T>
std::span<T> TNQ_NewArray(size_t count, MemClass memClass, const TNQ_LOCAL_S& ctx,
                          std::source_location at = std::source_location::current()) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (count == 0 || count > SIZE_MAX / sizeof(T)) return {};
    void* block = ZOK_Malloc_F(TNQ_MemHandle(memClass, ctx), count * sizeof(T), at.file_name(), at.line());
    if (!block) return {};
    std::uninitialized_value_construct_n(static_cast<T*>(block), count);
    return {static_cast<T*>(block), count};
}

// Holds a block until it is linked where it belongs, or for the length of a call.
struct BlockDeleter {
    template <class T>
    void operator()(T* object) const {
        TNQ_Delete(object);
    }
};

template <class T>
using Owned = std::unique_ptr<T, BlockDeleter>;
