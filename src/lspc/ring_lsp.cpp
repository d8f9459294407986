// The ring side of static cross-connects: the in-place update of a ring LSP, the ring that a static LSP
// enters with its backup label, and the APS switch of a ring direction.
//
// A ring LSP asks nothing of the resource manager, whose reservation belongs to the ring as a whole: a new
// out-segment is up with its bandwidth reserved at once, and an old one goes without a release. The backup
// label is one that the static LSP manager picks; the label agent is asked to grant exactly that label, and
// whatever it grants that nobody here holds any more goes straight back to it.
#include "fes/download.h"
#include "fes/feature_download.h"
#include "frame/event_log.h"
#include "frame/health.h"
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/static_lsp.h"
#include "slspm/lspci.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/tnqi.h"

namespace {

// The update is sent when a backup label is granted, the delete when another label takes its
// place.
constexpr uint32_t kBackupIlmUpdate = MakeOper(FESI_OBJ_ILM, FESI_OPER_UPDATE);
constexpr uint32_t kBackupIlmDelete = MakeOper(FESI_OBJ_ILM, FESI_OPER_DELETE);

// This is the check that makes RingInfo usable: TakeBackupLabel and RefuseBackupLabel dereference
// it without testing it again.
bool OwnsRingBackupLabel(const TNQ_LSP_CB_S& lsp) { return TNQ_IsStaticlsp(lsp) && lsp.RingInfo; }

// Callers pass the segment that changed and null for the other side. Without a standby to keep in
// step the call does nothing.
void Backup(TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, inSeg, outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
}

// Gives the out-segment to keep, or null when none could be made.
TNQ_OUT_SEGMENT_CB_S* ReplaceOutSeg(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_OUT_SEGMENT_CB_S* found,
                                    TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Do not find the out-segment cb so create a new one and delete all old.");
    if (!found) {
        TNQ_OUT_SEGMENT_CB_S* created = TNQ_CreateOutSegCb(request.out, request.stBwInfo, lsp, IndexMode::Fresh, ctx);
        if (!created) TNQ_ERROR(ctx, "failed to create a new outseg when update outseg.");
        return created;
    }
    // A segment with the requested key exists but is not up. That is counted and reported as a
    // state error, yet the block is kept, and the caller then sets it to reserved and up like a
    // new one.
    ++ctx.lspc.counts.ringOutSegStateErrors;
    TNQ_PEER_ERROR(ctx, ErrorType::WrongHaState, Interface::Tnqi, MSG_TNQI_UPDATE,
                   "Ring Out segment state is error when proc update lsp msg![uiOutIfIndex = 0x%x], [uiIP4Addr = "
                   "0x%x], [uiOutLabel = 0x%x], [uiOutState = %d]",
                   found->key.OutIfIndex, found->key.NextHopAddr, found->key.OutLabel, found->SegmentState);
    return found;
}

// The old out-segments go without a bandwidth release: with a standby, once it has acknowledged.
void DropOtherOutSegs(TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& kept, TNQ_LOCAL_S& ctx) {
    // Only a segment with both flags set counts as already leaving and is skipped. One that
    // carries a single flag still goes through the steps below.
    constexpr uint8_t kGoing = TNQ_OUT_SEG_REL_UNDER_WAY | TNQ_OUT_SEG_REL_FREE;
    const auto tracked = ctx.lsps.byXcIndex.Track(lsp);
    TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First();
    while (outSeg) {
        const TNQ_OUT_SEG_KEY_S key = outSeg->key;
        if (!(key == kept) && (outSeg->RelFlag & kGoing) != kGoing) {
            const bool waits = ctx.ha.ReleasesWait();
            // The state is set by hand to match the input that follows, which bypasses the
            // bandwidth release. If releases wait, the machine sees the bandwidth go down in
            // WAIT_BW; otherwise it sees a release acknowledgement in REP_SENT, as if the standby
            // had already replied.
            outSeg->SegmentState = waits ? TNQ_OUT_SEG_STATUS_WAIT_BW : TNQ_OUT_SEG_STATUS_REP_SENT;
            TNQ_OutSegmentFsm(waits ? TNQ_OUT_SEG_INPUT_BW_DOWN : TNQ_OUT_SEG_INPUT_RELEASE_BKUP_ACK, outSeg, ctx);
            TNQ_RunOutFsm(ctx);
        }
        // The machine may free the segment and even the LSP, so the walk continues from the copied
        // key and stops when the LSP is gone.
        TNQ_LSP_CB_S* still = tracked.Get();
        outSeg = still ? still->outSegs.FindNext(key) : nullptr;
    }
}

}  // namespace

