// The byte layouts of the label agent's messages.
#include "zok/zoban.h"

#include "zok/yax.h"

namespace {

// Builds the label agent's messages in place and reads them back. Each builder ends in Append,
// which takes back a write that does not fit and otherwise refreshes the total length in the head.
// So the head is built first, then the extended heads that it announces, then the TLVs. The
// parsers copy the fixed fields and leave labels and user data as views into the input.
struct Head {
    be16 length;
    uint8_t flags;
    uint8_t type;
    be32 transNum;
    be16 poolId;
    be16 extHeadCount;
};
static_assert(sizeof(Head) == ZOBAN_HEAD_LENGTH && offsetof(Head, flags) == ZOBAN_FLAGS_OFFSET);

struct BodyHead {
    be32 result;
    be16 labelCount;
    be16 userDataLength;
};
static_assert(sizeof(BodyHead) == 8);

template <class Write>
ZOBAN_RESULT Append(ZOBAN_MSG_S message, Write write) {
    TlvWriter& out = message.out;
    const size_t before = out.Length();
    write(out);
    // The length field has 16 bits, so a message beyond 65535 bytes is refused even where the
    // writer has room for it.
    if (out.Overflowed() || message.Length() > UINT16_MAX) {
        out.Rewind(before);
        return ZOBAN_NO_ROOM;
    }
    // The head lies in `begun` when another writer started the message, but the length covers both
    // parts: 28 bytes there and 16 here store 44 into the first.
    Store(message.begun.empty() ? out.Written() : message.begun, offsetof(Head, length), be16(message.Length()));
    return ZOBAN_OK;
}

template <class WriteValue>
ZOBAN_RESULT AppendTlv(uint16_t type, ZOBAN_MSG_S message, WriteValue writeValue) {
    // Without a head, the total length stored at offset 0 would overwrite the type of this very
    // TLV.
    if (message.Length() < sizeof(Head)) return ZOBAN_BAD_MESSAGE;
    return Append(message, [&](TlvWriter& out) {
        const auto tlv = out.Open(type);
        writeValue(out);
    });
}

ZOBAN_RESULT AppendOneLabel(ZOBAN_TLV_TYPE_E type, be32 label, Bytes userData, ZOBAN_MSG_S message) {
    return ZOBAN_BuildResMsgBody(type, {.labels = BytesOf(label), .userData = userData}, message);
}

}  // namespace

ZOBAN_RESULT ZOBAN_BuildZobanMsgHead(const ZOBAN_MSG_HEAD_S& head, ZOBAN_MSG_S message) {
    const uint8_t flags = head.isAnswer ? ZOK_MSG_FLAG_ACK : 0;
    // The number of extended heads is the caller's word: ZOBAN_BuildExtMsgHead does not raise it,
    // and ZOBAN_ModifyLocationInfo searches no further than it.
    const Head bytes{sizeof(Head), flags, head.type, head.transNum, head.poolId, head.extHeadCount};
    return Append(message, [&](TlvWriter& out) { out.Add(bytes); });
}

ZOBAN_RESULT ZOBAN_BuildExtMsgHead(ZOBAN_EXT_HEAD_E kind, Bytes value, ZOBAN_MSG_S message) {
    return AppendTlv(kind, message, [&](TlvWriter& out) { out.AddBytes(value); });
}

ZOBAN_RESULT ZOBAN_BuildMsgTLV(ZOBAN_TLV_TYPE_E type, Bytes value, ZOBAN_MSG_S message) {
    return AppendTlv(type, message, [&](TlvWriter& out) { out.AddBytes(value); });
}

ZOBAN_RESULT ZOBAN_BuildResMsgBody(ZOBAN_TLV_TYPE_E type, const ZOBAN_RES_BODY_S& body, ZOBAN_MSG_S message) {
    return AppendTlv(type, message, [&](TlvWriter& out) {
        // The casts cut no count in a message that is kept: 65536 labels, or as many bytes of user
        // data, already exceed what Append allows.
        out.Add(BodyHead{body.result, static_cast<uint16_t>(body.LabelCount()),
                         static_cast<uint16_t>(body.userData.size())});
        out.AddBytes(body.labels);
        out.AddBytes(body.userData);
    });
}

