// The pipes on which self-ping's packets arrive, and the socket service that owns their far ends.
#pragma once

#include "tnq/context.h"

// At construction and tear-down.
Result TNQ_CreatePipeDataPacket(TNQ_LOCAL_S& ctx);
void TNQ_DestroyPipeDataPacket(TNQ_LOCAL_S& ctx);
Result TNQ_CreatePipeRecvBuffer(TNQ_LOCAL_S& ctx);

// At the start of work.
Result TNQ_InitPipe(TNQ_LOCAL_S& ctx);

Result TNQ_ProcPipeMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
// TNQ_OK when a packet was taken and handed on.
Result TNQ_PipeDataProc(uint32_t pipeId, uint32_t handle, TNQ_LOCAL_S& ctx);

void TNQ_InitSockCompStatistic(TNQ_LOCAL_S& ctx);
Result TNQ_ProcSockCompStatus(const BEQ_PARTNER_INFO_S& status, TNQ_LOCAL_S& ctx);
void TNQ_ClearSockCompInfo(TNQ_LOCAL_S& ctx);

inline int TNQ_CompareSelfPingSessionID(const SelfPingSessionId& a, const SelfPingSessionId& b) {
    return CompareValues(a, b);
}
