// The two sockets of self-ping, as TNQ knows them: the raw-IP socket that sends the probes and the UDP
// socket that they come back on. Both live in the socket service; here is only their block, found by
// TNQ's own handle, by the service's descriptor, or by descriptor and pipe. The pipes that peers opened
// towards TNQ are kept beside them, for the receive pipe of a socket is one of those.
#include "selfping/socket.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/pipe.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint16_t kProbePort = 8503;
constexpr uint16_t kProbeSourcePort = 49158;

}  // namespace

void TNQ_InitSockCbCommInfo(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    socket.socketId = kNone;
    socket.pipeId = kNone;
    socket.localAddr = ctx.self.LsrID;
    socket.BackupVerNum = ctx.ha.backupVersion;
    TNQ_INFO(ctx, "Init socket CB common Info:localAddr=0x%x, fd=%d, pipeId=%u.", socket.localAddr,
             static_cast<int32_t>(socket.socketId), socket.pipeId);
}

void TNQ_InitSendSockCb(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    socket = {};
    TNQ_INFO(ctx, "Init send socket CB.");
    socket.handle = TNQ_SEND_SOCKET;
    socket.localPort = kProbeSourcePort;
    socket.remotePort = kProbePort;
    socket.type = TNQ_SOCKET_TYPE_RAW_IP;
    TNQ_InitSockCbCommInfo(socket, ctx);
}

void TNQ_InitRecvSockCb(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    socket = {};
    TNQ_INFO(ctx, "Init recv socket CB.");
    socket.handle = TNQ_RECV_SOCKET;
    socket.localPort = kProbePort;
    socket.remotePort = kProbeSourcePort;
    socket.type = TNQ_SOCKET_TYPE_UDP;
    TNQ_InitSockCbCommInfo(socket, ctx);
}

void TNQ_InitSocket(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Init socket CB.");
    TNQ_InitSendSockCb(ctx.pipe.sendSocket, ctx);
    TNQ_InitRecvSockCb(ctx.pipe.receiveSocket, ctx);
}

namespace {

template <class Matches>
TNQ_SOCKET_CB_S* FindSocket(Matches matches, TNQ_LOCAL_S& ctx) {
    if (matches(ctx.pipe.sendSocket)) return &ctx.pipe.sendSocket;
    if (matches(ctx.pipe.receiveSocket)) return &ctx.pipe.receiveSocket;
    return nullptr;
}

}  // namespace

TNQ_SOCKET_CB_S* TNQ_GetSockCbByHandle(uint32_t handle, TNQ_LOCAL_S& ctx) {
    return FindSocket([&](const TNQ_SOCKET_CB_S& socket) { return Raw(socket.handle) == handle; }, ctx);
}

TNQ_SOCKET_CB_S* TNQ_GetSockCbBySockFd(uint32_t socketId, TNQ_LOCAL_S& ctx) {
    return FindSocket([&](const TNQ_SOCKET_CB_S& socket) { return socket.socketId == socketId; }, ctx);
}

TNQ_SOCKET_CB_S* TNQ_GetSockCbBySockId(uint32_t socketId, uint32_t pipeId, TNQ_LOCAL_S& ctx) {
    return FindSocket(
        [&](const TNQ_SOCKET_CB_S& socket) { return socket.socketId == socketId && socket.pipeId == pipeId; }, ctx);
}

void TNQ_AddSockTraceInfo(TNQ_SOCK_TRACE_INFO_S& ring, uint32_t code, uint32_t value, TNQ_LOCAL_S& ctx) {
    if (ring.next >= ring.entries.size()) {
        TNQ_ERROR(ctx, "index of sock comp trace info exceeds the max.");
        ring.next = 0;
    }
    ring.entries[ring.next] = (code << 16) + value;
    ring.next = (ring.next + 1) % ring.entries.size();
}

// ---- Passive pipes ----

Result TNQ_AddPassivePipe(const ZOK_PIPE_REQUEST_S& request, TNQ_LOCAL_S& ctx) {
    const uint32_t pipeId = request.pipeId;
    if (ctx.pipe.passivePipes.FindIf([&](const TNQ_PASSIVE_PIPE_CB_S& pipe) { return pipe.pipeId == pipeId; })) {
        return TNQ_OK;
    }
    auto* pipe = TNQ_New<TNQ_PASSIVE_PIPE_CB_S>(MemClass::Socket, ctx);
    if (!pipe) {
        TNQ_ERROR(ctx, "Failed to allocate memory while create passive pipe control block.");
        return TNQ_ERR_FAILED;
    }
    pipe->peerCid = request.peerCid;
    pipe->serviceId = request.serviceId;
    pipe->pipeId = pipeId;
    TNQ_INFO(ctx, "Add passive pipe control block(peerCid=0x%x, pipeId=0x%x, serviceId=0x%x).", pipe->peerCid,
             pipe->pipeId, pipe->serviceId);
    ctx.pipe.passivePipes.PushFront(*pipe);
    return TNQ_OK;
}

void TNQ_DelPassivePipe(uint32_t pipeId, TNQ_LOCAL_S& ctx) {
    auto* pipe = ctx.pipe.passivePipes.FindIf([&](const TNQ_PASSIVE_PIPE_CB_S& pipe) { return pipe.pipeId == pipeId; });
    if (!pipe) return;
    ctx.pipe.passivePipes.Erase(*pipe);
    TNQ_Delete(pipe);
}

void TNQ_CloseAllSocketPipeLocal(TNQ_LOCAL_S& ctx) {
    while (TNQ_PASSIVE_PIPE_CB_S* pipe = ctx.pipe.passivePipes.PopFirst()) {
        ZOK_PipeCloseLocal(pipe->pipeId);
        TNQ_Delete(pipe);
    }
}
