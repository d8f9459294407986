// The label agent's message library. A message is a head, a few extended heads and then TLVs:
//
//     head           u16 total length, u8 flags, u8 type, u32 transaction number,
//                    u16 pool, u16 number of extended heads
//     extended head  u16 kind, u16 length, value
//     TLV            u16 type, u16 length, value
//     resource body  u32 result, u16 number of labels, u16 length of the user data, labels, user data
//
// A builder appends all that it has to add or nothing, and keeps the total length up to date. A parser
// reads only the bytes that it is given.
#pragma once

#include "zok/tlv.h"

enum ZOBANI_MSG_TYPE_E : uint8_t {
    ENUM_MSG_ZOBANI_APPLY_RESOURCE = 0,
    ENUM_MSG_ZOBANI_RELEASE_RESOURCE = 1,
    ENUM_MSG_ZOBANI_WITHDRAW_RESOURCE = 2,
    ENUM_MSG_ZOBANI_SMOOTH_REQUEST = 3,
    ENUM_MSG_ZOBANI_BATCH_UPDATE_BEGIN = 4,
    ENUM_MSG_ZOBANI_BATCH_UPDATE = 5,
    ENUM_MSG_ZOBANI_BATCH_UPDATE_END = 6,
    ENUM_MSG_ZOBANI_VERIFICATION_REQUEST = 7,
    ENUM_MSG_ZOBANI_NOTIFY_STATE = 8,
    ENUM_MSG_ZOBANI_NULL = 11,
};

enum ZOBAN_EXT_HEAD_E : uint16_t {
    ZOBAN_EXT_SMOOTH_NUMBER = 0,  // u32: counts the messages of one smoothing
    ZOBAN_EXT_LOCATION = 1,       // ZOBAN_LOCATION_HEAD_S
    ZOBAN_EXT_ALLOC_FLAG = 9,     // u32
};

enum ZOBAN_TLV_TYPE_E : uint16_t {
    ZOBAN_TLV_REQUEST = 0,  // a resource body, as are the following down to the specified answer
    ZOBAN_TLV_SPECIFY_REQUEST = 1,
    ZOBAN_TLV_FREE = 2,
    ZOBAN_TLV_WITHDRAW = 3,
    ZOBAN_TLV_WITHDRAW_ACK = 4,
    ZOBAN_TLV_CHECK_DATA = 7,
    ZOBAN_TLV_SMOOTH_DATA = 9,
    ZOBAN_TLV_ALLOC = 11,
    ZOBAN_TLV_SPECIFY_ALLOC = 12,
    ZOBAN_TLV_BEGIN_RESULT = 15,    // u32: ZOBAN_BEGIN_RESULT_E
    ZOBAN_TLV_VERIFY_COUNT = 17,    // u32: the most labels in one answer
    ZOBAN_TLV_RESOURCE_STATE = 18,  // the agent's own
};

// Every value but the two refusals accepts.
enum ZOBAN_BEGIN_RESULT_E : uint32_t { ZOBAN_BEGIN_ACCEPTED = 0, ZOBAN_BEGIN_BUSY = 7, ZOBAN_BEGIN_DENIED = 8 };

// The result in an answer's resource body.
enum ZOBAN_ALLOC_RESULT_E : uint32_t { ZOBAN_ALLOC_OK = 0, ZOBAN_ALLOC_FAILED = 1, ZOBAN_ALLOC_TAKEN = 2 };

using ZOBAN_RESULT = int32_t;
inline constexpr ZOBAN_RESULT ZOBAN_OK = 0;
inline constexpr ZOBAN_RESULT ZOBAN_BAD_MESSAGE = 1;
inline constexpr ZOBAN_RESULT ZOBAN_NO_ROOM = 4;

inline constexpr size_t ZOBAN_HEAD_LENGTH = 12;
inline constexpr size_t ZOBAN_FLAGS_OFFSET = 2;

struct ZOBAN_MSG_HEAD_S {
    ZOBANI_MSG_TYPE_E type;
    bool isAnswer;
    uint16_t extHeadCount;
    uint32_t transNum;
    uint16_t poolId;
};

// Where a verification goes on. What the fields mean is the client's affair.
struct ZOBAN_LOCATION_S {
    be32 cursor;
    uint8_t progressMask;
    uint8_t reserved[3];

