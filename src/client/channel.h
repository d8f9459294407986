// The reliable channel to a client.
#pragma once

#include "tnq/context.h"

Result TNQ_CreateTnqiMmgrInst(TNQ_COMP_INFO_S& client, TimerType resend, TimerType nullMsg1, TimerType nullMsg2,
                              TNQ_LOCAL_S& ctx);
