// The ring's bandwidth machine: a ready ring reserves its bandwidth on the out-interface of each span, and
// only once both are reserved are its tables and ring LSPs downloaded. Readiness, bandwidth changes, the
// manager's answers and the ring's delete all come through it. It runs on the master.
//
// The next state is stored before the action runs, and some actions free the ring: every action looks the ring
// up by its id. While the label agent or the resource manager is away an input is dropped and the ring walk
// tries it again, but a delete, a loss of readiness or a refused reservation runs all the same: the walk would
// never retry those, as a refusal is not answered again, and the peers' smoothing settles what they missed.
#include "fes/feature_download.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/gfd.h"
#include "resource/bandwidth.h"
#include "resource/bandwidth_entry.h"
#include "slspm/alarm.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

enum Action : uint8_t {
    None = 0,
    Abnormal = 1,
    Reserve = 2,
    ReserveSuccess = 3,
    Update = 4,
    UpdateSuccess = 5,
    ReleaseRing = 6,
    ReleaseAndDelete = 7,
    Delete = 8,
    ReleaseBwDownloadRing = 9,
    ReleaseBwDownloadAll = 10,
    ReleaseBw = 11,
    ReleaseBwAndDelete = 12,
    Fail = 13,
    ClearAlarm = 14,
    FailWhileUpdating = 15,
};

struct Cell {
    uint8_t next;
    Action action;
};

constexpr uint8_t kStates = 5;
constexpr uint8_t kInputs = 7;

// clang-format off
//                      CHECK                  RSV_OK                  BW_CHANGE       BW_ZERO                        NOT_READY          DELETE                     FAIL
constexpr Cell g_astRingBwFsmTable[kStates][kInputs] = {
    /* idle, no bw */ {{2, ReserveSuccess}, {0, Abnormal},       {3, Reserve}, {2, ReserveSuccess},        {1, ClearAlarm},  {1, Delete},             {1, Abnormal}},
    /* idle        */ {{3, Reserve},        {1, Abnormal},       {3, Reserve}, {2, ReserveSuccess},        {1, ClearAlarm},  {1, Delete},             {1, Abnormal}},
    /* reserved    */ {{4, Update},         {2, Abnormal},       {4, Update},  {2, ReleaseBwDownloadRing}, {1, ReleaseRing}, {1, ReleaseAndDelete},   {1, Fail}},
    /* reserving   */ {{3, Update},         {2, ReserveSuccess}, {3, Update},  {2, ReleaseBwDownloadAll},  {1, ReleaseBw},   {1, ReleaseBwAndDelete}, {1, Fail}},
    /* updating    */ {{4, Update},         {2, UpdateSuccess},  {4, Update},  {2, ReleaseBwDownloadRing}, {1, ReleaseRing}, {1, ReleaseAndDelete},   {4, FailWhileUpdating}},
};
// clang-format on

constexpr uint32_t kOperUpdateRing = 0x006A0300;
constexpr uint32_t kOperUpdateNextNode = 0x006D0300;
constexpr uint16_t kOperUpdate = 0x0300;
constexpr uint16_t kOperDelete = 0x0500;

// The resource events of the ring's alarms, and their ids.
constexpr uint8_t kLabelRecovered = 1;
constexpr uint8_t kBwFailed = 5;
constexpr uint8_t kBwRecovered = 6;
constexpr uint32_t kAlarmRingLabelFail = 36;
constexpr uint32_t kAlarmRingBwFail = 37;

constexpr RingDirection kDirections[] = {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST};

// The label agent for the ring's labels, and the resource manager when the ring reserves bandwidth. A refusal
// is counted in the record of the peer that was missing. The resource manager need only be there, not have
// finished registering: a new master hears the answers to what the old one reserved before the registration
// ends, and nothing would give the machine such an answer again.
bool TNQ_SLSPM_CheckCommCompStatus(const TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S& zoban = ctx.peers.zoban;
    if (!TNQ_IsAvailable(zoban)) {
        ++zoban.counters.refusedRequests;
        TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Tnqi, TNQ_NO_MSG_TYPE, "ZOBAN is unavailable");
        return false;
    }
    if (ring.RingBandwidth == 0) return true;
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    if (TNQ_IsAvailable(resm)) return true;
    ++resm.counters.refusedRequests;
    TNQ_PEER_ERROR(ctx, ErrorType::PeerUnavailable, Interface::Tnqi, TNQ_NO_MSG_TYPE, "RESM is unavailable! ");
    return false;
}

void BackupToStandby(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.HaState > HaState::StartSent) TNQ_SendRBRingBwInfo(ringId, TNQ_RB_UPDATE_RING_BW, ctx);
}

void BackupToDatabase(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    if (const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx)) TNQ_COR_KOT_BackupRingInfo(*ring, 0, ctx);
}

