// The static-LSP pieces of the client interface: the key of a static LSP in a tunnel request, the name ids
// of an update, and the request nodes by which TEM binds a static LSP to a TE tunnel. A request node's
// sub-TLVs that fail still let the walk go on; only the lengths can make it fail.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "tnq/mpls.h"

namespace {

LspKeyType SlotKeyTypeFor(uint16_t tunnelType) {
    return (tunnelType & TNQ_TNNL_TYPE_BIDIRECTIONAL) != 0 ? LspKeyType::BiStatic : LspKeyType::StaticCr;
}

struct ReqNodeFields {
    uint32_t& tnlNameId;
    uint32_t& lspNameId;
    uint32_t& shutdownState;
};

// Walks the sub-TLVs from `offset` on. False when the lengths do not add up.
bool DecodeReqNodeSubTlvs(const Tlv& tlv, size_t offset, const ReqNodeFields& fields, uint32_t msgType,
                          TNQ_LOCAL_S& ctx) {
    TlvReader subTlvs = tlv.SubTlvs(offset);
    while (auto sub = subTlvs.Next()) {
        switch (sub->type) {
            case TLV_TNQI_SLSP_REQ_KEY: TNQ_DecSlspReqKeySubTlv(*sub, fields.tnlNameId, fields.lspNameId, ctx); break;
            case TLV_TNQI_TUNNEL_SHUTDOWN: TNQ_DecSlspTnlShutDownSubTlv(*sub, fields.shutdownState, ctx); break;
            default: TNQI_DECODE_ERROR(ctx, msgType, "TNQ receive unknown [usSubTlvType = 0x%x]", sub->type);
        }
    }
    return subTlvs.AtEnd();
}

}  // namespace

void TNQ_DecSubTlvP2pSlspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, LspKeyType type, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = tlv.As<be32>();
    key = type == LspKeyType::BiStatic ? MakeBiStaticLspKey(nameId, SlspDirection::None) : MakeStaticCrLspKey(nameId);
    key.type = type;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Decode static lsp key [KeyType = 0x%x, NameId = %u].", Raw(type), nameId);
}

void TNQ_DecSubTlvSlspNameIdInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::SlspNameIdInfo>();
    request.uiSlspNameId = value.lspNameId;
    request.uiReverseSlspNameId = value.reverseLspNameId;
    request.usSlspTnnlType = value.tunnelType;
    const LspKeyType type = SlotKeyTypeFor(request.usSlspTnnlType);
    TNQ_DecSubTlvP2pSlspKey(tlv, request.astHsbLspKey[0], type, ctx);
    const uint32_t biNameId = type == LspKeyType::BiStatic ? request.uiSlspNameId : 0;
    const uint32_t crNameId = type == LspKeyType::StaticCr ? request.uiSlspNameId : 0;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Tnq dec TLV_TNQI_SLSP_MAMEID_INFO[uiSlspNameId=%u, uiReverseSlspNameId=%u, usTnnlType=%u, usKeyType=%u, "
              "s_uiBiSlspNameId=%u ,s_uiStaticCrLspNameId=%u ]",
              request.uiSlspNameId, request.uiReverseSlspNameId, request.usSlspTnnlType, Raw(type), biNameId, crNameId);
}

void TNQ_DecSlspReqKeySubTlv(const Tlv& tlv, uint32_t& tnlNameId, uint32_t& lspNameId, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::SlspReqKey>();
    tnlNameId = value.tunnelNameId;
    lspNameId = value.lspNameId;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ Dec SlspReq KeySub TLV[uiLspNameId=%d],[uiTnlNameId=%d]",
              static_cast<int>(lspNameId), static_cast<int>(tnlNameId));
}

void TNQ_DecSlspTnlShutDownSubTlv(const Tlv& tlv, uint32_t& shutdownState, TNQ_LOCAL_S& ctx) {
    shutdownState = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ Dec Slsp TUNNEL SHUTDOWN STATE Sub TLV[bShutdownState=%d]",
              static_cast<int>(shutdownState));
}

Result TNQ_SLSPM_DecSlspReqNodeTlv(const Tlv& tlv, TNQ_SLSPM_REQ_NODE_IMAGE_S& image, TNQ_LOCAL_S& ctx) {
    // The request number comes first, so a value too short for it cannot add up.
    const bool numbered = tlv.Holds<be32>();
    if (numbered) image.requestNumber = tlv.As<be32>();
    const ReqNodeFields fields{image.tnlNameId, image.lspNameId, image.shutdownState};
    if (numbered && DecodeReqNodeSubTlvs(tlv, sizeof(be32), fields, MSG_TNQI_ADD, ctx)) return TNQ_OK;
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_ADD, "Check tlv length failed when decode slsp request tlv.");
    return TNQ_ERR;
}

Result TNQ_SLSPM_DecDelSlspReqNodeTlv(const Tlv& tlv, TNQ_SLSPM_REQ_NODE_IMAGE_S& image, TNQ_LOCAL_S& ctx) {
    const ReqNodeFields fields{image.tnlNameId, image.lspNameId, image.shutdownState};
    if (DecodeReqNodeSubTlvs(tlv, 0, fields, MSG_TNQI_DELETE, ctx)) return TNQ_OK;
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_DELETE, "Check tlv length failed when decode TLV_TNQI_DEL_SLSP_REQ_NODE");
    return TNQ_ERR;
}

Result TNQ_SLSPM_DecBatchUpdSlspReqNodeTlv(const Tlv& tlv, TNQ_SLSPM_BATCH_REQ_NODE_IMAGE_S& image, TNQ_LOCAL_S& ctx) {
    const ReqNodeFields fields{image.tnlNameId, image.lspNameId, image.shutdownState};
    if (DecodeReqNodeSubTlvs(tlv, 0, fields, MSG_TNQI_BATCH_UPDATE, ctx)) return TNQ_OK;
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE,
                      "Check tlv length failed when decode TLV_TNQI_BATCH_UPDATE_SLSP_REQ_NODE");
    return TNQ_ERR;
}
