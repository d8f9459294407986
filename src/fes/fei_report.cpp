// The ring APS reports of the forwarding-engine instances, alone or in a smoothing batch. A message holds
// report TLVs back to back, and a report holds sub-TLVs for the APS entry and direction, its switch result
// and state, and its alarm event, in any order. A sub-TLV shorter than its layout reads as zero-padded; a
// report cut short anywhere is not applied at all, since what it lacks would be applied as zeros.
#include "fes/feature_download.h"
#include "fes/fei_codec.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/static_lsp.h"
#include "slspm/alarm.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"

using namespace feii;

namespace {

// Takes the length from the value as received, before it is padded to its layout, so a shortened
// sub-TLV is logged with the size it had in the message.
template <class Record>
void Begin(const Tlv& tlv, Record& record) {
    record.usTlvType = tlv.type;
    record.usTlvLen = static_cast<uint16_t>(tlv.value.size());
}

void TNQ_DecodeFeiSubTlvApsKey(const Tlv& tlv, TNQ_FEI_APS_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<ApsKey>();
    Begin(tlv, key);
    key.APSIndex = value.APSIndex;
    key.RingDirect = value.RingDirect;
    TNQ_INFO(ctx, "TNQ Decode level-2 tlv for Ring aps key FEI msg:[TlvType=%u, TlvLen=%u][APSIndex=%u, RingDirect=%u]",
             key.usTlvType, key.usTlvLen, key.APSIndex, key.RingDirect);
}

void TNQ_DecodeFeiSubTlvApsState(const Tlv& tlv, TNQ_FEI_APS_STATE_S& state, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<ApsState>();
    Begin(tlv, state);
    state.SwitchResult = value.SwitchResult;
    state.State = value.State;
    TNQ_INFO(ctx, "TNQ Decode level-2 tlv for Ring aps key FEI msg:[TlvType=%u, TlvLen=%u][SwitchResult=%u, State=%u]",
             state.usTlvType, state.usTlvLen, state.SwitchResult, state.State);
}

void TNQ_DecodeFeiSubTlvApsAlarm(const Tlv& tlv, TNQ_FEI_APS_ALARM_S& alarm, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<ApsAlarm>();
    Begin(tlv, alarm);
    alarm.AlarmEvent = value.AlarmEvent;
    TNQ_INFO(ctx, "TNQ Decode level-2 tlv for Ring aps key FEI msg:[TlvType=%u, TlvLen=%u][AlarmEvent=%u]",
             alarm.usTlvType, alarm.usTlvLen, alarm.AlarmEvent);
}

// TNQ_OK for a sub-TLV that was decoded.
Result DecodeSubTlv(const Tlv& tlv, FeiApsReport& report, TNQ_LOCAL_S& ctx) {
    // Each case fills its own part of the report, which is why the order of the sub-TLVs does not
    // matter. A type that comes twice overwrites what the first one set.
    switch (tlv.type) {
        case TLV_FEII_RING_APS_KEY: TNQ_DecodeFeiSubTlvApsKey(tlv, report.key, ctx); return TNQ_OK;
        case TLV_FEII_RING_APS_STATE: TNQ_DecodeFeiSubTlvApsState(tlv, report.state, ctx); return TNQ_OK;
        case TLV_FEII_RING_APS_ALARM: TNQ_DecodeFeiSubTlvApsAlarm(tlv, report.alarm, ctx); return TNQ_OK;
        default: TNQ_ERROR(ctx, "Unknown tlv, tlv type: %u", tlv.type); return TNQ_ERR_FAILED;
    }
}

constexpr uint32_t kApsTrap = 1;
constexpr uint32_t kApsAlarmParameter = 0;

}  // namespace

