// What the label agent says. An in-segment gets its label here and nowhere else. Whatever the agent has
// granted and nobody wants any more goes straight back to it, for nothing else would ever return it.
#include "client/feature_codec.h"
#include "frame/event_log.h"
#include "frame/health.h"
#include "ha/active_smoothing.h"
#include "ha/standby.h"
#include "lspc/lsp_control.h"
#include "lspc/static_lsp.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "zok/dru.h"

namespace {

constexpr uint32_t kMaxLabel = 0xFFFFF;

// A specified label has no version.
void ReturnIfGranted(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    if (answer.Granted()) TNQ_SendZobaniFreeLabelMsg(TNQ_GetExtLabel(answer.label, answer.labelVer), answer.pool, ctx);
}

// An answer that matches no request may be a copy of one whose label the asker has already got, or has given
// back and the agent has granted again to another in-segment. A label of another version is another grant.
bool IsInUse(const TNQ_LABEL_RSP_S& answer, const TNQ_LOCAL_S& ctx) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : ctx.lsps.inSegsByLabel.From(LabelThenIndex(answer.label, 0))) {
        if (inSeg.key.InLabel != answer.label) return false;
        if (inSeg.InLabelVer == answer.labelVer) return true;
    }
    return false;
}

// An answer that could not be checked leaves its request outstanding, and the agent answers that request again
// with the same grant, as it does one whose answer was lost. While the in-segment that asked still waits, the grant
// is its own: given back, it would come again in a copy of the answer and be taken while the agent thinks it free.
bool IsAwaited(const TNQ_LABEL_RSP_S& answer, const TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* asker = TNQ_FindInSegCbByIndex(answer.SegmentIndex, ctx);
    return asker && !asker->RelFlag && asker->LabelState == TNQ_INSEG_STATUS_APPLY &&
           (asker->key.InLabel == TNQ_INVALID_LABEL || asker->key.InLabel == answer.label);
}

TNQ_IN_SEGMENT_CB_S* FindAskerOrReturnLabel(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    if (TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByIndex(answer.SegmentIndex, ctx)) return inSeg;
    ++ctx.lspc.counts.labelAnswer.inSeg;
    TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                   "Cannot find in seg cb when proc request label ack msg[uiInSegIndex = 0x%x]", answer.SegmentIndex);
    ReturnIfGranted(answer, ctx);
    return nullptr;
}

void RecordRefusal(const TNQ_LABEL_RSP_S& answer, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsOutputLog(SuppressedLog::LabelAllocFail)) {
        TNQ_DiagLog_Label_Alloc_Fail({answer.tlvType, Raw(answer.LabelType), answer.label, answer.result}, &lsp, ctx);
    }
}

void FailInSeg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    const auto tracked = ctx.lsps.byXcIndex.Track(*inSeg.lsp);
    TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_FAIL, inSeg, ctx);
    TNQ_LSP_CB_S* lsp = tracked.Get();
    if (!lsp || !TNQ_SegmentTreeIsEmptyInLspTree(*lsp)) return;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ release XC when the insegment input label fail.");
    TNQ_ReleaseXC(*lsp, ctx);
}

