// Subscribing and unsubscribing. There is one block for each key that anybody has subscribed to, with the
// list of its subscribers. It lives from the first subscription to the last unsubscription, whether or
// not the LSP or tunnel exists.
#include "lspc/subscription.h"

#include "client/subscription.h"
#include "frame/peers.h"
#include "store/lsp_lookup.h"
#include "store/lsp_subscription.h"
#include "store/ring.h"
#include "store/srtp.h"
#include "store/tunnel_subscription.h"
#include "tnq/channel.h"
#include "tnq/log.h"
#include "tnq/wire/tnqi.h"

namespace {

// Each oper pairs the request's message type with the TLV that answers it. A subscription and a
// one-time query for an LSP share the same TLV, so the message type alone tells the two answers
// apart.
constexpr uint32_t kOperSubscribeAnswer = MakeAnswerOper(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO_RSP);
constexpr uint32_t kOperQueryAnswer = MakeAnswerOper(MSG_TNQI_QUERY, TLV_TNQI_SUBS_LSP_INFO_RSP);
constexpr uint32_t kOperSubscribeTunnel = MakeAnswerOper(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_TUNNEL_INFO_RSP);
constexpr uint32_t kOperUnsubscribeTunnel = MakeAnswerOper(MSG_TNQI_UNSUBSCRIBE, TLV_TNQI_UNSUBS_TUNNEL_INFO_RSP);

// The pid alone identifies a subscriber, so one process has at most one place in a list that is
// checked here before it is added to. Null means that the pid is not in the list.
TNQ_SUBS_COMP_INFO_S* FindSubscriber(const SubscriberList& subscribers, uint32_t pid) {
    return subscribers.FindIf([&](const TNQ_SUBS_COMP_INFO_S& subscriber) { return subscriber.pid == pid; });
}

// Of the LSP that the key names, if that exists and runs over a ring.
const TNQ_LSP_RING_INFO_S* RingOf(const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspInLocalTree(key, 0, ctx);
    // Null covers both a missing LSP and one without a ring. Callers treat the two alike and leave
    // the ring untouched.
    return lsp ? lsp->RingInfo : nullptr;
}

// A repeated LSP subscription changes nothing in the list: pid 7 subscribing twice leaves one
// entry, and one unsubscription removes it. The user data of the first request stays, unlike for
// tunnels.
void TNQ_ProcFindSubsLspCb(TNQ_SUBSCRIBE_LSP_CB_S& subscription, const TNQ_SUBSCRIBE_INFO_S& request,
                           TNQ_LOCAL_S& ctx) {
    if (FindSubscriber(subscription.subscribers, request.uiSubsPid)) return;
    TNQ_AddCompInfoToSubsInfoList(subscription.subscribers, request, ctx);
}

// A subscriber that repeats itself renews its user data, and nothing else.
void TNQ_ProcFindSubsTnnlCb(TNQ_SUBSCRIBE_TNNL_CB_S& subscription, const TNQ_SUBSCRIBE_INFO_S& request,
                            TNQ_LOCAL_S& ctx) {
    const TNQ_SUBS_COMP_INFO_S* subscriber = FindSubscriber(subscription.subscribers, request.uiSubsPid);
    if (!subscriber) {
        TNQ_INFO(ctx, "Insert the comp info to the subscribe lsp cb list");
        TNQ_AddCompInfoToSubsInfoList(subscription.subscribers, request, ctx);
        return;
    }
    TNQ_INFO(ctx, "Find the comp info [pid = 0x%x]", request.uiSubsPid);
    // The copy below writes over the stored bytes in place and cannot resize them, so the lengths
    // must match. With 8 bytes stored and 12 offered, the old 8 stay and an error is logged, but
    // the caller still goes on to answer.
    if (request.pstUserData.size() != subscriber->userData.size()) {
        return TNQ_ERROR(ctx, "User data length changed in subs lsp msg.");
    }
    std::ranges::copy(request.pstUserData, subscriber->userData.begin());
}

void RemoveSubscriber(SubscriberList& subscribers, uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Free the comp info in the subscribe lsp cb");
    TNQ_DelCompInfoFromSubsInfoList(subscribers, pid, ctx);
}

// The caller passes in the counter, so that unknown LSP and unknown tunnel unsubscriptions are
// counted apart.
void RecordUnknownUnsubscription(uint32_t& count, TNQ_LOCAL_S& ctx) {
    ++count;
    TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Donot find the subscribe lsp cb");
}

// A tunnel that the client did not name cannot be looked for, nor kept: it is answered as not found.
bool NamesNoTunnel(const TNQ_SUBSCRIBE_INFO_S& request, uint32_t oper, TNQ_LOCAL_S& ctx) {
    // True means that the request is finished with and the caller must return before it looks up
    // the key.
    if (request.stSubsTnnlKey.usTnnlKeyType != SubscriptionTunnelKeyType::None) return false;
    TNQ_ERROR(ctx, "The subscribe tunnel msg names no tunnel [pid = 0x%x]", request.uiSubsPid);
    // A pid with no registered client gets no answer, yet the request still counts as handled.
    if (TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(request.uiSubsPid, ctx)) {
        TNQ_SendSubsTnnlInfo(request, *client, nullptr, request.pstUserData, oper, ctx);
    }
    return true;
}

}  // namespace