// A report of a direction that is neither east nor west is dropped before it reaches anything: it would be
// taken for west's everywhere else.
Result TNQ_ProcFeiApsMsg(const FeiApsReport& report, TNQ_LOCAL_S& ctx) {
    const uint32_t apsIndex = report.key.APSIndex;
    // The pointer found here serves only to name the ring. The entry is looked up afresh after the
    // call, so nothing found before the release was finished is used once it is.
    if (const TNQ_SLSPM_RING_APS_S* owner = TNQ_SLSPM_FindRingAps(apsIndex, ctx)) {
        TNQ_SLSPM_FinishRingRelease(owner->RingId, ctx);
    }
    TNQ_SLSPM_RING_APS_S* aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) {
        TNQ_ERROR(ctx, "Can not get RING APS from FEI decode ApsIndex[%d].\r\n", apsIndex);
        return TNQ_ERR_FAILED;
    }
    // The number is converted as it came, so one that is neither direction survives to the test
    // below and is refused there, before a per-direction field of the entry is touched.
    const auto direction = RingDirection{report.key.RingDirect};
    if (direction != TNQ_RING_DIRECTION_EAST && direction != TNQ_RING_DIRECTION_WEST) {
        TNQ_REPORT_FAULT("Wrong ring direct from FEI decode ApsIndex[%u] RingDirect[%u].", apsIndex, Raw(direction));
        TNQ_ERROR(ctx, "Wrong ring direct from FEI decode ApsIndex[%u] RingDirect[%u].\r\n", apsIndex, Raw(direction));
        return TNQ_ERR_FAILED;
    }
    const uint8_t switchResult = report.state.SwitchResult;
    const uint8_t apsState = report.state.State;

    // Runs before the new event is stored, so the entry still holds the previous event while the
    // alarm is handled. A failure is logged and does not by itself stop the rest of the report.
    Result result = TNQ_SLSPM_ProcRingApsAlarm(apsIndex, direction, report.alarm.AlarmEvent, kApsAlarmParameter, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Failed to process ring aps alarm.(ApsIndex = %u).\r\n", apsIndex);
    // The alarm's handling may have changed the tree: look the entry up again.
    aps = TNQ_SLSPM_FindRingAps(apsIndex, ctx);
    if (!aps) return TNQ_ERR_FAILED;
    // Must be worked out before the stored result is overwritten further down. With 1 stored and 2
    // reported it is true, so the trap is raised and a ring in service is downloaded; when the
    // instance repeats 2 it is false, and neither happens again.
    const bool switched = aps->SwitchResult(direction) != switchResult;
    if (switched) {
        result = TNQ_SLSPM_ProcRingApsTrap(apsIndex, direction, switchResult, apsState, kApsTrap, ctx);
        if (result != TNQ_OK) TNQ_ERROR(ctx, "Failed to process aps trap event log.(ApsIndex = %d).\r\n", apsIndex);
    }
    aps->AlarmEvent(direction) = report.alarm.AlarmEvent;
    aps->ApsState(direction) = apsState;
    aps->SwitchResult(direction) = switchResult;
    // Copied out of the entry because the steps below go by the ring's id and may change the tree;
    // aps is not used after this.
    const uint32_t ringId = aps->RingId;

    // Done even for a report that repeats the stored result, unlike the download below.
    TNQ_ProcRingCbSwitchResultChange(ringId, direction, switchResult, ctx);
    TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(ringId, ctx);
    // A ring that is missing, has no bandwidth reserved or is not in this configuration state gets
    // no download; the new result is still kept in the APS entry.
    const bool inService = ring && ring->ucBwState == TNQ_RING_BW_STATUS_RESERVED && ring->RConfigState == 1;
    if (inService && switched) {
        TNQ_DownloadToAllFesForRing(*ring, MakeOper(FESI_OBJ_RING, FESI_OPER_UPDATE), ctx);
        // The ring is looked up once more after the download, and its cross-connects are left
        // alone if it is gone.
        if (TNQ_SLSPM_FindRing(ringId, ctx)) TNQ_SLSPM_UpdateAllRingLspXc(ringId, ctx);
    }
    // Relies on the order of the HaState values: up to and including StartSent, no APS info is
    // sent from here.
    if (ctx.ha.HaState > HaState::StartSent) TNQ_SendRingAPSInfo(apsIndex, direction, TNQ_RB_UPDATE_RING_APS, ctx);
    if (const TNQ_SLSPM_RING_APS_S* backedUp = TNQ_SLSPM_FindRingAps(apsIndex, ctx)) {
        TNQ_COR_KOT_BackupRingAps(*backedUp, direction, false, ctx);
    }
    return result;
}

