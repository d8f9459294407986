// Which handler answers which class of display query.
#pragma once

#include "config/query.h"

struct DisplayClass {
    uint32_t classId;
    const char* name;
    DisplayHandler* handler;
};

// Null for a class that is not known.
const DisplayClass* TNQ_FindDisplayClass(uint32_t classId);
