// The reliable channel to the resource manager. Checks, reservations and control messages are repeated until
// they are answered. Releases are not: they have a numbering of their own, kept alive while idle, in which the
// manager sees a loss and then has everything smoothed again.
#include "resource/bandwidth_codec.h"
#include "zok/dru.h"

using namespace tebwi;

namespace {

constexpr uint32_t kSequenceErrorEvent = 0x09060020;

// One LSP can have several out-segments, so its key alone does not name a reservation. Entries are
// equal when the out-segment key matches too.
int CompareLspEntries(const LspEntry& a, const LspEntry& b) {
    if (int order = TNQ_CompareLspKey(a.lspKey, b.lspKey)) return order;
    return TNQ_CompareOutSegmentKey(a.outSegKey, b.outSegKey);
}

// The key holds the ring and the direction. The out-interface counts as well: if a span moves from
// interface 5 to 7, the release for 5 and the reservation for 7 are different entries, and the
// release does not withdraw the reservation.
int CompareRingEntries(const RingEntry& a, const RingEntry& b) {
    if (int order = TNQ_CompareRingKey(a.key, b.key)) return order;
    return CompareInOrder(a.outIfIndex, b.outIfIndex);
}

int TNQ_ResmMmgrCompare(const Entry& a, const Entry& b) {
    // The kind goes first because it says which type an entry really has. The casts below are
    // valid because both sides are known to share it by then.
    if (int order = CompareInOrder(a.kind, b.kind)) return order;
    switch (a.kind) {
        // These kinds have no key to compare, so two of the same kind are equal, and the merge
        // goes by their operations.
        case Kind::Control:
        case Kind::Notification:
        case Kind::Smoothing: return 0;
        case Kind::P2pLsp:
        case Kind::P2mpLsp:
        case Kind::BiStaticLsp:
        case Kind::StaticCrLsp:
            return CompareLspEntries(static_cast<const LspEntry&>(a), static_cast<const LspEntry&>(b));
        case Kind::Ring: return CompareRingEntries(static_cast<const RingEntry&>(a), static_cast<const RingEntry&>(b));
    }
    TNQ_REPORT_FAULT();
    return 1;
}

// Equal entries must get equal hashes, so this may use nothing that the comparison ignores. It may
// use less: the hash of a ring leaves out its key, and rings on one interface collide until the
// comparison separates them.
uint32_t TNQ_ResmMmgrHash(const Entry& entry) {
    switch (entry.kind) {
        case Kind::P2pLsp:
        case Kind::P2mpLsp:
        case Kind::BiStaticLsp:
        case Kind::StaticCrLsp: {
            const auto& lsp = static_cast<const LspEntry&>(entry);
            return HashFields(entry.kind, TNQ_HashLspKey(lsp.lspKey), lsp.outSegKey.OutLabel, lsp.outSegKey.OutIfIndex,
                              lsp.outSegKey.NextHopAddr);
        }
        case Kind::Ring: return HashFields(entry.kind, static_cast<const RingEntry&>(entry).outIfIndex);
        default: return HashFields(entry.kind);
    }
}

// Those that name a reservation. They travel several to a message.
bool IsBandwidthOper(uint32_t oper) {
    return oper == kOperReserve || oper == kOperCheck || oper == kOperRelease || oper == kOperUpdate;
}

Merge TNQ_MergeForReleaseBandwidthMsg(uint32_t oldOper, TNQ_LOCAL_S& ctx) {
    // Control, smoothing and answer operations are no requests for bandwidth, so a release leaves
    // them in place.
    if (!IsBandwidthOper(oldOper)) return Merge::KeepBoth;
    TNQ_INFO(ctx, "Send resm release bandwidth msg merge the msg type %u and the tlv type %u", OperMsgType(oldOper),
             OperTlvType(oldOper));
    return Merge::KeepNewer;
}

// Decides what becomes of an older entry equal to a new one. A reservation followed by a release
// leaves the release; a release followed by a reservation keeps both, since the old bandwidth must
// still be given back. A check and a reservation also stay side by side.
Merge TNQ_ResmMergeCallBack(uint32_t newOper, Entry& newer, uint32_t oldOper, Entry&, TNQ_LOCAL_S& ctx) {
    if (newOper == oldOper) {
        if (newer.kind == Kind::Control || newer.kind == Kind::Notification) {
            TNQ_INFO(ctx, "Merge for send resm control msg the [usMsgType = 0x%x], [usTlvType = 0x%x]",
                     OperMsgType(newOper), OperTlvType(newOper));
        }
        // The same operation on the same key: the newer entry stands for both.
        return Merge::KeepNewer;
    }
    if (newOper != kOperRelease) return Merge::KeepBoth;
    TNQ_INFO(ctx, "Merge for send release bandwidth msg.");
    return TNQ_MergeForReleaseBandwidthMsg(oldOper, ctx);
}

Verdict TNQ_ResmIsRspMsg(uint32_t oper, const Entry&, TNQ_LOCAL_S&) {
    return YesIf(oper == kOperNotifyAnswer || oper == kOperSmoothAnswer || oper == kOperVerifyAnswer);
}

std::optional<uint32_t> TNQ_ResmGetRspMsgSnCallBack(uint32_t oper, const Entry& entry, TNQ_LOCAL_S& ctx) {
    // The cast below holds for answers alone, so the operation is checked first. Another operation
    // is reported and yields no number.
    if (!TNQ_EXPECT(TNQ_ResmIsRspMsg(oper, entry, ctx) == Verdict::Yes)) return std::nullopt;
    return static_cast<const AnswerEntry&>(entry).transNum;
}

// The numbering an operation is sent in. This also settles repetition: the resend callback repeats
// what is in TEBWI_SEQ_REQUEST until it is answered, so moving an operation to another space
// changes that too. Answers get no number here, as they carry the number of the message they
// answer.
std::optional<uint16_t> TNQ_ResmGetMsgSeqTypeCallBack(uint32_t oper, const Entry*, TNQ_LOCAL_S&) {
    switch (oper) {
        case kOperRegister:
        case kOperReserve:
        case kOperCheck:
        case kOperUpdate:
        case kOperBatchBegin:
        case kOperBatchEnd:
        case kOperNotify: return TEBWI_SEQ_REQUEST;
        case kOperBatchData: return TEBWI_SEQ_BATCH;
        case kOperRelease:
        case kOperKeepalive: return TEBWI_SEQ_RELEASE;
        case kOperPreempt: return TEBWI_SEQ_PREEMPT;
        default: return std::nullopt;
    }
}

Verdict TNQ_ResmGetIsNeedPackTlvCallBack(uint32_t nextOper, const Entry&, uint32_t firstOper, const Entry&,
                                         TNQ_LOCAL_S&) {
    // A second reservation can join a first one, but a release behind a reservation starts a new
    // message. Other operations travel alone.
    return YesIf(nextOper == firstOper && IsBandwidthOper(firstOper));
}

// The packer sets the flag again each time, for as long as it has more to send.
Resend ContinuePass(SmoothEntry& pass, const TNQ_COMP_INFO_S& resm) {
    // The flag is cleared as it is read. If the next packing does not set it again, the pass ends
    // here; a flag left standing would keep the entry going without end.
    if (!std::exchange(pass.ongoing, false)) return Resend::Never;
    return resm.ucProcState == SmoothReason::Verification ? Resend::PackAgainVerifying : Resend::PackAgain;
}

Resend TNQ_ResmMsgIsNeedResendCallBack(Channel, uint32_t oper, Entry& entry, TNQ_LOCAL_S& ctx) {
    const bool isAnswered = TNQ_ResmGetMsgSeqTypeCallBack(oper, &entry, ctx) == TEBWI_SEQ_REQUEST;
    Resend resend = isAnswered ? Resend::UntilAnswered : Resend::Never;
    // Batch data is outside the request space, so it would be sent once. Its entry is instead
    // packed again from where its cursors stand, and the cast relies on this operation having a
    // SmoothEntry.
    if (oper == kOperBatchData) resend = ContinuePass(static_cast<SmoothEntry&>(entry), ctx.peers.resm);
    TNQ_INFO(ctx, "The resmi msg need resend flag [uiRet = %d], [uiOper = 0x%x]", Raw(resend), oper);
    return resend;
}

// The channel's own two messages do not wait for the registration.

void TNQ_MmgrSendResmKeepaliveNullMsg(Channel channel, uint16_t, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send null msg to resm.");
    auto* keepalive = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (!keepalive) return TNQ_TEBWI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for resm null msg");
    // With this kind a keepalive equals one that is still queued, and the merge keeps the newer
    // instead of letting them pile up.
    keepalive->kind = Kind::Control;
    if (const QWIXT_RESULT result = QWIXT_Send(channel, kOperKeepalive, keepalive, QWIXT_URGENT); result != QWIXT_OK) {
        TNQ_TEBWI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for resm null msg, [uiRet = 0x%x]", result);
    }
}

void TNQ_MmgrSendResmNotifyEventMsg(Channel channel, uint16_t space, uint32_t received, TNQ_LOCAL_S& ctx) {
    // Starts at 0 so that the event below has a defined value even if the channel gives no number.
    uint32_t expected = 0;
    QWIXT_GetCurrSN(channel, space, expected);
    DRU_EventLog(ctx.self.TnqCid, kSequenceErrorEvent, "%u%u%u", expected, received,
                 QWIXT_GetPeerIdFromInstance(channel));
    TNQ_INFO(ctx, "Send notify event message to resm.");
    // The preemption space is the one set up as received, so a gap is expected in no other. The
    // event above is logged in either case.
    if (!TNQ_EXPECT(space == TEBWI_SEQ_PREEMPT)) return;

    // The notice names the preemption message type and the number that did arrive, not the one
    // expected. It goes in the request space, so it is repeated until answered.
    auto* notice = TNQ_AllocSendEntry<NotifyEntry>(channel, ctx);
    if (!notice) return TNQ_TEBWI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for resm notify event msg.");
    *notice = {{{Kind::Notification}}, MSG_TEBWI_PREEMTP_LSP_IND, received};
    if (const QWIXT_RESULT result = QWIXT_Send(channel, kOperNotify, notice, QWIXT_URGENT); result != QWIXT_OK) {
        TNQ_TEBWI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for notify event msg, [uiRet = 0x%x]", result);
    }
}

void TNQ_TebwiMsgExceedResendCountProc(Channel channel, uint32_t oper, const Entry& entry, TNQ_LOCAL_S& ctx) {
    const uint32_t resends = QWIXT_GetResendTimesByUserData(channel, &entry);
    // Just the registration is reported. This logs and does nothing else: the entry stays as it
    // is, and the line appears again at each call beyond the limit.
    if (resends > TNQ_TEN_MINUTES_OF_RESENDS && oper == kOperRegister) {
        TNQ_ERROR(ctx, "Control msg resend exceed ten minutes, report fail[ResendTimes=%d, Oper=%d]", resends, oper);
    }
}

void TNQ_MmgrResmPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("RESM", value, ctx); }

