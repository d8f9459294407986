// The interface manager's message library. Every message is a 20-byte head and a body:
//
//     head           u16 total length, u8 flags (0x80: an answer), u8 type, u32 transaction number,
//                    u32 message count, u8 progress, 7 bytes reserved
//     key element    u16 key type, u16 value length, value
//     information    u16 type, u16 value length (header not counted), value
//
// The bodies by message type:
//
//     register               u32 kind of client
//     subscribe, unsubscribe u8 information count n, u8 reserved, u16 key count k, n empty information
//     (and their answers)    headers that name what is (un)subscribed, k key elements
//     query                  as an unsubscribe, from the interface manager
//     batch update           u16 record count N, u8 information per record T, u8 progress, one key element,
//                            N records of a u32 ifindex and T information TLVs
//     real update            entries of a key element, a u32 ifindex and one information TLV
//     change service         u16 record count, u8 information per record, u8 action, records as in a batch
//     query response         u16 body count, u16 reserved, bodies of a key element, u16 information count,
//                            u16 reserved and the information TLVs
//     add service            u8 information count n, u8 reserved, u16 key count, n empty information headers,
//                            the key elements of the interfaces served
//     add data               u16 body count, u16 reserved, bodies as in a query response
//
// A builder writes into a buffer that holds the message so far, and fails without a change when what it
// adds does not fit. A parser reads only the bytes that it is given.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "zok/bytes.h"

enum IFM_MSG_TYPE_E : uint8_t {
    IFM_MSG_APPLY_SERVICE = 1,
    IFM_MSG_ADD_SERVICE = 2,
    IFM_MSG_CHANGE_SERVICE = 3,
    IFM_MSG_APPLY_SMOOTH = 4,
    IFM_MSG_ADD_DATA = 5,
    IFM_MSG_SUBSCRIBE = 6,
    IFM_MSG_UNSUBSCRIBE = 7,
    IFM_MSG_BATCH_UPDATE = 8,
    IFM_MSG_KEEPALIVE = 9,
    IFM_MSG_REAL_UPDATE = 10,
    IFM_MSG_QUERY = 11,
    IFM_MSG_REGISTER = 13,
};

// The head's progress of a message that is one of several.
enum IFM_PROGRESS_E : uint8_t {
    IFM_PROGRESS_FIRST = 1,
    IFM_PROGRESS_MORE = 2,
    IFM_PROGRESS_LAST = 3,
    IFM_PROGRESS_ONLY = 4,
};

inline constexpr uint8_t IFM_ANSWER_FLAG = 0x80;
inline constexpr size_t IFM_HEAD_LENGTH = 20;
inline constexpr size_t IFM_FLAGS_OFFSET = 2;
inline constexpr size_t IFM_TRANS_NUM_OFFSET = 4;
inline constexpr size_t IFM_PROGRESS_OFFSET = 12;

struct IFM_MSG_HEAD_S {
    be16 length;
    uint8_t flags;
    uint8_t type;
    be32 transNum;
    be32 msgCount;
    uint8_t progress;
    uint8_t reserved[7];
};
static_assert(sizeof(IFM_MSG_HEAD_S) == IFM_HEAD_LENGTH && offsetof(IFM_MSG_HEAD_S, progress) == IFM_PROGRESS_OFFSET);

// What the head builders are given: the sequence number, the message count and two words unused.
struct IFM_HEAD_PARA_S {
    uint32_t sequence;
    uint32_t msgCount;
    uint32_t reserved[2];
};

struct IFM_TLV_HEAD_S {
    be16 type;
    be16 length;
};
static_assert(sizeof(IFM_TLV_HEAD_S) == 4);

// A key element in host form; only `length` bytes of the value count.
struct IFM_KEY_S {
    uint16_t type;
    uint16_t length;
    std::array<uint8_t, 8> value;
};

using IFM_RESULT = uint32_t;
inline constexpr IFM_RESULT IFM_OK = 0;
inline constexpr IFM_RESULT IFM_NO_ROOM = 1;  // the message has no room for a body
inline constexpr IFM_RESULT IFM_BAD = 2;      // not built

IFM_RESULT IFM_BuildRegisterMsg(const IFM_HEAD_PARA_S& head, uint32_t clientKind, Buffer buffer);
IFM_RESULT IFM_BuildSubscribeMsgHead(const IFM_HEAD_PARA_S& head, std::span<const IFM_TLV_HEAD_S> tlvs, Buffer buffer);
IFM_RESULT IFM_BuildUnsubscribeMsgHead(const IFM_HEAD_PARA_S& head, std::span<const IFM_TLV_HEAD_S> tlvs,
                                       Buffer buffer);
