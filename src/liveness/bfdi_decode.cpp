// Reads the key TLVs of the BFD agent's answers and failure notices into answer records, and the code of its batch
// answers. A value shorter than its layout reads as zero-padded; a key TLV of another type is recorded and left
// undecoded, which is no error for the caller.
#include "display/tunnel_log.h"
#include "liveness/bfdi_codec.h"

using namespace bfdi;

namespace {

// Turns the agent's key TLVs into a TNQ_BFD_ANSWER_S and the agent's batch answers into a single
// code. The public decoders choose by TLV type which private decoder fills the record's union, and
// keyKind tells the caller which member that was. The record must arrive zeroed, because an
// unknown key leaves it untouched and the zero kind is then the only sign of it. TE LSP and tunnel
// keys also go to the BFD log, from the record rather than from the TLV.
void CopyHeader(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer) {
    answer.tlvType = tlv.type;
    answer.tlvLength = static_cast<uint16_t>(tlv.value.size());
}

// Takes the whole key as it came and then blanks what is not to be passed on. The log is filled
// last, so that it sees the same values as the caller.
Result TNQ_DecTlvBfdDetectTeLsp(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    answer.keyKind = TLV_BFDI_TYPE_TE_LSP_KEY;
    CopyHeader(tlv, answer);
    answer.teLsp = tlv.As<TeLspSessionKey>();
    answer.teLsp.ReverseBsid = 0;
    std::ranges::fill(answer.teLsp.reserved, 0);
    TNQ_Log_FillAddBfdInfoAck(TNQ_BfdLogSessionOf(answer.teLsp), ctx);
    return TNQ_OK;
}

Result TNQ_DecTlvBfdDetectTunnel(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    answer.keyKind = TLV_BFDI_TYPE_TUNNEL_KEY;
    CopyHeader(tlv, answer);
    const auto key = tlv.As<TunnelSessionKey>();
    // The record is cleared and only the named fields are copied. The destination address is not
    // among them, so the log entry built from this record below shows it as 0.
    answer.tunnel = {};
    answer.tunnel.ReturnCode = key.ReturnCode;
    answer.tunnel.StId = key.StId;
    answer.tunnel.FTID = key.FTID;
    answer.tunnel.ProtocolType = key.ProtocolType;
    answer.tunnel.VrfIndex = key.VrfIndex;
    answer.tunnel.VrId = key.VrId;
    TNQ_Log_FillAddBfdTnlInfoAck(TNQ_BfdLogSessionOf(answer.tunnel), ctx);
    return TNQ_OK;
}

// Unlike the TE LSP and tunnel decoders, this one makes no log entry, and so needs no context.
Result TNQ_DecTlvBfdDetectP2mpTe(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer) {
    answer.keyKind = TLV_BFDI_TYPE_P2MP_TE_KEY;
    CopyHeader(tlv, answer);
    answer.p2mpTe = tlv.As<P2mpTeSessionKey>();
    std::ranges::fill(answer.p2mpTe.reserved, 0);
    return TNQ_OK;
}

// What a CRC answer names; the agent's next hop and interfaces are not taken.
Result TNQ_DecTlvBfdCrc(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    // keyKind is not set here. A caller that has to tell the kinds apart sets it first, as the
    // batch failure decoder does.
    CopyHeader(tlv, answer);
    const auto key = tlv.As<CrcSessionKey>();
    answer.crc = {};
    answer.crc.ReturnCode = key.ReturnCode;
    answer.crc.TunnelNameIndex = key.TunnelNameIndex;
    answer.crc.FTID = key.FTID;
    answer.crc.ProtocolType = key.ProtocolType;
    answer.crc.VrId = key.VrId;
    answer.crc.SendXCID = key.SendXCID;
    answer.crc.OldSendXCID = key.OldSendXCID;
    answer.crc.TunnelId = key.TunnelId;
    answer.crc.LSPID = key.LSPID;
    answer.crc.IngressLsrId = key.IngressLsrId;
    const CrcSessionKey& crc = answer.crc;
    // The last four values are printed as fixed zeros, because the interfaces, next hop and
    // primary flag are not copied from the key.
    TNQ_INFO(ctx,
             "decode lsp session create crc bfd message to bfd:\r\n TlvType=%u, TlvLen=%u,\r\n TunnelNameIndex=%u, "
             "FTID=%u, ProtocolType=%u, \r\n IngressLsrId=0x%x, TunnelId=%u, LSPID=%u, \r\n SendXCID=0x%x, "
             "OldSendXCID=0x%x, \r\n InIfIndex=0x%x, OutIfIndex=0x%x, NextHop=%x, PrimaryFlag=%u.",
             answer.tlvType, answer.tlvLength, crc.TunnelNameIndex.value(), crc.FTID.value(), crc.ProtocolType.value(),
             crc.IngressLsrId.value(), crc.TunnelId.value(), crc.LSPID.value(), crc.SendXCID.value(),
             crc.OldSendXCID.value(), 0u, 0u, 0u, 0u);
    return TNQ_OK;
}

void ReportUnknownKey(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType=0x%x]", tlv.type);
}

