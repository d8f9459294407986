// Reads the key TLVs of GFDI's acknowledgements and notifications into records on the caller's stack, and
// the alarm sub-TLVs behind them. Nothing here changes a control block.
//
// A mismatch sub-TLV is copied into memory of its own, which the caller frees. The copies of sub-TLVs 26
// and 27 depend on the link alarm's type, so they are taken only behind a link alarm of the same TLV.
#include "display/tunnel_log.h"
#include "frame/key_text.h"
#include "liveness/gfdi_codec.h"
#include "store/oam.h"
#include "tnq/memory.h"

using namespace gfdi;

namespace {

// Order decides which mismatch wins when several bits are set: TNQ_GetAlarmTypeFromBitAlarm takes
// the first match from the left. Reordering the entries changes the type stored in the mismatch
// copies.
constexpr uint32_t kMismatchOrder[] = {ALARM_MISMATCH_40000, ALARM_MISMATCH_20000, ALARM_MISMATCH_2, ALARM_MISMATCH_4};

// The answer is the same TNQ_ERR each time, so a caller can report and leave in one return
// statement. The text goes through "%s", so a percent sign in it is printed and not read as a
// format.
Result ReportDecode(const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, TNQ_NO_MSG_TYPE, "%s", text);
    return TNQ_ERR;
}

// Fills only type and length; the caller fills the value. The length is that of the whole value
// with its sub-TLVs, held in 16 bits, and TNQ_CheckMsgGfdiEgressOamSlspSubsAck later compares it
// with a computed sum.
template <class Record>
void CopyHeader(const Tlv& tlv, Record& record) {
    record.type = tlv.type;
    record.length = static_cast<uint16_t>(tlv.value.size());
}

// Puts a heap copy of `copy` into a mismatch slot that owns its memory. A second sub-TLV of the
// same kind therefore replaces the first instead of leaking it. The slot must hold null or memory
// from TNQ_New.
template <class T>
Result Replace(T*& slot, const T& copy, TNQ_LOCAL_S& ctx) {
    T* fresh = TNQ_New<T>(MemClass::Oam, ctx);
    if (!fresh) return TNQ_ERR_FAILED;
    *fresh = copy;
    // The old copy goes only once the new one exists, so a failed allocation leaves the slot as it
    // was, still owned by the mismatch holder.
    TNQ_Delete(slot);
    slot = fresh;
    return TNQ_OK;
}

// Overwrites the whole alarm, so the last link alarm in a TLV is the one that stays. The later
// mismatch sub-TLVs read AlarmType from here, and CheckAlarm compares the type and length stored
// here.
Result TNQ_DecTlvGfdLinkAlarm(const Tlv& subTlv, GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx) {
    const auto value = subTlv.As<LinkAlarmValue>();
    // The initialisers are positional and must follow the member order of GfdiLinkAlarm. The
    // length is the size received, not the size of the struct, so that a check can tell a wrong
    // one.
    alarm = {subTlv.type,     static_cast<uint16_t>(subTlv.value.size()),
             value.AlarmType, value.DetectType,
             value.RdiEnable, value.uiFeNodeId};
    TNQ_INFO(ctx,
             "TNQ Decode level-2 tlv for link alarm in ack msg:[TlvType=%u, TlvLen=%u][AlarmType=%u, DetectType=%u, "
             "uiFeNodeId=%u, RdiEnable=%u]",
             alarm.type, alarm.length, alarm.AlarmType, alarm.DetectType, alarm.uiFeNodeId, alarm.RdiEnable);
    // With RDI disabled, only the RDI bit is taken out and the others survive: ALARM_RDI |
    // ALARM_MISMATCH_2 becomes ALARM_MISMATCH_2. This comes after the first log line, which thus
    // shows the alarm as received.
    if (alarm.RdiEnable == 0 && (alarm.AlarmType & ALARM_RDI) != 0) {
        alarm.AlarmType &= ~ALARM_RDI;
        TNQ_INFO(ctx, "Rdi is disable, can not send Rdi alarm[AlarmType=%u]", alarm.AlarmType);
    }
    return TNQ_OK;
}

// Reads the one layout that the sub-TLVs 1711, 1711 "other" and 1711 CV share. It stores nothing;
// the caller decides whether a copy is kept and in which slot.
Y1711MismatchValue TNQ_DecTlvGfd1711Mismatch(const Tlv& subTlv, TNQ_LOCAL_S& ctx) {
    const auto value = subTlv.As<Y1711MismatchValue>();
    TNQ_INFO(ctx,
             "TNQ Decode level-2 tlv for gfd 1711 mismatch info:[TlvType=%u, TlvLen=%u][TtsiType=%u, LsrId=%u, "
             "SrvId=%u]",
             subTlv.type, static_cast<unsigned>(subTlv.value.size()), value.TtsiType.value(), value.LsrId.value(),
             value.SrvId.value());
    return value;
}

