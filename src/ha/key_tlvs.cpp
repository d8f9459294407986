// The keys of tunnels and LSPs as TLVs. The TLV's type tells the key's type, except that IPv6 and SRH
// keys share a TLV: what holds one must say which it is, by its own type field or by a key-type sub-TLV.
#include "frame/debug.h"
#include "frame/key_text.h"
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"
#include "tnq/memory.h"

namespace {

constexpr Result kNoMemoryForReverseLsps = 1;

tnqhai::Session SessionOf(const TNQ_TUNNEL_KEY_S& key) {
    const Ipv4Session session = key.Ipv4();
    return {.egress = session.egress, .tunnelId = key.tunnelId, .extTunnelId = session.extTunnelId};
}

// The session on the wire does not say its type, so the caller passes the one that the TLV's type
// stands for.
TNQ_TUNNEL_KEY_S KeyOf(const tnqhai::Session& session, TunnelKeyType type) {
    return MakeTunnelKey(type, session.egress, session.tunnelId, session.extTunnelId);
}

void TNQ_EncodeP2mpSessionTlv(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out) {
    out.AddTlv(TLV_TNQHAI_P2MP_SESSION, SessionOf(key));
}

void TNQ_EncodeGmplsSessionTlv(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQHAI_GMPLS_SESSION, SessionOf(key));
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode gmpls Session Tlv:[stDestAddr=%d],[usTunnelId=%d],[stExtendedId=%d]",
              key.ipv4.egress, key.tunnelId, key.ipv4.extTunnelId);
}

// One body for the three IPv4 session TLVs, whose values are alike; only the key type built from
// them differs. The aliases below fix that type for the switch in TNQ_SlaveDecTlvSession.
template <TunnelKeyType kType>
void DecodeIpv4Session(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key = KeyOf(tlv.As<tnqhai::Session>(), kType);
    TNQ_SetDebugObject(key, ctx);
}

constexpr auto TNQ_SlaveDecTlvP2pSession = DecodeIpv4Session<TunnelKeyType::P2p>;
constexpr auto TNQ_SlaveDecTlvP2mpSession = DecodeIpv4Session<TunnelKeyType::P2mp>;
constexpr auto TNQ_SlaveDecTlvGmplsSession = DecodeIpv4Session<TunnelKeyType::Gmpls>;

tnqhai::LspKey WireKeyOf(const TNQ_LSP_KEY_S& key) {
    // Initialised by position: the order egress, LSP ID, tunnel ID, extended tunnel ID, sender
    // must stay that of tnqhai::LspKey. Swapping two members of the same type would still compile.
    return {key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.extTunnelId, key.ipv4.sender};
}

void TNQ_EncodeP2pLspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out) {
    // P2P and GMPLS keys have the same value, so the TLV type is all that lets the standby tell
    // them apart.
    out.AddTlv(key.type == LspKeyType::Gmpls ? TLV_TNQHAI_GMPLS_LSP_KEY : TLV_TNQHAI_P2P_LSP_KEY,
               tnqhai::P2pLspKey{WireKeyOf(key), key.ipv4.rsvpXcIndex});
}

void TNQ_EncodeP2mpLspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out) {
    // Unlike the P2P value, this one ends without an rsvpXcIndex; DecodeIpv4LspKey makes up for it
    // by putting 0 in a P2MP key.
    out.AddTlv(TLV_TNQHAI_P2MP_LSP_KEY, WireKeyOf(key));
}

void TNQ_EncodeIpv6LspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out) {
    out.AddTlv(TLV_TNQHAI_IPV6_LSP_KEY, tnqhai::Ipv6LspKey{key.ipv6.egress, key.lspId, key.tunnelId, key.ipv6.ingress});
}

template <LspKeyType kType>
Result DecodeIpv4LspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto [lsp, rsvpXcIndex] = tlv.As<tnqhai::P2pLspKey>();
    key = MakeLspKey(kType, lsp.tunnelId, lsp.lspId,
                     {lsp.egress, lsp.extTunnelId, lsp.sender, kType == LspKeyType::P2mp ? 0 : Raw(rsvpXcIndex)});
    TNQ_SetDebugObject(key, ctx);
    return TNQ_OK;
}

constexpr auto TNQ_SlaveDecTlvP2pLspKey = DecodeIpv4LspKey<LspKeyType::P2p>;
constexpr auto TNQ_SlaveDecTlvP2mpLspKey = DecodeIpv4LspKey<LspKeyType::P2mp>;
constexpr auto TNQ_SlaveDecTlvGmplsLspKey = DecodeIpv4LspKey<LspKeyType::Gmpls>;

