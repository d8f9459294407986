// The release of an LSP's control block. Those outside are told first, while the block can still be
// found; then its links, indexes and side records go. An LSP that still has a segment, a leaf or a
// stack is never released: their own state machines take them away and then ask again.
#include "client/feature_codec.h"
#include "fes/feature_download.h"
#include "fes/send_entry.h"
#include "frame/alarm.h"
#include "frame/key_text.h"
#include "frame/timers.h"
#include "kot/kot.h"
#include "liveness/bfd.h"
#include "lspc/lsp_control.h"
#include "resource/label.h"
#include "selfping/self_ping.h"
#include "store/counters.h"
#include "store/crc.h"
#include "store/gmpls.h"
#include "store/in_segment.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/out_segment.h"
#include "store/session.h"
#include "store/slot_indexes.h"
#include "store/srh.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnlc/oam.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

void LeaveEgressLimit(TNQ_LOCAL_S& ctx) {
    uint32_t& count = ctx.lsps.p2pEgressLspCount;
    if (count == ctx.config.uiEgressLspUpLimit) TNQ_RecoverDelAlarm(TNQ_EGRESS_LSP_LIMIT_ALARM, ctx);
    DecreaseToZero(count);
}

void DeleteBfdSessions(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) {
        TNQ_IngressDeleteCBfdSessionByBfdMode(*tunnel, lsp.LspXcIndex, tunnel->PriLspBfdMode, ctx);
    }
    // A master that empties its store on the way out leaves the agent's sessions to the new one.
    const bool leaving = ctx.work.DoingMaster2Slave || ctx.work.StopWorkState != StopWork::Working;
    if (!leaving) TNQ_UndoLspBfdForReleasedLsp(lsp, ctx);
}

// After the LSP has left its tree.
void UncountLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.Is(TNQ_LSP_TYPE_P2P)) {
        TNQ_DegressionP2pLspCountAndLspCount(ctx);
    } else if (lsp.Is(TNQ_LSP_TYPE_P2MP)) {
        TNQ_DegressionP2mpLspCountAndLspCount(ctx);
    } else if (lsp.Is(TNQ_LSP_TYPE_GMPLS)) {
        DecreaseToZero(ctx.counts.GmplsLspCount);
    }
    TNQ_DegressionLspCountByLsrRole(lsp.LsrRole, lsp.LspType, ctx);
    TNQ_UncountUpGmplsLsp(lsp, ctx);
    TNQ_RecountLspForDisplays(lsp, ctx);
}

}  // namespace

// A master that empties its store on the way out tells nobody.
void TNQ_TellLspSubscribers(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const bool leaving = ctx.work.DoingMaster2Slave || ctx.work.StopWorkState != StopWork::Working;
    if (!TNQ_IsMaster(ctx) || leaving) return;
    TNQ_ProcLspChangeByProtKey(lsp, ctx);
    TNQ_ProcLspChangeBySlots(lsp, ctx);
}

bool TNQ_ReleaseXC(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_CheckCanDeleteLspcb(lsp, ctx)) return false;
    // Its subscribers are told that it has gone; the update finds it no more when it is packed.
    TNQ_TellLspSubscribers(lsp, ctx);
    TNQ_ReleaseBiSlspFromPrimarySlot(lsp, ctx);
    const uint32_t toldTunnel = TNQ_TunnelToldOfBiSlsp(lsp, ctx);
    TNQ_COR_KOT_DeleteLspXc(lsp.key, ctx);
    TNQ_DownloadrSlspAndReleaseBackupLabel(lsp, ctx);
    TNQ_Delete(std::exchange(lsp.RingInfo, nullptr));
    TNQ_ReleaseLspXcIndex(lsp, ctx);
    TNQ_ReleaseLspCbAndrelres(lsp, ctx);
    TNQ_ReleaseAllLspCb(lsp, ctx);
    TNQ_DownloadTunnelLeftByBiSlsp(toldTunnel, ctx);
    return true;
}

bool TNQ_CheckCanDeleteLspcb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_SegmentTreeIsEmptyInLspTree(lsp)) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp,
                  "TNQ_DEBUG TNQ can't release XC because its segmentcb is not empty. (lsp-info=%s, uiLspXcIndex=%u)",
                  LspKeyText(lsp.key).c_str(), lsp.LspXcIndex);
        return false;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG TNQ Release XC. (lsp-info=%s, uiLspXcIndex=%u)",
              LspKeyText(lsp.key).c_str(), lsp.LspXcIndex);
    return true;
}

