// The OAM of a ring's spans as fault detection reports it, and the ring state that the standby takes over
// from the master's backups.
//
// The master subscribes each configured OAM direction at the TP OAM agent and keeps what its notifies and
// acknowledgements say in the ring's direction records, raising and clearing the OAM alarms on the way. The
// standby subscribes nothing: the APS fields, the OAM state, the bandwidth state with its reserved bandwidth
// entries and the ring protection of ring LSPs follow the master's backups, so that a new master goes on
// from the same state.
#include "ha/backup_codec.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "ha/feature_backup.h"
#include "kot/control_block.h"
#include "kot/kot.h"
#include "liveness/gfd.h"
#include "liveness/gfdi_codec.h"
#include "liveness/gfdi_entry.h"
#include "slspm/alarm.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "store/index_pool.h"
#include "store/lsp.h"
#include "store/oam.h"
#include "store/ring.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kRingsPerRun = 500;
constexpr RingDirection kDirections[] = {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST};

bool IsRingDirection(uint32_t direction) {
    return direction == TNQ_RING_DIRECTION_EAST || direction == TNQ_RING_DIRECTION_WEST;
}

bool HasOam(uint32_t ringId, RingDirection direction, const TNQ_LOCAL_S& ctx) {
    return ctx.slspm.ring.oam.Find(RingDirectionKey{ringId, direction}) != nullptr;
}

// The records of a ring TLV; the mismatch copies are freed on every path unless a ring takes them.
struct RingReport {
    GfdiRingRecord ring{};
    GfdiLinkAlarm alarm{};
    MismatchCopies mismatch;
};

// The alarm sub-TLV that follows the ring's fixed part, or an empty one.
Tlv AlarmTlvOf(const Tlv& tlv) {
    if (tlv.value.size() < sizeof(gfdi::RingValue)) return {};
    TlvReader subTlvs = tlv.SubTlvs(sizeof(gfdi::RingValue));
    if (auto first = subTlvs.Next()) return *first;
    return {};
}

// Whether the table of ring APS records is being read back from the backup database.
bool RecoversRingAps(const TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return false;
    const TNQ_KOT_RECOVERY_STATE_E recovery = ctx.kot->Table(KotTable::TNQ_RINGAPS).recovery;
    return recovery != TNQ_KOT_RECOVERY_STATE_E::NotBegun && recovery != TNQ_KOT_RECOVERY_STATE_E::Ended;
}

}  // namespace

// ---- Subscriptions ----

Result TNQ_SLSPM_SendRingGfdiSubsMsg(uint32_t ringId, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    for (RingDirection direction : kDirections) {
        if (HasOam(ringId, direction, ctx)) TNQ_SendGfdiRingSubsMsg(ringId, direction, oper, ctx);
    }
    return TNQ_OK;
}

Result TNQ_ProcGfdRingBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    if (job.stJobKey.uiKey2 == ctx.peers.gfd.pid) {
        TNQ_INFO(ctx, "No need sub ring for bfd");
        return TNQ_JOB_DONE;
    }
    uint32_t& cursor = job.cursor.uiRingCursor;
    const TNQ_SLSPM_RING_ENTRY_S* ring = ctx.slspm.ring.rings.FindOrNext(cursor);
    for (uint32_t visited = 0; ring; ++visited) {
        if (visited == kRingsPerRun) {
            cursor = ring->RingId;
            return TNQ_JOB_CONTINUE;
        }
        const uint32_t ringId = ring->RingId;
        TNQ_INFO(ctx, "Find exist ring. [uiRingId:%u]", ringId);
        if (HasOam(ringId, TNQ_RING_DIRECTION_EAST, ctx)) {
            TNQ_INFO(ctx, "Ring east oam already exist. [uiRingId:%u]", ringId);
            TNQ_SendGfdiRingSubsMsg(ringId, TNQ_RING_DIRECTION_EAST, TNQ_GFD_SUBSCRIBE_RING, ctx);
        }
        if (HasOam(ringId, TNQ_RING_DIRECTION_WEST, ctx)) {
            TNQ_INFO(ctx, "Ring west oam already exist. [uiRingId:%u]", ringId);
            TNQ_SendGfdiRingSubsMsg(ringId, TNQ_RING_DIRECTION_WEST, TNQ_GFD_SUBSCRIBE_RING, ctx);
        }
        // Sending only queues, but look the ring up again all the same.
        const TNQ_SLSPM_RING_ENTRY_S* same = TNQ_SLSPM_FindRing(ringId, ctx);
        ring = same ? ctx.slspm.ring.rings.Next(*same) : ctx.slspm.ring.rings.FindOrNext(ringId);
    }
    cursor = 0;
    return TNQ_JOB_DONE;
}

