// The role and the stage of life that the platform's HA control has given this instance.
#pragma once

#include <cstdint>

enum TNQ_HA_ROLE_E : uint16_t { TNQ_HA_ROLE_MASTER = 0, TNQ_HA_ROLE_STANDBY = 1, TNQ_HA_ROLE_UNKNOWN = 2 };

struct WorkState {
    TNQ_HA_ROLE_E CompWorkMode;
};
