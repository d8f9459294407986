// The reliable channel to a client.
#pragma once

#include "client/send_entry.h"

// A record that has its channel already keeps it, and that is no failure.
Result TNQ_CreateTnqiMmgrInst(TNQ_COMP_INFO_S& client, TimerType resend, TimerType nullMsg1, TimerType nullMsg2,
                              TNQ_LOCAL_S& ctx);

// Tells the client that its numbers in the space are out of order.
void TNQ_MmgrTnqiSendSnErr(Channel channel, uint16_t space, uint32_t number, TNQ_LOCAL_S& ctx);

// Null messages go both ways, in different spaces. This probe says that one is the client's.
inline constexpr TnqiEntry TNQI_CLIENT_NULL_PROBE{TnqiGroup::Control, 0x01000000};

// Takes the message's number if it is the next of its space; otherwise TNQ_ERR, and the client is told.
Result TNQ_VerifyTnqiSeqMsg(const TNQI_MSG_HEADER_S& header, const TnqiEntry* probe, uint32_t oper,
                            TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

// Completes the misorder notification that was sent under this number.
Result TNQ_VerifyTnqiNotifyMisorderMsg(TNQ_COMP_INFO_S& client, uint32_t transNum, uint16_t misordered,
                                       TNQ_LOCAL_S& ctx);
