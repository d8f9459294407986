// The backup database, from which objects are recovered after a soft reset.
#pragma once

#include "config/query.h"
#include "tnq/context.h"

Result TNQ_SCH_KOT_Init(TNQ_LOCAL_S& ctx);
void TNQ_SCH_KOT_DeInit(TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_SetSupportSoftresetFlag(TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_ServiceDBName(TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_OpenDB(TNQ_LOCAL_S& ctx);
void TNQ_BAS_KOT_ResetTableRecoveryState(TNQ_LOCAL_S& ctx);
bool TNQ_BAS_KOT_IsSupportSoftreset(const TNQ_LOCAL_S& ctx);
bool TNQ_BAS_KOT_IsAllTableEndRecovery(const TNQ_LOCAL_S& ctx);
// Whether any of the recovery counters is above zero.
bool TNQ_COR_KOT_HasRecoveredAnything(const TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_CreateBatchBackupTimer(TNQ_LOCAL_S& ctx);
Result TNQ_SCH_KOT_ProcDbStatusMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_SCH_KOT_ProcTableOperMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_SCH_KOT_ProcQueryMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcRecoveryJobExec(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcReBackupJobExec(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcDisplayQueryJobExec(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcBatchBackupJobExec(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcSmoothJobExec(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S& slice, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcOpenDbTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcReBackUpTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcDisplayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcBatchBackUpTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// The record of a TE interface.
Result TNQ_COR_KOT_BackupIfcb(const TNQ_IF_CB_S& ifCb, uint32_t flags, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteIfcb(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcTabelWaitingTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcTabelRetryTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_ProcSoftResetRecoverMonitorTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// Only static and ring LSPs are stored.
Result TNQ_COR_KOT_BackupLspXc(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// `rewrite` writes past the records that wait for the database, as the walk that writes every record again does.
Result TNQ_COR_KOT_BackupLspXc(const TNQ_LSP_CB_S& lsp, bool rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteLspXc(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// The records of rings: the ring's bandwidth state and resource alarms, each APS direction, each configured OAM
// direction.
struct TNQ_SLSPM_RING_ENTRY_S;
struct RingDirectionKey;
Result TNQ_COR_KOT_BackupRingInfo(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupRingOam(const TNQ_SLSPM_RING_ENTRY_S& ring, RingDirection direction, uint8_t rewrite,
                                 TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteRingInfo(uint32_t ringId, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteRingAps(uint32_t apsIndex, uint8_t direction, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteRingOam(const RingDirectionKey& key, TNQ_LOCAL_S& ctx);

Result TNQ_COR_KOT_TableSquenceQueueInit(TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_StartRecoverNextTable(TNQ_LOCAL_S& ctx);
Result TNQ_BAS_KOT_CreateSoftResetRecoverMonitorTimer(TNQ_LOCAL_S& ctx);
void TNQ_InitWarmResetStatisticInfo(TNQ_LOCAL_S& ctx);

// A direction of a ring APS entry; with `rewrite` an existing record is replaced.
Result TNQ_COR_KOT_BackupRingAps(const TNQ_SLSPM_RING_APS_S& aps, RingDirection direction, bool rewrite,
                                 TNQ_LOCAL_S& ctx);

DisplayHandler TNQ_ProcQueryKotBiStaticCrLsp;
DisplayHandler TNQ_ProcQueryKotEgressOam;
DisplayHandler TNQ_ProcQueryKotIfInfo;
DisplayHandler TNQ_ProcQueryKotXcInfo;
DisplayHandler TNQ_ProcQueryKotRingAps;
DisplayHandler TNQ_ProcQueryKotRingInfo;
DisplayHandler TNQ_ProcQueryKotRingOam;
DisplayHandler TNQ_ProcQueryKotStaticCrLsp;
DisplayHandler TNQ_ProcQueryKotSLspReq;
DisplayHandler TNQ_ProcQueryKotTnlGroup;
DisplayHandler TNQ_ProcQueryKotTnlInfo;
DisplayHandler TNQ_ProcQueryKotSrLsp;
DisplayHandler TNQ_ProcQueryKotStickLabel;

Result TNQ_COR_KOT_BackupTunnelCb(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupTunnelCb(const TNQ_TUNNEL_CB_S& tunnel, bool rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupTnlGrp(const TNQ_TUNNEL_GROUP_CB_S& group, uint32_t tableOper, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteTnlGrp(const TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteTunnelCb(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
// `rewrite` for the walk that writes every record again.
Result TNQ_COR_KOT_BackupSrLsp(const TNQ_LSP_CB_S& lsp, bool rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteSrLsp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupEgressOam(const TNQ_EGRESS_OAM_NODE_S& node, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupEgressOam(const TNQ_EGRESS_OAM_NODE_S& node, bool rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteEgressOam(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
// `rewrite` for the walk that writes every record again.
Result TNQ_COR_KOT_BackupStickLabel(TNQ_STICK_LABEL_CB_S& stickLabel, bool rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteStickLabel(TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx);

// Ends the recovery as a whole if that table was the last.
Result TNQ_KOT_NotifyOneTblRecoverEnd(TNQ_LOCAL_S& ctx);

// Called for each static LSP cross-connect smoothing request before LSP control smooths the LSP: a
// cross-connect read back after a soft reset gives the request its stored indexes.
struct TNQ_COMMON_LSP_MSG_S;
Result TNQ_KOT_PreProcLspXcRecoverForSoftReset(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// After a soft reset, until the smoothing that takes the stored cross-connects back has ended.
bool TNQ_KOT_IsRecoveringLspXc(const TNQ_LOCAL_S& ctx);
// While the cross-connects are being recovered and the rings' bandwidth, APS or OAM records are not all read yet.
bool TNQ_KOT_IsReadingRingRecords(const TNQ_LOCAL_S& ctx);

// The records of static LSPs and TEM's bindings, written when the database takes backups.
// `rewrite` for the walk that writes every record again.
Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, bool rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S& node, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S& node, bool rewrite, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DeleteSlspReq(const TNQ_SLSPM_REQ_NODE_S& node, TNQ_LOCAL_S& ctx);
