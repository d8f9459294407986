// The state in which TNQ is re-sending its objects to a peer. Every change of it is logged the same way.
#pragma once

#include "tnq/context.h"

inline constexpr uint32_t TNQ_DIAG_SMOOTH_STATE = 0x0906002F;

// A peer with two tables has a state and a reason for each; the others use the P2P side.
enum class SmoothSide : uint8_t { P2p, P2mp };

// Logs a change with the side's present reason, and makes it.
void TNQ_ChangeActiveSmoothState(TNQ_COMP_INFO_S& peer, SmoothSide side, ACTIVE_SMOOTH_STATE_E state, TNQ_LOCAL_S& ctx);

// Sets the side's reason, and changes its state to ACTIVE_SMOOTH_STATE_START.
void TNQ_StartActiveSmoothing(TNQ_COMP_INFO_S& peer, SmoothSide side, SmoothReason reason, TNQ_LOCAL_S& ctx);

// Only the log, for a state that the record keeps elsewhere.
void TNQ_LogActiveSmoothChange(const TNQ_COMP_INFO_S& peer, ACTIVE_SMOOTH_STATE_E from, ACTIVE_SMOOTH_STATE_E to,
                               SmoothReason reason, const char* reasonText, TNQ_LOCAL_S& ctx);

// Starts a smoothing of the side that a class of the tunnel agent's names.
void TNQ_SetCompSmthState(uint32_t classId, TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
