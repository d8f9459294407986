// A peer's states in the terms that the operator sees, in displays and in the hourly log.
#pragma once

#include "tnq/context.h"

enum class ShownSmoothState : uint32_t {
    None = 0,  // the peer does not smooth in this direction
    Init = 1,
    VerifyRequest = 2,
    VerifyBegin = 3,
    Verifying = 4,
    VerifyEnd = 5,
    SmoothRequest = 6,
    SmoothBegin = 7,
    Smoothing = 8,
    SmoothEnd = 9,
    Aging = 10,
    Normal = 11,
};

struct ShownPeerState {
    const char* role = "";
    CommState comm{};
    ShownSmoothState active{};
    ShownSmoothState passive{};
    uint32_t passiveVersion = 0;
};

ShownPeerState TNQ_FillCommAndSmthState(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);

ShownSmoothState TNQ_GetOmActSmoothState(ACTIVE_SMOOTH_STATE_E state, SmoothReason reason);
ShownSmoothState TNQ_GetOmPassiveSmoothState(PASSIVE_SMOOTH_STATE_E state, SmoothReason reason);
ShownSmoothState TNQ_GetOmSlaveSmoothState(HaState state, SmoothReason reason);

// Of the label agent's two pools, the one that is further behind.
ShownSmoothState TNQ_GetZobanActSmthState(const TNQ_COMP_INFO_S& zoban);
