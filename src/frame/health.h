// Exceptions for the platform's health diagnosis (TAVU). A caller forms a text and stores it under
// its code:
//
//     TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocLabelFail, TNQ_FormTavuHealthErrorInfoForAllocLabelFail(key), ctx);
//
// The key in a text leaves its parenthesis open. The count of suppressed repeats closes it.
#pragma once

#include "tnq/context.h"

using HealthText = FixedText<TNQ_HEALTH_TEXT_SIZE>;

inline constexpr uint32_t TNQ_DIAG_HEALTH = 0x9061072;
inline constexpr uint32_t TNQ_DIAG_LABEL_ALLOC_FAIL = 0x9061066;

// Does nothing while health diagnosis is off.
void TNQ_StoreTavuHealthErrorInfo(HealthCode code, std::string_view text, TNQ_LOCAL_S& ctx);

const char* TNQ_GetTavuHealthErrorStr(HealthCode code);

// A record as it is shown and logged; the newest one's text is empty for a node without records.
HealthText TNQ_HealthRecordText(HealthCode code, const HealthRecord& record);
HealthText TNQ_GetLastTavuHealthExceptionInfo(const HealthNode& node, TNQ_LOCAL_S& ctx);

// Whether repeats of the code are only counted for ten minutes.
bool TNQ_IsNeedSplitSuppressedNum(HealthCode code);
// Whether the code goes without a diagnostic log at the end of those minutes, or when it is stored.
bool TNQ_IsNotTavuTimerNeedRecordLog(HealthCode code);
bool TNQ_IsNotTavuHealthNeedRecordLog(HealthCode code);

void TNQ_DestroyTavuHealthExceptionInfo(TNQ_LOCAL_S& ctx);

// ---- Texts ----

// Single: the caller vouches only for the key's IPv4 forms, and an IPv6 key shows zeros.
enum class KeyForm : uint8_t { Combined = 0, Single = 1 };

// Empty when there is no such LSP.
HealthText TNQ_FormTavuHealthErrorInfoForTokenExd(uint32_t xcIndex, TNQ_LOCAL_S& ctx);
HealthText TNQ_FormTavuHealthErrorInfoForTunnelError(const TNQ_TUNNEL_KEY_S& key, KeyForm form = KeyForm::Combined);
HealthText TNQ_FormTavuHealthErrorInfoForLspErr(const TNQ_LSP_KEY_S& key,
                                                const TNQ_P2MP_SUB_LSP_KEY_S* subLsp = nullptr,
                                                KeyForm form = KeyForm::Combined);
HealthText TNQ_FormTavuHealthErrorInfoForAllocLabelFail(const TNQ_LSP_KEY_S& key, KeyForm form = KeyForm::Combined);
HealthText TNQ_FormTavuHealthErrorInfoForAllocXcindexFail(const TNQ_LSP_KEY_S& key,
                                                          const TNQ_P2MP_SUB_LSP_KEY_S* subLsp = nullptr,
                                                          KeyForm form = KeyForm::Combined);
HealthText TNQ_FormTavuHealthErrorInfoForAllocInsegIndexFail(const TNQ_LSP_KEY_S& key,
                                                             KeyForm form = KeyForm::Combined);
HealthText TNQ_FormTavuHealthErrorInfoForAllocOutsegIndexFail(const TNQ_LSP_KEY_S& key,
                                                              const TNQ_P2MP_SUB_LSP_KEY_S* subLsp = nullptr,
                                                              KeyForm form = KeyForm::Combined);
HealthText TNQ_FormTavuHealthErrorInfoForAllocFtIDFail(const TNQ_TUNNEL_KEY_S& key, KeyForm form = KeyForm::Combined);
HealthText TNQ_FormTavuHealthErrorInfoForAllocBindingLabeFail(uint32_t lspId);
// `keyText` and `reason` may be null. `discardedLogs` is the aging log's count for this kind of object.
HealthText TNQ_FormTavuHealthErrorInfoForComponentAge(uint32_t objectKind, const char* keyText, const char* reason,
                                                      uint32_t discardedLogs);
HealthText TNQ_FormTavuHealthErrorBatchBackupFail(const TNQ_LOCAL_S& ctx);

// ---- The diagnostic log of a failed label allocation ----

// From the label agent's response.
struct LabelFailure {
    uint16_t tlvType;
    uint32_t staticLabelType;  // of a static label: 0 ordinary, 1 of a ring, above that a binding SID
    uint32_t label;
    uint8_t returnCode;
};

// Ask TNQ_IsOutputLog first. A label without an LSP other than a binding SID writes nothing.
void TNQ_DiagLog_Label_Alloc_Fail(const LabelFailure& failure, const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx);
