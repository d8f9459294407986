// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/action.h"
#include "frame/jobs.h"
#include "ha/config_restore.h"
#include "slspm/alarm.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"

// static_lsp.h
TNQ_SLSPM_STATIC_CRLSP_S* TNQ_SLSPM_GetCrSlspCb(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
TNQ_SLSPM_BISTATICLSP_S* TNQ_SLSPM_GetBiSlspCb(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
void TNQ_SLSPM_GetStaticCrLspCfgBwInfo(uint32_t, uint8_t& bitmap, uint32_t& bandwidth, TNQ_LOCAL_S&) {
    bandwidth = bitmap = 0;
}
void TNQ_SLSPM_GetBiSlspCfgBwInfo(uint32_t, SlspDirection, uint8_t& bitmap, uint32_t& bandwidth, TNQ_LOCAL_S&) {
    bandwidth = bitmap = 0;
}
bool TNQ_SLSPM_IsHardPipe(uint32_t, TNQ_LOCAL_S&) { return false; }
std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLspOfTunnel(const TNQ_TUNNEL_KEY_S&, const TNQ_LOCAL_S&) {
    return {};
}
std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLsp(const TNQ_LSP_KEY_S&, const TNQ_LOCAL_S&) { return {}; }
std::optional<uint32_t> TNQ_SLSPM_SlspReqNodeFrom(uint32_t, const TNQ_LOCAL_S&) { return {}; }
std::optional<uint32_t> TNQ_SLSPM_BiSlspFrom(uint32_t, const TNQ_LOCAL_S&) { return {}; }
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
Result TNQ_SLSPM_ProcSlspCfgRecovery(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S& ctx) {
    const bool directions = job.stJobKey.uiJobType == TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP;
    TNQ_ProcOneTblCfgRecoverComplete(directions ? CLASSID_DAMVIEW_TNQVUNIBISCRLSP : CLASSID_DAMVIEW_TNQVBISCRLSP, ctx);
    return TNQ_JOB_DONE;
}
Result TNQ_SLSPM_ProcIfProtRecoveryJob(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S& ctx) {
    TNQ_ProcOneTblCfgRecoverComplete(CLASSID_DAMVIEW_TNQVIFPRTCL, ctx);
    return TNQ_JOB_DONE;
}
Result TNQ_SLSPM_ProcStaticCrLspCfgRecovery(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S& ctx) {
    TNQ_ProcOneTblCfgRecoverComplete(CLASSID_DAMVIEW_TNQVSTATICCRLSP, ctx);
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
bool TNQ_SLSPM_HasRing(uint32_t, const TNQ_LOCAL_S&) { return false; }
void TNQ_StartCheckRingReadyJob(TNQ_LOCAL_S&) {}
Result TNQ_ProcCheckRingReadyJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SLSPM_ProcRingTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcDelayDelRingTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// alarm.h
std::optional<uint32_t> TNQ_SLSPM_FirstAlarm(const TNQ_LOCAL_S&) { return std::nullopt; }
bool TNQ_SLSPM_HasAlarms(const TNQ_LOCAL_S&) { return false; }
void TNQ_SLSPM_CreateAlarmTimer(TNQ_LOCAL_S&) {}
Result TNQ_SLSPM_ProcSendAlarmTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcLoopbackAlarmTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

TNQ_SLSPM_REQ_NODE_S* TNQ_SLSPM_GetSlspReqNode(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
Result TNQ_ProcAddNextHop(uint32_t, Ipv4Addr, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_DecodeCfgRingBasic(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgRingSinkNode(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgRingVirtualNode(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgRingMap(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecodeCfgRingOam(const QOB_ATOM_S&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreRingBasic(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreRingSinkNode(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreRingVirtualNode(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreRingMap(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRestoreRingOam(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_SLSPM_ProcCfgInfo(const TNQ_CFG_INFO_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_SLSPM_DeleteAllRealNodeEntry(TNQ_CFG_INFO_NODE_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProcBiLspLoopback(const cfgi::LoopbackAction&, TNQ_LOCAL_S& ctx) {
    return TNQ_RefuseActionClass(CLASSID_ACTION_BILSP_LOOPBACK, ctx);
}
Result TNQ_SLSPM_RetoreStaticCrLspView(TNQ_LOCAL_S& ctx) {
    return TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP, ctx), ctx);
}
Result TNQ_SLSPM_RetoreBiSlspView(TNQ_LOCAL_S& ctx) {
    return TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_BISLSP, ctx), ctx);
}
Result TNQ_SLSPM_RetoreUniBiSlspView(TNQ_LOCAL_S& ctx) {
    return TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_UNISLSP, ctx), ctx);
}
Result TNQ_SLSPM_RestoreIfProtView(TNQ_LOCAL_S& ctx) {
    return TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_SLSPM_RECOVER_IFPROT, ctx), ctx);
}

// static_lsp.h
std::optional<StaticLspId> TNQ_SLSPM_FirstUniSlsp(const TNQ_LOCAL_S&) { return std::nullopt; }
std::optional<StaticLspId> TNQ_SLSPM_FirstUniSlspOnIf(uint32_t, const TNQ_LOCAL_S&) { return std::nullopt; }
std::optional<uint32_t> TNQ_SLSPM_FirstBiSlsp(const TNQ_LOCAL_S&) { return std::nullopt; }
std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLsp(const TNQ_LOCAL_S&) { return std::nullopt; }
std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLspByOutIf(uint32_t, const TNQ_LOCAL_S&) { return std::nullopt; }
std::optional<uint32_t> TNQ_SLSPM_FirstStaticCrLspByInIf(uint32_t, const TNQ_LOCAL_S&) { return std::nullopt; }

// ring.h
std::optional<RingBandwidthInfo> TNQ_SLSPM_FindOrNextRingBandwidth(uint32_t, const TNQ_LOCAL_S&) {
    return std::nullopt;
}
tebwi::Entry* TNQ_GetUserDataByRingKey(const BandwidthAnswer&, TNQ_LOCAL_S&) { return nullptr; }
void TNQ_SLSPM_ProcReserveRingBwRspMsg(const BandwidthAnswer&, TNQ_LOCAL_S&) {}
std::optional<uint32_t> TNQ_SLSPM_FirstRing(const TNQ_LOCAL_S&) { return std::nullopt; }
Result TNQ_ProcGfdRingBatchSubs(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

Result TNQ_SLSPM_RecvMsgAddSlspReqNode(const Tlv&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_RecvMsgDelSlspReqNode(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcTemSmootSlspReqNode(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }

// static_lsp.h
TNQ_SLSPM_IF_CB_S* TNQ_SLSPM_FindIfCb(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
Result TNQ_SLSPM_SlaveProcRBUpdBiSLspReq(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_SlaveProcRBUpdBiSLspInfo(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_SlaveProcRBUpdStaticCrLspInfo(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }

// ring.h
Result TNQ_SlaveProcRingApsInfo(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveProcRingOAMInfo(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveProcRingBwInfo(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveProcUpdRingProtInfo(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcIfState(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcMtuChange(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcIPChange(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_ProcIfTelinkDelete(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SLSPM_CreateMtuIndepdentChgJob(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcIpv4RingGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSlspGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
