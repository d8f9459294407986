// The bytes of TNQ's messages to the interface manager, one encoder an operation, built with the
// manager's library from a send entry when the channel packs it. A subscribe or an unsubscribe names the
// slots that are on their way at that moment; the answers to the manager's collect requests walk the
// GMPLS tunnels by bind interface, a message at a time, the entry keeping the place.
#include "channels/ifm_codec.h"
#include "store/interface.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Builds each outgoing message in the caller's buffer in the same order: check the state and the
// room, let the library write the head, add the body, then read the length back from the message.
// The subscribe encoders choose between an interface key and a physical-type key, and the Tlv
// variants append a further key to a message whose head already exists. TNQ_IFM_ENC_NO_ROOM is
// kept apart from the other failures throughout. The collect answers alone change the send entry:
// it remembers the next bind interface, the message count and the progress, so they have to be
// built one after another from the same entry.
constexpr size_t kRegisterMinimum = 24;
// Tested before the library is called. It is a lower bound only: the body may still find too
// little room and report it through MapBody.
constexpr size_t kChangeServiceMinimum = 40;
constexpr size_t kRealUpdateMinimum = 20;
constexpr size_t kQueryAnswerMinimum = 24;
constexpr size_t kCollectMinimum = 24;
// Bytes that one more key takes in a message already begun. The physical-type key is 4 bytes
// longer, as it carries the VR index too.
constexpr size_t kIfIndexKeyLength = 8;
constexpr size_t kPhyTypeKeyLength = 12;

// The list of TLV headers that a subscription names; freed with it.
struct TlvList {
    std::span<IFM_TLV_HEAD_S> tlvs;

    // Declaring the deleted copy constructor suppresses the implicit default one, so it is asked
    // for here.
    TlvList() = default;
    // A copy would hold the same span, and both destructors would free the one array.
    TlvList(const TlvList&) = delete;
    // Runs on the early returns of EncodeByIfIndex as well, including those where the list was
    // never filled.
    ~TlvList() { TNQ_Delete(tlvs.data()); }
};

// The library keeps the running length inside the message, so this is correct only after the last
// part has been added. It returns TNQ_OK so that an encoder can end with it.
Result Report(Buffer buffer, uint16_t& length) {
    length = IFM_MsgLength(buffer);
    return TNQ_OK;
}

// The count stays 0 for messages that stand alone; EncodeCollect fills its own head, because its
// answers may run over several messages.
IFM_HEAD_PARA_S HeadOf(uint32_t sequence, uint32_t msgCount = 0) { return {sequence, msgCount, {}}; }

// Maps the operation to the state that a slot has while that operation is under way. With only the
// MTU slot in SUBSCRIBING and the other four subscribed, a subscribe names one TLV.
IfmSubscriptionState WantedState(uint32_t oper) {
    switch (oper) {
        case TNQ_IFM_OPER_SUBSCRIBE: return TNQ_IFM_SUBS_STATUS_SUBSCRIBING;
        case TNQ_IFM_OPER_UNSUBSCRIBE: return TNQ_IFM_SUBS_STATUS_UNSUBSCRIBING;
        default: return TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED;
    }
}

}  // namespace

