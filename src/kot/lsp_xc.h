// The stored cross-connects of static LSPs after a soft reset. Each record read back waits as a node until
// the static LSP manager's smoothing request for its LSP takes the stored indexes; the records that no
// request claims are deleted when that smoothing ends.
#pragma once

#include "kot/database.h"
#include "zok/bytes.h"

struct TNQ_COMMON_LSP_MSG_S;

Result TNQ_COR_KOT_RecoverLspXc(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcLspXcRecoverQueryEnd(TNQ_LOCAL_S& ctx);
// Fills a node image from a stored value; the first decoder's failure, or 4400 when a TLV overruns the value.
Result TNQ_KOT_DecodeTlvLspInfoValue(Bytes value, TNQ_KOT_LSPXC_NODE_S& node, TNQ_LOCAL_S& ctx);
void TNQ_KOT_FillExtendLspInfoAfterDecode(TNQ_KOT_LSPXC_NODE_S& node, const TNQ_COMMON_LSP_MSG_S& decoded);
Result TNQ_ProcSmoothSlspLspXcSoftReset(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_BuildNewCommLspForSoftReset(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_BuildNewCommLspExtendInfoForSoftReset(TNQ_COMMON_LSP_MSG_S& request, const TNQ_KOT_LSPXC_NODE_S& node,
                                               TNQ_LOCAL_S& ctx);
