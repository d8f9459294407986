// RSVP's requests for a cross-connect: reserve or connect, update, release, fast reroute, and the
// reservation that re-sends an LSP in smoothing. Only a reservation says what kind of LSP it is about;
// the others find an LSP that already knows.
#include "client/decode.h"
#include "client/feature_codec.h"

namespace {

using Request = TNQ_COMMON_LSP_MSG_S;

// Reports a sub-TLV that no decoder claimed and still returns TNQ_OK, so that it does not count as
// a failure of the request around it.
Result SkipUnknown(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Receive unknown [usSubTlvType = 0x%x]", tlv.type);
    return TNQ_OK;
}

// A GMPLS LSP is neither updated nor rerouted.
bool DecodeKeyUnlessGmpls(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The type is tested first, so a GMPLS key leaves the request's key untouched. The false
    // result sends that TLV on through the caller's other cases, where it ends in SkipUnknown.
    return tlv.type != TLV_TNQI_GMPLS_LSPKEY && TNQ_DecAnyLspKey(tlv, key, ctx);
}

// What a reservation and an update both may carry.
Result DecodeAttributes(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    // Callers come here last, after their own types, so the default case is where an unknown
    // sub-TLV of a reservation or an update ends up.
    switch (tlv.type) {
        case TLV_TNQI_MPLS_IN_LSP_INFO: TNQ_DecSubTlvMplsInLspInfo(tlv, request, ctx); return TNQ_OK;
        case TLV_TNQI_MPLS_OUT_LSP_INFO: TNQ_DecSubTlvMplsOutLspInfo(tlv, request, ctx); return TNQ_OK;
        case ENUM_TLV_TNQI_DSTE_BW:
            // The flag is raised before the value is decoded, so it stays set even if the
            // bandwidth decoder fails. That decoder's result is the only one passed on from this
            // switch.
            request.uiPresentFlags |= TNQ_TLV_FLAG_BW_INFO;
            return TNQ_DecSubTlvDsTeBandwith(tlv, request.stBwInfo, ctx);
        case TLV_TNQI_BANDWIDTH_EXT: TNQ_DecSubTlvBandwithExt(tlv, request.stBwInfo, ctx); return TNQ_OK;
        case TLV_TNQI_LSP_CRC_SUPPORT: TNQ_DecSubTlvCrcLspInfo(tlv, request, ctx); return TNQ_OK;
        case TLV_TNQI_ATTRIUBTE_FLAG: TNQ_DecSubTlvAttributeFlag(tlv, request.uiAttributeFlag, ctx); return TNQ_OK;
        default: return SkipUnknown(tlv, ctx);
    }
}

// ---- Reserve and connect ----

void TNQ_DecSubTlvLabelReqestInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    // This value and the suggested label go into the request's gmpls part, and only reservations
    // carry them: an update that holds either TLV has it skipped as unknown.
    request.gmpls.ucSwitchingType = tlv.As<tnqi::OneByte>().value;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DecSubTlvLabelReqestInfo[ucSwitchingType=0x%x]",
              request.gmpls.ucSwitchingType);
}

void TNQ_DecSubTlvSuggestedLabelInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    request.gmpls.uiSuggestedLabel = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DecSubTlvSuggestedLabelInfo[uiSuggestedLabel=0x%x]",
              request.gmpls.uiSuggestedLabel);
}

// Tries the sub-TLV as an LSP key, then as one of the types that only a reservation has, and last
// as a common attribute.
Result TNQ_DecSubTlvResvLspXc(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ decode subTlv for resv lsp. [usSubTlvType = 0x%x]", tlv.type);
    // TNQ_DecAnyLspKey changes the key only when it recognises the type, so trying it on every
    // sub-TLV does no harm to a key decoded earlier.
    if (TNQ_DecAnyLspKey(tlv, request.stLspKey, ctx)) {
        // The type of each of these keys is also the bit of its kind.
        request.usLspKind = Raw(request.stLspKey.type);
        // Records that a key arrived, since an empty key cannot be told from a missing one by its
        // fields. The update decoder below sets neither this flag nor the LSP kind.
        request.uiPresentFlags |= TNQ_TLV_FLAG_LSP_KEY;
        return TNQ_OK;
    }
    switch (tlv.type) {
        case TLV_TNQI_P2MP_SUB_LSPKEY:
            TNQ_DecSubTlvP2mpSubLspKey(tlv, request.stSubLspKey, ctx);
            // A sub-LSP key has its own flag, because it comes in addition to the LSP key and not
            // in its place.
            request.uiPresentFlags |= TNQ_TLV_FLAG_SUB_LSP_KEY;
            return TNQ_OK;
        case TLV_TNQI_LABEL_REQUEST_INFO: TNQ_DecSubTlvLabelReqestInfo(tlv, request, ctx); return TNQ_OK;
        case TLV_TNQI_SUGGEST_LABEL: TNQ_DecSubTlvSuggestedLabelInfo(tlv, request, ctx); return TNQ_OK;
        default: return DecodeAttributes(tlv, request, ctx);
    }
}

