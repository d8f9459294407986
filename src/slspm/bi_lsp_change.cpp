// A change of a configured direction of a bidirectional static LSP. The indexes follow the new values on
// both boards; the master then works out what the installed cross-connects need: nothing, an update of one,
// a new reservation of both, or a delete and re-creation of the direction when its in-label changed.
//
// A copy of the entry from before the change describes what is installed, so releases name the old
// segments; the entry in the tree already holds the new configuration, and is what is backed up.
#include "channels/route.h"
#include "client/send.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/bi_xc.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "slspm/walk.h"
#include "tnq/log.h"

namespace {

SlspDirection Other(SlspDirection direction) {
    return direction == SlspDirection::Forward ? SlspDirection::Backward : SlspDirection::Forward;
}

bool SameOutKey(const TNQ_SLSPM_UNISTATICLSP_S& a, const TNQ_SLSPM_UNISTATICLSP_S& b) {
    return a.OutIfIndex == b.OutIfIndex && a.OutLabel == b.OutLabel && a.NextHopIpAddr == b.NextHopIpAddr;
}

bool SameAttributes(const TNQ_SLSPM_UNISTATICLSP_S& a, const TNQ_SLSPM_UNISTATICLSP_S& b) {
    return a.Mtu == b.Mtu && a.bypassFlag == b.bypassFlag && a.Bandwidth[0] == b.Bandwidth[0] && a.Cbs == b.Cbs &&
           a.Pir == b.Pir && a.Pbs == b.Pbs && a.TnlBwCt0 == b.TnlBwCt0 && a.BackupLabel == b.BackupLabel &&
           a.RingBwCt0 == b.RingBwCt0 && a.EnterRingId == b.EnterRingId && a.EnterRingDirect == b.EnterRingDirect &&
           a.EnterSinkNodeId == b.EnterSinkNodeId;
}

bool SameTunnel(const TNQ_SLSPM_UNISTATICLSP_S& a, const TNQ_SLSPM_UNISTATICLSP_S& b) {
    return a.TnlIngressLsrId == b.TnlIngressLsrId && a.TnlEgressLsrId == b.TnlEgressLsrId && a.TunnelId == b.TunnelId;
}

void BackUp(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbBiSlspInfo(entry.LspNameId, TNQ_RB_UPDATE_BISLSP, ctx);
    TNQ_COR_KOT_BackupBiSlspInfo(entry, ctx);
}

uint32_t ShutdownStateOf(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(entry.LspNameId, ctx)) {
        TNQ_INFO(ctx, "ReqNode exist. [TnlNameId:%d,slspNameId:%d,ShutdownState:%u]", node->TnlNameId, entry.LspNameId,
                 entry.bShutdownState);
        return entry.bShutdownState;
    }
    TNQ_INFO(ctx, "Can not find pstReqNode,[LspNameId:%d]", entry.LspNameId);
    entry.bShutdownState = 0;
    return 0;
}

// A new in-label re-creates its direction alone; when the direction is no longer whole then, neither is the
// LSP, and the reverse's cross-connect goes too, as any other change that leaves the LSP incomplete takes it
// down. Gives whether it went.
bool ReleaseReverseOfIncompleteLsp(const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return false;
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
    if (!entry || TNQ_SLSPM_IsBiSlspComplete(*entry, ctx)) return false;
    const NodeRole role = entry->LsrRole;
    TNQ_SLSPM_UnilspReleaseXc(*entry, Other(key.direction), ctx);
    if ((entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx))) {
        entry->forward.ucLspState = entry->backward.ucLspState = entry->ucLspState = 0;
        entry->upTime = {};
        BackUp(*entry, ctx);
    }
    TNQ_SLSPM_SendTemSlspReportMsg(key.LspNameId, LspKeyType::BiStatic, role, ctx);
    return true;
}

