// The keys by which tunnels, LSPs, segments and subscriptions are found, and their orders.
//
// A key with several forms is one type: its type code says which member of its union counts, and
// the other members mean nothing. The largest member comes first, so that `key{}` is all zeros.
// Comparators answer -1, 0 or 1. They take the type code first, so the keys of one type are one
// run of a tree, and then the fields of that form in an order that walks and displays rely on.
#pragma once

#include <cstring>

#include "tnq/mpls.h"

// Compares the pairs (a, b) one after the other; the first that differs decides.
template <class Field, class... Rest>
constexpr int CompareInOrder(Field a, Field b, Rest... rest) {
    if (a != b) return a < b ? -1 : 1;
    if constexpr (sizeof...(rest) == 0) {
        return 0;
    } else {
        return CompareInOrder(rest...);
    }
}

// Mixes fields into a hash. Given only fields that a comparator looks at, entries that compare equal hash alike.
template <class... Field>
constexpr uint32_t HashFields(Field... fields) {
    uint32_t hash = 2166136261u;
    ((hash = (hash ^ static_cast<uint32_t>(fields)) * 16777619u), ...);
    return hash ^ hash >> 15;
}

constexpr int TNQ_CompareUlong(uint32_t a, uint32_t b) { return CompareInOrder(a, b); }
constexpr int TNQ_CompareUint32(uint32_t a, uint32_t b) { return CompareInOrder(a, b); }
constexpr int TNQ_CompareUchar(uint8_t a, uint8_t b) { return CompareInOrder(a, b); }
constexpr int TNQ_CompareIfGroupKey(uint32_t a, uint32_t b) { return CompareInOrder(a, b); }
constexpr int TNQ_CompareNoneNullLabelInSegmentKey(uint32_t a, uint32_t b) { return CompareInOrder(a, b); }
constexpr int TNQ_CompareSrTpRemoteLabelKey(uint32_t a, uint32_t b) { return CompareInOrder(a, b); }

inline int CompareIpv6(const Ipv6Addr& a, const Ipv6Addr& b) {
    return CompareInOrder(std::memcmp(a.data(), b.data(), a.size()), 0);
}

inline int TNQ_SRH_CompareSidKey(const Ipv6Addr& a, const Ipv6Addr& b) { return CompareIpv6(a, b); }

// The two LSR ids of an IPv6 or SRH tunnel or LSP.
struct Ipv6Ends {
    Ipv6Addr ingress;
    Ipv6Addr egress;
};

inline int CompareIpv6Ends(const Ipv6Ends& a, const Ipv6Ends& b) {
    if (int order = CompareIpv6(a.ingress, b.ingress)) return order;
    return CompareIpv6(a.egress, b.egress);
}

// ---- Tunnels ----

enum class TunnelKeyType : uint16_t {
    None = 0,
    P2p = 1,
    P2mp = 4,
    Gmpls = 8,
    Ipv6 = 0x200,
    Srh = 0x8000,
    // Only inspection queries name these; no tunnel has them.
    P2pVc = 0x400,
    P2pNv = 0x1000,
    P2mpNv = 0x4000,
};

constexpr bool IsIpv6(TunnelKeyType type) { return IsIpv6TunnelType(static_cast<uint16_t>(type)); }

struct Ipv4Session {
    Ipv4Addr egress;       // the P2MP id of a P2MP tunnel
    Ipv4Addr extTunnelId;  // the ingress LSR id
};

struct TNQ_TUNNEL_KEY_S {
    TunnelKeyType type;
    uint16_t tunnelId;
    union {
        Ipv6Ends ipv6;     // Ipv6, Srh
        Ipv4Session ipv4;  // P2p, P2mp, Gmpls
    };

    bool IsIpv6() const { return ::IsIpv6(type); }
    // For reports that print the IPv4 fields of any key: zeros for an IPv6 key.
    Ipv4Session Ipv4() const { return IsIpv6() ? Ipv4Session{} : ipv4; }
};
using TNQ_IPV6_TUNNEL_KEY_S = TNQ_TUNNEL_KEY_S;

inline TNQ_TUNNEL_KEY_S MakeTunnelKey(TunnelKeyType type, Ipv4Addr egress, uint16_t tunnelId, Ipv4Addr extTunnelId) {
    TNQ_TUNNEL_KEY_S key{type, tunnelId, {}};
    key.ipv4 = {egress, extTunnelId};
    return key;
}

