// The stores of OAM: the nodes of egress LSPs, and the trail-trace identities last sent for each tunnel.
#pragma once

#include "tnq/context.h"

// What adding and updating an egress node answer when they did not.
inline constexpr Result TNQ_EGRESS_OAM_NOT_DONE = 1;

// A new node takes the record's mismatch details away. A node that exists stays as it is.
Result TNQ_AddNodeToEgressOamTree(TNQ_EGRESS_OAM_NODE_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_UpdateEgressOamValue(const TNQ_EGRESS_OAM_NODE_S& record, TNQ_LOCAL_S& ctx);
void TNQ_DelNodeFromEgressOamTree(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// Link the node under the record's backward tunnel, and unlink it.
void TNQ_ProcEgressOamBackwardTnlNameID(const TNQ_EGRESS_OAM_NODE_S& record, TNQ_EGRESS_OAM_NODE_S& node,
                                        TNQ_LOCAL_S& ctx);
void TNQ_UpdEgressOamValDeleteBackWardStidNode(TNQ_EGRESS_OAM_NODE_S& node, TNQ_LOCAL_S& ctx);

// Frees the node's mismatch details and moves the given ones in.
void TNQ_ProcEgressOamAlarmMismatch(TNQ_EGRESS_OAM_NODE_S& node, TNQ_ALARM_MISMATCH_S& mismatch);
void TNQ_FreeAlarmMismatchMem(TNQ_ALARM_MISMATCH_S& mismatch);

// Mismatch details read from a report, freed on every path unless taken.
struct MismatchCopies {
    TNQ_ALARM_MISMATCH_S records{};
    ~MismatchCopies() { TNQ_FreeAlarmMismatchMem(records); }
};

Result TNQ_RecordEventTpoamTtsiInfo(uint32_t tnlNameId, uint32_t slspNameId, Ipv4Addr remoteLsrId,
                                    uint32_t remoteTunnelId, TNQ_LOCAL_S& ctx);
Result TNQ_RecordEventTpoamTtsiV6Info(uint32_t tnlNameId, uint32_t slspNameId, const Ipv6Addr& remoteLsrId,
                                      uint32_t remoteTunnelId, TNQ_LOCAL_S& ctx);
void TNQ_DeleteEventTpoamTtsiInfo(uint32_t tnlNameId, TNQ_LOCAL_S& ctx);
void TNQ_DeleteEventTpoamTtsiV6Info(uint32_t tnlNameId, TNQ_LOCAL_S& ctx);
void TNQ_DisplayEventTpoamTtsiInfo(TNQ_LOCAL_S& ctx);
