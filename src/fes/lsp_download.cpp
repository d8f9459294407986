// A change of an LSP's segment, queued for every forwarding engine: the ILM of an in-segment or the NHLFE of an
// out-segment, and with it what belongs to the LSP as a whole, its XC attribute and its reverse association.
// Those two are deleted only with the last segment that kept them alive.
#include "display/black_box.h"
#include "fes/download.h"
#include "fes/encode.h"
#include "fes/queue.h"
#include "fes/xc_attribute.h"
#include "lspc/lsp_control.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/tunnel.h"

namespace {

// ---- The other segments of the LSP ----

// `leaving` may be null.
const TNQ_IN_SEGMENT_CB_S* OtherReadyInSeg(const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEGMENT_CB_S* leaving) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (&inSeg != leaving && inSeg.LabelState == TNQ_INSEG_STATUS_READY) return &inSeg;
    }
    return nullptr;
}

bool HasOtherUpInSeg(const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEGMENT_CB_S* leaving, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* other = OtherReadyInSeg(lsp, leaving);
    if (!other) return false;
    TNQ_INFO(ctx, "Found another up inseg[inIf=%u, inLabel=%u, preHop=0x%x].", other->key.InIfIndex, other->key.InLabel,
             other->key.PrevHopAddr);
    return true;
}

bool HasOtherUpOutSeg(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& leaving, TNQ_LOCAL_S& ctx) {
    for (const TNQ_OUT_SEGMENT_CB_S& other : lsp.outSegs) {
        if (&other == &leaving || other.BwState != TNQ_OUT_BW_STATUS_RESERVED) continue;
        TNQ_INFO(ctx, "Found another up outseg[outIf=%u, outLabel=%u, nextHop=0x%x]", other.key.OutIfIndex,
                 other.key.OutLabel, other.key.NextHopAddr);
        return true;
    }
    return false;
}

bool HasForwardingOutSeg(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.BwState != TNQ_OUT_BW_STATUS_RESERVED && !(outSeg.frr && outSeg.frr->FrrSwitched)) continue;
        TNQ_INFO(ctx, "Found another up or frr inuse outseg[outIf=%u, outLabel=%u, nextHop=0x%x, ucBwState=%u].",
                 outSeg.key.OutIfIndex, outSeg.key.OutLabel, outSeg.key.NextHopAddr, outSeg.BwState);
        return true;
    }
    return false;
}

// ---- The XC attribute ----

bool TNQ_IsNeedDelXcAttrForProcOutSeg(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!OtherReadyInSeg(lsp, nullptr)) return true;
    TNQ_INFO(ctx, "still have insegment in lspcb[tnlId=%u, lspid=%u]", lsp.key.tunnelId, lsp.key.lspId);
    return false;
}

bool TNQ_IsNeedDelXcAttr(const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEGMENT_CB_S* inSeg, const TNQ_OUT_SEGMENT_CB_S* outSeg,
                         TNQ_LOCAL_S& ctx) {
    bool inSideGone;
    if (inSeg) {
        TNQ_INFO(ctx, "valid inSeg[inLabel=%u, inIf=%u, preHop=0x%x]", inSeg->key.InLabel, inSeg->key.InIfIndex,
                 inSeg->key.PrevHopAddr);
        // A P2MP LSP's branches forward on their own, under the LSP's XC attribute: the shared in-segment that goes
        // leaves it to them, and the last of them deletes it.
        inSideGone =
            !HasOtherUpInSeg(lsp, inSeg, ctx) && !(lsp.key.type == LspKeyType::P2mp && HasForwardingOutSeg(lsp, ctx));
    } else {
        TNQ_INFO(ctx, "inseg null");
        inSideGone = TNQ_IsNeedDelXcAttrForProcOutSeg(lsp, ctx);
    }
    if (!outSeg) return inSideGone;
    if (outSeg->RelFlag & TNQ_OUT_SEG_REL_FREE) return !HasOtherUpOutSeg(lsp, *outSeg, ctx) && inSideGone;

    const bool onlyUnbindsBypass = outSeg->RelFlag & TNQ_OUT_SEG_REL_UNDER_WAY;
    return inSideGone && !onlyUnbindsBypass;
}

bool DownloadsXcAttr(const TNQ_LSP_CB_S& lsp, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!TNQ_LspTypeHasXcAttr(lsp)) {
        TNQ_INFO(ctx, "No need send xc attr to FES for lsp type, lsp type is %u", lsp.LspType);
    } else if (TNQ_IsStaticCrLspBeforeEgress(lsp)) {
        TNQ_INFO(ctx, "No need send xc Attr as lsrRole=%u, oper=0x%x.", Raw(lsp.LsrRole), oper);
    } else if (TNQ_IsUncountedRsvpLsp(lsp, ctx)) {
        TNQ_INFO(ctx, "RSVP LSP No need send xc Attr, transit statistic:%u.", ctx.config.ucTransitStatisticFlag);
    } else {
        return true;
    }
    return false;
}

