// The static LSP manager's alarms. A raise or a clear updates the alarm's node and sends it at once; a
// timer sends every node again, eleven a second, in a pass that begins at most every ten minutes, so that the
// alarm service catches up with what it missed and a clear that it refused is tried again. Only the master
// sends: a standby keeps the nodes that the backups bring and removes a cleared one at once.
#include "slspm/alarm.h"

#include "fes/feature_download.h"
#include "frame/alarm.h"
#include "frame/jobs.h"
#include "frame/timers.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "slspm/ring_data.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "tnq/memory.h"

namespace {

// One slice of a pass runs on each tick of this period. With 25 alarms a pass takes three ticks
// (11, 11 and 3 nodes), and later ticks do nothing until the next pass is due.
constexpr uint32_t kSendTickMs = 1000;
constexpr uint32_t kAlarmsPerSlice = 11;
// Measured from the start of one pass to the start of the next. 600 ticks of 11 nodes make 6600,
// so with more alarms than that a pass outlasts the gap and the next one begins on the tick after
// it ends.
constexpr uint32_t kSecondsBetweenPasses = 600;
constexpr uint32_t kMsPerMinute = 60'000;

// The severities of the ring alarms by their pair, east and west alike, from ids 1 and 2 on.
constexpr std::array<uint32_t, 16> kRingPairSeverity = {2, 2, 3, 2, 3, 3, 1, 1, 2, 3, 2, 2, 1, 2, 2, 2};

SlspmAlarmState& Alarms(TNQ_LOCAL_S& ctx) { return ctx.slspm.alarm; }

TNQ_SLSPM_ALARM_NODE_S* Find(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return Alarms(ctx).alarms.Find(key);
}

// Unlinks the node before releasing it, so the tree never points at freed memory. The reference is
// dead on return, and whatever is needed from the node, such as its history mark, must be read
// first.
void Free(TNQ_SLSPM_ALARM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    Alarms(ctx).alarms.Erase(node);
    TNQ_Delete(&node);
}

// A raise that was sent is counted once in the history however often it goes out again.
void CountRaise(Result sent, TNQ_SLSPM_ALARM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    // A good result alone does not count: the node itself must be marked as sent as well.
    if (sent == TNQ_OK && node.sent) {
        TNQ_ProcHistoryAlarmCount(node.key.AlarmId, node.historyCounted, AlarmHistoryEvent::Raised, ctx);
    }
}

// The node of the key made ready for a raise. An alarm that is raised again keeps its node, so that a failed
// allocation cannot lose one that the alarm service holds.
TNQ_SLSPM_ALARM_NODE_S* RaisedNode(const TNQ_SLSPM_ALARM_KEY_S& key, MemClass memClass, uint32_t severity, bool& inTree,
                                   TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_ALARM_NODE_S* node = Find(key, ctx);
    // Tells the caller who owns the node. With false it is still outside the tree, and Insert must
    // take it or release it.
    inTree = node != nullptr;
    if (!node) node = TNQ_New<TNQ_SLSPM_ALARM_NODE_S>(memClass, ctx);
    if (!node) return nullptr;
    // For a node already in the tree this writes an equal key, so its place in the order does not
    // change.
    node->key = key;
    node->severity = severity;
    node->clearType = FM_CLEAR_TYPE_NONE;
    // Also turns round a node whose clear was refused and is still waiting: from here on the timer
    // sends it as a raise, and the pending clear is dropped.
    node->alarmState = FM_ALARM_RAISE;
    ZOK_GMT_SystimeGet(node->time);
    return node;
}

// Settles ownership after a raise. A node that was already in the tree needs nothing; a new one
// goes in or is deleted. After false the node is gone, so callers may only use their key.
bool Insert(TNQ_SLSPM_ALARM_NODE_S& node, bool inTree, TNQ_LOCAL_S& ctx) {
    if (inTree) return true;
    if (Alarms(ctx).alarms.Insert(node)) return true;
    TNQ_Delete(&node);
    return false;
}

}  // namespace

void TNQ_SLSPM_GetRingAlarmSeverity(uint32_t alarmId, uint32_t& severity, TNQ_LOCAL_S& ctx) {
    if (alarmId >= TNQ_SLSPM_ALARM_RING_APS_LOST_E && alarmId <= TNQ_SLSPM_ALARM_LAST_RING_PAIR) {
        // East and west ids are neighbours and share an entry: 13 gives 12 / 2 = 6 and 14 gives 13
        // / 2 = 6, both severity 1. The sixteen entries reach up to id 32, so a further pair needs
        // its own entry before the last-pair id moves.
        severity = kRingPairSeverity[(alarmId - 1) / 2];
    } else if (alarmId == TNQ_SLSPM_ALARM_TP_LOOPBACK) {
        severity = 3;
    } else if (alarmId == TNQ_SLSPM_ALARM_RING_LABEL_FAIL || alarmId == TNQ_SLSPM_ALARM_RING_BW_FAIL) {
        severity = 2;
    } else {
        TNQ_ERROR(ctx, "Unknown alarm id %u:", alarmId);
        // An unknown id still gets a value, and the raise goes on with it rather than being
        // dropped.
        severity = FM_SEVERITY_UNKNOWN;
    }
}

