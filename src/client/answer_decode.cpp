// A client acknowledges a notification by echoing its TLV. The key that is read from it finds the
// queued entry, so every key that a notification can carry has to be readable here: a notification
// whose acknowledgement is not understood is resent for ever.
#include "client/decode.h"

namespace {

// Hands `decode` the first of the TLVs. A notification about a request that named nothing has none.
template <class Decode>
Result DecodeFirst(TlvReader tlvs, Decode decode) {
    const std::optional<Tlv> first = tlvs.Next();
    if (!first) return tlvs.AtEnd() ? TNQ_OK : TNQ_ERR;
    decode(*first);
    return TNQ_OK;
}

}  // namespace

uint16_t TNQ_DecTnqiMsgNotifyMisorder(const Tlv& tlv) { return tlv.As<tnqi::Misorder>().msgType; }

TNQ_LSP_KEY_S TNQ_DecTnqiTlvNotifyLsp(const Tlv& tlv) { return tlv.As<tnqi::LspState>().key.Key(LspKeyType::P2p); }

Result TNQ_DecTnqiTlvNotifyTnnlErr(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return DecodeFirst(tlv.SubTlvs(sizeof(tnqi::OneByte)), [&](const Tlv& session) {
        if (TNQ_DecAnySession(session, key, ctx)) return;
        TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "TNQ receive unknown [usSubTlvType = 0x%x]", session.type);
    });
}

Result TNQ_DecTnqiTlvNotifyTnnl(const Tlv& tlv, TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return DecodeFirst(tlv.SubTlvs(), [&](const Tlv& session) { TNQ_DecAnySession(session, key, ctx); });
}

Result TNQ_DecTnqiTlvNotifyLspErr(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return DecodeFirst(tlv.SubTlvs(), [&](const Tlv& lsp) {
        if (!TNQ_DecAnyLspKey(lsp, key, ctx)) TNQ_ERROR(ctx, "TNQ receive unknown [usSubTlvType = 0x%x]", lsp.type);
    });
}

Result TNQ_DecTnqiTlvNotifyTokenExceed(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    return TNQ_DecTnqiTlvNotifyLspErr(tlv, key, ctx);
}