void TNQ_FillFesUserData(FesiXcAttrEntry& entry, const TNQ_LSP_CB_S& lsp) {
    entry.uiLspXcIndex = lsp.LspXcIndex;
    entry.ucLspXcType = XcTypeOf(lsp);
    entry.lspKey = lsp.key;
}

void TNQ_SendFesXcAttrMsg(Channel channel, const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEGMENT_CB_S* inSeg,
                          const TNQ_OUT_SEGMENT_CB_S* outSeg, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const auto occasion = OperTlvType(oper) == FESI_OPER_DELETE ? XcAttrOccasion::Delete : XcAttrOccasion::QueueUpdate;
    if (!DownloadsXcAttr(lsp, oper, ctx) || !TNQ_IsNeedUpdateOrDeleteXcAttr(occasion, &lsp, inSeg, outSeg, ctx)) return;

    auto* entry = TNQ_AllocFesiEntry<FesiXcAttrEntry>(channel, TNQ_FesiTableOfLsp(lsp.LspType), ctx);
    if (!entry) return;
    TNQ_FillFesUserData(*entry, lsp);
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx);
}

// ---- The segments ----

uint16_t TableOfSegments(const TNQ_LSP_CB_S& lsp) {
    if (lsp.Is(TNQ_LSP_TYPE_P2P)) return FESI_TABLE_P2P;
    return lsp.Is(TNQ_LSP_TYPE_P2MP) ? FESI_TABLE_P2MP : 0;
}

void QueueSegment(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    if (!TNQ_QueueFesiEntry(channel, oper, entry, QWIXT_NORMAL, ctx))
        TNQ_NotifyFesFlowCtrlRecoredBlackBox(channel, ctx);
}

void TNQ_SendFesIlmMsg(Channel channel, const TNQ_IN_SEGMENT_CB_S& inSeg, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    TNQ_DEBUG(
        ctx, DebugLevel::Lsp,
        "Download all ilm to fes.[InLabel:%u,InIfIndex:%u,LspXcIndex:%u, FirmDuctEnable:%u,Oper:%u,InLabelVer:%u]",
        inSeg.key.InLabel, inSeg.key.InIfIndex, lsp.LspXcIndex, inSeg.FirmDuctEnable, oper, inSeg.InLabelVer);
    auto* entry = TNQ_AllocFesiEntry<FesiIlmEntry>(channel, TableOfSegments(lsp), ctx);
    if (!entry) return;
    entry->LspXcIndex = lsp.LspXcIndex;
    entry->InLabel = inSeg.key.InLabel;
    entry->InIfIndex = inSeg.key.InIfIndex;
    entry->LspType = lsp.LspType;
    entry->LsrRole = lsp.LsrRole;
    entry->ActiveFlag = inSeg.ActiveFlag;
    entry->FirmDuctEnable = inSeg.FirmDuctEnable == 1;
    entry->InLabelVer = inSeg.InLabelVer;
    QueueSegment(channel, oper, *entry, ctx);
}

void TNQ_SendFesNhlfeMsg(Channel channel, const TNQ_OUT_SEGMENT_CB_S& outSeg, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    auto* entry = TNQ_AllocFesiEntry<FesiNhlfeEntry>(channel, TableOfSegments(lsp), ctx);
    if (!entry) return;
    entry->LspXcIndex = lsp.LspXcIndex;
    entry->uiNhlfeID = outSeg.OutSegIndex;
    entry->frrNhlfeId = outSeg.frr ? outSeg.frr->FRROutSegIndex : TNQ_INVALID_INDEX;
    entry->LspType = lsp.LspType;
    entry->RelFlag = outSeg.RelFlag;
    QueueSegment(channel, oper, *entry, ctx);
}

// The tunnel whose reverse LSP this is, if the association is to follow the in-segment's change.
std::optional<uint32_t> TNQ_GetReverseTunnelFtId(const TNQ_IN_SEGMENT_CB_S* inSeg, const TNQ_LSP_CB_S& lsp,
                                                 FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    if (lsp.LspType == TNQ_LSP_TYPE_P2MP) return std::nullopt;
    const TNQ_REVERSE_ASSOC_NODE_S* association = ctx.lsps.reverseAssociations.Find(lsp.key);
    if (!association) return std::nullopt;

    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Send FES: reverse bind is exist.");
    if (operation == FESI_OPER_DELETE && inSeg && OtherReadyInSeg(lsp, inSeg)) return std::nullopt;
    return association->FTunnelId;
}

