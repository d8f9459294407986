// The black box's ring. Slots are numbered upwards while it fills and are then overwritten in that
// order, so the records from the oldest to the newest are those after the cursor, round to the cursor.
#include "display/black_box.h"

#include "tnq/memory.h"

namespace {

constexpr uint32_t kCursorWhenEmpty = 1;

constexpr std::array g_apcTnqBlackBoxEvent = {"INVALID",     "CREATE", "DELETE", "UPDATE", "SUBSCRIBE",
                                              "UNSUBSCRIBE", "SMOOTH", "NOTIFY", "ENCODE"};

// If the capacity was raised while the ring wrapped, the slots after the cursor are taken. Records
// are then lost until the cursor has passed them, which keeps the survivors in their order.
TNQ_BLACKBOX_RECORD_S* Grow(TNQ_BLACKBOX_RING_S& ring, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_BLACKBOX_RECORD_S> record(TNQ_New<TNQ_BLACKBOX_RECORD_S>(MemClass::Diagnostics, ctx));
    if (!record) return nullptr;
    record->slot = ++ring.cursor;
    if (!TNQ_EXPECT(ring.records.Insert(*record))) return nullptr;
    return ring.newest = record.release();
}

TNQ_BLACKBOX_RECORD_S* ReuseOldest(TNQ_BLACKBOX_RING_S& ring) {
    const bool known = ring.newest && ring.newest->slot == ring.cursor;
    TNQ_BLACKBOX_RECORD_S* oldest = known ? ring.records.Next(*ring.newest) : ring.records.FindNext(ring.cursor);
    if (!oldest) oldest = ring.records.First();
    ring.cursor = oldest->slot;
    return ring.newest = oldest;
}

}  // namespace

void TNQ_InitBlackBoxInfo(TNQ_LOCAL_S& ctx) {
    ctx.diag.blackBox.cursor = kCursorWhenEmpty;
    ctx.debug.IsTraceBufferFull = false;
}

void TNQ_DeInitBlackBoxInfo(TNQ_LOCAL_S& ctx) {
    while (auto* record = ctx.diag.blackBox.records.PopFirst()) TNQ_Delete(record);
    ctx.diag.blackBox.cursor = kCursorWhenEmpty;
    ctx.diag.blackBox.newest = nullptr;
}

const char* BlackBoxEventName(BlackBoxEvent event) {
    return g_apcTnqBlackBoxEvent[Raw(event) < g_apcTnqBlackBoxEvent.size() ? Raw(event) : Raw(BlackBoxEvent::Invalid)];
}

const char* BlackBoxDirectionName(BlackBoxDirection direction) {
    return direction == BlackBoxDirection::Notify ? "NOTIFY" : "RECEIVE";
}

TNQ_BLACKBOX_RECORD_S* TNQ_TakeBlackBoxRecord(const TNQ_BLACKBOX_KEY_S& key, BlackBoxEvent event, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(Raw(event) < g_apcTnqBlackBoxEvent.size())) return nullptr;
    TNQ_BLACKBOX_RING_S& ring = ctx.diag.blackBox;
    TNQ_BLACKBOX_RECORD_S* record = ring.records.Size() < ring.Capacity() ? Grow(ring, ctx) : ReuseOldest(ring);
    if (!record) return nullptr;
    record->event = event;
    record->timeMs = ZOK_SystimeMs();
    record->key = key;
    return record;
}

void TNQ_LogBlackBoxText(const DeferredText& text, TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "%s", text.Make().c_str()); }

bool TNQ_RecoredBlackBox(const TNQ_BLACKBOX_KEY_S& key, BlackBoxEvent event, const BlackBoxText& text,
                         TNQ_LOCAL_S& ctx) {
    return TNQ_RecoredBlackBox(
        key, event, [text](BlackBoxText& out) { out = text; }, ctx);
}
