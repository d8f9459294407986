// The records of the static LSP manager's own objects. TEM's binding of a static LSP to a tunnel is stored
// as the standby's request-node TLV, both as key and as value; a bidirectional static LSP's run-time state
// under its name id. After a soft reset they are applied to the objects that the configuration restore has
// already made; smoothing holds each record against the live object and deletes or rewrites it.
#include "kot/static_records.h"

#include "ha/feature_backup.h"
#include "kot/core_records.h"
#include "tnq/log.h"
#include "tnq/wire/tnqhai.h"

Result TNQ_KOT_DecSlspmBiSlspKey(const Tlv& tlv, uint32_t& lspNameId, TNQ_LOCAL_S& ctx) {
    lspNameId = tlv.As<be32>();
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Slave DecTlv BiSLsp Key ,uiLspNameId: %u", lspNameId);
    return TNQ_OK;
}

Result TNQ_KOT_DecSlspmBiSlspInfoValue(Bytes value, KotBiSlspImage& image, TNQ_LOCAL_S& ctx) {
    TlvReader reader(value);
    while (const std::optional<Tlv> tlv = reader.Next()) {
        Result result = TNQ_OK;
        switch (tlv->type) {
            case TLV_TNQ_KOT_BISLSP_STATE_INFO: {
                KotBiSlspState state{};
                result = TNQ_COR_KOT_DecodeBiSlspStateInfo(*tlv, state);
                image.lspState = state.lspState;
                image.loopbackFlag = state.loopbackFlag;
                image.shutdownState = state.shutdownState;
                break;
            }
            case TLV_TNQ_KOT_UNISLSP_INFO: {
                KotUniSlspMtus mtus{image.forwardMtu, image.reverseMtu};
                result = TNQ_COR_KOT_DecodeUniSLspInfo(*tlv, mtus);
                image.forwardMtu = mtus.forward;
                image.reverseMtu = mtus.reverse;
                break;
            }
            default: TNQ_ERROR(ctx, "Unkown TLV(%u).", tlv->type); break;
        }
        if (result != TNQ_OK) return result;
    }
    return reader.AtEnd() ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}

Result TNQ_KOT_DecSlspmStaticCrLspKey(const Tlv& tlv, uint32_t& nameId, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key{};
    if (Result result = TNQ_HAI_DecTlvStaticCrLspLspKey(tlv, key, ctx); result != TNQ_OK) return result;
    nameId = key.slsp.LspNameId;
    return TNQ_OK;
}

Result TNQ_KOT_DecSlspmStaticCrLspInfoValue(Bytes value, KotStaticCrLspImage& image, TNQ_LOCAL_S& ctx) {
    TlvReader reader(value);
    while (const std::optional<Tlv> tlv = reader.Next()) {
        if (tlv->type != TLV_TNQ_KOT_STATIC_CRLSP_INFO) {
            TNQ_INFO(ctx, "Unkown tlv(%u).", tlv->type);
            continue;
        }
        KotStaticCrLspState state{};
        if (Result result = TNQ_COR_KOT_DecStaticCrLspInfo(*tlv, state); result != TNQ_OK) return result;
        image.mtu = state.mtu;
        image.lspState = state.lspState;
        image.shutdownState = state.shutdownState;
    }
    return reader.AtEnd() ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}
