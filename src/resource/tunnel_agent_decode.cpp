// Reading the tunnel agent's control messages and its reports of misorder. Unknown TLVs are passed over.
#include "resource/tunnel_agent_codec.h"

using namespace tnlmi;

namespace {

// None if the TLV ends before its family does.
std::optional<Family> ReadFamily(const Tlv& scope) {
    // The length is checked before the cast, because a short value reads as zero-padded and a
    // missing family would pass for a real zero.
    if (!scope.Holds<be32>(offsetof(Scope, family))) return std::nullopt;
    return FamilyOf(scope.As<Scope>().family);
}

// Returning nullopt lets a caller report and give up in one statement, whatever its optional
// holds.
std::nullopt_t ReportBadControlLength(TNQ_LOCAL_S& ctx) {
    TNQ_TNLMI_ERROR(ctx, ErrorType::Decode, "Check msg length failed when decode TNLM control msg");
    return std::nullopt;
}

std::nullopt_t ReportBadEventLength(TNQ_LOCAL_S& ctx) {
    TNQ_TNLMI_ERROR(ctx, ErrorType::Decode, "Check msg length failed when decode TNLM notify event msg");
    return std::nullopt;
}

// A short event reads as zero-padded, and only one that is longer than its fixed part names a family.
std::optional<Misorder> ReadEvent(const Tlv& tlv, Family familySoFar, TNQ_LOCAL_S& ctx) {
    const auto event = tlv.As<SeqEvent>();
    // A value of exactly the fixed size has no room for a nested TLV, so it too keeps the family
    // found so far.
    if (tlv.value.size() <= sizeof(event)) return Misorder{{event.classId, familySoFar}, event.msgType};

    const auto nested = tlv.SubTlvs(event.familyOffset).Next();
    // Only the first nested TLV is looked at. Another type here rejects the whole message, whereas
    // an unknown TLV at the top level is skipped.
    if (nested && nested->type != TLV_TNLMI_ADDR_FAMILY) {
        TNQ_TNLMI_ERROR(ctx, ErrorType::Decode, "Recv unknown tlv in notify event msg. [usTlvType = 0x%x]", tlv.type);
        return std::nullopt;
    }
    // No nested TLV and one too short for its family both end up as a missing family, and are
    // reported as a bad length.
    const auto family = nested ? ReadFamily(*nested) : std::nullopt;
    if (!family) return ReportBadEventLength(ctx);
    TNQ_INFO(ctx, "Decode tnlmi L2 tlv, AddrFamily = %u.", *family);
    return Misorder{{event.classId, *family}, event.msgType};
}

}  // namespace

std::optional<Control> TNQ_DecodeTnlmCtrlMsg(const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    const TNLMI_MSG_HEADER_S& header = message.header;
    // The family stays kNoFamily unless an extended header names one. If several do, the last
    // wins.
    Control control{{header.usClassId, kNoFamily}, header.uiTransNum, header.usResult};
    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) {
        if (tlv->type != TLV_TNLMI_EXT_HEADER) {
            TNQ_TNLMI_ERROR(ctx, ErrorType::Decode, "Recv unknown tlv. [usTlvType = 0x%x]", tlv->type);
            continue;
        }
        const auto family = ReadFamily(*tlv);
        if (!family) return ReportBadControlLength(ctx);
        control.pass.family = *family;
        TNQ_INFO(ctx, "Recv ext header tlv. [AddrFamily = %u]", *family);
    }
    // The loop also stops at a TLV that cannot be read, and only this test tells that from a
    // proper end.
    if (!tlvs.AtEnd()) return ReportBadControlLength(ctx);
    return control;
}

std::optional<Misorder> TNQ_DecMsgTnlmNotifyEventMsg(const TnlmiMessage& message, TNQ_LOCAL_S& ctx) {
    // Starts with an empty event and not with none, so a message without any event TLV still
    // yields a result.
    std::optional<Misorder> event = Misorder{};
    TlvReader tlvs = message.Tlvs();
    while (auto tlv = tlvs.Next()) {
        if (tlv->type != TLV_TNLMI_SEQ_EVENT) {
            TNQ_TNLMI_ERROR(ctx, ErrorType::Decode, "Recv unknown [usTlvType = 0x%x]", tlv->type);
            continue;
        }
        // Each event replaces the class and message type but may inherit the family. If the first
        // names kIpv6 and the second has only the fixed part, the result is the second's class and
        // type with kIpv6.
        event = ReadEvent(*tlv, event->pass.family, ctx);
        // Must come before the next round, which reads the family through the optional.
        if (!event) return std::nullopt;
    }
    return tlvs.AtEnd() ? event : ReportBadEventLength(ctx);
}
