// Clients come, register and re-send their objects.
#pragma once

#include "tnq/context.h"

enum TNQ_COMP_INPUT_E : uint32_t {
    TNQ_COMP_INPUT_AVAILABLE = 1,
    TNQ_COMP_INPUT_REGISTER = 2,
    TNQ_COMP_INPUT_UNAVAILABLE = 3
};

// The machine that moves a peer's commState.
Result TNQ_HA_RunTnqiCompFsm(TNQ_COMP_INFO_S& client, TNQ_COMP_INPUT_E input, TNQ_LOCAL_S& ctx);
Result TNQ_HA_RunResmCompFsm(TNQ_COMP_INFO_S& resm, TNQ_COMP_INPUT_E input, TNQ_LOCAL_S& ctx);
