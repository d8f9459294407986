// Turns the label agent's messages into records. Every read is bounded by the bytes received, by the
// length that the head states and by the enclosing TLV.
#include "resource/label_codec.h"

using namespace zobani;

namespace {

constexpr uint16_t kMaxControlExtHeads = 2;

// A location of another size names no place, and the verification starts at the beginning.
void DecodeLocation(const Tlv& extHead, ZobaniControl& control, TNQ_LOCAL_S& ctx) {
    const bool isLocation = extHead.value.size() == sizeof(ZOBAN_LOCATION_HEAD_S);
    const ZOBAN_LOCATION_S location = isLocation ? extHead.As<ZOBAN_LOCATION_HEAD_S>().location : ZOBAN_LOCATION_S{};
    control.SegmentIndex = location.cursor;
    control.BbOnGoingMask = Phase{location.progressMask};
    if (!isLocation) return;
    TNQ_INFO(ctx, "Decode Zoban CHECK_EXT_HEADER!SegmentIndex:%u,BbOnGoingMask:%u,ValueLen:%zu.", control.SegmentIndex,
             location.progressMask, extHead.value.size());
}

bool DecodeControlExtHeads(const ZobaniMessage& message, TlvReader& position, ZobaniControl& control,
                           TNQ_LOCAL_S& ctx) {
    for (uint16_t i = 0; i < message.head.extHeadCount; ++i) {
        const auto extHead = ZOBAN_ParseExtMsgHead(position);
        if (!extHead) return false;
        if (extHead->type == ZOBAN_EXT_LOCATION) DecodeLocation(*extHead, control, ctx);
        TNQ_INFO(ctx, "Decode Zoban EXT_HEADER![uiOffsetLen:%zu,uiExtOffsetTotalLen:%zu].", extHead->Size(),
                 position.Offset() - ZOBAN_HEAD_LENGTH);
    }
    return true;
}

// The first word of a TLV that has to be the message's only one.
bool DecodeOnlyTlv(TlvReader& position, ZOBAN_TLV_TYPE_E type, uint32_t& word) {
    const auto tlv = ZOBAN_ParseMsgTLV(position);
    if (!tlv || tlv->type != type || !tlv->Holds<be32>() || !position.AtEnd()) return false;
    word = tlv->As<be32>();
    return true;
}

// The agent may return no user data. Some of it would lead to a wrong owner.
template <class UserData>
bool HasUsableUserData(const std::optional<ZOBAN_RES_BODY_S>& body) {
    return body && (body->userData.empty() || Holds<UserData>(body->userData));
}

// The record has one byte for the result, in which a failure must not turn into 0.
uint8_t ResultByte(uint32_t result) {
    const auto low = static_cast<uint8_t>(result);
    return low == 0 && result != 0 ? uint8_t{ZOBAN_ALLOC_FAILED} : low;
}

Result TNQ_TlvDecodeLabel(Bytes value, TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    const auto body = ZOBAN_ParseResAllocMsgBody(value);
    if (!HasUsableUserData<AnyLabelUserData>(body)) return TNQ_ERR;

    const auto userData = Load<AnyLabelUserData>(body->userData);
    answer.result = ResultByte(body->result);
    answer.SegmentIndex = userData.segmentIndex;
    answer.LabelType = LabelUse{Raw(userData.labelType)};
    if (body->LabelCount() == 0) {
        if (answer.Granted()) answer.result = ZOBAN_ALLOC_FAILED;
        return TNQ_OK;
    }
    const uint32_t extLabel = body->Label(0);
    answer.label = TNQ_GetLabelValue(extLabel);
    answer.labelVer = TNQ_GetLabelVer(extLabel);
    TNQ_ERROR(ctx, "TNQ_TlvDecodeLabel. extLabel is 0x%x,label is 0x%x,labelVer is 0x%x", extLabel, answer.label,
              answer.labelVer);
    return TNQ_OK;
}

Result TNQ_TlvDecodeSpecifyLabel(Bytes value, TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    const auto body = ZOBAN_ParseResSpecifyAllocMsgBody(value);
    if (!HasUsableUserData<SpecifiedLabelUserData>(body)) return TNQ_ERR;

    const auto userData = Load<SpecifiedLabelUserData>(body->userData);
    answer.result = ResultByte(body->result);
    answer.LabelType = LabelUse{Raw(userData.labelType)};
    answer.SegmentIndex = userData.segmentIndex;
    answer.label = userData.label;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Decode Specify Label rsp msg.StaticLabelType:%u,SegmentIndex:%d,Label:%d",
              Raw(answer.LabelType), answer.SegmentIndex, answer.label);
    if (answer.Granted() && !TNQ_EXPECT(answer.label != TNQ_INVALID_LABEL)) answer.result = ZOBAN_ALLOC_FAILED;
    return TNQ_OK;
}

}  // namespace

