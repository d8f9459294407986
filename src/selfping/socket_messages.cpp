// What the socket service says: the answers to the component's requests and the reports of its sockets. Each
// is checked against the channel by the verify code that it echoes and then moves a state machine. A report
// that a socket was created is taken even when it matches nothing, since the socket exists whatever became of
// the request; only a creating block takes the socket reported to it, and any other such socket is closed.
//
// The master's side of the standby's answer to a detach comes here too, from the backup channel.
#include "frame/event_log.h"
#include "ha/backup_codec.h"
#include "ha/backup_entry.h"
#include "ha/feature_backup.h"
#include "selfping/socket.h"
#include "selfping/socket_channel.h"
#include "tnq/log.h"
#include "zok/qwixt.h"

namespace {

constexpr uint32_t kCreating = 1;
constexpr uint32_t kAttaching = 1;
constexpr uint32_t kDetaching = 2;
constexpr uint32_t kIdle = 0;

void CountErrorAnswer(TNQ_LOCAL_S& ctx) { ++ctx.pipe.errorAnswers; }
void CountUnknownHandle(TNQ_LOCAL_S& ctx) { ++ctx.pipe.unknownHandles; }

void TNQ_ProcSocketRegisterAckMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (message.returnCode != 0) {
        TNQ_ERROR(ctx, "TNQ registered to SOCKET failed(ErrCode = %u).\r\n", message.returnCode);
        CountErrorAnswer(ctx);
        TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Register, nullptr, ctx);
        return;
    }
    TNQ_RunSockCmptFsm(SockCompInput::Registered, ctx);
    if (ctx.ha.HaState > HaState::NewBackup) TNQ_RunSockCmptFsm(SockCompInput::NewBackup, ctx);
}

void TNQ_ProcSocketCreateMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(message.handle, ctx);
    if (!socket) {
        TNQ_ERROR(ctx, "Error: recv create socket success(handle=0x%x), but no related rawip socket cb found",
                  message.handle);
        CountUnknownHandle(ctx);
        TNQ_SendCloseSockMsgUsingSockInfo(message, ctx);
        return;
    }
    if (!TNQ_IsMaster(ctx)) {
        // A standby makes no socket: this one was asked for while the instance was master. It is closed on its
        // own, unless the block's attach or detach is under way, whose place the close would take on the channel.
        const bool underWay = socket->state == kAttaching || socket->state == kDetaching;
        TNQ_INFO(ctx, "Slave recv create socket msg(handle=0x%x, sockId=%u), close it: %u.", message.handle,
                 message.socketId, !underWay);
        if (message.returnCode == 0 && !underWay) TNQ_SendCloseSockMsgUsingSockInfo(message, ctx);
        return;
    }
    TNQ_StopSocketCreateTimer(*socket, ctx);
    if (message.returnCode != 0) {
        TNQ_ERROR(ctx, "TNQ create socket failed(ErrCode = %d).", static_cast<int32_t>(message.returnCode));
        CountErrorAnswer(ctx);
        if (socket->state == kCreating) TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E::Create, socket, ctx);
        return;
    }
    if (socket->state == kIdle || (socket->state > kCreating && socket->socketId != message.socketId)) {
        // An idle block asked for no socket, and names none once the reported one is closed. A block past
        // creating already has its socket, on which its pipe lies, or is closing without one. Either way the
        // reported socket was made for a request that was answered already or given up, and is closed on its own.
        TNQ_SendCloseSockMsgUsingSockInfo(message, ctx);
        return;
    }
    if (socket->state == kCreating) socket->socketId = message.socketId;
    TNQ_RunMasterSocketFsm(*socket, MasterSocketInput::Created, ctx);
    TNQ_INFO(ctx, "TNQ create socket successfully!PipeId = %d, SocketId = %d, Handle = 0x%x.",
             static_cast<int32_t>(socket->pipeId), static_cast<int32_t>(socket->socketId), message.handle);
}

void TNQ_ProcSocketCreateAckMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(message.handle, ctx);
    if (!socket) {
        TNQ_ERROR(ctx, "Error: When processing create ack msg, can not find socketCb(handle=0x%x).", message.handle);
        CountUnknownHandle(ctx);
        return;
    }
    if (message.returnCode == 0) {
        TNQ_StopSocketCreateTimer(*socket, ctx);
        return;
    }
    TNQ_INFO(ctx,
             "Info: Process create ack msg return error code(handle=0x%x, state=%u, returnCode=0x%x),check is need "
             "send create socket msg to socket again.",
             message.handle, socket->state, message.returnCode);
    CountErrorAnswer(ctx);
    if (socket->state != kCreating || socket->createTimer != 0) return;
    TNQ_INFO(ctx, "create socket delay create timer(handle = 0x%x).", message.handle);
    TNQ_StartSocketCreateTimer(*socket, ctx);
}

