// Reading the resource manager's answers and notices. Lengths must add up exactly, but a short value reads as
// zero-padded and an unknown TLV is passed over, so that an older or a newer manager is still understood.
#include "frame/debug.h"
#include "resource/bandwidth_codec.h"

namespace {

// The value is a bitmap word followed by one word for each class type whose bit is set, lowest
// first, with no gap for the others. A bitmap of 0x02 followed by 300 therefore sets auiBwStart[1]
// to 300 and leaves auiBwStart[0] alone.
void TNQ_DecodeDsteBandWidthTlv(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bw, TNQ_LOCAL_S& ctx) {
    // Starts behind the bitmap, which the next line reads from the front of the value.
    TlvReader words(tlv.value, sizeof(be32));
    bw.ucBwBitmap = static_cast<uint8_t>(tlv.As<be32>());
    for (size_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        // A class type that is announced but has no word left reads as 0. Words beyond the last
        // announced one, such as the zero that the encoder appends, are ignored.
        if (bw.HasClassType(classType)) bw.auiBwStart[classType] = words.Take<be32>().value_or(0);
    }
    TNQ_INFO(ctx, "Decode Dste BandWidth Tlv:BwBitmap:%u,Bw:%u,", bw.ucBwBitmap, bw.auiBwStart[0]);
}

void TNQ_DecSubTlvResmRsp(const Tlv& tlv, BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        // Returns instead of breaking, because a bandwidth is no key and must not end up in
        // keyType. An unknown sub-TLV leaves keyType alone in the same way.
        case TLV_TEBWI_DSTE_BANDWIDTH: return TNQ_DecodeDsteBandWidthTlv(tlv, answer.bandwidth, ctx);
        case TLV_TEBWI_P2P_LSP_KEY: TNQ_DecTlvTebwiP2pLspKey(tlv, answer.lspKey, ctx); break;
        case TLV_TEBWI_P2MP_LSP_KEY: TNQ_DecTlvTebwiP2mpLspKey(tlv, answer.lspKey, ctx); break;
        case TLV_TEBWI_STATIC_CRLSP_KEY: TNQ_DecTlvTebwiSlspKey(tlv, answer.lspKey, ctx); break;
        case TLV_TEBWI_BI_SLSP_KEY: TNQ_DecTlvTebwiBiSlspKey(tlv, answer.lspKey, ctx); break;
        case TLV_TEBWI_RING_KEY: TNQ_DecTlvTebwiRingKey(tlv, answer.ringKey, ctx); break;
        default: return TNQ_TEBWI_ERROR(ctx, ErrorType::Decode, "Receive unknown [usSubTlvType = 0x%x]", tlv.type);
    }
    // Reached for keys alone. If an answer holds more than one, the last sets keyType.
    answer.keyType = TEBWI_TLV_TYPE_E{tlv.type};
}

Result TNQ_DecTlvResmRsp(const Tlv& tlv, BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    // The fixed part comes first and the sub-TLVs start right behind it, so its size is also the
    // offset for the reader below.
    const auto head = tlv.As<tebwi::Answer>();
    answer.transNum = head.transNum;
    answer.result = static_cast<uint8_t>(head.result);
    answer.outSegKey = {head.outSegment.outLabel, head.outSegment.outIfIndex, head.outSegment.nextHop};

    TlvReader subTlvs = tlv.SubTlvs(sizeof(head));
    while (auto subTlv = subTlvs.Next()) {
        // One such sub-TLV fails the whole answer. What was read before it is already in `answer`,
        // so the caller must not use the record after TNQ_ERR.
        if (subTlv->type == 0 || subTlv->value.empty()) {
            TNQ_TEBWI_ERROR(ctx, ErrorType::Decode,
                            "get wrong TLV type or length when decode TLV_TEBWI_CHECK_BANDWIDTH_RSP");
            return TNQ_ERR;
        }
        TNQ_DecSubTlvResmRsp(*subTlv, answer, ctx);
    }
    // Next() gives nothing both at the end and at a sub-TLV that does not fit. Being exactly at
    // the end tells the two apart.
    if (subTlvs.AtEnd()) return TNQ_OK;
    TNQ_TEBWI_ERROR(ctx, ErrorType::Decode, "check tlv length failed when decode TLV_TEBWI_CHECK_BANDWIDTH_RSP");
    return TNQ_ERR;
}

// A message that consists of one TLV.
struct ControlForm {
    // Used for the reports and the counter; the type of the message itself is not compared with
    // it.
    TEBWI_MSG_TYPE_E msgType;
    TEBWI_TLV_TYPE_E tlvType;
    const char* emptyText;
    const char* badLengthText;
};

constexpr ControlForm kBeginAnswer{MSG_TEBWI_BATCH_UPDATE_BEGIN, TLV_TEBWI_BATCH_BEGIN_ACK,
                                   "there is no content when decode resm smooth begin ack msg",
                                   "check tebwi smooth begin ack msg len failed"};
constexpr ControlForm kEndAnswer{MSG_TEBWI_BATCH_UPDATE_END, TLV_TEBWI_BATCH_END_ACK,
                                 "there is no content when decode resm smooth end ack msg",
                                 "check tebwi smooth end ack msg length failed"};
