// SR-TE LSPs, stick labels and binding SIDs.
#pragma once

#include "lspc/fsm.h"
#include "resource/label.h"
#include "tnq/context.h"
#include "tnq/function_ref.h"
#include "tnq/requests.h"

void TNQ_ProcBindingSidAllocFail(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx);

// A binding SID of 0 is none.
void TNQ_AddTunnelBindingSidInfo(TNQ_TUNNEL_CB_S& tunnel, uint32_t bindingSid, uint32_t reverseBindingSid,
                                 TNQ_LOCAL_S& ctx);
// Applies the binding SIDs of a tunnel update.
void TNQ_UpdateTunnelBindingSidInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                    TNQ_LOCAL_S& ctx);
void TNQ_DeleteTunnelBindingSidInfo(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

void TNQ_UpdateTnlColorInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_ProcessDelSRTELspByDelTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Each LSP filed under the tunnel's key, in key order; the visit may release the LSP it is given.
void TNQ_ForEachLspOfTunnel(const TNQ_TUNNEL_CB_S& tunnel, FunctionRef<void(TNQ_LSP_CB_S&)> visit, TNQ_LOCAL_S& ctx);

// Reads only the request's key.
void TNQ_ProcessDelSrTeLsp(const TNQ_COMMON_LSP_MSG_S& request, bool waitForStandby, TNQ_LOCAL_S& ctx);
void TNQ_GetSlaSubLspKeyForBindingSid(const TNQ_TUNNEL_CB_S& tunnel, TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

void TNQ_ProcSrTeStickLspRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx);
void TNQ_ProcSpecifyBindingSidRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessAddSrTeLsp(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcessSrTeLspDown(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcUpdStickLabel(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcessDelSrTeStickLabel(uint32_t stickLabel, TNQ_LOCAL_S& ctx);
// Makes the LSP unless one is given, then its label stack and SR-TE out-segment. A failure releases what it made.
Result TNQ_CreateLocalResSrTeLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, TNQ_LSP_CTRL_CB_S*& ctrl,
                                 TNQ_LOCAL_S& ctx);
// Gives a stack that has no out-segment index one; a failure is recorded against the key.
bool TNQ_AllocStackIndex(uint32_t& index, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
// Marks the LSP as confirmed by that smoothing of TEM's and takes it off the aging list.
void TNQ_SetIpv6LspSmoothVerNum(TNQ_LSP_CB_S& lsp, uint32_t version);

enum class SrLabelType : uint8_t { BindingSid = 2, StickLabel = 3 };
struct LabelReleaseRecord;

// `index` is a binding SID's tunnel name index, or a stick label's PLSP id.
void TNQ_ScheduleLabelFsm(LabelInput input, uint32_t label, uint32_t index, LabelStatus state, SrLabelType type,
                          TNQ_LOCAL_S& ctx);
void TNQ_ProcCreateBindingSidCb(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx);
void TNQ_ProcDeleteBindingSidCb(uint32_t bindingSid, TNQ_LOCAL_S& ctx);
void TNQ_ProcHaiRealDelBindingSidRspMsg(const LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx);
void TNQ_ProcHaiRealDelStickLabelRspMsg(const LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx);
// Tells TEM that the PLSP id has no stick label of ours: the label agent refused one, or the one it had went on.
void TNQ_SendStickLabelFailure(uint32_t plspId, TNQ_LOCAL_S& ctx);

// Asks again for each label of the pool that a binding SID or a stick label still waits for. The label
// agent forgets the requests that it has not answered when it goes away, and so does the channel to it;
// and a binding SID that it refused while a lost release kept the value may have given up retrying,
// though the agent's smoothing has since aged the value away.
void TNQ_AskAgainForWaitingSrLabels(LabelPool pool, TNQ_LOCAL_S& ctx);

// ---- The label machine's parts ----

// Each gives the action's report: 1 when a tunnel's claim on the value may be taken up.
uint32_t TNQ_LabelFsm(LabelInput input, uint32_t label, uint32_t index, LabelStatus state, SrLabelType type,
                      TNQ_LOCAL_S& ctx);
uint32_t TNQ_ProcBindingSidRejectService(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx);
void TNQ_FsmUpdateLabelState(uint32_t label, uint32_t index, LabelStatus state, SrLabelType type, TNQ_LOCAL_S& ctx);
void TNQ_UpdateBindingSidLabelState(uint32_t bindingSid, uint32_t tunnelNameIndex, LabelStatus state, TNQ_LOCAL_S& ctx);
void TNQ_UpdateSrTeStickLspLabelState(uint32_t label, uint32_t plspId, LabelStatus state, TNQ_LOCAL_S& ctx);
// Takes a parked claim on the binding SID out; true with the block made for its tunnel.
bool TNQ_ProcCreateBindingCbFromRequest(uint32_t bindingSid, TNQ_BINDING_SID_CB_S*& created, TNQ_LOCAL_S& ctx);
void TNQ_ProcAddBindingCbAndGetPara(uint32_t label, SrLabelType type, LabelInput& next, uint32_t& index,
                                    LabelStatus& state, TNQ_LOCAL_S& ctx);
// What a label agent's answer is to the machine. Records a refusal and a label beyond the label space.
LabelInput TNQ_LabelInputOfAnswer(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx);
void TNQ_ProcTavuAllocBindingSidFailed(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx);
// Tells those that subscribed to the binding SID's LSP.
void TNQ_ProcLspChangeByBindingSid(uint32_t bindingSid, TNQ_LOCAL_S& ctx);
