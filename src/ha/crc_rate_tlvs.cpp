// The CRC error rates that routers report for an LSP, as sub-TLVs of its LSP TLV. A real-time backup
// carries the one router that changed, and says whether the LSP still holds a rate from it; a batch
// carries every router, those reported along the path before those received at the ingress.
//
// On the standby each router goes into the request's tree of its kind, where a second report of the
// same router is refused rather than lost silently.
#include "ha/backup_tlvs.h"
#include "ha/feature_backup.h"
#include "tnq/memory.h"

namespace {

constexpr size_t kRouterTlvSize = sizeof(TlvHeader) + sizeof(tnqhai::CrcRouter);

CrcRouterTree* TreeOfKind(TNQ_COMMON_LSP_MSG_S& request, uint8_t kind) {
    switch (static_cast<CrcErrorSource>(kind)) {
        case CrcErrorSource::PathReported: return &request.crcRouters[0];
        case CrcErrorSource::IngressReceived: return &request.crcRouters[1];
        default: return nullptr;
    }
}

// Adds the value length of what it writes to `valueLength`.
void TNQ_ScancAndEncHaiLspCrcRateInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, size_t& valueLength, TNQ_LOCAL_S& ctx) {
    const TNQ_CRC_RATE_RECORD_S& record = *lsp.CrcRateRecord;
    for (const CrcRouters* routers : {&record.PathReportCrcRate, &record.IngressReveiveCrcRate}) {
        for (const TNQ_LSP_CRC_ROUTER_S& router : *routers) {
            TNQ_EncodeTnqHaiLspCrcRouterTlv(router, out, ctx);
            valueLength += kRouterTlvSize;
        }
    }
}

}  // namespace

void TNQ_EncodeTnqHaiLspCrcRouterTlv(const TNQ_CRC_ROUTER_INFO_S& router, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQHAI_LSP_CRC_ROUTER, tnqhai::CrcRouter{router.LsrId, Raw(router.CrcErrType), router.Coefficient,
                                                            router.Power, router.CrcStateFlag});
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Encode lsp crc router:[uiLsrId=0x%x],[ucCrcErrType=%u],[ucCoefficient=%u],[ucPower=%u],[ucState=%u]",
              router.LsrId, Raw(router.CrcErrType), router.Coefficient, router.Power, router.CrcStateFlag);
}

void TNQ_EncodeHaiLspCrcRateInfoTlvForRB(const TNQ_CRC_ROUTER_INFO_S& router, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto tlv = out.Open(TLV_TNQHAI_LSP_CRC_RATE_INFO);
    TNQ_EncodeTnqHaiLspCrcRouterTlv(router, out, ctx);
}

uint32_t TNQ_GetLspCrcRouterInfoCount(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S&) {
    const TNQ_CRC_RATE_RECORD_S* record = lsp.CrcRateRecord;
    return record ? record->PathReportCrcRate.Size() + record->IngressReveiveCrcRate.Size() : 0;
}

void TNQ_EncodeHaiLspCrcRateInfoTlvForBB(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (TNQ_GetLspCrcRouterInfoCount(lsp, ctx) == 0) return;
    const auto tlv = out.Open(TLV_TNQHAI_LSP_CRC_RATE_INFO);
    size_t valueLength = 0;
    TNQ_ScancAndEncHaiLspCrcRateInfo(lsp, out, valueLength, ctx);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Encode lsp crc rate info:[usValueLen=%zu]", valueLength);
}

// A router of an unknown kind is dropped, and is no failure.
Result TNQ_SlaveDecTlvBatchLspCrcRouter(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqhai::CrcRouter>();
    Owned<CrcRouterEntry> router{TNQ_New<CrcRouterEntry>(MemClass::Crc, ctx)};
    if (!router) {
        TNQ_HAI_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for lsp crc Router failed! ");
        return TNQ_ERR;
    }
    *router = {.uiLsrId = value.LsrId,
               .Coefficient = value.Coefficient,
               .Power = value.Power,
               .ucCrcErrType = value.CrcErrType,
               .stateFlag = value.StateFlag};

    CrcRouterTree* tree = TreeOfKind(request, value.CrcErrType);
    if (!tree) {
        TNQ_ERROR(ctx, "TNQ Slave DecTlv Batch Lsp Crc Router type error.(uiLsrId=%u, ucCrcErrType=%u)",
                  router->uiLsrId, value.CrcErrType);
        request.uiPresentFlags |= TNQ_TLV_FLAG_CRC_ROUTER;
        return TNQ_OK;
    }
    if (!tree->Insert(*router)) {
        TNQ_ERROR(ctx, "TNQ Slave DecTlv Batch Lsp Crc Router insert error.(uiLsrId=%u, ucCrcErrType=%u)",
                  router->uiLsrId, value.CrcErrType);
        return TNQ_ERR_FAILED;
    }
    router.release();
    request.uiPresentFlags |= TNQ_TLV_FLAG_CRC_ROUTER;
    return TNQ_OK;
}

// Answers as the last router did: one refused router among others that are taken does not fail the rest.
Result TNQ_SlaveDecTlvBatchLspCrcRateInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TlvReader subTlvs = tlv.SubTlvs();
    Result last = TNQ_OK;
    while (auto sub = subTlvs.Next()) {
        if (sub->type == 0 || sub->value.empty()) {
            TNQ_ERROR(ctx, "the tlv type or length is invalid when decode TLV_TNQHAI_LSP_CRC_RATE_INFO");
            return TNQ_ERR;
        }
        if (sub->type == TLV_TNQHAI_LSP_CRC_ROUTER) {
            last = TNQ_SlaveDecTlvBatchLspCrcRouter(*sub, request, ctx);
        } else {
            TNQ_ERROR(ctx, "Get unknown TLV type[%d] when decode TLV_TNQHAI_LSP_CRC_RATE_INFO", sub->type);
        }
    }
    if (subTlvs.AtEnd()) return last;
    TNQ_ERROR(ctx, "check tlv length TLV_TNQHAI_LSP_CRC_RATE_INFO failed[usTlvLength = 0x%zx]", tlv.value.size());
    return TNQ_ERR;
}
