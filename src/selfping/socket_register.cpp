// How the component finds the socket service and registers with it, and the three timers of the sockets:
// the registration that is tried again every five seconds until it goes through, the create that a refusing
// socket service is asked again, and the stop of both sockets ten seconds after the last session.
#include "frame/peers.h"
#include "frame/timers.h"
#include "selfping/self_ping.h"
#include "selfping/socket.h"
#include "selfping/socket_channel.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/kew.h"
#include "zok/qob.h"
#include "zok/sock.h"

namespace {

constexpr uint32_t kRetryRegister = 5000;
constexpr uint32_t kRetryCreate = 5000;
constexpr uint32_t kDelayStop = 10000;
// The socket block's states in which its retry timer asks again: creating on the master, attaching on the
// standby.
constexpr uint32_t kCreating = 1;
// Both states have the value 1, so a block's state alone doesn't tell them apart; the role of the
// instance has to be checked before the state is compared.
constexpr uint32_t kAttaching = 1;

// What the platform resolves to the socket service that serves self-ping.
constexpr uint32_t kAppServiceType = 200;
constexpr uint32_t kAppServiceValue = 24;

// The notice is only a trigger: the registration looks the PID up again, and the record's own goes
// no further than the log. Repeated notices do no harm once the component has left the down state,
// because the registration then returns TNQ_OK without doing anything.
void AddSocketService(const cfgi::PidByLocRecord& record, TNQ_LOCAL_S& ctx) {
    // The record's PID: the stored one is set only once the registration has found the service.
    TNQ_INFO(ctx, "Add Sock PID, PID=0x%x", Raw(record.pid));
    if (TNQ_ProcSocketRegister(ctx) == TNQ_OK) return;
    TNQ_INFO(ctx, "Create Socket register retry timer.");
    // The start is also refused while a retry is already pending, so this error can be logged
    // although that retry will still run.
    if (TNQ_StartSocketRegisterTimer(ctx) != TNQ_OK) TNQ_ERROR(ctx, "Create Socket register retry timer failed.");
}

void DeleteSocketService(const cfgi::PidByLocRecord& record, TNQ_LOCAL_S& ctx) {
    SocketPeer& service = ctx.peers.socket;
    // Only the service in use may be taken down. Once a delete has cleared the stored PID to 0, a
    // second delete for the same nonzero PID ends here.
    if (record.pid != service.pid) {
        TNQ_LAST_ERROR(ctx, ErrorType::Subscribe, "process sock comp LocDelete, but compPid(%u) not match RecPid(%u).",
                       service.pid, Raw(record.pid));
        return;
    }
    TNQ_DestroyMmgrSockInstance(ctx);
    service.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    service.lastChangeTick = KEW_GetCpuTick();
    // Every state of the component machine goes to down on this input and closes both sockets.
    // Down is also what lets the next add notice pass the first check of TNQ_ProcSocketRegister.
    TNQ_RunSockCmptFsm(SockCompInput::Unavailable, ctx);
    // The CID is kept in a local because the field is cleared before the unsubscribe, which still
    // needs it.
    const uint32_t subscribed = ctx.pipe.sockCid;
    service.pid = 0;
    ctx.pipe.sockCid = 0;
    TNQ_INFO(ctx, "process sock comp status to unavailable by LocDelete.");
    TNQ_UnSubscribeCompStatusByPid(subscribed, CompType::Sock, ctx);
}

}  // namespace