// Keeps a CV mismatch only if the link alarm read so far has a mismatch bit. If no link alarm came
// before it, AlarmType is still zero in a fresh alarm, nothing is stored and the answer is TNQ_OK.
Result TNQ_Adp1711CVMisMatchInfo(const GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S& mismatch,
                                 const Y1711MismatchValue& value, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ adapt 1711 CV MISMATCH alarm, alarm type is %x.", alarm.AlarmType);
    if ((alarm.AlarmType & kMismatchAlarms) == 0) return TNQ_OK;
    // The copy holds a single alarm type even when the link alarm has several bits set; the type
    // is 0 if none of the bits in kMismatchOrder is among them.
    const Y1711Mismatch copy{TNQ_GetAlarmTypeFromBitAlarm(alarm.AlarmType, 0), value.TtsiType, value.LsrId,
                             value.SrvId};
    if (Replace(mismatch.y1711[TNQ_ALARM_MISMATCH_S::Cv], copy, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ adapt 1711 CV memory alloc failed for MISMATCH alarm mismatch.");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// The CC counterpart of TNQ_Adp1711CVMisMatchInfo, with the same condition on the link alarm, but
// with one slot of its own that holds a MEP and a MEG ID.
Result TNQ_Adp1731CCMisMatchInfo(const GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S& mismatch,
                                 const Y1731MismatchValue& value, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ adapt 1731 CC MISMATCH alarm, alarm type is %x.", alarm.AlarmType);
    if ((alarm.AlarmType & kMismatchAlarms) == 0) return TNQ_OK;
    // The empty braces zero megId before the copy, so any bytes beyond the received MegId are
    // zero. The copy does no bounds check: megId must be at least as long as the wire field.
    Y1731Mismatch copy{TNQ_GetAlarmTypeFromBitAlarm(alarm.AlarmType, 0), value.MepId, {}};
    std::ranges::copy(value.MegId, copy.megId.begin());
    if (Replace(mismatch.y1731, copy, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "TNQ adapt 1731 CC memory alloc failed for MISMATCH alarm mismatch.\r\n");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

Y1731MismatchValue TNQ_DecTlvGfd1731Mismatch(const Tlv& subTlv, TNQ_LOCAL_S& ctx) {
    const auto value = subTlv.As<Y1731MismatchValue>();
    // The precision in %.48s stops the print after 48 bytes, so MegId needs no terminating zero on
    // the wire.
    TNQ_INFO(ctx, "TNQ Decode level-2 tlv for gfd 1731 mismatch info:[TlvType=%u, TlvLen=%u][MepId=%u, MegId=%.48s]",
             subTlv.type, static_cast<unsigned>(subTlv.value.size()), value.MepId.value(), value.MegId);
    return value;
}

// Decodes and logs the sub-TLV even when `mismatch` is null; only the copy is then left out.
// Failure to allocate a CC or CV copy comes out as TNQ_ERR, and for the other two kinds as
// TNQ_ERR_FAILED.
Result TNQ_DecGfdAlarmMismatch(const Tlv& subTlv, const GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S* mismatch,
                               TNQ_LOCAL_S& ctx) {
    // CC is split off first because its value has the Y.1731 layout; the three kinds below are all
    // read as Y1711MismatchValue.
    if (subTlv.type == TLV_GFDI_TYPE_1731_CC_MISMATCH) {
        const auto value = TNQ_DecTlvGfd1731Mismatch(subTlv, ctx);
        if (!mismatch) return TNQ_OK;
        return TNQ_Adp1731CCMisMatchInfo(alarm, *mismatch, value, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
    }
    const auto value = TNQ_DecTlvGfd1711Mismatch(subTlv, ctx);
    if (!mismatch) return TNQ_OK;
    if (subTlv.type == TLV_GFDI_TYPE_1711_CV_MISMATCH) {
        return TNQ_Adp1711CVMisMatchInfo(alarm, *mismatch, value, ctx) == TNQ_OK ? TNQ_OK : TNQ_ERR;
    }
    // These two kinds take a fixed alarm type and never look at the link alarm, so they are kept
    // wherever they stand among the sub-TLVs. The plain one goes to the Bdi slot and the "other"
    // one to Fdi.
    const bool first = subTlv.type == TLV_GFDI_TYPE_1711_MISMATCH;
    const Y1711Mismatch copy{first ? ALARM_1711 : ALARM_1711_OTHER, value.TtsiType, value.LsrId, value.SrvId};
    auto& slot = mismatch->y1711[first ? TNQ_ALARM_MISMATCH_S::Bdi : TNQ_ALARM_MISMATCH_S::Fdi];
    if (Replace(slot, copy, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Memory alloc failed for fdi alarm mismatch.\r\n");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}

// Writes ifIndex only when the sub-TLV arrives, and leaves tpOamXcIndex alone. A caller that must
// tell "absent" from a real index has to initialise the struct before decoding.
void TNQ_DecTlvGfdIfInfo(const Tlv& subTlv, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx) {
    if (!ifInfo) return;
    ifInfo->ifIndex = subTlv.As<IfInfoValue>().uiIfIndex;
    TNQ_INFO(ctx, "TNQ Decode level-2 tlv for Interface info:[uiIfIndex=%u]", ifInfo->ifIndex);
}

// Fills the other half of GfdiIfInfo under the same terms, so the two sub-TLVs can come in either
// order.
void TNQ_DecTlvTpOamXcInfo(const Tlv& subTlv, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx) {
    if (!ifInfo) return;
    ifInfo->tpOamXcIndex = subTlv.As<TpOamXcInfoValue>().xcIndex;
    TNQ_INFO(ctx, "[OAM_OPT] TNQ Decode level-2 tlv for TpOamXcInfo:[xcIndex=%u]", ifInfo->tpOamXcIndex);
}

// Last stop of the sub-TLV dispatch. An unknown type is reported but answered with TNQ_OK, so the
// walk goes on and the sub-TLVs behind it are still decoded.
Result TNQ_DecGfdAlarmInfo_Ext(const Tlv& subTlv, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx) {
    switch (subTlv.type) {
        case TLV_GFDI_TYPE_IF_INFO: TNQ_DecTlvGfdIfInfo(subTlv, ifInfo, ctx); return TNQ_OK;
        case TLV_GFDI_TYPE_TPOAM_XC_INFO: TNQ_DecTlvTpOamXcInfo(subTlv, ifInfo, ctx); return TNQ_OK;
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, TNQ_NO_MSG_TYPE,
                           "TNQ receive unknown [usSubTlvType = 0x%x]", subTlv.type);
            return TNQ_OK;
    }
}

// How to treat bytes that remain once the reader yields no further sub-TLV: Lenient accepts them,
// Exact makes the whole TLV malformed. The IPv4 tunnel and ring decoders are lenient, the others
// that walk sub-TLVs are exact.
enum class Walk { Lenient, Exact };

// The sub-TLVs behind a fixed part of `fixedSize` bytes.
Result DecodeSubTlvs(const Tlv& tlv, size_t fixedSize, Walk walk, GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S* mismatch,
                     GfdiIfInfo* ifInfo, const char* lengthText, TNQ_LOCAL_S& ctx) {
    // Keeps the walk from starting beyond the end of the value. Most callers have tested this
    // before filling their record; the ring decoder leaves its length test to this line.
    if (tlv.value.size() < fixedSize) return ReportDecode(lengthText, ctx);
    TlvReader subTlvs = tlv.SubTlvs(fixedSize);
    // Sub-TLVs are handled strictly in wire order, with `alarm` carried from one to the next. The
    // first failure ends the walk, and copies made before it stay in `mismatch`, which is why its
    // holder must free them after an error too.
    while (auto subTlv = subTlvs.Next()) {
        if (Result result = TNQ_DecGfdAlarmInfo(*subTlv, alarm, mismatch, ifInfo, ctx); result != TNQ_OK) {
            return result;
        }
    }
    if (walk == Walk::Exact && !subTlvs.AtEnd()) return ReportDecode(lengthText, ctx);
    return TNQ_OK;
}

constexpr const char* kTunnelLength = "check tlv length failed when decode TLV_GFDI_TYPE_TUNNEL";

// Packs the answer for the tunnel log. The state keeps only its low eight bits there, while the
// decoded record holds the full value. Tunnel callers pass 0 as xcIndex.
GfdLogAnswer LogAnswer(uint32_t retCode, uint32_t state, uint32_t subState, uint32_t ftId, uint32_t xcIndex) {
    return {retCode, static_cast<uint8_t>(state), subState, ftId, xcIndex};
}

}  // namespace

// Example: ALARM_MISMATCH_2 | ALARM_MISMATCH_4 gives ALARM_MISMATCH_2, since that stands earlier
// in kMismatchOrder. Bits outside the table are ignored, and with none of the four set `prior`
// comes back unchanged.
uint32_t TNQ_GetAlarmTypeFromBitAlarm(uint32_t bits, uint32_t prior) {
    for (uint32_t bit : kMismatchOrder) {
        if ((bits & bit) != 0) return bit;
    }
    return prior;
}

// `alarm` is both output and input: a link alarm writes it, and a CC or CV mismatch reads it. Pass
// the same object for all sub-TLVs of one key TLV, and a zeroed one for the next, or a mismatch
// would be judged by a stale alarm.
Result TNQ_DecGfdAlarmInfo(const Tlv& subTlv, GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo,
                           TNQ_LOCAL_S& ctx) {
    switch (subTlv.type) {
        case TLV_GFDI_TYPE_ALARM: return TNQ_DecTlvGfdLinkAlarm(subTlv, alarm, ctx);
        case TLV_GFDI_TYPE_1711_MISMATCH:
        case TLV_GFDI_TYPE_1711_MISMATCH_OTHER:
        case TLV_GFDI_TYPE_1711_CV_MISMATCH:
        case TLV_GFDI_TYPE_1731_CC_MISMATCH: return TNQ_DecGfdAlarmMismatch(subTlv, alarm, mismatch, ctx);
        default: return TNQ_DecGfdAlarmInfo_Ext(subTlv, ifInfo, ctx);
    }
}

// Reads the fixed part only and always answers TNQ_OK. Type and exact length are not tested here;
// TNQ_CheckMsgGfdiSubsAck does that on the raw TLV.
Result TNQ_DecTlvGfdTeLsp(const Tlv& tlv, GfdiTeLspRecord& record, TNQ_LOCAL_S& ctx) {
    CopyHeader(tlv, record);
    record.value = tlv.As<TeLspValue>();
    // The value is copied whole, then the reserved fields are cleared, so that the record does not
    // carry what the peer put in them.
    record.value.reserved2 = record.value.reserved3 = 0;
    std::ranges::fill(record.value.reserved1, 0);
    const TeLspValue& value = record.value;
    // The LSP is looked up for the log entry alone. The result of the search is handed on
    // untested, and the decoding does not depend on it.
    TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(value.XcIndex);
    TNQ_Log_FillGfdSubLspInfoAck(lsp, LogAnswer(value.RtnCode, value.State, value.SubState, value.FTID, value.XcIndex),
                                 ctx);
    return TNQ_OK;
}

namespace {

// Another TLV type is reported yet answered with TNQ_OK, and `record` is not touched. The caller
// must therefore pass a zeroed record and look at record.type to learn whether anything was
// decoded.
Result DecodeTeLspOfType(const Tlv& tlv, GfdiTeLspRecord& record, TNQ_LOCAL_S& ctx) {
    if (tlv.type != TLV_GFDI_TYPE_TELSP) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType=0x%x]", tlv.type);
        return TNQ_OK;
    }
    return TNQ_DecTlvGfdTeLsp(tlv, record, ctx);
}

}  // namespace

Result TNQ_DecTlvGfdUnSubsAck(const Tlv& tlv, GfdiTeLspRecord& record, TNQ_LOCAL_S& ctx) {
    return DecodeTeLspOfType(tlv, record, ctx);
}

Result TNQ_DecTlvGfdGfdNotifyAck(const Tlv& tlv, GfdiTeLspRecord& record, TNQ_LOCAL_S& ctx) {
    return DecodeTeLspOfType(tlv, record, ctx);
}

Result TNQ_DecTlvGfdTunnel(const Tlv& tlv, GfdiTunnelRecord& record, GfdiLinkAlarm& alarm,
                           TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx) {
    // Tested before anything is written, so a short TLV leaves the record, the alarm and the
    // mismatch copies as they were.
    if (tlv.value.size() < sizeof(TunnelValue)) return ReportDecode(kTunnelLength, ctx);
    CopyHeader(tlv, record);
    record.value = tlv.As<TunnelValue>();
    // Clears the service type and reserved bytes in the record only. The sub-TLV walk below reads
    // from `tlv`, so it is not affected.
    record.value.OamServiceType = 0;
    std::ranges::fill(record.value.reserved2, 0);
    std::ranges::fill(record.value.reserved4, 0);
    const TunnelValue& value = record.value;
    TNQ_INFO(ctx,
             "TNQ Decode level-1 tlv for notify subscribe tunnel from gfd:[Tlvtype=%u, TlvLen=%u][TunnelNameIndex=%u, "
             "FTID=%u, ProtocolType=%u, DstAddr=0x%x],[State=%u, SubState=%u].",
             record.type, record.length, value.TunnelNameIndex.value(), value.FTID.value(), value.ProtocolType.value(),
             value.DstAddr.value(), value.State.value(), Load<be32>(BytesOf(value), 36).value());
    TNQ_Log_FillGfdSubTnlInfoAck(LogAnswer(value.RtnCode, value.State, value.SubState, value.FTID, 0), ctx);
    // Lenient, unlike the IPv6 twin: leftover bytes behind the last sub-TLV do not fail the
    // message. The result is passed on as it is, so TNQ_ERR_FAILED can reach the caller.
    return DecodeSubTlvs(tlv, sizeof(TunnelValue), Walk::Lenient, alarm, mismatch, ifInfo, kTunnelLength, ctx);
}

namespace {

// Makes no length test; TNQ_DecTlvGfdTunnelV6 has to do it first.
void TNQ_DecTlvGfdLinkTunnelIpv6(const Tlv& tlv, GfdiTunnelIpv6Record& record, TNQ_LOCAL_S& ctx) {
    CopyHeader(tlv, record);
    record.value = tlv.As<TunnelIpv6Value>();
    record.value.OamServiceType = 0;
    std::ranges::fill(record.value.reserved2, 0);
    const TunnelIpv6Value& value = record.value;
    TNQ_INFO(ctx,
             "TNQ Decode level-1 tlv for notify subscribe tunnel from gfd(IPV6):[Tlvtype=%u, TlvLen=%u]"
             "[TunnelNameIndex=%u, FTID=%u, ProtocolType=%u, DstAddr=%s],[State=%u, SubState=%u].",
             record.type, record.length, value.TunnelNameIndex.value(), value.FTID.value(), value.ProtocolType.value(),
             Ipv6Text(value.DstAddr).c_str(), value.State.value(), value.SubState.value());
}

// Like the tunnel helper above, relies on its caller, TNQ_DecTlvGfdTelspEgressIpv6, to have
// checked the length.
void TNQ_SetTlvGfdTelspEgressIpv6(const Tlv& tlv, GfdiEgressIpv6Record& record, TNQ_LOCAL_S& ctx) {
    CopyHeader(tlv, record);
    record.value = tlv.As<TeLspEgressIpv6Value>();
    record.value.reserved = 0;
    const TeLspEgressIpv6Value& value = record.value;
    TNQ_INFO(ctx,
             "TNQ Decode level-1 tlv for notify subscribe IPV6 egress oam from gfd:[Tlvtype=%u, TlvLen=%u, RtnCode=%u, "
             "State=%u, RemoteLsrId=%s, RemoteTnlId=%u, VrIndex=%u, Handle=%u.]",
             record.type, record.length, value.RtnCode.value(), value.State.value(),
             Ipv6Text(value.RemoteLsrId).c_str(), value.RemoteTnlId.value(), value.VrIndex.value(),
             value.Handle.value());
}

// Translates the ring key into host-order members instead of keeping the wire struct. Direction
// changes its coding on the way: 0 on the wire becomes 1 (east), and any other value becomes 2
// (west). The initialisers are positional, so they must follow the member order of GfdiRingRecord.
void TNQ_DecTlvGfdRing(const Tlv& tlv, GfdiRingRecord& record, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<RingValue>();
    record = {tlv.type,
              static_cast<uint16_t>(tlv.value.size()),
              value.RtnCode,
              value.RingID,
              static_cast<uint8_t>(value.Direction == 0 ? 1 : 2),
              value.VrIndex,
              value.State,
              value.SubState,
              value.Handle};
    TNQ_INFO(ctx,
             "TNQ Decode level-1 tlv for notify subscribe ring from gfd:[Tlvtype=%u, TlvLen=%u][RingID=%u, "
             "Direction=%u, RtnCode=%u, VrIndex=0x%x],[State=%u, SubState=%u, handle = %u].",
             record.type, record.length, record.RingID, record.Direction, record.RtnCode, record.VrIndex, record.State,
             record.SubState, record.Handle);
}

}  // namespace

Result TNQ_DecTlvGfdTunnelV6(const Tlv& tlv, GfdiTunnelIpv6Record& record, GfdiLinkAlarm& alarm,
                             TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx) {
    if (tlv.value.size() < sizeof(TunnelIpv6Value)) return ReportDecode(kTunnelLength, ctx);
    TNQ_DecTlvGfdLinkTunnelIpv6(tlv, record, ctx);
    const TunnelIpv6Value& value = record.value;
    TNQ_Log_FillGfdSubTnlIpv6InfoAck(LogAnswer(value.RtnCode, value.State, value.SubState, value.FTID, 0), ctx);
    const Result result =
        DecodeSubTlvs(tlv, sizeof(TunnelIpv6Value), Walk::Exact, alarm, mismatch, ifInfo, kTunnelLength, ctx);
    // Folds every failure into TNQ_ERR, including TNQ_ERR_FAILED from a mismatch copy, so callers
    // here cannot tell lack of memory from a malformed TLV.
    return result == TNQ_OK ? TNQ_OK : TNQ_ERR;
}

// Does not test the TLV type, which it only stores; TNQ_CheckMsgGfdiEgressOamTtsiSubsAck compares
// it afterwards. After an error from the sub-TLV walk the record is already filled, but the
// message must still count as malformed.
Result TNQ_DecTlvGfdTelspEgress(const Tlv& tlv, GfdiEgressRecord& record, GfdiLinkAlarm& alarm,
                                TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx) {
    constexpr const char* kLength = "check tlv length failed when decode TLV_GFDI_TYPE_TELSP_EGRESS";
    if (tlv.value.size() < sizeof(TeLspEgressValue)) return ReportDecode(kLength, ctx);
    CopyHeader(tlv, record);
    record.value = tlv.As<TeLspEgressValue>();
    record.value.reserved = 0;
    const TeLspEgressValue& value = record.value;
    TNQ_INFO(ctx,
             "TNQ Decode level-1 tlv for notify subscribe egress oam from gfd:[Tlvtype=%u, TlvLen=%u, RtnCode=%u, "
             "State=%u, RemoteLsrId=%u, RemoteTunnelId=%u, VrIndex=%u, Handle=%u.]",
             record.type, record.length, value.RtnCode.value(), value.State.value(), value.RemoteLsrId.value(),
             value.RemoteTunnelId.value(), value.VrIndex.value(), value.Handle.value());
    return DecodeSubTlvs(tlv, sizeof(TeLspEgressValue), Walk::Exact, alarm, mismatch, ifInfo, kLength, ctx);
}

Result TNQ_DecTlvGfdTelspEgressIpv6(const Tlv& tlv, GfdiEgressIpv6Record& record, GfdiLinkAlarm& alarm,
                                    TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx) {
    constexpr const char* kLength = "check tlv length failed when decode TLV_GFDI_TELSP_EGRESS_S_IPV6";
    // Must precede TNQ_SetTlvGfdTelspEgressIpv6, which reads the fixed part without a test of its
    // own.
    if (tlv.value.size() < sizeof(TeLspEgressIpv6Value)) return ReportDecode(kLength, ctx);
    TNQ_SetTlvGfdTelspEgressIpv6(tlv, record, ctx);
    return DecodeSubTlvs(tlv, sizeof(TeLspEgressIpv6Value), Walk::Exact, alarm, mismatch, ifInfo, kLength, ctx);
}

// Same course as the egress decoders, but no field of the value is cleared: the record holds the
// fixed part just as it was received.
Result TNQ_DecTlvGfdSlsp(const Tlv& tlv, GfdiSlspRecord& record, GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S* mismatch,
                         GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx) {
    constexpr const char* kLength = "check tlv length failed when decode TLV_GFDI_TYPE_SLSP";
    if (tlv.value.size() < sizeof(SlspValue)) return ReportDecode(kLength, ctx);
    CopyHeader(tlv, record);
    record.value = tlv.As<SlspValue>();
    const SlspValue& value = record.value;
    TNQ_INFO(ctx,
             "TNQ Decode level-1 tlv for notify subscribe egress from gfd:[Tlvtype=%u, TlvLen=%u, RtnCode=%u, "
             "SLspNameIndex=%u, XCID=%u, State=0x%x], SubState=%u, Handle=%u, FTID=%u, ProtocolType=%u, VrfIndex=%u.]",
             record.type, record.length, value.RtnCode.value(), value.SLspNameIndex.value(), value.XCID.value(),
             value.State.value(), value.SubState.value(), value.Handle.value(), value.FTID.value(),
             value.ProtocolType.value(), value.VrfIndex.value());
    return DecodeSubTlvs(tlv, sizeof(SlspValue), Walk::Exact, alarm, mismatch, ifInfo, kLength, ctx);
}

// A TLV of another type is reported and answered with TNQ_OK, with record and alarm untouched, so
// the caller must start from zeroed ones. The null interface argument means that interface and XC
// sub-TLVs in a ring notice are passed over.
Result TNQ_DecTlvGfdRingNotify(const Tlv& tlv, GfdiRingRecord& record, GfdiLinkAlarm& alarm,
                               TNQ_ALARM_MISMATCH_S* mismatch, TNQ_LOCAL_S& ctx) {
    if (tlv.type != TLV_GFDI_LINKTYPE_RING_S) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType =0x%x]", tlv.type);
        TNQ_INFO(ctx, "TNQ receive GFD notify ring msg.");
        return TNQ_OK;
    }
    TNQ_DecTlvGfdRing(tlv, record, ctx);
    const Result result = DecodeSubTlvs(tlv, sizeof(RingValue), Walk::Lenient, alarm, mismatch, nullptr,
                                        "check tlv length failed when decode TLV_GFDI_LINKTYPE_RING_S", ctx);
    TNQ_INFO(ctx, "TNQ receive GFD notify ring msg.");
    return result;
}

namespace {

// Splits the value into the fixed part and as many whole CRC records as follow it. On success a
// non-empty `list` belongs to the caller. What `list` held on entry is dropped without being
// freed, so it must not own memory.
Result TNQ_DecTlvGfdCrc(const Tlv& tlv, GfdiCrcRecord& record, std::span<CrcRecord>& list, TNQ_LOCAL_S& ctx) {
    list = {};
    // The size test comes first because the subtraction is unsigned and would wrap to a huge count
    // for a short value. The division rounds down: bytes for two records and a half give a count
    // of 2, and the rest is ignored.
    const size_t count =
        tlv.value.size() < sizeof(CrcValue) ? 0 : (tlv.value.size() - sizeof(CrcValue)) / sizeof(CrcRecord);
    const auto value = tlv.As<CrcValue>();
    record = {tlv.type, static_cast<uint16_t>(tlv.value.size()), value.RtnCode, value.InIfIndex, value.InLabel};
    if (count == 0) return TNQ_OK;
    list = TNQ_NewArray<CrcRecord>(count, MemClass::Crc, ctx);
    // The count is not zero here, so an empty span can only mean that the allocation failed. The
    // record has been filled by then, and `list` is left empty, with nothing to free.
    if (list.empty()) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for info failed");
        return TNQ_ERR;
    }
    TlvReader records(tlv.value, sizeof(CrcValue));
    // The count came from the same bytes, so each Take should find a record; the fallback fills an
    // entry with zeros instead of leaving it unset.
    for (CrcRecord& entry : list) entry = records.Take<CrcRecord>().value_or(CrcRecord{});
    return TNQ_OK;
}

// Also runs after a failure or an unknown TLV type. The list is empty then, so the count is
// printed as 0 and the loop does nothing.
void TNQ_DebugGfdCrcSubsAckInfo(const GfdiCrcRecord& record, std::span<const CrcRecord> list, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive GFD msg :\r\n Key: InIfIndex=%u, InLabel=%u, RtnCode=%u.", record.InIfIndex, record.InLabel,
             record.RtnCode);
    TNQ_INFO(ctx, "GFD crc error info count: %u.", static_cast<unsigned>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        TNQ_INFO(ctx, "\r\n Index=%u, LsrId=0x%x, CrcerrFlag=%u, Coefficient=%u, Power=%u, CrcerrType=%u.",
                 static_cast<unsigned>(i), list[i].LsrId.value(), list[i].CrcerrFlag, list[i].Coefficient,
                 list[i].Power, list[i].CrcerrType);
    }
}

// The values serve as indexes into kCrcReceived, so the two must stay in the same order.
enum class CrcMessage { Notify, SubscribeAnswer, UnsubscribeAnswer };

// The three texts differ only in the spaces around the equals sign, which is what tells them apart
// in the log.
void ReportUnknownCrc(const Tlv& tlv, CrcMessage message, TNQ_LOCAL_S& ctx) {
    switch (message) {
        case CrcMessage::Notify:
            TNQ_GFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType=0x%x]", tlv.type);
            break;
        case CrcMessage::SubscribeAnswer:
            TNQ_GFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType = 0x%x]", tlv.type);
            break;
        case CrcMessage::UnsubscribeAnswer:
            TNQ_GFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType =0x%x]", tlv.type);
            break;
    }
}

