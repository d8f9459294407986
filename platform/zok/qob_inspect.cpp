#include "zok/qob_inspect.h"

#include "zok/qob_wire.h"

namespace {

ZOK_RESULT ParseCommand(const QOB_ATOM_S& atom, QOB_INSPECT_PARAM_S& parameters) {
    uint8_t count = 0;
    if (QOB_GetQueryNum(atom, parameters.pageLines) != ZOK_OK || QOB_GetCondNum(atom, count) != ZOK_OK) {
        return QOB_ERR_MALFORMED;
    }

    parameters.integers.fill(QOB_INSPECT_PARAM_S::kAbsent);
    size_t addresses = 0;
    size_t integers = 0;
    for (uint8_t i = 0; i < count; ++i) {
        QOB_FIELD_COND_S word;
        if (QOB_GetTblFldCond(atom, i, word) != ZOK_OK) return QOB_ERR_MALFORMED;
        if (word.fieldId == qob::kInspectRow) {
            parameters.row = word.Number();
        } else if (word.fieldId == qob::kInspectInteger && integers < parameters.integers.size()) {
            parameters.integers[integers++] = word.Number();
        } else if (word.fieldId == qob::kInspectAddress && addresses < parameters.addresses.size()) {
            auto& [ipv4, ipv6] = parameters.addresses[addresses++];
            ipv4 = word.Number();
            if (word.value.size() == ipv6.size()) std::ranges::copy(word.value, ipv6.begin());
        } else {
            return QOB_ERR_ARGUMENT;
        }
    }
    parameters.hasKey = addresses + integers != 0;
    return ZOK_OK;
}

}  // namespace

int32_t APP_QOB_InspectQuery(const QOB_ATOM_S& atom, const YAX_MSG_S& request, QOB_RESPONSE_S& response,
                             std::span<const QOB_INSPECT_ROW_S> rows, void* context) {
    if (ZOK_RESULT result = QOB_AddQueryRec(response); result != ZOK_OK) return result;

    QOB_INSPECT_PARAM_S parameters{};
    if (ZOK_RESULT result = ParseCommand(atom, parameters); result != ZOK_OK) return result;
    if (parameters.row >= rows.size() || !rows[parameters.row].handler) return QOB_ERR_ARGUMENT;

    Bytes resume;
    if (QOB_GetOptionSize(request) != 0 && QOB_GetOptionData(request, resume) != ZOK_OK) return QOB_ERR_MALFORMED;
    return rows[parameters.row].handler(response, parameters, resume, context);
}

ZOK_RESULT APP_QOB_FillOneLine(QOB_RESPONSE_S& response, uint32_t pageLines, QOB_INSPECT_LINES_S& lines,
                               const char* text) {
    const Bytes line(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    if (lines.closed || QOB_AddRec(response, line, qob::kTextLineClass) != ZOK_OK) {
        lines.closed = true;
        return QOB_INSPECT_NO_ROOM;
    }
    if (lines.onPage++ != 0) ++lines.lineCounter;
    return lines.onPage >= pageLines ? QOB_INSPECT_PAGE_FULL : ZOK_OK;
}

void APP_QOB_FillOver(QOB_INSPECT_LINES_S& lines) { lines.closed = true; }
