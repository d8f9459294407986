// A peer's states as they are shown. Each kind of peer keeps them in its own way; the operator sees
// one scale, on which a verification and a smoothing go through the same stages under different names.
#include "display/peer_state.h"

#include "tnq/log.h"

using enum ShownSmoothState;

namespace {

ShownSmoothState ByReason(SmoothReason reason, ShownSmoothState verification, ShownSmoothState smoothing) {
    return reason == SmoothReason::Verification ? verification : smoothing;
}

CommState NormalIf(bool normal) {
    return normal ? CommState::TNQ_COMP_STATE_NORMAL : CommState::TNQ_COMP_STATE_UNAVAILABLE;
}

CommState Registration(const TNQ_COMP_INFO_S& peer) {
    return peer.commState == CommState::TNQ_COMP_STATE_REGISTERING
               ? peer.commState
               : NormalIf(peer.commState == CommState::TNQ_COMP_STATE_NORMAL);
}

// The tunnel agent's second table follows its first.
ShownSmoothState TunnelAgentState(const TNQ_COMP_INFO_S& tnlm) {
    const bool verifying = std::ranges::count(tnlm.aucProducerProcState, SmoothReason::Verification) != 0;
    return TNQ_GetOmActSmoothState(
        tnlm.ucSmoothState == ACTIVE_SMOOTH_STATE_FINISHED ? tnlm.ucP2mpSmoothState : tnlm.ucSmoothState,
        verifying ? SmoothReason::Verification : SmoothReason::None);
}

ShownSmoothState MasterState(SmoothReason reason) {
    switch (reason) {
        case SmoothReason::None: return Normal;
        case SmoothReason::Smooth: return Smoothing;
        case SmoothReason::Verification: return Verifying;
        case SmoothReason::Aging: return Aging;
        default: return Init;
    }
}

}  // namespace

ShownSmoothState TNQ_GetOmActSmoothState(ACTIVE_SMOOTH_STATE_E state, SmoothReason reason) {
    switch (state) {
        case ACTIVE_SMOOTH_STATE_START: return ByReason(reason, VerifyBegin, SmoothBegin);
        case ACTIVE_SMOOTH_STATE_DOING: return ByReason(reason, Verifying, Smoothing);
        case ACTIVE_SMOOTH_STATE_END: return ByReason(reason, VerifyEnd, SmoothEnd);
        case ACTIVE_SMOOTH_STATE_FINISHED: return Normal;
        default: return Init;
    }
}

ShownSmoothState TNQ_GetOmPassiveSmoothState(PASSIVE_SMOOTH_STATE_E state, SmoothReason reason) {
    switch (state) {
        case PASSIVE_SMOOTH_STATE_REQUEST: return ByReason(reason, VerifyRequest, SmoothRequest);
        case PASSIVE_SMOOTH_STATE_START: return ByReason(reason, VerifyBegin, SmoothBegin);
        case PASSIVE_SMOOTH_STATE_DOING: return ByReason(reason, Verifying, Smoothing);
        case PASSIVE_SMOOTH_STATE_AGING: return Aging;
        case PASSIVE_SMOOTH_STATE_END: return Normal;
        default: return Init;
    }
}

ShownSmoothState TNQ_GetOmSlaveSmoothState(HaState state, SmoothReason reason) {
    switch (state) {
        case HaState::StartSent: return ByReason(reason, VerifyBegin, SmoothBegin);
        case HaState::BatchRunning: return ByReason(reason, Verifying, Smoothing);
        case HaState::EndSent: return ByReason(reason, VerifyEnd, SmoothEnd);
        case HaState::EndAcknowledged:
        case HaState::RealTime: return Normal;
        case HaState::VerifySent: return VerifyRequest;
        default: return Init;
    }
}

ShownSmoothState TNQ_GetZobanActSmthState(const TNQ_COMP_INFO_S& zoban) {
    const ACTIVE_SMOOTH_STATE_E other = zoban.ucSmoothState;
    const ACTIVE_SMOOTH_STATE_E ofStatic = zoban.ucStaticLabelSmoothState;
    const bool staticBehind =
        ofStatic != ACTIVE_SMOOTH_STATE_INIT && (other == ACTIVE_SMOOTH_STATE_INIT || ofStatic < other);
    return staticBehind ? TNQ_GetOmActSmoothState(ofStatic, zoban.ucStaticLabelProcState)
                        : TNQ_GetOmActSmoothState(other, zoban.ucProcState);
}

ShownPeerState TNQ_FillCommAndSmthState(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    const CommState available = NormalIf(TNQ_IsAvailable(peer));
    const ShownSmoothState active = TNQ_GetOmActSmoothState(peer.ucSmoothState, peer.ucProcState);
    const ShownSmoothState passive = TNQ_GetOmPassiveSmoothState(peer.ucPassiveSmoothState, peer.ucProcState);
    const uint32_t ifmState = ctx.peers.ifm.state;
    switch (peer.type) {
        case CompType::Tem:
            return {"Tunnel Manager", Registration(peer),
                    TNQ_GetOmActSmoothState(peer.ucSmoothState, peer.ucActiveProcState), passive, peer.uiSmoothNum};
        case CompType::Rsvp: return {"RSVP-TE", Registration(peer), None, passive, peer.uiSmoothNum};
        case CompType::Fes: return {"Forwarding Agent", available, active};
        case CompType::Zoban: return {"Label Agent", available, TNQ_GetZobanActSmthState(peer)};
        case CompType::Resm: return {"Resource Manager", Registration(peer), active};
        case CompType::Tnlm: return {"Tunnel Agent", available, TunnelAgentState(peer)};
        case CompType::BackupTnq:
            return {"Slave", NormalIf(ctx.ha.HaState > HaState::NewBackup),
                    TNQ_GetOmSlaveSmoothState(ctx.ha.HaState, peer.ucProcState)};
        case CompType::MasterTnq:
            return {"Master", CommState::TNQ_COMP_STATE_NORMAL, None, MasterState(peer.ucProcState), peer.uiSmoothNum};
        case CompType::Sla: return {"OAM Agent", available};
        case CompType::Bfd:
        case CompType::Gfd: return {"BFD Agent", available, active};
        case CompType::Gtpoam: return {"TPOAM Agent", available, active};
        case CompType::Ifm:
            return {"IFM", NormalIf(ifmState & IFM_STATE_AVAILABLE), ifmState & IFM_STATE_REGISTERED ? Normal : Init};
        case CompType::Fei: return {"FEI Agent", available, None, passive};
        case CompType::Arp: return {"ARP Agent", available, active};
        default: TNQ_ERROR(ctx, "Unknwon component type: %u.", Raw(peer.type)); return {};
    }
}
