// What TNQ sends to the ARP agents: the register and the begin and end of a full push, the push data in
// batches of up to 500 next hops, and the single next hops that change in between. The push data is one
// entry, a cursor that is packed again until the next-hop tree has been passed over; a cursor is a key, so
// next hops may come and go between batches. Here too is the echo of an agent's own message.
#include "channels/arp_codec.h"
#include "frame/peers.h"
#include "ha/server_smoothing.h"
#include "store/interface.h"

namespace {

constexpr uint32_t kNextHopsPerBatch = 500;
constexpr uint32_t kEchoPriority = 6;
constexpr Result kNotSent = 1;
constexpr Result kNoEcho = 4404;
constexpr size_t kRealPushSize = sizeof(ARPI_MSG_HEADER_S) + sizeof(ARPI_NHP_TLV_S);

void ReportNoEntry(const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_ARPI_ERROR(ctx, ErrorType::AllocEntry, 0xFFFF, "%s", text);
}

// ---- Packers ----

Result TNQ_PackArpiHeaderMsg(const TNQ_PACK_MSG_PARA_S& pack, Channel channel, const ArpiEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    if (out.Room() < sizeof(ARPI_MSG_HEADER_S)) {
        TNQ_ARPI_ERROR(ctx, ErrorType::Encode, pack.usMsgType,
                       "The buffer is not enough to pack arpi header msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       static_cast<unsigned>(sizeof(ARPI_MSG_HEADER_S)), pack.usBufferLen);
        return TNQ_ERR_NO_ROOM;
    }
    auto& header = out.Add<ARPI_MSG_HEADER_S>();
    header.usMsgLen = sizeof(ARPI_MSG_HEADER_S);
    header.ucMsgType = static_cast<uint8_t>(pack.usMsgType);
    header.uiMsgSn = pack.uiMsgSn;
    // The batch numbers frame the push data, whose own space they name.
    const uint32_t entryType =
        entry.kind == ArpiEntryKind::Control ? static_cast<const ArpiControlEntry&>(entry).msgType : 0;
    uint32_t batch = 0;
    if (entryType == MSG_ARPPI_PUSH_DATA_BEGIN || entryType == MSG_ARPPI_PUSH_DATA_END) {
        QWIXT_GetCurrSN(channel, ARPI_SPACE_DATA, batch);
        if (entryType == MSG_ARPPI_PUSH_DATA_END) ++batch;
    }
    header.uiBatchSn = batch;
    return TNQ_OK;
}

// Whether the agent is the one that serves the next hop's interface, which has a block.
bool Serves(const TNQ_ARP_COMP_NODE_S& arp, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    uint32_t groupId = 0;
    return TNQ_GetArpCompByNhp({ifIndex, 0}, groupId, ctx) == &arp;
}

// Writes next hops from the cursor on; gives whether the tree has been passed over. An agent is pushed only
// what it serves, as it is told of single changes: else a delete would miss the agent that holds the add.
// The next hops of an interface lie together in key order, so the agent's own are found interface by
// interface, and those of another agent are stepped over at once. A message is bounded by what it writes
// and by the interfaces it steps over, for with several agents most next hops are another's.
bool TNQ_PackArpiSmoothNhpMsg(const TNQ_ARP_COMP_NODE_S& arp, ArpiSmoothEntry& pass, uint32_t& written, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    uint32_t passedOver = 0;
    for (;;) {
        const TNQ_LSP_NHP_NODE_S* first = ctx.lsps.nextHops.FindOrNext(pass.cursor);
        if (!first) return true;
        const uint32_t ifIndex = first->key.OutIfIndex;
        pass.cursor = first->key;
        if (!Serves(arp, ifIndex, ctx)) {
            if (passedOver++ == kNextHopsPerBatch) return false;
            if (ifIndex == UINT32_MAX) return true;
            pass.cursor = {ifIndex + 1, 0};
            continue;
        }
        for (const TNQ_LSP_NHP_NODE_S& node : ctx.lsps.nextHops.From(pass.cursor)) {
            pass.cursor = node.key;
            if (node.key.OutIfIndex != ifIndex) break;
            if (written == kNextHopsPerBatch || out.Room() < sizeof(ARPI_NHP_TLV_S)) return false;
            TNQ_EncodeNhpTlv(out, TLV_ARPPI_ADD_NHP, node.key, ctx);
            ++written;
        }
        if (pass.cursor.OutIfIndex == ifIndex) {
            // The interface's last next hop was written, and nothing follows it.
            if (ifIndex == UINT32_MAX) return true;
            pass.cursor = {ifIndex + 1, 0};
        }
    }
}

Result TNQ_PackArpiMsgSmthData(const TNQ_PACK_MSG_PARA_S& pack, ArpiSmoothEntry& pass, TlvWriter& out,
                               TNQ_LOCAL_S& ctx) {
    TNQ_ARP_COMP_NODE_S* arp = ctx.peers.arp.Find(pass.pid);
    if (!arp) return TNQ_ERR_CANNOT_PACK;
    uint32_t written = 0;
    if (out.Room() >= sizeof(ARPI_MSG_HEADER_S)) {
        auto& header = out.Add<ARPI_MSG_HEADER_S>();
        if (TNQ_PackArpiSmoothNhpMsg(*arp, pass, written, out, ctx)) {
            TNQ_INFO(ctx, "Finish smooth nhp data!");
            pass.stage = ARP_STAGE_DONE;
            pass.cursor = {};
        }
        header.usMsgLen = static_cast<uint16_t>(out.Length());
        header.ucMsgType = MSG_ARPPI_PUSH_DATA;
        header.uiMsgSn = ARPI_PUSH_DATA_SN;
        header.uiBatchSn = pack.uiMsgSn + 1;
    }
    // TNQ_PackArpMsgProc: the end follows the last batch, or stands alone after an empty tree.
    const Result result = TNQ_PackMsgProc(pass.stage, pass.ongoing, *arp, written > 0, std::nullopt, ctx);
    if (result != TNQ_OK) out.Rewind(0);
    return result;
}

Result TNQ_EncArpiMsgProcNhp(const TNQ_PACK_MSG_PARA_S& pack, const ArpiNextHopEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    if (out.Room() < kRealPushSize) {
        TNQ_ERROR(ctx, "The buffer is not enough");
        return TNQ_ERR_NO_ROOM;
    }
    auto& header = out.Add<ARPI_MSG_HEADER_S>();
    header.usMsgLen = kRealPushSize;
    header.ucMsgType = MSG_ARPPI_REAL_PUSH_DATA;
    header.uiMsgSn = pack.uiMsgSn;
    TNQ_EncodeNhpTlv(out, entry.tlvType, {entry.outIfIndex, entry.nextHop}, ctx);
    return TNQ_OK;
}

}  // namespace

void TNQ_EncodeNhpTlv(TlvWriter& out, uint16_t tlvType, const TNQ_NHP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_EncodeNhpTlv, the OutIfIndex %u, NextHop 0x%x TLVType %u.", key.OutIfIndex, key.NextHopAddr,
             tlvType);
    if (tlvType != TLV_ARPPI_ADD_NHP && tlvType != TLV_ARPPI_DEL_NHP) return;
    auto& value = out.AddTlv<ARPI_NHP_S>(tlvType);
    value.uiVrId = ctx.self.VrIndex;
    value.uiOutIfIndex = key.OutIfIndex;
    value.uiIP4Addr = key.NextHopAddr;
}

