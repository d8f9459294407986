// Static CR-LSPs from their configuration to a cross-connect in LSP control: creation, change and deletion,
// the delete-all, the requests to LSP control, and the LSP's state from LSP control's results and its
// interfaces' states, with TEM's reports, the down alarm and the backups.
//
// A CR-LSP is up when LSP control reports its cross-connect ready and the interfaces it needs are up. A
// change that moves a segment reserves the new one first: LSP control keeps the old segments until the new
// ones are reported up, and only then are they released.
#include "slspm/crlsp.h"

#include "channels/route.h"
#include "client/send.h"
#include "fes/feature_download.h"
#include "frame/debug.h"
#include "frame/jobs.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "slspm/walk.h"
#include "store/interface.h"
#include "store/tunnel.h"
#include "tnlc/oam.h"
#include "tnq/log.h"

namespace {

// A slice of the delete-all releases no more than this many cross-connects, so that it stays within a few
// milliseconds however many there are.
constexpr uint32_t kDeletionsPerSlice = 128;

TNQ_JOB_KEY_S DeleteAllKey(const TNQ_LOCAL_S& ctx) {
    return {TNQ_JOB_TYPE_BATCH_DELETE_STATICCRLSP, 0, ctx.self.TnqCid};
}

// Whether the delete-all job that runs on this board will delete a static CR-LSP of this stamp.
bool IsLeftToDeleteAll(const SlspConfigurationStamp& stamp, TNQ_LOCAL_S& ctx) {
    const TNQ_JOB_CB_S* job = TNQ_FindJobCb(DeleteAllKey(ctx), ctx);
    return job && !TNQ_SLSPM_IsCfgSeqNewer(stamp, {job->uiCfgSeqHigh, job->uiCfgSeqLow});
}

TNQ_SLSPM_ROUTE_USER_KEY_S RouteUser(uint32_t lspNameId) { return {RouteUserType::StaticCrLsp, lspNameId, 0}; }

bool IsSet(uint32_t ifIndexOrLabel) { return ifIndexOrLabel != TNQ_SLSP_UNSET; }

struct RequestOf : TNQ_COMMON_LSP_MSG_S {
    RequestOf(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) : TNQ_COMMON_LSP_MSG_S{} {
        TNQ_SLSPM_FillCommonStaticCrLspXc(*this, crLsp, ctx);
    }
};

void BackUp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbStaticCrLspInfo(crLsp.uiLspNameId, TNQ_RB_UPDATE_STATIC_CRLSP, ctx);
    TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, ctx);
}

// The standby takes the configured MTU with the configuration, and learns from the backup that the interface's
// lowered it.
void BackUpIfMtuChanged(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t mtu, TNQ_LOCAL_S& ctx) {
    if (crLsp.uiMtu != mtu) BackUp(crLsp, ctx);
}

void Report(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_SendTemSlspReportMsg(crLsp.uiLspNameId, LspKeyType::StaticCr, crLsp.LsrRole, ctx);
}

void SetUpTimeNow(TNQ_SLSPM_STATIC_CRLSP_S& crLsp) { ZOK_GMT_SystimeGet(crLsp.upTime); }

// An interface the LSP needs: in the store and up. Gives the failure text's verdict.
enum class IfCheck : uint8_t { Up, Missing, Down };
IfCheck CheckInterface(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) return IfCheck::Missing;
    return ifCb->IfState == TNQ_IF_STATE_UP ? IfCheck::Up : IfCheck::Down;
}

// The out- or in-interface of the CR-LSP, logged when asked and it is not there or not up.
bool InterfaceUp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool in, bool log, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = in ? crLsp.uiInIfIndex : crLsp.uiOutIfIndex;
    const IfCheck check = CheckInterface(ifIndex, ctx);
    if (!log) return check == IfCheck::Up;
    switch (check) {
        case IfCheck::Up: return true;
        case IfCheck::Missing:
            TNQ_ERROR(ctx,
                      in ? "Checking in-if failure for StaticCrLsp, no telink enabled on the interface(IfIndex: 0x%x), "
                           "(LspNameId: 0x%x)."
                         : "Checking out-if failure for StaticCrLsp, no telink enabled on the interface(IfIndex: "
                           "0x%x), (LspNameId: 0x%x).",
                      ifIndex, crLsp.uiLspNameId);
            return false;
        case IfCheck::Down:
            TNQ_ERROR(ctx,
                      in ? "Checking StaticCrLsp in-if failure for StaticCrLsp, the interface state is down(IfIndex: "
                           "0x%x),(LspNameId: 0x%x)."
                         : "Checking StaticCrLsp out-if failure for StaticCrLsp, the interface state is down(IfIndex: "
                           "0x%x),(LspNameId: 0x%x).",
                      ifIndex, crLsp.uiLspNameId);
            return false;
    }
    return false;
}

