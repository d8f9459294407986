// The client side of CRC-error awareness: the sub-TLVs by which TEM and RSVP say that an LSP supports it
// and what CRC state a tunnel has, the answer to a subscription to LSPs' CRC information, and the
// notification of an LSP's rates to every subscriber.
//
// The notification holds only the LSP's key; its rates are read when it is packed. An LSP that is gone
// by then gives an empty TLV, which the NOTIFY_EVENT writer refuses, and the entry is dropped.
#include "client/crc.h"
#include "client/decode.h"
#include "client/encode.h"
#include "client/feature_codec.h"
#include "client/queue.h"
#include "frame/peers.h"
#include "liveness/gfdi_codec.h"
#include "store/in_segment.h"
#include "store/lsp_lookup.h"
#include "tnq/crc.h"

namespace {

// The two headers and four reserved bytes. It is the value of the message's length field and the
// least buffer that the packer accepts.
constexpr uint16_t kAnswerLength = 20;

// TLV 81.
struct CrcRate {
    uint8_t CrcErrType;
    uint8_t Coefficient;
    uint8_t Power;
    uint8_t reserved;
};
static_assert(sizeof(CrcRate) == 4);

// TLV 84 and the blocks of TLV 85.
struct TunnelCrc {
    uint8_t TunnelCrcState;
    uint8_t CrcEnableFlag;
    uint8_t reserved[2];
};

struct SubscriptionCrcAnswer {
    TNQI_MSG_HEADER_S header;
    TlvHeader tlv;
    be32 reserved;
};
static_assert(sizeof(SubscriptionCrcAnswer) == kAnswerLength);

constexpr uint16_t TLV_TNQI_LSP_CRC_LABEL = 80;
constexpr uint16_t TLV_TNQI_LSP_CRC_RATE = 81;
constexpr uint32_t kOperCrcAnswer = MakeAnswerOper(MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_CRC_INFO_RSP);
constexpr uint32_t kOperCrcNotify = NotifyOper(TLV_TNQI_NOTIFY_LSP_CRC_ERROR);

constexpr TnqiSendTexts kNotifyTexts{"Alloc use data failed for tnqi lsp crc rate msg.",
                                     "Qwixt send failed for tnqi lsp rate msg[errcode=%u]."};

// Tests for a common bit, not for equality, so a type that has further bits set beside P2p's
// passes too.
bool IsPointToPoint(LspKeyType type) { return (Raw(type) & Raw(LspKeyType::P2p)) != 0; }

}  // namespace

// ---- Sub-TLVs of requests ----

void TNQ_DecSubTlvCrcLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S&) {
    request.ucLspSupportCrc = tlv.As<tnqi::OneByte>().value;
}

void TNQ_DecSubTlvTunnelCrcInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S&) {
    const auto value = tlv.As<TunnelCrc>();
    request.ucTunnelCrcState = value.TunnelCrcState;
    request.ucCrcEnableFlag = value.CrcEnableFlag;
}

// The primary LSP's block for role 0, the hot standby's for any other.
void TNQ_DecSubTlvLspCrcInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S&) {
    const auto value = tlv.As<std::array<uint8_t, 4>>();
    const size_t slot = value[0] == IF_TNQI_LSP_ROLE_PRIMARY ? TNQ_SLOT_PRIMARY : TNQ_SLOT_SECONDARY;
    // The slot follows from the role alone, so the two blocks may come in either order, and a
    // second block for the same slot replaces the first. The role is stored as received, even
    // where it is not the secondary slot's usual one.
    request.astLspCrcInfo[slot] = {static_cast<SlotRole>(value[0]), value[1], value[2], value[3]};
}

// ---- The answer to a subscription ----