// Changes an up segment in place if the key matches; otherwise brings the requested segment up and
// drops the others. The function only ever sets notify to true, so the caller must initialise it.
// Failure means that no segment could be made.
Result TNQ_ProcessRingOutSegmentUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, bool roleChanged,
                                       bool& notify, TNQ_LOCAL_S& ctx) {
    const OutSegRequest& out = request.out;
    TNQ_OUT_SEGMENT_CB_S* found = TNQ_FindOutSegCbByKey(lsp, out.Key());
    if (found && found->SegmentState == TNQ_OUT_SEG_STATUS_UP) {
        bool changed = roleChanged;
        if (found->Mtu != out.uiMtu) {
            found->Mtu = out.uiMtu;
            // The LSP's MTU is worked out again after the segment's own value is stored, so that
            // the calculation can see the new one.
            lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
            changed = true;
        }
        if (found->Ttl != out.Ttl) {
            found->Ttl = out.Ttl;
            changed = true;
        }
        // A repeated request ends here: with MTU 1500 both held and requested, the same TTL and no
        // change of role, there is no download, no backup and no notification.
        if (!changed) return TNQ_OK;
        TNQ_DownloadToAllFESForLsp(found, nullptr, FESI_OPER_UPDATE, ctx);
        Backup(found, nullptr, ctx);
        TNQ_COR_KOT_BackupLspXc(lsp, ctx);
        notify = true;
        return TNQ_OK;
    }

    TNQ_OUT_SEGMENT_CB_S* outSeg = ReplaceOutSeg(request, lsp, found, ctx);
    if (!outSeg) return TNQ_ERR_FAILED;
    outSeg->BwState = TNQ_OUT_BW_STATUS_RESERVED;
    outSeg->SegmentState = TNQ_OUT_SEG_STATUS_UP;
    outSeg->SmoothVerNum = 0;
    lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
    // The key is copied because the machine run below may free the segment, and the cleanup still
    // has to know which one to spare.
    const TNQ_OUT_SEG_KEY_S kept = outSeg->key;
    const auto tracked = ctx.lsps.byXcIndex.Track(lsp);
    TNQ_OutSegmentFsm(TNQ_OUT_SEG_INPUT_BW_UP, outSeg, ctx);
    TNQ_RunOutFsm(ctx);
    // The old segments go only after the new one has been through its machine. The other order
    // would leave the LSP without an out-segment in between.
    if (TNQ_LSP_CB_S* still = tracked.Get()) DropOtherOutSegs(*still, kept, ctx);
    notify = true;
    return TNQ_OK;
}