bool InInterfaceUp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool log, TNQ_LOCAL_S& ctx) {
    return !IsSet(crLsp.uiInIfIndex) || InterfaceUp(crLsp, true, log, ctx);
}

bool HasTeLink(uint32_t ifIndex, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    return FindStaticLspTeLink(ifIndex, lspNameId, TeLinkText::Plain, ctx) != nullptr;
}

// The fields whose change an update of the installed cross-connect takes, and the ring fields.
bool AttributesDiffer(const TNQ_SLSPM_STATIC_CRLSP_S& a, const TNQ_SLSPM_STATIC_CRLSP_S& b) {
    return a.uiMtu != b.uiMtu || a.Bandwidth[0] != b.Bandwidth[0] || a.Cbs != b.Cbs || a.Pir != b.Pir ||
           a.Pbs != b.Pbs || a.BackupLabel != b.BackupLabel || a.RingBwCt0 != b.RingBwCt0 ||
           a.EnterRingId != b.EnterRingId || a.EnterRingDirect != b.EnterRingDirect ||
           a.EnterSinkNodeId != b.EnterSinkNodeId || a.bypassFlag != b.bypassFlag;
}

bool RingAttributesDiffer(const TNQ_SLSPM_STATIC_CRLSP_S& a, const TNQ_SLSPM_STATIC_CRLSP_S& b) {
    return a.BackupLabel != b.BackupLabel || a.RingBwCt0 != b.RingBwCt0 || a.EnterRingId != b.EnterRingId ||
           a.EnterRingDirect != b.EnterRingDirect || a.EnterSinkNodeId != b.EnterSinkNodeId || a.Cbs != b.Cbs ||
           a.Pir != b.Pir || a.Pbs != b.Pbs || a.uiMtu != b.uiMtu;
}

bool TunnelKeyDiffers(const TNQ_SLSPM_STATIC_CRLSP_S& a, const TNQ_CFG_STATIC_CRLSP_S& data) {
    return a.tunnelKey.tunnelId != data.TunnelId || a.tunnelKey.ipv4.extTunnelId != data.IngressLsrId ||
           a.tunnelKey.ipv4.egress != data.EgressLsrId;
}

void MoveRingReference(const TNQ_SLSPM_STATIC_CRLSP_S& old, const TNQ_CFG_STATIC_CRLSP_S& data, TNQ_LOCAL_S& ctx) {
    if (old.EnterRingId == data.EnterRingId) {
        if (old.EnterRingId == 0 || old.EnterSinkNodeId == data.EnterSinkNodeId) return;
        if (old.EnterSinkNodeId != 0) TNQ_SLSPM_RingNodeRefCountSub(old.EnterRingId, old.EnterSinkNodeId, ctx);
        if (data.EnterSinkNodeId != 0) TNQ_SLSPM_RingNodeRefCountAdd(data.EnterRingId, data.EnterSinkNodeId, ctx);
        return;
    }
    if (old.EnterRingId != 0 && old.EnterSinkNodeId != 0) {
        TNQ_SLSPM_RingNodeRefCountSub(old.EnterRingId, old.EnterSinkNodeId, ctx);
    }
    if (data.EnterRingId != 0 && data.EnterSinkNodeId != 0) {
        TNQ_SLSPM_RingNodeRefCountAdd(data.EnterRingId, data.EnterSinkNodeId, ctx);
    }
}

// Releases the cross-connect that `old` describes, and sets the CR-LSP in the tree down. Deleting it raises
// no alarm: there is nothing left that would clear it.
Result ReleaseAs(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, const TNQ_SLSPM_STATIC_CRLSP_S& old, bool raiseAlarm,
                 TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "SLSPM release Static CrLsp xc(LspNameId: 0x%x)", crLsp.uiLspNameId);
    TNQ_REL_LSP_MSG_S release{};
    TNQ_SLSPM_FillReleaseStaticCrLspXc(release, old, 0, ctx);
    const Result result = TNQ_LSPCI_ProcCommonLspXcRelease(release, ctx);
    const uint8_t was = std::exchange(crLsp.ucLspState, 0);
    if (was != 0) {
        TNQ_INFO(ctx, "The static cr-lsp status change to %u. [uiLspNameId:%d]", 0, crLsp.uiLspNameId);
        if (raiseAlarm) TNQ_SLSPM_AddStaticLspAlarm(TNQ_SLSPM_CrLspDownAlarmKey(crLsp.uiLspNameId), ctx);
    }
    BackUp(crLsp, ctx);
    return result;
}

