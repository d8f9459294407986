// Whatever happens to an out-segment is an event, which goes to its segment machine, its bandwidth
// machine or both, in that order. An action never runs a machine: it queues an event, and the runner
// takes that up when the step is over. So the two machines answer each other without recursion, and one
// trigger runs the whole cascade.
#include <optional>

#include "lspc/fsm.h"
#include "store/out_segment.h"
#include "tnq/log.h"

namespace {

struct EventRoute {
    const char* name;
    std::optional<OutSegInput> toSegment;
    std::optional<OutBwInput> toBandwidth;
};

// clang-format off
constexpr std::array<EventRoute, TNQ_OUT_SEG_EVENT_COUNT> g_astTnqOutEventRoutes = {{
    // event                                  segment machine                     bandwidth machine
    {"TNQ_OUT_SEG_EVENT_CHECK_REQ",           TNQ_OUT_SEG_INPUT_CHECK_REQ,        TNQ_OUT_BW_INPUT_CHECK_REQ},
    {"TNQ_OUT_SEG_EVENT_RESERVE_REQ",         TNQ_OUT_SEG_INPUT_RESERVE_REQ,      TNQ_OUT_BW_INPUT_RESERVE_REQ},
    {"TNQ_OUT_SEG_EVENT_RELEASE_REQ",         TNQ_OUT_SEG_INPUT_RELEASE_REQ,      {}},
    {"TNQ_OUT_SEG_EVENT_RELEASE_BW_REQ",      {},                                 TNQ_OUT_BW_INPUT_RELEASE_BW_REQ},
    {"TNQ_OUT_SEG_EVENT_RELEASE_BKUP_ACK",    TNQ_OUT_SEG_INPUT_RELEASE_BKUP_ACK, {}},
    {"TNQ_OUT_SEG_EVENT_RELEASE_BW_BKUP_ACK", {},                                 TNQ_OUT_BW_INPUT_RELEASE_BW_BKUP_ACK},
    {"TNQ_OUT_SEG_EVENT_BW_DOWN_REPORT",      TNQ_OUT_SEG_INPUT_BW_DOWN,          {}},
    {"TNQ_OUT_SEG_EVENT_BW_UP_REPORT",        TNQ_OUT_SEG_INPUT_BW_UP,            TNQ_OUT_BW_INPUT_BW_UP_REPORT},
    {"TNQ_OUT_SEG_EVENT_CHECK_OK",            {},                                 TNQ_OUT_BW_INPUT_CHECK_OK},
    {"TNQ_OUT_SEG_EVENT_CHECK_FAIL",          {},                                 TNQ_OUT_BW_INPUT_CHECK_FAIL},
    {"TNQ_OUT_SEG_EVENT_RESV_OK",             {},                                 TNQ_OUT_BW_INPUT_RESV_OK},
    {"TNQ_OUT_SEG_EVENT_RESV_FAIL",           {},                                 TNQ_OUT_BW_INPUT_RESV_FAIL},
    {"TNQ_OUT_SEG_EVENT_RESV_PREEMPT",        {},                                 TNQ_OUT_BW_INPUT_RESV_PREEMPT},
}};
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
    const EventRoute& route = g_astTnqOutEventRoutes[node.event];
    if (route.toSegment) {
        TNQ_DEBUG(ctx, DebugLevel::Fsm, "Out segment fsm handle event[Event=%s, OutIndex=%u]", route.name,
                  node.OutSegIndex);
        TNQ_OutSegmentFsm(*route.toSegment, found, ctx);
    }
    if (route.toBandwidth) {
        TNQ_DEBUG(ctx, DebugLevel::Fsm, "Out bw fsm handle event[Event=%s, OutIndex=%u]", route.name, node.OutSegIndex);
        TNQ_OutBwFsm(*route.toBandwidth, outSeg.Get(), ctx);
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
