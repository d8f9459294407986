// The tunnels and groups that the tunnel manager re-sends in a smoothing. Tunnel control applies each
// like an update. A group that is missing here is created; a missing tunnel is only reported back.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "client/send.h"
#include "frame/key_text.h"
#include "ha/client_resend.h"
#include "store/tunnel.h"
#include "tnlc/group.h"
#include "tnlc/tunnel_control.h"
#include "tnq/log.h"

namespace {

Result ConfirmTunnel(TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TNL_ERR_INFO_S& error, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = request.stTunnelKey;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(key, ctx);
    if (!tunnel) {
        ++ctx.aging.missingTunnels;
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                       "Do not find the tunnel cb when proc smooth tunnel msg(%s)", TunnelKeyText(key).c_str());
        error.errorCode = AnswerCode::NoTunnel;
        return TNQ_ERR;
    }
    tunnel->TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_SMOOTHED;
    TNQ_INFO(ctx, "Found the tunnel cb(%s)", TunnelKeyText(key).c_str());
    // An error still queued for the tunnel answered an update that TEM has now re-sent whole: sent again, it would
    // tell of slots that the smoothing may fill. What the smoothing finds wrong is told afresh.
    TNQ_CancelTnqiNotifyTnnlErrMsg(key, ctx);
    return TNQ_ProcFindedTnnlCb(request, *tunnel, error, ctx);
}

void SmoothTunnel(TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_TNL_ERR_INFO_S error{};
    if (ConfirmTunnel(request, error, ctx) == TNQ_OK) {
        // As after an update: a slot whose LSP id names no LSP is empty, and TEM is to know it.
        if (error.errorCode == AnswerCode::InvalidLsp) TNQ_SendTnqiNotifyTnnlErrMsg(request.stTunnelKey, error, ctx);
        return;
    }

    const TNQ_TUNNEL_KEY_S& key = request.stTunnelKey;
    TNQ_ERROR(ctx, "SMOOTH_TNNL_FAILED. (TunnP2pEgress=%u, TunnP2pExtID=%u, TunnP2pTnnID=%u)", key.Ipv4().egress,
              key.Ipv4().extTunnelId, key.tunnelId);
    TNQ_PEER_ERROR(ctx, ErrorType::Check, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE,
                   "Smooth tunnel failed when proc smooth tunnel msg(%s)", TunnelKeyText(key).c_str());
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "KeyType=%u.", Raw(key.type));
    TNQ_SendTnqiNotifyTnnlErrMsg(key, error, ctx);
    TNQ_RecordTavuTnlErr(request, ctx);
}

Result Refuse(const char* why, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "%s", why);
    return TNQ_ERR_MSG_LENGTH;
}

}  // namespace

Result TNQ_ProcTemSmoothTnnl(const Tlv& tlv, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
    request.PresetSlotRoles();
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Tunnel type is %u,from %u.", TNQ_TNNL_TYPE_P2P, Raw(client.type));

    const bool decoded = TNQ_DecMsgSmoothTnnl(tlv, request, ctx) == TNQ_OK;
    if (decoded) SmoothTunnel(request, ctx);
    TNQ_FreeCommonLspTunnelMsg(request);
    return decoded ? TNQ_OK : Refuse("Decode smooth tunnel msg failed", ctx);
}

Result TNQ_ProcTemSmoothTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_TNLGRP_MSG_S request{};
    if (TNQ_DecTlvSmoothTnlGrp(tlv, request, ctx) != TNQ_OK || request.uiTunnelGroupIndex == 0) {
        return Refuse("Decode smooth tunnel group msg failed", ctx);
    }
    if (TNQ_ProcessUpdTnlGrp(request, true, ctx) != TNQ_OK) return Refuse("update smooth tunnel group msg failed", ctx);
    return TNQ_OK;
}

Result TNQ_ProcTemSmoothAssociTnlGrp(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_ASSO_TNLGRP_MSG_S request{};
    if (TNQ_DecTlvSmoothAssociTnlGrp(tlv, request, ctx) != TNQ_OK) {
        return Refuse("Decode smooth associate tunnel group msg failed", ctx);
    }
    if (request.uiOriginalFtid == TNQ_INVALID_INDEX && request.uiSplitFtid == TNQ_INVALID_INDEX) {
        return Refuse("Original and split ftid invalid.", ctx);
    }
    if (TNQ_ProcessUpdOrCreateAssoTnlGrp(request, true, ctx) != TNQ_OK) {
        return Refuse("update smooth associate tunnel group msg failed", ctx);
    }
    return TNQ_OK;
}
