// The bodies of the P2MP table's objects: the tunnel, the ILM of each in-segment and the NHLFE of each
// branch. The engine builds one replication tree per PMO id. At the ingress that is the P2MP tunnel's own
// FtId; everywhere else it is the FtId that the LSP's session was given, so a transit or bud node needs no
// tunnel to forward.
//
// The NHLFE says transit for an egress or a bud: a branch that leaves this node always goes on.
#include "fes/encode.h"
#include "fes/feature_encode.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"

namespace {

// The tunnel types of a P2MP object: its xcType, and the NHLFE's tunnel type.
uint8_t P2mpXcType(uint16_t lspType) { return lspType & TNQ_LSP_TYPE_P2MP ? fesi::kXcP2mp : 0; }

// The ILMs and the NHLFEs both put this bit into their ucRsvpFlag, so a change of its value
// touches both objects.
uint8_t BidirectionalBit(uint16_t lspType) {
    return FlagIf(lspType & TNQ_LSP_TYPE_BIDIRECTIONAL, fesi::kP2mpIlmBidirectional);
}

// The role is converted first, so the tests compare the engine's own values. An ingress stays an
// ingress. AddIlm does not use this: an ILM keeps its egress or bud role.
fesi::Role BranchRole(NodeRole role) {
    const fesi::Role converted = TNQ_ConvertLsrRoleForFes(role);
    return converted == fesi::kEgress || converted == fesi::kBud ? fesi::kTransit : converted;
}

// Left as kNone when the tree cannot be named.
be32 PmoIdOf(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The default has to be set before the calls, because TNQ_EncodePmoIdForIngress leaves its
    // argument untouched when it finds no tunnel.
    be32 pmoId = fesi::kNone;
    if (lsp.LsrRole == NodeRole::Ingress) {
        TNQ_EncodePmoIdForIngress(pmoId, lsp.key, ctx);
    } else {
        TNQ_EncodePmoIdByXcindex(pmoId, lsp.LspXcIndex, ctx);
    }
    return pmoId;
}

// Fills what a queued ILM and a resynchronised one have in common. The label, its version, the
// flags and the first PMO id are left to the caller, through the reference returned.
fesi::P2mpIlm& AddIlm(uint16_t oper, uint32_t xcIndex, uint16_t lspType, NodeRole role, TlvWriter& out) {
    auto& fields = out.AddTlv<fesi::P2mpIlm>(oper);
    fields.lspXcIndex = xcIndex;
    fields.xcType = P2mpXcType(lspType);
    fields.role = TNQ_ConvertLsrRoleForFes(role);
    // Taken from the converted role, so the flag and the role cannot disagree: a bud gives 1, a
    // transit or an egress 0.
    fields.budFlag = fields.role == fesi::kBud ? 1 : 0;
    // The callers set slot 0 at most, so the other slots go out as kNone.
    fields.pmoIds.fill(fesi::kNone);
    return fields;
}

// Shared by a branch and its FRR entry, which therefore carry the same cross-connect index, type
// and role.
fesi::P2mpNhlfe& AddNhlfe(const TNQ_LSP_CB_S& lsp, uint16_t oper, TlvWriter& out) {
    auto& fields = out.AddTlv<fesi::P2mpNhlfe>(oper);
    fields.lspXcIndex = lsp.LspXcIndex;
    fields.xcType = P2mpXcType(lsp.LspType);
    fields.role = BranchRole(lsp.LsrRole);
    fields.unusedIndex = fesi::kNone;
    return fields;
}

}  // namespace

// A branch claims bandwidth as a point-to-point out-segment does.
void TNQ_EncodeTlvFesiUpdP2mpNhlfeL2Bw(fesi::ClassBandwidths& bandwidth, const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    // The FRR encoder calls this with the bypass tunnel's out-segment in place of the branch's
    // own.
    TNQ_EncodeTlvFesiUpdP2pNhlfeL2Bw(bandwidth, outSeg);
}

