// The debug-query service. It lets an operator look at a component's inner structures and at the state
// of its peers; the component only says how to walk them. A debug query is a display query whose first
// atom has one of the classes below, and the service answers it by itself.
//
// A structure is shown as the bytes that it has in memory, and its cursor is the key as it lies there:
// both mean something only to a debugger for the same build.
#pragma once

#include "zok/yax.h"

enum QORDA_CLASS_E : uint32_t {
    QORDA_CLASS_STRUCT = 0x0FF02001,      // a page of objects, each as records that begin with QORDA_DUMP_HEAD_S
    QORDA_CLASS_TEXT = 0x0FF02002,        // one record: the component's text for the request in the parameters
    QORDA_CLASS_COMM_STATE = 0x0FF02003,  // one QORDA_COMM_STATE_S for each peer
};

// A query's conditions. Without parameters a structure query walks all objects.
enum QORDA_FIELD_E : uint8_t { QORDA_FIELD_STRUCT_ID = 1, QORDA_FIELD_PARAMETERS = 2 };

inline constexpr uint32_t QORDA_TEXT_HELP = 1;

// Followed by at most QORDA_DUMP_PIECE bytes of the object.
struct QORDA_DUMP_HEAD_S {
    be32 structId;
    be32 objectSize;
    be32 offset;
};
inline constexpr size_t QORDA_DUMP_PIECE = 1024;

enum QORDA_COMM_CODE_E : uint32_t {
    QORDA_COMM_NORMAL = 1,
    QORDA_COMM_INIT = 2,
    QORDA_COMM_UNAVAILABLE = 4,
    QORDA_COMM_AGING = 5,
    QORDA_COMM_BATCH_BEGIN = 16,
    QORDA_COMM_BATCH_END = 17,
    QORDA_COMM_SMOOTH_REQUEST = 20,
    QORDA_COMM_SMOOTH_BEGIN = 22,
    QORDA_COMM_SMOOTHING = 23,
    QORDA_COMM_BATCH_BACKUP = 39,
    QORDA_COMM_VERIFY_REQUEST = 45,
    QORDA_COMM_VERIFY_BEGIN = 46,
    QORDA_COMM_VERIFYING = 47,
    QORDA_COMM_NO_BACKUP = 54,
};

enum QORDA_ROW_KIND_E : uint32_t { QORDA_ROW_PEER = 1, QORDA_ROW_PARTNER = 3 };

struct QORDA_COMM_STATE_S {
    uint8_t reserved1[8];
    be32 peerId;
    be32 valid;
    be32 code;
    be32 kind;
    uint8_t reserved2[64];
    char name[64];
    uint8_t reserved3[12];
    be32 flowControl;
    be32 flowControls;
    be32 msSinceChange;
    be32 received;
    be32 sent;
    be32 receiveErrors;
    be32 decodeErrors;
    uint8_t reserved4[24];
};
static_assert(sizeof(QORDA_COMM_STATE_S) == 216);

// ---- What a component registers ----

// Empty for none.
struct QORDA_OBJECT_S {
    void* address = nullptr;
    size_t size = 0;
};

inline constexpr size_t QORDA_KEY_SIZE = 128;
inline constexpr size_t QORDA_CURSOR_SIZE = 80;

// Parameters and keys are as long as the query made them: a callback checks that they suffice.
using QORDA_GET_FIRST = QORDA_OBJECT_S (*)(Bytes parameters, void* context);
// The object after `current`, or on a new page, where that is null, after the one that has `lastKey`.
using QORDA_GET_NEXT = QORDA_OBJECT_S (*)(Bytes parameters, const void* current, Bytes lastKey, void* context);
// Gives the length of the key.
using QORDA_GET_KEY = size_t (*)(const void* object, Buffer key);
using QORDA_RELEASE = void (*)(void*& address);

// Any callback may be absent. Objects that need a release come one to a query.
struct QORDA_STRUCT_S {
    uint32_t id;
    QORDA_GET_FIRST allFirst;
    QORDA_GET_NEXT allNext;
    QORDA_GET_FIRST firstByCondition;
    QORDA_GET_NEXT nextByCondition;
    QORDA_GET_KEY getKey;
    QORDA_RELEASE release;
};

struct QORDA_TEXT_ENTRY_S {
    QORDA_GET_FIRST get;
    QORDA_RELEASE release;
};

enum QORDA_ROW_E : int32_t { QORDA_ROW_FAILED = -1, QORDA_ROW_FILLED = 0, QORDA_ROW_NONE = 1 };

// The cursor is the getters' own, kept from the first to each next.
using QORDA_GET_STATE = QORDA_ROW_E (*)(QORDA_COMM_STATE_S& row, void* context, Buffer cursor);

struct QORDA_STATE_ENTRY_S {
    QORDA_GET_STATE first;
    QORDA_GET_STATE next;  // absent for a peer of which there is one
};

// The tables must outlive the registration.
struct QORDA_REGISTRATION_S {
    std::span<const QORDA_STRUCT_S> structs;
    QORDA_TEXT_ENTRY_S text;
    ZOK_MEM_HANDLE memory;
    std::span<const QORDA_STATE_ENTRY_S> states;
};

using QORDA_HANDLE = struct QORDA_LIB_S*;

ZOK_RESULT QORDA_Initialize(const QORDA_REGISTRATION_S& registration, QORDA_HANDLE& handle);
// Clears the handle; an empty one is accepted.
void QORDA_DeInitialize(QORDA_HANDLE& handle);

bool QORDA_IsQordaQueryMsg(const YAX_MSG_S& request);

// Answers `sender`, with an empty list if the query fails.
ZOK_RESULT QORDA_ProcessQueryMsg(uint32_t sender, const YAX_MSG_S& request, QORDA_HANDLE handle, void* context);