void TNQ_ProcSubscribeLspInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_SUBS_LSP_KEY_S& key = request.stSubsLspKey;
    TNQ_PrintSubsLspKey(key, ctx);

    TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(key);
    if (subscription) {
        TNQ_INFO(ctx, "Finded the subscribe lsp cb");
        TNQ_ProcFindSubsLspCb(*subscription, request, ctx);
    } else {
        subscription = TNQ_CreateSubscribeLspCb(request, ctx);
        // On this path the client gets no answer, only the log entry.
        if (!subscription) return TNQ_ERROR(ctx, "Create subscirbe lsp cb failed");
        TNQ_INFO(ctx, "Insert the comp info to the subscribe lsp cb list");
        TNQ_AddCompInfoToSubsInfoList(subscription->subscribers, request, ctx);
        // Done only when the block is new, so the ring gets one node for the key however many
        // subscribers follow.
        if (const TNQ_LSP_RING_INFO_S* ring = RingOf(key, ctx)) TNQ_AddRingCbSubsNode(*ring, key, ctx);
    }
    // Both branches end here, so a client that was already subscribed is answered again.
    TNQ_SendSubsLspInfoToSingnleComp(*subscription, request, kOperSubscribeAnswer, ctx);
}

void TNQ_ProcUnsubscribeLspInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    // This comes before the lookup, so it also runs for a key that nobody has subscribed to.
    TNQ_SendUnsubsLspInfo(request, ctx);
    const TNQ_SUBS_LSP_KEY_S& key = request.stSubsLspKey;
    TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(key);
    if (!subscription) return RecordUnknownUnsubscription(ctx.lspc.counts.unknownLspUnsubscriptions, ctx);

    RemoveSubscriber(subscription->subscribers, request.uiSubsPid, ctx);
    // Others still subscribe to this key, so the block and the ring's node stay.
    if (!subscription->subscribers.Empty()) return;

    // The ring's node serves all subscribers of the key, so it goes with the last.
    if (const TNQ_LSP_RING_INFO_S* ring = RingOf(key, ctx)) TNQ_DeleteRingCbSubsNode(*ring, key, ctx);
    TNQ_DeleteSubsLspCb(subscription, ctx);
}

void TNQ_ProcSubscribeTnnlInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    if (NamesNoTunnel(request, kOperSubscribeTunnel, ctx)) return;
    TNQ_SUBSCRIBE_TNNL_CB_S* subscription = ctx.lsps.tunnelSubscriptions.Find(request.stSubsTnnlKey);
    if (subscription) {
        TNQ_INFO(ctx, "Finded the subscribe lsp cb");
        TNQ_ProcFindSubsTnnlCb(*subscription, request, ctx);
    } else {
        subscription = TNQ_CreateSubscribeTnnlCb(request, ctx);
        if (!subscription) return TNQ_ERROR(ctx, "Create subscirbe lsp cb failed");
        TNQ_INFO(ctx, "Insert the comp info to the subscribe tnnl cb list");
        TNQ_AddCompInfoToSubsInfoList(subscription->subscribers, request, ctx);
        // Subscribers are never told of a GMPLS tunnel's changes, so they would not hear it go either.
        TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlInLocalTree(request.stSubsTnnlKey, ctx);
        subscription->tunnel = tunnel && !tunnel->Is(TNQ_TNNL_TYPE_GMPLS) ? tunnel : nullptr;
    }
    // Reached for new and repeated subscribers alike, after the list and any renewed user data are
    // in place.
    TNQ_SendSubsTnnlInfoToSingleComp(request, *subscription, ctx);
}

void TNQ_ProcUnsubscribeTnnlInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    if (NamesNoTunnel(request, kOperUnsubscribeTunnel, ctx)) return;
    TNQ_SUBSCRIBE_TNNL_CB_S* subscription = ctx.lsps.tunnelSubscriptions.Find(request.stSubsTnnlKey);
    // Runs before the null check, so an unknown subscription is passed on as null and the sender
    // handles that case too.
    const bool answered = TNQ_SendUnsubsTnnlInfoToSingleComp(request, subscription, ctx) == TNQ_OK;
    if (!subscription) return RecordUnknownUnsubscription(ctx.lspc.counts.unknownTunnelUnsubscriptions, ctx);

    // A subscriber whose answer could not be sent keeps its entry, and so keeps the block alive.
    // With pids 5 and 9 subscribed, a failed answer to 5 leaves both, while a successful one
    // leaves 9 and the block.
    if (answered) RemoveSubscriber(subscription->subscribers, request.uiSubsPid, ctx);
    if (subscription->subscribers.Empty()) TNQ_DeleteSubsTnnlCb(*subscription, ctx);
}

void TNQ_ProcSlaGetLspInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx) {
    if (!TNQ_GetCompInfoByPid(request.uiSubsPid, ctx)) {
        return TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Donot find the sla comp info base [pid = 0x%x]",
                              request.uiSubsPid);
    }
    // This list is local and never joins the subscription trees, so the asker is not found there
    // when the LSP later changes. It exists because the sender takes a subscriber entry.
    SubscriberList passing;
    if (const TNQ_SUBS_COMP_INFO_S* asker = TNQ_AddCompInfoToSubsInfoList(passing, request, ctx)) {
        TNQ_SendSubsLspInfo(request.stSubsLspKey, *asker, request, kOperQueryAnswer, ctx);
        // The entry is taken out again once the answer is sent; the asker pointer must not be used
        // after this.
        TNQ_DelCompInfoFromSubsInfoList(passing, request.uiSubsPid, ctx);
    }
}

void TNQ_GetSlaSubLspKeyForRmtLabelType(const TNQ_TUNNEL_CB_S& tunnel, TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) return;
    // Starts as invalid, so a lookup that sets nothing yields a key with the invalid label rather
    // than an arbitrary one.
    uint32_t label = TNQ_INVALID_LABEL;
    TNQ_GetSrTeFarRemoteLabelByTunnelCb(tunnel, label, ctx);
    // Type and value are replaced together, so whatever the key named before is lost. A label of
    // 16005 gives a RemoteLabel key holding 16005.
    key = {SubscriptionLspKeyType::RemoteLabel, {.remoteLabel = label}};
    TNQ_INFO(ctx, "Srtp remote label subscribe: RemoteLabel=%u.", label);
}
