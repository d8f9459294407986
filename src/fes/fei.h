// The channel to the forwarding-engine instances.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcFEIIMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_FEII_OPER_SMOOTH_REQUEST = 0x000B0004;

TNQ_FEI_COMP_NODE_S* TNQ_CreateFeiCompNode(uint32_t pid, TNQ_LOCAL_S& ctx);
Result TNQ_CreateFeiiMmgrInst(TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx);
Result TNQ_SendFeiSmoothRequest(uint32_t oper, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx);