ZOBAN_RESULT ZOBAN_BuildResRequestMsgBody(Bytes userData, ZOBAN_MSG_S message) {
    return ZOBAN_BuildResMsgBody(ZOBAN_TLV_REQUEST, {.userData = userData}, message);
}

ZOBAN_RESULT ZOBAN_BuildResSpecifyRequestMsgBody(Bytes userData, uint32_t label, ZOBAN_MSG_S message) {
    return AppendOneLabel(ZOBAN_TLV_SPECIFY_REQUEST, label, userData, message);
}

ZOBAN_RESULT ZOBAN_BuildResFreeMsgBody(uint32_t label, ZOBAN_MSG_S message) {
    return AppendOneLabel(ZOBAN_TLV_FREE, label, {}, message);
}

ZOBAN_RESULT ZOBAN_BuildResWithdrawACKMsgBody(ZOBAN_MSG_S message) {
    return ZOBAN_BuildResMsgBody(ZOBAN_TLV_WITHDRAW_ACK, {}, message);
}

ZOBAN_RESULT ZOBAN_BuildSmoothUpdataMsgBody(uint32_t label, ZOBAN_MSG_S message) {
    return AppendOneLabel(ZOBAN_TLV_SMOOTH_DATA, label, {}, message);
}

ZOBAN_RESULT ZOBAN_BuildCheckDataMsgBody(uint32_t label, ZOBAN_MSG_S message) {
    return AppendOneLabel(ZOBAN_TLV_CHECK_DATA, label, {}, message);
}

ZOBAN_RESULT ZOBAN_ModifyLocationInfo(const ZOBAN_LOCATION_S& location, ZOBAN_MSG_S message) {
    const Buffer buffer = message.out.Written();
    TlvReader position = ZOBAN_AfterHead(buffer);
    // The count keeps the search out of the TLVs, where ZOBAN_TLV_SPECIFY_REQUEST has the same
    // number as ZOBAN_EXT_LOCATION and, with one label and no user data, also a value of 12 bytes.
    for (uint16_t left = Load<Head>(buffer).extHeadCount; left != 0; --left) {
        const auto extHead = position.Next();
        if (!extHead) break;
        if (extHead->type == ZOBAN_EXT_LOCATION && extHead->value.size() == sizeof(ZOBAN_LOCATION_HEAD_S)) {
            // The reader now stands behind the value, which ends with the location: for an
            // extended head at 12 that is 28 - 8 = 20, and the kind at 16 stays.
            Store(buffer, position.Offset() - sizeof(location), location);
            return ZOBAN_OK;
        }
    }
    return ZOBAN_BAD_MESSAGE;
}

std::optional<ZOBAN_MSG_HEAD_S> ZOBAN_ParseZobanMsgHead(Bytes message) {
    if (!Holds<Head>(message)) return std::nullopt;
    const auto head = Load<Head>(message);
    return ZOBAN_MSG_HEAD_S{ZOBANI_MSG_TYPE_E{head.type}, (head.flags & ZOK_MSG_FLAG_ACK) != 0, head.extHeadCount,
                            head.transNum, head.poolId};
}

std::optional<ZOBAN_RES_BODY_S> ZOBAN_ParseResMsgBody(Bytes value) {
    const auto head = Load<BodyHead>(value);
    const size_t labelsLength = head.labelCount * sizeof(be32);
    // Two labels and 3 bytes of user data need 8 + 8 + 3 = 19 bytes; a longer value is accepted
    // and its rest ignored.
    if (sizeof(head) + labelsLength + head.userDataLength > value.size()) return std::nullopt;
    return ZOBAN_RES_BODY_S{head.result, Slice(value, sizeof(head), labelsLength),
                            Slice(value, sizeof(head) + labelsLength, head.userDataLength)};
}
