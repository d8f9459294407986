// Changes of a peer's active smooth state, with their debug line and their diagnostic record.
#include "ha/active_smoothing.h"

#include "frame/peers.h"
#include "frame/verification.h"
#include "store/smoothing.h"
#include "tnq/log.h"
#include "zok/dru.h"

namespace {

const char* ReasonText(SmoothSide side, SmoothReason reason) {
    return side == SmoothSide::P2p ? TNQ_P2pReasonText(reason) : TNQ_P2mpReasonText(reason);
}

// Their verifications come round all the time, and would drown the diagnostic log.
bool VerifiesRoutinely(CompType type) {
    return type == CompType::Tem || type == CompType::Fes || type == CompType::Zoban || type == CompType::Resm ||
           type == CompType::Tnlm;
}

SmoothReason& ReasonOf(TNQ_COMP_INFO_S& peer, SmoothSide side) {
    return side == SmoothSide::P2p ? peer.ucProcState : peer.ucProcP2mpState;
}

}  // namespace

void TNQ_LogActiveSmoothChange(const TNQ_COMP_INFO_S& peer, ACTIVE_SMOOTH_STATE_E from, ACTIVE_SMOOTH_STATE_E to,
                               SmoothReason reason, const char* reasonText, TNQ_LOCAL_S& ctx) {
    const char* oldName = TNQ_GetActiveSmthStateString(from);
    const char* newName = TNQ_GetActiveSmthStateString(to);
    const char* peerName = TNQ_GetCompTypeString(peer.type);
    TNQ_INFO(ctx, "The active smooth state was changed from %s to %s. (DesCompName=%s,SmoothReason=%s)", oldName,
             newName, peerName, reasonText);
    if (reason == SmoothReason::Verification && VerifiesRoutinely(peer.type)) return;
    DRU_DiagLog(ctx.self.TnqCid, TNQ_DIAG_SMOOTH_STATE, "%s%s%s%x%s%x%s", oldName, newName, "TNQ", ctx.self.TnqCid,
                peerName, peer.pid, reasonText);
}

void TNQ_ChangeActiveSmoothState(TNQ_COMP_INFO_S& peer, SmoothSide side, ACTIVE_SMOOTH_STATE_E state,
                                 TNQ_LOCAL_S& ctx) {
    const bool p2p = side == SmoothSide::P2p;
    const SmoothReason reason = ReasonOf(peer, side);
    TNQ_LogActiveSmoothChange(peer, p2p ? peer.ucSmoothState : peer.ucP2mpSmoothState, state, reason,
                              ReasonText(side, reason), ctx);
    if (p2p) {
        TNQ_SetSmoothState(peer, state);
    } else {
        peer.ucP2mpSmoothState = state;
    }
}

void TNQ_StartActiveSmoothing(TNQ_COMP_INFO_S& peer, SmoothSide side, SmoothReason reason, TNQ_LOCAL_S& ctx) {
    ReasonOf(peer, side) = reason;
    TNQ_ChangeActiveSmoothState(peer, side, ACTIVE_SMOOTH_STATE_START, ctx);
}

void TNQ_SetCompSmthState(uint32_t classId, TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    const SmoothSide side = classId == TNQ_VERIFY_P2MP ? SmoothSide::P2mp : SmoothSide::P2p;
    TNQ_StartActiveSmoothing(peer, side, SmoothReason::Smooth, ctx);
}
