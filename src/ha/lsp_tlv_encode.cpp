// An LSP as a TLV. A real-time backup carries the LSP's own state and the one segment, leaf or router that
// changed. A batch carries all that is ready, and repeats the LSP's own state in each message that it takes.
#include "frame/key_text.h"
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"
#include "ha/standby.h"
#include "slspm/static_lsp.h"
#include "store/session.h"
#include "tnq/walk.h"

namespace {

using Lsp = TNQ_LSP_CB_S;

// An LSP begins in a batch message only if one segment of each side fits too, so an ordinary one is never split.
constexpr size_t kRoomForSegments = 2 * sizeof(TlvHeader) + sizeof(tnqhai::InSeg) + sizeof(tnqhai::OutSeg);

void TNQ_EncHaiUpdL1LspInfo(const Lsp& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.Add(TNQ_HaiLspHeadOf(lsp));
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode TNQI Real Backup lspinfo: LspXcIndex=%u,LspType=%u,LsrRole=%u,BfdState=%u",
              lsp.LspXcIndex, lsp.LspType, Raw(lsp.LsrRole), Raw(lsp.GfdLspState));
}

void TNQ_EncodeTnqHaiInSegInfTlv(const TNQ_IN_SEGMENT_CB_S& inSeg, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<tnqhai::InSeg>(TLV_TNQHAI_INSEG_INFO) = {
        .InSegIndex = inSeg.InSegIndex,
        .InIfIndex = inSeg.key.InIfIndex,
        .extInLabel = TNQ_GetExtLabel(inSeg.key.InLabel, inSeg.InLabelVer),
        .PrevHopAddr = inSeg.key.PrevHopAddr,
        .ActiveFlag = inSeg.ActiveFlag,
        .RvsFlag = inSeg.RvsFlag,
        .FirmDuctEnable = inSeg.FirmDuctEnable,
    };
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Slave enc rb inseg info:[uiInIfIndex:%u,uiInLabel:%u,ucInLabelVer:%u,stPrevHopAddr:0x%x,uiInSegIndex:%u,"
              "usLspType:%u, ucFirmDuctEnable:%u]",
              inSeg.key.InIfIndex, inSeg.key.InLabel, inSeg.InLabelVer, inSeg.key.PrevHopAddr, inSeg.InSegIndex,
              inSeg.lsp->LspType, inSeg.FirmDuctEnable);
}

void TNQ_EncodeTnqHaiOutSegInfTlv(const TNQ_OUT_SEGMENT_CB_S& outSeg, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<tnqhai::OutSeg>(TLV_TNQHAI_OUTSEG_INFO) = {
        .OutSegIndex = outSeg.OutSegIndex,
        .OutIfIndex = outSeg.key.OutIfIndex,
        .NextHopAddr = outSeg.key.NextHopAddr,
        .OutLabel = outSeg.key.OutLabel,
        .Mtu = outSeg.Mtu,
        .RvsFlag = outSeg.RvsFlag,
        .BwState = outSeg.BwState,
        .FRROutSegIndex = TNQ_INVALID_INDEX,
        .Ttl = outSeg.Ttl,
        .FirmDuctEnable = outSeg.FirmDuctEnable,
        .DetourFlag = outSeg.DetourFlag,
        .softPreemptFlag = outSeg.softPreemptFlag,
        .CfgOutSegId = outSeg.CfgOutSegId,
    };
    if (!outSeg.frr) return;

    const TNQ_FRR_OUT_SEG_S& frr = *outSeg.frr;
    value.FrrSwitched = frr.FrrSwitched;
    value.ByPassTnnlFtId = frr.ByPassTnnlFtId;
    value.FRROutSegIndex = frr.FRROutSegIndex;
    value.MpLabel = frr.MpLabel;
    value.IsNeedDelayDownLoad = frr.IsNeedDelayDownLoad;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode out-segment frr info for ha [FrrSwitched=%u, ByPassTnnlFtId=%u, MpLabel=%u, FrrOutSegIndex=%u, "
              "IsNeedDelayDownLoad=%u.",
              frr.FrrSwitched, frr.ByPassTnnlFtId, frr.MpLabel, frr.FRROutSegIndex, frr.IsNeedDelayDownLoad);
}

