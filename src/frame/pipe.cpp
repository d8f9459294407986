// Self-ping's packets come through pipes rather than as messages. A pipe's opening and closing is
// told by messages; its data is read in a callback, a few packets at a time, and only queued here.
#include "frame/pipe.h"

#include <utility>

#include "selfping/self_ping.h"
#include "selfping/socket.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/pipe.h"
#include "zok/qwixt.h"

// Serves the pipes that carry self-ping traffic, in two separate paths. Control messages enter at
// TNQ_ProcPipeMsg, are dispatched by type to a handler, and there change the passive pipes or
// drive the master's or standby's socket state machine. Data enters at TNQ_PipeRecv, which takes a
// bounded number of packets, copies each into one shared buffer through HandOn, and then starts
// the job that works on the queue. Both paths share ctx.pipe, whose work areas and receive buffer
// must have been created before packets can be handed on. A third entry, TNQ_ProcSockCompStatus,
// follows the socket service's availability.
#define PIPE_LOG(ctx, ...) TNQ_DEBUG(ctx, DebugLevel::Socket, __VA_ARGS__)

namespace {

// The longest packet accepted: HandOn still takes 2048 bytes and drops 2049.
constexpr uint32_t kReceiveBufferSize = 2048;
constexpr size_t kWorkAreaEntries = 90;

constexpr uint32_t kSchedulingArea = 1;
constexpr uint32_t kTurnsPerRound = 100;
constexpr KEW_PIPE_PARA_S kPipeLimits{
    .maxPipes = 512, .queueLimit = 4096, .schedulingArea = kSchedulingArea, .tokenLimit = 512};
constexpr ZOK_PIPE_TOKEN_S kPipeToken{.tokens = 20, .lowWater = 0, .priority = 3};

// The standby's socket state in which it waits for its pipe to the socket it attached to.
constexpr uint32_t kStandbyAttached = 3;

template <class T>
void FreeArray(std::span<T>& array) {
    // The span is emptied in the same step that gives up its storage, so later empty() checks,
    // such as the one in HandOn, see that the array is gone.
    TNQ_Delete(std::exchange(array, {}).data());
}

void OnOpenRequest(const ZOK_PIPE_REQUEST_S& request, TNQ_LOCAL_S& ctx) {
    PIPE_LOG(ctx, "Receive pipe open request(PipeId = 0x%x, ServiceId = 0x%x).", Raw(request.pipeId),
             Raw(request.serviceId));
    // The tokens are set before the open is answered, so the pipe already has its allowance when
    // the far end learns that it is open.
    ZOK_PipeTokenSet(request.pipeId, kPipeToken);
    ZOK_PipeOpenRsp(request.pipeId, true);
    TNQ_AddPassivePipe(request, ctx);
}

void OnCloseRequest(const ZOK_PIPE_REQUEST_S& request, TNQ_LOCAL_S& ctx) {
    PIPE_LOG(ctx, "Receive pipe close request(PipeId = 0x%x, ServiceId = 0x%x).", Raw(request.pipeId),
             Raw(request.serviceId));
    ZOK_PipeCloseRsp(request.pipeId);
    TNQ_DelPassivePipe(request.pipeId, ctx);
}

// Ends in the same removal from the passive pipes as a close request, but nothing is sent back.
void OnAcceptResponse(const ZOK_PIPE_REQUEST_S& request, TNQ_LOCAL_S& ctx) {
    PIPE_LOG(ctx, "Receive pipe open request accept response(PipeId = 0x%x, ServiceId = 0x%x).", Raw(request.pipeId),
             Raw(request.serviceId));
    TNQ_DelPassivePipe(request.pipeId, ctx);
}

void OnDecongestion(const ZOK_PIPE_REQUEST_S& notice, TNQ_LOCAL_S& ctx) {
    // The socket must match both the service id and the pipe id. When none does, the notice is
    // only logged.
    if (TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbBySockId(notice.serviceId, notice.pipeId, ctx)) {
        socket->congested = false;
    }
    PIPE_LOG(ctx, "Receive Pipe DECONGESTION Msg(SocketHanlde = 0x%x).", Raw(notice.serviceId));
}

void OnOpenFailure(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) {
        // The state is set before the state machine runs, so the machine handles the failure from
        // PIPE_FAILED and not from the state in which the pipe was requested.
        socket.state = TNQ_SOCKET_STATE_PIPE_FAILED;
        TNQ_RunMasterSocketFsm(socket, MasterSocketInput::PipeOpenFailed, ctx);
        ++ctx.pipe.failedOpens;
        return;
    }
    // The refused pipe is gone. A standby opens it again only while the attached socket waits for it, and
    // once for each attach: a socket that the master closed while the standby attached to it is refused for
    // good, and opened again at once without end it would keep both sides busy. Refused again, the block lets
    // the socket go, and attaches afresh to the socket of the master's next backup.
    socket.pipeId = ZOK_NO_PIPE;
    if (socket.state != kStandbyAttached) return;
    if (socket.pipeReopened) {
        TNQ_RunSlaverSocketFsm(socket, StandbySocketInput::CloseAll, ctx);
        return;
    }
    socket.pipeReopened = true;
    socket.pipeId = ZOK_PipeOpen(ctx.self.TnqCid, ctx.peers.socket.pid, socket.socketId);
    ++ctx.pipe.reopens;
}

