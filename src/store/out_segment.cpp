// Out-segments and their FRR parts. Both take their indexes from one pool, as do the stacks of
// segment-routed LSPs, for to a forwarding engine they are all next-hop entries.
#include "store/out_segment.h"

#include "fes/download.h"
#include "frame/health.h"
#include "frame/peer_timers.h"
#include "ha/backup_send.h"
#include "ha/standby.h"
#include "store/counters.h"
#include "store/lsp.h"
#include "store/next_hop_index.h"
#include "store/tunnel.h"
#include "tnlc/oam.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

std::optional<TNQ_OUT_SEG_KEY_S> FirstKeyOf(const TNQ_LSP_CB_S& lsp) {
    const TNQ_OUT_SEGMENT_CB_S* first = lsp.outSegs.First();
    return first ? std::optional(first->key) : std::nullopt;
}

void StoreIndexFailure(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocOutSegIndexFail,
                                 TNQ_FormTavuHealthErrorInfoForAllocOutsegIndexFail(lsp.key), ctx);
}

bool AllocIndex(uint32_t& index, const TNQ_LSP_CB_S& lsp, IndexMode mode, TNQ_LOCAL_S& ctx) {
    const IndexResult result = TNQ_AllocOutsegIndex(index, mode, ctx);
    if (result == TNQ_INDEX_OK) return true;
    TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                   "fail to allocate out seg index![ucIsBackup = 0x%x], [uiAllocRet = 0x%x]", Raw(mode), result);
    StoreIndexFailure(lsp, ctx);
    return false;
}

// The release returns the index to its pool, so it has to be reserved again.
bool TakeIndexFrom(TNQ_OUT_SEGMENT_CB_S& stale, IndexMode mode, TNQ_LOCAL_S& ctx) {
    uint32_t index = stale.OutSegIndex;
    TNQ_ReleaseOutSeg(stale, ctx);
    const IndexResult result = TNQ_AllocOutsegIndex(index, IndexMode::Given, ctx);
    if (result == TNQ_INDEX_OK) return true;
    TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                   "fail to allocate special out seg index![ucIsBackup = 0x%x], [uiAllocRet = 0x%x]", Raw(mode),
                   result);
    return false;
}

// The key and the index are known to be free.
void TNQ_FillOutSegCbInfo(TNQ_OUT_SEGMENT_CB_S& outSeg, const OutSegRequest& request,
                          const TNQ_LSP_BW_INFO_S& bandwidth, TNQ_LSP_CB_S& lsp, uint32_t index, IndexMode mode,
                          TNQ_LOCAL_S& ctx) {
    if (mode == IndexMode::Given) outSeg.BackupVerNum = ctx.ha.backupVersion;
    outSeg.OutSegIndex = index;
    outSeg.lsp = &lsp;
    outSeg.key = request.Key();
    outSeg.Mtu = request.uiMtu;
    outSeg.Ttl = request.Ttl;
    outSeg.FirmDuctEnable = request.FirmDuctEnable;
    outSeg.DetourFlag = request.ucOutSegFlag;
    outSeg.ExcludeAny = bandwidth.uiExcludeAny;
    outSeg.IncludeAny = bandwidth.uiIncludeAny;
    outSeg.IncludeAll = bandwidth.uiIncludeAll;

    ctx.lsps.outSegsByIndex.Insert(outSeg);
    ctx.lsps.outSegsByLabel.Insert(outSeg);
    const std::optional<TNQ_OUT_SEG_KEY_S> first = FirstKeyOf(lsp);
    lsp.outSegs.Insert(outSeg);
    ctx.lsps.NoteSegments(lsp);
    TNQ_UpdateLspBfdForOutSegChange(lsp, first, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Create out-segment success! [uiOutIfIndex = 0x%x],[stNextHopAddr = 0x%x], [uiOutLabel = 0x%x]",
              outSeg.key.OutIfIndex, outSeg.key.NextHopAddr, outSeg.key.OutLabel);

    TNQ_IncreaseOutSegCbCount(lsp.LspType, ctx);
    TNQ_IncreaseLspOutSegCbCount(lsp, ctx);
    TNQ_IncreaseInterfaceOutSegCount(outSeg.key.OutIfIndex, lsp.LspType, ctx);
}