// A leaf that is gone has no up time.
void TNQ_EncodeTnqHaiLeafInfTlv(const Lsp& lsp, const TNQ_LEAF_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& value = out.AddTlv<tnqhai::Leaf>(TLV_TNQHAI_LEAF_INFO) = {.LsrRole = Raw(key.role), .address = key.address};
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode TNQI Real Backup leaf: LsrRole=%u,LeafAddress=%u", Raw(key.role),
              key.address);
    if (const TNQ_LEAF_CB_S* leaf = lsp.leaves.Find(key)) {
        value.upTime = leaf->LeafUpTime;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "LeafUpTime=%d", leaf->LeafUpTime);
    }
}

void TNQ_EncodeBwExendInfoTlv(const TNQ_LSP_BW_INFO_S& bw, TlvWriter& out) {
    out.AddTlv(TLV_TNQHAI_BW_EXT_INFO, tnqhai::BwExt{bw.uiPir, bw.uiCbs, bw.uiPbs});
}

void TNQ_EncodeTnqHaiBwInfTlv(const TNQ_LSP_BW_INFO_S& bw, TlvWriter& out) {
    const auto tlv = out.Open(TLV_TNQHAI_BW_INFO);
    out.Add(tnqhai::BwHead{
        .LspSetupPriority = bw.ucLspSetupPriority,
        .LspHoldingPriority = bw.ucLspHoldingPriority,
        .ResvStyle = Raw(bw.ucResvStyle),
        .ExcludeAny = bw.uiExcludeAny,
        .IncludeAny = bw.uiIncludeAny,
        .IncludeAll = bw.uiIncludeAll,
    });
    TNQ_EncodeBwExendInfoTlv(bw, out);
    if (bw.ucBwBitmap == 0) return;

    const auto values = out.Open(TLV_TNQHAI_BW_VALUE);
    out.Add(tnqhai::PaddedByte{bw.ucBwBitmap});
    for (size_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        if (bw.HasClassType(classType)) out.Add<be32>(bw.auiBwStart[classType]);
    }
}

// Away from the ingress the FtId of a P2MP tunnel is its session's, which has no backup of its own.
void TNQ_EncodeSessionDataTlv(const Lsp& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::P2mp || lsp.LsrRole == NodeRole::Ingress) return;
    const TNQ_SESSION_CB_S* session = TNQ_GetSessionCbByLspKey(lsp.key, ctx);
    if (session && session->egressFtId != TNQ_INVALID_INDEX) {
        out.AddTlv<be32>(TLV_TNQHAI_SESSION_DATA, session->egressFtId);
    }
}

void EncodeGmplsInfo(const Lsp& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::Gmpls || !lsp.GmplsLspInfo) return;
    TNQ_EncodeTlvGmplsLspSrlgInfo(lsp, out, ctx);
    TNQ_EncodeTlvGmplsLspDataLinkInfo(lsp, out, ctx);
    TNQ_EncodeTlvGmplsLspLabelRequestInfo(lsp, out, ctx);
}

bool ExpectStack(const void* stack, const Lsp& lsp) {
    if (!stack) TNQ_REPORT_FAULT("TNQ-Assert(%s).", LspKeyText(lsp.key).c_str());
    return stack != nullptr;
}

bool HasLabelStack(const Lsp& lsp) { return lsp.Is(TNQ_LSP_TYPE_SRTE) && ExpectStack(lsp.SrteLabeStack, lsp); }
bool HasSidStack(const Lsp& lsp) { return lsp.LspType == TNQ_LSP_TYPE_SRH && ExpectStack(lsp.Ipv6SIDLsp, lsp); }

