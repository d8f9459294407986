// The clients' subscriptions to LSPs and tunnels. Each request is answered at once with what is known.
#pragma once

#include "tnq/context.h"

void TNQ_ProcSubscribeLspInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcUnsubscribeLspInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcSubscribeTnnlInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);
void TNQ_ProcUnsubscribeTnnlInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);

// Answers once, and keeps nothing.
void TNQ_ProcSlaGetLspInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);

// Leaves the key alone unless the tunnel is an SR-TE one.
void TNQ_GetSlaSubLspKeyForRmtLabelType(const TNQ_TUNNEL_CB_S& tunnel, TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// One tunnel manager serves every type of tunnel.
inline TNQ_COMP_INFO_S& TNQ_GetTemInfoByTnlKeyType(TunnelKeyType, TNQ_LOCAL_S& ctx) { return ctx.peers.tem; }
