// Requests and responses of the configuration framework. Nothing is kept between two messages: an
// atom knows where the next one starts, and a listing's place travels in its cursor.
#include "zok/qob.h"

#include <vector>

#include "host/board.h"
#include "host/config.h"
#include "zok/qob_wire.h"
#include "zok/tlv.h"

struct QOB_RESPONSE_S {
    uint32_t priority;
    size_t room;  // for the cursor and the TLVs together
    qob::Header header;
    std::vector<uint8_t> cursor;
    std::vector<uint8_t> tlvs;
    bool listOpen = false;
};

namespace {

// Kept free of records, so that a page that ran out of room can still say where the next one begins.
constexpr size_t kCursorReserve = 256;

// A page of a hundred of the largest records fits.
constexpr size_t kSpareRoom = 64 * 1024;
constexpr size_t kSpareResponses = 2;

// Beyond the end of a request whose header or option data is cut.
size_t AtomsOffset(const YAX_MSG_S& request) {
    return sizeof(qob::Header) + Load<qob::Header>(request.data).optionSize;
}

template <WireLayout Field, class Value>
ZOK_RESULT ReadHeadField(const QOB_ATOM_S& atom, size_t offset, Value& value) {
    if (!Holds<Field>(atom.block, offset)) return QOB_ERR_MALFORMED;
    value = static_cast<Value>(Raw(Load<Field>(atom.block, offset)));
    return ZOK_OK;
}

// The value of the atom's `index`-th TLV of a type.
std::optional<Bytes> FindInAtom(const QOB_ATOM_S& atom, qob::TlvType type, size_t index) {
    TlvReader tlvs(atom.block, sizeof(qob::AtomHead));
    while (auto tlv = tlvs.Next()) {
        if (tlv->type == type && index-- == 0) return tlv->value;
    }
    return std::nullopt;
}

ZOK_RESULT Append(QOB_RESPONSE_S& response, qob::TlvType type, Bytes head, Bytes rest = {}) {
    const size_t length = head.size() + rest.size();
    const size_t start = response.tlvs.size();
    const size_t end = start + sizeof(TlvHeader) + length;
    if (length > UINT16_MAX || end + std::max(kCursorReserve, response.cursor.size()) > response.room) {
        return QOB_ERR_NO_ROOM;
    }
    response.tlvs.resize(end);
    TlvWriter out(Buffer(response.tlvs).subspan(start));
    auto tlv = out.Open(type);
    out.AddBytes(head);
    out.AddBytes(rest);
    return ZOK_OK;
}

}  // namespace

uint32_t QOB_FIELD_COND_S::Number() const {
    switch (value.size()) {
        case sizeof(uint8_t): return Load<uint8_t>(value);
        case sizeof(be16): return Load<be16>(value);
        case sizeof(be32): return Load<be32>(value);
        default: return 0;
    }
}

QOB_MSG_TYPE_E QOB_GetMsgType(const YAX_MSG_S& request) {
    if (!Holds<ZOK_CTRL_HEADER_S>(request.data)) return QOB_MSG_UNREADABLE;
    const auto header = Load<qob::Header>(request.data);
    // A response has the type of its request. Taken for one, it would be answered back and forth without end.
    if ((header.flags & ZOK_MSG_FLAG_ACK) && header.msgType != ENUM_MSG_APPCFGI_INNERCFG_RSP) return QOB_MSG_UNREADABLE;
    return QOB_MSG_TYPE_E{header.msgType};
}

QOB_TRANS_TYPE_E QOB_GetTransType(const YAX_MSG_S& request) {
    if (!Holds<qob::Header>(request.data)) return QOB_TRANS_UNREADABLE;
    return QOB_TRANS_TYPE_E{Load<qob::Header>(request.data).transType};
}

uint32_t QOB_GetBlockNum(const YAX_MSG_S& request) {
    uint32_t whole = 0;
    for (QOB_ATOM_S atom; QOB_GetNextAtom(request, atom) == ZOK_OK;) ++whole;
    return std::min<uint32_t>(Load<qob::Header>(request.data).atomCount, whole + 1);
}