void TNQ_DecGmplsCnt4RelOutSeg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (outSeg.lsp->LspType != TNQ_LSP_TYPE_GMPLS) return;
    DecreaseToZero(outSeg.RvsFlag ? ctx.counts.GmplsRvsOutSegmentCount : ctx.counts.GmplsOutSegmentCount);
}

void Unlink(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEG_KEY_S& key = outSeg.key;
    if (!outSeg.byIndex.IsLinked()) {
        TNQ_REPORT_FAULT("Release out-segment cb, not in tree. (outlabel=%u, outif=%u, nexthop=%u, rvsflag=%u).",
                         key.OutLabel, key.OutIfIndex, key.NextHopAddr, outSeg.RvsFlag);
    }
    if (!outSeg.inLsp.IsLinked()) {
        TNQ_REPORT_FAULT(
            "Release out-segment cb, not in stOutSegmentTree. (outlabel=%u, outif=%u, nexthop=%u, rvsflag=%u).",
            key.OutLabel, key.OutIfIndex, key.NextHopAddr, outSeg.RvsFlag);
    }
    ctx.lsps.outSegsByIndex.Erase(outSeg);
    ctx.lsps.outSegsByLabel.Erase(outSeg);
    const std::optional<TNQ_OUT_SEG_KEY_S> first = FirstKeyOf(*outSeg.lsp);
    outSeg.lsp->outSegs.Erase(outSeg);
    ctx.lsps.NoteSegments(*outSeg.lsp);
    TNQ_UpdateLspBfdForOutSegChange(*outSeg.lsp, first, ctx);
}

bool RebuildFrr(const OutSegBackup& backup, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_FRR_OUT_SEG_S> frr(TNQ_New<TNQ_FRR_OUT_SEG_S>(MemClass::InSegment, ctx));
    if (!frr) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Slave Alloc memory for out segment cb failed");
        return false;
    }
    frr->FRROutSegIndex = backup.FRROutSegIndex;
    if (const IndexResult result = TNQ_SlaveReserveOutSegIndex(frr->FRROutSegIndex, &outSeg, ctx);
        result != TNQ_INDEX_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex, "fail to allocate out seg index for frr outseg! [uiAllocRet = 0x%x]",
                       result);
        return false;
    }
    frr->MainOutSegIndex = outSeg.OutSegIndex;
    frr->MpLabel = backup.MpLabel;
    frr->ByPassTnnlFtId = backup.ByPassTnnlFtId;
    frr->FrrSwitched = backup.FrrSwitched;
    frr->IsNeedDelayDownLoad = backup.IsNeedDelayDownLoad;
    TNQ_INFO(ctx, "slave receive frr info IsNeedDelayDownLoad:%u", frr->IsNeedDelayDownLoad);
    TNQ_LinkByIndex(*frr, ctx);
    outSeg.frr = frr.release();
    return true;
}

// A P2MP LSP's role changes with its leaves. The others have none, and would all pass for an ingress.
bool StartsHere(const TNQ_LSP_CB_S& lsp) {
    return (lsp.Is(TNQ_LSP_TYPE_P2MP) ? TNQ_GetLspLsrRole(lsp) : lsp.LsrRole) == NodeRole::Ingress;
}

}  // namespace

