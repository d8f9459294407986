// The senders of the answers to subscriptions, queries and unsubscriptions, and of the tunnel updates.
// Each queues an entry that holds keys and the subscriber's user data; the packers write the rest.
#include "client/queue.h"
#include "client/subscription.h"
#include "frame/peers.h"

namespace {

// Queues the entries that are later packed into answers and tunnel updates. A sender finds the
// client by pid or is given it, fills the entry through a lambda and hands it to
// TNQ_QueueTnqiEntry with an operation code, a group and the user data. Subscribe answers take the
// user data stored with the subscriber, while unsubscribe answers take it from the request.
constexpr TnqiSendTexts kLspAnswer{"Alloc use data failed for subscribe lsp msg.",
                                   "Qwixt send failed for subscribe lsp msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kLspUnsubscribed{"Alloc use data failed for subscribe lsp msg.",
                                         "Qwixt send failed for unsubscribe lsp msg, [uiRet = 0x%x]"};
constexpr TnqiSendTexts kTunnel{"Alloc use data failed for subscribe tunnel msg.",
                                "Qwixt send failed for subscribe tunnel msg, [uiRet = 0x%x]"};

constexpr uint32_t kOperSubscribeTunnel = MakeAnswerOper(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_TUNNEL_INFO_RSP);
constexpr uint32_t kOperUnsubscribeTunnel = MakeAnswerOper(MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_TUNNEL_INFO_RSP);
constexpr uint32_t kOperUnsubscribeLsp = MakeAnswerOper(MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_LSP_INFO_RSP);
// Built with MakeOper, not MakeAnswerOper, because an update answers no request.
constexpr uint32_t kOperTunnelUpdate = MakeOper(MSG_TNQI_UPDATE, TLV_TNQI_SUBS_TUNNEL_UPDATE);

// Returns null when no subscriber has this pid; the callers then fail without queuing anything.
const TNQ_SUBS_COMP_INFO_S* FindSubscriber(const SubscriberList& subscribers, uint32_t pid) {
    return subscribers.FindIf([&](const TNQ_SUBS_COMP_INFO_S& subscriber) { return subscriber.pid == pid; });
}

// The LSP senders and the tunnel senders say it differently.
enum class Asker { Lsp, Tunnel };

// Records the last error when the pid is unknown, so callers only need to return. The asker
// changes nothing but the text.
TNQ_COMP_INFO_S* ClientOf(uint32_t pid, Asker asker, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(pid, ctx);
    if (client) return client;
    if (asker == Asker::Lsp) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Donot find comp info(pid:0x%x)", pid);
    } else {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Donot find the comp info(pid:0x%x)", pid);
    }
    return nullptr;
}

void FillTunnel(TNQI_SUBS_TNNL_ENTRY_S& entry, const TNQ_SUBS_TNNL_KEY_S& key, const TNQ_TUNNEL_CB_S* tunnel,
                Bytes userData) {
    entry.key = key;
    // The tunnel's key is stored, not its address, so the tunnel may go before the entry is
    // packed. Without a tunnel the field is left alone.
    if (tunnel) entry.tunnelKey = tunnel->TunnelKey;
    // The field has 16 bits, so user data must not exceed 65535 bytes.
    entry.userDataLength = static_cast<uint16_t>(userData.size());
}

}  // namespace

Result TNQ_SendSubsLspInfo(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_SUBS_COMP_INFO_S& subscriber,
                           const TNQ_SUBSCRIBE_INFO_S& request, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S* client = ClientOf(subscriber.pid, Asker::Lsp, ctx);
    if (!client) return TNQ_ERR;
    // Captures by reference, so it has to be run before this function returns.
    const auto fill = [&](TNQI_SUBS_UPDATE_ENTRY_S& entry) {
        entry.uiTransNum = request.uiTransNum;
        entry.key = key;
        // Options and filter come from the stored subscriber, not from the request, which gives
        // only the transaction number.
        entry.options = subscriber.options;
        entry.filterEgress = subscriber.optionValue;
        // The packer writes the main TLV only in this state, so a new entry has to start here.
        entry.packState = SubscriptionPackState::First;
        // Kept in the entry because the packer reports a message that does not fit to this
        // channel.
        entry.channel = client->channel;
        entry.userDataLength = static_cast<uint16_t>(subscriber.userData.size());
    };
    const TnqiSend send{oper, TnqiGroup::LspSubscriptionAnswer, kLspAnswer, QWIXT_NORMAL, subscriber.userData};
    return TNQ_QueueTnqiEntry<TNQI_SUBS_UPDATE_ENTRY_S>(client->channel, send, fill, ctx);
}

