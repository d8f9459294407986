// The reliable channels to RM4 and RM6, twins that differ in the route request they carry and in their
// logs. Every message carries one route: nothing is ever joined. Requests are resent until they are
// answered; the response to an update goes out once.
#include "channels/route_codec.h"
#include "channels/route_entry.h"
#include "ha/active_smoothing.h"
#include "tnq/text.h"
#include "zok/dru.h"

namespace {

// Queues control messages and route requests for the two route managers, and supplies the
// callbacks with which a channel later orders, numbers and packs them. The templates take Rm4 or
// Rm6 as M, which brings the peer record, the encoders and the log texts. CreateInstance has to
// come first: it stores the channel in the peer record, where both senders and Verify look it up.
// A sender marks its entry as Control or Route, and the callbacks go by that mark before they
// touch a request, because only a Route entry carries one.
constexpr QWIXT_TIMER_PARA_S kResend{.type = 12, .ms = 0};

// What differs between the two managers.
struct Rm4 {
    using UserData = TNQ_RM4_USER_DATA_S;
    using Request = TNQ_RM4_ROUTE_REQ_S;
    static constexpr const char* kName = "RM4";
    static constexpr const char* kExists = "The rmi mmgr instanceexist.";
    static constexpr const char* kCreateFailed = "Qwixt create rm4 instance fail.";
    static constexpr const char* kNoChannel = "RM4 mmgr instance is null.";

    static void LogSend(uint8_t type, uint16_t tlv, uint32_t answerFlag, TNQ_LOCAL_S& ctx) {
        TNQ_INFO(ctx, "Send RM4 msg %u, the tlv type %u, the msg ack flag %u.", type, tlv, answerFlag);
    }
    static void LogSendFailed(Result result, TNQ_LOCAL_S& ctx) {
        TNQ_ERROR(ctx, "Qwixt send msg fail, error code : %u.", static_cast<unsigned>(result));
    }
    static void LogUnavailable(TNQ_LOCAL_S& ctx) {
        TNQ_ERROR(ctx, "RM4 is not available, could not send subscribe route!\r\n");
    }
    static void LogNotVerified(Result result, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx) {
        TNQ_ERROR(ctx, "Reliability process rm response failed(ErrCode = %u, OperType = %u, TransNum = %u).",
                  static_cast<unsigned>(result), oper, transNum);
    }
    static void LogUnknownOper(uint32_t oper, TNQ_LOCAL_S& ctx) { TNQ_ERROR(ctx, "Unknown rmi opertype %u", oper); }

    // Returns a reference into the context, so the channel that CreateInstance stores through it
    // is the one that later sends find.
    static TNQ_COMP_INFO_S& Peer(TNQ_LOCAL_S& ctx) { return ctx.peers.rm4; }
    // The destination alone decides. Two requests for one address with different transNum, mask
    // length or directOnly still compare as equal.
    static int CompareDestinations(const Request& a, const Request& b) {
        return CompareValues(a.destination, b.destination);
    }
    // These three hooks are empty because the shared templates call them for both managers, while
    // only Rm6 has something to log there.
    static void LogPackMsg(uint32_t, const TlvWriter&, uint32_t, TNQ_LOCAL_S&) {}
    static void LogPackTlv(uint32_t, const TlvWriter&, TNQ_LOCAL_S&) {}
    static void LogRefusal(const Request&, TNQ_LOCAL_S&) {}

    // This wrapper and the four below give each manager's encoders common names, so that PackMsg
    // and PackTlv can be written once. The encoder's result passes through unchanged, including
    // the error for a buffer with too little room.
    static Result ApplyService(uint32_t number, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM4ApplyServMsg(number, out, ctx);
    }
    static Result Subscribe(uint32_t number, const Request& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM4SubscribeMsg(number, request, out, ctx);
    }
    static Result Unsubscribe(uint32_t number, const Request& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM4UnsubscribeMsg(number, request, out, ctx);
    }
    static Result UpdateAnswer(uint32_t number, const Request& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM4UpdateRspMsg(number, request, out, ctx);
    }
    static Result SubscribeTlvs(const Request& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM4SubscribeTlv(request, out, ctx);
    }
};

// Has to offer the same members as Rm4, since the templates reach them by name through M. A new
// hook is therefore added to both structs, even if one of the two bodies stays empty.
struct Rm6 {
    using UserData = TNQ_RM6_USER_DATA_S;
    using Request = TNQ_RM6_ROUTE_REQ_S;
    static constexpr const char* kName = "RM6";
    static constexpr const char* kExists = "The ipv6 rmi mmgr instance exist.";
    static constexpr const char* kCreateFailed = "Qwixt create rm6 instance fail.";
    static constexpr const char* kNoChannel = "RM6 mmgr instance is null.";

