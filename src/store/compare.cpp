// The order of subscription keys. Those of tunnels, LSPs and segments are inline in tnq/keys.h.
#include "tnq/keys.h"
#include "tnq/log.h"

namespace {

int TNQ_CompareRemoteLabelLspKey(const TNQ_SUBS_LSP_KEY_S& a, const TNQ_SUBS_LSP_KEY_S& b) {
    return CompareInOrder(a.unLspKey.remoteLabel, b.unLspKey.remoteLabel);
}

int TNQ_CompareBindingSidLspKey(const TNQ_SUBS_LSP_KEY_S& a, const TNQ_SUBS_LSP_KEY_S& b) {
    return CompareInOrder(a.unLspKey.bindingSid, b.unLspKey.bindingSid);
}

// The keys that name an LSP by a label of its tunnel. Those of an unknown type are all equal.
int TNQ_CompareSubscribeLspKeyDef(const TNQ_SUBS_LSP_KEY_S& a, const TNQ_SUBS_LSP_KEY_S& b) {
    switch (a.usLspKeyType) {
        case SubscriptionLspKeyType::RemoteLabel: return TNQ_CompareRemoteLabelLspKey(a, b);
        case SubscriptionLspKeyType::BindingSid: return TNQ_CompareBindingSidLspKey(a, b);
        default: return 0;
    }
}

int TNQ_CompareFTnnlKey(const TNQ_SUBS_TNNL_KEY_S& a, const TNQ_SUBS_TNNL_KEY_S& b) {
    return CompareInOrder(a.uiFTunnelId, b.uiFTunnelId);
}

int TNQ_CompareSTnnlKey(const TNQ_SUBS_TNNL_KEY_S& a, const TNQ_SUBS_TNNL_KEY_S& b) {
    return CompareInOrder(a.StId, b.StId);
}

}  // namespace

int TNQ_CompareUserLspKey(const UserLspKey& a, const UserLspKey& b) {
    return CompareInOrder(a.uiTunnelNameId, b.uiTunnelNameId, a.ucPrimaryFlag, b.ucPrimaryFlag);
}

int TNQ_CompareFwdLspKey(const FwdLspKey& a, const FwdLspKey& b) {
    return CompareInOrder(a.uiFTunnelId, b.uiFTunnelId, a.uiTunnelType, b.uiTunnelType, a.ucPrimaryFlag,
                          b.ucPrimaryFlag);
}

int TNQ_CompareP2pvcDestLspKey(const VcDestLspKey& a, const VcDestLspKey& b) {
    return CompareInOrder(a.uiSourceIpAddr, b.uiSourceIpAddr, a.uiDestIpAddr, b.uiDestIpAddr, a.ucPrimaryFlag,
                          b.ucPrimaryFlag, a.vcId, b.vcId);
}

int TNQ_CompareSubscribeRingLspKey(const TNQ_SUBS_RING_KEY_S& a, const TNQ_SUBS_RING_KEY_S& b) {
    return CompareInOrder(a.RingId, b.RingId, a.direction, b.direction, a.SinkNodeId, b.SinkNodeId);
}

int TNQ_CompareSubscribeLspKey(const TNQ_SUBS_LSP_KEY_S& a, const TNQ_SUBS_LSP_KEY_S& b) {
    if (int order = CompareInOrder(a.usLspKeyType, b.usLspKeyType)) return order;
    const auto& first = a.unLspKey;
    const auto& second = b.unLspKey;
    switch (a.usLspKeyType) {
        case SubscriptionLspKeyType::P2p:
        case SubscriptionLspKeyType::P2mp:
        case SubscriptionLspKeyType::P2pVc:
        case SubscriptionLspKeyType::SrTe: return TNQ_CompareLspKey(first.lsp, second.lsp);
        case SubscriptionLspKeyType::Srh:
        case SubscriptionLspKeyType::Ipv6: return TNQ_CompareIPV6LspKey(first.lsp, second.lsp);
        case SubscriptionLspKeyType::Ipv4User:
        case SubscriptionLspKeyType::User: return TNQ_CompareUserLspKey(first.user, second.user);
        case SubscriptionLspKeyType::Forward: return TNQ_CompareFwdLspKey(first.fwd, second.fwd);
        case SubscriptionLspKeyType::XcIndex: return CompareInOrder(first.xc.uiLspXcIndex, second.xc.uiLspXcIndex);
        case SubscriptionLspKeyType::Ring: return TNQ_CompareSubscribeRingLspKey(first.ring, second.ring);
        default: return TNQ_CompareSubscribeLspKeyDef(a, b);
    }
}

int TNQ_CompareSubscribeTnnlKey(const TNQ_SUBS_TNNL_KEY_S& a, const TNQ_SUBS_TNNL_KEY_S& b) {
    if (int order = CompareInOrder(a.usTnnlKeyType, b.usTnnlKeyType)) return order;
    switch (a.usTnnlKeyType) {
        case SubscriptionTunnelKeyType::FtId: return TNQ_CompareFTnnlKey(a, b);
        case SubscriptionTunnelKeyType::StId: return TNQ_CompareSTnnlKey(a, b);
        default: TNQ_REPORT_FAULT(); return 0;
    }
}
