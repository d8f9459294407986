// The resource library's pools of ids. A pool costs little more than a bit for each id of its range, and
// no call but creation takes longer than a few word operations.
//
// Fresh ids go round: the search starts behind the last one handed out, so an id that has just been
// freed is the last to come back, and a late message about its old holder finds nothing.
#pragma once

#include "zok/zok.h"

// 0 is no pool. Ids are not reused, so a stale one is harmless.
using ZOBAN_POOL_ID = uint32_t;

enum ZOBAN_POOL_RESULT : uint32_t {
    ZOBAN_POOL_CREATED = 3,
    ZOBAN_POOL_CREATE_FAILED = 4,
    ZOBAN_RES_ALLOCATED = 7,
    ZOBAN_RES_EXHAUSTED = 8,  // or there is no such pool
    ZOBAN_RES_RESERVED = 9,
    ZOBAN_RES_OUT_OF_RANGE = 10,  // or there is no such pool
    ZOBAN_RES_TAKEN = 14,
};

struct ZOBAN_RES_RANGE_S {
    uint32_t first;
    uint32_t last;  // included

    bool Holds(uint32_t id) const { return first <= id && id <= last; }
};

// The pool is one block of `memory`. Only a pool made by the second call can be given a step.
ZOBAN_POOL_RESULT ZOBAN_CreatePool(ZOK_MEM_HANDLE memory, ZOBAN_RES_RANGE_S range, ZOBAN_POOL_ID& pool);
ZOBAN_POOL_RESULT ZOBAN_CreatePool_Ex(ZOK_MEM_HANDLE memory, ZOBAN_RES_RANGE_S range, ZOBAN_POOL_ID& pool);
void ZOBAN_DestroyPool(ZOBAN_POOL_ID pool);

// Spreads fresh ids: the search for the next starts `step` behind the last. Every id can still be had.
void ZOBAN_SetStep(ZOBAN_POOL_ID pool, uint32_t step);

ZOBAN_POOL_RESULT ZOBAN_AllocOneResID(ZOBAN_POOL_ID pool, uint32_t& id);
ZOBAN_POOL_RESULT ZOBAN_SpecifyAllocOneResID(ZOBAN_POOL_ID pool, uint32_t id);

// Does nothing for an id that is not taken.
void ZOBAN_FreeOneResID(ZOBAN_POOL_ID pool, uint32_t id);

uint32_t ZOBAN_GetFreeResNum(ZOBAN_POOL_ID pool);
