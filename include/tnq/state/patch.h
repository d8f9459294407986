// State that is set aside for hot patches. Without a patch all of it stays 0.
#pragma once

#include <array>

#include "zok/hozun.h"

inline constexpr uint32_t TNQ_PATCH_RESERVE_JOBS = 50;

struct PatchState {
    uint32_t uiLmtPatchJobFlag1;
    uint32_t uiLmtPatchJobFlag2;
    HOZUN_TIMER hLmtPatchOnceTimer;
    HOZUN_TIMER hLmtPatchPeriodTimer;
    HOZUN_TIMER hLmtPatchResvTimer;
    uint32_t uiLmtPatchState1;
    uint32_t uiLmtPatchState2;
    std::array<uint32_t, TNQ_PATCH_RESERVE_JOBS> auiPatchRsvJobFlag;
};