void TNQ_SLSPM_GetStaticLspAlarmSeverity(uint32_t alarmId, uint32_t& severity, TNQ_LOCAL_S& ctx) {
    // The loopback alarm is a ring-keyed alarm, whose severity the ring mapping gives.
    if (alarmId >= TNQ_SLSPM_ALARM_LABEL_FAIL && alarmId <= TNQ_SLSPM_ALARM_STATICCRLSP_DOWN) {
        severity = 2;
        return;
    }
    TNQ_ERROR(ctx, "Unknown alarm id %u:", alarmId);
    severity = FM_SEVERITY_UNKNOWN;
}

// Raises a ring-keyed alarm: takes or allocates the node, sends it, then files it and makes sure
// the timer runs. A failed send does not stop the filing, because the node in the tree is what
// lets a later pass send the raise again.
void TNQ_SLSPM_AddAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, uint8_t ringDirect, uint32_t feNodeId, uint8_t detectType,
                        TNQ_LOCAL_S& ctx) {
    uint32_t severity = 0;
    TNQ_SLSPM_GetRingAlarmSeverity(key.AlarmId, severity, ctx);
    bool inTree = false;
    if (Find(key, ctx)) TNQ_INFO(ctx, "Find same alarmmode, ringid %u, alarmid %u", key.RingId, key.AlarmId);
    // The last key field is stored as 0 whatever the caller passed, so a later lookup or clear of
    // the alarm must use 0 there too, as the APS and OAM code below does.
    TNQ_SLSPM_ALARM_NODE_S* node =
        RaisedNode({key.RingId, key.AlarmId, key.KeyType, 0}, MemClass::RingEntry, severity, inTree, ctx);
    if (!node) return TNQ_ERROR(ctx, "Malloc alarm node fail, ringid %u, alarmid %u", key.RingId, key.AlarmId);
    // Set on a repeated raise as well, so a node that was kept carries the direction, detection
    // type and engine of the latest report.
    node->RingDirect = ringDirect;
    node->detectType = detectType;
    node->uiFeNodeId = feNodeId;

    const Result sent = TNQ_SLSPM_SendAlarm(FM_ALARM_RAISE, *node, ctx);
    if (sent != TNQ_OK) TNQ_ERROR(ctx, "Send alarm fail.(RingId = %d, AlarmId = %d)", key.RingId, key.AlarmId);
    CountRaise(sent, *node, ctx);
    if (!Insert(*node, inTree, ctx)) {
        return TNQ_ERROR(ctx, "Node insert fail.(RingId = %d, AlarmId = %d)", key.RingId, key.AlarmId);
    }
    // Changes nothing if the timer is already running, so each raise can ask for it without
    // disturbing a pass in progress.
    TNQ_SLSPM_CreateAlarmTimer(ctx);
    TNQ_INFO(ctx, "Create SLSP alarm timer(RingId = %d, AlarmId = %d)", key.RingId, key.AlarmId);
}

// Takes the same steps as the ring raise, but keeps the static LSP id in the key, so that each LSP
// has its own node for the same alarm id. Direction, detection type and engine are not set here.
void TNQ_SLSPM_AddStaticLspAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx) {
    uint32_t severity = 0;
    TNQ_SLSPM_GetStaticLspAlarmSeverity(key.AlarmId, severity, ctx);
    bool inTree = false;
    if (Find(key, ctx))
        TNQ_INFO(ctx, "Find same alarmmode, alarmid %u, StaticNameId %u.", key.AlarmId, key.StaticlspId);
    TNQ_SLSPM_ALARM_NODE_S* node = RaisedNode({key.RingId, key.AlarmId, key.KeyType, key.StaticlspId},
                                              MemClass::StaticCrLsp, severity, inTree, ctx);
    if (!node)
        return TNQ_ERROR(ctx, "Malloc alarm node fail, alarmid %u, StaticNameId %u.", key.AlarmId, key.StaticlspId);

    const Result sent = TNQ_SLSPM_SendAlarm(FM_ALARM_RAISE, *node, ctx);
    if (sent != TNQ_OK) {
        TNQ_ERROR(ctx, "Send alarm fail or backup board.(AlarmId = %d, static name id = %u)", key.AlarmId,
                  key.StaticlspId);
    }
    CountRaise(sent, *node, ctx);
    if (!Insert(*node, inTree, ctx)) {
        return TNQ_ERROR(ctx, "Node insert fail.(AlarmId = %d, static name id = %u)", key.AlarmId, key.StaticlspId);
    }
    TNQ_SLSPM_CreateAlarmTimer(ctx);
}