// The reverse direction comes in by the interface this one leaves by. When a new in-label moves the direction
// to another interface too, the reverse's cross-connect still names the old one. In direct mode a reverse that is
// up, or could come up on its cross-connect, is connected again by the new one at once: the walk that would find
// it out runs only while the mode lasts, and one that takes over after it looks at an up LSP's route and MTU
// alone, or at a down LSP's new configuration, which may not let it up. The state alone does not tell whether the
// reverse holds a cross-connect: after a soft reset the LSP is down until LSP control reports it ready, while the
// smoothing has already taken its cross-connects back. A reverse that could not come up, as one whose interface
// or outer tunnel went, holds none and is left as it is. Outside direct mode the reverse goes, and the walk
// connects both directions anew once the new interface lets it.
void FollowMovedDirection(const StaticLspId& key, uint32_t oldOutIfIndex, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
    if (!entry || entry->Side(key.direction).OutIfIndex == oldOutIfIndex) return;
    const SlspDirection reverse = Other(key.direction);
    if (!TNQ_SLSPM_IsDirectMode(ctx)) {
        TNQ_SLSPM_UnilspReleaseXc(*entry, reverse, ctx);
    } else if (entry->Side(reverse).ucLspState == 1 || TNQ_SLSPM_UniSlspWouldComeUp(*entry, reverse, ctx)) {
        TNQ_SLSPM_UniSlspConnectXc(*entry, reverse, ctx);
    }
}

}  // namespace

void TNQ_SLSPM_ResetUniSLspForInlabelChange(const StaticLspId& key, const TNQ_CFG_UNI_SLSP_S& data, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_ProcDeleteUniSLspXC(key, ctx);
    if (TNQ_SLSPM_UNISTATICLSP_S* side = TNQ_SLSPM_GetUniSlspByNode(key, ctx)) {
        TNQ_SLSPM_ProcCreateUniSlspXC(data, *side, ctx);
    }
}

void TNQ_SLSPM_RingOnStaticLspRefCount(const TNQ_SLSPM_UNISTATICLSP_S& stored, const TNQ_SLSPM_UNISTATICLSP_S& changed,
                                       TNQ_LOCAL_S& ctx) {
    if (changed.EnterRingId == stored.EnterRingId && changed.EnterSinkNodeId == stored.EnterSinkNodeId) return;
    if (stored.EnterRingId != 0 && stored.EnterSinkNodeId != 0) {
        TNQ_SLSPM_RingNodeRefCountSub(stored.EnterRingId, stored.EnterSinkNodeId, ctx);
    }
    if (changed.EnterRingId != 0 && changed.EnterSinkNodeId != 0) {
        TNQ_SLSPM_RingNodeRefCountAdd(changed.EnterRingId, changed.EnterSinkNodeId, ctx);
    }
}

