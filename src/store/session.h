// The sessions of P2MP tunnels that pass through or end at this router. A session and its FtId live as long
// as the tunnel has an LSP here.
#pragma once

#include "tnq/context.h"

TNQ_SESSION_CB_S* TNQ_GetSessionCb(const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx);
TNQ_SESSION_CB_S* TNQ_GetSessionCbByLspKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx);
// TNQ_INVALID_INDEX without a session.
uint32_t TNQ_GetFtIdForEgressTunnelByLspKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx);
TNQ_LSP_CB_S* TNQ_GetFirstUpLspInSession(const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx);

// For every new and every departing LSP; they act on P2MP LSPs away from the ingress.
void TNQ_ProcSessionCbWhenCreateLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_ProcSessionCbWhenDelLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// A session without an FtId.
TNQ_SESSION_CB_S* TNQ_AddSessionCb(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
// The LSP's session, made with a fresh FtId if there is none.
TNQ_SESSION_CB_S* TNQ_CreateSessionCbByLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DeleteSessionCbByTnlKey(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DeleteSessionCbByLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

void TNQ_AddLspToSession(const TNQ_LSP_CB_S& lsp, TNQ_SESSION_CB_S& session, TNQ_LOCAL_S& ctx);
// Frees the session with its last LSP.
void TNQ_DelLspInSession(const TNQ_LSP_CB_S& lsp, TNQ_SESSION_CB_S& session, TNQ_LOCAL_S& ctx);

// A walk: for the rare case of an FtId that is not a tunnel's.
TNQ_SESSION_CB_S* TNQ_FindSessionCbByFtId(uint32_t ftId, const TNQ_LOCAL_S& ctx);

// The standby's sessions have the master's FtIds. Creation that fails leaves no session.
Result TNQ_SlaveCreateSessionCbByLspCb(const TNQ_LSP_KEY_S& key, uint32_t ftId, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveCreateSessionCb(const TNQ_TUNNEL_KEY_S& key, uint32_t ftId, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveSetSessionCbId(TNQ_SESSION_CB_S& session, uint32_t ftId, TNQ_LOCAL_S& ctx);

// The session as a tunnel, for the tunnel agent. The block is in no tree, and the caller frees it as an EgressTunnel.
TNQ_TUNNEL_CB_S* TNQ_CreateEgressTunnelCbByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Encoding the block logs to it as to a tunnel, so that it goes with its log records.
struct EgressTunnelDeleter {
    TNQ_LOCAL_S* ctx;
    void operator()(TNQ_TUNNEL_CB_S* tunnel) const;
};
using EgressTunnel = std::unique_ptr<TNQ_TUNNEL_CB_S, EgressTunnelDeleter>;
