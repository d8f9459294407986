// An associated group as the tunnel agent and the displays see it: as one tunnel, the original.
#pragma once

#include "tnq/context.h"

struct OriginalTunnelInfo {
    TunnelState status = TunnelState::Down;
    uint32_t mtu = 0;        // the smallest among the tunnels that are up
    uint8_t ucBwBitmap = 0;  // bit k: class type k has a bandwidth
    std::array<uint64_t, TNQ_CLASS_TYPE_COUNT> bandwidth{};
};

// Adds the group's members to `info`. False, with the status down, for a tunnel that is no original or is
// shut down; of an active/backup group also when the active tunnel has no working LSP.
bool TNQ_GetOriginalTunnelFinalInfo(const TNQ_TUNNEL_CB_S& tunnel, OriginalTunnelInfo& info, TNQ_LOCAL_S& ctx);
