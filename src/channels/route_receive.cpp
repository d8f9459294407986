// Receives the route managers' messages: the answer to the apply for service, and the answers and updates
// of route subscriptions. RM4 and RM6 share interface 768; the sender's id tells them apart. Answers are
// matched with the outstanding request before their route is applied; updates are applied at once and
// answered once. A manager that refuses service is asked again 3 s later, for as long as it refuses.
#include "channels/route_codec.h"
#include "channels/route_entry.h"
#include "frame/event_log.h"
#include "frame/peer_timers.h"
#include "tnq/log.h"

namespace {

constexpr uint32_t kRm4Sender = 0x71;
constexpr uint32_t kRm6Sender = 0x23;
constexpr uint8_t kHostMask = 32;
constexpr uint8_t kSidMask = 128;

// Takes bits 16 to 23 of the id and drops the rest: 0x00710005 shifted right by 16 is 0x71, which
// is RM4, and 0x80230001 gives 0x8023, masked to 0x23, which is RM6.
constexpr uint32_t SenderKind(uint32_t sender) { return (sender >> 16) & 0xFF; }

struct Received {
    RMI_MSG_HEADER_S header;
    Bytes bytes;  // as far as both its length field and what arrived reach
};

// The length field may claim more than arrived, or less, and the smaller figure wins: 56 claimed
// with 40 received gives 40, and 48 claimed with 64 received gives 48. The header is a copy, but
// the bytes are a view into the message and must not outlive it. Nothing is rejected here, so a
// caller has to compare the size of the bytes with the header's before it relies on them.
Received Read(const YAX_MSG_S& message) {
    const auto header = Load<RMI_MSG_HEADER_S>(message.data);
    return {header, message.data.first(std::min<size_t>(header.usMsgLen, message.data.size()))};
}

// ---- The route TLVs of the first level ----

void TNQ_DispatchRm4SubscribeTlv(const Tlv& tlv, uint8_t type, uint32_t number, TNQ_LOCAL_S& ctx) {
    TNQ_RM4_ROUTE_INFO_S route{};
    // Shaped like the entry that was queued for the request, so that the verification can compare
    // the two. It takes the full host mask, as the requests go out with it, and not the mask
    // decoded into the route.
    TNQ_RM4_USER_DATA_S probe{};
    probe.kind = RmiEntryKind::Route;
    if (tlv.type == TLV_RMI_SUBSCRIBE_ROUTE) {
        TNQ_DecRm4SubscribeRouteTlv(route, tlv, ctx);
        probe.request = {.destination = route.destination, .maskLength = kHostMask};
        // Whatever is not a subscribe is verified as an unsubscribe, an update included; such a
        // message reaches the error line below only if that verification succeeds.
        const uint32_t oper = type == MSG_RMI_SUBSCRIBE ? TNQ_RMI_OPER_SUBSCRIBE : TNQ_RMI_OPER_UNSUBSCRIBE;
        if (TNQ_VerifyRm4MsgTransactionNum(&probe, sizeof(probe), number, oper, ctx) != TNQ_OK) return;
        // The route is applied only after its number has been matched, so an answer to a request
        // that is no longer outstanding changes nothing. A matched unsubscribe needs no further
        // step: the verification was all there was to do.
        if (type == MSG_RMI_SUBSCRIBE) return TNQ_ProcRouteFromRm4(route, ctx);
        if (type != MSG_RMI_UNSUBSCRIBE) {
            TNQ_ERROR(ctx, "Receive error msg from rm (TLV_RMI_SUBSCRIBE_ROUTE with msgtype:%d).", type);
        }
        return;
    }
    if (tlv.type != TLV_RMI_SUBSCRIBE_RESULT) return;
    TNQ_DecRm4SubsResultTlv(route, tlv, ctx);
    // The number is kept in the request because the answer to an update, sent at the end of this
    // function, has to repeat it.
    probe.request = {.destination = route.destination, .maskLength = kHostMask, .transNum = number};
    if (type == MSG_RMI_SUBSCRIBE) {
        if (TNQ_VerifyRm4MsgTransactionNum(&probe, sizeof(probe), number, TNQ_RMI_OPER_SUBSCRIBE, ctx) == TNQ_OK) {
            TNQ_ProcRouteFromRm4(route, ctx);
        }
        return;
    }
    // Updates come unasked, so there is no outstanding request to match and the route is applied
    // without verification. The answer follows after that, and for an update alone.
    TNQ_ProcRouteFromRm4(route, ctx);
    if (type == MSG_RMI_UPDATE) TNQ_SendSubscribeRouteMsgToRm4(probe.request, TNQ_RMI_OPER_UPDATE_ANSWER, ctx);
}

// Fields that the TLV does not fill must read as absent. Zero would not do for that, since an
// answer may hold an IID of 0.
SidRoute NewSidRoute() {
    SidRoute route{};
    route.IID = route.IIDG = route.OutIfIndex = TNQ_RMI_NONE;
    return route;
}

void TNQ_DispatchRm6SubscribeTlv(const Tlv& tlv, uint8_t type, uint32_t number, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Decode rm6 subscribe L1 tlv. TlvType = %u, TlvLen = %u.", tlv.type,
             static_cast<unsigned>(tlv.value.size()));
    SidRoute route = NewSidRoute();
    TNQ_RM6_USER_DATA_S probe{};
    probe.kind = RmiEntryKind::Route;
    // Holds nothing that is used here, so it is logged and passed over; the route comes in a later
    // TLV of the message.
    if (tlv.type == TLV_RMI_INSTANCE_EXT_HEAD) {
        TNQ_INFO(ctx, "Decode rm6 ext header table instance tlv.");
        return;
    }
    if (tlv.type == TLV_RMI_SUBSCRIBE_ROUTE) {
        TNQ_DecRm6SubscribeRouteTlv(route, tlv, ctx);
        // Marks the SID as answered. TNQ_SubscribeUnsubscribedSrhSids passes over records in state
        // 2, while those in state 0 or 1 that still have LSPs are asked for again at the next
        // grant.
        route.SubState = 2;
        probe.request = {.destination = route.Sid, .maskLength = kSidMask};
        const uint32_t oper = type == MSG_RMI_SUBSCRIBE ? TNQ_RMI_OPER_SUBSCRIBE : TNQ_RMI_OPER_UNSUBSCRIBE;
        if (TNQ_VerifyRm6MsgTransactionNum(&probe, sizeof(probe), number, oper, ctx) != TNQ_OK) return;
        if (type == MSG_RMI_SUBSCRIBE) return TNQ_ProcRouteFromRm6(route, ctx);
        if (type == MSG_RMI_UNSUBSCRIBE) {
            const Bytes sid = route.Sid;
            TNQ_INFO(ctx, "Receive rm6 iid unsub ack msg:[DestAddr: 0x%08x %08x %08x %08x, MaskLen: %u].",
                     Raw(Load<be32>(sid, 0)), Raw(Load<be32>(sid, 4)), Raw(Load<be32>(sid, 8)),
                     Raw(Load<be32>(sid, 12)), route.MaskLen);
        } else {
            TNQ_ERROR(ctx, "Receive error msg from rm6 (TLV_RMI_SUBSCRIBE_ROUTE with msgtype:%u).", type);
        }
        return;
    }
    if (tlv.type != TLV_RMI_SUBSCRIBE_RESULT) return;
    TNQ_DecRm6SubsResultTlv(route, tlv, ctx);
    // A result counts as an answer as well, whether it was asked for or came as an update, so the
    // state is the same as for the route TLV above.
    route.SubState = 2;
    probe.request = {.destination = route.Sid, .maskLength = kSidMask, .transNum = number};
    if (type == MSG_RMI_SUBSCRIBE) {
        if (TNQ_VerifyRm6MsgTransactionNum(&probe, sizeof(probe), number, TNQ_RMI_OPER_SUBSCRIBE, ctx) == TNQ_OK) {
            TNQ_ProcRouteFromRm6(route, ctx);
        }
        return;
    }
    TNQ_ProcRouteFromRm6(route, ctx);
    if (type == MSG_RMI_UPDATE) TNQ_SendSubscribeRouteMsgToRm6(probe.request, TNQ_RMI_OPER_UPDATE_ANSWER, ctx);
}

