// A GMPLS tunnel is bound to an interface, and the interface manager is told which services run on it,
// and when the tunnel's state or the SRLGs of its LSPs change. A UNI interface (physical type 63) carries
// the physical services, and the forwarding engines hold a UNI entry for it while the working LSP is up;
// each update of such a tunnel downloads the entry, or its deletion, again, and so does each change of the
// working LSP's state between updates: RSVP may release the LSP, or bring it up, before TEM hears of it.
#include "channels/ifm.h"
#include "channels/ifm_codec.h"
#include "fes/feature_download.h"
#include "store/gmpls.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnlc/gmpls.h"
#include "tnq/log.h"

namespace {

constexpr IfmUpdateType kUniServices[] = {TNQ_IFM_UPDATE_PHY_STATE, TNQ_IFM_UPDATE_PHY_IF, TNQ_IFM_UPDATE_BANDWIDTH,
                                          TNQ_IFM_UPDATE_SRLG};
constexpr IfmUpdateType kOtherServices[] = {TNQ_IFM_UPDATE_IFSTATE, TNQ_IFM_UPDATE_SRLG};

bool IsUni(const TNQ_TUNNEL_CB_S& tunnel) { return tunnel.GmplsBindIfPhyType == TNQ_IFM_PHY_TYPE_UNI; }

void ChangeServices(const TNQ_TUNNEL_CB_S& tunnel, IfmServiceAction action, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) return;
    const std::span<const IfmUpdateType> services =
        IsUni(tunnel) ? std::span<const IfmUpdateType>(kUniServices) : std::span<const IfmUpdateType>(kOtherServices);
    for (IfmUpdateType service : services) {
        TNQ_IfmSendChangeServiceMsg(tunnel.GmplsBindIfIndex, tunnel.GmplsBindIfPhyType, action, service, tunnel.StId,
                                    nullptr, ctx);
    }
}

void SendRealUpdate(const TNQ_TUNNEL_CB_S& tunnel, IfmUpdateType type, const TNQ_LSP_KEY_S* lspKey, TNQ_LOCAL_S& ctx) {
    TNQ_IfmSendRealUpdateMsg(tunnel.GmplsBindIfIndex, tunnel.GmplsBindIfPhyType, type, tunnel.StId, lspKey, ctx);
}

// The binding follows the request, and with it the tunnel's place in the tree of bound interfaces.
void FollowBinding(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_EXPECT(tunnel.GmplsBindIfIndex == request.uiGmplsBindIfIndex);
    if (tunnel.BindIfTreeNode.IsLinked()) ctx.tunnels.byBindIf.Erase(tunnel);
    tunnel.GmplsBindIfIndex = request.uiGmplsBindIfIndex;
    // An unbound tunnel has no place in the tree, as when it was added.
    if (tunnel.GmplsBindIfIndex != TNQ_INVALID_IFINDEX) TNQ_EXPECT(ctx.tunnels.byBindIf.Insert(tunnel));
    tunnel.GmplsBindIfPhyType = request.ucGmplsBindIfPhyType;
}

}  // namespace

void TNQ_ProcAddTnlGmplsBindIf(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    ChangeServices(tunnel, TNQ_IFM_SERVICE_ADD, ctx);
}

void TNQ_ProcDelTnlGmplsBindIf(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    ChangeServices(tunnel, TNQ_IFM_SERVICE_DELETE, ctx);
}

void TNQ_UpdateGmplsTunnelInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                               TunnelStateChange change, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) return;
    FollowBinding(request, tunnel, ctx);
    TNQ_INFO(ctx, "Gmpls tunnel bind info (Ifindex = 0x%x, PhyType = 0x%x, StateChg = %u, TunnelState = %u)",
             tunnel.GmplsBindIfIndex, tunnel.GmplsBindIfPhyType, Raw(change), Raw(tunnel.TunnelStatus));

    const bool bound = tunnel.GmplsBindIfIndex != TNQ_INVALID_IFINDEX;
    if (change != TunnelStateChange::None) {
        if (bound)
            SendRealUpdate(tunnel, IsUni(tunnel) ? TNQ_IFM_UPDATE_PHY_STATE : TNQ_IFM_UPDATE_IFSTATE, nullptr, ctx);
        if (change == TunnelStateChange::WentDown) TNQ_GMPLS_ProcLspSrlg(tunnel, nullptr, nullptr, ctx);
    }
    if (!IsUni(tunnel)) return;

    SendRealUpdate(tunnel, TNQ_IFM_UPDATE_PHY_IF, nullptr, ctx);
    SendRealUpdate(tunnel, TNQ_IFM_UPDATE_BANDWIDTH, nullptr, ctx);
    const TNQ_LSP_CB_S* working = TNQ_GetLspCbByXcIndex(tunnel.WorkingLspXcIndex, ctx);
    const bool up = working && working->LspState == TNQ_LSP_UP && bound;
    TNQ_DownloadToAllFesForGmplsUni(tunnel.GmplsBindIfIndex, up ? FESI_OPER_UPDATE : FESI_OPER_DELETE, ctx);
}

void TNQ_FollowGmplsWorkingLspState(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx);
    if (!tunnel || !tunnel->Is(TNQ_TNNL_TYPE_GMPLS) || !IsUni(*tunnel)) return;
    if (tunnel->WorkingLspXcIndex != lsp.LspXcIndex || tunnel->GmplsBindIfIndex == TNQ_INVALID_IFINDEX) return;
    const bool up = lsp.LspState == TNQ_LSP_UP;
    TNQ_DownloadToAllFesForGmplsUni(tunnel->GmplsBindIfIndex, up ? FESI_OPER_UPDATE : FESI_OPER_DELETE, ctx);
}

Result TNQ_GMPLS_ProcLspSrlg(TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_KEY_S* key, const TNQ_SRLG_LIST_S* srlg,
                             TNQ_LOCAL_S& ctx) {
    if (!key) {
        SendRealUpdate(tunnel, TNQ_IFM_UPDATE_SRLG, nullptr, ctx);
        return TNQ_OK;
    }
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByLspIdOrLspKey(TNQ_TUNNEL_KEY_S{}, 0, key, ctx);
    if (!lsp) return TNQ_ERR_FAILED;
    const TNQ_SRLG_LIST_S none{};
    if (TNQ_GMPLS_UpdateLspSrlg(*lsp, srlg ? *srlg : none, ctx) == TNQ_SRLG_CHANGED) {
        SendRealUpdate(tunnel, TNQ_IFM_UPDATE_SRLG, &lsp->key, ctx);
    }
    return TNQ_OK;
}
