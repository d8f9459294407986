// The header of every FESI message, and the control messages: the answers to an agent's requests, the
// table-state exchange, the begin and end of a resynchronisation, and the quick delete.
#include "fes/encode.h"

namespace {

// The engine's own numbers of the tables that TNQ fills.
constexpr std::array<uint32_t, 21> kQuickDeleteTables{821,  838,  38,   1114, 32,   822,  35,   1675, 1984, 1223, 1226,
                                                      1225, 1224, 1235, 2080, 2695, 2722, 4148, 3057, 3760, 4499};

// The sequence and transaction numbers start out equal. The header is returned by reference so
// that a caller can still change it in place: the flag, the length or, for a resynchronisation,
// the transaction number.
FESI_MSG_HEADER_S& AddHeader(uint16_t msgType, uint32_t number, uint16_t tableId, TlvWriter& out) {
    auto& header = out.Add<FESI_MSG_HEADER_S>();
    header.ucMsgType = static_cast<uint8_t>(msgType);
    header.uiSeqNum = number;
    header.usTableId = tableId;
    header.uiTransNum = number;
    return header;
}

void TNQ_EncodeTlvFesiSubsTabelState(uint16_t tableId, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<fesi::TableId>(TLV_FESI_SUBSCRIBE_TABLE_STATE).usTableId = tableId;
    TNQ_INFO(ctx, "MSG_FESI_SUBSCRIBE_TABLE_STATE_ACK/BEGIN/END [usTlvType=0x%x],[usTableID=0x%x]",
             TLV_FESI_SUBSCRIBE_TABLE_STATE, tableId);
}

// The state is read from the context at packing time, so the message reports the state as it is
// then and not as it was when the message was queued.
void TNQ_EncodeTlvFesiBatchTableState(uint16_t tableId, TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::BatchTableState>(TLV_FESI_BATCH_TABLE_STATE);
    fields.usTableId = tableId;
    fields.vrIndex = ctx.self.VrIndex;
    fields.state = ctx.fes.FesTableState;
}

void TNQ_EncodeTlvFesiSubsTable(const TNQ_FES_REQ_INFO_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::Subscription>(TLV_FESI_SUBSCRIBE_TABLE);
    fields.vrIndex = ctx.self.VrIndex;
    fields.usTableId = request.usTableId;
    fields.uiReturnCode = request.uiReturnCode;
    TNQ_INFO(ctx, "TNQ pack sub table ack to fes.[TlvType=0x%x, classID=0x%x, ReturnCode=0x%x]",
             TLV_FESI_SUBSCRIBE_TABLE, request.usTableId, request.uiReturnCode);
}

void TNQ_EncodeTlvFesiSubsTableAll(const TNQ_FES_REQ_INFO_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Hands back the sequence number and message type that came with the request, by which the
    // agent can match the answer to it.
    out.AddTlv<fesi::Sequence>(TLV_FESI_SUBSCRIBE_TABLE_ALL, {request.uiSequenceNo, request.usMsgType});
    TNQ_INFO(ctx, "TNQ pack sub table all ack to fes.[MsgType=0x%x, TlvType=0x%x]", request.usMsgType,
             TLV_FESI_SUBSCRIBE_TABLE_ALL);
}

void TNQ_EncodeTlvFesiSmoothTable(uint16_t tableId, TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::SmoothTable>(TLV_FESI_SMOOTH_TABLE);
    fields.vrIndex = ctx.self.VrIndex;
    fields.usTableId = tableId;
}

// False when it wrote nothing.
bool TNQ_EncodeTlvFesiNotify(Channel channel, uint16_t namedType, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Only the two data messages have a number space. Any other type is logged, and nothing is
    // written.
    const auto space = TNQ_FesiSpaceOfDataMsg(namedType);
    if (!space) {
        TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "Get Fes MsgSeqNum in Tlv(%d) is invalid", namedType);
        return false;
    }
    uint32_t number = 0;
    // The number is fetched before the TLV is added, so a failure leaves the writer as it was.
    // TNQ_EncodeMsgFesiNotify relies on this when it fills the gap with zeros.
    if (QWIXT_GetCurrSN(channel, *space, number) != QWIXT_OK) {
        TNQ_ERROR(ctx, "Get Fes current SeqNum failed");
        return false;
    }
    out.AddTlv<fesi::Sequence>(TLV_FESI_NOTIFY_SEQUENCE_ERROR, {number, namedType});
    return true;
}

