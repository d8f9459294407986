// The socket service's library. Every request is a message to the socket service, which answers it later
// with a message of its own that echoes the request's verify code; the same kind of message reports what
// happens to a socket. Data does not come this way: a socket's packets travel on its pipe (zok/mbuf.h).
//
// A request names its sender and the socket service by their component ids, which here are their PIDs.
#pragma once

#include <vector>

#include "zok/mbuf.h"
#include "zok/yax.h"

// The socket service as a peer: its component type, and the message keys that it speaks on.
inline constexpr uint32_t SOCK_COMPONENT_TYPE = 0x716;
inline constexpr uint16_t SOCK_KEY_CONTROL = 776;
inline constexpr uint16_t SOCK_KEY_EVENT = 835;

// Who asks, and whom.
struct SOCK_APP_USER_DATA_S {
    uint32_t componentId;
    uint32_t sockComponentId;
};

struct SOCK_OPT_VECTOR_S {
    const uint8_t* data;
    uint32_t length;
};

// What the socket service answers and reports.
enum SOCK_MSG_TYPE_E : uint32_t {
    SOCK_MSG_SOCKET_CREATED = 0,
    SOCK_MSG_CREATE_ACK = 1,
    SOCK_MSG_SET_OPTION_ACK = 2,
    SOCK_MSG_SOCKET_CLOSED = 7,
    SOCK_MSG_REGISTER_ACK = 15,
    SOCK_MSG_BATCH_END_ACK = 17,
    SOCK_MSG_BATCH_START_ACK = 18,
    SOCK_MSG_SWITCH_END_ACK = 20,
    SOCK_MSG_ATTACHED = 21,
    SOCK_MSG_DETACHED = 24,
    SOCK_MSG_QUERY = 25,  // asks the application to answer through SOCK_ResponseMsg
};

// The events of SOCK_SyncEventNotify2.
enum SOCK_SYNC_EVENT_E : uint32_t { SOCK_EVENT_BATCH_END = 0, SOCK_EVENT_BATCH_START = 7, SOCK_EVENT_SWITCH_END = 9 };

// What the application asks, as the socket service receives it.
enum SOCK_REQUEST_E : uint8_t {
    SOCK_REQ_REGISTER = 1,
    SOCK_REQ_CREATE = 2,
    SOCK_REQ_CLOSE = 3,
    SOCK_REQ_ATTACH = 4,  // with `value` 1 to attach, 0 to detach
    SOCK_REQ_SET_OPTION = 5,
    SOCK_REQ_SYNC_EVENT = 6,   // `value`: SOCK_SYNC_EVENT_E
    SOCK_REQ_QUERY_ANSWER = 7  // answers a SOCK_MSG_QUERY
};

// Both ways, every message is this head and then, for some requests, a body: the registration's TLVs, the
// 268-byte create parameters followed by the options, or the option vector. A create names the socket's type
// in `value`; a report carries its return code there.
struct SOCK_WIRE_HEAD_S {
    be16 length;  // of the whole message
    uint8_t flags;
    uint8_t type;  // SOCK_REQUEST_E or SOCK_MSG_TYPE_E
    be32 handle;
    be32 socketId;
    be32 pipeId;
    be32 value;
    be32 verifyCode;
    be32 appComponentId;
};
static_assert(sizeof(SOCK_WIRE_HEAD_S) == 28);

// A message of the socket service, as SOCK_ParseMsg gives it.
struct SOCK_PARSED_MSG_S {
    uint32_t type;
    uint32_t socketId;
    uint32_t pipeId;
    uint32_t handle;
    uint32_t returnCode;
    uint32_t verifyCode;
    uint32_t reserved[14];
};
static_assert(sizeof(SOCK_PARSED_MSG_S) == 80);

inline constexpr int32_t SOCK_PARSE_FAILED = -1;