    static void LogSend(uint8_t type, uint16_t tlv, uint32_t answerFlag, TNQ_LOCAL_S& ctx) {
        TNQ_INFO(ctx, "Send RM6 msg %u, the tlv type %u, the msg ack flag %u.", type, tlv, answerFlag);
    }
    static void LogSendFailed(Result result, TNQ_LOCAL_S& ctx) {
        TNQ_ERROR(ctx, "Qwixt send rm6 msg fail, error code : %u.", static_cast<unsigned>(result));
    }
    static void LogUnavailable(TNQ_LOCAL_S& ctx) {
        TNQ_ERROR(ctx, "RM6 is not available, could not send subscribe route!\r\n");
    }
    static void LogNotVerified(Result result, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx) {
        TNQ_ERROR(ctx, "Reliability process rm6 response failed(ErrCode = %u, OperType = %u, TransNum = %u).",
                  static_cast<unsigned>(result), oper, transNum);
    }
    static void LogUnknownOper(uint32_t oper, TNQ_LOCAL_S& ctx) {
        TNQ_ERROR(ctx, "Unknown ipv6 rmi opertype %u", oper);
    }

    static TNQ_COMP_INFO_S& Peer(TNQ_LOCAL_S& ctx) { return ctx.peers.rm6; }
    static int CompareDestinations(const Request& a, const Request& b) {
        return CompareIpv6(a.destination, b.destination);
    }

    static void LogPackMsg(uint32_t oper, const TlvWriter& out, uint32_t number, TNQ_LOCAL_S& ctx) {
        TNQ_INFO(ctx, "Pack RM6 msg, Oper = 0x%x, MsgType = %u, MsgSn = %u, BufferLen = %u.", oper,
                 OperMsgType(oper) & 0xFF, number, static_cast<unsigned>(out.Capacity()));
    }
    static void LogPackTlv(uint32_t oper, const TlvWriter& out, TNQ_LOCAL_S& ctx) {
        TNQ_INFO(ctx, "Pack RM6 tlv, Oper = 0x%x, MsgType = %u, BufferLen = %u.", oper, OperMsgType(oper) & 0xFF,
                 static_cast<unsigned>(out.Capacity()));
    }
    // The platform's diagnosis keeps the SIDs that could not be subscribed.
    static void LogRefusal(const Request& request, TNQ_LOCAL_S& ctx) {
        // The SID is logged as four big-endian 32-bit words, taken at byte offsets 0, 4, 8 and 12.
        // For example, 2001:db8::1 appears as 0x20010db8 00000000 00000000 00000001.
        const Bytes sid = request.destination;
        const FixedText<180> text = FixedText<180>().Append(
            "[Sid:0x%08x %08x %08x %08x, MaskLen:%u, TransNo:%u]", Raw(Load<be32>(sid, 0)), Raw(Load<be32>(sid, 4)),
            Raw(Load<be32>(sid, 8)), Raw(Load<be32>(sid, 12)), request.maskLength, request.transNum);
        DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_SMOOTH_STATE, "%s%s%s%x%s%x%s", "NONE", "NONE", "TNQ", ctx.self.TnqCid,
                    "RM_IPV6", 0, text.c_str());
    }

