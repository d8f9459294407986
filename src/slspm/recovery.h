// The restore of the static LSP manager's views from the configuration database, and the read of a new
// bidirectional LSP's stored directions. The jobs and their starts are declared in slspm/static_lsp.h.
#pragma once

#include "config/database.h"
#include "config/static_lsp_views.h"

// What an entry is created from, live or restored.
TNQ_SLSPM_BISTATICLSP_S TNQ_SLSPM_BiSlspSourceOf(const TNQ_CFG_BI_SLSP_S& data);

// One stored record into what live configuration would apply: 0, or TNQ_ERR_FAILED for a record too short.
Result TNQ_SLSPM_SmpAdpDamBiScrLsp(Bytes record, TNQ_SLSPM_BISTATICLSP_S& source, TNQ_LOCAL_S& ctx);
// Fills the block's direction that the record names; a record that names neither fills nothing.
Result TNQ_SLSPM_SmpAdpDamUniBiScrLsp(Bytes record, TNQ_CFG_BI_SLSP_S& block, TNQ_LOCAL_S& ctx);
// With the name stored for the CR-LSP, once the restore has read the names.
Result TNQ_SLSPM_SmpAdpDamStaticCrLsp(Bytes record, TNQ_CFG_STATIC_CRLSP_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_AdpUniSlsps(TNQ_CFG_BI_SLSP_S& block, const TNQ_DB_DATA_BUF_S& records, TNQ_LOCAL_S& ctx);

// Fills the block's directions with those stored under its LspNameId.
Result TNQ_SLSPM_GetUniBiScrLspFromDB(TNQ_CFG_BI_SLSP_S& block, TNQ_LOCAL_S& ctx);

// Each applies one fetched batch of its view, record by record; a record that fails is logged and passed over.
Result TNQ_SLSPM_RecoverBiSlspRecord(const TNQ_DB_DATA_BUF_S& batch, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RecoverUniSlspRecord(const TNQ_DB_DATA_BUF_S& batch, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_RecoverStaticCrLspRecord(const TNQ_DB_DATA_BUF_S& batch, TNQ_LOCAL_S& ctx);
// The result of the last record.
Result TNQ_SLSPM_RecoverIfProtRecords(const TNQ_DB_DATA_BUF_S& batch, TNQ_LOCAL_S& ctx);

// The names read for the restore of the static CR-LSPs, which go when it ends or the manager stops.
void TNQ_SLSPM_FreeRestoredNames(TNQ_LOCAL_S& ctx);
