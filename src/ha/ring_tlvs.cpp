// The backup of protection rings: a direction's APS state (TLV 45), a direction's OAM state with its
// mismatch alarms (TLV 49), a ring's bandwidth state (TLV 52), the ring protection of an LSP (TLV 53) and
// the key of a ring LSP (TLV 54). The backup database keeps its ring records in the same forms.
//
// Unlike the other composite TLVs, TLVs 45 and 49 are read leniently: a sub-TLV that fails does not stop
// the walk, and one that would run past the TLV ends it with what was read so far.
#include "frame/debug.h"
#include "ha/backup_pack.h"
#include "ha/feature_backup.h"
#include "slspm/ring_data.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

using Pack = TNQHAI_PACK_PARA_S;

// Four headers: one for the composite itself and one for each of its key, state and alarm
// sub-TLVs. The size is fixed because the encoders add all three sub-TLVs even when the direction
// is neither east nor west.
constexpr size_t kApsInfoTlvSize =
    sizeof(TlvHeader) * 4 + sizeof(tnqhai::RingApsKey) + sizeof(tnqhai::RingApsState) + sizeof(tnqhai::RingApsAlarm);
// Covers the composite header, the key and the state. Mismatch records come on top of it, one TLV
// for each record that is present.
constexpr size_t kOamInfoBaseSize = sizeof(TlvHeader) * 3 + sizeof(tnqhai::RingKey) + sizeof(tnqhai::RingOamState);
constexpr size_t kY1711TlvSize = sizeof(TlvHeader) + sizeof(tnqhai::Y1711Mismatch);
constexpr size_t kY1731TlvSize = sizeof(TlvHeader) + sizeof(tnqhai::Y1731Mismatch);
constexpr size_t kBwTlvSize = sizeof(TlvHeader) + sizeof(tnqhai::RingBw);
constexpr size_t kApsMsgSize = sizeof(TNQHAI_MSG_HEADER_S) + kApsInfoTlvSize;
constexpr size_t kBwMsgSize = sizeof(TNQHAI_MSG_HEADER_S) + kBwTlvSize;
// The most that one ring takes in a batch message: both APS directions, both OAM directions with every
// mismatch record, and the bandwidth.
constexpr size_t kRingBatchReserve =
    2 * kApsInfoTlvSize + 2 * (kOamInfoBaseSize + 3 * kY1711TlvSize + kY1731TlvSize) + kBwTlvSize;
// Pins the wire sizes, so a changed field or padding in a tnqhai struct stops the build instead of
// shifting what the peer reads. The message header is 44 - 32 = 12 bytes. The batch figure is 2 *
// 32 + 2 * 148 + 12 = 372, where 148 is the 28-byte OAM base plus 120 bytes for a full set of
// mismatch records.
static_assert(kApsInfoTlvSize == 32 && kOamInfoBaseSize == 28 && kBwTlvSize == 12 && kApsMsgSize == 44 &&
              kBwMsgSize == 24 && kRingBatchReserve == 372);

// The walk is not told which message carried the TLV, so its decode errors are reported to the
// peer under this one message type.
constexpr uint16_t kRealUpdateMsgType = 1;

// Directions travel as plain bytes, so a value has to pass this test before it is turned into a
// RingDirection and used to pick a side.
bool IsRingDirection(uint8_t direction) {
    return direction == TNQ_RING_DIRECTION_EAST || direction == TNQ_RING_DIRECTION_WEST;
}

// Null means that the direction is neither east nor west. The size calculations then add nothing
// for mismatches and the encoder writes none, which keeps the two in step.
const TNQ_ALARM_MISMATCH_S* MismatchOf(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction) {
    switch (direction) {
        case TNQ_RING_DIRECTION_EAST: return &ring.mismatch.east;
        case TNQ_RING_DIRECTION_WEST: return &ring.mismatch.west;
        default: return nullptr;
    }
}

