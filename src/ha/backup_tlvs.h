// What the readers, writers and packers of the backup share among themselves.
#pragma once

#include "ha/backup_codec.h"
#include "tnq/log.h"

// A last error about the backup that no message type can be blamed for.
#define TNQ_HAI_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Tnqhai, TNQ_NO_MSG_TYPE, __VA_ARGS__)

// A last error about what a message of the given type holds. Gives TNQ_ERR.
#define TNQ_HAI_MALFORMED(ctx, msgType, ...) \
    (TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tnqhai, msgType, __VA_ARGS__), TNQ_ERR)

// Hands each sub-TLV behind a fixed part to `read`, and stops at the first failure. No writer makes an
// empty sub-TLV or one of type 0, so those are taken for bytes that nobody wrote.
struct SubTlvWalk {
    enum Fault { None, ZeroTypeOrLength, Overrun } fault;
    Result result;   // of the reader that failed
    size_t reached;  // after an overrun, where the fixed part or the sub-TLV claims to end
};

template <class Read>
SubTlvWalk TNQ_WalkHaiSubTlvs(const Tlv& tlv, size_t fixedSize, Read read) {
    if (tlv.value.size() < fixedSize) return {SubTlvWalk::Overrun, TNQ_OK, fixedSize};
    TlvReader subTlvs = tlv.SubTlvs(fixedSize);
    while (auto sub = subTlvs.Next()) {
        if (sub->type == 0 || sub->value.empty()) return {SubTlvWalk::ZeroTypeOrLength};
        if (Result result = read(*sub); result != TNQ_OK) return {SubTlvWalk::None, result};
    }
    if (subTlvs.AtEnd()) return {};
    return {SubTlvWalk::Overrun, TNQ_OK,
            subTlvs.Offset() + sizeof(TlvHeader) + Load<TlvHeader>(subTlvs.Rest()).usTlvLen};
}

// The fixed part that an LSP's backup begins with, in the LSP's own TLV and in an SR-TE LSP's down alike.
inline tnqhai::LspHead TNQ_HaiLspHeadOf(const TNQ_LSP_CB_S& lsp) {
    return {
        .LspXcIndex = lsp.LspXcIndex,
        .RsvpInstanceID = lsp.RsvpInstanceID,
        .LspType = lsp.LspType,
        .LsrRole = Raw(lsp.LsrRole),
        .BfdState = Raw(lsp.GfdLspState),
        .LspSupportCrc = lsp.LspSupportCrc,
    };
}

void TNQ_EncodeTlvReverseLspInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out);
Result TNQ_SlaveDecSubTlvReverseLspInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecReverseLsp6InfoTlv(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);

// The key type that an IPv6 session or reverse LSP stands for in a tunnel of this TunnelTypeBit.
constexpr TunnelKeyType Ipv6KeyTypeOf(uint16_t tunnelType) {
    return tunnelType & TNQ_TNNL_TYPE_IPV6 ? TunnelKeyType::Ipv6 : TunnelKeyType::Srh;
}

// The other bits of an LSP's initDownFlag are about this board's own subscriptions.
inline constexpr uint8_t kBackedUpInitDownBits = TNQ_LSP_INIT_DOWN | TNQ_LSP_HAS_INIT_DOWN;

// Takes back what `write` has added if that was too much.
template <class Write>
bool TNQ_AddIfItFits(TlvWriter& out, Write write) {
    const size_t before = out.Length();
    write();
    if (!out.Overflowed()) return true;
    out.Rewind(before);
    return false;
}