// ---- Notifies and acknowledgements ----

// A direction that is neither east nor west names no span: nothing of it is stored or backed up, and the
// mismatch records of the other span stay.
Result TNQ_ProcRingGfdNotify(const GfdiRingRecord& record, const GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S& mismatch,
                             TNQ_LOCAL_S& ctx) {
    const uint32_t ringId = record.RingID;
    TNQ_INFO(ctx, "Decode gfd notify ring tlv OK.[RINGID=%u,Direction=%u, State=%u]", ringId, record.Direction,
             record.State);
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_INFO(ctx, "Find Ring is NULL.[RingID=%u,Direction=%u, AlarmType=%u]", ringId, record.Direction,
                 alarm.AlarmType);
        return TNQ_OK;
    }
    if (!IsRingDirection(record.Direction)) {
        TNQ_REPORT_FAULT("ring direction %u", record.Direction);
        return TNQ_OK;
    }
    const RingDirection direction{record.Direction};
    TNQ_ProcRingAlarmMismatch(ring->mismatch, direction, mismatch, ctx);
    Result result = TNQ_SLSPM_ProcRingOamAlarm(ringId, direction, alarm.AlarmType, alarm.uiFeNodeId, ctx);
    if (result != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to proc ring oam alarm.[RingID=%u,Direction=%u, AlarmType=%u]", ringId, direction,
                  alarm.AlarmType);
    }
    ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return result;
    RingDirectionInfo& span = ring->Side(direction);
    span.OamState = static_cast<uint8_t>(record.State);
    span.OamAlarmType = alarm.AlarmType;
    if (ctx.ha.BacksUpChanges()) TNQ_SendRingOAMInfo(ringId, direction, TNQ_RB_UPDATE_RING_OAM, ctx);
    // Only a span whose OAM is configured has a record: a report that follows its removal writes none.
    if (ctx.slspm.ring.oam.Find(RingDirectionKey{ringId, direction}))
        TNQ_COR_KOT_BackupRingOam(*ring, direction, 0, ctx);
    return result;
}

Result TNQ_ProcIpv4RingGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    RingReport report;
    if (Result result = TNQ_DecTlvGfdRingNotify(tlv, report.ring, report.alarm, &report.mismatch.records, ctx);
        result != TNQ_OK) {
        return result;
    }
    TNQ_SLSPM_FinishRingRelease(report.ring.RingID, ctx);
    return TNQ_ProcRingGfdNotify(report.ring, report.alarm, report.mismatch.records, ctx);
}

Result TNQ_ProcGFDRingSubsAck(const Tlv& tlv, const GfdiRingRecord& record, const GfdiLinkAlarm& alarm,
                              TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiRingSubsAck(tlv, AlarmTlvOf(tlv), mismatch, ctx) != TNQ_OK) return TNQ_ERR;
    if (TNQ_VerifyGfdiRingSubsMsg(record.RingID, record.Direction, TNQ_GFD_SUBSCRIBE_RING, ctx) != TNQ_OK) {
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Process gfd tunnel subs ack msg OK.[Ring ID=%u, Direction=%u, State = %u]", record.RingID,
             record.Direction, record.State);
    TNQ_ProcRingGfdNotify(record, alarm, mismatch, ctx);
    return TNQ_OK;
}

// The acknowledgement carries the direction's last state, which is kept as a notify's.
Result TNQ_ProcGfdRingUnsubsAck(const Tlv& tlv, const GfdiRingRecord& record, const GfdiLinkAlarm& alarm,
                                TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiRingUnSubsAck(tlv, ctx) != TNQ_OK) return TNQ_ERR;
    if (TNQ_VerifyGfdiRingSubsMsg(record.RingID, record.Direction, TNQ_GFD_UNSUBSCRIBE_RING, ctx) != TNQ_OK) {
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Process gfd tunnel subs ack msg OK.[Ring ID=%u, Direction=%u, State = %u]", record.RingID,
             record.Direction, record.State);
    TNQ_ProcRingGfdNotify(record, alarm, mismatch, ctx);
    return TNQ_OK;
}

Result TNQ_ProcRingGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    RingReport report;
    if (Result result = TNQ_DecTlvGfdRingNotify(tlv, report.ring, report.alarm, &report.mismatch.records, ctx);
        result != TNQ_OK) {
        return result;
    }
    TNQ_SLSPM_FinishRingRelease(report.ring.RingID, ctx);
    return TNQ_ProcGFDRingSubsAck(tlv, report.ring, report.alarm, report.mismatch.records, ctx);
}

