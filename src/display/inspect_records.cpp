// The dumps of the small records (self-ping sessions and their white list, egress OAM nodes) and of the
// component's context itself.
#include "display/inspect_walk.h"
#include "tnq/state/self_ping.h"

// ---- Self-ping ----

Result TNQ_FillOneSelfPingNode(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                               QOB_INSPECT_LINES_S& lines, const TNQ_SELFPING_NODE_S* node, TNQ_LOCAL_S&) {
    if (!node) return TNQ_OK;
    InspectLines out(response, parameters, lines);
    out.Separator();
    // The two words of the session id as its probes carry it.
    const uint32_t low = uint32_t{node->sessionId.lspId} << 16 | node->sessionId.tunnelId;
    out.Two("SessionIdLow", low, "SessionIdHigh", node->sessionId.random);
    if (const TNQ_SOCKET_PKT_INFO_S* probe = node->probe) {
        out.Two("lspXcIndex", probe->lspXcIndex, "fTid", probe->fTunnelId);
    }
    return out.status;
}

Result TNQ_FillOneSelfPingWlNode(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters,
                                 QOB_INSPECT_LINES_S& lines, const TNQ_SELFPING_WL_NODE_S* node, TNQ_LOCAL_S& ctx) {
    if (!node) return TNQ_OK;
    InspectLines out(response, parameters, lines);
    out.Separator();
    out.Two("LocalAddr", node->key.localAddr, "RemoteAddr", node->key.remoteAddr);
    out.Two("LocalPort", node->key.localPort, "RemotePort", node->key.remotePort);
    out.Two("MsgSn", node->MsgSn, "IsDeleting", node->IsDeleting);
    out.One("AddFlag", node->AddFlag);
    if (node->DelayDelTimer != 0) {
        uint32_t remaining = 0;
        HOZUN_GetRemainTime(ctx.timers.instance, node->DelayDelTimer, remaining);
        out.Line("%-25s: %u\n", "DelayDeleteTimerRemainTime", remaining);
    } else {
        out.Text("DelayDeleteTimerRemainTime", "-");
    }
    return out.status;
}

// ---- Egress OAM ----

namespace {

void FillEgressOamKey(InspectLines& out, const TNQ_LSP_KEY_S& key) {
    out.One("KeyType", Raw(key.type));
    switch (key.type) {
        case LspKeyType::P2p:
            out.One("p2pEgress", key.ipv4.egress);
            out.One("p2pSenderAddr", key.ipv4.sender);
            out.Two("p2pLspId", key.lspId, "p2pTnlId", key.tunnelId);
            out.One("p2pExtTnlId", key.ipv4.extTunnelId);
            out.One("p2pRsvpScIndex", key.ipv4.rsvpXcIndex);
            break;
        case LspKeyType::P2mp:
            out.One("p2mpId", key.ipv4.egress);
            out.Two("p2mpLspId", key.lspId, "p2mpTnlId", key.tunnelId);
            out.One("p2mpTnlExtId", key.ipv4.extTunnelId);
            out.One("p2mpSenderAddr", key.ipv4.sender);
            break;
        case LspKeyType::BiStatic:
            out.Two("biSlspNameId", key.slsp.LspNameId, "biSlspDirection", key.slsp.direction);
            break;
        case LspKeyType::Ring:
            out.Two("ringId", key.ring.RingId, "SinkNodeId", key.ring.SinkNodeId);
            out.One("ringLspType", key.ring.lspType);
            break;
        case LspKeyType::StaticCr: out.One("staticCRLspNameId", key.slsp.LspNameId); break;
        default: break;
    }
}

}  // namespace

Result TNQ_FillOneEgressOam(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                            const TNQ_EGRESS_OAM_NODE_S* node, TNQ_LOCAL_S&) {
    if (!node) return TNQ_OK;
    InspectLines out(response, parameters, lines);
    out.Separator();
    out.Two("AgingState", node->AgingState, "BackwardTnlNameID", node->BackwardTnlNameID);
    out.Two("BackupVerNum", node->BackupVerNum, "SmthVerNum", node->SmthVerNum);
    out.Two("OamType", node->OamInfo.OamType, "OamReqMode", node->OamInfo.OamReqMode);
    out.Two("AisEnable", node->OamInfo.OamAisEnable, "OamInfo.BackwardTnlNameID", node->OamInfo.OamBackwardTnlNameID);
    out.Two("OamType", node->OamState.OamType, "OamState", node->OamState.OamState);
    out.Two("DetectType", node->OamState.DetectType, "OamState.BackwardTnlNameID", node->OamState.BackwardTnlNameID);
    FillEgressOamKey(out, node->key);
    return out.status;
}

