// TEM's SRv6 LSPs: the LSPs of SRH tunnels, whose out-segment carries a stack of IPv6 SIDs that TEM chose.
//
// A stack holds exactly as many TLVs as its count says. One of a type that is no SID still takes its
// place, and that entry stays empty.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "frame/key_text.h"

namespace {

using Request = TNQ_COMMON_LSP_MSG_S;

// Records the error and gives the failure in one expression, so that each check of the stack can
// return it directly. The text is passed as an argument, not as the format.
Result StackFails(const char* text, TNQ_LOCAL_S& ctx) {
    TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "%s", text);
    return TNQ_ERR;
}

// The caller must keep `index` below TNQ_MAX_SIDS, for it is not checked here.
void TNQ_DecSubTlvIpv6SID(const Tlv& tlv, TNQ_SID_STACK_S& stack, size_t index, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::Ipv6Sid>();
    stack.sids[index] = {value.sid, value.type};
    TNQ_INFO(ctx, "TNQ dec ipv6 sid info [SIDType = %u, SID = %s]", value.type, TNQ_Ipv6NetToStr(value.sid, ctx));
}

// Walks the SIDs and compares their number with the announced count. With a count of 3 and two
// TLVs the loop ends at index 2 and the last check fails; with a count of 2 and three TLVs the
// third is refused before it is read. After a failure the request may already hold the count and
// some SIDs, but this function has not set the presence flag.
Result TNQ_DecSubTlvIpv6SIDStack(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    constexpr char kLengthError[] = "check tlv length failed when decode TLV_TNQI_IPV6_SIDSTACK";
    const uint8_t count = tlv.As<tnqi::StackHead>().count;
    // This bound also protects the array: entries are written only at an index below the count.
    if (count > TNQ_MAX_SIDS)
        return StackFails("SID count exceeds maxium value when decode TLV_TNQI_IPV6_SIDSTACK", ctx);
    TNQ_INFO(ctx, "TNQ dec ipv6 SID stack info [SIDNum = %u]", count);
    request.stSidStack.ucSidNum = count;
    if (tlv.value.size() < sizeof(tnqi::StackHead)) return StackFails(kLengthError, ctx);
    // A count of 0 allows nothing after the head. The head alone is accepted, and gives a stack
    // that is present but empty.
    if (tlv.value.size() > sizeof(tnqi::StackHead) && count == 0) return StackFails(kLengthError, ctx);

    TlvReader sids = tlv.SubTlvs(sizeof(tnqi::StackHead));
    size_t index = 0;
    while (!sids.Rest().empty()) {
        // Must come before the entry is stored, or a surplus TLV would be written past the
        // announced count.
        if (index == count) return StackFails(kLengthError, ctx);
        const std::optional<Tlv> sid = sids.Next();
        if (!sid) return StackFails(kLengthError, ctx);
        if (sid->type == TLV_TNQI_IPV6_SID) {
            TNQ_DecSubTlvIpv6SID(*sid, request.stSidStack, index, ctx);
        } else {
            TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Get unknown TLV type[%d] when decode TLV_TNQI_IPV6_SIDSTACK",
                              sid->type);
        }
        ++index;
    }
    if (index != count) return StackFails("check SID count failed when decode TLV_TNQI_IPV6_SIDSTACK", ctx);
    // Set last, so that the flag vouches for a stack whose count has been matched. It is added to
    // the flags already there, so the caller must hand in an initialised request.
    request.uiPresentFlags |= TNQ_TLV_FLAG_SID_STACK;
    return TNQ_OK;
}

// Of the sub-TLVs handled here only the SID stack can fail the request. An unknown one is recorded
// and passed over.
Result TNQ_DecSubTlvAddIpv6SIDLsp(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_IPV6_SID_LSPKEY:
            // The key also settles kind and role, which have no sub-TLV of their own here. A
            // request without this sub-TLV keeps whatever kind and role it came with.
            TNQ_DecSubTlvIpv6SIDLspKey(tlv, request.stLspKey, ctx);
            request.usLspKind = TNQ_LSP_TYPE_SRH;
            request.ucLsrRole = NodeRole::Ingress;
            return TNQ_OK;
        case TLV_TNQI_IPV6_SIDSTACK: return TNQ_DecSubTlvIpv6SIDStack(tlv, request, ctx);
        case TLV_TNQI_MPLS_OUT_LSP_INFO: TNQ_DecSubTlvMplsOutLspInfo(tlv, request, ctx); return TNQ_OK;
        default:
            TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Receive unknown [usSubTlvType = 0x%x]", tlv.type);
            return TNQ_OK;
    }
}

// Shared by the ADD and the batch update, which differ only in where their sub-TLVs begin and in
// the text for a bad length.
Result DecodeSidLspSet(TlvReader subTlvs, Request& request, const char* lengthError, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        subTlvs, [&](const Tlv& sub) { return TNQ_DecSubTlvAddIpv6SIDLsp(sub, request, ctx); }, TNQ_NO_MSG_TYPE,
        lengthError, ctx);
}

// The fixed part is not read.
Result TNQ_DecTlvAdddIpv6SIDLsp(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    return DecodeSidLspSet(tlv.SubTlvs(sizeof(be32)), request,
                           "check tlv length failed when decode TLV_TNQI_ADD_IPV6_SID_LSP", ctx);
}

// Unlike the ADD, this TLV has no fixed part to skip before its sub-TLVs.
Result TNQ_DecTlvBatchUpdSrhLsp(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    return DecodeSidLspSet(tlv.SubTlvs(), request, "check tlv length failed when decode TLV_TNQI_BATCH_UPDATE_SRHLSP",
                           ctx);
}

// A delete names the LSP alone, and says nothing of its kind or role.
Result TNQ_DecSubTlvDelIpv6SIDLsp(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type == TLV_TNQI_IPV6_SID_LSPKEY) {
        TNQ_DecSubTlvIpv6SIDLspKey(tlv, request.stLspKey, ctx);
    } else {
        // Recorded but not refused: a delete that carries an unknown sub-TLV beside its key still
        // goes through.
        TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE,
                          "TNQ receive unknown in dec sub tlv del ipv6 sid lsp[usSubTlvType = 0x%x]", tlv.type);
    }
    return TNQ_OK;
}

}  // namespace

// The decoder gets its TLV through the type check, so the lambda is written for
// TLV_TNQI_ADD_IPV6_SID_LSP alone.
Result TNQ_DecMsgAddIpv6SIDLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeIfOfType(
        tlv, TLV_TNQI_ADD_IPV6_SID_LSP, [&](const Tlv& own) { return TNQ_DecTlvAdddIpv6SIDLsp(own, request, ctx); },
        ctx);
}

Result TNQ_DecMsgBatchUpdateSrhLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeIfOfType(
        tlv, TLV_TNQI_BATCH_UPDATE_SRHLSP, [&](const Tlv& own) { return TNQ_DecTlvBatchUpdSrhLsp(own, request, ctx); },
        ctx);
}

// Does not look at the type of the TLV itself, in contrast to the two above, so the caller must
// already have matched it. The stack and the out-segment's data have no place in a delete and are
// recorded as unknown.
Result TNQ_DecTlvDelIpv6SIDLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvDelIpv6SIDLsp(sub, request, ctx); }, TNQ_NO_MSG_TYPE,
        "Check tlv length failed when decode TLV_TNQI_DEL_IPV6_SID_LSP", ctx);
}
