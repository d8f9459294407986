// The entry of display queries. Each atom goes to the handler of its class, and the response is sent
// with whatever they added, failures or not.
#include "config/query.h"

#include "config/action.h"
#include "config/display_table.h"
#include "config/request.h"
#include "display/display.h"
#include "frame/debug.h"
#include "zok/ds.h"
#include "zok/pm.h"
#include "zok/qorda.h"

namespace {

// The last-error counters have no type of its own for an unknown display class.
constexpr ErrorType kUnknownDisplayClass = ErrorType::Smooth;

// A table of the MPLS-LSR MIB, which a management agent walks row by row.
struct MibTable {
    uint32_t classId;
    const char* announcement;
    Result (*first)(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);  // null: it has no such walk
    DisplayHandler* next;
};

Result GetNextFtn(const YAX_MSG_S&, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    TNQ_GetSpecifyFtnTable(atom, response, QOB_OP_NEXT, ctx);
    return TNQ_OK;
}

constexpr MibTable kMibTables[] = {
    {CLASSID_DIMDYN_LDPMIBINSEG, "Get CLASSID_DIMDYN_MPLSINSEGTBL msg", TNQ_GetFirstInSegmentTbl,
     TNQ_GetNextInSegmentTbl},
    {CLASSID_DIMDYN_LDPMIBOUTSEG, "Get CLASSID_DIMDYN_MPLSOUTSEGTBL msg", TNQ_GetFirstOutSegmentTbl,
     TNQ_GetNextOutSegmentTbl},
    {CLASSID_DIMDYN_LDPMIBXC, "Get CLASSID_DIMDYN_MPLSXCTBL msg", TNQ_GetFirstXcTbl, TNQ_GetNextXcTbl},
    {CLASSID_DIMDYN_LDPMIBFTN, "Get CLASSID_DIMDYN_MPLSFTNTBL msg", nullptr, GetNextFtn},
};

Result FindMibTable(const QOB_ATOM_S& atom, QOB_OP_E walk, const MibTable*& table, TNQ_LOCAL_S& ctx) {
    uint32_t classId = 0;
    if (Result result = QOB_GetClassId(atom, classId); result != ZOK_OK) return result;
    TNQ_INFO(ctx, "uiClassId=0x%x", classId);

    table = TNQ_FindClass(kMibTables, classId);
    if (!table || (walk == QOB_OP_FIRST && !table->first)) {
        TNQ_CFG_ERROR(ctx, ErrorType::Decode, "Unkown Class-Id, Id:0x%x\n", classId);
        TNQ_ERROR(ctx, "Decode Query Request Atom Block return KEW_ERROR");
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "%s", table->announcement);
    return TNQ_OK;
}

bool HandToLibrary(uint32_t classId, const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                   TNQ_LOCAL_S& ctx) {
    if (PM_IsPmClass(classId)) {
        PM_ParsePmAtomBlockQuery(atom, ctx.peers.performanceLib, request, response);
    } else if (DS_IsDsClass(classId)) {
        DS_ProcDsCfgMsg(ctx.peers.dataSyncLib);
    } else {
        return false;
    }
    QOB_AddQueryRec(response);
    return true;
}

Result RunOperation(QOB_OP_E opCode, const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                    TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "operate code is: %d\r\n", opCode);
    switch (opCode) {
        case QOB_OP_QUERY: return TNQ_DecodeQueryRequestAtomBlock(request, atom, response, ctx);
        case QOB_OP_FIRST: return TNQ_DecodeQueryFirstAtomBlock(atom, response, ctx);
        case QOB_OP_NEXT: return TNQ_DecodeQueryNextAtomBlock(request, atom, response, ctx);
        default: return TNQ_ERR;
    }
}

void AnswerAtoms(const YAX_MSG_S& request, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    QOB_ATOM_S atom;
    for (uint32_t left = QOB_GetBlockNum(request); left > 0; --left) {
        if (Result result = QOB_GetNextAtom(request, atom); result != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "QOB Get Next Atom failed, [ret_code = %d]", result);
            continue;
        }
        uint32_t classId = 0;
        if (Result result = QOB_GetClassId(atom, classId); result != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "Faild to get classId, return code is: %d", result);
            continue;
        }
        if (HandToLibrary(classId, request, atom, response, ctx)) continue;

        QOB_OP_E opCode{};
        if (Result result = QOB_GetAtomOpCode(atom, opCode); result != ZOK_OK) {
            TNQ_QOB_ERROR(ctx, "Failed to get operation code, return code is: %d", result);
            return;
        }
        if (Result result = RunOperation(opCode, request, atom, response, ctx); result != TNQ_OK) {
            TNQ_ERROR(ctx, "Decode Query Request Atom Block failed, [ret_code = %d]", result);
        }
    }
}

}  // namespace

