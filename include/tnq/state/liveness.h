// What the BFD and fault-detection code counts of what it refused or could not do. The last-error ring
// counts by type; these say which step it was.
#pragma once

#include <cstdint>

struct BfdAnswerCounters {
    uint32_t badKeyTlvs;        // answers whose key TLV has another type or length
    uint32_t refusedAdds;       // return code 2 or above
    uint32_t goneObjects;       // answers for a tunnel or LSP that is no longer there
    uint32_t unmatchedAnswers;  // answers that match no outstanding request
    uint32_t unavailableGfd;    // subscriptions not sent while the agent was away
    uint32_t unknownNotifies;   // notify TLVs of a type not known here
    uint32_t badNotifyLengths;
    uint32_t badBatchFailures;  // entries of a failed batch update that do not check
    uint32_t blockFailures;     // requests lost because no node could be made
    uint32_t p2mpRefusedAdds;
    uint32_t p2mpUnknownTunnels;  // in a failed batch update
};

struct BfdSmoothCounters {
    uint32_t refusedVerifications;  // asked for while a smoothing ran
    uint32_t untimelyAnswers;       // BEGIN or END answers in the wrong state
    uint32_t busyAgent;             // BEGIN answered with code 5
    uint32_t staleAnswers;          // BEGIN or END answers that carry the number of an earlier round's
    uint32_t idleCancels;           // verify cancels without a verification
    uint32_t failedBeginCancels;
    uint32_t failedDataCancels;
    uint32_t failedEndCancels;
};

struct GfdAnswerCounters {
    uint32_t goneLsps;     // answers and notices for a TE LSP that is not here
    uint32_t goneTunnels;  // TP OAM reports for a tunnel that is not here
};

struct LivenessState {
    BfdAnswerCounters bfdAnswers;
    BfdSmoothCounters bfdSmooth;
    GfdAnswerCounters gfdAnswers;
    uint64_t bfdBatchStartTick;  // of the batch data of the last round; its end is in the peers' pass-end ticks
    uint32_t gfdJobFailures;     // resubscriptions that could not be started
    uint32_t crcDeletesWithoutXcIndex;
};
