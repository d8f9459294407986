// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "kot/database.h"
#include "kot/display.h"
#include "kot/kot.h"
#include "kot/lsp_xc.h"
#include "kot/ring_records.h"
#include "kot/sr_records.h"
#include "kot/static_records.h"
#include "kot/stick_records.h"

// kot.h
Result TNQ_COR_KOT_BackupSrLsp(const TNQ_LSP_CB_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteSrLsp(const TNQ_LSP_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupStickLabel(const TNQ_STICK_LABEL_CB_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteStickLabel(const TNQ_STICK_LABEL_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteSlspReq(const TNQ_SLSPM_REQ_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupRingAps(const TNQ_SLSPM_RING_APS_S&, RingDirection, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupRingInfo(const TNQ_SLSPM_RING_ENTRY_S&, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupRingOam(const TNQ_SLSPM_RING_ENTRY_S&, RingDirection, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingInfo(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingAps(uint32_t, uint8_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteRingOam(const RingDirectionKey&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_KOT_PreProcLspXcRecoverForSoftReset(const TNQ_COMMON_LSP_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// database.h
// The cross-connects of static LSPs, TEM's bindings and bidirectional static LSPs: nothing recovered or
// smoothed, and a table's end ends it.
Result TNQ_COR_KOT_RecoverLspXc(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_KOT_ProcLspXcRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::LspXc, "Recovering LSP XC[recordNum %u, RecoverNum %u]", ctx);
}
Result TNQ_COR_KOT_RecoverSlspReq(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_RecoverBiSlspInfo(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_KOT_ProcSlspReqRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::SlspReq, "Recover SLSP request finished[recordNum %u, RecoverNum %u]",
                                    ctx);
}
Result TNQ_KOT_ProcBiSlspRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::BiSlsp, "Recover BISLSP finished[recordNum %u, RecoverNum %u]", ctx);
}
Result TNQ_COR_KOT_SmoothSlspReq(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_SmoothBiSlsp(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_SmoothSlsp(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_COR_KOT_ProcBatchBackupRingCb(TNQ_KOT_BATCH_NODE_S&, uint32_t&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
Result TNQ_COR_KOT_ProcBatchBackupSrLsp(TNQ_KOT_BATCH_NODE_S&, uint32_t&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
Result TNQ_COR_KOT_ProcBatchBackupStickLabel(TNQ_KOT_BATCH_NODE_S&, uint32_t&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) {
    return TNQ_OK;
}

// sr_records.h
Result TNQ_COR_KOT_DecodeSrLspInfo(const Tlv&, KotXcIndexes& info, TNQ_LOCAL_S&) {
    info = {};
    return TNQ_OK;
}
Result TNQ_COR_KOT_DecodeSrlspLabelStack(const Tlv&, TNQ_SRTE_LABEL_STACK_S& stack, TNQ_LSP_BW_INFO_S& bandwidth,
                                         TNQ_LOCAL_S&) {
    stack = {};
    bandwidth = {};
    return TNQ_OK;
}
void TNQ_COR_KOT_EncodeSrlspLabelStack(const TNQ_LSP_CB_S&, TlvWriter&, TNQ_LOCAL_S&) {}
Result TNQ_COR_KOT_RecoverSrLsp(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_SmoothSrLsp(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// stick_records.h
void TNQ_COR_KOT_EncodeStickLabelKey(const TNQ_STICK_LABEL_CB_S&, TlvWriter&, TNQ_LOCAL_S&) {}
Result TNQ_COR_KOT_EncodeStickLabelInfo(const TNQ_STICK_LABEL_CB_S&, TlvWriter&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DecodeStickLabelKey(const Tlv&, KotStickLabelKey& key, TNQ_LOCAL_S&) {
    key = {};
    return TNQ_OK;
}
Result TNQ_COR_KOT_DecodeStickLabelInfo(const Tlv&, uint16_t, KotStickLabelInfo& info, TNQ_LOCAL_S&) {
    info = {};
    return TNQ_OK;
}
Result TNQ_COR_KOT_RecoverStickLabel(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_SmoothStickLabel(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// ring_records.h
Result TNQ_COR_KOT_RecoverRingInfo(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_RecoverRingAps(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_RecoverRingOam(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_KOT_ProcRingRecoverQueryEnd(TNQ_LOCAL_S& ctx) { return TNQ_KOT_EndTableRecovery(KotTable::Ring, "", ctx); }
Result TNQ_KOT_ProcRingApsRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::RingAps, "", ctx);
}
Result TNQ_KOT_ProcRingOamRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    return TNQ_KOT_EndTableRecovery(KotTable::RingOam, "", ctx);
}
Result TNQ_COR_KOT_SmoothRingInfo(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_SmoothRingAps(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_SmoothRingOam(const TNQ_KOT_SELECT_REC_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_COR_KOT_EncodeRingProtectionInfo(const TNQ_LSP_RING_INFO_S&, TlvWriter&, TNQ_LOCAL_S&) {}
Result TNQ_COR_KOT_DecodeRingProtectionInfo(const Tlv&, uint8_t& bkpLabelState, TNQ_LOCAL_S&) {
    bkpLabelState = 0;
    return TNQ_OK;
}
Result TNQ_COR_KotSmoothRingAndExtendInfo(const TNQ_KOT_LSPXC_NODE_S&, const TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