// The result is TNQ_OK on every path, so the caller doesn't learn of a failed registration; the
// register timer takes care of that.
Result TNQ_ProcSockPidByLoc(const cfgi::PidByLocRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "Received PID notify message from SMP By LocPidTable.\r\n(Component Type = %u, PID = %u, Group = %u, LRID "
             "= %u, LocIndex = %u, OperCode = %u.)",
             Raw(record.compType), Raw(record.pid), Raw(record.group), Raw(record.lrId), Raw(record.locationIndex),
             Raw(opCode));
    uint32_t local = 0;
    if (ZOK_RESULT result = ZOK_GetEnvValue(ZOK_ENV_LOCATION, local); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to get Location index(ErrCode = %u)", result);
        return TNQ_OK;
    }
    if (record.locationIndex != local) {
        TNQ_INFO(ctx, "Location Index not same, recvLocIndex:%u, localLocIndex1:%u", Raw(record.locationIndex), local);
        return TNQ_OK;
    }
    switch (opCode) {
        case QOB_OP_ADD:
        case QOB_OP_SET: AddSocketService(record, ctx); break;
        case QOB_OP_DELETE: DeleteSocketService(record, ctx); break;
        default: break;
    }
    return TNQ_OK;
}

// Finds the service step by step: location, PID, CID, channel, status subscription. It sends no
// register request itself: that is the action of the component machine on the available input. Any
// result but TNQ_OK makes AddSocketService and the timer handler arm a retry, which starts again
// from the location.
Result TNQ_ProcSocketRegister(TNQ_LOCAL_S& ctx) {
    // State 0 is down. Returning TNQ_OK for the others also ends the retries, since the timer is
    // armed again only after a failure.
    if (ctx.pipe.sockCompState != 0) {
        TNQ_INFO(ctx, "Socket register status not down, no need process");
        return TNQ_OK;
    }
    uint32_t location = 0;
    if (ZOK_RESULT result = ZOK_GetEnvValue(ZOK_ENV_LOCATION, location); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to get Location index:%u, ErrCode:%u", location, result);
        return TNQ_ERR_FAILED;
    }
    uint32_t pid = 0;
    if (ZOK_RESULT result = SOCK_GetPIDByAppSvcType(TNQ_MemHandle(MemClass::Socket, ctx), ctx.self.LrIndex,
                                                    ctx.self.VrIndex, kAppServiceType, kAppServiceValue, pid);
        result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to get Pid from SvcType index(Pid:0x%x, ErrCode:%u).", pid, result);
        return TNQ_ERR_FAILED;
    }
    // A lookup can succeed and still yield 0, the value the stored PID has when there is no
    // service.
    if (pid == 0) {
        TNQ_ERROR(ctx, "SOCK_GetPIDByAppSvcType return invalid pid");
        return TNQ_ERR_FAILED;
    }
    uint32_t cid = 0;
    if (ZOK_RESULT result = QOB_GetCIDInLoc(location, pid, cid); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to get socket CID(Pid:0x%x, Cid:0x%x, RetCode = %u)", pid, cid, result);
        return result;
    }
    // Stored only after both lookups succeed. If the channel or the subscription then fails, the
    // values stay until the next attempt overwrites them.
    ctx.peers.socket.pid = pid;
    ctx.pipe.sockCid = cid;
    TNQ_INFO(ctx, "set sock comp hPid:%u, hCid:%u.", pid, cid);
    // Without its channel the component could never register: the retry must run.
    if (Result result = TNQ_CreateMmgrSockInstance(ctx); result != TNQ_OK) return result;
    return TNQ_SubscribeCompStatusByPid(cid, CompType::Sock, ctx);
}

// ---- Timers ----

Result TNQ_StartSocketRegisterTimer(TNQ_LOCAL_S& ctx) {
    if (ctx.pipe.registerTimer != 0) return TNQ_ERR_FAILED;
    if (TNQ_StartOnceTimer(ctx.pipe.registerTimer, TimerType::SocketRegister, kRetryRegister, ctx) ==
        TimerStart::Started) {
        return TNQ_OK;
    }
    TNQ_ERROR(ctx, "Failed to create socket register timer.");
    return TNQ_ERR_FAILED;
}

Result TNQ_ProcSocketRegisterTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    if (ctx.pipe.registerTimer == 0) return TNQ_OK;
    // Cleared before the attempt: TNQ_StartSocketRegisterTimer refuses while the field is nonzero,
    // so a failed attempt could otherwise not arm the next one.
    ctx.pipe.registerTimer = 0;
    if (Result result = TNQ_ProcSocketRegister(ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to proc socket register, ret = %u.", result);
        if (TNQ_StartSocketRegisterTimer(ctx) != TNQ_OK) TNQ_ERROR(ctx, "Create Socket register retry timer failed.");
    }
    return TNQ_OK;
}

