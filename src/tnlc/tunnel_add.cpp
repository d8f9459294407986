// A tunnel's start in every peer, and the changes of its name index (StId).
//
// The tunnel manager owns the name indexes. When two tunnels claim one, the older claim is out of
// date: that tunnel loses the index, and the request is not refused.
#include "client/send.h"
#include "fes/download.h"
#include "fes/feature_download.h"
#include "frame/debug.h"
#include "frame/health.h"
#include "frame/key_text.h"
#include "liveness/bfd.h"
#include "liveness/gfd.h"
#include "lspc/lsp_control.h"
#include "lspc/subscription.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "tnlc/association.h"
#include "tnlc/gmpls.h"
#include "tnlc/group.h"
#include "tnlc/oam.h"
#include "tnlc/tunnel_control.h"
#include "tnq/log.h"
#include "zok/dru.h"

namespace {

using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

bool AsksForGmpls(const Request& request) { return request.usTunnelType == TNQ_TNNL_TYPE_GMPLS; }

TNQ_TUNNEL_CB_S* HolderOfBindIf(const Request& request, const TNQ_LOCAL_S& ctx) {
    return AsksForGmpls(request) ? TNQ_GetTunnelCBByBindIf(request.uiGmplsBindIfIndex, ctx) : nullptr;
}

void ReportStIdConflict(const TNQ_TUNNEL_CB_S& loser, const Request& request, TNQ_LOCAL_S& ctx) {
    const Ipv4Session old = loser.TunnelKey.Ipv4();
    const Ipv4Session asked = request.stTunnelKey.Ipv4();
    TNQ_INFO(ctx,
             "warning: same stId already exist. [Ingress=0x%x, Egress=0x%x, TunnelID=%u, StId=%u, PriSLspNameId=%u]",
             old.extTunnelId, old.egress, loser.TunnelKey.tunnelId, loser.StId, loser.PriSLspNameId);

    FixedText<256> text;
    text.Append(
        "OldTunnelCb [Ingress=0x%x, Egress=0x%x, TunnelID=%u, StId=%u, PriSLspNameId=%u] "
        "NewTunnelCb [Ingress=0x%x, Egress=0x%x, TunnelID=%u, StId=%u] ",
        old.extTunnelId, old.egress, loser.TunnelKey.tunnelId, loser.StId, loser.PriSLspNameId, asked.extTunnelId,
        asked.egress, request.stTunnelKey.tunnelId, request.uiStId);
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_HEALTH, "%s%s", "StId Conflict Info: ", text.c_str());
}

// Takes the name index away from `loser`, and with it the static LSP, unless that is the keeper's too.
void TNQ_UpdateTnlStIdForIncorrect(TNQ_TUNNEL_CB_S* loser, const TNQ_TUNNEL_CB_S* keeper, const Request& request,
                                   TNQ_LOCAL_S& ctx) {
    if (!loser || loser->StId == 0 || !loser->StIdTreeNode.IsLinked()) return;
    ReportStIdConflict(*loser, request, ctx);

    const uint32_t stId = loser->StId;
    TNQ_UnlinkTunnelStId(*loser, ctx);
    TNQ_ProcDelTnlTpoamReqMode(*loser, ctx);
    loser->StId = 0;
    TNQ_FollowOutLayerTunnelStId(*loser, ctx);
    // The egress OAMs whose backward tunnel went by that index go to GTPOAM without it, or with the index's next
    // holder, as a new master would send them.
    TNQ_UpdateEgressOamInfoByBackWardStid(stId, ctx);

    if (loser == keeper) return;
    if (keeper && keeper->PriSLspNameId == loser->PriSLspNameId) loser->PriSLspNameId = 0;
    TNQ_UnbindStaticLsp(*loser, ctx);
}

