// The records of protection rings, in the standby backup's ring TLVs: one of each ring's bandwidth state
// and resource alarms, one of each APS direction and one of each direction whose OAM is configured. The
// batch backup writes all three from its walk of the rings. Recovery only sets the state of rings that
// the configuration restore has made again; it makes no ring and no APS entry.
//
// An OAM record stores 0 as its alarm type, since fault detection reports the alarms again, so a
// direction with alarms is written again at every smoothing.
#include "kot/ring_records.h"

#include "ha/feature_backup.h"
#include "kot/batch_walk.h"
#include "kot/core_records.h"
#include "kot/kot.h"
#include "kot/record_buffers.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "slspm/static_lsp.h"
#include "tnq/log.h"
#include "tnq/lsp.h"
#include "tnq/ring.h"
#include "tnq/static_ring.h"
#include "tnq/wire/tnqhai.h"

namespace {

// The direction byte of a ring's own record, which has no direction.
constexpr uint8_t kRingRecordNode = 1;
// BackupWholeRing goes through this array twice, once for the APS records and once for the OAM
// records, so east is written before west in both.
constexpr RingDirection kDirections[] = {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST};

// The direction of a stored record arrives as a raw byte. It is tested here before it becomes a
// RingDirection that picks a side of a ring or an APS entry.
bool IsRingDirection(uint8_t direction) {
    return direction == TNQ_RING_DIRECTION_EAST || direction == TNQ_RING_DIRECTION_WEST;
}

// Only the first TLV of the buffer is taken, and anything behind it is not looked at. The result
// is empty when the reader finds none, so callers test it before they use it.
std::optional<Tlv> FirstTlv(const uint8_t* bytes, uint16_t length) { return TlvReader(Bytes(bytes, length)).Next(); }

// Hands the result back unchanged, so that a recover function can count and return in one
// statement. Every return of the three recover functions goes through here, which gives each
// record read exactly one counted result.
Result CountResult(KotTable table, Result result, TNQ_LOCAL_S& ctx) {
    TNQ_KOT_CountRecoverResult(table, result, ctx);
    return result;
}

// A smoothed record whose object has gone is deleted by its own key.
Result AgeRecord(KotTable table, const TNQ_KOT_SELECT_REC_S& record, const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "%s", text);
    // The key bytes are used as they were read, not encoded again, so a record can be deleted even
    // when its object is gone or its value could not be decoded.
    TNQ_BAS_KOT_DeleteRec(table, record.keyLength, record.key, ctx);
    return TNQ_OK;
}

// The text speaks of aging, but each caller follows it with a rewrite from the live object.
// Records are deleted by AgeRecord.
void LogDiffers(TNQ_LOCAL_S& ctx) { TNQ_INFO(ctx, "Kot and local data is not same, aging kot data"); }

}  // namespace

// Encodes key and value from the live ring and writes them as one record. There are three kinds of
// answer: TNQ_OK when written or when no backup is needed, TNQ_KOT_DECLINED when the record does
// not fit, and otherwise the failure. BackupWholeRing relies on the difference, as it passes over
// a declined record and stops at a failure.
Result TNQ_COR_KOT_BackupRingInfo(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t rewrite, TNQ_LOCAL_S& ctx) {
    // This test comes before the one for ctx.kot, so a board that needs no backup answers TNQ_OK
    // even if it has no control block for the database.
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "KOT backup ring info.[uiRingId:%u]", ring.RingId);
    RecordBuffers record(KotTable::TNQ_RING, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    // The ring table and the OAM table share this key encoder. The node byte is fixed here, and
    // TNQ_COR_KOT_DeleteRingInfo has to pass the same one or its key would not match this record.
    TNQ_EncodeRingKey(ring.RingId, kRingRecordNode, record.Key(), ctx);
    TNQ_EncodeHaiUpdRingBwInfo(ring, record.Value(), ctx);
    // The fit is known only once key and value are both encoded, and it must be tested before the
    // write so that a record that is too long never reaches the table.
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: acRingName=%s,uiRingId=%u.", ring.acRingName.data(), ring.RingId);
        return TNQ_KOT_DECLINED;
    }
    // The batch backup passes 1 as rewrite and smoothing passes 0.
    const Result result = record.Write(rewrite != 0);
    TNQ_INFO(ctx, "Backup ring kot result(ret:0x%x).", result);
    return result;
}

