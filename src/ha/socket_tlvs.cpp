// The master's two self-ping sockets in backups: an attach when one is open, in real time and in the last
// stage of the batch; a detach when one is closed, which the standby answers. The real-time forms take the
// handle and the descriptor from the entry, so a socket reopened meanwhile is not sent under its new id.
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "selfping/socket.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// Counted in the room of the real-time message forms alone. The TLV forms and the batch walk open
// no HaiMessage here, so they need room for the TLV and nothing more.
constexpr size_t kHeader = sizeof(TNQHAI_MSG_HEADER_S);
// Attach and detach share the SocketInfo body and differ in the TLV type, so one size serves both.
constexpr size_t kSocketTlv = sizeof(TlvHeader) + sizeof(tnqhai::SocketInfo);

// Ready is a different number for each role: 5 on the master, 4 on the standby. A state can
// therefore be judged only together with the role, which is what IsReady does.
constexpr uint32_t kSocketMasterReady = 5;
constexpr uint8_t kSocketStandbyReady = 4;

// Does not check the room, so its callers must have done so. The descriptor is signed and goes out
// as the uint32_t of the same bits; DecodeSocket casts it back, so -1 travels as 0xffffffff and
// arrives as -1.
void EncodeSocket(uint16_t type, const HaiEntry& entry, TlvWriter& out) {
    const auto& socket = entry.As<HaiSocketEntry>();
    out.AddTlv(type, tnqhai::SocketInfo{socket.handle, static_cast<uint32_t>(socket.socketId)});
}

// Records a last error with the room needed and the room left; gives TNQ_ERR_NO_ROOM.
#define TNQ_SOCKET_NO_ROOM(ctx, out, needed, format)                              \
    (TNQ_HAI_ERROR(ctx, ErrorType::Encode, format, static_cast<unsigned>(needed), \
                   static_cast<unsigned>((out).Room())),                          \
     TNQ_ERR_NO_ROOM)

// The role is asked on each call and not remembered, so after a change of role the same state can
// give another answer.
bool IsReady(const TNQ_SOCKET_CB_S& socket, const TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) return socket.state == kSocketMasterReady;
    return socket.state == kSocketStandbyReady;
}

// The handle at which the next message resumes, or 0 when both sockets are done.
uint32_t TNQ_PackTnqHaiBBMsgSocket(TlvWriter& out, uint32_t resume, TNQ_LOCAL_S& ctx) {
    // Two turns at most: the send socket, then the receive socket, then 0, which ends the loop. A
    // resume at the receive socket does not repeat the send socket, and a resume of 0 writes
    // nothing.
    for (uint32_t handle = resume; handle != 0;) {
        const TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(handle, ctx);
        // Giving 0 lets the caller close the stage. Giving the handle back would make the next
        // message stop at the same unknown handle.
        if (!socket) {
            TNQ_ERROR(ctx, "Pack TnqHai BB Msg socket: invalid handle 0x%x.", handle);
            return 0;
        }
        // A socket that is not ready is passed over and the walk goes on, so it does not hold up
        // the end of the batch.
        if (IsReady(*socket, ctx)) {
            // Tested only for a socket that is due to go, so a full buffer does not stop the walk
            // at one that would be skipped. The handle returned has not been written, so the next
            // message starts with it and nothing goes twice.
            if (out.Room() < kSocketTlv) {
                TNQ_ERROR(ctx, "Pack TnqHai BB Msg socket: Do not have buffer");
                return handle;
            }
            out.AddTlv(TLV_TNQHAI_SOCKET_ATTACH, tnqhai::SocketInfo{Raw(socket->handle), socket->socketId});
        }
        handle = handle == TNQ_SEND_SOCKET ? Raw(TNQ_RECV_SOCKET) : 0;
    }
    return 0;
}

}  // namespace

