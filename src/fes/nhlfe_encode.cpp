// The out side of an LSP as the forwarding engines see it. An out-segment is one NHLFE entry, and a
// protected one has a second entry that leads into the bypass tunnel. The two go out together, but a
// delete may take either alone: unbinding the bypass leaves the main entry in place.
#include "display/black_box.h"
#include "fes/encode.h"
#include "fes/feature_encode.h"
#include "frame/peer_timers.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/interface.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"

namespace {

// What the main entry and the FRR entry have in common.
fesi::Nhlfe& AddNhlfe(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out) {
    // The segment must belong to an LSP; the pointer is followed without a check here and
    // throughout this file.
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    auto& fields = out.AddTlv<fesi::Nhlfe>(oper);
    fields.lspXcIndex = lsp.LspXcIndex;
    fields.xcType = TNQ_FesiXcType(lsp.LspType);
    fields.role = TNQ_ConvertLsrRoleForFes(lsp.LsrRole);
    // Sets the flags by plain assignment, while the callers add theirs with |=. This function
    // therefore has to run before any other flag is set, or it would wipe it.
    fields.ucRsvpFlag = FlagIf(lsp.Is(TNQ_LSP_TYPE_BIDIRECTIONAL), fesi::kNhlfeBidirectional);
    fields.tunnelType = fesi::kTunnelTe;
    fields.outIfIndex = outSeg.key.OutIfIndex;
    fields.uiNextHop = outSeg.key.NextHopAddr;
    fields.mtu = static_cast<uint16_t>(outSeg.Mtu);
    fields.unusedIndex = fesi::kNone;
    return fields;
}

// One input bit may set two output bits, and the results are joined: protected and in use give
// kNhlfeDetour with kNhlfeInUse, while a detour in use gives kNhlfeBackup as well.
uint8_t DetourFlags(uint8_t detourFlag) {
    return FlagIf(detourFlag & TNQ_DETOUR_FLAG_PROTECTED, fesi::kNhlfeDetour) |
           FlagIf(detourFlag & TNQ_DETOUR_FLAG_DETOUR, fesi::kNhlfeDetour | fesi::kNhlfeBackup) |
           FlagIf(detourFlag & TNQ_DETOUR_FLAG_IN_USE, fesi::kNhlfeInUse);
}

bool IsBiStaticBypass(const StaticLspId& id, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_BISTATICLSP_S* configured = TNQ_SLSPM_GetBiSlspCb(id.LspNameId, ctx);
    // Without a configuration the bypass bit just stays clear; the entry is still sent.
    if (!configured) {
        TNQ_INFO(ctx, "[FES]<INFO>[NHLFE]Update bidirectional lsp bypass flag, get bislsp null.");
        return false;
    }
    // Each direction is configured by itself, so one half of the LSP may be a bypass and the other
    // not. A direction that is neither leaves the flag at 0.
    uint8_t bypassFlag = 0;
    if (id.direction == SlspDirection::Forward) bypassFlag = configured->forward.bypassFlag;
    if (id.direction == SlspDirection::Backward) bypassFlag = configured->backward.bypassFlag;
    TNQ_INFO(ctx, "[FES]<INFO>[NHLFE]Update bidirectional lsp bypass flag, direction = %u, bypassFlag = %u.",
             Raw(id.direction), bypassFlag);
    return bypassFlag == 1;
}

bool IsStaticCrBypass(uint32_t nameId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_STATIC_CRLSP_S* configured = TNQ_SLSPM_GetCrSlspCb(nameId, ctx);
    if (!configured) {
        TNQ_INFO(ctx, "[FES]<INFO>[NHLFE]Update static lsp bypass flag, get lsp null.");
        return false;
    }
    TNQ_INFO(ctx, "[FES]<INFO>[NHLFE]Update static lsp bypass flag, bypassFlag = %u.", configured->bypassFlag);
    return configured->bypassFlag == 1;
}

// For a static LSP.
uint8_t TNQ_EncodeTlvFesiUpdNhlfeBypassFlag(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // Only a bidirectional LSP needs its direction for the lookup, so it passes the whole id; the
    // others are found by name alone.
    const bool bypass =
        key.type == LspKeyType::BiStatic ? IsBiStaticBypass(key.slsp, ctx) : IsStaticCrBypass(key.slsp.LspNameId, ctx);
    return FlagIf(bypass, fesi::kNhlfeBypass);
}

// The tunnel whose interface this is, if any. It is found by its FtId: TEM may move its StId to another tunnel.
const TNQ_TUNNEL_CB_S* TunnelOfInterface(uint32_t ifIndex, const TNQ_LOCAL_S& ctx) {
    // Ends in null at whichever step fails: an invalid index, an unknown interface, or an
    // interface with no outer layer. A caller needs to test only the result.
    const TNQ_IF_CB_S* ifCb = ifIndex == TNQ_INVALID_IFINDEX ? nullptr : TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    return ifCb && ifCb->OutLayerFlag != 0 ? TNQ_GetTunnelCBByFtid(ifCb->OutLayerFtId, ctx) : nullptr;
}

void FillStatic(fesi::Nhlfe& fields, const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    fields.ucRsvpFlag |=
        TNQ_EncodeTlvFesiUpdNhlfeBypassFlag(lsp.key, ctx) | FlagIf(outSeg.FirmDuctEnable == 1, fesi::kNhlfeFirmDuct);
    // Only a bidirectional static LSP can be marked as running over a tunnel; the flags above
    // apply to every static LSP.
    if (lsp.key.type != LspKeyType::BiStatic) return;

    if (const TNQ_TUNNEL_CB_S* outer = TunnelOfInterface(outSeg.key.OutIfIndex, ctx)) {
        fields.ucRsvpFlag |= fesi::kNhlfeOverTunnel;
        fields.tunnelId = outer->FTunnelId;
        // Overwrites the class 0 bandwidth that TNQ_EncodeTlvFesiUpdP2pNhlfeL2Bw has put there, so
        // this must run after it. The other classes keep their values.
        fields.bandwidth[0] = lsp.TnlBwCt0;
    }
}

void FillRing(fesi::Nhlfe& fields, const TNQ_LSP_RING_INFO_S& ring, TNQ_LOCAL_S& ctx) {
    // The LSP may refer to a ring that is not there. The entry then goes out without ring fields,
    // and its backup label stays at the invalid value that the caller has set.
    if (!TNQ_SLSPM_HasRing(ring.EnterRingId, ctx)) {
        TNQ_ERROR(ctx, "Can not find ring info:[RingID=0x%x, RingSkNodeId=0x%x,BackupLabel=0x%x, RingDirtFlag=0x%x]",
                  ring.EnterRingId, ring.EnterSinkNodeId, ring.BackupLabel, ring.EnterRingDirect);
        return;
    }
    fields.uiRingID = ring.EnterRingId;
    fields.ucRingSkNodeId = ring.EnterSinkNodeId;
    fields.ucRingDirtFlag = static_cast<uint8_t>(ring.EnterRingDirect);
    // A label that has not been granted is not to be used for forwarding, so until then the field
    // keeps TNQ_INVALID_LABEL.
    if (ring.BackupLabelState == RingBackupLabelState::Granted) fields.uiBackupLabel = ring.BackupLabel;
    fields.bandwidth[0] = ring.RingBwCt0;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata p2p-nhlfe to fes,ring info:[uiRingID=0x%x, ucRingSkNodeId=0x%x,uiBackupLabel=0x%x, "
              "ucRingDirtFlag=0x%x, uiRingBwCt0=0x%x]",
              ring.EnterRingId, fields.ucRingSkNodeId, Raw(fields.uiBackupLabel), fields.ucRingDirtFlag,
              ring.RingBwCt0);
}

// Only for a signalled LSP that sends a real label.
void TNQ_NhlfeUpdateRecordBlackBox(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = outSeg.lsp->key;
    const TNQ_OUT_SEG_KEY_S& way = outSeg.key;
    // The implicit null label tells the upstream node to pop and is not sent in a packet, so it
    // counts as no label here.
    if (key.type != LspKeyType::P2p || !IsGiven(way.OutLabel) || way.OutLabel == TNQ_IMPLICIT_NULL_LABEL) return;

    const uint32_t xcIndex = outSeg.lsp->LspXcIndex;
    const uint32_t nhlfeId = outSeg.OutSegIndex;
    // Captures by copy, and for the two references that means copies of the key and the
    // out-segment key themselves. The writer therefore does not depend on the segment when it
    // runs.
    const auto write = [=](BlackBoxText& text) {
        text.Append(
            "NHLFE Event: %s, IngressId=0x%x, EgressId=0x%x, TnnlID=%u, LspID=%u, NhlfeID: 0x%x, "
            "XcIndex: 0x%x, OutLabel=%u, OutIfIndex=0x%x.\r\n",
            BlackBoxEventName(BlackBoxEvent::Update), key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId, key.lspId,
            nhlfeId, xcIndex, way.OutLabel, way.OutIfIndex);
    };
    TNQ_RecoredBlackBox({.msgType = BlackBoxMsgType::Fes, .direction = BlackBoxDirection::Notify, .xcIndex = xcIndex},
                        BlackBoxEvent::Update, write, ctx);
}

void TNQ_EncodeTlvFesiUpdNhlfeL2(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    auto& fields = AddNhlfe(outSeg, oper, out);
    fields.nhlfeId = outSeg.OutSegIndex;
    fields.outLabel = outSeg.key.OutLabel;
    fields.ucRsvpFlag |= DetourFlags(outSeg.DetourFlag);
    // The order from here on matters: the bandwidths and the invalid backup label are defaults,
    // which FillStatic and FillRing then replace. If both apply, the ring's class 0 bandwidth is
    // the one that is sent.
    TNQ_EncodeTlvFesiUpdP2pNhlfeL2Bw(fields.bandwidth, outSeg);
    fields.pir = lsp.bandwidth.uiPir;
    fields.cbs = lsp.bandwidth.uiCbs;
    fields.pbs = lsp.bandwidth.uiPbs;
    fields.uiBackupLabel = TNQ_INVALID_LABEL;
    fields.uiEgressAddress = TNQ_FesiEgressAddress(lsp.key);
    fields.ucEntropyLabelCap = lsp.FinalEntropyLabelCap;
    // The TTL is filled in only for a ring cross-connect.
    if (fields.xcType == fesi::kXcRing) fields.ttl = outSeg.Ttl;
    if (lsp.key.IsStatic()) FillStatic(fields, outSeg, ctx);
    if (lsp.RingInfo) FillRing(fields, *lsp.RingInfo, ctx);

    TNQ_NhlfeUpdateRecordBlackBox(outSeg, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata p2p-nhlfe to fes.[NhlfeID=0x%x, LspXcIndex=0x%x, XcType=0x%x, uiNextHop=0x%x, "
              "OutLabel=0x%x, ucRsvpFlag=0x%x][CT0=%u, Pbs=%u, Pir=%u, Cbs=%u, uiEgressAddress=0x%x], "
              "ucEntropyLabelCap=0x%x]",
              outSeg.OutSegIndex, lsp.LspXcIndex, fields.xcType, outSeg.key.NextHopAddr, outSeg.key.OutLabel,
              fields.ucRsvpFlag, Raw(fields.bandwidth[0]), Raw(fields.pbs), Raw(fields.pir), Raw(fields.cbs),
              Raw(fields.uiEgressAddress), fields.ucEntropyLabelCap);
}

void TNQ_EncodeTlvFesiUpdFrrNhlfeL2(TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Must not be null; TNQ_EncodeTlvFesiUpdFrrNhlfeL1 returns before this call if the segment has
    // no FRR part.
    const TNQ_FRR_OUT_SEG_S& frr = *outSeg.frr;
    auto& fields = AddNhlfe(outSeg, oper, out);
    // The entry has an id of its own and names the main entry that it protects. The interface and
    // next hop from AddNhlfe are still the main path's; the way into the bypass is given by the
    // tunnel id and the merge point's label.
    fields.nhlfeId = frr.FRROutSegIndex;
    fields.mainNhlfeId = frr.MainOutSegIndex;
    fields.tunnelId = frr.ByPassTnnlFtId;
    fields.outLabel = frr.MpLabel;
    fields.ucRsvpFlag |= fesi::kNhlfeBackup;

    // A switch that is to be delayed is left out for now; the timer downloads the out-segment again.
    if (frr.IsNeedDelayDownLoad) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "FRR switch flag need delay download to fes.");
        TNQ_CreateFRRDelayDownLoadTimer(outSeg, ctx);
    } else if (frr.FrrSwitched) {
        // Reached only without a pending delay. If the segment has switched but the delay is on,
        // the entry goes out without the in-use bit, and traffic is not yet reported as moved.
        fields.ucRsvpFlag |= fesi::kNhlfeInUse;
    }

