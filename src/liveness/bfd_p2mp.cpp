// The BFD agent's answers about the one session of a P2MP tunnel, and the P2MP entries of a failed batch
// update. No subscription follows an accepted add: the tunnel's state is not taken from fault detection.
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "store/tunnel.h"

using namespace bfdi;

namespace {

constexpr uint32_t kAccepted = 0;
// Codes up to this one, 0 and 1, go on to the matching and the tunnel lookup; from 2 on the add
// counts as refused.
constexpr uint32_t kAgentFull = 1;

// Type and length must both fit before the handlers below use any field of the key.
bool KeyChecks(const TNQ_BFD_ANSWER_S& answer) {
    return answer.tlvType == TLV_BFDI_TYPE_P2MP_TE_KEY && answer.tlvLength == sizeof(P2mpTeSessionKey);
}

// Shared by the add and the delete answers; msgType in the recorded error is what tells them
// apart.
Result CheckFailed(uint8_t msgType, TNQ_LOCAL_S& ctx) {
    ++ctx.liveness.bfdAnswers.badKeyTlvs;
    TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, msgType, "Check the bfdi add ack msg fail");
    TNQ_ERROR(ctx, "Check the bfdi add ack msg fail");
    return TNQ_ERR;
}

using AnswerHandler = Result (*)(const TNQ_BFD_ANSWER_S& answer, uint32_t transNum, TNQ_LOCAL_S& ctx);

// The result tells how the decoding went, not what the handler made of the answer, so an answer
// that matches nothing outstanding does not fail the message. The handlers passed in pick by
// answer.keyKind and come back to the P2MP functions below without transNum.
Result DecodeAndHand(const Tlv& tlv, uint32_t transNum, AnswerHandler handler, TNQ_LOCAL_S& ctx) {
    TNQ_BFD_ANSWER_S answer{};
    const Result result = TNQ_DecTlvP2mpTeBfdAddAck(tlv, answer, ctx);
    if (result == TNQ_OK) handler(answer, transNum, ctx);
    return result;
}

}  // namespace

Result TNQ_ProcP2mpTeBfdAddAckTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return DecodeAndHand(tlv, transNum, TNQ_ProcBfdAddAck, ctx);
}

Result TNQ_ProcP2mpTeBfdDelAckTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return DecodeAndHand(tlv, transNum, TNQ_ProcBfdDelAck, ctx);
}

Result TNQ_ProcBfdAddP2mpTeAck(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    const P2mpTeSessionKey& key = answer.p2mpTe;
    if (!KeyChecks(answer)) return CheckFailed(MSG_BFDI_TYPE_ADD, ctx);
    const uint32_t code = key.ReturnCode;
    // A refused add, say with code 2, is counted and ends here, ahead of the matching. It returns
    // TNQ_OK because the message itself was good.
    if (code > kAgentFull) {
        ++ctx.liveness.bfdAnswers.p2mpRefusedAdds;
        TNQ_ERROR(ctx, "return code is (%d), add failed.", static_cast<int>(code));
        return TNQ_OK;
    }
    // This has to come before the tunnel lookup: an answer that matches no request must not lead
    // to a delete being sent.
    if (Result result = TNQ_VerifyBfdiP2mpTeSessionMsg(key, kOperAddP2mpTe, ctx); result != TNQ_OK) return result;

    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(key.FTID, ctx);
    // An FTID now held by a tunnel of another type counts as gone too. The session then has no
    // owner here, so its delete is built from the answered key itself.
    if (!tunnel || !tunnel->Is(TNQ_TNNL_TYPE_P2MP)) {
        ++ctx.liveness.bfdAnswers.goneObjects;
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, MSG_BFDI_TYPE_ADD,
                       "Cannot find tunnel while proccess add detect ack message.(FTID=%d)",
                       static_cast<int>(key.FTID.value()));
        TNQ_SendBfdP2mpTeSessionMsg(key, kOperDelP2mpTe, ctx);
        return TNQ_OK;
    }
    // Codes 0 and 1 differ only in what is logged; neither changes the tunnel.
    if (code == kAccepted) {
        TNQ_INFO(ctx, "Bfdi return ok when add or update p2mp te bfd session, FTID=%u, TunnelID=%u.", key.FTID.value(),
                 key.TunnelId.value());
    } else {
        TNQ_INFO(ctx, "Add p2mp te bfd session reached the max number, FTID=%u, TunnelID=%u.", key.FTID.value(),
                 key.TunnelId.value());
    }
    return TNQ_OK;
}

Result TNQ_ProcBfdDelP2mpTeAck(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    const P2mpTeSessionKey& key = answer.p2mpTe;
    if (!KeyChecks(answer)) return CheckFailed(MSG_BFDI_TYPE_DELETE, ctx);
    // The result is held back until after the log line, so a delete answer that fails the matching
    // is logged as well and still returns its error.
    const Result result = TNQ_VerifyBfdiP2mpTeSessionMsg(key, kOperDelP2mpTe, ctx);
    TNQ_INFO(ctx, "Bfdi return ack when delete p2mp te bfd session, FTID=%u, TunnelID=%u.", key.FTID.value(),
             key.TunnelId.value());
    return result;
}

// Nothing is returned to the walk over the notice, so a bad entry is counted and dropped while the
// entries after it are still handled.
void TNQ_ProcBfdNotifyBatchUpdP2mpTeFail(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    const P2mpTeSessionKey& key = answer.p2mpTe;
    if (!KeyChecks(answer)) {
        ++ctx.liveness.bfdAnswers.badBatchFailures;
        TNQ_BFDI_ERROR(ctx, ErrorType::Smooth, MSG_BFDI_TYPE_NOTIFY, "Check the bfdi batch update failed TLV fail");
        return;
    }
    // An entry with TNQ_INVALID_INDEX skips the lookup and is still put on the list; any other
    // FTID must belong to an existing tunnel.
    if (key.FTID != TNQ_INVALID_INDEX && !TNQ_GetTunnelCBByFtid(key.FTID, ctx)) {
        ++ctx.liveness.bfdAnswers.p2mpUnknownTunnels;
        TNQ_BFDI_ERROR(ctx, ErrorType::NotFound, MSG_BFDI_TYPE_NOTIFY,
                       "Cannot find tunnel while proccess bfd notify message.(FTID=%d)",
                       static_cast<int>(key.FTID.value()));
        return;
    }
    TNQ_INFO(ctx, "Check the bfdi batch update failed, add to blklist:FTID =%u, P2mpID =%u, TunnelID =%u, P2mpFlag =%u",
             key.FTID.value(), key.P2mpId.value(), key.TunnelId.value(), key.P2mpFlag);
    TNQ_AddBfdReqToBlkList(answer, TLV_BFDI_TYPE_ADD_P2MP_TE, ctx);
}
