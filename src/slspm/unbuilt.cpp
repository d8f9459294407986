// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "slspm/alarm.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"

// static_lsp.h
void TNQ_SLSPM_Init(TNQ_LOCAL_S&) {}
void TNQ_SLSPM_DeInit(TNQ_LOCAL_S&) {}
void TNQ_SLSPM_StartAllStaticWalkTimer(TNQ_LOCAL_S&) {}
void TNQ_SLSPM_StartBiSlspWalkTimer(TNQ_LOCAL_S&) {}
void TNQ_SLSPM_StartStaticCrLspWalkTimer(TNQ_LOCAL_S&) {}
void TNQ_SLSPM_StartRingWalkTimer(TNQ_LOCAL_S&) {}
void TNQ_SLSPM_HA_StartTnqInternalSmoothJob(TNQ_LOCAL_S&) {}
void TNQ_SLSPM_HA_StartSmoothWithTnq(TNQ_LOCAL_S&) {}
void TNQ_SLPPM_HA_StartRecoverAlarmJob(TNQ_LOCAL_S&) {}
Result TNQ_SLSPM_ProcBiSlspTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcStaticCrLspTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcDelBatchUniSlspJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcDelBatchBiSlspJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcBatchDelStaticCrLspJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_BkgdProcIfDown(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_BkgdProcIfUndoTeLink(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_BkgdProcIfUp(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_BkgdProcIfMtuChg(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcMtuIndepdentChgJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcSlspCfgRecovery(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcIfProtRecoveryJob(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcStaticCrLspCfgRecovery(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) {
    return TNQ_JOB_DONE;
}
Result TNQ_SLSPM_HA_ProcTnqSmoothJob(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcAlarmRecoverJob(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_GetSelHdlForRecoverBiSlspCfg(uint32_t&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_GetSelHdlForRecoverUniSlspCfg(uint32_t&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_GetSelHdlForRecoverIfProtCfg(uint32_t&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_GetSelHdlForRecoverStaticCrLspCfg(uint32_t&, TNQ_LOCAL_S&) { return TNQ_OK; }

// ring.h
bool TNQ_SLSPM_HasRingAps(const TNQ_LOCAL_S&) { return false; }
void TNQ_StartCheckRingReadyJob(TNQ_LOCAL_S&) {}
Result TNQ_ProcCheckRingReadyJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcRingTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcDelayDelRingTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// alarm.h
bool TNQ_SLSPM_HasAlarms(const TNQ_LOCAL_S&) { return false; }
void TNQ_SLSPM_CreateAlarmTimer(TNQ_LOCAL_S&) {}
Result TNQ_SLSPM_ProcSendAlarmTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcLoopbackAlarmTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

TNQ_SLSPM_REQ_NODE_S* TNQ_SLSPM_GetSlspReqNode(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
Result TNQ_ProcAddNextHop(uint32_t, Ipv4Addr, TNQ_LOCAL_S&) { return TNQ_OK; }
