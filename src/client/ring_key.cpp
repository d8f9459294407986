// A client names a ring LSP by ring, direction and sink node; the store knows it by its ring LSP type. Also the
// key's TLV, the answer to a subscription of a ring LSP, and the checks of the fault-detection agent's answers
// to the subscriptions of a ring's spans.
#include "client/feature_codec.h"
#include "client/send_entry.h"
#include "client/subs_codec.h"
#include "tnq/log.h"
#include "tnq/oam.h"
#include "tnq/ring.h"
#include "tnq/wire/gfdi.h"
#include "tnq/wire/tnqi.h"

Result TNQ_RING_DecSubsKeyToRingLspKey(const TNQ_SUBS_RING_KEY_S& key, TNQ_LSP_KEY_S& lspKey) {
    RingLspId& ring = lspKey.ring;
    ring.RingId = key.RingId;
    ring.SinkNodeId = key.SinkNodeId;
    if (key.direction == TNQ_RING_DIRECTION_EAST) ring.lspType = RingLspType::EastWorking;
    if (key.direction == TNQ_RING_DIRECTION_WEST) ring.lspType = RingLspType::WestWorking;
    return ring.lspType != RingLspType::None && ring.lspType <= RingLspType::WestProtection ? TNQ_OK : TNQ_ERR_FAILED;
}

namespace {

// TLV 107 as the clients write it.
struct RingLspKeyValue {
    be32 ringId;
    uint8_t direction;
    uint8_t sinkNodeId;
    uint8_t reserved[2];
};
static_assert(sizeof(RingLspKeyValue) == 8);

// The value lengths of a ring subscription's acknowledgement: the ring TLV grows by each mismatch it carries.
constexpr size_t kRingAnswerLength = 48;
constexpr size_t kRingAnswerFirstY1711Length = 64;
constexpr size_t kRingAnswerY1711Extra = 16;
constexpr size_t kRingAnswerY1731Extra = 56;
constexpr size_t kRingAlarmLength = 16;
constexpr size_t kRingUnsubscribeAnswerLength = 28;

void RingAnswerError(const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, TNQ_NO_MSG_TYPE, "%s", text);
}

}  // namespace

void TNQ_EncodeTlvTnqiRingLspKey(TlvWriter& out, const TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx) {
    out.AddTlv<RingLspKeyValue>(TLV_TNQI_RING_LSP_KEY, {key.RingId, key.direction, key.SinkNodeId, {}});
    TNQ_DEBUG(
        ctx, DebugLevel::Tunnel,
        "Encode level-2 tlv for P2pLspKey info:TLV Type=%u, TLV Len =%u, Ring ID=%u, Direct=%u, Sing Node ID=%u, ",
        TLV_TNQI_RING_LSP_KEY, unsigned{sizeof(RingLspKeyValue)}, key.RingId, key.direction, key.SinkNodeId);
}

// A short value reads as zero-padded: a 6-byte TLV has no sink node.
Result TNQ_DecSubTlvRingLspKey(const Tlv& tlv, TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<RingLspKeyValue>();
    key.RingId = value.ringId;
    key.direction = RingDirection{value.direction};
    key.SinkNodeId = value.sinkNodeId;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Decode RingLspKey [ring id:%u, sink node id:%u, direct:%u] ", key.RingId,
              key.SinkNodeId, key.direction);
    return TNQ_OK;
}

void TNQ_EncTlvFindSubsRingLsp(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_UPDATE_ENTRY_S& entry,
                               const TNQ_SUBS_LSP_KEY_S& key, const TNQ_RING_CB_S& ring, const TNQ_LSP_CB_S& lsp,
                               TNQ_LOCAL_S& ctx) {
    auto answer = out.Open(TNQ_SubsLspTlvType(pack.usMsgType));
    TNQ_EncodeSubsRingLspInfoAck(out, ring, lsp, ctx);
    TNQ_EncodeSubsUserData(out, entry.UserData(), ctx);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for  UserData info:TLV Type=%u, TLV Len =%u.",
              TLV_TNQI_SUB_USER_DATA, static_cast<unsigned>(entry.UserData().size()));
    TNQ_EncodeTlvTnqiRingLspKey(out, key.unLspKey.ring, ctx);
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if ((outSeg.RelFlag & 0x3) == 0x3) continue;
        TNQ_EncodeSubsLspDownStream(out, outSeg, ctx);
    }
}

Result TNQ_CheckMsgGfdiRingSubsAck(const Tlv& ring, const Tlv& alarm, const TNQ_ALARM_MISMATCH_S& mismatch,
                                   TNQ_LOCAL_S& ctx) {
    if (ring.type != gfdi::TLV_GFDI_LINKTYPE_RING_S) {
        RingAnswerError("The ring tlv type is error when proc gfd subs ack", ctx);
        return TNQ_ERR;
    }
    Result result = TNQ_OK;
    size_t expected = mismatch.y1711[TNQ_ALARM_MISMATCH_S::Bdi] ? kRingAnswerFirstY1711Length : kRingAnswerLength;
    if (mismatch.y1711[TNQ_ALARM_MISMATCH_S::Fdi]) expected += kRingAnswerY1711Extra;
    if (mismatch.y1711[TNQ_ALARM_MISMATCH_S::Cv]) expected += kRingAnswerY1711Extra;
    if (mismatch.y1731) expected += kRingAnswerY1731Extra;
    if (ring.value.size() != expected) {
        RingAnswerError("The ring tlv length is error when proc gfd subs ack", ctx);
        result = TNQ_ERR;
    }
    if (alarm.type != gfdi::TLV_GFDI_TYPE_ALARM) {
        RingAnswerError("The ring tlv type is error when proc gfd subs ack", ctx);
        result = TNQ_ERR;
    } else if (alarm.value.size() != kRingAlarmLength) {
        RingAnswerError("The ring tlv length is error when proc gfd subs ack", ctx);
        result = TNQ_ERR;
    }
    return result;
}

Result TNQ_CheckMsgGfdiRingUnSubsAck(const Tlv& ring, TNQ_LOCAL_S& ctx) {
    if (ring.type != gfdi::TLV_GFDI_LINKTYPE_RING_S) {
        RingAnswerError("The ringtlv type is error when proc gfd subs ack", ctx);
        return TNQ_ERR;
    }
    if (ring.value.size() != kRingUnsubscribeAnswerLength) {
        RingAnswerError("The ring tlv length is error when proc gfd subs ack", ctx);
        return TNQ_ERR;
    }
    return TNQ_OK;
}
