// The timers that guard exchanges with peers and with the standby.
#pragma once

#include "tnq/context.h"

// Declares the starters, stoppers and expiry handlers of the timers kept for peers. The FES and
// FRR timers come as pairs that start and stop them, while the handlers take the timer's parameter
// block and report a Result.
void TNQ_CreateRm4ApplyServiceTimer(TNQ_LOCAL_S& ctx);
void TNQ_CreateRm6ApplyServiceTimer(TNQ_LOCAL_S& ctx);
void TNQ_CreateProducersCompStateTimer(TNQ_LOCAL_S& ctx);

void TNQ_CreateFesFastDelTimer(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);
void TNQ_DelFesFastDelTimer(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);
void TNQ_CreateFesTableStateTimer(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);
void TNQ_DelFesTableStateTimer(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);

// The timer's parameter id is the out-segment's index.
void TNQ_CreateFRRDelayDownLoadTimer(TNQ_OUT_SEGMENT_CB_S& outSegment, TNQ_LOCAL_S& ctx);
// Takes the FRR record, where the creation above takes the out-segment itself, so a caller needs a
// different object to stop the timer.
void TNQ_DelFRRDelayDownLoadTimer(TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx);

Result TNQ_ProcVerifyTimerCallBack(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBatchBackupCallBack(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcFesFastDelTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcFesTableStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcProducersCompStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
