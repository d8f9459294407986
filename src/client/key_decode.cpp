// The key sub-TLVs, which requests, subscriptions and acknowledgements have in common.
#include "client/decode.h"
#include "frame/debug.h"
#include "frame/key_text.h"

// Turns key sub-TLVs into the tunnel, LSP and sub-LSP keys that requests are matched by. Each
// decoder reads a wire layout and has it build the key, with the key's type taken from the TLV's
// type or from the caller. The two dispatchers, TNQ_DecAnySession and TNQ_DecAnyLspKey, select the
// decoder and return false, with the key untouched, for a type they don't handle, so that a caller
// can go on to try other meanings. The IPv4 tunnel and LSP decoders also pass the new key to
// TNQ_SetDebugObject before they print it.
void TNQ_DecSubTlvP2pSession(const Tlv& tlv, TunnelKeyType type, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key = tlv.As<tnqi::Session>().Key(type);
    TNQ_SetDebugObject(key, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode p2p session is:[Ingress=0x%x, Egress=0x%x, TunnelID=%u, keyType=%u].",
              key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId, Raw(type));
}

// Uses the same wire layout as a P2P session; the key type given here is the only thing that tells
// the two apart afterwards.
void TNQ_DecSubTlvP2mpSession(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key = tlv.As<tnqi::Session>().Key(TunnelKeyType::P2mp);
    TNQ_SetDebugObject(key, ctx);
}

// One layout serves both IPv6 session types. TLV_TNQI_SRH_SESSION gives an Srh key and any other
// type an Ipv6 key, so a caller that passes a wrong type gets an Ipv6 key and no error.
void TNQ_DecSubTlvIpv6SIDSession(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key = tlv.As<tnqi::Ipv6Session>().Key(tlv.type == TLV_TNQI_SRH_SESSION ? TunnelKeyType::Srh : TunnelKeyType::Ipv6);
    // The address texts are needed for the log alone, so they are built only when that output is
    // on. The key is complete by this point.
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    const Ipv6EndsText text(key.ipv6, ctx);
    TNQ_INFO(ctx, "Decode ipv6 sid session is:[TunnelID=%u, TunnelType=%u]. IngressAddr=%s, EgressAddr=%s",
             key.tunnelId, Raw(key.type), text.ingress, text.egress);
}

// True means that the type was recognised and the key overwritten; it says nothing about the
// values in it.
bool TNQ_DecAnySession(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_SESSION: TNQ_DecSubTlvP2pSession(tlv, TunnelKeyType::P2p, key, ctx); return true;
        case TLV_TNQI_GMPLS_SESSION: TNQ_DecSubTlvP2pSession(tlv, TunnelKeyType::Gmpls, key, ctx); return true;
        case TLV_TNQI_P2MP_IPV4_SESSION: TNQ_DecSubTlvP2mpSession(tlv, key, ctx); return true;
        case TLV_TNQI_SRH_SESSION:
        case TLV_TNQI_IPV6_SESSION: TNQ_DecSubTlvIpv6SIDSession(tlv, key, ctx); return true;
        default: return false;
    }
}

// P2P and GMPLS keys share this layout, so the caller has to name the type.
void TNQ_DecSubTlvP2pLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, LspKeyType type, TNQ_LOCAL_S& ctx) {
    key = tlv.As<tnqi::P2pLspKey>().Key(type);
    TNQ_SetDebugObject(key, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Decode lsp key is [ExtId=0x%x, Ing=0x%x, Egr=0x%x, TunnelID=%d, LspID=%d, RsvpXcIndex=%d].",
              key.ipv4.extTunnelId, key.ipv4.sender, key.ipv4.egress, key.tunnelId, key.lspId, key.ipv4.rsvpXcIndex);
}

// The key type comes from the layout itself here. The key's egress field holds the P2MP id, as the
// log line shows.
void TNQ_DecSubTlvP2mpLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key = tlv.As<tnqi::P2mpLspKey>().Key();
    TNQ_SetDebugObject(key, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Decode p2mp-lsp key is [ExtId=0x%x, Ing=0x%x, P2MPID=0x%x, TunnelID=%u, LspID=%u, LspType=%u]. ",
              key.ipv4.extTunnelId, key.ipv4.sender, key.ipv4.egress, key.tunnelId, key.lspId, Raw(key.type));
}

// Covers the three IPv4 layouts only. The IPv6 LSP key types return false here and have to be sent
// to their own decoders below.
bool TNQ_DecAnyLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_LSPKEY: TNQ_DecSubTlvP2pLspKey(tlv, key, LspKeyType::P2p, ctx); return true;
        case TLV_TNQI_GMPLS_LSPKEY: TNQ_DecSubTlvP2pLspKey(tlv, key, LspKeyType::Gmpls, ctx); return true;
        case TLV_TNQI_P2MP_IPV4_LSPKEY: TNQ_DecSubTlvP2mpLspKey(tlv, key, ctx); return true;
        default: return false;
    }
}

void TNQ_DecSubTlvP2mpSubLspKey(const Tlv& tlv, TNQ_P2MP_SUB_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::SubLspKey>();
    // The values are assigned by position, so their order has to stay that of the fields in
    // TNQ_P2MP_SUB_LSP_KEY_S.
    key = {value.role, value.spare, value.subGroupId, value.subGroupOriginator, value.s2lDestination};
    TNQ_DEBUG(
        ctx, DebugLevel::Lsp,
        "TNQ Decode SubTlv for P2mpSubLspKey[SubGroupOrignatorID=0x%x], [SubGroupID=%u], [S2LDestIPAddr=0x%x], [LsrRole=%u]",
        key.subGroupOriginator, key.subGroupId, key.s2lDestination, Raw(key.role));
}

// A subscription key can hold more than one kind of LSP key, so the kind is stored together with
// the key itself.
void TNQ_DecSubTlvIpv6LspKey(TNQ_SUBS_LSP_KEY_S& key, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode level-2 TLV [TLV_TNQI_IPV6_LSPKEY].");
    key.usLspKeyType = SubscriptionLspKeyType::Ipv6;
    // The reference is bound to the key stored in the subscription, so the log below prints what
    // was really kept.
    const TNQ_LSP_KEY_S& lsp = key.unLspKey.lsp = tlv.As<tnqi::Ipv6LspKey>().Key(LspKeyType::Ipv6);
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    const Ipv6EndsText text(lsp.ipv6, ctx);
    TNQ_INFO(ctx, "Decode ipv6 lsp key is [TunnelID=%d, LspID=%d, IngressLsrIdIPv6=%s, EgressLsrIdIPv6=%s].",
             lsp.tunnelId, lsp.lspId, text.ingress, text.egress);
}

// TLV_TNQI_IPV6_SID_LSPKEY gives an Srh key and any other type an Ipv6 key, the reverse of the
// choice in TNQ_EncodeTlvTnqiIpv6SIDLspKey.
void TNQ_DecSubTlvIpv6SIDLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key = tlv.As<tnqi::Ipv6LspKey>().Key(tlv.type == TLV_TNQI_IPV6_SID_LSPKEY ? LspKeyType::Srh : LspKeyType::Ipv6);
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    const Ipv6EndsText text(key.ipv6, ctx);
    TNQ_INFO(ctx, "Decode ipv6 sid lsp key is [TunnelID=%d, LspID=%d, Ing=%s, Egr=%s].", key.tunnelId, key.lspId,
             text.ingress, text.egress);
}