// ---- What differs between the managers ----

struct Manager {
    const char* name;
    // A function rather than a pointer to the peer, because the peer lives in the context, which
    // is known only when a message comes.
    TNQ_COMP_INFO_S& (*peer)(TNQ_LOCAL_S& ctx);
    const char* applyLine;
    const char* subscribeLine;
    const char* lineEnd;
    // The probe is a bare RmiEntry for the apply, or an entry with its route request for the rest,
    // and the size passed with it differs accordingly.
    Result (*verify)(const void* probe, size_t size, uint32_t transNum, uint32_t oper, TNQ_LOCAL_S& ctx);
    void (*dispatch)(const Tlv& tlv, uint8_t type, uint32_t number, TNQ_LOCAL_S& ctx);
    // A result of 0 is a grant; anything else is a refusal and leads to the timer that asks again.
    void (*applyService)(uint16_t result, TNQ_LOCAL_S& ctx);
};

// A manager that grants service holds no subscription: one that restarted has forgotten them all. So the
// costs are marked unsubscribed, for the job to subscribe them again; they stay as they were until answered.
// Refused, service is asked for again later, each time as a new message.
void TNQ_ProcRm4ApplyService(uint16_t result, TNQ_LOCAL_S& ctx) {
    if (result != 0) return TNQ_CreateRm4ApplyServiceTimer(ctx);
    // Swaps the tree of next hops away, so that those subscribed from now on find no old node and
    // send a new request.
    TNQ_DestroyRouteSubsTree(ctx);
    for (TNQ_ROUTE_SUBS_NODE_S& route : ctx.lsps.routeSubscriptions) route.SubState = RouteSubscriptionState::None;
    // The key is the same for each grant. TNQ_CreateSubscribeTnlCostJob deletes a running job of
    // this key before it starts the new one, so a second grant begins the walk afresh; on a
    // standby it does nothing.
    TNQ_CreateSubscribeTnlCostJob({TNQ_JOB_TYPE_SUBSCRIBLE_TNL_COST, 0xFFFFFFFF, ctx.self.TnqCid}, ctx);
}

