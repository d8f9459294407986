// Smoothing and verification with the BFD agent. After it restarts, or when it wants to compare its sessions
// with TNQ's, it asks for them again: TNQ answers, sends BATCH_UPDATE_BEGIN, then every session in batch
// updates, then BATCH_UPDATE_END. Each of the three is answered; the end's answer replays what waited for room.
//
// A verification is not started while a smoothing runs. The begin's answer with code 5 says that the agent is
// smoothing itself: the round then ends unfinished, in INIT, and waits for the agent's next request.
#include "ha/active_smoothing.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "tnq/channel.h"
#include "tnq/walk.h"

using namespace bfdi;

namespace {

constexpr uint32_t kCodeUnset = 11;
constexpr uint32_t kAgentSmoothing = 5;

void Change(GfdPeer& bfd, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx) {
    TNQ_ChangeActiveSmoothState(bfd, SmoothSide::P2p, state, ctx);
}

// Withdraws what is still queued of an earlier round and starts a new one.
void BeginRound(GfdPeer& bfd, SmoothReason reason, TNQ_LOCAL_S& ctx) {
    TNQ_ClearBfdSmthMsgAndTimer(bfd, ctx);
    TNQ_INFO(ctx, "Send smooth begin message to bfd.");
    TNQ_SendBfdiHeaderMsg(kOperBatchBegin, EntryKind::Header, ctx);
    TNQ_StartActiveSmoothing(bfd, SmoothSide::P2p, reason, ctx);
    TNQ_INFO(ctx, "BFD smooth status change to %d", Raw(bfd.ucSmoothState));
}

// A round that a new request ended may still be answered. Its answers carry the sequence number that its
// BEGIN or END went out with, and must not complete those of the round under way: an END completed so would
// never be sent again, and the agent would wait for it. An answer without a number is taken as it comes.
bool IsStale(Bytes message, uint32_t sent, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    const uint32_t number = Load<BFDI_MSG_HEADER_S>(message).uiSeqNum;
    if (number == 0 || number == sent) return false;
    ++ctx.liveness.bfdSmooth.staleAnswers;
    TNQ_BFDI_ERROR(ctx, ErrorType::WrongHaState, msgType,
                   "The answer [uiSeqNum = %u] is not that of the smooth msg sent [uiSeqNum = %u].", number, sent);
    return true;
}

}  // namespace

void TNQ_ClearBfdSmthMsgAndTimer(GfdPeer& bfd, TNQ_LOCAL_S& ctx) {
    const Channel channel = bfd.bfdi;
    if (!channel) return;
    BfdSmoothCounters& counts = ctx.liveness.bfdSmooth;
    if (!TNQ_CancelLike(channel, kOperBatchBegin, BfdiEntry{EntryKind::Header}, ctx)) {
        ++counts.failedBeginCancels;
        TNQ_ERROR(ctx, "Qwixt cancel bfd smth begin msg fail");
    }
    TNQ_BFD_SMOOTH_ENTRY_S batch{};
    batch.uiKind = EntryKind::Batch;
    if (!TNQ_CancelLike(channel, kOperBatch, batch, ctx)) {
        ++counts.failedDataCancels;
        TNQ_ERROR(ctx, "Qwixt cancel bfd smth data msg fail");
    }
    if (!TNQ_CancelLike(channel, kOperBatchEnd, BfdiEntry{EntryKind::Header}, ctx)) {
        ++counts.failedEndCancels;
        TNQ_ERROR(ctx, "Qwixt cancel bfd smth end msg fail");
    }
}

Result TNQ_ProcBfdCollect(Bytes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_BFDI_TYPE_COLLECT message!");
    Change(ctx.peers.gfd, ACTIVE_SMOOTH_STATE_INIT, ctx);
    TNQ_INFO(ctx, "Send collect producer ack message to bfd.");
    TNQ_SendBfdiHeaderMsg(kOperCollectAnswer, EntryKind::Answer, ctx);
    return TNQ_OK;
}

