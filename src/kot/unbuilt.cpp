// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "kot/database.h"
#include "kot/kot.h"

// kot.h
Result TNQ_SCH_KOT_Init(TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_SCH_KOT_DeInit(TNQ_LOCAL_S&) {}
void TNQ_BAS_KOT_SetSupportSoftresetFlag(TNQ_LOCAL_S&) {}
void TNQ_BAS_KOT_ServiceDBName(TNQ_LOCAL_S&) {}
void TNQ_BAS_KOT_OpenDB(TNQ_LOCAL_S&) {}
void TNQ_BAS_KOT_ResetTableRecoveryState(TNQ_LOCAL_S&) {}
bool TNQ_BAS_KOT_IsSupportSoftreset(const TNQ_LOCAL_S&) { return false; }
bool TNQ_BAS_KOT_IsAllTableEndRecovery(const TNQ_LOCAL_S&) { return true; }
bool TNQ_COR_KOT_HasRecoveredAnything(const TNQ_LOCAL_S&) { return false; }
Result TNQ_BAS_KOT_CreateBatchBackupTimer(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SCH_KOT_ProcDbStatusMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SCH_KOT_ProcTableOperMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SCH_KOT_ProcQueryMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcRecoveryJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_COR_KOT_ProcReBackupJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_COR_KOT_ProcDisplayQueryJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_COR_KOT_ProcBatchBackupJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_COR_KOT_ProcSmoothJobExec(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_COR_KOT_ProcOpenDbTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcReBackUpTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcDisplayTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcBatchBackUpTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcTabelWaitingTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcTabelRetryTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcSoftResetRecoverMonitorTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_COR_KOT_BackupLspXc(const TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteLspXc(const TNQ_LSP_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_COR_KOT_TableSquenceQueueInit(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StartRecoverNextTable(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_CreateSoftResetRecoverMonitorTimer(TNQ_LOCAL_S&) { return TNQ_OK; }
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

Result TNQ_COR_KOT_BackupTunnelCb(const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupTnlGrp(const TNQ_TUNNEL_GROUP_CB_S&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteTnlGrp(const TNQ_TUNNEL_GROUP_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteTunnelCb(const TNQ_TUNNEL_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupSrLsp(const TNQ_LSP_CB_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteSrLsp(const TNQ_LSP_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupEgressOam(const TNQ_EGRESS_OAM_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteEgressOam(const TNQ_LSP_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupStickLabel(const TNQ_STICK_LABEL_CB_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteStickLabel(const TNQ_STICK_LABEL_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_KOT_NotifyOneTblRecoverEnd(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupIfcb(const TNQ_IF_CB_S&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteIfcb(const TNQ_IF_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_COR_KOT_DeleteBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, TNQ_LOCAL_S&) {}
Result TNQ_COR_KOT_BackupStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteSlspReq(const TNQ_SLSPM_REQ_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupRingAps(const TNQ_SLSPM_RING_APS_S&, RingDirection, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupRingInfo(const TNQ_SLSPM_RING_ENTRY_S&, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingInfo(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingAps(uint32_t, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingOam(const RingDirectionKey&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_KOT_PreProcLspXcRecoverForSoftReset(TNQ_COMMON_LSP_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// database.h
KOT_REQ_S TNQ_BAS_KOT_Request(KotTable, const TNQ_LOCAL_S&) { return {}; }
void TNQ_BAS_KOT_DiagLog(const char*, TNQ_LOCAL_S&) {}
HOZUN_TIMER TNQ_BAS_KOT_CreateTimer(uint32_t, TimerType, const TNQ_TIMER_PARA_S*, TNQ_LOCAL_S&) { return 0; }
void TNQ_BAS_KOT_DeleteTimer(HOZUN_TIMER&, TNQ_LOCAL_S&) {}
Result TNQ_BAS_KOT_CreateOpenDBTimer(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_DeleteOpenDBTimer(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_DeleteSoftResetRecoverMonitorTimer(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StatusFsmActDbUnReady(const KOT_DB_STATUS_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StatusFsmActDbReady(const KOT_DB_STATUS_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StatusFsmActCacheReadOnly(const KOT_DB_STATUS_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StatusFsmActRsmFull(const KOT_DB_STATUS_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StatusFsmActCacheFull(const KOT_DB_STATUS_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StatusFsmActCacheReady(const KOT_DB_STATUS_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StatusFsmActCreateTableSucc(const KOT_TABLE_OPER_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_StatusFsmActDropTableSucc(const KOT_TABLE_OPER_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
TNQ_KOT_LSPXC_NODE_S* TNQ_KOT_GetKotLspXcInfoNode(const TNQ_LSP_KEY_S&, TNQ_LOCAL_S&) { return nullptr; }
void TNQ_KOT_DelKotLspXcInfoNode(const TNQ_LSP_KEY_S&, TNQ_LOCAL_S&) {}
Result TNQ_BAS_KOT_TableInit(TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_BAS_KOT_TableDeInit(TNQ_LOCAL_S&) {}
Result TNQ_BAS_KOT_GetTableName(uint32_t, char (&)[KOT_NAME_LEN], const TNQ_LOCAL_S&) { return TNQ_ERR_FAILED; }
void TNQ_BAS_KOT_SetSpecificTable(uint32_t, TNQ_KOT_TABLE_S&, TNQ_LOCAL_S&) {}
bool TNQ_BAS_KOT_IsTableReadReady(KotTable, TNQ_LOCAL_S&) { return false; }
bool TNQ_BAS_KOT_IsTableWriteReady(KotTable, TNQ_LOCAL_S&) { return false; }
Result TNQ_BAS_KOT_SetTableIdByTableName(const char*, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_SetTableStateByTableId(uint32_t, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_SetAllTableState(uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_GetTableTypeByTableId(uint32_t, KotTable&, const TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_GetTableID(KotTable, uint32_t&, TNQ_LOCAL_S&) { return TNQ_ERR_FAILED; }
Result TNQ_BAS_KOT_CreateTable(KotTable, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_DropTable(KotTable, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_CreateAllTable(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_SetAllTable(TNQ_LOCAL_S&) { return TNQ_OK; }
bool TNQ_BAS_KOT_IsAllTableEndSmooth(TNQ_LOCAL_S&) { return true; }
Result TNQ_BAS_KOT_CreateTabelRetryTimer(uint32_t, KotTableOper, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_DeleteTabelRetryTimer(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
bool TNQ_BAS_KOT_IsNeedBackup(const TNQ_LOCAL_S&) { return false; }
Result TNQ_BAS_KOT_UpdateRec(KotTable, uint16_t, uint16_t, const uint8_t*, const uint8_t*, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
Result TNQ_BAS_KOT_DeleteRec(KotTable, uint16_t, const uint8_t*, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_ReUpdateRec(KotTable, uint16_t, uint16_t, const uint8_t*, const uint8_t*, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
Result TNQ_BAS_KOT_ReDeleteRec(KotTable, uint16_t, const uint8_t*, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_BackupRecordAdd(KotTable, uint8_t, uint16_t, uint16_t, const uint8_t*, const uint8_t*,
                                   TNQ_LOCAL_S&) {
    return TNQ_OK;
}
void TNQ_BAS_KOT_BackupRecordDel(TNQ_KOT_BACKUP_REC_S&, TNQ_LOCAL_S&) {}
void TNQ_BAS_KOT_BackupListDestroy(TNQ_LOCAL_S&) {}
Result TNQ_BAS_KOT_CreateBackupTimer(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_DeleteBackupTimer(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_CreateReBackupJob(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_BAS_KOT_BeginSelect(KotTable, uint32_t&, TNQ_LOCAL_S&) { return TNQ_ERR_FAILED; }
Result TNQ_BAS_KOT_Select(KotTable, uint16_t, uint8_t*, uint32_t&, TNQ_LOCAL_S&) { return 1; }
Result TNQ_BAS_KOT_EndSelct(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_QueryProcTreeInsertNode(KotTable, uint32_t, KotQueryProc, KotQueryProc, KotQueryProc, TNQ_LOCAL_S&) {
    return TNQ_ERR_FAILED;
}
void TNQ_COR_KOT_QueryProcTreeDeleteNode(KotTable, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_COR_KOT_QueryProcTreeDestroy(TNQ_LOCAL_S&) {}
void TNQ_COR_KOT_SetQueryFinishFlag(KotTable, uint32_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_COR_KOT_SetQueryReadingFlag(KotTable, uint32_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_COR_KOT_GetQueryFinishFlag(KotTable, uint32_t, uint32_t&, const TNQ_LOCAL_S&) {}
void TNQ_COR_KOT_GetQueryReadingFlag(KotTable, uint32_t, uint32_t&, const TNQ_LOCAL_S&) {}
Result TNQ_COR_KOT_ProcQueryReady(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_ERR_FAILED; }
Result TNQ_COR_KOT_ProcQueryFailed(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_ERR_FAILED; }
Result TNQ_COR_KOT_ProcQueryFinish(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_ERR_FAILED; }
HOZUN_TIMER TNQ_BAS_KOT_CreateTableWaitingTimer(KotTable, uint32_t, TNQ_LOCAL_S&) { return 0; }
Result TNQ_BAS_KOT_DeleteTableWaitingTimer(KotTable, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcRecoveryQueryReady(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcRecoveryQueryFailed(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcRecoveryQueryFinish(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcDisplayQueryReady(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcDisplayQueryFailed(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_ProcDisplayQueryFinish(const KOT_QUERY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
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
Result TNQ_BAS_KOT_BatchBackupQueueInit(TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_BAS_KOT_BatchBackupQueueDestroy(TNQ_LOCAL_S&) {}
Result TNQ_BAS_KOT_DeleteBatchBackupTimer(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_CreateBatchBackupJob(TNQ_LOCAL_S&) { return TNQ_OK; }
