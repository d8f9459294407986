// Starting a verification with the standby and with the clients, by the period-verification timer, the
// verification switch or a started verification's job message. A client takes part here only in the state
// that asks for whole verifications; a client that takes part in the one-at-a-time continued verification
// is asked by that ring instead (frame/verification.cpp). The display lists the finished verifications with
// TEM and each RSVP instance, newest first.
#include "display/verification.h"

#include "client/send.h"
#include "config/request.h"
#include "ha/backup_send.h"
#include "tnq/log.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/te_displays.h"

void TNQ_StartVerification(TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to trigger verification");
        return;
    }
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    if (partner.ucSubVerifyFlag != 0) {
        TNQ_INFO(ctx, "TNQ send verify request to SLAVE TNQ");
        TNQ_SendHaiVerifyReqMsg(partner, ctx);
    }
    // The sender passes over a client that is smoothing.
    for (TNQ_RSVP_INFO_S& rsvp : ctx.peers.rsvp) {
        if (rsvp.ucSubVerifyFlag == TNQ_SUB_VERIFY_ALL) TNQ_SendTnqiVerifyReqMsg(rsvp, ctx);
    }
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    if (tem.ucSubVerifyFlag == TNQ_SUB_VERIFY_ALL) TNQ_SendTnqiVerifyReqMsg(tem, ctx);
}

// Accepted at any load; only a loaded component starts nothing.
Result TNQ_ProcTeVerifySwitch(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive Verify req triger by Dom.");
    if (ctx.work.CPUOverload < TNQ_CPU_OVERLOAD_NO_VERIFY) TNQ_StartVerification(ctx);
    return TNQ_OK;
}

// ---- The display of finished verifications ----

