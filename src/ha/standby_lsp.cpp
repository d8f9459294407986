// LSPs on the standby. A backup names some of an LSP's segments, one in real time and all that are ready
// in a batch, and adds to what is here; a segment goes only by its release or by aging. The blocks are
// put straight into their final states: no state machine runs, and no label or bandwidth is asked for.
#include "frame/health.h"
#include "frame/jobs.h"
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "ha/feature_standby.h"
#include "ha/standby.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"
#include "lspc/gmpls.h"
#include "lspc/lsp_control.h"
#include "slspm/ring.h"
#include "store/counters.h"
#include "store/gmpls.h"
#include "store/in_segment.h"
#include "store/lsp_lookup.h"
#include "store/next_hop_index.h"
#include "store/out_segment.h"
#include "store/srh.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/memory.h"
#include "tnq/walk.h"

namespace {

// ---- In-segments ----

// The LSP of a stale in-segment is up no longer, and one that is left with nothing is an LSP that the master let
// go: kept up, it would be smoothed to the engines once this board is master, as the reverse LSP of its tunnel with
// no in-label entry behind it. Never the LSP that takes the label, which holds the new in-segment already.
void GiveUpStaleInSeg(TNQ_IN_SEGMENT_CB_S& stale, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& owner = *stale.lsp;
    TNQ_SlaveDeleteInSeg(stale, ctx);
    if (TNQ_SegmentTreeIsEmptyInLspTree(owner)) {
        TNQ_INFO(ctx, "Slave : No cb remaining, release LSP CB.");
        return TNQ_SlaveDeleteLsp(owner, ctx);
    }
    TNQ_SlaveRefreshLspState(owner, ctx);
}

// The label agent has given the label to this segment, so whichever holds it here is out of date: a P2P or P2MP
// LSP's copy that the batch after a soft reset only marked, say, whose label the agent aged and granted again.
void TakeOverLabel(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (inSeg.lsp->key.type == LspKeyType::P2p && !IsSpecialLabel(inSeg.key.InLabel)) {
        while (TNQ_IN_SEGMENT_CB_S* stale = ctx.lsps.inSegsByNonNullLabel.InsertOrFind(inSeg)) {
            GiveUpStaleInSeg(*stale, ctx);
        }
    }
    while (TNQ_IN_SEGMENT_CB_S* stale = TNQ_FindOtherHolderOfPoolLabel(inSeg, ctx)) {
        TNQ_INFO(ctx, "Slave : in-label %u is given to another, release the in-segment of lsp %u that held it.",
                 inSeg.key.InLabel, stale->lsp->LspXcIndex);
        GiveUpStaleInSeg(*stale, ctx);
    }
}

// On the standby, a block that holds an index which the master now gives to another is out of date, whatever
// the kinds of the two: the master gives an index to a new block only once it has let the index go, so that
// block's release was lost on the way, or the master lost its LSP to a soft reset and the batch that followed
// only marked it. Kept, it would leave the new block without a copy here.
void TakeOverInSegIndex(uint32_t index, TNQ_LOCAL_S& ctx) {
    TNQ_IN_SEGMENT_CB_S* stale = index != 0 ? TNQ_FindInSegCbByIndex(index, ctx) : nullptr;
    if (!stale || !TNQ_IsStandby(ctx)) return;
    TNQ_INFO(ctx, "Slave : in-segment index %u is given to another in-segment, release the old one.", index);
    TNQ_LSP_CB_S& owner = *stale->lsp;
    TNQ_SlaveDeleteInSeg(*stale, ctx);
    TNQ_SlaveRefreshLspState(owner, ctx);
}

TNQ_IN_SEGMENT_CB_S* StaleHolderOf(uint32_t label, const TNQ_LOCAL_S& ctx) {
    for (TNQ_IN_SEGMENT_CB_S& inSeg : ctx.lsps.inSegsByLabel.From(LabelThenIndex(label, 0))) {
        if (inSeg.key.InLabel != label) return nullptr;
        if (TNQ_HasLabelFromAgent(inSeg) && inSeg.BackupVerNum != ctx.ha.backupVersion) return &inSeg;
    }
    return nullptr;
}

TNQ_IN_SEGMENT_CB_S* OtherHolderOfDataLinkLabel(const TNQ_GMPLS_DATALINK_RES_S& dataLink, uint32_t label,
                                                const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    for (TNQ_IN_SEGMENT_CB_S& other : ctx.lsps.inSegsByLabel.From(LabelThenIndex(label, 0))) {
        if (other.key.InLabel != label) return nullptr;
        const TNQ_LSP_CB_S& owner = *other.lsp;
        if (&owner == &lsp || !owner.GmplsLspInfo) continue;
        if (TNQ_GMPLS_InSegDataLink(*owner.GmplsLspInfo, other.key.InIfIndex, ctx) == &dataLink) return &other;
    }
    return nullptr;
}

// The master gives a pooled label of a data link only once its holder has let it go, so the copy that holds it
// here is out of date: an LSP that the master lost to a soft reset, say, which the batch that followed only marked.
// Kept, it would leave the new LSP's copy without its in-segment, and down once this board is master. A label of
// a data link taken whole is shared by the LSPs of one tunnel, and stays.
void TakeOverDataLinkLabel(const TNQ_GMPLS_DATALINK_RES_S& dataLink, uint32_t label, const TNQ_LSP_CB_S& lsp,
                           TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsStandby(ctx) || lsp.GmplsLspInfo->SwitchingType != GmplsSwitching::Evpl) return;
    while (TNQ_IN_SEGMENT_CB_S* stale = OtherHolderOfDataLinkLabel(dataLink, label, lsp, ctx)) {
        TNQ_INFO(ctx, "Slave : label %u of the data link %u is given to another, release the in-segment of lsp %u.",
                 label, dataLink.IfIndex, stale->lsp->LspXcIndex);
        GiveUpStaleInSeg(*stale, ctx);
    }
}

