// The registration of tunnels with the tunnel agent.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcRecvTnlmMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_CreateMmgrTnlmInstance(TNQ_LOCAL_S& ctx);

Result TNQ_ReliableSendTnlmUpdateTnl(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