Result LinkInterfaces(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_AddStaticCrLspNode2IfTree(crLsp, crLsp.uiOutIfIndex, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    if (TNQ_SLSPM_AddStaticCrLspNode2InIfTree(crLsp, crLsp.uiInIfIndex, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    return TNQ_OK;
}

void UpdateTpoamSession(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (crLsp.LsrRole != NodeRole::Ingress) return;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(MakeStaticCrLspKey(crLsp.uiLspNameId), ctx);
    if (!tunnel || tunnel->OamInfo.OamReqMode == 0) return;
    TNQ_INFO(ctx, "StaticCrLsp Create: Update TnlSession to tpoam(LspNameId: 0x%x).", crLsp.uiLspNameId);
    TNQ_UpdateTpoamTnlSessionForStaticLsp(tunnel->OamInfo, *tunnel, ctx);
}

// The master's share of a creation: a complete CR-LSP is connected at once in direct mode, one that enters a
// ring in any mode, any other by the walk. One whose tunnel TEM has shut down waits as the walk waits.
Result ConnectNew(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool& direct, TNQ_LOCAL_S& ctx) {
    if (crLsp.bShutdownState == 1) {
        TNQ_INFO(ctx, "Tnl is shutdown ,StaticCrLsp not need to setup XC.[uiLspNameId:%u]", crLsp.uiLspNameId);
    } else if (TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(crLsp, ctx) && TNQ_SLSPM_IsDirectMode(ctx)) {
        const Result result = TNQ_SLSPM_StaticCrLspConnectXcWithoutTimer(crLsp, ctx);
        if (result != TNQ_SLSPM_CONNECTED) return result;
        direct = true;
    } else if (TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx)) {
        TNQ_INFO(ctx, "PTN enter ring,download StaticCrLsp XC directly(LspNameId: 0x%x).", crLsp.uiLspNameId);
        if (TNQ_SLSPM_StaticCrLspConnectXc(crLsp, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    } else {
        TNQ_INFO(ctx, "Download StaticCrLsp XC with timer(LspNameId: 0x%x).", crLsp.uiLspNameId);
    }
    UpdateTpoamSession(crLsp, ctx);
    return TNQ_OK;
}

// After the configuration changed: the direct path, a ring's update, or a release of the old cross-connect.
enum class UpdatePath : uint8_t { Direct, Ring, Release };

UpdatePath ChoosePath(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    const bool complete = TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(crLsp, ctx);
    const bool ring = TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx);
    if (const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(crLsp.uiLspNameId, ctx)) {
        TNQ_INFO(ctx, "ReqNode exist. [TnlNameId:%d,slspNameId:%d,ShutdownState:%u]", binding->TnlNameId,
                 crLsp.uiLspNameId, crLsp.bShutdownState);
        const bool shutDown = crLsp.bShutdownState == 1;
        if (!complete) return ring && !shutDown ? UpdatePath::Ring : UpdatePath::Release;
        return shutDown ? UpdatePath::Release : UpdatePath::Direct;
    }
    TNQ_INFO(ctx, "Can not find pstReqNode,[LspNameId:%d]", crLsp.uiLspNameId);
    crLsp.bShutdownState = 0;
    if (complete) return UpdatePath::Direct;
    return ring ? UpdatePath::Ring : UpdatePath::Release;
}

Result UpdateRing(const TNQ_SLSPM_STATIC_CRLSP_S& old, TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "PTN enter ring,download StaticCrLsp XC directly(LspNameId: 0x%x).", crLsp.uiLspNameId);
    return TNQ_SLSPM_ProcUpdateStaticCrLspEntryRing(old, crLsp, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR_FAILED;
}

// The release sets the CR-LSP down itself, so that one that was up raises its down alarm as any release does.
Result ReleaseAfterUpdate(const TNQ_SLSPM_STATIC_CRLSP_S& old, TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    crLsp.downReason = CrLspDownReason::Changed;
    crLsp.upTime = {};
    ReleaseAs(crLsp, old, true, ctx);
    Report(crLsp, ctx);
    return TNQ_OK;
}

Result UpdateDirect(const TNQ_SLSPM_STATIC_CRLSP_S& old, TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_SLSPM_IsDirectMode(ctx)) {
        if (TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx)) return UpdateRing(old, crLsp, ctx);
        return ReleaseAfterUpdate(old, crLsp, ctx);
    }
    if (crLsp.LsrRole != NodeRole::Egress && !HasTeLink(crLsp.uiOutIfIndex, crLsp.uiLspNameId, ctx)) {
        return ReleaseAfterUpdate(old, crLsp, ctx);
    }
    const uint32_t mtu = crLsp.uiMtu;
    TNQ_SLSPM_ProcStaticCrLspMtu(crLsp, ctx);
    if (TNQ_SLSPM_ProcDownloadStaticCrLspXcForUpdate(old, crLsp, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    BackUpIfMtuChanged(crLsp, mtu, ctx);
    if (crLsp.uiMtu != mtu && crLsp.LsrRole == NodeRole::Ingress && crLsp.ucLspState == 1) Report(crLsp, ctx);
    return TNQ_OK;
}

}  // namespace

// ---- Requests to LSP control ----

Result TNQ_SLSPM_StaticCrLspConnectXc(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    RequestOf request(crLsp, ctx);
    ++ctx.slspm.connectsAsked;
    return TNQ_LSPCI_ProcCommonLspXcResv(request, ctx);
}

Result TNQ_SLSPM_StaticCrLspUpdateXc(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    RequestOf request(crLsp, ctx);
    return TNQ_LSPCI_ProcCommonLspXcUpdate(request, ctx);
}

Result TNQ_SLSPM_StaticCrLspGetSlspXcInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, SlspXcInfo& info, TNQ_LOCAL_S& ctx) {
    RequestOf request(crLsp, ctx);
    return TNQ_LSPCI_ProcGetSlspXcInfo(request, &info.ready, &info.bandwidth, &info.inLabel, ctx);
}

Result TNQ_SLSPM_StaticCrLspReleaseXc(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    return ReleaseAs(crLsp, crLsp, true, ctx);
}

Result TNQ_SLSPM_StaticCrLspRelXcForUpd(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, const TNQ_NOTIFY_SLSP_INFO_S& notify,
                                        TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "SLSPM release StaticCrLsp xc for update: LspNameId: 0x%x.", crLsp.uiLspNameId);
    // The notice names the side that was ready last, but an update may have changed both: the release keeps
    // the segments of the configuration and lets every other go, on both sides.
    (void)notify;
    TNQ_REL_LSP_MSG_S release{};
    TNQ_SLSPM_FillReleaseStaticCrLspXc(release, crLsp, static_cast<uint8_t>(SlspResource::None), ctx);
    return TNQ_LSPCI_ProcCommonLspXcRelForUpd(release, ctx);
}

