// The tunnel manager re-sends each SRv6 LSP with its SID stack when it smooths. An LSP that is here is stamped
// as confirmed, and its stack is rebuilt, downloaded and backed up only when it differs; so a smoothing of
// unchanged LSPs costs the engines and the standby nothing. An LSP that is not here is made under its tunnel.
#include <algorithm>

#include "fes/feature_download.h"
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "lspc/lsp_control.h"
#include "lspc/srh.h"
#include "store/lsp.h"
#include "tnlc/tunnel_control.h"

namespace {

// Subscribes the first SID, downloads the stack and backs the LSP up, in that order.
void TNQ_InstallSmoothedSrhStack(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_ProcIpv6SIDSubOrUnsub(*lsp.Ipv6SIDLsp, true, ctx);
    TNQ_DownloadToAllFESForSrhSidStack(*lsp.Ipv6SIDLsp, FESI_OPER_UPDATE, ctx);
}

void TNQ_BackUpSmoothedSrhLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(&lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
}

// Only as many entries as both stacks have are compared.
bool TNQ_IsSameSidStack(const TNQ_SID_STACK_S& requested, const TNQ_SRH_SID_STACK_S& stack, TNQ_LOCAL_S& ctx) {
    const size_t common = std::min<size_t>({requested.ucSidNum, stack.SIDNum, TNQ_MAX_SIDS});
    const bool entriesEqual = std::equal(stack.sids.begin(), stack.sids.begin() + common, requested.sids.begin());
    if (requested.ucSidNum != stack.SIDNum) {
        TNQ_INFO(ctx, "the sid num is different.");
        if (!entriesEqual) TNQ_INFO(ctx, "the sid stack is different.");
        return false;
    }
    if (!entriesEqual) {
        TNQ_INFO(ctx, "the sid stack is different.");
        return false;
    }
    TNQ_INFO(ctx, " when smooth srh lsp, the sid stack is same as before.");
    return true;
}

Result TNQ_ProcSmoothSrhLspForCreate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& lspKey = request.stLspKey;
    const TNQ_TUNNEL_KEY_S tunnelKey = MakeIpv6TunnelKey(TunnelKeyType::Srh, lspKey.tunnelId, lspKey.ipv6);
    if (!ctx.tunnels.byIpv6Key.Find(tunnelKey)) {
        TNQ_INFO(ctx, "when proc smooth srh lsp create, can not find the tunnel cb.");
        return TNQ_ERR_FAILED;
    }

    TNQ_LSP_CB_S* lsp = nullptr;
    TNQ_LSP_CTRL_CB_S* ctrl = nullptr;
    if (TNQ_CreateLocalResIpv6SIDLsp(request, lsp, ctrl, ctx) != TNQ_OK || !lsp) {
        TNQ_INFO(ctx, "when proc smooth srh lsp create, create srh lsp failed.");
        return TNQ_ERR_FAILED;
    }
    if (!TNQ_EXPECT(lsp->Ipv6SIDLsp)) return TNQ_ERR_FAILED;

    TNQ_InstallSmoothedSrhStack(*lsp, ctx);
    lsp->TnqLspTraceFlag |= TNQ_LSP_TRACE_SRH_ADDED;
    TNQ_RefreshLspState(*lsp, ctx);
    TNQ_BackUpSmoothedSrhLsp(*lsp, ctx);
    return TNQ_OK;
}

Result TNQ_ProcSmoothSrhLspForUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(lsp.Ipv6SIDLsp)) return TNQ_ERR_FAILED;

    // Confirmed in this smoothing whatever becomes of the stack.
    lsp.SmoothVerNum = ctx.peers.tem.uiSmoothNum;
    if (TNQ_IsSameSidStack(request.stSidStack, *lsp.Ipv6SIDLsp, ctx)) {
        // The standby learns no MTU of an SRv6 LSP, which has no out-segment to carry it: a promoted master holds
        // its tunnel's until the tunnel manager's smoothing gives the LSP's own, and the engines get the stack again
        // with it.
        if (request.Has(TNQ_TLV_FLAG_OUT_SEG) && lsp.Mtu != request.out.uiMtu) {
            lsp.Mtu = request.out.uiMtu;
            TNQ_DownloadToAllFESForSrhSidStack(*lsp.Ipv6SIDLsp, FESI_OPER_UPDATE, ctx);
        }
        return TNQ_OK;
    }

    if (TNQ_CreateSrhSIDStackByTemSmooth(request, lsp, ctx) != TNQ_OK || !lsp.Ipv6SIDLsp) {
        TNQ_INFO(ctx, "when smooth srh lsp, update sid stack failed.");
        return TNQ_ERR_FAILED;
    }
    TNQ_InstallSmoothedSrhStack(lsp, ctx);
    TNQ_BackUpSmoothedSrhLsp(lsp, ctx);
    TNQ_RefreshLspState(lsp, ctx);
    return TNQ_OK;
}

}  // namespace

Result TNQ_ProcSmoothSrhLsp(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const KeyText key = LspKeyText(request.stLspKey);
    TNQ_INFO(ctx, "TNQ recv smooth srh lsp msg(%s)", key.c_str());
    if (TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx)) {
        TNQ_INFO(ctx, "Have find the srh lsp cb, and update the lsp.(%s)", key.c_str());
        return TNQ_ProcSmoothSrhLspForUpdate(request, *lsp, ctx);
    }
    TNQ_INFO(ctx, "Do not find the lsp cb when proc smooth srh lsp msg.(%s)", key.c_str());
    return TNQ_ProcSmoothSrhLspForCreate(request, ctx);
}
