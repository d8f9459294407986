// The standby's view of the master's two sockets towards the socket service. An attach is applied silently;
// a detach is answered once the standby's own socket machine has finished it, or at once when there is no
// socket to detach.
#include "ha/backup_send.h"
#include "ha/feature_backup.h"
#include "ha/feature_standby.h"
#include "selfping/socket.h"

Result TNQ_SlaveProcRBSocketAttachMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slave recv socket attach msg.\r\n");
    SocketAttachPair pair{};
    if (TNQ_HA_DecTlv_SocketAttach(tlv, pair, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the real backup socket attach msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(pair.handle, ctx);
    if (!socket) {
        ++ctx.ha.refusals.unknownSocketAttaches;
        TNQ_ERROR(ctx, "Slave Failed to find SocketCb when recv socket attach(SocketHandle = %u).", pair.handle);
        return TNQ_ERR_FAILED;
    }
    socket->BackupVerNum = ctx.ha.backupVersion;
    socket->AgingState = 0;
    socket->socketId = static_cast<uint32_t>(pair.socketId);
    TNQ_RunSlaverSocketFsm(*socket, StandbySocketInput::Attach, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveProcRBSocketDetachMsg(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    SocketDetachRecord detach{.transNum = transNum};
    if (TNQ_HA_DecTlv_SocketDetach(tlv, detach, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the real backup socket detach msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    detach.retCode = Raw(AnswerCode::Success);
    TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(detach.handle, ctx);
    if (!socket || socket->state == 0) {
        TNQ_INFO(ctx, "can't find the socketCb by handle(%u) or state is init, send ack msg to master.", detach.handle);
        TNQ_SendSocketDetachAckMsgToMaster(detach, ctx);
        return TNQ_OK;
    }
    // The socket machine answers with this once the detach is done.
    socket->detachTransNum = detach.transNum;
    if (!ctx.peers.socket.channel) {
        TNQ_INFO(ctx, "sock mmgr instance is NULL, slave detach ok directly");
        TNQ_RunSlaverSocketFsm(*socket, StandbySocketInput::Detach, ctx);
        TNQ_RunSlaverSocketFsm(*socket, StandbySocketInput::DetachDone, ctx);
    } else {
        TNQ_RunSlaverSocketFsm(*socket, StandbySocketInput::Detach, ctx);
    }
    return TNQ_OK;
}