void OnOpenResponse(const ZOK_PIPE_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    PIPE_LOG(ctx, "Receive pipe open response(PipeId = 0x%x, ServiceId = 0x%x).", Raw(response.pipeId),
             Raw(response.serviceId));
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbBySockFd(response.serviceId, ctx);
    // With no socket left to own it, a pipe that did open would stay open for nobody, so it is
    // closed at once. ZOK_NO_PIPE means that there is nothing to close.
    if (!socket) {
        if (response.pipeId != ZOK_NO_PIPE) ZOK_PipeClose(response.pipeId);
    } else if (response.errorCode != 0) {
        PIPE_LOG(ctx, "Open pipe failed, ErrCode = %u.", Raw(response.errorCode));
        OnOpenFailure(*socket, ctx);
    } else if (TNQ_IsMaster(ctx)) {
        TNQ_RunMasterSocketFsm(*socket, MasterSocketInput::PipeOpened, ctx);
    } else {
        TNQ_RunSlaverSocketFsm(*socket, StandbySocketInput::PipeOpened, ctx);
    }
}

void OnCloseResponse(const ZOK_PIPE_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    PIPE_LOG(ctx, "Recieve pipe close response(PipeId = 0x%x, ServiceId = 0x%x).", Raw(response.pipeId),
             Raw(response.serviceId));
    // A successful close needs no further work here; only a failure is counted.
    if (response.errorCode == 0) return;
    ++ctx.pipe.failedCloses;
    PIPE_LOG(ctx, "Close pipe failed, ErrCode = %u.", Raw(response.errorCode));
}

// False for a message that is cut short.
template <class Layout>
bool Handle(void (*handler)(const Layout&, TNQ_LOCAL_S&), Bytes message, TNQ_LOCAL_S& ctx) {
    // The length is checked first because Load reads a whole Layout from the message.
    if (!Holds<Layout>(message)) return false;
    handler(Load<Layout>(message), ctx);
    return true;
}

// Pairs each message type with its handler. The handler's parameter type also selects the layout
// that Handle checks and loads, so a new message needs only a handler with the right parameter and
// a case here.
bool Dispatch(uint8_t type, Bytes message, TNQ_LOCAL_S& ctx) {
    switch (type) {
        case ZOK_PIPE_OPEN_REQUEST: return Handle(OnOpenRequest, message, ctx);
        case ZOK_PIPE_CLOSE_REQUEST: return Handle(OnCloseRequest, message, ctx);
        case ZOK_PIPE_OPEN_RESPONSE: return Handle(OnOpenResponse, message, ctx);
        case ZOK_PIPE_CLOSE_RESPONSE: return Handle(OnCloseResponse, message, ctx);
        case ZOK_PIPE_DECONGESTION: return Handle(OnDecongestion, message, ctx);
        case ZOK_PIPE_ACCEPT_RESPONSE: return Handle(OnAcceptResponse, message, ctx);
        default: return false;
    }
}

