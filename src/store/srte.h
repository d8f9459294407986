// The store of SR-TE: label stacks, stick labels and binding SIDs, and the BFD status of a tunnel's SR-TE LSPs.
#pragma once

#include "store/index_pool.h"
#include "tnq/requests.h"
#include "tnq/timer.h"

// Gives an LSP that has none its stack, which it then owns.
void TNQ_AttachSrTeLspStack(TNQ_LSP_CB_S& lsp, TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx);
// Frees the stack with its index, and clears the pointer of whichever owner is given.
void TNQ_ReleaseSrTeLspCb(TNQ_LSP_CB_S* lsp, TNQ_STICK_LABEL_CB_S* stickLabel, TNQ_SRTE_STACK_CB_S& stack,
                          TNQ_LOCAL_S& ctx);

// Null leaves nothing behind. With IndexMode::Given the block keeps the request's XC index.
TNQ_STICK_LABEL_CB_S* TNQ_CreateSrTeStickLabelCb(const TNQ_COMMON_LSP_MSG_S& request, IndexMode mode, TNQ_LOCAL_S& ctx);
// Links a block by its label and its PLSP id, and sets its first state. False when either is taken.
bool TNQ_AddStickLabelToTreeAndFillStickLabel(TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx);
// Frees the block with its stack and its XC index, and tells nobody.
void TNQ_DeleteLocalResSrTeStickLabel(TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx);
TNQ_STICK_LABEL_CB_S* TNQ_GetSrTeStickLabelCb(uint32_t label, TNQ_LOCAL_S& ctx);
TNQ_STICK_LABEL_CB_S* TNQ_GetSrTeStickLabelCbByXcIndex(uint32_t xcIndex, const TNQ_LOCAL_S& ctx);

// Null when there is no memory, or when the SID has a block already.
TNQ_BINDING_SID_CB_S* TNQ_CreateBindingSidCb(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx);
TNQ_BINDING_SID_CB_S* TNQ_FindBindingSidCbByKey(uint32_t bindingSid, const TNQ_LOCAL_S& ctx);
// The working LSP of the SID's tunnel.
TNQ_LSP_CB_S* TNQ_GetLspCbByBindingSid(uint32_t bindingSid, TNQ_LOCAL_S& ctx);
// The parameter's id is the binding SID.
Result TNQ_ProcBindingSidLabelRetryTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// Up unless BFD watches the slot's LSP and knows better.
FaultState TNQ_GetSrTeBfd4TeLspStatusWhenLspIsMain(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
FaultState TNQ_GetSrTeBfd4TeLspStatusWhenLspIsBackup(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
FaultState TNQ_GetSrTeBfd4TeLspStatus(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role, TNQ_LOCAL_S& ctx);
// Down only when every LSP of the tunnel is.
FaultState TNQ_GetAllSrTeLspBfdStatus(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Tells the forwarding engines and the tunnel agent after BFD has reported on the LSP.
void TNQ_ProcessSrTeBfdUpOrDownFreshFes(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// The far end of an SR-TE tunnel as its SR-TE record names it; none for most tunnels.
struct SrTeTunnelRemote {
    Ipv4Addr lsrId;
    Ipv6Addr ipv6Address;
};
std::optional<SrTeTunnelRemote> TNQ_GetSrTeTunnelRemote(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LOCAL_S& ctx);
