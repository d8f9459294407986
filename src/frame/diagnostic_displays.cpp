// The displays of the component's own diagnostics. None of them changes what it shows.
#include "frame/diagnostic_displays.h"

#include "display/display.h"
#include "frame/health.h"
#include "store/oam.h"
#include "store/tools.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"

namespace {

// The last-error display is asked for one of these kinds, which all mean the one ring.
constexpr uint32_t kFirstRecordKind = 1;
// The kind is checked against this range and then has no further effect on which errors are shown.
constexpr uint32_t kLastRecordKind = 3;

// ---- Health exceptions ----

Result TNQ_GetTavuInfoQueryCond(const QOB_ATOM_S& atom, uint32_t& component, TNQ_LOCAL_S& ctx) {
    // Leaves the component as the caller set it when no condition names it, and the last one wins
    // if several do. An unknown field is logged and passed over, while a condition that cannot be
    // read ends the query.
    uint8_t count = 0;
    if (QOB_GetCondNum(atom, count) != ZOK_OK) return TNQ_ERR;
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S condition;
        if (QOB_GetTblFldCond(atom, i, condition) != ZOK_OK) return TNQ_ERR;
        if (condition.fieldId == diag::kComponentField) {
            component = condition.Number();
        } else {
            TNQ_ERROR(ctx, "Unkown Query Condition Item, Fid: %u.\n", condition.fieldId);
        }
    }
    return TNQ_OK;
}

Result TNQ_GetFirstTavuHealthInfo(const YAX_MSG_S& request, const HealthNode*& node, TNQ_LOCAL_S& ctx) {
    // A cursor of 0 starts at the lowest code. On a later page it is the code where the page
    // before stopped, and FindOrNext goes to the one after it if that code has gone meanwhile. The
    // node is null when nothing is left.
    uint32_t cursor = 0;
    if (Result result = TNQ_GetOptionValueUint32(request, cursor, ctx); result != TNQ_OK) return result;
    node = ctx.diag.health.FindOrNext(HealthCode{cursor});
    return TNQ_OK;
}

Result TNQ_FillOneTavuHealthInfo(QOB_RESPONSE_S& response, HealthCode code, const HealthRecord& stored,
                                 TNQ_LOCAL_S& ctx) {
    diag::HealthRecord record{.component = diag::kHealthComponent,
                              .code = Raw(code),
                              .time = diag::TimeOf(stored.time),
                              .weekday = stored.time.weekday,
                              .millisecond = stored.time.millisecond};
    // The text is made from the stored record at the time of the query; the record itself is left
    // as it was.
    strcpy_s(record.text, sizeof(record.text), TNQ_HealthRecordText(code, stored).c_str());
    const Result result = QOB_AddRec(response, record, CLASSID_DIMDYN_TETAVUINFO);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "AddRec failed, ErrCode: %u.", result);
    return result;
}

Result ContinueAt(HealthCode code, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    // The cursor goes in before the code for more, and a failure leaves that code out, because a
    // request for more without a cursor could not continue from here.
    if (Result result = QOB_AddOptionData(response, be32{Raw(code)}); result != TNQ_OK) {
        TNQ_ERROR(ctx, "QOB_AddOptionData failed, ErrCode: %u.", result);
        return result;
    }
    const Result result = QOB_SetRetCode(response, 0, QOB_RET_MORE);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "QOB_SetRetCode failed, ErrCode: %u", result);
    return result;
}

// A code's records are never split over two pages, so a page ends when there is no room for two more.
// It has at least one code, however small it was asked to be.
Result TNQ_QueryAllITavuHealthInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                   TNQ_LOCAL_S& ctx) {
    // A page size of 0 sets no limit.
    uint32_t pageSize = 0;
    if (QOB_GetQueryNum(atom, pageSize) != ZOK_OK) return TNQ_ERR_FAILED;
    const HealthNode* node = nullptr;
    if (Result result = TNQ_GetFirstTavuHealthInfo(request, node, ctx); result != TNQ_OK) return result;

    for (uint32_t added = 0; node; node = ctx.diag.health.Next(*node)) {
        // With a page size of 10, 8 records added give 9, which is below 10, so the next code
        // still goes in and may bring the page to 10. With 9 added the page ends, and this code,
        // not yet shown, becomes the cursor.
        if (pageSize != 0 && added != 0 && added + 1 >= pageSize) return ContinueAt(node->code, response, ctx);
        for (const HealthRecord& record : node->records) {
            if (Result result = TNQ_FillOneTavuHealthInfo(response, node->code, record, ctx); result != TNQ_OK)
                return result;
            ++added;
        }
    }
    // Running out of codes leaves the response without a cursor or a code for more, which tells
    // the asker that this was the last page.
    return TNQ_OK;
}