namespace {

using namespace ted::verify;

VerifyCountBlock BlockOf(const VerifyCounts& counts) {
    return {counts.verified, counts.added, counts.modified, counts.deleted};
}

void CopyRoleName(char (&to)[kRoleNameSize], std::string_view name) {
    std::copy_n(name.data(), std::min(name.size(), kRoleNameSize - 1), to);
}

Result AddVerifyRecord(QOB_RESPONSE_S& response, const TNQ_COMP_INFO_S& peer, VerifyPeerKind kind,
                       const TNQ_PEER_SMOOTH_RECORD_S& slot, TNQ_LOCAL_S& ctx) {
    VerifyRecord record{};
    record.mark = kVerifyRecordMark;
    record.peerKind = kind;
    CopyRoleName(record.ownRole, "LSP Manager");
    record.ownPid = ctx.self.TnqPid;
    CopyRoleName(record.peerRole, kind == kTem ? "Tunnel Manager" : "RSVP-TE");
    record.peerPid = peer.pid;
    record.begin = diag::TimeOf(slot.begin);
    record.end = diag::TimeOf(slot.end);
    if (kind == kTem) {
        record.tunnels = BlockOf(slot.tunnels);
        record.tunnelGroups = BlockOf(slot.tunnelGroups);
        record.egressOam = BlockOf(slot.egressOam);
        record.associatedGroups = BlockOf(slot.associatedGroups);
    } else {
        record.inSegments = BlockOf(slot.inSegments);
        record.outSegments = BlockOf(slot.outSegments);
        record.leaves = BlockOf(slot.leaves);
        record.lsps = BlockOf(slot.lsps);
    }
    if (const ZOK_RESULT result = QOB_AddRec(response, record, CLASSID_DIMDYN_TNQVEFINFO); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add rec, return code is: 0x%x", result);
        return static_cast<Result>(result);
    }
    return TNQ_OK;
}

Result TNQ_FillTemVfyInfo(QOB_RESPONSE_S& response, const TNQ_PEER_SMOOTH_RECORD_S& slot, TNQ_LOCAL_S& ctx) {
    return AddVerifyRecord(response, ctx.peers.tem, kTem, slot, ctx);
}

Result TNQ_FillRsvpVfyInfo(QOB_RESPONSE_S& response, const TNQ_RSVP_INFO_S& rsvp, const TNQ_PEER_SMOOTH_RECORD_S& slot,
                           TNQ_LOCAL_S& ctx) {
    return AddVerifyRecord(response, rsvp, kRsvp, slot, ctx);
}

// Only a finished cycle has a record.
const TNQ_PEER_SMOOTH_RECORD_S* FinishedCycle(const TNQ_COMP_INFO_S& peer, size_t slotNumber) {
    if (!peer.verifyLog) return nullptr;
    const TNQ_PEER_SMOOTH_RECORD_S& slot = peer.verifyLog->slots.at(slotNumber);
    return slot.end.month != 0 ? &slot : nullptr;
}

void TNQ_FillOneTemVfyInfo(QOB_RESPONSE_S& response, const TNQ_COMP_INFO_S& tem, size_t slotNumber, TNQ_LOCAL_S& ctx) {
    if (const TNQ_PEER_SMOOTH_RECORD_S* slot = FinishedCycle(tem, slotNumber)) TNQ_FillTemVfyInfo(response, *slot, ctx);
}

void TNQ_FillOneRsvpVfyInfo(QOB_RESPONSE_S& response, const TNQ_RSVP_INFO_S& rsvp, size_t slotNumber,
                            TNQ_LOCAL_S& ctx) {
    if (const TNQ_PEER_SMOOTH_RECORD_S* slot = FinishedCycle(rsvp, slotNumber)) {
        TNQ_FillRsvpVfyInfo(response, rsvp, *slot, ctx);
    }
}

// Newest first: the slots before the current one downwards, then from the top down to the one after it.
// The current slot is the cycle in progress, or the next one, and is never shown.
template <class Visit>
void VisitSlotsNewestFirst(const TNQ_COMP_INFO_S& peer, Visit visit) {
    const size_t size = peer.verifyLog->slots.size();
    const size_t current = peer.verifyLogSlot % size;
    for (size_t back = 1; back < size; ++back) visit((current + size - back) % size);
}

void TNQ_FillAllTemVfyInfo(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    if (!tem.verifyLog) {
        TNQ_ERROR(ctx, "Failed to get tem vfyObj!");
        return;
    }
    VisitSlotsNewestFirst(tem, [&](size_t slot) { TNQ_FillOneTemVfyInfo(response, tem, slot, ctx); });
}

void TNQ_FillAllRsvpVfyInfo(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    for (const TNQ_RSVP_INFO_S& rsvp : ctx.peers.rsvp) {
        if (!rsvp.verifyLog) {
            TNQ_ERROR(ctx, "Failed to get rsvp vfyObj!");
            continue;
        }
        VisitSlotsNewestFirst(rsvp, [&](size_t slot) { TNQ_FillOneRsvpVfyInfo(response, rsvp, slot, ctx); });
    }
}

}  // namespace

Result TNQ_GetTeVfyInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc query command: display mpls te verification-information.\r\n");
    if (const ZOK_RESULT result = QOB_AddQueryRec(response, 0); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add query return code, return code is: 0x%x\n", result);
        return TNQ_OK;
    }
    uint8_t count = 0;
    if (const ZOK_RESULT result = QOB_GetCondNum(atom, count); result != ZOK_OK || count != 1) {
        TNQ_QOB_ERROR(ctx, "QOB_GetCondNum return %d", result);
        return TNQ_OK;
    }
    // The value is read by its width; the field is not looked at.
    QOB_FIELD_COND_S condition;
    if (QOB_GetTblFldCond(atom, 0, condition) != ZOK_OK || condition.Number() != kVerifyQuery) return TNQ_OK;
    if (TNQ_IsStandby(ctx)) return TNQ_OK;
    TNQ_FillAllTemVfyInfo(response, ctx);
    TNQ_FillAllRsvpVfyInfo(response, ctx);
    return TNQ_OK;
}