// One entry for each CrcMessage, in the order of the enum. A new enumerator needs a text here, or
// DecodeCrc would read past the end.
constexpr const char* kCrcReceived[] = {"TNQ receive GFD notify msg.", "TNQ receive GFD subscribe ack msg.",
                                        "TNQ receive GFD unsubscribe ack msg."};

// Common body of the three CRC decoders; `message` only selects log texts. For another TLV type
// the answer is TNQ_OK with an empty list, and `record` is left alone but still printed below, so
// the caller must have initialised it.
Result DecodeCrc(const Tlv& tlv, GfdiCrcRecord& record, std::span<CrcRecord>& list, CrcMessage message,
                 TNQ_LOCAL_S& ctx) {
    Result result = TNQ_OK;
    if (tlv.type == TLV_GFDI_TYPE_CRC) {
        result = TNQ_DecTlvGfdCrc(tlv, record, list, ctx);
    } else {
        list = {};
        ReportUnknownCrc(tlv, message, ctx);
    }
    TNQ_INFO(ctx, "%s", kCrcReceived[static_cast<size_t>(message)]);
    TNQ_DebugGfdCrcSubsAckInfo(record, list, ctx);
    return result;
}

}  // namespace

Result TNQ_DecTlvGfdCrcGfdNotify(const Tlv& tlv, GfdiCrcRecord& record, std::span<CrcRecord>& list, TNQ_LOCAL_S& ctx) {
    return DecodeCrc(tlv, record, list, CrcMessage::Notify, ctx);
}