// Appends a key to a subscribe or unsubscribe.
IFM_RESULT IFM_BuildSubscribeMsgBody(const IFM_KEY_S& key, Buffer buffer);
IFM_RESULT IFM_BuildUnsubscribeMsgBody(const IFM_KEY_S& key, Buffer buffer);
IFM_RESULT IFM_BuildChangeServiceMsgHead(const IFM_HEAD_PARA_S& head, uint8_t action, Buffer buffer);
// One record of an ifindex and its information TLVs, each given whole with its header.
IFM_RESULT IFM_BuildChangeServiceMsgBody(uint32_t ifIndex, std::span<const Bytes> tlvs, Buffer buffer);
IFM_RESULT IFM_BuildRealUpdateMsgHead(const IFM_HEAD_PARA_S& head, Buffer buffer);
IFM_RESULT IFM_BuildRealUpdateMsgBody(const IFM_KEY_S& key, uint32_t ifIndex, Bytes tlv, Buffer buffer);
IFM_RESULT IFM_BuildQueryResponseMsgHead(const IFM_HEAD_PARA_S& head, Buffer buffer);
IFM_RESULT IFM_BuildQueryResponseMsgBody(const IFM_KEY_S& key, std::span<const Bytes> tlvs, Buffer buffer);
IFM_RESULT IFM_BuildAddServiceMsgHead(const IFM_HEAD_PARA_S& head, std::span<const IFM_TLV_HEAD_S> tlvs,
                                      uint8_t progress, Buffer buffer);
IFM_RESULT IFM_BuildAddServiceMsgBody(const IFM_KEY_S& key, Buffer buffer);
IFM_RESULT IFM_BuildAddDataMsgHead(const IFM_HEAD_PARA_S& head, uint8_t progress, Buffer buffer);
IFM_RESULT IFM_BuildAddDataMsgBody(uint32_t ifIndex, std::span<const Bytes> tlvs, Buffer buffer);
// Rewrites the progress in the head.
IFM_RESULT IFM_BuildProgress(uint8_t progress, Buffer buffer);

// The length so far of a message being built.
inline uint16_t IFM_MsgLength(Bytes buffer) { return Load<be16>(buffer); }

// An unsubscribe or a query taken apart: the information headers and the key elements, each span
// holding all of them, checked to lie inside the message.
struct IFM_PARSED_LIST_S {
    Bytes tlvs;
    uint8_t tlvCount;
    Bytes keys;
    uint16_t keyCount;
};
std::optional<IFM_PARSED_LIST_S> IFM_ParseUnsubscribeMsg(Bytes message);
std::optional<IFM_PARSED_LIST_S> IFM_ParseQueryMsg(Bytes message);
// A subscribe, for the manager's side.
std::optional<IFM_PARSED_LIST_S> IFM_ParseSubscribeMsg(Bytes message);

// For the peers' side: the messages that the interface manager sends.

// The head alone, for register, keepalive, apply service and apply smooth; a register gets its kind.
std::vector<uint8_t> IFM_ComposeHeadOnly(IFM_MSG_TYPE_E type, uint32_t transNum, bool isAnswer);
std::vector<uint8_t> IFM_ComposeRegister(uint32_t transNum, bool isAnswer);

struct IFM_INFO_S {
    uint16_t type;
    std::vector<uint8_t> value;
};
struct IFM_RECORD_S {
    uint32_t ifIndex;
    std::vector<IFM_INFO_S> infos;
};
// All records must carry the same number of TLVs.
std::vector<uint8_t> IFM_ComposeBatchUpdate(uint32_t transNum, uint16_t keyType, uint8_t progress,
                                            const std::vector<IFM_RECORD_S>& records);

struct IFM_ENTRY_S {
    uint16_t keyType;
    uint32_t ifIndex;
    IFM_INFO_S info;
};
std::vector<uint8_t> IFM_ComposeRealUpdate(uint32_t transNum, const std::vector<IFM_ENTRY_S>& entries);
// A query for one kind of information of interfaces, or an unsubscribe's answer.
std::vector<uint8_t> IFM_ComposeList(IFM_MSG_TYPE_E type, uint32_t transNum, bool isAnswer,
                                     const std::vector<uint16_t>& tlvTypes, const std::vector<IFM_KEY_S>& keys);

IFM_KEY_S IFM_IfIndexKey(uint32_t ifIndex);
IFM_KEY_S IFM_PhyTypeKey(uint32_t vrId, uint32_t phyType);
inline constexpr uint16_t IFM_KEY_IFINDEX = 5001;
inline constexpr uint16_t IFM_KEY_PHYTYPE = 5004;