// Has to count exactly the records that TNQ_EncodeHaiUpdRingOAMInfo writes, since the packers
// check the room with this sum and then encode without a further check. Null slots take no space.
size_t MismatchSize(const TNQ_ALARM_MISMATCH_S& mismatch) {
    size_t size = 0;
    for (const Y1711Mismatch* record : mismatch.y1711) {
        if (record) size += kY1711TlvSize;
    }
    return size + (mismatch.y1731 ? kY1731TlvSize : 0);
}

// Selects how the shared walk reports a failure: for Aps in the local log, for Oam as an error
// against the peer.
enum class Composite : uint8_t { Aps, Oam };

// The walk of TLVs 45 and 49. It gives the result of the last sub-TLV read, 0 when none was, and -1 for a
// sub-TLV of no type or no length.
template <class Read>
Result WalkLeniently(const Tlv& tlv, Composite which, TNQ_LOCAL_S& ctx, Read read) {
    // Starting from TNQ_OK makes a composite with no sub-TLVs count as read.
    Result last = TNQ_OK;
    TlvReader subTlvs = tlv.SubTlvs();
    while (auto sub = subTlvs.Next()) {
        // This is the one case that stops the walk with an error. Values from the sub-TLVs before
        // it have already been stored in the caller's variables.
        if (sub->type == 0 || sub->value.empty()) {
            if (which == Composite::Aps) {
                TNQ_ERROR(ctx, "get wrong TLV type or length when decode ENUM_TLV_T_TNQ_HAI_RING_APS_INFO");
            } else {
                TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, kRealUpdateMsgType,
                               "get wrong TLV type or length when decode ENUM_TLV_T_TNQ_HAI_RING_OAM_INFO");
            }
            return TNQ_ERR;
        }
        // Each result replaces the one before. If the state fails and the alarm after it is read,
        // the walk returns TNQ_OK, and the failure shows up just in the log or error report below.
        last = read(*sub);
        if (last == TNQ_OK) continue;
        if (which == Composite::Aps) {
            TNQ_ERROR(ctx, "Slave board: decode ring info failed, type is %u", sub->type);
        } else {
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, kRealUpdateMsgType,
                           "Decode ring oam subtlv failed.");
        }
    }
    return last;
}

}  // namespace

// ---- APS information ----

void TNQ_EncodeRingAPSKey(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S&) {
    // The APS index is the same for both directions of a ring, so the direction byte is what tells
    // the two composites apart on the standby. The empty braces zero the remaining bytes of the
    // struct.
    out.AddTlv(TLV_TNQHAI_RING_APS_KEY, tnqhai::RingApsKey{aps.ApsIndex, direction, {}});
}

// A direction that is neither east nor west has no values: the sub-TLV is written empty of them.
void TNQ_EncodeRingAPSState(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S&) {
    // The sub-TLV is added before the direction is looked at, so its size is the same on every
    // path and kApsInfoTlvSize stays true. The reference points at the value in place, to be
    // filled in afterwards.
    auto& value = out.AddTlv<tnqhai::RingApsState>(TLV_TNQHAI_RING_APS_STATE);
    switch (direction) {
        case TNQ_RING_DIRECTION_EAST: value = {aps.EastSwitchResult, aps.EastApsState, {}}; return;
        case TNQ_RING_DIRECTION_WEST: value = {aps.WestSwitchResult, aps.WestApsState, {}}; return;
        default: TNQ_REPORT_FAULT("ring direction %u", direction); return;
    }
}

// Follows the same pattern as the state: the sub-TLV is in the message first, then the alarm event
// of the chosen side is filled in.
void TNQ_EncodeRingAPSAlarm(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S&) {
    auto& value = out.AddTlv<tnqhai::RingApsAlarm>(TLV_TNQHAI_RING_APS_ALARM);
    switch (direction) {
        case TNQ_RING_DIRECTION_EAST: value.AlarmEvent = aps.EastAlarmEvent; return;
        case TNQ_RING_DIRECTION_WEST: value.AlarmEvent = aps.WestAlarmEvent; return;
        default: TNQ_REPORT_FAULT("ring direction %u", direction); return;
    }
}

