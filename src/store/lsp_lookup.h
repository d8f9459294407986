// The ways to an LSP: by its own keys, through its tunnel, and by whatever a subscriber calls it.
// All give null for a miss and change nothing.
#pragma once

#include "tnq/context.h"

inline TNQ_LSP_CB_S* TNQ_GetLspCbByKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.TreeFor(key).Find(key);
}
TNQ_LSP_CB_S* TNQ_GetLspCbByXcIndex(uint32_t xcIndex, TNQ_LOCAL_S& ctx);

// By `lspKey` if there is one, else the LSP of that id which the tunnel's ingress sends.
TNQ_LSP_CB_S* TNQ_GetLspCbByLspIdOrLspKey(const TNQ_TUNNEL_KEY_S& tunnelKey, uint16_t lspId,
                                          const TNQ_LSP_KEY_S* lspKey, TNQ_LOCAL_S& ctx);

// The other direction of a bidirectional static LSP.
TNQ_LSP_CB_S* TNQ_GetBiSlspRvsLspCb(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx);

// The XC index of the LSP that runs the other way; 0 without one.
uint32_t TNQ_FindXcIndexByLspKey(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// The tunnel whose reverse LSP this is, or else the LSP's own.
TNQ_TUNNEL_CB_S* TNQ_GetFTunnelIdByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
TNQ_TUNNEL_CB_S* TNQ_FindStaticTnnlCbByLspNameId(uint32_t lspNameId, TNQ_LOCAL_S& ctx);

// The first out-segment of the tunnel's primary LSP. A miss is kept as a last error.
TNQ_OUT_SEGMENT_CB_S* TNQ_GetBypassTnlOutSegCbByFtid(uint32_t ftId, TNQ_LOCAL_S& ctx);
// The bypass LSP that is bound to the tunnel's primary LSP and not yet in use.
TNQ_LSP_CB_S* TNQ_GetBypassTnlLspCb(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// The LSP that would take over from the working one.
TNQ_LSP_CB_S* TNQ_GetStandbyLspCb(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// The userKeyMode with which BFD has a say in which LSP of a tunnel is the working one.
inline constexpr uint32_t TNQ_WORKING_LSP_BY_BFD = 1;

// The LSP that a subscription key names.
TNQ_LSP_CB_S* TNQ_FindLspInLocalTree(const TNQ_SUBS_LSP_KEY_S& key, uint32_t userKeyMode, TNQ_LOCAL_S& ctx);
TNQ_LSP_CB_S* TNQ_FindLspBaseUserKey(const UserLspKey& key, uint32_t userKeyMode, TNQ_LOCAL_S& ctx);
TNQ_LSP_CB_S* TNQ_FindLspBaseFtid(const FwdLspKey& key, TNQ_LOCAL_S& ctx);
// The index may also be that of a ring's backup label.
TNQ_LSP_CB_S* TNQ_FindLspBaseSubXcIndex(uint32_t xcIndex, TNQ_LOCAL_S& ctx);
TNQ_LSP_CB_S* TNQ_FindLspInLocalTreeDef(const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