Result TNQ_MmgrArpiPackMsg(Channel channel, uint32_t oper, ArpiEntry& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx) {
    const TNQ_PACK_MSG_PARA_S pack = PackParameters(oper, number, out);
    TNQ_INFO(ctx, "TNQ pack msg to arp. [msg_type = 0x%x]", pack.usMsgType);
    Result result = TNQ_ERR_CANNOT_PACK;
    switch (pack.usMsgType) {
        case MSG_ARPPI_REGISTER:
        case MSG_ARPPI_PUSH_DATA_BEGIN:
        case MSG_ARPPI_PUSH_DATA_END: result = TNQ_PackArpiHeaderMsg(pack, channel, entry, out, ctx); break;
        case MSG_ARPPI_UNNAMED: result = TNQ_OK; break;
        case MSG_ARPPI_PUSH_DATA:
            if (entry.kind == ArpiEntryKind::SmoothData) {
                result = TNQ_PackArpiMsgSmthData(pack, static_cast<ArpiSmoothEntry&>(entry), out, ctx);
            }
            break;
        case MSG_ARPPI_REAL_PUSH_DATA:
            if (entry.kind == ArpiEntryKind::NextHop) {
                result = TNQ_EncArpiMsgProcNhp(pack, static_cast<ArpiNextHopEntry&>(entry), out, ctx);
            }
            break;
        default:
            TNQ_ARPI_ERROR(ctx, ErrorType::Encode, pack.usMsgType, "Unknow [msg_type = 0x%x]", pack.usMsgType);
            break;
    }
    if (result != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ pack arpi msg failed, [uiRet = %d], [pusEncBufLen = 0x%x]", result,
                  static_cast<unsigned>(out.Length()));
    }
    return result;
}

