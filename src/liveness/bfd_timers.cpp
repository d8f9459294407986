// The timers of BFD: the waits that declare an SR-TE LSP or a tunnel down when fault detection has not told its
// state in time, and the delay that holds back the session of a hot-standby SR-TE LSP.
//
// Each carries the key of its owner, who deletes it when it goes; an owner that is gone all the same is only
// not found.
#include "client/send.h"
#include "display/black_box.h"
#include "frame/timers.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"
#include "store/tunnel.h"

using namespace bfdi;

namespace {

// Both kinds of wait use this: 125 seconds for every tunnel, and for an LSP that has no restore
// time of its own.
constexpr uint32_t kWaitBfdStateMs = 125000;
constexpr uint32_t kWaitAfterRestoreMs = 5000;
constexpr uint32_t kMsPerMinute = 60000;
constexpr uint32_t kStandbyDelayMs = 3000;

// The sub-states of an LSP whose state is unknown that are still worth waiting for.
constexpr uint8_t kSubStateNone = 0;
constexpr uint8_t kSubStateWaiting = 6;

// An LSP with a restore time waits that time plus five seconds, so the wait cannot run out before
// the restore time does. One minute gives 1 * 60000 + 5000 = 65000 ms, which is shorter than the
// default; ten minutes give 605000 ms. Zero minutes means not configured here and selects the
// default, not a wait of five seconds.
uint32_t WaitPeriod(const TNQ_LSP_CB_S& lsp) {
    if (lsp.bfdWtrMinutes == 0) return kWaitBfdStateMs;
    return lsp.bfdWtrMinutes * kMsPerMinute + kWaitAfterRestoreMs;
}

// Decides at expiry whether the LSP may still be forced down. A state that arrived during the wait
// must win over the timer, so anything but the two cases below returns false.
bool StillWaiting(const TNQ_LSP_CB_S& lsp) {
    if (lsp.GfdLspState == FaultState::Unknown) {
        return lsp.GfdLspSubState == kSubStateNone || lsp.GfdLspSubState == kSubStateWaiting ||
               lsp.GfdLspSubState == TNQ_GFD_SUB_STATE_TIMEOUT;
    }
    // Down with the initial flag still set is only a provisional state and counts as no answer
    // yet. Down without the flag is settled and is left alone.
    return lsp.GfdLspState == FaultState::Down && (lsp.initDownFlag & TNQ_LSP_INIT_DOWN) != 0;
}

void RecordTimeout(BlackBoxText& text, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "%s", text.c_str());
    TNQ_RecordBfdBlackBox(BlackBoxDirection::Notify, BlackBoxEvent::Notify, text, ctx);
}

}  // namespace

// Starting again replaces a running wait, so the full period counts from the latest call. On
// TNQ_ERR no new wait is running, and this timer will not take the LSP down.
Result TNQ_StartWaitBfdStateTimer(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.waitBfdStateTimer != 0) {
        TNQ_INFO(ctx, "Wait bfd state timer already exists. LspId=%u ", unsigned{lsp.key.lspId});
        TNQ_DeleteTimer(lsp.waitBfdStateTimer, ctx);
    }
    TNQ_TIMER_PARA_S parameter{};
    parameter.lsp = lsp.key;
    switch (TNQ_StartOnceTimer(lsp.waitBfdStateTimer, TimerType::WaitBfdState, WaitPeriod(lsp), parameter, ctx)) {
        case TimerStart::Started: return TNQ_OK;
        case TimerStart::NoMemory:
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for Wait bfd state timer failed! ");
            return TNQ_ERR;
        default: TNQ_INFO(ctx, "Wait bfd notify state timer failed."); return TNQ_ERR;
    }
}

// TNQ_OK means that the mode asks for a session and the LSP exists, not that a timer runs: an LSP
// of another type than SR-TE is passed over, and the result of the start is not handed on.
Result TNQ_StartWaitBfdStateTimerUsingXcIndex(uint32_t xcIndex, uint8_t bfdMode, TNQ_LOCAL_S& ctx) {
    if ((bfdMode & TNQ_BFD_MODE_SESSION) == 0) return TNQ_ERR;
    TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex);
    if (!TNQ_EXPECT(lsp)) return TNQ_ERR;
    if (lsp->Is(TNQ_LSP_TYPE_SRTE)) TNQ_StartWaitBfdStateTimer(*lsp, ctx);
    return TNQ_OK;
}