Result TNQ_ProcRingGfdUnSubsAck(Bytes, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    RingReport report;
    if (Result result = TNQ_DecTlvGfdRingNotify(tlv, report.ring, report.alarm, &report.mismatch.records, ctx);
        result != TNQ_OK) {
        return result;
    }
    TNQ_SLSPM_FinishRingRelease(report.ring.RingID, ctx);
    return TNQ_ProcGfdRingUnsubsAck(tlv, report.ring, report.alarm, report.mismatch.records, ctx);
}

// ---- The standby ----

Result TNQ_SlaveProcRingApsInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    uint32_t apsIndex = 0;
    uint8_t direction = TNQ_RING_DIRECTION_EAST;
    RingApsStatePair state{};
    uint16_t alarmEvent = 0;
    if (TNQ_SlaveDecTlvRingAPSInfo(tlv, apsIndex, direction, state, alarmEvent, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave board: Failed to decode the backup ring APS info msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "Slave board, can not get pstRingAPSInfo from decode!");
        return TNQ_ERR_FAILED;
    }
    if (RecoversRingAps(ctx)) alarmEvent = 0;
    switch (direction) {
        case TNQ_RING_DIRECTION_EAST:
            aps->EastSwitchResult = state.switchResult;
            aps->EastApsState = state.apsState;
            aps->EastAlarmEvent = alarmEvent;
            TNQ_INFO(ctx, "Slave proc ring aps info in east direct, state(%u), switchresult(%u), alarmevent(%u)",
                     state.apsState, state.switchResult, alarmEvent);
            break;
        case TNQ_RING_DIRECTION_WEST:
            aps->WestSwitchResult = state.switchResult;
            aps->WestApsState = state.apsState;
            aps->WestAlarmEvent = alarmEvent;
            TNQ_INFO(ctx, "Slave proc ring aps info in west direct, state(%u), switchresult(%u), alarmevent(%u)",
                     state.apsState, state.switchResult, alarmEvent);
            break;
        default: break;
    }
    return TNQ_OK;
}

// A TLV of a direction that is neither east nor west is refused before anything is stored.
Result TNQ_SlaveProcRingOAMInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    uint32_t ringId = 0;
    uint8_t direction = TNQ_RING_DIRECTION_EAST;
    RingOamImage image{};
    MismatchCopies mismatch;
    const Result decoded = TNQ_SlaveDecTlvRingOAMInfo(tlv, ringId, direction, image, ctx);
    mismatch.records = std::exchange(image.mismatch, {});
    if (decoded != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave board: Failed to decode the backup ring OAM info msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (!IsRingDirection(direction)) {
        TNQ_ERROR(ctx, "Slave board: ring OAM info of no ring direction(%u)", direction);
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Slave board, can not get pstRingInfo from decode!");
        return TNQ_ERR_FAILED;
    }
    RingDirectionInfo& span = ring->Side(RingDirection{direction});
    span.OamState = image.OamState;
    span.OamAlarmType = image.OamAlarmType;
    if (direction == TNQ_RING_DIRECTION_EAST) {
        TNQ_INFO(ctx, "Slave proc ring oam info in east direct, oam state(%u), OamAlarmType(%u)", span.OamState,
                 span.OamAlarmType);
    } else {
        TNQ_INFO(ctx, "Slave proc ring oam info in west direct, oam state(%u), OamAlarmType(%u)", span.OamState,
                 span.OamAlarmType);
    }
    TNQ_ProcRingAlarmMismatch(ring->mismatch, RingDirection{direction}, mismatch.records, ctx);
    return TNQ_OK;
}

// The master's machine runs only while the ring is ready, and leaves it idle once it is not: so a ring that has
// come down to one span, which the standby's own views never found ready, is ready while the master reserves or
// holds it, and one left idle on one span has had its delayed delete. A promoted standby thus keeps the ring,
// and gives it what is left of its 30 seconds.
namespace {
void KeepMastersReadiness(TNQ_SLSPM_RING_ENTRY_S& ring) {
    if (ring.ucBwState == TNQ_RING_BW_STATUS_IDLE || ring.ucBwState == TNQ_RING_BW_STATUS_IDLE_NO_BW) {
        if (!TNQ_SLSPM_IsRingReady(ring)) ring.RConfigState = 0;
    } else if (TNQ_SLSPM_IsRingOneDirectionReady(ring)) {
        ring.RConfigState = 1;
    }
}
}  // namespace

