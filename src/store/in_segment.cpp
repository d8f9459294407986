// In-segments. Besides its LSP's tree and the index tree, a segment that has a label is in the tree of
// all labels, so that a withdrawal finds it at once; and if the label is its own from the label agent,
// in the non-null-label tree too.
#include "store/in_segment.h"

#include "fes/download.h"
#include "frame/health.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "store/counters.h"
#include "store/gmpls.h"
#include "store/lsp.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/dru.h"

namespace {

// Creates, relabels, activates, finds and releases the in-segments of LSPs. A segment is linked
// into several trees at once, and its label is part of what some of them sort by, so
// TNQ_SetInSegLabel takes it out before changing the key. Creation gets an index, links the block
// and then raises the counters; release undoes this and tells the subscribers last.
// lsp.activeInSeg is a copy of a key and not a pointer, so relabelling and releasing must keep it
// in step.
constexpr size_t kDiagTextSize = 200;

bool AllocIndex(uint32_t& index, const TNQ_LSP_CB_S& lsp, IndexMode mode, TNQ_LOCAL_S& ctx) {
    const IndexResult result = TNQ_AllocInsegIndex(index, mode, ctx);
    if (result == TNQ_INDEX_OK) return true;
    TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex, "fail to allocate in seg index! [ucIsBackup = %d][uiAllocRet = 0x%x]",
                   Raw(mode), result);
    // The failure is noted twice: as the last error, and as a health record that names the LSP by
    // its key.
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocInSegIndexFail,
                                 TNQ_FormTavuHealthErrorInfoForAllocInsegIndexFail(lsp.key), ctx);
    return false;
}

void LinkByLabel(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    // Segments still waiting for a label stay out, or they would all stand in this tree under
    // TNQ_INVALID_LABEL.
    if (inSeg.key.InLabel != TNQ_INVALID_LABEL) ctx.lsps.inSegsByLabel.Insert(inSeg);
}

TNQ_IN_SEGMENT_CB_S* NewLinkedInSeg(const TNQ_IN_SEG_KEY_S& key, uint32_t index, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_IN_SEGMENT_CB_S> inSeg(TNQ_New<TNQ_IN_SEGMENT_CB_S>(MemClass::InSegment, ctx));
    if (!inSeg) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for in segment cb failed");
        return nullptr;
    }
    // The owner, key and index are set before the inserts, because the trees find the segment's
    // place by them.
    inSeg->lsp = &lsp;
    inSeg->lspKeyType = lsp.key.type;
    inSeg->key = key;
    inSeg->InSegIndex = index;
    // The segment is in both trees or in neither. If the index tree refuses it, it must leave the
    // LSP's tree before its holder frees it.
    if (!TNQ_EXPECT(lsp.inSegs.Insert(*inSeg) && ctx.lsps.inSegsByIndex.Insert(*inSeg))) {
        lsp.inSegs.Erase(*inSeg);
        return nullptr;
    }
    LinkByLabel(*inSeg, ctx);
    ctx.lsps.NoteSegments(lsp);
    return inSeg.release();
}

// A GMPLS label belongs to the data link behind the in-interface, not to the label agent.
void ReleaseGmplsPart(const TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    // Lowered before the early return below, because a segment without a label was counted too.
    DecreaseToZero(inSeg.RvsFlag ? ctx.counts.GmplsRvsInSegmentCount : ctx.counts.GmplsInSegmentCount);

    TNQ_GMPLS_LSP_INFO_S* info = inSeg.lsp->GmplsLspInfo;
    if (!TNQ_EXPECT(info) || inSeg.key.InLabel == TNQ_INVALID_LABEL) return;
    TNQ_GMPLS_DATALINK_RES_S* link = TNQ_GMPLS_InSegDataLink(*info, inSeg.key.InIfIndex, ctx);
    // The search may fall back to a data link that does not serve this interface. Freeing the
    // label there would return one that another LSP may hold, so the interfaces are compared
    // again.
    if (link && (link->uiTeLinkIfIndex == inSeg.key.InIfIndex || link->IfIndex == inSeg.key.InIfIndex)) {
        TNQ_GMPLS_FreeDataLinkLabel(*link, *info, inSeg.key.InLabel, ctx);
    }
}

