// A GMPLS tunnel's bound interface, and the shared-risk link groups of its LSPs.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

void TNQ_ProcAddTnlGmplsBindIf(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_ProcDelTnlGmplsBindIf(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_UpdateGmplsTunnelInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                               TunnelStateChange change, TNQ_LOCAL_S& ctx);
// A change of a GMPLS LSP's state reaches the UNI entry of the tunnel that works over it.
void TNQ_FollowGmplsWorkingLspState(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_GMPLS_ProcLspSrlg(TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_KEY_S* key, const TNQ_SRLG_LIST_S* srlg,
                             TNQ_LOCAL_S& ctx);
