// Takes an object that the tunnel manager no longer holds out of the forwarding engines, the other
// peers and the backups, and frees it. The tunnel manager itself is not told. A peer that cannot be
// reached does not keep the object alive.
#include "ha/staling.h"

#include "channels/gtpoam.h"
#include "fes/download.h"
#include "fes/feature_download.h"
#include "frame/debug.h"
#include "frame/key_text.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/gfd.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "store/lsp.h"
#include "store/oam.h"
#include "store/reverse_association.h"
#include "store/srte.h"
#include "store/srtp.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "store/tunnel_group.h"
#include "tnlc/associated_group.h"
#include "tnlc/gmpls.h"
#include "tnlc/group.h"
#include "tnlc/oam.h"
#include "tnlc/tunnel_control.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

struct EgressOamDeletes {
    uint32_t session;
    uint32_t subscription;
};

EgressOamDeletes DeletesFor(const TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::StaticCr) return {TNQ_GTPOAM_DEL_STATIC_EGRESS_OAM, TNQ_GFD_UNSUBSCRIBE_STATIC_CR_LSP};
    if (key.IsIpv6()) return {TNQ_GTPOAM_DEL_IPV6_EGRESS_OAM, TNQ_GFD_UNSUBSCRIBE_IPV6_EGRESS_OAM};
    return {TNQ_GTPOAM_DEL_EGRESS_OAM, TNQ_GFD_UNSUBSCRIBE_EGRESS_OAM};
}

// A slice of the walk over one tree. Without a stack to find it would only write its lines, so while those are not
// written it is left out.
//
// An LSP without a tunnel here was mostly read back from a record that outlived its tunnel's delete, and backed
// up to the standby as it was read. No tunnel's delete will take the standby's copy with it, so it goes as a
// staled LSP does, the standby told; kept, the copy would come back with a switchover.
bool TNQ_WalkTreeDelStaleLsp(const LspsByKey& lsps, TNQ_LSP_KEY_S& cursor, uint32_t& quota, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.labelStacks == 0 && !TNQ_OutputIsOn(DebugLevel::Info, ctx)) return true;
    return TNQ_WalkSlice(lsps, cursor, quota, [&](TNQ_LSP_CB_S& lsp) {
        TNQ_ReportSrLsp(lsp.key, "if the lsp is srte, need aging when tunnel aging finish.", ctx);
        if (!lsp.SrteLabeStack) {
            TNQ_INFO(ctx, "is not srte lsp.");
        } else if (!TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) {
            TNQ_INFO(ctx, "can not get tunnel CB, so need aging the srte lsp.");
            if (ctx.ha.BacksUpChanges() && !lsp.SrteLabeStack->IsWaitintSlaveDelRsp) {
                TNQ_ProcStalingSrTeLsp(lsp, ctx);
            } else {
                TNQ_DelSrLsp(lsp, ctx);
            }
        }
    });
}

}  // namespace

void TNQ_ProcStalingTnnlCb(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    TNQ_TRACE(ctx, "TNQ Proc Staling Tnnl Cb(%u-%u-%u-%u)", key.tunnelId, key.Ipv4().egress, key.tunnelId,
              key.Ipv4().egress);
    TNQ_DelTnnlCbBfd(tunnel, ctx);
    TNQ_ProcessDelReverseAssociation(tunnel, ctx);
    TNQ_ProcessDeleteSrTpReverseAssociation(tunnel, ctx);
    TNQ_ProcTnnlChange(TunnelState::Down, tunnel, true, ctx);
    // A GMPLS tunnel's binding goes as with a deletion: its services at IFM, and its UNI entry at the engines.
    if (tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) {
        TNQ_ProcDelTnlGmplsBindIf(tunnel, ctx);
        TNQ_DownloadToAllFesForGmplsUni(tunnel.GmplsBindIfIndex, FESI_OPER_DELETE, ctx);
    }

    TNQ_BackupTunnelDelete(tunnel, ctx);
    TNQ_DownloadToAllFESForTnnl(tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_DELETE), ctx);
    TNQ_ProcSendDelTnlToTNLM(tunnel, ctx);
    TNQ_StopBfdForTunnel(tunnel, ctx);
    TNQ_ProcDelTnlTpoamReqMode(tunnel, ctx);

    TNQ_UnbindStaticLsp(tunnel, ctx);
    if (tunnel.Is(TNQ_TNNL_TYPE_SRTE)) TNQ_DelSrLspByTnlKey(key, ctx);
    const uint32_t stId = tunnel.StId;
    TNQ_TUNNEL_CB_S* gone = &tunnel;
    TNQ_DeleteTunnelCb(gone, ctx);
    // As with TEM's delete, the egress OAMs whose backward tunnel this was go to GTPOAM without it.
    if (stId != 0) TNQ_UpdateEgressOamInfoByBackWardStid(stId, ctx);
    TNQ_DownloadSlspsBoundToStId(stId, ctx);
}

void TNQ_ProcStalingTnlGrpCb(TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx) {
    TNQ_UpdateTnlCbGrpIndex(group.uiWorkingFTunnelId, TNQ_INVALID_INDEX, group.uiTunnelGroupIndex, ctx);
    TNQ_DownloadToAllFesForTnlGrp(group, MakeOper(FESI_OBJ_TUNNEL_GROUP, FESI_OPER_DELETE), ctx);
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update tunnel group message to standby.");
        TNQ_SendRBTnlGrp(group, TNQ_RB_DEL_TNLGRP, ctx);
    }
    TNQ_TUNNEL_GROUP_CB_S* gone = &group;
    TNQ_DeleteTunnelGroupCb(gone, ctx);
}