void TNQ_EncodeTlvFesiUpdP2mpTnnlL2(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::P2mpTunnel>(oper);
    fields.tunnelId = tunnel.FTunnelId;
    fields.tunnelType = tunnel.TunnelKey.type == TunnelKeyType::P2mp ? fesi::kTunnelP2mp : fesi::kTunnelNone;
    fields.teFlag = TNQ_ConvertTeFlag(tunnel, ctx);
    fields.lspXcIndex = tunnel.PriLspXcIndex;
    fields.backLspXcIndex = tunnel.SecLspXcIndex;
    // The primary is tested first and wins if both indexes are equal. With primary 5 and backup 9,
    // a working index of 9 gives kWorkBackup and one of 5 gives kWorkPrimary. Any other index
    // leaves the flag as AddTlv made it.
    if (tunnel.WorkingLspXcIndex == tunnel.PriLspXcIndex) {
        fields.ucWorkLspFlag = fesi::kWorkPrimary;
    } else if (tunnel.WorkingLspXcIndex == tunnel.SecLspXcIndex) {
        fields.ucWorkLspFlag = fesi::kWorkBackup;
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "FES ucWorkLspFlag=%d", fields.ucWorkLspFlag);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ pack updata p2mp-tunnel to fes.[tunnelID=0x%x, tunnelType=0x%x, LspXcIndex=0x%x, "
              "BackLspXcIndex=0x%x]",
              tunnel.FTunnelId, fields.tunnelType, tunnel.PriLspXcIndex, tunnel.SecLspXcIndex);
}

void TNQ_EncodeTlvFesiUpdP2mpIlmL2(const FesiIlmEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Apart from the PMO id, all values come from the queued entry; the LSP itself is not
    // consulted for them here.
    auto& fields = AddIlm(oper, entry.LspXcIndex, entry.LspType, entry.LsrRole, out);
    fields.inLabel = entry.InLabel;
    fields.ucInLabelVer = entry.InLabelVer;
    // The second bit marks the exception: it is set for an inactive entry and clear for an active
    // one.
    fields.ucRsvpFlag = BidirectionalBit(entry.LspType) | FlagIf(!entry.ActiveFlag, fesi::kP2mpIlmInactive);
    TNQ_EncodePmoIdByXcindex(fields.pmoIds[0], entry.LspXcIndex, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata p2mp-ilm to fes.[LspXcIndex=0x%x, xcType=0x%x, InLabel=0x%x, pmoid=0x%x, "
              "ucRsvpFlag = %u, ucInLabelVer = %u]",
              entry.LspXcIndex, fields.xcType, entry.InLabel, Raw(fields.pmoIds[0]), fields.ucRsvpFlag,
              entry.InLabelVer);
}

void TNQ_EncodeTlvFesiDelP2mpIlmL2(const FesiIlmEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // A delete carries the key fields only, with no PMO id and no flags. Type and role must go
    // through the same conversions as in the update, or the key would differ from that of the ILM
    // it is meant to remove.
    auto& fields = out.AddTlv<fesi::IlmKey>(FESI_OPER_DELETE);
    fields.lspXcIndex = entry.LspXcIndex;
    fields.xcType = P2mpXcType(entry.LspType);
    fields.role = TNQ_ConvertLsrRoleForFes(entry.LsrRole);
    fields.inLabel = entry.InLabel;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete p2mp-ilm to fes.[LspXcIndex=0x%x, xcType=0x%x, InLabel=0x%x]",
              entry.LspXcIndex, fields.xcType, entry.InLabel);
}