Result TNQ_DecTlvGfdCrcSubsAck(const Tlv& tlv, GfdiCrcRecord& record, std::span<CrcRecord>& list, TNQ_LOCAL_S& ctx) {
    return DecodeCrc(tlv, record, list, CrcMessage::SubscribeAnswer, ctx);
}

Result TNQ_DecTlvCrcGfdUnSubsAck(const Tlv& tlv, GfdiCrcRecord& record, std::span<CrcRecord>& list, TNQ_LOCAL_S& ctx) {
    return DecodeCrc(tlv, record, list, CrcMessage::UnsubscribeAnswer, ctx);
}

// ---- Checks ----

namespace {

constexpr const char* kWrongType = "The tlv type is error when proc gfd subs ack";
constexpr const char* kWrongLength = "The tlv length is error when proc gfd subs ack";
constexpr const char* kWrongTypeV6 = "The tlv type is error when proc gfd subs(V6) ack";
constexpr const char* kWrongLengthV6 = "The tlv length is error when proc gfd subs(V6) ack";

// The type is judged first, so a message that is wrong in both respects yields a single report,
// the one about its type.
Result Check(bool typeOk, bool lengthOk, const char* typeText, const char* lengthText, TNQ_LOCAL_S& ctx) {
    if (!typeOk) return ReportDecode(typeText, ctx);
    if (!lengthOk) return ReportDecode(lengthText, ctx);
    return TNQ_OK;
}

// Works on what TNQ_DecTlvGfdLinkAlarm stored. If the answer carried no link alarm, the alarm is
// still zero and fails on its type, so this check also makes the link alarm mandatory.
Result CheckAlarm(const GfdiLinkAlarm& alarm, const char* typeText, const char* lengthText, TNQ_LOCAL_S& ctx) {
    return Check(alarm.type == TLV_GFDI_TYPE_ALARM, alarm.length == sizeof(LinkAlarmValue), typeText, lengthText, ctx);
}

// Run it after the decoder, on the record and alarm that it filled. The key's own length is not
// compared, because it varies with the sub-TLVs; only the link alarm must have its exact size.
template <class Record>
Result CheckKeyAndAlarm(const Record& record, uint16_t type, const GfdiLinkAlarm& alarm, const char* typeText,
                        const char* lengthText, TNQ_LOCAL_S& ctx) {
    if (record.type != type) return ReportDecode(typeText, ctx);
    return CheckAlarm(alarm, typeText, lengthText, ctx);
}

}  // namespace

