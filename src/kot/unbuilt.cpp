// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "kot/database.h"
#include "kot/display.h"
#include "kot/kot.h"
#include "kot/lsp_xc.h"
#include "kot/static_records.h"

// kot.h

Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteBiSlspInfo(const TNQ_SLSPM_BISTATICLSP_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_BackupSlspReq(const TNQ_SLSPM_REQ_NODE_S&, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_COR_KOT_DeleteSlspReq(const TNQ_SLSPM_REQ_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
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
