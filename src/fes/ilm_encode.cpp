// The in side of an LSP as the forwarding engines see it: the ILM entry of each in-segment, and the XC
// attribute that tells which tunnel a cross-connect belongs to.
//
// A download writes the ILM from its send entry and a resynchronisation from the in-segment. The two are
// the same but for the inactive flag, which a resynchronisation never sets.
#include "display/black_box.h"
#include "fes/encode.h"
#include "fes/feature_encode.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/session.h"

namespace {

// Gives the flags of a static LSP and 0 for others, for which the firm-duct setting is ignored. A
// static LSP with firm duct gets both flags, one without it gets kIlmStatic alone.
uint8_t TNQ_EncIlmRsvpFlag(const TNQ_LSP_CB_S& lsp, bool firmDuct, TNQ_LOCAL_S& ctx) {
    if (!lsp.key.IsStatic()) return 0;
    if (firmDuct) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack updata p2p-ilm firmduct enabel[LspXcIndex%u].", lsp.LspXcIndex);
    } else {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack updata p2p-ilm firmduct disabel[LspXcIndex%u].", lsp.LspXcIndex);
    }
    return fesi::kIlmStatic | FlagIf(firmDuct, fesi::kIlmFirmDuct);
}

// Packets arrive from the ring that the LSP leaves here. Failing that, they come the opposite way round
// the ring that its reverse LSP enters.
void TNQ_EncTlvFesiSmoothIlmLRingInfo(fesi::Ilm& fields, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The fallback is written first and the LSP's own ring second, so that the latter overwrites
    // all three ring fields when both exist. Reversing the two blocks would reverse which one
    // wins.
    const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx);
    // The ring must still be known by its id; an LSP may name one that is not there, and the
    // fields are then left as they were.
    if (const auto* ring = reverse ? reverse->RingInfo : nullptr; ring && TNQ_SLSPM_HasRing(ring->EnterRingId, ctx)) {
        fields.ringId = ring->EnterRingId;
        fields.ringSinkNodeId = ring->EnterSinkNodeId;
        // The reverse LSP enters the ring here, so the traffic of this one comes against it: east
        // becomes west, and a direction other than east becomes east.
        fields.ringDirection =
            ring->EnterRingDirect == TNQ_RING_DIRECTION_EAST ? TNQ_RING_DIRECTION_WEST : TNQ_RING_DIRECTION_EAST;
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "TNQ pack updata p2p-ilm ring to fes.[RingID=0x%x, RingSkNodeId=0x%x,RingDirtFlag=0x%x]",
                  ring->EnterRingId, fields.ringSinkNodeId, fields.ringDirection);
    }

    // An LSP in another role, such as one that starts here, keeps whatever its reverse LSP
    // supplied.
    if (lsp.LsrRole != NodeRole::Transit && lsp.LsrRole != NodeRole::Egress) return;
    if (const auto* ring = lsp.RingInfo; ring && TNQ_SLSPM_HasRing(ring->QuitRingId, ctx)) {
        fields.ringId = ring->QuitRingId;
        // The quit side has a source node where the enter side has a sink node, and it goes into
        // the same field. The direction is used as it is, without being turned round.
        fields.ringSinkNodeId = ring->QuitSrcNodeId;
        fields.ringDirection = static_cast<uint8_t>(ring->QuitRingDirect);
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "TNQ pack updata p2p-ilm quit ring info to fes.[RingID=0x%x, RingSkNodeId=0x%x,RingDirtFlag=0x%x]",
                  ring->QuitRingId, fields.ringSinkNodeId, fields.ringDirection);
    }
}

// Adds the object and fills what the download, the resynchronisation and the backup label have in
// common. The flags are assigned here, so this has to come before the steps that add flags with
// |=.
fesi::Ilm& AddIlm(uint16_t oper, uint32_t xcIndex, uint16_t lspType, NodeRole role, TlvWriter& out) {
    auto& fields = out.AddTlv<fesi::Ilm>(oper);
    fields.lspXcIndex = xcIndex;
    fields.xcType = TNQ_FesiXcType(lspType);
    fields.role = TNQ_ConvertLsrRoleForFes(role);
    fields.flags = FlagIf(lspType & TNQ_LSP_TYPE_BIDIRECTIONAL, fesi::kIlmBidirectional);
    return fields;
}

