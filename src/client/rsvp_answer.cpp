// The answers to RSVP's reservations and connections, one for each cross-connect. A refusal at the door
// is filled from the request; any later outcome from the request's ctrl block, whose in-segment by then
// has its label. An answer carries the number of its own cross-connect, not that of the message it came in.
#include "client/encode.h"
#include "client/queue.h"
#include "store/gmpls.h"
#include "store/rsvp.h"

namespace {

using Answer = TNQ_RSP_RSVP_DATA_S;

constexpr TnqiSendTexts kTexts{"Alloc use data failed for rsp rsvp lsp msg.",
                               "Qwixt send failed for rsp rsvp lsp msg, [uiRet = 0x%x]"};

template <class Fill>
Result QueueAnswer(uint32_t rsvpPid, uint16_t msgType, Fill fill, TNQ_LOCAL_S& ctx) {
    const TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(rsvpPid, ctx);
    if (!rsvp) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Do not find the rsvp comp info(pid:0x%x)", rsvpPid);
        return TNQ_ERR;
    }
    const TnqiSend send{MakeAnswerOper(msgType, TLV_TNQI_RESERVE_LSP_XC_RSP), TnqiGroup::Answer, kTexts};
    return TNQ_QueueTnqiEntry<Answer>(rsvp->channel, send, fill, ctx);
}

// 0 when the TE link has gone since the request came. RSVP still needs the rest of the answer.
uint32_t TeLinkIdOf(const TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (inSeg.lsp->LspType != TNQ_LSP_TYPE_GMPLS) return 0;
    const TNQ_GMPLS_TE_LINK_S* teLink = TNQ_GMPLS_GetTeLink(inSeg.key.InIfIndex, ctx);
    return teLink ? teLink->stLocalId.id : 0;
}

void TNQ_EncodeTlvTnqiInInfo(TlvWriter& out, const Answer& answer, SegDirection direction) {
    const Answer::InSegment& seg = direction == SegDirection::Reverse ? answer.reverseIn : answer.in;
    auto& info = out.AddTlv<tnqi::InLspInfo>(TLV_TNQI_MPLS_IN_LSP_INFO);
    info.direction = Raw(direction);
    info.prevHop = seg.key.PrevHopAddr;
    info.inIfIndex = seg.key.InIfIndex;
    info.inLabel = seg.key.InLabel;
    info.teLinkId = seg.teLinkId;
}

void TNQ_EncodeTlvTnqiOutInfo(TlvWriter& out, const Answer& answer, SegDirection direction) {
    const TNQ_OUT_SEG_KEY_S& key = direction == SegDirection::Reverse ? answer.reverseOut : answer.out;
    auto& info = out.AddTlv<tnqi::OutLspInfo>(TLV_TNQI_MPLS_OUT_LSP_INFO);
    info.direction = Raw(direction);
    info.outIfIndex = key.OutIfIndex;
    info.nextHop = key.NextHopAddr;
    info.outLabel = key.OutLabel;
}

void TNQ_GMPLS_EncodeTlvTnqiSuggestLabel(TlvWriter& out, uint32_t label, TNQ_LOCAL_S& ctx) {
    out.AddTlv<be32>(TLV_TNQI_SUGGEST_LABEL, label);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode gmpls suggest label:TLV Type=%u, TLV Len =%zu, uiLabel=0x%x.",
              TLV_TNQI_SUGGEST_LABEL, sizeof(be32), label);
}

void TNQ_EncodeTlvTnqiReserveRsp(TlvWriter& out, const Answer& answer, uint32_t transNum) {
    auto& head = out.Add<tnqi::ReserveAnswerHead>();
    head.transNum = transNum;
    head.code = Raw(answer.code);
    head.rsvpInstance = answer.rsvpInstance;
}