// Chooses the wording of the error messages only; both answers are read in the same way.
enum class BatchAnswer { Begin, End };

void TNQ_DecTlvBfdSmoothCode(const Tlv& tlv, uint32_t& code) { code = tlv.As<be32>(); }

// Expects a header followed by exactly one TLV. The code may already have been written when the
// length check at the end fails, so it is meaningful only with TNQ_OK.
Result DecodeBatchAnswer(Bytes message, uint32_t& code, BatchAnswer which, TNQ_LOCAL_S& ctx) {
    const auto header = Load<BFDI_MSG_HEADER_S>(message);
    // Reads no further than both the header's claim and the bytes received. If the header claims
    // 40 and 36 arrive, 36 are read and the last check fails on 36 against 40. If 44 arrive, the 4
    // beyond the claim are ignored.
    const size_t length = std::min<size_t>(header.usMsgLen, message.size());
    if (length <= sizeof(BFDI_MSG_HEADER_S)) {
        if (which == BatchAnswer::Begin) {
            TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE,
                           "there is no content when decode bfdi smooth begin ack msg");
        } else {
            TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE,
                           "there is no content when decode bfdi smooth end ack msg");
        }
        return TNQ_ERR;
    }
    TlvReader tlvs(message.first(length), sizeof(BFDI_MSG_HEADER_S));
    const auto tlv = tlvs.Next();
    // A TLV of another type is logged and leaves the code as the caller set it. The answer still
    // succeeds if its length is right, so the caller should give the code a starting value.
    if (tlv && tlv->type == TLV_BFDI_TYPE_SMOOTH_CODE) {
        TNQ_DecTlvBfdSmoothCode(*tlv, code);
    } else if (tlv) {
        TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "UNKOWN [usTlvType = 0x%x]", tlv->type);
    }
    // Fails if no TLV could be read, if something follows the first one, or if the message was cut
    // short of its stated length.
    if (!tlv || !tlvs.AtEnd() || length != header.usMsgLen) {
        if (which == BatchAnswer::Begin) {
            TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "Check bfdi smooth begin ack msg length failed");
        } else {
            TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE, "Check bfdi smooth end ack msg length failed");
        }
        return TNQ_ERR;
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_DecMsgBfdSmoothBeginAck(Bytes message, uint32_t& code, TNQ_LOCAL_S& ctx) {
    return DecodeBatchAnswer(message, code, BatchAnswer::Begin, ctx);
}

Result TNQ_DecMsgBfdSmoothEndAck(Bytes message, uint32_t& code, TNQ_LOCAL_S& ctx) {
    return DecodeBatchAnswer(message, code, BatchAnswer::End, ctx);
}

// The TLV's type is not checked; the caller must have chosen this decoder by it.
Result TNQ_DecTlvBfdNotifyFull(const Tlv& tlv, uint32_t& fullFlag, TNQ_LOCAL_S& ctx) {
    fullFlag = tlv.As<be32>();
    TNQ_INFO(ctx, "Bfd notify full [fullFlag = %u]", fullFlag);
    return TNQ_OK;
}