// False when the packet is dropped.
bool HandOn(MBUF_S& packet, TNQ_LOCAL_S& ctx) {
    // The addresses travel beside the packet as control information. Without them the data could
    // not be passed to TNQ_ProcSocketData, so the packet is dropped before anything is copied.
    const MBUF_IP_INFO_S* addresses = MBUF_GetControlInfo(packet, MBUF_INFO_IP);
    if (!addresses) {
        TNQ_ERROR(ctx, "mbuf get Ip info error!");
        return false;
    }
    const auto length = static_cast<uint32_t>(MBUF_GetTotalDataLength(packet));
    // The check comes before the copy, so the loop below cannot run past the buffer. The buffer is
    // empty before TNQ_CreatePipeRecvBuffer has succeeded and after TNQ_ClearSockCompInfo, and
    // packets are then dropped under the same log text as oversized ones.
    if (length > kReceiveBufferSize || ctx.pipe.receiveBuffer.empty()) {
        TNQ_ERROR(ctx, "recv msg length is %u, max recv buffer length is %u, return.", length, kReceiveBufferSize);
        return false;
    }

    TlvWriter copy(ctx.pipe.receiveBuffer);
    // A packet's data may be scattered, and at most MBUF_MAX_CONTINUOUS bytes can be made
    // contiguous at a time. The length copied so far is also the offset of the next piece, so a
    // packet two and a half times that maximum takes three passes. A packet without data skips the
    // loop and is handed on empty.
    while (copy.Length() < length) {
        const size_t size = std::min(length - copy.Length(), MBUF_MAX_CONTINUOUS);
        const Bytes piece =
            MBUF_MakeMemoryContinuous_fl(packet, copy.Length(), size, TNQ_MemHandle(MemClass::Pipe, ctx));
        if (piece.empty()) {
            TNQ_ERROR(ctx, "make mbuf continuous error!");
            return false;
        }
        copy.AddBytes(piece);
    }

    TNQ_INFO(ctx, "TNQ recv pipe data:srcAddr=0x%x, destAddr=0x%x, srcPort=%u, destPort=%u, dataLen=%u.",
             addresses->sourceAddress, addresses->destinationAddress, addresses->sourcePort, addresses->destinationPort,
             length);
    // The bytes handed on lie in the shared receive buffer, which the next packet overwrites, so
    // they hold good only until then.
    TNQ_ProcSocketData(copy.Written(), *addresses, ctx);
    return true;
}

}  // namespace

// If the second allocation fails, the first stays in place. TNQ_DestroyPipeDataPacket releases
// both.
Result TNQ_CreatePipeDataPacket(TNQ_LOCAL_S& ctx) {
    ctx.pipe.sendArea = TNQ_NewArray<SOCK_SEND_SLOT_S>(kWorkAreaEntries, MemClass::Pipe, ctx);
    if (ctx.pipe.sendArea.empty()) return TNQ_ERR_FAILED;
    ctx.pipe.receiveArea = TNQ_NewArray<uint32_t>(kWorkAreaEntries, MemClass::Pipe, ctx);
    return ctx.pipe.receiveArea.empty() ? TNQ_ERR_FAILED : TNQ_OK;
}

void TNQ_DestroyPipeDataPacket(TNQ_LOCAL_S& ctx) {
    FreeArray(ctx.pipe.sendArea);
    FreeArray(ctx.pipe.receiveArea);
}

// This buffer is not released with the work areas but by TNQ_ClearSockCompInfo, together with the
// socket service's channel.
Result TNQ_CreatePipeRecvBuffer(TNQ_LOCAL_S& ctx) {
    ctx.pipe.receiveBuffer = TNQ_NewArray<uint8_t>(kReceiveBufferSize, MemClass::Pipe, ctx);
    return ctx.pipe.receiveBuffer.empty() ? TNQ_ERR_FAILED : TNQ_OK;
}

Result TNQ_InitPipe(TNQ_LOCAL_S& ctx) {
    KEW_PipePTInit(TNQ_MemHandle(MemClass::Pipe, ctx), kPipeLimits);
    const ZOK_RESULT result = ZOK_PipeLowPrioSchAreaSchNumUpdate(ctx.self.TnqCid, kSchedulingArea, kTurnsPerRound);
    if (result != ZOK_OK) TNQ_ERROR(ctx, "Failed to set pipe process number.RetCode = 0x%x.", result);
    return result;
}

Result TNQ_ProcPipeMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const auto type = Load<uint8_t>(message.data);
    // A known type whose message is cut short is counted and logged as unknown too, since Dispatch
    // returns false for both. The caller gets TNQ_OK either way.
    if (!Dispatch(type, message.data, ctx)) {
        ++ctx.pipe.unknownMessages;
        PIPE_LOG(ctx, "Unknown pipe message type: %u.", type);
    }
    return TNQ_OK;
}