Result TNQ_ProcWaitBfdStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(parameter.lsp, ctx);
    if (!lsp) return TNQ_OK;
    // The timer has fired, so its handle is cleared before any return; otherwise the next start
    // would take it for a running timer and delete it.
    lsp->waitBfdStateTimer = 0;
    if (!StillWaiting(*lsp)) return TNQ_OK;

    // Clearing the flag turns the provisional down into a settled one, so StillWaiting is false
    // for this LSP from here on. Flag and state are both set before the refresh and the messages
    // below, which work from the LSP.
    lsp->initDownFlag &= ~TNQ_LSP_INIT_DOWN;
    lsp->GfdLspState = FaultState::Down;
    TNQ_ProcessSrTeBfdUpOrDownFreshFes(*lsp, ctx);
    // The forwarding refresh may have sent; look the LSP up again.
    lsp = TNQ_GetLspCbByKey(parameter.lsp, ctx);
    // If the LSP went away during the refresh, nobody is told and nothing is recorded.
    if (!lsp) return TNQ_OK;
    if (ctx.ha.BacksUpChanges()) TNQ_SendRBLsp(lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    TNQ_SendTnqiServiceMsg(lsp->key, Raw(lsp->GfdLspState), lsp->GfdLspSubState, lsp->initDownFlag & TNQ_LSP_INIT_DOWN,
                           ctx.peers.tem, ctx);
    BlackBoxText text;
    text.Append("lspWaitBfdStateTimer time out, set lsp bfd state to DOWN TunnelId[%d],LspId[%d]",
                static_cast<int>(parameter.lsp.tunnelId), static_cast<int>(parameter.lsp.lspId));
    RecordTimeout(text, ctx);
    return TNQ_OK;
}

// Works as the LSP's wait does, but the period is fixed, as no restore time is looked at.
Result TNQ_StartTunnelWaitBfdStateTimer(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.WaitBfdStateTimer != 0) {
        TNQ_INFO(ctx, "Wait tunnel bfd state timer already exists. TunnelId=%u ", unsigned{tunnel.TunnelKey.tunnelId});
        TNQ_DeleteTimer(tunnel.WaitBfdStateTimer, ctx);
    }
    TNQ_TIMER_PARA_S parameter{};
    parameter.tunnel = tunnel.TunnelKey;
    switch (
        TNQ_StartOnceTimer(tunnel.WaitBfdStateTimer, TimerType::TunnelWaitBfdState, kWaitBfdStateMs, parameter, ctx)) {
        case TimerStart::Started: return TNQ_OK;
        case TimerStart::NoMemory:
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for tunnel Wait bfd state timer failed!");
            return TNQ_ERR;
        default: TNQ_INFO(ctx, "Wait bfd notify state timer failed."); return TNQ_ERR;
    }
}

Result TNQ_ProcTunnelWaitBfdStateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(parameter.tunnel, ctx);
    if (!tunnel) return TNQ_OK;
    tunnel->WaitBfdStateTimer = 0;
    // Narrower than the test for an LSP: the timeout sub-state does not count as waiting, and a
    // tunnel that is already Down is never touched.
    const bool waiting = tunnel->Bfd4TunnelSubState == kSubStateNone || tunnel->Bfd4TunnelSubState == kSubStateWaiting;
    if (tunnel->Bfd4TunnelState != FaultState::Unknown || !waiting) return TNQ_OK;

    // The notice is given only the tunnel's key, so the new state is stored before it and the
    // backup go out.
    tunnel->Bfd4TunnelState = FaultState::Down;
    TNQ_SendTnqiNotifyTnnlBfdMsg(tunnel->TunnelKey, ctx.peers.tem, ctx);
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update tunnel message to standby.");
        TNQ_SendRBTnnl(*tunnel, TNQ_RB_UPDATE_TUNNEL, ctx);
    }
    BlackBoxText text;
    text.Append("TnlWaitBfdStateTimer time out, set tunnel bfd state to down TunnelId[%d]",
                static_cast<int>(parameter.tunnel.tunnelId));
    RecordTimeout(text, ctx);
    return TNQ_OK;
}

