// The text of each form of key. Operators search logs for these, so they stay as they are.
#include "store/key_format.h"

#include "frame/key_text.h"
#include "zok/safe_string.h"

int TNQ_FormTnlKeyStr(char* text, size_t size, const TNQ_TUNNEL_KEY_S& key) {
    switch (key.type) {
        case TunnelKeyType::P2p:
            return snprintf_truncated_s(text, size, "P2P Tunnel:TunnelExtId = %x, EgressAddr = %x, TunnelID = %u",
                                        key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId);
        case TunnelKeyType::Gmpls:
            return snprintf_truncated_s(text, size, "GMPLS Tunnel:TunnelExtId = %x, EgressAddr = %x, TunnelID = %u",
                                        key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId);
        case TunnelKeyType::P2mp:
            return snprintf_truncated_s(text, size, "P2MP Tunnel:TunnelExtId = %x, P2mpID = %x, TunnelID = %u",
                                        key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId);
        case TunnelKeyType::Ipv6:
        case TunnelKeyType::Srh: return TNQ_FormIpv6TnlKeyStr(text, size, key);
        default: return 0;
    }
}

int TNQ_FormIpv6TnlKeyStr(char* text, size_t size, const TNQ_IPV6_TUNNEL_KEY_S& key) {
    return snprintf_truncated_s(text, size, "IPV6 Tunnel:TunnelID = %u, IngressAddr=%s, EgressAddr=%s, TunnelType=%u",
                                key.tunnelId, Ipv6Text(key.ipv6.ingress).c_str(), Ipv6Text(key.ipv6.egress).c_str(),
                                Raw(key.type));
}

int TNQ_FormLspKeyStr(char* text, size_t size, const TNQ_LSP_KEY_S& key) {
    switch (key.type) {
        case LspKeyType::P2p:
        case LspKeyType::Gmpls:
        case LspKeyType::SrTe:
            return snprintf_truncated_s(
                text, size,
                "P2P lsp:SendAddr = %x, ExtenedID = %x, EgressAddr = %x, LspId = %u, TnnlId = %u, RsvpXcIndex = %u",
                key.ipv4.sender, key.ipv4.extTunnelId, key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.rsvpXcIndex);
        case LspKeyType::P2mp:
            return snprintf_truncated_s(
                text, size, "P2MP lsp:SendAddr = %x, ExtenedID = %x, P2mpId = %x, LspId = %u, TnnlId = %u",
                key.ipv4.sender, key.ipv4.extTunnelId, key.ipv4.egress, key.lspId, key.tunnelId);
        case LspKeyType::BiStatic:
            return snprintf_truncated_s(text, size, "Bi-Slsp:LspNameId = %u, Direct = %u", key.slsp.LspNameId,
                                        Raw(key.slsp.direction));
        case LspKeyType::StaticCr:
            return snprintf_truncated_s(text, size, "StaticCrLsp:LspNameId = %u", key.slsp.LspNameId);
        case LspKeyType::Ring:
            return snprintf_truncated_s(text, size, "RingLsp:RingId = %u, SinkNodeId = %u, LspType = %u",
                                        key.ring.RingId, key.ring.SinkNodeId, Raw(key.ring.lspType));
        case LspKeyType::Srh:
        case LspKeyType::Ipv6: return TNQ_FormIpv6LspKeyStr(text, size, key);
        default: return snprintf_truncated_s(text, size, "Unknown LspKeyType(0x%x)", Raw(key.type));
    }
}

int TNQ_FormIpv6LspKeyStr(char* text, size_t size, const TNQ_IPV6_LSP_KEY_S& key) {
    return snprintf_truncated_s(
        text, size, "IPV6 LSP:TunnelID = %u, LspID = %u, IngressAddr = %s, EgressAddr = %s, LspType = %u", key.tunnelId,
        key.lspId, Ipv6Text(key.ipv6.ingress).c_str(), Ipv6Text(key.ipv6.egress).c_str(), Raw(key.type));
}
