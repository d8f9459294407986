// The reception of TNQI messages, and registration. TEM and RSVP are not heard until they have registered,
// which they can only once everything is there that their requests need. Any other client is heard at once.
#include "client/receive.h"

#include "client/channel.h"
#include "client/decode.h"
#include "client/handlers.h"
#include "client/send.h"
#include "frame/event_log.h"
#include "frame/peers.h"
#include "ha/client_smoothing.h"
#include "kot/kot.h"

// After a start with nothing, the engines first have to drop what an earlier life left in them.
// After a switchover or a recovery their entries are this board's own.
bool TNQ_EnginesAllowRequests(const TNQ_LOCAL_S& ctx) {
    const auto isNotReady = [](const TNQ_FES_INFO_S& fes) {
        return !fes.ucP2pSubState || fes.ucFastDelState == FastDelState::Running;
    };
    return TNQ_COR_KOT_HasRecoveredAnything(ctx) || ctx.work.PromptPrimary || !ctx.peers.fes.FindIf(isNotReady);
}

namespace {

bool IsReadyFor(const TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const PeerState& peers = ctx.peers;
    const bool subscribed = peers.fes.FindIf([](const TNQ_FES_INFO_S& fes) { return fes.ucP2pSubState; }) != nullptr;
    if (peers.resm.commState == CommState::TNQ_COMP_STATE_NORMAL && TNQ_IsAvailable(peers.tnlm) &&
        TNQ_IsAvailable(peers.zoban) && subscribed) {
        return true;
    }
    TNQ_INFO(ctx,
             "Communication state between TNQ and other component is not ready, discard Comp %u register msg(RESM COMP "
             "FSM state: %u, TNLM COMP state: %u, ZOBAN COMP state: %u, FES subscribe state: %u).",
             Raw(client.type), Raw(peers.resm.commState), Raw(peers.tnlm.partnerState), Raw(peers.zoban.partnerState),
             subscribed);
    return false;
}

Result TNQ_RecvTnqiRegister(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    QWIXT_ResetInstance(client.channel);
    QWIXT_SetPeerStatus(client.channel, QWIXT_PEER_AVAILABLE);
    if (!TNQ_EnginesAllowRequests(ctx)) {
        TNQ_ERROR(ctx, "[FesFastDel]Proc tnq register msg faild, fes is not ok.");
        return TNQ_OK;
    }

    const uint32_t transNum = message.header.uiTransNum;
    if (!TNQ_IsTemOrRsvp(client)) {
        TNQ_SendTnqiHeaderMsg(client.channel, TnqiGroup::Answer, transNum, MakeAnswerOper(MSG_TNQI_REGISTER), ctx);
    } else if (IsReadyFor(client, ctx)) {
        TNQ_SendTnqiRspNsrStateMsg(client.channel, tnqi::NsrState::Ready, transNum, ctx);
    } else {
        TNQ_SendTnqiRspNsrStateMsg(client.channel, tnqi::NsrState::NotReady, transNum, ctx);
        return TNQI_DECLINED;
    }
    TNQ_HA_RunTnqiCompFsm(client, TNQ_COMP_INPUT_REGISTER, ctx);
    return TNQ_OK;
}

Result TNQ_RecvTnqiNullMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const Result result =
        TNQ_VerifyTnqiSeqMsg(message.header, &TNQI_CLIENT_NULL_PROBE, MakeOper(MSG_TNQI_NULL), client, ctx);
    return result == TNQ_OK ? TNQ_OK : TNQ_ERR_SEQUENCE;
}

