// Inspection: a query whose answer is lines of text. The framework parses the command and calls the
// handler of its row, which writes lines until it is told that the page is full.
#pragma once

#include "zok/qob.h"

struct QOB_INSPECT_PARAM_S {
    static constexpr uint32_t kAbsent = 0xFFFFFFFF;

    struct Address {
        uint32_t ipv4;
        std::array<uint8_t, 16> ipv6;
    };

    uint32_t row;
    std::array<Address, 2> addresses;  // zero where the command has none
    std::array<uint32_t, 7> integers;  // kAbsent where the command has none
    bool hasKey;
    uint32_t pageLines;  // the output word: handed on to the line writer
};

// The line writer's bookkeeping for one page.
struct QOB_INSPECT_LINES_S {
    uint32_t componentId;
    uint32_t lineCounter;  // the number of the last line written, or of the first while there is none
    uint32_t onPage;
    bool closed;
};

// `resume` is the option data of the previous page; empty on the first.
using QOB_INSPECT_FUNC = int32_t (*)(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, Bytes resume,
                                     void* context);

struct QOB_INSPECT_ROW_S {
    uint32_t uiIndex;
    QOB_INSPECT_FUNC handler;
    const char* help;
};

// Opens the record list and gives the handler's result. A command without a row is for row 0.
int32_t APP_QOB_InspectQuery(const QOB_ATOM_S& atom, const YAX_MSG_S& request, QOB_RESPONSE_S& response,
                             std::span<const QOB_INSPECT_ROW_S> rows, void* context);

inline bool APP_QOB_IsExistQueryParam(const QOB_INSPECT_PARAM_S& parameters) { return parameters.hasKey; }

// The page has its lines. This one was taken, and so will be the rest of the object in hand.
inline constexpr ZOK_RESULT QOB_INSPECT_PAGE_FULL = 62;
// The response has no room. This line and all that follow are dropped, so the object must be repeated.
inline constexpr ZOK_RESULT QOB_INSPECT_NO_ROOM = 133;

ZOK_RESULT APP_QOB_FillOneLine(QOB_RESPONSE_S& response, uint32_t pageLines, QOB_INSPECT_LINES_S& lines,
                               const char* text);

// Closes the page: no line is taken after it.
void APP_QOB_FillOver(QOB_INSPECT_LINES_S& lines);