Result TNQ_SLSPM_RecoverDelAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_ALARM_NODE_S* node = Find(key, ctx);
    if (!node) {
        TNQ_INFO(ctx, "Failed to find alarm node when recover, (ringid = %u, alarmid = %u)", key.RingId, key.AlarmId);
        // A missing node counts as success, so callers may clear an alarm that was never raised,
        // or clear it twice.
        return TNQ_OK;
    }
    ZOK_GMT_SystimeGet(node->time);
    node->clearType = FM_CLEAR_TYPE_NORMAL;
    // Written before the send: if that fails, the node stays in the tree as a clear, and the
    // timer's passes repeat the clear instead of the old raise.
    node->alarmState = FM_ALARM_CLEAR;
    if (const Result sent = TNQ_SLSPM_SendAlarm(FM_ALARM_CLEAR, *node, ctx); sent != TNQ_OK) {
        TNQ_ERROR(ctx, "Send alarm fail.(AlarmId = %d)", key.AlarmId);
        return sent;
    }
    // The history mark lives in the node, so the count has to come before the free.
    TNQ_ProcHistoryAlarmCount(key.AlarmId, node->historyCounted, AlarmHistoryEvent::Cleared, ctx);
    Free(*node, ctx);
    // Has to follow the free, since the timer is dropped only once the tree is empty.
    TNQ_SLSPM_DelAlarmTimerWhenNoAlarm(ctx);
    return TNQ_OK;
}

bool TNQ_SLSPM_HasAlarms(const TNQ_LOCAL_S& ctx) { return !ctx.slspm.alarm.alarms.Empty(); }

bool TNQ_SLSPM_HasAlarm(const TNQ_SLSPM_ALARM_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    // A node that waits for its refused clear to be sent again is still in the tree and still
    // gives true.
    return ctx.slspm.alarm.alarms.Find(key) != nullptr;
}

void TNQ_SLSPM_CreateAlarmTimer(TNQ_LOCAL_S& ctx) {
    // A standby may hold nodes in the tree, but it starts no timer for them.
    if (!TNQ_IsMaster(ctx)) return TNQ_INFO(ctx, "It's Backup board,return.");
    SlspmAlarmState& alarms = Alarms(ctx);
    switch (TNQ_StartPeriodTimer(alarms.sendTimer, TimerType::SlspmSendAlarm, kSendTickMs, ctx)) {
        case TimerStart::Started:
            // Only a fresh start resets the pass; a timer found running keeps its cursor. With the
            // start second at 0, the first tick begins a pass without a wait once KEW_SecondNow
            // has reached 600.
            alarms.cursor.reset();
            alarms.passStartSecond = 0;
            return;
        case TimerStart::AlreadyRunning: return;
        case TimerStart::NoMemory: return TNQ_ERROR(ctx, "Malloc memory for alarm send timer param fail.\r\n");
        case TimerStart::Failed: return TNQ_ERROR(ctx, "Start alarm send timer failed.");
    }
}

void TNQ_SLSPM_DelAlarmTimerWhenNoAlarm(TNQ_LOCAL_S& ctx) {
    SlspmAlarmState& alarms = Alarms(ctx);
    if (alarms.alarms.Empty() && alarms.sendTimer) TNQ_DeleteTimer(alarms.sendTimer, ctx);
}

