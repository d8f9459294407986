// The channel's two pack callbacks: which packer an operation word goes to. The control messages and the
// frame of a batch message are packed here.
#include "ha/backup_pack.h"

#include "ha/backup_channel.h"
#include "ha/feature_backup.h"
#include "ha/server_smoothing.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// Turns an operation word and a send entry into the bytes of a message. TNQ_MmgrTnqHaiPackMsg
// opens a message: the answer flag picks one of two switches, and the message type then picks the
// packer. Real-time updates go on to kPackers, which is searched by TLV type.
// TNQ_MmgrTnqHaiPackTlv adds to a message that is already open, and uses only the table's second
// packer. A batch message follows the stage in its batch entry, which the stage packers move on,
// so one entry serves for many messages. Packers write first and ask the TlvWriter afterwards
// whether everything fitted.
struct PackersOfTlv {
    uint16_t tlvType;
    HaiPacker* opens;  // a real-time message; null for a TLV that only travels as a release
    HaiPacker* joins;  // null for a TLV that always opens its message
};

// A TLV type needs a row here before either callback can pack it. Some updates and deletes share
// their packers, such as TLV_TNQHAI_DATALINK_RES and TLV_TNQHAI_DEL_DATALINK_RES; the type is
// still handed on in the pack parameters. Types must not repeat, because the search stops at the
// first match.
constexpr PackersOfTlv kPackers[] = {
    {TLV_TNQHAI_LSP_INFO, TNQ_PackMsgRbUpdLsp, TNQ_PackTnqHaiTlvRBLspInfo},
    {TLV_TNQHAI_REL_LSP_INFO, TNQ_PackMsgRbRelLspNoReply, TNQ_PackTnqHaiTlvRelLsp},
    {TLV_TNQ_HAI_TNL_INFO, TNQ_PackMsgRbUpdTnnl, TNQ_PackTnqHaiTlvTnnlInfo},
    {TLV_TNQHAI_DEL_TNL_INFO, TNQ_PackMsgRbDelTnnl, TNQ_PackTnqHaiTlvDelTnnlInfo},
    {TLV_TNQHAI_DEL_LEAF_INFO, TNQ_PackMsgDelLeaf, TNQ_PackTnqHaiTlvRBDelLeaf},
    {TLV_TNQHAI_IFCB_INFO, TNQ_PackMsgRbUpdIfCb, TNQ_PackTlvRbUpdIfCb},
    {TLV_TNQHAI_TNLGRP_INFO, TNQ_PackMsgRbUpdTnlGrp, TNQ_PackTlvRbUpdTnlGrp},
    {TLV_TNQHAI_DEL_TNLGRP_INFO, TNQ_PackMsgRbDelTnlGrp, nullptr},
    {TLV_TNQHAI_BISLSP_REQ_NODE, TNQ_PackMsgRbUpdBiSLspReqNode, TNQ_PackTnqHaiTlvRBBiSLspReqNode},
    {TLV_TNQHAI_DEL_BISLSP_REQ_NODE, TNQ_PackMsgRbUpdBiSLspReqNode, TNQ_PackTnqHaiTlvRBBiSLspReqNode},
    {TLV_TNQHAI_BISLSP_INFO, TNQ_PackMsgRbUpdBiSLsp, TNQ_PackTnqHaiTlvRBBiSLsp},
    {TLV_TNQHAI_STATICCRLSP_INFO, TNQ_PackMsgRbUpdStaticCrLsp, TNQ_PackTnqHaiTlvRBStaticCrLsp},
    {ENUM_TLV_T_TNQ_HAI_RING_APS_INFO, TNQ_PackMsgRbUpdRingApsInfo, TNQ_PackTlvRbUpdRingApsInfo},
    {ENUM_TLV_T_TNQ_HAI_RING_OAM_INFO, TNQ_PackMsgRbUpdRingOAMInfo, TNQ_PackTlvRbUpdRingOAMInfo},
    {TLV_TNQHAI_RING_BW_INFO, TNQ_PackMsgRbUpdRingBw, nullptr},
    {TLV_TNQHAI_EGRESS_OAM, TNQ_PackMsgRBUpdEgressOam, TNQ_PackTlvRBUpdEgressOam},
    {TLV_TNQHAI_DEL_EGRESS_OAM, TNQ_PackMsgRBDelEgressOam, TNQ_PackTlvRBDelEgressOam},
    {TLV_TNQHAI_DATALINK_RES, TNQ_PackMsgRbUpdGmplsDataLinkRes, TNQ_PackTlvRbUpdGmplsDataLinkRes},
    {TLV_TNQHAI_DEL_DATALINK_RES, TNQ_PackMsgRbUpdGmplsDataLinkRes, TNQ_PackTlvRbUpdGmplsDataLinkRes},
    {TLV_TNQHAI_SRTE_STICKLABELSTACK, TNQ_PackMsgRbUpdStickLabel, TNQ_PackTlvRbUpdStickLabel},
    {TLV_TNQHAI_DEL_STICKLABEL_INFO, nullptr, TNQ_PackTlvRbDelStickLabelInfo},
    {TLV_TNQHAI_SRH_IID_INFO, TNQ_PackMsgRbUpdSrhIidInfo, TNQ_PackTlvRbUpdSrhIidInfo},
    {TLV_TNQHAI_DEL_SRH_IID_INFO, TNQ_PackMsgRbDelSrhIidInfo, TNQ_PackTlvRbDelSrhIidInfo},
    {TLV_TNQHAI_ASSOCI_TNLGRP_INFO, TNQ_PackMsgRbUpdAssociTnlGrp, TNQ_PackTlvRbUpdAssociTnlGrp},
    {TLV_TNQHAI_DEL_ASSOCI_TNLGRP_INFO, TNQ_PackMsgRbDelAssociTnlGrp, nullptr},
    {TLV_TNQHAI_SRTE_LSP_DOWN, TNQ_PackMsgRbUpdSrTeLspDown, TNQ_PackTnqHaiTlvRBSrTeLspDownInfo},
    {TLV_TNQHAI_UPD_BINDINGSID_INFO, TNQ_PackMsgRbUpdBindingSid, TNQ_PackTlvRbUpdBindingSidInfo},
    {TLV_TNQHAI_DEL_BINDINGSID_INFO, nullptr, TNQ_PackTlvRbDelBindingSidInfo},
    {TLV_TNQHAI_SOCKET_ATTACH, TNQ_PackMsgRBSocketAttach, TNQ_PackTlvSocketAttachMsg},
    {TLV_TNQHAI_SOCKET_DETACH, nullptr, TNQ_PackTlvSocketDetachMsg},
    {TLV_TNQHAI_SELFPING_CAP, TNQ_PackRbUpdSelfPingCapMsg, TNQ_PackTlvRbUpdSelfPingCap},
    {TLV_TNQHAI_SELFPING_RESULT, TNQ_PackRbUpdSelfPingResultMsg, TNQ_PackTlvRbUpdSelfPingResult},
    {TLV_TNQHAI_SELFPING_DEL_WL, TNQ_PackRbUpdSelfPingDelWlMsg, TNQ_PackTlvRbUpdSelfPingDelWl},
};

