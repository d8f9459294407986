// The state towards the label agent, beyond its peer record.
#pragma once

#include <array>

#include "tnq/wire/zobani.h"

struct ZobaniLabelEntry;

// A release that found no memory. The agent would hold its label until it next smooths the pool.
struct OwedLabelRelease {
    uint32_t label;  // as the release gives it: a dynamic one with its version
    LabelPool pool;
};

struct LabelAgentState {
    // What the next message of each pool's smoothing is numbered, so that the agent can see a gap.
    uint32_t otherSmoothNumber;
    uint32_t staticSmoothNumber;
    uint64_t batchStartTick;
    // The agent asked for the other pool while the master waited for TEM's smoothing or the engines'.
    bool otherPoolWaits;
    // The bits of DateSmoothState that the other pool waits on, taken only by the end of TEM's aging, after its
    // smoothing or once its PID has gone. The guard on the producers gives up the master's wait for a TEM that
    // is away; the pool waits on while TEM's PID is known, as TEM smooths when it comes back and gives back the
    // labels that it learnt from us then.
    uint8_t awaitedTem;
    // While one answer is taken: the entry of a release that has found no memory of its own.
    ZobaniLabelEntry* spareRelease;
    // The releases that found no memory even so, in their order, sent before the next label request or release.
    // A smoothing of their pool gives them back anyway, and drops them: once the agent has aged a label, a
    // release of it could take it from its next holder.
    std::array<OwedLabelRelease, 64> owedReleases;
    uint32_t owedReleaseCount;

    uint32_t droppedWhileUnavailable;
    uint32_t refusedVerifications;
    uint32_t smoothRequests;
    uint32_t smoothRequestsWithoutChannel;
    uint32_t failedSmoothRequests;
    uint32_t repeatedBeginAnswers;
    uint32_t deniedBegins;
    uint32_t failedBeginCancels;
    uint32_t failedDataCancels;
    uint32_t failedEndCancels;

    uint32_t& SmoothNumberOf(LabelPool pool) {
        return pool == LabelPool::Static ? staticSmoothNumber : otherSmoothNumber;
    }
};
