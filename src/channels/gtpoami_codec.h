// Between GTPOAMI's messages and the entries and records on TNQ's side of them.
#pragma once

#include "channels/gtpoam.h"
#include "tnq/wire/gtpoami.h"

#define TNQ_GTPOAMI_ERROR(ctx, type, msgType, ...) TNQ_PEER_ERROR(ctx, type, Interface::Gtpoami, msgType, __VA_ARGS__)

// True, once reported, when `out` has less room than `needed`. The format prints the two.
#define TNQ_GTPOAMI_SHORT_OF(ctx, out, needed, msgType, format)                                                        \
    ((out).Room() < (needed) ? (TNQ_GTPOAMI_ERROR(ctx, ErrorType::Encode, msgType, format,                             \
                                                  static_cast<unsigned>(needed), static_cast<unsigned>((out).Room())), \
                                true)                                                                                  \
                             : false)

namespace gtpoami {

// The batch update goes in the first, all else in the second.
inline constexpr uint16_t kBatchSpace = 0x8E01;
inline constexpr uint16_t kSpace = 0x8E02;

inline constexpr uint32_t kOperNotifySeqAnswer = MakeAnswerOper(MSG_GTPOAMI_TYPE_NOTIFY, TLV_GTPOAMI_TYPE_NOTIFY_SEQ);
inline constexpr uint32_t kOperAddTtsi = TNQ_GTPOAM_ADD_EGRESS_OAM;
inline constexpr uint32_t kOperAddTelsp = TNQ_GTPOAM_ADD_STATIC_EGRESS_OAM;
inline constexpr uint32_t kOperAddTtsiV6 = TNQ_GTPOAM_ADD_IPV6_EGRESS_OAM;

constexpr bool IsEgressOamTlv(uint16_t tlvType) {
    return tlvType == TLV_GTPOAMI_TYPE_TTSI || tlvType == TLV_GTPOAMI_TYPE_TELSP || tlvType == TLV_GTPOAMI_TYPE_TTSI_V6;
}

// Batch phases.
enum BatchPhase : uint8_t { kBatchDone = 0, kBatchTunnels = 3, kBatchEgressOam = 15 };

}  // namespace gtpoami

// How every kind begins. A control or answer entry holds no more. The number is what the get-SN callback
// reports: the transaction number answered, the tunnel's or backward tunnel's name index, the batch's cursor.
struct GtpoamiEntry {
    gtpoami::EntryKind uiKind;
    uint32_t uiNumber;
};

// A tunnel's session; the number is its name index.
struct TNQ_GTPOAM_SESSION_ENTRY_S : GtpoamiEntry {
    uint32_t uiSLspNameId;  // 0 for a TE tunnel
};

// An egress OAM; the number is the backward tunnel's name index.
struct TNQ_GTPOAM_EGRESS_OAM_ENTRY_S : GtpoamiEntry {
    TNQ_LSP_KEY_S key;
};

// The batch: one entry packed again and again from its cursors. The number is the tunnel cursor.
struct TNQ_GTPOAM_SMOOTH_ENTRY_S : GtpoamiEntry {
    uint8_t ucPhase;  // gtpoami::BatchPhase
    bool ucPackAgain;
    uint32_t uiSLspNameId;            // of the tunnel being written
    TNQ_LSP_KEY_S stEgressOamCursor;  // type None once the egress pass has ended
};

// What an acknowledged TLV says, field by field, as the decoders fill them. The caller zeroes them.
struct GtpoamTunnelRecord {
    uint16_t tlvType;
    uint16_t length;
    uint32_t TunnelNameIndex;
    uint32_t VrId;
    uint32_t VRFIndex;
    uint8_t TunnelType;
    uint32_t FTID;
};

struct GtpoamTtsiRecord {
    uint16_t tlvType;
    uint16_t length;
    Ipv4Addr LocalTtsiLsrId;
    uint32_t LocalTtsiTunnelId;
    Ipv4Addr RemoteTtsiLsrId;
    uint32_t RemoteTtsiTunnelId;
};

struct GtpoamTtsiV6Record {
    uint16_t tlvType;
    uint16_t length;
    Ipv6Addr LocalTtsiLsrId;
    uint32_t LocalTtsiTunnelId;
    Ipv6Addr RemoteTtsiLsrId;
    uint32_t RemoteTtsiTunnelId;
};

struct GtpoamTelspRecord {
    uint16_t tlvType;
    uint16_t length;
    uint32_t LspNameIndex;
    uint32_t VrId;
};