// Null says that the LSP's update stops here, and `result` says how.
TNQ_IN_SEGMENT_CB_S* CreateInSeg(const InSegBackup& backup, TNQ_LSP_CB_S& lsp, Result& result, TNQ_LOCAL_S& ctx) {
    InSegRequest request = backup.seg;
    const bool gmpls = lsp.key.type == LspKeyType::Gmpls;
    TNQ_GMPLS_DATALINK_RES_S* dataLink = nullptr;
    if (gmpls && lsp.GmplsLspInfo) {
        dataLink = TNQ_GMPLS_InSegDataLink(*lsp.GmplsLspInfo, request.uiInIfIndex, ctx);
        if (!dataLink) {
            TNQ_ERROR(ctx, "Gmpls slave find DataLinkRes %u failed.", lsp.GmplsLspInfo->DataLinkInIfIndex);
            return nullptr;
        }
        TNQ_EXPECT(request.uiInLabel != TNQ_INVALID_LABEL);
        TakeOverDataLinkLabel(*dataLink, request.uiInLabel, lsp, ctx);
        result = TNQ_ProcAllocGmplsLspLabel(request, lsp, ctx);
        if (result != TNQ_OK) {
            TNQ_ERROR(ctx, "Gmpls slave alloc label %u in segment failed.", backup.seg.uiInLabel);
            return nullptr;
        }
    }

    TakeOverInSegIndex(request.InSegIndex, ctx);
    TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_CreateInSegCb(request, lsp, IndexMode::Given, ctx);
    if (!inSeg) {
        if (dataLink) TNQ_GMPLS_FreeDataLinkLabel(*dataLink, *lsp.GmplsLspInfo, request.uiInLabel, ctx);
        TNQ_ERROR(ctx, "Failed to creat the insegment cb");
        result = TNQ_ERR_FAILED;
        return nullptr;
    }

    TakeOverLabel(*inSeg, ctx);
    TNQ_CountInSegLabel(*inSeg, ctx);
    if (gmpls) {
        TNQ_SetInSegReverse(*inSeg, backup.RvsFlag == 1, ctx);
        ++(inSeg->RvsFlag ? ctx.counts.GmplsRvsInSegmentCount : ctx.counts.GmplsInSegmentCount);
    }
    return inSeg;
}