// The slots of the interface in the state that the operation announces, or all five for an unsubscribe
// of an interface that is gone.
Result TNQ_IfmBuildTlvInfo(TlvList& list, const TNQ_IF_CB_S* ifCb, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const IfmSubscriptionState wanted = WantedState(oper);
    std::array<uint16_t, TNQ_IFM_SLOT_COUNT> types{};
    size_t count = 0;
    for (size_t slot = 0; slot < TNQ_IFM_SLOT_COUNT; ++slot) {
        // Without a block there are no slot states to compare, so the operation alone decides: an
        // unsubscribe takes each slot, anything else takes none.
        if (ifCb ? TNQ_IfmSlotState(*ifCb, slot) == wanted : oper == TNQ_IFM_OPER_UNSUBSCRIBE) {
            types[count++] = kIfmSlotTlvs[slot];
        }
    }
    // The slots are read when the message is packed, not when it was queued, so they may have
    // moved on by now. A message without TLVs is refused rather than sent empty.
    if (count == 0) {
        TNQ_INFO(ctx, "GET IFM ENCODE INFO COUNT FAILED!");
        return TNQ_IFM_REFUSED;
    }
    list.tlvs = TNQ_NewArray<IFM_TLV_HEAD_S>(count, MemClass::IfmTlv, ctx);
    if (list.tlvs.empty()) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "ALLOC IFM ENCODE INFO FAILED!");
        return TNQ_IFM_REFUSED;
    }
    // The length is 0 because the header only names the information; no value goes with it.
    for (size_t i = 0; i < count; ++i) list.tlvs[i] = {types[i], 0};
    return TNQ_OK;
}

// 1 for the physical type of TE links, 0 for another, -1 for an entry not keyed by physical type.
int TNQ_CheckIsPhyType(const TNQ_IFM_USER_DATA_S& entry) {
    // The result has three values and -1 converts to true, so callers must compare it with 1 and
    // not use it as a condition.
    if (entry.uiKeyType != TLV_IFM_KEY_PHYTYPE) return -1;
    return entry.uiPhyType == TNQ_IFM_SUBSCRIBED_PHY_TYPE ? 1 : 0;
}

Result TNQ_CheckIsOkWhenEncIfmSubscribeMsg(std::span<const IFM_TLV_HEAD_S> tlvs, size_t bufferLength, uint32_t phyType,
                                           TNQ_LOCAL_S& ctx) {
    // Comes before the room test, so that a message with nothing to name is reported as one that
    // cannot be packed and not as a lack of room.
    if (tlvs.empty()) {
        TNQ_INFO(ctx, "Failed to build IFM subscribe message, no TLV.(uiPhyType:0x%x)", phyType);
        return TNQ_ERR_CANNOT_PACK;
    }
    // One TLV needs (1 + 9) * 4 = 40 bytes. The interface variant counts 8 words instead of 9,
    // which is the 4 bytes between the two key lengths.
    return bufferLength < (tlvs.size() + 9) * 4 ? TNQ_IFM_ENC_NO_ROOM : TNQ_OK;
}

Result TNQ_IfmEncRegisterMsg(uint32_t sequence, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry,
                             TNQ_LOCAL_S& ctx) {
    // Asks for an available manager, not a registered one as the subscribe encoders do, since this
    // message is what asks for the registration.
    if (!TNQ_IfmIsAvailable(ctx)) {
        TNQ_INFO(ctx, "IFM mmgr can not packet register msg, IFM state is unavailable(0x%x).", ctx.peers.ifm.state);
        return TNQ_ERR_CANNOT_PACK;
    }
    if (buffer.size() < kRegisterMinimum) {
        TNQ_INFO(ctx,
                 "IFM mmgr packet register msg fail, buffer length not enough![MsgLen = 0x%zx], [BufferLen = 0x%zx]",
                 kRegisterMinimum, buffer.size());
        return TNQ_IFM_ENC_NO_ROOM;
    }
    // An answer to the manager's own request repeats the number of that request from the entry; a
    // registration begun here uses the channel's sequence.
    const bool answers = entry.uiRspFlag == 1;
    if (IFM_RESULT result =
            IFM_BuildRegisterMsg(HeadOf(answers ? entry.uiMsgSn : sequence), TNQ_IFM_CLIENT_KIND, buffer);
        result != IFM_OK) {
        TNQ_INFO(ctx, "IFM mmgr packet register msg fail, IFM return code=0x%x", result);
        return TNQ_ERR_CANNOT_PACK;
    }
    if (answers) {
        // Set on the head that the library has just built, and ORed in so that the other flags
        // stay as they are.
        buffer[IFM_FLAGS_OFFSET] |= IFM_ANSWER_FLAG;
        TNQ_INFO(ctx, "IFM mmgr packet register ack msg.");
    }
    return Report(buffer, length);
}

