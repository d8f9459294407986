// Small services of the store that belong to no single kind of block.
#pragma once

#include "tnq/context.h"

// 0 when there is no such LSP.
uint16_t TNQ_GetLspTypeByXcIndex(uint32_t xcIndex, const TNQ_LOCAL_S& ctx);

// A product that does not fit is the largest number.
uint64_t TNQ_Uint64Mut(uint64_t a, uint64_t b);

// From 0 to `bound`; the bound itself comes once in 2^32 draws. 0 when the platform has no random bytes.
uint32_t TNQ_Random(uint32_t bound);

// Whether health records are stored.
bool TNQ_TAVU_HealthCmdIsOpen(const TNQ_LOCAL_S& ctx);

// For tear-down.
void TNQ_DestroyEgressOamTree(TNQ_LOCAL_S& ctx);
void TNQ_FreeAllAgingLogData(TNQ_LOCAL_S& ctx);
