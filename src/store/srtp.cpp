// SR-TP. A remote label and a forward tunnel meet in the key of the far end's tunnel: the operator
// configures the label under it, and the forward tunnel names it as its reverse.
#include "store/srtp.h"

#include "fes/feature_download.h"
#include "frame/key_text.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

using RemoteKey = TNQ_SRTP_REMOTE_TUNNEL_KEY_S;

// The tunnel type under which the configuration files the label of an IPv6 tunnel.
constexpr uint32_t kConfiguredIpv6TunnelType = 1;

AddressText IngressText(const RemoteKey& key) {
    return key.isIpv6 ? Ipv6Text(key.ipv6Ingress) : Ipv4Text(key.ipv4Ingress);
}

// A reverse tunnel of the other address family is none.
RemoteKey RemoteKeyOf(const ReverseLspParameters* reverse, const TNQ_TUNNEL_CB_S& tunnel) {
    RemoteKey key{};
    key.isIpv6 = tunnel.TunnelKey.IsIpv6();
    if (!reverse || reverse->stReverseTunnelKey.IsIpv6() != key.isIpv6) return key;
    const TNQ_TUNNEL_KEY_S& far = reverse->stReverseTunnelKey;
    if (key.isIpv6) {
        key.ipv6Ingress = far.ipv6.ingress;
    } else {
        key.ipv4Ingress = far.ipv4.extTunnelId;
    }
    key.tunnelId = far.tunnelId;
    return key;
}

RemoteKey RemoteKeyOf(const TNQ_TUNNEL_CB_S& tunnel) { return RemoteKeyOf(tunnel.ReverseLspInfo, tunnel); }

TNQ_TUNNEL_CB_S* ForwardTunnelOf(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return key.IsStatic() ? nullptr : TNQ_FindTnnlCbByLspKey(key, ctx);
}

RemoteKey TNQ_SRTP_FillRemoteTunnelKeyByCfg(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Fill sr-tp remote tunnel key by cfg [RemoteIngressLsr=%s, RemoteTunnelId=%u].",
             IngressText(configuration.remote).c_str(), configuration.remote.tunnelId);
    return configuration.remote;
}

void TNQ_SRTP_FillRemoteLableCB(TNQ_SRTP_REMOTE_LABEL_CB_S& label, const SrTpRemoteLabelConfiguration& configuration,
                                TNQ_LOCAL_S& ctx) {
    label.RemoteLabel = configuration.RemoteLabel;
    label.remote = TNQ_SRTP_FillRemoteTunnelKeyByCfg(configuration, ctx);
    TNQ_INFO(ctx, "Fill sr-tp remote label cb by cfg success[RemoteLabel=%u].", configuration.RemoteLabel);
}

void ReportTunnelTaken(uint32_t remoteLabel, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "Failed to insert the sr-tp remote tunnel tree [RemoteLabel=%u].", remoteLabel);
}

Result ReplaceRemoteLabel(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx) {
    const TNQ_SRTP_REMOTE_LABEL_CB_S* old = ctx.lsps.remoteLabelsByLabel.Find(configuration.RemoteLabel);
    if (old) {
        // The old entry must outlive an update that is going to be refused.
        const TNQ_SRTP_REMOTE_LABEL_CB_S* holder = ctx.lsps.remoteLabelsByTunnel.Find(configuration.remote);
        if (holder && holder != old) {
            ReportTunnelTaken(configuration.RemoteLabel, ctx);
            return TNQ_SRTP_REFUSED;
        }
        TNQ_INFO(ctx, "Update old remote label [Old: RemoteLabel=%u, IngressLsrId=%s, TunnelId=%u]", old->RemoteLabel,
                 IngressText(old->remote).c_str(), old->remote.tunnelId);
        TNQ_SRTP_DeleteRemoteLabelInfo(configuration.RemoteLabel, ctx);
    }
    return TNQ_SRTP_CreateRemoteLabelInfo(configuration, ctx);
}

