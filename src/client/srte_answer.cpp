// The answers to TEM's ADD of an SR-TE LSP or a stick label, and the notice of a stick label's state.
//
// An answer holds what it will say from the moment it is queued. The notice holds it too: it is sent
// again until TEM acknowledges it, and by then a refused stick label's block may long be gone, so the
// notice says the label, PLSP id and outcome that it was queued with.
#include "client/feature_codec.h"
#include "client/queue.h"
#include "client/srte.h"
#include "tnq/segment_routing.h"

namespace {

// The text for a missing entry, then the one for a refused send. The stick label's sender writes
// its own, because they name the label and the PLSP id.
constexpr TnqiSendTexts kSrTeLsp{"Alloc use data failed for sr te lsp response msg.",
                                 "Qwixt send failed for sr te lsp response msg, [uiRet = 0x%x]"};

// Both answers are queued in the group Answer with the same entry type, so this word is what tells
// them apart.
constexpr uint32_t kOperSrTeLsp = MakeAnswerOper(MSG_TNQI_ADD, TLV_TNQI_ADD_SRTE_LSP_RSP);
constexpr uint32_t kOperStickLabel = MakeAnswerOper(MSG_TNQI_ADD, TLV_TNQI_ADD_SRTE_STICKLABEL_RSP);

// Both answers begin as a tunnel's does.
constexpr auto& TNQ_EncodeTlvTnqiAddSrTeLspRsp = TNQ_EncodeTlvTnqiAddTnnlRsp;
// Another name for the tunnel's encoder, not a copy. A change to what that writes changes these
// answers too, and the lengths computed below must follow it.
constexpr auto& TNQ_EncodeTlvTnqiAddSrTeStickLabelRsp = TNQ_EncodeTlvTnqiAddTnnlRsp;

// An SRH or IPv6 key as 151 or 176, any other as 4 or 72.
void TNQ_EncodeTlvTnqiLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // SrTeLspAnswerLength makes the same choice by IsIpv6 to size the key. The two must change
    // together, or the room that is checked is not the room that is used.
    if (key.IsIpv6()) return TNQ_EncodeTlvTnqiIpv6SIDLspKey(out, key, ctx);
    TNQ_EncodeTlvTnqiP2pLspKey(out, key, ctx);
}

// Gives back the label and the PLSP id that the answer was filled with. The count is 0 and nothing
// follows the structure, which is why kStickLabelAnswerTlvLength can be a constant.
void TNQ_EncodeTlvTnqiStickLabelKey(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer) {
    out.AddTlv(TLV_TNQI_SRTE_STICKLABEL, tnqi::StickLabel{.stickLabel = answer.stickLabel,
                                                          .count = 0,
                                                          .reserved1 = {},
                                                          .plspId = answer.plspId,
                                                          .localAlloc = 0,
                                                          .reserved2 = {}});
}

// The entry's uiTransNum goes out as the PLSP id, since in this entry type it is no transaction
// number.
void TNQ_EncodeTlvTnqiNotifyStickLabelInfo(TlvWriter& out, const TNQI_STICK_LABEL_ENTRY_S& entry) {
    // A failed allocation is told twice, by a reserved label value and by the flag. An entry with
    // label 100 goes out as 100 and 0 when the allocation succeeded, but as
    // STICK_LABEL_ALLOC_FAILED and 1 when it failed; the 100 is then not sent.
    const uint32_t label = entry.allocFailed ? tnqi::STICK_LABEL_ALLOC_FAILED : entry.stickLabel;
    out.AddTlv(TLV_TNQI_NOTIFY_STICK_LABEL_INFO,
               tnqi::StickLabelInfo{label, entry.uiTransNum, static_cast<uint8_t>(entry.allocFailed ? 1 : 0), {}});
}

// The size of an answer as its packer writes it, message header included or not.
size_t SrTeLspAnswerLength(const TNQ_RSP_TEM_DATA_S& answer, bool withHeader) {
    // Depends on the key's kind, so it must be worked out for each answer from the key that was
    // stored in it.
    const size_t key =
        sizeof(TlvHeader) + (answer.lspKey.IsIpv6() ? sizeof(tnqi::Ipv6LspKey) : sizeof(tnqi::P2pLspKey));
    // The outer TLV's header, the head that both answers share, and the key as a TLV with a header
    // of its own.
    const size_t tlv = sizeof(TlvHeader) + sizeof(tnqi::AddAnswerHead) + key;
    return withHeader ? sizeof(TNQI_MSG_HEADER_S) + tlv : tlv;
}

// The same sum as for an LSP's answer, but with a body of fixed size in place of the key. It
// leaves out the message header, which the packer of a whole message adds.
constexpr size_t kStickLabelAnswerTlvLength =
    sizeof(TlvHeader) + sizeof(tnqi::AddAnswerHead) + sizeof(TlvHeader) + sizeof(tnqi::StickLabel);

}  // namespace

