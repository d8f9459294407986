// The cross-connects of static LSPs.
#pragma once

#include "resource/label.h"
#include "tnq/context.h"

Result TNQ_ProcSlspPromptJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// Ring LSPs are static too.
inline bool TNQ_IsStaticlsp(const TNQ_LSP_KEY_S& key) { return key.IsStatic() || key.type == LspKeyType::Ring; }
inline bool TNQ_IsStaticlsp(const TNQ_LSP_CB_S& lsp) { return TNQ_IsStaticlsp(lsp.key); }

// A forwarding engine's APS switch of a ring direction, told to the subscribers of the LSPs that enter there.
void TNQ_ProcRingCbSwitchResultChange(uint32_t ringId, RingDirection direction, uint8_t switchResult, TNQ_LOCAL_S& ctx);
void TNQ_ProcSpecifyRingBackupLabelRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx);

// ---- What the static LSP manager asks for (static_install.cpp, static_update.cpp) ----

// Installs the cross-connect, or asks again for what it lacks. The outcome goes to the manager.
void TNQ_ProcCommonSlspMsg(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcessUpdSlsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcDownloadSlspToAllFESMsg(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// Each output may be null. A missing LSP is down, without bandwidth or in-label.
void TNQ_ProcessGetSlspXcInfo(const TNQ_COMMON_LSP_MSG_S& request, uint8_t* ready, uint32_t* ct0Bandwidth,
                              uint32_t* inLabel, TNQ_LOCAL_S& ctx);
void TNQ_ProcessGetSlspXcBackupLabelInfo(const TNQ_COMMON_LSP_MSG_S& request, RingBackupLabelState& state,
                                         uint32_t& backupLabel, TNQ_LOCAL_S& ctx);

// The ring LSPs' share of installation and update.
void TNQ_ProcUpdateEnterRingInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ProcessUpdRingLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// The halves of a ring LSP's update. `notify` is set when the LSP's subscribers have to hear of it.
Result TNQ_ProcessRingOutSegmentUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, bool roleChanged,
                                       bool& notify, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessRingInsegmentUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, bool roleChanged,
                                      bool& notify, TNQ_LOCAL_S& ctx);
void TNQ_ProcessSendAllocSpecifyRingBackupLabelMsg(const TNQ_COMMON_LSP_MSG_S& request, uint32_t backupLabel,
                                                   TNQ_LOCAL_S& ctx);

// ---- Releases (static_release.cpp) ----

// Every segment that is not going already, and the LSP when it is left empty.
Result TNQ_ProcRelSlspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// The other direction of the key's bidirectional LSP.
Result TNQ_ProcRelRvsSlspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// The segments other than those the request names, on the sides it flags. The LSP stays.
Result TNQ_ProcRelSlspMsgForUpdate(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcRelSlspMsgForUpdateOutSeg(TNQ_LSP_CB_S& lsp, const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcRelSlspMsgForUpdateInSeg(TNQ_LSP_CB_S& lsp, const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// Whether another out-segment of the static LSP on the same interface holds the reservation that this one
// would release.
bool TNQ_SlspOutSegBwTakenOver(const TNQ_OUT_SEGMENT_CB_S& leaving);

// ---- Smoothing and preemption (static_smoothing.cpp) ----

// An out-segment that is up but holds no bandwidth, as one that a soft reset took back from a record written after
// its bandwidth was released, or that a promoted standby took from a release waiting for its answer. Its LSP is
// not ready: what it forwards has no reservation behind it.
bool TNQ_IsOutSegUpWithoutBandwidth(const TNQ_OUT_SEGMENT_CB_S& outSeg);

// A failure is answered to the manager.
void TNQ_ProcSmoothSlspLspXc(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSmoothSlspInfo(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSmoothSlspOutSegInfo(TNQ_LSP_CB_S& lsp, const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSmoothSlspInSegInfo(TNQ_LSP_CB_S& lsp, const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

void TNQ_ProcSlspPromptLspCB(const TNQ_PREEMPT_SLSP_KEY_NODE_S& node, TNQ_LOCAL_S& ctx);
// Releases the LSP and tells the manager that its bandwidth is gone.
Result TNQ_ProcRelSlspBw(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