bool HasP2pKey(const Answer& answer) { return answer.Is(TNQ_LSP_TYPE_P2P) || answer.Is(TNQ_LSP_TYPE_GMPLS); }
bool HasP2mpKey(const Answer& answer) { return answer.Is(TNQ_LSP_TYPE_P2MP); }
bool HasSubLspKey(const Answer& answer) { return HasP2mpKey(answer) && answer.Has(TNQ_TLV_FLAG_SUB_LSP_KEY); }

template <class Value>
constexpr size_t TlvSizeIf(bool present) {
    return present ? sizeof(TlvHeader) + sizeof(Value) : 0;
}

}  // namespace

Result TNQ_RspRsvpLspMsgWithCommonLspXc(const TNQ_COMMON_LSP_MSG_S& request, AnswerCode code, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](Answer& answer) { TNQ_FillRspRsvpDataWithCommonLspXc(answer, request, code, ctx); };
    return QueueAnswer(request.uiClientPid, request.ucMsgType, fill, ctx);
}

Result TNQ_RspRsvpLspMsgWithCtrlCb(const TNQ_LSP_CTRL_CB_S& ctrl, AnswerCode code, TNQ_LOCAL_S& ctx) {
    if (!ctrl.inSeg && !ctrl.outSeg) return TNQ_ERR;
    const auto fill = [&](Answer& answer) { TNQ_FillRspRsvpDataWithCtrlCB(answer, ctrl, code, ctx); };
    return QueueAnswer(ctrl.lsp->RsvpInstanceID, ctrl.msgType, fill, ctx);
}

void TNQ_FillRspRsvpDataWithCommonLspXc(TNQ_RSP_RSVP_DATA_S& answer, const TNQ_COMMON_LSP_MSG_S& request,
                                        AnswerCode code, TNQ_LOCAL_S& ctx) {
    answer.uiTransNum = request.uiTransNum;
    answer.code = code;
    answer.lspKey = request.stLspKey;
    answer.subLspKey = request.stSubLspKey;
    answer.lspXcIndex = request.LspXcIndex;
    answer.lspKind = request.usLspKind;
    answer.role = request.ucLsrRole;
    answer.rsvpInstance = request.rsvpInstancePid != 0 ? request.rsvpInstancePid : request.uiClientPid;

    // A reservation gets no label, so its answer has nothing to say about the in-segment.
    answer.parts = request.uiPresentFlags;
    if (request.ucMsgType == MSG_TNQI_RESERVE_LSP_XC) answer.parts &= ~TNQ_TLV_FLAG_IN_SEG;

    if (request.Has(TNQ_TLV_FLAG_IN_SEG)) answer.in = {request.in.Key(), request.in.teLinkId};
    if (request.Has(TNQ_TLV_FLAG_OUT_SEG)) answer.out = request.out.Key();
    if (request.Has(TNQ_TLV_FLAG_RVS_IN_SEG)) answer.reverseIn = {request.reverseIn.Key(), request.reverseIn.teLinkId};
    if (request.Has(TNQ_TLV_FLAG_RVS_OUT_SEG)) {
        answer.reverseOut = request.reverseOut.Key();
        answer.suggestedLabel = request.gmpls.uiSuggestedLabel;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "SuggestLabel = 0x%x", answer.suggestedLabel);
    }
}