// Copies the key into the answer, so that neither the LSP nor the request is needed once the
// answer is queued. The transaction number is left to the caller.
void TNQ_FillRspTemSrTeLspData(TNQ_RSP_TEM_DATA_S& answer, const TNQ_LSP_CB_S* lsp, const TNQ_COMMON_LSP_MSG_S* request,
                               AnswerCode result, TNQ_LOCAL_S& ctx) {
    if (!lsp && !request) return;
    answer.result = result;
    answer.lspKey = lsp ? lsp->key : request->stLspKey;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Fill Rsp TemSrTeLspData:[Result=%u],[usKeyType=0x%x]", Raw(result),
              Raw(answer.lspKey.type));
}

// Label and PLSP id are taken from the same source, so the answer cannot pair a block's label with
// a request's id. As for an LSP, the values are copied and the transaction number is left to the
// caller.
void TNQ_FillRspTemSrTeStickLabelData(TNQ_RSP_TEM_DATA_S& answer, const TNQ_STICK_LABEL_CB_S* stickLabel,
                                      const TNQ_COMMON_LSP_MSG_S* request, AnswerCode result, TNQ_LOCAL_S& ctx) {
    if (!stickLabel && !request) return;
    answer.result = result;
    answer.stickLabel = stickLabel ? stickLabel->StickLabel : request->uiStickLabel;
    answer.plspId = stickLabel ? stickLabel->PLspId : request->uiPlspId;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "[STICK-LABEL] Fill Rsp TemStickLabelData:[Result=%u],[Label=%u],[PLspId=%u]",
              Raw(result), answer.stickLabel, answer.plspId);
}

// The outer TLV is held open by `tlv` while the head and the key are written inside it. There is
// no check of room here: the packers compare the length first.
void TNQ_EncodeTlvAddSrTeLsp(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_ADD_SRTE_LSP_RSP);
    TNQ_EncodeTlvTnqiAddSrTeLspRsp(out, answer, transNum);
    TNQ_EncodeTlvTnqiLspKey(out, answer.lspKey, ctx);
}

// As for an LSP, the caller must have made sure of kStickLabelAnswerTlvLength bytes.
void TNQ_EncodeTlvAddSrTeStickLabel(TlvWriter& out, const TNQ_RSP_TEM_DATA_S& answer, uint32_t transNum) {
    auto tlv = out.Open(TLV_TNQI_ADD_SRTE_STICKLABEL_RSP);
    TNQ_EncodeTlvTnqiAddSrTeStickLabelRsp(out, answer, transNum);
    TNQ_EncodeTlvTnqiStickLabelKey(out, answer);
}

// Reads nothing but the entry, so a notice that is packed again says the same. The log shows the
// label as it was queued, which after a failed allocation is not the one on the wire.
void TNQ_EncodeTlvTnqiNotifyStickLabel(const TNQI_STICK_LABEL_ENTRY_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_NOTIFY_STICK_LABEL);
    TNQ_EncodeTlvTnqiNotifyStickLabelInfo(out, entry);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "[STICK-LABEL] Encode notify stick label [PLspId=%u, Label=%u, Failed=%u].",
              entry.uiTransNum, entry.stickLabel, entry.allocFailed ? 1U : 0U);
}

// ---- Senders ----