// RM6 keeps its subscriptions through its restart and tells their routes again with its grant; only the SIDs
// that it was not asked for are subscribed now.
void TNQ_ProcRm6ApplyService(uint16_t result, TNQ_LOCAL_S& ctx) {
    if (result != 0) return TNQ_CreateRm6ApplyServiceTimer(ctx);
    TNQ_SubscribeUnsubscribedSrhSids(ctx);
}

// The values are matched to the members of Manager by position, so a member added or moved there
// has to be added or moved here and in kRm6 too.
const Manager kRm4{
    "RM4",
    [](TNQ_LOCAL_S& ctx) -> TNQ_COMP_INFO_S& { return ctx.peers.rm4; },
    "TNQ proc RM4 apply service rsp.\r\n ",
    "TNQ proc RM4 subscribe route rsp.\r\n ",
    "\r\n",
    TNQ_VerifyRm4MsgTransactionNum,
    TNQ_DispatchRm4SubscribeTlv,
    TNQ_ProcRm4ApplyService,
};

const Manager kRm6{
    "RM6",
    [](TNQ_LOCAL_S& ctx) -> TNQ_COMP_INFO_S& { return ctx.peers.rm6; },
    "TNQ proc RM6 apply service rsp.",
    "TNQ proc RM6 subscribe route rsp.",
    "",
    TNQ_VerifyRm6MsgTransactionNum,
    TNQ_DispatchRm6SubscribeTlv,
    TNQ_ProcRm6ApplyService,
};

// Returns TNQ_OK only when the number matches the outstanding apply, whether service was granted
// or refused. A repeated grant is acted on, but TNQ_RMI_REFUSED is still returned for it.
Result ApplyServiceAnswer(const Manager& manager, const Received& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "%s", manager.applyLine);
    // A head cut short would read its result as 0, a grant.
    if (message.bytes.size() < sizeof(RMI_MSG_HEADER_S)) {
        TNQ_ERROR(ctx, "msg len error %u", static_cast<unsigned>(message.bytes.size()));
        return TNQ_RMI_REFUSED;
    }
    // The apply is queued as a bare entry without a route, so kind and number are all there is to
    // match.
    const RmiEntry probe{RmiEntryKind::Control};
    const uint32_t number = message.header.uiMsgSn;
    if (Result result = manager.verify(&probe, sizeof(probe), number, TNQ_RMI_OPER_APPLY_SERVICE, ctx);
        result != TNQ_OK) {
        TNQ_ERROR(ctx, "Verify transaction number(%u) failed(ErrCode = %u).%s", number, static_cast<unsigned>(result),
                  manager.lineEnd);
        // A resent request is answered once more. The manager began service afresh for each copy, and so forgot
        // what was subscribed after the first grant: a later grant is taken as well, a refusal is not.
        if (result == TNQ_RMI_REFUSED && message.header.usResult == 0 && TNQ_IsMaster(ctx)) {
            manager.applyService(0, ctx);
        }
        return TNQ_RMI_REFUSED;
    }
    manager.applyService(message.header.usResult, ctx);
    return TNQ_OK;
}

void SubscribeAnswer(const Manager& manager, const Received& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "%s", manager.subscribeLine);
    if (message.bytes.size() < sizeof(RMI_MSG_HEADER_S)) {
        const auto length = static_cast<unsigned>(message.bytes.size());
        if (&manager == &kRm4) return TNQ_ERROR(ctx, "msg len error %u", length);
        return TNQ_ERROR(ctx, "RM6 msg len error %u", length);
    }
    TlvReader tlvs(message.bytes, sizeof(RMI_MSG_HEADER_S));
    // Goes on while more than a TLV header is left. A remainder of exactly that size would be a
    // TLV without a value, and it ends the walk, as does a TLV that the reader cannot deliver. The
    // TLVs dispatched before that point keep their effect.
    while (tlvs.Rest().size() > sizeof(TlvHeader)) {
        auto tlv = tlvs.Next();
        if (!tlv) break;
        // The TLVs of a message share its type and number, so each route in it is verified against
        // the same number.
        manager.dispatch(*tlv, message.header.ucMsgType, message.header.uiMsgSn, ctx);
    }
}

