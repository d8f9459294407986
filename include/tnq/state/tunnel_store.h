// The trees of tunnels, their groups and the feature blocks. Each tree owns its elements; a tunnel
// is owned by the tree of its key.
#pragma once

#include "tnq/crc.h"
#include "tnq/gmpls.h"
#include "tnq/ring.h"
#include "tnq/srh.h"
#include "tnq/tunnel.h"
#include "tnq/tunnel_group.h"

struct TunnelStore {
    TunnelsByKey byKey;      // P2P, P2MP and GMPLS tunnels
    TunnelsByKey byIpv6Key;  // IPv6 and SRH tunnels
    TunnelsByFtId byFtId;
    DisplacedTunnels displaced;  // those that lost their place in byFtId to a newer tunnel
    TunnelsByStId byStId;        // those with a name index
    TunnelsByBindIf byBindIf;    // GMPLS tunnels
    SelfPingTunnels selfPing;

    TunnelGroups groups;
    AssociatedMembers associatedMembers;
    OriginalTunnels originals;

    SlspNodes slspNodes;
    PreemptedSlsps preemptedSlsps;
    Rings rings;
    GmplsTeLinks teLinks;
    GmplsDataLinks dataLinks;
    SrhSids sids;
    CrcInterfaces crcInterfaces;

    // A board promoted before its batch backup was whole may hold tunnels that name an associated group without
    // its membership, until the first aging after TEM's smoothing with it has made them leave or taken them away.
    bool mayNameGroupsWithoutMembership;

    uint32_t groupAllocFailures;
    uint32_t dataLinkPoolFailures;
    uint32_t dataLinkLabelFailures;

    TunnelsByKey& TreeOf(const TNQ_TUNNEL_KEY_S& key) { return key.IsIpv6() ? byIpv6Key : byKey; }
    const TunnelsByKey& TreeOf(const TNQ_TUNNEL_KEY_S& key) const { return key.IsIpv6() ? byIpv6Key : byKey; }
};
