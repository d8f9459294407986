#include "zok/qorda.h"

#include <optional>
#include <vector>

#include "zok/memory.h"
#include "zok/qob.h"

struct QORDA_LIB_S {
    QORDA_REGISTRATION_S tables;
};

namespace {

struct Query {
    uint32_t classId = 0;
    uint32_t pageSize = 0;
    uint32_t structId = 0;
    std::optional<Bytes> parameters;
    Bytes lastKey;
};

ZOK_RESULT ReadClass(const YAX_MSG_S& request, QOB_ATOM_S& atom, uint32_t& classId) {
    if (ZOK_RESULT result = QOB_GetNextAtom(request, atom)) return result;
    return QOB_GetClassId(atom, classId);
}

ZOK_RESULT ReadQuery(const YAX_MSG_S& request, Query& query) {
    QOB_ATOM_S atom;
    uint8_t conditions = 0;
    if (ZOK_RESULT result = ReadClass(request, atom, query.classId)) return result;
    if (ZOK_RESULT result = QOB_GetQueryNum(atom, query.pageSize)) return result;
    if (ZOK_RESULT result = QOB_GetCondNum(atom, conditions)) return result;
    for (uint8_t i = 0; i < conditions; ++i) {
        QOB_FIELD_COND_S condition;
        if (ZOK_RESULT result = QOB_GetTblFldCond(atom, i, condition)) return result;
        if (condition.fieldId == QORDA_FIELD_STRUCT_ID) query.structId = condition.Number();
        if (condition.fieldId == QORDA_FIELD_PARAMETERS) query.parameters = condition.value;
    }
    return QOB_GetOptionSize(request) == 0 ? ZOK_OK : QOB_GetOptionData(request, query.lastKey);
}

Bytes ContentOf(const QORDA_OBJECT_S& object) { return {static_cast<const uint8_t*>(object.address), object.size}; }

ZOK_RESULT AddDump(uint32_t structId, Bytes object, QOB_RESPONSE_S& response) {
    for (size_t offset = 0; offset < object.size(); offset += QORDA_DUMP_PIECE) {
        const Bytes piece = Slice(object, offset, QORDA_DUMP_PIECE);
        std::vector<uint8_t> record(sizeof(QORDA_DUMP_HEAD_S) + piece.size());
        Store(record, 0,
              QORDA_DUMP_HEAD_S{structId, static_cast<uint32_t>(object.size()), static_cast<uint32_t>(offset)});
        std::ranges::copy(piece, record.begin() + sizeof(QORDA_DUMP_HEAD_S));
        if (ZOK_RESULT result = QOB_AddRec(response, Bytes(record), QORDA_CLASS_STRUCT)) return result;
    }
    return ZOK_OK;
}

ZOK_RESULT AskForMore(const QORDA_STRUCT_S& kind, const void* last, QOB_RESPONSE_S& response) {
    std::array<uint8_t, QORDA_KEY_SIZE> key{};
    const size_t length = kind.getKey(last, key);
    if (ZOK_RESULT result = QOB_AddOptionData(response, Slice(key, 0, length))) return result;
    return QOB_SetRetCode(response, 0, QOB_RET_MORE);
}

ZOK_RESULT ShowStructs(const Query& query, const QORDA_REGISTRATION_S& tables, QOB_RESPONSE_S& response,
                       void* context) {
    const auto kind = std::ranges::find(tables.structs, query.structId, &QORDA_STRUCT_S::id);
    if (kind == tables.structs.end() || query.pageSize == 0) return QOB_ERR_ARGUMENT;
    const QORDA_GET_FIRST first = query.parameters ? kind->firstByCondition : kind->allFirst;
    const QORDA_GET_NEXT next = query.parameters ? kind->nextByCondition : kind->allNext;
    const bool walks = next && kind->getKey;
    if (!first || (!walks && !query.lastKey.empty())) return QOB_ERR_ARGUMENT;

    const Bytes parameters = query.parameters.value_or(Bytes{});
    QORDA_OBJECT_S object =
        query.lastKey.empty() ? first(parameters, context) : next(parameters, nullptr, query.lastKey, context);
    for (uint32_t shown = 1; object.address; ++shown) {
        const ZOK_RESULT result = AddDump(kind->id, ContentOf(object), response);
        if (kind->release) kind->release(object.address);
        if (result != ZOK_OK || kind->release || !walks) return result;

        const void* last = object.address;
        object = next(parameters, last, {}, context);
        if (object.address && shown == query.pageSize) return AskForMore(*kind, last, response);
    }
    return ZOK_OK;
}

ZOK_RESULT ShowText(const Query& query, const QORDA_TEXT_ENTRY_S& entry, QOB_RESPONSE_S& response, void* context) {
    if (!entry.get) return QOB_ERR_ARGUMENT;
    QORDA_OBJECT_S text = entry.get(query.parameters.value_or(Bytes{}), context);
    if (!text.address) return ZOK_OK;
    const ZOK_RESULT result = QOB_AddRec(response, ContentOf(text), QORDA_CLASS_TEXT);
    if (entry.release) entry.release(text.address);
    return result;
}

ZOK_RESULT ShowStates(const QORDA_REGISTRATION_S& tables, QOB_RESPONSE_S& response, void* context) {
    for (const QORDA_STATE_ENTRY_S& entry : tables.states) {
        std::array<uint8_t, QORDA_CURSOR_SIZE> cursor{};
        for (QORDA_GET_STATE get = entry.first; get; get = entry.next) {
            QORDA_COMM_STATE_S row{};
            if (get(row, context, cursor) != QORDA_ROW_FILLED) break;
            if (ZOK_RESULT result = QOB_AddRec(response, row, QORDA_CLASS_COMM_STATE)) return result;
        }
    }
    return ZOK_OK;
}

ZOK_RESULT Answer(const YAX_MSG_S& request, QORDA_HANDLE handle, QOB_RESPONSE_S& response, void* context) {
    Query query;
    if (ZOK_RESULT result = QOB_AddQueryRec(response)) return result;
    if (ZOK_RESULT result = ReadQuery(request, query)) return result;
    if (!handle) return QOB_ERR_ARGUMENT;
    switch (query.classId) {
        case QORDA_CLASS_STRUCT: return ShowStructs(query, handle->tables, response, context);
        case QORDA_CLASS_TEXT: return ShowText(query, handle->tables.text, response, context);
        case QORDA_CLASS_COMM_STATE: return ShowStates(handle->tables, response, context);
        default: return QOB_ERR_ARGUMENT;
    }
}

}  // namespace