// Adds what only the LSP knows: the egress address, the static flags and the ring. It keeps the
// flags already set, such as the bidirectional one.
void FillFromLsp(fesi::Ilm& fields, const TNQ_LSP_CB_S& lsp, bool firmDuct, TNQ_LOCAL_S& ctx) {
    fields.uiEgressAddress = TNQ_FesiEgressAddress(lsp.key);
    fields.flags |= TNQ_EncIlmRsvpFlag(lsp, firmDuct, ctx);
    TNQ_EncTlvFesiSmoothIlmLRingInfo(fields, lsp, ctx);
}

// The label, interface and type come from the queued entry, so the ILM can be written even if the
// LSP is gone.
void TNQ_EncodeTlvFesiUpdIlmL2(const FesiIlmEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = AddIlm(oper, entry.LspXcIndex, entry.LspType, entry.LsrRole, out);
    fields.flags |= FlagIf(!entry.ActiveFlag, fesi::kIlmInactive);
    fields.inLabel = entry.InLabel;
    fields.inIfIndex = entry.InIfIndex;
    fields.ucInLabelVer = entry.InLabelVer;
    // An entry marked withoutLsp is not looked up at all, even if its index would find an LSP. In
    // that case, or when none is found, the egress address, static flags and ring stay unfilled.
    if (const TNQ_LSP_CB_S* lsp = entry.withoutLsp ? nullptr : TNQ_GetLspCbByXcIndex(entry.LspXcIndex, ctx)) {
        FillFromLsp(fields, *lsp, entry.FirmDuctEnable, ctx);
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata p2p-ilm to fes.[LspXcIndex=0x%x, xcType=0x%x, InLabel=0x%x, "
              "inIfIndex=0x%x,uiEgressAddress=0x%x, ucInLabelVer=0x%x]",
              entry.LspXcIndex, fields.xcType, entry.InLabel, entry.InIfIndex, Raw(fields.uiEgressAddress),
              entry.InLabelVer);
}

// Writes only the key: index, type, role and label. It comes wholly from the queued entry, and
// neither the in interface nor the LSP is needed.
void TNQ_EncodeTlvFesiDelIlmL2(const FesiIlmEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::IlmKey>(FESI_OPER_DELETE);
    fields.lspXcIndex = entry.LspXcIndex;
    fields.xcType = TNQ_FesiXcType(entry.LspType);
    fields.role = TNQ_ConvertLsrRoleForFes(entry.LsrRole);
    fields.inLabel = entry.InLabel;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete p2p-ilm to fes.[LspXcIndex=0x%x, xcType=0x%x, InLabel=0x%x]",
              entry.LspXcIndex, fields.xcType, entry.InLabel);
}

// Reads the key as an IPv4 one, so it suits LSPs whose key has that form. The same field takes the
// destination address or the P2MP id, as the type says.
void FillFromKey(fesi::XcAttr& fields, fesi::XcType type, const TNQ_LSP_KEY_S& key) {
    fields.ucLspXcType = type;
    fields.tunnelId = key.tunnelId;
    fields.destAddrOrP2mpId = key.Ipv4().egress;
    fields.tunnelExtId = key.Ipv4().extTunnelId;
}

// A static CR-LSP is known by its name; its tunnel is only in the configuration.
void FillFromStaticLsp(fesi::XcAttr& fields, uint32_t nameId, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "xc attr crlspnameid is %u", nameId);
    const TNQ_SLSPM_STATIC_CRLSP_S* configured = TNQ_SLSPM_GetCrSlspCb(nameId, ctx);
    // Without the configuration the type and the tunnel fields are left unfilled, and the
    // attribute carries just its cross-connect index.
    if (!configured) return;

    const TNQ_TUNNEL_KEY_S& key = configured->tunnelKey;
    fields.ucLspXcType = fesi::kXcP2p;
    fields.tunnelId = key.tunnelId;
    // The name id stands where a signalled LSP has its destination address, so name id 7 is sent
    // as 7 in this field, next to the tunnel id and extended id from the configuration.
    fields.destAddrOrP2mpId = nameId;
    fields.tunnelExtId = key.ipv4.extTunnelId;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "fill lsp cb static tunnel info:Egress is %u,SendAddr is %u, TunId is %u", nameId,
              key.ipv4.extTunnelId, key.tunnelId);
}

}  // namespace

