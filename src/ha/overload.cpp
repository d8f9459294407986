// Memory overload. TNQ refuses no work because of it; it keeps the states for inspection and writes them
// down. One case is its own fault, though: released blocks piling up because the standby does not answer.
// That it reports to the HA framework, which decides what to do.
#include "ha/overload.h"

#include "tnq/log.h"
#include "zok/dru.h"
#include "zok/memory_status.h"
#include "zok/safe_string.h"

namespace {

constexpr uint32_t kOverloadLog = 0x09061072;
constexpr uint32_t kOwnSubscriber = 0;
// The test against this is strict, so the first count that is reported is 0xA00000, that is
// 10,485,760 blocks.
constexpr uint32_t kMostStaleBlocks = 0x9FFFFF;
// Stands in the log for the index in the top list when TNQ is not on that list. No decision uses
// it.
constexpr uint32_t kNotAmongTop = 10;

using Text = std::array<char, 128>;

// Subscribing and unsubscribing both build their request here, so the two name the same subscriber
// and kind.
std::array<BEQ_OVLOAD_SUBS_S, 1> Subscription() {
    return {{{.subscriber = kOwnSubscriber, .kind = BEQ_OVLOAD_MEMORY}}};
}

void Record(const Text& text, const TNQ_LOCAL_S& ctx) {
    DRU_DiagLog(ctx.self.TnqCid, kOverloadLog, "%s%s", "TNQ_MEM_OVLOAD: ", text.data());
}

// Takes one notice of the platform's own memory state. It is only held and logged; the separate
// TnqMemOvldState, which can lead to a report, comes from TNQ_ProcMemStatusMsg.
void TNQ_ProcMemOverload(const BEQ_OVLOAD_INFO_S& notice, TNQ_LOCAL_S& ctx) {
    OverloadState& state = ctx.overload;
    const uint32_t reported = notice.state;
    // Drops notices that come without a subscription, and repeats. With MemOvldState true, another
    // BEGUN returns here, while ENDED is logged and clears the flag.
    if (!state.SubMemOvldState || reported == (state.MemOvldState ? BEQ_OVLOAD_BEGUN : BEQ_OVLOAD_ENDED)) return;

    Text text;
    snprintf_truncated_s(text.data(), text.size(), "Proccess memory overload notify, OsNodID:%u, OvldState:%u.",
                         Raw(notice.osNodeId), reported);
    Record(text, ctx);
    state.MemOvldState = reported == BEQ_OVLOAD_BEGUN;
}

// Leaves position untouched when TNQ is not listed, so the caller must preset it.
bool TNQ_MEM_IsTopCompInfo(const DRU_MEMRELI_INFO_S& info, uint32_t& position, const TNQ_LOCAL_S& ctx) {
    for (uint32_t i = 0; i < info.top.size(); ++i) {
        if (info.top[i].componentId != ctx.self.TnqCid) continue;
        position = i;
        return true;
    }
    return false;
}

// Runs when TnqMemOvldState flips, and needs the new value to be stored already. Both directions
// are logged, but only a beginning with too many stale blocks is reported to the HA framework,
// with the same text as the log.
void TNQ_CompMemOvld(TNQ_LOCAL_S& ctx) {
    const OverloadState& state = ctx.overload;
    Text text;
    snprintf_truncated_s(text.data(), text.size(),
                         "Comp memory overload notify, memLevel %u isTop3 %u, OvldState:%u staledBlockNum %u.",
                         state.MemLevel, state.TopN, state.TnqMemOvldState, ctx.ha.staledBlockNum);
    Record(text, ctx);
    if (state.TnqMemOvldState && ctx.ha.staledBlockNum > kMostStaleBlocks) {
        BEQ_ReportObjFailureWithLog(ctx.self.TnqCid, ctx.peers.partner.cid, BEQ_FAILURE_MEMORY, 0, text.data());
    }
}

}  // namespace