void TNQ_LabelReqConflictRecordDiag(const TNQ_IN_SEGMENT_CB_S& asker, const TNQ_IN_SEGMENT_CB_S& holder,
                                    TNQ_LOCAL_S& ctx) {
    using Text = FixedText<256>;
    const auto record = [&](const Text& text) {
        DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_SMOOTH_STATE, "%s%s%s%x%s%x%s", "--", "--", "TNQ", ctx.self.TnqCid,
                    "TNQ Proc Label Alloc conflict", 0, text.c_str());
    };

    const TNQ_LSP_KEY_S& askerKey = asker.lsp->key;
    Text first;
    first.Append(
        "TNQ Proc Label Alloc new inseg Lsp Info [P2pSendAddr=0x%x, EgressAddr=0x%x, P2pTnnID=%u,P2pLspID=%u,"
        "InSegIndex=%u,InIfIndex=%u,NextHopAddr=%u,LspXcIndex=%u,InLabel=%u]",
        askerKey.ipv4.sender, askerKey.ipv4.egress, askerKey.tunnelId, askerKey.lspId, asker.InSegIndex,
        asker.key.InIfIndex, asker.key.PrevHopAddr, asker.lsp->LspXcIndex, asker.key.InLabel);
    record(first);

    const TNQ_LSP_KEY_S& holderKey = holder.lsp->key;
    Text second;
    second.Append(
        "TNQ Proc Label Alloc Conflictinseg Lsp Info [InSegIndex=%u,InIfIndex=%u,NextHopAddr=0x%x,InLabel=%u,"
        "SendAddr=0x%x, EgressAddr=0x%x, P2pTnnID=%u,P2pLspID=%u,LspXcIndex=%u]",
        holder.InSegIndex, holder.key.InIfIndex, holder.key.PrevHopAddr, holder.key.InLabel, holderKey.ipv4.sender,
        holderKey.ipv4.egress, holderKey.tunnelId, holderKey.lspId, holder.lsp->LspXcIndex);
    record(second);
}

// The agent has given out a label that is in use here. Nobody can tell whose it is, so neither keeps it.
void TNQ_ProcConflictInSegCb(const TNQ_IN_SEGMENT_CB_S& asker, TNQ_IN_SEGMENT_CB_S& holder, TNQ_LOCAL_S& ctx) {
    TNQ_LabelReqConflictRecordDiag(asker, holder, ctx);
    TNQ_LSP_CB_S& holderLsp = *holder.lsp;
    TNQ_ProcRelInseg(holder, ctx);
    TNQ_SendNotifyRsvpLspErrorMsg(holderLsp, ctx);
    TNQ_ReleaseXcIfEmpty(&holderLsp, ctx);
}

void Relabel(TNQ_IN_SEGMENT_CB_S& inSeg, const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEG_KEY_S key{answer.label, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr};
    TNQ_IN_SEGMENT_CB_S* twin = TNQ_FindInSegCbByKey(*inSeg.lsp, key);
    if (twin && twin != &inSeg) {
        TNQ_ERROR(ctx, "TNQ release confilit inseg:ifindex=%d, prevHopAddr=0x%x, inlabel=%d.", key.InIfIndex,
                  key.PrevHopAddr, key.InLabel);
        TNQ_ReleaseInSeg(*twin, ctx);
    }
    TNQ_EXPECT(TNQ_SetInSegLabel(inSeg, answer.label, ctx));
    inSeg.InLabelVer = answer.labelVer;
}

void TakeLabel(TNQ_IN_SEGMENT_CB_S& inSeg, const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    Relabel(inSeg, answer, ctx);

    const bool exclusive = inSeg.lsp->key.type == LspKeyType::P2p && !IsSpecialLabel(answer.label);
    const auto holderOfLabel = [&] {
        TNQ_IN_SEGMENT_CB_S* holder = exclusive ? TNQ_FindInSegCbByNoneNullLabel(answer.label, ctx) : nullptr;
        // A P2MP LSP's label comes from the same pool. A copy that a standby took over from a master that had lost
        // its LSP to a soft reset holds a label that the agent has aged, and may grant to either kind.
        return holder ? holder : TNQ_FindOtherHolderOfPoolLabel(inSeg, ctx);
    };
    TNQ_IN_SEGMENT_CB_S* holder = holderOfLabel();
    // A copy that this board, promoted, is still to let go yields as if it had gone already.
    while (holder && TNQ_GiveUpIfMarkedCopyLeft(*holder, ctx)) holder = holderOfLabel();
    if (holder) {
        TNQ_ProcConflictInSegCb(inSeg, *holder, ctx);
        ReturnIfGranted(answer, ctx);
        TNQ_SetInSegLabel(inSeg, TNQ_INVALID_LABEL, ctx);
        return FailInSeg(inSeg, ctx);
    }
    if (exclusive) TNQ_EXPECT(ctx.lsps.inSegsByNonNullLabel.Insert(inSeg));
    TNQ_CountInSegLabel(inSeg, ctx);
    // A release of the label that still waits to be sent, the answer to a withdrawal of its last grant say, would
    // free this one.
    TNQ_CancelZobaniFreeLabelMsg(answer.label, answer.labelVer, answer.pool, ctx);

    if (!TNQ_EXPECT(answer.label <= kMaxLabel)) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex, "The label that zoban alloc exceed the max value (label:%d)",
                       answer.label);
    }
    // An LSP that is up stays so with its new label, and its subscribers hear of the label all the same.
    // The step may free the LSP, so it is sought again by its key if any LSP has gone meanwhile.
    const auto tracked = ctx.lsps.TreeFor(inSeg.lsp->key).Track(*inSeg.lsp);
    TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_OK, inSeg, ctx);
    if (const TNQ_LSP_CB_S* lsp = tracked.Get()) TNQ_TellLspSubscribers(*lsp, ctx);
}

}  // namespace

