// The smoothing of single features.
#pragma once

#include "tnq/context.h"

// What TEM re-sends of segment routing.
Result TNQ_ProcTemSmoothSrTeLsp(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTemSmoothSrhLsp(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTemSmoothStickLabel(const Tlv& tlv, TNQ_LOCAL_S& ctx);
// One SR-TE LSP of TEM's: confirmed, rebuilt, or made when TNQ does not hold it.
void TNQ_ProcSmoothSrTeLspXc(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSmoothSrTeLspXcForUpdate(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
