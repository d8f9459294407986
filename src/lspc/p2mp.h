// The leaves of P2MP LSPs.
#pragma once

#include "tnq/context.h"

void TNQ_ProcLspLeafChange(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Reports a former bud that a release has left with out-segments but no in-segment.
void TNQ_CheckSegmentValid(const TNQ_LSP_CB_S& lsp, const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx);

Result TNQ_RecvMsgDelP2MPLspInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx);