Result TNQ_SlaveProcUpdInSeg(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    for (const InSegBackup& entry : backup.inSegments) {
        TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByKey(lsp, entry.seg.Key());
        // A copy under another index than the master's is out of date, as when the master read a static LSP back
        // from a record older than the copy: kept, it would go once the master gives its index to another
        // in-segment, and the LSP, left without it, would be set up anew once this board is master.
        const uint32_t index = entry.seg.InSegIndex;
        if (inSeg && TNQ_IsStandby(ctx) && index != 0 && index != TNQ_INVALID_INDEX && inSeg->InSegIndex != index) {
            TNQ_INFO(ctx, "The in seg index %u of the in segment gives way to the index %u of the master.",
                     inSeg->InSegIndex, index);
            TNQ_SlaveDeleteInSeg(*inSeg, ctx);
            inSeg = nullptr;
        }
        if (!inSeg) inSeg = CreateInSeg(entry, lsp, result, ctx);
        if (!inSeg) break;

        // The key holds the label but not its version: a copy that a soft reset left here may have the key of an
        // in-segment granted the same label again, after the agent restarted, under its next version.
        inSeg->InLabelVer = entry.seg.InLabelVer;
        inSeg->LabelState = TNQ_INSEG_STATUS_READY;
        inSeg->BackupVerNum = ctx.ha.backupVersion;
        inSeg->AgingState = 0;
        inSeg->FirmDuctEnable = entry.seg.FirmDuctEnable;
        inSeg->ActiveFlag = lsp.Is(TNQ_LSP_TYPE_P2P) || entry.ActiveFlag == 1;
        if (inSeg->ActiveFlag) lsp.activeInSeg = inSeg->key;
    }
    return result;
}

// ---- Out-segments and leaves ----

// A master reading back its records keeps an index of its partner's half with the block read back first, as it
// does for a stack or an FRR part. An out-segment that holds the index is found by it and gives way, as on a
// standby, for it may be this LSP's own under its old key.
bool HeldByAnotherKind(uint32_t index, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsHeldRestoredPartnerIndex(index, ctx)) return false;
    const NextHopHolderKind holder = TNQ_FindNextHopHolder(index, ctx).kind;
    if (holder == NextHopHolderKind::OutSegment) return false;
    TNQ_ERROR(ctx, "The out seg index %u of the out segment is held by a %s.", index, TNQ_NextHopHolderName(holder));
    return true;
}

Result TNQ_SlaveProcUpdOutSeg(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    for (const OutSegBackup& entry : backup.outSegments) {
        const TNQ_OUT_SEG_KEY_S key = entry.seg.Key();
        TNQ_OUT_SEGMENT_CB_S* outSeg =
            TNQ_IsNeedUpdateLabel(lsp) ? TNQ_TryToUpdateOutSegLabel(lsp, key, ctx) : TNQ_FindOutSegCbByKey(lsp, key);
        // A copy under another index than the master's is out of date, as when the master read the segment back
        // from a record older than the copy: kept, the next-hop entry would change its index once this board is
        // master. It gives way to the master's.
        const uint32_t index = entry.seg.OutSegIndex;
        if (outSeg && index != 0 && index != TNQ_INVALID_INDEX && outSeg->OutSegIndex != index) {
            TNQ_INFO(ctx, "The out seg index %u of the out segment gives way to the index %u of the master.",
                     outSeg->OutSegIndex, index);
            TNQ_ReleaseOutSeg(*outSeg, ctx);
            outSeg = nullptr;
        }
        if (!outSeg) {
            TNQ_SlaveTakeOverOutSegIndex(entry.seg.OutSegIndex, nullptr, ctx);
            if (!HeldByAnotherKind(entry.seg.OutSegIndex, ctx)) {
                outSeg = TNQ_CreateOutSegCb(entry.seg, backup.stBwInfo, lsp, IndexMode::Given, ctx);
            }
            if (!outSeg) {
                TNQ_ERROR(ctx, "Failed to creat the outsegment cb");
                return TNQ_ERR_FAILED;
            }
            if (lsp.key.type == LspKeyType::Gmpls) {
                TNQ_SetOutSegReverse(*outSeg, entry.RvsFlag == 1, ctx);
                ++(outSeg->RvsFlag ? ctx.counts.GmplsRvsOutSegmentCount : ctx.counts.GmplsOutSegmentCount);
            }
        }
        TNQ_SlaveRefreshOutCb(entry, *outSeg, ctx);
    }
    lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
    return TNQ_OK;
}

void TNQ_SlaveProcUpdLeaf(TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    for (TNQ_LEAF_CB_S& given : backup.stLeafTree) {
        TNQ_LEAF_CB_S* leaf = lsp.leaves.Find(given.key);
        if (!leaf) {
            backup.stLeafTree.Erase(given);
            lsp.leaves.Insert(given);
            leaf = &given;
        }
        leaf->owner = &lsp;
        leaf->BackupVerNum = ctx.ha.backupVersion;
        leaf->AgingState = 0;
    }
}

// ---- The rest of an LSP ----