Result TNQ_SendSubsLspInfoToSingnleComp(const TNQ_SUBSCRIBE_LSP_CB_S& subscription, const TNQ_SUBSCRIBE_INFO_S& request,
                                        uint32_t oper, TNQ_LOCAL_S& ctx) {
    const TNQ_SUBS_COMP_INFO_S* subscriber = FindSubscriber(subscription.subscribers, request.uiSubsPid);
    if (!subscriber) return TNQ_ERR;
    return TNQ_SendSubsLspInfo(subscription.key, *subscriber, request, oper, ctx);
}

// Everything comes from the request, so the answer can be sent when the subscriber is no longer
// listed. Pack state and channel are not set, as the unsubscribe packers read neither.
Result TNQ_SendUnsubsLspInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S* client = ClientOf(request.uiSubsPid, Asker::Lsp, ctx);
    if (!client) return TNQ_ERR;
    const auto fill = [&](TNQI_SUBS_UPDATE_ENTRY_S& entry) {
        entry.uiTransNum = request.uiTransNum;
        entry.key = request.stSubsLspKey;
        entry.options = request.uiSubsFlag;
        entry.filterEgress = request.uiFilterEgressAddr;
        entry.userDataLength = static_cast<uint16_t>(request.pstUserData.size());
    };
    const TnqiSend send{kOperUnsubscribeLsp, TnqiGroup::Answer, kLspUnsubscribed, QWIXT_NORMAL, request.pstUserData};
    return TNQ_QueueTnqiEntry<TNQI_SUBS_UPDATE_ENTRY_S>(client->channel, send, fill, ctx);
}

// Serves subscribe and unsubscribe answers alike; `oper` tells them apart, and a null tunnel is
// allowed.
Result TNQ_SendSubsTnnlInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_COMP_INFO_S& client, const TNQ_TUNNEL_CB_S* tunnel,
                            Bytes userData, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TNQI_SUBS_TNNL_ENTRY_S& entry) {
        entry.uiTransNum = request.uiTransNum;
        entry.options = request.uiSubsFlag;
        FillTunnel(entry, request.stSubsTnnlKey, tunnel, userData);
    };
    return TNQ_QueueTnqiEntry<TNQI_SUBS_TNNL_ENTRY_S>(
        client.channel, {oper, TnqiGroup::Answer, kTunnel, QWIXT_NORMAL, userData}, fill, ctx);
}

Result TNQ_SendSubsTnnlInfoToSingleComp(const TNQ_SUBSCRIBE_INFO_S& request,
                                        const TNQ_SUBSCRIBE_TNNL_CB_S& subscription, TNQ_LOCAL_S& ctx) {
    const TNQ_SUBS_COMP_INFO_S* subscriber = FindSubscriber(subscription.subscribers, request.uiSubsPid);
    if (!subscriber) return TNQ_ERR;
    TNQ_COMP_INFO_S* client = ClientOf(request.uiSubsPid, Asker::Tunnel, ctx);
    if (!client) return TNQ_ERR;
    return TNQ_SendSubsTnnlInfo(request, *client, subscription.tunnel, subscriber->userData, kOperSubscribeTunnel, ctx);
}

// Returns TNQ_OK even if the client is unknown or queuing fails, so the caller cannot tell from
// the result whether an answer went out. The subscribe sender above reports both.
Result TNQ_SendUnsubsTnnlInfoToSingleComp(const TNQ_SUBSCRIBE_INFO_S& request,
                                          const TNQ_SUBSCRIBE_TNNL_CB_S* subscription, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S* client = ClientOf(request.uiSubsPid, Asker::Tunnel, ctx);
    if (!client) return TNQ_OK;
    // The subscription may be null; the answer then carries the key from the request and no tunnel
    // key.
    const TNQ_TUNNEL_CB_S* tunnel = subscription ? subscription->tunnel : nullptr;
    TNQ_SendSubsTnnlInfo(request, *client, tunnel, request.pstUserData, kOperUnsubscribeTunnel, ctx);
    return TNQ_OK;
}

Result TNQ_SendNotifySubsTnnlInfo(const TNQ_SUBSCRIBE_INFO_S& subject, TNQ_COMP_INFO_S& client,
                                  const TNQ_TUNNEL_CB_S* tunnel, Bytes userData, uint32_t change, TNQ_LOCAL_S& ctx) {
    const auto fill = [&](TNQI_SUBS_TNNL_ENTRY_S& entry) {
        FillTunnel(entry, subject.stSubsTnnlKey, tunnel, userData);
        // An update has no transaction number to return, so it carries the client's pid and the
        // change flags instead.
        entry.pid = client.pid;
        entry.updateFlag = change;
    };
    return TNQ_QueueTnqiEntry<TNQI_SUBS_TNNL_ENTRY_S>(
        client.channel, {kOperTunnelUpdate, TnqiGroup::TunnelUpdate, kTunnel, QWIXT_NORMAL, userData}, fill, ctx);
}
