// Moves the object counters. Callers lower only what they raised. Most operations take the object's
// type bits, although only some kinds are counted apart.
#pragma once

#include "tnq/context.h"

inline void DecreaseToZero(uint32_t& count) {
    if (count > 0) --count;
}

// ---- Tunnels ----

inline uint32_t TunnelCountStep(uint16_t tnnlType) { return IsIpv6TunnelType(tnnlType) ? 0 : 1; }

inline void TNQ_IncreaseTunnelCount(uint16_t tnnlType, TNQ_LOCAL_S& ctx) {
    ctx.counts.TunnelCount += TunnelCountStep(tnnlType);
}
inline void TNQ_DegressionTunnelCount(uint16_t tnnlType, TNQ_LOCAL_S& ctx) {
    ctx.counts.TunnelCount -= TunnelCountStep(tnnlType);
}
inline void TNQ_IncreaseUpTnlCount(uint16_t tnnlType, TNQ_LOCAL_S& ctx) {
    ctx.counts.UpTunnelCount += TunnelCountStep(tnnlType);
}
inline void TNQ_DecreaseUpTnlCount(uint16_t tnnlType, TNQ_LOCAL_S& ctx) {
    ctx.counts.UpTunnelCount -= TunnelCountStep(tnnlType);
}
inline void TNQ_IncreaseDownTnlCount(uint16_t tnnlType, TNQ_LOCAL_S& ctx) {
    ctx.counts.DownTunnelCount += TunnelCountStep(tnnlType);
}
inline void TNQ_DecreaseDownTnlCount(uint16_t tnnlType, TNQ_LOCAL_S& ctx) {
    ctx.counts.DownTunnelCount -= TunnelCountStep(tnnlType);
}

inline void TNQ_IncreaseTunnelGroupCount(TNQ_LOCAL_S& ctx) { ++ctx.counts.TunnelGroupCount; }
inline void TNQ_DegressionTunnelGroupCount(TNQ_LOCAL_S& ctx) { --ctx.counts.TunnelGroupCount; }

// Counts the tunnel as up or as down, by its status.
void TNQ_IncreseTunnelCount(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx);