// Looks at the raw TLV, so it does not depend on a decoded record. The size must match exactly:
// anything behind the fixed part makes the answer malformed.
Result TNQ_CheckMsgGfdiSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Check(tlv.type == TLV_GFDI_TYPE_TELSP, tlv.value.size() == sizeof(TeLspValue), kWrongType, kWrongLength,
                 ctx);
}

Result TNQ_CheckMsgGfdiTnlSubsAck(const GfdiTunnelRecord& record, const GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx) {
    return CheckKeyAndAlarm(record, TLV_GFDI_TYPE_TUNNEL, alarm, kWrongType, kWrongLength, ctx);
}

Result TNQ_CheckMsgGfdiTnlIpv6SubsAck(const GfdiTunnelIpv6Record& record, const GfdiLinkAlarm& alarm,
                                      TNQ_LOCAL_S& ctx) {
    return CheckKeyAndAlarm(record, TLV_GFDI_TYPE_TUNNEL_IPV6, alarm, kWrongTypeV6, kWrongLengthV6, ctx);
}

Result TNQ_CheckMsgGfdiEgressOamTtsiSubsAck(const GfdiEgressRecord& record, const GfdiLinkAlarm& alarm,
                                            TNQ_LOCAL_S& ctx) {
    return CheckKeyAndAlarm(record, TLV_GFDI_TYPE_TELSP_EGRESS, alarm, kWrongType, kWrongLength, ctx);
}