// A GMPLS LSP's bandwidth, which a new master tells the interface manager, follows the master's as well: a request
// that joins the LSP there brings RSVP's, and a copy that kept the one it was made with would tell a stale one.
void TNQ_SlaveProcUpdateLspBwInfo(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::P2p && lsp.key.type != LspKeyType::Gmpls && !lsp.key.IsStatic()) return;
    lsp.bandwidth = backup.stBwInfo;
    TNQ_RecountLspForDisplays(lsp, ctx);
}

void ReleaseLabelStack(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.SrteLabeStack) TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
}

Result TNQ_SlaveProcRBUpdLabelStack(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    ReleaseLabelStack(lsp, ctx);
    const TNQ_SRTE_LABEL_STACK_S& given = backup.stSrTeLabelStack;
    if (given.ucLabelNum == 0) return TNQ_OK;
    if (given.ucLabelNum > TNQ_MAX_SRTE_LABELS) return TNQ_ERR_FAILED;
    if (given.stackIndex != 0 && TNQ_SlaveAllocSpecialOutsegIndex(backup, given.stackIndex, ctx) != TNQ_OK) {
        return TNQ_ERR_FAILED;
    }
    auto* stack = TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
    if (!stack) {
        if (given.stackIndex != 0) TNQ_FreeIndex(given.stackIndex, IndexType::OutSeg, ctx);
        return TNQ_ERR_FAILED;
    }

    stack->LabelNum = given.ucLabelNum;
    std::copy_n(given.labels.begin(), given.ucLabelNum, stack->labels.begin());
    stack->LabelStackIndex = given.stackIndex;
    stack->Flag = TNQ_STACK_OF_LSP;
    stack->IsLabelDown = given.isLabelDown != 0;
    stack->BackupVerNum = ctx.ha.backupVersion;
    stack->lsp = &lsp;
    TNQ_AttachSrTeLspStack(lsp, *stack, ctx);
    TNQ_LinkByIndex(*stack, ctx);
    TNQ_INFO(ctx, "receive the label state.(IsLabelDown=%u)", stack->IsLabelDown);
    TNQ_INFO(ctx, "TNQ slave create srte lspcb finish. (ucLabelNum=%u, lsp-info=%s)", stack->LabelNum,
             LspKeyText(lsp.key).c_str());
    return TNQ_OK;
}

// Every backup of a segment-routed LSP carries its stack, so one without says that the stack is gone.
Result UpdateStacks(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (backup.Has(TNQ_TLV_FLAG_LABEL_STACK)) {
        if (Result result = TNQ_SlaveProcRBUpdLabelStack(backup, lsp, ctx); result != TNQ_OK) return result;
    } else if ((backup.usLspKind & TNQ_LSP_TYPE_SRTE) != 0) {
        ReleaseLabelStack(lsp, ctx);
    }
    if (backup.Has(TNQ_TLV_FLAG_SID_STACK)) return TNQ_SlaveUpdateSrhLsp(lsp, backup, ctx);
    if (backup.usLspKind == TNQ_LSP_TYPE_SRH) TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
    return TNQ_OK;
}

void CopyExtendedAttributes(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp) {
    lsp.AtrributeFlags = backup.uiAttributeFlag;
    lsp.FinalEntropyLabelCap = backup.FinalEntropyLabelCap != 0;
    lsp.StaticBypassFlag = backup.bypassFlag;

    constexpr uint8_t kBackedUp = TNQ_LSP_INIT_DOWN | TNQ_LSP_HAS_INIT_DOWN;
    lsp.initDownFlag = (lsp.initDownFlag & ~kBackedUp) | (backup.initDownFlag & kBackedUp);
    if (lsp.GfdLspState == FaultState::Down && (lsp.initDownFlag & TNQ_LSP_HAS_INIT_DOWN) != 0) {
        lsp.initDownFlag |= TNQ_LSP_INIT_DOWN;
    }
}

