// Binding SIDs: a label value that TEM picks for a tunnel and that the engines map onto it. The value
// is reserved at the label agent as it stands, so two tunnels cannot both have it: the second tunnel's
// claim is parked until the first lets the value go, and taken up by the release itself.
#include "client/send.h"
#include "frame/event_log.h"
#include "frame/health.h"
#include "frame/timers.h"
#include "ha/backup_channel.h"
#include "ha/backup_codec.h"
#include "lspc/srte.h"
#include "store/srte.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

void DropParkedClaim(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx) {
    BindingSidRequest* parked = ctx.lsps.bindingSidRequests.Find(TNQ_BindingSidClaimKey(bindingSid, tunnelNameIndex));
    if (!parked) return;
    ctx.lsps.bindingSidRequests.Erase(*parked);
    TNQ_Delete(parked);
}

// A grant that answers no open request is a copy of one already answered, perhaps by a refusal. Unless the
// binding SID's block holds the value or still waits for an answer, the agent would keep it for nobody, and
// refuse it to the tunnel's next request.
void ReturnUnmatchedGrant(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    if (!answer.Granted()) return;
    if (const TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(answer.label, ctx)) {
        if (sid->LabelState == TNQ_LABEL_STATUS_READY || sid->LabelState == TNQ_LABEL_STATUS_REP_SENT) return;
        if (sid->LabelState == TNQ_LABEL_STATUS_APPLY &&
            TNQ_HoldsZobaniSpecifyLabelReqMsg(sid->TunnelNameIndex, answer.label, LabelUse::BindingSid, ctx)) {
            return;
        }
    }
    TNQ_SendZobaniFreeLabelMsg(answer.label, answer.pool, ctx);
}

}  // namespace

void TNQ_AddTunnelBindingSidInfo(TNQ_TUNNEL_CB_S& tunnel, uint32_t bindingSid, uint32_t reverseBindingSid,
                                 TNQ_LOCAL_S& ctx) {
    tunnel.BindingSid = bindingSid;
    tunnel.ReverseBindingSid = reverseBindingSid;
    TNQ_INFO(ctx, "Proc add binding-sid %u, reverse: %u.", bindingSid, reverseBindingSid);
    if (tunnel.BindingSid != 0) TNQ_ProcCreateBindingSidCb(tunnel.BindingSid, tunnel.StId, ctx);
}

void TNQ_ProcCreateBindingSidCb(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx) {
    if (TNQ_FindBindingSidCbByKey(bindingSid, ctx)) {
        TNQ_ProcBindingSidRejectService(bindingSid, tunnelNameIndex, ctx);
        return;
    }
    TNQ_BINDING_SID_CB_S* sid = TNQ_CreateBindingSidCb(bindingSid, tunnelNameIndex, ctx);
    if (!sid) return TNQ_ERROR(ctx, "Create binding-sid node failed.");
    TNQ_ScheduleLabelFsm(TNQ_LABEL_INPUT_LABEL_ADD, bindingSid, tunnelNameIndex, sid->LabelState,
                         SrLabelType::BindingSid, ctx);
}

void TNQ_DeleteTunnelBindingSidInfo(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc del binding-sid %u", tunnel.BindingSid);
    if (tunnel.BindingSid == 0) return;
    // A claim of the tunnel's own that waits, as one left from before a switchover may, goes first: the
    // release below takes up a waiting claim, and would give the value back to this tunnel.
    DropParkedClaim(tunnel.BindingSid, tunnel.StId, ctx);
    const TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(tunnel.BindingSid, ctx);
    if (sid && sid->TunnelNameIndex == tunnel.StId) {
        TNQ_ProcDeleteBindingSidCb(tunnel.BindingSid, ctx);
        tunnel.BindingSid = 0;
    }
}

void TNQ_UpdateTunnelBindingSidInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                    TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc update binding-sid, old: %u, new: %u, old reverse: %u, new reverse: %u.", tunnel.BindingSid,
             request.uiBindingSid, tunnel.ReverseBindingSid, request.uiReverseBindingSid);
    tunnel.ReverseBindingSid = request.uiReverseBindingSid;
    if (request.uiBindingSid != tunnel.BindingSid) {
        if (tunnel.BindingSid != 0) TNQ_DeleteTunnelBindingSidInfo(tunnel, ctx);
        tunnel.BindingSid = request.uiBindingSid;
        if (tunnel.BindingSid != 0) TNQ_ProcCreateBindingSidCb(tunnel.BindingSid, tunnel.StId, ctx);
        return;
    }
    if (tunnel.BindingSid == 0) return;
    const TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(tunnel.BindingSid, ctx);
    if (!sid) return TNQ_AddTunnelBindingSidInfo(tunnel, request.uiBindingSid, request.uiReverseBindingSid, ctx);
    // A new master knows nothing of the claims that waited on the old one: TEM's smoothing brings them back.
    if (sid->TunnelNameIndex != tunnel.StId && TNQ_IsMaster(ctx)) {
        TNQ_ProcBindingSidRejectService(tunnel.BindingSid, tunnel.StId, ctx);
    }
}

