// The control of LSP cross-connects: what clients ask for, what the servers and the standby answer, and
// who has to hear of a change.
#pragma once

#include "lspc/ctrl_block.h"
#include "lspc/fsm.h"
#include "resource/bandwidth.h"
#include "resource/label.h"
#include "store/lsp.h"

// ---- Lookups (lookup.cpp) ----

// By key, and failing that with the ingress as the sender: a point of local repair signals under its own address.
TNQ_LSP_CB_S* TNQ_FindLspCbForFrr(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx);

// The tunnel that the LSP's key names. Static and ring keys name none.
TNQ_TUNNEL_CB_S* TNQ_FindTunnelNamedByLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// ---- Reservations and connections (request.cpp, local_resources.cpp) ----

void TNQ_ProcCommonLspMsg(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// For a GMPLS request: fills in its data links. After a failure the caller answers with `code`.
Result TNQ_PreProcCommLspMsg(TNQ_COMMON_LSP_MSG_S& request, AnswerCode& code, TNQ_LOCAL_S& ctx);

// For a request on an LSP that exists. A refusal has been answered.
Result TNQ_ValidateCommonMsg(TNQ_COMMON_LSP_MSG_S& request, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Finds or makes the LSP (if `lsp` is null), the segments and the ctrl block. A failure undoes what it made.
Result TNQ_CreateLocalRes(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, TNQ_LSP_CTRL_CB_S*& ctrl,
                          TNQ_LOCAL_S& ctx);

// Which blocks a request has made rather than found.
struct CreatedBlocks {
    bool inSeg = false;
    bool outSeg = false;
    bool lsp = false;
};
Result TNQ_CreateOrUpdateLspCb(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, CreatedBlocks& created,
                               TNQ_LOCAL_S& ctx);

// For a request that no state machine has to work on: the answer, and the release of untouched segments.
void TNQ_ProcCommonLspRspMsg(const TNQ_COMMON_LSP_MSG_S& request, const TNQ_LSP_CTRL_CB_S& ctrl, AnswerCode code,
                             TNQ_LOCAL_S& ctx);
void TNQ_RollbackCommLspProcess(TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx);

// Whether the LSP has a detour, so that a new out-label changes an out-segment instead of making one.
bool TNQ_IsNeedUpdateLabel(const TNQ_LSP_CB_S& lsp);
// The out-segment with that key, or else the one with the next larger label, which is given the key.
TNQ_OUT_SEGMENT_CB_S* TNQ_TryToUpdateOutSegLabel(TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& key, TNQ_LOCAL_S& ctx);

// ---- Checks on static and ring LSPs (static_checks.cpp) ----

// No when another in-segment has the label, or when `asking` and another claim it; then `input` becomes a
// failure.
bool TNQ_ProcCheckIsNeedApplyLabel(const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEGMENT_CB_S& asking, uint32_t inLabel,
                                   LabelInput& input, TNQ_LOCAL_S& ctx);
bool TNQ_ProcCheckInsegIsReleasingBySlave(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
bool TNQ_ProcCheckOutsegIsReleasingBySlave(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_CheckAndRecordInsegIsReleasingBySlave(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// ---- Releases (release.cpp, label_down.cpp) ----

Result TNQ_ProcRelLspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// The LSP that a client's release names, if it is the client's; a miss is counted and logged.
TNQ_LSP_CB_S* TNQ_FindReleasedLsp(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// Without a standby the segment is gone on return. The LSP stays, even if it is empty.
void TNQ_ProcRelInseg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);
void TNQ_ProcRelOutseg(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
void TNQ_ProcRelOutsegBw(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
// Whether the label agent gave the in-segment its label: it gives none to static, ring and GMPLS LSPs, nor labels
// 0 to 15.
bool TNQ_HasLabelFromAgent(const TNQ_IN_SEGMENT_CB_S& inSeg);

// Accepts null.
void TNQ_ReleaseXcIfEmpty(TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx);

// Whether every segment of the LSP is on its way out: its release, or its bandwidth's release, waits for the
// standby. The client has then released the LSP whole, and a request for it makes it anew.
bool TNQ_KeepsOnlyLeavingSegments(const TNQ_LSP_CB_S& lsp);

// The other direction of a bidirectional static LSP.
void TNQ_ProcReleaseRvsLspXc(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// The standby's answers to the release of segments or a stack, and to that of bandwidth.
void TNQ_ProcHaiRealDelLspRspMsg(const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx);
void TNQ_ProcHaiRbSyncLspRspMsg(const TNQ_LSP_KEY_S& lspKey, const TNQ_OUT_SEG_KEY_S& outSegKey, uint32_t transNum,
                                TNQ_LOCAL_S& ctx);

// The SR-TE LSPs that TEM has reported down: all of the key's tunnel, or one.
bool TNQ_IsLabelDownLsp(const TNQ_LSP_CB_S& lsp);
void TNQ_DelHistoryLabelDownLsp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DelLabelDownLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ClearTnlLabelDownInfoWhenDelLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// ---- From the servers (bandwidth_answers.cpp, label_answers.cpp) ----

void TNQ_ProcCheckBwRspMsg(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx);
void TNQ_ProcReserveBwRspMsg(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx);
// The whole message, header included.
Result TNQ_ProcPreemptLspIndMsg(Bytes message, TNQ_LOCAL_S& ctx);

void TNQ_ProcLabelRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx);
void TNQ_ProcSpecifyLabelRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx);
// `version` is that of the withdrawal, under which a label that nothing holds goes back.
void TNQ_WithdrawOneLabel(uint32_t label, uint8_t version, LabelPool pool, TNQ_LOCAL_S& ctx);

// ---- Updates (update.cpp) ----

// New leaves move from the request into the LSP.
void TNQ_ProcessUpdLsp(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcessUpdLspBwInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessUpdInsegment(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, bool& changed, TNQ_LOCAL_S& ctx);
// The policing rates are the LSP's, so the entries of its other paths that are up, a detour's say, change with those
// of the path that took them.
void TNQ_DownloadOtherUpOutSegs(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& changed, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessUpdAttibuteTlv(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ProcUpdateLspEntropyLabelCap(uint32_t tunnelAttributeFlags, uint32_t xcIndex, TNQ_LOCAL_S& ctx);

// ---- Errors, to the client (client_errors.cpp) ----

// Tells the client that owns the LSP that a forwarding engine has no room for it.
void TNQ_ProcNotifyLspResOverrun(uint32_t xcIndex, TNQ_LOCAL_S& ctx);
// Tells the owner that the LSP is in error. False when the owner is not known.
bool TNQ_SendNotifyRsvpLspErrorMsg(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Tells a client so, and keeps a health record of it.
void TNQ_ReportLspError(const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLsp, TNQ_COMP_INFO_S& client,
                        TNQ_LOCAL_S& ctx);

// ---- Telling others of a change (lsp_changes.cpp, subscriber_changes.cpp) ----

// Recomputes the LSP's state and passes a change on.
void TNQ_RefreshAndAnnounceLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ProcLspStateChange(TNQ_LSP_CB_S& lsp, LspStateChange change, TNQ_LOCAL_S& ctx);

// A P2MP tunnel that ends here is known to the tunnel agent while any of its LSPs is up.
void TNQ_ProcLspChangeUpForEgressSesion(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ProcLspChangeDownForEgressSession(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// To those who subscribed to the LSP by its key or XC index, and to those who know it as a slot of a tunnel.
void TNQ_ProcLspChangeByProtKey(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ProcLspChangeByRole(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx);
// Only the subscribers that name the slot by the tunnel's FtId.
void TNQ_TellSlotSubscribersByFtId(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx);
// To those who know a point-to-point LSP as the LSP in a slot of its tunnel, when the LSP changes in its slot.
void TNQ_ProcLspChangeBySlots(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Bits of what a subscriber is told has happened to an out-segment.
enum OutSegChangeBit : uint8_t {
    TNQ_OUT_SEG_RELEASED = 0x1,
    TNQ_OUT_SEG_CAME_UP = 0x2,
    TNQ_OUT_SEG_UPDATED = 0x4,
    TNQ_OUT_SEG_WITH_BYPASS = 0x8,
};

// A P2MP LSP's subscribers are told of the branch; a point-to-point LSP's hear of the whole LSP again.
void TNQ_ProcOutSegmentChange(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint8_t change, TNQ_LOCAL_S& ctx);
// Whether another branch of the out-segment's P2MP LSP has switched to the bypass that it has switched to: the
// subscribers know all those branches as one downstream, the bypass's.
bool TNQ_SharesSwitchedBypass(const TNQ_OUT_SEGMENT_CB_S& outSeg);
void TNQ_ProcOutSegmentChangeByProtKey(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& key,
                                       const TNQ_OUT_SEG_KEY_S& bypassKey, uint8_t change, TNQ_LOCAL_S& ctx);

// `state` is Up or Down; a tunnel that is being deleted is Down.
void TNQ_ProcTnnlChange(TunnelState state, TNQ_TUNNEL_CB_S& tunnel, bool deleted, TNQ_LOCAL_S& ctx);
// After the tunnel's StId has changed from `oldStId`: a subscriber's answer names the StId, and those who
// subscribed by a name hear of the tunnel under the name it holds now.
void TNQ_ProcTnnlStIdChange(TNQ_TUNNEL_CB_S& tunnel, uint32_t oldStId, TNQ_LOCAL_S& ctx);