// One slice of a pass: at most eleven nodes from the cursor on. A sent clear frees its node, and may end the
// timer with the last one.
std::optional<TNQ_SLSPM_ALARM_KEY_S> TNQ_SLSPM_ScanAndBatchSendAlarm(const TNQ_SLSPM_ALARM_KEY_S& cursor,
                                                                     TNQ_LOCAL_S& ctx) {
    SlspmAlarmTree& tree = Alarms(ctx).alarms;
    // The cursor's own node may have been removed since the last tick; the scan then goes on with
    // the next key instead of ending the pass.
    TNQ_SLSPM_ALARM_NODE_S* node = tree.FindOrNext(cursor);
    // Counts attempts, not successes, so refused sends cannot make a slice longer. A node that
    // fails is passed over until the next pass.
    for (uint32_t sent = 0; node && sent < kAlarmsPerSlice; ++sent) {
        // Taken before the send, because a clear that goes through frees the node and its links.
        TNQ_SLSPM_ALARM_NODE_S* next = tree.Next(*node);
        // Sends whatever state the node was left in, which is how raises are repeated and refused
        // clears are retried by the same loop.
        const Result result = TNQ_SLSPM_SendAlarm(node->alarmState, *node, ctx);
        if (result != TNQ_OK) {
            TNQ_ERROR(ctx, "Send alarm fail.(RingId = %d, AlarmId = %d)", node->key.RingId, node->key.AlarmId);
        } else if (node->alarmState == FM_ALARM_CLEAR) {
            TNQ_ProcHistoryAlarmCount(node->key.AlarmId, node->historyCounted, AlarmHistoryEvent::Cleared, ctx);
            Free(*node, ctx);
            // Takes effect only when the tree has become empty, in which case next is null and the
            // loop ends here too.
            TNQ_SLSPM_DelAlarmTimerWhenNoAlarm(ctx);
        } else {
            TNQ_ProcHistoryAlarmCount(node->key.AlarmId, node->historyCounted, AlarmHistoryEvent::Raised, ctx);
        }
        node = next;
    }
    // No key means that the pass reached the end of the tree. Otherwise the result names the first
    // node not yet sent: with 25 nodes the first slice returns the 12th key, the second the 23rd,
    // and the third none.
    if (!node) return std::nullopt;
    return node->key;
}

// Runs on each tick in one of two states. Without a cursor it is between passes and checks whether
// the next is due; with one it sends the next slice. The cursor is a key and not a pointer, so
// alarms may come and go between ticks.
Result TNQ_SLSPM_ProcSendAlarmTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    SlspmAlarmState& alarms = Alarms(ctx);
    if (!alarms.cursor) {
        const uint32_t now = KEW_SecondNow();
        // Unsigned subtraction gives the right distance even when the second counter wraps. After
        // a pass that began at 5000, ticks up to 5599 return here and the one at 5600 begins a new
        // pass.
        if (now - alarms.passStartSecond < kSecondsBetweenPasses) return TNQ_OK;
        const TNQ_SLSPM_ALARM_NODE_S* first = alarms.alarms.First();
        if (!first) {
            // An empty tree ends the timer here; the next raise starts it again.
            TNQ_DeleteTimer(alarms.sendTimer, ctx);
            return TNQ_OK;
        }
        alarms.cursor = first->key;
        // Noted at the start of the pass, so the time spent on its slices counts towards the gap.
        alarms.passStartSecond = now;
    }
    const std::optional<TNQ_SLSPM_ALARM_KEY_S> next = TNQ_SLSPM_ScanAndBatchSendAlarm(*alarms.cursor, ctx);
    // The slice may have ended the timer with the last alarm; the cursor then goes with it.
    if (next && alarms.sendTimer) {
        alarms.cursor = next;
    } else {
        alarms.cursor.reset();
    }
    return TNQ_OK;
}

// ---- Ring APS and OAM alarms ----

Result TNQ_SLSPM_GetApsRingId(uint32_t apsIndex, uint32_t& ringId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "Failed to find ring node, (ApsIndex = %u)", apsIndex);
        return TNQ_ERR_FAILED;
    }
    // Written only on success; on failure the caller's value is left as it was.
    ringId = aps->RingId;
    return TNQ_OK;
}

Result TNQ_SLSPM_GetRingApsAlarmType(uint32_t apsIndex, RingDirection direction, uint16_t& events, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "Failed to find aps node, (ApsIndex = %u)", apsIndex);
        return TNQ_ERR_FAILED;
    }
    if (direction != TNQ_RING_DIRECTION_EAST && direction != TNQ_RING_DIRECTION_WEST) return TNQ_ERR_FAILED;
    // These are the events stored on the APS node, which serve as the old state when a new report
    // is compared with them.
    events = aps->AlarmEvent(direction);
    return TNQ_OK;
}

Result TNQ_SLSPM_GetRingOamAlarmType(uint32_t ringId, RingDirection direction, uint32_t& types, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Failed to find ring node, (ringid = %u)", ringId);
        return TNQ_ERR_FAILED;
    }
    // Any other value fails without a log, before a side of the ring is picked.
    if (direction != TNQ_RING_DIRECTION_EAST && direction != TNQ_RING_DIRECTION_WEST) return TNQ_ERR_FAILED;
    types = ring->Side(direction).OamAlarmType;
    return TNQ_OK;
}

