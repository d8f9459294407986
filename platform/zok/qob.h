// The configuration framework: updates, actions and display queries, their responses, and selects of
// the stored configuration. A request is a run of atoms, each about one class of records.
//
// Every read is checked against the bytes received, and a record is handed out only if it is as long
// as its reader says that it must be. The message formats are in zok/qob_wire.h.
#pragma once

#include <array>

#include "zok/yax.h"

inline constexpr ZOK_RESULT QOB_ERR_MALFORMED = 0x202A0001;  // missing from the request, or cut short
inline constexpr ZOK_RESULT QOB_ERR_NO_TABLE = 0x202A0002;
inline constexpr ZOK_RESULT QOB_ERR_NO_ROOM = 0x202A0003;
inline constexpr ZOK_RESULT QOB_ERR_ARGUMENT = 0x202A0004;
inline constexpr ZOK_RESULT QOB_ERR_NO_RECORD = 0x202A0056;  // the end of a select

enum QOB_MSG_TYPE_E : uint8_t {
    ENUM_MSG_APPCFGI_CFG_UPDATE_REQ = 0,
    ENUM_MSG_APPCFGI_INNERCFG_RSP = 1,
    ENUM_MSG_APPCFGI_ACTION_REQ = 2,
    ENUM_MSG_APPCFGI_QUERY_REQ = 3,
    QOB_MSG_UNREADABLE = 0xFF,
};

enum QOB_TRANS_TYPE_E : uint8_t { QOB_TRANS_NORMAL = 0, QOB_TRANS_UNREADABLE = 11 };

enum QOB_OP_E : uint16_t {
    QOB_OP_ADD = 0,
    QOB_OP_SET = 1,
    QOB_OP_DELETE = 2,
    QOB_OP_UPDATE = 5,
    QOB_OP_BATCH_DELETE = 6,
    QOB_OP_QUERY = 8,
    QOB_OP_FIRST = 9,
    QOB_OP_NEXT = 10,
};

// Reading a request. What is handed out points into it and is valid as long as it is.

// An empty one stands before the first atom.
struct QOB_ATOM_S {
    Bytes block;
    size_t nextOffset = 0;
};

struct QOB_FIELD_COND_S {
    uint8_t fieldId = 0;
    Bytes value;

    // A value of 1, 2 or 4 bytes; any other width reads as 0.
    uint32_t Number() const;
};

QOB_MSG_TYPE_E QOB_GetMsgType(const YAX_MSG_S& request);
QOB_TRANS_TYPE_E QOB_GetTransType(const YAX_MSG_S& request);

// The atoms announced, but at most one more than have arrived whole.
uint32_t QOB_GetBlockNum(const YAX_MSG_S& request);

// Moves `atom` on to the next one of the request.
ZOK_RESULT QOB_GetNextAtom(const YAX_MSG_S& request, QOB_ATOM_S& atom);

ZOK_RESULT QOB_GetClassId(const QOB_ATOM_S& atom, uint32_t& classId);
ZOK_RESULT QOB_GetAtomOpCode(const QOB_ATOM_S& atom, QOB_OP_E& opCode);
ZOK_RESULT QOB_GetAtomSeq(const QOB_ATOM_S& atom, uint16_t& sequence);

// Fails for an atom without a record, or with one of fewer than `size` bytes.
ZOK_RESULT QOB_GetRecData(const QOB_ATOM_S& atom, size_t size, Bytes& record);

// The number of records wanted on one page.
ZOK_RESULT QOB_GetQueryNum(const QOB_ATOM_S& atom, uint32_t& queryNum);
ZOK_RESULT QOB_GetCondNum(const QOB_ATOM_S& atom, uint8_t& count);
ZOK_RESULT QOB_GetTblFldCond(const QOB_ATOM_S& atom, uint8_t index, QOB_FIELD_COND_S& condition);

// The option data is the cursor that the previous page's response carried. Size 0 is a first page.
inline constexpr uint16_t QOB_OPTION_UNREADABLE = 0xFFFF;
uint16_t QOB_GetOptionSize(const YAX_MSG_S& request);
ZOK_RESULT QOB_GetOptionData(const YAX_MSG_S& request, Bytes& data);

// Fails for a cursor that is shorter than a T.
template <WireLayout T>
ZOK_RESULT QOB_GetOptionData(const YAX_MSG_S& request, T& cursor) {
    Bytes data;
    if (QOB_GetOptionData(request, data) != ZOK_OK || !Holds<T>(data)) return QOB_ERR_MALFORMED;
    cursor = Load<T>(data);
    return ZOK_OK;
}