void EncodeChange(const LspChange& change, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const Lsp& lsp = change.lsp;
    const auto tlv = out.Open(TLV_TNQHAI_LSP_INFO);
    TNQ_EncHaiUpdL1LspInfo(lsp, out, ctx);
    TNQ_EncodeTlvLspKey(lsp.key, out, ctx);
    if (change.inSeg) TNQ_EncodeTnqHaiInSegInfTlv(*change.inSeg, out, ctx);
    if (change.outSeg) TNQ_EncodeTnqHaiOutSegInfTlv(*change.outSeg, out, ctx);
    if (change.leaf) TNQ_EncodeTnqHaiLeafInfTlv(lsp, *change.leaf, out, ctx);
    TNQ_EncodeTnqHaiBwInfTlv(lsp.bandwidth, out);
    if (change.router && change.router->LsrId != 0) TNQ_EncodeHaiLspCrcRateInfoTlvForRB(*change.router, out, ctx);
    if (lsp.RingInfo) TNQ_EncodeTnqHaiRingProtectionInfoTlv(lsp, out, ctx);
    TNQ_EncHaiUpdExtendLspInfo(lsp, out, ctx);
    TNQ_EncodeSessionDataTlv(lsp, out, ctx);
    EncodeGmplsInfo(lsp, out, ctx);
    if (HasLabelStack(lsp)) TNQ_EncodeHaiSrTeLabelStackTlv(lsp, out, ctx);
    if (HasSidStack(lsp)) TNQ_EncodeHaiSrhSidStackTlv(lsp, out, ctx);
}

// ---- In a batch ----

void EncodeOwnState(const Lsp& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncHaiUpdL1LspInfo(lsp, out, ctx);
    TNQ_EncodeTlvLspKey(lsp.key, out, ctx);
    TNQ_EncHaiUpdExtendLspInfo(lsp, out, ctx);
    TNQ_EncodeTnqHaiBwInfTlv(lsp.bandwidth, out);
    if (lsp.RingInfo) TNQ_EncodeTnqHaiRingProtectionInfoTlv(lsp, out, ctx);
    if (lsp.key.type == LspKeyType::P2p) TNQ_EncodeTnqHaiSelfPingTlv(lsp, out, ctx);
    if (lsp.CrcRateRecord) TNQ_EncodeHaiLspCrcRateInfoTlvForBB(lsp, out, ctx);
    TNQ_EncodeSessionDataTlv(lsp, out, ctx);
    EncodeGmplsInfo(lsp, out, ctx);
}

void EncodeStacks(const Lsp& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (HasLabelStack(lsp) && lsp.SrteLabeStack->LabelStackIndex != 0) TNQ_EncodeHaiSrTeLabelStackTlv(lsp, out, ctx);
    if (HasSidStack(lsp)) TNQ_EncodeHaiSrhSidStackTlv(lsp, out, ctx);
}

// Says whether the last of them went out.
bool EncodeSegmentsAndLeaves(const Lsp& lsp, LspResumePoint& resume, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    using enum LspResumePoint::Phase;
    const auto addInSeg = [&](const TNQ_IN_SEGMENT_CB_S& inSeg) {
        return inSeg.LabelState != TNQ_INSEG_STATUS_READY || TNQ_IsMarkedCopyLeft(inSeg, ctx) ||
               TNQ_AddIfItFits(out, [&] { TNQ_EncodeTnqHaiInSegInfTlv(inSeg, out, ctx); });
    };
    const auto addOutSeg = [&](const TNQ_OUT_SEGMENT_CB_S& outSeg) {
        return outSeg.SegmentState != TNQ_OUT_SEG_STATUS_UP ||
               TNQ_AddIfItFits(out, [&] { TNQ_EncodeTnqHaiOutSegInfTlv(outSeg, out, ctx); });
    };
    const auto addLeaf = [&](const TNQ_LEAF_CB_S& leaf) {
        return TNQ_AddIfItFits(out, [&] { TNQ_EncodeTnqHaiLeafInfTlv(lsp, leaf.key, out, ctx); });
    };

    if (resume.phase == InSegments && TNQ_WalkWhile(lsp.inSegs, resume.inSeg, addInSeg)) resume.phase = OutSegments;
    if (resume.phase == OutSegments && TNQ_WalkWhile(lsp.outSegs, resume.outSeg, addOutSeg)) resume.phase = Leaves;
    return resume.phase == Leaves && TNQ_WalkWhile(lsp.leaves, resume.leaf, addLeaf);
}

}  // namespace

void TNQ_EncHaiUpdExtendLspInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint8_t initDown = lsp.initDownFlag & kBackedUpInitDownBits;
    out.AddTlv<tnqhai::LspExt>(TLV_TNQHAI_EXTEND_LSP_INFO) = {
        .BackupLabelLspXcIndex = lsp.BackupLabelLspXcIndex,
        .AttributeFlag = lsp.AtrributeFlags,
        .FinalEntropyLabelCap = lsp.FinalEntropyLabelCap,
        .bypassFlag = lsp.StaticBypassFlag,
        .initDownParam = initDown,
        .TnlBwCt0 = lsp.TnlBwCt0,
    };
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode TNQI Real Backup extend lspinfo: LspXcIndex=%u,LspType=%u,LsrRole=%u,BfdState=%u"
              "BackupLabelLspXcIndex=%uAttributeFlag = %u, FinalEntropyLabelCap=%u, bypassFalg=%u, initDownParam=%u",
              lsp.LspXcIndex, lsp.LspType, Raw(lsp.LsrRole), Raw(lsp.GfdLspState), lsp.BackupLabelLspXcIndex,
              lsp.AtrributeFlags, lsp.FinalEntropyLabelCap, lsp.StaticBypassFlag, initDown);
}

void TNQ_EncodeHaiLspInfoTlvForRB(const LspChange& change, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(change.outSeg || change.inSeg || change.leaf || change.router)) return;
    EncodeChange(change, out, ctx);
    if (change.inSeg) change.inSeg->BackupVerNum = ctx.ha.backupVersion;
    if (change.outSeg) change.outSeg->BackupVerNum = ctx.ha.backupVersion;
}

size_t TNQ_CalcHaiLspInfoTlvSizeForRB(const LspChange& change, TNQ_LOCAL_S& ctx) {
    TlvWriter counter({});
    EncodeChange(change, counter, ctx);
    return counter.Length();
}

bool TNQ_EncodeHaiLspInfoTlvForBB(const TNQ_LSP_CB_S& lsp, LspResumePoint& resume, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const size_t start = out.Length();
    bool complete = false;
    bool worthSending = false;
    {
        const auto tlv = out.Open(TLV_TNQHAI_LSP_INFO);
        EncodeOwnState(lsp, out, ctx);
        const size_t ownStateEnd = out.Length();
        EncodeStacks(lsp, out, ctx);
        if (out.Room() >= kRoomForSegments) {
            complete = EncodeSegmentsAndLeaves(lsp, resume, out, ctx);
            worthSending = out.Length() > ownStateEnd;
        }
    }
    if (!worthSending) out.Rewind(start);
    if (complete) resume = {};
    return complete;
}

void TNQ_EncodeHaiDelLspTlvForRB(const TNQ_LEAF_KEY_S& leaf, const TNQ_LSP_CB_S& lsp, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_DEL_LEAF_INFO);
    TNQ_EncodeTlvLspKey(lsp.key, out, ctx);
    TNQ_EncodeTnqHaiLeafInfTlv(lsp, leaf, out, ctx);
}

void TNQ_EncodeHaiDelLspTlvForRB(const TNQ_LEAF_KEY_S& leaf, const TNQ_LSP_KEY_S& key, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_DEL_LEAF_INFO);
    TNQ_EncodeTlvLspKey(key, out, ctx);
    out.AddTlv<tnqhai::Leaf>(TLV_TNQHAI_LEAF_INFO) = {.LsrRole = Raw(leaf.role), .address = leaf.address};
}

void TNQ_EncodeTnqHaiUniSLspInfTlv(const TNQ_SLSPM_BISTATICLSP_S& slsp, SlspDirection direction, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    const bool forward = direction == SlspDirection::Forward;
    const TNQ_SLSPM_UNISTATICLSP_S& side = forward ? slsp.forward : slsp.backward;
    const auto direct = static_cast<uint8_t>(forward ? SlspDirection::Forward : SlspDirection::Backward);
    out.AddTlv(TLV_TNQHAI_UNI_SLSP_INFO, tnqhai::UniSlsp{{direct}, side.OutIfIndex, side.NextHopIpAddr, side.Mtu});
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode uni-static lsp to ha [Direct=%u, OutIfIndex=%u, NextHopIpAddr=0x%x, Mtu=%u].", direct,
              side.OutIfIndex, side.NextHopIpAddr, side.Mtu);
}