Result TNQ_ProcBfdSmoothReq(Bytes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_BFDI_TYPE_SMOOTH_REQUEST message!");
    TNQ_INFO(ctx, "Send smooth request ack message to bfd.");
    TNQ_SendBfdiHeaderMsg(kOperSmoothAnswer, EntryKind::Answer, ctx);
    // The agent asks for a smoothing once it has restarted, also when the HA framework did not notice, and when it
    // greets a new master. A restarted agent's tables are empty, though it does not say that they have room, and a
    // new master may hold what it heard in an earlier time as master, since notices reach the master alone. So the
    // CRC table is taken as having room: the round's end sends what waits, and an add that the agent answers as
    // full takes the table as full again. The other table is full only by a notice, which nothing would renew.
    GfdPeer& bfd = ctx.peers.gfd;
    bfd.blockedCrcSessions.fullFlag = 0;
    BeginRound(bfd, SmoothReason::Smooth, ctx);
    return TNQ_OK;
}

Result TNQ_ProcBfdVerifyReq(Bytes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_BFDI_TYPE_VERIFICATION_REQUEST message!");
    TNQ_INFO(ctx, "Send verify request ack message to bfd.");
    TNQ_SendBfdiHeaderMsg(kOperVerifyAnswer, EntryKind::Answer, ctx);
    GfdPeer& bfd = ctx.peers.gfd;
    if (bfd.ucProcState == SmoothReason::Smooth) {
        ++ctx.liveness.bfdSmooth.refusedVerifications;
        TNQ_ERROR(ctx, "Now is dong smooth with bfd, can not start verify");
        return TNQ_OK;
    }
    BeginRound(bfd, SmoothReason::Verification, ctx);
    return TNQ_OK;
}

