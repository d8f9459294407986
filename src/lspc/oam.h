// An LSP's BFD, trail trace and CRC errors.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcSubscribeLspCrcInfo(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_LOCAL_S& ctx);

// The CRC session of a transit LSP, when the mode asks for one.
void TNQ_TransitCreateCBfdSessionByBfdMode(TNQ_LSP_CB_S& lsp, uint8_t bfdMode, TNQ_LOCAL_S& ctx);
void TNQ_TransitDeleteCBfdSessionByBfdMode(TNQ_LSP_CB_S& lsp, uint8_t bfdMode, TNQ_LOCAL_S& ctx);

// The trail trace of a tunnel with the static LSP bound to it, at the TP OAM agent.
Result TNQ_ProcUpdateTtsiToTpoam(uint32_t stId, uint32_t slspNameId, TNQ_LOCAL_S& ctx);
Result TNQ_ProcDeleteTtsiToTpoam(uint32_t stId, uint32_t slspNameId, TNQ_LOCAL_S& ctx);
