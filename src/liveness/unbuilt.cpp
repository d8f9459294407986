// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "liveness/bfd.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"

// bfd.h
Result TNQ_SendBfdiHeaderMsg(uint32_t, bfdi::EntryKind, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_SetVeriBeginTime(TNQ_COMP_INFO_S&, TNQ_LOCAL_S&) {}
void TNQ_SetVeriEndTime(TNQ_COMP_INFO_S&, TNQ_LOCAL_S&) {}
void TNQ_SlaveRefreshBfdInfo(const TNQ_HAI_TNL_INFO_S&, TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
Result TNQ_CreateBfdiMmgrInst(GfdPeer&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_FreeBlkBfdReqList(BlockedBfdList&, TNQ_LOCAL_S&) {}
Result TNQ_RecvBfdMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
uint32_t TNQ_GetReverseBsid(const TNQ_LSP_CB_S&, const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return 0; }
Result TNQ_ProcWaitBfdStateTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTunnelWaitBfdStateTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_StandbyLspBfdDelayTimerProc(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// gfd.h
Result TNQ_CreateGfdiMmgrInstForBfdComp(GfdPeer&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_CreateGfdiMmgrInstForGtpoamComp(GtpoamPeer&, TNQ_LOCAL_S&) { return TNQ_OK; }
Channel TNQ_GetGfdiMmgrInstBySendPid(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
Result TNQ_SendGfdiRegisterMsg(Channel, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RecvGfdMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGfdBatchSubsJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

// crc.h
void TNQ_SlaveUpdateIngressLspCrcInfo(TNQ_TUNNEL_CB_S&, const TNQ_HAI_TNL_INFO_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProIfmCrcNotify(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCrcBfdJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcSendCrcSubscribeJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

Result TNQ_StandbyLspBfdDelayTimerStop(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
FaultState TNQ_GetSrTeBfdStateForTunnel(const TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return FaultState::Up; }
TNQ_LSP_CB_S* TNQ_FindWorkLspWithBfdState(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return ctx.lsps.byXcIndex.Find(tunnel.WorkingLspXcIndex);
}

Result TNQ_SendBfdForTunnelSessionMsg(TNQ_TUNNEL_CB_S&, uint32_t, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_StartTunnelWaitBfdStateTimer(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_SendGfdiForTnlSubsMsg(uint32_t, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SendGfdiEgressOamSubsMsg(const TNQ_LSP_KEY_S&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_ProCrcLspChange(TNQ_LSP_CB_S&, CrcLspChange, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_ProcTnqiNotifyLspCrcErrAckMsg(TNQ_COMP_INFO_S&, const Tlv&, TNQ_LOCAL_S&) { return TNQ_ERR; }

void TNQ_BatNotifySubsState(TNQ_COMP_INFO_S&, TNQ_LOCAL_S&) {}

// crc.h
Result TNQ_SlaveProcUpdateLspCrcRate(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_SlaveStaleLspDataForCrcRouterInfo(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProCreateCfgCrc(const TNQ_CFG_TELINK_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProUpdateCfgCrc(const TNQ_CFG_TELINK_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProDeleteCfgCrc(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