TNQ_OUT_SEGMENT_CB_S* TNQ_CreateOutSegCb(const OutSegRequest& request, const TNQ_LSP_BW_INFO_S& bandwidth,
                                         TNQ_LSP_CB_S& lsp, IndexMode mode, TNQ_LOCAL_S& ctx) {
    uint32_t index = request.OutSegIndex;
    TNQ_OUT_SEGMENT_CB_S* stale = mode == IndexMode::Given ? TNQ_FindOutSegCbByIndex(index, ctx) : nullptr;
    const TNQ_OUT_SEGMENT_CB_S* sameKey = lsp.outSegs.Find(request.Key());
    if (!TNQ_EXPECT(!sameKey || sameKey == stale)) return nullptr;

    const bool borrowed = !stale && TNQ_IsRestoredPartnerIndex(index, mode, ctx);
    if (!stale && !borrowed) {
        if (!AllocIndex(index, lsp, mode, ctx)) return nullptr;
        if (mode == IndexMode::Fresh) stale = TNQ_FindOutSegCbByIndex(index, ctx);
    }
    if (stale && !TakeIndexFrom(*stale, mode, ctx)) return nullptr;

    auto* outSeg = TNQ_New<TNQ_OUT_SEGMENT_CB_S>(MemClass::OutSegment, ctx);
    if (!outSeg) {
        if (!borrowed) TNQ_FreeIndex(index, IndexType::OutSeg, ctx);
        return nullptr;
    }
    TNQ_FillOutSegCbInfo(*outSeg, request, bandwidth, lsp, index, mode, ctx);
    return outSeg;
}

void TNQ_SetOutSegReverse(TNQ_OUT_SEGMENT_CB_S& outSeg, bool reverse, TNQ_LOCAL_S& ctx) {
    outSeg.RvsFlag = reverse;
    ctx.lsps.NoteSegments(*outSeg.lsp);
}

void TNQ_ReleaseOutSeg(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    TNQ_DecGmplsCnt4RelOutSeg(outSeg, ctx);
    TNQ_SetOutPtrNullInCtrlCb(outSeg, ctx);
    Unlink(outSeg, ctx);
    lsp.Mtu = TNQ_GetLspMtu(lsp, ctx);
    TNQ_FreeIndex(outSeg.OutSegIndex, IndexType::OutSeg, ctx);
    TNQ_ReleaseFrrOutSeg(outSeg.frr, ctx);

    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Release out-segment cb.(outlabel=%u, outif=%u, nexthop=%u, rvsflag=%u).",
              outSeg.key.OutLabel, outSeg.key.OutIfIndex, outSeg.key.NextHopAddr, outSeg.RvsFlag);
    TNQ_DegressionOutSegCbCount(lsp.LspType, ctx);
    TNQ_DegressionLspOutSegCbCount(lsp, ctx);
    TNQ_DegressionInterfaceOutSegCount(outSeg.key.OutIfIndex, lsp.LspType, ctx);
    TNQ_Delete(&outSeg);
}

void TNQ_SetOutPtrNullInCtrlCb(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    bool found = false;
    for (TNQ_LSP_CTRL_CB_S& ctrl : outSeg.lsp->ctrlCbs) {
        // A request's key stays as it was when the segment's label is changed, so the pointer counts too.
        const TNQ_OUT_SEG_KEY_S named{ctrl.key.uiOutLabel, ctrl.key.uiOutIf, ctrl.key.uiNextHop};
        if (ctrl.outSeg != &outSeg && named != outSeg.key) continue;
        ctrl.outSeg = nullptr;
        found = true;
    }
    if (!found) TNQ_DEBUG(ctx, DebugLevel::Lsp, "Cannot find ctrl cb when reset the out cb.");
}

void TNQ_SlaveRefreshOutCb(const OutSegBackup& backup, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_ReleaseFrrOutSeg(outSeg.frr, ctx);
    if (backup.FRROutSegIndex != TNQ_INVALID_INDEX && !RebuildFrr(backup, outSeg, ctx)) return;

    // The master is only waiting for this board's answer to finish releasing the bandwidth.
    const auto bwState = static_cast<OutBwState>(backup.BwState);
    outSeg.BwState = bwState == TNQ_OUT_BW_STATUS_REP_SENT ? TNQ_OUT_BW_STATUS_INIT : bwState;
    outSeg.SegmentState = TNQ_OUT_SEG_STATUS_UP;
    outSeg.Mtu = backup.seg.uiMtu;
    // A ring LSP's TTL follows the ring's map, and the record carries it like the MTU.
    outSeg.Ttl = backup.seg.Ttl;
    outSeg.FirmDuctEnable = backup.seg.FirmDuctEnable;
    outSeg.DetourFlag = backup.seg.ucOutSegFlag;
    outSeg.CfgOutSegId = backup.seg.CfgOutSegId;
    outSeg.softPreemptFlag = backup.softPreemptFlag;
    outSeg.BackupVerNum = ctx.ha.backupVersion;
    outSeg.AgingState = 0;
}