Result TNQ_SLSPM_StaticCrLspConnectXcWithoutTimer(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "PTN,download StaticCrLsp XC directly(LspNameId: 0x%x).", crLsp.uiLspNameId);
    if (crLsp.LsrRole != NodeRole::Egress) {
        const TNQ_IF_CB_S* outIf = FindStaticLspTeLink(crLsp.uiOutIfIndex, crLsp.uiLspNameId, TeLinkText::Plain, ctx);
        if (!outIf) return TNQ_OK;
        const uint32_t mtu = std::exchange(crLsp.uiMtu, TNQ_SLSPM_CalcMtuForStaticCrLsp(crLsp, *outIf, ctx));
        BackUpIfMtuChanged(crLsp, mtu, ctx);
    }
    if (crLsp.LsrRole != NodeRole::Ingress && !HasTeLink(crLsp.uiInIfIndex, crLsp.uiLspNameId, ctx)) return TNQ_OK;
    return TNQ_SLSPM_StaticCrLspConnectXc(crLsp, ctx) == TNQ_OK ? TNQ_SLSPM_CONNECTED : TNQ_ERR_FAILED;
}

bool TNQ_SLSPM_CheckStaticCrLspInterfacesUp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool log, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx)) return true;
    if (crLsp.LsrRole == NodeRole::Egress) return InInterfaceUp(crLsp, log, ctx);
    if (!InterfaceUp(crLsp, false, log, ctx)) return false;
    if (log && IsSet(crLsp.uiInIfIndex)) {
        TNQ_INFO(ctx, "transit and in if interface is not invalid(IfIndex: 0x%x),(LspNameId: 0x%x)", crLsp.uiInIfIndex,
                 crLsp.uiLspNameId);
    }
    return InInterfaceUp(crLsp, log, ctx);
}

// ---- State ----