void TNQ_EncodeHaiUpdRingApsInfo(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The composite is held in a named variable until the function returns, so that the three
    // sub-TLVs below are added while it is open. A temporary would be gone before the first of
    // them.
    const auto tlv = out.Open(ENUM_TLV_T_TNQ_HAI_RING_APS_INFO);
    TNQ_EncodeRingAPSKey(aps, direction, out, ctx);
    TNQ_EncodeRingAPSState(aps, direction, out, ctx);
    TNQ_EncodeRingAPSAlarm(aps, direction, out, ctx);
}

size_t TNQ_EncodeHaiUpdRingApsInfoForBB(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx) {
    TNQ_EncodeHaiUpdRingApsInfo(aps, direction, out, ctx);
    // The constant can stand for the bytes written because the APS composite has no optional
    // parts. The OAM counterpart has to measure instead.
    return kApsInfoTlvSize;
}

size_t TNQ_CalcHaiRingApsInfoTlvSize(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Calc Hai ring APS info Tlv Size:uiMsgLen=%zu", kApsInfoTlvSize);
    return kApsInfoTlvSize;
}

// The direction is handed on as received, without a check for east or west. Whoever applies the
// result has to choose the side from it.
Result TNQ_SlaveDecTlvRingAPSKey(const Tlv& tlv, uint32_t& apsIndex, uint8_t& direction, TNQ_LOCAL_S&) {
    const auto value = tlv.As<tnqhai::RingApsKey>();
    apsIndex = value.ApsIndex;
    direction = value.Direction;
    return TNQ_OK;
}

// The pair holds the values of one direction and does not say which. That comes from the key
// sub-TLV of the same composite.
Result TNQ_SlaveDecTlvRingAPSState(const Tlv& tlv, RingApsStatePair& state, TNQ_LOCAL_S&) {
    const auto value = tlv.As<tnqhai::RingApsState>();
    state = {value.SwitchResult, value.ApsState};
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvRingAPSAlarm(const Tlv& tlv, uint16_t& alarmEvent, TNQ_LOCAL_S&) {
    alarmEvent = tlv.As<tnqhai::RingApsAlarm>().AlarmEvent;
    return TNQ_OK;
}

Result TNQ_SlaveDecSubTlvRingAPSInfo(const Tlv& tlv, uint32_t& apsIndex, uint8_t& direction, RingApsStatePair& state,
                                     uint16_t& alarmEvent, uint16_t subTlvType, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slave tnq Decode Sub-TLV for Ring APS info,[usSubTlvType = 0x%x].", subTlvType);
    // Every known type writes its own output variables, so the sub-TLVs may come in a different
    // order than the encoder's.
    switch (subTlvType) {
        case TLV_TNQHAI_RING_APS_KEY: return TNQ_SlaveDecTlvRingAPSKey(tlv, apsIndex, direction, ctx);
        case TLV_TNQHAI_RING_APS_STATE: return TNQ_SlaveDecTlvRingAPSState(tlv, state, ctx);
        case TLV_TNQHAI_RING_APS_ALARM: return TNQ_SlaveDecTlvRingAPSAlarm(tlv, alarmEvent, ctx);
        // An unknown type is reported but returns TNQ_OK, so the walk goes on and the known
        // sub-TLVs around it still take effect.
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, kRealUpdateMsgType,
                           "TNQ receive unknown,[usSubTlvType = 0x%x]", subTlvType);
            TNQ_INFO(ctx, "TNQ receive unknown,[usSubTlvType = 0x%x]", subTlvType);
            return TNQ_OK;
    }
}

// An output is written only if its sub-TLV is present, and a missing one does not cause an error.
// Callers should therefore give the variables starting values that they can recognise or accept.
Result TNQ_SlaveDecTlvRingAPSInfo(const Tlv& tlv, uint32_t& apsIndex, uint8_t& direction, RingApsStatePair& state,
                                  uint16_t& alarmEvent, TNQ_LOCAL_S& ctx) {
    return WalkLeniently(tlv, Composite::Aps, ctx, [&](const Tlv& sub) {
        return TNQ_SlaveDecSubTlvRingAPSInfo(sub, apsIndex, direction, state, alarmEvent, sub.type, ctx);
    });
}

