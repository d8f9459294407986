// Typed allocation from a memory handle. Failure is a null result, never an exception.
#pragma once

#include <new>
#include <source_location>

#include "zok/zok.h"

// A value-initialised T, or null.
template <class T>
T* ZOK_New(ZOK_MEM_HANDLE handle, std::source_location at = std::source_location::current()) {
    void* block = ZOK_Malloc_F(handle, sizeof(T), at.file_name(), at.line());
    return block ? new (block) T() : nullptr;
}

// Accepts null.
template <class T>
void ZOK_Delete(T* object, std::source_location at = std::source_location::current()) {
    if (!object) return;
    object->~T();
    ZOK_Free_F(object, at.file_name(), at.line());
}