Result TNQ_RspTemSrTeLspMsg(const TNQ_LSP_CB_S* lsp, const TNQ_COMMON_LSP_MSG_S* request, AnswerCode result,
                            uint32_t transNum, TNQ_LOCAL_S& ctx) {
    // Checked before anything is queued, because the fill function would return early and the
    // answer would go out without a result or a key.
    if (!lsp && !request) {
        TNQ_REPORT_FAULT();
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Send sr te lsp response msg.[Result=%u]", Raw(result));
    // Captures by reference, so it may run only during the call below and must not be kept.
    const auto fill = [&](TNQ_RSP_TEM_DATA_S& answer) {
        answer.uiTransNum = transNum;
        TNQ_FillRspTemSrTeLspData(answer, lsp, request, result, ctx);
    };
    return TNQ_QueueTnqiEntry<TNQ_RSP_TEM_DATA_S>(ctx.peers.tem.channel, {kOperSrTeLsp, TnqiGroup::Answer, kSrTeLsp},
                                                  fill, ctx);
}

// Unlike the other answers, a refused one is a failure.
Result TNQ_RspTemSrTeStickLabelMsg(const TNQ_STICK_LABEL_CB_S* stickLabel, const TNQ_COMMON_LSP_MSG_S& request,
                                   AnswerCode result, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Send sr te stick label response msg.(PLspid:%u, label:%u, result:%u)",
             request.uiPlspId, request.uiStickLabel, Raw(result));
    const Channel channel = ctx.peers.tem.channel;
    // Done by hand rather than through TNQ_QueueTnqiEntry, because a refused send has to reach the
    // caller as TNQ_ERR.
    auto* answer = TNQ_AllocSendEntry<TNQ_RSP_TEM_DATA_S>(channel, ctx);
    if (!answer) {
        TNQI_ERROR(ctx, ErrorType::AllocEntry,
                   "Alloc use data failed for sr te stick label response msg. (PLspid:%u, label:%u)", request.uiPlspId,
                   request.uiStickLabel);
        return TNQ_ERR;
    }
    answer->uiMsgGroup = TnqiGroup::Answer;
    answer->uiTransNum = transNum;
    // The request is always there, so the answer is always filled; the block, where there is one,
    // takes precedence over it.
    TNQ_FillRspTemSrTeStickLabelData(*answer, stickLabel, &request, result, ctx);
    QWIXT_SetSendEntryFlags(channel, answer, QWIXT_ENTRY_UNSIZED);
    // The entry is not touched after this call, whether it succeeds or not. That is why the error
    // below takes the label and the PLSP id from the request.
    if (QWIXT_RESULT sent = QWIXT_Send(channel, kOperStickLabel, answer, QWIXT_NORMAL); sent != QWIXT_OK) {
        TNQI_ERROR(ctx, ErrorType::Send,
                   "Qwixt send failed for sr te lsp response msg, [PLspId=%u, label=%u, uiRet = 0x%x]",
                   request.uiPlspId, request.uiStickLabel, sent);
        return TNQ_ERR;
    }
    return TNQ_OK;
}

// ---- Packers ----

Result TNQ_PackAddSrTeLspAckMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& answer = entry.As<TNQ_RSP_TEM_DATA_S>();
    // Measured before writing, so that an answer is written whole or not at all.
    const size_t needed = SrTeLspAnswerLength(answer, true);
    if (needed <= out.Room()) {
        // The inner scope ends the message before the room check below runs. The number in the
        // header and in the TLV is the packer's uiMsgSn; the entry's own uiTransNum is not read
        // here.
        const OpenTnqiMessage message(out, MSG_TNQI_ADD, pack.uiMsgSn, true);
        TNQ_EncodeTlvAddSrTeLsp(out, answer, pack.uiMsgSn, ctx);
    }
    return TNQI_CHECK_ROOM(
        ctx, needed, out,
        "The buffer is not enough to pack the add sr te lsp rsp msg [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Writes the TLV alone, without a message header, and so measures it without one too. The length
// and the writing must agree on this: the flag passed to SrTeLspAnswerLength is what separates the
// two packers' sums.
Result TNQ_PackTlvAddSrTeLspAckMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    const auto& answer = entry.As<TNQ_RSP_TEM_DATA_S>();
    const size_t needed = SrTeLspAnswerLength(answer, false);
    if (needed <= out.Room()) TNQ_EncodeTlvAddSrTeLsp(out, answer, pack.uiMsgSn, ctx);
    return TNQI_CHECK_ROOM(
        ctx, needed, out,
        "The buffer is not enough to pack the add rsp tlv [usCheckLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackAddSrTeStickLabelAckMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx) {
    // The header is added here because the constant covers the TLV only. No look at the entry is
    // needed to know the size.
    const size_t needed = sizeof(TNQI_MSG_HEADER_S) + kStickLabelAnswerTlvLength;
    if (needed <= out.Room()) {
        const OpenTnqiMessage message(out, MSG_TNQI_ADD, pack.uiMsgSn, true);
        TNQ_EncodeTlvAddSrTeStickLabel(out, entry.As<TNQ_RSP_TEM_DATA_S>(), pack.uiMsgSn);
    }
    return TNQI_CHECK_ROOM(
        ctx, needed, out,
        "The buffer is not enough to pack the add sr te stick label rsp msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// The stick label's counterpart of the TLV-only packer above: no message header, so the constant
// is the whole length. Too little room leaves the buffer as it was, and the check that follows
// gives the result.
Result TNQ_PackTlvAddSrTeStickLabelAck(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx) {
    if (kStickLabelAnswerTlvLength <= out.Room()) {
        TNQ_EncodeTlvAddSrTeStickLabel(out, entry.As<TNQ_RSP_TEM_DATA_S>(), pack.uiMsgSn);
    }
    return TNQI_CHECK_ROOM(
        ctx, kStickLabelAnswerTlvLength, out,
        "The buffer is not enough to pack the add sr te stick label rsp tlv [CheckLen = 0x%zx], [BufferLen = 0x%zx]");
}
