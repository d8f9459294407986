// The image of a tunnel key that the tunnel displays take as a lookup key and as their cursor, from a key.
#pragma once

#include "tnq/keys.h"
#include "tnq/mpls.h"
#include "tnq/wire.h"
#include "tnq/wire/te_displays.h"

using ted::TunnelDisplayKey;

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