// Updates the in-segment with the requested key in place. If there is none, the old in-segments
// are released first and a new one is made that asks for its label. As on the out side, notify is
// only ever set to true.
Result TNQ_ProcessRingInsegmentUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, bool roleChanged,
                                      bool& notify, TNQ_LOCAL_S& ctx) {
    const InSegRequest& in = request.in;
    if (TNQ_IN_SEGMENT_CB_S* found = TNQ_FindInSegCbByKey(lsp, in.Key())) {
        bool changed = false;
        if (TNQ_ProcessUpdInsegment(request, lsp, changed, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
        // If TNQ_ProcessUpdInsegment reports a change, nothing is added here and notify keeps its
        // value. The steps below serve a segment that is itself unchanged but whose LSP has a new
        // role.
        if (changed || !roleChanged) return TNQ_OK;
        notify = true;
        Backup(nullptr, found, ctx);
        TNQ_COR_KOT_BackupLspXc(lsp, ctx);
        TNQ_DownloadToAllFESForLsp(nullptr, found, FESI_OPER_UPDATE, ctx);
        TNQ_COR_KOT_BackupLspXc(lsp, ctx);
        return TNQ_OK;
    }

    // The missing segment is counted and reported, but the update goes on as a replacement.
    ++ctx.lspc.counts.ringMissingInSegs;
    TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Tnqi, MSG_TNQI_UPDATE,
                   "Cannot find in segment when proc TNQI update![inif = %u], [phop = 0x%x], [inlabel = %u]",
                   in.uiInIfIndex, in.stPrevHopAddr, in.uiInLabel);
    const auto tracked = ctx.lsps.byXcIndex.Track(lsp);
    TNQ_IN_SEGMENT_CB_S* old = lsp.inSegs.First();
    while (old) {
        const TNQ_IN_SEG_KEY_S key = old->key;
        // A segment already marked for release is passed over, so its release is not started
        // twice. The key was copied beforehand because the call may free the segment.
        if (!old->RelFlag) TNQ_ProcRelInseg(*old, ctx);
        TNQ_LSP_CB_S* still = tracked.Get();
        old = still ? still->inSegs.FindNext(key) : nullptr;
    }
    TNQ_LSP_CB_S* still = tracked.Get();
    // Releasing the old in-segments may have taken the LSP with them, and then there is nothing to
    // attach a new one to.
    if (!still) return TNQ_ERR_FAILED;

    // With the old in-segments gone, an LSP that cannot take the new one would forward nothing: that is a failure.
    TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_CreateInSegCb(in, *still, IndexMode::Fresh, ctx);
    if (!inSeg) return TNQ_ERR_FAILED;
    const TNQ_CTRL_CB_KEY_S key{.uiInIf = in.uiInIfIndex, .uiPrevHop = in.stPrevHopAddr};
    // The control block comes before the LABEL_ADD input, because TNQ_CtrlCBOnInResult needs one
    // that points at the in-segment to answer for the label.
    if (TNQ_CreateOrUpdateCtrlCb(*still, key, request, nullptr, inSeg, ctx)) {
        TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_ADD, inSeg, ctx);
        notify = true;
    }
    return TNQ_OK;
}

// Applies the role, then the out side, then the in side, and reports the change once at the end
// however many parts of it asked for that. A failure on the out side stops the update before the
// in side is touched.
void TNQ_ProcessUpdRingLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The failure notice is filled in before any work starts, because the LSP and its key may be
    // gone by the time it is needed.
    TNQ_NOTIFY_SLSP_INFO_S failure{};
    failure.stLspKey = lsp.key;
    failure.ucMsgType = SlspNotifyType::Ignored;
    failure.RetCode = AnswerCode::Failed;

    bool roleChanged = false;
    // The role is stored before the segments are handled, so both run with the new one. The flag
    // makes them send out a segment whose own values have not changed.
    if (lsp.LsrRole != request.ucLsrRole) {
        lsp.LsrRole = request.ucLsrRole;
        roleChanged = true;
    }
    const auto tracked = ctx.lsps.byXcIndex.Track(lsp);
    bool notify = false;
    if (request.Has(TNQ_TLV_FLAG_OUT_SEG) &&
        TNQ_ProcessRingOutSegmentUpdate(request, lsp, roleChanged, notify, ctx) != TNQ_OK) {
        TNQ_LSPCI_Notify(failure, ctx);
        return;
    }
    // The out side may have cost the LSP its life. In that case the in side is skipped and no
    // change is reported.
    TNQ_LSP_CB_S* still = tracked.Get();
    if (still && request.Has(TNQ_TLV_FLAG_IN_SEG) &&
        TNQ_ProcessRingInsegmentUpdate(request, *still, roleChanged, notify, ctx) != TNQ_OK) {
        TNQ_LSPCI_Notify(failure, ctx);
        return;
    }
    still = tracked.Get();
    if (notify && still) TNQ_ProcLspChangeByProtKey(*still, ctx);
}

