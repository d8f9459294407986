// The CRC rate record of an LSP, and the interfaces on which CRC errors are watched.
#pragma once

#include "tnq/context.h"

// Only for an LSP that supports CRC detection and has no record yet.
Result TNQ_CreateLspCrcRateRecord(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_DeleteLspCrcRateRecord(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// A rate received at the ingress goes before one reported along the path.
TNQ_LSP_CRC_ROUTER_S* TNQ_GetCrcRateRecordByLsrId(const TNQ_LSP_CB_S& lsp, Ipv4Addr lsrId, const TNQ_LOCAL_S& ctx);

TNQ_CRC_IF_CB_S* TNQ_CreateCrcIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
TNQ_CRC_IF_CB_S* TNQ_GetCrcIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
void TNQ_DeleteCrcIfCb(TNQ_CRC_IF_CB_S& crcIf, TNQ_LOCAL_S& ctx);