void TNQ_ProcLabelRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv label request response msg.");
    if (const Result checked =
            TNQ_VerifyZobaniLabelReqMsg(answer.SegmentIndex, LabelUse::InSegment, answer.transNum, ctx);
        checked != TNQ_OK) {
        if (IsInUse(answer, ctx) || (checked == TNQ_ERR_NO_PROBE && IsAwaited(answer, ctx))) return;
        return ReturnIfGranted(answer, ctx);
    }
    TNQ_IN_SEGMENT_CB_S* inSeg = FindAskerOrReturnLabel(answer, ctx);
    if (!inSeg) return;
    TNQ_INFO(ctx, "TNQ recv label request response msg for in segment.[uiInSegIndex = 0x%x]", answer.SegmentIndex);

    const uint32_t held = inSeg->key.InLabel;
    if (!answer.Granted()) {
        RecordRefusal(answer, *inSeg->lsp, ctx);
        TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocLabelFail,
                                     TNQ_FormTavuHealthErrorInfoForAllocLabelFail(inSeg->lsp->key), ctx);
        FailInSeg(*inSeg, ctx);
    } else if (held == TNQ_INVALID_LABEL) {
        TakeLabel(*inSeg, answer, ctx);
    } else if (held == answer.label) {
        TNQ_INFO(ctx,
                 "TNQ recv inlabel value is equal to the existing label value.[existing label = %u, new label = %u]",
                 held, answer.label);
        // A segment that still waits was made for the label that its client named, as one is that the client
        // asks for again after this router has lost it. The agent has granted that very label, which it now keeps.
        if (inSeg->LabelState == TNQ_INSEG_STATUS_APPLY) TakeLabel(*inSeg, answer, ctx);
    } else {
        ReturnIfGranted(answer, ctx);
        // Such a segment has not been granted the label that it names, which may be another's now. Its request
        // is refused, or it would wait for good.
        if (inSeg->LabelState == TNQ_INSEG_STATUS_APPLY) FailInSeg(*inSeg, ctx);
    }
}

namespace {

// A grant that answers no open request is a copy of one already answered, perhaps by a refusal: unless an
// in-segment holds the label, the agent would keep it for an asker that has given up on it, and refuse it to
// the next one. The in-segment that asked asks again after the agent's restart: the agent keeps the label once
// for it, and giving back the earlier grant would free the one on its way. Another in-segment that asks for
// the label while a copy of an old grant comes late is the same: the agent may have granted it to that one
// once the old holder gave it back. Its own answer tells: a refusal means that the agent still keeps the label
// for the closed request, and the grant goes back then. Only a static LSP's in-segment asks the static pool: one
// of another LSP that names the label waits for the dynamic pool, whose answer says nothing of this grant.
void ReturnUnlessHeld(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    if (answer.LabelType != LabelUse::InSegment) return;
    for (TNQ_IN_SEGMENT_CB_S& inSeg : ctx.lsps.inSegsByLabel.From(LabelThenIndex(answer.label, 0))) {
        if (inSeg.key.InLabel != answer.label) break;
        if (inSeg.LabelState == TNQ_INSEG_STATUS_READY) return;
        if (inSeg.RelFlag || inSeg.LabelState != TNQ_INSEG_STATUS_APPLY) continue;
        if (inSeg.InSegIndex == answer.SegmentIndex) return;
        if (answer.Granted() && answer.pool == LabelPool::Static && TNQ_IsStaticlsp(*inSeg.lsp)) {
            inSeg.heldBackGrant = true;
            return;
        }
    }
    ReturnIfGranted(answer, ctx);
}

}  // namespace