// What was applied before a step that fails stays.
Result ApplyParts(TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (backup.stLspKey.type == LspKeyType::Gmpls) TNQ_GMPLS_SlaveUpdateGmplsLspInfo(backup, lsp, ctx);

    // Each tree holds the segments of both directions. A GMPLS label that cannot be had does not end the update.
    if (!backup.outSegments.Empty() && TNQ_SlaveProcUpdOutSeg(backup, lsp, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    if (TNQ_SlaveProcUpdInSeg(backup, lsp, ctx) == TNQ_ERR_FAILED) return TNQ_ERR_FAILED;
    TNQ_SlaveProcUpdLeaf(backup, lsp, ctx);

    if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First(); inSeg && IsGiven(inSeg->key.InIfIndex)) {
        TNQ_ProCrcLspChange(lsp, lsp.LspSupportCrc == 1 ? CrcLspChange::Starts : CrcLspChange::Stops, ctx);
    }
    if (backup.Has(TNQ_TLV_FLAG_CRC_ROUTER)) TNQ_SlaveProcUpdateLspCrcRate(backup, lsp, ctx);
    if (backup.Has(TNQ_TLV_FLAG_BW_INFO)) TNQ_SlaveProcUpdateLspBwInfo(backup, lsp, ctx);
    if (Result result = UpdateStacks(backup, lsp, ctx); result != TNQ_OK) return result;
    // A tunnel not known yet gives its MTU when it comes.
    if (TNQ_SlaveTakesTunnelsMtu(lsp)) {
        if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) lsp.Mtu = tunnel->TnnlMtu;
    }
    if (backup.Has(TNQ_TLV_FLAG_SELFPING)) {
        if (Result result = TNQ_SlaveProcUpdateLspSelfping(backup, lsp, ctx); result != TNQ_OK) return result;
    }

    CopyExtendedAttributes(backup, lsp);
    TNQ_SlaveRefreshLspState(lsp, ctx);
    return TNQ_OK;
}

void RefreshFoundLsp(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slave TNQ find old lspcb backup lsp-info[SubTlvFlag=0x%x].[BackupLabelLspXcIndex=%u]",
             backup.uiPresentFlags, backup.BackupLabelLspXcIndex);
    TNQ_SlaveSetLsrRole(lsp, backup.ucLsrRole, ctx);
    lsp.GfdLspState = FaultState{backup.GfdLspState};
    // The master gives up the CRC checking of an LSP that goes down and takes it back at the LSP's up. The copy may
    // hear of the support given up before it hears of the segment that took the LSP down, so it keeps the support
    // for the up that a promotion may bring.
    if (backup.ucLspSupportCrc == TNQ_LSP_SUPPORTS_CRC) {
        lsp.CrcAwaitsUp = false;
    } else if (lsp.LspSupportCrc == TNQ_LSP_SUPPORTS_CRC) {
        lsp.CrcAwaitsUp = true;
    }
    lsp.LspSupportCrc = backup.ucLspSupportCrc;
    TNQ_SlaveProcUpdRingProtInfo(backup, lsp, ctx);
}

TNQ_LSP_CB_S* CreateLsp(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_CreateLspCb(backup, IndexMode::Given, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "Failed to creat the lsp cb");
        return nullptr;
    }
    if (lsp->LspType == TNQ_LSP_TYPE_P2P && lsp->LsrRole == NodeRole::Egress) ++ctx.lsps.p2pEgressLspCount;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG TNQ Slave Proc RBUpdLsp create lsp cb. (lsp-info=%s, uiLspXcIndex=%u)",
              LspKeyText(lsp->key).c_str(), lsp->LspXcIndex);
    return lsp;
}

void LinkSession(const TNQ_COMMON_LSP_MSG_S& backup, uint32_t sessionFtId, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(backup.stLspKey, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "backup processing lsp-db fialed.");
        return;
    }
    if ((backup.Has(TNQ_TLV_FLAG_LABEL_STACK) && !lsp->SrteLabeStack) ||
        (backup.Has(TNQ_TLV_FLAG_SID_STACK) && !lsp->Ipv6SIDLsp)) {
        TNQ_REPORT_FAULT("TNQ-Assert(%s).", LspKeyText(lsp->key).c_str());
    }
    lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_SLAVE_UPDATED;
    TNQ_SlaveProcSessionInfo(*lsp, sessionFtId, ctx);
}

}  // namespace

// Once this board is master, such a copy would forward on the label beside the block that holds it now, and a client
// that asked for its LSP again would be given the label back. An in-segment that the master holds was brought by
// the batch, or by a backup since, so a master that holds both blocks for a while keeps both here too.
void TNQ_SlaveGiveUpStaleInLabel(uint32_t label, TNQ_LOCAL_S& ctx) {
    while (TNQ_IN_SEGMENT_CB_S* stale = StaleHolderOf(label, ctx)) {
        TNQ_INFO(ctx, "Slave : in-label %u is given to another, release the in-segment of lsp %u that held it.", label,
                 stale->lsp->LspXcIndex);
        TNQ_LSP_CB_S& owner = *stale->lsp;
        TNQ_SlaveDeleteInSeg(*stale, ctx);
        TNQ_SlaveRefreshLspState(owner, ctx);
    }
}