// Takes the request's ring data into the LSP. A label that is being replaced is withdrawn first,
// the ring block is made on first use, and the backup label gets a cross-connect index of its own.
void TNQ_ProcUpdateEnterRingInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    RingBackupLabelState kept = RingBackupLabelState::None;
    if (TNQ_LSP_RING_INFO_S* held = lsp.RingInfo) {
        // With label 100 held and 200 requested, 100 is withdrawn and the state falls to None,
        // which allows 200 to be asked for. With 100 requested again, the state is kept and the
        // label stays in use.
        if (IsGiven(held->BackupLabel) && held->BackupLabel != request.ring.BackupLabel) {
            // The forwarding entry is deleted before the label is freed; otherwise the agent could
            // grant the label again while the entry still stands.
            TNQ_SendFesIlmMsgForBackupLabel(kBackupIlmDelete, held->BackupLabel, lsp.BackupLabelLspXcIndex, ctx);
            TNQ_SendZobaniFreeLabelMsg(held->BackupLabel, LabelPool::Static, ctx);
            held->BackupLabelState = RingBackupLabelState::None;
        }
        kept = held->BackupLabelState;
    } else {
        lsp.RingInfo = TNQ_New<TNQ_LSP_RING_INFO_S>(MemClass::Ring, ctx);
        if (!lsp.RingInfo) {
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for lsp-ring cb failed");
            return;
        }
        lsp.RingInfo->BackupLabel = TNQ_INVALID_LABEL;
    }
    TNQ_LSP_RING_INFO_S& ring = *lsp.RingInfo;
    // The copy overwrites the whole structure, including the label state. That state records what
    // the agent has answered and not what the client asks, so the saved value is put back.
    ring = request.ring;
    ring.BackupLabelState = kept;

    // Index 0 means that none has been allocated. Once set, the index is kept when the label
    // changes, so going from label 100 to 200 allocates nothing here.
    if (!IsGiven(ring.BackupLabel) || lsp.BackupLabelLspXcIndex != 0) return;
    uint32_t index = 0;
    if (const IndexResult result = TNQ_AllocLspXcIndex(index, IndexMode::Fresh, ctx); result != TNQ_INDEX_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                       "Fail to allocate ring_backup_label_lspxcindex, [[uiAllocRet = 0x%x]", Raw(result));
        // The index is still 0 on this path, so a later update that gives a label tries the
        // allocation again.
        TNQ_TAVU_AllocXcindexFail(request.stLspKey, &request.stSubLspKey, ctx);
        return;
    }
    // The index is stored first because the node is created from the LSP block alone.
    lsp.BackupLabelLspXcIndex = index;
    TNQ_CreateBackupLabelNodeByLspCb(lsp, ctx);
}

// Records the backup label of a static LSP and asks the agent for it. The request's out-segment
// must exist, because the agent's answer is matched to the LSP through an out-segment index.
void TNQ_ProcessSendAllocSpecifyRingBackupLabelMsg(const TNQ_COMMON_LSP_MSG_S& request, uint32_t backupLabel,
                                                   TNQ_LOCAL_S& ctx) {
    const KeyText keyText = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ send AllocSpecifyRingBackupLabel msg(%s)", keyText.c_str());
    if (!TNQ_IsStaticlsp(request.stLspKey)) return;
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (!lsp) return TNQ_ERROR(ctx, "Donot find lsp when update slsp(%s).", keyText.c_str());
    const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(*lsp, request.out.Key());
    if (!outSeg) return;
    TNQ_LSP_RING_INFO_S* ring = lsp->RingInfo;
    if (!ring) return TNQ_ERROR(ctx, "Donot find lsp RingInfo when update slsp(%s).", keyText.c_str());
    // The label is stored before sending, as the send call gets only the out-segment and no label.
    // A request goes out only from state None, so one that is pending or granted is not repeated.
    ring->BackupLabel = backupLabel;
    if (ring->BackupLabelState == RingBackupLabelState::None)
        TNQ_SendZobaniAllocSpecifyRingBackupLabelMsg(*outSeg, ctx);
}

namespace {

void TakeBackupLabel(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    TNQ_LSP_RING_INFO_S& ring = *lsp.RingInfo;
    // The state changes before the download and the backup, so both run with the label counted as
    // granted.
    ring.BackupLabelState = RingBackupLabelState::Granted;
    // Only an up out-segment is downloaded again. The label's own ILM entry and the answer to the
    // manager below do not depend on that state.
    if (outSeg.SegmentState == TNQ_OUT_SEG_STATUS_UP) {
        TNQ_DownloadToAllFESForLsp(&outSeg, nullptr, FESI_OPER_UPDATE, ctx);
        Backup(&outSeg, nullptr, ctx);
        TNQ_COR_KOT_BackupLspXc(lsp, ctx);
    }
    TNQ_SendFesIlmMsgForBackupLabel(kBackupIlmUpdate, ring.BackupLabel, lsp.BackupLabelLspXcIndex, ctx);
    TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::ResourceGranted, SlspResource::InSegment, ctx);
}

