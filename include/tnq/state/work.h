// The role and the stage of life that the platform's HA control has given this instance.
#pragma once

#include <cstdint>

enum TNQ_HA_ROLE_E : uint16_t { TNQ_HA_ROLE_MASTER = 0, TNQ_HA_ROLE_STANDBY = 1, TNQ_HA_ROLE_UNKNOWN = 2 };

enum class StopWork : uint8_t { Working = 0, Stopping = 1, Stopped = 2 };

// From this level of CPU overload on, no verification is started.
inline constexpr uint8_t TNQ_CPU_OVERLOAD_NO_VERIFY = 2;

struct WorkState {
    TNQ_HA_ROLE_E CompWorkMode;
    bool HadStartWork;
    bool DoingMaster2Slave;  // until the job that ends a demotion is done
    bool PromptPrimary;      // was once told to become master; stays set
    bool tracksDropSources;  // from the end of a successful construction
    StopWork StopWorkState;
    uint8_t OverLoadState;
    uint8_t CPUOverload;  // level 0 to 5

    uint32_t repeatedStartWorks;
    uint32_t haRoleFailures;
    uint32_t configRestoreFailures;
    uint32_t backupGoneMessages;
    uint32_t wrongDecongestMessages;
};
