// What fault detection and OAM know about an LSP or a tunnel, and the two small stores of OAM: the
// egress nodes and the trail-trace identities last sent to the TP OAM component.
#pragma once

#include "tnq/request_fields.h"
#include "zok/avl.h"

// As stored. The fault-detection interface numbers up and down the other way round.
enum class FaultState : uint8_t { Unknown = 0, Up = 1, Down = 2 };

// What OAM last reported.
struct OamReport {
    FaultState OamState;
    uint8_t OamType;
    uint8_t DetectType;
    uint32_t AlarmType;
    uint32_t FeNodeId;
    uint32_t IfIndex;
    uint32_t OAMLspXcIndex;
    uint32_t BackwardTnlNameID;
};

struct Y1711Mismatch {
    uint32_t alarmType;
    uint32_t ttsiType;
    Ipv4Addr lsrId;
    uint32_t serviceId;
};

struct Y1731Mismatch {
    uint32_t alarmType;
    uint32_t mepId;
    std::array<char, 48> megId;
};

// The details of the mismatch alarms that OAM has reported. The holder owns the records; null is no alarm.
struct TNQ_ALARM_MISMATCH_S {
    enum Y1711Alarm { Bdi, Fdi, Cv };

    std::array<Y1711Mismatch*, 3> y1711;
    Y1731Mismatch* y1731;

    bool Empty() const { return !y1711[Bdi] && !y1711[Fdi] && !y1711[Cv] && !y1731; }
};

// The OAM at the egress of one LSP. Decoders fill an unlinked one as their record.
struct TNQ_EGRESS_OAM_NODE_S {
    TreeLink byKey;
    TreeLink byBackwardTunnel;
    TNQ_LSP_KEY_S key;
    uint32_t BackwardTnlNameID;  // the configured one while the node is linked under it, else 0
    OamParameters OamInfo;
    OamReport OamState;
    uint32_t BackupVerNum;
    uint32_t SmthVerNum;
    uint8_t AgingState;
    TNQ_ALARM_MISMATCH_S mismatch;
};

inline TNQ_EGRESS_OAM_BACKWARD_KEY_S BackwardKeyOf(const TNQ_EGRESS_OAM_NODE_S& node) {
    return {node.BackwardTnlNameID, node.key};
}

using EgressOamByKey = Tree<&TNQ_EGRESS_OAM_NODE_S::byKey, &TNQ_EGRESS_OAM_NODE_S::key, TNQ_CompareLspKey>;
using EgressOamByBackwardTunnel =
    Tree<&TNQ_EGRESS_OAM_NODE_S::byBackwardTunnel, BackwardKeyOf, TNQ_CompareEgressOamBackward>;

template <class Address>
struct TtsiEvent {
    TreeLink link;
    uint32_t TnlNameId;
    uint32_t SlspNameId;
    Address RemoteLsrId;
    uint32_t RemoteTunnelId;
};
using TNQ_TPOAM_TTSI_EVENT_S = TtsiEvent<Ipv4Addr>;

template <class Address>
using TtsiEventTree = Tree<&TtsiEvent<Address>::link, &TtsiEvent<Address>::TnlNameId>;