// ---- The context ----

// The log buffer that would hold lines written while the text log is off is not kept: its length and its
// flush job are always at rest.
Result TNQ_FillOnePThisInfo(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                            const TNQ_LOCAL_S* shown, TNQ_LOCAL_S&) {
    if (!shown) return TNQ_OK;
    const TNQ_LOCAL_S& c = *shown;
    constexpr uint32_t kLogBufferLen = 0;
    constexpr uint32_t kIsStartLogJob = 0;
    InspectLines out(response, parameters, lines);
    out.Size(sizeof(TNQ_LOCAL_S));
    out.Two("TnqPid", c.self.TnqPid, "TnqCid", c.self.TnqCid);
    out.Two("SemAgentPid", c.self.SemAgentPid, "LsrID", c.self.LsrID);
    out.Two("VrIndex", c.self.VrIndex, "LrIndex", c.self.LrIndex);
    out.Two("DoingMaster2Slave", c.work.DoingMaster2Slave, "HadStartWork", c.work.HadStartWork);
    out.Two("HaState", c.ha.HaState, "StopWorkState", c.work.StopWorkState);
    out.Two("OverLoadState", c.work.OverLoadState, "JobFlag", c.jobs.JobFlag);
    out.Two("DateSmoothState", c.ha.DateSmoothState, "LocationID", c.self.LocationID);
    out.Two("ComponentType", c.self.ComponentType, "TnqRowStatus", c.self.TnqRowStatus);
    out.Two("TnqAdminStatus", c.self.TnqAdminStatus, "TnqOperStatus", c.self.TnqOperStatus);
    out.Two("CompWorkMode", c.work.CompWorkMode, "TnqDbgSwitch", c.debug.TnqDbgSwitch);
    out.Two("DbgCondBitMap", c.debug.DbgCondBitMap, "GlobalBfdEnable", c.config.uiGlobalBfdEnable);
    out.Two("DelayTriggerBfd", c.peers.crcBfdCreateDeferred, "ChgBfdFlag", c.config.uiGlobalBfdDelPending);
    out.Two("GfdCollectComplete", c.peers.GfdCollectComplete, "LoopbackAutoClTime", c.config.uiLoopbackClTime);
    out.Two("CPUOverload", c.work.CPUOverload, "CPUOverloadCtrlFlag", c.config.ucCpuOverloadEnable);
    out.Two("JobDelayFlag", c.jobs.JobDelayFlag, "LogBufferLen", kLogBufferLen);
    out.Two("IsStartLogJob", kIsStartLogJob, "MtuIndependentFlag", c.config.ucMtuIndependentFlag);
    out.Two("ChgMtuIndependentFlag", c.config.ucMtuIndependentChgFlag, "FrrDelayFlag", c.config.ucFrrDelayFlag);
    out.Two("PromptPrimary", c.work.PromptPrimary, "IsTraceBufferFull", c.debug.IsTraceBufferFull);
    out.Two("AlwaysVerifyEnable", c.config.ucPeriodVerifyEnable, "TnqPerfFlag", c.config.TnqPerfFlag);
    out.Two("TavuGlobalFlag", c.config.ucTavuGlobalSwitch, "TavuTeHealthFlag", c.config.ucTavuAppSwitch);
    out.Two("RecordMaxCntFlag", c.diag.blackBox.RecordMaxCntFlag, "FrrSwitchDelayTime", c.config.uiFrrSwitchDelayTime);
    out.Two("SubMemOvldState", c.overload.SubMemOvldState, "MemOvldState", c.overload.MemOvldState);
    out.Two("MemLevel", c.overload.MemLevel, "LastMemLevel", c.overload.LastMemLevel);
    out.Two("TopN", c.overload.TopN, "TnqMemOvldState", c.overload.TnqMemOvldState);
    out.One("staledBlockNum", c.ha.staledBlockNum);
    return out.status;
}

// One page always; a page too small for the whole dump is a fault of the framework's settings.
int32_t TNQ_InspectGetPThis(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, Bytes, void* context) {
    if (!context) return TNQ_ERR;
    TNQ_LOCAL_S& ctx = *static_cast<TNQ_LOCAL_S*>(context);
    QOB_INSPECT_LINES_S lines = TNQ_InspectFreshLines(ctx);
    if (TNQ_FillOnePThisInfo(response, parameters, lines, &ctx, ctx) != TNQ_OK) {
        TNQ_REPORT_FAULT("the context dump did not fit on its page");
    }
    APP_QOB_FillOver(lines);
    return TNQ_OK;
}