// False when there is no such reverse association.
bool DeleteReverseAssociation(const RemoteKey& key, TNQ_LOCAL_S& ctx) {
    TNQ_SRTP_REVERSE_ASSOC_S* node = TNQ_GetSrTpReverseLspAssocNode(key, ctx);
    if (!node) return false;
    TNQ_DeleteSrTpReverseLspAssocNode(node, ctx);
    return true;
}

}  // namespace

// ---- Remote labels ----

Result TNQ_SRTP_ProcUpdEgRemoteLabel(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx) {
    if (!IsGiven(configuration.RemoteLabel)) {
        TNQ_ERROR(ctx, "Sr-tp remote label is invalid.");
        return TNQ_SRTP_REFUSED;
    }
    const Result result = ReplaceRemoteLabel(configuration, ctx);
    if (result != TNQ_OK)
        TNQ_ERROR(ctx, "Failed to create sr-tp remote label [remoteLabel=%u].", configuration.RemoteLabel);
    return result;
}

Result TNQ_SRTP_ProcDelEgRemoteLabel(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx) {
    const TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_GetRemoteLabelCb(configuration.RemoteLabel, ctx);
    if (!label) return TNQ_OK;
    if (TNQ_CompareSrTpRemoteTunnelKey(label->remote, TNQ_SRTP_FillRemoteTunnelKeyByCfg(configuration, ctx)) == 0) {
        TNQ_SRTP_DeleteRemoteLabelInfo(configuration.RemoteLabel, ctx);
    } else {
        TNQ_ERROR(ctx, "Sr-Tp remote tunnel cb can't be found when deleting [RemoteIngress=%s, RemoteTunnelId=%u].",
                  IngressText(configuration.remote).c_str(), configuration.remote.tunnelId);
    }
    return TNQ_OK;
}

Result TNQ_SRTP_CreateRemoteLabelInfo(const SrTpRemoteLabelConfiguration& configuration, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq create sr-tp egress remote label [RemoteLabel=%u, IngressLsrId=%s, TunnelId=%u].",
             configuration.RemoteLabel, IngressText(configuration.remote).c_str(), configuration.remote.tunnelId);
    if (!IsGiven(configuration.RemoteLabel)) {
        TNQ_ERROR(ctx, "Sr-tp remote label is invalid.");
        return TNQ_SRTP_REFUSED;
    }
    if (TNQ_SRTP_GetRemoteLabelCb(configuration.RemoteLabel, ctx)) {
        TNQ_ERROR(ctx, "Sr-tp remote label had already existed when creating [RemoteLabel=%u].",
                  configuration.RemoteLabel);
        return TNQ_SRTP_REFUSED;
    }
    const TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_CreateRemoteLabelCb(configuration, ctx);
    if (!label) {
        TNQ_ERROR(ctx, "Failed to create sr-tp remote label cb [RemoteLabel=%u].", configuration.RemoteLabel);
        return TNQ_SRTP_REFUSED;
    }
    TNQ_DownloadToAllFESForSrTpRemoteLabel(*label, FESI_OPER_UPDATE, ctx);
    return TNQ_OK;
}

void TNQ_SRTP_DeleteRemoteLabelInfo(uint32_t remoteLabel, TNQ_LOCAL_S& ctx) {
    const TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_GetRemoteLabelCb(remoteLabel, ctx);
    if (!label) {
        TNQ_ERROR(ctx, "Sr-Tp remote label can't be found when deleting [RemoteLabel=%u].", remoteLabel);
        return;
    }
    TNQ_DownloadToAllFESForSrTpRemoteLabel(*label, FESI_OPER_DELETE, ctx);
    TNQ_SRTP_DeleteRemoteLabelCb(remoteLabel, ctx);
}

