// LSP control's own small view of the protection rings that the static LSP manager configures: whether
// each direction has switched, and whom to tell when it does.
#pragma once

#include "tnq/keys.h"
#include "tnq/oam.h"
#include "zok/avl.h"

enum class RingSwitch : uint8_t { Normal = 0, Switched = 1 };

// A subscription to an LSP that enters the ring in `direction`.
struct RingSubscriberKey {
    RingDirection direction;
    TNQ_SUBS_LSP_KEY_S subscription;  // of type Ipv4User or XcIndex
};

inline int TNQ_CompareRingCbSubsLspKey(const RingSubscriberKey& a, const RingSubscriberKey& b) {
    if (int order = CompareInOrder(a.direction, b.direction)) return order;
    return TNQ_CompareSubscribeLspKey(a.subscription, b.subscription);
}

struct TNQ_RING_SUBS_NODE_S {
    TreeLink link;
    RingSubscriberKey key;
};

struct TNQ_RING_CB_S {
    TreeLink link;
    uint32_t RingId;  // never 0
    RingSwitch eastSwitchResult;
    RingSwitch westSwitchResult;
    uint8_t state;  // as the static LSP manager last reported it
    Tree<&TNQ_RING_SUBS_NODE_S::link, &TNQ_RING_SUBS_NODE_S::key, TNQ_CompareRingCbSubsLspKey> subscribers;  // owned
};
using Rings = Tree<&TNQ_RING_CB_S::link, &TNQ_RING_CB_S::RingId>;

// The mismatch alarms of a ring's OAM.
struct RingAlarmMismatch {
    TNQ_ALARM_MISMATCH_S east;
    TNQ_ALARM_MISMATCH_S west;
};