Result TNQ_CheckBfdSmoothReturnCode(Bytes message, TNQ_LOCAL_S& ctx) {
    uint32_t code = kCodeUnset;
    if (TNQ_DecMsgBfdSmoothBeginAck(message, code, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "decode bfd smooth begin ack msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (code != kAgentSmoothing) return TNQ_OK;
    GfdPeer& bfd = ctx.peers.gfd;
    ++ctx.liveness.bfdSmooth.busyAgent;
    TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN,
                   "Bfd is doing smooth,no need smth with bfd");
    // The round is over: until the reason is cleared again, no verification could start.
    Change(bfd, ACTIVE_SMOOTH_STATE_INIT, ctx);
    bfd.ucProcState = SmoothReason::None;
    return TNQ_ERR;
}

Result TNQ_ProcBfdSmoothBeginAck(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN ack message!");
    GfdPeer& bfd = ctx.peers.gfd;
    if (bfd.ucSmoothState != ACTIVE_SMOOTH_STATE_START) {
        ++ctx.liveness.bfdSmooth.untimelyAnswers;
        TNQ_BFDI_ERROR(ctx, ErrorType::WrongHaState, MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN,
                       "Smth state(%d) is err while proc bfd Smth begin ack.", Raw(bfd.ucSmoothState));
        return TNQ_ERR;
    }
    if (IsStale(message, bfd.smoothBeginNumber, MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN, ctx)) return TNQ_ERR;
    if (TNQ_VerifyBfdiSmoothMsg(kOperBatchBegin, ctx) != TNQ_OK) return TNQ_ERR;
    if (Result result = TNQ_CheckBfdSmoothReturnCode(message, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Can not start smooth with bfd");
        return result;
    }
    TNQ_INFO(ctx, "BFD smooth status change to %d", ACTIVE_SMOOTH_STATE_DOING);
    Change(bfd, ACTIVE_SMOOTH_STATE_DOING, ctx);
    TNQ_SetVeriBeginTime(bfd, ctx);
    TNQ_SmoothDataWithBfd(bfd, ctx);
    return TNQ_OK;
}

Result TNQ_SmoothDataWithBfd(GfdPeer& bfd, TNQ_LOCAL_S& ctx) {
    ctx.liveness.bfdBatchStartTick = KEW_GetCpuTick();
    auto* entry = TNQ_AllocSendEntry<TNQ_BFD_SMOOTH_ENTRY_S>(bfd.bfdi, ctx);
    if (!entry) {
        TNQ_BFDI_ERROR(ctx, ErrorType::AllocEntry, MSG_BFDI_TYPE_BATCH_UPDATE,
                       "Alloc use data failed for bfd smooth msg.");
        return TNQ_ERR;
    }
    entry->uiKind = EntryKind::Batch;
    entry->ucOnGoing = false;
    if (const TNQ_TUNNEL_CB_S* first = TNQ_FindOrNextOfBoth(ctx.tunnels.byKey, ctx.tunnels.byIpv6Key, {})) {
        entry->stTunnelCursor = first->TunnelKey;
        entry->ucPhase = TNQ_BFD_BATCH_TUNNELS;
    } else if (!ctx.lsps.byKey.Empty() || !ctx.lsps.ipv6ByKey.Empty()) {
        entry->ucPhase = TNQ_BFD_BATCH_TRANSIT_CRC;
    }
    if (Result result = QWIXT_Send(bfd.bfdi, kOperBatch, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_BFDI_ERROR(ctx, ErrorType::Send, MSG_BFDI_TYPE_BATCH_UPDATE,
                       "Qwixt send failed for bfd smooth msg, [uiRet = 0x%x]", result);
    }
    return TNQ_OK;
}

Result TNQ_ProcBfdSmoothEndAck(Bytes message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive MSG_BFDI_TYPE_BATCH_UPDATE_END ack message!");
    GfdPeer& bfd = ctx.peers.gfd;
    if (bfd.ucSmoothState != ACTIVE_SMOOTH_STATE_END) {
        ++ctx.liveness.bfdSmooth.untimelyAnswers;
        TNQ_BFDI_ERROR(ctx, ErrorType::WrongHaState, MSG_BFDI_TYPE_BATCH_UPDATE_END,
                       "smooth state is err while processing bfd smooth end ack.");
        return TNQ_ERR;
    }
    uint32_t code = kCodeUnset;
    if (TNQ_DecMsgBfdSmoothEndAck(message, code, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "decode bfdi smooth end ack msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (IsStale(message, bfd.smoothEndNumber, MSG_BFDI_TYPE_BATCH_UPDATE_END, ctx)) return TNQ_ERR;
    if (TNQ_VerifyBfdiSmoothMsg(kOperBatchEnd, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_SetVeriEndTime(bfd, ctx);
    Change(bfd, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    bfd.ucProcState = SmoothReason::None;
    TNQ_INFO(ctx, "BFD smooth status change to %d", ACTIVE_SMOOTH_STATE_FINISHED);
    TNQ_SendHaltedBfdReq(bfd.blockedLspSessions, ctx);
    TNQ_SendHaltedBfdReq(bfd.blockedCrcSessions, ctx);
    return TNQ_OK;
}

// ---- The log of verifications ----

namespace {

bool StampsNow(const TNQ_COMP_INFO_S& peer) {
    return peer.ucVeriSlot < peer.astVeriBeginTime.size() && peer.ucProcState == SmoothReason::Verification;
}

}  // namespace

void TNQ_SetVeriBeginTime(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S&) {
    if (StampsNow(peer)) ZOK_GMT_SystimeGet(peer.astVeriBeginTime[peer.ucVeriSlot]);
}

void TNQ_SetVeriEndTime(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S&) {
    if (!StampsNow(peer)) return;
    ZOK_GMT_SystimeGet(peer.astVeriEndTime[peer.ucVeriSlot]);
    peer.ucVeriSlot ^= 1;
}