// ---- OAM information ----

void TNQ_EncodeRingKey(uint32_t ringId, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S&) {
    // OAM data is keyed by the ring ID, whereas the APS composite of the same ring is keyed by its
    // APS index.
    out.AddTlv(TLV_TNQHAI_RING_KEY, tnqhai::RingKey{ringId, direction, {}});
}

// The alarm type is not sent: the standby's alarms come back with the next notify after a switchover.
void TNQ_EncodeRingOAMState(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S&) {
    auto& value = out.AddTlv<tnqhai::RingOamState>(TLV_TNQHAI_RING_OAM_STATE);
    // The check must come before the conversion to RingDirection that Side needs. The sub-TLV has
    // already been added, so the 28-byte base size holds for a bad direction too.
    if (!IsRingDirection(direction)) return TNQ_REPORT_FAULT("ring direction %u", direction);
    value.OamState = ring.Side(RingDirection{direction}).OamState;
}

void TNQ_EncodeHaiUpdRingOAMInfo(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(ENUM_TLV_T_TNQ_HAI_RING_OAM_INFO);
    TNQ_EncodeRingKey(ring.RingId, direction, out, ctx);
    TNQ_EncodeRingOAMState(ring, direction, out, ctx);
    const TNQ_ALARM_MISMATCH_S* mismatch = MismatchOf(ring, direction);
    // Returning here leaves a complete composite that holds the key and the state and no mismatch
    // records.
    if (!mismatch) return;
    // The type is derived from the slot position: the first slot is BDI, the next FDI, the third
    // 1711CV. This relies on the three type values being consecutive and in the same order as the
    // y1711 array.
    uint16_t type = TLV_TNQHAI_BDI_MISMATCH;
    for (const Y1711Mismatch* record : mismatch->y1711) {
        if (record) TNQ_Encode1711MismatchTlv(*record, type, out, ctx);
        // Empty slots must advance the type as well. With slot 0 empty and slot 1 set, the record
        // goes out as BDI + 1; stepping just for records present would label it BDI.
        ++type;
    }
    if (mismatch->y1731) TNQ_Encode1731MismatchTlv(*mismatch->y1731, out, ctx);
}

// Gives the size of the composite without a message header, by the same rules as the encoder: 28
// bytes with no mismatch, more for each record that is set.
size_t TNQ_CalcHaiRingOAMInfoTlvSize(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, TNQ_LOCAL_S& ctx) {
    const TNQ_ALARM_MISMATCH_S* mismatch = MismatchOf(ring, direction);
    const size_t size = kOamInfoBaseSize + (mismatch ? MismatchSize(*mismatch) : 0);
    TNQ_INFO(ctx, "Calc Hai ring OAM info Tlv Size:uiMsgLen=%zu", size);
    return size;
}

size_t TNQ_EncodeHaiUpdRingOAMInfoForBB(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx) {
    // The length depends on which mismatch records exist, so it is taken as the difference in the
    // writer's length rather than computed a second time.
    const size_t before = out.Length();
    TNQ_EncodeHaiUpdRingOAMInfo(ring, direction, out, ctx);
    return out.Length() - before;
}

Result TNQ_SlaveDecTlvRingKey(const Tlv& tlv, uint32_t& ringId, uint8_t& direction, TNQ_LOCAL_S&) {
    const auto value = tlv.As<tnqhai::RingKey>();
    ringId = value.RingId;
    direction = value.Direction;
    return TNQ_OK;
}

Result TNQ_SlaveDecTlvRingOAMState(const Tlv& tlv, RingOamImage& image, TNQ_LOCAL_S&) {
    const auto value = tlv.As<tnqhai::RingOamState>();
    image.OamState = value.OamState;
    // The alarm type is copied as it arrives, but TNQ_EncodeRingOAMState does not set it. It
    // should not be read as the master's current alarm.
    image.OamAlarmType = value.AlarmType;
    return TNQ_OK;
}