void TNQ_ProcDeleteBindingSidCb(uint32_t bindingSid, TNQ_LOCAL_S& ctx) {
    TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(bindingSid, ctx);
    if (!sid) return;
    if (!TNQ_IsMaster(ctx)) {
        TNQ_DeleteTimer(sid->retryTimer, ctx);
        ctx.lsps.bindingSids.Erase(*sid);
        TNQ_Delete(sid);
        return;
    }
    LabelInput input = TNQ_LABEL_INPUT_LABEL_RELEASE;
    if (sid->LabelState == TNQ_LABEL_STATUS_READY && !ctx.ha.ReleasesWait()) {
        // There is no standby to wait for, so its answer is taken as given.
        TNQ_INFO(ctx, "Release binding-sid, LabelState=%d, HaState=%d.\r\n", sid->LabelState, Raw(ctx.ha.HaState));
        sid->LabelState = TNQ_LABEL_STATUS_REP_SENT;
        input = TNQ_LABEL_INPUT_BACKUP_ACK;
    }
    TNQ_ScheduleLabelFsm(input, bindingSid, sid->TunnelNameIndex, sid->LabelState, SrLabelType::BindingSid, ctx);
}

void TNQ_ProcSpecifyBindingSidRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    if (TNQ_VerifyZobaniSpecifyLabelReqMsg(answer.SegmentIndex, answer.label, LabelUse::BindingSid, answer.transNum,
                                           ctx) != TNQ_OK) {
        return ReturnUnmatchedGrant(answer, ctx);
    }
    TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(answer.label, ctx);
    if (!sid) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                       "Cannot find binding-sid cb when proc request label ack msg [uiLabel = %u][uiTunnel = %u]",
                       answer.label, answer.SegmentIndex);
        if (answer.Granted()) TNQ_SendZobaniFreeLabelMsg(answer.label, answer.pool, ctx);
        return;
    }
    TNQ_INFO(ctx, "TNQ recv specify label request response msg for binding-sid.[uiLabel = %u]", answer.label);
    const LabelInput input = TNQ_LabelInputOfAnswer(answer, ctx);
    // A grant to a block that holds nothing and asked for nothing would otherwise stay with the agent.
    if (answer.Granted() && sid->LabelState == TNQ_LABEL_STATUS_INIT) {
        TNQ_SendZobaniFreeLabelMsg(answer.label, answer.pool, ctx);
    }
    TNQ_ScheduleLabelFsm(input, answer.label, sid->TunnelNameIndex, sid->LabelState, SrLabelType::BindingSid, ctx);
}

void TNQ_ProcHaiRealDelBindingSidRspMsg(const LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv hai real del binding-sid rsp msg[BindingSid=%u].", answer.label);
    if (TNQ_VerifyTnqHaiRelBindingSidAckMsg(answer, ctx) != TNQ_OK) {
        return TNQ_ERROR(ctx, "Verify tnqhai rel lsp ack msg fail");
    }
    const TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(answer.label, ctx);
    if (!sid) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Cannot find binding-sid cb when proc release binding-sid ack msg(%u)",
                       answer.label);
        return;
    }
    TNQ_ScheduleLabelFsm(TNQ_LABEL_INPUT_BACKUP_ACK, answer.label, sid->TunnelNameIndex, sid->LabelState,
                         SrLabelType::BindingSid, ctx);
}

void TNQ_ProcLspChangeByBindingSid(uint32_t bindingSid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc lsp change by binding-sid: BindingSid = %u.", bindingSid);
    TNQ_SUBS_LSP_KEY_S key{};
    key.usLspKeyType = SubscriptionLspKeyType::BindingSid;
    key.unLspKey.bindingSid = bindingSid;
    const TNQ_SUBSCRIBE_LSP_CB_S* subscription = ctx.lsps.lspSubscriptions.Find(key);
    if (!subscription) return TNQ_INFO(ctx, "can not find sub lspcb by keytype (%u).", Raw(key.usLspKeyType));
    TNQ_SendNotifyLspInfoToAllComp(*subscription, ctx);
    TNQ_INFO(ctx, "Send Notify LspInfo To AllComp.[usKeyType:%u].", Raw(key.usLspKeyType));
}

void TNQ_GetSlaSubLspKeyForBindingSid(const TNQ_TUNNEL_CB_S& tunnel, TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key.usLspKeyType = SubscriptionLspKeyType::BindingSid;
    key.unLspKey.bindingSid = tunnel.BindingSid;
    TNQ_INFO(ctx, "Binding-sid subscribe: BindingSid=%u.", tunnel.BindingSid);
}