// Entries own nothing, print nothing, and no account is kept of flow control.
void TNQ_ResmMmgrMsgFreeProc(uint32_t, Entry&, TNQ_LOCAL_S&) {}
void TNQ_ResmUserDataInfoProc(uint32_t, const Entry&, TNQ_LOCAL_S&) {}
void TNQ_ProcResmMsgFlowCtrl(Channel, bool, TNQ_LOCAL_S&) {}

// Passed as a template argument when the channel is created, so it has to be a constant
// expression. Designated initializers must also keep the order in which the members are declared.
constexpr ChannelCallbacks<Entry> kCallbacks{
    .compare = TNQ_ResmMmgrCompare,
    .hash = TNQ_ResmMmgrHash,
    .merge = TNQ_ResmMergeCallBack,
    .free = TNQ_ResmMmgrMsgFreeProc,
    .getSn = TNQ_ResmGetRspMsgSnCallBack,
    .packMsg = TNQ_ResmPackMsgCallBack,
    .packTlv = TNQ_ResmPackTlvCallBack,
    .needPackTlv = TNQ_ResmGetIsNeedPackTlvCallBack,
    .needResend = TNQ_ResmMsgIsNeedResendCallBack,
    .seqType = TNQ_ResmGetMsgSeqTypeCallBack,
    .keepalive = TNQ_MmgrSendResmKeepaliveNullMsg,
    .snError = TNQ_MmgrSendResmNotifyEventMsg,
    .isResponse = TNQ_ResmIsRspMsg,
    .printEntry = TNQ_ResmUserDataInfoProc,
    .exceedResend = TNQ_TebwiMsgExceedResendCountProc,
    .flowCtrl = TNQ_ProcResmMsgFlowCtrl,
    .printTestInfo = TNQ_MmgrResmPrintTestInfo,
};

