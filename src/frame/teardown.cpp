// Tear-down, each thing before what it depends on. The peers go first, so that releasing the objects
// tells nobody; the diagnostics go late, because a release may still report; the memory handles go last.
#include "channels/ifm.h"
#include "channels/route.h"
#include "config/update.h"
#include "display/black_box.h"
#include "display/track_source.h"
#include "frame/alarm.h"
#include "frame/debug.h"
#include "frame/event_log.h"
#include "frame/health.h"
#include "frame/jobs.h"
#include "frame/lifecycle.h"
#include "frame/peers.h"
#include "frame/pipe.h"
#include "frame/statistics.h"
#include "frame/timers.h"
#include "ha/config_restore.h"
#include "ha/overload.h"
#include "kot/kot.h"
#include "selfping/self_ping.h"
#include "slspm/static_lsp.h"
#include "store/crc.h"
#include "store/gmpls.h"
#include "store/in_segment.h"
#include "store/interface.h"
#include "store/lsp.h"
#include "store/lsp_subscription.h"
#include "store/out_segment.h"
#include "store/ring.h"
#include "store/srh.h"
#include "store/srte.h"
#include "store/tools.h"
#include "store/tunnel.h"
#include "store/tunnel_group.h"
#include "store/tunnel_subscription.h"
#include "tnq/memory.h"
#include "zok/qwixt.h"

namespace {

// For elements that own nothing and are linked nowhere else.
template <class Container>
void FreeAll(Container& elements) {
    while (auto* element = elements.PopFirst()) TNQ_Delete(element);
}

void TNQ_ReleaseLspRes(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Free in segment cb in local");
    for (auto& inSeg : ctx.lsps.inSegsByIndex) TNQ_ReleaseInSeg(inSeg, ctx);
    TNQ_INFO(ctx, "Free out segment cb in local");
    for (auto& outSeg : ctx.lsps.outSegsByIndex) TNQ_ReleaseOutSeg(outSeg, ctx);

    TNQ_INFO(ctx, "Free lsp cb in local");
    for (const LspsByKey* lsps : {&ctx.lsps.byKey, &ctx.lsps.ipv6ByKey}) {
        for (TNQ_LSP_CB_S& lsp : *lsps) {
            // The ordinary release refuses an LSP that has leaves or a stack.
            if (!TNQ_ReleaseXC(lsp, ctx)) TNQ_ReleaseAllLspCb(lsp, ctx);
        }
    }
    FreeAll(ctx.lsps.sessions);
    FreeAll(ctx.lsps.backupLabels);
    FreeAll(ctx.lsps.heldXcIndexes);
    FreeAll(ctx.lsps.filledSlots);
}

void ReleaseGroups(TNQ_LOCAL_S& ctx) {
    while (TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.First()) TNQ_DeleteTunnelGroupCb(group, ctx);
    FreeAll(ctx.tunnels.associatedMembers);
    for (OriginalTnlCb& original : ctx.tunnels.originals) FreeAll(original.switches);
    FreeAll(ctx.tunnels.originals);
}

void ReleaseSegmentRouting(TNQ_LOCAL_S& ctx) {
    LspStore& store = ctx.lsps;
    for (auto& stickLabel : store.stickLabelsByXcIndex) TNQ_DeleteLocalResSrTeStickLabel(stickLabel, ctx);
    FreeAll(store.bindingSids);
    FreeAll(store.bindingSidRequests);
    while (store.remoteLabelsByTunnel.PopFirst()) continue;
    FreeAll(store.remoteLabelsByLabel);
    FreeAll(store.srTpReverseAssociations);
    for (auto& sid : ctx.tunnels.sids) TNQ_SRH_DeleteSidInfo(sid, ctx);
}

void TNQ_ReleaseCrcRes(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Free if cb in local");
    for (auto& ifCb : ctx.lsps.interfaces) TNQ_DeleteIfCb(ifCb, ctx);
    TNQ_INFO(ctx, "Free crc if cb in local");
    for (auto& crcIf : ctx.tunnels.crcInterfaces) TNQ_DeleteCrcIfCb(crcIf, ctx);
    for (auto& nextHop : ctx.lsps.nextHops) TNQ_DeleteLspNHPNode(nextHop, ctx);
    for (auto& teLink : ctx.tunnels.teLinks) TNQ_GMPLS_DeleteTeLink(teLink, ctx);
    for (auto& dataLink : ctx.tunnels.dataLinks) TNQ_GMPLS_DeleteDataLinkRes(dataLink, ctx);
    while (ctx.counts.interfaceList.PopFirst()) continue;
    FreeAll(ctx.counts.interfaces);
}

void TNQ_ReleaseSubsLspRes(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Free sla lsp cb in local");
    while (auto* subscription = ctx.lsps.lspSubscriptions.First()) TNQ_DeleteSubsLspCb(subscription, ctx);
}

void TNQ_ReleaseSubsTnnlRes(TNQ_LOCAL_S& ctx) {
    for (auto& subscription : ctx.lsps.tunnelSubscriptions) TNQ_DeleteSubsTnnlCb(subscription, ctx);
}

void TNQ_ReleaseSubsInfo(TNQ_LOCAL_S& ctx) {
    TNQ_ReleaseSubsLspRes(ctx);
    TNQ_ReleaseSubsTnnlRes(ctx);
    FreeAll(ctx.lsps.crcSubscribers);
    for (auto& route : ctx.lsps.routeSubscriptions) FreeAll(route.tunnels);
    FreeAll(ctx.lsps.routeSubscriptions);
    TNQ_FreeAllRouteSubs(ctx);
}

void TNQ_ReleaseReverseAssociationRes(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Free reverse association in local");
    FreeAll(ctx.lsps.reverseAssociations);
}

void ReleaseStore(TNQ_LOCAL_S& ctx) {
    TNQ_ReleaseLspRes(ctx);
    TNQ_SLSPM_DeInit(ctx);
    TNQ_ReleaseSubsInfo(ctx);
    TNQ_ReleaseTnnlRes(ctx);
    ReleaseGroups(ctx);
    ReleaseSegmentRouting(ctx);
    TNQ_ReleaseCrcRes(ctx);
    TNQ_ReleaseReverseAssociationRes(ctx);
    for (auto& ring : ctx.tunnels.rings) TNQ_DeleteRingCbEntry(ring.RingId, ctx);
    FreeAll(ctx.tunnels.slspNodes);
    FreeAll(ctx.tunnels.preemptedSlsps);
    TNQ_DestroyEgressOamTree(ctx);
    TNQ_ReleaseSelfPingRes(ctx);
    FreeAll(ctx.lsps.ttsiEvents);
    FreeAll(ctx.lsps.ipv6TtsiEvents);
    TNQ_DestroyZobanResPool(ctx);
    TNQ_FreeAllAgingLogData(ctx);
}

void ReleaseDiagnostics(TNQ_LOCAL_S& ctx) {
    TNQ_EndTrackSource(ctx);
    TNQ_DeInitPmLib(ctx);
    TNQ_DSYNC_DeInitLib(ctx);
    TNQ_DeinitGenDebugLib(ctx);
    TNQ_DestroyTavuHealthExceptionInfo(ctx);
    TNQ_DestroyEvtLogTree(ctx);
    TNQ_DestroyAlarms(ctx);
    TNQ_HistoryAlarmDestroy(ctx);
    TNQ_DeInitBlackBoxInfo(ctx);
    TNQ_DestroyDbgCondTree(ctx);
}

void TNQ_DestroyMmgrLib(TNQ_LOCAL_S& ctx) {
    ctx.peers.supportChannel = nullptr;
    QWIXT_DestroyLib(ctx.peers.mmgrLib);
}

void TNQ_ReleaseTimer(TNQ_LOCAL_S& ctx) {
    TimerState& timers = ctx.timers;
    for (HOZUN_TIMER* slot :
         {&timers.verify, &timers.batchBackup, &timers.flowRelease, &timers.logStatistic, &timers.biSlspWalk,
          &timers.staticCrLspWalk, &timers.ringWalk, &timers.delayedVerify, &timers.healthBatchBackup}) {
        TNQ_DeleteTimer(*slot, ctx);
    }
    TNQ_DestroyTimerLib(timers.lib, ctx);
}

void TNQ_MemHandleFinalize(TNQ_LOCAL_S& ctx) {
    for (ZOK_MEM_HANDLE& handle : ctx.memory.handles) {
        if (ZOK_RESULT result = ZOK_HandleFinalize(handle); result != ZOK_OK) {
            TNQ_ERROR(ctx, "Memory handle Finalize failed,return %d", result);
            return;
        }
    }
}

}  // namespace