// Only the two plain types wait for a subscription; a static LSP goes to every agent in service.
bool WantsLsp(const TNQ_FES_INFO_S& fes, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const bool plain = lsp.LspType == TNQ_LSP_TYPE_P2P || lsp.LspType == TNQ_LSP_TYPE_P2MP;
    if (!plain || TNQ_FesHasSubscribed(fes, TNQ_FesiTableOfLsp(lsp.LspType))) return true;
    ++ctx.fes.uiFesLspNotSubsNum;
    return false;
}

// A static LSP's in-segment that hands its label on to a newer one leaves the engines' entry to it: the engines key
// the entry by label and cross-connect, so the newer one's entry has taken its place, and a delete would take that.
// Until the newer one is ready it has no entry there, and this one's, by an in-interface that the configuration no
// longer names, goes.
bool LabelPassedToNewerInSeg(const TNQ_IN_SEGMENT_CB_S& inSeg, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    if (operation != FESI_OPER_DELETE || !inSeg.lsp->key.IsStatic() || !inSeg.NoNeedRelLabel) return false;
    bool installed = false;
    for (const TNQ_IN_SEGMENT_CB_S& other : inSeg.lsp->inSegs) {
        installed = installed || (&other != &inSeg && other.key.InLabel == inSeg.key.InLabel &&
                                  other.LabelState == TNQ_INSEG_STATUS_READY);
    }
    if (!installed) return false;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Slsp`s label(%d) is used by new insegment,So don`t need to delete the ilm to mmgr "
              "[uiInSegIndex = 0x%x][uiLspXcIndex = 0x%x].",
              inSeg.key.InLabel, inSeg.InSegIndex, inSeg.lsp->LspXcIndex);
    return true;
}

void DownloadInSeg(Channel channel, const TNQ_IN_SEGMENT_CB_S& inSeg, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    TNQ_SendFesIlmMsg(channel, inSeg, MakeOper(FESI_OBJ_ILM, operation), ctx);
    TNQ_SendFesXcAttrMsg(channel, *inSeg.lsp, &inSeg, nullptr, MakeOper(FESI_OBJ_XC_ATTR, operation), ctx);
    inSeg.lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_ILM_QUEUED;
}

void ReportOutSeg(const TNQ_OUT_SEGMENT_CB_S& outSeg, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    const uint32_t id = outSeg.OutSegIndex;
    const uint32_t xcIndex = outSeg.lsp->LspXcIndex;
    if (operation == FESI_OPER_DELETE) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Delete the segment cb to mmgr, [uiNhlfeID = 0x%x][uiLspXcIndex = 0x%x]", id,
                  xcIndex);
    } else if (operation == FESI_OPER_UPDATE) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Update the segment cb to mmgr, [uiNhlfeID = 0x%x][uiLspXcIndex = 0x%x]", id,
                  xcIndex);
    } else if (operation == FESI_OPER_CREATE) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Add the segment cb to mmgr, [uiNhlfeID = 0x%x][uiLspXcIndex = 0x%x]", id,
                  xcIndex);
    }
}

void DownloadOutSeg(Channel channel, const TNQ_OUT_SEGMENT_CB_S& outSeg, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    ReportOutSeg(outSeg, operation, ctx);
    TNQ_SendFesNhlfeMsg(channel, outSeg, MakeOper(FESI_OBJ_NHLFE, operation), ctx);
    TNQ_SendFesXcAttrMsg(channel, *outSeg.lsp, nullptr, &outSeg, MakeOper(FESI_OBJ_XC_ATTR, operation), ctx);
    outSeg.lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_NHLFE_QUEUED;
}

// The tunnel whose primary slot the LSP may fill: a signalled LSP's by its key, a bidirectional static LSP's by the
// tunnel that TEM bound it to, whose slot its install fills.
const TNQ_TUNNEL_CB_S* TunnelThatMayLeadInto(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type == LspKeyType::P2p) return TNQ_FindTnnlCbByLspKey(lsp.key, ctx);
    if (lsp.key.type == LspKeyType::BiStatic) return TNQ_FindStaticTnnlCbByLspNameId(lsp.key.slsp.LspNameId, ctx);
    return nullptr;
}