    // The bandwidth is that of the bypass tunnel, not of the protected LSP. If the bypass has no
    // out-segment, this is logged, and the entry is sent without bandwidths from here.
    if (const TNQ_OUT_SEGMENT_CB_S* bypass = TNQ_GetBypassTnlOutSegCbByFtid(frr.ByPassTnnlFtId, ctx)) {
        TNQ_EncodeTlvFesiUpdP2pNhlfeL2Bw(fields.bandwidth, *bypass);
    } else {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the segment cb, [uiByPassTnnlFtId = 0x%x]",
                       frr.ByPassTnnlFtId);
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata p2p-frr-nhlfe to fes.[NhlfeID=0x%x, XcIndex=0x%x, XcType=0x%x, uiNextHop=0x%x, "
              "OutLabel=0x%x, RsvpFlag=0x%x ]",
              frr.FRROutSegIndex, outSeg.lsp->LspXcIndex, fields.xcType, outSeg.key.NextHopAddr, frr.MpLabel,
              fields.ucRsvpFlag);
}

void TNQ_EncodeTlvFesiDelNhlfeL2(uint32_t xcIndex, uint32_t nhlfeId, uint16_t lspType, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    const fesi::XcType type = TNQ_FesiXcType(lspType);
    // A delete needs only the key. The type belongs to it, as a P2P and a P2MP segment may have
    // the same indexes for a while.
    out.AddTlv<fesi::NhlfeKey>(FESI_OPER_DELETE, {nhlfeId, xcIndex, type});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete p2p-nhlfe to fes.[NhlfeID=0x%x, LspXcIndex=0x%x, XcType=0x%x]",
              nhlfeId, xcIndex, type);
}

}  // namespace