Result TNQ_PipeDataProc(uint32_t pipeId, uint32_t handle, TNQ_LOCAL_S& ctx) {
    MBUF_S* taken = nullptr;
    const int32_t outcome = SOCK_RecvMbuf_fl(pipeId, 0, taken, handle, ctx.pipe.receiveArea);
    // Owns the packet from here on, so every return below destroys it, dropped packets included.
    // When nothing was taken the pointer is null and the deleter is not run.
    const std::unique_ptr<MBUF_S, decltype(&MBUF_Destroy_fl)> packet(taken, MBUF_Destroy_fl);
    if (outcome == SOCK_ERROR) {
        TNQ_ERROR(ctx, "read buff Failed. PipeId = 0x%x, uiHandle=0x%x, uiRet = 0x%x", pipeId, handle, outcome);
    }
    // Only SOCK_ERROR is logged. Any other outcome without a packet ends quietly, and the failure
    // returned is what stops the loop in TNQ_PipeRecv.
    if (outcome != SOCK_RECEIVED) return TNQ_ERR_FAILED;

    ++ctx.pipe.statistics.recvPipeCount;
    if (HandOn(*packet, ctx)) return TNQ_OK;
    // A dropped packet is in both counts: 5 received and 1 dropped means that 4 were handed on.
    ++ctx.pipe.statistics.recvPipeDropCount;
    return TNQ_ERR_FAILED;
}

void TNQ_PipeRecv(uint32_t pipeId, uint32_t handle, uint32_t state, void* context) {
    if (!TNQ_EXPECT(context)) return;
    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);
    if (ctx.pipe.sockCompState < TNQ_SOCK_COMP_REGISTERED) {
        TNQ_ERROR(ctx, "sock Comp is not registered, comp status is %u.", ctx.pipe.sockCompState);
    } else if (state == ZOK_PIPE_FLUSH) {
        TNQ_ERROR(ctx, "TNQ Should not receive this state pipe flush.");
    } else if (state != ZOK_PIPE_DATA) {
        TNQ_ERROR(ctx, "Unknown pipe State [%u] from pipe recv.", state);
    } else {
        // Bounds the work of one callback. With packetsPerCall at 3 and five good packets in the
        // pipe, three are taken. A dropped packet also ends the loop, because TNQ_PipeDataProc
        // then reports a failure.
        uint32_t taken = 0;
        while (taken < ctx.pipe.packetsPerCall && TNQ_PipeDataProc(pipeId, handle, ctx) == TNQ_OK) ++taken;
        // The job is started at most once per callback, after the loop, and only if this call
        // handed on a packet and packets are waiting.
        if (taken != 0 && TNQ_SelfPingPacketsWait(ctx)) TNQ_StartSelfPingPktRecvJob(ctx);
    }
}

void TNQ_InitSockCompStatistic(TNQ_LOCAL_S& ctx) {
    // The old recvMsgErrCount is read before the assignment takes place, so it survives while the
    // other statistics return to their defaults.
    ctx.pipe.statistics = {.recvMsgErrCount = ctx.pipe.statistics.recvMsgErrCount};
}

Result TNQ_ProcSockCompStatus(const BEQ_PARTNER_INFO_S& status, TNQ_LOCAL_S& ctx) {
    SocketPeer& service = ctx.peers.socket;
    TNQ_INFO(ctx, "TNQ Process SOCKET's status, (OldStatus = %u, NewStatus = %u, SubStatus = %u, Cause = %u).",
             service.partnerState, status.state, status.subState, status.cause);
    // A repeated report does not run the state machine again. A change to a state other than these
    // two is recorded without running it either.
    if (status.state != service.partnerState) {
        if (status.state == HA_PARTNER_STATE_UNAVAILABLE) {
            TNQ_INFO(ctx, "SOCK comp's status is changed to HA_PARTNER_STATE_UNAVAILABLE");
            TNQ_RunSockCmptFsm(SockCompInput::Unavailable, ctx);
        } else if (status.state == HA_PARTNER_STATE_AVAILABLE) {
            TNQ_INFO(ctx, "SOCK comp's status is changed to HA_PARTNER_STATE_AVAILABLE");
            TNQ_RunSockCmptFsm(SockCompInput::Available, ctx);
        }
    }
    // Stored only after the state machine has run, so during the run the record still holds the
    // former state.
    service.partnerState = status.state;
    service.lastChangeTick = KEW_GetCpuTick();
    return TNQ_OK;
}

// The order matters: the pipes are closed while the service's channel still exists, and the
// channel is reset before it is destroyed. Once the buffer is freed, HandOn drops whatever still
// arrives.
void TNQ_ClearSockCompInfo(TNQ_LOCAL_S& ctx) {
    TNQ_CloseAllSocketPipeLocal(ctx);
    QWIXT_ResetInstance(ctx.peers.socket.channel);
    QWIXT_DestroyInstance(ctx.peers.socket.channel);
    FreeArray(ctx.pipe.receiveBuffer);
}
