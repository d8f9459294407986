// Subscriptions, their cancellation, and queries. Unlike the other requests, the first of these that
// cannot be decoded ends its message.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "client/handlers.h"
#include "lspc/oam.h"
#include "lspc/subscription.h"

namespace {

struct Undecodable {
    const char* text;
    Result result;
};

constexpr Undecodable kSubscribe{"Decode subscribe lsp info message failed.", TNQI_DECLINED};
constexpr Undecodable kQuery{"Decode Get lsp info message failed!", TNQ_ERR_MSG_LENGTH};
constexpr Undecodable kUnsubscribe{"Decode unsubscribe lsp info message failed!", TNQI_DECLINED};

Result ReportBadLength(const TnqiMessage& message, const TlvReader& tlvs, TNQ_LOCAL_S& ctx) {
    const size_t tlvEnd = tlvs.Offset() + sizeof(TlvHeader) + Load<TlvHeader>(tlvs.Rest()).usTlvLen;
    if (message.header.ucMsgType == MSG_TNQI_UNSUBSCRIBE) {
        TNQ_ERROR(ctx, "Sub msg, tlv length error. [MsgLength:%zu,DecLength:%zu]", message.bytes.size(), tlvEnd);
    } else {
        TNQ_ERROR(ctx, "Sub msg, tlv length error.[MsgLength:%zu,DecLength:%zu]", message.bytes.size(), tlvEnd);
    }
    return TNQI_DECLINED;
}

using Process = Result(TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);

// Gives the last TLV's result.
Result ServeEach(const TnqiMessage& message, const TNQ_COMP_INFO_S& client, const Undecodable& undecodable,
                 Process process, TNQ_LOCAL_S& ctx) {
    const TNQI_MSG_HEADER_S& header = message.header;
    Result result = TNQ_OK;
    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) {
        TNQ_SUBSCRIBE_INFO_S request{};
        if (TNQ_DecMsgSubscribeInfo(request, *tlv, header.uiTransNum, client.pid, header.ucMsgType, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "%s", undecodable.text);
            return undecodable.result;
        }
        result = process(request, ctx);
    }
    return tlvs.AtEnd() ? result : ReportBadLength(message, tlvs, ctx);
}

Result TNQ_ProcSubscribeInfo(TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    switch (request.ucTlvType) {
        case TLV_TNQI_SUBS_LSP_INFO: TNQ_ProcSubscribeLspInfo(request, ctx); return TNQ_OK;
        case TLV_TNQI_SUBS_LSP_CRC_INFO: TNQ_ProcSubscribeLspCrcInfo(request, ctx); return TNQ_OK;
        case TLV_TNQI_SUBS_TUNNEL_INFO: TNQ_ProcSubscribeTnnlInfo(request, ctx); return TNQ_OK;
        default:
            TNQI_DECODE_ERROR(ctx, MSG_TNQI_SUBSRIBE, "Unknown TLV Type. Type = %d", request.ucTlvType);
            return TNQ_ERR_MSG_LENGTH;
    }
}

Result TNQ_ProcUnsubscribeInfo(TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    switch (request.ucTlvType) {
        case TLV_TNQI_UNSUBS_TUNNEL_INFO: TNQ_ProcUnsubscribeTnnlInfo(request, ctx); break;
        case TLV_TNQI_UNSUBS_LSP_INFO: TNQ_ProcUnsubscribeLspInfo(request, ctx); break;
        default: TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "Unknown TLV Type. Type = %d", request.ucTlvType);
    }
    return TNQ_OK;
}

Result ProcessQuery(TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    if (request.ucTlvType == TLV_TNQI_SUBS_LSP_INFO) TNQ_ProcSlaGetLspInfo(request, ctx);
    return TNQ_OK;
}

}  // namespace

Result TNQ_RecvSubscribeInfo(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return ServeEach(message, client, kSubscribe, TNQ_ProcSubscribeInfo, ctx);
}

Result TNQ_RecvUnsubscribeInfo(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return ServeEach(message, client, kUnsubscribe, TNQ_ProcUnsubscribeInfo, ctx);
}

Result TNQ_RecvSlaGetLspInfo(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    return ServeEach(message, client, kQuery, ProcessQuery, ctx);
}