// The egress-OAM TLV of a key: 8 for a static CR-LSP, 13 for an IPv6 or SRH key, else 7.
uint16_t TNQ_GtpoamEgressOamTlvType(const TNQ_LSP_KEY_S& key);

// ---- Encoders (gtpoami_encode.cpp). Their packers have asked for the room. ----

gtpoami::GTPOAMI_MSG_HEADER_S& TNQ_EncodeGtpoamiHeader(TlvWriter& out, uint8_t msgType, uint32_t transNum,
                                                       uint32_t seqNum, bool answer = false);
void TNQ_EncodeMsgGtpoamiCollectAck(TlvWriter& out, uint32_t transNum, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgGtpoamiSmoothReqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgGtpoamiTnlDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                   const TNQ_GTPOAM_SESSION_ENTRY_S& entry, const TNQ_TUNNEL_CB_S& tunnel,
                                   TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvGtpoamiTnlDetect(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                   const TNQ_GTPOAM_SESSION_ENTRY_S& entry, const TNQ_TUNNEL_CB_S& tunnel,
                                   TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgGtpoamiDelTnlDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                      const TNQ_GTPOAM_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvGtpoamiDelTnlDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                      const TNQ_GTPOAM_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgGtpoamiEgressOam(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                   const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvGtpoamiEgressOam(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                   const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry, TNQ_LOCAL_S& ctx);

// ---- Decoders (gtpoami_decode.cpp): a short value reads as zero-padded. ----

Result TNQ_DecTlvGtpoamSmoothCode(const Tlv& tlv, uint32_t& code, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGtpoamiAddTunnel(const Tlv& tlv, GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGtpoamiAddTunnelIpv6(const Tlv& tlv, GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGtpoamiTtsi(const Tlv& tlv, GtpoamTtsiRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGtpoamiTtsiIpv6(const Tlv& tlv, GtpoamTtsiV6Record& record, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGtpoamiTelsp(const Tlv& tlv, GtpoamTelspRecord& record, TNQ_LOCAL_S& ctx);
// TNQ_ERR_MSG_LENGTH for a TLV other than 4 and 6.
Result TNQ_DecTlvTpoamiDelAck(const Tlv& tlv, GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvGtpoamiDelTunnel(const Tlv& tlv, GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx);

// ---- Packers (gtpoami_pack.cpp, gtpoami_batch.cpp): TNQ_OK, TNQ_ERR_NO_ROOM or TNQ_ERR_CANNOT_PACK. ----

Result TNQ_PackGtpoamiMsgCollectAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackGtpoamiMsgSmoothReqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackGtpoamiMsgNotify(Channel channel, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackGtpoamiMsgSmooth(Channel channel, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackGtpoamiMsgSession(const TNQ_PACK_MSG_PARA_S& pack, GtpoamiEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
Result TNQ_PackGtpoamiTlvAddTnlSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackGtpoamiTlvDelTnlSession(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_SESSION_ENTRY_S& entry,
                                       TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackGtpoamiTlvEgressOam(const TNQ_PACK_MSG_PARA_S& pack, const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry,
                                   TlvWriter& out, TNQ_LOCAL_S& ctx);
// TNQ_OK with a message, TNQ_ERR_NO_ROOM with none while the batch goes on, TNQ_PACK_PASS_OVER at its end.
Result TNQ_PackGtpoamiMsgSmoothData(const TNQ_PACK_MSG_PARA_S& pack, TNQ_GTPOAM_SMOOTH_ENTRY_S& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx);

// ---- What GTPOAM's answers set off (gtpoami_receive.cpp): TNQ_OK, or TNQ_ERR for an answer that is refused. ----

Result TNQ_ProcGtpoamiAddTnlAck(const GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGtpoamiDelTnlAck(const GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx);
// 1 when the nested tunnel names another VRF, and the answer is not taken.
Result TNQ_ProcGtpoamiAddEgressOamAck(const GtpoamTunnelRecord& tunnel, const TNQ_LSP_KEY_S& key, uint32_t oper,
                                      TNQ_LOCAL_S& ctx);

// Whether the answer to a batch's begin or end matches the one outstanding: TNQ_OK, or TNQ_ERR. A probe that
// cannot be had leaves it unmatched, as for every other answer of the channel.
Result TNQ_VerifyGtpoamiSmoothMsg(uint32_t oper, TNQ_LOCAL_S& ctx);