Result TNQ_Destroy(TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) TNQ_UnSubscribeAllComp(ctx);
    TNQ_FreeAllCompInfo(ctx);
    TNQ_DestroyMmgrLib(ctx);
    TNQ_DestroyIfmRegCallbackInfo(ctx);

    ReleaseStore(ctx);
    TNQ_SCH_KOT_DeInit(ctx);
    TNQ_FreeCfgInfoList(ctx);
    TNQ_FreeCfgRecoverList(ctx);
    TNQ_DestroyPipeDataPacket(ctx);

    TNQ_DelAllJobCb(ctx);
    ZOK_JOB_Terminate(ctx.jobs.lib);
    ReleaseDiagnostics(ctx);
    TNQ_ReleaseTimer(ctx);
    TNQ_DestroyLog(ctx);

    if (const size_t left = KEW_MemUserSizeGet(ctx.memory.appHandle); left != 0) {
        TNQ_REPORT_FAULT("%zu bytes are left under the application handle", left);
    }
    KEW_HandleFinalize(ctx.memory.appHandle);
    TNQ_MemHandleFinalize(ctx);
    ctx.work.HadStartWork = false;
    return TNQ_HA_UnSubMemOverloadState(ctx);
}

int32_t TNQ_Destruct(void* context) {
    if (!context) return TNQ_ERR;
    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);
    TNQ_INFO(ctx, "enter TNQ Destruct");
    TNQ_Destroy(ctx);
    return TNQ_OK;
}
