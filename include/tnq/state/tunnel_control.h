// What tunnel control has had to turn down.
#pragma once

#include <cstdint>

struct TunnelControlState {
    uint32_t tunnelErrors;  // updates of a tunnel that is unknown, or known under another FtId
    uint32_t deletesOfAbsent;
    uint32_t unknownSlotLsps;
    uint32_t bfdRequestsWithoutLsp;  // BFD sessions or subscriptions asked of a slot without an LSP
};
