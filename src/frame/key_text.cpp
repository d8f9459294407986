// Key and address texts. Operators search the logs for these, so their wording does not change.
#include "frame/key_text.h"

#include "tnq/log.h"

namespace {

[[gnu::format(printf, 2, 3)]] void Print(std::span<char> buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf_truncated_s(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
}

bool AnyDebugCondition(const TNQ_LOCAL_S& ctx) { return !ctx.debug.conditions.Empty(); }

std::span<char> NextAddressSlot(TNQ_LOCAL_S& ctx) {
    auto& ring = ctx.debug.addressTexts;
    return ring[ctx.debug.addressTextCount++ % ring.size()];
}

}  // namespace

void TNQ_FormTunnelKeyString(std::span<char> buffer, const TNQ_TUNNEL_KEY_S& key) {
    if (key.IsIpv6()) {
        return Print(buffer, "IPV6 Tunnel:TunnelID = %u, IngressAddr=%s, EgressAddr=%s, TunnelType=%u", key.tunnelId,
                     Ipv6Text(key.ipv6.ingress).c_str(), Ipv6Text(key.ipv6.egress).c_str(), Raw(key.type));
    }
    const auto& [egress, extTunnelId] = key.ipv4;
    switch (key.type) {
        case TunnelKeyType::P2p:
            return Print(buffer, "P2P Tunnel:TunnelExtId = %x, EgressAddr = %x, TunnelID = %u", extTunnelId, egress,
                         key.tunnelId);
        case TunnelKeyType::P2mp:
            return Print(buffer, "P2MP Tunnel:TunnelExtId = %x, P2mpID = %x, TunnelID = %u", extTunnelId, egress,
                         key.tunnelId);
        case TunnelKeyType::Gmpls:
            return Print(buffer, "GMPLS Tunnel:TunnelExtId = %x, EgressAddr = %x, TunnelID = %u", extTunnelId, egress,
                         key.tunnelId);
        default: return;
    }
}

void TNQ_FormLspKeyString(std::span<char> buffer, const TNQ_LSP_KEY_S& key) {
    if (key.IsIpv6()) {
        return Print(buffer, "IPV6 LSP:TunnelID = %u, LspID = %u, IngressAddr = %s, EgressAddr = %s, LspType = %u",
                     key.tunnelId, key.lspId, Ipv6Text(key.ipv6.ingress).c_str(), Ipv6Text(key.ipv6.egress).c_str(),
                     Raw(key.type));
    }
    switch (key.type) {
        case LspKeyType::P2p:
        case LspKeyType::Gmpls:
        case LspKeyType::SrTe:
            return Print(
                buffer,
                "P2P lsp:SendAddr = %x, ExtenedID = %x, EgressAddr = %x, LspId = %u, TnnlId = %u, RsvpXcIndex = %u",
                key.ipv4.sender, key.ipv4.extTunnelId, key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.rsvpXcIndex);
        case LspKeyType::P2mp:
            return Print(buffer, "P2MP lsp:SendAddr = %x, ExtenedID = %x, P2mpId = %x, LspId = %u, TnnlId = %u",
                         key.ipv4.sender, key.ipv4.extTunnelId, key.ipv4.egress, key.lspId, key.tunnelId);
        case LspKeyType::BiStatic:
            return Print(buffer, "Bi-Slsp:LspNameId = %u, Direct = %u", key.slsp.LspNameId, Raw(key.slsp.direction));
        case LspKeyType::StaticCr: return Print(buffer, "StaticCrLsp:LspNameId = %u", key.slsp.LspNameId);
        case LspKeyType::Ring:
            return Print(buffer, "RingLsp:RingId = %u, SinkNodeId = %u, LspType = %u", key.ring.RingId,
                         key.ring.SinkNodeId, Raw(key.ring.lspType));
        default: return Print(buffer, "Unknown LspKeyType(0x%x)", Raw(key.type));
    }
}

void TNQ_FormTunnelKeyStringForDbg(std::span<char> buffer, const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    if (AnyDebugCondition(ctx)) TNQ_FormTunnelKeyString(buffer, key);
}

void TNQ_FormTunnelCbStringForDbg(std::span<char> buffer, const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LOCAL_S& ctx) {
    if (AnyDebugCondition(ctx)) TNQ_FormTunnelCbString(buffer, tunnel);
}

void TNQ_FormLspKeyStringForDbg(std::span<char> buffer, const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    if (AnyDebugCondition(ctx)) TNQ_FormLspKeyString(buffer, key);
}

void TNQ_FormLspCbStringForDbg(std::span<char> buffer, const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    if (AnyDebugCondition(ctx)) TNQ_FormLspCbString(buffer, lsp);
}

void TNQ_FormIpv6LsrStringForDbg(const char*& ingress, const char*& egress, const Ipv6Ends& ends, TNQ_LOCAL_S& ctx) {
    if (!AnyDebugCondition(ctx)) return;
    ingress = TNQ_Ipv6ToStr(ends.ingress, ctx);
    egress = TNQ_Ipv6ToStr(ends.egress, ctx);
}

const char* TNQ_Ipv4ToStr(Ipv4Addr address, TNQ_LOCAL_S& ctx) {
    const std::span<char> slot = NextAddressSlot(ctx);
    KEW_IpAddrToStr(address, slot.data(), slot.size());
    return slot.data();
}

const char* TNQ_Ipv6ToStr(const Ipv6Addr& address, TNQ_LOCAL_S& ctx) {
    const std::span<char> slot = NextAddressSlot(ctx);
    TNQ_Ipv6ToStr2(address, slot);
    return slot.data();
}

void TNQ_Ipv6ToStr2(const Ipv6Addr& address, std::span<char> buffer) {
    if (!TNQ_EXPECT(buffer.size() >= KEW_ADDR_TEXT_SIZE)) return;
    KEW_Inet_ntoa_b_ipv6(address.data(), buffer.data(), buffer.size());
}

KeyText TunnelKeyText(const TNQ_TUNNEL_KEY_S& key) {
    KeyText text;
    TNQ_FormTunnelKeyString(text.chars, key);
    return text;
}

KeyText LspKeyText(const TNQ_LSP_KEY_S& key) {
    KeyText text;
    TNQ_FormLspKeyString(text.chars, key);
    return text;
}

AddressText Ipv4Text(Ipv4Addr address) {
    AddressText text;
    KEW_IpAddrToStr(address, text.chars.data(), text.chars.size());
    return text;
}

AddressText Ipv6Text(const Ipv6Addr& address) {
    AddressText text;
    TNQ_Ipv6ToStr2(address, text.chars);
    return text;
}