// A soft-preempted LSP still forwards, but has no claim to any bandwidth until it has reserved again.
void TNQ_EncodeTlvFesiUpdP2pNhlfeL2Bw(fesi::ClassBandwidths& bandwidth, const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    // Both conditions are needed: with the flag at 1 and the state back at reserved, the LSP's own
    // figures are sent again, even if the flag has not been cleared yet.
    if (outSeg.softPreemptFlag == 1 && outSeg.BwState != TNQ_OUT_BW_STATUS_RESERVED) {
        bandwidth.fill(0);
    } else {
        std::ranges::copy(outSeg.lsp->bandwidth.auiBwStart, bandwidth.begin());
    }
}

// The outer TLV names the kind of object, and the inner one, written while the outer is open, has
// the operation as its type. P2P and P2MP differ in both the outer type and the body.
void TNQ_EncodeTlvFesiUpdNhlfeL1(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (outSeg.lsp->Is(TNQ_LSP_TYPE_P2MP)) {
        auto tlv = out.Open(TLV_FESI_P2MP_NHLFE);
        TNQ_EncodeTlvFesiUpdP2mpNhlfeL2(outSeg, oper, out, ctx);
    } else {
        auto tlv = out.Open(TLV_FESI_NHLFE);
        TNQ_EncodeTlvFesiUpdNhlfeL2(outSeg, oper, out, ctx);
    }
}

