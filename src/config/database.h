// Reads of the configuration database: the fetch buffer, the product specification and an interface's
// MPLS record.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/config.h"

using TNQ_DB_DATA_BUF_S = QOB_DB_BUF_S;

// The caller frees `records.buffer` with TNQ_Delete.
Result TNQ_AllocDbDataBuffer(TNQ_DB_DATA_BUF_S& records, uint16_t recordSize, uint16_t recordCount, TNQ_LOCAL_S& ctx);

// After any failure the MTU is unknown.
inline constexpr uint32_t TNQ_MPLS_MTU_UNKNOWN = 0xFFFFFFFF;
Result TNQ_GetMplsIfFromAppdb(uint32_t ifIndex, cfgi::MplsIfRecord& mplsIf, TNQ_LOCAL_S& ctx);

Result TNQ_RestoreQEBFromDB(TNQ_LOCAL_S& ctx);
void TNQ_SetQebValue(const TNQ_DB_DATA_BUF_S& records, TNQ_LOCAL_S& ctx);

// Applies a stored record of a view that the restore itself has no handler for.
Result TNQ_RestoreRecordDef(uint32_t classId, Bytes record, TNQ_LOCAL_S& ctx);
