// Reads of the configuration database: the fetch buffer, the product specification and an interface's
// MPLS record.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/config.h"

using TNQ_DB_DATA_BUF_S = QOB_DB_BUF_S;

// The caller frees `records.buffer` with TNQ_Delete.
Result TNQ_AllocDbDataBuffer(TNQ_DB_DATA_BUF_S& records, uint16_t recordSize, uint16_t recordCount, TNQ_LOCAL_S& ctx);

// Reads the records of a table whose 32-bit fields have the given values, one at a time.
class DbReader {
public:
    struct Match {
        uint8_t field;
        uint32_t value;
    };

    // How far the opening came. The two that are no failure of the select are a lack of memory.
    enum class State { NoConditions, NotSelected, NoBuffer, Open };

    DbReader(uint16_t table, uint16_t recordSize, std::span<const Match> matches, TNQ_LOCAL_S& ctx);
    DbReader(const DbReader&) = delete;
    ~DbReader();

    State Stage() const { return state_; }
    Result SelectResult() const { return selectResult_; }

    // QOB_ERR_NO_RECORD at the end, which a fetch that delivers nothing is too.
    Result Fetch();
    Bytes Record() const { return records_.Record(0); }
    const TNQ_DB_DATA_BUF_S& Records() const { return records_; }

private:
    State state_ = State::NoConditions;
    Result selectResult_ = TNQ_OK;
    QOB_DB_SELECT select_ = QOB_DB_NO_SELECT;
    TNQ_DB_DATA_BUF_S records_{};
};

// After any failure the MTU is unknown.
inline constexpr uint32_t TNQ_MPLS_MTU_UNKNOWN = 0xFFFFFFFF;
Result TNQ_GetMplsIfFromAppdb(uint32_t ifIndex, cfgi::MplsIfRecord& mplsIf, TNQ_LOCAL_S& ctx);
// Whether the stored configuration has a TE link on the interface; false also when it cannot be read.
bool TNQ_HasTeLinkInAppdb(uint32_t ifIndex, TNQ_LOCAL_S& ctx);

Result TNQ_RestoreQEBFromDB(TNQ_LOCAL_S& ctx);
void TNQ_SetQebValue(const TNQ_DB_DATA_BUF_S& records, TNQ_LOCAL_S& ctx);

// Applies a stored record of a view that the restore itself has no handler for.
Result TNQ_RestoreRecordDef(uint32_t classId, Bytes record, TNQ_LOCAL_S& ctx);