// Shared by the reservation decoder and by TNQ_DecTlvBatchLspInfo, so the same text can come from
// a smoothing batch.
constexpr char kReserveLengthError[] = "check tlv length failed when decode TLV_TNQI_RESERVE_LSP_XC";

// The value is a fixed head followed by sub-TLVs. The walk has to start at the head's size, or the
// head's own bytes would be taken for a TLV header.
Result TNQ_DecTlvResvLspXc(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqi::ReserveHead>();
    request.uiTransNum = head.transNum;
    request.ucLsrRole = head.role;
    request.ucLspSupportCrc = head.supportCrc;
    return TNQ_DecodeEach(
        tlv.SubTlvs(sizeof(head)), [&](const Tlv& sub) { return TNQ_DecSubTlvResvLspXc(sub, request, ctx); },
        TNQ_NO_MSG_TYPE, kReserveLengthError, ctx);
}

// ---- Update ----

Result TNQ_DecSubTlvUpdLspXc(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    // Handles the key, then the P2MP leaf that only an update may carry, then the attributes
    // shared with a reservation. Only the leaf and the bandwidth can make it fail.
    if (DecodeKeyUnlessGmpls(tlv, request.stLspKey, ctx)) return TNQ_OK;
    if (tlv.type == TLV_TNQI_P2MP_LEAF) return TNQ_DecSubTlvLeaf(tlv, request.stLeafTree, ctx);
    return DecodeAttributes(tlv, request, ctx);
}

// ---- Release ----

Result TNQ_DecSubTlvRelLspXc(const Tlv& tlv, TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // Release accepts all three kinds of key, GMPLS included, where update and fast reroute turn
    // that one away.
    if (TNQ_DecAnyLspKey(tlv, request.stLspKey, ctx)) return TNQ_OK;
    switch (tlv.type) {
        // The segment TLVs have the same types as in a reservation but go to release decoders of
        // their own, which fill a different request.
        case TLV_TNQI_MPLS_IN_LSP_INFO: TNQ_DecSubTlvRelInInfo(tlv, request); return TNQ_OK;
        case TLV_TNQI_MPLS_OUT_LSP_INFO: TNQ_DecSubTlvRelOutInfo(tlv, request); return TNQ_OK;
        default: return SkipUnknown(tlv, ctx);
    }
}

// There is no fixed head here, so the sub-TLVs begin at the start of the value.
Result TNQ_DecTlvRelLspXc(const Tlv& tlv, TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvRelLspXc(sub, request, ctx); }, TNQ_NO_MSG_TYPE,
        "check tlv length failed when decode TLV_TNQI_RELEASE_LSP_XC", ctx);
}

// ---- Fast reroute ----

void TNQ_DecSubTlvFrrInfo(const Tlv& tlv, TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // Used both by a fast-reroute request and by smoothing, which is why it fills only the reroute
    // fields and leaves the protected segment and the LSP key alone.
    const auto info = tlv.As<tnqi::FrrInfo>();
    request.ucFrrStatus = FrrAction{info.action};
    request.uiMpLabel = info.mpLabel;
    // The bypass is always taken as a P2P tunnel, since the nested session carries no type of its
    // own.
    request.stBypassTunnelKey = info.bypass.Key(TunnelKeyType::P2p);
    TNQ_DEBUG(
        ctx, DebugLevel::Lsp,
        "TNQ Decode SubTlv for frr-info[MpLabel=%u],[FRRStatus=%u],[BypassP2pExtID=0x%x],[BypassEgress=0x%x],[BypassTunnelID=%u]",
        request.uiMpLabel, info.action, Raw(info.bypass.extTunnelId), Raw(info.bypass.egress),
        Raw(info.bypass.tunnelId));
}

// Only a forward out-segment can be protected; a reverse one names none.
void DecodeProtectedSegment(const Tlv& tlv, TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // The out-segment decoder fills a whole reservation request, so it is given a temporary one
    // from which three fields are taken. Zeroing it matters: fields that the decoder leaves alone
    // are copied below as zero and not as leftover memory.
    Request scratch{};
    TNQ_DecSubTlvMplsOutLspInfo(tlv, scratch, ctx);
    request.uiProtecetedNexthop = scratch.out.stNextHop;
    request.uiProtecetedIfIndex = scratch.out.uiOutIfIndex;
    request.uiProtectedLabel = scratch.out.uiOutLabel;
}

// The key, the reroute info and the protected segment may come in any order, since each fills its
// own fields. If one is repeated, the last one counts.
Result TNQ_DecSubTlvFrrLspXc(const Tlv& tlv, TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ decode FrrLspXC from rsvp for tlv [usTlvType = 0x%x]", tlv.type);
    if (DecodeKeyUnlessGmpls(tlv, request.stLspKey, ctx)) return TNQ_OK;
    switch (tlv.type) {
        // None of the cases here returns an error; a sub-TLV is either taken or logged and
        // skipped.
        case TLV_TNQI_FRR_INFO: TNQ_DecSubTlvFrrInfo(tlv, request, ctx); return TNQ_OK;
        case TLV_TNQI_MPLS_OUT_LSP_INFO: DecodeProtectedSegment(tlv, request, ctx); return TNQ_OK;
        default: return SkipUnknown(tlv, ctx);
    }
}