// A type without a row gives two null packers, so the callers need one test for both an unlisted
// type and a column left empty. For example, TLV_TNQHAI_DEL_TNLGRP_INFO finds a packer to open a
// message but null to join one, and joining is then refused with TNQ_ERR_CANNOT_PACK.
PackersOfTlv PackersOf(uint16_t tlvType) {
    const auto row = std::ranges::find(kPackers, tlvType, &PackersOfTlv::tlvType);
    return row != std::end(kPackers) ? *row : PackersOfTlv{};
}

Result TNQ_PackTnqHaiMsgRBUpd(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (HaiPacker* packer = PackersOf(pack.usTlvType).opens) return packer(entry, pack, out, ctx);
    // This is also reached by listed types that have no opening packer, such as
    // TLV_TNQHAI_DEL_STICKLABEL_INFO. Nothing has been written at this point, not even a header.
    TNQ_HAI_ERROR(ctx, ErrorType::Encode, "Recv unknow [TlvType = 0x%x]", pack.usTlvType);
    return TNQ_ERR_CANNOT_PACK;
}

Result TNQ_PackTnqHaiNoneAckTlv(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (HaiPacker* packer = PackersOf(pack.usTlvType).joins) return packer(entry, pack, out, ctx);
    TNQ_HAI_ERROR(ctx, ErrorType::Encode, "TNQ unknow [usTlvType = 0x%x]", pack.usTlvType);
    return TNQ_ERR_CANNOT_PACK;
}

// ---- The batch ----