Result Dispatch(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const uint32_t pid = client.pid;
    switch (const uint8_t type = message.header.ucMsgType) {
        case MSG_TNQI_REGISTER:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_REGISTER message[PID=0x%x]!", pid);
            return TNQ_RecvTnqiRegister(message, client, ctx);
        case MSG_TNQI_RESERVE_LSP_XC:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_RESERVE_LSP_XC message[PID=0x%x]! ", pid);
            return TNQ_RecvCommonLspXcMsg(message, client, ctx);
        case MSG_TNQI_CONNECT_LSP_XC:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_CONNECT_LSP_XC message[PID=0x%x]! ", pid);
            return TNQ_RecvCommonLspXcMsg(message, client, ctx);
        case MSG_TNQI_RELEASE_LSP_XC:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_RELEASE_LSP_XC message[PID=0x%x]! ", pid);
            return TNQ_RecvRelLspXcMsg(message, client, ctx);
        case MSG_TNQI_FRR_LSP_XC:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_FRR_LSP_XC message[PID=0x%x]! ", pid);
            return TNQ_RecvFrrLspXcMsg(message, client, ctx);
        case MSG_TNQI_ADD:
            TNQ_INFO(ctx, "Receive TNQI MSG_TNQI_ADD message[PID=0x%x]! ", pid);
            return TNQ_RecvTnqiAdd(message, client, ctx);
        case MSG_TNQI_UPDATE:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_UPDATE message[PID=0x%x]! ", pid);
            return TNQ_RecvTnqiUpd(message, client, ctx);
        case MSG_TNQI_DELETE:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_DELETE message[PID=0x%x]! ", pid);
            return TNQ_RecvTnqiDel(message, client, ctx);
        case MSG_TNQI_SMOOTH_REQUEST: return TNQ_RecvTnqiSmoothReqMsg(message, client, ctx);
        case MSG_TNQI_VERIFICATION_REQUEST:
            if (message.header.IsAnswer()) {
                TNQ_INFO(ctx, "recv MSG_TNQI_VERIFICATION REQ ACK msg[PID=0x%x]!", pid);
                return TNQ_RecvTnqiSmoothOrVerifyReqAck(message, client, ctx);
            }
            TNQ_INFO(ctx, "recv MSG_TNQI_VERIFICATION REQ msg[PID=0x%x]!", pid);
            return TNQ_RecvTnqiVerifyReqMsg(message, client, ctx);
        case MSG_TNQI_BATCH_UPDATE_BEGIN:
            if (message.header.IsAnswer()) {
                TNQ_INFO(ctx, "recv MSG_TNQI_BATCH_UPDATE_BEGIN ACK msg[PID=0x%x]!", pid);
                return TNQ_RecvTnqiSmoothBeginAck(message, client, ctx);
            }
            TNQ_INFO(ctx, "receive TNQI Smooth BEGIN message[PID=0x%x]! ", pid);
            return TNQ_RecvTnqiSmoothBegin(message, client, ctx);
        case MSG_TNQI_BATCH_UPDATE_END:
            if (message.header.IsAnswer()) {
                TNQ_INFO(ctx, "recv MSG_TNQI_BATCH_UPDATE_END ACK msg[PID=0x%x]!", pid);
                return TNQ_RecvTnqiSmoothEndAck(message, client, ctx);
            }
            TNQ_INFO(ctx, "receive TNQI smooth END message[PID=0x%x]! ", pid);
            return TNQ_RecvTnqiSmoothEnd(message, client, ctx);
        case MSG_TNQI_BATCH_UPDATE:
            TNQ_INFO(ctx, "receive MSG_TNQI_BATCH_UPDATE message[PID=0x%x]! ", pid);
            return TNQ_RecvTnqiBatchUpdMsg(message, client, ctx);
        case MSG_TNQI_SUBSRIBE:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_SUBSRIBE message! ");
            return TNQ_RecvSubscribeInfo(message, client, ctx);
        case MSG_TNQI_UNSUBSCRIBE:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_UNSUBSCRIBE message! ");
            return TNQ_RecvUnsubscribeInfo(message, client, ctx);
        case MSG_TNQI_QUERY:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_QUERY message! ");
            return TNQ_RecvSlaGetLspInfo(message, client, ctx);
        case MSG_TNQI_NOTIFY_EVENT: return TNQ_RecvTnqiNotifyEventMsg(message, client, ctx);
        case MSG_TNQI_NULL:
            TNQ_INFO(ctx, "Receive TNQI MSG_TNQI_NULL message[PID=0x%x]!", pid);
            return TNQ_RecvTnqiNullMsg(message, client, ctx);
        case MSG_TNQI_OVER_LSP_XC:
            TNQ_INFO(ctx, "receive TNQI MSG_TNQI_OVER_LSP_XC message[PID=0x%x]! ", pid);
            return TNQ_OK;
        default:
            TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, pid, ctx);
            TNQI_DECODE_ERROR(ctx, type, "Receive unknown TNQI message. (Type=%d)", type);
            return TNQ_OK;
    }
}

