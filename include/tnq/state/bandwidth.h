// What has gone wrong between the component and the resource manager, for whoever inspects the context.
#pragma once

#include <array>

#include "tnq/wire/tebwi.h"

struct BandwidthState {
    uint32_t sendsBeforeRegistration;
    uint32_t droppedWhileUnavailable;
    uint32_t droppedBeforeRegistration;
    std::array<uint32_t, MSG_TEBWI_UPDATE_BANDWIDTH + 1> unknownTlvs;  // by message type

    uint64_t batchStartTick;
    uint32_t fullSmoothMessages;
    uint32_t refusedVerifications;
    uint32_t untimelyBeginAnswers;
    uint32_t untimelyEndAnswers;
    uint32_t beginCancelFailures;
    uint32_t dataCancelFailures;
    uint32_t endCancelFailures;
};