// ---- Last errors ----

Result ReadRecordKind(const QOB_ATOM_S& atom, uint32_t& kind, TNQ_LOCAL_S& ctx) {
    uint8_t condNum = 0;
    uint32_t queryNum = 0;
    if (TNQ_CheckSmpAdpQueryAndCondNum(atom, condNum, queryNum, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "get condnum failed, uiQueryNum = %u, ucCondNum = %u", queryNum, condNum);
        return TNQ_ERR;
    }
    for (uint8_t i = 0; i < condNum; ++i) {
        QOB_FIELD_COND_S condition;
        if (Result result = QOB_GetTblFldCond(atom, i, condition); result != TNQ_OK) {
            TNQ_PEER_ERROR(ctx, ErrorType::ConfigFramework, Interface::Config, TNQ_NO_MSG_TYPE,
                           "QOB_GetTblFldCond return %d", result);
            return TNQ_ERR;
        }
        // The field of the condition is not looked at, so whatever condition comes last gives the
        // kind. With no condition the caller's default stays.
        kind = condition.Number();
    }
    return TNQ_OK;
}

// The position is the place in the display, 1 for the newest, and not the index in the ring.
diag::LastErrorRecord RecordOf(const LastError& error, uint32_t position) {
    diag::LastErrorRecord record{.time = diag::TimeOf(error.time),
                                 .type = Raw(error.type),
                                 .line = static_cast<uint16_t>(error.line),
                                 .position = position};
    strcpy_s(record.file, sizeof(record.file), error.file.c_str());
    strcpy_s(record.text, sizeof(record.text), error.text.c_str());
    return record;
}

// ---- Raw counters ----

using CheckValue = FixedText<32>;

// A long row of values, shown as a table of text.
struct CheckTable {
    uint32_t classId;
    const char* opening;
    const char* noMemory;
    uint32_t valueCount;
    // Together with kLinesPerRecord this sets the page: 3 values a line make 30 to a record, 5
    // make 50.
    uint32_t valuesPerLine;
    // Must be at least as wide as the longest value, or the columns no longer line up.
    int columnWidth;
    // Called with an index below valueCount; the functions behind it index their arrays without a
    // check of their own.
    CheckValue (*value)(uint32_t index, const TNQ_LOCAL_S& ctx);
};

// Multiplied by the line length this has to fit the record's text. The widest line of the state
// check has 2 + 3 * 23 + 2 = 73 characters, so ten take 730.
constexpr uint32_t kLinesPerRecord = 10;

CheckValue JobStatistic(uint32_t jobType, const TNQ_LOCAL_S& ctx) {
    const JobTypeCounts& counts = ctx.jobs.byType[jobType];
    // Two counters of ten digits with their brackets and comma make 23 characters, the column
    // width of the state check.
    return CheckValue().Append("(%u,%u)", counts.uiJobCount, counts.uiSchCount);
}

CheckValue HealthCounter(uint32_t index, const TNQ_LOCAL_S& ctx) {
    const DiagnosticsState& diag = ctx.diag;
    // One run of indexes covers two arrays, the health check words first and the error counters
    // after them: index TNQ_HEALTH_CHECK_WORDS shows errorCounts[0]. The valueCount of
    // kHealthCheck must stay the sum of both sizes.
    return CheckValue().Append("0x%X", index < TNQ_HEALTH_CHECK_WORDS
                                           ? diag.healthCheck[index]
                                           : diag.errorCounts[index - TNQ_HEALTH_CHECK_WORDS]);
}

constexpr CheckTable kStateCheck = {
    .classId = CLASSID_DIMDYN_TESTATECHK,
    .opening = "Proc Query TeState Check.",
    .noMemory = "malloc pstTeStateChk fail.",
    .valueCount = TNQ_JOB_TYPE_SHOWN,
    .valuesPerLine = 3,
    .columnWidth = 23,
    .value = JobStatistic,
};

// The longest value, 0x with eight digits, has 10 characters, so a width of 11 keeps a blank
// between columns.
constexpr CheckTable kHealthCheck = {
    .classId = CLASSID_DIMDYN_TEHEALTHCHK,
    .opening = "Proc Query TeHealth Check.",
    .noMemory = "malloc pstTeHealthChk fail.",
    .valueCount = TNQ_HEALTH_CHECK_WORDS + TNQ_ERROR_TYPE_COUNT,
    .valuesPerLine = 5,
    .columnWidth = 11,
    .value = HealthCounter,
};