// Answering. A response lives from QOB_CreateMsg until it is sent, well or not, or freed.

struct QOB_RESPONSE_S;

inline constexpr uint32_t QOB_RESPONSE_PRIORITY = 3;
ZOK_RESULT QOB_CreateMsg(const YAX_MSG_S& request, uint32_t priority, QOB_RESPONSE_S*& response);
ZOK_RESULT QOB_SndRspMsg(const YAX_MSG_S& request, QOB_RESPONSE_S* response, uint32_t receiver, uint32_t flags = 0);
void QOB_FreeMsg(QOB_RESPONSE_S* response);

// The outcome of one atom of an update or an action.
ZOK_RESULT QOB_AddOpInfoArea(QOB_RESPONSE_S& response, QOB_OP_E opCode, int32_t result, uint16_t sequence);

// Opens the list of records that answers one atom of a query. A record can only go into an open list.
ZOK_RESULT QOB_AddQueryRec(QOB_RESPONSE_S& response, uint32_t flags = 0);
ZOK_RESULT QOB_AddRec(QOB_RESPONSE_S& response, Bytes record, uint32_t classId);

// A full page: the cursor for the next one, which replaces any given before, and QOB_RET_MORE.
enum QOB_RET_CODE_E : uint32_t { QOB_RET_DONE = 0, QOB_RET_MORE = 2 };
ZOK_RESULT QOB_AddOptionData(QOB_RESPONSE_S& response, Bytes cursor);
ZOK_RESULT QOB_SetRetCode(QOB_RESPONSE_S& response, uint32_t flags, QOB_RET_CODE_E code);

template <WireLayout T>
ZOK_RESULT QOB_AddRec(QOB_RESPONSE_S& response, const T& record, uint32_t classId) {
    return QOB_AddRec(response, BytesOf(record), classId);
}

template <WireLayout T>
ZOK_RESULT QOB_AddOptionData(QOB_RESPONSE_S& response, const T& cursor) {
    return QOB_AddOptionData(response, BytesOf(cursor));
}

// The stored configuration. A select sees its table as it was when the select began.

constexpr uint16_t QOB_TableOfClass(uint32_t classId) { return ((classId >> 15) & 0xE000) | (classId & 0x1FFF); }

// A record is selected if each of the fields named equals its value. No condition selects all.
struct QOB_DB_COND_S {
    struct Item {
        uint8_t field;  // its position in the record, counted from 0
        uint8_t reserved[3];
        be32 comparison;  // 0, equality, is the only one
        uint8_t value[256];
    };

    be16 count;
    be16 reserved;
    std::array<Item, 20> items;

    template <WireLayout T>
    void Add(uint8_t field, const T& value) {
        // One too many is counted all the same, so that the select is refused rather than widened.
        const size_t index = count++;
        if (index >= items.size()) return;
        items[index].field = field;
        Store(items[index].value, 0, value);
    }
};
static_assert(sizeof(QOB_DB_COND_S) == 5284);

// Which fields a select delivers. Whole records are the only choice.
struct QOB_DB_FIELDS_S {
    uint8_t count;
    uint8_t fields[258];
};
inline constexpr QOB_DB_FIELDS_S QOB_DB_ALL_FIELDS{.count = 0xFF};

struct QOB_DB_BUF_S {
    uint16_t recordSize;
    uint16_t recordCount;  // after a fetch, the records delivered
    uint32_t bufferLength;
    uint32_t dataLength;
    uint8_t* buffer;

    Bytes Record(size_t index) const { return Slice({buffer, bufferLength}, index * recordSize, recordSize); }
};

using QOB_DB_SELECT = uint32_t;
inline constexpr QOB_DB_SELECT QOB_DB_NO_SELECT = 0xFFFFFFFF;

ZOK_RESULT QOB_DBBeginSelect(uint32_t database, uint16_t table, const QOB_DB_COND_S& conditions,
                             const QOB_DB_FIELDS_S& fields, QOB_DB_SELECT& select);

// As many of the next records as fit. A stored record shorter than `recordSize` is an error.
ZOK_RESULT QOB_DBFetchSelectRec(QOB_DB_SELECT select, QOB_DB_BUF_S& records);
ZOK_RESULT QOB_DBEndSelect(QOB_DB_SELECT select);

// The component id of the PID at a location. Here a component is named by its PID wherever it is.
ZOK_RESULT QOB_GetCIDInLoc(uint32_t locationIndex, uint32_t pid, uint32_t& componentId);
