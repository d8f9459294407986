// The P2MP pieces of tunnel requests and of a client's deletion of leaves. A deletion names its LSP and
// one sub-TLV per leaf; the leaves are gathered in the record's own tree, which its handler empties.
#include "client/decode.h"
#include "client/feature_codec.h"

void TNQ_DecSubTlvP2mpTeBfdInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::P2mpTeBfdInfo>();
    P2mpBfdParameters& bfd = request.stP2mpTeBfdInfo;
    bfd.ucType = value.type;
    bfd.flags = value.flags;
    bfd.uiTx = value.minTx;
    bfd.uiRx = value.minRx;
    bfd.uiDetectMulti = value.detectMultiplier;
    bfd.uiDetectMode = value.detectMode;
    request.ucPresentFlags |= TNQ_TNNL_FLAG_P2MP_BFD_INFO;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Decode p2mp te bfd info [Tx=%u, Rx=%u, DetectMulti=%u, DetectMode=%u, Type=%u, Flags=0x%x].", bfd.uiTx,
              bfd.uiRx, bfd.uiDetectMulti, bfd.uiDetectMode, bfd.ucType, bfd.flags);
}

Result TNQ_DecSubTlvDelP2MPLspInfo(const Tlv& tlv, TNQ_DEL_P2MP_LSP_INFO_S& record, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_P2MP_IPV4_LSPKEY: TNQ_DecSubTlvP2mpLspKey(tlv, record.stLspKey, ctx); return TNQ_OK;
        case TLV_TNQI_P2MP_LEAF: return TNQ_DecSubTlvLeaf(tlv, record.stLeafTree, ctx);
        default:
            TNQI_DECODE_ERROR(ctx, MSG_TNQI_DELETE, "TNQ receive unknown [usSubTlvType = 0x%x]", tlv.type);
            return TNQ_OK;
    }
}

Result TNQ_DecTlvDelP2MPLspInfo(const Tlv& tlv, TNQ_DEL_P2MP_LSP_INFO_S& record, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvDelP2MPLspInfo(sub, record, ctx); }, MSG_TNQI_DELETE,
        "Check tlv length failed when decode TLV_TNQI_DEL_P2MP_LSP_INFO", ctx);
}