    static Result ApplyService(uint32_t number, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM6ApplyServMsg(number, out, ctx);
    }
    static Result Subscribe(uint32_t number, const Request& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM6SubscribeMsg(number, request, out, ctx);
    }
    static Result Unsubscribe(uint32_t number, const Request& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM6UnsubscribeMsg(number, request, out, ctx);
    }
    static Result UpdateAnswer(uint32_t number, const Request& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM6UpdateRspMsg(number, request, out, ctx);
    }
    static Result SubscribeTlvs(const Request& request, TlvWriter& out, TNQ_LOCAL_S& ctx) {
        return TNQ_EncRM6SubscribeTlv(request, out, ctx);
    }
};

// Every callback of the channel reads the message type as 8 bits.
constexpr uint8_t TypeOf(uint32_t oper) { return (oper >> 16) & 0xFF; }

// The cast is not checked at run time. The caller must have seen kind Route first, because
// SendCtrl allocates a bare RmiEntry with no request behind it, and M must be the manager whose
// channel holds the entry.
template <class M>
const typename M::Request& RequestOf(const RmiEntry& entry) {
    return static_cast<const typename M::UserData&>(entry).request;
}

// Orders by kind first, so the destinations are compared only when both entries are known to be
// routes. Entries of the same kind other than Route are all equal. The operation is not an
// argument, so a subscribe and an unsubscribe for one destination also compare as equal.
template <class M>
int Compare(const RmiEntry& a, const RmiEntry& b) {
    if (a.kind != b.kind) return CompareValues(a.kind, b.kind);
    if (a.kind != RmiEntryKind::Route) return 0;
    return M::CompareDestinations(RequestOf<M>(a), RequestOf<M>(b));
}

// Reads neither the operations nor the entries: a subscribe met by a later unsubscribe gets the
// same verdict as two subscribes, and the later message stands.
Merge MergeAlways(uint32_t, RmiEntry&, uint32_t, RmiEntry&, TNQ_LOCAL_S&) { return Merge::KeepNewer; }

// The response to an update has to bear the update's own number, not a fresh one. If the manager
// sent update 57, the request holds transNum 57 and that is returned. For other messages there is
// no such number, and nullopt says so.
template <class M>
std::optional<uint32_t> GetSn(uint32_t oper, const RmiEntry& entry, TNQ_LOCAL_S&) {
    if (TypeOf(oper) != MSG_RMI_UPDATE || entry.kind != RmiEntryKind::Route) return std::nullopt;
    return RequestOf<M>(entry).transNum;
}

template <class M>
Result PackMsg(Channel, uint32_t oper, RmiEntry& entry, uint32_t number, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    M::LogPackMsg(oper, out, number, ctx);
    // TypeOf drops the top byte of the operation. TNQ_RMI_OPER_UPDATE_ANSWER is 0x80130020, which
    // shifts to 0x8013 and is masked to 0x13, so the 0x80 in front plays no part in the choice
    // below.
    const uint8_t type = TypeOf(oper);
    // Tested before the kind, because the application for service travels in a Control entry and
    // needs no request. A Control entry with another operation skips the route branch and ends as
    // TNQ_ERR_CANNOT_PACK.
    if (type == MSG_RMI_APPLY_SERVICE) return M::ApplyService(number, out, ctx);
    if (entry.kind == RmiEntryKind::Route) {
        const auto& request = RequestOf<M>(entry);
        if (type == MSG_RMI_SUBSCRIBE) return M::Subscribe(number, request, out, ctx);
        if (type == MSG_RMI_UNSUBSCRIBE) return M::Unsubscribe(number, request, out, ctx);
        if (type == MSG_RMI_UPDATE) return M::UpdateAnswer(number, request, out, ctx);
    }
    M::LogUnknownOper(oper, ctx);
    return TNQ_ERR_CANNOT_PACK;
}

// Takes no message number, unlike PackMsg, and so writes only the TLVs of a subscribe. Other
// operations are refused.
template <class M>
Result PackTlv(Channel, uint32_t oper, RmiEntry& entry, Buffer, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    M::LogPackTlv(oper, out, ctx);
    if (TypeOf(oper) == MSG_RMI_SUBSCRIBE && entry.kind == RmiEntryKind::Route) {
        return M::SubscribeTlvs(RequestOf<M>(entry), out, ctx);
    }
    M::LogUnknownOper(oper, ctx);
    return TNQ_ERR_CANNOT_PACK;
}

