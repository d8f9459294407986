// The end of a subscription to an LSP, and its key in the log.
#include "store/lsp_subscription.h"

#include "frame/key_text.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

void TNQ_PrintSubsLspKeyDef(const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (key.usLspKeyType) {
        case SubscriptionLspKeyType::BindingSid:
            return TNQ_INFO(ctx, "The subscribe binding-sid key is [BindingSid=%u].", key.unLspKey.bindingSid);
        case SubscriptionLspKeyType::XcIndex: return;
        default: return TNQ_INFO(ctx, "TNQ unknow subscribe lsp key,[usKeyType=%u]", Raw(key.usLspKeyType));
    }
}

}  // namespace

void TNQ_DeleteSubsLspCb(TNQ_SUBSCRIBE_LSP_CB_S*& subscription, TNQ_LOCAL_S& ctx) {
    if (!subscription) return;
    while (auto* subscriber = subscription->subscribers.PopFirst()) TNQ_Delete(subscriber);
    ctx.lsps.lspSubscriptions.Erase(*subscription);
    TNQ_Delete(std::exchange(subscription, nullptr));
    TNQ_INFO(ctx, "TNQ_DEBUG TNQ:Sla lsp cb delete");
}

void TNQ_PrintSubsLspKey(const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto& body = key.unLspKey;
    switch (key.usLspKeyType) {
        case SubscriptionLspKeyType::P2p:
        case SubscriptionLspKeyType::P2mp:
        case SubscriptionLspKeyType::SrTe:
        case SubscriptionLspKeyType::Srh:
        case SubscriptionLspKeyType::Ipv6: return TNQ_INFO(ctx, "The lsp key is(%s)", LspKeyText(body.lsp).c_str());
        case SubscriptionLspKeyType::Ipv4User:
        case SubscriptionLspKeyType::User:
            return TNQ_INFO(ctx,
                            "The subscribe user lsp key is[uiTunnelNameId=0x%x, ucPrimaryFlag=%d, ucCompatibleMode=%d]",
                            body.user.uiTunnelNameId, body.user.ucPrimaryFlag, body.user.ucCompatibleMode);
        case SubscriptionLspKeyType::Forward:
            return TNQ_INFO(ctx,
                            "The subscribe fwd lsp key is[uiFTunnelId=0x%x], [ucPrimaryFlag=%d],[uiTunnelType = 0x%x]",
                            body.fwd.uiFTunnelId, body.fwd.ucPrimaryFlag, body.fwd.uiTunnelType);
        case SubscriptionLspKeyType::P2pVcDest:
            return TNQ_INFO(
                ctx,
                "The subscribe p2p vc dest lsp key is [uiSourceIpAddr=0x%x], [uiDestIpAddr=0x%x], [ucPrimaryFlag=%d]",
                body.vcDest.uiSourceIpAddr, body.vcDest.uiDestIpAddr, body.vcDest.ucPrimaryFlag);
        case SubscriptionLspKeyType::Ring:
            return TNQ_INFO(ctx, "The subscribe ring lsp key is [ring id=%u], [ring direct=%u], [sink node id=%u]",
                            body.ring.RingId, body.ring.direction, body.ring.SinkNodeId);
        case SubscriptionLspKeyType::RemoteLabel:
            return TNQ_INFO(ctx, "The subscribe SRTP key is [RemoteLabel=%u].", body.remoteLabel);
        default: return TNQ_PrintSubsLspKeyDef(key, ctx);
    }
}
