// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "selfping/backup.h"
#include "selfping/self_ping.h"
#include "selfping/socket.h"

// self_ping.h
Result TNQ_AddTunnelCbToSelfPingTnlTree(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_DelTunnelCbFromSelfPingTnlTree(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_SlaveProcTunnelSelfPingUpdate(const TNQ_HAI_TNL_INFO_S&, TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_DecSubTlvSelfPingInfo(const Tlv&, SelfPingRequest&, TNQ_LOCAL_S&) {}
void TNQ_EncodeTlvTnqiNotifyLspSelfPingResult(const TnqiEntry&, TlvWriter&, TNQ_LOCAL_S&) {}
void TNQ_StartSelfPingPktSendJob(TNQ_LOCAL_S&) {}
void TNQ_StartSelfPingPktRecvJob(TNQ_LOCAL_S&) {}
void TNQ_StartSelfPingDelWlJob(TNQ_LOCAL_S&) {}
bool TNQ_SelfPingPacketsWait(const TNQ_LOCAL_S&) { return false; }
void TNQ_ProcSocketData(Bytes, const MBUF_IP_INFO_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProcSelfPingPktRecvJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcSelfPingPktSendJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcSelfPingAddWlJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcSelfPingDelWlJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcSelfPingWlDelayDelTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSelfPingDiscreteTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSelfPingDurationTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSelfPingSendPktTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSelfPingDelayReleaseTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// socket.h
Result TNQ_ProcSocketMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RunSockCmptFsm(SockCompInput, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RunMasterSocketFsm(TNQ_SOCKET_CB_S&, MasterSocketInput, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RunSlaverSocketFsm(TNQ_SOCKET_CB_S&, StandbySocketInput, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSocketRegisterTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSocketCreateTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcDelayStopSocketTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

void TNQ_ReleaseSelfPing(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
TNQ_SELFPING_NODE_S* TNQ_CreateSelfPingNode(const TNQ_SELFPING_SESSION_ID_S&, TNQ_LOCAL_S&) { return nullptr; }
void TNQ_ReleaseSelfPingNode(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_AddSelfPingNodeToWlNodeTree(TNQ_LSP_CB_S&, TNQ_SELFPING_NODE_S&, TNQ_LOCAL_S&) {}
Result TNQ_UpdateSelfPingResult(TNQ_LSP_CB_S&, const TNQ_SELFPING_INFO_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

TNQ_UNBUILT_DISPLAY(TNQ_ShowSelfPingInfo)

Result TNQ_ProcSockPidByLoc(const cfgi::PidByLocRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
TNQ_UNBUILT_DISPLAY(TNQ_ShowTnqSockInfo)
TNQ_UNBUILT_DISPLAY(TNQ_ShowTnqSockStat)

// self_ping.h
std::optional<SelfPingSessionId> TNQ_FirstSelfPingSession(const TNQ_LOCAL_S&) { return std::nullopt; }
std::optional<SelfPingWhiteListKey> TNQ_FirstSelfPingWhiteListEntry(const TNQ_LOCAL_S&) { return std::nullopt; }

void TNQ_ProcTunnelCbSelfPingUpdate(const TNQ_COMMON_LSP_TUNNEL_MSG_S&, TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}

Result TNQ_RecvLspSelfPingMsg(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTemSmoothLspSelfPing(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTnqiNotifyLspSelfPingAckMsg(TNQ_COMP_INFO_S&, const Tlv&, TNQ_LOCAL_S&) { return TNQ_ERR; }

// backup.h
void TNQ_EncodeHaiUpdTnnlSelfPingInfo(const TNQ_TUNNEL_CB_S&, TlvWriter&, TNQ_LOCAL_S&) {}
Result TNQ_SlaveDecTlvTnlSelfPingInfo(const Tlv&, TNQ_HAI_TNL_INFO_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_PackRbUpdSelfPingCapMsg(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_PackTlvRbUpdSelfPingCap(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_PackRbUpdSelfPingResultMsg(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_PackTlvRbUpdSelfPingResult(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_PackRbUpdSelfPingDelWlMsg(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_PackTlvRbUpdSelfPingDelWl(const HaiEntry&, const TNQHAI_PACK_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}

// self_ping.h
Result TNQ_SlaveProcRBSelfPingCap(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveProcRBSelfPingResult(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveProcRBSelfPingDelWl(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }

// socket.h
Result TNQ_RecvTlvRbSocketDetachAckMsg(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_ProcBackupGoneForSocket(TNQ_LOCAL_S&) {}
