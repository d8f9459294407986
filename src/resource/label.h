// Labels, from the label agent.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvZobaniMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

// A dynamic label is given back as an extended label, a static one plainly.
enum class LabelPool : uint16_t { Dynamic = 0, Static = 4 };
enum class LabelUse : uint32_t { InSegment = 0, RingBackup = 1, BindingSid = 2, StickLabel = 3 };

// `index` comes back with the answer and leads to the label's owner.
Result TNQ_SendZobaniAllocSpecifyLabelMsg(uint32_t label, uint32_t index, LabelUse use, TNQ_LOCAL_S& ctx);
Result TNQ_SendZobaniFreeLabelMsg(uint32_t label, LabelPool pool, TNQ_LOCAL_S& ctx);
