// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "liveness/bfd.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"

// bfd.h
Result TNQ_ProcBfdAddAck(const TNQ_BFD_ACK_S&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcBfdDelAck(const TNQ_BFD_ACK_S&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcBfdNotify(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcP2mpTeBfdAddAckTlv(const Tlv&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcP2mpTeBfdDelAckTlv(const Tlv&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcBfdCollect(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcBfdSmoothReq(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcBfdVerifyReq(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcBfdSmoothBeginAck(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcBfdSmoothEndAck(Bytes, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_GetCrcRateForCBfdCreateByLspCb(const TNQ_LSP_CB_S&, uint8_t&, uint8_t&, uint8_t&, TNQ_LOCAL_S&) { return 1; }
void TNQ_SetVeriBeginTime(TNQ_COMP_INFO_S&, TNQ_LOCAL_S&) {}
void TNQ_SetVeriEndTime(TNQ_COMP_INFO_S&, TNQ_LOCAL_S&) {}
void TNQ_SlaveRefreshBfdInfo(const TNQ_HAI_TNL_INFO_S&, TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_FreeBlkBfdReqList(BlockedBfdList&, TNQ_LOCAL_S&) {}
Result TNQ_ProcWaitBfdStateTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTunnelWaitBfdStateTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_StandbyLspBfdDelayTimerProc(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_TransVerifyBfdiSessionMsg(const bfdi::TeLspSessionKey&, uint32_t, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_VerifyBfdForTunnelSessionMsg(const bfdi::TunnelSessionKey&, uint32_t, uint32_t, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
Result TNQ_VerifyBfdiSmoothMsg(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_StartWaitBfdStateTimerUsingXcIndex(uint32_t, uint8_t, TNQ_LOCAL_S&) { return TNQ_ERR; }
Result TNQ_StandbyLspBfdDelayTimerStart(const TNQ_BFD_SESSION_REQ_S&, uint8_t, uint32_t, uint8_t, TNQ_LOCAL_S&) {
    return TNQ_ERR;
}
FaultState TNQ_GetTeLspBfdState(const TNQ_TUNNEL_CB_S&, uint32_t, TNQ_LOCAL_S&) { return FaultState::Up; }
FaultState TNQ_GetTunnelBfdState(const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return FaultState::Unknown; }
bool TNQ_CheckIsLspSubscribeBfd(const TNQ_TUNNEL_CB_S&, uint32_t, TNQ_LOCAL_S&) { return false; }
void TNQ_ClearBfdSmthMsgAndTimer(GfdPeer&, TNQ_LOCAL_S&) {}

// gfd.h
Result TNQ_ProcGfdBatchSubsJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_SubscirbeDataWithGfd(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGfdForTnlSubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGfdForTnlIpv6SubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGfdForTnlUnsubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGfdForTnlIpv6UnsubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTeLspCrcErrorGfdSubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTeLspCrcErrorGfdUnSubsAck(Bytes, const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRingGfdSubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRingGfdUnSubsAck(Bytes, const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSLspGfdSubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSLspGfdUnSubsAck(Bytes, const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_AddBfdReqToBlkList(const TNQ_BFD_ACK_S&, uint16_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCreateCbfdSession(TNQ_LSP_CB_S&, TNQ_CRC_IF_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcDeleteCbfdSession(TNQ_LSP_CB_S&, TNQ_CRC_IF_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_VerifyBfdiCrcSessionMsg(const bfdi::CrcSessionKey&, uint32_t, TNQ_LOCAL_S&) { return TNQ_ERR; }
Result TNQ_ProcIpv4TunnelGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcIpv6TunnelGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }

// crc.h
bool TNQ_IsCrcBfdNeedDelete(TNQ_CRC_IF_CB_S&, const TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return true; }
Result TNQ_ProcCrcBfdNotifyBatchUpdFail(const TNQ_BFD_ACK_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCrcBfdBatchSubs(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcCrcGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_DeleteAllGfdCrcRateInfo(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProcCrcBfdAddAckTlv(const Tlv&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCrcBfdDelAckTlv(const Tlv&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
bool TNQ_IsCrcBfdNeedCreate(TNQ_CRC_IF_CB_S&, const TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return false; }
void TNQ_SlaveUpdateIngressLspCrcInfo(TNQ_TUNNEL_CB_S&, const TNQ_HAI_TNL_INFO_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProIfmCrcNotify(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCrcBfdJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcSendCrcSubscribeJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

Result TNQ_StandbyLspBfdDelayTimerStop(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
FaultState TNQ_GetSrTeBfdStateForTunnel(const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return FaultState::Up; }
TNQ_LSP_CB_S* TNQ_FindWorkLspWithBfdState(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return ctx.lsps.byXcIndex.Find(tunnel.WorkingLspXcIndex);
}

Result TNQ_StartTunnelWaitBfdStateTimer(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_StartWaitBfdStateTimer(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_ProCrcLspChange(TNQ_LSP_CB_S&, CrcLspChange, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_ProcTnqiNotifyLspCrcErrAckMsg(TNQ_COMP_INFO_S&, const Tlv&, TNQ_LOCAL_S&) { return TNQ_ERR; }

void TNQ_BatNotifySubsState(TNQ_COMP_INFO_S&, TNQ_LOCAL_S&) {}

// crc.h
Result TNQ_SlaveProcUpdateLspCrcRate(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_SlaveStaleLspDataForCrcRouterInfo(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProCreateCfgCrc(const TNQ_CFG_TELINK_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProUpdateCfgCrc(const TNQ_CFG_TELINK_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProDeleteCfgCrc(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