// The answer is No for whatever pair it is given, which is what keeps each message to a single
// route.
Verdict NeverPackTlv(uint32_t, const RmiEntry&, uint32_t, const RmiEntry&, TNQ_LOCAL_S&) { return Verdict::No; }

// The type MSG_RMI_UPDATE marks a response here, in GetSn and in IsRouteAnswer. The three have to
// agree: a response that was resent until answered would wait for an answer that is not due. A
// further kind of response has to be added to all of them.
Resend NeedResend(Channel, uint32_t oper, RmiEntry&, TNQ_LOCAL_S&) {
    return TypeOf(oper) == MSG_RMI_UPDATE ? Resend::Never : Resend::UntilAnswered;
}

// The space named here must be one that SettingsFor lists for the channel. Requests and responses
// share it.
std::optional<uint16_t> SeqType(uint32_t, const RmiEntry*, TNQ_LOCAL_S&) { return RMI_SPACE; }

Verdict IsRouteAnswer(uint32_t oper, const RmiEntry&, TNQ_LOCAL_S&) { return YesIf(TypeOf(oper) == MSG_RMI_UPDATE); }

// Nothing is given up: the message stays queued.
void ExceedResend(Channel channel, uint32_t, const RmiEntry& entry, TNQ_LOCAL_S&) {
    QWIXT_GetResendTimesByUserData(channel, &entry);
}

template <class M>
void PrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) {
    TNQ_LogChannelTestInfo(M::kName, value, ctx);
}

// The manager's keepalives, sequence errors, flow control and frees need nothing of the channel.
constexpr auto TNQ_Rm4MmgrCompare = Compare<Rm4>;
constexpr auto TNQ_Rm6MmgrCompare = Compare<Rm6>;
constexpr auto TNQ_Rm4MergeCallBack = MergeAlways;
constexpr auto TNQ_Rm6MergeCallBack = MergeAlways;
constexpr auto TNQ_Rm4GetRspMsgSnCallBack = GetSn<Rm4>;
constexpr auto TNQ_Rm6GetRspMsgSnCallBack = GetSn<Rm6>;
constexpr auto TNQ_Rm4PackMsgCallBack = PackMsg<Rm4>;
constexpr auto TNQ_Rm6PackMsgCallBack = PackMsg<Rm6>;
constexpr auto TNQ_Rm4PackTlvCallBack = PackTlv<Rm4>;
constexpr auto TNQ_Rm6PackTlvCallBack = PackTlv<Rm6>;
// This callback and the four below never look inside a route request, so kRm6Callbacks uses them
// as well, despite their names. One that began to read the request would need a version for each
// manager.
constexpr auto TNQ_Rm4GetIsNeedPackTlvCallBack = NeverPackTlv;
constexpr auto TNQ_Rm4MsgIsNeedResendCallBack = NeedResend;
constexpr auto TNQ_Rm4GetMsgSeqTypeCallBack = SeqType;
constexpr auto TNQ_Rm4IsRspMsg = IsRouteAnswer;
constexpr auto TNQ_Rm4MsgExceedResendCountProc = ExceedResend;
constexpr auto TNQ_MmgrRm4PrintTestInfo = PrintTestInfo<Rm4>;
constexpr auto TNQ_MmgrRm6PrintTestInfo = PrintTestInfo<Rm6>;

constexpr ChannelCallbacks<RmiEntry> kRm4Callbacks{
    .compare = TNQ_Rm4MmgrCompare,
    .merge = TNQ_Rm4MergeCallBack,
    .getSn = TNQ_Rm4GetRspMsgSnCallBack,
    .packMsg = TNQ_Rm4PackMsgCallBack,
    .packTlv = TNQ_Rm4PackTlvCallBack,
    .needPackTlv = TNQ_Rm4GetIsNeedPackTlvCallBack,
    .needResend = TNQ_Rm4MsgIsNeedResendCallBack,
    .seqType = TNQ_Rm4GetMsgSeqTypeCallBack,
    .isResponse = TNQ_Rm4IsRspMsg,
    .exceedResend = TNQ_Rm4MsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrRm4PrintTestInfo,
};