Result TNQ_CheckMsgGfdiEgressOamTtsiIpv6SubsAck(const GfdiEgressIpv6Record& record, const GfdiLinkAlarm& alarm,
                                                TNQ_LOCAL_S& ctx) {
    return CheckKeyAndAlarm(record, TLV_GFDI_TYPE_TELSP_EGRESS_IPV6, alarm, kWrongTypeV6, kWrongLengthV6, ctx);
}

// The value holds the fixed part, the link alarm and each mismatch that was copied.
Result TNQ_CheckMsgGfdiEgressOamSlspSubsAck(const GfdiSlspRecord& record, const GfdiLinkAlarm& alarm,
                                            const TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx) {
    if (record.type != TLV_GFDI_TYPE_SLSP) return ReportDecode(kWrongType, ctx);
    // The record's length spans the sub-TLV headers as well as their values, so each part has to
    // be counted with its TlvHeader.
    constexpr size_t kY1711 = sizeof(TlvHeader) + sizeof(Y1711MismatchValue);
    constexpr size_t kY1731 = sizeof(TlvHeader) + sizeof(Y1731MismatchValue);
    size_t expected = sizeof(SlspValue) + sizeof(TlvHeader) + sizeof(LinkAlarmValue);
    // A null slot adds nothing. With only a CV copy, the sum is the fixed part, header plus link
    // alarm, and header plus one Y1711MismatchValue. Sub-TLVs that leave no copy, such as
    // interface information, are not in the sum, so an answer that carries one does not match.
    for (const Y1711Mismatch* copy : mismatch.y1711) expected += copy ? kY1711 : 0;
    expected += mismatch.y1731 ? kY1731 : 0;
    Result result = TNQ_OK;
    // A wrong length does not end the check: the link alarm is still examined below, so both
    // reasons can be recorded, and either one makes the answer TNQ_ERR.
    if (record.length != expected) {
        result = ReportDecode("The tlv length is error when proc gfd egress oam subs ack", ctx);
    }
    if (CheckAlarm(alarm, kWrongType, kWrongLength, ctx) != TNQ_OK) result = TNQ_ERR;
    return result;
}

