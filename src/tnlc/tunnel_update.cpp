// Applies the tunnel manager's word on a tunnel that exists: an update, or its confirmation in a
// smoothing. Both carry the whole tunnel, and both are passed on to the tunnel agent and the backups
// whether or not anything changed. Only the forwarding engines are spared a repetition.
#include "client/send.h"
#include "fes/download.h"
#include "fes/feature_download.h"
#include "frame/debug.h"
#include "frame/health.h"
#include "frame/key_text.h"
#include "frame/statistics.h"
#include "liveness/bfd.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "selfping/self_ping.h"
#include "store/counters.h"
#include "store/tunnel.h"
#include "tnlc/association.h"
#include "tnlc/gmpls.h"
#include "tnlc/group.h"
#include "tnlc/oam.h"
#include "tnlc/redownload.h"
#include "tnlc/slots.h"
#include "tnlc/tunnel_control.h"
#include "tnq/log.h"

namespace {

using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

// The kinds of tunnel that follow a change of their name index. No other code knows the type 0x800.
constexpr uint16_t kRenamedType = 0x0800;
constexpr uint16_t kRenamableTypes =
    TNQ_TNNL_TYPE_P2P | kRenamedType | TNQ_TNNL_TYPE_SRTE | TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRH;

// The counts go by a tunnel's type and by whether it is up.
template <class Field>
void SetCountedField(TNQ_TUNNEL_CB_S& tunnel, Field TnnlEntry::*field, Field value, TNQ_LOCAL_S& ctx) {
    TNQ_UncountTunnel(tunnel, ctx);
    tunnel.*field = value;
    TNQ_CountTunnel(tunnel, ctx);
}

void TNQ_UpdateTnnlProcEx(TNQ_TUNNEL_CB_S& tunnel, const Request& request) {
    tunnel.TunnelCrcState = request.ucTunnelCrcState;
    tunnel.CrcEnableFlag = request.ucCrcEnableFlag;
    tunnel.isDegradedDown = request.ucIsDegradedDown;
}

void UpdateAttributes(const Request& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    tunnel.PriLspFlag = request.ucPriLspFlag;
    tunnel.TrafficLockFlag = request.ucTrafficLock;
    tunnel.LspProtectType = request.ucLspProtectType;
    SetCountedField(tunnel, &TnnlEntry::TnnlType, request.usTunnelType, ctx);
    tunnel.TnnlMtu = request.uiTnnlMtu;
    tunnel.TrafficPeriod = request.uiTrafficPeriod;

    const Ipv4Session ends = tunnel.TunnelKey.Ipv4();
    const uint16_t tunnelId = tunnel.TunnelKey.tunnelId;
    TNQ_INFO(ctx,
             "Update tunnel ucTunnelProtState :\r\n Tunnel: IngresslsrId=0x%x, EgressLsrId=0x%x, tunnelId=%u, "
             "tunnelProtState=%u, tnnlType = 0x%x.",
             ends.extTunnelId, ends.egress, tunnelId, request.ucTunnelProtState, tunnel.TnnlType);
    TNQ_INFO(ctx, "old remote label=%u, new remote label=%u.", tunnel.RemoteLabel, request.uiRemoteLabel);
    TNQ_TRACE(ctx, "TNQ Update Tnnl Proc(%u-%u-%u-%u).", ends.extTunnelId, ends.egress, tunnelId,
              request.ucTunnelProtState);

    tunnel.TnlSigProt = request.ucTnlSigProt;
    tunnel.TunnelFlag = request.ucTunnelFlag;
    tunnel.WtrTimeValue = request.uiWtrTimeValue;
    tunnel.TunnelWeight = request.ucTunnelWeight;
    tunnel.TnlOamLmTaps = request.ucTnlOamLmTaps;
    TNQ_UpdateTnnlProcEx(tunnel, request);

    const TunnelMetricInfo& metric = request.metric;
    TNQ_INFO(ctx,
             "update tnl metric info, [oldAbsoluteMetric=0x%x, newAbsoluteMetric=0x%x, oldInheritIgpFlag=0x%x, "
             "newInheritIgpFlag=0x%x].",
             tunnel.AbsoluteMetric, metric.uiAbsoluteMetric, tunnel.InheritIgpMetricFlag, metric.ucInheritIgpFlag);
    tunnel.AbsoluteMetric = metric.uiAbsoluteMetric;
    tunnel.InheritIgpMetricFlag = metric.ucInheritIgpFlag;
}

TunnelStateChange TNQ_UpdateTnnlStatus(const Request& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    tunnel.TunnelStatusChg = TunnelStateChange::None;
    if (request.ucTunnelStatus != tunnel.TunnelStatus) {
        SetCountedField(tunnel, &TnnlEntry::TunnelStatus, request.ucTunnelStatus, ctx);
        tunnel.TunnelStatusChg = tunnel.IsUp() ? TunnelStateChange::CameUp : TunnelStateChange::WentDown;
        if (!tunnel.IsUp()) tunnel.Bfd4TeLspStatus = FaultState::Down;
    }
    TNQ_INFO(ctx, "TNQ UpdateTnnlStatus: ucTunnelStatusChg = %u", Raw(tunnel.TunnelStatusChg));

    if (request.ucTunnelProtState != tunnel.TunnelProtState) {
        tunnel.TunnelProtState = request.ucTunnelProtState;
        const bool up = tunnel.TunnelProtState == TNQ_TUNNEL_PROT_STATE_UP;
        TNQ_ProcTnnlChange(up ? TunnelState::Up : TunnelState::Down, tunnel, false, ctx);
    }
    return tunnel.TunnelStatusChg;
}

void TNQ_CheckStartTnlWaitBfdStateTimer(TNQ_TUNNEL_CB_S& tunnel, TunnelStateChange change, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE) || change != TunnelStateChange::CameUp) return;
    if (tunnel.Bfd4TunnelReqMode != TNQ_BFD_MODE_SUBSCRIBE) return;
    TNQ_StartTunnelWaitBfdStateTimer(tunnel, ctx);
    TNQ_INFO(ctx, "The bfd for tunnel [Tnlid=%u] WaitBfdStateTimer start.", tunnel.TunnelKey.tunnelId);
}

