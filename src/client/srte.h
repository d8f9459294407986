// The answers to TEM about SR-TE LSPs and stick labels.
#pragma once

#include "client/pack.h"
#include "tnq/context.h"

// Without either of the block and the request the answer stays as it is.
void TNQ_FillRspTemSrTeLspData(TNQ_RSP_TEM_DATA_S& answer, const TNQ_LSP_CB_S* lsp, const TNQ_COMMON_LSP_MSG_S* request,
                               AnswerCode result, TNQ_LOCAL_S& ctx);
void TNQ_FillRspTemSrTeStickLabelData(TNQ_RSP_TEM_DATA_S& answer, const TNQ_STICK_LABEL_CB_S* stickLabel,
                                      const TNQ_COMMON_LSP_MSG_S* request, AnswerCode result, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvAddSrTeLsp(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvAddSrTeStickLabel(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum);

TnqiPacker TNQ_PackAddSrTeLspAckMsg;
TnqiPacker TNQ_PackTlvAddSrTeLspAckMsg;
TnqiPacker TNQ_PackAddSrTeStickLabelAckMsg;
TnqiPacker TNQ_PackTlvAddSrTeStickLabelAck;

// Either the LSP or the request names the key; the LSP is preferred. TNQ_ERR with neither, or without an entry.
Result TNQ_RspTemSrTeLspMsg(const TNQ_LSP_CB_S* lsp, const TNQ_COMMON_LSP_MSG_S* request, AnswerCode result,
                            uint32_t transNum, TNQ_LOCAL_S& ctx);
// Unlike the others, TNQ_ERR also when the channel refuses the answer.
Result TNQ_RspTemSrTeStickLabelMsg(const TNQ_STICK_LABEL_CB_S* stickLabel, const TNQ_COMMON_LSP_MSG_S& request,
                                   AnswerCode result, uint32_t transNum, TNQ_LOCAL_S& ctx);