TNQ_SRTP_REMOTE_LABEL_CB_S* TNQ_SRTP_CreateRemoteLabelCb(const SrTpRemoteLabelConfiguration& configuration,
                                                         TNQ_LOCAL_S& ctx) {
    Owned<TNQ_SRTP_REMOTE_LABEL_CB_S> label(TNQ_New<TNQ_SRTP_REMOTE_LABEL_CB_S>(MemClass::SrTp, ctx));
    if (!label) return nullptr;
    TNQ_SRTP_FillRemoteLableCB(*label, configuration, ctx);
    if (!ctx.lsps.remoteLabelsByLabel.Insert(*label)) {
        TNQ_ERROR(ctx, "Failed to insert the sr-tp remote label tree [RemoteLabel=%u].", configuration.RemoteLabel);
        return nullptr;
    }
    if (!ctx.lsps.remoteLabelsByTunnel.Insert(*label)) {
        ctx.lsps.remoteLabelsByLabel.Erase(*label);
        ReportTunnelTaken(configuration.RemoteLabel, ctx);
        return nullptr;
    }
    TNQ_INFO(ctx, "Create sr-tp remote label cb success [RemoteLabel=%u].", configuration.RemoteLabel);
    return label.release();
}

void TNQ_SRTP_DeleteRemoteLabelCb(uint32_t remoteLabel, TNQ_LOCAL_S& ctx) {
    TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_GetRemoteLabelCb(remoteLabel, ctx);
    if (!label) {
        TNQ_ERROR(ctx, "Sr-Tp remote label cb can't be found when deleting [RemoteLabel=%u].", remoteLabel);
        return;
    }
    ctx.lsps.remoteLabelsByLabel.Erase(*label);
    ctx.lsps.remoteLabelsByTunnel.Erase(*label);
    TNQ_Delete(label);
    TNQ_INFO(ctx, "Delete sr-tp remote label cb success [RemoteLabel=%u].", remoteLabel);
}

TNQ_SRTP_REMOTE_LABEL_CB_S* TNQ_SRTP_GetRemoteLabelCb(uint32_t remoteLabel, TNQ_LOCAL_S& ctx) {
    if (IsGiven(remoteLabel)) return ctx.lsps.remoteLabelsByLabel.Find(remoteLabel);
    TNQ_ERROR(ctx, "Sr-Tp remote label is invalid [RemoteLabel=%u].", remoteLabel);
    return nullptr;
}

// ---- From a tunnel to a label and back ----

Result TNQ_GetSrTpLocalRemoteLabelByLspKey(const TNQ_LSP_KEY_S& key, uint32_t& label, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = ForwardTunnelOf(key, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Tnq get sr-te remote label failed, can not get tunnel cb.");
        return TNQ_ERR_FAILED;
    }
    label = tunnel->RemoteLabel;
    TNQ_INFO(ctx, "Tnq get sr-te remote label success: remoteLabel=%u.", label);
    return TNQ_OK;
}

Result TNQ_GetSrTeFarRemoteLabelByTunnelCb(const TNQ_TUNNEL_CB_S& tunnel, uint32_t& label, TNQ_LOCAL_S& ctx) {
    if (!tunnel.ReverseLspInfo) {
        label = TNQ_INVALID_LABEL;
        return TNQ_OK;
    }
    RemoteKey key = RemoteKeyOf(tunnel);
    const TNQ_SRTP_REMOTE_LABEL_CB_S* far = ctx.lsps.remoteLabelsByTunnel.Find(key);
    if (!far && key.isIpv6) {
        key.tunnelType = kConfiguredIpv6TunnelType;
        far = ctx.lsps.remoteLabelsByTunnel.Find(key);
    }
    if (!far) {
        TNQ_ERROR(ctx, "Tnq get sr-te far remote label failed, can not get remote label cb.");
        return TNQ_ERR_FAILED;
    }
    label = far->RemoteLabel;
    TNQ_INFO(ctx, "Tnq get sr-te far remote label success: remoteLabel=%u.", label);
    return TNQ_OK;
}