Result TNQ_StartSocketCreateTimer(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    TNQ_TIMER_PARA_S parameter{};
    // The timer carries the handle, not a pointer, and the block is looked up again on expiry.
    parameter.id = Raw(socket.handle);
    switch (TNQ_StartOnceTimer(socket.createTimer, TimerType::SocketCreate, kRetryCreate, parameter, ctx)) {
        case TimerStart::Started:
        case TimerStart::AlreadyRunning: return TNQ_OK;
        case TimerStart::NoMemory: TNQ_ERROR(ctx, "malloc memory failed."); return TNQ_ERR_FAILED;
        case TimerStart::Failed: break;
    }
    TNQ_ERROR(ctx, "creat socket delay timer failed.");
    return TNQ_ERR_FAILED;
}

Result TNQ_ProcSocketCreateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(parameter.id, ctx);
    if (!socket) {
        TNQ_ERROR(ctx, "Error: When processing create ack msg, can not find socketCb(handle=0x%x).", parameter.id);
        return TNQ_OK;
    }
    // A refused create arms a new timer only while this field is 0, so it is cleared before the
    // request is repeated.
    socket->createTimer = 0;
    // On the standby the timer retries a refused attach; on the master a refused create.
    if (!TNQ_IsMaster(ctx)) {
        // A block that has left attaching in the meantime, for example because the master asked
        // for a detach, gets no further request.
        if (socket->state == kAttaching) TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Attach, socket, ctx);
        return TNQ_OK;
    }
    if (socket->state == kCreating) TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Create, socket, ctx);
    return TNQ_OK;
}

void TNQ_StopSocketCreateTimer(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) { TNQ_DeleteTimer(socket.createTimer, ctx); }

// Deletes only the retry timer. The block is a member of ctx.pipe and stays, and its state, socket
// and pipe are left to the state machines.
void TNQ_DeleteSocketCb(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) { TNQ_DeleteTimer(socket.createTimer, ctx); }

Result TNQ_StartDelayStopSocketTimer(TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "Slave tnq no need start delay stop socket timer.");
        return TNQ_OK;
    }
    // A new call restarts the full delay: calls at 0 s and 4 s stop the sockets at 14 s, not at 10
    // s.
    if (ctx.pipe.delayStopTimer != 0) {
        TNQ_INFO(ctx, "delay stop socket timer is alreay running, delete it and create new one.");
        TNQ_DeleteTimer(ctx.pipe.delayStopTimer, ctx);
    }
    if (TNQ_StartOnceTimer(ctx.pipe.delayStopTimer, TimerType::DelayStopSocket, kDelayStop, ctx) ==
        TimerStart::Started) {
        return TNQ_OK;
    }
    TNQ_ERROR(ctx, "Start delay stop socket timer failed.");
    return TNQ_ERR_FAILED;
}

Result TNQ_ProcDelayStopSocketTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    ctx.pipe.delayStopTimer = 0;
    // Sessions may have been added during the delay, so the tree is checked again. The failure
    // result here means only that the sockets were kept.
    if (!TNQ_IsSelfPingTreeEmpty(ctx)) {
        TNQ_INFO(ctx, "selfPingTree is not empty,no need process stop socket.");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "selfPingTree is empty, process stop socket.");
    for (TNQ_SOCKET_CB_S* socket : {&ctx.pipe.sendSocket, &ctx.pipe.receiveSocket}) {
        // The input depends on the backup state. A ready socket goes straight to closing on a
        // plain stop; with a backed-up standby it first waits for the standby to let go, and the
        // close is sent after that. An idle block stays idle on either input.
        TNQ_RunMasterSocketFsm(*socket, TNQ_SocketStopInput(ctx), ctx);
    }
    return TNQ_OK;
}
