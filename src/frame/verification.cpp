// Continued verification. The clients stand in a ring; each expiry of the delay timer asks the next one
// that has verification switched on, and the end of that verification starts the timer again. The
// exchange itself is the client channel's.
#include "frame/verification.h"

#include "client/send.h"
#include "frame/peers.h"
#include "frame/timers.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/dru.h"
#include "zok/safe_string.h"

namespace {

constexpr uint32_t kVerifyResultLog = 0x09731007;
constexpr uint8_t kSwitchedOn = 1;

VerifyTurn* FindTurn(uint32_t pid, const TNQ_LOCAL_S& ctx) {
    return ctx.peers.verifyTurns.FindIf([pid](const VerifyTurn& turn) { return turn.pid == pid; });
}

bool RefusedOnStandby(TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) TNQ_INFO(ctx, "Slave no need to trigger continued verification.");
    return TNQ_IsStandby(ctx);
}

// Turns the ring until it has passed a client that takes part.
TNQ_COMP_INFO_S* NextClient(TNQ_LOCAL_S& ctx) {
    auto& turns = ctx.peers.verifyTurns;
    for (uint32_t left = turns.Size(); left != 0; --left) {
        TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(turns.First()->pid, ctx);
        if (!TNQ_EXPECT(client)) return nullptr;
        turns.PushBack(*turns.PopFirst());
        if (TNQ_IsTemOrRsvp(*client) && client->ucSubVerifyFlag == TNQ_SUB_VERIFY_ON) return client;
    }
    TNQ_INFO(ctx, "TEM and RSVP sub verification flag is OFF, return.");
    return nullptr;
}

void RecordCounts(const char* client, const TNQ_COMP_INFO_S& peer, const char* objects, const VerifyCounts& counts,
                  const TNQ_LOCAL_S& ctx) {
    if (counts.added == 0 && counts.modified == 0 && counts.deleted == 0) return;
    char text[200];
    snprintf_truncated_s(text, sizeof(text), "%s: verify number %u, add number %u, modify number %u, delete number %u.",
                         objects, counts.verified, counts.added, counts.modified, counts.deleted);
    DRU_DiagLog(ctx.self.TnqCid, kVerifyResultLog, "%s%x%s%x%s", "TNQ", ctx.self.TnqPid, client, peer.pid, text);
}

}  // namespace

Result TNQ_AddConVerifyComp(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsTemOrRsvp(peer)) return TNQ_OK;
    TNQ_CreateVfyInfo(peer, ctx);
    if (FindTurn(peer.pid, ctx)) {
        TNQ_INFO(ctx, "The same node exist CompPid:%u", peer.pid);
        return TNQ_OK;
    }
    auto* turn = TNQ_New<VerifyTurn>(MemClass::OutSegment, ctx);
    if (!turn) return TNQ_ERR_FAILED;
    turn->pid = peer.pid;
    ctx.peers.verifyTurns.PushBack(*turn);
    return TNQ_OK;
}

Result TNQ_DeleteConVerifyComp(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    VerifyTurn* turn = FindTurn(peer.pid, ctx);
    if (!turn) return TNQ_OK;
    ctx.peers.verifyTurns.Erase(*turn);
    TNQ_Delete(turn);

    // Its verification will never end, and the end is what gives the next client its turn.
    if (peer.ucProcState == SmoothReason::Verification && !ctx.peers.verifyTurns.Empty()) {
        TNQ_StartDelayVerifyTimer(ctx);
    }
    return TNQ_OK;
}