void Unlink(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEG_KEY_S& key = inSeg.key;
    // A segment missing from a tree is reported, but the release goes on, so that the other trees
    // do not keep a block about to be freed.
    if (!TNQ_EXPECT(inSeg.byIndex.IsLinked())) {
        TNQ_ERROR(ctx, "Release in-segment cb, not in local seg tree.(inif=%u, prevhop=0x%x, inlabel=%u, rvsflag=%u).",
                  key.InIfIndex, key.PrevHopAddr, key.InLabel, inSeg.RvsFlag);
    }
    if (!TNQ_EXPECT(inSeg.inLsp.IsLinked())) {
        TNQ_ERROR(ctx, "Release in-segment cb, not in lsp seg tree.(inif=%u, prevhop=0x%x, inlabel=%u, rvsflag=%u).",
                  key.InIfIndex, key.PrevHopAddr, key.InLabel, inSeg.RvsFlag);
    }
    if (inSeg.byNonNullLabel.IsLinked()) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Release in-segment cb.(inif=%u, prevhop=0x%x, inlabel=%u, rvsflag=%u).",
                  key.InIfIndex, key.PrevHopAddr, key.InLabel, inSeg.RvsFlag);
    }
    ctx.lsps.inSegsByIndex.Erase(inSeg);
    inSeg.lsp->inSegs.Erase(inSeg);
    ctx.lsps.inSegsByNonNullLabel.Erase(inSeg);
    ctx.lsps.inSegsByLabel.Erase(inSeg);
    // Noted after the segment has left the LSP's tree, so that the LSP is seen without it.
    ctx.lsps.NoteSegments(*inSeg.lsp);
}

void SetActive(TNQ_IN_SEGMENT_CB_S& inSeg, bool active, TNQ_LOCAL_S& ctx) {
    inSeg.ActiveFlag = active;
    // Clearing the flag leaves lsp.activeInSeg naming this segment, so whoever deactivates one has
    // to activate another or reset the key.
    if (active) inSeg.lsp->activeInSeg = inSeg.key;
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(nullptr, &inSeg, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_COR_KOT_BackupLspXc(*inSeg.lsp, ctx);
}

// P2P and P2MP LSPs take their in-labels from the agent's dynamic pool.
bool HasPoolLabel(const TNQ_IN_SEGMENT_CB_S& inSeg) {
    const LspKeyType type = inSeg.lsp->key.type;
    const uint32_t label = inSeg.key.InLabel;
    // Special labels and TNQ_INVALID_LABEL are not drawn from the pool, so segments that have them
    // do not count as holders.
    return (type == LspKeyType::P2p || type == LspKeyType::P2mp) && !IsSpecialLabel(label) &&
           label != TNQ_INVALID_LABEL;
}

}  // namespace

TNQ_IN_SEGMENT_CB_S* TNQ_CreateInSegCb(const InSegRequest& request, TNQ_LSP_CB_S& lsp, IndexMode mode,
                                       TNQ_LOCAL_S& ctx) {
    uint32_t index = request.InSegIndex;
    const bool borrowed = TNQ_IsRestoredPartnerIndex(index, mode, ctx);
    // A borrowed index is not allocated here, it just must not be in use by another in-segment.
    // Any other index has to come from the allocator. Either failure ends the creation before
    // there is anything to undo.
    if (borrowed ? TNQ_FindInSegCbByIndex(index, ctx) != nullptr : !AllocIndex(index, lsp, mode, ctx)) return nullptr;

    TNQ_IN_SEGMENT_CB_S* inSeg = NewLinkedInSeg(request.Key(), index, lsp, ctx);
    if (!inSeg) {
        // A borrowed index was not allocated by this call, so it is not this call's to free.
        if (!borrowed) TNQ_FreeIndex(index, IndexType::InSeg, ctx);
        return nullptr;
    }
    if (mode == IndexMode::Given) inSeg->BackupVerNum = ctx.ha.backupVersion;
    inSeg->InLabelVer = request.InLabelVer;
    inSeg->ActiveFlag = !request.IsInactive();
    inSeg->FirmDuctEnable = request.FirmDuctEnable;

    const TNQ_IN_SEG_KEY_S& key = inSeg->key;
    TNQ_INFO(ctx, "inLabel us %u, inLabelVer is %u", key.InLabel, inSeg->InLabelVer);
    TNQ_DEBUG(
        ctx, DebugLevel::Lsp,
        "IN SEGMENT CREATED![uiInIfIndex=%d][uiInLabel=%d][ucInlabelVer=%u][uiIP4Addr=0x%x][uiInSegIndex=%d][FirmDuctEnable=%u]",
        key.InIfIndex, key.InLabel, inSeg->InLabelVer, key.PrevHopAddr, index, inSeg->FirmDuctEnable);

    // The counters are raised when nothing can fail any more, so the early returns have none to
    // lower. TNQ_ReleaseInSeg lowers the same ones, and the two must be kept alike.
    TNQ_IncreaseInSegCbCount(lsp.LspType, ctx);
    TNQ_IncreaseLspInSegCbCount(lsp, ctx);
    TNQ_IncreaseInterfaceInSegCount(key.InIfIndex, lsp.LspType, ctx);
    return inSeg;
}

