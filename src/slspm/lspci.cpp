// The static LSP manager's way into LSP control. A reservation passes two gates first: the request's check,
// whose refusal is answered at once, and the forwarding engines, which must have dropped what an earlier life
// left in them. A reservation stopped at the second gate is not answered; the walk timers ask again.
#include "slspm/lspci.h"

#include "channels/ifm.h"
#include "client/decode.h"
#include "client/receive.h"
#include "ha/client_smoothing.h"
#include "ha/config_restore.h"
#include "lspc/oam.h"
#include "lspc/static_lsp.h"
#include "store/ring.h"
#include "tnq/log.h"

// A null callback is turned away before the assignment, so whatever was registered earlier stays
// in force. There is one slot, so a later registration replaces the earlier one.
void TNQ_LSPCI_RegNotifyLsp(SlspNotifyCallback callback, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(callback)) return;
    ctx.lspc.slspmNotify = callback;
}

// Gives TNQ_OK on every path, whether the request was refused, dropped or processed, so the caller
// cannot read the outcome from the result.
Result TNQ_LSPCI_ProcCommonLspXcResv(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    AnswerCode code = AnswerCode::Success;
    // The check writes its reason into code, and that same code goes back to the manager with the
    // refusal.
    if (TNQ_CheckCommLspMsg(request, code, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Check common lsp xc msg failed, [uiErrCode = %d]", Raw(code));
        TNQ_RspSlspmLspMsgWithCommonLspXc(request, code, ctx);
        return TNQ_OK;
    }
    // Tested after the request check, so a request that fails the check gets its answer even while
    // the engines are not ready.
    if (!TNQ_EnginesAllowRequests(ctx)) {
        TNQ_ERROR(ctx, "[FesFastDel]Proc slsp msg faild, fes is not ok.");
        return TNQ_OK;
    }
    TNQ_ProcCommonSlspMsg(request, ctx);
    return TNQ_OK;
}

Result TNQ_LSPCI_ProcCommonLspXcUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_ProcessUpdSlsp(request, ctx);
    return TNQ_OK;
}

Result TNQ_LSPCI_ProcDownloadSlspToAllFES(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_ProcDownloadSlspToAllFESMsg(request, ctx);
    return TNQ_OK;
}

// The output pointers are handed on untested, and since a caller may leave any of them out, the
// callee has to cope with null.
Result TNQ_LSPCI_ProcGetSlspXcInfo(const TNQ_COMMON_LSP_MSG_S& request, uint8_t* ready, uint32_t* ct0Bandwidth,
                                   uint32_t* inLabel, TNQ_LOCAL_S& ctx) {
    TNQ_ProcessGetSlspXcInfo(request, ready, ct0Bandwidth, inLabel, ctx);
    return TNQ_OK;
}

Result TNQ_LSPCI_ProcGetSlspXcBackupLabelInfo(const TNQ_COMMON_LSP_MSG_S& request, RingBackupLabelState& state,
                                              uint32_t& backupLabel, TNQ_LOCAL_S& ctx) {
    TNQ_ProcessGetSlspXcBackupLabelInfo(request, state, backupLabel, ctx);
    return TNQ_OK;
}

Result TNQ_LSPCI_ProcSendAllocSpecifyRingBackupLabelMsg(const TNQ_COMMON_LSP_MSG_S& request, uint32_t backupLabel,
                                                        TNQ_LOCAL_S& ctx) {
    TNQ_ProcessSendAllocSpecifyRingBackupLabelMsg(request, backupLabel, ctx);
    return TNQ_OK;
}

// Unlike the reservation, the releases hand back the result of the work itself, so callers can act
// on it.
Result TNQ_LSPCI_ProcCommonLspXcRelease(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_ProcRelSlspMsg(request, ctx);
}

// The failure handling of bidirectional LSPs comes through here when direct mode is off. The
// release can report back before it returns, so a caller must not rely on an entry pointer it
// obtained earlier.
Result TNQ_LSPCI_ProcRvsLspXcRelease(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_ProcRelRvsSlspMsg(request, ctx);
}

Result TNQ_LSPCI_ProcCommonLspXcRelForUpd(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_ProcRelSlspMsgForUpdate(request, ctx);
}

Result TNQ_LSPCI_SmoothBegin(TNQ_LOCAL_S& ctx) {
    TNQ_ProcSlspmSmoothBegin(ctx);
    return TNQ_OK;
}

// The end of smoothing can fail and says so, whereas the beginning gives TNQ_OK whatever happens.
Result TNQ_LSPCI_SmoothEnd(TNQ_LOCAL_S& ctx) { return TNQ_ProcSlspmSmoothEnd(ctx); }

Result TNQ_LSPCI_SmoothUpdateLspXc(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_ProcSmoothSlspLspXc(request, ctx);
    return TNQ_OK;
}

Result TNQ_LSPCI_ProcUpdateTtsiToTpoam(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    return TNQ_ProcUpdateTtsiToTpoam(tnlNameId, lspNameId, ctx);
}

Result TNQ_LSPCI_ProcDeleteTtsiToTpoam(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    return TNQ_ProcDeleteTtsiToTpoam(tnlNameId, lspNameId, ctx);
}

// The attribute arrives as 32 bits and only its low 8 are kept: 0x102 would be stored as 0x02, so
// values must stay within 0 to 255.
Result TNQ_LSPCI_ProcUpdateRingCb(uint32_t ringId, uint32_t ringAttribute, TNQ_LOCAL_S& ctx) {
    TNQ_ProcUpdateRingCb(ringId, static_cast<uint8_t>(ringAttribute), ctx);
    return TNQ_OK;
}

Result TNQ_LSPCI_ProcDeleteRingCb(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteRingCbEntry(ringId, ctx);
    return TNQ_OK;
}

// The out-interface check of a bidirectional LSP's direction calls this when the interface is down
// and its subscription is neither running nor complete.
void TNQ_LSPCI_TriggerSubIfmInto(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slspm trigger TNQ sub ifm interface info, IfIndex:%u.", ifIndex);
    TNQ_IfmCheckCfgUpdateFsmState(ifIndex, ctx);
}

Result TNQ_LSPCI_ProcOneTblCfgRecoverComplete(uint32_t table, TNQ_LOCAL_S& ctx) {
    return TNQ_ProcOneTblCfgRecoverComplete(table, ctx);
}
