// Who wants to hear about an LSP or a tunnel, and which routes this component follows in its turn.
// A subscription names its object by a key, so it can exist before the object and outlive it.
#pragma once

#include "tnq/keys.h"
#include "zok/list.h"
#include "zok/tlv.h"

struct TNQ_TUNNEL_CB_S;

// Bits of a subscriber's options.
enum SubscriptionOptionBit : uint32_t {
    TNQ_SUBS_OPTION_LEAVES = 0x1,
    TNQ_SUBS_OPTION_LOCAL_LEAVES = 0x2,
    TNQ_SUBS_OPTION_EGRESS_FILTER = 0x4,  // only for the egress address in optionValue
    TNQ_SUBS_OPTION_DOWNSTREAM = 0x8,
};

// A client's request to subscribe, or to stop.
struct TNQ_SUBSCRIBE_INFO_S {
    uint8_t ucTlvType;  // says which of the keys counts, if any
    TNQ_SUBS_LSP_KEY_S stSubsLspKey;
    TNQ_SUBS_TNNL_KEY_S stSubsTnnlKey;
    uint32_t uiTransNum;
    uint32_t uiSubsPid;
    uint32_t uiSubsFlag;  // SubscriptionOptionBit
    Ipv4Addr uiFilterEgressAddr;
    Bytes pstUserData;  // a whole TLV inside the received message; empty when none came
};

// One subscriber. It is allocated with its user data behind it, so TNQ_Delete frees both.
struct TNQ_SUBS_COMP_INFO_S {
    ListLink link;
    uint32_t pid;
    uint32_t options;  // SubscriptionOptionBit
    uint32_t optionValue;
    Buffer userData;  // a whole TLV, echoed to the subscriber with every update
};

// The newest subscriber comes first.
using SubscriberList = List<&TNQ_SUBS_COMP_INFO_S::link>;

struct TNQ_SUBSCRIBE_LSP_CB_S {
    TreeLink link;
    TNQ_SUBS_LSP_KEY_S key;
    SubscriberList subscribers;
};

using LspSubscriptionTree =
    Tree<&TNQ_SUBSCRIBE_LSP_CB_S::link, &TNQ_SUBSCRIBE_LSP_CB_S::key, TNQ_CompareSubscribeLspKey>;

struct TNQ_SUBSCRIBE_TNNL_CB_S {
    TreeLink link;
    TNQ_SUBS_TNNL_KEY_S key;
    TNQ_TUNNEL_CB_S* tunnel;  // null while the tunnel does not exist
    SubscriberList subscribers;
};

using TunnelSubscriptionTree =
    Tree<&TNQ_SUBSCRIBE_TNNL_CB_S::link, &TNQ_SUBSCRIBE_TNNL_CB_S::key, TNQ_CompareSubscribeTnnlKey>;

// A subscriber to the CRC information of all LSPs.
struct TNQ_SUBS_LSP_CRC_INFO_S {
    ListLink link;
    uint32_t pid;
};

using CrcSubscriberList = List<&TNQ_SUBS_LSP_CRC_INFO_S::link>;

// ---- Routes ----

struct TNQ_ROUTE_SUBS_TNL_NODE_S {
    TreeLink link;
    TNQ_TUNNEL_KEY_S key;
};

enum class RouteSubscriptionState : uint8_t { None = 0, Sent = 1, CostKnown = 2 };

// A destination whose route cost is followed, with the tunnels that inherit it.
struct TNQ_ROUTE_SUBS_NODE_S {
    TreeLink link;
    Ipv4Addr destination;
    uint32_t cost;
    uint8_t maskLength;
    RouteSubscriptionState SubState;
    Tree<&TNQ_ROUTE_SUBS_TNL_NODE_S::link, &TNQ_ROUTE_SUBS_TNL_NODE_S::key, TNQ_CompareTunnelKey> tunnels;
};

using RouteSubscriptionTree = Tree<&TNQ_ROUTE_SUBS_NODE_S::link, &TNQ_ROUTE_SUBS_NODE_S::destination>;

// ---- Next hops of static LSPs ----

// One direction of a bidirectional static LSP, or a static CR-LSP (direction 0), that follows a next hop.
struct SlspRouteUser {
    TreeLink link;
    std::pair<uint32_t, uint32_t> key;  // LspNameId and direction
};

using SlspRouteUsers = Tree<&SlspRouteUser::link, &SlspRouteUser::key>;

// A next hop of static LSPs that has no configured out-interface, whose direct route RM4 reports.
struct TNQ_SLSPM_ROUTE_SUBS_NODE_S {
    TreeLink link;
    std::pair<Ipv4Addr, uint8_t> key;  // the address and the mask length, always 32
    uint32_t outIfIndex;               // all ones until RM4 reports a direct route
    SlspRouteUsers directions;
    SlspRouteUsers crLsps;
};

using SlspRouteSubscriptionTree = Tree<&TNQ_SLSPM_ROUTE_SUBS_NODE_S::link, &TNQ_SLSPM_ROUTE_SUBS_NODE_S::key>;