ZOK_RESULT QOB_GetNextAtom(const YAX_MSG_S& request, QOB_ATOM_S& atom) {
    TlvReader atoms(request.data, std::max(atom.nextOffset, AtomsOffset(request)));
    const auto next = atoms.Next();
    if (!next) return QOB_ERR_MALFORMED;
    // Anything else in an atom's place is an atom of which nothing can be read.
    atom = {next->type == qob::kAtom ? next->value : Bytes{}, atoms.Offset()};
    return ZOK_OK;
}

ZOK_RESULT QOB_GetClassId(const QOB_ATOM_S& atom, uint32_t& classId) {
    return ReadHeadField<be32>(atom, offsetof(qob::AtomHead, classId), classId);
}

ZOK_RESULT QOB_GetAtomOpCode(const QOB_ATOM_S& atom, QOB_OP_E& opCode) {
    return ReadHeadField<be16>(atom, offsetof(qob::AtomHead, opCode), opCode);
}

ZOK_RESULT QOB_GetAtomSeq(const QOB_ATOM_S& atom, uint16_t& sequence) {
    return ReadHeadField<be16>(atom, offsetof(qob::AtomHead, sequence), sequence);
}

ZOK_RESULT QOB_GetQueryNum(const QOB_ATOM_S& atom, uint32_t& queryNum) {
    return ReadHeadField<be32>(atom, offsetof(qob::AtomHead, queryNum), queryNum);
}

ZOK_RESULT QOB_GetRecData(const QOB_ATOM_S& atom, size_t size, Bytes& record) {
    const auto found = FindInAtom(atom, qob::kRecord, 0);
    if (!found || found->size() < size) return QOB_ERR_MALFORMED;
    record = *found;
    return ZOK_OK;
}

ZOK_RESULT QOB_GetCondNum(const QOB_ATOM_S& atom, uint8_t& count) {
    TlvReader tlvs(atom.block, sizeof(qob::AtomHead));
    size_t found = 0;
    while (auto tlv = tlvs.Next()) found += tlv->type == qob::kCondition;
    // A lost condition would widen the query.
    if (!tlvs.AtEnd() || found > UINT8_MAX) return QOB_ERR_MALFORMED;
    count = static_cast<uint8_t>(found);
    return ZOK_OK;
}

ZOK_RESULT QOB_GetTblFldCond(const QOB_ATOM_S& atom, uint8_t index, QOB_FIELD_COND_S& condition) {
    const auto found = FindInAtom(atom, qob::kCondition, index);
    if (!found || found->empty()) return QOB_ERR_MALFORMED;
    condition = {found->front(), found->subspan(1)};
    return ZOK_OK;
}

uint16_t QOB_GetOptionSize(const YAX_MSG_S& request) {
    if (AtomsOffset(request) > request.data.size()) return QOB_OPTION_UNREADABLE;
    return Load<qob::Header>(request.data).optionSize;
}

ZOK_RESULT QOB_GetOptionData(const YAX_MSG_S& request, Bytes& data) {
    const uint16_t size = QOB_GetOptionSize(request);
    if (size == 0 || size == QOB_OPTION_UNREADABLE) return QOB_ERR_MALFORMED;
    data = Slice(request.data, sizeof(qob::Header), size);
    return ZOK_OK;
}

ZOK_RESULT QOB_CreateMsg(const YAX_MSG_S& request, uint32_t priority, QOB_RESPONSE_S*& response) {
    response = nullptr;
    if (!Holds<qob::Header>(request.data)) return QOB_ERR_MALFORMED;
    if (zok::Board::Current().messagesExhausted) return QOB_ERR_NO_ROOM;

    auto& framework = zok::Service<zok::ConfigFramework>();
    response = framework.spareResponses.Take();
    if (!response) response = new QOB_RESPONSE_S{};
    response->priority = priority;
    response->room = framework.responseRoom - sizeof(qob::Header);
    ++framework.openResponses;
    return ZOK_OK;
}