TNQ_OUT_SEGMENT_CB_S* TNQ_FindOutSegByUserData(const TNQ_LSP_KEY_S& lspKey, const TNQ_OUT_SEG_KEY_S& key,
                                               TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.Find(lspKey);
    if (!lsp) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Can not find the lsp cb");
        return nullptr;
    }
    TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.Find(key);
    if (!outSeg) TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Can not find out segment cb ");
    return outSeg;
}

TNQ_FRR_OUT_SEG_S* TNQ_CreateFrrOutSegCb(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    uint32_t index = 0;
    if (const IndexResult result = TNQ_AllocOutsegIndex(index, IndexMode::Fresh, ctx); result != TNQ_INDEX_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocIndex, Interface::Tnqi, TNQ_NO_MSG_TYPE,
                       "fail to allocate out seg index for frr outseg! [uiAllocRet = 0x%x]", result);
        StoreIndexFailure(*outSeg.lsp, ctx);
        return nullptr;
    }
    auto* frr = TNQ_New<TNQ_FRR_OUT_SEG_S>(MemClass::InSegment, ctx);
    if (!frr) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for out segment cb failed");
        TNQ_FreeIndex(index, IndexType::OutSeg, ctx);
        return nullptr;
    }
    frr->FRROutSegIndex = index;
    frr->MainOutSegIndex = outSeg.OutSegIndex;
    TNQ_LinkByIndex(*frr, ctx);
    return outSeg.frr = frr;
}

void TNQ_ReleaseFrrOutSeg(TNQ_FRR_OUT_SEG_S*& frr, TNQ_LOCAL_S& ctx) {
    if (!frr) return;
    TNQ_DelFRRDelayDownLoadTimer(*frr, ctx);
    TNQ_UnlinkByIndex(*frr, ctx);
    TNQ_FreeIndex(frr->FRROutSegIndex, IndexType::OutSeg, ctx);
    TNQ_Delete(std::exchange(frr, nullptr));
}

bool TNQ_IsNeedDelayDownLoadFrr(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (!outSeg.frr) {
        TNQ_INFO(ctx, "FRR OutSeg is null, no need delay download");
        return false;
    }
    if (!ctx.config.ucFrrDelayFlag) {
        TNQ_INFO(ctx, "Global frr delay flag is disabled , no need delay download");
        return false;
    }
    const TNQ_TUNNEL_CB_S* tunnel = StartsHere(*outSeg.lsp) ? TNQ_FindTnnlCbByLspKey(outSeg.lsp->key, ctx) : nullptr;
    const bool delay = tunnel && tunnel->SecLspXcIndex != 0;
    TNQ_INFO(ctx, "Delay FRR fes table flag, IsNeedDelay=%u", delay);
    return delay;
}

Result TNQ_ProcFRRDelayDownLoadTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "start Proc frr delay down load timer.");
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(parameter.id, ctx);
    if (!outSeg || !outSeg->frr) {
        TNQ_ERROR(ctx, "Fail to get outsegment when proc frr delay download.");
        return TNQ_ERR;
    }
    outSeg->frr->delayTimer = 0;
    outSeg->frr->IsNeedDelayDownLoad = false;
    TNQ_DownloadToAllFESForLsp(outSeg, nullptr, FESI_OPER_UPDATE, ctx);
    // The timer outlives the release of its segment until the standby answers; the update would come after the
    // release and give the standby the segment back.
    if (ctx.ha.BacksUpChanges() && outSeg->SegmentState != TNQ_OUT_SEG_STATUS_REP_SENT) {
        TNQ_SendRBLsp(nullptr, nullptr, outSeg, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    }
    TNQ_INFO(ctx, "Proc frr delay down load timer success.");
    return TNQ_OK;
}
