// What the displays of tunnels, LSPs and segments share: reading their conditions and cursors, adding a
// record, and closing a full page with the cursor of the next.
//
// A cursor is read whole or not at all: one shorter than the class's cursor is a failed read, so that no
// page starts from bytes the client never sent.
#pragma once

#include "config/query.h"
#include "config/request.h"
#include "tnq/log.h"

// What a request says of where its page begins.
enum class PageStart : uint8_t {
    First,       // no cursor: the first page
    Cursor,      // the cursor has been read
    Unreadable,  // the framework could not say how long the cursor is
    Failed,      // the cursor could not be read; the result holds why
};

// Logs what it could not read.
PageStart TNQ_ReadDisplayOption(const YAX_MSG_S& request, Bytes& cursor, Result& result, TNQ_LOCAL_S& ctx);

template <WireLayout T>
PageStart TNQ_ReadDisplayCursor(const YAX_MSG_S& request, T& cursor, Result& result, TNQ_LOCAL_S& ctx) {
    Bytes data;
    const PageStart start = TNQ_ReadDisplayOption(request, data, result, ctx);
    if (start != PageStart::Cursor) return start;
    if (!Holds<T>(data)) {
        result = static_cast<Result>(QOB_ERR_MALFORMED);
        TNQ_ERROR(ctx, "QOB_GetOptionData failed(ErrCode = %u).", QOB_ERR_MALFORMED);
        return PageStart::Failed;
    }
    cursor = Load<T>(data);
    return PageStart::Cursor;
}

// Opens the response's list of records; a failure is kept as a last error and gives TNQ_ERR.
Result TNQ_OpenDisplayRecords(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);

// The record of a named object: a failure is kept as a last error and gives TNQ_ERR.
Result TNQ_AddDisplayRecord(QOB_RESPONSE_S& response, Bytes record, uint32_t classId, TNQ_LOCAL_S& ctx);
// A record of a listing: a failure is only logged, and its code given, for the walk goes on.
Result TNQ_AddPageRecord(QOB_RESPONSE_S& response, Bytes record, uint32_t classId, TNQ_LOCAL_S& ctx);

template <WireLayout T>
Result TNQ_AddDisplayRecord(QOB_RESPONSE_S& response, const T& record, uint32_t classId, TNQ_LOCAL_S& ctx) {
    return TNQ_AddDisplayRecord(response, BytesOf(record), classId, ctx);
}
template <WireLayout T>
Result TNQ_AddPageRecord(QOB_RESPONSE_S& response, const T& record, uint32_t classId, TNQ_LOCAL_S& ctx) {
    return TNQ_AddPageRecord(response, BytesOf(record), classId, ctx);
}

// Leaves the cursor of the next page and return code 2; the first failure's code, logged.
Result TNQ_LeavePageCursor(QOB_RESPONSE_S& response, Bytes cursor, TNQ_LOCAL_S& ctx);
template <WireLayout T>
Result TNQ_LeavePageCursor(QOB_RESPONSE_S& response, const T& cursor, TNQ_LOCAL_S& ctx) {
    return TNQ_LeavePageCursor(response, BytesOf(cursor), ctx);
}

// The same, for the displays that log these failures under the framework's own names.
Result TNQ_LeaveNextPage(QOB_RESPONSE_S& response, Bytes cursor, TNQ_LOCAL_S& ctx);
template <WireLayout T>
Result TNQ_LeaveNextPage(QOB_RESPONSE_S& response, const T& cursor, TNQ_LOCAL_S& ctx) {
    return TNQ_LeaveNextPage(response, BytesOf(cursor), ctx);
}

// The query number and the count of conditions, a query number of 0 refused; logged on failure.
Result TNQ_ReadDisplayQuery(const QOB_ATOM_S& atom, uint8_t& condNum, uint32_t& queryNum, TNQ_LOCAL_S& ctx);

// Hands each condition, in index order, to apply(condition), which returns TNQ_OK to go on. A failed read is
// kept as a last error and gives TNQ_ERR; a refusal of `apply` is given as it stands.
template <class Apply>
Result TNQ_ReadDisplayConds(const QOB_ATOM_S& atom, uint8_t count, Apply apply, TNQ_LOCAL_S& ctx) {
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (const ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition); result != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR;
        }
        if (const Result result = apply(condition); result != TNQ_OK) return result;
    }
    return TNQ_OK;
}

// The same for the displays that count their conditions themselves and give every one with a value to
// apply(condition); a failure is only logged, and gives TNQ_ERR.
template <class Apply>
Result TNQ_ReadPlainDisplayConds(const QOB_ATOM_S& atom, Apply apply, TNQ_LOCAL_S& ctx) {
    uint8_t count = 0;
    if (QOB_GetCondNum(atom, count) != ZOK_OK) {
        TNQ_ERROR(ctx, "get cond num failed");
        return TNQ_ERR;
    }
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (QOB_GetTblFldCond(atom, i, condition) != ZOK_OK || condition.value.empty()) {
            TNQ_ERROR(ctx, "get table fld cond failed");
            return TNQ_ERR;
        }
        apply(condition);
    }
    return TNQ_OK;
}

// A condition's address: false, and nothing copied, when the value is shorter than one.
bool TNQ_CondIpv6Addr(const QOB_FIELD_COND_S& condition, Ipv6Addr& address);