// The flags tell who keeps a space alive: releases are numbered and kept alive from this side,
// preemptions are watched as they come in. Requests and batches need no keepalive. The spaces must
// agree with those the sequence callback returns.
ChannelSettings TNQ_InitMmgrResmInstance(const TNQ_COMP_INFO_S& resm) {
    return {.peerId = resm.pid,
            .interface = Interface::Tebwi,
            .spaces = {{{TEBWI_SEQ_REQUEST, QWIXT_SPACE_NO_KEEPALIVE},
                        {TEBWI_SEQ_BATCH, QWIXT_SPACE_NO_KEEPALIVE},
                        {TEBWI_SEQ_RELEASE, QWIXT_SPACE_SENT},
                        {TEBWI_SEQ_PREEMPT, QWIXT_SPACE_RECEIVED}}}};
}

}  // namespace

Result TNQ_CreateMmgrResmInstance(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    // A second call leaves the existing channel alone and still succeeds, though it records an
    // error.
    if (resm.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The resmi mmgr instanceexist.");
        return TNQ_OK;
    }
    // The settings take the peer from resm.pid, so that must be filled in before this is called.
    resm.channel = TNQ_CreateChannel<kCallbacks>(TNQ_InitMmgrResmInstance(resm), ctx);
    if (!resm.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Qwixt create resm instance fail.");
        return TNQ_ERR;
    }
    // Marks the peer as reachable, so that the registration can go out. It does not mean that the
    // manager has answered it.
    QWIXT_SetPeerStatus(resm.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}