Result TNQ_MyProcQueryReq(uint32_t sender, const YAX_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ receives query req msg!!!");
    if (QORDA_IsQordaQueryMsg(request)) {
        TNQ_ProdDbgQuery(sender, request, ctx);
        return TNQ_OK;
    }
    if (TNQ_CheckActReqMsgTransType(request, ctx) != TNQ_OK) return TNQ_ERR;

    QOB_RESPONSE_S* response = nullptr;
    if (Result result = QOB_CreateMsg(request, QOB_RESPONSE_PRIORITY, response); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_CreateMsg failed, ret=%d", result);
        return TNQ_ERR;
    }
    AnswerAtoms(request, *response, ctx);
    if (Result result = QOB_SndRspMsg(request, response, sender); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "QOB_SndRspMsg failed, ret=%d", result);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, "TNQ send query req rsp msg succ");
    return TNQ_OK;
}

Result TNQ_DecodeQueryRequestAtomBlock(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                       TNQ_LOCAL_S& ctx) {
    uint32_t classId = 0;
    if (Result result = QOB_GetClassId(atom, classId); result != ZOK_OK) {
        TNQ_QOB_ERROR(ctx, "Get ClassId failed, return code is: %d", result);
        return result;
    }
    const DisplayClass* display = TNQ_FindDisplayClass(classId);
    if (!display) return TNQ_RefuseDisplayClass(classId, ctx);
    TNQ_INFO(ctx, "Get %s msg", display->name);
    return display->handler(request, atom, response, ctx);
}

Result TNQ_RefuseDisplayClass(uint32_t classId, TNQ_LOCAL_S& ctx) {
    TNQ_CFG_ERROR(ctx, kUnknownDisplayClass, "Unkown Class-Id, Id:0x%x\n", classId);
    return TNQ_ERR;
}

// A walk that finds no row has not failed, so the walks' own results are dropped.
Result TNQ_DecodeQueryFirstAtomBlock(const QOB_ATOM_S& atom, QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx) {
    const MibTable* table = nullptr;
    const Result result = FindMibTable(atom, QOB_OP_FIRST, table, ctx);
    if (result == TNQ_OK) table->first(response, ctx);
    return result;
}

Result TNQ_DecodeQueryNextAtomBlock(const YAX_MSG_S& request, const QOB_ATOM_S& atom, QOB_RESPONSE_S& response,
                                    TNQ_LOCAL_S& ctx) {
    const MibTable* table = nullptr;
    const Result result = FindMibTable(atom, QOB_OP_NEXT, table, ctx);
    if (result == TNQ_OK) table->next(request, atom, response, ctx);
    return result;
}

Result TNQ_GetOptionValueUint32(const YAX_MSG_S& request, uint32_t& value, TNQ_LOCAL_S& ctx) {
    const uint16_t size = QOB_GetOptionSize(request);
    if (size == QOB_OPTION_UNREADABLE) {
        TNQ_ERROR(ctx, "<ERROR>: Get option size fail");
        return TNQ_ERR;
    }
    be32 cursor = 0;
    if (Result result = size == 0 ? ZOK_OK : QOB_GetOptionData(request, cursor); result != ZOK_OK) {
        TNQ_ERROR(ctx, "<ERROR>: Get option fail, uiRet=%u", result);
        return TNQ_ERR;
    }
    value = cursor;
    return TNQ_OK;
}

Result TNQ_CheckSmpAdpQueryAndCondNum(const QOB_ATOM_S& atom, uint8_t& condNum, uint32_t& queryNum, TNQ_LOCAL_S& ctx) {
    uint32_t wanted = 0;
    if (QOB_GetQueryNum(atom, wanted) != ZOK_OK || wanted == 0) {
        TNQ_ERROR(ctx, "query num 0");
        return TNQ_ERR_FAILED;
    }
    queryNum = wanted;
    return QOB_GetCondNum(atom, condNum) == ZOK_OK ? TNQ_OK : TNQ_ERR_FAILED;
}