// When an entry of the LSP in a tunnel's primary slot is sent again, so are the FRR entries that carry its bandwidth.
// The bandwidth is the LSP's, not only its first out-segment's: a static LSP moved to another interface takes its new
// bandwidth with the new out-segment while the old one, still first, waits to be released, and nothing sends the
// new one again once the old one is gone.
void DownloadProtectedBy(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.frrPartsByIndex.Empty()) return;
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    const TNQ_TUNNEL_CB_S* tunnel = TunnelThatMayLeadInto(lsp, ctx);
    if (tunnel && tunnel->PriLspXcIndex == lsp.LspXcIndex) TNQ_DownloadFrrEntriesOfBypass(tunnel->FTunnelId, ctx);
}

}  // namespace

bool TNQ_IsNeedUpdateXcAttr(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const bool inSideUp = HasOtherUpInSeg(lsp, nullptr, ctx);
    return HasForwardingOutSeg(lsp, ctx) || inSideUp;
}

bool TNQ_IsNeedUpdateOrDeleteXcAttr(XcAttrOccasion occasion, const TNQ_LSP_CB_S* lsp, const TNQ_IN_SEGMENT_CB_S* inSeg,
                                    const TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LOCAL_S& ctx) {
    if (!lsp) return false;
    if (occasion == XcAttrOccasion::Delete && !TNQ_IsNeedDelXcAttr(*lsp, inSeg, outSeg, ctx)) {
        TNQ_INFO(ctx, "No need send del xc Attr, still have up inseg.");
        return false;
    }
    if (occasion == XcAttrOccasion::PackUpdate && !TNQ_IsNeedUpdateXcAttr(*lsp, ctx)) {
        TNQ_INFO(ctx, "No need send updt xc Attr, have no up segment.");
        return false;
    }
    return true;
}

void TNQ_DownloadToAllFESForLsp(TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_IN_SEGMENT_CB_S* inSeg, FESI_OPER_E operation,
                                TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(outSeg || inSeg)) return;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Download all ilm and nhlfe to fes.");

    // A GMPLS LSP reaches the engines as the UNI entry of its tunnel.
    const TNQ_LSP_CB_S& lsp = outSeg ? *outSeg->lsp : *inSeg->lsp;
    if (lsp.LspType == TNQ_LSP_TYPE_GMPLS) return;

    const std::optional<uint32_t> forwardTunnel = TNQ_GetReverseTunnelFtId(inSeg, lsp, operation, ctx);
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesIsInService(fes, ctx) || !WantsLsp(fes, lsp, ctx)) continue;
        if (inSeg) {
            if (forwardTunnel) {
                TNQ_SendFesiReverseAssociateMsg(fes.channel, lsp.LspXcIndex, *forwardTunnel,
                                                MakeOper(FESI_OBJ_REVERSE_LSP, operation), ctx);
            }
            if (LabelPassedToNewerInSeg(*inSeg, operation, ctx)) continue;
            DownloadInSeg(fes.channel, *inSeg, operation, ctx);
        }
        if (outSeg) DownloadOutSeg(fes.channel, *outSeg, operation, ctx);
    }
    if (outSeg && operation != FESI_OPER_DELETE) DownloadProtectedBy(*outSeg, ctx);
}

// An FRR entry carries the bandwidth of its bypass tunnel's out-segment, which may change long after the bind, as
// when the bypass's LSP gives its bandwidth up or the tunnel moves to another LSP. The subscribers of a protected
// point-to-point LSP are told its bypass's downstream, from that same out-segment, so they hear of it again too, as
// do those of a P2MP LSP's branch that runs over the bypass, which is told as the bypass's out-segment.
void TNQ_DownloadFrrEntriesOfBypass(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    const bool leaving = ctx.work.DoingMaster2Slave || ctx.work.StopWorkState != StopWork::Working;
    for (const TNQ_FRR_OUT_SEG_S& frr : ctx.lsps.frrPartsByIndex) {
        if (frr.ByPassTnnlFtId != ftId) continue;
        const TNQ_OUT_SEGMENT_CB_S* guarded = TNQ_FindOutSegCbByIndex(frr.MainOutSegIndex, ctx);
        if (!guarded || guarded->frr != &frr || guarded->SegmentState != TNQ_OUT_SEG_STATUS_UP) continue;
        for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
            if (!TNQ_FesIsInService(fes, ctx) || !WantsLsp(fes, *guarded->lsp, ctx)) continue;
            DownloadOutSeg(fes.channel, *guarded, FESI_OPER_UPDATE, ctx);
        }
        if (guarded->lsp->Is(TNQ_LSP_TYPE_P2P)) TNQ_TellLspSubscribers(*guarded->lsp, ctx);
        if (guarded->lsp->LspType == TNQ_LSP_TYPE_P2MP && frr.FrrSwitched && TNQ_IsMaster(ctx) && !leaving) {
            TNQ_ProcOutSegmentChange(*guarded, TNQ_OUT_SEG_UPDATED, ctx);
        }
    }
}
