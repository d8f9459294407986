// The smoothing of single features.
#pragma once

#include "tnq/context.h"

// What TEM re-sends of segment routing.
Result TNQ_ProcTemSmoothSrTeLsp(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTemSmoothSrhLsp(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTemSmoothStickLabel(const Tlv& tlv, TNQ_LOCAL_S& ctx);