// Enter a tunnel into every count that its type and status put it in, GMPLS counts included, and take
// it out of them again. A change of either goes between the two.
void TNQ_CountTunnel(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_UncountTunnel(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx);

// ---- LSPs ----

inline void TNQ_IncreaseP2pLspCountAndLspCount(TNQ_LOCAL_S& ctx) {
    ++ctx.counts.P2pLspCount;
    ++ctx.counts.LspCount;
}

inline void TNQ_DegressionP2pLspCountAndLspCount(TNQ_LOCAL_S& ctx) {
    --ctx.counts.P2pLspCount;
    --ctx.counts.LspCount;
}

inline void TNQ_IncreaseP2mpLspCountAndLspCount(TNQ_LOCAL_S& ctx) {
    ++ctx.counts.P2mpLspCount;
    ++ctx.counts.LspCount;
}

inline void TNQ_DegressionP2mpLspCountAndLspCount(TNQ_LOCAL_S& ctx) {
    --ctx.counts.P2mpLspCount;
    --ctx.counts.LspCount;
}

inline void TNQ_IncreaseIngressLspCount(uint16_t, TNQ_LOCAL_S& ctx) { ++ctx.counts.IngressLspCount; }
inline void TNQ_DegressionIngressLspCount(uint16_t, TNQ_LOCAL_S& ctx) { DecreaseToZero(ctx.counts.IngressLspCount); }
inline void TNQ_IncreaseTransitLspCount(uint16_t, TNQ_LOCAL_S& ctx) { ++ctx.counts.TransitLspCount; }
inline void TNQ_DegressionTransitLspCount(uint16_t, TNQ_LOCAL_S& ctx) { --ctx.counts.TransitLspCount; }
inline void TNQ_IncreaseEgressLspCount(uint16_t, TNQ_LOCAL_S& ctx) { ++ctx.counts.EgressLspCount; }
inline void TNQ_DegressionEgressLspCount(uint16_t, TNQ_LOCAL_S& ctx) { --ctx.counts.EgressLspCount; }
// Through TNQ_CountInSegLabel, so that the segment knows to lower the count again.
inline void TNQ_IncreaseLabelCount(uint16_t, TNQ_LOCAL_S& ctx) { ++ctx.counts.LabelCount; }
inline void TNQ_DegressionLabelCount(uint16_t, TNQ_LOCAL_S& ctx) { DecreaseToZero(ctx.counts.LabelCount); }

// For an LSP that is released; also lowers the role's GMPLS count.
void TNQ_DegressionLspCountByLsrRole(NodeRole role, uint16_t lspType, TNQ_LOCAL_S& ctx);

// Call before the LSP takes its new role. The ingress count takes no part in a change of role.
void TNQ_ChangeLspRoleCount(const TNQ_LSP_CB_S& lsp, NodeRole newRole, TNQ_LOCAL_S& ctx);
// Follows a GMPLS LSP whose state was `before` into the count of those that are up by role, as it is now.
// Any other LSP is not counted there.
void TNQ_FollowGmplsLspState(const TNQ_LSP_CB_S& lsp, LspStatus before, TNQ_LOCAL_S& ctx);
// Takes a GMPLS LSP that is up out of that count, as when it goes or changes its role.
void TNQ_UncountUpGmplsLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ChangeMplsTeLspRoleCount(NodeRole oldRole, NodeRole newRole, TNQ_LOCAL_S& ctx);

// Follows the LSP into the counts of its key type, and into those that the tunnel statistics and the class-type
// map show, as it now is: one that is up (a bidirectional static LSP with its other direction up too) past the
// ingress, by its tree, kind and role, and one of a static or RSVP kind in the cell of each of its class types at
// its holding priority. Call it once its state, role, class types or holding priority may have changed, once it
// is in its tree, and once it has left it. A bidirectional static LSP takes the LSPs of its name that look to it
// as their other direction along.
void TNQ_RecountLspForDisplays(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// ---- Segments ----

inline uint32_t SegmentCountStep(uint16_t lspType) { return (lspType & TNQ_LSP_TYPE_GMPLS) != 0 ? 0 : 1; }

inline void TNQ_IncreaseInSegCbCount(uint16_t lspType, TNQ_LOCAL_S& ctx) {
    ctx.counts.InSegmentCount += SegmentCountStep(lspType);
}
inline void TNQ_DegressionInSegCbCount(uint16_t lspType, TNQ_LOCAL_S& ctx) {
    ctx.counts.InSegmentCount -= SegmentCountStep(lspType);
}
inline void TNQ_IncreaseOutSegCbCount(uint16_t lspType, TNQ_LOCAL_S& ctx) {
    ctx.counts.OutSegmentCount += SegmentCountStep(lspType);
}
inline void TNQ_DegressionOutSegCbCount(uint16_t lspType, TNQ_LOCAL_S& ctx) {
    ctx.counts.OutSegmentCount -= SegmentCountStep(lspType);
}

inline void TNQ_IncreaseLspInSegCbCount(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) { ++lsp.P2mpInSegCbCount; }
inline void TNQ_DegressionLspInSegCbCount(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) { --lsp.P2mpInSegCbCount; }
inline void TNQ_IncreaseLspOutSegCbCount(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) { ++lsp.P2mpOutSegCbCount; }
inline void TNQ_DegressionLspOutSegCbCount(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) { --lsp.P2mpOutSegCbCount; }

// Without memory for an interface's node, the segment stays uncounted there.
void TNQ_IncreaseInterfaceInSegCount(uint32_t ifIndex, uint16_t lspType, TNQ_LOCAL_S& ctx);
void TNQ_DegressionInterfaceInSegCount(uint32_t ifIndex, uint16_t lspType, TNQ_LOCAL_S& ctx);
void TNQ_IncreaseInterfaceOutSegCount(uint32_t ifIndex, uint16_t lspType, TNQ_LOCAL_S& ctx);
void TNQ_DegressionInterfaceOutSegCount(uint32_t ifIndex, uint16_t lspType, TNQ_LOCAL_S& ctx);