namespace {

// The copy of an in-segment that the master let go, or lost to a soft reset: the last batch lacked it, and no
// backup has brought it since.
bool IsMarkedCopy(const TNQ_IN_SEGMENT_CB_S& inSeg) { return inSeg.AgingState != 0 && TNQ_HasLabelFromAgent(inSeg); }

TNQ_JOB_KEY_S GiveUpJobKey(const TNQ_LOCAL_S& ctx) {
    return TNQ_OwnJobKey(TNQ_JOB_TYPE_AGING_INSEG_AFTER_PROMOTION, ctx);
}

// Only this board lets the copy go: the engines, the agent and the resource manager take back what they still
// hold for it as their smoothing with this master ends.
void GiveUpMarkedCopy(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& owner = *inSeg.lsp;
    TNQ_INFO(ctx, "Slave : the last batch lacked the in-segment of lsp %u with in-label %u, release it.",
             owner.LspXcIndex, inSeg.key.InLabel);
    // Promoted since, this board has subscribed the copy's CRC reports at the BFD agent as an egress LSP's, and an
    // LSP that still checks CRC errors keeps its subscription when it stops: it goes with the copy.
    if (TNQ_IsMaster(ctx) && TNQ_GetInsegCbByLspCb(owner, ctx) == &inSeg && TNQ_IsCrcBfdNeedSubscribe(owner, ctx)) {
        TNQ_SendGfdiCrcBfdSubsMsg(inSeg.key.InLabel, inSeg.key.InIfIndex, TNQ_GFD_UNSUBSCRIBE_CRC, ctx);
    }
    TNQ_SlaveDeleteInSeg(inSeg, ctx);
    if (TNQ_SegmentTreeIsEmptyInLspTree(owner)) {
        TNQ_SlaveDeleteLsp(owner, ctx);
    } else {
        TNQ_SlaveRefreshLspState(owner, ctx);
    }
}

}  // namespace

// Kept, such a copy would forward once more on a label that the agent may have granted to a stick label since,
// which TEM's smoothing brings here, and a client asking for its LSP again would be given that label. A soft reset
// loses every LSP that RSVP signals, so there may be as many copies as in-segments: a job lets them go in slices.
// A board that cannot start it lets them go at once.
void TNQ_SlaveStartGiveUpMarkedInSegs(TNQ_LOCAL_S& ctx) {
    const Result started = TNQ_StartJob(GiveUpJobKey(ctx), ctx);
    if (started == TNQ_OK || started == TNQ_JOB_NO_DATA) return;
    TNQ_ERROR(ctx, "Create the job that releases the in-segments the last batch lacked failed, release them now.");
    decltype(ctx.lsps.inSegsByIndex)::Key cursor{};
    TNQ_WalkWhile(ctx.lsps.inSegsByIndex, cursor, [&](TNQ_IN_SEGMENT_CB_S& inSeg) {
        if (IsMarkedCopy(inSeg)) GiveUpMarkedCopy(inSeg, ctx);
        return true;
    });
}

Result TNQ_SlaveProcGiveUpMarkedInSegsJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    uint32_t quota = TNQ_JobQuota(JobQuota::StandbyAging, ctx);
    const bool done =
        TNQ_WalkSlice(ctx.lsps.inSegsByIndex, job.cursor.inSegIndex, quota, [&](TNQ_IN_SEGMENT_CB_S& inSeg) {
            if (IsMarkedCopy(inSeg)) GiveUpMarkedCopy(inSeg, ctx);
        });
    if (done) TNQ_INFO(ctx, "Released the in-segments that the last batch lacked.");
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

bool TNQ_IsMarkedCopyLeft(const TNQ_IN_SEGMENT_CB_S& inSeg, const TNQ_LOCAL_S& ctx) {
    return IsMarkedCopy(inSeg) && TNQ_IsMaster(ctx) && TNQ_FindJobCb(GiveUpJobKey(ctx), ctx);
}

bool TNQ_GiveUpIfMarkedCopyLeft(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMarkedCopyLeft(inSeg, ctx)) return false;
    GiveUpMarkedCopy(inSeg, ctx);
    return true;
}

void TNQ_SlaveRefreshLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.LspType == TNQ_LSP_TYPE_GMPLS) {
        TNQ_UpdateGmplsLspState(lsp, ctx);
    } else {
        TNQ_RefreshLspState(lsp, ctx);
    }
}