// A state that the bandwidth machine does not have is refused: it would index the machine's table.
Result TNQ_SlaveProcRingBwInfo(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    uint32_t ringId = 0;
    uint8_t bwState = 0;
    uint8_t alarmFlag = 0;
    if (TNQ_SlaveDecTlvRingBwInfo(tlv, ringId, bwState, alarmFlag, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Slave board: Failed to decode the backup ring bandwidth info msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    if (bwState > TNQ_RING_BW_STATUS_UPDATING) {
        TNQ_ERROR(ctx, "Slave board: ring bandwidth state(%u) out of range", bwState);
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Slave board, can not get pstRingInfo from decode!");
        return TNQ_ERR_FAILED;
    }
    ring->ucBwState = bwState;
    KeepMastersReadiness(*ring);
    if (alarmFlag != ring->ucResAlarmFlag) {
        ring->ucResAlarmFlag = alarmFlag;
        TNQ_SlaveProRingResAlarm(*ring, ctx);
        ring = TNQ_SLSPM_FindRing(ringId, ctx);
        if (!ring) return TNQ_OK;
    }
    if (bwState == TNQ_RING_BW_STATUS_RESERVED && ring->RingBandwidth != 0)
        return TNQ_SlaveCreateRingBwNode(*ring, ctx);
    // Spans still being reserved are asked for again in the manager's smoothing once this board is promoted,
    // and their answers need the spans to land in.
    const bool reserving = bwState == TNQ_RING_BW_STATUS_RESERVING || bwState == TNQ_RING_BW_STATUS_UPDATING;
    if (reserving && ring->RingBandwidth != 0) {
        if (const Result result = TNQ_SlaveCreateRingBwNode(*ring, ctx); result != TNQ_OK) return result;
        for (RingDirection direction : kDirections) {
            if (TNQ_SLSPM_RING_BW_S* span = TNQ_SLSPM_FindRingBw({ringId, direction}, ctx)) {
                span->ResvFlag = span->OutIfIndex == TNQ_RING_UNSET ? 1 : 0;
            }
        }
        return TNQ_OK;
    }
    TNQ_DeleteRingBwNode(*ring, ctx);
    return TNQ_OK;
}

Result TNQ_SlaveCreateRingBwNode(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    for (RingDirection direction : kDirections) {
        const RingDirectionKey key{ring.RingId, direction};
        TNQ_SLSPM_RING_BW_S* entry = TNQ_SLSPM_FindRingBw(key, ctx);
        if (!entry && TNQ_SLSPM_CreateRingBwEntry(key, entry, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Creaste ring bw failed.\r\n");
            return TNQ_ERR_FAILED;
        }
        entry->OutIfIndex = ring.Side(direction).OutIfIndex;
        entry->Bandwidth = ring.RingBandwidth;
        entry->ResvFlag = 1;
    }
    return TNQ_OK;
}

void TNQ_DeleteRingBwNode(TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    for (RingDirection direction : kDirections) {
        const RingDirectionKey key{ring.RingId, direction};
        if (TNQ_SLSPM_FindRingBw(key, ctx)) TNQ_SLSPM_DeleteRingBwEntry(key, ctx);
    }
}

Result TNQ_SlaveProcUpdRingProtInfo(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!backup.Has(TNQ_TLV_FLAG_RING_INFO)) return TNQ_OK;
    if (!lsp.RingInfo) {
        lsp.RingInfo = TNQ_New<TNQ_LSP_RING_INFO_S>(MemClass::Ring, ctx);
        if (!lsp.RingInfo) {
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for lsp-ring cb failed");
            return TNQ_OK;
        }
        lsp.RingInfo->BackupLabel = TNQ_INVALID_LABEL;
    }
    *lsp.RingInfo = backup.ring;
    const uint32_t label = lsp.RingInfo->BackupLabel;
    const bool isLabel = label != 0 && label != TNQ_INVALID_LABEL;
    if (!isLabel || backup.BackupLabelLspXcIndex == 0 || lsp.BackupLabelLspXcIndex != 0) return TNQ_OK;
    uint32_t xcIndex = backup.BackupLabelLspXcIndex;
    if (IndexResult result = TNQ_AllocLspXcIndex(xcIndex, IndexMode::Given, ctx); result != TNQ_INDEX_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                       "Fail to allocate ring_backup_label_lspxcindex, [[uiAllocRet = 0x%x]", result);
        TNQ_TAVU_AllocXcindexFail(backup.stLspKey, &backup.stSubLspKey, ctx);
        return TNQ_OK;
    }
    lsp.BackupLabelLspXcIndex = xcIndex;
    TNQ_CreateBackupLabelNodeByLspCb(lsp, ctx);
    return TNQ_OK;
}