Result TNQ_DecTlvFrrLspXc(const Tlv& tlv, TNQ_FRR_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvFrrLspXc(sub, request, ctx); }, TNQ_NO_MSG_TYPE,
        "check tlv length failed when decode TLV_TNQI_FRR_LSP_XC", ctx);
}

// ---- Smoothing ----

Result TNQ_DecSubTlvBatchLspInfo(const Tlv& tlv, Request& request, TNQ_FRR_LSP_MSG_S& frr, TNQ_LOCAL_S& ctx) {
    // One smoothing entry fills two requests: the nested reservation goes to request and the
    // reroute info to frr.
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ decode BatchLspInfo from rsvp for tlv [usTlvType = 0x%x]", tlv.type);
    switch (tlv.type) {
        case TLV_TNQI_RESERVE_LSP_XC: return TNQ_DecTlvResvLspXc(tlv, request, ctx);
        case TLV_TNQI_FRR_INFO:
            TNQ_DecSubTlvFrrInfo(tlv, frr, ctx);
            // The flag is kept in the reservation request although the data is in frr; it tells
            // the caller whether frr was filled at all.
            request.uiPresentFlags |= TNQ_TLV_FLAG_FRR_INFO;
            return TNQ_OK;
        default:
            TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "TNQ receive unknown [usTlvType = 0x%x]", tlv.type);
            // An unknown type inside a batch entry is logged and passed over, so the rest of the
            // entry can still be used.
            return TNQ_OK;
    }
}

}  // namespace

// Accepts the reservation TLV alone. Anything else is an error, in contrast to an unknown sub-TLV
// further in, which is skipped.
Result TNQ_DecMsgCommLspXc(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_TNQI_RESERVE_LSP_XC) return TNQ_DecTlvResvLspXc(tlv, request, ctx);
    TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "TNQ receive unknown [usTlvType = 0x%x]", tlv.type);
    // The message type is used as an index, so it is counted only from 1 to TNQI_MSG_TYPE_COUNT -
    // 1. A request whose type is still 0 is logged but not counted.
    if (request.ucMsgType != 0 && request.ucMsgType < TNQI_MSG_TYPE_COUNT) ++ctx.client.unknownTlvs[request.ucMsgType];
    return TNQ_ERR;
}

// Leaves the TLV's own type unchecked; TNQ_DecMsgUpdLsp does that before it calls.
Result TNQ_DecTlvUpdLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvUpdLspXc(sub, request, ctx); }, TNQ_NO_MSG_TYPE,
        "check tlv length failed when decode TLV_TNQI_UPDATE_LSP_XC", ctx);
}

Result TNQ_DecMsgUpdLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // Two type values stand for the same update and are decoded alike. Both have to stay in this
    // test, or one of them would be refused as unknown.
    if (tlv.type == TLV_TNQI_UPDATE_LSP_XC || tlv.type == TLV_TNQI_UPDATE_LSP_XC_ALT) {
        return TNQ_DecTlvUpdLsp(tlv, request, ctx);
    }
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE, "TNQ receive unknown [TlvType = 0x%x]", tlv.type);
    return TNQ_ERR;
}

// Checks the outer type before the request is touched, and returns an error for a foreign one.
Result TNQ_DecMsgRelLspXc(const Tlv& tlv, TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_TNQI_RELEASE_LSP_XC) return TNQ_DecTlvRelLspXc(tlv, request, ctx);
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_RELEASE_LSP_XC, "Receive unknown [TlvType = 0x%x]", tlv.type);
    return TNQ_ERR;
}

// Differs from the other message decoders in that an unknown TLV gives TNQ_OK. It is visible only
// in the log and in two counters, the client's own total and the one kept for this message type.
Result TNQ_DecMsgFrrLspXc(const Tlv& tlv, TNQ_FRR_LSP_MSG_S& request, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_TNQI_FRR_LSP_XC) return TNQ_DecTlvFrrLspXc(tlv, request, ctx);
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_FRR_LSP_XC, "Receive unknown [TlvType = 0x%x]", tlv.type);
    ++client.counters.unknownTlvs;
    ++ctx.client.unknownTlvs[MSG_TNQI_FRR_LSP_XC];
    return TNQ_OK;
}

// Takes both requests from the caller and does not clear them, so a caller that decodes several
// entries has to reset them in between, or flags and fields of one LSP carry over to the next.
Result TNQ_DecTlvBatchLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_FRR_LSP_MSG_S& frr, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvBatchLspInfo(sub, request, frr, ctx); },
        TNQ_NO_MSG_TYPE, kReserveLengthError, ctx);
}