// A resynchronised in-segment without its LSP still goes out, with its label alone.
void TNQ_EncTlvFesiSmoothP2mpIlmL(const TNQ_IN_SEGMENT_CB_S& inSeg, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The handle is not used again, but its name keeps it alive until the function returns, so
    // either ILM below is added while this outer TLV is open.
    auto tlv = out.Open(TLV_FESI_P2MP_ILM);
    if (!inSeg.lsp) {
        auto& fields = out.AddTlv<fesi::P2mpIlm>(FESI_OPER_UPDATE);
        fields.inLabel = inSeg.key.InLabel;
        fields.ucInLabelVer = inSeg.InLabelVer;
        TNQ_ERROR(ctx, "The lsp is null when enc insegment tlv.");
        return;
    }
    const TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    // AddIlm expects a word of LSP type bits. This one is built from the key's type and can hold
    // only the P2MP bit, which is why the bidirectional bit is read from lsp.LspType further down.
    const uint16_t xcType = lsp.key.type == LspKeyType::P2mp ? TNQ_LSP_TYPE_P2MP : 0;
    auto& fields = AddIlm(FESI_OPER_UPDATE, lsp.LspXcIndex, xcType, lsp.LsrRole, out);
    fields.inLabel = inSeg.key.InLabel;
    fields.ucInLabelVer = inSeg.InLabelVer;
    fields.ucRsvpFlag = BidirectionalBit(lsp.LspType) | FlagIf(!inSeg.ActiveFlag, fesi::kP2mpIlmInactive);
    // With the LSP at hand its role can be asked, so an ingress gets its tunnel's FtId. The queued
    // update above goes by the cross-connect index for each role.
    fields.pmoIds[0] = PmoIdOf(lsp, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack bb update p2mp-ilm to fes.[LspXcIndex=0x%x, xcType=0x%x, InLabel=0x%x, pmoid1=0x%x, "
              "InLabelVer=0x%x]",
              lsp.LspXcIndex, fields.xcType, inSeg.key.InLabel, Raw(fields.pmoIds[0]), inSeg.InLabelVer);
}

void TNQ_EncodeTlvFesiUpdP2mpNhlfeL2(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    // Checked before AddNhlfe, so that an out-segment without an LSP adds no TLV at all.
    if (!TNQ_EXPECT(outSeg.lsp)) return;
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    auto& fields = AddNhlfe(lsp, oper, out);
    fields.uiNextHop = outSeg.key.NextHopAddr;
    fields.outIfIndex = outSeg.key.OutIfIndex;
    fields.mtu = static_cast<uint16_t>(outSeg.Mtu);
    fields.outLabel = outSeg.key.OutLabel;
    fields.nhlfeId = outSeg.OutSegIndex;
    TNQ_EncodeTlvFesiUpdP2mpNhlfeL2Bw(fields.bandwidth, outSeg);
    fields.tunnelType = P2mpXcType(lsp.LspType);
    // This links the branch to its FRR entry, which is encoded separately and points back through
    // mainNhlfeId. If the branch is 0x10 and its FRR index 0x20, the branch goes out with nhlfeId
    // 0x10 and frrNhlfeId 0x20, the FRR entry with nhlfeId 0x20.
    if (outSeg.frr) fields.frrNhlfeId = outSeg.frr->FRROutSegIndex;
    fields.ucRsvpFlag = BidirectionalBit(lsp.LspType);
    fields.pmoId = PmoIdOf(lsp, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata p2mp-nhlfe to fes.[NhlfeID=0x%x, LspXcIndex=0x%x, XcType=0x%x, uiNextHop=0x%x, "
              "OutLabel=0x%x, RsvpFlag=0x%x, PmoId=0x%x, xcRole=0x%x]",
              outSeg.OutSegIndex, lsp.LspXcIndex, fields.xcType, outSeg.key.NextHopAddr, outSeg.key.OutLabel,
              fields.ucRsvpFlag, Raw(fields.pmoId), fields.role);
}

// Unlike a point-to-point one, a P2MP FRR entry is never held back: the engine switches the whole branch.
void TNQ_EncodeTlvFesiUpdFrrP2mpNhlfeL2(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(outSeg.lsp && outSeg.frr)) return;
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    const TNQ_FRR_OUT_SEG_S& frr = *outSeg.frr;
    auto& fields = AddNhlfe(lsp, oper, out);
    // Differs from a branch, whose tunnel type repeats its xcType.
    fields.tunnelType = fesi::kP2mpFrrTunnelType;
    fields.uiNextHop = outSeg.key.NextHopAddr;
    fields.outIfIndex = outSeg.key.OutIfIndex;
    fields.mtu = static_cast<uint16_t>(outSeg.Mtu);
    // Next hop, interface and MTU are those of the protected branch; the label is the one to use
    // over the bypass.
    fields.outLabel = frr.MpLabel;
    fields.nhlfeId = frr.FRROutSegIndex;
    fields.mainNhlfeId = frr.MainOutSegIndex;
    fields.bypassTunnelId = frr.ByPassTnnlFtId;
    fields.pmoId = PmoIdOf(lsp, ctx);
    fields.ucRsvpFlag = fesi::kNhlfeBackup | BidirectionalBit(lsp.LspType);
    if (frr.FrrSwitched) {
        // Added to the backup bit and does not replace it: an entry in use still says that it is a
        // backup.
        fields.ucRsvpFlag |= fesi::kNhlfeInUse;
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "FRR in use , [ucRsvpFlag = 0x%x],[uiMainOutSegIndex =0x%x],[uiOutSegIndex = 0x%x]",
                  fields.ucRsvpFlag, frr.MainOutSegIndex, frr.FRROutSegIndex);
    }

    // The bypass is needed for its bandwidth alone and is looked up last. If it is missing, the
    // entry stays in the message with the fields set above, and the error is kept.
    const TNQ_OUT_SEGMENT_CB_S* bypass = TNQ_GetBypassTnlOutSegCbByFtid(frr.ByPassTnnlFtId, ctx);
    if (!bypass) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the segment cb, [uiByPassTnnlFtId = 0x%x]",
                       frr.ByPassTnnlFtId);
        return;
    }
    TNQ_EncodeTlvFesiUpdP2mpNhlfeL2Bw(fields.bandwidth, *bypass);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata p2mp-frr-nhlfe to fes.[NhlfeID=0x%x, LspXcIndex=0x%x, XcType=0x%x, uiNextHop=0x%x, "
              "OutLabel=0x%x, RsvpFlag=0x%x ]",
              frr.FRROutSegIndex, lsp.LspXcIndex, fields.xcType, outSeg.key.NextHopAddr, frr.MpLabel,
              fields.ucRsvpFlag);
}