inline TNQ_TUNNEL_KEY_S MakeIpv6TunnelKey(TunnelKeyType type, uint16_t tunnelId, const Ipv6Ends& ends) {
    return {type, tunnelId, {ends}};
}

inline int TNQ_CompareP2PTunnelKey(const TNQ_TUNNEL_KEY_S& a, const TNQ_TUNNEL_KEY_S& b) {
    return CompareInOrder(a.tunnelId, b.tunnelId, a.ipv4.extTunnelId, b.ipv4.extTunnelId, a.ipv4.egress, b.ipv4.egress);
}

inline int TNQ_CompareP2MPTunnelKey(const TNQ_TUNNEL_KEY_S& a, const TNQ_TUNNEL_KEY_S& b) {
    return CompareInOrder(a.ipv4.extTunnelId, b.ipv4.extTunnelId, a.ipv4.egress, b.ipv4.egress, a.tunnelId, b.tunnelId);
}

inline int TNQ_CompareIPV6TunnelKey(const TNQ_TUNNEL_KEY_S& a, const TNQ_TUNNEL_KEY_S& b) {
    if (int order = CompareInOrder(a.type, b.type, a.tunnelId, b.tunnelId)) return order;
    return CompareIpv6Ends(a.ipv6, b.ipv6);
}

inline int TNQ_CompareTunnelKey(const TNQ_TUNNEL_KEY_S& a, const TNQ_TUNNEL_KEY_S& b) {
    if (a.type != b.type) return a.type < b.type ? -1 : 1;
    switch (a.type) {
        case TunnelKeyType::P2p:
        case TunnelKeyType::Gmpls: return TNQ_CompareP2PTunnelKey(a, b);
        case TunnelKeyType::P2mp: return TNQ_CompareP2MPTunnelKey(a, b);
        default: return a.IsIpv6() ? TNQ_CompareIPV6TunnelKey(a, b) : 0;
    }
}

inline bool operator==(const TNQ_TUNNEL_KEY_S& a, const TNQ_TUNNEL_KEY_S& b) { return TNQ_CompareTunnelKey(a, b) == 0; }

// ---- LSPs ----

enum class LspKeyType : uint16_t {
    None = 0,
    P2p = 1,
    P2mp = 4,
    Gmpls = 8,
    BiStatic = 0x13,
    StaticCr = 0x91,
    Ring = 0x111,
    SrTe = 0x400,
    Srh = 0x1000,
    Ipv6 = 0x2000,
    // Only inspection queries name these; no LSP has them.
    P2pVc = 0x40,
    P2pNv = 0x200,
    P2mpNv = 0x800,
};

constexpr bool IsIpv6(LspKeyType type) { return IsIpv6LspType(static_cast<uint16_t>(type)); }

struct Ipv4LspId {
    Ipv4Addr egress;       // the P2MP id of a P2MP LSP
    Ipv4Addr extTunnelId;  // the ingress LSR id
    Ipv4Addr sender;
    uint32_t rsvpXcIndex;  // not part of a P2MP LSP's identity
};

enum class SlspDirection : uint32_t { None = 0, Forward = 1, Backward = 2 };

// The two directions of a bidirectional static LSP, forward first.
inline constexpr SlspDirection kBothSlspDirections[] = {SlspDirection::Forward, SlspDirection::Backward};

struct StaticLspId {
    uint32_t LspNameId;
    SlspDirection direction;  // not part of a static CR-LSP's identity
};

enum class RingLspType : uint32_t {
    None = 0,
    EastWorking = 1,
    EastProtection = 2,
    WestWorking = 3,
    WestProtection = 4
};

struct RingLspId {
    uint32_t RingId;
    uint8_t SinkNodeId;
    RingLspType lspType;
};

constexpr bool HasStaticLabels(LspKeyType type) {
    return type == LspKeyType::BiStatic || type == LspKeyType::StaticCr || type == LspKeyType::Ring;
}

struct TNQ_LSP_KEY_S {
    LspKeyType type;
    uint16_t tunnelId;  // 0 in static and ring keys, as is lspId
    uint16_t lspId;
    union {
        Ipv6Ends ipv6;     // Ipv6, Srh
        Ipv4LspId ipv4;    // P2p, P2mp, Gmpls, SrTe
        StaticLspId slsp;  // BiStatic, StaticCr
        RingLspId ring;    // Ring
    };