void TNQ_SLSPM_ProcStaticCrLspState(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint8_t xcState, TNQ_LOCAL_S& ctx) {
    const uint8_t was = std::exchange(crLsp.ucLspState, 0);
    if (TNQ_SLSPM_CheckRequestNode4StaticCrLsp(crLsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Check StaticCrLsp Request Node failed!uiLspNameId:%d.", crLsp.uiLspNameId);
    } else if (TNQ_SLSPM_CheckStaticCrLspInterfacesUp(crLsp, true, ctx)) {
        crLsp.ucLspState = xcState;
    }

    const uint8_t now = crLsp.ucLspState;
    if (was == 1 && now == 0) {
        crLsp.upTime = {};
        Report(crLsp, ctx);
        TNQ_SLSPM_AddStaticLspAlarm(TNQ_SLSPM_CrLspDownAlarmKey(crLsp.uiLspNameId), ctx);
    } else if (was == 0 && now == 1) {
        SetUpTimeNow(crLsp);
        Report(crLsp, ctx);
        TNQ_SLSPM_RecoverDelAlarm(TNQ_SLSPM_CrLspDownAlarmKey(crLsp.uiLspNameId), ctx);
    } else if (was == 1 && now == 1) {
        Report(crLsp, ctx);
    }
    if ((was == 1 && now == 0) || now == 1) {
        if (ctx.ha.BacksUpChanges()) {
            TNQ_SLSPM_SendRbStaticCrLspInfo(crLsp.uiLspNameId, TNQ_RB_UPDATE_STATIC_CRLSP, ctx);
        }
    }
    TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, ctx);
    TNQ_INFO(ctx, "Proc StaticCrLsp State:LspNameId:%d,LspState:%u,XcState:%u", crLsp.uiLspNameId, now, xcState);
}

Result TNQ_SLSPM_ProcTnqNotifyStaticCrLspInfo(const TNQ_NOTIFY_SLSP_INFO_S& notify, uint8_t xcState, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = notify.stLspKey.slsp.LspNameId;
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
    if (!crLsp) {
        TNQ_ERROR(ctx, "Donot find the slspm Static Cr-Lsp,uiLspNameId:%u.", lspNameId);
        return TNQ_OK;
    }
    TNQ_SLSPM_ProcStaticCrLspState(*crLsp, xcState, ctx);
    // Only direct mode moves an LSP to new segments before the old ones go, but the walks may have taken over
    // since: the old segments go whatever the mode is now.
    if (TNQ_SLSPM_IsStaticCrLspComplete(*crLsp, ctx)) {
        const TNQ_IN_SEG_KEY_S& in = notify.inSeg;
        const TNQ_OUT_SEG_KEY_S& out = notify.outSeg;
        const bool same = in.InLabel == crLsp->uiInLabel && in.InIfIndex == crLsp->uiInIfIndex &&
                          out.OutLabel == crLsp->uiOutLabel && out.OutIfIndex == crLsp->uiOutIfIndex &&
                          out.NextHopAddr == crLsp->uiIPv4Addr;
        if (!same) {
            TNQ_ERROR(ctx,
                      "Inseg/outseg's key is defferent from cfg![inseg: InLabel:%d,InIfIndex:%d][outseg: "
                      "OutLabel:%d,OutIfIndex:%d,IP4Addr:0x%x][CfgInseg: InLabel:%d,InIfIndex:%d][CfgOutseg: "
                      "OutLabel:%d,OutIfIndex:%d,IP4Addr:0x%x]",
                      in.InLabel, in.InIfIndex, out.OutLabel, out.OutIfIndex, out.NextHopAddr, crLsp->uiInLabel,
                      crLsp->uiInIfIndex, crLsp->uiOutLabel, crLsp->uiOutIfIndex, crLsp->uiIPv4Addr);
            return TNQ_OK;
        }
        if (xcState == 1) TNQ_SLSPM_StaticCrLspRelXcForUpd(*crLsp, notify, ctx);
    }
    if (notify.ucMsgType == SlspNotifyType::Released) crLsp->preempted = 1;
    return TNQ_OK;
}

void TNQ_SLSPM_ProcStaticCrLspMtu(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (crLsp.LsrRole != NodeRole::Egress) {
        if (const TNQ_IF_CB_S* outIf = TNQ_GetIfCbByIfIndex(crLsp.uiOutIfIndex, ctx)) {
            crLsp.uiMtu = TNQ_SLSPM_CalcMtuForStaticCrLsp(crLsp, *outIf, ctx);
        }
    }
    TNQ_INFO(ctx, "Proc StaticCrLsp Mtu, uiLspNameId:%d,uiMtu:%d", crLsp.uiLspNameId, crLsp.uiMtu);
}

// ---- Configuration ----