Result TNQ_SlaveDecSubTlvRingOAMInfo(const Tlv& tlv, uint32_t& ringId, uint8_t& direction, RingOamImage& image,
                                     uint16_t subTlvType, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slave tnq Decode Sub-TLV for Ring OAM info,[usSubTlvType = 0x%x].", subTlvType);
    switch (subTlvType) {
        case TLV_TNQHAI_RING_KEY: return TNQ_SlaveDecTlvRingKey(tlv, ringId, direction, ctx);
        case TLV_TNQHAI_RING_OAM_STATE: return TNQ_SlaveDecTlvRingOAMState(tlv, image, ctx);
        // The three Y.1711 kinds share one decoder, which receives the whole TLV and with it the
        // type that tells them apart.
        case TLV_TNQHAI_BDI_MISMATCH:
        case TLV_TNQHAI_FDI_MISMATCH:
        case TLV_TNQHAI_1711CV_MISMATCH: return TNQ_SlaveDec1711MismatchInfo(tlv, image.mismatch, ctx);
        case TLV_TNQHAI_1731CC_MISMATCH: return TNQ_SlaveDec1731MismatchInfo(tlv, image.mismatch, ctx);
        // Unlike its APS counterpart, this branch only logs an unknown type and sends no error
        // report. It still counts as read.
        default: TNQ_INFO(ctx, "TNQ receive unknown,[usSubTlvType = 0x%x]", subTlvType); return TNQ_OK;
    }
}

Result TNQ_SlaveDecTlvRingOAMInfo(const Tlv& tlv, uint32_t& ringId, uint8_t& direction, RingOamImage& image,
                                  TNQ_LOCAL_S& ctx) {
    return WalkLeniently(tlv, Composite::Oam, ctx, [&](const Tlv& sub) {
        return TNQ_SlaveDecSubTlvRingOAMInfo(sub, ringId, direction, image, sub.type, ctx);
    });
}

// ---- Bandwidth ----

void TNQ_EncodeHaiUpdRingBwInfo(const TNQ_SLSPM_RING_ENTRY_S& ring, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // Bandwidth belongs to the ring as a whole, so the TLV has no direction and a ring needs just
    // one. It stands alone, without a composite around it.
    out.AddTlv(TLV_TNQHAI_RING_BW_INFO, tnqhai::RingBw{ring.RingId, ring.ucBwState, ring.ucResAlarmFlag, {}});
    TNQ_INFO(ctx, "[Encode RING BW] Ringid=%u, BwState=%u, AlarmFlag=%u.", ring.RingId, ring.ucBwState,
             ring.ucResAlarmFlag);
}

Result TNQ_SlaveDecTlvRingBwInfo(const Tlv& tlv, uint32_t& ringId, uint8_t& bwState, uint8_t& alarmFlag,
                                 TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::RingBw>();
    ringId = value.RingId;
    bwState = value.BwState;
    alarmFlag = value.ResAlarmFlag;
    TNQ_INFO(ctx, "Slave Dec Tlv update Ring bw :uiRingId: %u,ucBwState: %u,ucResAlarmFlag: %u", ringId, bwState,
             alarmFlag);
    return TNQ_OK;
}

// ---- Ring LSPs ----