// The alarm's flags are backed up whenever they change, so that the standby and the database keep them.
void SetAlarm(uint32_t ringId, uint8_t event, uint32_t alarmId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return;
    const uint8_t before = ring->ucResAlarmFlag;
    TNQ_ProAllocResourceFailAlarmForRing(*ring, event, alarmId, ctx);
    if (ring->ucResAlarmFlag == before) return;
    BackupToStandby(ringId, ctx);
    BackupToDatabase(ringId, ctx);
}

void ClearBwAlarm(uint32_t ringId, TNQ_LOCAL_S& ctx) { SetAlarm(ringId, kBwRecovered, kAlarmRingBwFail, ctx); }

void SendBw(const RingDirectionKey& key, uint32_t outIfIndex, uint32_t bandwidth, uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_ReliableSendRingBwMsg({key.RingId, key.ucRingDirect}, outIfIndex, bandwidth, oper, ctx);
}

void TNQ_SLSPM_RingBwFsmProcResv(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    for (RingDirection direction : kDirections) {
        const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
        if (!ring) return;
        TNQ_SLSPM_RING_BW_S* bandwidth = nullptr;
        if (TNQ_SLSPM_CreateRingBwEntry({ringId, direction}, bandwidth, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Creaste ring bw failed.\r\n");
            return;
        }
        bandwidth->OutIfIndex = ring->Side(direction).OutIfIndex;
        bandwidth->Bandwidth = ring->RingBandwidth;
        bandwidth->ResvFlag = 0;
        SendBw(bandwidth->key, bandwidth->OutIfIndex, bandwidth->Bandwidth, tebwi::kOperReserve, ctx);
    }
}

void TNQ_SLSPM_RingBwFsmReleaseBw(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    for (RingDirection direction : kDirections) {
        const TNQ_SLSPM_RING_BW_S* bandwidth = TNQ_SLSPM_FindRingBw({ringId, direction}, ctx);
        if (!bandwidth) continue;
        SendBw(bandwidth->key, bandwidth->OutIfIndex, bandwidth->Bandwidth, tebwi::kOperRelease, ctx);
        TNQ_SLSPM_DeleteRingBwEntry({ringId, direction}, ctx);
    }
    BackupToStandby(ringId, ctx);
    BackupToDatabase(ringId, ctx);
}

void TNQ_SLSPM_RingBwFsmProcRelease(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Release ring, recovery alarm.");
    SetAlarm(ringId, kLabelRecovered, kAlarmRingLabelFail, ctx);
    TNQ_SLSPM_RingBwFsmReleaseBw(ringId, ctx);
    TNQ_SLSPM_DownloadAllRingTableToFes(ringId, kOperDelete, ctx);
}

void TNQ_SLSPM_RingBwFsmResvSuccess(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    BackupToStandby(ringId, ctx);
    TNQ_SLSPM_DownloadAllRingTableToFes(ringId, kOperUpdate, ctx);
    BackupToDatabase(ringId, ctx);
}

void DownloadRingAndNextNodes(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return;
    TNQ_DownloadToAllFesForRing(*ring, kOperUpdateRing, ctx);
    TNQ_DownloadToAllFesForRingNextNode(*ring, kOperUpdateNextNode, ctx);
}

void TNQ_SLSPM_RingBwFsmUpdateSuccess(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    BackupToStandby(ringId, ctx);
    DownloadRingAndNextNodes(ringId, ctx);
    BackupToDatabase(ringId, ctx);
}

void TNQ_SLSPM_RingBwFsmProcUpdate(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return;
    if (ring->RingBandwidth == 0) {
        TNQ_REPORT_FAULT("ring %u has no bandwidth to update", ringId);
        return;
    }
    const bool east =
        TNQ_SLSPM_ProcRingBwUpdate(*ring, TNQ_RING_DIRECTION_EAST, ring->east.OutIfIndex, ring->RingBandwidth, ctx);
    const bool west =
        TNQ_SLSPM_ProcRingBwUpdate(*ring, TNQ_RING_DIRECTION_WEST, ring->west.OutIfIndex, ring->RingBandwidth, ctx);
    if (east && west) TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_RSV_OK, ctx);
}

void TNQ_SLSPM_RingBwFsmProcReleaseBwDownloadRing(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RingBwFsmReleaseBw(ringId, ctx);
    DownloadRingAndNextNodes(ringId, ctx);
}

void TNQ_SLSPM_RingBwFsmProcReleaseBwDownloadAll(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RingBwFsmReleaseBw(ringId, ctx);
    TNQ_SLSPM_DownloadAllRingTableToFes(ringId, kOperUpdate, ctx);
}