void TNQ_FillRspRsvpDataWithCtrlCB(TNQ_RSP_RSVP_DATA_S& answer, const TNQ_LSP_CTRL_CB_S& ctrl, AnswerCode code,
                                   TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(ctrl.inSeg || ctrl.outSeg)) return;
    const TNQ_LSP_CB_S& lsp = *ctrl.lsp;
    answer.uiTransNum = ctrl.transNum;
    answer.code = code;
    answer.lspKey = ctrl.lspKey;
    answer.subLspKey = ctrl.subLspKey;
    answer.lspXcIndex = lsp.LspXcIndex;
    answer.lspKind = lsp.LspType;
    answer.role = lsp.LsrRole;
    answer.rsvpInstance = lsp.RsvpInstanceID;
    answer.parts = TNQ_TLV_FLAG_SUB_LSP_KEY;

    // GMPLS sets up the reverse direction with its reservation, and the forward one with its connection.
    const bool reverse = lsp.LspType == TNQ_LSP_TYPE_GMPLS && ctrl.msgType == MSG_TNQI_RESERVE_LSP_XC;
    if (ctrl.inSeg) {
        (reverse ? answer.reverseIn : answer.in) = {ctrl.inSeg->key, TeLinkIdOf(*ctrl.inSeg, ctx)};
        answer.parts |= reverse ? TNQ_TLV_FLAG_RVS_IN_SEG : TNQ_TLV_FLAG_IN_SEG;
    }
    if (ctrl.outSeg) {
        (reverse ? answer.reverseOut : answer.out) = ctrl.outSeg->key;
        answer.parts |= reverse ? TNQ_TLV_FLAG_RVS_OUT_SEG : TNQ_TLV_FLAG_OUT_SEG;
    }
}

size_t TNQ_CalcRsvpRspLen(const TNQ_RSP_RSVP_DATA_S& answer) {
    return TlvSizeIf<tnqi::ReserveAnswerHead>(true) + TlvSizeIf<tnqi::InLspInfo>(answer.Has(TNQ_TLV_FLAG_RVS_IN_SEG)) +
           TlvSizeIf<tnqi::InLspInfo>(answer.Has(TNQ_TLV_FLAG_IN_SEG)) + TlvSizeIf<tnqi::P2pLspKey>(HasP2pKey(answer)) +
           TlvSizeIf<tnqi::P2mpLspKey>(HasP2mpKey(answer)) + TlvSizeIf<tnqi::SubLspKey>(HasSubLspKey(answer)) +
           TlvSizeIf<tnqi::OutLspInfo>(answer.Has(TNQ_TLV_FLAG_RVS_OUT_SEG)) +
           TlvSizeIf<tnqi::OutLspInfo>(answer.Has(TNQ_TLV_FLAG_OUT_SEG)) +
           TlvSizeIf<be32>(answer.Is(TNQ_LSP_TYPE_GMPLS));
}

void TNQ_EncodeTlvResvLsp(TlvWriter& out, const TNQ_RSP_RSVP_DATA_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNQI_RESERVE_LSP_XC_RSP);
    TNQ_EncodeTlvTnqiReserveRsp(out, answer, transNum);

    if (answer.Has(TNQ_TLV_FLAG_RVS_IN_SEG)) TNQ_EncodeTlvTnqiInInfo(out, answer, SegDirection::Reverse);
    if (answer.Has(TNQ_TLV_FLAG_IN_SEG)) {
        TNQ_EncodeTlvTnqiInInfo(out, answer, SegDirection::Forward);
        if (answer.code == AnswerCode::Success && answer.in.key.InLabel == TNQ_INVALID_LABEL) {
            TNQ_ERROR(ctx, "The Label is Invalid.");
            TNQ_REPORT_FAULT("encode resv in lsp info, label is invalid.");
        }
    }
    if (HasP2pKey(answer)) TNQ_EncodeTlvTnqiP2pLspKey(out, answer.lspKey, ctx);
    if (HasP2mpKey(answer)) TNQ_EncodeTlvTnqiP2mpLspKey(out, answer.lspKey, ctx);
    if (HasSubLspKey(answer)) TNQ_EncodeTlvTnqiSubLspKey(out, answer.subLspKey);
    if (answer.Has(TNQ_TLV_FLAG_RVS_OUT_SEG)) TNQ_EncodeTlvTnqiOutInfo(out, answer, SegDirection::Reverse);
    if (answer.Has(TNQ_TLV_FLAG_OUT_SEG)) TNQ_EncodeTlvTnqiOutInfo(out, answer, SegDirection::Forward);
    if (answer.Is(TNQ_LSP_TYPE_GMPLS)) TNQ_GMPLS_EncodeTlvTnqiSuggestLabel(out, answer.suggestedLabel, ctx);
}