// Answers to an unsubscription are held to the bare fixed part, with no link alarm behind it. That
// is why these checks take the raw TLV and an exact size, where the subscription checks take a
// decoded record and alarm.
Result TNQ_CheckMsgGfdiEgressOamTtsiUnSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Check(tlv.type == TLV_GFDI_TYPE_TELSP_EGRESS, tlv.value.size() == sizeof(TeLspEgressValue), kWrongType,
                 kWrongLength, ctx);
}

Result TNQ_CheckMsgGfdiEgressOamTtsiIpv6UnSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Check(tlv.type == TLV_GFDI_TYPE_TELSP_EGRESS_IPV6, tlv.value.size() == sizeof(TeLspEgressIpv6Value),
                 kWrongTypeV6, kWrongLengthV6, ctx);
}

Result TNQ_CheckMsgGfdiEgressOamSlspUnSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return Check(tlv.type == TLV_GFDI_TYPE_SLSP, tlv.value.size() == sizeof(SlspValue),
                 "The tlv type is error when proc gfd unsubs ack", "The tlv length is error when proc gfd unsubs ack",
                 ctx);
}

void TNQ_RecordReceivedGfdEgressOam(const GfdiEgressRecord& record, const GfdiLinkAlarm* alarm, BlackBoxEvent event,
                                    TNQ_LOCAL_S& ctx) {
    // The tunnel ID is cut to its low 16 bits for the black box: 65537 would be noted as 1.
    const EgressOamSubject subject{true, record.value.RemoteLsrId, static_cast<uint16_t>(record.value.RemoteTunnelId),
                                   0};
    // Stays empty when `alarm` is null, which is how an answer is noted without an alarm. For a
    // notice, the alarm type noted is the one in the decoded alarm, so an RDI bit removed during
    // decoding does not appear.
    std::optional<OamAlarm> noted;
    if (alarm) noted = OamAlarm{alarm->AlarmType, alarm->DetectType, alarm->uiFeNodeId};
    TNQ_RecordNotifyGfdEgressOamInfoBlackBox(subject, noted, BlackBoxDirection::Receive, event, ctx);
}
