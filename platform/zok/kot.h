// The backup database service: a component's own database of keyed records, which outlives the
// component on its board. Requests are answered at once; what takes time comes back later as a
// message on the backup database interface: the database's status, the end of a table operation,
// and the progress of a select. A message begins with the platform's control header, whose type
// names the record that follows it.
#pragma once

#include <cstdint>

#include "zok/bytes.h"
#include "zok/yax.h"
#include "zok/zok.h"

inline constexpr size_t KOT_NAME_LEN = 16;
inline constexpr uint32_t KOT_SERVICE_PID = 0x2C;

inline constexpr ZOK_RESULT KOT_ERR_NO_TABLE = 0x10000007;
inline constexpr ZOK_RESULT KOT_ERR_NOT_INIT = 0x1000000F;
inline constexpr ZOK_RESULT KOT_ERR_ARGUMENT = 0x10000001;
inline constexpr ZOK_RESULT KOT_ERR_NO_DB = 0x10000002;
inline constexpr ZOK_RESULT KOT_ERR_NOT_WRITABLE = 0x10000003;
inline constexpr ZOK_RESULT KOT_ERR_TABLE_FULL = 0x10000004;
inline constexpr ZOK_RESULT KOT_ERR_REFUSED = 0x10000005;
inline constexpr ZOK_RESULT KOT_ERR_NO_SELECT = 0x10000006;
inline constexpr ZOK_RESULT KOT_ERR_TOO_LONG = 0x10000008;

// The message types, in the control header's type byte.
inline constexpr uint8_t MSG_KOT_NOTIFY_DBSTATUS = 2;
inline constexpr uint8_t MSG_KOT_NOTIFY_TABLE_OPER = 3;
inline constexpr uint8_t MSG_KOT_NOTIFY_QUERY = 4;
inline constexpr uint8_t MSG_KOT_NOTIFY_SMOOTH = 6;

// One numbering serves database statuses, table-operation results and table states.
enum KOT_STATUS_E : uint32_t {
    KOT_STATUS_UNREADY = 0,
    KOT_STATUS_UNREADY_ALSO = 1,
    KOT_STATUS_READY = 2,
    KOT_STATUS_CACHE_READ_ONLY = 3,
    KOT_STATUS_TABLE_CREATED = 4,
    KOT_STATUS_TABLE_DROPPED = 5,
    KOT_STATUS_CACHE_FULL = 6,
    KOT_STATUS_CACHE_READY = 7,
    KOT_STATUS_RSM_FULL = 8,
};

enum KOT_TABLE_OPER_E : uint32_t { KOT_OPER_CREATE = 1, KOT_OPER_DROP = 2 };
enum KOT_QUERY_STATUS_E : uint32_t { KOT_QUERY_READY = 0, KOT_QUERY_FAILED = 1, KOT_QUERY_FINISHED = 2 };

// The block that names a table in every table and record request. It lives only in memory.
struct KOT_REQ_S {
    uint32_t dbId;
    uint32_t tableId;
    uint32_t reserved;
};

// A record as requests give it and a fetch fills it: the lengths, and where the bytes are. A fetch is
// given the room in the lengths and leaves there what it wrote.
struct KOT_REC_S {
    uint16_t keyLength;
    uint16_t valueLength;
    uint8_t* key;
    uint8_t* value;
};

struct KOT_CREATE_TABLE_S {
    char name[KOT_NAME_LEN];
    be16 keyMaxLength;
    be16 valueMaxLength;
    be32 maxRecords;
    be32 flags;
};
static_assert(sizeof(KOT_CREATE_TABLE_S) == 28);

struct KOT_DB_STATUS_S {
    uint8_t reserved1[16];
    be32 dbId;
    be32 tableId;  // for the statuses of one table: cache full, cache ready
    be32 status;
    be32 reserved2;
};
static_assert(sizeof(KOT_DB_STATUS_S) == 32);

struct KOT_TABLE_OPER_S {
    char name[KOT_NAME_LEN];
    be32 dbId;
    be32 tableId;
    be32 operation;
    be32 result;
};
static_assert(sizeof(KOT_TABLE_OPER_S) == 32);

struct KOT_QUERY_S {
    be32 dbId;
    be32 tableId;
    be32 select;
    be32 reserved;
    be32 status;
    be32 result;
};
static_assert(sizeof(KOT_QUERY_S) == 24);

ZOK_RESULT KOT_ServiceDBName(uint32_t kind, char* buffer, uint32_t size);
// The name need not end within its 16 bytes.
ZOK_RESULT KOT_OpenDB(const char (&name)[KOT_NAME_LEN], uint32_t pid, uint32_t flags, uint32_t& dbId);
ZOK_RESULT KOT_CloseDB(uint32_t dbId, uint32_t pid, uint32_t flags);

ZOK_RESULT KOT_GetDBStatus(const YAX_MSG_S& message, KOT_DB_STATUS_S& record);
ZOK_RESULT KOT_GetTblOperResponse(const YAX_MSG_S& message, KOT_TABLE_OPER_S& record);
ZOK_RESULT KOT_GetQueryResponse(const YAX_MSG_S& message, KOT_QUERY_S& record);

ZOK_RESULT KOT_GetTableID(uint32_t dbId, const char (&name)[KOT_NAME_LEN], uint32_t reserved, uint32_t& tableId);
ZOK_RESULT KOT_CreateTable(uint32_t dbId, uint32_t pid, uint32_t reserved, const KOT_CREATE_TABLE_S& request);
ZOK_RESULT KOT_DropTable(const KOT_REQ_S& request, uint32_t pid);

// A write replaces the record of its key; deleting a key that is not there succeeds.
ZOK_RESULT KOT_UpdateRec(const KOT_REQ_S& request, const KOT_REC_S& record);
ZOK_RESULT KOT_DeleteRec(const KOT_REQ_S& request, const KOT_REC_S& record);

// A select holds the table's records as they were when it began, or the one of the given key. Its rows
// may be fetched once a query message has said it is ready; the last row comes with `last` at 1, and a
// fetch that finds none left gives key length 0 and `last` 1. The end of the rows is then announced.
ZOK_RESULT KOT_BeginSelect(const KOT_REQ_S& request, uint32_t pid, uint32_t& select);
ZOK_RESULT KOT_Select(const KOT_REQ_S& request, uint32_t pid, const KOT_REC_S& key, uint32_t& select);
ZOK_RESULT KOT_EndSelect(uint32_t select, uint32_t pid);
ZOK_RESULT KOT_FetchSelectRec(uint32_t select, uint32_t pid, KOT_REC_S& record, uint32_t& last);

// The board's own information, and whether it can restart a component in place. Not every platform
// offers the second question.
struct ZOK_HARD_INFO_S {
    uint32_t words[4];
};
ZOK_RESULT ZOK_GetHard_Info(ZOK_HARD_INFO_S& info);
bool ZOK_HasBoardSoftResetQuery();
uint32_t ZOK_IsBoardSupportSoftReset(uint32_t boardType);