Result TNQ_SendSubsLspCrcInfoAck(const TNQ_SUBSCRIBE_INFO_S& request, TNQ_COMP_INFO_S& client, uint32_t oper,
                                 TNQ_LOCAL_S& ctx) {
    // The answer carries nothing about LSPs, so a plain entry with the request's transaction
    // number is enough.
    auto* entry = TNQ_AllocSendEntry<TnqiEntry>(client.channel, ctx);
    if (!entry) {
        TNQI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for subscribe global msg.");
        return TNQ_ERR;
    }
    entry->uiMsgGroup = TnqiGroup::Answer;
    entry->uiTransNum = request.uiTransNum;
    QWIXT_SetSendEntryFlags(client.channel, entry, QWIXT_ENTRY_UNSIZED);
    if (QWIXT_RESULT result = QWIXT_Send(client.channel, oper, entry, QWIXT_NORMAL); result != QWIXT_OK) {
        TNQI_ERROR(ctx, ErrorType::Send, "Qwixt send failed for subscribe tunnel msg, [uiRet = 0x%x]", result);
    }
    return TNQ_OK;
}

// The subscriber is found by the pid in the request; an unknown pid gives TNQ_ERR and queues
// nothing. The CRC subscription itself goes unread, since the answer has no field for it.
Result TNQ_SendSubsLspCrcAckToSingleComp(const TNQ_SUBSCRIBE_INFO_S& request, const TNQ_SUBS_LSP_CRC_INFO_S&,
                                         TNQ_LOCAL_S& ctx) {
    TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(request.uiSubsPid, ctx);
    if (!client) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Donot find the comp info(pid:0x%x)", request.uiSubsPid);
        return TNQ_ERR;
    }
    return TNQ_SendSubsLspCrcInfoAck(request, *client, kOperCrcAnswer, ctx);
}

// The message has a fixed size, so its length is set at once and not by OpenTnqiMessage. The room
// is not checked here; TNQ_PackTnqiSubsLspCrcAckMsg does that first.
Result TNQ_EncMsgSubsLspCrcAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out) {
    auto& answer = out.Add<SubscriptionCrcAnswer>();
    answer.header.usMsgLen = kAnswerLength;
    answer.header.ucFlags = TNQ_MSG_FLAG_ANSWER;
    answer.header.ucMsgType = static_cast<uint8_t>(pack.usMsgType);
    answer.header.uiTransNum = pack.uiMsgSn;
    // The TLV's length counts its value only, 4 bytes, while usMsgLen counts all 20.
    answer.tlv = {TLV_TNQI_SUBS_LSP_CRC_INFO_RSP, sizeof(answer.reserved)};
    return TNQ_OK;
}

// A buffer of exactly 20 bytes is enough; at 19 nothing is written and the result is
// TNQ_ERR_NO_ROOM.
Result TNQ_PackTnqiSubsLspCrcAckMsg(TnqiEntry&, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (pack.usBufferLen < kAnswerLength) {
        TNQ_ERROR(ctx,
                  "The buffer is not enough to pack the subs lsp crc info rsp msg[usCheckLen = 0x%x], [usBufferLen = "
                  "0x%x]",
                  kAnswerLength, pack.usBufferLen);
        return TNQ_ERR_NO_ROOM;
    }
    return TNQ_EncMsgSubsLspCrcAck(pack, out);
}

// ---- The notification of an LSP's rates ----

Result TNQ_SendTnqiNotifyLspCrcRateForSingleComp(const TNQ_LSP_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    // Neither the standby state nor the key's type is checked here. TNQ_SendTnqiNotifyLspCrcRate
    // does both before it calls; without that, a key that is not point-to-point gets as far as the
    // fault report in the encoder.
    TNQ_INFO(ctx, "TNQ send TEM notify crc error for lsp[%u-%u].", key.tunnelId, key.lspId);
    const auto fill = [&](TnqiLspEntry& entry) { entry.lspKey = key; };
    return TNQ_QueueTnqiEntry<TnqiLspEntry>(client.channel, {kOperCrcNotify, TnqiGroup::LspNotify, kNotifyTexts}, fill,
                                            ctx);
}

void TNQ_SendTnqiNotifyLspCrcRate(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to create crc session!");
        return;
    }
    if (!IsPointToPoint(lsp.key.type)) return;
    for (const TNQ_SUBS_LSP_CRC_INFO_S& subscriber : ctx.lsps.crcSubscribers) {
        // A subscriber whose pid has no client record is passed over, and the result of each send
        // is dropped, so one failure does not keep the notification from the rest.
        if (TNQ_COMP_INFO_S* client = TNQ_GetCompInfoByPid(subscriber.pid, ctx)) {
            TNQ_SendTnqiNotifyLspCrcRateForSingleComp(lsp.key, *client, ctx);
        }
    }
}

