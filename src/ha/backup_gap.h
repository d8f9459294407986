// The standby's report of lost backup messages, and the master's answer to it.
#pragma once

#include "tnq/context.h"

// `message` includes its header. Every refusal changes nothing.
Result TNQ_PrimaryProcHaNotifyMsg(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcHaNotifyAckMsg(Bytes message, TNQ_LOCAL_S& ctx);
