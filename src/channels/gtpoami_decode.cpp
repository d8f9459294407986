// Reads what GTPOAM sends back: the TLVs of its add and delete answers, and the result code of its answers to a
// batch's begin and end. A value shorter than its body reads as zero-padded; nothing is read beyond it.
#include "channels/gtpoami_codec.h"
#include "frame/key_text.h"

using namespace gtpoami;

namespace {

// The record's length field is the decoder's, not the TLV's.
constexpr uint16_t kTunnelRecordLength = 24;
// Stored for an IPv6 add answer, whereas plain add answers and deletes of either type store 24,
// however long the received value was.
constexpr uint16_t kTunnelIpv6RecordLength = 68;

// Serves both tunnel forms, as the fields wanted are read through the same TunnelBody. A field
// beyond the end of a short value becomes 0, so a VRFIndex of 0 may also mean that none was sent.
void FillTunnel(const Tlv& tlv, uint16_t length, GtpoamTunnelRecord& record) {
    const auto body = tlv.As<TunnelBody>();
    record.tlvType = tlv.type;
    record.length = length;
    record.TunnelNameIndex = body.TunnelNameIndex;
    record.VrId = body.VrId;
    record.VRFIndex = body.VRFIndex;
    record.TunnelType = body.TunnelType;
    record.FTID = body.FTID;
}

void LogAddTunnel(const GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ Decode level-1 tlv for Add_Tunnel ack:[TunnelNameIndex=%u, TunnelType=%u, FTID=%u]",
             record.TunnelNameIndex, unsigned{record.TunnelType}, record.FTID);
}

}  // namespace

// The result speaks of the message's form and `code` of GTPOAM's verdict, so a caller needs both.
// `code` may already have been written when TNQ_ERR is returned for bytes left over after the
// first TLV.
Result TNQ_DecMsgGtpoamSmoothAck(Bytes message, uint32_t& code, TNQ_LOCAL_S& ctx) {
    const auto header = Load<GTPOAMI_MSG_HEADER_S>(message);
    const bool begin = header.ucMsgType == MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN;
    // Whatever is not a begin is reported as an end, so this is to be called for those two answers
    // only.
    const uint8_t named = begin ? MSG_GTPOAMI_TYPE_BATCH_UPDATE_BEGIN : MSG_GTPOAMI_TYPE_BATCH_UPDATE_END;
    // The smaller of the two lengths counts. With 40 bytes received, a usMsgLen of 28 leaves 28 to
    // parse, and a usMsgLen of 60 leaves 40.
    const Bytes bounded = message.first(std::min<size_t>(message.size(), header.usMsgLen));
    // A message of exactly the header's size is refused too, so the reader below always starts
    // inside the message.
    if (bounded.size() <= sizeof(GTPOAMI_MSG_HEADER_S)) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::Decode, named,
                          begin ? "there is no content when decode gtpoami smooth begin ack msg"
                                : "there is no content when decode gtpoami smooth end ack msg");
        return TNQ_ERR;
    }
    TlvReader tlvs(bounded, sizeof(GTPOAMI_MSG_HEADER_S));
    const auto tlv = tlvs.Next();
    if (tlv && tlv->type == TLV_GTPOAMI_TYPE_SMOOTH_CODE) {
        TNQ_DecTlvGtpoamSmoothCode(*tlv, code, ctx);
    } else if (tlv) {
        // An unknown TLV that fills the message still ends in TNQ_OK, with `code` left as the
        // caller set it; the caller must give it a value first.
        TNQ_ERROR(ctx, "UNKOWN [usTlvType = 0x%x]", unsigned{tlv->type});
    }
    // Exactly one TLV is accepted: none that can be read, or anything following the first, makes
    // the length wrong.
    if (!tlv || !tlvs.AtEnd()) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::Decode, named,
                          begin ? "Check gtpoami smooth begin ack msg length failed"
                                : "Check gtpoami smooth end ack msg length failed");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result TNQ_DecTlvGtpoamSmoothCode(const Tlv& tlv, uint32_t& code, TNQ_LOCAL_S&) {
    // Reading through be32 turns the value from network order into the host's. An empty TLV reads
    // as code 0.
    code = tlv.As<be32>();
    return TNQ_OK;
}

Result TNQ_DecTlvGtpoamiAddTunnel(const Tlv& tlv, GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    FillTunnel(tlv, kTunnelRecordLength, record);
    LogAddTunnel(record, ctx);
    return TNQ_OK;
}