// One more next hop in a real-push message. The channel sets the message's length.
Result TNQ_MmgrArpiPackTlv(Channel, uint32_t oper, ArpiEntry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (OperMsgType(oper) != MSG_ARPPI_REAL_PUSH_DATA || entry.kind != ArpiEntryKind::NextHop) {
        TNQ_ERROR(ctx, "no tlv to pack for msg, Oper: %u", oper);
        return TNQ_ERR_CANNOT_PACK;
    }
    if (out.Room() < sizeof(ARPI_NHP_TLV_S)) {
        TNQ_ERROR(ctx, "The buffer is not enough");
        return TNQ_ERR_NO_ROOM;
    }
    const auto& nextHop = static_cast<const ArpiNextHopEntry&>(entry);
    TNQ_EncodeNhpTlv(out, nextHop.tlvType, {nextHop.outIfIndex, nextHop.nextHop}, ctx);
    return TNQ_OK;
}

Result TNQ_SendRegisterArpMsg(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsAvailable(arp)) {
        TNQ_INFO(ctx, "Can not send register msg, ARP state is unavailable(0x%x).", Raw(arp.partnerState));
        return kNotSent;
    }
    auto* entry = TNQ_AllocSendEntry<ArpiControlEntry>(arp.channel, ctx);
    if (!entry) {
        ReportNoEntry("Alloc send entry fail for arp msg.", ctx);
        return kNotSent;
    }
    entry->kind = ArpiEntryKind::Control;
    QWIXT_Send(arp.channel, ARPI_OPER_REGISTER, entry, QWIXT_URGENT);
    TNQ_INFO(ctx, "TNQ send register ARP msg to MMGR.");
    return TNQ_OK;
}

Result TNQ_SendArpSmoothMsg(uint32_t oper, TNQ_COMP_INFO_S& arp, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<ArpiControlEntry>(arp.channel, ctx);
    if (!entry) {
        ReportNoEntry("Alloc send entry fail for arp msg.", ctx);
        return kNotSent;
    }
    entry->kind = ArpiEntryKind::Control;
    entry->msgType = OperMsgType(oper);
    QWIXT_Send(arp.channel, oper, entry, QWIXT_URGENT);
    if (oper == ARPI_OPER_PUSH_BEGIN) TNQ_INFO(ctx, "TNQ send MSG_ARPPI_PUSH_DATA_BEGIN ARP msg to MMGR.");
    return TNQ_OK;
}

