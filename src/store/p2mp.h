// The state of P2MP LSPs, and what else the store knows only about P2MP.
#pragma once

#include "tnq/context.h"

// One ready in-segment, or one out-segment that is up, is enough for its side.
LspStatus TNQ_GetP2mpInSegmentsState(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
LspStatus TNQ_GetP2mpOutSegmentsState(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Sets LspState, and gives it.
LspStatus TNQ_RefreshLspStateForP2mp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// The tunnel's LSP with the lowest LSP id and sender.
TNQ_LSP_CB_S* TNQ_GetLspCbByP2mpTnnlKey(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);

void TNQ_SlaveRefreshP2mpBfdInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
