// The association of a tunnel with the LSPs that run the other way.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

// Compares the request with what the tunnel has, so call it before the tunnel takes the new data over.
Result TNQ_ProcessReverseAssociation(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                     TNQ_LOCAL_S& ctx);
// Gives the tunnel the request's reverse path: its associations, its SR-TP association and remote label, and the
// reverse tunnel with its LSPs, whose table the tunnel takes from the request.
void TNQ_TakeReversePath(TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_SlaveProcTunnelCbReverseLspInfo(TNQ_TUNNEL_CB_S& tunnel, const TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);

// What a tunnel had before an update; nothing if it had no reverse tunnel.
using SavedReverseLspInfo = std::optional<ReverseLspParameters>;
SavedReverseLspInfo TNQ_SaveOldTnlcbReverseLspInfo(const TNQ_TUNNEL_CB_S& tunnel);
bool TNQ_IsTnlReverseLspKeyChanged(const TNQ_TUNNEL_CB_S& tunnel, const SavedReverseLspInfo& saved);
void TNQ_ProcTunnelCbReverseLspInfo(TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request,
                                    TNQ_LOCAL_S& ctx);
// Whether a stored record's reverse tunnel (null: none) is not the tunnel's.
bool TNQ_IsNeedUpdateTunnelCbReverseLspInfo(const TNQ_TUNNEL_CB_S& tunnel, const ReverseLspParameters* stored);
// The reverse tunnel's key, all zero without one, and the number of its LSPs that take part.
TNQ_TUNNEL_KEY_S TNQ_GetReverseLspInfoTnnlKey(const TNQ_TUNNEL_CB_S& tunnel);
// The same as the three words of a P2P tunnel.
struct ReverseP2pTunnelKey {
    Ipv4Addr egress;
    uint32_t tunnelId;
    Ipv4Addr ingress;

    bool operator==(const ReverseP2pTunnelKey&) const = default;
};
ReverseP2pTunnelKey TNQ_GetReverseLspInfoP2pTnnlKey(const TNQ_TUNNEL_CB_S& tunnel);
uint8_t TNQ_GetReverseLspCount(const TNQ_TUNNEL_CB_S& tunnel);