void TNQ_EncodeTnqHaiRingProtectionInfoTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // An LSP without ring data adds no TLV at all, so the message stays well formed and the fault
    // report is the one trace of the call.
    if (!lsp.RingInfo) return TNQ_REPORT_FAULT();
    const TNQ_LSP_RING_INFO_S& info = *lsp.RingInfo;
    // The initialisers go by position and must follow the wire struct. The literal 0 fills a wire
    // field that the decoder does not read back.
    out.AddTlv(TLV_TNQHAI_RING_PROTECTION_INFO,
               tnqhai::RingProtection{info.EnterRingId, info.EnterSinkNodeId, Raw(info.BackupLabelState),
                                      info.QuitSrcNodeId, 0, info.EnterRingDirect, info.BackupLabel, info.RingBwCt0,
                                      info.QuitRingId, info.QuitRingDirect});
    // The label and the bandwidth are logged as signed numbers, so a value with all bits set shows
    // as -1.
    TNQ_INFO(ctx,
             "Encode Tlv update Ring protection info :BackupLabel:%d,BackupLabelState:%u,EnterRingId: %u,RingBwCt0: "
             "%d,EnterSinkNodeId: %u,EnterRingDirect: %u,QuitRingId: %u,QuitSrcNodeId: %u,QuitRingDirect: %u",
             static_cast<int32_t>(info.BackupLabel), Raw(info.BackupLabelState), info.EnterRingId,
             static_cast<int32_t>(info.RingBwCt0), info.EnterSinkNodeId, info.EnterRingDirect, info.QuitRingId,
             info.QuitSrcNodeId, info.QuitRingDirect);
}

Result TNQ_SlaveTlvDecodeBatchRingProtectionInfo(const Tlv& tlv, TNQ_LSP_RING_INFO_S& info, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::RingProtection>();
    // Replaces the whole struct by position, in the order of TNQ_LSP_RING_INFO_S, which differs
    // from the wire order. Swapping two fields of the same type would still compile, so check both
    // lists when adding one.
    info = {value.EnterRingId,   value.EnterSinkNodeId, RingBackupLabelState{value.BackupLabelState},
            value.QuitSrcNodeId, value.EnterRingDirect, value.BackupLabel,
            value.RingBwCt0,     value.QuitRingId,      value.QuitRingDirect};
    TNQ_INFO(ctx,
             "Slave Dec Tlv update Ring protection info :BackupLabel: %d,BackupLabelState:%u,EnterRingId: "
             "%u,RingBwCt0: %d,EnterSinkNodeId: %u,EnterRingDirect: %u,QuitRingId: %u,QuitSrcNodeId: "
             "%u,QuitRingDirect: %u",
             static_cast<int32_t>(info.BackupLabel), Raw(info.BackupLabelState), info.EnterRingId,
             static_cast<int32_t>(info.RingBwCt0), info.EnterSinkNodeId, info.EnterRingDirect, info.QuitRingId,
             info.QuitSrcNodeId, info.QuitRingDirect);
    return TNQ_OK;
}

void TNQ_EncodeRingLspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S&) {
    // Takes its values from the ring part of the key, so the caller must pass the key of a ring
    // LSP.
    out.AddTlv(TLV_TNQHAI_RING_LSP_KEY,
               tnqhai::RingLspKey{key.ring.RingId, key.ring.SinkNodeId, {}, Raw(key.ring.lspType)});
}

Result TNQ_SlaveDecTlvRingLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::RingLspKey>();
    // The three fields sent are enough to rebuild the key, and the assignment overwrites whatever
    // the caller's key held before.
    key = MakeRingLspKey(value.RingId, value.SinkNodeId, RingLspType{value.LspType.value()});
    TNQ_SetDebugObject(key, ctx);
    return TNQ_OK;
}

// ---- Real-time packers ----

