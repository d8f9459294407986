// Between GFDI's messages and the entries and records on TNQ's side of them.
#pragma once

#include "display/black_box.h"
#include "liveness/gfdi_entry.h"
#include "tnq/oam.h"

#define TNQ_GFDI_ERROR(ctx, type, msgType, ...) TNQ_PEER_ERROR(ctx, type, Interface::Gfdi, msgType, __VA_ARGS__)

// True, once reported, when `out` has less room than `needed`. The format prints the two.
#define TNQ_GFDI_SHORT_OF(ctx, out, needed, msgType, format)                                                           \
    ((out).Room() < (needed) ? (TNQ_GFDI_ERROR(ctx, ErrorType::Encode, msgType, format, static_cast<unsigned>(needed), \
                                               static_cast<unsigned>((out).Room())),                                   \
                                true)                                                                                  \
                             : false)

// ---- Packers (gfdi_encode.cpp). They answer TNQ_OK, TNQ_ERR_NO_ROOM or TNQ_ERR_CANNOT_PACK. ----

// Whole messages. `pack` carries the transaction number.
Result TNQ_PackGfdiMsgRegister(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackGfdiMsgSubs(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx);
Result TNQ_PackGfdiMsgCrcSubs(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx);
Result TNQ_PackGfdiMsgRingSubs(const TNQ_PACK_MSG_PARA_S& pack, const GfdiRingEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx);
// The notify and INFO_COMPLETE echoes.
Result TNQ_PackGfdiMsgNotify(GfdiAnswerEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackGfdiMsgInfoComplete(GfdiAnswerEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

// One subscription TLV, for a message of its own or behind another's.
Result TNQ_PackGfdiTlvSubs(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GFD_SUBS_ENTRY_S& entry, TlvWriter& out,
                           TNQ_LOCAL_S& ctx);
Result TNQ_PackGfdiTlvRingSubs(const TNQ_PACK_MSG_PARA_S& pack, const GfdiRingEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx);
// The service type that a tunnel's TP-OAM subscription tells GTPOAM, in the IPv6 layout or the IPv4 one.
uint8_t TNQ_GetGfdTnlSubsServiceType(const OamParameters& oam, bool ipv6Layout);

// ---- Decoders (gfdi_decode.cpp) ----

// The state that a notice's wire value stands for, or the stored one when it stands for none.
inline FaultState StateOfWire(uint32_t wire, FaultState stored) {
    switch (static_cast<gfdi::WireState>(wire)) {
        case gfdi::WireState::Unknown: return FaultState::Unknown;
        case gfdi::WireState::Down: return FaultState::Down;
        case gfdi::WireState::Up: return FaultState::Up;
        default: return stored;
    }
}

// A key TLV's header and fixed part. The bytes that the decoder does not copy stay zero.
template <WireLayout Value>
struct GfdiKeyRecord {
    uint16_t type;
    uint16_t length;  // of the whole value, sub-TLVs included
    Value value;
};
using GfdiTeLspRecord = GfdiKeyRecord<gfdi::TeLspValue>;
using GfdiTunnelRecord = GfdiKeyRecord<gfdi::TunnelValue>;
using GfdiTunnelIpv6Record = GfdiKeyRecord<gfdi::TunnelIpv6Value>;
using GfdiEgressRecord = GfdiKeyRecord<gfdi::TeLspEgressValue>;
using GfdiEgressIpv6Record = GfdiKeyRecord<gfdi::TeLspEgressIpv6Value>;
using GfdiSlspRecord = GfdiKeyRecord<gfdi::SlspValue>;

struct GfdiRingRecord {
    uint16_t type;
    uint16_t length;
    uint32_t RtnCode;
    uint32_t RingID;
    uint8_t Direction;  // 1 east, 2 west
    uint32_t VrIndex;
    uint32_t State;
    uint32_t SubState;
    uint32_t Handle;
};

struct GfdiCrcRecord {
    uint16_t type;
    uint16_t length;
    uint32_t RtnCode;
    uint32_t InIfIndex;
    uint32_t InLabel;
};

// Zero throughout when the key TLV carried no link alarm.
struct GfdiLinkAlarm {
    uint16_t type;
    uint16_t length;
    uint32_t AlarmType;
    uint8_t DetectType;
    uint8_t RdiEnable;
    uint32_t uiFeNodeId;

    bool IsWhole() const { return type == gfdi::TLV_GFDI_TYPE_ALARM && length == sizeof(gfdi::LinkAlarmValue); }
};

struct GfdiIfInfo {
    uint32_t ifIndex;
    uint32_t tpOamXcIndex;
};

// The first of the mismatch bits that is set, or `prior`.
uint32_t TNQ_GetAlarmTypeFromBitAlarm(uint32_t bits, uint32_t prior);

// Each answers TNQ_OK, or TNQ_ERR for a malformed TLV. Mismatch copies go into `mismatch`, whose holder frees
// them (TNQ_FreeAlarmMismatchMem) on every path.
Result TNQ_DecTlvGfdTeLsp(const Tlv& tlv, GfdiTeLspRecord& record, TNQ_LOCAL_S& ctx);
// Only a TLV 8 is decoded; another is recorded and leaves the record zero, with TNQ_OK.
Result TNQ_DecTlvGfdUnSubsAck(const Tlv& tlv, GfdiTeLspRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGfdGfdNotifyAck(const Tlv& tlv, GfdiTeLspRecord& record, TNQ_LOCAL_S& ctx);
// Without `mismatch` or `ifInfo`, mismatch and interface sub-TLVs are not kept.
Result TNQ_DecTlvGfdTunnel(const Tlv& tlv, GfdiTunnelRecord& record, GfdiLinkAlarm& alarm,
                           TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGfdTunnelV6(const Tlv& tlv, GfdiTunnelIpv6Record& record, GfdiLinkAlarm& alarm,
                             TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGfdTelspEgress(const Tlv& tlv, GfdiEgressRecord& record, GfdiLinkAlarm& alarm,
                                TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx);
// Notes in the black box an IPv4 egress OAM record that GFDI brought: an answer, or a notice with its alarm.
void TNQ_RecordReceivedGfdEgressOam(const GfdiEgressRecord& record, const GfdiLinkAlarm* alarm, BlackBoxEvent event,
                                    TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGfdTelspEgressIpv6(const Tlv& tlv, GfdiEgressIpv6Record& record, GfdiLinkAlarm& alarm,
                                    TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGfdSlsp(const Tlv& tlv, GfdiSlspRecord& record, GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S* mismatch,
                         GfdiIfInfo* ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGfdRingNotify(const Tlv& tlv, GfdiRingRecord& record, GfdiLinkAlarm& alarm,
                               TNQ_ALARM_MISMATCH_S* mismatch, TNQ_LOCAL_S& ctx);

// The CRC records behind the fixed part, allocated for the caller, who frees them with TNQ_Delete(data()).
Result TNQ_DecTlvGfdCrcGfdNotify(const Tlv& tlv, GfdiCrcRecord& record, std::span<gfdi::CrcRecord>& list,
                                 TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGfdCrcSubsAck(const Tlv& tlv, GfdiCrcRecord& record, std::span<gfdi::CrcRecord>& list,
                               TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvCrcGfdUnSubsAck(const Tlv& tlv, GfdiCrcRecord& record, std::span<gfdi::CrcRecord>& list,
                                 TNQ_LOCAL_S& ctx);

// One alarm sub-TLV: TNQ_OK, TNQ_ERR, or TNQ_ERR_FAILED without memory for a copy.
Result TNQ_DecGfdAlarmInfo(const Tlv& subTlv, GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S* mismatch, GfdiIfInfo* ifInfo,
                           TNQ_LOCAL_S& ctx);

// The checks of an acknowledgement: TNQ_OK when it is well formed, else TNQ_ERR with a record of why.
Result TNQ_CheckMsgGfdiSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiTnlSubsAck(const GfdiTunnelRecord& record, const GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiTnlIpv6SubsAck(const GfdiTunnelIpv6Record& record, const GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiEgressOamTtsiSubsAck(const GfdiEgressRecord& record, const GfdiLinkAlarm& alarm,
                                            TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiEgressOamTtsiIpv6SubsAck(const GfdiEgressIpv6Record& record, const GfdiLinkAlarm& alarm,
                                                TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiEgressOamSlspSubsAck(const GfdiSlspRecord& record, const GfdiLinkAlarm& alarm,
                                            const TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiEgressOamTtsiUnSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiEgressOamTtsiIpv6UnSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiEgressOamSlspUnSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