void TNQ_EncodeTlvFesiUpdFrrNhlfeL1(TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Most callers need not ask whether the segment is protected: without an FRR part nothing is
    // written, not even an empty outer TLV.
    if (!outSeg.frr) return;
    if (outSeg.lsp->Is(TNQ_LSP_TYPE_P2MP)) {
        auto tlv = out.Open(TLV_FESI_P2MP_NHLFE);
        TNQ_EncodeTlvFesiUpdFrrP2mpNhlfeL2(outSeg, oper, out, ctx);
    } else {
        auto tlv = out.Open(TLV_FESI_NHLFE);
        TNQ_EncodeTlvFesiUpdFrrNhlfeL2(outSeg, oper, out, ctx);
    }
}

void TNQ_EncodeTlvFesiDelNhlfeL1(const FesiNhlfeEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Works from the queued entry alone, as the out-segment may be gone by the time its delete is
    // packed. The table id stands in for the LSP type test that the update makes.
    const bool p2mp = entry.usTableId == FESI_TABLE_P2MP;
    const auto addBody = p2mp ? TNQ_EncodeTlvFesiDelP2mpNhlfeL2 : TNQ_EncodeTlvFesiDelNhlfeL2;

    // Opened once, so when both entries are deleted their two inner TLVs lie in the same outer
    // one. An update, in contrast, opens an outer TLV for each.
    auto tlv = out.Open(p2mp ? TLV_FESI_P2MP_NHLFE : TLV_FESI_NHLFE);
    if (entry.DeletesMain()) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encoding del MAIN nhlfe msg.");
        addBody(entry.LspXcIndex, entry.uiNhlfeID, entry.LspType, out, ctx);
    }
    if (entry.DeletesFrr()) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encoding del FRR nhlfe msg.");
        // The FRR entry is deleted under the same LSP index and type as the main one; only the
        // NHLFE id differs.
        addBody(entry.LspXcIndex, entry.frrNhlfeId, entry.LspType, out, ctx);
    }
}

