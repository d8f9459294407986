// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "kot/database.h"
#include "kot/kot.h"

// kot.h
bool TNQ_COR_KOT_HasRecoveredAnything(const TNQ_LOCAL_S&) { return false; }
Result TNQ_COR_KOT_ProcRecoveryJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_COR_KOT_ProcDisplayQueryJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_COR_KOT_ProcSmoothJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_COR_KOT_ProcDisplayTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_COR_KOT_TableSquenceQueueInit(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StartRecoverNextTable(TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_InitWarmResetStatisticInfo(TNQ_LOCAL_S&) {}
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotBiStaticCrLsp)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotEgressOam)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotIfInfo)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotXcInfo)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotRingAps)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotRingInfo)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotRingOam)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotStaticCrLsp)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotSLspReq)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotTnlGroup)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotTnlInfo)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotSrLsp)
TNQ_UNBUILT_DISPLAY(TNQ_ProcQueryKotStickLabel)

Result TNQ_COR_KOT_BackupSrLsp(const TNQ_LSP_CB_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteSrLsp(const TNQ_LSP_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupStickLabel(const TNQ_STICK_LABEL_CB_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteStickLabel(const TNQ_STICK_LABEL_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_KOT_NotifyOneTblRecoverEnd(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_COR_KOT_DeleteBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, TNQ_LOCAL_S&) {}
Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteSlspReq(const TNQ_SLSPM_REQ_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupRingAps(const TNQ_SLSPM_RING_APS_S&, RingDirection, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupRingInfo(const TNQ_SLSPM_RING_ENTRY_S&, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupRingOam(const TNQ_SLSPM_RING_ENTRY_S&, RingDirection, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingInfo(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingAps(uint32_t, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingOam(const RingDirectionKey&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_KOT_PreProcLspXcRecoverForSoftReset(TNQ_COMMON_LSP_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// database.h
Result TNQ_KOT_ProcTableRecoverQueryEnd(KotTable, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_EndRecoverTable(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_CreateRecoveryJob(KotTable, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_RunRecoveryFsm(const TNQ_KOT_SELECT_REC_S&, KotTable, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_KOT_ProcSoftResetRecoveredEnd(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcSmoothQueryReady(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcSmoothQueryFailed(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcSmoothQueryFinish(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StartSmoothNextTable(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_CreateDisplayQueryJob(KotTable, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_EndDisplayQuery(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcBatchBackupRingCb(TNQ_KOT_BATCH_NODE_S&, uint32_t&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
Result TNQ_COR_KOT_ProcBatchBackupSrLsp(TNQ_KOT_BATCH_NODE_S&, uint32_t&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
Result TNQ_COR_KOT_ProcBatchBackupStickLabel(TNQ_KOT_BATCH_NODE_S&, uint32_t&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