// 0, or SOCK_PARSE_FAILED for bytes that are not a whole message of the socket service.
int32_t SOCK_ParseMsg(const YAX_MSG_S& message, SOCK_PARSED_MSG_S& parsed);
ZOK_RESULT SOCK_ResponseMsg(const YAX_MSG_S& message);

// The socket service that serves the application type on this board, as the host has announced it.
ZOK_RESULT SOCK_GetPIDByAppSvcType(ZOK_MEM_HANDLE memory, uint32_t lrId, uint32_t vrId, uint32_t serviceType,
                                   uint32_t value, uint32_t& pid);

// Each sends its request and says whether it went; the answer comes as a message.
ZOK_RESULT SOCK_AppRegisterWithTlv(const SOCK_APP_USER_DATA_S& user, uint32_t verifyCode, Bytes tlvs,
                                   uint32_t tlvLength, uint32_t sockets, uint32_t timeout, uint32_t path,
                                   uint32_t session);
ZOK_RESULT SOCK_CreateSocketEx2(uint32_t handle, uint32_t socketType, Bytes parameters,
                                const SOCK_OPT_VECTOR_S& options, const SOCK_APP_USER_DATA_S& user,
                                uint32_t verifyCode);
ZOK_RESULT SOCK_CloseSocket2_fl(uint32_t handle, const SOCK_ID_PAIR_S& socket, const SOCK_APP_USER_DATA_S& user,
                                uint32_t verifyCode, ZOK_MEM_HANDLE memory, const char* caller, uint32_t line);
ZOK_RESULT SOCK_AttachSocket2(const SOCK_ID_PAIR_S& socket, uint32_t handle, uint32_t attach,
                              const SOCK_APP_USER_DATA_S& user, uint32_t verifyCode);
ZOK_RESULT SOCK_SetOption2(const SOCK_ID_PAIR_S& socket, const SOCK_OPT_VECTOR_S& options,
                           const SOCK_APP_USER_DATA_S& user, uint32_t verifyCode);
ZOK_RESULT SOCK_SyncEventNotify2(const SOCK_ID_PAIR_S& socket, uint32_t event, const SOCK_APP_USER_DATA_S& user,
                                 uint32_t verifyCode);

// The option vector of SOCK_SetOption2: a header, then options. Each begins with its level, its name and the
// length of what follows; the two session options go on alike with the session and what to do with it.
struct SOCK_OPT_HEADER_S {
    be32 level;
    be32 name;
    be32 reserved;
};
static_assert(sizeof(SOCK_OPT_HEADER_S) == 12);

struct SOCK_SESSION_OPT_HEAD_S {
    be32 uiLevel;
    be32 name;
    be32 uiOptLen;
    be16 usTLVType;
    be16 usTLVLen;
    be32 action;  // 0 add, 1 delete
    be32 uiVrId;
    be32 reserved;
    be32 localAddr;
    be32 remoteAddr;
    be16 localPort;
    be16 remotePort;
};
static_assert(sizeof(SOCK_SESSION_OPT_HEAD_S) == 40);

struct SOCK_INET_SESSION_OPT_S {
    SOCK_SESSION_OPT_HEAD_S head;
    uint8_t protocol;
    uint8_t reserved[3];
};
static_assert(sizeof(SOCK_INET_SESSION_OPT_S) == 44);

struct SOCK_SESSION_CAR_OPT_S {
    SOCK_SESSION_OPT_HEAD_S head;
    be16 usAppProtoId;
    uint8_t ucProtocol;
    uint8_t reserved[17];
    uint8_t ones[6];
    uint8_t reserved2[4];
    be16 carPktLen;
    be32 cir;
    be32 cbs;
    be32 pir;
    be32 pbs;
    uint8_t reserved3[24];
};
static_assert(sizeof(SOCK_SESSION_CAR_OPT_S) == 112);

// The host's side: what the socket service's messages are made of, for a host that plays it.
std::vector<uint8_t> SOCK_BuildMsg(const SOCK_WIRE_HEAD_S& head, Bytes body = {});