void TNQ_UpdateStIdAndInsertTnlCB(TNQ_TUNNEL_CB_S& tunnel, const Request& request, TNQ_LOCAL_S& ctx) {
    tunnel.StId = request.uiStId;
    TNQ_FollowOutLayerTunnelStId(tunnel, ctx);
    // A static LSP finds its tunnel by that index.
    if (tunnel.PriSLspNameId != 0) TNQ_AddSlspNode(tunnel.PriSLspNameId, tunnel.StId, ctx);
    if (tunnel.StId != 0) {
        TNQ_EXPECT(ctx.tunnels.byStId.Insert(tunnel));
        TNQ_ProcAddTnlTpoamReqMode(tunnel, ctx);
        TNQ_UpdateEgressOamInfoByBackWardStid(tunnel.StId, ctx);
    }

    const bool bound = tunnel.Is(TNQ_TNNL_TYPE_GMPLS) && tunnel.GmplsBindIfIndex != TNQ_INVALID_IFINDEX;
    if (AsksForGmpls(request) && bound && !tunnel.BindIfTreeNode.IsLinked()) {
        TNQ_EXPECT(ctx.tunnels.byBindIf.Insert(tunnel));
    }
}

// Each sender records its own failure; none of them stops the others. The reverse path comes first: the trail
// trace of the tunnel's TP-OAM session names the far end that it gives, and no later update sends the session
// again for it.
void TNQ_InitNewTnlCB(TNQ_TUNNEL_CB_S& tunnel, Request& request, TNQ_LOCAL_S& ctx) {
    TNQ_TakeReversePath(request, tunnel, ctx);
    TNQ_ProcAddTnlTpoamReqMode(tunnel, ctx);
    // An egress OAM named before its backward tunnel went to GTPOAM without it; the tunnel is here now.
    if (tunnel.StId != 0) TNQ_UpdateEgressOamInfoByBackWardStid(tunnel.StId, ctx);
    TNQ_ProcAddTnlGmplsBindIf(tunnel, ctx);
    TNQ_DownloadToAllFESForTnnl(tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
    TNQ_ProcSendAddTnlToTNLM(tunnel, ctx);
    TNQ_BackupTunnel(tunnel, ctx);
    tunnel.TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_STARTED;

    if (tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SESSION) {
        TNQ_SendBfdForTunnelSessionMsg(tunnel, TNQ_BFD_ADD_TUNNEL_SESSION, tunnel.Bfd4TunnelReqMode, ctx);
    }
    if (tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SUBSCRIBE) {
        TNQ_SendGfdiForTnlSubsMsg(tunnel.FTunnelId, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
        TNQ_INFO(ctx, "The bfd for tunnel send subscribe.");
    }
    TNQ_TRACE(ctx, "TNQ Process Add Tunnel OK.");
}

}  // namespace

AnswerCode TNQ_UpdateTnlCB(TNQ_TUNNEL_CB_S& tunnel, const Request& request, const TNQ_COMP_INFO_S& tem,
                           TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ create tunnelcb from %x,smoothNum is %u,old:%d,new:%d", tem.pid, tem.uiSmoothNum, tunnel.StId,
             request.uiStId);
    if (request.uiStId != tunnel.StId) {
        if (const TNQ_TUNNEL_CB_S* holder = HolderOfBindIf(request, ctx); holder && holder != &tunnel) {
            const Ipv4Session ends = holder->TunnelKey.Ipv4();
            TNQ_ERROR(
                ctx,
                "Error: one tunnel with same bind if already exist. [Ingress=0x%x, Egress=0x%x, TunnelID=%u, bindif=%u]",
                ends.extTunnelId, ends.egress, holder->TunnelKey.tunnelId, holder->GmplsBindIfIndex);
            return AnswerCode::Failed;
        }
        const uint32_t oldStId = tunnel.StId;
        TNQ_UpdateTnlStIdForIncorrect(&tunnel, &tunnel, request, ctx);
        TNQ_TUNNEL_CB_S* holder = TNQ_FindTnnlByStId(request.uiStId, ctx);
        TNQ_UpdateTnlStIdForIncorrect(holder, &tunnel, request, ctx);
        TNQ_UpdateStIdAndInsertTnlCB(tunnel, request, ctx);
        TNQ_BackupTunnel(tunnel, ctx, "StId changed, Send real update tunnel message to standby.");
        // The subscribers' answers name the StId.
        TNQ_ProcTnnlStIdChange(tunnel, oldStId, ctx);
        if (holder) TNQ_ProcTnnlStIdChange(*holder, request.uiStId, ctx);
        // So do the BFD agent's sessions and subscriptions, and the engines' objects of the static LSPs bound to
        // either index.
        TNQ_UpdateBfdForTnlStIdChange(tunnel, ctx);
        if (holder) TNQ_UpdateBfdForTnlStIdChange(*holder, ctx);
        TNQ_DownloadSlspsBoundToStId(oldStId, ctx);
        TNQ_DownloadSlspsBoundToStId(tunnel.StId, ctx);
    }
    // TEM names the tunnel, so the aging after its smoothing keeps it: an add that TEM makes anew once it has
    // smoothed, the answer to the first having been lost, is answered as kept.
    tunnel.TnnlSmoothNumber = tem.uiSmoothNum;
    TNQ_INFO(ctx, "The tunnel_cb exist, return ok to tem");
    return AnswerCode::Success;
}