void TNQ_ReleaseInSeg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    // Kept as a reference of its own, because the LSP is still needed after the segment is
    // deleted.
    TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    // If this was the active segment, the LSP is left with an empty key. To pass the role on, call
    // TNQ_SetAnotherActiveInSeg before the release; the key then names the new segment and is not
    // cleared here.
    if (lsp.activeInSeg == inSeg.key) lsp.activeInSeg = {};
    if (lsp.LspType == TNQ_LSP_TYPE_GMPLS) ReleaseGmplsPart(inSeg, ctx);
    // The control blocks hold plain pointers to the segment, which would dangle after the
    // deletion.
    TNQ_SetInPtrNullInCtrlCb(inSeg, ctx);
    Unlink(inSeg, ctx);
    // The index is freed after the segment has left the index tree, so a new segment that gets it
    // does not meet the old one there.
    TNQ_FreeIndex(inSeg.InSegIndex, IndexType::InSeg, ctx);

    // The label count was raised only for segments that TNQ_CountInSegLabel marked, so only those
    // lower it.
    if (inSeg.labelCounted) TNQ_DegressionLabelCount(lsp.LspType, ctx);
    TNQ_DegressionInSegCbCount(lsp.LspType, ctx);
    TNQ_DegressionLspInSegCbCount(lsp, ctx);
    TNQ_DegressionInterfaceInSegCount(inSeg.key.InIfIndex, lsp.LspType, ctx);
    TNQ_JudgeOutSegLspCnt(lsp, ctx);
    TNQ_Delete(&inSeg);
    // The subscribers are told of its in-label, which may now be another segment's.
    TNQ_TellLspSubscribers(lsp, ctx);
}

void TNQ_SetInPtrNullInCtrlCb(const TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    bool named = false;
    // The walk does not stop at the first hit, as more than one control block may point to the
    // segment. `named` serves the debug message alone.
    for (TNQ_LSP_CTRL_CB_S& ctrl : inSeg.lsp->ctrlCbs) {
        named |= ctrl.key.uiInIf == inSeg.key.InIfIndex && ctrl.key.uiPrevHop == inSeg.key.PrevHopAddr;
        // The key has no label, so a request with this segment's addresses may be another segment's.
        if (ctrl.inSeg == &inSeg) ctrl.inSeg = nullptr;
    }
    if (!named) TNQ_DEBUG(ctx, DebugLevel::Lsp, "Donot find ctrl cb when reset the in cb.");
}

void TNQ_JudgeOutSegLspCnt(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // This only reports and changes nothing. A P2MP LSP with an out-segment count of 0 or 1 passes
    // silently; from 2 on, an error and a diagnostic log are written.
    if (lsp.key.type != LspKeyType::P2mp || lsp.P2mpOutSegCbCount <= 1) return;
    FixedText<kDiagTextSize> text;
    text.Append("Other p2mp lsp also exist.(P2mpOutSegCbCount = %u, SessionId = %u, IngressLsrId = 0x%x, LspId = %u)",
                lsp.P2mpOutSegCbCount, lsp.key.tunnelId, lsp.key.ipv4.extTunnelId, lsp.key.lspId);
    TNQ_ERROR(ctx, "%s", text.c_str());
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_LABEL_ALLOC_FAIL, "%s", text.c_str());
}

