// The 52-byte image of a tunnel key that the tunnel displays take as a lookup key and as their cursor.
// It holds both key forms: the IPv4 key in its first 16 bytes, the IPv6 key in the rest, and the type of
// the key in use always in its first two bytes.
#pragma once

#include "tnq/keys.h"
#include "tnq/mpls.h"
#include "tnq/wire.h"

struct TunnelDisplayKey {
    be16 type;
    be16 zero1;
    be32 egress;
    be16 tunnelId;
    be16 zero2;
    be32 ingress;
    be16 ipv6Type;
    be16 ipv6TunnelId;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;

    bool IsIpv6() const { return IsIpv6TunnelType(type); }
    TNQ_TUNNEL_KEY_S Key() const {
        if (IsIpv6()) {
            return MakeIpv6TunnelKey(static_cast<TunnelKeyType>(ipv6Type.value()), ipv6TunnelId,
                                     {ipv6Ingress, ipv6Egress});
        }
        return MakeTunnelKey(static_cast<TunnelKeyType>(type.value()), egress, tunnelId, ingress);
    }
};
static_assert(sizeof(TunnelDisplayKey) == 52);

inline TunnelDisplayKey TNQ_TunnelDisplayKeyOf(const TNQ_TUNNEL_KEY_S& key) {
    TunnelDisplayKey cursor{};
    cursor.type = Raw(key.type);
    if (key.IsIpv6()) {
        cursor.ipv6Type = Raw(key.type);
        cursor.ipv6TunnelId = key.tunnelId;
        cursor.ipv6Ingress = key.ipv6.ingress;
        cursor.ipv6Egress = key.ipv6.egress;
    } else {
        cursor.egress = key.ipv4.egress;
        cursor.tunnelId = key.tunnelId;
        cursor.ingress = key.ipv4.extTunnelId;
    }
    return cursor;
}
