// The engines' cross-connects of RSVP's point-to-point LSPs, matched with the LSPs that RSVP signalled, for the
// judges of their fields.
//
// A cross-connect is known by its in-label, which the label agent gives to one LSP, or, of an ingress LSP, by its
// out-label, out-interface and next hop where no other ingress LSP has them. The component keeps one LSP for a
// key, whose out-segments its clients' cross-connects share: so only a key that one cross-connect of one client
// alone holds is matched.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "sim/router/router.h"

namespace sim {

struct SignalledLsps {
    using OutSide = std::tuple<uint32_t, uint32_t, Ipv4Addr>;  // out-label, out-interface, next hop

    explicit SignalledLsps(Router& router);

    std::map<uint32_t, const Lsp*> byInLabel;        // null where two share one, as special labels may
    std::map<OutSide, const Lsp*> ingressByOutSide;  // null where two share one
    std::map<const Lsp*, const RsvpClient*> clientOf;
};

struct RsvpCrossConnect {
    std::vector<fesi::Ilm> ilms;
    std::vector<fesi::Nhlfe> mains, frrs;
};

// An engine's ILMs and NHLFEs by XC index.
std::map<uint32_t, RsvpCrossConnect> CrossConnectsOf(const ForwardingEngine& engine);

// The LSP that signalled a cross-connect's entries, or null where it cannot be told.
const Lsp* LspOf(const RsvpCrossConnect& entries, const SignalledLsps& signalled);

}  // namespace sim