TNQ_LSP_CB_S* TNQ_GetReverseLspBySubRemoteLabel(uint32_t remoteLabel, TNQ_LOCAL_S& ctx) {
    const TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_GetRemoteLabelCb(remoteLabel, ctx);
    if (!label) {
        TNQ_ERROR(ctx, "Tnq get remote label cb failed, remoteLabel=%u.", remoteLabel);
        return nullptr;
    }
    const TNQ_SRTP_REVERSE_ASSOC_S* node = TNQ_GetSrTpReverseLspAssocNode(label->remote, ctx);
    if (!node) {
        TNQ_ERROR(
            ctx,
            "Tnq get reverse lsp cb failed, can not get SRTP reverse lsp assoc node, RemoteIngress=%s, RemoteTunnelId=%u.",
            IngressText(label->remote).c_str(), label->remote.tunnelId);
        return nullptr;
    }
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(node->FTunnelId, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Tnq get reverse lsp cb failed, can not get tunnel cb by FTunnelId, FTunnelId=%u.",
                  node->FTunnelId);
        return nullptr;
    }
    const uint32_t working = tunnel->WorkingLspXcIndex;
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(working, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "Tnq get reverse lsp cb failed by workingLspXcIndex, WorkingLspXcIndex=%u.", working);
        return nullptr;
    }
    TNQ_INFO(ctx, "Tnq get reverse lsp cb success, WorkingLspXcIndex=%u", working);
    return lsp;
}

// ---- Reverse associations ----

TNQ_SRTP_REVERSE_ASSOC_S* TNQ_CreateSrTpReverseLspAssocNode(const RemoteKey& key, const TNQ_TUNNEL_CB_S& tunnel,
                                                            TNQ_LOCAL_S& ctx) {
    Owned<TNQ_SRTP_REVERSE_ASSOC_S> node(TNQ_New<TNQ_SRTP_REVERSE_ASSOC_S>(MemClass::SrTp, ctx));
    if (!node) {
        ++ctx.lsps.srTpReverseAssociationFailures;
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "alloc the srtp reverse assoc cb failed(%s %d)",
                       IngressText(key).c_str(), key.tunnelId);
        return nullptr;
    }
    node->remote = key;
    node->FTunnelId = tunnel.FTunnelId;
    return ctx.lsps.srTpReverseAssociations.Insert(*node) ? node.release() : nullptr;
}

void TNQ_DeleteSrTpReverseLspAssocNode(TNQ_SRTP_REVERSE_ASSOC_S*& node, TNQ_LOCAL_S& ctx) {
    if (!node) return;
    TNQ_INFO(ctx, "Tnq delete srtp reverse assoc node, key is: RemoteIngress=%s, RemoteTunnelId=%u.",
             IngressText(node->remote).c_str(), node->remote.tunnelId);
    ctx.lsps.srTpReverseAssociations.Erase(*node);
    TNQ_Delete(std::exchange(node, nullptr));
}

TNQ_SRTP_REVERSE_ASSOC_S* TNQ_GetSrTpReverseLspAssocNode(const RemoteKey& key, TNQ_LOCAL_S& ctx) {
    TNQ_SRTP_REVERSE_ASSOC_S* node = ctx.lsps.srTpReverseAssociations.Find(key);
    if (node) {
        TNQ_INFO(ctx, "Tnq get srtp reverse assoc node by reverse lsp key success.");
    } else {
        TNQ_INFO(ctx, "Tnq get srtp reverse assoc node by reverse lsp key failed.");
    }
    return node;
}

TNQ_SRTP_REVERSE_ASSOC_S* TNQ_GetSrTpReverseLspByForwardLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = key.IsIpv6() ? nullptr : ForwardTunnelOf(key, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Tnq get sr-te reverse lsp failed, can not get tunnel cb.");
        return nullptr;
    }
    if (!tunnel->ReverseLspInfo) {
        TNQ_INFO(ctx, "No reverse LSP is configured on the tunnel.");
        return nullptr;
    }
    return TNQ_GetSrTpReverseLspAssocNode(RemoteKeyOf(*tunnel), ctx);
}