// TNQ_OK does not mean that a key was decoded. The caller sees that from keyKind, which stays 0
// for an unknown type.
Result TNQ_DecTlvBfdAddAck(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_BFDI_TYPE_TE_LSP_KEY: return TNQ_DecTlvBfdDetectTeLsp(tlv, answer, ctx);
        case TLV_BFDI_TYPE_TUNNEL_KEY: return TNQ_DecTlvBfdDetectTunnel(tlv, answer, ctx);
        default: ReportUnknownKey(tlv, ctx); return TNQ_OK;
    }
}

Result TNQ_DecTlvP2mpTeBfdAddAck(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_BFDI_TYPE_P2MP_TE_KEY) return TNQ_DecTlvBfdDetectP2mpTe(tlv, answer);
    ReportUnknownKey(tlv, ctx);
    return TNQ_OK;
}

namespace {

// Since the CRC decoder does not copy the next hop and interfaces, the second message shows zeros
// for them whatever the agent sent.
void TNQ_DebugBfdCrcAckInfo(const TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    const CrcSessionKey& crc = answer.crc;
    TNQ_INFO(ctx, "TNQ receive BFD crc ack msg :\r\n Key: FtId=0x%x, OldXcId=0x%x, NewXcId=0x%x, ReturnCode=%u",
             crc.FTID.value(), crc.OldSendXCID.value(), crc.SendXCID.value(), crc.ReturnCode.value());
    TNQ_INFO(ctx, "\r\n NextHop=0x%x, InIfIndex=0x%x, OutIfIndex=0x%x.", crc.NextHop.value(), crc.InIfIndex.value(),
             crc.OutIfIndex.value());
}

}  // namespace

// The record is printed in either case, so after an unknown key the log shows it as the caller
// passed it in. As keyKind is left alone here, tlvType is what shows that a key was read.
Result TNQ_DecTlvCrcBfdAddAck(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_BFDI_TYPE_CRC_KEY) {
        TNQ_DecTlvBfdCrc(tlv, answer, ctx);
    } else {
        ReportUnknownKey(tlv, ctx);
    }
    TNQ_DebugBfdCrcAckInfo(answer, ctx);
    return TNQ_OK;
}

// A failure notice can name a session of any of the four kinds, so keyKind must be right in each
// case before the caller reads the union.
Result TNQ_DecTlvBfdNotifyBatchUpdFail(const Tlv& tlv, TNQ_BFD_ANSWER_S& answer, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_BFDI_TYPE_TE_LSP_KEY: return TNQ_DecTlvBfdDetectTeLsp(tlv, answer, ctx);
        case TLV_BFDI_TYPE_TUNNEL_KEY: return TNQ_DecTlvBfdDetectTunnel(tlv, answer, ctx);
        case TLV_BFDI_TYPE_P2MP_TE_KEY: return TNQ_DecTlvBfdDetectP2mpTe(tlv, answer);
        // The kind is set here because the CRC decoder leaves it alone; without it the record
        // would look like one whose key was unknown.
        case TLV_BFDI_TYPE_CRC_KEY: answer.keyKind = TLV_BFDI_TYPE_CRC_KEY; return TNQ_DecTlvBfdCrc(tlv, answer, ctx);
        default:
            TNQ_BFDI_ERROR(ctx, ErrorType::Decode, TNQ_NO_MSG_TYPE,
                           "TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL: UNKOWN [usTlvType = 0x%x]", tlv.type);
            return TNQ_OK;
    }
}

// The values are matched to the log record by position, so their order must follow the fields of
// BfdLogSession. An LSP fills the XC index and primary flag and leaves the final address 0.
BfdLogSession TNQ_BfdLogSessionOf(const TeLspSessionKey& key) {
    return {BfdLogSubject::Lsp,
            key.ReturnCode,
            key.StId,
            key.FTID,
            key.ProtocolType,
            key.VrfIndex,
            key.VrId,
            key.SendXCID,
            static_cast<uint8_t>(key.PrimaryFlag),
            0};
}

// The reverse of the LSP's case: the XC index and primary flag are 0, and the last place takes the
// key's address.
BfdLogSession TNQ_BfdLogSessionOf(const TunnelSessionKey& key) {
    return {BfdLogSubject::Tunnel, key.ReturnCode, key.StId, key.FTID, key.ProtocolType,
            key.VrfIndex,          key.VrId,       0,        0,        key.DstAddr};
}