namespace {

// The east alarm of each event or type bit; the west one follows it.
struct AlarmOfBit {
    uint32_t bit;
    uint32_t eastId;
};

constexpr AlarmOfBit kApsAlarms[] = {
    {0x1, TNQ_SLSPM_ALARM_RING_APS_SWITCH_E},
    {0x2, TNQ_SLSPM_ALARM_RING_FAR_SW_FAIL_E},
    {0x4, TNQ_SLSPM_ALARM_RING_APS_LOST_E},
    {0x8, TNQ_SLSPM_ALARM_RING_APS_MISMATCH_E},
};

// The APS event bits that have an alarm.
constexpr uint16_t kApsAlarmBits = [] {
    // Worked out from the table at compile time, 0xF for the four rows, so a new row widens the
    // mask by itself.
    uint16_t bits = 0;
    for (const AlarmOfBit& row : kApsAlarms) bits |= static_cast<uint16_t>(row.bit);
    return bits;
}();

// Of the APS event bits given, those whose alarm this board holds for the ring's direction.
uint16_t HeldApsAlarms(uint32_t ringId, RingDirection direction, uint16_t bits, TNQ_LOCAL_S& ctx) {
    uint16_t held = 0;
    for (const AlarmOfBit& row : kApsAlarms) {
        if ((bits & row.bit) == 0) continue;
        const uint32_t alarmId = row.eastId + (direction == TNQ_RING_DIRECTION_WEST ? 1 : 0);
        // The key has the form in which the ring raise stores it. If bits is 0xE and only the far
        // switch-fail alarm of that direction is in the tree, the result is 0x2.
        if (Find({ringId, alarmId, TNQ_SLSPM_ALARM_KEY_RING, 0}, ctx)) held |= static_cast<uint16_t>(row.bit);
    }
    return held;
}

// Both LOCV bits lead to the same alarm id and so to one node, which is why a clear has to look at
// the other bit first.
constexpr uint32_t kLocvBit = 0x10;
constexpr uint32_t kLocvOtherBit = 0x1000000;

constexpr AlarmOfBit kOamAlarms[] = {
    {0x2, TNQ_SLSPM_ALARM_RING_OAM_UNEXPMEG_E},       {0x4, TNQ_SLSPM_ALARM_RING_OAM_UNEXPMEP_E},
    {0x8, TNQ_SLSPM_ALARM_RING_OAM_UNEXPPER_E},       {kLocvBit, TNQ_SLSPM_ALARM_RING_OAM_LOCV_E},
    {0x20, TNQ_SLSPM_ALARM_RING_OAM_RDI_E},           {0x10000, TNQ_SLSPM_ALARM_RING_OAM_EXCESS_E},
    {0x20000, TNQ_SLSPM_ALARM_RING_OAM_MISMERGE_E},   {0x40000, TNQ_SLSPM_ALARM_RING_OAM_MISMATCH_E},
    {0x80000, TNQ_SLSPM_ALARM_RING_OAM_UNKNOWN_E},    {0x200000, TNQ_SLSPM_ALARM_RING_OAM_BDI_E},
    {0x400000, TNQ_SLSPM_ALARM_RING_OAM_SD_E},        {0x800000, TNQ_SLSPM_ALARM_RING_OAM_SF_E},
    {kLocvOtherBit, TNQ_SLSPM_ALARM_RING_OAM_LOCV_E},
};

template <size_t N>
Result AlarmIdOf(const AlarmOfBit (&table)[N], uint32_t bit, RingDirection direction, uint32_t& alarmId) {
    // Zeroed first, so a failed lookup leaves 0 and not a stale id.
    alarmId = 0;
    if (direction != TNQ_RING_DIRECTION_EAST && direction != TNQ_RING_DIRECTION_WEST) return TNQ_ERR_FAILED;
    for (const AlarmOfBit& row : table) {
        // The match is exact: one bit per call, and a mask of two bits finds nothing. In the APS
        // table, 0x4 with the west direction gives the east lost alarm's id plus 1, so the ids of
        // a pair must stay adjacent.
        if (row.bit != bit) continue;
        alarmId = row.eastId + (direction == TNQ_RING_DIRECTION_WEST ? 1 : 0);
        return TNQ_OK;
    }
    return TNQ_ERR_FAILED;
}

}  // namespace

Result TNQ_SLSPM_GetRingApsAlarmId(uint32_t event, RingDirection direction, uint32_t& alarmId) {
    return AlarmIdOf(kApsAlarms, event, direction, alarmId);
}

Result TNQ_SLSPM_GetRingOamAlarmId(uint32_t type, RingDirection direction, uint32_t& alarmId) {
    return AlarmIdOf(kOamAlarms, type, direction, alarmId);
}

