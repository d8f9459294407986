// Who this instance of the component is, and where it runs.
#pragma once

#include <cstdint>

struct IdentityState {
    uint32_t TnqPid;  // shared by the master and the standby
    uint32_t TnqCid;  // this board's own
    uint32_t SemAgentPid;
    uint32_t LsrID;
    uint32_t VrIndex;
    uint32_t LrIndex;
    uint32_t LocationID;
    uint32_t ComponentType;
    uint32_t TnqRowStatus;
    uint32_t TnqAdminStatus;
    uint32_t TnqOperStatus;
    uint64_t startTick;  // taken again at each change of role
};
