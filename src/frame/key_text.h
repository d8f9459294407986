// The one text form of tunnel keys, LSP keys and addresses, for logs and displays. At a report point
// use the by-value forms, which cost nothing while output is off:
//
//     TNQ_INFO(ctx, "TNQ recv common xc msg(%s)", LspKeyText(key).c_str());
#pragma once

#include "tnq/context.h"

// These cut the text to the buffer. A tunnel key of an unknown type leaves the buffer as it was.
void TNQ_FormTunnelKeyString(std::span<char> buffer, const TNQ_TUNNEL_KEY_S& key);
void TNQ_FormTunnelCbString(std::span<char> buffer, const TNQ_TUNNEL_CB_S& tunnel);
void TNQ_FormLspKeyString(std::span<char> buffer, const TNQ_LSP_KEY_S& key);
void TNQ_FormLspCbString(std::span<char> buffer, const TNQ_LSP_CB_S& lsp);

// The same, but only while some debug condition is configured.
void TNQ_FormTunnelKeyStringForDbg(std::span<char> buffer, const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx);
void TNQ_FormTunnelCbStringForDbg(std::span<char> buffer, const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LOCAL_S& ctx);
void TNQ_FormLspKeyStringForDbg(std::span<char> buffer, const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx);
void TNQ_FormLspCbStringForDbg(std::span<char> buffer, const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx);
void TNQ_FormIpv6LsrStringForDbg(const char*& ingress, const char*& egress, const Ipv6Ends& ends, TNQ_LOCAL_S& ctx);

// The last of these as a value, for a report.
struct Ipv6EndsText {
    Ipv6EndsText(const Ipv6Ends& ends, TNQ_LOCAL_S& ctx) { TNQ_FormIpv6LsrStringForDbg(ingress, egress, ends, ctx); }

    const char* ingress = "";
    const char* egress = "";
};

// A text in the context's ring of addresses. It stays valid until five more were made.
const char* TNQ_Ipv4ToStr(Ipv4Addr address, TNQ_LOCAL_S& ctx);
const char* TNQ_Ipv6ToStr(const Ipv6Addr& address, TNQ_LOCAL_S& ctx);
inline const char* TNQ_Ipv6NetToStr(const Ipv6Addr& address, TNQ_LOCAL_S& ctx) { return TNQ_Ipv6ToStr(address, ctx); }

// Refuses a buffer shorter than KEW_ADDR_TEXT_SIZE.
void TNQ_Ipv6ToStr2(const Ipv6Addr& address, std::span<char> buffer);

template <size_t Size>
struct ValueText {
    std::array<char, Size> chars{};
    const char* c_str() const { return chars.data(); }
};

using KeyText = ValueText<192>;
using AddressText = ValueText<KEW_ADDR_TEXT_SIZE>;

KeyText TunnelKeyText(const TNQ_TUNNEL_KEY_S& key);
KeyText LspKeyText(const TNQ_LSP_KEY_S& key);
AddressText Ipv4Text(Ipv4Addr address);
AddressText Ipv6Text(const Ipv6Addr& address);
