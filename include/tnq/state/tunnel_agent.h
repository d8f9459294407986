// The state towards the tunnel agent beyond its peer record.
#pragma once

#include <optional>

#include "tnq/peer.h"
#include "tnq/wire/tnlmi.h"

struct TnlmState {
    // Of the peer that last spoke on the agent's interface. Sending a tunnel sets it to CompType::Tnlm, the
    // only type for which there is a channel.
    CompType type;
    uint64_t batchStartTick;
    // Of the P2P and the P2MP side: the family of a verification that the agent asked for while the side was
    // smoothing. The agent was told that it started, so it runs once that smoothing has ended, unless the agent
    // abandons it with a new request or a report of misorder.
    std::array<std::optional<tnlmi::Family>, 2> deferredVerifications;

    uint32_t badDownloads;
    uint32_t droppedWhileUnavailable;
    uint32_t refusedVerifications;

    // Messages with a class that their type does not allow.
    uint32_t badSmoothRequests;
    uint32_t badVerifyRequests;
    uint32_t badBeginAnswers;
    uint32_t badProducerBeginAnswers;
    uint32_t badProducerAnswers;
    uint32_t badMisorderEvents;

    uint32_t untimelyBeginAnswers;
    uint32_t untimelyEndAnswers;
    uint32_t failedBeginAnswers;
    uint32_t failedEndAnswers;
    uint32_t beginCancelFailures;
    uint32_t dataCancelFailures;
};