void TNQ_ProcStalingEgressOam(TNQ_EGRESS_OAM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S key = node.key;
    const EgressOamDeletes deletes = DeletesFor(key);
    TNQ_SendGtpoamiEgressOamMsg(key, node.OamInfo.OamBackwardTnlNameID, deletes.session, ctx);
    TNQ_SendGfdiEgressOamSubsMsg(key, deletes.subscription, ctx);
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBEgressOam(key, TNQ_RB_DEL_EGRESS_OAM, ctx);
    TNQ_COR_KOT_DeleteEgressOam(key, ctx);
    TNQ_DelNodeFromEgressOamTree(key, ctx);
}

void TNQ_ProcStalingAssociTnlGrpCb(AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx) {
    const TNQ_ASSOCI_TNL_GRP_KEY_S key = member.key;
    const bool own = key.OriginalFtid == key.SplitFtid;
    if (own) TNQ_ProcBfdForAssociatedGroupMode(key.OriginalFtid, false, ctx);
    // As when TEM deletes the membership: else an active/backup group would go on naming as active a tunnel that is
    // no member, with none at the engines, and the tunnel agent would count a load-balance group's member still.
    TNQ_ProcAssociMemberLeavingWithoutTem(key, ctx);
    const TNQ_TUNNEL_CB_S* split = own ? nullptr : TNQ_GetTunnelCBByFtid(key.SplitFtid, ctx);
    TNQ_UpdateTnlCbOriginalFtid(TNQ_INVALID_INDEX, key.SplitFtid, ctx);
    if (TNQ_IsMaster(ctx)) TNQ_ProcBfdForDelAssoTnlGrp(member, ctx);
    TNQ_DownloadToAllFesForAssociTnlGrp(member, MakeOper(FESI_OBJ_ASSOCI_TNL_GRP, FESI_OPER_DELETE), ctx);
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update associate tunnel group message to standby.");
        TNQ_SendRBAssociTnlGrp(member, TNQ_RB_DEL_ASSOCI_TNLGRP, ctx);
    }
    if (own) {
        TNQ_ForwardMembersLeftWithoutState(key.OriginalFtid, ctx);
        TNQ_DeleteOriginalTnlCb(key.OriginalFtid, ctx);
    }
    AssociTunnelGroupCb* gone = &member;
    TNQ_DeleteAssociateTunnelGroupCb(gone, ctx);
    // The FtIds of the group's tunnels, and of the one that left, may name other LSPs now.
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_TellAssociGrpSubscribers(key.OriginalFtid, ctx);
    if (split) TNQ_TellTunnelSubscribersByFtId(*split, ctx);
}

void TNQ_ProcStalingSrTeLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.SrteLabeStack) return;
    TNQ_INFO(ctx, "TNQ recv delete srte lsp info msg(%s)", LspKeyText(lsp.key).c_str());
    TNQ_ClearTnlLabelDownInfoWhenDelLsp(lsp, ctx);
    TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, FESI_OPER_DELETE, ctx);
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Has slave, Send delete the label stack for (%s)", LspKeyText(lsp.key).c_str());
        TNQ_SendRBRelSrTeLspNoReply(lsp, TNQ_RB_REL_LSP_NO_REPLY, ctx);
    }
    TNQ_COR_KOT_DeleteSrLsp(lsp.key, ctx);
    TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    TNQ_ReportSrLsp(lsp.key, "TNQ_ProcessDelSrTeLsp-finish", ctx);
    TNQ_ReleaseXC(lsp, ctx);
}

void TNQ_ProcStalingStickLabel(TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Staling stick label.[uiPLspId=%u,StickLabelCbLabel=%u]", stickLabel.PLspId,
             stickLabel.StickLabel);
    auto input = TNQ_LABEL_INPUT_LABEL_RELEASE;
    // Without a standby nobody would acknowledge the release, so that is done here.
    if (stickLabel.StickLabelStatus > TNQ_LABEL_STATUS_APPLY && !ctx.ha.ReleasesWait()) {
        TNQ_INFO(ctx, "Release stick lsp, LabelState=%d, HaState=%d.\r\n", stickLabel.StickLabelStatus,
                 Raw(ctx.ha.HaState));
        stickLabel.StickLabelStatus = TNQ_LABEL_STATUS_REP_SENT;
        TNQ_COR_KOT_DeleteStickLabel(stickLabel, ctx);
        input = TNQ_LABEL_INPUT_BACKUP_ACK;
    }
    TNQ_ScheduleLabelFsm(input, stickLabel.StickLabel, stickLabel.PLspId, stickLabel.StickLabelStatus,
                         SrLabelType::StickLabel, ctx);
}

bool TNQ_ProcSmthStaleSRTELspWhenStaleTnlFinished(TNQ_LSP_KEY_S& cursor, uint32_t& quota, TNQ_LOCAL_S& ctx) {
    if (!cursor.IsIpv6()) {
        if (!TNQ_WalkTreeDelStaleLsp(ctx.lsps.byKey, cursor, quota, ctx)) return false;
        cursor = {};
    }
    if (!TNQ_WalkTreeDelStaleLsp(ctx.lsps.ipv6ByKey, cursor, quota, ctx)) return false;
    TNQ_BAS_KOT_CreateBatchBackupTimer(ctx);
    return true;
}