void TNQ_ProcSocketCloseMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc SOCK_CLOSE Msg!Handle = 0x%x.", message.handle);
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(message.handle, ctx);
    if (!socket) {
        TNQ_ERROR(ctx, "Failed to find socket cb(SocketHandle = %u).", message.handle);
        CountUnknownHandle(ctx);
        return;
    }
    TNQ_RunMasterSocketFsm(*socket, MasterSocketInput::Closed, ctx);
    if (socket->state != kIdle) return;
    // Only the master makes sockets; a standby's sessions are the master's, whose sockets it attaches to.
    if (TNQ_IsMaster(ctx) && TNQ_IsSocketActive(ctx)) {
        TNQ_StartCreateSocket(*socket, ctx);
    } else {
        TNQ_DeleteSocketCb(*socket, ctx);
    }
}

void TNQ_ProcSocketAttachMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "primary don't process attch msg (SocketHandle = 0x%x).", message.handle);
        return;
    }
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(message.handle, ctx);
    if (!socket) {
        TNQ_ERROR(ctx, "Failed to find SocketCB(SocketHandle = 0x%x).", message.handle);
        CountUnknownHandle(ctx);
        return;
    }
    if (message.returnCode == 0) {
        TNQ_INFO(ctx, "slave process attch msg (SocketHandle = 0x%x).", message.handle);
        TNQ_RunSlaverSocketFsm(*socket, StandbySocketInput::Attached, ctx);
    } else if (socket->state == kAttaching) {
        // Asked again at once, a socket that the service does not have would be asked for without end: the
        // block's retry timer asks again.
        TNQ_StartSocketCreateTimer(*socket, ctx);
        CountErrorAnswer(ctx);
    }
}

void TNQ_ProcSocketDetachMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc TNQ Close Socket Msg.Handle = 0x%x.", message.handle);
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(message.handle, ctx);
    if (!socket) {
        TNQ_ERROR(ctx, "Failed to find socket cb(SocketHandle = %u).", message.handle);
        CountUnknownHandle(ctx);
        return;
    }
    TNQ_RunSlaverSocketFsm(*socket, StandbySocketInput::DetachDone, ctx);
    if (socket->state == kIdle && !TNQ_IsSocketActive(ctx)) TNQ_DeleteSocketCb(*socket, ctx);
}

void TNQ_ProcSetSockOptionAckMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (!TNQ_GetSockCbByHandle(message.handle, ctx)) {
        TNQ_INFO(ctx, "proc set sock option ack (Socket handle[0x%x]), but can't find the socketCB.", message.handle);
        return;
    }
    TNQ_INFO(ctx, "proc set sock option ack (Socket handle[0x%x]), retCode is %d.", message.handle,
             static_cast<int32_t>(message.returnCode));
}

// False for a type that the component does not take.
bool Dispatch(const SOCK_PARSED_MSG_S& message, const YAX_MSG_S& platform, TNQ_LOCAL_S& ctx) {
    switch (message.type) {
        case SOCK_MSG_SOCKET_CREATED: TNQ_ProcSocketCreateMsg(message, ctx); return true;
        case SOCK_MSG_CREATE_ACK: TNQ_ProcSocketCreateAckMsg(message, ctx); return true;
        case SOCK_MSG_SET_OPTION_ACK: TNQ_ProcSetSockOptionAckMsg(message, ctx); return true;
        case SOCK_MSG_SOCKET_CLOSED: TNQ_ProcSocketCloseMsg(message, ctx); return true;
        case 9:
        case 12:
        case 13: return true;
        case SOCK_MSG_REGISTER_ACK: TNQ_ProcSocketRegisterAckMsg(message, ctx); return true;
        case SOCK_MSG_BATCH_END_ACK: TNQ_RunSockCmptFsm(SockCompInput::BatchEndAnswered, ctx); return true;
        case SOCK_MSG_BATCH_START_ACK: TNQ_RunSockCmptFsm(SockCompInput::BatchStartAnswered, ctx); return true;
        case SOCK_MSG_SWITCH_END_ACK:
            TNQ_RunSockCmptFsm(SockCompInput::SwitchEndAnswered, ctx);
            if (ctx.ha.HaState > HaState::NewBackup) TNQ_RunSockCmptFsm(SockCompInput::NewBackup, ctx);
            return true;
        case SOCK_MSG_ATTACHED: TNQ_ProcSocketAttachMsg(message, ctx); return true;
        case SOCK_MSG_DETACHED: TNQ_ProcSocketDetachMsg(message, ctx); return true;
        case SOCK_MSG_QUERY: SOCK_ResponseMsg(platform); return true;
        default: return false;
    }
}

}  // namespace

