// Receives the ARP agents' messages. Their acknowledgements move an agent through the full push: the
// register's starts it, the begin's releases the push data, the end's finishes it; single next hops are
// acknowledged one by one. An agent that lost push data says so, and the push ends until it registers again.
//
// An acknowledgement that cannot be matched with what it acknowledges is refused, so that the message stays
// outstanding and is answered again when resent.
#include "channels/arp_codec.h"
#include "ha/active_smoothing.h"
#include "ha/client_smoothing.h"
#include "liveness/bfd.h"

namespace {

Result TNQ_VerifyArpiControlAckMsg(Channel channel, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_AllocSendEntry<ArpiControlEntry>(channel, ctx);
    if (!probe) {
        TNQ_ARPI_ERROR(ctx, ErrorType::AllocEntry, OperMsgType(oper), "Alloc send entry failed");
        return TNQ_ERR;
    }
    probe->kind = ArpiEntryKind::Control;
    if (QWIXT_VerifyMsg(channel, oper, probe) != QWIXT_OK) {
        TNQ_INFO(ctx, "This arpi ack msg check is %s, [uiOper = %d]", "error", oper);
        TNQ_ARPI_ERROR(ctx, ErrorType::Verify, OperMsgType(oper), "This arpi ack msg check is error, [uiOper = %d]",
                       oper);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "This arpi ack msg check is %s, [uiOper = %d]", "ok", oper);
    return TNQ_OK;
}

void ChangeState(TNQ_ARP_COMP_NODE_S& arp, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx) {
    const SmoothReason reason = arp.ucProcState;
    TNQ_LogActiveSmoothChange(arp, arp.ucSmoothState, state, reason, TNQ_P2pReasonText(reason), ctx);
    TNQ_SetSmoothState(arp, state);
}

Result TNQ_ProcessArpRegisterAck(const ARPI_MSG_HEADER_S& header, TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    if ((header.ucFlags & TNQ_MSG_FLAG_ANSWER) == 0) {
        TNQ_INFO(ctx, "Proc arp register msg failed, because of no ack flag.");
        return 1;
    }
    if (!TNQ_EXPECT(arp.channel)) return TNQ_OK;
    if (TNQ_VerifyArpiControlAckMsg(arp.channel, ARPI_OPER_REGISTER, ctx) != TNQ_OK) return TNQ_ERR;
    arp.commState = CommState::TNQ_COMP_STATE_NORMAL;
    TNQ_INFO(ctx, "Proc arp register ack msg succ(status:0x%x).", Raw(arp.commState));
    // Every registration starts a full push afresh.
    const Result result = TNQ_SendArpSmoothMsg(ARPI_OPER_PUSH_BEGIN, arp, ctx);
    if (result == TNQ_OK) TNQ_SetSmoothState(arp, ACTIVE_SMOOTH_STATE_START);
    return result;
}

Result TNQ_ProcArpSmoothBeginAck(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    if (arp.ucSmoothState != ACTIVE_SMOOTH_STATE_START) {
        ++ctx.peers.arpi.untimelyBeginAnswers;
        TNQ_ARPI_ERROR(ctx, ErrorType::WrongHaState, MSG_ARPPI_PUSH_DATA_BEGIN,
                       "Smth state(%d) is err while proc arp Smth begin ack.", arp.ucSmoothState);
        return TNQ_ERR;
    }
    if (!TNQ_EXPECT(arp.channel)) return TNQ_OK;
    if (TNQ_VerifyArpiControlAckMsg(arp.channel, ARPI_OPER_PUSH_BEGIN, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "ARP smooth status change to %d", ACTIVE_SMOOTH_STATE_DOING);
    ChangeState(arp, ACTIVE_SMOOTH_STATE_DOING, ctx);
    TNQ_SetVeriBeginTime(arp, ctx);
    TNQ_SmoothDataWithArp(arp, ctx);
    return TNQ_OK;
}

Result TNQ_ProcArpSmoothEndAck(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    if (arp.ucSmoothState != ACTIVE_SMOOTH_STATE_END) {
        ++ctx.peers.arpi.untimelyEndAnswers;
        TNQ_ARPI_ERROR(ctx, ErrorType::WrongHaState, MSG_ARPPI_PUSH_DATA_END,
                       "smooth state is err while processing arp smooth end ack.");
        return TNQ_ERR;
    }
    if (!TNQ_EXPECT(arp.channel)) return TNQ_OK;
    if (TNQ_VerifyArpiControlAckMsg(arp.channel, ARPI_OPER_PUSH_END, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_SetVeriEndTime(arp, ctx);
    ChangeState(arp, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    arp.ucProcState = SmoothReason::None;
    TNQ_INFO(ctx, "ARP smooth status change to %d", ACTIVE_SMOOTH_STATE_FINISHED);
    return TNQ_OK;
}

Result TNQ_RecvArpRealPushDataAck(TNQ_ARP_COMP_NODE_S& arp, uint32_t outIfIndex, Ipv4Addr nextHop, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(arp.channel)) return TNQ_OK;
    auto* probe = TNQ_AllocSendEntry<ArpiNextHopEntry>(arp.channel, ctx);
    if (!probe) {
        TNQ_ARPI_ERROR(ctx, ErrorType::AllocEntry, MSG_ARPPI_REAL_PUSH_DATA, "Alloc send entry failed");
        return TNQ_ERR;
    }
    probe->kind = ArpiEntryKind::NextHop;
    probe->outIfIndex = outIfIndex;
    probe->nextHop = nextHop;
    if (QWIXT_VerifyMsg(arp.channel, ARPI_OPER_REAL_PUSH, probe) != QWIXT_OK) {
        TNQ_INFO(ctx, "This arpi ack msg check is %s, [uiOper = %d]", "error", ARPI_OPER_REAL_PUSH);
        TNQ_ARPI_ERROR(ctx, ErrorType::Verify, MSG_ARPPI_REAL_PUSH_DATA,
                       "This arpi ack msg check is error, [uiOper = %d]", ARPI_OPER_REAL_PUSH);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "This arpi ack msg check is %s, [uiOper = %d]", "ok", ARPI_OPER_REAL_PUSH);
    return TNQ_OK;
}

Result TNQ_ProcArpNotifySnErrMsg(Bytes message, TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    if (Load<ARPI_MSG_HEADER_S>(message).usMsgLen < sizeof(ARPI_MSG_HEADER_S)) {
        TNQ_ERROR(ctx, "Receive a sn err message with invalid length from ARP.");
        return TNQ_ERR_FAILED;
    }
    TNQ_ClearArpSmthMsgAndTimer(arp, ctx);
    TNQ_ReplyAckMsgToArp(message, arp.pid, ctx);
    ChangeState(arp, ACTIVE_SMOOTH_STATE_FINISHED, ctx);
    arp.ucProcState = SmoothReason::None;
    return TNQ_OK;
}

Result Dispatch(Bytes message, TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    const auto header = Load<ARPI_MSG_HEADER_S>(message);
    switch (header.ucMsgType) {
        case MSG_ARPPI_REGISTER:
            TNQ_INFO(ctx, "Receive MSG_ARPPI_REGISTER ACK message!");
            return TNQ_ProcessArpRegisterAck(header, arp, ctx);
        case MSG_ARPPI_UNNAMED:
        case MSG_ARPPI_PUSH_DATA: return TNQ_OK;
        case MSG_ARPPI_PUSH_DATA_BEGIN:
            TNQ_INFO(ctx, "Receive MSG_ARPPI_PUSH_DATA_BEGIN ack message!");
            return TNQ_ProcArpSmoothBeginAck(arp, ctx);
        case MSG_ARPPI_PUSH_DATA_END:
            TNQ_INFO(ctx, "Receive MSG_ARPPI_PUSH_DATA_END ack message!");
            return TNQ_ProcArpSmoothEndAck(arp, ctx);
        case MSG_ARPPI_REAL_PUSH_DATA: {
            TNQ_INFO(ctx, "Receive MSG_ARPPI_REAL_PUSH_DATA ack message!");
            uint32_t outIfIndex = 0;
            Ipv4Addr nextHop = 0;
            TNQ_DecodeArpRealPushDataAck(message, outIfIndex, nextHop, ctx);
            return TNQ_RecvArpRealPushDataAck(arp, outIfIndex, nextHop, ctx);
        }
        case MSG_ARPPI_PUSH_DATA_ERROR:
            TNQ_INFO(ctx, "TNQ receive MSG_ARPPI_PUSH_DATA_ERROR message!");
            return TNQ_ProcArpNotifySnErrMsg(message, arp, ctx);
        default: TNQ_ERROR(ctx, "Receive unknown ARP message. (Type=%d)", header.ucMsgType); return TNQ_ERR_MSG_LENGTH;
    }
}

Result Receive(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ_ARP_MSG_CHECK_BYTEORDER_EQUAL_NET is %u.", 1u);
    const uint32_t sender = YAX_MsgSendCidGet(received);
    TNQ_ARP_COMP_NODE_S* arp = ctx.peers.arp.Find(sender);
    if (!arp) {
        TNQ_ERROR(ctx, "Get arp comp node fail for pid 0x%x.", sender);
        return 1;
    }
    ++arp->receivedMsgs;
    const auto header = Load<ARPI_MSG_HEADER_S>(received.data);
    if (!TNQ_IsAvailable(*arp)) {
        ++ctx.peers.arpi.whileUnavailable;
        TNQ_ARPI_ERROR(ctx, ErrorType::PeerUnavailable, header.ucMsgType,
                       "Receiving message from ARP while target component status unavailable, message dropped.");
        return 1;
    }
    TNQ_INFO(ctx, "TNQ receive message from ARP:[MsgType=%u, MsgLen=%u,arp pid: 0x%x]", header.ucMsgType,
             Raw(header.usMsgLen), sender);
    // What the echo copies and the walks read must have arrived.
    Result result = TNQ_ERR_MSG_LENGTH;
    if (received.data.size() >= sizeof(ARPI_MSG_HEADER_S) && received.data.size() >= header.usMsgLen) {
        result = Dispatch(received.data, *arp, ctx);
    } else {
        TNQ_ARPI_ERROR(ctx, ErrorType::Decode, header.ucMsgType, "Check message length error! ");
    }
    TNQ_CountMsgResult(*arp, result);
    return result;
}

}  // namespace

Result TNQ_ProcARPIMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const Result result = Receive(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Process ARP message failed! return code = %d", result);
    return result;
}
