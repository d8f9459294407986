// The key sub-TLVs as a client writes and reads them.
#pragma once

#include "tnq/wire/tnqi.h"

namespace sim {

// Two layouts serve five key types: Session for P2P, P2MP and GMPLS, Ipv6Session for IPv6 and SRH.
// The TLV type alone tells which one was meant, so a new case needs its twin in ReadKey.
inline void WriteKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key) {
    switch (key.type) {
        case TunnelKeyType::P2mp: return out.AddTlv(TLV_TNQI_P2MP_IPV4_SESSION, tnqi::Session::Of(key));
        case TunnelKeyType::Gmpls: return out.AddTlv(TLV_TNQI_GMPLS_SESSION, tnqi::Session::Of(key));
        case TunnelKeyType::Ipv6: return out.AddTlv(TLV_TNQI_IPV6_SESSION, tnqi::Ipv6Session::Of(key));
        case TunnelKeyType::Srh: return out.AddTlv(TLV_TNQI_SRH_SESSION, tnqi::Ipv6Session::Of(key));
        // Takes P2P and whatever has no case above. Such a key comes back from ReadKey as P2P.
        default: return out.AddTlv(TLV_TNQI_P2P_IPV4_SESSION, tnqi::Session::Of(key));
    }
}

// P2P and GMPLS share a layout and differ in the TLV type alone.
inline void WriteKey(TlvWriter& out, const TNQ_LSP_KEY_S& key) {
    switch (key.type) {
        case LspKeyType::P2mp: return out.AddTlv(TLV_TNQI_P2MP_IPV4_LSPKEY, tnqi::P2mpLspKey::Of(key));
        case LspKeyType::Gmpls: return out.AddTlv(TLV_TNQI_GMPLS_LSPKEY, tnqi::P2pLspKey::Of(key));
        default: return out.AddTlv(TLV_TNQI_P2P_IPV4_LSPKEY, tnqi::P2pLspKey::Of(key));
    }
}

// Each leaves the key alone when the TLV is not one of its forms.

inline void ReadKey(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key) {
    // The key's type is passed in from the TLV type, because it is not read from the value.
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_SESSION: key = tlv.As<tnqi::Session>().Key(TunnelKeyType::P2p); break;
        case TLV_TNQI_P2MP_IPV4_SESSION: key = tlv.As<tnqi::Session>().Key(TunnelKeyType::P2mp); break;
        case TLV_TNQI_GMPLS_SESSION: key = tlv.As<tnqi::Session>().Key(TunnelKeyType::Gmpls); break;
        case TLV_TNQI_IPV6_SESSION: key = tlv.As<tnqi::Ipv6Session>().Key(TunnelKeyType::Ipv6); break;
        case TLV_TNQI_SRH_SESSION: key = tlv.As<tnqi::Ipv6Session>().Key(TunnelKeyType::Srh); break;
    }
}

inline void ReadKey(const Tlv& tlv, TNQ_LSP_KEY_S& key) {
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_LSPKEY: key = tlv.As<tnqi::P2pLspKey>().Key(LspKeyType::P2p); break;
        case TLV_TNQI_GMPLS_LSPKEY: key = tlv.As<tnqi::P2pLspKey>().Key(LspKeyType::Gmpls); break;
        // This layout belongs to one LSP type, so Key() needs no type from here, unlike the shared
        // P2P layout above.
        case TLV_TNQI_P2MP_IPV4_LSPKEY: key = tlv.As<tnqi::P2mpLspKey>().Key(); break;
    }
}

}  // namespace sim