// ---- The hot-standby delay ----

Result TNQ_StandbyLspBfdDelayTimerStart(const TNQ_BFD_SESSION_REQ_S& request, uint8_t slot, uint32_t oper,
                                        uint8_t oldMode, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(request.SendXCID);
    if (!lsp) {
        TNQ_INFO(ctx, "TNQ_StandbyLspBfdDelayTimerStart get the lsp cb XcIndex:0x%x", request.SendXCID);
        return TNQ_ERR;
    }
    // Only the secondary LSP of SR-TE is delayed. TNQ_ERR, here as elsewhere in this function,
    // tells the caller that the request is not being held.
    if (!lsp->Is(TNQ_LSP_TYPE_SRTE) || slot != IF_TNQI_LSP_ROLE_SECONDARY) return TNQ_ERR;

    // One request is held per LSP: a newer one drops the older and its three seconds start afresh.
    TNQ_DeleteTimer(lsp->standbyBfdDelayTimer, ctx);
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = request.SendXCID;
    parameter.kind = oper;
    // The handler gets nothing but this parameter, so whatever it needs to rebuild the request has
    // to be copied here.
    parameter.bfdRequest = {request.FTID, request.StId, request.PrimaryFlag, oldMode};
    if (TNQ_StartOnceTimer(lsp->standbyBfdDelayTimer, TimerType::StandbyLspBfdDelay, kStandbyDelayMs, parameter, ctx) !=
        TimerStart::Started) {
        TNQ_REPORT_FAULT("the delay of the BFD session of LSP 0x%x cannot start", request.SendXCID);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx,
             "TNQ_StandbyLspBfdDelayTimerStart start new timer: xcIdx:0x%x, ftId:%u, NameIdx:%u, PFlag:%u, op:%u, "
             "oldMode: %u",
             request.SendXCID, request.FTID, request.StId, static_cast<uint8_t>(request.PrimaryFlag), oper, oldMode);
    return TNQ_OK;
}

Result TNQ_StandbyLspBfdDelayTimerProc(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    const uint32_t xcIndex = parameter.id;
    const BfdDelayedRequest& held = parameter.bfdRequest;
    TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex);
    if (!lsp) {
        TNQ_INFO(ctx, "TNQ_StandbyLspBfdDelayTimerProc get no lspcb  xcIndex:0x%x", xcIndex);
        return TNQ_OK;
    }
    lsp->standbyBfdDelayTimer = 0;
    // The request goes out as it was when the delay began: an old mode of 1 is still sent as 1
    // three seconds later, whatever has changed since. Only the LSP type is read afresh. A field
    // added to the request must also be carried in the timer's parameter, or it takes its default
    // value here.
    const TNQ_BFD_SESSION_REQ_S request{
        .StId = held.stId, .FTID = held.ftId, .SendXCID = xcIndex, .PrimaryFlag = held.primaryFlag};
    TNQ_SendBfdSessionMsg(request, parameter.kind, held.oldMode, lsp->LspType, ctx);
    TNQ_INFO(ctx, "TNQ_StandbyLspBfdDelayTimerProc xcIndex:0x%x, ftId:%u, TnlNameIndex:%u, PFlag:%u, op:%u, oldMode:%u",
             xcIndex, held.ftId, held.stId, static_cast<uint8_t>(held.primaryFlag), parameter.kind, held.oldMode);
    return TNQ_OK;
}

// Drops the held request without sending it. An LSP that is not found counts as success.
Result TNQ_StandbyLspBfdDelayTimerStop(uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex);
    if (!lsp) {
        TNQ_INFO(ctx, "TNQ_StandbyLspBfdDelayTimerStop get the lsp cb XcIndex:0x%x", xcIndex);
        return TNQ_OK;
    }
    TNQ_DeleteTimer(lsp->standbyBfdDelayTimer, ctx);
    return TNQ_OK;
}
