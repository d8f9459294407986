// The decoders of the clients' TLVs, and the checks that a request passes before it is acted on.
//
// Each decoder adds to a record that its caller has zeroed. No sub-TLV is mandatory and an unknown one
// is recorded and skipped; only a value that nests TLVs can have a wrong length. A failure leaves the
// record partly filled, and its caller still has to free what the record owns.
#pragma once

#include "tnq/log.h"
#include "tnq/requests.h"
#include "tnq/wire/tnqi.h"

// Records a decoding error in a client's message of the given type.
#define TNQI_DECODE_ERROR(ctx, msgType, ...) \
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqi, msgType, __VA_ARGS__)

// Hands `decode` each of the TLVs until one fails, and gives that result. Where the lengths do not add
// up it calls `reportLength` and gives TNQ_ERR; the TLV that overruns is not handed on.
template <class Decode, class Report>
Result TNQ_DecodeEach(TlvReader tlvs, Decode decode, Report reportLength) {
    while (auto tlv = tlvs.Next()) {
        if (Result result = decode(*tlv); result != TNQ_OK) return result;
    }
    if (tlvs.AtEnd()) return TNQ_OK;
    reportLength();
    return TNQ_ERR;
}

// The same where the report is one fixed text.
template <class Decode>
Result TNQ_DecodeEach(TlvReader tlvs, Decode decode, uint32_t msgType, const char* lengthError, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(tlvs, decode, [&] { TNQI_DECODE_ERROR(ctx, msgType, "%s", lengthError); });
}

// Hands `decode` a level-1 TLV of the one type that the caller expects, and refuses any other.
template <class Decode>
Result TNQ_DecodeIfOfType(const Tlv& tlv, uint16_t type, Decode decode, TNQ_LOCAL_S& ctx) {
    if (tlv.type == type) return decode(tlv);
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE, "TNQ receive unknown [TlvType = 0x%x]", tlv.type);
    return TNQ_ERR;
}

// Keys (key_decode.cpp). These cannot fail. An IPv4 key becomes the object of the debug conditions.

void TNQ_DecSubTlvP2pSession(const Tlv& tlv, TunnelKeyType type, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvP2mpSession(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvIpv6SIDSession(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvP2pLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, LspKeyType type, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvP2mpLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvP2mpSubLspKey(const Tlv& tlv, TNQ_P2MP_SUB_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvIpv6LspKey(TNQ_SUBS_LSP_KEY_S& key, const Tlv& tlv, TNQ_LOCAL_S& ctx);
// An SRH LSP's key, TLV 151, or an IPv6 LSP's, TLV 176.
void TNQ_DecSubTlvIpv6SIDLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// P2MP leaves and static-LSP request nodes (p2mp_decode.cpp, static_lsp_decode.cpp). A walk whose lengths do
// not add up gives TNQ_ERR; the leaves that were decoded stay in the record's tree, for its handler to free.

Result TNQ_DecTlvDelP2MPLspInfo(const Tlv& tlv, TNQ_DEL_P2MP_LSP_INFO_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_DecSubTlvDelP2MPLspInfo(const Tlv& tlv, TNQ_DEL_P2MP_LSP_INFO_S& record, TNQ_LOCAL_S& ctx);
void TNQ_DecSlspReqKeySubTlv(const Tlv& tlv, uint32_t& tnlNameId, uint32_t& lspNameId, TNQ_LOCAL_S& ctx);
void TNQ_DecSlspTnlShutDownSubTlv(const Tlv& tlv, uint32_t& shutdownState, TNQ_LOCAL_S& ctx);
// The addition's image keeps the request number of the TLV in place of the transaction number.
Result TNQ_SLSPM_DecSlspReqNodeTlv(const Tlv& tlv, TNQ_SLSPM_REQ_NODE_IMAGE_S& image, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DecDelSlspReqNodeTlv(const Tlv& tlv, TNQ_SLSPM_REQ_NODE_IMAGE_S& image, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_DecBatchUpdSlspReqNodeTlv(const Tlv& tlv, TNQ_SLSPM_BATCH_REQ_NODE_IMAGE_S& image, TNQ_LOCAL_S& ctx);

// By the TLV's type. False, with the key untouched, for a TLV that is no session or no IPv4 LSP key.
bool TNQ_DecAnySession(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
bool TNQ_DecAnyLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// Tunnels (tunnel_decode.cpp). An update or smoothing TLV of another type gives TNQ_OK and an empty record.

Result TNQ_DecMsgAddTnnl(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgUpdTnnl(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgSmoothTnnl(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvDelTnnl(const Tlv& tlv, TNQ_DEL_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvAttributeFlag(const Tlv& tlv, uint32_t& flags, TNQ_LOCAL_S& ctx);

// Cross-connects (lsp_decode.cpp). An FRR TLV of another type gives TNQ_OK and an empty record.

Result TNQ_DecMsgCommLspXc(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgUpdLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgRelLspXc(const Tlv& tlv, TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgFrrLspXc(const Tlv& tlv, TNQ_FRR_LSP_MSG_S& request, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
// These two do not look at the TLV's type.
Result TNQ_DecTlvUpdLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvBatchLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_FRR_LSP_MSG_S& frr, TNQ_LOCAL_S& ctx);

// Their parts, which SR-TE and SRv6 requests have too (segment_decode.cpp).

void TNQ_DecSubTlvMplsInLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvMplsOutLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvRelInInfo(const Tlv& tlv, TNQ_REL_LSP_MSG_S& request);
void TNQ_DecSubTlvRelOutInfo(const Tlv& tlv, TNQ_REL_LSP_MSG_S& request);
Result TNQ_DecSubTlvDsTeBandwith(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bandwidth, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvBandwithExt(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bandwidth, TNQ_LOCAL_S& ctx);
Result TNQ_DecSubTlvLeaf(const Tlv& tlv, LeafTree& leaves, TNQ_LOCAL_S& ctx);

// Answers echo their notification, of which only the key is read (answer_decode.cpp). A key
// sub-TLV that is absent or of an unknown type leaves the key zero; one that overruns the value is TNQ_ERR.

uint16_t TNQ_DecTnqiMsgNotifyMisorder(const Tlv& tlv);
TNQ_LSP_KEY_S TNQ_DecTnqiTlvNotifyLsp(const Tlv& tlv);
Result TNQ_DecTnqiTlvNotifyTnnlErr(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_DecTnqiTlvNotifyTnnl(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_DecTnqiTlvNotifyLspErr(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_DecTnqiTlvNotifyTokenExceed(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// Checks (requests.cpp).

// On failure `reason` is the code to answer with; otherwise it is left alone.
Result TNQ_CheckCommLspMsg(const TNQ_COMMON_LSP_MSG_S& request, AnswerCode& reason, TNQ_LOCAL_S& ctx);

// `message` is the whole BATCH_UPDATE_END. A wrong number also notifies the client.
Result TNQ_CheckTnqiSeqNumInEndMsg(TNQ_COMP_INFO_S& client, Bytes message, TNQ_LOCAL_S& ctx);