Result TNQ_SlaveDecTlvIpv6LspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::Ipv6LspKey>();
    // The TLV does not tell SRH from IPv6, so Srh is assumed. For an LSP of type Ipv6 the holder
    // must set the type afterwards. Ingress comes first here, whereas the wire value begins with
    // the egress.
    key = MakeIpv6LspKey(LspKeyType::Srh, value.tunnelId, value.lspId, {value.ingress, value.egress});
    // The address texts are built only when this output is on, which spares the formatting for
    // each decoded key.
    if (TNQ_OutputIsOn(DebugLevel::Lsp, ctx)) {
        const Ipv6EndsText ends(key.ipv6, ctx);
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Decode ipv6 lsp key is:[LspID=%u, TunnelID=%u].IngressAddr=%s, EgressAddr=%s",
                  key.lspId, key.tunnelId, ends.ingress, ends.egress);
    }
    return TNQ_OK;
}

// ---- A tunnel's reverse LSPs ----

using ReverseLsps = std::span<const ReverseLspEntry>;

// The count on the wire has 16 bits, and a span of 65536 entries would give 0.
// TNQ_EncodeTlvReverseLspInfo cuts the span to kMaxReverseLsps before it gets here.
uint16_t CountOf(ReverseLsps lsps) { return static_cast<uint16_t>(lsps.size()); }

// Entries follow each other without headers of their own, so the reader depends on the count in
// the head, which must be taken from the same span.
void EncodeReverseLsps(ReverseLsps lsps, TlvWriter& out) {
    for (const ReverseLspEntry& lsp : lsps) out.Add(tnqhai::ReverseLsp{lsp.LspId, Raw(lsp.LspRole)});
}

void TNQ_EncodeTlvReverseLsp4Info(const TNQ_TUNNEL_KEY_S& key, ReverseLsps lsps, TlvWriter& out) {
    const auto tlv = out.Open(TLV_TNQHAI_REVERSE_LSP_INFO);
    out.Add(tnqhai::ReverseHead{.session = SessionOf(key), .count = CountOf(lsps)});
    EncodeReverseLsps(lsps, out);
}

void TNQ_EncodeReverseLsp6Info(const TNQ_TUNNEL_KEY_S& key, uint16_t count, TlvWriter& out) {
    out.Add(tnqhai::Reverse6Head{
        .ingress = key.ipv6.ingress, .egress = key.ipv6.egress, .tunnelId = key.tunnelId, .count = count});
}

// The entries are those of an IPv4 tunnel's reverse LSPs.
void TNQ_EncodeReverseLsp6Key(ReverseLsps lsps, TlvWriter& out) { EncodeReverseLsps(lsps, out); }

void TNQ_EncodeReverseLsp6Tlv(const TNQ_TUNNEL_KEY_S& key, ReverseLsps lsps, TlvWriter& out) {
    const auto tlv = out.Open(TLV_TNQHAI_REVERSE_LSP6_INFO);
    TNQ_EncodeReverseLsp6Info(key, CountOf(lsps), out);
    TNQ_EncodeReverseLsp6Key(lsps, out);
}

