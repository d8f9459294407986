// The byte layouts of the interface manager's messages.
#include "zok/ifm.h"

namespace {

struct ListHead {
    uint8_t tlvCount;
    uint8_t reserved;
    be16 keyCount;
};

struct RecordsHead {
    be16 count;
    uint8_t perRecord;
    uint8_t extra;  // the progress of a batch, the action of a change
};

struct BodiesHead {
    be16 count;
    be16 reserved;
};

struct BodyInfoHead {
    be16 count;
    be16 reserved;
};

static_assert(sizeof(ListHead) == 4 && sizeof(RecordsHead) == 4 && sizeof(BodiesHead) == 4);

constexpr size_t kBodyOffset = IFM_HEAD_LENGTH;

// Appends `bytes` to the message in `buffer`, and raises its length; nothing when they do not fit.
bool Append(Buffer buffer, Bytes bytes) {
    const size_t length = IFM_MsgLength(buffer);
    if (length < IFM_HEAD_LENGTH || length > buffer.size() || buffer.size() - length < bytes.size() ||
        length + bytes.size() > UINT16_MAX) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + length);
    Store(buffer, 0, be16(length + bytes.size()));
    return true;
}

template <WireLayout T>
bool AppendValue(Buffer buffer, const T& value) {
    return Append(buffer, BytesOf(value));
}

void Bump(Buffer buffer, size_t offset) { Store(buffer, offset, be16(Load<be16>(buffer, offset) + 1)); }

std::vector<uint8_t> KeyBytes(const IFM_KEY_S& key) {
    std::vector<uint8_t> bytes(4 + key.length);
    Store(Buffer(bytes), 0, IFM_TLV_HEAD_S{key.type, key.length});
    std::copy_n(key.value.begin(), std::min<size_t>(key.length, key.value.size()), bytes.begin() + 4);
    return bytes;
}

IFM_RESULT BuildHead(const IFM_HEAD_PARA_S& para, IFM_MSG_TYPE_E type, uint8_t progress, Buffer buffer) {
    if (buffer.size() < IFM_HEAD_LENGTH) return IFM_NO_ROOM;
    std::fill(buffer.begin(), buffer.end(), 0);
    IFM_MSG_HEAD_S head{IFM_HEAD_LENGTH, 0, type, para.sequence, para.msgCount, progress, {}};
    Store(buffer, 0, head);
    return IFM_OK;
}

IFM_RESULT BuildListHead(const IFM_HEAD_PARA_S& para, IFM_MSG_TYPE_E type, std::span<const IFM_TLV_HEAD_S> tlvs,
                         uint8_t progress, Buffer buffer) {
    if (tlvs.size() > UINT8_MAX) return IFM_BAD;
    if (IFM_RESULT result = BuildHead(para, type, progress, buffer); result != IFM_OK) return result;
    if (!AppendValue(buffer, ListHead{static_cast<uint8_t>(tlvs.size()), 0, 0})) return IFM_NO_ROOM;
    for (const IFM_TLV_HEAD_S& tlv : tlvs) {
        if (!AppendValue(buffer, tlv)) return IFM_NO_ROOM;
    }
    return IFM_OK;
}

IFM_RESULT AppendKey(const IFM_KEY_S& key, Buffer buffer) {
    if (!Append(buffer, KeyBytes(key))) return IFM_NO_ROOM;
    Bump(buffer, kBodyOffset + offsetof(ListHead, keyCount));
    return IFM_OK;
}

bool AppendTlvs(Buffer buffer, std::span<const Bytes> tlvs) {
    for (Bytes tlv : tlvs) {
        if (!Append(buffer, tlv)) return false;
    }
    return true;
}

// Appends all or nothing.
template <class Write>
IFM_RESULT Whole(Buffer buffer, Write write) {
    const uint16_t before = IFM_MsgLength(buffer);
    if (before < IFM_HEAD_LENGTH) return IFM_BAD;
    if (write()) return IFM_OK;
    Store(buffer, 0, be16(before));
    return IFM_NO_ROOM;
}