Result Receive(const Manager& manager, const YAX_MSG_S& platform, TNQ_LOCAL_S& ctx) {
    const Received message = Read(platform);
    const RMI_MSG_HEADER_S& header = message.header;
    TNQ_INFO(ctx, "TNQ_RM_MSG_CHECK_BYTEORDER_EQUAL_NET is %u.", 1u);
    if (&manager == &kRm4) {
        TNQ_INFO(ctx, "Processing Rm4 Msg, MsgType is %d.", header.ucMsgType);
    } else {
        TNQ_INFO(ctx, "Processing Rm6 Msg, MsgType = %u, MsgLen = %u, TransNum = %u.", header.ucMsgType,
                 Raw(header.usMsgLen), Raw(header.uiMsgSn));
    }
    TNQ_COMP_INFO_S& peer = manager.peer(ctx);
    // Counted ahead of the availability check, so messages that are then dropped show in the
    // counter too.
    ++peer.receivedMsgs;
    // A message from a manager that is not available is logged and dropped, yet TNQ_OK is
    // returned, so the caller does not see it as a failure.
    if (!TNQ_IsAvailable(peer)) {
        if (&manager == &kRm4) {
            TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Rmi, header.ucMsgType,
                           "Receive rm4 msg but rm comp status unavailable[CompState=%d] ",
                           static_cast<int>(Raw(peer.partnerState)));
        } else {
            TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Rmi, header.ucMsgType,
                           "Receive rm6 msg but rm6 comp status unavailable[CompState=%u] ",
                           static_cast<unsigned>(Raw(peer.partnerState)));
        }
        return TNQ_OK;
    }
    switch (header.ucMsgType) {
        case MSG_RMI_APPLY_SERVICE: return ApplyServiceAnswer(manager, message, ctx);
        case MSG_RMI_SUBSCRIBE:
        case MSG_RMI_UNSUBSCRIBE:
        // The type is handed on with each TLV, and the dispatcher tells the three cases apart. A
        // message that is cut short is logged there and still ends in TNQ_OK.
        case MSG_RMI_UPDATE: SubscribeAnswer(manager, message, ctx); return TNQ_OK;
        default:
            TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, YAX_MsgSendCidGet(platform), ctx);
            if (&manager == &kRm4) {
                TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Rmi, header.ucMsgType,
                               "Receive unknown RM message. (Type=%d)", header.ucMsgType);
            } else {
                TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Rmi, header.ucMsgType,
                               "Receive unknown RM6 message. (Type=%d)", header.ucMsgType);
            }
            return TNQ_ERR_MSG_LENGTH;
    }
}

// The timer is a reference to the handle in the context, so setting it to 0 clears the record of
// the timer that has just run out. If the manager refuses once more, its answer sets up the next
// one.
Result ApplyAgain(const Manager& manager, HOZUN_TIMER& timer, uint32_t oper, TNQ_LOCAL_S& ctx) {
    Result (*send)(uint32_t, TNQ_LOCAL_S&) = &manager == &kRm4 ? TNQ_SendCtrlMsgToRM4 : TNQ_SendCtrlMsgToRM6;
    send(oper, ctx);
    timer = 0;
    return TNQ_OK;
}

}  // namespace

// This entry and the next take the sender as known and do not look at its id; TNQ_ProcRecvRmiMsg
// is the one that chooses between them.
Result TNQ_ProcRecvRm4iMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) { return Receive(kRm4, message, ctx); }
Result TNQ_ProcRecvRm6iMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) { return Receive(kRm6, message, ctx); }

Result TNQ_ProcRecvRmiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const uint32_t sender = YAX_MsgSendCidGet(message);
    switch (SenderKind(sender)) {
        case kRm4Sender: return TNQ_ProcRecvRm4iMsg(message, ctx);
        case kRm6Sender: return TNQ_ProcRecvRm6iMsg(message, ctx);
        // Neither manager can be named for such a message, so no peer's counter is touched.
        default:
            TNQ_ERROR(ctx, "Receive rmi message from unknown component[SendId=%u].", sender);
            return TNQ_RMI_REFUSED;
    }
}

Result TNQ_ProcRm4ApplyServTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    return ApplyAgain(kRm4, ctx.timers.rm4ApplyService, TNQ_RMI_OPER_APPLY_SERVICE, ctx);
}

Result TNQ_ProcRm6ApplyServTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    return ApplyAgain(kRm6, ctx.timers.rm6ApplyService, TNQ_RMI_OPER_APPLY_SERVICE, ctx);
}