Result TNQ_ProcessAddTunnel(Request& request, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = request.stTunnelKey;
    TNQ_COMP_INFO_S& tem = TNQ_GetTemInfoByTnlKeyType(key.type, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ_DEBUG TNQ recv add tunnel msg(%s, StId=%u, Ftid=%u, TunnelFlag=%u, TunnelStatus=%u, TrafficLock=%u, "
              "LsrRole=%u, TnlOutLayerFlag=%u)",
              TunnelKeyText(key).c_str(), request.uiStId, request.uiFtid, request.ucTunnelFlag,
              Raw(request.ucTunnelStatus), request.ucTrafficLock, Raw(request.ucLsrRole), request.ucTnlOutLayerFlag);
    TNQ_TRACE(ctx, "TNQ Process Add Tunnel(%s).", TunnelKeyText(key).c_str());

    if (TNQ_TUNNEL_CB_S* existing = TNQ_FindTunnelCb(key, ctx)) {
        TNQ_RspTemTunnelMsg(existing, request, TNQ_UpdateTnlCB(*existing, request, tem, ctx), tem, ctx);
        return TNQ_OK;
    }

    if (const TNQ_TUNNEL_CB_S* holder = HolderOfBindIf(request, ctx)) {
        const Ipv4Session ends = holder->TunnelKey.Ipv4();
        TNQ_ERROR(
            ctx,
            "Error: one tunnel with same bindif already exist. [Ingress=0x%x, Egress=0x%x, TunnelID=%u, bindif=%u]",
            ends.extTunnelId, ends.egress, holder->TunnelKey.tunnelId, holder->GmplsBindIfIndex);
        TNQ_RspTemTunnelMsg(nullptr, request, AnswerCode::Failed, tem, ctx);
        return TNQ_OK;
    }
    if (TNQ_TUNNEL_CB_S* holder = TNQ_FindTnnlByStId(request.uiStId, ctx)) {
        TNQ_UpdateTnlStIdForIncorrect(holder, nullptr, request, ctx);
        TNQ_ProcTnnlStIdChange(*holder, request.uiStId, ctx);
        TNQ_UpdateBfdForTnlStIdChange(*holder, ctx);
    }

    TNQ_TUNNEL_CB_S* tunnel = TNQ_CreateTunnelCb(request, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Create tunnel failed when proc add Tunnel msg.");
        TNQ_RspTemTunnelMsg(nullptr, request, AnswerCode::Failed, tem, ctx);
        return TNQ_ERR_NOT_CREATED;
    }
    TNQ_InitNewTnlCB(*tunnel, request, ctx);
    TNQ_DownloadSlspsBoundToStId(tunnel->StId, ctx);
    TNQ_RspTemTunnelMsg(tunnel, request, AnswerCode::Success, tem, ctx);
    return TNQ_OK;
}
