// What TEM is told of OAM: the alarms of a tunnel that starts here, and those of an LSP that ends here.
// An egress knows the far end only by its trail-trace identity, ingress and tunnel id, so its
// notification names a tunnel without an egress and then says which LSP that turned out to be.
#include "client/encode.h"
#include "client/feature_codec.h"
#include "display/display.h"
#include "frame/key_text.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/srtp.h"
#include "store/tunnel.h"

namespace {

// What an egress always gives as its OAM type.
constexpr uint8_t kEgressOamType = 1;

// The caller passes the TLV type because several 1711 records share this one layout and are told
// apart only by their type; EncodeMismatches works it out.
void TNQ_EncodeTlvTnqiNotify1711Mismatch(const Y1711Mismatch& record, uint16_t tlvType, TlvWriter& out,
                                         TNQ_LOCAL_S& ctx) {
    out.AddTlv(tlvType, tnqi::Y1711Mismatch{record.alarmType, record.ttsiType, record.lsrId, record.serviceId});
    TNQ_INFO(ctx, "Encode tnqi 1711 mismatch info: TlvType=%u, AlarmType=%u, TtsiType=%u, LsrId=%u, SrvId=%u", tlvType,
             record.alarmType, record.ttsiType, record.lsrId, record.serviceId);
}

// There is at most one 1731 record, so its type is fixed here. The MEG id is logged with its
// length, so the log does not count on a terminating zero.
void TNQ_EncodeTlvTnqiNotify1731Mismatch(const Y1731Mismatch& record, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_NOTIFY_1731_MISMATCH, tnqi::Y1731Mismatch{record.alarmType, record.mepId, record.megId});
    TNQ_INFO(ctx, "Encode tnqi 1731 mismatch info: AlarmType=%u, MepId=%u, MegId=%.*s", record.alarmType, record.mepId,
             static_cast<int>(record.megId.size()), record.megId.data());
}

// Used for both ends of a tunnel: the ingress passes the mismatches hung on its tunnel block, the
// egress those in its OAM node.
void EncodeMismatches(const TNQ_ALARM_MISMATCH_S& mismatch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    uint16_t tlvType = TLV_TNQI_NOTIFY_1711_MISMATCH;
    for (const Y1711Mismatch* record : mismatch.y1711) {
        if (record) TNQ_EncodeTlvTnqiNotify1711Mismatch(*record, tlvType, out, ctx);
        // The type moves on for an empty slot too, because the position in y1711 is what the type
        // stands for. With only the third slot filled, the record goes out as
        // TLV_TNQI_NOTIFY_1711_MISMATCH + 2; counting filled slots alone would send it as the
        // first kind.
        ++tlvType;
    }
    if (mismatch.y1731) TNQ_EncodeTlvTnqiNotify1731Mismatch(*mismatch.y1731, out, ctx);
}

// Only on an SR-TE tunnel does OAM run over one particular LSP; for any other this is 0.
uint16_t TNQ_GetLspIdByXcIndexForSRTE(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    // The index leads to an LSP and the LSP's key to its tunnel, whose type decides. A miss at
    // either step gives 0, the same answer as for a tunnel that is not SR-TE.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(xcIndex, ctx);
    // A static LSP is turned away before its key is used to look for a tunnel.
    if (!lsp || lsp->key.IsStatic()) return 0;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp->key, ctx);
    if (!tunnel || !tunnel->Is(TNQ_TNNL_TYPE_SRTE)) return 0;
    TNQ_INFO(ctx, "[OAM_OPT] Get LspId for SRTE.[OamXcIndex=%u, SessionId=%u, OamLspId=%u]", xcIndex, lsp->key.tunnelId,
             lsp->key.lspId);
    return lsp->key.lspId;
}

void TNQ_EncodeTlvTnqiNotifyOamInfo(const TNQ_TUNNEL_CB_S* tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The TLV is added before the tunnel is tested, so the notification has its OAM info even when
    // the tunnel is not found; the fields are then left as AddTlv made them.
    auto& info = out.AddTlv<tnqi::OamInfo>(TLV_TNQI_NOTIFY_OAM_INFO);
    if (!tunnel) return;
    info.alarmType = tunnel->TpoamAlarmType;
    info.state = tunnel->TpoamGfdState;
    info.oamType = tunnel->OamInfo.OamType;
    info.feNodeId = tunnel->FeNodeId;
    info.ifIndex = tunnel->AlarmIfIndex;
    // The tunnel holds a cross-connect index and the client is told an LSP id, so the id is looked
    // up at each encoding.
    info.lspId = TNQ_GetLspIdByXcIndexForSRTE(tunnel->OAMLspXcIndex, ctx);
    TNQ_INFO(
        ctx,
        "[OAM_OPT] Ingress encode Level-2 TLV for Notify OAM Info[AlarmType=%u, OamState=%u, OamType=%u, FeNode=%u, IfIndex=%u, OamXcIndex=%u, SessionId=%u, OamLspId=%u].",
        Raw(info.alarmType), info.state, info.oamType, Raw(info.feNodeId), Raw(info.ifIndex), tunnel->OAMLspXcIndex,
        tunnel->TunnelKey.tunnelId, Raw(info.lspId));
}