Result TNQ_ReliableSendArpProcNhp(const TNQ_ARP_NHP_S& nextHop, uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send nhp msg to arp, uiOutIfIndex %u uiIP4Addr 0x%x, Oper: %u.", nextHop.uiOutIfIndex,
             nextHop.uiIP4Addr, tlvType);
    uint32_t groupId = 0;
    TNQ_ARP_COMP_NODE_S* arp = TNQ_GetArpCompByNhp(nextHop, groupId, ctx);
    if (!arp) {
        TNQ_INFO(ctx, "Can not find the ARP process %u.", groupId);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "Find the ARP process %u.", groupId);
    auto* entry = TNQ_AllocSendEntry<ArpiNextHopEntry>(arp->channel, ctx);
    if (!entry) {
        ReportNoEntry("Alloc use data failed for arp msg.", ctx);
        return TNQ_ERR;
    }
    *entry = {{ArpiEntryKind::NextHop, 0},
              MSG_ARPPI_REAL_PUSH_DATA,
              nextHop.uiOutIfIndex,
              nextHop.uiIP4Addr,
              arp->pid,
              tlvType};
    if (Result result = QWIXT_Send(arp->channel, ARPI_OPER_REAL_PUSH, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_ARPI_ERROR(ctx, ErrorType::Send, MSG_ARPPI_REAL_PUSH_DATA, "Qwixt send failed for arp msg, [uiRet = %d]",
                       result);
    }
    return TNQ_OK;
}

// Elements are read from offset 8, so the header's zeros read as three empty ones; the last next hop wins.
void TNQ_DecodeArpRealPushDataAck(Bytes message, uint32_t& outIfIndex, Ipv4Addr& nextHop, TNQ_LOCAL_S& ctx) {
    constexpr size_t kFirstElement = 8;
    constexpr size_t kOutIfOffset = 16;
    constexpr size_t kNextHopOffset = 20;
    const uint16_t length = Load<ARPI_MSG_HEADER_S>(message).usMsgLen;
    const Bytes bytes = message.first(std::min<size_t>(length, message.size()));
    outIfIndex = nextHop = 0;
    size_t at = kFirstElement;
    while (at < length && Holds<TlvHeader>(bytes, at)) {
        const auto element = Load<TlvHeader>(bytes, at);
        const size_t valueLength = element.usTlvLen;
        const size_t end = at + sizeof(TlvHeader) + valueLength;
        if (end > bytes.size()) break;
        if (element.usTlvType == TLV_ARPPI_ADD_NHP || element.usTlvType == TLV_ARPPI_DEL_NHP) {
            // A short value is read as the first value-length bytes of the element, zero-padded.
            const Bytes read = Slice(bytes, at, valueLength < sizeof(ARPI_NHP_S) ? valueLength : end - at);
            outIfIndex = Load<be32>(read, kOutIfOffset);
            nextHop = Load<be32>(read, kNextHopOffset);
        }
        at = end;
    }
    if (at != length) TNQ_ARPI_ERROR(ctx, ErrorType::Decode, MSG_ARPPI_REAL_PUSH_DATA, "Check message length error! ");
}

Result TNQ_ReplyAckMsgToArp(Bytes message, uint32_t pid, TNQ_LOCAL_S& ctx) {
    const uint16_t length = Load<ARPI_MSG_HEADER_S>(message).usMsgLen;
    YaxMessage echo = ZOK_MsgAlloc_F(length);
    if (!echo) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Fails to allocate memory for arp ack message!! ErrCode:0x%x", 1);
        return kNoEcho;
    }
    std::ranges::copy(message.first(length), echo.Data().begin());
    echo.Data()[offsetof(ARPI_MSG_HEADER_S, ucFlags)] |= TNQ_MSG_FLAG_ANSWER;
    const ZOK_RESULT sent = ZOK_SEND_MSG(pid, kEchoPriority, Raw(Interface::Arpi), echo, length);
    if (sent != ZOK_OK) {
        TNQ_ERROR(ctx, "Fails to send arp ack message ErrCode:0x%x", static_cast<unsigned>(sent));
        return static_cast<Result>(sent);
    }
    return TNQ_OK;
}