    bool IsIpv6() const { return ::IsIpv6(type); }
    bool IsStatic() const { return type == LspKeyType::BiStatic || type == LspKeyType::StaticCr; }
    // Whether the label agent gives this LSP's labels from its static pool.
    bool HasStaticLabels() const { return ::HasStaticLabels(type); }
    // For reports that print the IPv4 fields of any key: zeros for an IPv6 key.
    Ipv4LspId Ipv4() const { return IsIpv6() ? Ipv4LspId{} : ipv4; }
};
using TNQ_IPV6_LSP_KEY_S = TNQ_LSP_KEY_S;

inline TNQ_LSP_KEY_S MakeLspKey(LspKeyType type, uint16_t tunnelId, uint16_t lspId, const Ipv4LspId& ipv4) {
    TNQ_LSP_KEY_S key{type, tunnelId, lspId, {}};
    key.ipv4 = ipv4;
    return key;
}

inline TNQ_LSP_KEY_S MakeIpv6LspKey(LspKeyType type, uint16_t tunnelId, uint16_t lspId, const Ipv6Ends& ends) {
    return {type, tunnelId, lspId, {ends}};
}

inline TNQ_LSP_KEY_S MakeBiStaticLspKey(uint32_t lspNameId, SlspDirection direction) {
    TNQ_LSP_KEY_S key{LspKeyType::BiStatic, 0, 0, {}};
    key.slsp = {lspNameId, direction};
    return key;
}

inline TNQ_LSP_KEY_S MakeStaticCrLspKey(uint32_t lspNameId) {
    TNQ_LSP_KEY_S key{LspKeyType::StaticCr, 0, 0, {}};
    key.slsp = {lspNameId, SlspDirection::None};
    return key;
}

inline TNQ_LSP_KEY_S MakeRingLspKey(uint32_t ringId, uint8_t sinkNodeId, RingLspType lspType) {
    TNQ_LSP_KEY_S key{LspKeyType::Ring, 0, 0, {}};
    key.ring = {ringId, sinkNodeId, lspType};
    return key;
}

// The LSPs of one tunnel lie next to each other, by LSP id.
inline int TNQ_CompareP2pLspKey(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    return CompareInOrder(a.tunnelId, b.tunnelId, a.ipv4.extTunnelId, b.ipv4.extTunnelId, a.ipv4.egress, b.ipv4.egress,
                          a.lspId, b.lspId, a.ipv4.sender, b.ipv4.sender, a.ipv4.rsvpXcIndex, b.ipv4.rsvpXcIndex);
}

inline int TNQ_CompareP2mpLspKey(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    return CompareInOrder(a.ipv4.egress, b.ipv4.egress, a.tunnelId, b.tunnelId, a.ipv4.extTunnelId, b.ipv4.extTunnelId,
                          a.lspId, b.lspId, a.ipv4.sender, b.ipv4.sender);
}

inline int CompareStaticLspId(const StaticLspId& a, const StaticLspId& b) {
    return CompareInOrder(a.LspNameId, b.LspNameId, a.direction, b.direction);
}

inline int TNQ_CompareBiSLspKey(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    return CompareStaticLspId(a.slsp, b.slsp);
}

inline int TNQ_CompareRingLspKey(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    return CompareInOrder(a.ring.RingId, b.ring.RingId, a.ring.SinkNodeId, b.ring.SinkNodeId, a.ring.lspType,
                          b.ring.lspType);
}

inline int TNQ_CompareIPV6LspKey(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    if (int order = CompareInOrder(a.type, b.type, a.tunnelId, b.tunnelId)) return order;
    if (int order = CompareIpv6Ends(a.ipv6, b.ipv6)) return order;
    return CompareInOrder(a.lspId, b.lspId);
}

// Two keys of one type, whatever it is. Kept out of line, so that the comparison of P2P keys, by far the
// most frequent, is short enough to be inlined where trees descend.
[[gnu::noinline]] inline int TNQ_CompareLspKeyOfType(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    switch (a.type) {
        case LspKeyType::P2p:
        case LspKeyType::Gmpls:
        case LspKeyType::SrTe: return TNQ_CompareP2pLspKey(a, b);
        case LspKeyType::P2mp: return TNQ_CompareP2mpLspKey(a, b);
        case LspKeyType::BiStatic: return TNQ_CompareBiSLspKey(a, b);
        case LspKeyType::StaticCr: return CompareInOrder(a.slsp.LspNameId, b.slsp.LspNameId);
        case LspKeyType::Ring: return TNQ_CompareRingLspKey(a, b);
        case LspKeyType::Srh:
        case LspKeyType::Ipv6: return TNQ_CompareIPV6LspKey(a, b);
        default: return 0;
    }
}

