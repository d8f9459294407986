// The calls between the static LSP manager and LSP control. The manager hands LSP control its requests
// directly; LSP control answers through the one callback the manager registered, often before the call
// that caused the answer has returned.
#pragma once

#include "client/feature_codec.h"
#include "tnq/context.h"
#include "tnq/requests.h"

// The ucMsgType of an outcome.
enum class SlspNotifyType : uint8_t {
    None = 0,
    Result = 4,
    Reset = 5,     // the LSP is to be set up again
    Released = 7,  // preempted, or its bandwidth was given back
    Ignored = 9,   // an update found the out-segment not up
};

// What LSP control tells the manager. A side that the cross-connect lacks has label and ifindex
// TNQ_INVALID_LABEL and TNQ_INVALID_IFINDEX.
struct TNQ_NOTIFY_SLSP_INFO_S {
    TNQ_LSP_KEY_S stLspKey;
    SlspNotifyType ucMsgType;
    SlspResource ResourceType;
    AnswerCode RetCode;
    TNQ_OUT_SEG_KEY_S outSeg;
    TNQ_IN_SEG_KEY_S inSeg;
};

// Passes an outcome to the manager, and gives its result.
Result TNQ_LSPCI_Notify(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx);

void TNQ_LSPCI_RegNotifyLsp(SlspNotifyCallback callback, TNQ_LOCAL_S& ctx);

Result TNQ_LSPCI_ProcCommonLspXcResv(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcCommonLspXcUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcDownloadSlspToAllFES(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// Each output may be left out.
Result TNQ_LSPCI_ProcGetSlspXcInfo(const TNQ_COMMON_LSP_MSG_S& request, uint8_t* ready, uint32_t* ct0Bandwidth,
                                   uint32_t* inLabel, TNQ_LOCAL_S& ctx);
// The outputs stay as they were when the cross-connect or its ring part is missing.
Result TNQ_LSPCI_ProcGetSlspXcBackupLabelInfo(const TNQ_COMMON_LSP_MSG_S& request, RingBackupLabelState& state,
                                              uint32_t& backupLabel, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcSendAllocSpecifyRingBackupLabelMsg(const TNQ_COMMON_LSP_MSG_S& request, uint32_t backupLabel,
                                                        TNQ_LOCAL_S& ctx);

Result TNQ_LSPCI_ProcCommonLspXcRelease(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcRvsLspXcRelease(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcCommonLspXcRelForUpd(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

Result TNQ_LSPCI_SmoothBegin(TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_SmoothEnd(TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_SmoothUpdateLspXc(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

Result TNQ_LSPCI_ProcUpdateTtsiToTpoam(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcDeleteTtsiToTpoam(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcUpdateRingCb(uint32_t ringId, uint32_t ringAttribute, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcDeleteRingCb(uint32_t ringId, TNQ_LOCAL_S& ctx);
void TNQ_LSPCI_TriggerSubIfmInto(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_LSPCI_ProcOneTblCfgRecoverComplete(uint32_t table, TNQ_LOCAL_S& ctx);

// ---- The manager's side ----

// The callback it registers. Only the master acts.
Result TNQ_SLSPM_RecvTnqNotifySlspInfo(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx);
// A preemption or bandwidth release: `up` says whether the LSP is to be reported up.
Result TNQ_SLSPM_ProcTnqNotifyPreemptLsp(AnswerCode code, const TNQ_NOTIFY_SLSP_INFO_S& notify, bool& up,
                                         TNQ_LOCAL_S& ctx);
// A refused or failed request: the LSP goes down until the walk sets it up again.
void TNQ_ProcTnqiNotifySlspFailure(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx);

// The download-XC type with which a complete LSP is connected at once rather than by the walk.
inline constexpr uint32_t TNQ_DOWNLOAD_XC_DIRECT = 1;
inline bool TNQ_SLSPM_IsDirectMode(const TNQ_LOCAL_S& ctx) {
    return ctx.config.uiDownloadXcType == TNQ_DOWNLOAD_XC_DIRECT;
}
