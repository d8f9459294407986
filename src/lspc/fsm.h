// The state machines of LSP control. An in-segment has one, for its label. An out-segment has two, for
// its forwarding entry and for its bandwidth, which talk to each other through a queue of events.
//
// A step may free the segment and the ctrl blocks that wait on it, but it leaves an emptied LSP to the
// caller (TNQ_ReleaseXcIfEmpty). Results for a static LSP go straight to its manager, which may do more.
#pragma once

#include "tnq/context.h"

// What a machine reports to the requests that wait on its segment.
enum class FsmResult : uint8_t {
    LabelReady = 1,
    LabelRefused = 2,
    CheckPassed = 3,
    CheckFailed = 4,
    Reserved = 5,
    ReserveRefused = 6,
    Preempted = 7,
    BwReleased = 8,
    Released = 9,
    ReleasePending = 10,  // asked for while its release waits for the standby
};

// ---- In-segments (in_segment_fsm.cpp) ----

enum LabelInput : uint8_t {
    TNQ_LABEL_INPUT_LABEL_ADD = 0,
    TNQ_LABEL_INPUT_LABEL_OK = 1,
    TNQ_LABEL_INPUT_LABEL_FAIL = 2,
    TNQ_LABEL_INPUT_LABEL_RELEASE = 3,
    TNQ_LABEL_INPUT_BACKUP_ACK = 4,
};

// Null is counted and recorded, so that a caller may pass what a ctrl block or a lookup gave.
void TNQ_InFsm(LabelInput input, TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_LOCAL_S& ctx);
inline void TNQ_InFsm(LabelInput input, TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) { TNQ_InFsm(input, &inSeg, ctx); }

void TNQ_InSegFsmReportResult(TNQ_IN_SEGMENT_CB_S& inSeg, FsmResult result, TNQ_LOCAL_S& ctx);
Result TNQ_InSegFsmSendReleaseBackup(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);
// Gives back the label and deletes the forwarding entry. The segment is only marked; TNQ_FreeInSegIfMarked frees it.
void TNQ_InSegFsmRelease(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);
void TNQ_FreeInSegIfMarked(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);
// Downloads and backs up a segment that has its label, and decides whether it is the LSP's active one.
void TNQ_ActiveInSegmentUpdate(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);

// ---- Out-segments (out_events.cpp, out_segment_fsm.cpp, out_bandwidth_fsm.cpp) ----

// Runs the event and all that follow from it. This is the way in; the rest is for the machines themselves.
void TNQ_TriggerOutEvent(OutEvent event, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);

Result TNQ_WriteOutEvent(OutEvent event, const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
void TNQ_RunOutFsm(TNQ_LOCAL_S& ctx);

enum OutSegInput : uint8_t {
    TNQ_OUT_SEG_INPUT_CHECK_REQ = 0,
    TNQ_OUT_SEG_INPUT_RESERVE_REQ = 1,
    TNQ_OUT_SEG_INPUT_RELEASE_REQ = 2,
    TNQ_OUT_SEG_INPUT_BW_UP = 4,
    TNQ_OUT_SEG_INPUT_BW_DOWN = 5,
    TNQ_OUT_SEG_INPUT_RELEASE_BKUP_ACK = 6,
};

enum OutBwInput : uint8_t {
    TNQ_OUT_BW_INPUT_CHECK_REQ = 0,
    TNQ_OUT_BW_INPUT_CHECK_OK = 1,
    TNQ_OUT_BW_INPUT_CHECK_FAIL = 2,
    TNQ_OUT_BW_INPUT_RESERVE_REQ = 3,
    TNQ_OUT_BW_INPUT_RESV_OK = 4,
    TNQ_OUT_BW_INPUT_RESV_FAIL = 5,
    TNQ_OUT_BW_INPUT_RESV_PREEMPT = 6,
    TNQ_OUT_BW_INPUT_RELEASE_BW_REQ = 7,
    TNQ_OUT_BW_INPUT_RELEASE_BW_BKUP_ACK = 8,
    TNQ_OUT_BW_INPUT_BW_UP_REPORT = 9,
};

// One step each; null as for TNQ_InFsm. A step may queue an event, so whoever takes one from outside the
// runner follows it with TNQ_RunOutFsm.
void TNQ_OutSegmentFsm(OutSegInput input, TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LOCAL_S& ctx);
void TNQ_OutBwFsm(OutBwInput input, TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LOCAL_S& ctx);

// Deletes the forwarding entry, tells the subscribers and marks the segment to be freed.
void TNQ_OutSegmentFsmRelease(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);

// ---- The requests that wait (results.cpp) ----

// Each may answer the request and free the block.
void TNQ_CtrlCBOnOutResult(TNQ_LSP_CTRL_CB_S& ctrl, FsmResult result, TNQ_LOCAL_S& ctx);
void TNQ_CtrlCBOnInResult(TNQ_LSP_CTRL_CB_S& ctrl, FsmResult result, TNQ_LOCAL_S& ctx);

// Refuses every request that waits on the segment. The blocks stay.
void TNQ_RspRsvpBWResvFailWithOutSegCb(const TNQ_OUT_SEGMENT_CB_S& outSeg, FsmResult result, TNQ_LOCAL_S& ctx);

// ---- A tunnel's metric (metric_fsm.cpp) ----

enum TunnelMetricEvent : uint8_t {
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_ADD_TUNNEL = 0,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_UP = 1,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_DOWN = 2,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_DEL_TUNNEL = 3,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_COST = 4,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_METRIC_UP = 5,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_NONE = 6,
};

// Runs the event and those that follow from it.
void TNQ_ScheduleTnlMetricFsm(TunnelMetricEvent event, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