Result TNQ_DecTlvGtpoamiAddTunnelIpv6(const Tlv& tlv, GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    // Only the fields common to both forms are taken; the rest of the IPv6 value is not decoded.
    FillTunnel(tlv, kTunnelIpv6RecordLength, record);
    LogAddTunnel(record, ctx);
    return TNQ_OK;
}

Result TNQ_DecTlvGtpoamiTtsi(const Tlv& tlv, GtpoamTtsiRecord& record, TNQ_LOCAL_S& ctx) {
    const auto ttsi = tlv.As<Ttsi>();
    // The values are positional, so their order must follow the members of GtpoamTtsiRecord, local
    // end before remote. The length is that of a full body even when the value was shorter.
    record = {tlv.type,
              static_cast<uint16_t>(sizeof(Ttsi)),
              ttsi.LocalTtsiLsrId,
              ttsi.LocalTtsiTunnelId,
              ttsi.RemoteTtsiLsrId,
              ttsi.RemoteTtsiTunnelId};
    TNQ_INFO(ctx,
             "TNQ Decode level-1 tlv for add egress oam ack:local LsrId=%u, local TunnelId=%u, remote LsrId=%u, "
             "remote TunnelId=%u",
             record.LocalTtsiLsrId, record.LocalTtsiTunnelId, record.RemoteTtsiLsrId, record.RemoteTtsiTunnelId);
    return TNQ_OK;
}

Result TNQ_DecTlvGtpoamiTtsiIpv6(const Tlv& tlv, GtpoamTtsiV6Record& record, TNQ_LOCAL_S& ctx) {
    const auto ttsi = tlv.As<TtsiV6>();
    record = {tlv.type,
              static_cast<uint16_t>(sizeof(TtsiV6)),
              ttsi.LocalTtsiLsrId,
              ttsi.LocalTtsiTunnelId,
              ttsi.RemoteTtsiLsrId,
              ttsi.RemoteTtsiTunnelId};
    // The temporary address texts live until the end of the full expression, which is as long as
    // their c_str() pointers are needed.
    TNQ_INFO(ctx,
             "TNQ Decode level-1 tlv for add egress oam ack:local LsrId=%s, local TunnelId=%u, remote LsrId=%s, "
             "remote TunnelId=%u",
             Ipv6Text(record.LocalTtsiLsrId).c_str(), record.LocalTtsiTunnelId,
             Ipv6Text(record.RemoteTtsiLsrId).c_str(), record.RemoteTtsiTunnelId);
    return TNQ_OK;
}

Result TNQ_DecTlvGtpoamiTelsp(const Tlv& tlv, GtpoamTelspRecord& record, TNQ_LOCAL_S& ctx) {
    const auto telsp = tlv.As<Telsp>();
    // Here the length is what was really received, so a 4-byte value gives 4, while the two
    // decoders above store the size of their body.
    record = {tlv.type, static_cast<uint16_t>(tlv.value.size()), telsp.LspNameIndex, telsp.VrId};
    TNQ_INFO(ctx, "TNQ Decode level-1 tlv for add egress oam ack:LspNameIndex=%u, VrId=%u", record.LspNameIndex,
             record.VrId);
    return TNQ_OK;
}

Result TNQ_DecTlvGtpoamiDelTunnel(const Tlv& tlv, GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    // FillTunnel is not used: VRFIndex and FTID are left untouched here and keep what the caller
    // put there, which is 0 if it zeroed the record as required.
    const auto body = tlv.As<TunnelBody>();
    record.tlvType = tlv.type;
    record.length = kTunnelRecordLength;
    record.TunnelNameIndex = body.TunnelNameIndex;
    record.VrId = body.VrId;
    record.TunnelType = body.TunnelType;
    TNQ_INFO(ctx, "TNQ Decode level-1 tlv for Delete tunnel ack:[TunnelNameIndex=%u, VrId=%u]", record.TunnelNameIndex,
             record.VrId);
    return TNQ_OK;
}

Result TNQ_DecTlvTpoamiDelAck(const Tlv& tlv, GtpoamTunnelRecord& record, TNQ_LOCAL_S& ctx) {
    // The type is checked before anything is read, so a refused TLV leaves the record as it was.
    // Types 4 and 6 are then decoded alike, and tlvType in the record keeps which one it was.
    if (tlv.type != TLV_GTPOAMI_TYPE_TUNNEL && tlv.type != TLV_GTPOAMI_TYPE_OAM_TUNNEL) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::Decode, MSG_GTPOAMI_TYPE_DELETE, "UNKOWN [TlvType=0x%x]", unsigned{tlv.type});
        return TNQ_ERR_MSG_LENGTH;
    }
    return TNQ_DecTlvGtpoamiDelTunnel(tlv, record, ctx);
}