// Adds TLVs without a message header, so that many segments can follow one another in a batch. The
// operation is fixed to update, since a resynchronisation sends what exists.
void TNQ_EncTlvFesiSmoothNhlfe(TNQ_OUT_SEGMENT_CB_S& outSeg, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTlvFesiUpdNhlfeL1(outSeg, FESI_OPER_UPDATE, out, ctx);
    TNQ_EncodeTlvFesiUpdFrrNhlfeL1(outSeg, FESI_OPER_UPDATE, out, ctx);
}

void TNQ_EncodeMsgFesiUpdNhlfe(const TNQ_FESI_PACK_INFO_S& pack, TNQ_OUT_SEGMENT_CB_S& outSeg, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, TNQ_FesiTableOfLsp(outSeg.lsp->LspType), out, ctx);
    // The main entry goes first, because the FRR entry that follows refers to it by id. Both
    // describe the segment as it is now, not as it was when the update was queued.
    TNQ_EncodeTlvFesiUpdNhlfeL1(outSeg, pack.usOper, out, ctx);
    TNQ_EncodeTlvFesiUpdFrrNhlfeL1(outSeg, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelNhlfe(const TNQ_FESI_PACK_INFO_S& pack, const FesiNhlfeEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    // The table comes from the entry, where TNQ_EncodeMsgFesiUpdNhlfe derives it from the LSP, so
    // a delete can be packed without the LSP.
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelNhlfeL1(entry, out, ctx);
}