// Turns the difference between two event masks into raises and clears. Old 0x5 and new 0x6 differ
// in 0x3: bit 0x1 is cleared, bit 0x2 is raised, bit 0x4 stays as it is, and the result is 2.
uint32_t TNQ_SLSPM_RecoverRingApsAlarm(uint32_t apsIndex, RingDirection direction, uint16_t oldEvents,
                                       uint16_t newEvents, uint32_t feNodeId, TNQ_LOCAL_S& ctx) {
    uint32_t handled = 0;
    // The loop variable is wider than the 16-bit masks so that it can reach 0x10000 and end the
    // loop; in 16 bits the last shift would give 0 and the loop would never end.
    for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
        if (((oldEvents ^ newEvents) & bit) == 0) continue;
        uint32_t alarmId = 0;
        if (TNQ_SLSPM_GetRingApsAlarmId(bit, direction, alarmId) != TNQ_OK) {
            TNQ_ERROR(ctx, "Failed to get alarm id.(ApsIndex = %d, AlarmID = %d)", apsIndex, 0);
            // A changed bit without an alarm is logged and left out of the count, and the other
            // bits are still handled.
            continue;
        }
        uint32_t ringId = 0;
        if (TNQ_SLSPM_GetApsRingId(apsIndex, ringId, ctx) != TNQ_OK) continue;
        const TNQ_SLSPM_ALARM_KEY_S key{ringId, alarmId, TNQ_SLSPM_ALARM_KEY_RING, 0};
        if (newEvents & bit) {
            TNQ_SLSPM_AddAlarm(key, direction, feNodeId, TNQ_SLSPM_DETECT_APS, ctx);
        } else {
            TNQ_SLSPM_RecoverDelAlarm(key, ctx);
        }
        // Counts the changes acted on, whether or not the send went through; the recovery job uses
        // the sum to limit its slice.
        ++handled;
    }
    return handled;
}

// Compares the report with the events stored on the APS node but does not store the report. The
// caller has to do that after this call: stored earlier, old and new would be equal and no alarm
// would change.
Result TNQ_SLSPM_ProcRingApsAlarm(uint32_t apsIndex, RingDirection direction, uint16_t alarmEvent, uint32_t feNodeId,
                                  TNQ_LOCAL_S& ctx) {
    uint16_t stored = 0;
    if (TNQ_SLSPM_GetRingApsAlarmType(apsIndex, direction, stored, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to get old alarm type.(ApsIndex = %d, direct = %d)", apsIndex, direction);
        return TNQ_ERR_FAILED;
    }
    TNQ_SLSPM_RecoverRingApsAlarm(apsIndex, direction, stored, alarmEvent, feNodeId, ctx);
    return TNQ_OK;
}

// LOCV has two bits: its alarm stays while either is set.
Result TNQ_SLSPM_ProcRingOamAlarm(uint32_t ringId, RingDirection direction, uint32_t alarmTypes, uint32_t feNodeId,
                                  TNQ_LOCAL_S& ctx) {
    // As with APS, the stored types are only read here, so the ring must still hold the old ones
    // when this is called.
    uint32_t stored = 0;
    if (TNQ_SLSPM_GetRingOamAlarmType(ringId, direction, stored, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to get old alarm type.(RingID = %d, RingDirect = %d)", ringId, direction);
        return TNQ_ERR_FAILED;
    }
    for (uint32_t shift = 0; shift < 32; ++shift) {
        const uint32_t bit = 1U << shift;
        if (((stored ^ alarmTypes) & bit) == 0) continue;
        uint32_t alarmId = 0;
        if (TNQ_SLSPM_GetRingOamAlarmId(bit, direction, alarmId) != TNQ_OK) {
            TNQ_ERROR(ctx, "Failed to get alarm id.(RingID = %d, AlarmID = %d)", ringId, 0);
            continue;
        }
        const TNQ_SLSPM_ALARM_KEY_S key{ringId, alarmId, TNQ_SLSPM_ALARM_KEY_RING, 0};
        if (alarmTypes & bit) {
            // If the second LOCV bit comes up while the first is set, this raises the same alarm
            // again and reuses its node.
            TNQ_SLSPM_AddAlarm(key, direction, feNodeId, TNQ_SLSPM_DETECT_OAM, ctx);
            continue;
        }
        const uint32_t otherLocv = bit == kLocvBit ? kLocvOtherBit : bit == kLocvOtherBit ? kLocvBit : 0;
        // Stored 0x1000010 and new 0x10: bit 0x1000000 went away, but 0x10 is still set, so the
        // alarm stays. If both go away, the clear is called twice, and the second call finds no
        // node when the first went through.
        if (otherLocv != 0 && (alarmTypes & otherLocv)) continue;
        TNQ_SLSPM_RecoverDelAlarm(key, ctx);
    }
    return TNQ_OK;
}

// ---- The loopback alarm's clear timer ----

void TNQ_SLSPM_CreateLoopbackAlarmClearTimer(uint32_t lspNameId, uint32_t autoClearMinutes, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "create loopback alarm clear timer,lspNameIndex:%u.", lspNameId);
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) return TNQ_ERROR(ctx, "Can not find bi lsp entry,lspNameIndex:%u.", lspNameId);
    // The product is held in 32 bits, which fits up to 71582 minutes; 5 minutes give 300000 ms.
    const uint32_t ms = autoClearMinutes * kMsPerMinute;
    if (entry->loopbackAlarmTimer) {
        TNQ_INFO(ctx, "Loopback alarm clear timer still exists, no need create!\r\n");
        // A repeated loopback restarts the wait with the new length, so each LSP has at most one
        // clear timer.
        TNQ_RefreshTimer(entry->loopbackAlarmTimer, ms, ctx);
        return;
    }
    TNQ_TIMER_PARA_S parameter{};
    // The timer carries the LSP's id and not its entry, since the entry may be gone by the time it
    // fires.
    parameter.id = lspNameId;
    parameter.kind = TNQ_SLSPM_ALARM_TP_LOOPBACK;
    switch (TNQ_StartOnceTimer(entry->loopbackAlarmTimer, TimerType::LoopbackAlarm, ms, parameter, ctx)) {
        case TimerStart::NoMemory: return TNQ_ERROR(ctx, "Malloc memory for alarm send timer param fail.\r\n");
        case TimerStart::Failed: return TNQ_ERROR(ctx, "Fail to create loopback alarm timer\r\n");
        default: return;
    }
}