void RunAction(Action action, uint32_t ringId, RingBwInput input, uint8_t oldState, uint8_t newState,
               TNQ_LOCAL_S& ctx) {
    switch (action) {
        case None: return;
        case Abnormal:
            TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState,
                           "Ring bw fsm state abnormal, [Input = 0x%x],[CurrState = 0x%x], [NextState = 0x%x]", input,
                           oldState, newState);
            return;
        case Reserve: return TNQ_SLSPM_RingBwFsmProcResv(ringId, ctx);
        case ReserveSuccess: ClearBwAlarm(ringId, ctx); return TNQ_SLSPM_RingBwFsmResvSuccess(ringId, ctx);
        case Update: return TNQ_SLSPM_RingBwFsmProcUpdate(ringId, ctx);
        case UpdateSuccess: ClearBwAlarm(ringId, ctx); return TNQ_SLSPM_RingBwFsmUpdateSuccess(ringId, ctx);
        case ReleaseRing: ClearBwAlarm(ringId, ctx); return TNQ_SLSPM_RingBwFsmProcRelease(ringId, ctx);
        case ReleaseAndDelete:
            TNQ_SLSPM_RingBwFsmProcRelease(ringId, ctx);
            return TNQ_SLSPM_DeleteRingAfterRelease(ringId, ctx);
        case Delete: return TNQ_SLSPM_RingBwFsmProcDelete(ringId, ctx);
        case ReleaseBwDownloadRing: return TNQ_SLSPM_RingBwFsmProcReleaseBwDownloadRing(ringId, ctx);
        case ReleaseBwDownloadAll: return TNQ_SLSPM_RingBwFsmProcReleaseBwDownloadAll(ringId, ctx);
        case ReleaseBw: return TNQ_SLSPM_RingBwFsmReleaseBw(ringId, ctx);
        case ReleaseBwAndDelete:
            TNQ_SLSPM_RingBwFsmReleaseBw(ringId, ctx);
            return TNQ_SLSPM_RingBwFsmProcDelete(ringId, ctx);
        case Fail:
            SetAlarm(ringId, kBwFailed, kAlarmRingBwFail, ctx);
            // The machine has stored the next state already: the old one says what was asked for.
            return oldState == TNQ_RING_BW_STATUS_RESERVING ? TNQ_SLSPM_RingBwFsmReleaseBw(ringId, ctx)
                                                            : TNQ_SLSPM_RingBwFsmProcRelease(ringId, ctx);
        case ClearAlarm: return ClearBwAlarm(ringId, ctx);
        case FailWhileUpdating:
            SetAlarm(ringId, kBwFailed, kAlarmRingBwFail, ctx);
            if (TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx)) TNQ_StartDelayDelRingTimer(*ring, ctx);
            return;
    }
}

}  // namespace

void TNQ_SLSPM_RingBwFsm(uint32_t ringId, RingBwInput input, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_FinishRingRelease(ringId, ctx);
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring || ring->ucBwState >= kStates || input >= kInputs) return;
    const bool mustRun =
        input == TNQ_RING_BW_INPUT_DELETE || input == TNQ_RING_BW_INPUT_NOT_READY || input == TNQ_RING_BW_INPUT_FAIL;
    if (!TNQ_SLSPM_CheckCommCompStatus(*ring, ctx)) {
        TNQ_ERROR(ctx, "ZOBAN or RESM is unavailable! ");
        if (!mustRun) return;
    }
    const uint8_t oldState = ring->ucBwState;
    const Cell cell = g_astRingBwFsmTable[oldState][input];
    ring->ucBwState = cell.next;
    TNQ_INFO(ctx, "The ring-bw fsm state is:[Input = 0x%x], [CurrState = 0x%x], [Action = 0x%x], [NextState = 0x%x]",
             input, oldState, cell.action, cell.next);
    RunAction(cell.action, ringId, input, oldState, cell.next, ctx);
}

