// Who is who in the simulated router. Both boards' components share one PID, which the bus routes to
// the master. A peer's id is its PID.
#pragma once

#include "zok/beq.h"

namespace sim {

inline constexpr uint32_t kTnqPid = 0x100;
inline constexpr uint32_t kFirstBoardCid = 0x8101;
inline constexpr uint32_t kSecondBoardCid = 0x8102;

inline constexpr uint32_t kHaAgentPid = BEQ_AGENT_ID;
inline constexpr uint32_t kConfigPid = 0x20;
inline constexpr uint32_t kTemPid = 0x200;
inline constexpr uint32_t kRsvpPid = 0x300;    // further instances count up from here
inline constexpr uint32_t kEnginePid = 0x400;  // and so do further engines
inline constexpr uint32_t kLabelAgentPid = 0x500;
inline constexpr uint32_t kResourceManagerPid = 0x600;
inline constexpr uint32_t kTunnelAgentPid = 0x700;
inline constexpr uint32_t kSlaPid = 0xC00;  // the OAM agent

}  // namespace sim