void TNQ_UpdateTunnelEntropyLabelInfo(const Request& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (((request.uiAttributeFlag ^ tunnel.uiAttributeFlag) & TNQ_ATTRIBUTE_ENTROPY_LABEL) == 0) {
        TNQ_INFO(ctx, "Entropy Label information not change.");
        return;
    }
    TNQ_INFO(ctx, "The entropy-label capability changed, old: 0x%x, new: 0x%x.", tunnel.uiAttributeFlag,
             request.uiAttributeFlag);
    for (const SlotFields& slot : kSlotFields) {
        TNQ_ProcUpdateLspEntropyLabelCap(request.uiAttributeFlag, tunnel.*slot.xcIndex, ctx);
    }
    tunnel.uiAttributeFlag = request.uiAttributeFlag;
}

// An SR-TE or SRv6 LSP has its MTU from TEM alone, and holds its tunnel's from a standby that learnt it. One
// with none yet, as on a new master whose tunnel had none then, takes the tunnel's new MTU until TEM gives the
// LSP's own, and the engines get its stack again with it. A stack whose release waits for the standby has left
// the engines already. Only the tunnel's own LSPs are walked.
void GiveMtuToSrLspsWithNone(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_ForEachLspOfTunnel(
        tunnel,
        [&](TNQ_LSP_CB_S& lsp) {
            if (lsp.Mtu != 0 || !lsp.outSegs.Empty()) return;
            if (TNQ_SRTE_STACK_CB_S* stack = lsp.SrteLabeStack; stack && !stack->IsWaitintSlaveDelRsp) {
                lsp.Mtu = tunnel.TnnlMtu;
                TNQ_DownloadToAllFESForSrTeLsp(*stack, FESI_OPER_UPDATE, ctx);
            } else if (TNQ_SRH_SID_STACK_S* sids = lsp.Ipv6SIDLsp; sids && !sids->IsWaitintSlaveDelRsp) {
                lsp.Mtu = tunnel.TnnlMtu;
                TNQ_DownloadToAllFESForSrhSidStack(*sids, FESI_OPER_UPDATE, ctx);
            }
        },
        ctx);
}