constexpr ControlForm kNotice{MSG_TEBWI_NOTIFY_EVENT, TLV_TEBWI_NOTIFY_EVENT,
                              "there is no content when decode RESM notify event msg",
                              "Check RESM notify event msg length failed"};

// A TLV of the wrong type is reported, but handed out all the same.
std::optional<Tlv> OnlyTlv(const TebwiMessage& message, const ControlForm& form, TNQ_LOCAL_S& ctx) {
    TlvReader tlvs = message.Tlvs();
    // An empty message gets a report of its own, apart from one whose length is wrong.
    if (tlvs.AtEnd()) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tebwi, form.msgType, "%s", form.emptyText);
        return std::nullopt;
    }
    const auto tlv = tlvs.Next();
    // Next() may have given nothing if the TLV does not fit; the length check below then deals
    // with it.
    if (tlv && tlv->type != form.tlvType) {
        TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tebwi, form.msgType,
                       "TNQ receive unknown TNQ HAI TLV. [usTlvType = %d]", tlv->type);
        ++ctx.bandwidth.unknownTlvs[form.msgType];
    }
    // Exactly one TLV must fill the message. A second one, or stray bytes behind the first, makes
    // the result empty even if the first was good.
    if (tlvs.AtEnd()) return tlv;
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tebwi, form.msgType, "%s", form.badLengthText);
    return std::nullopt;
}

}  // namespace

void TNQ_DecTlvTebwiP2pLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto in = tlv.As<tebwi::P2pLspKey>();
    // The four addresses and indexes are positional: egress, extended tunnel ID, sender and
    // cross-connect index, in the order of Ipv4LspId.
    key = MakeLspKey(LspKeyType::P2p, in.tunnelId, in.lspId, {in.egress, in.extTunnelId, in.sender, in.rsvpXcIndex});
    TNQ_SetDebugObject(key, ctx);
}

void TNQ_DecTlvTebwiP2mpLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto in = tlv.As<tebwi::P2mpLspKey>();
    // The P2MP ID takes the place of the egress, and the encoder writes it back from there. This
    // key has no cross-connect index, so it is 0.
    key = MakeLspKey(LspKeyType::P2mp, in.tunnelId, in.lspId, {in.p2mpId, in.extTunnelId, in.sender, 0});
    TNQ_SetDebugObject(key, ctx);
}

void TNQ_DecTlvTebwiSlspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S&) {
    // The direction is not looked at: the encoder does not set it for this kind.
    key = MakeStaticCrLspKey(tlv.As<tebwi::NamedKey>().id);
}

void TNQ_DecTlvTebwiBiSlspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S&) {
    const auto in = tlv.As<tebwi::NamedKey>();
    // Whatever is not Forward becomes Backward, so the key holds one of two known directions.
    const bool forward = in.direction == Raw(SlspDirection::Forward);
    key = MakeBiStaticLspKey(in.id, forward ? SlspDirection::Forward : SlspDirection::Backward);
}

void TNQ_DecTlvTebwiRingKey(const Tlv& tlv, TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S&) {
    const auto in = tlv.As<tebwi::NamedKey>();
    // Unlike above, the direction is taken over as received, even if it is no known value.
    key = {in.id, RingDirection{in.direction}};
}

Result TNQ_DecMsgResmRsp(const Tlv& tlv, BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsTebwiAnswerTlv(tlv.type)) return TNQ_DecTlvResmRsp(tlv, answer, ctx);
    TNQ_TEBWI_ERROR(ctx, ErrorType::Decode, "UNKOWN [usTlvType = 0x%x]", tlv.type);
    // `msgType` must be set by the caller beforehand, since it selects the counter. The rest of
    // the record stays untouched, so TNQ_OK alone does not mean that an answer was read.
    ++ctx.bandwidth.unknownTlvs[answer.msgType];
    return TNQ_OK;
}

Result TNQ_DecMsgResmRegisterAck(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    // This answer has no content, so a single TLV already makes it invalid.
    if (message.Tlvs().AtEnd()) return TNQ_OK;
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tebwi, MSG_TEBWI_REGISTER,
                   "resm register ack msg length is invalid.");
    return TNQ_ERR;
}

Result TNQ_DecMsgResmSmoothBeginAck(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    // Tests whether a TLV was handed out, not its type, so a well-formed TLV of another type still
    // gives TNQ_OK.
    return OnlyTlv(message, kBeginAnswer, ctx) ? TNQ_OK : TNQ_ERR;
}

Result TNQ_DecMsgResmSmoothEndAck(const TebwiMessage& message, TNQ_LOCAL_S& ctx) {
    return OnlyTlv(message, kEndAnswer, ctx) ? TNQ_OK : TNQ_ERR;
}

Result TNQ_DecMsgResmNotifyEvent(const TebwiMessage& message, tebwi::Event& event, uint16_t& tlvType,
                                 TNQ_LOCAL_S& ctx) {
    const auto tlv = OnlyTlv(message, kNotice, ctx);
    // On failure neither `event` nor `tlvType` has been written.
    if (!tlv) return TNQ_ERR;
    tlvType = tlv->type;
    event = tlv->As<tebwi::Event>();
    return TNQ_OK;
}