ZOK_RESULT QORDA_Initialize(const QORDA_REGISTRATION_S& registration, QORDA_HANDLE& handle) {
    handle = ZOK_New<QORDA_LIB_S>(registration.memory);
    if (!handle) return ZOK_ERR;
    handle->tables = registration;
    return ZOK_OK;
}

void QORDA_DeInitialize(QORDA_HANDLE& handle) {
    ZOK_Delete(handle);
    handle = nullptr;
}

bool QORDA_IsQordaQueryMsg(const YAX_MSG_S& request) {
    QOB_ATOM_S atom;
    uint32_t classId = 0;
    return ReadClass(request, atom, classId) == ZOK_OK && classId >= QORDA_CLASS_STRUCT &&
           classId <= QORDA_CLASS_COMM_STATE;
}

ZOK_RESULT QORDA_ProcessQueryMsg(uint32_t sender, const YAX_MSG_S& request, QORDA_HANDLE handle, void* context) {
    QOB_RESPONSE_S* response = nullptr;
    if (ZOK_RESULT result = QOB_CreateMsg(request, QOB_RESPONSE_PRIORITY, response)) return result;
    const ZOK_RESULT answered = Answer(request, handle, *response, context);
    const ZOK_RESULT sent = QOB_SndRspMsg(request, response, sender);
    return answered != ZOK_OK ? answered : sent;
}