void TNQ_UpdateSrTpReverseAssociation(const RemoteKey& oldKey, const RemoteKey& newKey, const TNQ_TUNNEL_CB_S& tunnel,
                                      TNQ_LOCAL_S& ctx) {
    if (oldKey.tunnelId != 0) DeleteReverseAssociation(oldKey, ctx);
    if (newKey.tunnelId == 0) return;
    DeleteReverseAssociation(newKey, ctx);
    TNQ_CreateSrTpReverseLspAssocNode(newKey, tunnel, ctx);
}

void TNQ_ProcessUpdateSrTpReverseAssociation(const ReverseLspParameters& reverse, const TNQ_TUNNEL_CB_S& tunnel,
                                             TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq start proc update srtp reverse assoc.");
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "Tnq proc srtp reverse assoc, but TnnlType is not SR-TE.");
        return;
    }
    const RemoteKey oldKey = RemoteKeyOf(tunnel);
    const RemoteKey newKey = RemoteKeyOf(&reverse, tunnel);
    if (oldKey.isIpv6) {
        TNQ_INFO(ctx, "Process srtp6 Reverse associate :old info[RemoteIngress=%s, RemoteTunnelId=%u].",
                 IngressText(oldKey).c_str(), oldKey.tunnelId);
        TNQ_INFO(ctx, "Process srtp6 Reverse associate :new info[RemoteIngress=%s, RemoteTunnelId=%u].",
                 IngressText(newKey).c_str(), newKey.tunnelId);
    } else {
        TNQ_INFO(
            ctx,
            "Process srtp Reverse associate :old info[RemoteIngress=%u, RemoteTunnelId=%u], new info[RemoteIngress=%u, RemoteTunnelId=%u].",
            oldKey.ipv4Ingress, oldKey.tunnelId, newKey.ipv4Ingress, newKey.tunnelId);
    }
    if (TNQ_CompareSrTpReverseLspKey(oldKey, newKey) == 0) {
        TNQ_INFO(ctx, "Process srtp Reverse associate, and old info is the same as the new info.");
        return;
    }
    TNQ_UpdateSrTpReverseAssociation(oldKey, newKey, tunnel, ctx);
}

void TNQ_ProcessDeleteSrTpReverseAssociation(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Tnq start proc delete srtp reverse assoc.");
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "Tnq proc delete srtp reverse assoc, but TnnlType is not SR-TE.");
        return;
    }
    if (!tunnel.ReverseLspInfo) {
        TNQ_INFO(ctx, "No reverse LSP is configured on the tunnel.");
        return;
    }
    const RemoteKey key = RemoteKeyOf(tunnel);
    if (key.isIpv6) {
        TNQ_INFO(ctx, "Process delete srtp6 Reverse associate :[RemoteIngress=%s, RemoteTunnelId=%u].",
                 IngressText(key).c_str(), key.tunnelId);
    } else {
        TNQ_INFO(ctx, "Process delete srtp Reverse associate :[RemoteIngress=%u, RemoteTunnelId=%u].", key.ipv4Ingress,
                 key.tunnelId);
    }
    if (key.tunnelId == 0) return;
    if (DeleteReverseAssociation(key, ctx)) {
        TNQ_INFO(ctx, "Tnq proc delete srtp reverse assoc success.");
    } else {
        TNQ_ERROR(ctx, "Tnq delete srtp Reverse associate, can not get node.");
    }
}

// The far end of an SR-TE tunnel is the ingress of the reverse tunnel that its SR-TP association names.
std::optional<SrTeTunnelRemote> TNQ_GetSrTeTunnelRemote(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LOCAL_S&) {
    const ReverseLspParameters* reverse = tunnel.ReverseLspInfo;
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE) || !reverse) return std::nullopt;
    const TNQ_TUNNEL_KEY_S& far = reverse->stReverseTunnelKey;
    SrTeTunnelRemote remote{};
    if (far.IsIpv6()) {
        remote.ipv6Address = far.ipv6.ingress;
    } else {
        remote.lsrId = far.ipv4.extTunnelId;
    }
    return remote;
}