// Gives the index of the first value that is left for the next record.
uint32_t FillCheckRecord(const CheckTable& table, uint32_t cursor, diag::CheckRecord& record, const TNQ_LOCAL_S& ctx) {
    // The cursor comes from the request and may lie beyond the table. Cut back to valueCount it
    // gives an empty range, and the returned end tells the caller that nothing is left.
    const uint32_t first = std::min(cursor, table.valueCount);
    const uint32_t end = std::min(first + table.valuesPerLine * kLinesPerRecord, table.valueCount);
    FixedText<sizeof(record.text)> text;
    for (uint32_t index = first; index < end; ++index) {
        // Columns are counted from the start of this record, so each page begins with a full line.
        // In the health check a page starting at 50 puts 50 in column 0 and 55 in column 0 of the
        // next line.
        const uint32_t column = (index - first) % table.valuesPerLine;
        // The last value also ends its line, so a short last line is closed too. A value that ends
        // a line gets width 0, which leaves no blanks before the line break.
        const bool endsLine = column + 1 == table.valuesPerLine || index + 1 == end;
        text.Append("%s%-*s%s", column == 0 ? "  " : "", endsLine ? 0 : table.columnWidth,
                    table.value(index, ctx).c_str(), endsLine ? "\r\n" : "");
    }
    // A table without values, or a cursor at its end, still shows one empty line.
    if (first == end) text.Append("\r\n");

    record.component = diag::kCheckComponent;
    // The blanks go in first and the text with its terminating null over them, so what follows the
    // null is blanks and not what the allocation held.
    std::ranges::fill(record.text, ' ');
    std::copy_n(text.c_str(), text.Length() + 1, record.text);
    return end;
}

Result ShowCheckTable(const CheckTable& table, const YAX_MSG_S& request, const QOB_ATOM_S& atom,
                      QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "%s", table.opening);
    if (Result result = QOB_AddQueryRec(response); result != TNQ_OK) {
        TNQ_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR;
    }
    uint32_t component = 0;
    uint32_t cursor = 0;
    // This fills in both the component asked for and the index to go on from; both stay 0 if the
    // request gives neither.
    if (Result result = TNQ_SmpAdpDamStatInfoQuery(request, atom, component, cursor); result != TNQ_OK) return result;
    // A query for another component is answered without records, and that is not an error.
    if (component != diag::kCheckComponent) return TNQ_OK;

    // Owned gives the record back on each of the returns below, so none of them has to free it.
    const Owned<diag::CheckRecord> record(TNQ_New<diag::CheckRecord>(MemClass::Config, ctx));
    if (!record) {
        TNQ_ERROR(ctx, "%s", table.noMemory);
        return TNQ_ERR;
    }
    cursor = FillCheckRecord(table, cursor, *record, ctx);
    if (Result result = QOB_AddRec(response, *record, table.classId); result != TNQ_OK) {
        TNQ_ERROR(ctx, "AddRec failed, ErrCode: %u.", result);
        return TNQ_ERR;
    }
    // Equality is enough, because FillCheckRecord does not return more than valueCount.
    if (cursor == table.valueCount) return TNQ_OK;

    // Without its cursor a request for more would get this page again, for ever.
    TNQ_INFO(ctx, "Added record reached max, cur Cursor: %u.", cursor);
    // The record is already in the response, so a failure from here on is logged and the page is
    // still sent. The code for more is set only once the cursor is in.
    if (Result result = QOB_AddOptionData(response, be32{cursor}); result != TNQ_OK) {
        TNQ_ERROR(ctx, "AddOptionData failed, ErrCode: %u.", result);
    } else if (result = QOB_SetRetCode(response, 0, QOB_RET_MORE); result != TNQ_OK) {
        TNQ_ERROR(ctx, "SetRetCode failed, ErrCode: %u", result);
    }
    return TNQ_OK;
}

Result TNQ_ProcQueryTeStateChk(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                               TNQ_LOCAL_S& ctx) {
    return ShowCheckTable(kStateCheck, request, atom, response, ctx);
}

}  // namespace

Result TNQ_ProcDebugSwitchQueryReq(const YAX_MSG_S&, const QOB_ATOM_S&, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    Result result = QOB_AddQueryRec(response);
    // The record is the bitmap alone, in network byte order; it tells which levels are on and
    // nothing of their filters.
    result += QOB_AddRec(response, be32{ctx.debug.TnqDbgSwitch}, CLASSID_DIMDYN_DBGTNQSWITCH);
    TNQ_INFO(ctx, "add rec 0x%x", result);
    return result;
}