Result TNQ_SLSPM_ProcDownloadBiSlspXcForUpdate(const TNQ_SLSPM_BISTATICLSP_S& old, TNQ_SLSPM_BISTATICLSP_S& entry,
                                               SlspDirection direction, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) return TNQ_OK;
    const TNQ_SLSPM_UNISTATICLSP_S& before = old.Side(direction);
    const TNQ_SLSPM_UNISTATICLSP_S& after = entry.Side(direction);
    const bool outKeySame = SameOutKey(before, after);
    const bool inKeySame = before.InLabel == after.InLabel &&
                           old.Side(Other(direction)).OutIfIndex == entry.Side(Other(direction)).OutIfIndex;
    const bool attributesSame = SameAttributes(before, after);
    const bool tunnelSame = SameTunnel(before, after);
    if (outKeySame && inKeySame && attributesSame && tunnelSame) {
        TNQ_INFO(ctx, "Cfg no change!");
        return TNQ_OK;
    }
    const uint32_t lspNameId = entry.LspNameId;
    if (!outKeySame || !inKeySame) {
        for (SlspDirection each : kBothSlspDirections) {
            TNQ_SLSPM_BISTATICLSP_S* current = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
            if (!current) return TNQ_OK;
            TNQ_SLSPM_ProcBiSlspMtu(*current, each, ctx);
            TNQ_SLSPM_UniSlspConnectXc(*current, each, ctx);
        }
    }
    if (outKeySame && !attributesSame) {
        TNQ_SLSPM_BISTATICLSP_S* current = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
        if (!current || TNQ_SLSPM_UniSlspUpdateXc(*current, direction, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    }
    if (!tunnelSame) {
        for (SlspDirection each : kBothSlspDirections) {
            TNQ_SLSPM_BISTATICLSP_S* current = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
            if (!current) return TNQ_OK;
            SlspXcInfo info{};
            TNQ_SLSPM_UniSlspGetSlspXcInfo(*current, each, info, ctx);
            TNQ_SLSPM_ProcBiSlspState(*current, each, info.ready, ctx);
        }
    }
    TNQ_SLSPM_BISTATICLSP_S* current = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (current && TNQ_SLSPM_ProcBiSLspStateChange(old.ucLspState, *current, ctx) != 0) {
        BackUp(*current, ctx);
        TNQ_INFO(ctx, "Proc Download BiSlspXc Update success! uiLspNameId:%d,enDirect:%u", lspNameId, Raw(direction));
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcUpdateUniSlsp(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& stored, TNQ_LOCAL_S& ctx) {
    const StaticLspId key{data.uiLspNameIndex, data.enDirectFlag};
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
    if (!entry) return TNQ_OK;
    TNQ_SLSPM_BISTATICLSP_S old = *entry;
    TNQ_INFO(ctx, "Update UniSlsp [uiLspNameid:%d,enDirect:%d].", key.LspNameId, Raw(key.direction));
    TNQ_ProcTrytoUpdateNhpTree(data, stored, ctx);

    if ((key.direction == SlspDirection::Forward || key.direction == SlspDirection::Backward) &&
        data.InLabel != stored.InLabel) {
        const uint32_t oldOutIfIndex = stored.OutIfIndex;
        TNQ_SLSPM_ResetUniSLspForInlabelChange(key, data, ctx);
        if (!ReleaseReverseOfIncompleteLsp(key, ctx)) FollowMovedDirection(key, oldOutIfIndex, ctx);
        return TNQ_OK;
    }

    TNQ_SLSPM_UNISTATICLSP_S scratch{};
    scratch.OutIfIndex = TNQ_SLSP_UNSET;
    TNQ_SLSPM_ConvertUniSlspCfg2Data(data, scratch, ctx);

    TNQ_SLSPM_RingOnStaticLspRefCount(stored, scratch, ctx);
    const bool outIfChanged = scratch.OutIfIndex != stored.OutIfIndex;
    const bool nextHopChanged = stored.NextHopIpAddr != 0 && stored.NextHopIpAddr != scratch.NextHopIpAddr;
    if (outIfChanged) TNQ_SLSPM_DelUniSlspNodeFromIfTree(key, stored.OutIfIndex, ctx);
    if (nextHopChanged) {
        TNQ_ProcRm4UnsubscribeRoute({RouteUserType::BiSlspDirection, key.LspNameId, Raw(key.direction)},
                                    stored.NextHopIpAddr, ctx);
    }
    if (!SameTunnel(scratch, stored) && entry->LsrRole == NodeRole::Transit &&
        key.direction == SlspDirection::Forward && entry->ucLoopbackFlag == 1 && TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "inglsriId or EgresLsrId or tunnelId change,reset loopback alarm.\r\n");
        TNQ_SLSPM_RecoverDelAlarm(TNQ_SLSPM_LoopbackAlarmKey(key.LspNameId), ctx);
        stored.TnlIngressLsrId = scratch.TnlIngressLsrId;
        stored.TnlEgressLsrId = scratch.TnlEgressLsrId;
        stored.TunnelId = scratch.TunnelId;
        TNQ_SLSPM_AddStaticLspAlarm(TNQ_SLSPM_LoopbackAlarmKey(key.LspNameId), ctx);
    }
    TNQ_SLSPM_UpdateUniSlspCfg(stored, scratch, ctx);
    if (TNQ_SLSPM_UNI_NODE_S* node = TNQ_SLSPM_GetUniSlspNode(key, ctx))
        node->stamp = TNQ_SLSPM_CurrentConfigurationStamp(ctx);
    if (outIfChanged) {
        if (Result result = TNQ_SLSPM_AddUniSlspNode2IfTree(key, stored.OutIfIndex, ctx); result != TNQ_OK) {
            return result;
        }
    }
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    if (nextHopChanged && (stored.OutIfIndex == 0 || stored.OutIfIndex == TNQ_SLSP_UNSET)) {
        if (Result result = TNQ_ProcRm4SubscribeRoute(
                {RouteUserType::BiSlspDirection, key.LspNameId, Raw(key.direction)}, stored.NextHopIpAddr, ctx);
            result != TNQ_OK) {
            return result;
        }
    }

    const uint32_t shutdown = ShutdownStateOf(*entry, ctx);
    const bool direct = ctx.config.uiDownloadXcType == 1 && shutdown != 1;
    if (direct && TNQ_SLSPM_CheckIsAllCfgForBiSlsp(*entry, SlspDirection::Forward, ctx) &&
        TNQ_SLSPM_CheckIsAllCfgForBiSlsp(*entry, SlspDirection::Backward, ctx)) {
        TNQ_INFO(ctx, "PTN,downloan XC directly for update(LspNameId: 0x%x, CurrentLspState: %s).", key.LspNameId,
                 entry->ucLspState == 1 ? "Up" : "Down");
        for (SlspDirection each : kBothSlspDirections) {
            if (TNQ_SLSPM_checkOutIfTeLinkForUniSlsp(*entry, each, ctx) == TNQ_OK) continue;
            TNQ_SLSPM_BiSlspReleaseAndSetDown(old, ctx);
            return TNQ_OK;
        }
        TNQ_SLSPM_ProcBiSlspMtu(*entry, key.direction, ctx);
        TNQ_SLSPM_ProcDownloadBiSlspXcForUpdate(old, *entry, key.direction, ctx);
        entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
        // The standby hears of the change from the configuration too, but takes a direction's MTU only from here:
        // an LSP whose state stays is backed up by nothing else, and a promoted standby would send the old MTU.
        if (entry && entry->Side(key.direction).Mtu != old.Side(key.direction).Mtu) BackUp(*entry, ctx);
        if (entry && entry->ucLspState == old.ucLspState) {
            const bool forwardMoved = entry->forward.OutIfIndex != old.forward.OutIfIndex;
            const bool backwardMoved = entry->backward.OutIfIndex != old.backward.OutIfIndex;
            if ((entry->LsrRole == NodeRole::Ingress && forwardMoved) ||
                (entry->LsrRole == NodeRole::Egress && backwardMoved)) {
                TNQ_SLSPM_SendTemSlspReportMsg(key.LspNameId, LspKeyType::BiStatic, entry->LsrRole, ctx);
            }
        }
    } else if (direct && TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(*entry, ctx)) {
        TNQ_INFO(ctx, "PTN slsp enter ring,download XC directly for update(LspNameId: 0x%x).", key.LspNameId);
        TNQ_SLSPM_ProcBiSlspMtu(*entry, key.direction, ctx);
        TNQ_SLSPM_ProcDownloadBiSlspXcForUpdate(old, *entry, key.direction, ctx);
    } else {
        TNQ_SLSPM_BiSlspReleaseAndSetDown(old, ctx);
    }
    if (!SameTunnel(scratch, old.Side(key.direction))) {
        TNQ_SLSPM_ProcUpdateTtsiToTpoam(key.LspNameId, key.direction, ctx);
    }
    return TNQ_OK;
}