// The only two stages that share a message: the sockets follow the binding SIDs at once.
void TNQ_PackTnqHaiMsgBBUpd_Ext(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (batch.stage == BatchStage::BindingSids) {
        TNQ_PackTnqHaiMsgBBUpdBindingSid(batch, out, ctx);
        // A stage that has not moved on still has binding SIDs left, and the next batch message
        // continues with them. The sockets may follow only after the last SID.
        if (batch.stage != BatchStage::Sockets) return;
        // PackStage noted the stage before the SIDs were packed, so the move to the sockets has to
        // be noted here.
        ctx.ha.batchStage = Raw(batch.stage);
    }
    if (batch.stage == BatchStage::Sockets) TNQ_PackTnqHaiMsgBBUpdSocket(batch, out, ctx);
}

// Packs what one message takes of the current stage. The stage packer moves batch.stage on after
// its last object, so when the last interface has been packed, this message ends with interfaces
// and the next call begins with DataLinks. The stage is noted in ctx before the packer can change
// it.
void PackStage(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    ctx.ha.batchStage = Raw(batch.stage);
    switch (batch.stage) {
        case BatchStage::Interfaces: return TNQ_PackTnqHaiMsgBBUpdIfcb(batch, out, ctx);
        case BatchStage::DataLinks: return TNQ_PackTnqHaiMsgBBUpdGmplsRes(batch, out, ctx);
        case BatchStage::Tunnels: return TNQ_PackTnqHaiMsgBBUpdTnl(batch, out, ctx);
        case BatchStage::Lsps: return TNQ_PackTnqHaiMsgBBUpdLsp(batch, out, ctx);
        case BatchStage::TunnelGroups: return TNQ_PackTnqHaiMsgBBUpdTnlGrp(batch, out, ctx);
        case BatchStage::BiSlspReqNodes: return TNQ_PackTnqHaiMsgBBUpdBiSlspReqNode(batch, out, ctx);
        case BatchStage::BiSlsps: return TNQ_PackTnqHaiMsgBBUpdBiSlsp(batch, out, ctx);
        case BatchStage::StaticCrLsps: return TNQ_PackTnqHaiMsgBBUpdStaticCrLsp(batch, out, ctx);
        case BatchStage::Rings: return TNQ_PackTnqHaiMsgBBUpdRingInfo(batch, out, ctx);
        case BatchStage::EgressOam: return TNQ_PackTnqHaiMsgBBUpdEgressOam(batch, out, ctx);
        case BatchStage::StickLabels: return TNQ_PackTnqHaiMsgBBUpdStickLabel(batch, out, ctx);
        case BatchStage::SrhIids: return TNQ_PackTnqHaiMsgBBUpdSrhIidInfo(batch, out, ctx);
        case BatchStage::AssociatedGroups: return TNQ_PackTnqHaiMsgBBUpdAssociTnlGrp(batch, out, ctx);
        case BatchStage::BindingSids:
        case BatchStage::Sockets: return TNQ_PackTnqHaiMsgBBUpd_Ext(batch, out, ctx);
        // Nothing is added, so the message stays a bare header and the caller sees that it has no
        // data.
        case BatchStage::Done: return;
    }
}

// Frames one batch message. The stage given to TNQ_PackMsgProc is the one the packer left behind,
// not the one it began with, and the message's length is filled in only as the function returns.
Result TNQ_PackTnqHaiMsgBBUpd(HaiBatchEntry& batch, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    // Without room for the header the stage packer is not called, so the batch keeps its place and
    // no object is passed over.
    if (!out.Overflowed()) PackStage(batch, out, ctx);
    // The header alone does not count as data; a message has data only when some TLV made it
    // longer than that.
    const bool hasData = out.Length() > sizeof(TNQHAI_MSG_HEADER_S);
    return TNQ_PackMsgProc(Raw(batch.stage), batch.onGoing, ctx.peers.partner, hasData, std::nullopt, ctx);
}

// ---- Control messages ----

template <WireLayout Value>
void EncodeControl(const Pack& pack, uint16_t tlvType, const Value& value, TlvWriter& out) {
    // The frame must be made before the TLV and must outlive it: its destructor writes the total
    // length, and a TLV added later would not be counted. Callers check for room after this
    // returns, when the length is final.
    const HaiMessage message(pack, out);
    out.AddTlv(tlvType, value);
}

void TNQ_EncodeBBStartMsg(uint32_t indexHalf, const Pack& pack, TlvWriter& out) {
    // One byte travels, so the value has to stay below 256: 0x102 would arrive as 2.
    EncodeControl(pack, TLV_TNQHAI_BB_START_INFO, tnqhai::PaddedByte{static_cast<uint8_t>(indexHalf)}, out);
}

