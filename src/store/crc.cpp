// The records of CRC-error awareness. Filling them, and the sessions built on them, is liveness detection's.
#include "store/crc.h"

#include "tnq/log.h"
#include "tnq/memory.h"

// Keeps two kinds of CRC state: a rate record hung on an LSP, with two trees of routers, and the
// interface blocks in ctx.tunnels.crcInterfaces. The routers are heap blocks of their own, so a
// record has to go through the delete function here, which empties both trees first. An interface
// block is linked into its tree as it is created, found by interface index, and unlinked before it
// is freed.
Result TNQ_CreateLspCrcRateRecord(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // An LSP that has a record keeps it and the caller gets TNQ_ERR; overwriting the pointer would
    // lose the old record with its trees.
    if (lsp.CrcRateRecord || lsp.LspSupportCrc != TNQ_LSP_SUPPORTS_CRC) {
        TNQ_INFO(ctx, "TNQ:Lsp Crc Rate Record create failed");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "TNQ:Lsp Crc Rate Record create");
    lsp.CrcRateRecord = TNQ_New<TNQ_CRC_RATE_RECORD_S>(MemClass::Crc, ctx);
    if (!lsp.CrcRateRecord) {
        TNQ_ERROR(ctx, "Allocate CRC LSP Router memery failed!");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

void TNQ_DeleteLspCrcRateRecord(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The LSP's pointer is cleared before anything is freed, so it does not point at a
    // half-emptied record, and a second call returns at once.
    TNQ_CRC_RATE_RECORD_S* record = std::exchange(lsp.CrcRateRecord, nullptr);
    if (!record) return;
    TNQ_INFO(ctx, "TNQ:The IngressReveiveCrcRate tree of lsp Crc Rate Record delete");
    // Popping unlinks a router before it is freed, so the tree holds no freed node.
    while (auto* router = record->IngressReveiveCrcRate.PopFirst()) {
        TNQ_INFO(ctx, "TNQ:The  Router of IngressReveiveCrcRate tree delete");
        TNQ_Delete(router);
    }
    TNQ_INFO(ctx, "TNQ:The PathReportCrcRate tree of lsp Crc Rate Record delete");
    while (auto* router = record->PathReportCrcRate.PopFirst()) {
        TNQ_INFO(ctx, "TNQ:The  Router of PathReportCrcRate tree delete");
        TNQ_Delete(router);
    }
    TNQ_Delete(record);
}

TNQ_LSP_CRC_ROUTER_S* TNQ_GetCrcRateRecordByLsrId(const TNQ_LSP_CB_S& lsp, Ipv4Addr lsrId, const TNQ_LOCAL_S&) {
    if (!lsp.CrcRateRecord) return nullptr;
    TNQ_LSP_CRC_ROUTER_S* router = lsp.CrcRateRecord->IngressReveiveCrcRate.Find(lsrId);
    return router ? router : lsp.CrcRateRecord->PathReportCrcRate.Find(lsrId);
}

TNQ_CRC_IF_CB_S* TNQ_CreateCrcIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_CRC_IF_CB_S> crcIf(TNQ_New<TNQ_CRC_IF_CB_S>(MemClass::Crc, ctx));
    if (!crcIf) {
        TNQ_ERROR(ctx, "Allocate CRC ctrl cb memery failed![uiIfIndex = 0x%x]", ifIndex);
        return nullptr;
    }
    crcIf->IfIndex = ifIndex;
    crcIf->bIsEnabled = true;
    // On a duplicate index the caller gets the block already in the tree, with its settings
    // untouched, and the new one is freed by its Owned holder.
    if (TNQ_CRC_IF_CB_S* existing = ctx.tunnels.crcInterfaces.InsertOrFind(*crcIf)) {
        TNQ_REPORT_FAULT();
        return existing;
    }
    TNQ_INFO(ctx, "Create CRC ctrl cb success[IfIndex = 0x%x]", ifIndex);
    return crcIf.release();
}

TNQ_CRC_IF_CB_S* TNQ_GetCrcIfCb(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_CRC_IF_CB_S* crcIf = ctx.tunnels.crcInterfaces.Find(ifIndex);
    if (!crcIf) {
        TNQ_INFO(ctx, "Get Crc IfCb failed by ifIndex=0x%x,", ifIndex);
        return nullptr;
    }
    TNQ_INFO(ctx,
             "Get Crc IfCb by ifIndex=0x%x,[bIsEnabled=%u, bIsDeleting=%u, ucTriggerType=%u, "
             "ucCrcErrFlag=%u,ucCoefficient=%u,ucPower=%u]",
             ifIndex, crcIf->bIsEnabled, crcIf->bIsDeleting, crcIf->ucTriggerType, crcIf->ucCrcErrFlag,
             crcIf->ucCoefficient, crcIf->ucPower);
    return crcIf;
}

void TNQ_DeleteCrcIfCb(TNQ_CRC_IF_CB_S& crcIf, TNQ_LOCAL_S& ctx) {
    while (auto* node = crcIf.lsps.PopFirst()) TNQ_Delete(node);
    // The tree must let go of the block before it is freed, and the log below still reads it.
    ctx.tunnels.crcInterfaces.Erase(crcIf);
    TNQ_INFO(ctx, "Delete CRC IF CB [uiIfIndex = 0x%x].", crcIf.IfIndex);
    TNQ_Delete(&crcIf);
}