inline int TNQ_CompareLspKey(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    if (a.type != b.type) return a.type < b.type ? -1 : 1;
    return a.type == LspKeyType::P2p ? TNQ_CompareP2pLspKey(a, b) : TNQ_CompareLspKeyOfType(a, b);
}

inline bool operator==(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) { return TNQ_CompareLspKey(a, b) == 0; }

// Mixes only fields that TNQ_CompareLspKey looks at for the key's type, so that keys that compare equal hash
// alike whatever the rest of their bytes hold.
inline uint32_t TNQ_HashLspKey(const TNQ_LSP_KEY_S& key) {
    uint32_t hash = 2166136261u;
    const auto mix = [&hash](uint32_t value) { hash = (hash ^ value) * 16777619u; };
    mix(static_cast<uint32_t>(key.type));
    switch (key.type) {
        case LspKeyType::P2p:
        case LspKeyType::Gmpls:
        case LspKeyType::SrTe:
        case LspKeyType::P2mp:
            mix(key.tunnelId);
            mix(key.lspId);
            mix(key.ipv4.extTunnelId);
            mix(key.ipv4.egress);
            mix(key.ipv4.sender);
            break;
        case LspKeyType::BiStatic:
        case LspKeyType::StaticCr: mix(key.slsp.LspNameId); break;
        case LspKeyType::Ring: mix(key.ring.RingId); break;
        case LspKeyType::Srh:
        case LspKeyType::Ipv6:
            mix(key.tunnelId);
            mix(key.lspId);
            break;
        default: break;
    }
    return hash ^ hash >> 15;
}

// For keys of the IPv4 forms.
inline bool IsOfSameTunnel(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    return a.tunnelId == b.tunnelId && a.ipv4.egress == b.ipv4.egress && a.ipv4.extTunnelId == b.ipv4.extTunnelId;
}

// ---- Segments, requests and leaves of an LSP ----

struct TNQ_IN_SEG_KEY_S {
    uint32_t InLabel;
    uint32_t InIfIndex;
    Ipv4Addr PrevHopAddr;

    bool operator==(const TNQ_IN_SEG_KEY_S&) const = default;
};

inline int TNQ_CompareInSegmentKey(const TNQ_IN_SEG_KEY_S& a, const TNQ_IN_SEG_KEY_S& b) {
    return CompareInOrder(a.InIfIndex, b.InIfIndex, a.PrevHopAddr, b.PrevHopAddr, a.InLabel, b.InLabel);
}

struct TNQ_OUT_SEG_KEY_S {
    uint32_t OutLabel;
    uint32_t OutIfIndex;
    Ipv4Addr NextHopAddr;

    bool operator==(const TNQ_OUT_SEG_KEY_S&) const = default;
};

inline int TNQ_CompareOutSegmentKey(const TNQ_OUT_SEG_KEY_S& a, const TNQ_OUT_SEG_KEY_S& b) {
    return CompareInOrder(a.OutIfIndex, b.OutIfIndex, a.NextHopAddr, b.NextHopAddr, a.OutLabel, b.OutLabel);
}

// The segment entries of a request record. Unlike an LSP's own out-segments, these go by label first.
inline int TNQ_CompareTnqiInSegKey(const TNQ_IN_SEG_KEY_S& a, const TNQ_IN_SEG_KEY_S& b) {
    return TNQ_CompareInSegmentKey(a, b);
}

inline int TNQ_CompareTnqiOutSegKey(const TNQ_OUT_SEG_KEY_S& a, const TNQ_OUT_SEG_KEY_S& b) {
    return CompareInOrder(a.OutLabel, b.OutLabel, a.OutIfIndex, b.OutIfIndex, a.NextHopAddr, b.NextHopAddr);
}

// A pending request on a pair of segments. The out side comes first, so the requests of one
// out-segment are adjacent; the in-label is left out because it may not be known yet.
struct TNQ_CTRL_CB_KEY_S {
    uint32_t uiOutIf;
    Ipv4Addr uiNextHop;
    uint32_t uiOutLabel;
    uint32_t uiInIf;
    Ipv4Addr uiPrevHop;
};