// Writes one direction of an APS entry, so an entry needs two calls for its two records. The steps
// and answers are those of the ring record, but the key is made from the APS entry and the
// direction.
Result TNQ_COR_KOT_BackupRingAps(const TNQ_SLSPM_RING_APS_S& aps, RingDirection direction, bool rewrite,
                                 TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "TNQ_COR_KOT_BackupRingAps.[uiApsIndex:%u]", aps.ApsIndex);
    RecordBuffers record(KotTable::TNQ_RINGAPS, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeRingAPSKey(aps, direction, record.Key(), ctx);
    TNQ_EncodeHaiUpdRingApsInfo(aps, direction, record.Value(), ctx);
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: uiRingId=%u,uiApsIndex=%u.", aps.RingId, aps.ApsIndex);
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(rewrite);
    TNQ_INFO(ctx, "Backup ring aps kot result(ret:0x%x).", result);
    return result;
}

// Writes the OAM state of one side of the ring. It does not test whether that direction has OAM
// configured, so a caller has to look the direction up in the OAM tree first, as BackupWholeRing
// and TNQ_COR_KOT_SmoothRingOam do.
Result TNQ_COR_KOT_BackupRingOam(const TNQ_SLSPM_RING_ENTRY_S& ring, RingDirection direction, uint8_t rewrite,
                                 TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "TNQ_COR_KOT_BackupRingOam.[uiApsIndex:%u, ucRingDirect:%u]", ring.RingId, Raw(direction));
    RecordBuffers record(KotTable::TNQ_RINGOAM, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeRingKey(ring.RingId, direction, record.Key(), ctx);
    TNQ_EncodeRingOAMState(ring, direction, record.Value(), ctx);
    if (!record.Fits()) {
        TNQ_REPORT_FAULT("Info: acRingName=%s,uiRingId=%u,uiApsIndex=%u.", ring.acRingName.data(), ring.RingId,
                         ring.ApsIndex);
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(rewrite != 0);
    TNQ_INFO(ctx, "Backup ring oam kot result(ret:0x%x).", result);
    return result;
}

// Must be called while the ring is still in ctx.tunnels.rings. Once the ring has left it, the call
// answers TNQ_ERR_FAILED and the record stays until smoothing finds it.
Result TNQ_COR_KOT_DeleteRingInfo(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    // Smoothing removes the record of a ring that went without its control block.
    if (!ctx.tunnels.rings.Find(ringId)) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "TNQ_COR_KOT_DeleteRingInfo.[uiRingId:%u]", ringId);
    // A delete needs the key alone, so no value is encoded and there is no fit to test.
    RecordBuffers record(KotTable::TNQ_RING, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeRingKey(ringId, kRingRecordNode, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete ring info from kot fail.");
    return result;
}

// The key is encoded from the APS entry and not from the index, so this has to run before the
// entry is removed. Each direction is a record of its own and takes its own call.
Result TNQ_COR_KOT_DeleteRingAps(uint32_t apsIndex, uint8_t direction, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    // Without the entry no key can be built. That is no failure for the caller: the record is left
    // to TNQ_COR_KOT_SmoothRingAps, which deletes it by its stored key.
    if (!aps) return TNQ_OK;
    TNQ_INFO(ctx, "TNQ_COR_KOT_DeleteRingAps.[uiApsIndex:%u]", apsIndex);
    RecordBuffers record(KotTable::TNQ_RINGAPS, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeRingAPSKey(*aps, direction, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete ring aps info from kot fail.");
    return result;
}

// Ring id and direction are the whole key, so nothing is looked up and the call works even after
// the ring or its OAM node has gone.
Result TNQ_COR_KOT_DeleteRingOam(const RingDirectionKey& key, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "TNQ_COR_KOT_BackupRingOam.[uiApsIndex:%u, ucRingDirect:%u]", key.RingId, Raw(key.ucRingDirect));
    RecordBuffers record(KotTable::TNQ_RINGOAM, false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeRingKey(key.RingId, key.ucRingDirect, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "delete ring oam info from kot fail.");
    return result;
}

namespace {

// Every record of one ring; the first refusal ends it, and the ring is written again from its start.
Result BackupWholeRing(const TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    // A ring with an APS entry and OAM in both directions makes 1 + 2 + 2 = 5 records. If the
    // third is refused, the first two are written again on the next try, which does no harm
    // because the same keys get the current state. A declined record is passed over, since
    // stopping for it would hold up the rest of the ring.
    if (Result result = TNQ_COR_KOT_BackupRingInfo(ring, 1, ctx); result != TNQ_OK && result != TNQ_KOT_DECLINED) {
        return result;
    }
    // A ring whose APS index finds no entry gets no APS records, and its OAM records are still
    // written.
    if (const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(ring.ApsIndex, ctx)) {
        for (RingDirection direction : kDirections) {
            const Result result = TNQ_COR_KOT_BackupRingAps(*aps, direction, true, ctx);
            if (result != TNQ_OK && result != TNQ_KOT_DECLINED) return result;
        }
    }
    for (RingDirection direction : kDirections) {
        // With OAM configured in the east only, one OAM record is written. Writing the other side
        // too would store a state for a span that has none, which smoothing would then delete.
        if (!ctx.slspm.ring.oam.Find(RingDirectionKey{ring.RingId, direction})) continue;
        const Result result = TNQ_COR_KOT_BackupRingOam(ring, direction, 1, ctx);
        if (result != TNQ_OK && result != TNQ_KOT_DECLINED) return result;
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_COR_KOT_ProcBatchBackupRingCb(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, const ZOK_JOB_SLICE_S&,
                                         TNQ_LOCAL_S& ctx) {
    // The walk is given three functions: one that returns the ring id as the key of a ring, one
    // that answers true for every ring, and one that writes the records of a ring. The result of
    // BackupWholeRing goes back to the walk as it is.
    return TNQ_COR_KOT_WalkTree(
        ctx.slspm.ring.rings, node, count, [](const TNQ_SLSPM_RING_ENTRY_S& ring) { return ring.RingId; },
        [](const TNQ_SLSPM_RING_ENTRY_S&) { return true; },
        [&](const TNQ_SLSPM_RING_ENTRY_S& ring) { return BackupWholeRing(ring, ctx); });
}

namespace {

// The record of a ring deleted while the database refused writes outlives it, and is read back into the ring
// configured again in its place. A bandwidth that neither direction of that ring is ready to hold is not taken:
// the ring would hold both spans at the resource manager, and never reach the engines. The smoothing then
// rewrites the record.
bool HoldsForAnUnreadyRing(const Tlv& value, TNQ_LOCAL_S& ctx) {
    uint32_t ringId = 0;
    uint8_t state = 0;
    uint8_t alarm = 0;
    // A value that does not decode is not judged here. The answer false lets the caller go on to
    // TNQ_SlaveProcRingBwInfo, whose result is then counted.
    if (TNQ_SlaveDecTlvRingBwInfo(value, ringId, state, alarm, ctx) != TNQ_OK) return false;
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    // Both idle states mean that no bandwidth is held, so a record with either of them is taken
    // even for a ring that is not ready.
    const bool holds = state != TNQ_RING_BW_STATUS_IDLE && state != TNQ_RING_BW_STATUS_IDLE_NO_BW;
    // One ready direction is enough for the bandwidth to be taken. A ring that is not found also
    // gives false and is left to the normal path.
    return ring && holds && !TNQ_SLSPM_IsRingOneDirectionReady(*ring);
}

}  // namespace

Result TNQ_COR_KOT_RecoverRingInfo(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recovery kot ring bandwidth info!");
    // The read is counted before anything is decoded, so a record that turns out to be unusable is
    // still in the number of records read.
    TNQ_KOT_CountRecoverRead(KotTable::TNQ_RING, ctx);
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    // This has to come before the TLV is handed to TNQ_SlaveProcRingBwInfo, since a refused record
    // must leave the ring as the configuration made it.
    if (value && HoldsForAnUnreadyRing(*value, ctx)) {
        TNQ_ERROR(ctx, "The stored ring bandwidth is held for a ring that is not ready, not taken.");
        return CountResult(KotTable::TNQ_RING, TNQ_ERR_FAILED, ctx);
    }
    return CountResult(KotTable::TNQ_RING, value ? TNQ_SlaveProcRingBwInfo(*value, ctx) : TNQ_ERR_FAILED, ctx);
}

// Only the value is read, because it names the APS index and the direction itself. A record
// without a value TLV is counted as failed.
Result TNQ_COR_KOT_RecoverRingAps(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recovery kot ring aps info!");
    TNQ_KOT_CountRecoverRead(KotTable::TNQ_RINGAPS, ctx);
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    return CountResult(KotTable::TNQ_RINGAPS, value ? TNQ_SlaveProcRingApsInfo(*value, ctx) : TNQ_ERR_FAILED, ctx);
}

Result TNQ_COR_KOT_RecoverRingOam(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Recovery kot ring oam info!");
    TNQ_KOT_CountRecoverRead(KotTable::TNQ_RINGOAM, ctx);
    // The OAM value holds only the state, so ring and direction have to come from the key. That is
    // why this table needs both TLVs, while the other two need the value alone.
    const std::optional<Tlv> key = FirstTlv(record.key, record.keyLength);
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    uint32_t ringId = 0;
    uint8_t direction = 0;
    RingOamImage image{};
    // The two tests for an empty TLV stand first, because the decoders dereference key and value.
    // The ring is touched only after both have decoded.
    if (!key || !value || TNQ_SlaveDecTlvRingKey(*key, ringId, direction, ctx) != TNQ_OK ||
        TNQ_SlaveDecTlvRingOAMState(*value, image, ctx) != TNQ_OK) {
        return CountResult(KotTable::TNQ_RINGOAM, TNQ_ERR_FAILED, ctx);
    }
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Slave board, can not get pstRingInfo from decode!");
        return CountResult(KotTable::TNQ_RINGOAM, TNQ_ERR_FAILED, ctx);
    }
    // With a direction byte that is neither east nor west there is no side to set, so the ring
    // stays unchanged and the record counts as TNQ_OK.
    if (IsRingDirection(direction)) {
        RingDirectionInfo& side = ring->Side(RingDirection{direction});
        side.OamState = image.OamState;
        // Set to 0 outright and not taken from the image, so that no stored record can bring an
        // old alarm back.
        side.OamAlarmType = 0;
        // The two branches differ only in their log text, as the state has already been set
        // through the reference to the side.
        if (direction == TNQ_RING_DIRECTION_EAST) {
            TNQ_INFO(ctx, "Slave proc ring oam info in east direct, oam state(%u), OamAlarmType(%u)", side.OamState,
                     side.OamAlarmType);
        } else {
            TNQ_INFO(ctx, "Slave proc ring oam info in west direct, oam state(%u), OamAlarmType(%u)", side.OamState,
                     side.OamAlarmType);
        }
    }
    return CountResult(KotTable::TNQ_RINGOAM, TNQ_OK, ctx);
}

namespace {

// The static LSP manager's smoothing of the rings waits for their three tables.
Result EndRingTableRecovery(KotTable type, const char* format, TNQ_LOCAL_S& ctx) {
    // The table has to be ended before the rings' smoothing is resumed, so that the table is no
    // longer among those waited for. All three ring tables come through here, so it does not
    // matter which of them ends last.
    const Result result = TNQ_KOT_EndTableRecovery(type, format, ctx);
    TNQ_SLSPM_HA_ResumeRingSmoothWithTnq(ctx);
    return result;
}

}  // namespace

Result TNQ_KOT_ProcRingRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return EndRingTableRecovery(KotTable::TNQ_RING, "Recover ring finished[recordNum %u, RecoverNum %u]", ctx);
}

Result TNQ_KOT_ProcRingApsRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return EndRingTableRecovery(KotTable::TNQ_RINGAPS, "Recover ring aps finished[recordNum %u, RecoverNum %u]", ctx);
}

Result TNQ_KOT_ProcRingOamRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return EndRingTableRecovery(KotTable::TNQ_RINGOAM, "Recover ring oam finished[recordNum %u, RecoverNum %u]", ctx);
}

Result TNQ_COR_KOT_SmoothRingInfo(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    uint32_t ringId = 0;
    uint8_t bwState = 0;
    uint8_t alarmFlag = 0;
    // The value carries the ring id, so the key is not decoded. Without a value the id stays 0,
    // and the lookup below is made for ring 0.
    if (value) TNQ_SlaveDecTlvRingBwInfo(*value, ringId, bwState, alarmFlag, ctx);
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) return AgeRecord(KotTable::TNQ_RING, record, "Can not find ring, aging kot data", ctx);
    // Both fields have to match. A stored state of 1 with alarm flag 0, against a live state of 1
    // with flag 1, differs in the flag alone and is written again.
    if (ring->ucBwState == bwState && ring->ucResAlarmFlag == alarmFlag) return TNQ_OK;
    LogDiffers(ctx);
    // The result of the write is not passed on, so a refused rewrite does not make this record
    // count as failed.
    TNQ_COR_KOT_BackupRingInfo(*ring, 0, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_SmoothRingAps(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    uint32_t apsIndex = 0;
    uint8_t direction = 0;
    RingApsStatePair state{};
    uint16_t alarmEvent = 0;
    if (value) TNQ_SlaveDecTlvRingAPSInfo(*value, apsIndex, direction, state, alarmEvent, ctx);
    TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    // Tested before the direction, so a record whose APS entry has gone is deleted whatever its
    // direction byte holds.
    if (!aps) return AgeRecord(KotTable::TNQ_RINGAPS, record, "Can not find ringaps, aging kot data", ctx);
    if (!IsRingDirection(direction)) return TNQ_OK;
    const RingDirection side{direction};
    // State, switch result and alarm event are compared for this side only. A difference rewrites
    // the record of this direction and leaves the other one alone.
    if (aps->ApsState(side) == state.apsState && aps->SwitchResult(side) == state.switchResult &&
        aps->AlarmEvent(side) == alarmEvent) {
        return TNQ_OK;
    }
    LogDiffers(ctx);
    TNQ_COR_KOT_BackupRingAps(*aps, side, false, ctx);
    return TNQ_OK;
}

Result TNQ_COR_KOT_SmoothRingOam(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> key = FirstTlv(record.key, record.keyLength);
    const std::optional<Tlv> value = FirstTlv(record.value, record.valueLength);
    uint32_t ringId = 0;
    uint8_t direction = 0;
    RingOamImage image{};
    if (key) TNQ_SlaveDecTlvRingKey(*key, ringId, direction, ctx);
    if (value) TNQ_SlaveDecTlvRingOAMState(*value, image, ctx);
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    // A missing ring is enough to delete the record. The OAM tree is asked further down, once the
    // direction is known to be valid and can be part of its key.
    if (!ring) return AgeRecord(KotTable::TNQ_RINGOAM, record, "Can not find ringoam, aging kot data", ctx);
    if (!IsRingDirection(direction)) return TNQ_OK;
    const RingDirection side{direction};
    // A span whose OAM went while the deletes could not reach the table has its ring still: its record would
    // give a soft reset an OAM state of a span that has none.
    if (!ctx.slspm.ring.oam.Find(RingDirectionKey{ringId, side})) {
        return AgeRecord(KotTable::TNQ_RINGOAM, record, "Can not find ringoam, aging kot data", ctx);
    }
    const RingDirectionInfo& live = ring->Side(side);
    // Without a value the image stays zeroed, so it matches only a side whose OAM state and alarm
    // type are both 0, and any other side is written again.
    if (live.OamState == image.OamState && live.OamAlarmType == image.OamAlarmType) return TNQ_OK;
    LogDiffers(ctx);
    TNQ_COR_KOT_BackupRingOam(*ring, side, 0, ctx);
    return TNQ_OK;
}

void TNQ_COR_KOT_EncodeRingProtectionInfo(const TNQ_LSP_RING_INFO_S& ringInfo, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The field is set straight in the TLV that the writer has just added, so nothing has to be
    // copied in afterwards.
    out.AddTlv<KotRingProtectInfo>(TLV_TNQ_KOT_RING_PROTECT_INFO).ucBkpLabelState = Raw(ringInfo.BackupLabelState);
    TNQ_INFO(ctx, "TNQ_COR_KOT_EncodeRingProtectionInfo.[ucBkpLabelState:%u]", Raw(ringInfo.BackupLabelState));
}

Result TNQ_COR_KOT_DecodeRingProtectionInfo(const Tlv& tlv, uint8_t& bkpLabelState, TNQ_LOCAL_S& ctx) {
    // The type of the TLV is not tested, so the caller must have picked a ring-protection TLV
    // already. The answer is TNQ_OK in every case.
    bkpLabelState = tlv.As<KotRingProtectInfo>().ucBkpLabelState;
    TNQ_INFO(ctx, "TNQ_COR_KOT_DecodeRingProtectionInfo.[uiLspXcIndex:%u]", bkpLabelState);
    return TNQ_OK;
}

Result TNQ_COR_KotSmoothRingAndExtendInfo(const TNQ_KOT_LSPXC_NODE_S& node, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) {
    // The label state is compared only when the LSP has ring information. For an LSP without it,
    // the byte in the node is ignored and the fields below decide alone.
    if (lsp.RingInfo && Raw(lsp.RingInfo->BackupLabelState) != node.ucBkpLabelState) return TNQ_ERR_FAILED;
    // The entropy capability of the LSP is cut to one byte before it is compared, so a live value
    // of 0x101 would compare as 0x01.
    const bool same = node.BackupLabelLspXcIndex == lsp.BackupLabelLspXcIndex &&
                      node.AttributeFlag == lsp.AtrributeFlags &&
                      node.FinalEntropyLabelCap == static_cast<uint8_t>(lsp.FinalEntropyLabelCap) &&
                      node.bypassFlag == lsp.StaticBypassFlag && node.TnlBwCt0 == lsp.TnlBwCt0;
    return same ? TNQ_OK : TNQ_ERR_FAILED;
}
