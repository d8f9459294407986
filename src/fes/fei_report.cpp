// The ring APS reports of the forwarding-engine instances, alone or in a smoothing batch. A message holds
// report TLVs back to back, and a report holds sub-TLVs for the APS entry and direction, its switch result
// and state, and its alarm event, in any order. A sub-TLV shorter than its layout reads as zero-padded; a
// report cut short anywhere is not applied at all, since what it lacks would be applied as zeros.
#include "fes/fei_codec.h"

using namespace feii;

namespace {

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
    switch (tlv.type) {
        case TLV_FEII_RING_APS_KEY: TNQ_DecodeFeiSubTlvApsKey(tlv, report.key, ctx); return TNQ_OK;
        case TLV_FEII_RING_APS_STATE: TNQ_DecodeFeiSubTlvApsState(tlv, report.state, ctx); return TNQ_OK;
        case TLV_FEII_RING_APS_ALARM: TNQ_DecodeFeiSubTlvApsAlarm(tlv, report.alarm, ctx); return TNQ_OK;
        default: TNQ_ERROR(ctx, "Unknown tlv, tlv type: %u", tlv.type); return TNQ_ERR_FAILED;
    }
}

}  // namespace

Result TNQ_DecodeFeiTlvApsRepState(const Tlv& tlv, FeiApsReport& report, TNQ_LOCAL_S& ctx) {
    const size_t length = tlv.value.size();
    if (length == 0) return TNQ_ERR_FAILED;
    TlvReader subTlvs(tlv.value);
    Result result = TNQ_ERR_FAILED;
    while (auto subTlv = subTlvs.Next()) {
        // An unknown sub-TLV is passed over once another was decoded.
        if (DecodeSubTlv(*subTlv, report, ctx) == TNQ_OK) result = TNQ_OK;
        if (result != TNQ_OK) {
            TNQ_ERROR(ctx, "Aps State report tlv decode fail, sub tlv decode error: usSecondTlvType=%u", subTlv->type);
            return result;
        }
    }
    if (subTlvs.AtEnd()) return TNQ_OK;
    if (const Bytes rest = subTlvs.Rest(); !Holds<TlvHeader>(rest)) {
        TNQ_REPORT_FAULT("Check length failed: %zu %zu.", length, subTlvs.Offset());
    } else {
        TNQ_REPORT_FAULT("Check length failed: %zu %zu %u.", length, subTlvs.Offset(), Raw(Load<TlvHeader>(rest).usTlvLen));
    }
    return TNQ_ERR_FAILED;
}

Result TNQ_ProcFeiApsStatusRepMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ decode level-1 TLV_FEII_RING_APS_REPORT_STATE from fei[TlvLength=%zu]", tlv.value.size());
    FeiApsReport report{};
    if (TNQ_DecodeFeiTlvApsRepState(tlv, report, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode tlv aps state report field.");
        return TNQ_ERR_FAILED;
    }
    return TNQ_ProcFeiApsMsg(report, ctx);
}

Result TNQ_ProcFEINotify(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ Receive MSG_FEII_FWD_REPORT_INFO msg from fei[MsgLength=%zu] ", message.bytes.size());
    if (message.bytes.size() == sizeof(FEII_MSG_HEADER_S)) {
        TNQ_INFO(ctx, "The report-info message is null message.");
        return TNQ_OK;
    }
    TlvReader tlvs(message.bytes, sizeof(FEII_MSG_HEADER_S));
    Result result = TNQ_ERR_FAILED;
    while (auto tlv = tlvs.Next()) {
        if (tlv->type != TLV_FEII_RING_APS_REPORT_STATE) {
            TNQ_INFO(ctx, "fei receive default type.");
            continue;
        }
        TNQ_INFO(ctx, "fei receive TLV_FEII_RING_APS_REPORT_STATE type.");
        result = TNQ_ProcFeiApsStatusRepMsg(*tlv, ctx);
    }
    if (!tlvs.AtEnd()) TNQ_ERROR(ctx, "fei report info msg len error, tlv length error.");
    return result;
}

Result TNQ_RecvFEIReport(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_ProcFEINotify(message, ctx);
    return TNQ_OK;
}

Result TNQ_ProcFeiBatchUpdateMsg(const FeiMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_ProcFEINotify(message, ctx);
    return TNQ_OK;
}
