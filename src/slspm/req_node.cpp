// TEM's bindings of static LSPs to its TE tunnels. A binding carries the tunnel's shutdown state: while the
// tunnel is shut down, or unbound, the LSP stays released and down. Outside direct mode a binding only sets the
// state and leaves the connection to the walk timers.
//
// A deletion that names another tunnel than the binding's keeps the binding but still releases the LSP; the
// standby's delete backup removes it there.
#include "slspm/req_node.h"

#include "client/send.h"
#include "fes/feature_download.h"
#include "frame/debug.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/bi_xc.h"
#include "slspm/crlsp.h"
#include "slspm/lspci.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"

namespace {

void BackUpCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbStaticCrLspInfo(crLsp.uiLspNameId, TNQ_RB_UPDATE_STATIC_CRLSP, ctx);
    TNQ_COR_KOT_BackupStaticCrLspInfo(crLsp, ctx);
}

void ReleaseBiSlsp(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    entry.upTime = {};
    TNQ_SLSPM_BiSlspReleaseXc(entry, ctx);
}

void ReleaseCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    crLsp.upTime = {};
    TNQ_SLSPM_StaticCrLspReleaseXc(crLsp, ctx);
}

// The object that the binding had downloaded goes with it now, not only once the release is over: a configuration
// set meanwhile takes up the cross-connects on their way out, and then they are never released.
void WithdrawUnboundBiSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), ctx);
    if (!lsp || !TNQ_GetBiSlspRvsLspCb(lsp->key, ctx) || !TNQ_IsUncarriedStaticIngress(*lsp, ctx)) return;
    TNQ_DownloadToAllFESForSlsp(*lsp, FESI_OPER_DELETE, ctx);
}

// An ingress CR-LSP's object names the session of its bound tunnel, and of its configuration once unbound. The
// unbinding releases the LSP, and the release deletes the object; while the release waits for the standby the LSP
// may be connected again, by a set or the walk, and then the object would keep the gone tunnel's session for good.
void DownloadUnboundCrLsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
    if (!crLsp || crLsp->LsrRole != NodeRole::Ingress || TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx)) return;
    if (TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(lspNameId), ctx)) {
        TNQ_DownloadToAllFESForSlsp(*lsp, FESI_OPER_UPDATE, ctx);
    }
}

}  // namespace

void TNQ_SLSPM_DownloadBoundSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), ctx);
    if (lsp && !TNQ_GetBiSlspRvsLspCb(lsp->key, ctx)) return;
    if (!lsp) lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(lspNameId), ctx);
    if (lsp) TNQ_DownloadToAllFESForSlsp(*lsp, FESI_OPER_UPDATE, ctx);
}

Result TNQ_SLSPM_BackupSlspReqNode(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    if (!node) return TNQ_OK;
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbBiSlspReqNode(*node, TNQ_RB_UPDATE_BISLSP_REQ, ctx);
    TNQ_COR_KOT_BackupSlspReq(*node, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcAddSlspReqNode(const TNQ_SLSPM_REQ_NODE_IMAGE_S& request, TNQ_LOCAL_S& ctx) {
    // Asked before the binding is added: an LSP without one, or bound to another tunnel, qualifies.
    if (TNQ_SLSPM_IsNeedSendTtsiToTpoam(request.tnlNameId, request.lspNameId, ctx)) {
        TNQ_INFO(ctx, "Need to send ttsi to tpoam");
        TNQ_LSPCI_ProcUpdateTtsiToTpoam(request.tnlNameId, request.lspNameId, ctx);
    }
    if (Result result = TNQ_SLSPM_AddSlspReqNodeByKey(request.tnlNameId, request.lspNameId, ctx); result != TNQ_OK) {
        return result;
    }
    TNQ_SLSPM_GetSlspReqNode(request.lspNameId, ctx)->tunnelShutdown = request.shutdownState;
    TNQ_SLSPM_BackupSlspReqNode(request.lspNameId, ctx);
    const Result answered = TNQ_SLSPM_SendSlspReqNodeRspMsg(request, ctx);
    TNQ_SLSPM_ProcSlspState4SlspReqMsg({request.tnlNameId, request.lspNameId}, request.shutdownState,
                                       TLV_TNQI_ADD_SLSP_REQ_NODE, ctx);
    TNQ_SLSPM_DownloadBoundSlsp(request.lspNameId, ctx);
    return answered;
}

Result TNQ_SLSPM_ProcDelSlspReqNode(const TNQ_SLSPM_REQ_NODE_IMAGE_S& request, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = request.lspNameId;
    TNQ_SetDebugObject(MakeStaticCrLspKey(lspNameId), ctx);
    TNQ_INFO(ctx, "SLSPM recv slsp request node deleting(LspNameId: 0x%x, TnlNameId: 0x%x)", lspNameId,
             request.tnlNameId);

    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (entry) {
        if (ctx.config.uiDownloadXcType == 0) ReleaseBiSlsp(*entry, ctx);
        TNQ_INFO(ctx, "Need to send ttsi to tpoam with lspnameid is 0.");
        TNQ_LSPCI_ProcDeleteTtsiToTpoam(request.tnlNameId, 0, ctx);
    }
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx);
    if (crLsp && ctx.config.uiDownloadXcType == 0) ReleaseCrLsp(*crLsp, ctx);
    // The releases went through LSP control, so look both up again.
    TNQ_SLSPM_RecoveryBiResAlarm(TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx), ctx);
    TNQ_SLSPM_RecoverySlspResAlarm(TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx), ctx);

    TNQ_SLSPM_DelSlspReqNodeByLspNameId(request.tnlNameId, lspNameId, ctx);
    TNQ_SLSPM_ProcSlspState4SlspReqMsg({request.tnlNameId, lspNameId}, request.shutdownState,
                                       TLV_TNQI_DEL_SLSP_REQ_NODE, ctx);
    if (TNQ_IsMaster(ctx)) {
        WithdrawUnboundBiSlsp(lspNameId, ctx);
        DownloadUnboundCrLsp(lspNameId, ctx);
    }
    return TNQ_OK;
}

