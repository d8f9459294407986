// Key and address texts. The wording of each form of key is the store's.
#include "frame/key_text.h"

#include "store/key_format.h"
#include "tnq/log.h"

namespace {

bool AnyDebugCondition(const TNQ_LOCAL_S& ctx) { return !ctx.debug.conditions.Empty(); }

std::span<char> NextAddressSlot(TNQ_LOCAL_S& ctx) {
    auto& ring = ctx.debug.addressTexts;
    return ring[ctx.debug.addressTextCount++ % ring.size()];
}

}  // namespace

void TNQ_FormTunnelKeyString(std::span<char> buffer, const TNQ_TUNNEL_KEY_S& key) {
    (key.IsIpv6() ? TNQ_FormIpv6TnlKeyStr : TNQ_FormTnlKeyStr)(buffer.data(), buffer.size(), key);
}

void TNQ_FormTunnelCbString(std::span<char> buffer, const TNQ_TUNNEL_CB_S& tunnel) {
    TNQ_FormTunnelKeyString(buffer, tunnel.TunnelKey);
}

void TNQ_FormLspKeyString(std::span<char> buffer, const TNQ_LSP_KEY_S& key) {
    (key.IsIpv6() ? TNQ_FormIpv6LspKeyStr : TNQ_FormLspKeyStr)(buffer.data(), buffer.size(), key);
}

void TNQ_FormLspCbString(std::span<char> buffer, const TNQ_LSP_CB_S& lsp) { TNQ_FormLspKeyString(buffer, lsp.key); }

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