bool TNQ_SetInSegLabel(TNQ_IN_SEGMENT_CB_S& inSeg, uint32_t label, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    TNQ_IN_SEG_KEY_S key = inSeg.key;
    key.InLabel = label;
    // Setting the label that the segment has already succeeds without moving it. If another
    // segment of the LSP has label 200 with the same interface and previous hop, setting 200 here
    // returns false and changes nothing.
    if (const TNQ_IN_SEGMENT_CB_S* holder = lsp.inSegs.Find(key)) return holder == &inSeg;

    // The segment leaves the trees while it still has its old key; a key changed in place would
    // break their order.
    lsp.inSegs.Erase(inSeg);
    ctx.lsps.inSegsByNonNullLabel.Erase(inSeg);
    ctx.lsps.inSegsByLabel.Erase(inSeg);
    // This compares with the old key, so it has to come before the key is overwritten.
    if (lsp.activeInSeg == inSeg.key) lsp.activeInSeg = key;
    inSeg.key = key;
    lsp.inSegs.Insert(inSeg);
    // The segment goes back into the tree of all labels if the new label is valid, but not into
    // the non-null-label tree. A caller that needs it there has to insert it again.
    LinkByLabel(inSeg, ctx);
    ctx.lsps.NoteSegments(lsp);
    return true;
}

void TNQ_SetInSegReverse(TNQ_IN_SEGMENT_CB_S& inSeg, bool reverse, TNQ_LOCAL_S& ctx) {
    // The flag also selects which GMPLS counter a release lowers.
    inSeg.RvsFlag = reverse;
    ctx.lsps.NoteSegments(*inSeg.lsp);
}

void TNQ_CountInSegLabel(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    // The mark makes a second call harmless: a segment counted twice would be lowered once at its
    // release.
    if (inSeg.labelCounted || IsSpecialLabel(inSeg.key.InLabel) || inSeg.key.InLabel == TNQ_INVALID_LABEL) return;
    inSeg.labelCounted = true;
    TNQ_IncreaseLabelCount(inSeg.lsp->LspType, ctx);
}

bool TNQ_NeedApplyLabel(const TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (!IsSpecialLabel(inSeg.key.InLabel)) return true;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Special label no need apply.");
    return false;
}

TNQ_IN_SEGMENT_CB_S* TNQ_SetAnotherActiveInSeg(const TNQ_IN_SEGMENT_CB_S& leaving, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEG_KEY_S& old = leaving.key;
    for (TNQ_IN_SEGMENT_CB_S& inSeg : leaving.lsp->inSegs) {
        // The first ready and inactive segment in the tree's order is taken. `leaving` keeps its
        // own ActiveFlag, which is the caller's to deal with.
        if (&inSeg == &leaving || inSeg.LabelState != TNQ_INSEG_STATUS_READY || inSeg.ActiveFlag) continue;
        SetActive(inSeg, true, ctx);
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "Active InSegment[InIfIndex = 0x%x], [IP4Addr = 0x%x], [InLabel = 0x%x] become inactive,"
                  "Another InSegment[InIfIndex = 0x%x], [IP4Addr = 0x%x], [InLabel = 0x%x] become active.",
                  old.InIfIndex, old.PrevHopAddr, old.InLabel, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr,
                  inSeg.key.InLabel);
        return &inSeg;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Active InSegment[InIfIndex = 0x%x], [IP4Addr = 0x%x], [InLabel = 0x%x], cannot find another.",
              old.InIfIndex, old.PrevHopAddr, old.InLabel);
    return nullptr;
}