// A binding of an LSP that is not configured tells TEM that it is down: TEM may have bound it anew after the report
// of its delete was lost, or brought its tunnel out of a shutdown that held that report back.
Result TNQ_SLSPM_ProcSlspState4SlspReqMsg(const SlspReqKey& key, uint32_t shutdown, uint16_t tlvType,
                                          TNQ_LOCAL_S& ctx) {
    if (tlvType != TLV_TNQI_DEL_SLSP_REQ_NODE) TNQ_SLSPM_SendTemUnconfiguredSlspReportMsg(key.lspNameId, ctx);
    TNQ_SLSPM_BiSlspProcReqMsg(key, shutdown, tlvType, ctx);
    return TNQ_SLSPM_StaticCrLspProcReqMsg(key, shutdown, tlvType, ctx);
}

void TNQ_SLSPM_BiSlspProcReqMsg(const SlspReqKey& key, uint32_t shutdown, uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.lspNameId, ctx);
    if (!entry) {
        TNQ_INFO(ctx, "Can not find BiSlspEntry, no need process.[LspNameId:%u]", key.lspNameId);
        return;
    }
    const uint8_t oldState = entry->ucLspState;
    const uint32_t oldShutdown = entry->bShutdownState;
    const bool deleted = tlvType == TLV_TNQI_DEL_SLSP_REQ_NODE;
    entry->bShutdownState = deleted ? 0 : shutdown;

    bool changed = false;
    if (entry->bShutdownState == 1 || deleted) {
        ReleaseBiSlsp(*entry, ctx);
    } else if (TNQ_SLSPM_IsDirectMode(ctx) && TNQ_SLSPM_IsBiSlspComplete(*entry, ctx)) {
        for (SlspDirection direction : kBothSlspDirections) {
            SlspXcInfo info;
            TNQ_SLSPM_UniSlspGetSlspXcInfo(*entry, direction, info, ctx);
            TNQ_SLSPM_ProcBiSlspState(*entry, direction, info.ready, ctx);
        }
        changed = TNQ_SLSPM_ProcBiSLspStateChange(oldState, *entry, ctx) != 0;
    }
    if (!changed && !deleted && entry->bShutdownState != 1 &&
        TNQ_SLSPM_IsNeedSendTemReport(key.tnlNameId, key.lspNameId, oldState, ctx)) {
        TNQ_SLSPM_SendTemSlspReportMsg(entry->LspNameId, LspKeyType::BiStatic, entry->LsrRole, ctx);
    }
    if (entry->bShutdownState != oldShutdown || changed) TNQ_SLSPM_BackUpBiSlsp(*entry, ctx);
}

Result TNQ_SLSPM_StaticCrLspProcReqMsg(const SlspReqKey& key, uint32_t shutdown, uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(key.lspNameId, ctx);
    if (!crLsp) return TNQ_OK;
    const uint32_t oldShutdown = crLsp->bShutdownState;
    const bool deleted = tlvType == TLV_TNQI_DEL_SLSP_REQ_NODE;

    Result result = TNQ_OK;
    if (TNQ_SLSPM_IsDirectMode(ctx) && TNQ_SLSPM_IsStaticCrLspComplete(*crLsp, ctx)) {
        if (deleted) {
            crLsp->bShutdownState = 0;
            crLsp->downReason = CrLspDownReason::ReqNodeDeleted;
            ReleaseCrLsp(*crLsp, ctx);
        } else if ((crLsp->bShutdownState = shutdown) == 1) {
            crLsp->downReason = CrLspDownReason::TunnelShutdown;
            ReleaseCrLsp(*crLsp, ctx);
        } else {
            SlspXcInfo info;
            result = TNQ_SLSPM_StaticCrLspGetSlspXcInfo(*crLsp, info, ctx);
            TNQ_SLSPM_ProcStaticCrLspState(*crLsp, info.ready, ctx);
            TNQ_SLSPM_SendTemSlspReportMsg(crLsp->uiLspNameId, LspKeyType::StaticCr, crLsp->LsrRole, ctx);
        }
    } else {
        // Unbound, it is bound to no tunnel that is shut down: left at 1, it would never be set up again.
        crLsp->bShutdownState = deleted ? 0 : shutdown;
        if (shutdown == 1 || deleted) {
            crLsp->downReason = deleted ? CrLspDownReason::ReqNodeDeleted : CrLspDownReason::TunnelShutdown;
            ReleaseCrLsp(*crLsp, ctx);
        } else if (TNQ_SLSPM_IsStaticCrLspComplete(*crLsp, ctx)) {
            // The walk reports the LSP only when its state changes. A binding, and TEM's smoothing of it, tell TEM
            // its state as it stands, as for a bidirectional LSP: a lost report would otherwise stand for good.
            TNQ_SLSPM_SendTemSlspReportMsg(crLsp->uiLspNameId, LspKeyType::StaticCr, crLsp->LsrRole, ctx);
        }
    }
    if (crLsp->bShutdownState != oldShutdown) BackUpCrLsp(*crLsp, ctx);
    return result;
}
