// The timer library and the slots of the timers that belong to no object.
#pragma once

#include "tnq/timer.h"
#include "zok/list.h"

// A timer's parameter as the timer service holds it.
struct TimerBlock {
    ListLink link;
    bool periodic;
    TNQ_TIMER_PARA_S parameter;
};

struct TimerState {
    HOZUN_LIB lib;
    HOZUN_INSTANCE instance;
    List<&TimerBlock::link> blocks;

    HOZUN_TIMER verify;
    HOZUN_TIMER delayedVerify;
    HOZUN_TIMER batchBackup;
    HOZUN_TIMER healthBatchBackup;
    HOZUN_TIMER flowRelease;
    HOZUN_TIMER logStatistic;
    HOZUN_TIMER rm4ApplyService;
    HOZUN_TIMER rm6ApplyService;
    HOZUN_TIMER producersCompState;
    HOZUN_TIMER biSlspWalk;
    HOZUN_TIMER staticCrLspWalk;
    HOZUN_TIMER ringWalk;

    uint32_t fullFlowReleasePasses;
    uint32_t slowFlowReleaseStep;
    uint32_t flowReleaseCreateFailures;
    uint8_t logStatisticRuns;
};