    bool operator==(const ZOBAN_LOCATION_S&) const = default;
};
static_assert(sizeof(ZOBAN_LOCATION_S) == 8);
inline const ZOBAN_LOCATION_S ZOBAN_LOCATION_END{0xFFFFFFFF, 0xFF, {0xFF, 0xFF, 0xFF}};

inline constexpr uint32_t ZOBAN_LOCATION_KIND = 8;
struct ZOBAN_LOCATION_HEAD_S {
    be32 kind = ZOBAN_LOCATION_KIND;
    ZOBAN_LOCATION_S location{};
};
static_assert(sizeof(ZOBAN_LOCATION_HEAD_S) == 12);

// A resource body. The spans point into the message.
struct ZOBAN_RES_BODY_S {
    uint32_t result = ZOBAN_ALLOC_OK;
    Bytes labels;  // 32-bit words
    Bytes userData;

    size_t LabelCount() const { return labels.size() / sizeof(be32); }
    uint32_t Label(size_t i) const { return Load<be32>(labels, i * sizeof(be32)); }
};

// Building.

// The message being built. Its first bytes are in `begun` if it was started with another writer.
struct ZOBAN_MSG_S {
    TlvWriter& out;
    Buffer begun = {};

    size_t Length() const { return begun.size() + out.Length(); }
};

ZOBAN_RESULT ZOBAN_BuildZobanMsgHead(const ZOBAN_MSG_HEAD_S& head, ZOBAN_MSG_S message);
ZOBAN_RESULT ZOBAN_BuildExtMsgHead(ZOBAN_EXT_HEAD_E kind, Bytes value, ZOBAN_MSG_S message);
ZOBAN_RESULT ZOBAN_BuildMsgTLV(ZOBAN_TLV_TYPE_E type, Bytes value, ZOBAN_MSG_S message);
ZOBAN_RESULT ZOBAN_BuildResMsgBody(ZOBAN_TLV_TYPE_E type, const ZOBAN_RES_BODY_S& body, ZOBAN_MSG_S message);

ZOBAN_RESULT ZOBAN_BuildResRequestMsgBody(Bytes userData, ZOBAN_MSG_S message);
ZOBAN_RESULT ZOBAN_BuildResSpecifyRequestMsgBody(Bytes userData, uint32_t label, ZOBAN_MSG_S message);
ZOBAN_RESULT ZOBAN_BuildResFreeMsgBody(uint32_t label, ZOBAN_MSG_S message);
ZOBAN_RESULT ZOBAN_BuildResWithdrawACKMsgBody(ZOBAN_MSG_S message);
ZOBAN_RESULT ZOBAN_BuildSmoothUpdataMsgBody(uint32_t label, ZOBAN_MSG_S message);
ZOBAN_RESULT ZOBAN_BuildCheckDataMsgBody(uint32_t label, ZOBAN_MSG_S message);

// Rewrites the location in the message's ZOBAN_EXT_LOCATION; fails if `out` has written none.
ZOBAN_RESULT ZOBAN_ModifyLocationInfo(const ZOBAN_LOCATION_S& location, ZOBAN_MSG_S message);

// Parsing.

// As the head states it, which need not be what was received.
inline size_t ZOBAN_GetMsgLength(Bytes message) { return Load<be16>(message); }

// None when the head is not whole.
std::optional<ZOBAN_MSG_HEAD_S> ZOBAN_ParseZobanMsgHead(Bytes message);

// What follows the head, up to the stated length or the end of the bytes, whichever comes first.
inline TlvReader ZOBAN_AfterHead(Bytes message) {
    return TlvReader(Slice(message, 0, ZOBAN_GetMsgLength(message)), ZOBAN_HEAD_LENGTH);
}

// Each takes the next one; none at the end, and where it would overrun.
inline std::optional<Tlv> ZOBAN_ParseExtMsgHead(TlvReader& position) { return position.Next(); }
inline std::optional<Tlv> ZOBAN_ParseMsgTLV(TlvReader& position) { return position.Next(); }

// The bodies have one form. None when its counts overrun the TLV's value.
std::optional<ZOBAN_RES_BODY_S> ZOBAN_ParseResMsgBody(Bytes value);
inline constexpr auto& ZOBAN_ParseResAllocMsgBody = ZOBAN_ParseResMsgBody;
inline constexpr auto& ZOBAN_ParseResSpecifyAllocMsgBody = ZOBAN_ParseResMsgBody;
inline constexpr auto& ZOBAN_ParseResWithdrawMsgBody = ZOBAN_ParseResMsgBody;