void TNQ_ReplaceActiveInSeg(TNQ_LSP_CB_S& lsp, TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    // The stored key may name no segment, and then there is just the new one to set. If it names
    // `inSeg` itself, the flag is cleared and set again, so the segment still ends up active.
    TNQ_IN_SEGMENT_CB_S* old = lsp.inSegs.Find(lsp.activeInSeg);
    if (old) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Before set active inseg [Label: 0x%x, IfIndex: 0x%x, PrevHop: 0x%x].",
                  old->key.InLabel, old->key.InIfIndex, old->key.PrevHopAddr);
        SetActive(*old, false, ctx);
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "After set active inseg [Label: 0x%x, IfIndex: 0x%x, PrevHop: 0x%x].",
              inSeg.key.InLabel, inSeg.key.InIfIndex, inSeg.key.PrevHopAddr);
    SetActive(inSeg, true, ctx);

    // Both flags are settled before either download. The old segment goes first, so its inactive
    // state is sent before the new one's active state.
    if (old) TNQ_DownloadToAllFESForLsp(nullptr, old, FESI_OPER_UPDATE, ctx);
    TNQ_DownloadToAllFESForLsp(nullptr, &inSeg, FESI_OPER_UPDATE, ctx);
}

TNQ_IN_SEGMENT_CB_S* TNQ_FindInSegCbByLabel(uint32_t label, const TNQ_LOCAL_S& ctx) {
    // The tree sorts by label and then by index, so index 0 leads to the first segment of the
    // label or to one beyond it. With (100, 7), (100, 9) and (200, 3), a search for 100 gives
    // (100, 7), while one for 150 lands on (200, 3) and must give null.
    TNQ_IN_SEGMENT_CB_S* inSeg = ctx.lsps.inSegsByLabel.FindOrNext(LabelThenIndex(label, 0));
    return inSeg && inSeg->key.InLabel == label ? inSeg : nullptr;
}

TNQ_IN_SEGMENT_CB_S* TNQ_FindInSegCbByNoneNullLabel(uint32_t label, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "\r\n Key: InLabel=%u.", label);
    return ctx.lsps.inSegsByNonNullLabel.Find(label);
}

TNQ_IN_SEGMENT_CB_S* TNQ_FindOtherHolderOfPoolLabel(const TNQ_IN_SEGMENT_CB_S& inSeg, const TNQ_LOCAL_S& ctx) {
    if (!HasPoolLabel(inSeg)) return nullptr;
    const uint32_t label = inSeg.key.InLabel;
    for (TNQ_IN_SEGMENT_CB_S& other : ctx.lsps.inSegsByLabel.From(LabelThenIndex(label, 0))) {
        // Segments with the same label stand side by side, so the first other label ends the
        // search.
        if (other.key.InLabel != label) return nullptr;
        // Segments of the same LSP may share the label and are passed over, and so are holders
        // whose LSP type takes no label from the pool.
        if (other.lsp != inSeg.lsp && HasPoolLabel(other)) return &other;
    }
    return nullptr;
}

TNQ_IN_SEGMENT_CB_S* TNQ_FindInSegCbWithNonNullLabelByKey(const TNQ_LSP_CB_S& lsp, uint32_t inIfIndex,
                                                          Ipv4Addr prevHop) {
    // With label 0, the lowest, the search gives the first segment at or after that key. Just this
    // one is looked at, and it fits if either its previous hop or its interface is the one asked
    // for.
    TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.FindOrNext({0, inIfIndex, prevHop});
    return inSeg && (inSeg->key.PrevHopAddr == prevHop || inSeg->key.InIfIndex == inIfIndex) ? inSeg : nullptr;
}

TNQ_IN_SEGMENT_CB_S* TNQ_GetInsegCbByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // This is the first segment in the tree's order, whether or not it is active or ready, so a
    // caller that needs the active one must check ActiveFlag.
    TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    if (!inSeg) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Lsp has no in-segment.(LspXcIndex=%u, LspState=%u)", lsp.LspXcIndex,
                  lsp.LspState);
        return nullptr;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Get in-segment of lsp.(LspXcIndex=%u, InSegIndex=%u, inlabel=%u, inif=%u, prevhop=0x%x, "
              "ActiveFlag=%u, LabelState=%u, RelFlag=%u)",
              lsp.LspXcIndex, inSeg->InSegIndex, inSeg->key.InLabel, inSeg->key.InIfIndex, inSeg->key.PrevHopAddr,
              inSeg->ActiveFlag, inSeg->LabelState, inSeg->RelFlag);
    return inSeg;
}
