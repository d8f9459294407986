// Pipes: streams of packets between two components. Their opening and closing is announced by messages
// on the pipe queue; their data is read from a callback, with the calls of zok/mbuf.h.
#pragma once

#include "zok/yax.h"

inline constexpr uint32_t ZOK_NO_PIPE = 0xFFFFFFFF;

enum ZOK_PIPE_MSG_E : uint8_t {
    ZOK_PIPE_OPEN_REQUEST = 1,
    ZOK_PIPE_CLOSE_REQUEST = 2,
    ZOK_PIPE_OPEN_RESPONSE = 3,
    ZOK_PIPE_CLOSE_RESPONSE = 4,
    ZOK_PIPE_DECONGESTION = 5,
    ZOK_PIPE_ACCEPT_RESPONSE = 6,
};

// Every message but the answers to the component's own opens and closes.
struct ZOK_PIPE_REQUEST_S {
    uint8_t ucMsgType;
    uint8_t reserved[7];
    be32 peerCid;
    be32 serviceId;
    be32 pipeId;
};
static_assert(sizeof(ZOK_PIPE_REQUEST_S) == 20);

struct ZOK_PIPE_RESPONSE_S {
    uint8_t ucMsgType;
    uint8_t reserved[15];
    be32 serviceId;
    be32 pipeId;
    be32 errorCode;
};
static_assert(sizeof(ZOK_PIPE_RESPONSE_S) == 28);

enum ZOK_PIPE_STATE_E : uint32_t { ZOK_PIPE_DATA = 0, ZOK_PIPE_FLUSH = 2 };
using WUN_PIPE_FUNC = void (*)(uint32_t pipeId, uint32_t handle, uint32_t state, void* context);
ZOK_RESULT WUN_PipeMsgProcessFuncRegister(uint32_t componentId, WUN_PIPE_FUNC receive);

struct KEW_PIPE_PARA_S {
    uint32_t maxPipes;
    uint32_t queueLimit;  // packets that may wait in one pipe
    uint32_t schedulingArea;
    uint32_t tokenLimit;
};
// No pipe can be opened before this.
ZOK_RESULT KEW_PipePTInit(ZOK_MEM_HANDLE memory, const KEW_PIPE_PARA_S& parameters);
// How often in a round of the host's loop the pipes of a low-priority area are served; not 0.
ZOK_RESULT ZOK_PipeLowPrioSchAreaSchNumUpdate(uint32_t componentId, uint32_t area, uint32_t turns);

// What the platform tells the peer of a pipe that the component opens, closes or sends on; the peer accepts
// an open with a ZOK_PIPE_OPEN_RESPONSE on the component's pipe queue.
inline constexpr uint16_t ZOK_PIPE_NOTICE_KEY = 0x0008;
enum ZOK_PIPE_NOTICE_E : uint8_t { ZOK_PIPE_NOTICE_OPEN = 1, ZOK_PIPE_NOTICE_CLOSE = 2, ZOK_PIPE_NOTICE_DATA = 3 };
struct ZOK_PIPE_NOTICE_S {
    uint8_t type;
    uint8_t reserved[3];
    be32 serviceId;
    be32 pipeId;
};
static_assert(sizeof(ZOK_PIPE_NOTICE_S) == 12);

// The new pipe's id, or ZOK_NO_PIPE. It carries data once the peer has accepted.
uint32_t ZOK_PipeOpen(uint32_t componentId, uint32_t peerId, uint32_t serviceId);
ZOK_RESULT ZOK_PipeClose(uint32_t pipeId);
// Without telling the peer.
ZOK_RESULT ZOK_PipeCloseLocal(uint32_t pipeId);

// The answers to a peer's requests.
ZOK_RESULT ZOK_PipeOpenRsp(uint32_t pipeId, bool accept);
ZOK_RESULT ZOK_PipeCloseRsp(uint32_t pipeId);

struct ZOK_PIPE_TOKEN_S {
    uint32_t tokens;
    uint32_t lowWater;
    uint32_t priority;
};
ZOK_RESULT ZOK_PipeTokenSet(uint32_t pipeId, const ZOK_PIPE_TOKEN_S& token);