Result TNQ_ProcDebugTnnlCondQueryReq(const YAX_MSG_S&, const QOB_ATOM_S&, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    Result result = QOB_AddQueryRec(response);
    // Walks tunnelConditions, a tree apart from the level conditions that the switch commands
    // fill, so a filter given with a switch does not show up here.
    for (const DebugTunnelCondition& condition : ctx.debug.tunnelConditions) {
        const diag::TunnelConditionRecord record{condition.ingress, condition.egress, condition.session,
                                                 condition.lspId};
        result = QOB_AddRec(response, record, CLASSID_DIMDYN_DBGTNQCONDITION);
        // A record that cannot be added is reported, and the loop goes on to the next condition.
        if (result != TNQ_OK) {
            TNQ_PEER_ERROR(ctx, ErrorType::ConfigFramework, Interface::Config, TNQ_NO_MSG_TYPE,
                           "Add query record for debugging tunnel condition failed.");
        }
    }
    return result;
}

Result TNQ_GetTavuHealthInfo(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                             TNQ_LOCAL_S& ctx) {
    if (Result result = QOB_AddQueryRec(response); result != TNQ_OK) {
        TNQ_ERROR(ctx, "QOB_AddQueryRec return %d", result);
        return TNQ_ERR_FAILED;
    }
    // Stays 0 when the query names no component, and is then judged by the comparison below like
    // any other value.
    uint32_t component = 0;
    if (Result result = TNQ_GetTavuInfoQueryCond(atom, component, ctx); result != TNQ_OK) {
        TNQ_ERROR(ctx, "Get comp info query condition Error, ErrCode: %u.", result);
        return TNQ_ERR_FAILED;
    }
    if (component != diag::kHealthComponent) {
        TNQ_ERROR(ctx, "Wrong uiCompType: %x", component);
        return TNQ_OK;
    }
    // While the health command is not open the answer is a success without records.
    return TNQ_TAVU_HealthCmdIsOpen(ctx) ? TNQ_QueryAllITavuHealthInfo(request, atom, response, ctx) : TNQ_OK;
}

// The newest first, and all on one page.
Result TNQ_GetTeTnqLastErrInfo(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    if (Result result = QOB_AddQueryRec(response); result != TNQ_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::ConfigFramework, Interface::Config, TNQ_NO_MSG_TYPE, "QOB_AddQueryRec return %d",
                       result);
        return TNQ_ERR;
    }
    // The default for a query that gives no kind; it lies in the accepted range, so such a query
    // is answered.
    uint32_t kind = kFirstRecordKind;
    if (ReadRecordKind(atom, kind, ctx) != TNQ_OK) return TNQ_ERR;
    TNQ_INFO(ctx, "uiRecType=%d", static_cast<int>(kind));
    if (kind < kFirstRecordKind || kind > kLastRecordKind) return TNQ_ERR;

    for (uint32_t position = 1; position <= TNQ_LAST_ERROR_COUNT; ++position) {
        // Position 1 reads the last index, TNQ_LAST_ERROR_COUNT - 1, and the last position reads
        // index 0.
        const LastError& error = ctx.diag.lastErrors[TNQ_LAST_ERROR_COUNT - position];
        // A line of 0 marks an entry that holds no report. It is passed over without renumbering,
        // so the positions shown keep their place in the ring.
        if (error.line == 0) continue;
        if (Result result = QOB_AddRec(response, RecordOf(error, position), CLASSID_DIMDYN_TETNQLASTERR);
            result != TNQ_OK) {
            TNQ_PEER_ERROR(ctx, ErrorType::ConfigFramework, Interface::Config, TNQ_NO_MSG_TYPE, "QOB_AddRec return %d",
                           result);
            return TNQ_ERR;
        }
    }
    return TNQ_OK;
}

Result TNQ_DimDyn_TeStateChk(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                             TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_ProcQueryTeStateChk(request, atom, response, ctx);
    // Runs even when the query has failed, and again for each further page; the result returned is
    // that of the query.
    TNQ_DisplayEventTpoamTtsiInfo(ctx);
    return result;
}

Result TNQ_ProcQueryTeHealthChk(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                TNQ_LOCAL_S& ctx) {
    return ShowCheckTable(kHealthCheck, request, atom, response, ctx);
}

Result TNQ_DimDyn_LdpMibFtn(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    // The table writes its records straight into the response, and the answer is TNQ_OK whatever
    // it finds.
    TNQ_GetSpecifyFtnTable(atom, response, QOB_OP_QUERY, ctx);
    return TNQ_OK;
}