// Succeeds only if at least one sub-TLV was decoded and the walk ended exactly at the end of the
// value. An empty report fails at once. On failure the report may be partly filled, so the caller
// must not apply it.
Result TNQ_DecodeFeiTlvApsRepState(const Tlv& tlv, FeiApsReport& report, TNQ_LOCAL_S& ctx) {
    const size_t length = tlv.value.size();
    if (length == 0) return TNQ_ERR_FAILED;
    TlvReader subTlvs(tlv.value);
    // Starts as failed and stays TNQ_OK once set. A key followed by an unknown type therefore
    // passes, while an unknown type followed by a key fails at the first step and the key is never
    // read.
    Result result = TNQ_ERR_FAILED;
    while (auto subTlv = subTlvs.Next()) {
        // An unknown sub-TLV is passed over once another was decoded.
        if (DecodeSubTlv(*subTlv, report, ctx) == TNQ_OK) result = TNQ_OK;
        if (result != TNQ_OK) {
            TNQ_ERROR(ctx, "Aps State report tlv decode fail, sub tlv decode error: usSecondTlvType=%u", subTlv->type);
            return result;
        }
    }
    // Next() yields nothing both at the end and at a sub-TLV that does not fit, so this test tells
    // the two apart.
    if (subTlvs.AtEnd()) return TNQ_OK;
    // With less than a header left there is no claimed length to log; otherwise it is logged too.
    if (const Bytes rest = subTlvs.Rest(); !Holds<TlvHeader>(rest)) {
        TNQ_REPORT_FAULT("Check length failed: %zu %zu.", length, subTlvs.Offset());
    } else {
        TNQ_REPORT_FAULT("Check length failed: %zu %zu %u.", length, subTlvs.Offset(),
                         Raw(Load<TlvHeader>(rest).usTlvLen));
    }
    return TNQ_ERR_FAILED;
}

Result TNQ_ProcFeiApsStatusRepMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ decode level-1 TLV_FEII_RING_APS_REPORT_STATE from fei[TlvLength=%zu]", tlv.value.size());
    // Zeroed at the start, so the parts whose sub-TLV is absent have a defined value.
    FeiApsReport report{};
    if (TNQ_DecodeFeiTlvApsRepState(tlv, report, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode tlv aps state report field.");
        return TNQ_ERR_FAILED;
    }
    return TNQ_ProcFeiApsMsg(report, ctx);
}

// Applies the reports one after another and returns the result of the last one. A message that is
// only a header is a success; one with other TLVs but no report is a failure.
Result TNQ_ProcFEINotify(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ Receive MSG_FEII_FWD_REPORT_INFO msg from fei[MsgLength=%zu] ", message.bytes.size());
    if (message.bytes.size() == sizeof(FEII_MSG_HEADER_S)) {
        TNQ_INFO(ctx, "The report-info message is null message.");
        return TNQ_OK;
    }
    TlvReader tlvs(message.bytes, sizeof(FEII_MSG_HEADER_S));
    Result result = TNQ_ERR_FAILED;
    // A report that fails does not stop the loop, as the next one may concern another APS entry.
    while (auto tlv = tlvs.Next()) {
        if (tlv->type != TLV_FEII_RING_APS_REPORT_STATE) {
            TNQ_INFO(ctx, "fei receive default type.");
            continue;
        }
        TNQ_INFO(ctx, "fei receive TLV_FEII_RING_APS_REPORT_STATE type.");
        result = TNQ_ProcFeiApsStatusRepMsg(*tlv, ctx);
    }
    // Found only after the complete reports were applied. If the third of three is cut short, the
    // first two stand and the result is that of the second.
    if (!tlvs.AtEnd()) TNQ_ERROR(ctx, "fei report info msg len error, tlv length error.");
    return result;
}

// The result is dropped on purpose of the signature: the caller gets TNQ_OK even when a report
// failed, and the log alone tells of the failure.
Result TNQ_RecvFEIReport(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_ProcFEINotify(message, ctx);
    return TNQ_OK;
}

// Takes the same path as a single report, and likewise returns TNQ_OK whatever became of the
// reports.
Result TNQ_ProcFeiBatchUpdateMsg(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_ProcFEINotify(message, ctx);
    return TNQ_OK;
}