void TNQ_EncodeBBEndMsg(uint32_t lastSeqNum, const Pack& pack, TlvWriter& out) {
    EncodeControl(pack, TLV_TNQHAI_BB_END_INFO, be32{lastSeqNum}, out);
}

// The room check for packers that have no wording of their own. It runs after everything is
// written, so the length it logs is that of the complete message.
Result CheckRoom(const TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return TNQ_HAI_CHECK_ROOM(ctx, out, "The buffer is not enough to pack, [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Packs a message that is nothing but its header. That is enough where the type, the answer flag
// and the number say it all: the answers to the start and the end of a batch, and MSG_TNQHAI_NULL.
Result TNQ_PackTnqHaiHeaderMsg(const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    if (!out.Overflowed()) return TNQ_OK;
    TNQ_HAI_ERROR(ctx, ErrorType::Decode,
                  "The buffer is not enough to pack [msg = %d ][usMsgLen = 0x%zx], [usBufferLen = 0x%zx]",
                  pack.usMsgType, out.Length(), out.Capacity());
    return TNQ_ERR_NO_ROOM;
}

// The request has no TLV; only its answer carries one, with the result.
Result TNQ_PackTnqHaiMsgVerifyRequest(const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const HaiMessage message(pack, out);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack verify request msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

Result TNQ_PackTnqHaiVerifyRequestAck(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const tnqhai::VerifyAnswer value{.result = entry.As<HaiVerifyAnswerEntry>().result};
    EncodeControl(pack, TLV_TNQHAI_VERIFY_ACK_INFO, value, out);
    return CheckRoom(out, ctx);
}

Result TNQ_PackTnqHaiMsgBBStart(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeBBStartMsg(entry.As<HaiControlEntry>().value, pack, out);
    return TNQ_HAI_CHECK_ROOM(ctx, out,
                              "The buffer is not enough to pack bb start msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// A standby that has had every batch message stands at the same number.
Result TNQ_PackTnqHaiMsgBBEnd(Channel channel, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    uint32_t seqNum = 0;
    // The number is read from the channel while the message is packed, not carried in an entry.
    // This is why the function takes the channel and no entry.
    QWIXT_GetCurrSN(channel, TNQHAI_SEQ_BATCH_SENT, seqNum);
    TNQ_EncodeBBEndMsg(seqNum, pack, out);
    return TNQ_HAI_CHECK_ROOM(ctx, out,
                              "The buffer is not enough to pack bb end msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Serves the notice and its answer alike. Both carry the task's type and interface, so the master
// can check an answer against the task it reported; only the answer flag in the header tells the
// two apart.
Result TNQ_PackTnqHaiMsgBatchTaskEnd(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const BatchTask& task = entry.As<HaiBatchTaskEntry>().task;
    TNQ_INFO(ctx, "Pack TnqHai Batch Task End/ACK msg:[ucIsAckMsg=%u], [uiIfIndex=%u],[uiTransNum=%u]", pack.ucRspFlag,
             task.ifIndex, pack.uiMsgSn);
    EncodeControl(pack, TLV_TNQHAI_BATCH_TASK_INFO, tnqhai::BatchTaskInfo{Raw(task.type), task.ifIndex}, out);
    return TNQ_HAI_CHECK_ROOM(
        ctx, out, "The buffer is not enough to pack BatchTask end msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]");
}

// Also used in both directions: the standby's report and the master's answer have the same layout,
// a stream and a sequence number.
Result TNQ_PackTnqHaiNotifyEventMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& event = entry.As<HaiNotifyEntry>();
    EncodeControl(pack, TLV_TNQHAI_NOTIFY_EVENT, tnqhai::NotifyEvent{event.stream, event.seqNum}, out);
    return CheckRoom(out, ctx);
}

// ---- By message type ----

Result TNQ_PackTnqHaiAckMsg(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Lists the message types that have an answer. Real-time and batch updates are not among them,
    // so an answer flag on one of those ends in the default case with TNQ_ERR_CANNOT_PACK.
    switch (pack.usMsgType) {
        case MSG_TNQHAI_REAL_UPDATE_SYNC: return TNQ_PackTnqHaiMsgRBUpdSyncAck(entry, pack, out, ctx);
        case MSG_TNQHAI_BATCH_UPDATE_START:
        case MSG_TNQHAI_BATCH_UPDATE_END: return TNQ_PackTnqHaiHeaderMsg(pack, out, ctx);
        case MSG_TNQHAI_NOTIFY_EVENT: return TNQ_PackTnqHaiNotifyEventMsg(entry, pack, out, ctx);
        case MSG_TNQHAI_VERIFICATION_REQUEST: return TNQ_PackTnqHaiVerifyRequestAck(entry, pack, out, ctx);
        case MSG_TNQHAI_BATCH_PROC_END: return TNQ_PackTnqHaiMsgBatchTaskEnd(entry, pack, out, ctx);
        default:
            TNQ_HAI_ERROR(ctx, ErrorType::Decode, "TNQ unknow msgtype[usMsgType = 0x%x]", pack.usMsgType);
            return TNQ_ERR_CANNOT_PACK;
    }
}

// The entry is not const here because a batch message moves its entry's stage on while it is
// packed. The other packers get it as const.
Result TNQ_PackTnqHaiNoneAckMsg(Channel channel, HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usMsgType) {
        case MSG_TNQHAI_REAL_UPDATE: return TNQ_PackTnqHaiMsgRBUpd(entry, pack, out, ctx);
        case MSG_TNQHAI_BATCH_UPDATE: return TNQ_PackTnqHaiMsgBBUpd(entry.As<HaiBatchEntry>(), pack, out, ctx);
        case MSG_TNQHAI_REAL_UPDATE_SYNC: return TNQ_PackTnqHaiMsgRBUpdSync(entry, pack, out, ctx);
        case MSG_TNQHAI_BATCH_UPDATE_START: return TNQ_PackTnqHaiMsgBBStart(entry, pack, out, ctx);
        case MSG_TNQHAI_BATCH_UPDATE_END: return TNQ_PackTnqHaiMsgBBEnd(channel, pack, out, ctx);
        case MSG_TNQHAI_NULL: return TNQ_PackTnqHaiHeaderMsg(pack, out, ctx);
        case MSG_TNQHAI_NOTIFY_EVENT: return TNQ_PackTnqHaiNotifyEventMsg(entry, pack, out, ctx);
        case MSG_TNQHAI_VERIFICATION_REQUEST: return TNQ_PackTnqHaiMsgVerifyRequest(pack, out, ctx);
        // No bytes are written for this type, not even a header, and the result is still TNQ_OK.
        case MSG_TNQHAI_BATCH_PROC_START: return TNQ_OK;
        case MSG_TNQHAI_BATCH_PROC_END: return TNQ_PackTnqHaiMsgBatchTaskEnd(entry, pack, out, ctx);
        default:
            TNQ_HAI_ERROR(ctx, ErrorType::Encode, "TNQ unknow msg type, [usMsgType = 0x%x]", pack.usMsgType);
            return TNQ_ERR_CANNOT_PACK;
    }
}

const char* Outcome(Result result) { return result == TNQ_OK ? "success" : "failed"; }
// After a shortfall the writer's length is the length that was needed, not what was packed, so a
// failure is logged as 0.
size_t PackedLength(Result result, const TlvWriter& out) { return result == TNQ_OK ? out.Length() : 0; }

}  // namespace

Result TNQ_MmgrTnqHaiPackMsg(Channel channel, uint32_t oper, HaiEntry& entry, uint32_t number, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    // The operation word holds the message type, the TLV type and the answer flag. PackParameters
    // takes them apart, and the number given here ends up in the message's header.
    const Pack pack = PackParameters(oper, number, out);
    const Result result = pack.ucRspFlag ? TNQ_PackTnqHaiAckMsg(entry, pack, out, ctx)
                                         : TNQ_PackTnqHaiNoneAckMsg(channel, entry, pack, out, ctx);
    TNQ_INFO(ctx,
             "TNQ pack tnqhai msg %s, [uiRet = %d], [MsgType = %u, TlvType = %u, *pusEncBufLen = 0x%zx, uiMsgSn=%u].",
             Outcome(result), result, pack.usMsgType, pack.usTlvType, PackedLength(result, out), number);
    return result;
}

// An answer adds nothing, and so goes in a message of its own, under its own request's number.
Result TNQ_MmgrTnqHaiPackTlv(Channel, uint32_t oper, HaiEntry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The entry that opened the message has already put the number in its header, so 0 is passed
    // here.
    const Pack pack = PackParameters(oper, 0, out);
    const Result result = pack.ucRspFlag ? TNQ_OK : TNQ_PackTnqHaiNoneAckTlv(entry, pack, out, ctx);
    TNQ_INFO(ctx, "TNQ pack tnqhai tlv %s, [uiRet = %d], [*pusEncBufLen = 0x%zx].", Outcome(result), result,
             PackedLength(result, out));
    return result;
}
