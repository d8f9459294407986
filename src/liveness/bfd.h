// BFD sessions of LSPs and tunnels.
#pragma once

#include "liveness/bfdi_codec.h"
#include "liveness/bfdi_entry.h"
#include "tnq/channel.h"
#include "tnq/context.h"

Result TNQ_RecvBfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
uint32_t TNQ_GetReverseBsid(const TNQ_LSP_CB_S& lsp, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_ProcWaitBfdStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTunnelWaitBfdStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_StandbyLspBfdDelayTimerProc(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

Result TNQ_CreateBfdiMmgrInst(GfdPeer& gfd, TNQ_LOCAL_S& ctx);
void TNQ_FreeBlkBfdReqList(BlockedBfdList& blocked, TNQ_LOCAL_S& ctx);

Result TNQ_StandbyLspBfdDelayTimerStop(uint32_t xcIndex, TNQ_LOCAL_S& ctx);
FaultState TNQ_GetSrTeBfdStateForTunnel(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// The working LSP, unless BFD knows that the other one carries the traffic.
TNQ_LSP_CB_S* TNQ_FindWorkLspWithBfdState(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

void TNQ_SlaveRefreshBfdInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_BFD_ADD_TUNNEL_SESSION = 0x00020010;
inline constexpr uint32_t TNQ_BFD_DEL_TUNNEL_SESSION = 0x00030017;
Result TNQ_SendBfdForTunnelSessionMsg(TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, uint8_t bfdMode, TNQ_LOCAL_S& ctx);
// Whether the tunnel's own session belongs at the agent now: its mode asks for one and it has not given the
// session up to a load-balance group.
bool TNQ_WantsTunnelBfdSession(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_StartTunnelWaitBfdStateTimer(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_StartWaitBfdStateTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// The CRC threshold that the LSP's session is created with: TNQ_OK, or 1 when none is found.
Result TNQ_GetCrcRateForCBfdCreateByLspCb(const TNQ_LSP_CB_S& lsp, uint8_t& coefficient, uint8_t& power, uint8_t& flag,
                                          TNQ_LOCAL_S& ctx);

// ---- Senders (bfdi_send.cpp). They answer TNQ_OK once queued, and also when the channel refused. ----

Result TNQ_SendBfdiHeaderMsg(uint32_t oper, bfdi::EntryKind kind, TNQ_LOCAL_S& ctx);
// The message goes back to the agent as received, marked as an answer where `oper` is one.
Result TNQ_SendBfdiMsgWithMsgBody(Bytes message, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendBfdSessionMsg(const TNQ_BFD_SESSION_REQ_S& request, uint32_t oper, uint8_t mode, uint16_t lspType,
                             TNQ_LOCAL_S& ctx);
Result TNQ_SendBfdTeLspOneArmSessionMsg(const TNQ_BFD_SESSION_REQ_S& request, uint32_t oper, uint8_t mode,
                                        TNQ_LOCAL_S& ctx);
// Nothing on the standby.
Result TNQ_SendCrcBfdSessionMsg(const bfdi::CrcSessionKey& key, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendBfdP2mpTeSessionMsg(const bfdi::P2mpTeSessionKey& key, uint32_t oper, TNQ_LOCAL_S& ctx);

// A request that waits for room in the agent's table, by the type of its add TLV.
struct TNQ_BLOCK_BFD_REQ_CB_S : BlockedBfdRequest {
    uint16_t kind;  // TLV_BFDI_TYPE_ADD_TE_LSP, _ADD_CRC, _ADD_P2MP_TE or _ADD_TUNNEL
    TNQ_BFD_SESSION_REQ_S session;
    bfdi::CrcSessionKey crc;
    bfdi::P2mpTeSessionKey p2mpTe;
    uint32_t ftId;  // of a tunnel
};

// Parks the request that an answer names, by the type of its add TLV: TNQ_OK, 1 for a kind without a list,
// TNQ_ERR without memory.
Result TNQ_AddBfdReqToBlkList(const TNQ_BFD_ANSWER_S& request, uint16_t kind, TNQ_LOCAL_S& ctx);

// The CRC session of a transit LSP, if the interface's CRC state asks for it, or its end.
Result TNQ_ProcCreateCbfdSession(TNQ_LSP_CB_S& lsp, TNQ_CRC_IF_CB_S& crcIf, TNQ_LOCAL_S& ctx);
Result TNQ_ProcDeleteCbfdSession(TNQ_LSP_CB_S& lsp, TNQ_CRC_IF_CB_S& crcIf, TNQ_LOCAL_S& ctx);

// Sends each request of the list again if its object still wants it, newest first, and frees every node. A long
// list goes in slices, the next one on a timer, as long as the agent has room.
void TNQ_SendHaltedBfdReq(BlockedBfdList& blocked, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdReplayTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// ---- Answers and notices (bfd_session.cpp, bfd_notify.cpp, bfd_p2mp.cpp) ----

// The request that an answer's key names, as it was asked for.
TNQ_BFD_SESSION_REQ_S TNQ_BfdRequestOfKey(const bfdi::TeLspSessionKey& key);
// TNQ_OK when the key TLV of an LSP's answer is of the type and length that its kind has.
Result TNQ_CheckBfdiAddAckMsg(const TNQ_BFD_ANSWER_S& answer, uint8_t msgType, TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgForBfdNotifyBatchUpdTunnelFail(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
void TNQ_RecordDelBfdBlackBox(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdAddP2mpTeAck(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdDelP2mpTeAck(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
// The sessions that a batch update could not apply wait for room; the notice is answered with itself.
Result TNQ_ProcBfdNotifyBatchUpdFail(Bytes message, const Tlv& failed, TNQ_LOCAL_S& ctx);
void TNQ_ProcBfdNotifyBatchUpdLspFail(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
void TNQ_ProcBfdNotifyBatchUpdTunnelFail(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);
void TNQ_ProcBfdNotifyBatchUpdP2mpTeFail(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx);

// ---- Bookkeeping (bfd_bookkeeping.cpp, bfd_timers.cpp) ----

// Each completes the outstanding request that the answer belongs to and gives TNQ_OK, or gives TNQ_ERR.
Result TNQ_TransVerifyBfdiSessionMsg(const bfdi::TeLspSessionKey& answer, uint32_t oper, uint32_t transNum,
                                     TNQ_LOCAL_S& ctx);
Result TNQ_VerifyBfdForTunnelSessionMsg(const bfdi::TunnelSessionKey& answer, uint32_t oper, uint32_t transNum,
                                        TNQ_LOCAL_S& ctx);
Result TNQ_VerifyBfdiSmoothMsg(uint32_t oper, TNQ_LOCAL_S& ctx);

// Starts the LSP's wait for its state when the mode asks for a session and the LSP is SR-TE.
Result TNQ_StartWaitBfdStateTimerUsingXcIndex(uint32_t xcIndex, uint8_t bfdMode, TNQ_LOCAL_S& ctx);
// TNQ_OK when the add of a hot-standby SR-TE LSP is held back; TNQ_ERR when the caller must send it now.
Result TNQ_StandbyLspBfdDelayTimerStart(const TNQ_BFD_SESSION_REQ_S& request, uint8_t slot, uint32_t oper,
                                        uint8_t oldMode, TNQ_LOCAL_S& ctx);

FaultState TNQ_GetTeLspBfdState(const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, TNQ_LOCAL_S& ctx);
// What the tunnel agent is told: the tunnel's own state where it has one, else its working LSP's.
FaultState TNQ_GetTunnelBfdState(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Whether the slot that holds the LSP takes its state from fault detection.
bool TNQ_CheckIsLspSubscribeBfd(const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, TNQ_LOCAL_S& ctx);

// TNQ_OK, TNQ_ERR when the agent is smoothing itself, TNQ_ERR_MSG_LENGTH for an answer that cannot be read.
Result TNQ_CheckBfdSmoothReturnCode(Bytes message, TNQ_LOCAL_S& ctx);
// Queues the one entry from which every batch update of the round is packed.
Result TNQ_SmoothDataWithBfd(GfdPeer& bfd, TNQ_LOCAL_S& ctx);
// Withdraws the begin, data and end of a batch update that are still queued.
void TNQ_ClearBfdSmthMsgAndTimer(GfdPeer& bfd, TNQ_LOCAL_S& ctx);

// Whether an add and a delete of one session can merge: Merge::KeepBoth where their modes ask for different
// sessions.
Merge TNQ_IsBfdModeEnable(const TNQ_BFD_SESSION_ENTRY_S& current, const TNQ_BFD_SESSION_ENTRY_S& previous);

// ---- What the agent's answers and notices come to ----

Result TNQ_ProcBfdAddAck(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdDelAck(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdNotify(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcP2mpTeBfdAddAckTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_ProcP2mpTeBfdDelAckTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx);

// Its requests to be smoothed and verified, and the answers to a batch update.
Result TNQ_ProcBfdCollect(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdSmoothReq(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdVerifyReq(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdSmoothBeginAck(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBfdSmoothEndAck(Bytes message, TNQ_LOCAL_S& ctx);

// Each stamps a server's log of verifications, and does nothing during a smoothing.
void TNQ_SetVeriBeginTime(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
void TNQ_SetVeriEndTime(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