// The outer TLV and the inner object are chosen together by the P2MP bit of the LSP type, so the
// two cannot disagree.
void TNQ_EncodeTlvFesiUpdIlmL1(const FesiIlmEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (entry.LspType & TNQ_LSP_TYPE_P2MP) {
        auto tlv = out.Open(TLV_FESI_P2MP_ILM);
        TNQ_EncodeTlvFesiUpdP2mpIlmL2(entry, oper, out, ctx);
    } else {
        auto tlv = out.Open(TLV_FESI_ILM);
        TNQ_EncodeTlvFesiUpdIlmL2(entry, oper, out, ctx);
    }
}

void TNQ_EncodeTlvFesiDelIlmL1(const FesiIlmEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // A delete is told apart by the table id that was queued with it and not by the LSP type, so
    // the queued table has to match the kind of ILM that was downloaded.
    if (entry.usTableId == FESI_TABLE_P2MP) {
        auto tlv = out.Open(TLV_FESI_P2MP_ILM);
        TNQ_EncodeTlvFesiDelP2mpIlmL2(entry, out, ctx);
    } else {
        auto tlv = out.Open(TLV_FESI_ILM);
        TNQ_EncodeTlvFesiDelIlmL2(entry, out, ctx);
    }
}

void TNQ_EncodeMsgFesiUpdIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    // The table follows from the LSP type, as does the choice of TLV one step further down.
    FesiMessage message(pack, TNQ_FesiTableOfLsp(entry.LspType), out, ctx);
    TNQ_EncodeTlvFesiUpdIlmL1(entry, pack.usOper, out, ctx);
    // Recorded for an ILM that begins a message; the TLV function above leaves no record of its
    // own.
    TNQ_NotifyFesIlmRecoredBlackBox(TNQ_FesiBlackBoxEvent(pack.usOper), entry.LspXcIndex, entry.InLabel,
                                    entry.InIfIndex, ctx);
}

void TNQ_EncodeMsgFesiDelIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    // The header takes the same queued table id that selects the TLV, so header and content agree.
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelIlmL1(entry, out, ctx);
}

void TNQ_EncTlvFesiSmoothIlmL(const TNQ_IN_SEGMENT_CB_S& inSeg, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The in-segment must belong to an LSP, as the pointer is followed without a test. The TLV
    // opened below is the point-to-point one whatever the type of the LSP.
    const TNQ_LSP_CB_S& lsp = *inSeg.lsp;
    auto tlv = out.Open(TLV_FESI_ILM);
    auto& fields = AddIlm(FESI_OPER_UPDATE, lsp.LspXcIndex, lsp.LspType, lsp.LsrRole, out);
    fields.inLabel = inSeg.key.InLabel;
    fields.inIfIndex = inSeg.key.InIfIndex;
    fields.ucInLabelVer = inSeg.InLabelVer;
    // The stored setting counts as enabled only when it is exactly 1.
    FillFromLsp(fields, lsp, inSeg.FirmDuctEnable == 1, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack bb update p2p-ilm to fes.[LspXcIndex=0x%x, xcType=0x%x, InLabel=0x%x], InIfIndex=0x%x, "
              "InLabelVer=0x%x",
              lsp.LspXcIndex, fields.xcType, inSeg.key.InLabel, inSeg.key.InIfIndex, inSeg.InLabelVer);
}