inline int TNQ_CompareCtrlCbKey(const TNQ_CTRL_CB_KEY_S& a, const TNQ_CTRL_CB_KEY_S& b) {
    return CompareInOrder(a.uiOutIf, b.uiOutIf, a.uiNextHop, b.uiNextHop, a.uiOutLabel, b.uiOutLabel, a.uiInIf,
                          b.uiInIf, a.uiPrevHop, b.uiPrevHop);
}

struct TNQ_LEAF_KEY_S {
    NodeRole role;  // Transit, or Egress for a leaf on this router
    Ipv4Addr address;
};

inline int TNQ_CompareLeafKey(const TNQ_LEAF_KEY_S& a, const TNQ_LEAF_KEY_S& b) {
    return CompareInOrder(a.role, b.role, a.address, b.address);
}

struct TNQ_P2MP_SUB_LSP_KEY_S {
    NodeRole role;
    uint8_t spare;  // echoed to the client as it came
    uint16_t subGroupId;
    Ipv4Addr subGroupOriginator;
    Ipv4Addr s2lDestination;
};

// ---- Next hops and routes of static LSPs ----

struct TNQ_NHP_KEY_S {
    uint32_t OutIfIndex;
    Ipv4Addr NextHopAddr;
};

inline int TNQ_CompareNHPKey(const TNQ_NHP_KEY_S& a, const TNQ_NHP_KEY_S& b) {
    return CompareInOrder(a.OutIfIndex, b.OutIfIndex, a.NextHopAddr, b.NextHopAddr);
}

// The static LSPs under a next hop and under a route subscription.
inline int TNQ_CompareCfgCBKey(const StaticLspId& a, const StaticLspId& b) { return CompareStaticLspId(a, b); }
inline int TNQ_CompareRtBiSLspKey(const StaticLspId& a, const StaticLspId& b) { return CompareStaticLspId(a, b); }

struct TNQ_RT_SUBS_KEY_S {
    Ipv4Addr address;
    uint8_t maskLength;
};

inline int TNQ_CompareRtSubsKey(const TNQ_RT_SUBS_KEY_S& a, const TNQ_RT_SUBS_KEY_S& b) {
    return CompareInOrder(a.address, b.address, a.maskLength, b.maskLength);
}

// ---- Associated groups, SR-TP and egress OAM ----

struct TNQ_ASSOCI_TNL_GRP_KEY_S {
    uint16_t Preference;  // the split tunnel's tunnel id, 0 for the original itself; lower is preferred
    uint32_t OriginalFtid;
    uint32_t SplitFtid;
};

// The order of the store: a group's members lie together, the most preferred first.
inline int TNQ_CompareAssociTnlKeyWithPreference(const TNQ_ASSOCI_TNL_GRP_KEY_S& a, const TNQ_ASSOCI_TNL_GRP_KEY_S& b) {
    return CompareInOrder(a.OriginalFtid, b.OriginalFtid, a.Preference, b.Preference, a.SplitFtid, b.SplitFtid);
}

// The order of send entries, which may outlive the split tunnel that gave the preference.
inline int TNQ_CompareAssociateTunnelKey(const TNQ_ASSOCI_TNL_GRP_KEY_S& a, const TNQ_ASSOCI_TNL_GRP_KEY_S& b) {
    return CompareInOrder(a.OriginalFtid, b.OriginalFtid, a.SplitFtid, b.SplitFtid);
}

struct TNQ_SRTP_REMOTE_TUNNEL_KEY_S {
    bool isIpv6;
    union {
        Ipv6Addr ipv6Ingress;
        Ipv4Addr ipv4Ingress;
    };
    uint32_t tunnelId;
    uint32_t tunnelType;  // from the configuration; 0 in a key that was built from a tunnel
};

inline int TNQ_CompareSrTpReverseLspKey(const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& a, const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& b) {
    if (int order = CompareInOrder(a.isIpv6, b.isIpv6)) return order;
    int order = a.isIpv6 ? CompareIpv6(a.ipv6Ingress, b.ipv6Ingress) : CompareInOrder(a.ipv4Ingress, b.ipv4Ingress);
    return order != 0 ? order : CompareInOrder(a.tunnelId, b.tunnelId);
}

inline int TNQ_CompareSrTpRemoteTunnelKey(const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& a,
                                          const TNQ_SRTP_REMOTE_TUNNEL_KEY_S& b) {
    if (int order = CompareInOrder(a.tunnelType, b.tunnelType)) return order;
    return TNQ_CompareSrTpReverseLspKey(a, b);
}