namespace {

Result EncodeByIfIndex(uint32_t sequence, Buffer buffer, uint16_t& length, const TNQ_IFM_USER_DATA_S& entry,
                       TNQ_LOCAL_S& ctx) {
    const bool subscribes = entry.uiOper == TNQ_IFM_OPER_SUBSCRIBE;
    if (!TNQ_IfmIsRegistered(ctx)) return TNQ_ERR_CANNOT_PACK;
    const TNQ_IF_CB_S* ifCb = TNQ_IfmGetIfCbByIfIndex(entry.uiIfIndex, ctx);
    // A subscribe needs the block, which holds the slots to name. An unsubscribe goes on without
    // it, so that the manager can still be told about an interface that is gone.
    if (!ifCb && subscribes) {
        TNQ_INFO(ctx, "Failed to build IFM subscribe message, ifcb(ifindex:0x%x) is null.", entry.uiIfIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    if (!ifCb) TNQ_INFO(ctx, "Failed to get ifcb .(IfIndex = 0x%x)", entry.uiIfIndex);

    TlvList list;
    if (TNQ_IfmBuildTlvInfo(list, ifCb, entry.uiOper, ctx) != TNQ_OK) {
        TNQ_INFO(ctx,
                 subscribes ? "Failed to build IFM subscribe message, no TLV.(ifindex:0x%x)"
                            : "Failed to build IFM unsubscribe message, no TLV.(ifindex:0x%x)",
                 entry.uiIfIndex);
        return TNQ_ERR_CANNOT_PACK;
    }
    // Five slots need (5 + 8) * 4 = 52 bytes and one needs 36. With at most TNQ_IFM_SLOT_COUNT
    // TLVs the cast loses nothing.
    if (static_cast<uint16_t>((list.tlvs.size() + 8) * 4) > buffer.size()) return TNQ_IFM_ENC_NO_ROOM;
    // The head has to be built first: it names the TLVs, and the body then adds the key to which
    // they apply.
    const IFM_RESULT head = subscribes ? IFM_BuildSubscribeMsgHead(HeadOf(sequence), list.tlvs, buffer)
                                       : IFM_BuildUnsubscribeMsgHead(HeadOf(sequence), list.tlvs, buffer);
    if (head != IFM_OK) {
        TNQ_INFO(ctx, "Failed to build IFM subscribe message header(ErrCode = %u).\r\n", head);
        return TNQ_ERR_CANNOT_PACK;
    }
    const IFM_KEY_S key = IFM_IfIndexKey(entry.uiIfIndex);
    const IFM_RESULT body =
        subscribes ? IFM_BuildSubscribeMsgBody(key, buffer) : IFM_BuildUnsubscribeMsgBody(key, buffer);
    if (body != IFM_OK) {
        TNQ_INFO(ctx, "Failed to build IFM subscriber message body(ErrCode = %u).", body);
        return TNQ_ERR_CANNOT_PACK;
    }
    Report(buffer, length);
    TNQ_INFO(ctx, "Encode IFM %s message end(ifindex:0x%x, result:%d).", subscribes ? "subscribe" : "unsubscribe",
             entry.uiIfIndex, TNQ_OK);
    return TNQ_OK;
}

Result EncodeByPhyType(uint32_t sequence, Buffer buffer, uint16_t& length, const TNQ_IFM_USER_DATA_S& entry,
                       TNQ_LOCAL_S& ctx) {
    if (!TNQ_IfmIsRegistered(ctx)) return TNQ_ERR_CANNOT_PACK;
    // Only the physical type of the TE links has information to name; any other gets no list.
    const std::array<IFM_TLV_HEAD_S, 1> teLinks{{{TLV_IFM_GMPLS_TELINK, 0}}};
    const std::span<const IFM_TLV_HEAD_S> list =
        TNQ_CheckIsPhyType(entry) == 1 ? std::span<const IFM_TLV_HEAD_S>(teLinks) : std::span<const IFM_TLV_HEAD_S>();
    // Also catches a physical type other than that of the TE links, for which the list is empty.
    if (Result checked = TNQ_CheckIsOkWhenEncIfmSubscribeMsg(list, buffer.size(), entry.uiPhyType, ctx);
        checked != TNQ_OK) {
        return checked;
    }
    const bool subscribes = entry.uiOper == TNQ_IFM_OPER_SUBSCRIBE;
    const IFM_RESULT head = subscribes ? IFM_BuildSubscribeMsgHead(HeadOf(sequence), list, buffer)
                                       : IFM_BuildUnsubscribeMsgHead(HeadOf(sequence), list, buffer);
    if (head != IFM_OK) {
        TNQ_INFO(ctx, "Failed to build IFM subscribe message header(ErrCode = %u).\r\n", head);
        return TNQ_ERR_CANNOT_PACK;
    }
    // The VR index is part of this key, while an interface key is made from the index alone.
    const IFM_KEY_S key = IFM_PhyTypeKey(ctx.self.VrIndex, entry.uiPhyType);
    const IFM_RESULT body =
        subscribes ? IFM_BuildSubscribeMsgBody(key, buffer) : IFM_BuildUnsubscribeMsgBody(key, buffer);
    if (body != IFM_OK) {
        TNQ_INFO(ctx, "Failed to build IFM subscriber message body(ErrCode = %u).", body);
        return TNQ_ERR_CANNOT_PACK;
    }
    return Report(buffer, length);
}

// The direction comes from entry.uiOper, not from which function of the pair is called, so the
// caller has to keep the two in step. The same holds for the physical-type pair below.
Result TNQ_IfmEncSubscribeMsgByIfIndex(uint32_t sequence, Buffer buffer, uint16_t& length,
                                       const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return EncodeByIfIndex(sequence, buffer, length, entry, ctx);
}

Result TNQ_IfmEncUnSubscribeMsgByIfIndex(uint32_t sequence, Buffer buffer, uint16_t& length,
                                         const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return EncodeByIfIndex(sequence, buffer, length, entry, ctx);
}

Result TNQ_IfmEncSubscribeMsgByPhyType(uint32_t sequence, Buffer buffer, uint16_t& length,
                                       const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return EncodeByPhyType(sequence, buffer, length, entry, ctx);
}

Result TNQ_IfmEncUnSubscribeMsgByPhyType(uint32_t sequence, Buffer buffer, uint16_t& length,
                                         const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return EncodeByPhyType(sequence, buffer, length, entry, ctx);
}

// The appended key of one interface or of one physical type.
Result AppendKey(Buffer message, size_t room, uint16_t& added, const TNQ_IFM_USER_DATA_S& entry, bool byIfIndex,
                 TNQ_LOCAL_S& ctx) {
    // The room is what is left behind the message so far: 8 bytes are enough for an interface key,
    // a physical-type key needs 12.
    if (room < (byIfIndex ? kIfIndexKeyLength : kPhyTypeKeyLength)) return TNQ_IFM_ENC_NO_ROOM;
    const IFM_KEY_S key =
        byIfIndex ? IFM_IfIndexKey(entry.uiIfIndex) : IFM_PhyTypeKey(ctx.self.VrIndex, entry.uiPhyType);
    // The library adds the key to the length inside the message, so the old value has to be read
    // first. A message that grows from 36 to 44 bytes gives added = 8.
    const uint16_t before = IFM_MsgLength(message);
    // Only a key is appended and no TLV list is built for this entry, so the list in the message's
    // head covers it too. The entry must therefore have the same operation as the message it
    // joins.
    const IFM_RESULT result = entry.uiOper == TNQ_IFM_OPER_SUBSCRIBE ? IFM_BuildSubscribeMsgBody(key, message)
                                                                     : IFM_BuildUnsubscribeMsgBody(key, message);
    if (result != IFM_OK) {
        TNQ_INFO(ctx, "Failed to build IFM subscriber message body(ErrCode = %u).", result);
        return TNQ_ERR_CANNOT_PACK;
    }
    // Set on success only; after a failure the caller's variable still has its old value.
    added = static_cast<uint16_t>(IFM_MsgLength(message) - before);
    return TNQ_OK;
}

Result TNQ_IfmEncSubscribeMsgTlvByIfIndex(Buffer message, size_t room, uint16_t& added,
                                          const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return AppendKey(message, room, added, entry, true, ctx);
}

Result TNQ_IfmEncUnSubscribeMsgTlvByIfIndex(Buffer message, size_t room, uint16_t& added,
                                            const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return AppendKey(message, room, added, entry, true, ctx);
}

Result TNQ_IfmEncSubscribeMsgTlvByPhyType(Buffer message, size_t room, uint16_t& added,
                                          const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return AppendKey(message, room, added, entry, false, ctx);
}

Result TNQ_IfmEncUnSubscribeMsgTlvByPhyType(Buffer message, size_t room, uint16_t& added,
                                            const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return AppendKey(message, room, added, entry, false, ctx);
}

}  // namespace

// The key type of the entry picks the encoder; an entry with neither key type cannot be packed.
Result TNQ_IfmEncSubscribeMsg(uint32_t sequence, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry,
                              TNQ_LOCAL_S& ctx) {
    switch (entry.uiKeyType) {
        case TLV_IFM_KEY_IFINDEX: return TNQ_IfmEncSubscribeMsgByIfIndex(sequence, buffer, length, entry, ctx);
        case TLV_IFM_KEY_PHYTYPE: return TNQ_IfmEncSubscribeMsgByPhyType(sequence, buffer, length, entry, ctx);
        default: TNQ_INFO(ctx, "TNQ ifm mmgr packet msg fail(%d)", entry.uiKeyType); return TNQ_ERR_CANNOT_PACK;
    }
}

Result TNQ_IfmEncUnSubscribeMsg(uint32_t sequence, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry,
                                TNQ_LOCAL_S& ctx) {
    switch (entry.uiKeyType) {
        case TLV_IFM_KEY_IFINDEX: return TNQ_IfmEncUnSubscribeMsgByIfIndex(sequence, buffer, length, entry, ctx);
        case TLV_IFM_KEY_PHYTYPE: return TNQ_IfmEncUnSubscribeMsgByPhyType(sequence, buffer, length, entry, ctx);
        default: TNQ_INFO(ctx, "TNQ ifm mmgr packet msg fail(%d)", entry.uiKeyType); return TNQ_ERR_CANNOT_PACK;
    }
}

// For a further entry that joins a message already begun. The caller passes the whole message and,
// separately, the room left in it.
Result TNQ_IfmEncSubscribeMsgTlv(Buffer message, size_t room, uint16_t& added, const TNQ_IFM_USER_DATA_S& entry,
                                 TNQ_LOCAL_S& ctx) {
    switch (entry.uiKeyType) {
        case TLV_IFM_KEY_IFINDEX: return TNQ_IfmEncSubscribeMsgTlvByIfIndex(message, room, added, entry, ctx);
        case TLV_IFM_KEY_PHYTYPE: return TNQ_IfmEncSubscribeMsgTlvByPhyType(message, room, added, entry, ctx);
        default: return TNQ_ERR_CANNOT_PACK;
    }
}

Result TNQ_IfmEncUnSubscribeMsgTlv(Buffer message, size_t room, uint16_t& added, const TNQ_IFM_USER_DATA_S& entry,
                                   TNQ_LOCAL_S& ctx) {
    switch (entry.uiKeyType) {
        case TLV_IFM_KEY_IFINDEX: return TNQ_IfmEncUnSubscribeMsgTlvByIfIndex(message, room, added, entry, ctx);
        case TLV_IFM_KEY_PHYTYPE: return TNQ_IfmEncUnSubscribeMsgTlvByPhyType(message, room, added, entry, ctx);
        default: return TNQ_ERR_CANNOT_PACK;
    }
}

namespace {

// The library's body results: 1 is no room.
Result MapBody(Result body) {
    if (body == IFM_OK) return TNQ_OK;
    // Any result other than success and no room becomes TNQ_IFM_ENC_NOT_BUILT, so the library's
    // own codes do not reach the channel.
    return body == IFM_NO_ROOM ? TNQ_IFM_ENC_NO_ROOM : TNQ_IFM_ENC_NOT_BUILT;
}

Result TNQ_BuildChangeServiceMsgHead(uint32_t sequence, Buffer buffer, const TNQ_IFM_USER_DATA_S& entry,
                                     TNQ_LOCAL_S& ctx) {
    if (IFM_RESULT head = IFM_BuildChangeServiceMsgHead(HeadOf(sequence), entry.ucActionType, buffer); head != IFM_OK) {
        TNQ_INFO(ctx, "Failed to build IFM change service message header(ErrCode = %u).\r\n", head);
        return TNQ_IFM_ENC_NOT_BUILT;
    }
    // The transaction number is the same sequence as in the head, written in network byte order
    // into the message after the head is in place.
    Store(buffer, IFM_TRANS_NUM_OFFSET, be32(sequence));
    return TNQ_OK;
}

Result TNQ_BuildRealUpdateMsgHead(uint32_t sequence, Buffer buffer) {
    return IFM_BuildRealUpdateMsgHead(HeadOf(sequence), buffer) == IFM_OK ? TNQ_OK : TNQ_IFM_ENC_NOT_BUILT;
}

Result TNQ_BuildQueryRspMsgHead(uint32_t sequence, Buffer buffer) {
    return IFM_BuildQueryResponseMsgHead(HeadOf(sequence), buffer) == IFM_OK ? TNQ_OK : TNQ_IFM_ENC_NOT_BUILT;
}

}  // namespace

Result TNQ_IfmEncChangeServiceMsg(uint32_t sequence, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry,
                                  TNQ_LOCAL_S& ctx) {
    if (buffer.size() < kChangeServiceMinimum) {
        TNQ_INFO(ctx, "buffer length not enough. [usMsgLen = 0x%zx], [usBufferLen = 0x%zx]", kChangeServiceMinimum,
                 buffer.size());
        return TNQ_IFM_ENC_NO_ROOM;
    }
    if (Result head = TNQ_BuildChangeServiceMsgHead(sequence, buffer, entry, ctx); head != TNQ_OK) return head;
    // Relies on the update types being numbered without a gap from IFSTATE to BANDWIDTH. A type
    // outside that range sends the head alone, so a new type with a body must fall inside it or
    // extend the test.
    if (entry.ucUpdateType >= TNQ_IFM_UPDATE_IFSTATE && entry.ucUpdateType <= TNQ_IFM_UPDATE_BANDWIDTH) {
        if (Result body = MapBody(TNQ_IfmEncChangeServiceBody(buffer, entry, ctx)); body != TNQ_OK) return body;
    }
    Report(buffer, length);
    TNQ_INFO(ctx, "Send Change service if msg. if = 0x%x, uiMsgSn = %u.", entry.uiIfIndex, sequence);
    return TNQ_OK;
}

Result TNQ_IfmEncRealUpdateMsg(uint32_t sequence, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry,
                               TNQ_LOCAL_S& ctx) {
    if (buffer.size() < kRealUpdateMinimum) return TNQ_IFM_ENC_NO_ROOM;
    if (Result head = TNQ_BuildRealUpdateMsgHead(sequence, buffer); head != TNQ_OK) return head;
    // On a failure here the buffer already holds a head, but length has not been set, so the
    // result must be checked before the message is used.
    if (Result body = MapBody(TNQ_IfmEncRealUpdateMsgBody(buffer, entry, ctx)); body != TNQ_OK) return body;
    Report(buffer, length);
    TNQ_INFO(ctx, "Send real update if msg. if = %d.", entry.uiIfIndex);
    return TNQ_OK;
}

Result TNQ_IfmEncQueryRspMsg(uint32_t sequence, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry,
                             TNQ_LOCAL_S& ctx) {
    if (buffer.size() < kQueryAnswerMinimum) return TNQ_IFM_ENC_NO_ROOM;
    if (Result head = TNQ_BuildQueryRspMsgHead(sequence, buffer); head != TNQ_OK) return head;
    // Marks the message as an answer; the head must exist by then, as the flag is ORed into it.
    buffer[IFM_FLAGS_OFFSET] |= IFM_ANSWER_FLAG;
    // Just these two update types have a body in an answer. For others the manager receives the
    // head alone, and that is still a success.
    if (entry.ucUpdateType == TNQ_IFM_UPDATE_SRLG || entry.ucUpdateType == TNQ_IFM_UPDATE_PHY_IF) {
        if (Result body = MapBody(TNQ_IfmEncQueryRspBody(buffer, entry, ctx)); body != TNQ_OK) return body;
    }
    Report(buffer, length);
    TNQ_INFO(ctx, "Send query rsp if msg. if = %d.", entry.uiIfIndex);
    return TNQ_OK;
}

namespace {

// The services that a bind interface of this physical type offers.
std::span<const IFM_TLV_HEAD_S> ServicesOf(uint8_t phyType) {
    // Static, because the returned span points into the array after the function has ended.
    static const IFM_TLV_HEAD_S kUni[] = {
        {TLV_IFM_PHY_STATE, 0}, {TLV_IFM_PHY_IF, 0}, {TLV_IFM_BANDWIDTH, 0}, {TLV_IFM_SRLG, 0}};
    static const IFM_TLV_HEAD_S kOther[] = {{TLV_IFM_IFSTATE, 0}, {TLV_IFM_SRLG, 0}};
    if (phyType == TNQ_IFM_PHY_TYPE_UNI) return kUni;
    return kOther;
}

// One message of an answer to a collect request; the entry's place moves on only when it was built.
Result EncodeCollect(Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    // Any operation other than adding a service is encoded as add data.
    const bool isService = entry.uiOper == TNQ_IFM_OPER_ADD_SERVICE;
    if (buffer.size() < kCollectMinimum) {
        TNQ_INFO(ctx, "buffer length not enough[usMsgLen = 0x%zx], [usBufferLen = 0x%zx]", kCollectMinimum,
                 buffer.size());
        return TNQ_IFM_ENC_NO_ROOM;
    }
    const auto& tunnels = ctx.tunnels.byBindIf;
    // Starts at the interface where the last message stopped. That one was not sent yet, so it
    // belongs to this message.
    auto walk = tunnels.From(entry.uiNextIfIndex);
    // Null when no tunnel is left or there were none. The loop is then skipped and the message
    // goes out without a body, marked as the end of the answer, so the manager is not left
    // waiting.
    const TNQ_TUNNEL_CB_S* first = walk.begin() == walk.end() ? nullptr : &*walk.begin();
    const uint8_t phyType = first ? first->GmplsBindIfPhyType : 0;
    // The number comes from the collect request kept in the entry, so that each message of the
    // answer carries the same one, while the count tells them apart.
    const IFM_HEAD_PARA_S head{entry.uiMsgSn, entry.uiMsgCount, {}};
    const IFM_RESULT built = isService ? IFM_BuildAddServiceMsgHead(head, ServicesOf(phyType), entry.ucProgress, buffer)
                                       : IFM_BuildAddDataMsgHead(head, entry.ucProgress, buffer);
    if (built != IFM_OK) {
        TNQ_INFO(ctx, isService ? "TNQ_BuildAddServiceMsgHead failed." : "TNQ_BuildAddDataMsgHead failed.");
        return TNQ_IFM_ENC_NOT_BUILT;
    }
    Store(buffer, IFM_TRANS_NUM_OFFSET, be32(entry.uiMsgSn));

    for (const TNQ_TUNNEL_CB_S& tunnel : walk) {
        TNQ_INFO(ctx, isService ? "Add service of bindif, ifIndex = %u." : "Add data of bindif, ifIndex = %u.",
                 tunnel.GmplsBindIfIndex);
        // The head lists the services of one physical type, so a tunnel of another type ends the
        // message just as a full buffer does. With bind interfaces 5 and 6 of one type and 9 of
        // another, the first message carries 5 and 6 and stops with uiNextIfIndex 9; the second
        // begins there.
        Result body = tunnel.GmplsBindIfPhyType == phyType ? TNQ_OK : IFM_NO_ROOM;
        if (body == TNQ_OK) {
            body = isService ? IFM_BuildAddServiceMsgBody(IFM_IfIndexKey(tunnel.GmplsBindIfIndex), buffer)
                             : TNQ_BuildAddDataMsgBody(buffer, tunnel, ctx);
            // The add-data body logs its own failure; a service that could not be added is passed over.
            if (isService && body != IFM_OK && body != IFM_NO_ROOM) {
                TNQ_INFO(ctx, "IFM_BuildAddServiceMsgBody failed, uiRet = %u, ifIndex = %u.",
                         static_cast<unsigned>(body), tunnel.GmplsBindIfIndex);
            }
        }
        // A message that stops at the tunnel it began with would not move the walk on, and would be sent
        // for ever: the answer is given up instead. One that stops later has moved on, though the tunnels
        // before may all have failed and left it without a body.
        if (body == IFM_NO_ROOM && &tunnel == first) {
            TNQ_ERROR(ctx, "No room for one body of bindif, ifIndex = %u.", tunnel.GmplsBindIfIndex);
            return TNQ_ERR_CANNOT_PACK;
        }
        // The place, the count and the progress change together, after the message is complete.
        // The head already has the old count and progress, so the new ones take effect in the next
        // message.
        if (body == IFM_NO_ROOM) {
            entry.ucProgress = IFM_PROGRESS_MORE;
            entry.uiNextIfIndex = tunnel.GmplsBindIfIndex;
            ++entry.uiMsgCount;
            return Report(buffer, length);
        }
    }
    // Reaching the end of the walk makes this the final message. A progress still at FIRST means
    // that there was no earlier one, so it becomes ONLY; after MORE it becomes LAST.
    entry.ucProgress = entry.ucProgress == IFM_PROGRESS_FIRST ? IFM_PROGRESS_ONLY : IFM_PROGRESS_LAST;
    // The head was written before the walk could know that it would finish, so its progress has to
    // be replaced.
    IFM_BuildProgress(entry.ucProgress, buffer);
    return Report(buffer, length);
}

}  // namespace

// The channel's sequence is left unnamed because the answer is numbered by the request in
// entry.uiMsgSn. Both collect encoders share EncodeCollect, which tells them apart by
// entry.uiOper.
Result TNQ_IfmEncAddServiceMsg(uint32_t, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry,
                               TNQ_LOCAL_S& ctx) {
    return EncodeCollect(buffer, length, entry, ctx);
}

Result TNQ_IfmEncAddDataMsg(uint32_t, Buffer buffer, uint16_t& length, TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return EncodeCollect(buffer, length, entry, ctx);
}
