// The reliable channel to a client.
#pragma once

#include "client/send_entry.h"

Result TNQ_CreateTnqiMmgrInst(TNQ_COMP_INFO_S& client, TimerType resend, TimerType nullMsg1, TimerType nullMsg2,
                              TNQ_LOCAL_S& ctx);

// Tells the client that its numbers in the space are out of order.
void TNQ_MmgrTnqiSendSnErr(Channel channel, uint16_t space, uint32_t number, TNQ_LOCAL_S& ctx);