Result TNQ_StartDelayVerifyTimer(TNQ_LOCAL_S& ctx, uint32_t ms) {
    if (RefusedOnStandby(ctx)) return TNQ_OK;
    TNQ_DeleteTimer(ctx.timers.delayedVerify, ctx);
    if (TNQ_StartOnceTimer(ctx.timers.delayedVerify, TimerType::VerifyDelay, ms, ctx) != TimerStart::Started) {
        TNQ_ERROR(ctx, "Start delay verify to tem timer failed.");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_ProcVerifyDelayTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    ctx.timers.delayedVerify = 0;
    if (ctx.config.ucPeriodVerifyEnable != kSwitchedOn || RefusedOnStandby(ctx)) return TNQ_ERR;
    if (ctx.peers.verifyTurns.Empty()) {
        TNQ_ERROR(ctx, "No compnent support continued verify.");
        return TNQ_ERR;
    }

    TNQ_COMP_INFO_S* client = NextClient(ctx);
    if (!client) return TNQ_ERR;
    TNQ_INFO(ctx, "compnent %u send verify request, CompType %u.", client->pid, Raw(client->type));
    if (TNQ_SendTnqiVerifyReqMsg(*client, ctx) != TNQ_OK) TNQ_StartDelayVerifyTimer(ctx);
    return TNQ_OK;
}

bool TNQ_bIsPermitVerify(const TNQ_COMP_INFO_S& tnlm, uint32_t verifyClass) {
    if (verifyClass != TNQ_VERIFY_ALL) return true;
    return !TNQ_bIsTnlmiVerifing(tnlm, TNQ_VERIFY_PRODUCER_1) && !TNQ_bIsTnlmiVerifing(tnlm, TNQ_VERIFY_PRODUCER_2) &&
           tnlm.ucProcState == SmoothReason::None && tnlm.ucProcP2mpState == SmoothReason::None;
}

bool TNQ_bIsTnlmiVerifing(const TNQ_COMP_INFO_S& tnlm, uint32_t verifyClass) {
    switch (verifyClass) {
        case TNQ_VERIFY_PRODUCER_1: return tnlm.aucProducerProcState[0] == SmoothReason::Verification;
        case TNQ_VERIFY_PRODUCER_2: return tnlm.aucProducerProcState[1] == SmoothReason::Verification;
        case TNQ_VERIFY_P2P: return tnlm.ucProcState == SmoothReason::Verification;
        case TNQ_VERIFY_P2MP: return tnlm.ucProcP2mpState == SmoothReason::Verification;
        default: return false;
    }
}

void TNQ_RecordTemCommVfyLog(TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx) {
    const TNQ_PEER_SMOOTH_RECORD_S* cycle = TNQ_CurrentSmoothRecord(tem);
    if (!cycle) return;
    TNQ_RecordTunnelVfyLog(tem, cycle->tunnels, ctx);
    TNQ_RecordTunnelGrpVfyLog(tem, cycle->tunnelGroups, ctx);
    TNQ_RecordEgressOAMVfyLog(tem, cycle->egressOam, ctx);
    TNQ_RecordAssTunnelGrpVfyLog(tem, cycle->associatedGroups, ctx);
    TNQ_AdvanceVerifyLog(tem);
}

void TNQ_AdvanceVerifyLog(TNQ_COMP_INFO_S& peer) {
    if (peer.verifyLog) peer.verifyLogSlot = (peer.verifyLogSlot + 1) % peer.verifyLog->slots.size();
}

void TNQ_RecordTunnelVfyLog(const TNQ_COMP_INFO_S& tem, const VerifyCounts& counts, TNQ_LOCAL_S& ctx) {
    RecordCounts("TEM", tem, "Tunnel", counts, ctx);
}

void TNQ_RecordTunnelGrpVfyLog(const TNQ_COMP_INFO_S& tem, const VerifyCounts& counts, TNQ_LOCAL_S& ctx) {
    RecordCounts("TEM", tem, "Tunnel group", counts, ctx);
}

void TNQ_RecordEgressOAMVfyLog(const TNQ_COMP_INFO_S& tem, const VerifyCounts& counts, TNQ_LOCAL_S& ctx) {
    RecordCounts("TEM", tem, "Egress OAM", counts, ctx);
}

void TNQ_RecordAssTunnelGrpVfyLog(const TNQ_COMP_INFO_S& tem, const VerifyCounts& counts, TNQ_LOCAL_S& ctx) {
    RecordCounts("TEM", tem, "Associate tunnel group", counts, ctx);
}

void TNQ_RecordInSegmentVfyLog(const TNQ_COMP_INFO_S& rsvp, const VerifyCounts& counts, TNQ_LOCAL_S& ctx) {
    RecordCounts("RSVP", rsvp, "InSegment", counts, ctx);
}

void TNQ_RecordOutSegmentVfyLog(const TNQ_COMP_INFO_S& rsvp, const VerifyCounts& counts, TNQ_LOCAL_S& ctx) {
    RecordCounts("RSVP", rsvp, "OutSegment", counts, ctx);
}

void TNQ_RecordLeafVfyLog(const TNQ_COMP_INFO_S& rsvp, const VerifyCounts& counts, TNQ_LOCAL_S& ctx) {
    RecordCounts("RSVP", rsvp, "P2mp leaf", counts, ctx);
}

void TNQ_RecordLspVfyLog(const TNQ_COMP_INFO_S& rsvp, const VerifyCounts& counts, TNQ_LOCAL_S& ctx) {
    RecordCounts("RSVP", rsvp, "Lsp", counts, ctx);
}

void TNQ_RecordRsvpCommVfyLog(TNQ_COMP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    const TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(rsvp);
    if (!record) return;
    TNQ_RecordInSegmentVfyLog(rsvp, record->inSegments, ctx);
    TNQ_RecordOutSegmentVfyLog(rsvp, record->outSegments, ctx);
    TNQ_RecordLeafVfyLog(rsvp, record->leaves, ctx);
    TNQ_RecordLspVfyLog(rsvp, record->lsps, ctx);
    TNQ_AdvanceVerifyLog(rsvp);
}