void TNQ_SlaveSetLsrRole(TNQ_LSP_CB_S& lsp, NodeRole role, TNQ_LOCAL_S& ctx) {
    if (role == lsp.LsrRole) return;
    TNQ_ChangeLspRoleCount(lsp, role, ctx);
    lsp.LsrRole = role;
    TNQ_RecountLspForDisplays(lsp, ctx);
}

namespace {

// An SR LSP or a stick label of the master never stands without its stack: one whose stack the master has
// let go was released there, or has a new stack that its next backup brings whole. Kept stack-less, it would
// be backed up and recorded without one once this board is master.
void ReleaseStackless(TNQ_LSP_CB_S* lsp, TNQ_STICK_LABEL_CB_S* stickLabel, TNQ_LOCAL_S& ctx) {
    if (lsp) {
        TNQ_INFO(ctx, "Slave : release the lsp that lost its stack (%s).", LspKeyText(lsp->key).c_str());
        TNQ_SlaveDeleteLsp(*lsp, ctx);
    }
    if (stickLabel) {
        TNQ_INFO(ctx, "Slave : release the stick label %u that lost its stack.", stickLabel->StickLabel);
        TNQ_DeleteLocalResSrTeStickLabel(*stickLabel, ctx);
    }
}

}  // namespace

bool TNQ_SlaveTakeOverOutSegIndex(uint32_t index, const TNQ_OUT_SEGMENT_CB_S* taker, TNQ_LOCAL_S& ctx) {
    if (index == 0 || index == TNQ_INVALID_INDEX || !TNQ_IsStandby(ctx)) return false;
    const NextHopHolder holder = TNQ_FindNextHopHolder(index, ctx);
    if (holder.kind == NextHopHolderKind::None ||
        (holder.kind == NextHopHolderKind::OutSegment && holder.outSeg == taker)) {
        return false;
    }
    TNQ_INFO(ctx, "Slave : out-segment index %u is given to another block, release the old %s.", index,
             TNQ_NextHopHolderName(holder.kind));
    // Kept, the old block would stand beside the new one on one next-hop entry once this board is master,
    // and its release by aging would free the new block's index.
    switch (holder.kind) {
        case NextHopHolderKind::OutSegment: {
            TNQ_LSP_CB_S* owner = holder.outSeg->lsp;
            TNQ_ReleaseOutSeg(*holder.outSeg, ctx);
            if (owner) TNQ_SlaveRefreshLspState(*owner, ctx);
            break;
        }
        case NextHopHolderKind::FrrPart: TNQ_ReleaseFrrOutSeg(holder.outSeg->frr, ctx); break;
        case NextHopHolderKind::LabelStack: {
            TNQ_SRTE_STACK_CB_S& stack = *holder.labelStack;
            TNQ_LSP_CB_S* owner = stack.lsp && stack.lsp->SrteLabeStack == &stack ? stack.lsp : nullptr;
            TNQ_STICK_LABEL_CB_S* stickLabel =
                stack.stickLabel && stack.stickLabel->SrteLabeStack == &stack ? stack.stickLabel : nullptr;
            TNQ_ReleaseSrTeLspCb(owner, stickLabel, stack, ctx);
            ReleaseStackless(owner, stickLabel, ctx);
            break;
        }
        case NextHopHolderKind::SidStack: {
            TNQ_LSP_CB_S* owner = holder.sidStack->lsp;
            TNQ_ReleaseIpv6SIDLspCb(holder.sidStack, ctx);
            ReleaseStackless(owner, nullptr, ctx);
            break;
        }
        case NextHopHolderKind::None: break;
    }
    return true;
}

IndexResult TNQ_SlaveReserveOutSegIndex(uint32_t index, const TNQ_OUT_SEGMENT_CB_S* taker, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsHeldRestoredPartnerIndex(index, ctx)) return ZOBAN_RES_TAKEN;
    // The pool is asked first, as a free index needs no search for its holder.
    const IndexResult result = TNQ_AllocOutsegIndex(index, IndexMode::Given, ctx);
    if (result != ZOBAN_RES_TAKEN || !TNQ_SlaveTakeOverOutSegIndex(index, taker, ctx)) return result;
    return TNQ_AllocOutsegIndex(index, IndexMode::Given, ctx);
}