Result TNQ_TlvDecodeZobanSmoothOrCheckMsg(const ZobaniMessage& message, ZobaniControl& control, TNQ_LOCAL_S& ctx) {
    const ZOBAN_MSG_HEAD_S& head = message.head;
    control.ResPooID = message.Pool();
    control.TransNum = head.transNum;
    TNQ_INFO(ctx, "Decode Zoban Smooth msg!ResPooID:%u,MsgType:%u,TransNum:%u,ExtHeadNum:%u.", head.poolId, head.type,
             head.transNum, head.extHeadCount);
    if (head.extHeadCount > kMaxControlExtHeads) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Decode, "Can not support more than two extern headers!");
        return TNQ_ERR;
    }

    // Only a message that is cut short is recorded under its type; a wrong TLV is recorded as the heads are.
    TlvReader position = ZOBAN_AfterHead(message.bytes);
    if (!message.IsWhole() || !DecodeControlExtHeads(message, position, control, ctx)) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Zobani, head.type,
                       "zoban smooth or verify message length error!");
        return TNQ_ERR;
    }
    if (head.type == ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN &&
        !DecodeOnlyTlv(position, ZOBAN_TLV_BEGIN_RESULT, control.result)) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Decode, "zoban batch begin message tlv part error! ");
        return TNQ_ERR;
    }
    if (head.type == ENUM_MSG_ZOBANI_VERIFICATION_REQUEST &&
        !DecodeOnlyTlv(position, ZOBAN_TLV_VERIFY_COUNT, control.verifyCount)) {
        TNQ_ZOBANI_ERROR(ctx, ErrorType::Decode, "zoban verify request message tlv part error! ");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

std::optional<TlvReader> TNQ_ParseZobanExtMsgHead(const ZobaniMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "The num of extHeader is %u", message.head.extHeadCount);
    TlvReader position = ZOBAN_AfterHead(message.bytes);
    for (uint16_t i = 0; i < message.head.extHeadCount; ++i) {
        const auto extHead = ZOBAN_ParseExtMsgHead(position);
        if (!extHead) return std::nullopt;
        TNQ_INFO(ctx, "Ext Info:[ExtHeaderType;OffsetLen;pValue]->[%u;%zu],", extHead->type, extHead->Size());
    }
    return position;
}

Result TNQ_CheckZobanMsgLen(const ZobaniMessage& message, TlvReader tlvs) {
    while (ZOBAN_ParseMsgTLV(tlvs)) continue;
    return message.IsWhole() && tlvs.AtEnd() ? TNQ_OK : TNQ_ERR;
}

Result TNQ_TlvDecodeLabelRspMsg(const Tlv& tlv, TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case ZOBAN_TLV_ALLOC: answer.tlvType = tlv.type; return TNQ_TlvDecodeLabel(tlv.value, answer, ctx);
        case ZOBAN_TLV_SPECIFY_ALLOC:
            answer.tlvType = tlv.type;
            answer.pool = LabelPool::Static;
            return TNQ_TlvDecodeSpecifyLabel(tlv.value, answer, ctx);
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Zobani, ENUM_MSG_ZOBANI_APPLY_RESOURCE,
                           "Receive unknown [usSubMsgType = 0x%x]", tlv.type);
            return TNQ_OK;
    }
}