IFM_RESULT AppendBody(const IFM_KEY_S* key, uint32_t ifIndex, std::span<const Bytes> tlvs, Buffer buffer) {
    if (tlvs.size() > UINT16_MAX) return IFM_BAD;
    return Whole(buffer, [&] {
        if (key && !Append(buffer, KeyBytes(*key))) return false;
        if (!key && !AppendValue(buffer, be32(ifIndex))) return false;
        if (!AppendValue(buffer, BodyInfoHead{static_cast<uint16_t>(tlvs.size()), 0})) return false;
        if (!AppendTlvs(buffer, tlvs)) return false;
        Bump(buffer, kBodyOffset);
        return true;
    });
}

std::optional<IFM_PARSED_LIST_S> ParseList(Bytes message, IFM_MSG_TYPE_E type) {
    const auto head = Load<IFM_MSG_HEAD_S>(message);
    if (message.size() < IFM_HEAD_LENGTH + sizeof(ListHead) || head.type != type || head.length > message.size()) {
        return std::nullopt;
    }
    message = message.first(head.length);
    const auto list = Load<ListHead>(message, kBodyOffset);
    const size_t tlvsAt = kBodyOffset + sizeof(ListHead);
    const size_t tlvsLength = size_t{list.tlvCount} * sizeof(IFM_TLV_HEAD_S);
    if (message.size() - tlvsAt < tlvsLength) return std::nullopt;
    return IFM_PARSED_LIST_S{message.subspan(tlvsAt, tlvsLength), list.tlvCount, message.subspan(tlvsAt + tlvsLength),
                             list.keyCount};
}

std::vector<uint8_t> Head(IFM_MSG_TYPE_E type, uint32_t transNum, bool isAnswer, uint8_t progress = 0) {
    std::vector<uint8_t> bytes(IFM_HEAD_LENGTH);
    Store(Buffer(bytes), 0,
          IFM_MSG_HEAD_S{
              IFM_HEAD_LENGTH, static_cast<uint8_t>(isAnswer ? IFM_ANSWER_FLAG : 0), type, transNum, 0, progress, {}});
    return bytes;
}

template <WireLayout T>
void Put(std::vector<uint8_t>& bytes, const T& value) {
    const Bytes added = BytesOf(value);
    bytes.insert(bytes.end(), added.begin(), added.end());
}

void PutInfo(std::vector<uint8_t>& bytes, const IFM_INFO_S& info) {
    Put(bytes, IFM_TLV_HEAD_S{info.type, static_cast<uint16_t>(info.value.size())});
    bytes.insert(bytes.end(), info.value.begin(), info.value.end());
}

std::vector<uint8_t> Finish(std::vector<uint8_t> bytes) {
    Store(Buffer(bytes), 0, be16(static_cast<uint16_t>(bytes.size())));
    return bytes;
}

}  // namespace

IFM_RESULT IFM_BuildRegisterMsg(const IFM_HEAD_PARA_S& head, uint32_t clientKind, Buffer buffer) {
    if (IFM_RESULT result = BuildHead(head, IFM_MSG_REGISTER, 0, buffer); result != IFM_OK) return result;
    return AppendValue(buffer, be32(clientKind)) ? IFM_OK : IFM_NO_ROOM;
}

IFM_RESULT IFM_BuildSubscribeMsgHead(const IFM_HEAD_PARA_S& head, std::span<const IFM_TLV_HEAD_S> tlvs, Buffer buffer) {
    return BuildListHead(head, IFM_MSG_SUBSCRIBE, tlvs, 0, buffer);
}

IFM_RESULT IFM_BuildUnsubscribeMsgHead(const IFM_HEAD_PARA_S& head, std::span<const IFM_TLV_HEAD_S> tlvs,
                                       Buffer buffer) {
    return BuildListHead(head, IFM_MSG_UNSUBSCRIBE, tlvs, 0, buffer);
}