// The callbacks that cast to a request, namely compare, getSn, packMsg and packTlv, must be the
// Rm6 ones here. The Rm4 versions would read an entry with an IPv6 destination through the wrong
// layout.
constexpr ChannelCallbacks<RmiEntry> kRm6Callbacks{
    .compare = TNQ_Rm6MmgrCompare,
    .merge = TNQ_Rm6MergeCallBack,
    .getSn = TNQ_Rm6GetRspMsgSnCallBack,
    .packMsg = TNQ_Rm6PackMsgCallBack,
    .packTlv = TNQ_Rm6PackTlvCallBack,
    .needPackTlv = TNQ_Rm4GetIsNeedPackTlvCallBack,
    .needResend = TNQ_Rm4MsgIsNeedResendCallBack,
    .seqType = TNQ_Rm4GetMsgSeqTypeCallBack,
    .isResponse = TNQ_Rm4IsRspMsg,
    .exceedResend = TNQ_Rm4MsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrRm6PrintTestInfo,
};

// The peer's pid is copied at this point, so it has to be set before the instance is created.
template <class M>
ChannelSettings SettingsFor(const TNQ_COMP_INFO_S& peer) {
    return {
        .peerId = peer.pid,
        .interface = Interface::Rmi,
        .resend = kResend,
        .spaces = {{{RMI_SPACE, QWIXT_SPACE_NO_KEEPALIVE}}},
    };
}

template <class M>
Result CreateInstance(TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& peer = M::Peer(ctx);
    // Creating twice counts as success and leaves the existing channel in place, together with
    // whatever is queued on it.
    if (peer.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "%s", M::kExists);
        return TNQ_OK;
    }
    // The callback table is a template argument, so it has to be picked at compile time; an
    // ordinary run-time choice between the two tables would not do.
    if constexpr (std::is_same_v<M, Rm4>) {
        peer.channel = TNQ_CreateChannel<kRm4Callbacks>(SettingsFor<M>(peer), ctx);
    } else {
        peer.channel = TNQ_CreateChannel<kRm6Callbacks>(SettingsFor<M>(peer), ctx);
    }
    // After a failure the peer's channel stays null, so the senders refuse and a later call can
    // try again.
    if (!peer.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "%s", M::kCreateFailed);
        return TNQ_ERR;
    }
    QWIXT_SetPeerStatus(peer.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}

// Runs before the senders make their checks, so its line in the log shows that a send was
// attempted, not that the message was queued. TNQ_RMI_OPER_SUBSCRIBE, 0x000E0020, is logged as
// message type 14.
template <class M>
void LogSend(uint32_t oper, TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kAnswerFlag = 7;
    M::LogSend(TypeOf(oper), OperTlvType(oper), IsAnswerOper(oper) ? kAnswerFlag : 0, ctx);
}

