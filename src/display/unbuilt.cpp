// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "display/display.h"
#include "display/track_source.h"
#include "display/verification.h"

// display.h
Result TNQ_GetMplsLspStatis(StaticLspStatistics&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_InitFlowStat(TNQ_LOCAL_S&) {}

// track_source.h
Result TNQ_ProcDelayTrackSourceTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// verification.h
void TNQ_StartVerification(TNQ_LOCAL_S&) {}