void RefuseBackupLabel(const TNQ_LABEL_RSP_S& answer, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsOutputLog(SuppressedLog::LabelAllocFail)) {
        TNQ_DiagLog_Label_Alloc_Fail({answer.tlvType, Raw(answer.LabelType), answer.label, answer.result}, &lsp, ctx);
    }
    TNQ_LSP_RING_INFO_S& ring = *lsp.RingInfo;
    // A refusal that names the label already granted is ignored: with 100 held as granted, a
    // refusal of 100 neither frees it nor reaches the manager.
    if (ring.BackupLabel == answer.label && ring.BackupLabelState == RingBackupLabelState::Granted) {
        TNQ_INFO(ctx, "[PATCH]:TNQ not rec label Form ZOBAN,but Label UP:ZOBAN label[%u], XC Label:[%u]!!!!!.",
                 answer.label, ring.BackupLabel);
        return;
    }
    // Back in None, the LSP can ask for a label again on a later request.
    ring.BackupLabelState = RingBackupLabelState::None;
    TNQ_SendZobaniFreeLabelMsg(ring.BackupLabel, answer.pool, ctx);
    TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::ResourceRefused, SlspResource::InSegment, ctx);
}

// False when the answer has no owner here.
bool ApplyBackupLabelAnswer(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    // The answer must match an outstanding request in segment index, label, use and transaction
    // number before anything is changed. On false, the caller decides whether a granted label has
    // to go back.
    if (TNQ_VerifyZobaniSpecifyLabelReqMsg(answer.SegmentIndex, answer.label, LabelUse::RingBackup, answer.transNum,
                                           ctx) != TNQ_OK) {
        return false;
    }
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(answer.SegmentIndex, ctx);
    if (!outSeg) {
        ++ctx.lspc.counts.labelAnswer.outSeg;
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                       "Cannot find out seg cb when proc request RingBackup label ack msg [uiOutSegIndex = 0x%x]",
                       answer.SegmentIndex);
        return false;
    }
    TNQ_INFO(ctx,
             "TNQ recv specify Ring Backup label request response msg for out segment.[OutSegIndex = 0x%x,Label = "
             "%d,ReturnCode = %u]",
             answer.SegmentIndex, answer.label, answer.result);
    // A grant that reaches no ring information would stay with the agent for ever, so it goes back too.
    if (!OwnsRingBackupLabel(*outSeg->lsp)) return false;
    if (answer.Granted()) {
        TakeBackupLabel(*outSeg, ctx);
    } else {
        RefuseBackupLabel(answer, *outSeg->lsp, ctx);
    }
    // A refusal returns true as well: the answer had an owner and has been dealt with, so the
    // caller has nothing left to give back.
    return true;
}

// An answer that matches no request may be a copy of the grant that the LSP holds, or of the one that its request
// still waits for: either names the LSP's own label, which the agent would otherwise take back from under it.
bool IsOwnBackupLabel(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(answer.SegmentIndex, ctx);
    if (!outSeg || !OwnsRingBackupLabel(*outSeg->lsp)) return false;
    const TNQ_LSP_RING_INFO_S& ring = *outSeg->lsp->RingInfo;
    if (ring.BackupLabel != answer.label) return false;
    // A granted state is enough by itself, but a requested one also needs a request still held for
    // this very label. In state None the LSP has no claim, and the label may go back.
    return ring.BackupLabelState == RingBackupLabelState::Granted ||
           (ring.BackupLabelState == RingBackupLabelState::Requested &&
            TNQ_HoldsZobaniSpecifyLabelReqMsg(answer.SegmentIndex, answer.label, LabelUse::RingBackup, ctx));
}

}  // namespace

void TNQ_ProcSpecifyRingBackupLabelRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    // The first test does the work and must run first; the others decide only about answers it
    // turned down. If an LSP holds 100 as granted, an unmatched grant of 200 is freed, while a
    // second copy of the grant of 100 is left alone.
    if (!ApplyBackupLabelAnswer(answer, ctx) && answer.Granted() && !IsOwnBackupLabel(answer, ctx)) {
        TNQ_SendZobaniFreeLabelMsg(answer.label, answer.pool, ctx);
    }
}