void TNQ_EncodeMsgFesiFastDelTableID(fesi::QuickDelete& fields) {
    // The copy does not check the target's size: tableIds must have room for all 21 entries, so a
    // table added to the list above needs room in fesi::QuickDelete as well.
    std::ranges::copy(kQuickDeleteTables, fields.tableIds.begin());
}

}  // namespace

FesiMessage::FesiMessage(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, bool answer, TlvWriter& out)
    : header(AddHeader(pack.usMsgType, pack.uiSeqNum, tableId, out)), out_(out) {
    // An answer is told from a request by this flag alone, since both may have the same message
    // type.
    header.ucFlag = FlagIf(answer, TNQ_MSG_FLAG_ANSWER);
}

// For data messages. The type is fixed here and pack.usMsgType is not looked at. The instance TLV
// goes in at once, so that it stands ahead of the objects a caller adds.
FesiMessage::FesiMessage(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out, const TNQ_LOCAL_S& ctx)
    : header(AddHeader(MSG_FESI_UPDATE_TABLE, pack.uiSeqNum, tableId, out)), out_(out) {
    TNQ_EncodeTlvFesiInstVrf(out, ctx);
}

void TNQ_EncodeTlvFesiInstVrf(TlvWriter& out, const TNQ_LOCAL_S& ctx) {
    out.AddTlv<fesi::Instance>(TLV_FESI_INST_VRF).vrIndex = ctx.self.VrIndex;
}

void TNQ_EncFesCommHeader(Buffer message, uint32_t number, uint16_t tableId, const TNQ_LOCAL_S& ctx) {
    TlvWriter out(message);
    // Writes at the front of a whole message's buffer, and the length covers that entire buffer,
    // not just the header and the instance TLV added here. The length field has 16 bits, so the
    // buffer must not exceed 65535 bytes.
    AddHeader(MSG_FESI_BATCH_UPDATE_TABLE, number, tableId, out).usMsgLen = static_cast<uint16_t>(message.size());
    TNQ_EncodeTlvFesiInstVrf(out, ctx);
}

fesi::Role TNQ_ConvertLsrRoleForFes(NodeRole role) {
    switch (role) {
        case NodeRole::Ingress: return fesi::kIngress;
        case NodeRole::Transit: return fesi::kTransit;
        case NodeRole::Egress: return fesi::kEgress;
        case NodeRole::Bud: return fesi::kBud;
        // A role outside the four is reported, and egress is sent so that the field still holds a
        // role the engine knows.
        default: TNQ_REPORT_FAULT("LSR role %u", Raw(role)); return fesi::kEgress;
    }
}

// Single updates and batch updates are numbered apart, so a number means something only together
// with its space. An empty result means that the type is not a data message.
std::optional<FESI_SEQ_TYPE_E> TNQ_FesiSpaceOfDataMsg(uint16_t msgType) {
    if (msgType == MSG_FESI_UPDATE_TABLE) return FESI_SEQ_DOWNLOAD;
    if (msgType == MSG_FESI_BATCH_UPDATE_TABLE) return FESI_SEQ_BATCH;
    return std::nullopt;
}

void TNQ_EncodeMsgFesiSubsTableState(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx) {
    // The flag comes from the pack info, because this one layout serves both as the answer to a
    // subscription and as the begin and end that TNQ sends by itself.
    FesiMessage message(pack, tableId, pack.ucRspFlag, out);
    TNQ_EncodeTlvFesiSubsTabelState(tableId, out, ctx);
}