Result TNQ_RecvTnqiOneMsg(const TnqiMessage& message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    const Result result = Dispatch(message, client, ctx);
    TNQ_CountMsgResult(client, result);
    return result;
}

// The channel of any other peer has entries of another kind, and must never be given one of TNQI.
bool IsClient(const TNQ_COMP_INFO_S& peer) {
    return TNQ_IsTemOrRsvp(peer) || peer.type == CompType::Sla || peer.type == CompType::Gfd ||
           peer.type == CompType::Gtpoam || peer.type == CompType::Slspm;
}

// The sender's record, or null if it is not to be heard. Only the first message's type is looked at, so
// that a client may put its first requests behind its registration.
TNQ_COMP_INFO_S* TNQ_GetAndCheckCommInfo(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const uint32_t pid = YAX_MsgSendCidGet(message);
    TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(pid, ctx);
    if (!client) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Can't find rsvp comp info(Pid:0x%x)", pid);
        return nullptr;
    }
    ++client->receivedMsgs;
    TNQ_INFO(ctx, "Tnq receive tnqi msg[CompPid=0x%x, CompState=%d, len=%zu]", pid, Raw(client->commState),
             message.data.size());

    const uint8_t firstType = Load<TNQI_MSG_HEADER_S>(message.data).ucMsgType;
    if (!IsClient(*client)) {
        TNQI_ERROR(ctx, ErrorType::UnknownPeer, "Receive tnqi msg from a comp that is no client(Pid:0x%x)", pid);
        return nullptr;
    }
    if (client->commState == CommState::TNQ_COMP_STATE_UNAVAILABLE) {
        ++ctx.client.msgsOfUnavailable;
        TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Tnqi, firstType,
                       "Receive msg from tnqi but target comp status unavailable[CompPid=%d, CompState=%d]", pid,
                       Raw(client->commState));
        return nullptr;
    }
    if (TNQ_IsTemOrRsvp(*client) && client->commState != CommState::TNQ_COMP_STATE_NORMAL &&
        firstType != MSG_TNQI_REGISTER) {
        ++ctx.client.msgsOfUnregistered;
        return nullptr;
    }
    return client;
}

}  // namespace

Result TNQ_RecvTnqiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S* client = TNQ_GetAndCheckCommInfo(message, ctx);
    if (!client) return TNQ_ERR;
    TNQ_INFO(ctx, "TNQ Receive comp type is %u", Raw(client->type));
    ctx.client.lastSender = client->type;

    if (message.data.size() > TNQ_MAX_MSG_LEN) {
        TNQ_ERROR(ctx, "The msg length is illegal.");
        return TNQ_ERR;
    }
    Result result = TNQ_OK;
    MessageWalk<TNQI_MSG_HEADER_S> messages(message.data);
    while (auto each = messages.Next()) result = TNQ_RecvTnqiOneMsg(*each, *client, ctx);
    if (messages.AtEnd()) return result;

    TNQ_ERROR(ctx, "The msg length is error(length:%d)", messages.NextLength());
    return TNQ_ERR_MSG_LENGTH;
}