// Fails only when a new name index is refused, and by then everything else has been applied.
Result TNQ_UpdateTnnlProc(Request& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_TNL_ERR_INFO_S& error, TNQ_LOCAL_S& ctx) {
    const uint32_t mtuBefore = tunnel.TnnlMtu;
    UpdateAttributes(request, tunnel, ctx);
    if (tunnel.TnnlMtu != mtuBefore && tunnel.TnnlMtu != 0) GiveMtuToSrLspsWithNone(tunnel, ctx);
    const uint32_t oldIfIndex = std::exchange(tunnel.TnlIfIndex, request.uiTnlIfIndex);
    TNQ_SetTunnelOutLayer(tunnel, request.ucTnlOutLayerFlag, oldIfIndex, ctx);
    const TunnelStateChange change = TNQ_UpdateTnnlStatus(request, tunnel, ctx);

    bool reversePathChanged = false;
    TNQ_UpdateTunnelBSidAndReverseLabelInfo(request, tunnel, reversePathChanged, ctx);
    TNQ_UpdateLspInfo(request, tunnel, error, reversePathChanged, ctx);
    TNQ_ProcAssociGrpTnlStatusChg(request, tunnel, ctx);
    TNQ_TakeReversePath(request, tunnel, ctx);

    // OAM goes by the name index, and a change of that sets OAM up anew.
    const bool renamed = request.uiStId != tunnel.StId && (tunnel.TnnlType & kRenamableTypes) != 0;
    if (!renamed) {
        TNQ_UpdateTnlOamInfo(request, tunnel, ctx);
        TNQ_UpdateEgressOamInfoByBackWardStid(tunnel.StId, ctx);
    }

    TNQ_UpdateP2mpTeTnlBfdInfo(change, request, tunnel, ctx);
    TNQ_UpdateGmplsTunnelInfo(request, tunnel, change, ctx);
    TNQ_UpdateBfdForTnlInfo(request, tunnel, reversePathChanged, ctx);
    TNQ_CheckStartTnlWaitBfdStateTimer(tunnel, change, ctx);
    TNQ_UpdateTunnelEntropyLabelInfo(request, tunnel, ctx);
    TNQ_ProcTunnelCbSelfPingUpdate(request, tunnel, ctx);
    TNQ_UpdateTnlColorInfo(request, tunnel, ctx);
    tunnel.IfitFlag = request.ucIfitFlag;

    TNQ_INFO(ctx, "StId compare, old is %u, new is %u", tunnel.StId, request.uiStId);
    if (renamed && TNQ_UpdateTnlCB(tunnel, request, ctx.peers.tem, ctx) != AnswerCode::Success) {
        TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "Update tunnel process error.");
        return TNQ_ERR;
    }
    // The rename set the OAM up again under the new index as the tunnel had it; what this update brings follows, or
    // it would wait for TEM's next change, or a new master's smoothing.
    if (renamed) TNQ_UpdateTnlOamInfo(request, tunnel, ctx);
    return TNQ_OK;
}

void PassOn(TNQ_TUNNEL_CB_S& tunnel, bool download, TNQ_LOCAL_S& ctx) {
    if (download) TNQ_DownloadToAllFESForTnnl(tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
    TNQ_ProcSendUpdateTnlToTNLM(tunnel, ctx);
    TNQ_BackupTunnel(tunnel, ctx);
}

void ReportArrival(const Request& request, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = request.stTunnelKey;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ_DEBUG TNQ recv update tunnel msg(%s, uiStId=%u, uiFtid=%u, ucTunnelFlag=%u, ucTunnelStatus=%u, "
              "ucTrafficLock=%u, ucLsrRole=%u, ucTnlOutLayerFlag=%u)",
              TunnelKeyText(key).c_str(), request.uiStId, request.uiFtid, request.ucTunnelFlag,
              Raw(request.ucTunnelStatus), request.ucTrafficLock, Raw(request.ucLsrRole), request.ucTnlOutLayerFlag);
    if (!ctx.config.TnqPerfFlag) return;

    ZOK_SYSTIME_S now;
    ZOK_GMT_SystimeGet(now);
    ZOK_syslog(
        ZOK_SYSLOG_INFO,
        "[%02u:%02u:%02u:%03u]:perf-test [%4s-0x%08x]TNQ receive update tunnel msg from tem: ucTunnelStatus: %u, "
        "IngressAddr: 0x%x, EgressAddr: 0x%x, TunnelID: %u",
        now.hour, now.minute, now.second, now.millisecond, "TNQ", ctx.self.TnqPid, Raw(request.ucTunnelStatus),
        key.Ipv4().extTunnelId, key.Ipv4().egress, key.tunnelId);
}

Result UpdateTunnel(Request& request, TNQ_TNL_ERR_INFO_S& error, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(request.stTunnelKey, ctx);
    if (!tunnel) {
        ++ctx.tnlc.tunnelErrors;
        error.errorCode = AnswerCode::NoTunnel;
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Donot found the tunnel cb(%s)",
                       TunnelKeyText(request.stTunnelKey).c_str());
        return TNQ_ERR_NO_SUCH_OBJECT;
    }

    tunnel->TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_UPDATED;
    const TnnlEntry old = *tunnel;
    const SavedReverseLspInfo oldReverse = TNQ_SaveOldTnlcbReverseLspInfo(*tunnel);
    if (TNQ_UpdateTnnlProc(request, *tunnel, error, ctx) != TNQ_OK) return TNQ_ERR;

    TNQ_RefreshTunnelInfoWhenLabelDown(*tunnel, old, ctx);
    PassOn(*tunnel, tunnel->Is(TNQ_TNNL_TYPE_P2MP) || TNQ_CheckNeedDownLoadFesTnlInfo(*tunnel, old, oldReverse, ctx),
           ctx);
    return TNQ_OK;
}