Result TNQ_SLSPM_ProcLoopbackAlarmTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx) {
    const uint32_t lspNameId = parameter.id;
    TNQ_INFO(ctx, "process loopback alarm timer, lspnameindex is %u,  alarmid is %u", lspNameId, parameter.kind);
    // Comes before the entry lookup so that the alarm is cleared even if the LSP has been deleted
    // meanwhile. The result is not needed: a refused clear stays in the tree for the send timer.
    TNQ_SLSPM_RecoverDelAlarm(TNQ_SLSPM_LoopbackAlarmKey(lspNameId), ctx);
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Can not find bi lsp entry.");
        return TNQ_ERR;
    }
    entry->ucLoopbackFlag = 0;
    // The one-shot timer has fired. Zeroing the handle makes the next loopback start a new timer
    // instead of refreshing a spent one.
    entry->loopbackAlarmTimer = 0;
    // The engines' object of the LSP names both directions and is withdrawn only while both are there, so a
    // direction left alone (its other was released since the loopback began) downloads nothing: the LSP's next
    // whole install sends the object without the loopback.
    const bool whole = TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), ctx) &&
                       TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, SlspDirection::Backward), ctx);
    for (SlspDirection direction : kBothSlspDirections) {
        if (!whole) break;
        // Looked up again for each direction, so no LSP pointer is carried across a download.
        if (TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, direction), ctx)) {
            if (direction == SlspDirection::Forward) {
                TNQ_INFO(ctx, "down load bi forward lsp cb");
            } else {
                TNQ_INFO(ctx, "down load bi backward lsp cb");
            }
            TNQ_DownloadToAllFESForSlsp(*lsp, FESI_OPER_UPDATE, ctx);
        }
    }
    // The entry is fetched anew after the downloads, and the backups are skipped if it no longer
    // exists. The flag was cleared further up, so what is backed up is the state without the
    // loopback.
    if (TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)) {
        if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbBiSlspInfo(lspNameId, TNQ_RB_UPDATE_BISLSP, ctx);
        TNQ_COR_KOT_BackupBiSlspInfo(*still, ctx);
    }
    return TNQ_OK;
}

// ---- A new master ----

std::optional<uint32_t> TNQ_SLSPM_FirstAlarm(const TNQ_LOCAL_S& ctx) {
    // Gives an APS index and not an alarm key, because the recovery job walks the APS nodes and
    // derives the alarms from them.
    const TNQ_SLSPM_RING_APS_S* first = ctx.slspm.ring.aps.First();
    if (!first) return std::nullopt;
    return first->ApsIndex;
}

void TNQ_SLPPM_HA_StartRecoverAlarmJob(TNQ_LOCAL_S& ctx) {
    TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOBTYPE_SLSPM_ALARM_RECOVER, ctx), ctx);
}