Result TNQ_SlaveAllocSpecialOutsegIndex(const TNQ_COMMON_LSP_MSG_S& backup, uint32_t index, TNQ_LOCAL_S& ctx) {
    IndexResult result = TNQ_SlaveReserveOutSegIndex(index, nullptr, ctx);
    if (result == ZOBAN_RES_TAKEN && !TNQ_IsHeldRestoredPartnerIndex(index, ctx)) {
        // The master has given the index to this stack, so an out-segment that holds it here is out of date:
        // kept, it would stand beside the stack on one next-hop entry once this board is master, and its
        // release would later free the stack's index.
        if (TNQ_OUT_SEGMENT_CB_S* stale = TNQ_FindOutSegCbByIndex(index, ctx)) {
            TNQ_LSP_CB_S& owner = *stale->lsp;
            TNQ_ReleaseOutSeg(*stale, ctx);
            TNQ_SlaveRefreshLspState(owner, ctx);
        } else {
            TNQ_FreeIndex(index, IndexType::OutSeg, ctx);
        }
        result = TNQ_AllocOutsegIndex(index, IndexMode::Given, ctx);
    }
    if (result == TNQ_INDEX_OK) return TNQ_OK;

    TNQ_ERROR(ctx, "fail to allocate out seg index![ucIsBackup = 0x%x], [uiAllocRet = 0x%x]", Raw(IndexMode::Given),
              result);
    TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                   "fail to allocate out seg index! [ucIsBackup = 0x%x], [uiAllocRet = 0x%x]", Raw(IndexMode::Given),
                   result);
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocOutSegIndexFail,
                                 TNQ_FormTavuHealthErrorInfoForAllocOutsegIndexFail(backup.stLspKey), ctx);
    return TNQ_ERR_FAILED;
}

// An SR-TE LSP that TEM reported down goes when its tunnel gets a new LSP, and the master tells of each such
// release. A backup is no new LSP: a batch or a stored record holds the down LSP beside LSPs that came before its
// report, and the board would lose what the master keeps.
Result TNQ_SlaveProcRBUpdLsp(TNQ_COMMON_LSP_MSG_S& backup, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(backup.stLspKey, ctx);
    // Another index means that the master has released the LSP and made it again, and that this board missed it.
    if (lsp && lsp->LspXcIndex != backup.LspXcIndex) TNQ_SlaveDeleteLsp(*std::exchange(lsp, nullptr), ctx);
    // Another key at the index means that the master has let that LSP go.
    TNQ_LSP_CB_S* stale = lsp ? nullptr : ctx.lsps.byXcIndex.Find(backup.LspXcIndex);
    if (stale && TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "Slave : XC index %u is given to another LSP, release the old one.", backup.LspXcIndex);
        TNQ_SlaveDeleteLsp(*stale, ctx);
    }
    // So does a stick label there, as an LSP at a stick label's index does: kept, it would hold the index, and the
    // LSP would be missing here once this board is master.
    TNQ_STICK_LABEL_CB_S* staleLabel = lsp ? nullptr : ctx.lsps.stickLabelsByXcIndex.Find(backup.LspXcIndex);
    if (staleLabel && TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "Slave : XC index %u is given to an LSP, release the old stick label.", backup.LspXcIndex);
        TNQ_DeleteLocalResSrTeStickLabel(*staleLabel, ctx);
    }

    const bool isNew = !lsp;
    if (isNew) {
        lsp = CreateLsp(backup, ctx);
        if (!lsp) return TNQ_ERR_FAILED;
    } else {
        RefreshFoundLsp(backup, *lsp, ctx);
    }

    const Result result = ApplyParts(backup, *lsp, ctx);
    if (result == TNQ_ERR_FAILED && isNew) TNQ_ReleaseXcIfEmpty(lsp, ctx);
    return result;
}

Result TNQ_SlaveProcRBUpdLspMsg(const Tlv& tlv, std::optional<uint32_t> transNum, TNQ_LOCAL_S& ctx) {
    TNQ_COMMON_LSP_MSG_S backup{};
    uint32_t sessionFtId = 0;
    Result result = TNQ_ERR_MSG_LENGTH;
    if (TNQ_SlaveDecTlvBackupUpdLsp(tlv, backup, sessionFtId, ctx) == TNQ_OK) {
        result = TNQ_SlaveProcRBUpdLsp(backup, ctx);
        if (result == TNQ_OK) LinkSession(backup, sessionFtId, ctx);
    } else {
        TNQ_ERROR(ctx, "Decode HAI real backup update lsp message failed.");
    }

    if (transNum) TNQ_SendRBSyncLspAck(backup, *transNum, ctx);
    TNQ_SlaveReleaseTempLsp(backup);
    return result == TNQ_ERR_FAILED ? TNQ_OK : result;
}