namespace {

void NotifyDirectionSubscribers(const TNQ_RING_CB_S& ring, RingDirection direction, TNQ_LOCAL_S& ctx) {
    // The id is copied because a notification may remove the ring, after which the reference can
    // no longer be read.
    const uint32_t ringId = ring.RingId;
    // The empty subscription makes this a starting point for the search: FindOrNext gives the node
    // at this key or the next one after it.
    RingSubscriberKey key{.direction = direction, .subscription = {}};
    for (const TNQ_RING_CB_S* at = &ring; at;) {
        const TNQ_RING_SUBS_NODE_S* node = at->subscribers.FindOrNext(key);
        // The walk ends at the first node of another direction, so it relies on subscribers being
        // ordered by direction first.
        if (!node || node->key.direction != direction) return;
        key = node->key;
        const TNQ_SUBS_LSP_KEY_S& subscription = key.subscription;
        TNQ_LSP_CB_S* lsp = nullptr;
        if (subscription.usLspKeyType == SubscriptionLspKeyType::Ipv4User) {
            lsp = TNQ_FindLspBaseUserKey(subscription.unLspKey.user, 0, ctx);
        } else if (subscription.usLspKeyType == SubscriptionLspKeyType::XcIndex) {
            lsp = TNQ_GetLspCbByXcIndex(subscription.unLspKey.xc.uiLspXcIndex, ctx);
        }
        // A subscription of another key type, or one whose LSP no longer exists, leaves lsp null.
        // It is passed over and the walk goes on.
        if (lsp) TNQ_ProcLspChangeByProtKey(*lsp, ctx);
        // Telling a subscriber may change the ring's subscriptions: go on from the key.
        at = ctx.tunnels.rings.Find(ringId);
        // FindNext needs only the key, so the walk survives the removal of the node just served.
        // If the next key has another direction, the test at the top of the loop ends the walk.
        const TNQ_RING_SUBS_NODE_S* next = at ? at->subscribers.FindNext(key) : nullptr;
        if (!next) return;
        key = next->key;
    }
}

void NotifyRingLsps(uint32_t ringId, RingDirection direction, TNQ_LOCAL_S& ctx) {
    // West selects the west working LSPs; any other value selects the east working ones.
    const RingLspType wanted =
        direction == TNQ_RING_DIRECTION_WEST ? RingLspType::WestWorking : RingLspType::EastWorking;
    TNQ_LSP_KEY_S key = MakeRingLspKey(ringId, 0, RingLspType::None);
    while (const TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.FindOrNext(key)) {
        // Leaving the ring's own keys ends the walk, which therefore needs the LSPs of one ring to
        // lie next to each other in key order.
        if (lsp->key.type != LspKeyType::Ring || lsp->key.ring.RingId != ringId) return;
        // The key is copied before the notification, so that the step to the next LSP does not
        // read a block that may have been freed.
        key = lsp->key;
        if (key.ring.lspType == wanted) TNQ_ProcLspChangeByProtKey(*lsp, ctx);
        const TNQ_LSP_CB_S* next = ctx.lsps.byKey.FindNext(key);
        if (!next) return;
        key = next->key;
    }
}

}  // namespace

void TNQ_ProcRingCbSwitchResultChange(uint32_t ringId, RingDirection direction, uint8_t switchResult,
                                      TNQ_LOCAL_S& ctx) {
    TNQ_RING_CB_S* ring = ctx.tunnels.rings.Find(ringId);
    if (!ring) return TNQ_ERROR(ctx, "Failed to get ring cb node.(RingId = [%d])\r\n", ringId);
    const auto result = static_cast<RingSwitch>(switchResult);
    // Only east and west have a stored result to compare with. For another direction nothing is
    // stored, and the notifications go out on every call.
    if (direction == TNQ_RING_DIRECTION_EAST || direction == TNQ_RING_DIRECTION_WEST) {
        RingSwitch& held = direction == TNQ_RING_DIRECTION_EAST ? ring->eastSwitchResult : ring->westSwitchResult;
        if (held == result) return;
        // The new result is stored before anyone is notified, so whoever looks at the ring in
        // response finds the new value.
        held = result;
    }
    TNQ_INFO(ctx, "switch result changed need notify sub.(RingId = [%d], RingDirect = [%d])\r\n", ringId, direction);
    NotifyDirectionSubscribers(*ring, direction, ctx);
    // This walk gets the ring's id and not the block, because the subscribers notified just before
    // may have caused the ring to be removed.
    NotifyRingLsps(ringId, direction, ctx);
}
