// The interfaces on which MPLS TE is enabled, and the next hops that static LSPs use on them.
#pragma once

#include "tnq/keys.h"
#include "zok/avl.h"

// The state of one subscription at the interface manager.
enum IfmSubscriptionState : uint8_t {
    TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED = 0,
    TNQ_IFM_SUBS_STATUS_SUBSCRIBING = 1,
    TNQ_IFM_SUBS_STATUS_SUBSCRIBED = 2,
    TNQ_IFM_SUBS_STATUS_UNSUBSCRIBING = 3,
};

// Any other IfState is down.
inline constexpr uint8_t TNQ_IF_STATE_UP = 1;

struct TNQ_IF_CB_S {
    TreeLink link;
    uint32_t IfIndex;

    // From the configuration.
    uint32_t MainIfIndex;
    uint32_t MplsMtu;
    uint8_t CrcCfgFlag;  // the trigger type: 1 when CRC errors are to be acted on

    // From the interface manager.
    uint32_t Mtu;
    Ipv4Addr IP4Addr;
    uint32_t IfGroupId;
    uint8_t IfState;
    uint8_t CrcErrFlag;
    uint8_t Coefficient;  // of the CRC-error rate, as is Power
    uint8_t Power;
    IfmSubscriptionState CrcFsm;
    IfmSubscriptionState MtuFsm;
    IfmSubscriptionState IpFsm;
    IfmSubscriptionState StateFsm;
    IfmSubscriptionState GrpIdFsm;

    // The interface manager's lookups take the block for absent. Outside a delete it marks an interface
    // that a batch delete has yet to reach.
    bool IsDeleting;
    uint8_t AgingState;
    uint32_t BackupVerNum;
    uint32_t TunnelNameIndex;  // the StId of the outer-layer tunnel whose interface this is, kept as it moves
    uint8_t OutLayerFlag;      // 1: the interface is such a tunnel's, and its state is the tunnel's
    Ipv4Addr OutLayerEgress;   // of that tunnel
    uint32_t OutLayerFtId;     // of that tunnel: what leaves by the interface stays in it, whatever its StId

    // The operator's configuration holds the TE link too. A TE link that both hold stays until both have let
    // it go; while the tunnel holds it, the interface manager's state and address of it wait in the two below
    // (on a standby, those that its master last backed up).
    uint8_t ConfiguredTeLinkFlag;
    uint8_t IfmIfState;
    Ipv4Addr IfmIP4Addr;
};

using InterfaceTree = Tree<&TNQ_IF_CB_S::link, &TNQ_IF_CB_S::IfIndex>;

// One direction of a static LSP that uses a next hop.
struct TNQ_LSP_CFG_CB_NODE_S {
    TreeLink link;
    StaticLspId key;
};

using LspConfigurationTree = Tree<&TNQ_LSP_CFG_CB_NODE_S::link, &TNQ_LSP_CFG_CB_NODE_S::key, TNQ_CompareCfgCBKey>;

struct TNQ_LSP_NHP_NODE_S {
    TreeLink link;
    TNQ_NHP_KEY_S key;
    LspConfigurationTree users;
};

using NextHopTree = Tree<&TNQ_LSP_NHP_NODE_S::link, &TNQ_LSP_NHP_NODE_S::key, TNQ_CompareNHPKey>;