// The rate goes out as its two parts, not as a computed number: coefficient 3 and power 5 become
// the bytes 3 and 5 after the source byte. That source byte tells apart the two TLVs of this type
// in one notification.
void TNQ_EncodeTlvTnqiLspCrcRate(TlvWriter& out, CrcErrorSource type, uint8_t coefficient, uint8_t power) {
    out.AddTlv(TLV_TNQI_LSP_CRC_RATE, CrcRate{Raw(type), coefficient, power, 0});
}

// Without an in-segment there is no label to give: the TLV is left out, and the rest of the
// notification is still written.
void TNQ_EncodeTlvTnqiLspCrcLabel(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_GetInsegCbByLspCb(lsp, ctx);
    if (!inSeg) {
        TNQ_INFO(ctx, "Lsp insegment is null lspXc=0x%x,lspStat=%u", lsp.LspXcIndex, Raw(lsp.LspState));
        return;
    }
    out.AddTlv<be32>(TLV_TNQI_LSP_CRC_LABEL) = inSeg->key.InLabel;
}

// The key is written first, then the ingress rate, the label and the path rate.
// TNQ_DecTnqiTlvNotifyLspCrcErr relies on the key's place when a client echoes the notification.
void TNQ_EncodeTlvTnqiNotifyLspCrcErr(const TnqiLspEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = entry.lspKey;
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx,
                  "Encode TLV Tnqi Lsp Crc Err for P2pLspKey info:KeyType=0x%x, EgressAddr=0x%x, LspID=%u, "
                  "TunnelID=%u, SenderAddr=0x%x.",
                  Raw(key.type), key.Ipv4().egress, key.lspId, key.tunnelId, key.Ipv4().sender);
        return;
    }
    if (!IsPointToPoint(lsp->key.type))
        TNQ_REPORT_FAULT("a CRC notification for an LSP of key type 0x%x", Raw(key.type));
    // Opened only after the lookup has succeeded, so an LSP that is gone leaves nothing in the
    // writer.
    auto tlv = out.Open(TLV_TNQI_NOTIFY_LSP_CRC_ERROR);
    TNQ_EncodeTlvTnqiP2pLspKey(out, lsp->key, ctx);
    // An LSP with no record is reported with coefficient and power 0 for both sources. The zero
    // record is a named local because rates may refer to it until the function ends.
    const TNQ_CRC_RATE_RECORD_S none{};
    const TNQ_CRC_RATE_RECORD_S& rates = lsp->CrcRateRecord ? *lsp->CrcRateRecord : none;
    TNQ_EncodeTlvTnqiLspCrcRate(out, CrcErrorSource::IngressReceived, rates.IngressReveiveCrcRateCoe,
                                rates.IngressReveiveCrcRatePow);
    TNQ_EncodeTlvTnqiLspCrcLabel(out, *lsp, ctx);
    TNQ_EncodeTlvTnqiLspCrcRate(out, CrcErrorSource::PathReported, rates.PathReportCrcRateCoe,
                                rates.PathReportCrcRatePow);
}

// The key sub-TLV must lie inside the acknowledgement's TLV.
Result TNQ_DecTnqiTlvNotifyLspCrcErr(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TlvReader subTlvs(tlv.value);
    const auto keyTlv = subTlvs.Next();
    // An empty value, a sub-TLV that overruns it and a first sub-TLV of another type all give the
    // same result, with the key untouched. Sub-TLVs behind the key, such as echoed rates, are not
    // read.
    if (!keyTlv || keyTlv->type != TLV_TNQI_P2P_IPV4_LSPKEY) return TNQ_ERR_MSG_LENGTH;
    TNQ_DecSubTlvP2pLspKey(*keyTlv, key, LspKeyType::P2p, ctx);
    return TNQ_OK;
}

// ---- The fault-detection agent's answer to a CRC subscription ----

Result TNQ_CheckMsgGfdiCrcSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // The type alone decides; the value is not read.
    if (tlv.type == gfdi::TLV_GFDI_TYPE_CRC) return TNQ_OK;
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Gfdi, TNQ_NO_MSG_TYPE,
                   "The tlv type is error when proc gfd subs ack");
    return TNQ_ERR;
}