// Several egress LSPs may name the same backward tunnel, so the LSP is part of the key.
struct TNQ_EGRESS_OAM_BACKWARD_KEY_S {
    uint32_t BackwardTnlNameID;
    TNQ_LSP_KEY_S lspKey;
};

inline int TNQ_CompareEgressOamBackward(const TNQ_EGRESS_OAM_BACKWARD_KEY_S& a,
                                        const TNQ_EGRESS_OAM_BACKWARD_KEY_S& b) {
    if (int order = CompareInOrder(a.BackwardTnlNameID, b.BackwardTnlNameID)) return order;
    return TNQ_CompareLspKey(a.lspKey, b.lspKey);
}

// ---- Subscriptions ----

// A subscription key's type is the number of the client's sub-TLV that carried it.
enum class SubscriptionLspKeyType : uint16_t {
    None = 0,
    P2p = 4,
    P2mp = 5,
    Ipv4User = 13,
    Forward = 15,
    XcIndex = 17,
    P2pVc = 74,
    P2pVcDest = 75,
    Ring = 107,
    SrTe = 148,
    Srh = 151,
    RemoteLabel = 162,
    BindingSid = 168,
    Ipv6 = 176,
    User = 177,
};

struct UserLspKey {
    uint32_t uiTunnelNameId;
    SlotRole ucPrimaryFlag;
    uint8_t ucCompatibleMode;
};

struct FwdLspKey {
    uint32_t uiVrfId;
    uint32_t uiTunnelType;
    uint32_t uiFTunnelId;
    SlotRole ucPrimaryFlag;
};

struct XcIndexKey {
    uint32_t uiVrId;
    uint32_t uiVrfId;
    uint32_t uiLspXcIndex;
};

struct VcDestLspKey {
    Ipv4Addr uiSourceIpAddr;
    Ipv4Addr uiDestIpAddr;
    SlotRole ucPrimaryFlag;
    uint16_t vcId;
};

enum RingDirection : uint8_t { TNQ_RING_DIRECTION_NONE = 0, TNQ_RING_DIRECTION_EAST = 1, TNQ_RING_DIRECTION_WEST = 2 };

struct TNQ_SUBS_RING_KEY_S {
    uint32_t RingId;
    RingDirection direction;
    uint8_t SinkNodeId;
};

// As the resource manager knows a ring: by direction, without a sink.
inline int TNQ_CompareRingKey(const TNQ_SUBS_RING_KEY_S& a, const TNQ_SUBS_RING_KEY_S& b) {
    return CompareInOrder(a.RingId, b.RingId, a.direction, b.direction);
}

struct TNQ_SUBS_LSP_KEY_S {
    SubscriptionLspKeyType usLspKeyType;
    union {
        TNQ_LSP_KEY_S lsp;         // P2p, P2mp, P2pVc, SrTe, Srh, Ipv6
        UserLspKey user;           // Ipv4User, User
        FwdLspKey fwd;             // Forward
        XcIndexKey xc;             // XcIndex
        VcDestLspKey vcDest;       // P2pVcDest
        TNQ_SUBS_RING_KEY_S ring;  // Ring
        uint32_t remoteLabel;      // RemoteLabel
        uint32_t bindingSid;       // BindingSid
    } unLspKey;
};

enum class SubscriptionTunnelKeyType : uint16_t { None = 0, FtId = 7, StId = 16 };

struct TNQ_SUBS_TNNL_KEY_S {
    SubscriptionTunnelKeyType usTnnlKeyType;
    uint32_t uiVrfId;
    union {
        uint32_t uiTnnlType;  // FtId
        uint32_t StId;        // StId
    };
    uint32_t uiFTunnelId;
};

int TNQ_CompareUserLspKey(const UserLspKey& a, const UserLspKey& b);
int TNQ_CompareFwdLspKey(const FwdLspKey& a, const FwdLspKey& b);
int TNQ_CompareP2pvcDestLspKey(const VcDestLspKey& a, const VcDestLspKey& b);
int TNQ_CompareSubscribeRingLspKey(const TNQ_SUBS_RING_KEY_S& a, const TNQ_SUBS_RING_KEY_S& b);
int TNQ_CompareSubscribeLspKey(const TNQ_SUBS_LSP_KEY_S& a, const TNQ_SUBS_LSP_KEY_S& b);
int TNQ_CompareSubscribeTnnlKey(const TNQ_SUBS_TNNL_KEY_S& a, const TNQ_SUBS_TNNL_KEY_S& b);
