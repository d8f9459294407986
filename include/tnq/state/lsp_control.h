// The state of LSP control: the events that wait for the out-side state machines, and how often a
// request or an answer found something other than it expected.
#pragma once

#include <array>
#include <cstdint>

enum OutEvent : uint8_t {
    TNQ_OUT_SEG_EVENT_CHECK_REQ = 0,
    TNQ_OUT_SEG_EVENT_RESERVE_REQ = 1,
    TNQ_OUT_SEG_EVENT_RELEASE_REQ = 2,
    TNQ_OUT_SEG_EVENT_RELEASE_BW_REQ = 3,
    TNQ_OUT_SEG_EVENT_RELEASE_BKUP_ACK = 4,
    TNQ_OUT_SEG_EVENT_RELEASE_BW_BKUP_ACK = 5,
    TNQ_OUT_SEG_EVENT_BW_DOWN_REPORT = 6,
    TNQ_OUT_SEG_EVENT_BW_UP_REPORT = 7,
    TNQ_OUT_SEG_EVENT_CHECK_OK = 8,
    TNQ_OUT_SEG_EVENT_CHECK_FAIL = 9,
    TNQ_OUT_SEG_EVENT_RESV_OK = 10,
    TNQ_OUT_SEG_EVENT_RESV_FAIL = 11,
    TNQ_OUT_SEG_EVENT_RESV_PREEMPT = 12,
};
inline constexpr uint8_t TNQ_OUT_SEG_EVENT_COUNT = 13;

// The segment goes by its index, for it may be freed before the event's turn comes.
struct TNQ_OUT_EVENT_NODE_S {
    OutEvent event;
    uint32_t OutSegIndex;
};

// Empty between two messages. A step queues at most one event, so only a few ever wait, and a ring
// holds them: a release cannot stall halfway for want of memory.
struct OutEventQueue {
    std::array<TNQ_OUT_EVENT_NODE_S, 32> ring;
    uint8_t head;
    uint8_t count;
};

// A message named an LSP, or a segment of one, that is not there.
struct LookupMisses {
    uint32_t lsp;
    uint32_t inSeg;
    uint32_t outSeg;
};

struct LspControlCounters {
    uint32_t requestsOnExistingLsp;
    uint32_t ctrlTypeConflicts;
    uint32_t ctrlsWithoutSegments;
    uint32_t nullInSegments;  // handed to a state machine, as is the next
    uint32_t nullOutSegments;

    LookupMisses release;
    uint32_t partialTransitReleases;
    uint32_t releasesOfNothing;
    LookupMisses releaseAnswer;

    LookupMisses checkAnswer;
    LookupMisses reserveAnswer;
    LookupMisses labelAnswer;
    LookupMisses withdrawal;
    uint32_t withdrawals;

    LookupMisses update;
    uint32_t updatesOfUnreadyInSeg;
    uint32_t updatesOfUnreadyOutSeg;
    // A ring LSP's update found its out-segment down, or lacked its in-segment.
    uint32_t ringOutSegStateErrors;
    uint32_t ringMissingInSegs;

    LookupMisses frr;
    uint32_t frrOnUnreadyOutSeg;
    uint32_t frrWithoutBypass;
    uint32_t frrWithoutBinding;

    // The static LSP manager's smoothing named what is not there, or an LSP that is down.
    LookupMisses staticSmoothing;
    uint32_t staticSmoothingOfDownLsp;

    uint32_t resourceOverruns;
    uint32_t unknownLspUnsubscriptions;
    uint32_t unknownTunnelUnsubscriptions;
};

struct TNQ_NOTIFY_SLSP_INFO_S;
struct TNQ_LOCAL_S;
// Where the outcomes of the static LSP manager's requests go. It registers itself when it starts.
using SlspNotifyCallback = int32_t (*)(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx);

struct LspControlState {
    OutEventQueue outEvents;
    LspControlCounters counts;
    SlspNotifyCallback slspmNotify;
};