Result TNQ_HA_SubMemOverloadState(uint32_t componentId, TNQ_LOCAL_S& ctx) {
    if (ZOK_RESULT result = BEQ_SubscribeOvLoad(componentId, Subscription()); result != ZOK_OK) {
        TNQ_ERROR(ctx, "[HA]SubMemOverloadState: BEQ_SubscribeOvLoad fail.(ErrorCode=%u)", result);
        return TNQ_ERR;
    }
    // Set only once the platform has accepted, because TNQ_ProcMemOverload ignores notices while
    // this is false.
    ctx.overload.SubMemOvldState = true;
    TNQ_INFO(ctx, "[HA]Subscribe mem overload.");
    return TNQ_OK;
}

Result TNQ_HA_UnSubMemOverloadState(TNQ_LOCAL_S& ctx) {
    // On failure the flag stays true, and notices that still arrive are handled as before.
    if (ZOK_RESULT result = BEQ_UnSubscribeOvLoad(ctx.self.TnqCid, Subscription()); result != ZOK_OK) {
        TNQ_ERROR(ctx, "[HA]UnSubMemOverloadState: BEQ_UnSubscribeOvLoad fail.(ErrorCode=%u)", result);
        return TNQ_ERR;
    }
    ctx.overload.SubMemOvldState = false;
    TNQ_INFO(ctx, "Unsubscribe mem overload.");
    return TNQ_OK;
}

Result TNQ_ProcNotifyOverLoadMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ process MSG_HA_NOTIFYOVLOAD msg from DRU!");
    BEQ_OVLOAD_HANDLE notices = BEQ_CreateOvLoadSubsHandle(message);
    if (!notices) return TNQ_ERR;
    for (uint32_t i = 0; i < BEQ_GetOvLoadSubsCount(notices); ++i) {
        const auto notice = BEQ_GetOvLoadSubsInfo(notices, i);
        // One message may carry notices for other subscribers or kinds; these are skipped without
        // making the message an error.
        if (notice && notice->subscriber == kOwnSubscriber && notice->kind == BEQ_OVLOAD_MEMORY) {
            TNQ_ProcMemOverload(*notice, ctx);
        }
    }
    // The loop has no early exit, so a handle that was created is released here whatever the
    // notices held.
    BEQ_DeleteOvLoadSubsHandle(notices);
    return TNQ_OK;
}

Result TNQ_ProcMemStatusMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ process MSG_HA_MEMRELI_NOTIFY_STATUS msg from DRU!");
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;

    // Preset to a level that the check below refuses, so an info whose level was not filled in
    // does not pass for a real one.
    DRU_MEMRELI_INFO_S info{.level = DRU_MEM_LEVEL_NONE};
    if (ZOK_RESULT result = DRU_GetMemReliInfo(message, info); result != ZOK_OK) {
        TNQ_ERROR(ctx, "Get DRU mem reli info error, ret:%x.", result);
        return TNQ_ERR;
    }
    if (info.level >= DRU_MEM_LEVEL_NONE) return TNQ_ERR;

    OverloadState& state = ctx.overload;
    uint32_t position = kNotAmongTop;
    // Must come before the next line, which overwrites the level being saved.
    state.LastMemLevel = state.MemLevel;
    state.MemLevel = static_cast<uint8_t>(info.level);
    state.TopN = TNQ_MEM_IsTopCompInfo(info, position, ctx);
    // Both conditions are needed: at the highest level with TNQ off the top list, the memory is
    // short but TNQ does not count as overloaded.
    const bool overloaded = state.MemLevel == DRU_MEM_LEVEL_HIGHEST && state.TopN;
    TNQ_INFO(ctx, "DRU mem reli info, level %u isTop3 %u oldMemOvldState %u newMemOvldState %u.", state.MemLevel,
             position, state.TnqMemOvldState, overloaded);
    // The level and TopN are already updated at this point; only the record and the possible
    // report are kept for a change.
    if (overloaded == state.TnqMemOvldState) return TNQ_OK;

    state.TnqMemOvldState = overloaded;
    TNQ_CompMemOvld(ctx);
    return TNQ_OK;
}