// Writes a second ILM for the same LSP, under its own cross-connect index and with the ring's
// backup label. The type is given as plain P2P, so the LSP's own type bits are not carried over,
// and neither are its egress address, static flags or ring.
void TNQ_EncTlvFesiSmoothBackupLabelIlm(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_ILM);
    auto& fields = AddIlm(FESI_OPER_UPDATE, lsp.BackupLabelLspXcIndex, TNQ_LSP_TYPE_P2P, lsp.LsrRole, out);
    // An LSP without ring information gets the invalid label here rather than being skipped, so
    // the caller should pass LSPs that have a backup label.
    fields.inLabel = lsp.RingInfo ? lsp.RingInfo->BackupLabel : TNQ_INVALID_LABEL;
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack bb update backup label p2p-ilm to fes.[LspXcIndex=0x%x, xcType=0x%x, InLabel=0x%x], "
              "InIfIndex=0x%x",
              lsp.BackupLabelLspXcIndex, fields.xcType, Raw(fields.inLabel), Raw(fields.inIfIndex));
}

void TNQ_EncodeTlvFesiUpdXcAttr(const TNQ_LSP_CB_S& lsp, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_XC_ATTR);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "xc attr: lsptype is %u", lsp.LspType);
    // The LSP has to be P2MP or P2P, since the choice below treats whatever is not P2MP as P2P.
    if (!TNQ_EXPECT(lsp.Is(TNQ_LSP_TYPE_P2MP) || lsp.Is(TNQ_LSP_TYPE_P2P))) return;

    auto& fields = out.AddTlv<fesi::XcAttr>(oper);
    fields.uiLspXcIndex = lsp.LspXcIndex;
    // P2MP is tested first, so a static LSP of that type is described by its key; the
    // configuration is consulted for the other static ones.
    if (lsp.Is(TNQ_LSP_TYPE_P2MP)) {
        FillFromKey(fields, fesi::kXcP2mp, lsp.key);
    } else if (lsp.Is(TNQ_LSP_TYPE_STATIC)) {
        FillFromStaticLsp(fields, lsp.key.slsp.LspNameId, ctx);
    } else {
        FillFromKey(fields, fesi::kXcP2p, lsp.key);
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata egress xc to fes.[uiLspXcIndex=0x%x, ucLspXcType=0x%x,TunnelId=0x%x, "
              "DestAddrOrP2mpId=0x%x, TunnelExtId=0x%x]",
              lsp.LspXcIndex, fields.ucLspXcType, Raw(fields.tunnelId), Raw(fields.destAddrOrP2mpId),
              Raw(fields.tunnelExtId));
}

// Shares the download's encoding, so an attribute reads the same whether it was downloaded or
// resynchronised.
void TNQ_EncTlvFesiSmoothXcAttr(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTlvFesiUpdXcAttr(lsp, FESI_OPER_UPDATE, out, ctx);
}

void TNQ_EncodeTlvFesiDelXcAttr(const FesiXcAttrEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_XC_ATTR);
    // Index and type are the whole key. The type was queued with the entry, so the LSP is not
    // looked up.
    out.AddTlv<fesi::XcAttrKey>(FESI_OPER_DELETE, {entry.uiLspXcIndex, entry.ucLspXcType});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete egress xc to fes.[LspXcIndex=0x%x, XcType=0x%x]",
              entry.uiLspXcIndex, entry.ucLspXcType);
}

void TNQ_EncodeMsgFesiUpdXcAttr(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_LSP_CB_S& lsp, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, TNQ_FesiTableOfLsp(lsp.LspType), out, ctx);
    TNQ_EncodeTlvFesiUpdXcAttr(lsp, pack.usOper, out, ctx);
}

// Goes from the cross-connect to its LSP and from the LSP's key to the session, whose egress
// tunnel id is the result. If either is missing, the error is logged and pmoId keeps the value the
// caller gave it, so the caller should set it beforehand.
void TNQ_EncodePmoIdByXcindex(be32& pmoId, uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "Can not find lsp when encode pmoid, xcindex=%u.", xcIndex);
        return;
    }
    const TNQ_SESSION_CB_S* session = TNQ_GetSessionCbByLspKey(lsp->key, ctx);
    if (!session) {
        TNQ_ERROR(ctx, "Can not find sessioncb when encode pmoid, ingress=0x%x, tunnelid=%u",
                  lsp->key.Ipv4().extTunnelId, lsp->key.tunnelId);
        return;
    }
    pmoId = session->egressFtId;
}
