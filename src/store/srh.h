// The records of SRv6 SIDs with the LSPs that use them, and the end of an LSP's SID stack.
#pragma once

#include "tnq/context.h"

// The creations give null without memory, and when the key is there already.
// A SID as the logs print it: four words.
std::array<uint32_t, 4> TNQ_SidWords(const Ipv6Addr& sid);

TNQ_SRH_SID_INFO_S* TNQ_SRH_CreateSidInfo(const Ipv6Addr& sid, TNQ_LOCAL_S& ctx);
TNQ_SRH_SID_INFO_S* TNQ_SRH_GetSidInfo(const Ipv6Addr& sid, TNQ_LOCAL_S& ctx);
void TNQ_SRH_UpdateSidInfo(const SidRoute& route, TNQ_LOCAL_S& ctx);
void TNQ_SRH_DeleteSidInfo(TNQ_SRH_SID_INFO_S& info, TNQ_LOCAL_S& ctx);

// A record is made with no mask length, and RM6's answer, with or without a route, always carries the SID's: so
// a record holds an answer from its first one on, also on a standby, which takes the mask length with the rest.
// An IID of 0 is an answer like any other.
inline bool TNQ_SRH_HasRm6Answer(const SidRoute& route) { return route.MaskLen != 0; }

TNQ_SRH_SID_LSP_NODE_S* TNQ_SRH_CreateSidLspNode(TNQ_SRH_SID_INFO_S& info, const TNQ_IPV6_LSP_KEY_S& key,
                                                 TNQ_LOCAL_S& ctx);
TNQ_SRH_SID_LSP_NODE_S* TNQ_SRH_GetSidLspNode(const TNQ_SRH_SID_INFO_S& info, const TNQ_IPV6_LSP_KEY_S& key,
                                              TNQ_LOCAL_S& ctx);
void TNQ_SRH_DeleteSidLspNode(TNQ_SRH_SID_INFO_S& info, const TNQ_IPV6_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_SRH_DeleteSidLspTree(TNQ_SRH_SID_INFO_S& info, TNQ_LOCAL_S& ctx);

// An SRH LSP is up while it has its stack.
inline LspStatus TNQ_RefreshLspStateForSRH(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S&) {
    return lsp.Ipv6SIDLsp ? TNQ_LSP_UP : TNQ_LSP_DOWN;
}

// Accepts null. Gives the stack's index back and clears its LSP's pointer.
void TNQ_ReleaseIpv6SIDLspCb(TNQ_SRH_SID_STACK_S* stack, TNQ_LOCAL_S& ctx);
