// The packers of ILMs and XC attributes. An ILM goes out as it was queued, whatever has become of its LSP. An XC
// attribute is made from the LSP, so its update is dropped when that no longer has one, or when the index has
// passed to an LSP of the other XC type, which queued its own.
#include "display/black_box.h"
#include "fes/pack_steps.h"
#include "fes/xc_attribute.h"
#include "store/lsp_lookup.h"

namespace {

// ---- ILMs ----

size_t IlmTlvSize(const FesiIlmEntry& entry) {
    return entry.LspType & TNQ_LSP_TYPE_P2MP ? fesi::kP2mpIlmTlvSize : fesi::kObjectTlvSize<fesi::Ilm>;
}

Result TNQ_PackFesiMsgUpdIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectsOffset + IlmTlvSize(entry),
                       "The buffer is not enough to pack update ilm msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiUpdIlm(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectMsgSize<fesi::IlmKey>,
                       "The buffer is not enough to pack delete ilm msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeMsgFesiDelIlm(pack, entry, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, IlmTlvSize(entry),
                       "The buffer is not enough to pack update ilm tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiUpdIlmL1(entry, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectTlvSize<fesi::IlmKey>,
                       "The buffer is not enough to pack delete ilm tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelIlmL1(entry, out, ctx);
    return TNQ_OK;
}

// ---- XC attributes ----

bool StillHasXcAttr(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_LspTypeHasXcAttr(lsp)) {
        TNQ_ERROR(ctx, "Do not need download xcattr table, [uiLspXcIndex = 0x%x][LspType = %x]", lsp.LspXcIndex,
                  lsp.LspType);
        return false;
    }
    if (TNQ_IsStaticCrLspBeforeEgress(lsp)) {
        TNQ_ERROR(ctx, "Do not need download xcattr table, [uiLspXcIndex = 0x%x][LspType = %x][ucLsrRole = %x]",
                  lsp.LspXcIndex, Raw(lsp.key.type), Raw(lsp.LsrRole));
        return false;
    }
    return true;
}

const TNQ_LSP_CB_S* LspOfXcAttr(const FesiXcAttrEntry& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(entry.uiLspXcIndex, ctx);
    if (!lsp || XcTypeOf(*lsp) == entry.ucLspXcType) return lsp;
    TNQ_INFO(ctx, "The xc index has passed to another lsp, [uiLspXcIndex = 0x%x][ucLspXcType = 0x%x]",
             entry.uiLspXcIndex, entry.ucLspXcType);
    return nullptr;
}

Result TNQ_PackFesiMsgUpdXcAttr(const TNQ_FESI_PACK_INFO_S& pack, const FesiXcAttrEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    if (!fesi::IsTable(entry.usTableId)) {
        TNQ_ERROR(ctx, "go error.");
        return TNQ_OK;
    }
    if (!TNQ_FESI_FITS(pack, fesi::kObjectMsgSize<fesi::XcAttr>,
                       "The buffer is not enough to pack update egress xc msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }

    const TNQ_LSP_CB_S* lsp = LspOfXcAttr(entry, ctx);
    if (!TNQ_IsNeedUpdateOrDeleteXcAttr(XcAttrOccasion::PackUpdate, lsp, nullptr, nullptr, ctx)) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the lsp cb, [uiLspXcIndex = 0x%x]", entry.uiLspXcIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    if (StillHasXcAttr(*lsp, ctx)) TNQ_EncodeMsgFesiUpdXcAttr(pack, *lsp, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelXcAttr(const TNQ_FESI_PACK_INFO_S& pack, const FesiXcAttrEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectMsgSize<fesi::XcAttrKey>,
                       "The buffer is not enough to pack delete egress xc tlv [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    FesiMessage message(pack, entry.usTableId, out, ctx);
    auto tlv = out.Open(TLV_FESI_XC_ATTR);
    out.AddTlv<fesi::XcAttrKey>(FESI_OPER_DELETE, {entry.uiLspXcIndex, entry.ucLspXcType});
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack delete egress xc to fes.[uiLspXcIndex=0x%x, ucLspXcType=0x%x]",
              entry.uiLspXcIndex, entry.ucLspXcType);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdXcAttr(const TNQ_FESI_PACK_INFO_S& pack, const FesiXcAttrEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectTlvSize<fesi::XcAttr>,
                       "The buffer is not enough to pack update egress xc tlv[usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }

    const TNQ_LSP_CB_S* lsp = LspOfXcAttr(entry, ctx);
    if (!lsp) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "can't find lsp cb, xcIndex=0x%x", entry.uiLspXcIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    if (StillHasXcAttr(*lsp, ctx)) TNQ_EncodeTlvFesiUpdXcAttr(*lsp, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelXcAttr(const TNQ_FESI_PACK_INFO_S& pack, const FesiXcAttrEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, fesi::kObjectTlvSize<fesi::XcAttrKey>,
                       "The buffer is not enough to pack delete egress xc tlv [usTlvLen = 0x%x], [usBufferLen = 0x%x]",
                       ctx)) {
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvFesiDelXcAttr(entry, out, ctx);
    return TNQ_OK;
}

void RecordXcAttr(uint16_t operation, const FesiXcAttrEntry& entry, TNQ_LOCAL_S& ctx) {
    BlackBoxEvent event = BlackBoxEvent::Invalid;
    if (TNQ_FesiIsUpdate(operation)) event = BlackBoxEvent::Update;
    if (operation == FESI_OPER_DELETE) event = BlackBoxEvent::Delete;
    TNQ_NotifyFesXcAttrRecoredBlackBox(event, entry.uiLspXcIndex, entry.lspKey, ctx);
}

}  // namespace

Result TNQ_PackFesiMsgIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                          TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdIlm, TNQ_PackFesiMsgDelIlm>(pack, entry, out, ctx);
}

Result TNQ_PackFesiTlvIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                          TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdIlm, TNQ_PackFesiTlvDelIlm>(pack, entry, out, ctx);
    TNQ_NotifyFesIlmRecoredBlackBox(TNQ_FesiBlackBoxEvent(pack.usOper), entry.LspXcIndex, entry.InLabel,
                                    entry.InIfIndex, ctx);
    return result;
}

Result TNQ_PackFesiMsgXcAttr(const TNQ_FESI_PACK_INFO_S& pack, const FesiXcAttrEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    const Result result =
        TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdXcAttr, TNQ_PackFesiMsgDelXcAttr>(pack, entry, out, ctx);
    RecordXcAttr(pack.usOper, entry, ctx);
    return result;
}

Result TNQ_PackFesiTlvXcAttr(const TNQ_FESI_PACK_INFO_S& pack, const FesiXcAttrEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    const Result result =
        TNQ_PackFesiObjectTlv<TNQ_PackFesiTlvUpdXcAttr, TNQ_PackFesiTlvDelXcAttr>(pack, entry, out, ctx);
    RecordXcAttr(pack.usOper, entry, ctx);
    return result;
}