// Each direction's alarms follow its stored events, among the bits that have an alarm: a stored event raises its
// alarm, and one that is not stored clears the alarm that this board still holds from an earlier time as master.
// A board that never was master holds none, and clears nothing.
Result TNQ_SLSPM_ProcAlarmRecoverJob(TNQ_JOB_CB_S& job, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kChangesPerSlice = 1024;
    uint32_t& cursor = job.cursor.uiAlarmCursor;
    uint32_t changes = 0;
    const TNQ_SLSPM_RING_APS_S* aps = ctx.slspm.ring.aps.FindOrNext(cursor);
    while (aps) {
        // Checked only between APS nodes, so a slice can overrun a little: each node adds at most
        // 8 changes, four bits in two directions, and one entered at 1023 may end at 1031.
        if (changes >= kChangesPerSlice) {
            // Points at the first node not yet handled, and the next slice looks it up with
            // FindOrNext, so its removal in between does no harm.
            cursor = aps->ApsIndex;
            return TNQ_JOB_CONTINUE;
        }
        const uint32_t apsIndex = aps->ApsIndex;
        for (RingDirection direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
            // Found again for each direction, because raises and clears have run since the last
            // lookup.
            const TNQ_SLSPM_RING_APS_S* same = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
            if (!same) break;
            const uint16_t stored = direction == TNQ_RING_DIRECTION_EAST ? same->EastAlarmEvent : same->WestAlarmEvent;
            // Stored 0x11 gives events 0x1, as 0x10 has no alarm. Stale is then sought only in
            // 0xE; if the alarm of 0x2 is held, the call below gets old 0x2 and new 0x1, clears
            // the one and raises the other.
            const uint16_t events = stored & kApsAlarmBits;
            const uint16_t stale =
                HeldApsAlarms(same->RingId, direction, static_cast<uint16_t>(kApsAlarmBits & ~events), ctx);
            // Old and new never share a bit here, so every stored event is raised, even one whose
            // alarm this board already holds; that node is reused and sent again. No engine is
            // known at this point, hence the 0.
            changes += TNQ_SLSPM_RecoverRingApsAlarm(apsIndex, direction, stale, events, 0, ctx);
        }
        const TNQ_SLSPM_RING_APS_S* same = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
        // If the node has gone, the walk goes on from the next higher index rather than through a
        // dead pointer.
        aps = same ? ctx.slspm.ring.aps.Next(*same) : ctx.slspm.ring.aps.FindOrNext(apsIndex);
    }
    return TNQ_JOB_DONE;
}

void TNQ_SLSPM_FillAlarmNode(TNQ_SLSPM_ALARM_NODE_S& node, const TNQ_SLSPM_ALARM_KEY_S& key) {
    // The same severity that the ring mapping gives the loopback alarm, the one this node is
    // filled for.
    node.severity = 3;
    node.key = key;
    ZOK_GMT_SystimeGet(node.time);
}

// The clear goes out whether or not this board holds the alarm: the old master may have raised it.
void TNQ_SLSPM_ClearLoopbackAlarmForSmooth(const TNQ_SLSPM_ALARM_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_ALARM_NODE_S* node = Find(key, ctx);
    if (node) {
        // Taken out of the tree so that both branches leave a detached node owned by this
        // function: deleted once the clear is sent, put back if it is not.
        Alarms(ctx).alarms.Erase(*node);
    } else {
        node = TNQ_New<TNQ_SLSPM_ALARM_NODE_S>(MemClass::RingEntry, ctx);
        if (!node) return TNQ_ERROR(ctx, "Malloc alarm node fail, ringid %u, alarmid %u", key.RingId, key.AlarmId);
        TNQ_SLSPM_FillAlarmNode(*node, key);
    }
    node->clearType = FM_CLEAR_TYPE_NORMAL;
    node->alarmState = FM_ALARM_CLEAR;
    if (TNQ_SLSPM_SendAlarm(FM_ALARM_CLEAR, *node, ctx) == TNQ_OK) {
        TNQ_ProcHistoryAlarmCount(key.AlarmId, node->historyCounted, AlarmHistoryEvent::Cleared, ctx);
        // The send timer is not touched here. If this was the last alarm, the timer ends itself
        // when it next looks for a first node.
        TNQ_Delete(node);
        return;
    }
    TNQ_ERROR(ctx, "Send alarm fail.(AlarmId = %d)", key.AlarmId);
    // Filed in the clear state, so the timer's passes repeat the clear until it is accepted.
    if (!Alarms(ctx).alarms.Insert(*node)) {
        TNQ_Delete(node);
        return TNQ_ERROR(ctx, "Node insert fail.(RingId = %d, AlarmId = %d)", key.RingId, key.AlarmId);
    }
    TNQ_SLSPM_CreateAlarmTimer(ctx);
}

void TNQ_SLSPM_FreeAllAlarms(TNQ_LOCAL_S& ctx) {
    while (TNQ_SLSPM_ALARM_NODE_S* node = Alarms(ctx).alarms.PopFirst()) TNQ_Delete(node);
    // The cursor may keep an old key, which does no harm: the next timer start resets it.
    TNQ_DeleteTimer(Alarms(ctx).sendTimer, ctx);
}