// The egress twin of TNQ_EncodeTlvTnqiNotifyOamInfo: it fills the same TLV, but from the report
// kept in the egress node, since there is no tunnel block to read. A null node still yields the
// TLV.
void TNQ_EncodeTlvTnqiNotifyEgressOamInfo(const TNQ_EGRESS_OAM_NODE_S* node, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& info = out.AddTlv<tnqi::OamInfo>(TLV_TNQI_NOTIFY_OAM_INFO);
    if (!node) return;
    const OamReport& report = node->OamState;
    info.alarmType = report.AlarmType;
    info.state = Raw(report.OamState);
    info.oamType = kEgressOamType;
    info.feNodeId = report.FeNodeId;
    info.ifIndex = report.IfIndex;
    info.lspId = TNQ_GetLspIdByXcIndexForSRTE(report.OAMLspXcIndex, ctx);
    TNQ_INFO(
        ctx,
        "[OAM_OPT] Egress encode Level-2 TLV_TNQI_NOTIFY_OAM_INFO:AlarmType=%u, OamState=%u, OamType=%u, FeNode=%u.ifIndex=%u, OamXcIndex=%u, OamLspId=%u. ",
        report.AlarmType, info.state, info.oamType, report.FeNodeId, report.IfIndex, report.OAMLspXcIndex,
        Raw(info.lspId));
}

bool IsSrTpReverseLsp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // Cleared first, so the address of the family that is not in use stays zero in the lookup key.
    TNQ_SRTP_REMOTE_TUNNEL_KEY_S remote{};
    remote.isIpv6 = key.IsIpv6();
    remote.tunnelId = key.tunnelId;
    if (remote.isIpv6) {
        remote.ipv6Ingress = key.ipv6.ingress;
    } else {
        // For IPv4 the extended tunnel id serves as the ingress address, just as in
        // RemoteTunnelOf.
        remote.ipv4Ingress = key.ipv4.extTunnelId;
    }
    return TNQ_GetSrTpReverseLspAssocNode(remote, ctx) != nullptr;
}

// Reached when no static LSP matched. The signalling starts as RSVP and stays so if neither lookup
// below finds anything; role and in-interface are then not filled in.
void TNQ_EncodeTlvTnqiRsvpLspInfo(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& info = out.AddTlv<tnqi::OamLspInfo>(TLV_TNQI_OAM_LSP_INFO);
    info.signalling = tnqi::Signalling::Rsvp;
    if (const TNQ_LSP_CB_S* lsp = TNQ_FindEgressLspCBbyTunnelKey(key, ctx)) {
        TNQ_INFO(ctx, "find first lspcb from TTSI");
        info.role = lsp->LsrRole;
        // Only the first in-segment is reported. An LSP without one leaves the interface unset.
        if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp->inSegs.First()) info.inIfIndex = inSeg->key.InIfIndex;
    } else if (IsSrTpReverseLsp(key, ctx)) {
        info.signalling = tnqi::Signalling::SrTpReverse;
    }
    TNQ_INFO(ctx, "Encode Level-2 lsp info for rsvp lsp:InIfIndex=%u, LsrRole=%u, SignalProt=%u.", Raw(info.inIfIndex),
             Raw(info.role), Raw(info.signalling));
}

// None for a static LSP, which goes by its name.
std::optional<TNQ_TUNNEL_KEY_S> RemoteTunnelOf(const TNQ_LSP_KEY_S& key) {
    // The 0 takes the place of the egress, which this end does not know.
    if (key.type == LspKeyType::P2p) return MakeTunnelKey(TunnelKeyType::P2p, 0, key.tunnelId, key.ipv4.extTunnelId);
    if (key.IsIpv6()) return MakeIpv6TunnelKey(TunnelKeyType::Ipv6, key.tunnelId, key.ipv6);
    return std::nullopt;
}

}  // namespace

// The key goes out before the tunnel is looked up, so the client can tell which tunnel is meant
// even if the lookup fails. Mismatches follow only for a tunnel that has some.
void TNQ_EncodeTlvTnqiNotifyTunnel(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The object is not read again, but it has to live to the end of the method: what is written
    // meanwhile belongs inside this TLV.
    auto tlv = out.Open(TLV_TNQI_NOTIFY_TUNNEL);
    TNQ_EncodeAnySession(out, key, ctx);
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(key, ctx);
    TNQ_EncodeTlvTnqiNotifyOamInfo(tunnel, out, ctx);
    if (tunnel && tunnel->AlarmMismatch) EncodeMismatches(*tunnel->AlarmMismatch, out, ctx);
}

// Three parts in order: the key in the form that fits the LSP, what kind of LSP it is, then its
// OAM state and mismatches.
void TNQ_EncodeTlvTnqiNotifyEgressOam(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_NOTIFY_EGRESS_OAM);
    const std::optional<TNQ_TUNNEL_KEY_S> remote = RemoteTunnelOf(key);
    if (!remote) {
        TNQ_EncodeSubsSlspKey(out, key, ctx);
    } else if (remote->IsIpv6()) {
        TNQ_EncodeTlvTnqiIPv6TnnlKey(out, *remote, ctx);
    } else {
        TNQ_EncodeTlvTnqiP2pTnnlKey(out, *remote, ctx);
    }
    TNQ_INFO(ctx, "tnq encode egress oam, lsp key is (%s)", LspKeyText(key).c_str());

    // With a tunnel key the static LSP is sought by tunnel, otherwise by its own key. A key of
    // tunnel form may therefore still turn out to be a static LSP, and only when none is found is
    // it described as RSVP or reverse SR-TP.
    if (auto staticLsp = remote ? TNQ_SLSPM_DescribeLspOfTunnel(*remote, ctx) : TNQ_SLSPM_DescribeLsp(key, ctx)) {
        TNQ_EncodeTlvTnqiStaticLspInfo(*staticLsp, out, ctx);
        TNQ_EncodeTlvTnqiStaticLspName(*staticLsp, out, ctx);
    } else {
        TNQ_EncodeTlvTnqiRsvpLspInfo(key, out, ctx);
    }

    // The node is found by the full LSP key, not by the tunnel key made from it above.
    const TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(key);
    TNQ_EncodeTlvTnqiNotifyEgressOamInfo(node, out, ctx);
    if (node) EncodeMismatches(node->mismatch, out, ctx);
}