void TNQ_RecordFTunnelIdErr(const Request& request, const TNQ_TUNNEL_CB_S& tunnel, TNQ_TNL_ERR_INFO_S& error,
                            const TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx) {
    ++ctx.tnlc.tunnelErrors;
    TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "FTID isnot match. TNQ FTID = %d, TEM FTID = %d", tunnel.FTunnelId,
                   request.uiFtid);
    error.errorCode = AnswerCode::NoTunnel;
    if (TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(tem)) ++record->tunnels.refused;
}

}  // namespace

Result TNQ_ProcessUpdTunnel(Request& request, TNQ_LOCAL_S& ctx) {
    ReportArrival(request, ctx);
    TNQ_TNL_ERR_INFO_S error{};
    const Result result = UpdateTunnel(request, error, ctx);
    if (result != TNQ_OK || error.errorCode == AnswerCode::InvalidLsp) {
        TNQ_SendTnqiNotifyTnnlErrMsg(request.stTunnelKey, error, ctx);
    }
    if (result != TNQ_OK) TNQ_RecordTavuTnlErr(request, ctx);
    return result;
}

Result TNQ_ProcFindedTnnlCb(Request& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_TNL_ERR_INFO_S& error, TNQ_LOCAL_S& ctx) {
    const TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_PEER_SMOOTH_RECORD_S* record = TNQ_CurrentSmoothRecord(tem);

    // The tunnel manager still has the tunnel, so it is not aged even if the rest does not match.
    tunnel.temAgingState = 0;
    tunnel.TnnlSmoothNumber = tem.uiSmoothNum;
    if (record) ++record->tunnels.verified;
    TNQ_DSYNC_AddBeginTimeStamp(tem, {SyncObject::Tunnel}, ctx);
    if (tunnel.FTunnelId != request.uiFtid) {
        TNQ_RecordFTunnelIdErr(request, tunnel, error, tem, ctx);
        return TNQ_ERR;
    }

    const TunnelBeforeSmoothing saved = TNQ_SaveTunneInfoBeforeUpdateByTem(tunnel, ctx);
    if (TNQ_UpdateTnnlProc(request, tunnel, error, ctx) != TNQ_OK) return TNQ_ERR;

    const bool download = TNQ_IsNeedDownloadFesForTnnl(saved, tunnel, ctx);
    if (download) {
        if (record) ++record->tunnels.modified;
        TNQ_DSYNC_AddDataStatistics(tem, {SyncObject::Tunnel}, SyncChange::Updated, 1, ctx);
    }
    PassOn(tunnel, download, ctx);
    return TNQ_OK;
}

void TNQ_RecordTavuTnlErr(const Request& request, TNQ_LOCAL_S& ctx) {
    TNQ_StoreTavuHealthErrorInfo(HealthCode::TunnelError,
                                 TNQ_FormTavuHealthErrorInfoForTunnelError(request.stTunnelKey), ctx);
}

bool TNQ_IsFrrFromNonSwitch2Switch(const TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_FRR_LSP_MSG_S& frr, TNQ_LOCAL_S& ctx) {
    const bool switched = frr.ucFrrStatus == FrrAction::Switch || frr.ucFrrStatus == FrrAction::Switched;
    if (outSeg.frr && !outSeg.frr->FrrSwitched && switched) return true;
    TNQ_INFO(ctx, "The frr is not from non swith to switch.");
    return false;
}

void TNQ_RecordTunnelAndLspTraceInfoToDebug(TNQ_LOCAL_S& ctx) {
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    for (const TNQ_TUNNEL_CB_S& tunnel : ctx.tunnels.byKey) {
        const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
        TNQ_INFO(ctx, "The tunnel usKeyType=%u, usTunnelID=%u,  stTunnelExtId=%u, trace flag is : 0x%x", Raw(key.type),
                 key.tunnelId, key.Ipv4().extTunnelId, tunnel.TnqTunnelTraceFlag);
    }
    for (const TNQ_LSP_CB_S& lsp : ctx.lsps.byKey) {
        const TNQ_LSP_KEY_S& key = lsp.key;
        TNQ_INFO(ctx, "The lsp usKeyType=%u, usP2pLspID=%u,  usP2pTnnID=%u, uiP2pExtID=%u, trace flag is : 0x%x",
                 Raw(key.type), key.lspId, key.tunnelId, key.Ipv4().extTunnelId, lsp.TnqLspTraceFlag);
    }
}