Result TNQ_SLSPM_ProcCreateStaticCrLsp(TNQ_CFG_STATIC_CRLSP_S& data, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Static Cr-Lsp create: [LspNameId:%d].", data.uiLspNameIndex);
    // One that a running delete-all has still to delete is added anew: the delete-all came first, and would
    // otherwise take the CR-LSP just added with it.
    if (TNQ_SLSPM_STATIC_CRLSP_S* doomed = TNQ_SLSPM_GetCrSlspCb(data.uiLspNameIndex, ctx);
        doomed && IsLeftToDeleteAll(doomed->stamp, ctx)) {
        doomed->downReason = CrLspDownReason::Deleted;
        TNQ_SLSPM_ProcDeleteStaticCrLsp(data.uiLspNameIndex, ctx);
    }
    if (TNQ_SLSPM_GetCrSlspCb(data.uiLspNameIndex, ctx)) {
        TNQ_INFO(ctx, "Static Cr-Lsp is created already!");
        return TNQ_OK;
    }
    TNQ_SLSPM_STATIC_CRLSP_S* created = nullptr;
    if (TNQ_SLSPM_CreateStaticCrLsp(data, created, ctx) != TNQ_OK || !created) return TNQ_ERR_FAILED;
    TNQ_SLSPM_STATIC_CRLSP_S& crLsp = *created;
    if (crLsp.EnterRingId != 0 && crLsp.EnterSinkNodeId != 0) {
        TNQ_SLSPM_RingNodeRefCountAdd(crLsp.EnterRingId, crLsp.EnterSinkNodeId, ctx);
    }
    if (LinkInterfaces(crLsp, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    if (!IsGiven(crLsp.uiOutIfIndex) &&
        TNQ_ProcRm4SubscribeRoute(RouteUser(crLsp.uiLspNameId), crLsp.uiIPv4Addr, ctx) != TNQ_OK) {
        return TNQ_ERR_FAILED;
    }
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    // The LSP of a CR-LSP deleted a moment ago stays until the standby has let its segments go, and the engines
    // keep its object, which names the session of the configuration: a new configuration takes up that LSP and
    // gives the object its own session, as the engines' next resynchronisation would.
    if (TNQ_LSP_CB_S* held = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(crLsp.uiLspNameId), ctx)) {
        TNQ_DownloadToAllFESForSlsp(*held, FESI_OPER_UPDATE, ctx);
    }
    bool direct = false;
    if (Result result = ConnectNew(crLsp, direct, ctx); result != TNQ_OK) return result;
    return direct ? TNQ_SLSPM_CONNECTED : TNQ_OK;
}

Result TNQ_SLSPM_ProcUpdateStaticCrLsp(const TNQ_CFG_STATIC_CRLSP_S& data, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Static Cr-Lsp update: [uiLspNameId:%d].", data.uiLspNameIndex);
    TNQ_SLSPM_STATIC_CRLSP_S* found = TNQ_SLSPM_GetCrSlspCb(data.uiLspNameIndex, ctx);
    if (!found) return TNQ_ERR_FAILED;
    TNQ_SLSPM_STATIC_CRLSP_S& crLsp = *found;

    if (data.InLabel != crLsp.uiInLabel) {
        TNQ_INFO(ctx, "[PTN-RING]label change, delete and create: [uiLspNameId:%d].", data.uiLspNameIndex);
        crLsp.downReason = CrLspDownReason::Changed;
        TNQ_SLSPM_ProcDeleteStaticCrLsp(data.uiLspNameIndex, ctx);
        TNQ_CFG_STATIC_CRLSP_S again = data;
        TNQ_SLSPM_ProcCreateStaticCrLsp(again, ctx);
        return TNQ_OK;
    }
    MoveRingReference(crLsp, data, ctx);

    const TNQ_SLSPM_STATIC_CRLSP_S old = crLsp;
    const uint32_t lspNameId = crLsp.uiLspNameId;
    const bool outIfChanged = data.OutIfIndex != old.uiOutIfIndex;
    const bool inIfChanged = data.InIfIndex != old.uiInIfIndex;
    bool unsubscribed = false;
    if (outIfChanged && IsSet(old.uiOutIfIndex)) TNQ_SLSPM_DelStaticCrLspNodeFromIfTree(crLsp, old.uiOutIfIndex, ctx);
    if (old.uiIPv4Addr != 0 && old.uiIPv4Addr != data.NextHop) {
        TNQ_ProcRm4UnsubscribeRoute(RouteUser(lspNameId), old.uiIPv4Addr, ctx);
        unsubscribed = true;
    }
    if (inIfChanged && IsSet(old.uiInIfIndex)) TNQ_SLSPM_DelStaticCrLspNodeFromInIfTree(crLsp, old.uiInIfIndex, ctx);

    const bool tunnelChanged = TunnelKeyDiffers(old, data);
    if (TNQ_SLSPM_UpdateStaticCrLsp(data, crLsp, ctx) != TNQ_OK) return TNQ_ERR_FAILED;
    crLsp.stamp = TNQ_SLSPM_CurrentConfigurationStamp(ctx);
    if (tunnelChanged) {
        if (TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(lspNameId), ctx)) {
            TNQ_DownloadToAllFESForSlsp(*lsp, FESI_OPER_UPDATE, ctx);
        }
    }
    if (outIfChanged && TNQ_SLSPM_AddStaticCrLspNode2IfTree(crLsp, crLsp.uiOutIfIndex, ctx) != TNQ_OK) {
        return TNQ_ERR_FAILED;
    }
    if (unsubscribed && !IsGiven(crLsp.uiOutIfIndex) &&
        TNQ_ProcRm4SubscribeRoute(RouteUser(lspNameId), crLsp.uiIPv4Addr, ctx) != TNQ_OK) {
        return TNQ_ERR_FAILED;
    }
    if (inIfChanged && TNQ_SLSPM_AddStaticCrLspNode2InIfTree(crLsp, crLsp.uiInIfIndex, ctx) != TNQ_OK) {
        return TNQ_ERR_FAILED;
    }
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;

    switch (ChoosePath(crLsp, ctx)) {
        case UpdatePath::Direct: return UpdateDirect(old, crLsp, ctx);
        case UpdatePath::Ring: return UpdateRing(old, crLsp, ctx);
        case UpdatePath::Release: return ReleaseAfterUpdate(old, crLsp, ctx);
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcDownloadStaticCrLspXcForUpdate(const TNQ_SLSPM_STATIC_CRLSP_S& old,
                                                    TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    const bool inMoved = old.uiInIfIndex != crLsp.uiInIfIndex || old.uiInLabel != crLsp.uiInLabel;
    const bool outMoved = old.uiOutIfIndex != crLsp.uiOutIfIndex || old.uiOutLabel != crLsp.uiOutLabel ||
                          old.uiIPv4Addr != crLsp.uiIPv4Addr;
    // LSP control keeps the old segments until the new ones are reported up.
    if (inMoved || outMoved) TNQ_SLSPM_StaticCrLspConnectXc(crLsp, ctx);
    if (!outMoved && AttributesDiffer(old, crLsp)) TNQ_SLSPM_StaticCrLspUpdateXc(crLsp, ctx);
    if (old.tunnelKey.tunnelId != crLsp.tunnelKey.tunnelId ||
        old.tunnelKey.ipv4.egress != crLsp.tunnelKey.ipv4.egress ||
        old.tunnelKey.ipv4.extTunnelId != crLsp.tunnelKey.ipv4.extTunnelId) {
        SlspXcInfo info;
        TNQ_SLSPM_StaticCrLspGetSlspXcInfo(crLsp, info, ctx);
        TNQ_SLSPM_ProcStaticCrLspState(crLsp, info.ready, ctx);
    }
    if (old.ucLspState != crLsp.ucLspState) {
        if (crLsp.ucLspState == 0) {
            crLsp.upTime = {};
        } else {
            SetUpTimeNow(crLsp);
        }
        Report(crLsp, ctx);
        BackUp(crLsp, ctx);
    }
    TNQ_INFO(ctx, "Proc Download StaticCrLsp Xc Update success! LspNameId:%d.", crLsp.uiLspNameId);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcUpdateStaticCrLspEntryRing(const TNQ_SLSPM_STATIC_CRLSP_S& old, TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                                TNQ_LOCAL_S& ctx) {
    if (RingAttributesDiffer(old, crLsp)) return TNQ_SLSPM_StaticCrLspUpdateXc(crLsp, ctx);
    return TNQ_SLSPM_StaticCrLspConnectXc(crLsp, ctx);
}

Result TNQ_SLSPM_ProcDeleteStaticCrLsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc StaticCrLsp delete: [uiLspNameId:%d].", lspNameId);
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
    if (!crLsp) return TNQ_ERR_FAILED;
    TNQ_SLSPM_RecoverySlspResAlarm(crLsp, ctx);
    TNQ_SLSPM_DeleteStaticCrLspFromTree(*crLsp, ctx);
    if (TNQ_IsMaster(ctx)) {
        ReleaseAs(*crLsp, *crLsp, false, ctx);
        Report(*crLsp, ctx);
        TNQ_COR_KOT_DeleteStaticCrLspInfo(*crLsp, ctx);
    }
    TNQ_SLSPM_RecoverDelAlarm(TNQ_SLSPM_CrLspDownAlarmKey(lspNameId), ctx);
    if (crLsp->EnterRingId != 0 && crLsp->EnterSinkNodeId != 0) {
        TNQ_SLSPM_RingNodeRefCountSub(crLsp->EnterRingId, crLsp->EnterSinkNodeId, ctx);
    }
    TNQ_SLSPM_FreeStaticCrLsp(crLsp);
    return TNQ_OK;
}

// ---- The delete-all ----

Result TNQ_SLSPM_CreateBatchDelStaticCrLspJob(TNQ_LOCAL_S& ctx) {
    ctx.config.slspBatchDeletes |= TNQ_BATCH_DELETE_STATICCRLSP;
    ctx.config.crLspDeleteAllSequence = ctx.config.localSequence;
    // A delete-all asked for while one runs takes what was configured since as well, behind the walk too.
    if (TNQ_JOB_CB_S* running = TNQ_FindJobCb(DeleteAllKey(ctx), ctx)) running->cursor.uiSlspCursor = 0;
    return TNQ_SLSPM_RestartBatchDelStaticCrLspJob(ctx);
}

Result TNQ_SLSPM_RestartBatchDelStaticCrLspJob(TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_StartJob(DeleteAllKey(ctx), ctx);
    // With nothing to delete no job runs, and none must be left pending to run after a switchover.
    if (result == TNQ_JOB_NO_DATA) ctx.config.slspBatchDeletes &= ~TNQ_BATCH_DELETE_STATICCRLSP;
    if (TNQ_JOB_CB_S* job = result == TNQ_OK ? TNQ_FindJobCb(DeleteAllKey(ctx), ctx) : nullptr) {
        // What was configured after the delete-all was asked for stays, also when the job runs again.
        job->uiCfgSeqHigh = ctx.config.crLspDeleteAllSequence.high;
        job->uiCfgSeqLow = ctx.config.crLspDeleteAllSequence.low;
    }
    return result;
}

Result TNQ_SLSPM_ProcBatchDelStaticCrLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const SlspConfigurationStamp asked{job.uiCfgSeqHigh, job.uiCfgSeqLow};
    uint32_t deleted = 0;
    // What was configured after the delete-all is passed over, but not without end.
    uint32_t visits = 10 * kDeletionsPerSlice;
    for (TNQ_SLSPM_STATIC_CRLSP_S* crLsp = ctx.slspm.crLsps.FindOrNext(job.cursor.uiSlspCursor); crLsp;) {
        TNQ_SLSPM_STATIC_CRLSP_S* next = ctx.slspm.crLsps.Next(*crLsp);
        if (visits-- == 0) {
            job.cursor.uiSlspCursor = crLsp->uiLspNameId;
            return TNQ_JOB_CONTINUE;
        }
        if (TNQ_SLSPM_IsCfgSeqNewer(crLsp->stamp, asked)) {
            crLsp = next;
            continue;
        }
        if (deleted == kDeletionsPerSlice) {
            job.cursor.uiSlspCursor = crLsp->uiLspNameId;
            TNQ_INFO(ctx, "Job delete Static Cr-lsp continue!");
            return TNQ_JOB_CONTINUE;
        }
        const uint32_t lspNameId = crLsp->uiLspNameId;
        const uint32_t nextId = next ? next->uiLspNameId : 0;
        TNQ_INFO(ctx, "Bkdg Proc Batch Del Static Cr-lsp: uiLspNameID[%d].", lspNameId);
        crLsp->downReason = CrLspDownReason::Deleted;
        TNQ_SLSPM_ProcDeleteStaticCrLsp(lspNameId, ctx);
        ++deleted;
        // The deletion reports and releases, and may have taken others with it: look the next one up again.
        crLsp = next ? ctx.slspm.crLsps.FindOrNext(nextId) : nullptr;
    }
    TNQ_INFO(ctx, "Job delete Static Cr-lsp finished!");
    if (TNQ_IsMaster(ctx)) {
        ctx.config.slspBatchDeletes &= ~TNQ_BATCH_DELETE_STATICCRLSP;
        TNQ_HA_SendBatchTaskEndMsgTommgr({TNQ_HAI_BATCHTASK_CLEANUP_STATICCRLSP, 0}, false, 0, ctx);
    }
    return TNQ_JOB_DONE;
}