bool TNQ_SLSPM_ProcRingBwUpdate(TNQ_SLSPM_RING_ENTRY_S& ring, RingDirection direction, uint32_t outIfIndex,
                                uint32_t bandwidth, TNQ_LOCAL_S& ctx) {
    if (direction != TNQ_RING_DIRECTION_EAST && direction != TNQ_RING_DIRECTION_WEST) return false;
    const RingDirectionKey key{ring.RingId, direction};
    TNQ_SLSPM_RING_BW_S* entry = TNQ_SLSPM_FindRingBw(key, ctx);
    if (entry) {
        if (entry->OutIfIndex == outIfIndex && entry->Bandwidth == bandwidth && entry->ResvFlag == 1) return true;
        if (entry->OutIfIndex != outIfIndex || entry->Bandwidth != bandwidth) {
            SendBw(key, entry->OutIfIndex, entry->Bandwidth, tebwi::kOperRelease, ctx);
        }
    } else if (TNQ_SLSPM_CreateRingBwEntry(key, entry, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Creaste ring bw failed.\r\n");
        return false;
    }
    entry->OutIfIndex = outIfIndex;
    entry->Bandwidth = bandwidth;
    entry->ResvFlag = 0;
    if (outIfIndex == TNQ_RING_UNSET) {
        entry->ResvFlag = 1;
        return true;
    }
    SendBw(key, outIfIndex, bandwidth, tebwi::kOperReserve, ctx);
    return false;
}

Result TNQ_SLSPM_ProcessRingBandwidthChanged(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    if (ring.RConfigState == 0) {
        TNQ_REPORT_FAULT("ring %u is not ready", ring.RingId);
        return TNQ_ERR_FAILED;
    }
    TNQ_SLSPM_RingBwFsm(ring.RingId, ring.RingBandwidth != 0 ? TNQ_RING_BW_INPUT_BW_CHANGE : TNQ_RING_BW_INPUT_BW_ZERO,
                        ctx);
    return TNQ_OK;
}

void TNQ_SLSPM_RingBwFsmProcDelete(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return;
    const uint32_t apsIndex = ring->ApsIndex;
    if (TNQ_IsMaster(ctx)) {
        for (RingDirection direction : kDirections) {
            TNQ_SLSPM_ProcRingOamAlarm(ringId, direction, 0, 0, ctx);
            TNQ_SLSPM_ProcRingApsAlarm(apsIndex, direction, 0, 0, ctx);
        }
    }
    ClearBwAlarm(ringId, ctx);
    SetAlarm(ringId, kLabelRecovered, kAlarmRingLabelFail, ctx);
    for (RingDirection direction : kDirections) TNQ_COR_KOT_DeleteRingAps(apsIndex, direction, ctx);
    TNQ_COR_KOT_DeleteRingInfo(ringId, ctx);
    TNQ_LSPCI_ProcDeleteRingCb(ringId, ctx);
    TNQ_SLSPM_DeleteRingApsEntry(apsIndex, ctx);
    TNQ_SLSPM_SendRingGfdiSubsMsg(ringId, TNQ_GFD_UNSUBSCRIBE_RING, ctx);
    TNQ_SLSPM_DeleteRingEntry(ringId, ctx);
}

// ---- The resource manager's answers ----

void TNQ_SLSPM_ProcReserveRingBwRspMsg(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    const uint32_t ringId = answer.ringKey.RingId;
    if (!TNQ_SLSPM_FindRing(ringId, ctx)) {
        TNQ_ERROR(ctx, "Can not find ring Entry. [uiRingId:%u]", ringId);
        return;
    }
    const RingDirection answered = answer.ringKey.direction;
    const RingDirection other = answered == TNQ_RING_DIRECTION_EAST ? TNQ_RING_DIRECTION_WEST : TNQ_RING_DIRECTION_EAST;
    TNQ_SLSPM_RING_BW_S* entry = TNQ_SLSPM_FindRingBw({ringId, answered}, ctx);
    const TNQ_SLSPM_RING_BW_S* otherEntry = TNQ_SLSPM_FindRingBw({ringId, other}, ctx);
    if (!entry || !otherEntry) {
        TNQ_ERROR(ctx, "Can not find ring BwEntry. [uiRingId:%u]", ringId);
        return;
    }
    if (answer.result != tebwi::kGranted) return TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_FAIL, ctx);
    entry->OutIfIndex = answer.outSegKey.OutIfIndex;
    entry->Bandwidth = answer.bandwidth.auiBwStart[0];
    entry->ResvFlag = 1;
    if (otherEntry->ResvFlag == 1) TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_RSV_OK, ctx);
}

tebwi::Entry* TNQ_GetUserDataByRingKey(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    auto* probe = TNQ_AllocSendEntry<tebwi::RingEntry>(ctx.peers.resm.channel, ctx);
    if (!probe) {
        TNQ_TEBWI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed.");
        TNQ_ERROR(ctx, "Alloc use data failed.");
        return nullptr;
    }
    uint32_t bandwidth = 0;
    if (const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(answer.ringKey.RingId, ctx)) {
        bandwidth = ring->RingBandwidth;
    } else {
        TNQ_ERROR(ctx, "Can not find ring Entry. [uiRingId:%u]", answer.ringKey.RingId);
    }
    *probe = {{tebwi::Kind::Ring}, answer.ringKey, answer.outSegKey.OutIfIndex, bandwidth};
    return probe;
}

std::optional<RingBandwidthInfo> TNQ_SLSPM_FindOrNextRingBandwidth(uint32_t ringId, const TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_RING_ENTRY_S* ring = ctx.slspm.ring.rings.FindOrNext(ringId);
    if (!ring) return std::nullopt;
    return RingBandwidthInfo{ring->RingId, RingBwState{ring->ucBwState}, ring->RingBandwidth, ring->east.OutIfIndex,
                             ring->west.OutIfIndex};
}