void TNQ_ProcSpecifyLabelRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    if (TNQ_VerifyZobaniSpecifyLabelReqMsg(answer.SegmentIndex, answer.label, answer.LabelType, answer.transNum, ctx) !=
        TNQ_OK) {
        return ReturnUnlessHeld(answer, ctx);
    }
    TNQ_IN_SEGMENT_CB_S* asker = FindAskerOrReturnLabel(answer, ctx);
    if (!asker) return;
    TNQ_INFO(ctx, "TNQ recv specify label request response msg for in segment.[uiInSegIndex = 0x%x,uiLabel = %d]",
             answer.SegmentIndex, answer.label);
    const TNQ_LSP_CB_S& lsp = *asker->lsp;
    if (!TNQ_IsStaticlsp(lsp)) return ReturnIfGranted(answer, ctx);

    // The static LSP manager hears first, and may release the segment.
    const auto inSeg = ctx.lsps.inSegsByIndex.Track(*asker);
    if (!answer.Granted()) {
        if (std::exchange(asker->heldBackGrant, false)) {
            TNQ_SendZobaniFreeLabelMsg(asker->key.InLabel, LabelPool::Static, ctx);
        }
        RecordRefusal(answer, lsp, ctx);
        TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::ResourceRefused, SlspResource::InSegment, ctx);
        if (inSeg.Get()) FailInSeg(*inSeg.Get(), ctx);
        return;
    }

    TNQ_CountInSegLabel(*asker, ctx);
    if (answer.label > kMaxLabel) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex, "The label that zoban alloc exceed the max value(label:%d)",
                       answer.label);
    }
    TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::ResourceGranted, SlspResource::InSegment, ctx);
    if (!inSeg.Get()) return ReturnIfGranted(answer, ctx);
    TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_OK, inSeg.Get(), ctx);
}

void TNQ_WithdrawOneLabel(uint32_t label, uint8_t version, LabelPool pool, TNQ_LOCAL_S& ctx) {
    if (IsSpecialLabel(label) || label == TNQ_INVALID_LABEL) {
        return TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Zobani, TNQ_NO_MSG_TYPE,
                              "TNQ recv invalid label(0x%x) when proc zoban withdraw msg", label);
    }
    TNQ_INFO(ctx, "TNQ recv zoban resource withdraw msg , label:%x.", label);
    ++ctx.lspc.counts.withdrawals;

    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByLabel(label, ctx);
    if (!inSeg) {
        ++ctx.lspc.counts.withdrawal.inSeg;
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Can't find in cb when proc zoban withdraw msg(inlabel:0x%x)", label);
        // A late copy of the withdrawal may come once the label is granted again, under another version. A
        // specified label has none.
        const uint32_t freed = pool == LabelPool::Static ? label : TNQ_GetExtLabel(label, version);
        if (TNQ_SendZobaniFreeLabelMsg(freed, pool, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Send release label message fail. if index = 0xffffffff, label = %x.", label);
        }
        return;
    }

    // The label goes back with the client's release.
    if (TNQ_SendNotifyRsvpLspErrorMsg(*inSeg->lsp, ctx)) {
        TNQ_StoreTavuHealthErrorInfo(HealthCode::LspError, TNQ_FormTavuHealthErrorInfoForLspErr(inSeg->lsp->key), ctx);
    }
}