ZOK_RESULT QOB_SndRspMsg(const YAX_MSG_S& request, QOB_RESPONSE_S* response, uint32_t receiver, uint32_t) {
    if (!response) return QOB_ERR_ARGUMENT;
    const std::unique_ptr<QOB_RESPONSE_S, void (*)(QOB_RESPONSE_S*)> owner(response, QOB_FreeMsg);

    const auto asked = Load<qob::Header>(request.data);
    qob::Header& header = response->header;
    header.optionSize = static_cast<uint16_t>(response->cursor.size());
    header.flags = ZOK_MSG_FLAG_ACK;
    header.msgType = asked.msgType;
    header.transNumber = asked.transNumber;

    const YaxMessage message = ZOK_MsgAlloc_F(sizeof(header) + response->cursor.size() + response->tlvs.size());
    TlvWriter out(message.Data());
    out.Add(header);
    out.AddBytes(response->cursor);
    out.AddBytes(response->tlvs);
    return ZOK_SEND_MSG(receiver, response->priority, qob::kMsgKey, message, out.Length());
}

void QOB_FreeMsg(QOB_RESPONSE_S* response) {
    if (!response) return;
    auto& framework = zok::Service<zok::ConfigFramework>();
    --framework.openResponses;
    if (!framework.spareResponses.GiveBack(*response)) delete response;
}

zok::SpareResponses::~SpareResponses() {
    for (QOB_RESPONSE_S* response : kept_) delete response;
}

QOB_RESPONSE_S* zok::SpareResponses::Take() {
    if (kept_.empty()) return nullptr;
    QOB_RESPONSE_S* response = kept_.back();
    kept_.pop_back();
    return response;
}

// Cleared, its buffers keep their room.
bool zok::SpareResponses::GiveBack(QOB_RESPONSE_S& response) {
    if (kept_.size() >= kSpareResponses) return false;
    response.header = {};
    response.cursor.clear();
    response.tlvs.clear();
    response.listOpen = false;
    kept_.push_back(&response);
    return true;
}

void zok::SpareResponses::Keep() {
    while (kept_.size() < kSpareResponses) {
        auto* response = new QOB_RESPONSE_S{};
        response->cursor.reserve(kCursorReserve);
        response->tlvs.reserve(kSpareRoom);
        kept_.push_back(response);
    }
}

ZOK_RESULT QOB_AddOpInfoArea(QOB_RESPONSE_S& response, QOB_OP_E opCode, int32_t result, uint16_t sequence) {
    const qob::OpInfo info{Raw(opCode), sequence, static_cast<uint32_t>(result)};
    return Append(response, qob::kOpInfo, BytesOf(info));
}

ZOK_RESULT QOB_AddQueryRec(QOB_RESPONSE_S& response, uint32_t) {
    const ZOK_RESULT result = Append(response, qob::kList, {});
    response.listOpen = result == ZOK_OK;
    return result;
}

ZOK_RESULT QOB_AddRec(QOB_RESPONSE_S& response, Bytes record, uint32_t classId) {
    if (!response.listOpen) return QOB_ERR_ARGUMENT;
    return Append(response, qob::kListRecord, BytesOf(be32{classId}), record);
}

ZOK_RESULT QOB_AddOptionData(QOB_RESPONSE_S& response, Bytes cursor) {
    if (cursor.size() >= QOB_OPTION_UNREADABLE || response.tlvs.size() + cursor.size() > response.room) {
        return QOB_ERR_NO_ROOM;
    }
    response.cursor.assign(cursor.begin(), cursor.end());
    return ZOK_OK;
}

ZOK_RESULT QOB_SetRetCode(QOB_RESPONSE_S& response, uint32_t, QOB_RET_CODE_E code) {
    response.header.retCode = Raw(code);
    return ZOK_OK;
}

ZOK_RESULT QOB_GetCIDInLoc(uint32_t, uint32_t pid, uint32_t& componentId) {
    componentId = pid;
    return pid != 0 ? ZOK_OK : QOB_ERR_ARGUMENT;
}
