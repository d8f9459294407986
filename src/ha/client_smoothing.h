// Clients come, register and re-send their objects; and TEM and the ARP agents have TNQ's re-sent to them.
#pragma once

#include "tnq/context.h"
#include "tnq/job.h"

// The machine that moves a peer's commState (peer_fsm.cpp).

enum TNQ_COMP_INPUT_E : uint32_t {
    TNQ_COMP_INPUT_AVAILABLE = 1,
    TNQ_COMP_INPUT_REGISTER = 2,
    TNQ_COMP_INPUT_UNAVAILABLE = 3
};

Result TNQ_HA_RunTnqiCompFsm(TNQ_COMP_INFO_S& client, TNQ_COMP_INPUT_E input, TNQ_LOCAL_S& ctx);
Result TNQ_HA_RunResmCompFsm(TNQ_COMP_INFO_S& resm, TNQ_COMP_INPUT_E input, TNQ_LOCAL_S& ctx);

// A client re-sends its objects (client_smoothing.cpp).

// Logs the change and makes it. Unless a text is given, the reason is that of the client's ucProcState.
void TNQ_ChangePassiveSmoothState(TNQ_COMP_INFO_S& client, PASSIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx);
void TNQ_ChangePassiveSmoothState(TNQ_COMP_INFO_S& client, PASSIVE_SMOOTH_STATE_E state, const char* reasonText,
                                  TNQ_LOCAL_S& ctx);

void TNQ_ProcTnqiSmthBeginMsg(TNQ_COMP_INFO_S& client, uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTnqiSmoothDataMsg(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
void TNQ_ProcTnqiSmthEndMsg(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

// `message` is the client's whole event.
void TNQ_ProcTnqiMisOrderEvent(Bytes message, TNQ_COMP_INFO_S& client, uint16_t misordered, TNQ_LOCAL_S& ctx);

// Adds the leaves of an LSP update to their LSP. No message leads here.
Result TNQ_ProcBatchUpdLspLeaf(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

// The key of the job that ages what the client did not re-send.
void TNQ_FillAgingJobKey(TNQ_JOB_KEY_S& key, const TNQ_COMP_INFO_S& client);

// Due whenever a new cycle is asked for. The job of the last one would judge by the new cycle's number, and
// so take all that the client has not yet re-sent; and its end would end the new cycle.
void TNQ_StopClientAging(const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

// The client's aging is over, or there was none to do. After the last client for which a start or a
// switchover waits, the forwarding engines are told that the tables are complete.
void TNQ_SendTableStateBatchUpdateBeginWhenAgingJobFailed(TNQ_JOB_TYPE_E jobType, const TNQ_COMP_INFO_S& client,
                                                          TNQ_LOCAL_S& ctx);

// The static LSP manager lives inside the component, and smooths without messages.
void TNQ_ProcSlspmSmoothBegin(TNQ_LOCAL_S& ctx);
Result TNQ_ProcSlspmSmoothEnd(TNQ_LOCAL_S& ctx);

// TNQ re-sends its static LSPs to TEM and their next hops to an ARP agent (static_smoothing.cpp).

// TEM's ucProcState belongs to its own re-sending, so the reason here is its ucActiveProcState.
void TNQ_ChangeTemActiveSmoothState(TNQ_COMP_INFO_S& tem, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx);

// Drops what is left of an earlier batch, numbers anew and sends the begin.
void TNQ_BeginSmoothWithTem(TNQ_COMP_INFO_S& tem, SmoothReason reason, TNQ_LOCAL_S& ctx);
Result TNQ_SmoothWithTem(TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx);
void TNQ_ClearTemSmthMsgAndTimer(TNQ_LOCAL_S& ctx);

Result TNQ_SmoothDataWithArp(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx);
void TNQ_ClearArpSmthMsgAndTimer(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx);

// After a soft reset, the recovery of the stored cross-connects ends with the static LSP manager's smoothing:
// the records that it did not confirm are deleted. TNQ_ERR without a backup database.
Result TNQ_KOT_ProcLspXcSmoothEndForSoftResetRecover(TNQ_LOCAL_S& ctx);