// Writes the TLV alone, for the message form and the TLV form alike; both test the room before
// they call it.
void TNQ_EncodeHaiSocketAttachInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    EncodeSocket(TLV_TNQHAI_SOCKET_ATTACH, entry, out);
    const auto& socket = entry.As<HaiSocketEntry>();
    TNQ_INFO(ctx, "Encode hai socket attach: hande = 0x%x, sockfd = %d.", socket.handle, socket.socketId);
}

void TNQ_EncodeHaiSocketDetachInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    EncodeSocket(TLV_TNQHAI_SOCKET_DETACH, entry, out);
    const auto& socket = entry.As<HaiSocketEntry>();
    TNQ_INFO(ctx, "Encode hai socket detach: hande = 0x%x, sockfd = %d.", socket.handle, socket.socketId);
}

Result TNQ_PackMsgRBSocketAttach(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Header and TLV are tested together before anything is written, so a refusal leaves the
    // writer as it was.
    if (out.Room() < kHeader + kSocketTlv)
        return TNQ_SOCKET_NO_ROOM(
            ctx, out, kHeader + kSocketTlv,
            "The buffer is not enough to pack the socket attach msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]");
    TNQ_INFO(ctx, "Encode rb socket attach msg.");
    // Not named again, but its scope has to span the TLV: it is made before the TLV is written and
    // lives until the return.
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiSocketAttachInfo(entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_EncodeRBSocketDetachMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() < kHeader + kSocketTlv)
        return TNQ_SOCKET_NO_ROOM(
            ctx, out, kHeader + kSocketTlv,
            "The buffer is not enough to pack the rb socket detach msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]");
    TNQ_INFO(ctx, "Encode rb socket detach msg.");
    // The caller's pack is const, so the type is changed in a copy. A detach goes out as a sync
    // update whatever type the caller gave, while an attach keeps the caller's type.
    Pack sync = pack;
    sync.usMsgType = MSG_TNQHAI_REAL_UPDATE_SYNC;
    const HaiMessage message(sync, out);
    TNQ_EncodeHaiSocketDetachInfo(entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackTlvSocketAttachMsg(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Adds to a message the caller has already begun, hence no header in the sum and no use for
    // the pack.
    if (out.Room() < kSocketTlv)
        return TNQ_SOCKET_NO_ROOM(
            ctx, out, kSocketTlv,
            "The buffer is not enough to pack the socket attach msg tlv[usMsgLen = 0x%x], [usBufferLen = 0x%x]");
    TNQ_EncodeHaiSocketAttachInfo(entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackTlvSocketDetachMsg(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (out.Room() < kSocketTlv)
        return TNQ_SOCKET_NO_ROOM(
            ctx, out, kSocketTlv,
            "The buffer is not enough to pack the socket detach msg tlv[usMsgLen = 0x%x], [usBufferLen = 0x%x]");
    TNQ_EncodeHaiSocketDetachInfo(entry, out, ctx);
    return TNQ_OK;
}

// Has no result to report a lack of room with, so the caller must provide a header and one
// SocketDetachAnswer TLV of free space.
void TNQ_EncodeMsgRBSocketDetachAck(const SocketDetachRecord& answer, const Pack& pack, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    Pack sync = pack;
    sync.usMsgType = MSG_TNQHAI_REAL_UPDATE_SYNC;
    // Marks the message as a response. It is set in the copy, so the caller's pack keeps its own
    // flag.
    sync.ucRspFlag = true;
    const HaiMessage message(sync, out);
    TNQ_INFO(ctx, "Encode socket detach ack, msglen = %u",
             static_cast<unsigned>(kHeader + sizeof(TlvHeader) + sizeof(tnqhai::SocketDetachAnswer)));
    // The transaction number is taken from the pack's uiMsgSn, not from the answer record, and
    // TNQ_HA_DecTlv_SocketDetachAck reads it back as transNum.
    out.AddTlv(TLV_TNQHAI_SOCKET_DETACH_ACK, tnqhai::SocketDetachAnswer{pack.uiMsgSn, answer.retCode, answer.handle,
                                                                        static_cast<uint32_t>(answer.socketId)});
}

void TNQ_PackTnqHaiMsgBBUpdSocket(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup socket data!");
    // If the send socket fits and the receive socket does not, the receive handle is stored and
    // the stage stays; the next call writes the receive socket alone, gets 0 and sets Done.
    if (uint32_t next = TNQ_PackTnqHaiBBMsgSocket(out, batch.socketHandle, ctx)) {
        batch.socketHandle = next;
        return;
    }
    TNQ_INFO(ctx, "Finish batch backup socket data!");
    batch.socketHandle = 0;
    batch.stage = BatchStage::Done;
}

// ---- Readers ----

namespace {

// A short value reads as zero-padded.
Result DecodeSocket(const Tlv& tlv, uint16_t type, uint32_t& handle, int32_t& socketId, TNQ_LOCAL_S& ctx) {
    // Tested before the outputs are written, so a TLV of another type leaves handle and socketId
    // as they were.
    if (tlv.type != type) {
        TNQ_ERROR(ctx, "Invalid tlv type: %d.\r\n", tlv.type);
        return TNQ_ERR_FAILED;
    }
    const auto value = tlv.As<tnqhai::SocketInfo>();
    handle = value.handle;
    // The inner cast takes the number out of its wire type, the outer one gives it its sign back.
    socketId = static_cast<int32_t>(static_cast<uint32_t>(value.socketId));
    return TNQ_OK;
}

}  // namespace

Result TNQ_HA_DecTlv_SocketAttach(const Tlv& tlv, SocketAttachPair& pair, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Decode Tlv backup socket.\r\n");
    return DecodeSocket(tlv, TLV_TNQHAI_SOCKET_ATTACH, pair.handle, pair.socketId, ctx);
}

Result TNQ_HA_DecTlv_SocketDetach(const Tlv& tlv, SocketDetachRecord& detach, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Decode Tlv notify socket detach.\r\n");
    if (Result result = DecodeSocket(tlv, TLV_TNQHAI_SOCKET_DETACH, detach.handle, detach.socketId, ctx);
        result != TNQ_OK)
        return result;
    // The TLV carries no transaction number; the one logged is what the caller had already put in
    // the record.
    TNQ_INFO(ctx, "Decode Tlv notify socket detach:handle=0x%x, socketId=%d, transNum=%u.\r\n", detach.handle,
             detach.socketId, detach.transNum);
    return TNQ_OK;
}

Result TNQ_HA_DecTlv_SocketDetachAck(const Tlv& tlv, SocketDetachAnswer& answer, TNQ_LOCAL_S& ctx) {
    // Attach and detach are read without a length check, but an answer must have the exact size:
    // in a short one the fields cut off would read as 0 and pass for a real return code or handle.
    if (tlv.value.size() != sizeof(tnqhai::SocketDetachAnswer)) {
        TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                      "check msg length failed when decode rb socket detach rsp msg, handle = 0x%x",
                      static_cast<uint32_t>(tlv.As<tnqhai::SocketDetachAnswer>().handle));
        return TNQ_ERR;
    }
    const auto value = tlv.As<tnqhai::SocketDetachAnswer>();
    // Replaces the whole record. The message type is not in the TLV, so it is filled in with the
    // type under which the answer is sent.
    answer = {MSG_TNQHAI_REAL_UPDATE_SYNC, value.transNum, value.retCode, value.handle,
              static_cast<int32_t>(static_cast<uint32_t>(value.socketId))};
    TNQ_INFO(ctx, "Decode hai socket detach ack.[TransNum = %u, ReturnCode=%u, TlvLen=%u, handle=0x%x, sockfd=%d] ",
             answer.transNum, answer.retCode, static_cast<unsigned>(tlv.value.size()), answer.handle, answer.socketId);
    return TNQ_OK;
}
