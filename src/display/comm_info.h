// The record of one peer in the communication display, which the socket service fills for itself too.
#pragma once

#include "config/query.h"
#include "tnq/context.h"

struct VerifyTime {
    be16 year;
    uint8_t month, day, hour, minute, second;
};
static_assert(sizeof(VerifyTime) == 7);

struct TNQ_TECOMMINFO_REC_S {
    be32 kind;  // always kTeCommRecordKind
    std::array<char, 32> role;
    be32 pid;
    be32 commState;
    be32 activeState;
    be32 reserved1;
    be32 passiveState;
    be32 smoothNumber;
    be32 reserved2;
    std::array<be32, 7> channel1;  // the channel's flow control and queues
    be32 decodeErrors;
    be32 sequenceErrors;
    be32 refusals;
    be32 unknownTlvs;
    std::array<be32, 9> channel2;  // the channel's entries and messages
    be32 batchMsgsSent;
    be32 batchTlvsReceived;
    VerifyTime lastBegin;
    VerifyTime lastEnd;
    VerifyTime currentBegin;
    VerifyTime currentEnd;
};
static_assert(sizeof(TNQ_TECOMMINFO_REC_S) == 180);

inline constexpr uint32_t kTeCommRecordKind = 2;

// The channel's counters, into the positions that every peer's record has them in.
void TNQ_FillCommChannelInfo(TNQ_TECOMMINFO_REC_S& record, Channel channel);