void TNQ_ReleaseRingBackupLabel(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_RING_INFO_S* ring = lsp.RingInfo;
    if (!ring || !IsGiven(ring->BackupLabel)) return;
    TNQ_SendFesIlmMsgForBackupLabel(MakeOper(FESI_OBJ_ILM, FESI_OPER_DELETE), ring->BackupLabel,
                                    lsp.BackupLabelLspXcIndex, ctx);
    TNQ_SendZobaniFreeLabelMsg(ring->BackupLabel, LabelPool::Static, ctx);
    ring->BackupLabelState = RingBackupLabelState::None;
}

Result TNQ_DownloadrSlspAndReleaseBackupLabel(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.key.IsStatic() || !TNQ_IsMaster(ctx)) return TNQ_OK;

    // The two directions of a bidirectional LSP are one forwarding entry, which goes with the first.
    if (lsp.key.type == LspKeyType::StaticCr || TNQ_GetBiSlspRvsLspCb(lsp.key, ctx)) {
        TNQ_DownloadToAllFESForSlsp(lsp, FESI_OPER_DELETE, ctx);
    }
    TNQ_ReleaseRingBackupLabel(lsp, ctx);
    return TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::InvalidLsp, SlspResource::None, ctx);
}

void TNQ_ReleaseLspXcIndex(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t xcIndex = std::exchange(lsp.BackupLabelLspXcIndex, 0);
    if (xcIndex == 0) return;
    if (TNQ_BACKUP_LABEL_NODE_S* node = ctx.lsps.backupLabels.Find(xcIndex)) {
        ctx.lsps.backupLabels.Erase(*node);
        TNQ_Delete(node);
    }
    TNQ_FreeIndex(xcIndex, IndexType::LspXc, ctx);
}

void TNQ_ReleaseLspCbAndrelres(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::P2p) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Release lsp cb(%s)", LspKeyText(lsp.key).c_str());
        if (lsp.key.type == LspKeyType::P2mp) TNQ_ProcSessionCbWhenDelLsp(lsp, ctx);
    } else if (lsp.LsrRole == NodeRole::Egress) {
        LeaveEgressLimit(ctx);
    } else if (lsp.LsrRole == NodeRole::Ingress) {
        DeleteBfdSessions(lsp, ctx);
    }
}

void TNQ_ReleaseAllLspCb(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    while (TNQ_LSP_CTRL_CB_S* ctrl = lsp.ctrlCbs.First()) TNQ_ReleaseCtrlCb(*ctrl, ctx);

    // A segment-routed LSP counts as empty whatever segments a backup has given it.
    while (TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First()) TNQ_ReleaseInSeg(*inSeg, ctx);
    while (TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First()) TNQ_ReleaseOutSeg(*outSeg, ctx);

    // This timer is found through the XC index, so it is stopped while that still leads here.
    if (lsp.standbyBfdDelayTimer != 0) TNQ_StandbyLspBfdDelayTimerStop(lsp.LspXcIndex, ctx);
    TNQ_DeleteTimer(lsp.waitBfdStateTimer, ctx);

    ctx.lsps.UnlinkByKey(lsp);
    ctx.lsps.byXcIndex.Erase(lsp);
    if (lsp.key.HasStaticLabels() && TNQ_EXPECT(ctx.lsps.staticLabelLsps > 0)) --ctx.lsps.staticLabelLsps;
    TNQ_ReleaseLeafNode(lsp, ctx);
    TNQ_FreeOrHoldLspXcIndex(lsp, ctx);

    // TNQ_ReleaseXC has seen to the ring; a tear-down that comes straight here has not.
    TNQ_Delete(lsp.RingInfo);
    TNQ_ReleaseLspXcIndex(lsp, ctx);

    TNQ_DeleteLspCrcRateRecord(lsp, ctx);
    TNQ_GMPLS_DeleteGmplsLspInfo(lsp, ctx);
    TNQ_Delete(lsp.createTimeStamp);
    if (lsp.SrteLabeStack) TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    if (lsp.Ipv6SIDLsp) TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
    TNQ_ReleaseSelfPing(lsp, ctx);

    UncountLsp(lsp, ctx);
    TNQ_Delete(&lsp);
}

void TNQ_ReleaseCtrlCb(TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    if (!ctrl.inLsp.IsLinked()) return;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DEBUG RELEASE CTRL CB.");
    ctrl.lsp->ctrlCbs.Erase(ctrl);
    TNQ_Delete(&ctrl);
}

void TNQ_ReleaseLeafNode(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "release leaf node.");
    while (TNQ_LEAF_CB_S* leaf = lsp.leaves.First()) {
        if (!TNQ_EXPECT(!leaf->owner || leaf->owner == &lsp)) return;
        lsp.leaves.Erase(*leaf);
        TNQ_Delete(leaf);
    }
}