// Does not ask TNQ_IsAvailable, as SendRoute does, so an application for service can be queued
// while the manager is not yet available.
template <class M>
Result SendCtrl(uint32_t oper, TNQ_LOCAL_S& ctx) {
    LogSend<M>(oper, ctx);
    const Channel channel = M::Peer(ctx).channel;
    if (!channel) {
        TNQ_ERROR(ctx, "%s", M::kNoChannel);
        return TNQ_ERR;
    }
    auto* entry = TNQ_AllocSendEntry<RmiEntry>(channel, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Alloc user data mem for rsvp msg fail.");
        return TNQ_ERR;
    }
    entry->kind = RmiEntryKind::Control;
    // A send that fails is only logged. TNQ_ERR is kept for a missing channel or entry.
    if (Result result = QWIXT_Send(channel, oper, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        M::LogSendFailed(result, ctx);
    }
    return TNQ_OK;
}

// A request that is not queued is refused, so that its caller keeps it as not subscribed.
template <class M>
Result SendRoute(const typename M::Request& request, uint32_t oper, TNQ_LOCAL_S& ctx) {
    LogSend<M>(oper, ctx);
    TNQ_COMP_INFO_S& peer = M::Peer(ctx);
    if (!peer.channel) {
        TNQ_ERROR(ctx, "%s", M::kNoChannel);
        return TNQ_RMI_REFUSED;
    }
    // Checked before an entry is allocated, so a refused request leaves nothing on the channel to
    // be resent, and subscribing again is up to the caller. For RM6 this is the one refusal that
    // also goes to the platform's diagnosis.
    if (!TNQ_IsAvailable(peer)) {
        M::LogUnavailable(ctx);
        M::LogRefusal(request, ctx);
        return TNQ_RMI_REFUSED;
    }
    // Allocated as the manager's full user data, not as a bare RmiEntry, to leave room for the
    // request. The request is copied in, so the caller's own may go once the call returns.
    auto* entry = TNQ_AllocSendEntry<typename M::UserData>(peer.channel, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Alloc user data mem for rsvp msg fail.");
        return TNQ_RMI_REFUSED;
    }
    entry->kind = RmiEntryKind::Route;
    entry->request = request;
    if (Result result = QWIXT_Send(peer.channel, oper, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQ_ERROR(ctx, "Qwixt send msg fail, error code : %u.", static_cast<unsigned>(result));
        return TNQ_RMI_REFUSED;
    }
    return TNQ_OK;
}

template <class M>
Result Verify(const void* probe, size_t size, uint32_t transNum, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const Channel channel = M::Peer(ctx).channel;
    if (!channel) {
        TNQ_ERROR(ctx, "%s", M::kNoChannel);
        return TNQ_ERR;
    }
    // The size check covers the base part, which holds the kind. A probe of kind Route has to span
    // the manager's whole user data, since Compare goes on to read the destination of such an
    // entry.
    if (!TNQ_EXPECT(probe && size >= sizeof(RmiEntry))) return TNQ_ERR;
    void* entry = QWIXT_AllocSendEntry(channel, size);
    if (!entry) {
        TNQ_ERROR(ctx, "alloc mmgr send entry fail");
        return TNQ_RMI_REFUSED;
    }
    std::memcpy(entry, probe, size);
    // The channel's own error code goes only to the log; the caller sees TNQ_RMI_REFUSED for any
    // of them.
    if (Result result = QWIXT_VerifyTransMsg(channel, oper, transNum, entry); result != QWIXT_OK) {
        M::LogNotVerified(result, oper, transNum, ctx);
        return TNQ_RMI_REFUSED;
    }
    return TNQ_OK;
}

}  // namespace

// From here down, the public functions only choose the manager. The template and the request type
// must belong together, which the compiler checks for the senders.
Result TNQ_CreateMmgrRm4Instance(TNQ_LOCAL_S& ctx) { return CreateInstance<Rm4>(ctx); }
Result TNQ_CreateMmgrRm6Instance(TNQ_LOCAL_S& ctx) { return CreateInstance<Rm6>(ctx); }

Result TNQ_SendCtrlMsgToRM4(uint32_t oper, TNQ_LOCAL_S& ctx) { return SendCtrl<Rm4>(oper, ctx); }
Result TNQ_SendCtrlMsgToRM6(uint32_t oper, TNQ_LOCAL_S& ctx) { return SendCtrl<Rm6>(oper, ctx); }

Result TNQ_SendSubscribeRouteMsgToRm4(const TNQ_RM4_ROUTE_REQ_S& request, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return SendRoute<Rm4>(request, oper, ctx);
}
Result TNQ_SendSubscribeRouteMsgToRm6(const TNQ_RM6_ROUTE_REQ_S& request, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return SendRoute<Rm6>(request, oper, ctx);
}

// The probe is untyped, so the compiler cannot tell an RM4 probe from an RM6 one: the caller has
// to pair it with the right function.
Result TNQ_VerifyRm4MsgTransactionNum(const void* probe, size_t size, uint32_t transNum, uint32_t oper,
                                      TNQ_LOCAL_S& ctx) {
    return Verify<Rm4>(probe, size, transNum, oper, ctx);
}
Result TNQ_VerifyRm6MsgTransactionNum(const void* probe, size_t size, uint32_t transNum, uint32_t oper,
                                      TNQ_LOCAL_S& ctx) {
    return Verify<Rm6>(probe, size, transNum, oper, ctx);
}
