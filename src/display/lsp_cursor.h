// The 64-byte image of an LSP key that the TE LSP displays take as a lookup key and as their cursor: the
// IPv4 form in its first 24 bytes and the IPv6 form in the rest, the type of the key in use always in its
// first two bytes.
#pragma once

#include "tnq/keys.h"
#include "tnq/mpls.h"
#include "tnq/wire.h"

struct Ipv4LspKeyImage {
    be16 type;
    be16 zero;
    be32 word4;  // egress, P2MP id, name id or ring id
    be32 word8;  // LSP id then tunnel id; a static LSP's direction; a ring LSP's sink node
    be32 extTunnelId;
    be32 sender;
    be32 word20;  // the RSVP XC index; a ring LSP's type
};
static_assert(sizeof(Ipv4LspKeyImage) == 24);

struct LspKeyImage {
    Ipv4LspKeyImage ipv4;
    be16 ipv6Type;
    be16 ipv6TunnelId;
    be16 ipv6LspId;
    be16 zero;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
};
static_assert(sizeof(LspKeyImage) == 64);

inline uint32_t TNQ_LspAndTunnelWord(uint16_t lspId, uint16_t tunnelId) { return uint32_t{lspId} << 16 | tunnelId; }

LspKeyImage TNQ_LspKeyImageOf(const TNQ_LSP_KEY_S& key);
TNQ_LSP_KEY_S TNQ_LspKeyOfImage(const LspKeyImage& image);