Result TNQ_PackMsgRbUpdRingApsInfo(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // The queue entry carries just the APS index and the direction. The state is looked up now, so
    // what is sent is the state at packing time, not at queueing time.
    const auto& pair = entry.As<HaiPairEntry>();
    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(pair.key, ctx);
    // The entry may have been deleted since it was queued. The result differs from TNQ_ERR_NO_ROOM
    // because a larger buffer would not help.
    if (!aps) {
        TNQ_ERROR(ctx, "pstRingAPSInfo is null!");
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_INFO(ctx, "Pack RbUpd Ring APS info msg,uiRingApsIndex=%d", pair.key);
    // Checked before the first byte is written, so a refusal leaves the buffer as it was.
    if (out.Room() < kApsMsgSize) {
        TNQ_ERROR(ctx,
                  "The buffer is not enough to pack the rb upd ring APS info msg[usMsgLen = 0x%zx], [usBufferLen = "
                  "0x%zx]",
                  kApsMsgSize, out.Room());
        return TNQ_ERR_NO_ROOM;
    }
    // Created before the TLV is encoded and alive until the return, so the composite lands inside
    // the message. Its header is the extra 12 bytes in kApsMsgSize.
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdRingApsInfo(*aps, static_cast<uint8_t>(pair.second), out, ctx);
    return TNQ_OK;
}

// The bare TLV form of the packer above, for a message that is already open, so it needs 32 bytes
// and not 44. With 40 bytes left this one succeeds while the message form answers TNQ_ERR_NO_ROOM.
Result TNQ_PackTlvRbUpdRingApsInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& pair = entry.As<HaiPairEntry>();
    const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(pair.key, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "pstRingAPSInfo is null!");
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_INFO(ctx, "Pack RbUpd Ring APS info tlv,uiRingApsIndex=%d", pair.key);
    if (out.Room() < kApsInfoTlvSize) {
        TNQ_ERROR(ctx,
                  "The buffer is not enough to pack the rb ring APS info requery node msg[usCheckLen = 0x%zx], "
                  "[usBufferLen = 0x%zx]",
                  kApsInfoTlvSize, out.Room());
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeHaiUpdRingApsInfo(*aps, static_cast<uint8_t>(pair.second), out, ctx);
    return TNQ_OK;
}

Result TNQ_PackMsgRbUpdRingOAMInfo(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& pair = entry.As<HaiPairEntry>();
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(pair.key, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "pstRingInfo is null!");
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_INFO(ctx, "Pack RbUpd Ring oam info msg, RingId=%d", pair.key);
    const auto direction = static_cast<uint8_t>(pair.second);
    const TNQ_ALARM_MISMATCH_S* mismatch = MismatchOf(*ring, direction);
    // The size depends on the ring's present alarms: 12 + 28 = 40 bytes without a mismatch, more
    // with each record. The ring must not change between this sum and the encoding below.
    const size_t size = sizeof(TNQHAI_MSG_HEADER_S) + kOamInfoBaseSize + (mismatch ? MismatchSize(*mismatch) : 0);
    if (out.Room() < size) {
        TNQ_ERROR(ctx,
                  "The buffer is not enough to pack the rb upd ring OAM info msg[usMsgLen = 0x%zx], "
                  "[usBufferLen = 0x%zx]",
                  size, out.Room());
        return TNQ_ERR_NO_ROOM;
    }
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdRingOAMInfo(*ring, direction, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackTlvRbUpdRingOAMInfo(const HaiEntry& entry, const Pack&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& pair = entry.As<HaiPairEntry>();
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(pair.key, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "pstRingInfo is null!");
        return TNQ_ERR_CANNOT_PACK;
    }
    TNQ_INFO(ctx, "Pack RbUpd Ring OAM info tlv,uiRingId=%d", pair.key);
    const auto direction = static_cast<uint8_t>(pair.second);
    // Leaves out the message header, since only the composite is added here.
    const size_t size = TNQ_CalcHaiRingOAMInfoTlvSize(*ring, direction, ctx);
    if (out.Room() < size) {
        TNQ_ERROR(ctx,
                  "The buffer is not enough to pack the rb ring OAM info requery node msg[usCheckLen = 0x%zx], "
                  "[usBufferLen = 0x%zx]",
                  size, out.Room());
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeHaiUpdRingOAMInfo(*ring, direction, out, ctx);
    return TNQ_OK;
}

// Takes a ring that has already been found, so it can fail only for lack of room: 24 bytes, the
// 12-byte header and the 12-byte TLV.
Result TNQ_EncodeRBUpdRingBwMsg(const TNQ_SLSPM_RING_ENTRY_S& ring, const Pack& pack, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    if (out.Room() < kBwMsgSize) {
        constexpr const char* kShort =
            "The buffer is not enough to pack the rb upd ring bw msg[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]";
        TNQ_HAI_ERROR(ctx, ErrorType::Encode, kShort, kBwMsgSize, out.Room());
        TNQ_ERROR(ctx, kShort, kBwMsgSize, out.Room());
        return TNQ_ERR_NO_ROOM;
    }
    const HaiMessage message(pack, out);
    TNQ_EncodeHaiUpdRingBwInfo(ring, out, ctx);
    return TNQ_OK;
}

// The entry holds a single ID and no direction, as one bandwidth TLV covers the ring.
Result TNQ_PackMsgRbUpdRingBw(const HaiEntry& entry, const Pack& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const uint32_t ringId = entry.As<HaiIdEntry>().key;
    const TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    if (!ring) {
        TNQ_ERROR(ctx, "Do not find ring  by ring ID[uiRingId:%u]", ringId);
        return TNQ_ERR_CANNOT_PACK;
    }
    return TNQ_EncodeRBUpdRingBwMsg(*ring, pack, out, ctx);
}

// ---- The batch ----

// The ring at which the next message resumes, or none once every ring is in. A ring without its APS entry
// ends the message and is passed over in this pass.
const TNQ_SLSPM_RING_ENTRY_S* TNQ_PackTnqHaiBBMsgRingInfo(TlvWriter& out, uint32_t resume, TNQ_LOCAL_S& ctx) {
    const SlspmRingTree& rings = ctx.slspm.ring.rings;
    // If the ring to resume at was deleted between two messages, the walk goes on with the next
    // one in the tree.
    const TNQ_SLSPM_RING_ENTRY_S* ring = rings.FindOrNext(resume);
    for (uint32_t sent = 0; ring; ++sent) {
        // The ring returned has not been packed yet, so the next message begins with it and none
        // is skipped or sent twice.
        if (sent == TNQ_HAI_OBJECTS_PER_BATCH_MSG) return ring;
        const TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(ring->ApsIndex, ctx);
        if (!aps) {
            TNQ_ERROR(ctx, "pstRingAPSInfo is null!");
            // Returning the ring itself would make the next message stop at the same place again.
            // If it was the last ring, the null returned here also ends the stage.
            return rings.Next(*ring);
        }
        // Reserves the worst case, so a ring is never split between messages. A ring without
        // mismatches takes 2 * 32 + 2 * 28 + 12 = 132 bytes but still waits for 372. An empty
        // message must offer that much room, or the walk would not advance.
        if (out.Room() < kRingBatchReserve) return ring;
        for (RingDirection direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
            TNQ_EncodeHaiUpdRingApsInfoForBB(*aps, direction, out, ctx);
        }
        for (RingDirection direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
            TNQ_EncodeHaiUpdRingOAMInfoForBB(*ring, direction, out, ctx);
        }
        TNQ_EncodeHaiUpdRingBwInfo(*ring, out, ctx);
        ring = rings.Next(*ring);
    }
    return nullptr;
}

void TNQ_PackTnqHaiMsgBBUpdRingInfo(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Batch backup ring info data!");
    ctx.ha.batchStage = Raw(BatchStage::Rings);
    // The batch entry keeps the position between calls. While rings remain the stage is left
    // alone, and the next call resumes at the stored ring ID.
    if (const TNQ_SLSPM_RING_ENTRY_S* next = TNQ_PackTnqHaiBBMsgRingInfo(out, batch.ringId, ctx)) {
        batch.ringId = next->RingId;
        return;
    }
    TNQ_INFO(ctx, "Finish batch backup ring info data!");
    // Clears the position for a later pass, then prepares the next stage: its cursor is the first
    // egress OAM key, or an empty key if there are no such nodes.
    batch.ringId = 0;
    batch.stage = BatchStage::EgressOam;
    const TNQ_EGRESS_OAM_NODE_S* first = ctx.lsps.egressOam.First();
    batch.lsp = first ? first->key : TNQ_LSP_KEY_S{};
}
