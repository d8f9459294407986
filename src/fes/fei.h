// The channel to the forwarding-engine instances, which report the APS state of the protection rings.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcFEIIMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_FEII_OPER_SMOOTH_REQUEST = 0x000B0004;

// The record of the PID, made if need be; null for PID 0 or without memory.
TNQ_FEI_COMP_NODE_S* TNQ_CreateFeiCompNode(uint32_t pid, TNQ_LOCAL_S& ctx);
// TNQ_OK also when the channel could not be made: the record then has none, and nothing is sent to it.
Result TNQ_CreateFeiiMmgrInst(TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx);

// TNQ_ERR_FAILED only when no entry could be had; a refusal of the channel is its own business.
Result TNQ_ReliableSendFeiMsg(uint32_t oper, const void* payload, size_t length, TNQ_FEI_COMP_NODE_S& fei,
                              TNQ_LOCAL_S& ctx);
Result TNQ_SendFeiSmoothRequest(uint32_t oper, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx);
// On the master, asks every instance that is not smoothing for the APS state of all the indexes it holds.
void TNQ_AskFeisForApsState(TNQ_LOCAL_S& ctx);
Result TNQ_SendFeiSmoothAck(uint32_t oper, TNQ_FEI_COMP_NODE_S& fei, uint32_t transNum, uint32_t msgType,
                            TNQ_LOCAL_S& ctx);