IFM_RESULT IFM_BuildSubscribeMsgBody(const IFM_KEY_S& key, Buffer buffer) { return AppendKey(key, buffer); }
IFM_RESULT IFM_BuildUnsubscribeMsgBody(const IFM_KEY_S& key, Buffer buffer) { return AppendKey(key, buffer); }

IFM_RESULT IFM_BuildChangeServiceMsgHead(const IFM_HEAD_PARA_S& head, uint8_t action, Buffer buffer) {
    if (IFM_RESULT result = BuildHead(head, IFM_MSG_CHANGE_SERVICE, 0, buffer); result != IFM_OK) return result;
    return AppendValue(buffer, RecordsHead{0, 0, action}) ? IFM_OK : IFM_NO_ROOM;
}

IFM_RESULT IFM_BuildChangeServiceMsgBody(uint32_t ifIndex, std::span<const Bytes> tlvs, Buffer buffer) {
    if (tlvs.size() > UINT8_MAX) return IFM_BAD;
    const auto records = Load<RecordsHead>(buffer, kBodyOffset);
    if (records.count != 0 && records.perRecord != tlvs.size()) return IFM_BAD;
    return Whole(buffer, [&] {
        if (!AppendValue(buffer, be32(ifIndex)) || !AppendTlvs(buffer, tlvs)) return false;
        Store(buffer, kBodyOffset,
              RecordsHead{static_cast<uint16_t>(records.count + 1), static_cast<uint8_t>(tlvs.size()), records.extra});
        return true;
    });
}

IFM_RESULT IFM_BuildRealUpdateMsgHead(const IFM_HEAD_PARA_S& head, Buffer buffer) {
    return BuildHead(head, IFM_MSG_REAL_UPDATE, 0, buffer);
}

IFM_RESULT IFM_BuildRealUpdateMsgBody(const IFM_KEY_S& key, uint32_t ifIndex, Bytes tlv, Buffer buffer) {
    return Whole(buffer, [&] {
        return Append(buffer, KeyBytes(key)) && AppendValue(buffer, be32(ifIndex)) && Append(buffer, tlv);
    });
}

IFM_RESULT IFM_BuildQueryResponseMsgHead(const IFM_HEAD_PARA_S& head, Buffer buffer) {
    if (IFM_RESULT result = BuildHead(head, IFM_MSG_QUERY, 0, buffer); result != IFM_OK) return result;
    return AppendValue(buffer, BodiesHead{}) ? IFM_OK : IFM_NO_ROOM;
}

IFM_RESULT IFM_BuildQueryResponseMsgBody(const IFM_KEY_S& key, std::span<const Bytes> tlvs, Buffer buffer) {
    return AppendBody(&key, 0, tlvs, buffer);
}

IFM_RESULT IFM_BuildAddServiceMsgHead(const IFM_HEAD_PARA_S& head, std::span<const IFM_TLV_HEAD_S> tlvs,
                                      uint8_t progress, Buffer buffer) {
    return BuildListHead(head, IFM_MSG_ADD_SERVICE, tlvs, progress, buffer);
}

IFM_RESULT IFM_BuildAddServiceMsgBody(const IFM_KEY_S& key, Buffer buffer) { return AppendKey(key, buffer); }

IFM_RESULT IFM_BuildAddDataMsgHead(const IFM_HEAD_PARA_S& head, uint8_t progress, Buffer buffer) {
    if (IFM_RESULT result = BuildHead(head, IFM_MSG_ADD_DATA, progress, buffer); result != IFM_OK) return result;
    return AppendValue(buffer, BodiesHead{}) ? IFM_OK : IFM_NO_ROOM;
}

IFM_RESULT IFM_BuildAddDataMsgBody(uint32_t ifIndex, std::span<const Bytes> tlvs, Buffer buffer) {
    return AppendBody(nullptr, ifIndex, tlvs, buffer);
}

IFM_RESULT IFM_BuildProgress(uint8_t progress, Buffer buffer) {
    return Store(buffer, IFM_PROGRESS_OFFSET, progress) ? IFM_OK : IFM_BAD;
}