void TNQ_EncodeMsgFesiBatchTableState(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, tableId, FesiMessage::kRequest, out);
    TNQ_EncodeTlvFesiBatchTableState(tableId, out, ctx);
}

void TNQ_EncodeMsgFesiSubsTable(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_FES_REQ_INFO_S& request, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, request.usTableId, FesiMessage::kAnswer, out);
    TNQ_EncodeTlvFesiSubsTable(request, out, ctx);
}

void TNQ_EncodeMsgFesiSubsTableAll(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_FES_REQ_INFO_S& request, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, request.usTableId, FesiMessage::kAnswer, out);
    TNQ_EncodeTlvFesiSubsTableAll(request, out, ctx);
}

// The batch's number tells the agent which data message comes next, so it notices a loss at either end.
Result TNQ_EncodeMsgFesiSmoothTable(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    uint32_t batchNumber = 0;
    // Taken before the header is written, so that on failure the caller gets TNQ_ERR_CANNOT_PACK
    // with nothing added to the writer.
    if (QWIXT_GetSN(pack.channel, FESI_SEQ_BATCH, batchNumber) != QWIXT_OK) {
        TNQ_ERROR(ctx, "Get Fes Batch Upd SeqNum failed");
        return TNQ_ERR_CANNOT_PACK;
    }
    FesiMessage message(pack, tableId, FesiMessage::kRequest, out);
    // Replaces the number that the header was given at first. With a message number of 40 and a
    // batch number of 12, the header ends up with uiSeqNum 40 and uiTransNum 12.
    message.header.uiTransNum = batchNumber;
    TNQ_EncodeTlvFesiSmoothTable(tableId, out, ctx);

    // The begin and the end have the same contents and differ only in the header's message type;
    // this branch just chooses the log text.
    if (pack.usMsgType == MSG_FESI_BATCH_UPDATE_BEGIN) {
        TNQ_INFO(ctx, "TNQ pack smooth begin msg to fes.[MsgType=0x%x, ClassId=0x%x", pack.usMsgType, tableId);
    } else {
        TNQ_INFO(ctx, "TNQ pack smooth end msg to fes.[MsgType=0x%x, ClassId=0x%x", pack.usMsgType, tableId);
    }
    return TNQ_OK;
}

void TNQ_EncodeMsgFesiNotify(const TNQ_FESI_PACK_INFO_S& pack, uint16_t namedType, uint16_t tableId, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, tableId, FesiMessage::kAnswer, out);
    if (!TNQ_EncodeTlvFesiNotify(pack.channel, namedType, out, ctx)) {
        // The header is already written, so the message still goes out. The zeros take exactly the
        // space of the missing TLV, which gives the message the same length either way.
        out.AddZeros(sizeof(TlvHeader) + sizeof(fesi::Sequence));
    }
}

void TNQ_EncodeTlvFesiServStateNotify(uint32_t state, TlvWriter& out) {
    // Anything other than out of service is sent as in service, so no third value reaches the
    // agent.
    out.AddTlv<fesi::Service>(TLV_FESI_SERVICE_STATE).state =
        state == fesi::kOutOfService ? fesi::kOutOfService : fesi::kInService;
}

void TNQ_EncodeMsgFesiFastDel(const TNQ_FESI_PACK_INFO_S& pack, TlvWriter& out) {
    FesiMessage message(pack, FESI_TABLE_P2P, pack.ucRspFlag, out);
    // The TLV type comes from the operation in the pack info. The header names the P2P table only
    // because it must name one; the tables meant are those in the TLV.
    TNQ_EncodeMsgFesiFastDelTableID(out.AddTlv<fesi::QuickDelete>(pack.usOper));
}

void TNQ_EncodeMsgFesiBlackoutPeriod(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out) {
    // The message is a header with the answer flag and no TLV. The variable looks idle, but its
    // constructor does the writing.
    FesiMessage message(pack, tableId, FesiMessage::kAnswer, out);
}