Result TNQ_ProcSocketMsg(const YAX_MSG_S& platform, TNQ_LOCAL_S& ctx) {
    ++ctx.pipe.statistics.recvMsgCount;
    SOCK_PARSED_MSG_S message{};
    if (int32_t parsed = SOCK_ParseMsg(platform, message); parsed < 0) {
        TNQ_ERROR(ctx, "Parse Socket Msg is Failed[ErrCode:%d]!", parsed);
        ++ctx.pipe.unparsedMessages;
        return TNQ_ERR_FAILED;
    }
    const Result verified = TNQ_VerifyRecvSockMsg(message, ctx);
    if (verified != TNQ_OK && message.type != SOCK_MSG_SOCKET_CREATED) {
        ++ctx.pipe.unverifiedMessages;
        return verified;
    }
    TNQ_DEBUG(ctx, DebugLevel::Socket,
              "Received socket Msg(Type: %u, SockId: %u, Handle: 0x%x, RetCode: 0x%x, VerifyCode: %u).", message.type,
              message.socketId, message.handle, message.returnCode, message.verifyCode);
    if (Dispatch(message, platform, ctx)) return verified;
    TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, YAX_MsgSendCidGet(platform), ctx);
    ++ctx.pipe.unsupportedMessages;
    TNQ_ERROR(ctx, "Unknown or Unsupport Sock msg type:%d!", static_cast<int32_t>(message.type));
    return TNQ_ERR_FAILED;
}

// ---- The standby's answer to a detach ----

namespace {

// The detach that the answer answers, as the backup channel holds it.
HaiSocketEntry* TNQ_CreateSocketUserData(Channel channel, const SocketDetachAnswer& answer, TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_AllocSendEntry<HaiSocketEntry>(channel, ctx);
    if (!probe) return nullptr;
    probe->kind = HaiKind::Socket;
    probe->handle = answer.handle;
    probe->socketId = answer.socketId;
    return probe;
}

Result TNQ_VerifyTnqHaiSocketDetachAckMsg(const SocketDetachAnswer& answer, TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_CreateSocketUserData(ctx.peers.partner.channel, answer, ctx);
    if (!probe) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocEntry, "<INTF:%u, MSG:%s>Alloc use data failed", Raw(Interface::Tnqhai),
                       "REAL_UPDATE_SYNC");
        TNQ_ERROR(ctx, "Alloc use data failed");
        return TNQ_ERR;
    }
    const bool matched =
        QWIXT_VerifyTransMsg(ctx.peers.partner.channel, TNQ_RB_DETACH_SOCKET, answer.transNum, probe) == QWIXT_OK;
    TNQ_INFO(ctx, "This ack msg check is %s,[trans_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]",
             matched ? "ok" : "error", answer.transNum, matched ? 0 : -1, TNQ_RB_DETACH_SOCKET);
    if (matched) return TNQ_OK;
    TNQ_LAST_ERROR(ctx, ErrorType::Verify,
                   "<INTF:%u, MSG:%s>This ack msg check is error,[trans_num = 0x%x], [uiRet = %d], [uiOper = 0x%x]",
                   Raw(Interface::Tnqhai), "REAL_UPDATE_SYNC", answer.transNum, -1, TNQ_RB_DETACH_SOCKET);
    return TNQ_ERR;
}

void TNQ_ProcHaiSocketDetachRspMsg(const SocketDetachAnswer& answer, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv hai socket detach rsp msg[handle=0x%x].", answer.handle);
    if (TNQ_VerifyTnqHaiSocketDetachAckMsg(answer, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Verify tnqhai socket detach ack msg fail");
        return;
    }
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(answer.handle, ctx);
    if (!socket) {
        TNQ_ERROR(ctx, "Cannot find socketCb when proc socket detach ack msg for Verify, handle=0x%x", answer.handle);
        return;
    }
    TNQ_RunMasterSocketFsm(*socket, MasterSocketInput::StandbyLetGo, ctx);
}

}  // namespace

Result TNQ_RecvTlvRbSocketDetachAckMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    SocketDetachAnswer answer{};
    if (TNQ_HA_DecTlv_SocketDetachAck(tlv, answer, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode Hai real socket detach Ack Msg failed");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_ProcHaiSocketDetachRspMsg(answer, ctx);
    return TNQ_OK;
}