std::optional<IFM_PARSED_LIST_S> IFM_ParseUnsubscribeMsg(Bytes message) {
    return ParseList(message, IFM_MSG_UNSUBSCRIBE);
}

std::optional<IFM_PARSED_LIST_S> IFM_ParseQueryMsg(Bytes message) { return ParseList(message, IFM_MSG_QUERY); }

std::optional<IFM_PARSED_LIST_S> IFM_ParseSubscribeMsg(Bytes message) { return ParseList(message, IFM_MSG_SUBSCRIBE); }

std::vector<uint8_t> IFM_ComposeHeadOnly(IFM_MSG_TYPE_E type, uint32_t transNum, bool isAnswer) {
    return Head(type, transNum, isAnswer);
}

std::vector<uint8_t> IFM_ComposeRegister(uint32_t transNum, bool isAnswer) {
    auto bytes = Head(IFM_MSG_REGISTER, transNum, isAnswer);
    Put(bytes, be32(0));
    return Finish(std::move(bytes));
}

std::vector<uint8_t> IFM_ComposeBatchUpdate(uint32_t transNum, uint16_t keyType, uint8_t progress,
                                            const std::vector<IFM_RECORD_S>& records) {
    auto bytes = Head(IFM_MSG_BATCH_UPDATE, transNum, false);
    const size_t perRecord = records.empty() ? 0 : records.front().infos.size();
    Put(bytes, RecordsHead{static_cast<uint16_t>(records.size()), static_cast<uint8_t>(perRecord), progress});
    Put(bytes, IFM_TLV_HEAD_S{keyType, 4});
    Put(bytes, be32(0));
    for (const IFM_RECORD_S& record : records) {
        Put(bytes, be32(record.ifIndex));
        for (const IFM_INFO_S& info : record.infos) PutInfo(bytes, info);
    }
    return Finish(std::move(bytes));
}

std::vector<uint8_t> IFM_ComposeRealUpdate(uint32_t transNum, const std::vector<IFM_ENTRY_S>& entries) {
    auto bytes = Head(IFM_MSG_REAL_UPDATE, transNum, false);
    for (const IFM_ENTRY_S& entry : entries) {
        Put(bytes, IFM_TLV_HEAD_S{entry.keyType, 4});
        Put(bytes, be32(entry.keyType == IFM_KEY_PHYTYPE ? 58 : entry.ifIndex));
        Put(bytes, be32(entry.ifIndex));
        PutInfo(bytes, entry.info);
    }
    return Finish(std::move(bytes));
}

std::vector<uint8_t> IFM_ComposeList(IFM_MSG_TYPE_E type, uint32_t transNum, bool isAnswer,
                                     const std::vector<uint16_t>& tlvTypes, const std::vector<IFM_KEY_S>& keys) {
    auto bytes = Head(type, transNum, isAnswer);
    Put(bytes, ListHead{static_cast<uint8_t>(tlvTypes.size()), 0, static_cast<uint16_t>(keys.size())});
    for (uint16_t tlvType : tlvTypes) Put(bytes, IFM_TLV_HEAD_S{tlvType, 0});
    for (const IFM_KEY_S& key : keys) {
        const auto keyBytes = KeyBytes(key);
        bytes.insert(bytes.end(), keyBytes.begin(), keyBytes.end());
    }
    return Finish(std::move(bytes));
}

IFM_KEY_S IFM_IfIndexKey(uint32_t ifIndex) {
    IFM_KEY_S key{IFM_KEY_IFINDEX, 4, {}};
    Store(Buffer(key.value), 0, be32(ifIndex));
    return key;
}

IFM_KEY_S IFM_PhyTypeKey(uint32_t vrId, uint32_t phyType) {
    IFM_KEY_S key{IFM_KEY_PHYTYPE, 8, {}};
    Store(Buffer(key.value), 0, be32(vrId));
    Store(Buffer(key.value), 4, be32(phyType));
    return key;
}