// Shared by the IPv4 and IPv6 forms, which differ only in their head; the caller has already built
// the key from it. The new table replaces the old one only after it is completely filled.
template <class Head>
Result DecodeReverseLsps(const Tlv& tlv, const TNQ_TUNNEL_KEY_S& key, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    // Flag and key are set before the entries are looked at, so they stay set even when the
    // entries are then refused or memory runs out.
    image.presentFlags |= TNQ_TNNL_FLAG_REVERSE_LSP_INFO;
    image.ReverseLspInfo = {.stReverseTunnelKey = key, .ucReverseLspIpv4Flag = 1};
    // A value too short for the head counts as one without entries, not as an error.
    if (!tlv.Holds<Head>()) return TNQ_OK;

    const uint16_t count = tlv.As<Head>().count;
    TlvReader entries = tlv.SubTlvs(sizeof(Head));
    // Guards the unchecked Take in the loop below: a count of 3 with room for only two entries is
    // refused here. Bytes left over after the last entry are accepted.
    if (count * sizeof(tnqhai::ReverseLsp) > entries.Rest().size()) {
        return TNQ_HAI_MALFORMED(ctx, TNQ_NO_MSG_TYPE, "%u reverse lsps do not fit their tlv [usTlvLen = 0x%zx]", count,
                                 tlv.value.size());
    }
    const auto lsps = TNQ_NewArray<ReverseLspEntry>(count, MemClass::TunnelCompanion, ctx);
    // Failure is told by the size, not by an empty result, because an empty array is the right
    // answer for a count of 0.
    if (lsps.size() != count) {
        TNQ_ERROR(ctx, "Failed to allocate reverse lsp key!");
        return kNoMemoryForReverseLsps;
    }
    for (ReverseLspEntry& lsp : lsps) {
        const auto value = *entries.Take<tnqhai::ReverseLsp>();
        lsp = {value.lspId, ReverseLspRole{value.role}};
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Slave dec reverse lsp:[LspId=%u, LspRole=%u]", lsp.LspId, Raw(lsp.LspRole));
    }
    // The exchange installs the new table and hands back the old one for deletion, so a second
    // reverse-LSP TLV for the same image does not leak the first table.
    TNQ_Delete(std::exchange(image.ReverseLspKeyTbl, lsps).data());
    // Set last, so the count never promises entries that the table does not yet hold.
    image.ReverseLspInfo.usReverseLspCount = count;
    return TNQ_OK;
}

}  // namespace

// ---- Tunnels ----

void TNQ_EncodeP2pSessionTlv(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQHAI_P2P_SESSION, SessionOf(key));
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode P2p Session Tlv:(%s)", TunnelKeyText(key).c_str());
}

void TNQ_EncodeIpv6SessionTlv(const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQHAI_IPV6_SESSION,
               tnqhai::Ipv6Session{.egress = key.ipv6.egress, .tunnelId = key.tunnelId, .ingress = key.ipv6.ingress});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode Ipv6 Session Tlv:[stDestAddr=%s],[usTunnelId=%d],[stExtendedId=%s]",
              Ipv6Text(key.ipv6.egress).c_str(), key.tunnelId, Ipv6Text(key.ipv6.ingress).c_str());
}

// The order of the tests decides when several bits are set: a type with both the P2MP and the
// GMPLS bit goes out as P2MP. What matches none of the tests is sent as a P2P session.
void TNQ_EncodeSessionTlv(uint16_t tunnelType, const TNQ_TUNNEL_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (tunnelType & TNQ_TNNL_TYPE_P2MP) return TNQ_EncodeP2mpSessionTlv(key, out);
    if (tunnelType & TNQ_TNNL_TYPE_GMPLS) return TNQ_EncodeGmplsSessionTlv(key, out, ctx);
    if (IsIpv6TunnelType(tunnelType)) return TNQ_EncodeIpv6SessionTlv(key, out, ctx);
    TNQ_EncodeP2pSessionTlv(key, out, ctx);
}

void TNQ_EncodeTunnelKeyTypeTlv(TunnelKeyType type, TlvWriter& out) {
    out.AddTlv<be32>(TLV_TNQHAI_TNL_KEY_TYPE, Raw(type));
}

// False means that the TLV is not a session; the key is then untouched, and the caller can try the
// TLV as something else.
bool TNQ_SlaveDecTlvSession(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQHAI_P2P_SESSION: TNQ_SlaveDecTlvP2pSession(tlv, key, ctx); return true;
        case TLV_TNQHAI_P2MP_SESSION: TNQ_SlaveDecTlvP2mpSession(tlv, key, ctx); return true;
        case TLV_TNQHAI_GMPLS_SESSION: TNQ_SlaveDecTlvGmplsSession(tlv, key, ctx); return true;
        case TLV_TNQHAI_IPV6_SESSION: TNQ_SlaveDecTlvIpv6Session(tlv, key); return true;
        default: return false;
    }
}

void TNQ_SlaveDecTlvIpv6Session(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key) {
    const auto value = tlv.As<tnqhai::Ipv6Session>();
    // Replaces the whole key, type included, with Srh as the assumed type. A key-type TLV
    // therefore has to be applied after the session, or its type would be overwritten here.
    key = MakeIpv6TunnelKey(TunnelKeyType::Srh, value.tunnelId, {value.ingress, value.egress});
}

void TNQ_SlaveDecTlvTunnelType(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key) {
    // Changes the type alone and keeps addresses and tunnel ID. The wire has 32 bits, of which the
    // low 16 are the type.
    key.type = TunnelKeyType{static_cast<uint16_t>(tlv.As<be32>())};
}

void TNQ_EncodeTlvReverseLspInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out) {
    if (!tunnel.ReverseLspInfo) return;
    const TNQ_TUNNEL_KEY_S& key = tunnel.ReverseLspInfo->stReverseTunnelKey;
    // The smallest of the three wins: a recorded count of 5 with a table of 3 sends at most 3
    // entries. The table's size has to be among them, as first() must not be asked for more than
    // the span holds.
    const ReverseLsps lsps = tunnel.ReverseLspKeyTbl.first(std::min<size_t>(
        {tunnel.ReverseLspInfo->usReverseLspCount, tunnel.ReverseLspKeyTbl.size(), tnqhai::kMaxReverseLsps}));
    // The tunnel's type picks the form, not the type in the reverse key.
    if (IsIpv6TunnelType(tunnel.TnnlType)) return TNQ_EncodeReverseLsp6Tlv(key, lsps, out);
    TNQ_EncodeTlvReverseLsp4Info(key, lsps, out);
}

Result TNQ_SlaveDecSubTlvReverseLspInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    const auto key = KeyOf(tlv.As<tnqhai::ReverseHead>().session, TunnelKeyType::P2p);
    return DecodeReverseLsps<tnqhai::ReverseHead>(tlv, key, image, ctx);
}

Result TNQ_SlaveDecReverseLsp6InfoTlv(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqhai::Reverse6Head>();
    // The IPv6 key type comes from the tunnel type in the image, so that type must have been
    // decoded before this TLV is.
    const auto key = MakeIpv6TunnelKey(Ipv6KeyTypeOf(image.TnnlType), head.tunnelId, {head.ingress, head.egress});
    return DecodeReverseLsps<tnqhai::Reverse6Head>(tlv, key, image, ctx);
}

// ---- LSPs ----

bool TNQ_EncodeTlvLspKey(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (key.type) {
        case LspKeyType::P2p:
        case LspKeyType::Gmpls: TNQ_EncodeP2pLspKeyTlv(key, out); return true;
        case LspKeyType::P2mp: TNQ_EncodeP2mpLspKeyTlv(key, out); return true;
        case LspKeyType::BiStatic: TNQ_EncodeBiSlspUniLspKeyTlv(key, out, ctx); return true;
        case LspKeyType::StaticCr: TNQ_EncodeCrStaticLspKeyTlv(key, out, ctx); return true;
        case LspKeyType::Ring: TNQ_EncodeRingLspKeyTlv(key, out, ctx); return true;
        case LspKeyType::Srh:
        case LspKeyType::Ipv6: TNQ_EncodeIpv6LspKeyTlv(key, out); return true;
        default: return false;
    }
}

void TNQ_EncodeLspKeyTypeTlv(LspKeyType type, TlvWriter& out) { out.AddTlv<be32>(TLV_TNQHAI_LSP_KEY_TYPE, Raw(type)); }

// Tells two cases apart: nullopt for a TLV that is not an LSP key, and a Result for one that is,
// which may itself be an error. Testing the optional alone does not show that decoding succeeded.
std::optional<Result> TNQ_SlaveDecTlvLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQHAI_P2P_LSP_KEY: return TNQ_SlaveDecTlvP2pLspKey(tlv, key, ctx);
        case TLV_TNQHAI_GMPLS_LSP_KEY: return TNQ_SlaveDecTlvGmplsLspKey(tlv, key, ctx);
        case TLV_TNQHAI_P2MP_LSP_KEY: return TNQ_SlaveDecTlvP2mpLspKey(tlv, key, ctx);
        case TLV_TNQHAI_BISLSP_UNI_LSP_KEY: return TNQ_HAI_DecTlvBiSlspUniLspKey(tlv, key, ctx);
        case TLV_TNQHAI_STATICCRLSP_KEY: return TNQ_HAI_DecTlvStaticCrLspLspKey(tlv, key, ctx);
        case TLV_TNQHAI_RING_LSP_KEY: return TNQ_SlaveDecTlvRingLspKey(tlv, key, ctx);
        case TLV_TNQHAI_IPV6_LSP_KEY: return TNQ_SlaveDecTlvIpv6LspKey(tlv, key, ctx);
        default: return std::nullopt;
    }
}

// Returns the type instead of storing it: the caller has to put it into the key, and after the
// key's own TLV, since that one sets Srh.
LspKeyType TNQ_SlaveDecTlvLspKeyType(const Tlv& tlv) { return LspKeyType{static_cast<uint16_t>(tlv.As<be32>())}; }