void TNQ_EncodeTlvFesiDelP2mpNhlfeL2(uint32_t xcIndex, uint32_t nhlfeId, uint16_t lspType, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    const uint8_t type = P2mpXcType(lspType);
    // The key takes the NHLFE id first, while the parameters begin with the cross-connect index.
    // Both are uint32_t, so the compiler would not notice an exchange.
    out.AddTlv<fesi::NhlfeKey>(FESI_OPER_DELETE, {nhlfeId, xcIndex, type});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete p2mp-nhlfe to fes.[NhlfeID=0x%x, LspXcIndex=0x%x, XcType=0x%x]",
              nhlfeId, xcIndex, type);
}

// Writes pmoId only if the tunnel is found. A caller must give it a default beforehand, as PmoIdOf
// and AddIlm do.
void TNQ_EncodePmoIdForIngress(be32& pmoId, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The ingress tunnel is searched by key, always as type P2mp. The egress field of the LSP key
    // serves as the P2MP id, as the log below shows.
    const TNQ_TUNNEL_KEY_S tunnelKey =
        MakeTunnelKey(TunnelKeyType::P2mp, key.ipv4.egress, key.tunnelId, key.ipv4.extTunnelId);
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(tunnelKey, ctx)) {
        pmoId = tunnel->FTunnelId;
        return;
    }
    TNQ_ERROR(ctx, "Can not find ingress tunnel for pmoid[tunnelid=0x%x, extId=0x%x, p2mpid=0x%x]", key.tunnelId,
              key.ipv4.extTunnelId, key.ipv4.egress);
}
