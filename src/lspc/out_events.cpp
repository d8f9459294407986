// Whatever happens to an out-segment is an event, which goes to its segment machine, its bandwidth
// machine or both, in that order. An action never runs a machine: it queues an event, and the runner
// takes that up when the step is over. So the two machines answer each other without recursion, and one
// trigger runs the whole cascade.
#include <optional>

#include "lspc/fsm.h"
#include "store/out_segment.h"
#include "tnq/log.h"

namespace {

template <class T>
using ByEvent = std::array<T, TNQ_OUT_SEG_EVENT_COUNT>;

// The event does not concern that machine.
constexpr std::nullopt_t kUnseen = std::nullopt;

// clang-format off
constexpr ByEvent<const char*> g_apcTnqOutEventDescription = {
    "TNQ_OUT_SEG_EVENT_CHECK_REQ",
    "TNQ_OUT_SEG_EVENT_RESERVE_REQ",
    "TNQ_OUT_SEG_EVENT_RELEASE_REQ",
    "TNQ_OUT_SEG_EVENT_RELEASE_BW_REQ",
    "TNQ_OUT_SEG_EVENT_RELEASE_BKUP_ACK",
    "TNQ_OUT_SEG_EVENT_RELEASE_BW_BKUP_ACK",
    "TNQ_OUT_SEG_EVENT_BW_DOWN_REPORT",
    "TNQ_OUT_SEG_EVENT_BW_UP_REPORT",
    "TNQ_OUT_SEG_EVENT_CHECK_OK",
    "TNQ_OUT_SEG_EVENT_CHECK_FAIL",
    "TNQ_OUT_SEG_EVENT_RESV_OK",
    "TNQ_OUT_SEG_EVENT_RESV_FAIL",
    "TNQ_OUT_SEG_EVENT_RESV_PREEMPT",
};

constexpr ByEvent<std::optional<OutSegInput>> g_aucTnqOutSegmentFsmEventMap = {
    /* CHECK_REQ           */ TNQ_OUT_SEG_INPUT_CHECK_REQ,
    /* RESERVE_REQ         */ TNQ_OUT_SEG_INPUT_RESERVE_REQ,
    /* RELEASE_REQ         */ TNQ_OUT_SEG_INPUT_RELEASE_REQ,
    /* RELEASE_BW_REQ      */ kUnseen,
    /* RELEASE_BKUP_ACK    */ TNQ_OUT_SEG_INPUT_RELEASE_BKUP_ACK,
    /* RELEASE_BW_BKUP_ACK */ kUnseen,
    /* BW_DOWN_REPORT      */ TNQ_OUT_SEG_INPUT_BW_DOWN,
    /* BW_UP_REPORT        */ TNQ_OUT_SEG_INPUT_BW_UP,
    /* CHECK_OK            */ kUnseen,
    /* CHECK_FAIL          */ kUnseen,
    /* RESV_OK             */ kUnseen,
    /* RESV_FAIL           */ kUnseen,
    /* RESV_PREEMPT        */ kUnseen,
};

constexpr ByEvent<std::optional<OutBwInput>> g_aucTnqOutBwFsmEventMap = {
    /* CHECK_REQ           */ TNQ_OUT_BW_INPUT_CHECK_REQ,
    /* RESERVE_REQ         */ TNQ_OUT_BW_INPUT_RESERVE_REQ,
    /* RELEASE_REQ         */ kUnseen,
    /* RELEASE_BW_REQ      */ TNQ_OUT_BW_INPUT_RELEASE_BW_REQ,
    /* RELEASE_BKUP_ACK    */ kUnseen,
    /* RELEASE_BW_BKUP_ACK */ TNQ_OUT_BW_INPUT_RELEASE_BW_BKUP_ACK,
    /* BW_DOWN_REPORT      */ kUnseen,
    /* BW_UP_REPORT        */ TNQ_OUT_BW_INPUT_BW_UP_REPORT,
    /* CHECK_OK            */ TNQ_OUT_BW_INPUT_CHECK_OK,
    /* CHECK_FAIL          */ TNQ_OUT_BW_INPUT_CHECK_FAIL,
    /* RESV_OK             */ TNQ_OUT_BW_INPUT_RESV_OK,
    /* RESV_FAIL           */ TNQ_OUT_BW_INPUT_RESV_FAIL,
    /* RESV_PREEMPT        */ TNQ_OUT_BW_INPUT_RESV_PREEMPT,
};
// clang-format on

std::optional<TNQ_OUT_EVENT_NODE_S> TNQ_ReadOutEvent(TNQ_LOCAL_S& ctx) {
    OutEventQueue& queue = ctx.lspc.outEvents;
    if (queue.count == 0) return std::nullopt;
    const TNQ_OUT_EVENT_NODE_S node = queue.ring[queue.head];
    queue.head = static_cast<uint8_t>((queue.head + 1) % queue.ring.size());
    --queue.count;
    return node;
}

void RunEvent(const TNQ_OUT_EVENT_NODE_S& node, TNQ_LOCAL_S& ctx) {
    TNQ_OUT_SEGMENT_CB_S* found = TNQ_FindOutSegCbByIndex(node.OutSegIndex, ctx);
    if (!found) return TNQ_ERROR(ctx, "Invalid Out Event[Event=%u, OutIndex=%u]", node.event, node.OutSegIndex);
    if (node.event >= TNQ_OUT_SEG_EVENT_COUNT) return TNQ_ERROR(ctx, "Invalid out event type[%u]", node.event);

    const auto outSeg = ctx.lsps.outSegsByIndex.Track(*found);
    const char* name = g_apcTnqOutEventDescription[node.event];
    if (const auto input = g_aucTnqOutSegmentFsmEventMap[node.event]) {
        TNQ_DEBUG(ctx, DebugLevel::Fsm, "Out segment fsm handle event[Event=%s, OutIndex=%u]", name, node.OutSegIndex);
        TNQ_OutSegmentFsm(*input, found, ctx);
    }
    if (const auto input = g_aucTnqOutBwFsmEventMap[node.event]) {
        TNQ_DEBUG(ctx, DebugLevel::Fsm, "Out bw fsm handle event[Event=%s, OutIndex=%u]", name, node.OutSegIndex);
        TNQ_OutBwFsm(*input, outSeg.Get(), ctx);
    }
}

}  // namespace

Result TNQ_WriteOutEvent(OutEvent event, const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    OutEventQueue& queue = ctx.lspc.outEvents;
    if (!TNQ_EXPECT(queue.count < queue.ring.size())) return TNQ_ERR_FAILED;
    queue.ring[(queue.head + queue.count++) % queue.ring.size()] = {event, outSeg.OutSegIndex};
    return TNQ_OK;
}

void TNQ_RunOutFsm(TNQ_LOCAL_S& ctx) {
    while (const auto node = TNQ_ReadOutEvent(ctx)) RunEvent(*node, ctx);
}

void TNQ_TriggerOutEvent(OutEvent event, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (event >= TNQ_OUT_SEG_EVENT_COUNT) return TNQ_ERROR(ctx, "Invalid out event[%u]", event);
    TNQ_WriteOutEvent(event, outSeg, ctx);
    TNQ_RunOutFsm(ctx);
}
