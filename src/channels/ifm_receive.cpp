// The messages of the interface manager: its registration and its acknowledgement of TNQ's, keepalives,
// its requests for TNQ's services and their data, the acknowledgements of what TNQ published, and the
// batch and real updates that carry interface information. One platform message holds one of them.
//
// A message that is shorter than its head, or than the length that it states, is refused whole: the
// echo of a real update copies the stated length, and every walk below trusts it. Inside a message a
// walk stops at the first element that would reach beyond its end; what came before stays applied.
#include "channels/ifm_codec.h"
#include "frame/jobs.h"
#include "frame/peers.h"
#include "tnq/log.h"
#include "zok/yax.h"

namespace {

constexpr uint32_t kNoIfIndex = TNQ_IFM_ALL_INTERFACES;
constexpr uint32_t kIfmMsgPriority = 6;
constexpr Result kNoMemoryForEcho = 4404;

struct IfmMessage {
    IFM_MSG_HEAD_S head;
    Bytes bytes;  // as long as the head says

    bool IsAnswer() const { return (head.flags & IFM_ANSWER_FLAG) != 0; }
    uint32_t TransNum() const { return head.transNum; }
};

// An element of a walk: a header of 16-bit type and length, and the value that follows.
struct Element {
    uint16_t type;
    Bytes value;
    size_t end;  // the offset just behind it
};

// The manager's element head is the common TLV head, so the one reader bounds it.
static_assert(sizeof(IFM_TLV_HEAD_S) == sizeof(TlvHeader));

std::optional<Element> ElementAt(Bytes bytes, size_t offset) {
    TlvReader reader(bytes, offset);
    const std::optional<Tlv> tlv = reader.Next();
    if (!tlv) return std::nullopt;
    return Element{tlv->type, tlv->value, reader.Offset()};
}

IfmInfo InfoOf(const Element& element) { return {element.type, element.value}; }

uint32_t IfIndexOf(Bytes keyValue) { return Load<be32>(keyValue); }

// Verifies the subscription or the withdrawal of an interface that a message is done with.
void FinishInterface(uint32_t ifIndex, uint32_t oper, TNQ_LOCAL_S& ctx) {
    if (ifIndex == kNoIfIndex) return;
    TNQ_IfmVerificationMsg(ifIndex, oper, ctx);
    if (TNQ_IfmGetIfCbByIfIndex(ifIndex, ctx)) TNQ_IfmCheckCfgUpdateFsmState(ifIndex, ctx);
}

// Follows the interfaces of a message, finishing each when the next begins.
class InterfaceRun {
public:
    InterfaceRun(uint32_t oper, TNQ_LOCAL_S& ctx) : oper_(oper), ctx_(ctx) {}

    void Reach(uint32_t ifIndex) {
        if (ifIndex != last_) FinishInterface(last_, oper_, ctx_);
        last_ = ifIndex;
    }
    uint32_t Last() const { return last_; }
    void Finish() { FinishInterface(std::exchange(last_, kNoIfIndex), oper_, ctx_); }

private:
    uint32_t last_ = kNoIfIndex;
    uint32_t oper_;
    TNQ_LOCAL_S& ctx_;
};

Result TNQ_ProcessIfmRegisterAck(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    IfmPeer& ifm = ctx.peers.ifm;
    if (!TNQ_IfmIsAvailable(ctx)) {
        TNQ_INFO(ctx, "IFM state is unavailable when recv register msg.");
        return TNQ_IFM_REFUSED;
    }
    if (!message.IsAnswer()) {
        TNQ_INFO(ctx, "Proc ifm register msg failed, because of no ack flag");
        return TNQ_IFM_REFUSED;
    }
    if (TNQ_IfmVerificationTransMsg(kNoIfIndex, TNQ_IFM_OPER_REGISTER, message.TransNum(), ctx) != QWIXT_OK) {
        return TNQ_IFM_REFUSED;
    }
    ifm.state |= IFM_STATE_REGISTERED;
    TNQ_IfmRunCallBackFun(kNoIfIndex, IfmNotice::Registered, ctx);
    TNQ_ProcIfJobStart(TNQ_OwnJobKey(TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO, ctx), ctx);
    TNQ_IfmSendSubscribeMsgByPhyType(TNQ_IFM_SUBSCRIBED_PHY_TYPE, ctx);
    TNQ_INFO(ctx, "Proc ifm register ack msg succ(status:0x%x).", ifm.state);
    return TNQ_OK;
}

Result TNQ_ProcessIfmRegisterMsg(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    if (message.IsAnswer()) {
        TNQ_INFO(ctx, "Receive IFM register message, Abit = 1.");
        return TNQ_ProcessIfmRegisterAck(message, ctx);
    }
    TNQ_INFO(ctx, "Receive IFM register message, Abit = 0.");
    const Result result = TNQ_IfmSendRegisterMsg(message.TransNum(), true, ctx);
    if (result == TNQ_OK) ctx.peers.ifm.state |= IFM_STATE_REGISTER_ANSWERED;
    return result;
}

Result TNQ_ProcIfmKeepAliveMsg(const IfmMessage&, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IfmIsRegistered(ctx)) {
        TNQ_INFO(ctx, "IFM state is unavailable when recv keepalive msg.");
        return TNQ_IFM_REFUSED;
    }
    QWIXT_RefreshOneResendTimer(ctx.peers.ifm.channel);
    return TNQ_OK;
}

Result TNQ_ProcessIfmCollectService(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_SendIfmiAddService(message.TransNum(), ctx);
    if (result != TNQ_OK) TNQ_INFO(ctx, "INFO: Process ifm collect service fail.\n");
    return result;
}

Result TNQ_ProcessIfmCollectData(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    return TNQ_SendIfmiAddData(message.TransNum(), ctx);
}

// The walks over the lists of an unsubscribe acknowledgement or a query.
template <class Visit>
void WalkElements(Bytes bytes, uint32_t count, Visit visit) {
    size_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const auto element = ElementAt(bytes, offset);
        if (!element) return;
        visit(*element);
        offset = element->end;
    }
}

Result TNQ_ProcessIfmQuery(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    const auto parsed = IFM_ParseQueryMsg(message.bytes);
    if (!parsed) {
        TNQ_INFO(ctx, "Parse IFM query msg fail, Ret:0x%x", IFM_BAD);
        return IFM_BAD;
    }
    const auto first = ElementAt(parsed->tlvs, 0);
    const uint16_t infoType = parsed->tlvCount != 0 && first ? first->type : 0;
    Result result = TNQ_OK;
    size_t offset = 0;
    for (uint32_t i = 0; i < parsed->keyCount && result == TNQ_OK; ++i) {
        const auto key = ElementAt(parsed->keys, offset);
        if (!key) break;
        offset = key->end;
        result = TNQ_SendIfmiQueryRspMsg(message.TransNum(), IfIndexOf(key->value), infoType, ctx);
        if (result != TNQ_OK) TNQ_INFO(ctx, "Proc IFM query msg fail, Ret:0x%x", result);
    }
    return result;
}

Result VerifyOneAnswer(uint32_t oper, uint32_t transNum, uint32_t ifIndex, uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    const bool isChange = oper == TNQ_IFM_OPER_CHANGE_SERVICE;
    auto* probe = TNQ_AllocSendEntry<TNQ_IFM_USER_DATA_S>(ctx.peers.ifm.channel, ctx);
    if (!probe) {
        TNQ_INFO(ctx, isChange ? "alloc send entry for ifmi change ack msg fail"
                               : "alloc send entry for ifmi real update ack msg fail");
        return TNQ_ERR_FAILED;
    }
    const auto updateType = [&]() -> uint8_t {
        switch (tlvType) {
            case TLV_IFM_IFSTATE: return TNQ_IFM_UPDATE_IFSTATE;
            case TLV_IFM_PHY_STATE: return TNQ_IFM_UPDATE_PHY_STATE;
            case TLV_IFM_SRLG: return TNQ_IFM_UPDATE_SRLG;
            case TLV_IFM_PHY_IF: return TNQ_IFM_UPDATE_PHY_IF;
            case TLV_IFM_BANDWIDTH: return TNQ_IFM_UPDATE_BANDWIDTH;
            default: return TNQ_IFM_UPDATE_NONE;
        }
    }();
    *probe = {.uiOper = oper, .uiIfIndex = ifIndex, .ucUpdateType = updateType, .uiQuerySn = transNum};
    if (QWIXT_VerifyTransMsg(ctx.peers.ifm.channel, oper, transNum, probe) == QWIXT_OK) {
        if (isChange) TNQ_INFO(ctx, "Verify change if index succeed!, IfIndex = %d.", ifIndex);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "Verify change if index failed!, IfIndex = %d. uiTransNum = %d.", ifIndex, transNum);
    return TNQ_ERR_FAILED;
}

Result TNQ_VerifyIfmOneChangeAck(uint32_t transNum, uint32_t ifIndex, uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    return VerifyOneAnswer(TNQ_IFM_OPER_CHANGE_SERVICE, transNum, ifIndex, tlvType, ctx);
}

Result TNQ_VerifyIfmOneRealUpdateAck(uint32_t transNum, uint32_t ifIndex, uint16_t tlvType, TNQ_LOCAL_S& ctx) {
    return VerifyOneAnswer(TNQ_IFM_OPER_REAL_UPDATE, transNum, ifIndex, tlvType, ctx);
}

Result TNQ_ProcessIfmChangeServiceAck(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    constexpr size_t kRecordsAt = 24;
    const Bytes bytes = message.bytes;
    const uint8_t perRecord = Load<uint8_t>(bytes, 22);
    const uint8_t action = Load<uint8_t>(bytes, 23);
    uint32_t previous = 0;
    for (size_t offset = kRecordsAt; bytes.size() > 28 && Holds<be32>(bytes, offset);) {
        const uint32_t ifIndex = Load<be32>(bytes, offset);
        offset += sizeof(be32);
        bool whole = true;
        for (uint8_t i = 0; i < perRecord; ++i) {
            const auto tlv = ElementAt(bytes, offset);
            if (!tlv) {
                whole = false;
                break;
            }
            if (i == 0 && ifIndex != previous) {
                TNQ_VerifyIfmOneChangeAck(message.TransNum(), ifIndex, tlv->type, ctx);
            }
            offset = tlv->end;
        }
        if (!whole) break;
        if (perRecord != 0) previous = ifIndex;
    }
    TNQ_INFO(ctx, "TNQ_ProcessIfmChangeServiceAck ucAction[%u]\n", action);
    return TNQ_OK;
}

// One entry of a real update: a key element, an ifindex and one information TLV.
struct RealUpdateEntry {
    Element key;
    uint32_t ifIndex;
    Element tlv;
};

template <class Visit>
void WalkRealUpdate(Bytes bytes, Visit visit) {
    for (size_t offset = IFM_HEAD_LENGTH; offset < bytes.size();) {
        const auto key = ElementAt(bytes, offset);
        if (!key || !Holds<be32>(bytes, key->end)) return;
        const auto tlv = ElementAt(bytes, key->end + sizeof(be32));
        if (!tlv) return;
        visit(RealUpdateEntry{*key, Load<be32>(bytes, key->end), *tlv});
        offset = tlv->end;
    }
}

Result TNQ_ProcessIfmRealUpdateAck(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    uint32_t previous = 0;
    WalkRealUpdate(message.bytes, [&](const RealUpdateEntry& entry) {
        if (entry.ifIndex == previous) return;
        previous = entry.ifIndex;
        TNQ_VerifyIfmOneRealUpdateAck(message.TransNum(), entry.ifIndex, entry.tlv.type, ctx);
    });
    return TNQ_OK;
}

Result TNQ_ReplyAckMsgToIfm(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    const YaxMessage echo = ZOK_MsgAlloc_F(message.bytes.size());
    if (!echo) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Fails to allocate memory for ifm ack message!!");
        return kNoMemoryForEcho;
    }
    TlvWriter(echo.Data()).AddBytes(message.bytes);
    Store(echo.Data(), IFM_FLAGS_OFFSET, uint8_t(message.head.flags | IFM_ANSWER_FLAG));
    const ZOK_RESULT sent =
        ZOK_SEND_MSG(ctx.peers.ifm.pid, kIfmMsgPriority, Raw(Interface::Ifm), echo, message.bytes.size());
    if (sent != ZOK_OK) {
        TNQ_INFO(ctx, "Fails to send ifm ack message ErrCode:0x%x", sent);
        return sent;
    }
    return TNQ_OK;
}

Result TNQ_ProcIfmRealUpdate(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc IFM realupdate msg begin.");
    if (!TNQ_IfmIsRegistered(ctx)) {
        TNQ_INFO(ctx, "IFM state is unavailable when recv real update msg.");
        return TNQ_IFM_REFUSED;
    }
    TNQ_ReplyAckMsgToIfm(message, ctx);
    Result result = TNQ_OK;
    InterfaceRun run(TNQ_IFM_OPER_SUBSCRIBE, ctx);
    WalkRealUpdate(message.bytes, [&](const RealUpdateEntry& entry) {
        switch (entry.key.type) {
            case TLV_IFM_KEY_IFINDEX:
                result |= TNQ_DecIfmSubMsgUpdateIfCb(entry.ifIndex, InfoOf(entry.tlv), ctx);
                run.Reach(entry.ifIndex);
                return;
            case TLV_IFM_KEY_PHYTYPE:
                TNQ_ProcIfmSubscribeMsgByPhyType(entry.ifIndex, entry.key.type, InfoOf(entry.tlv), ctx);
                TNQ_IfmVerificationMsgByPhyType(TNQ_IFM_SUBSCRIBED_PHY_TYPE, TNQ_IFM_OPER_SUBSCRIBE, ctx);
                return;
            default:
                TNQ_INFO(ctx,
                         "Proc ifm real update msg failed(IfIndex:0x%x, KeyType:0x%x, IfInfoType:0x%x, "
                         "IfInfoLen:0x%x).",
                         entry.ifIndex, entry.key.type, entry.tlv.type, static_cast<uint32_t>(entry.tlv.value.size()));
                result = TNQ_IFM_REFUSED;
        }
    });
    run.Finish();
    TNQ_INFO(ctx, "Proc IFM realupdate msg end.");
    return result;
}

Result TNQ_ProcIfmRealUpdateMsg(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    if (message.IsAnswer()) {
        TNQ_INFO(ctx, "INFO: Receive IFM ack message.\n");
        TNQ_ProcessIfmRealUpdateAck(message, ctx);
    } else {
        TNQ_ProcIfmRealUpdate(message, ctx);
    }
    return TNQ_OK;
}

void TNQ_ProcIfmBatchUpdateRet(uint32_t lastIfIndex, uint8_t progress, bool byPhyType, TNQ_LOCAL_S& ctx) {
    FinishInterface(lastIfIndex, TNQ_IFM_OPER_SUBSCRIBE, ctx);
    if ((progress == IFM_PROGRESS_LAST || progress == IFM_PROGRESS_ONLY) && byPhyType) TNQ_ProcIfmBatchUpdateAge(ctx);
}

Result TNQ_ProcIfmBatchUpdateMsg(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc IFM batchupdate msg begin.");
    if (!TNQ_IfmIsRegistered(ctx)) {
        TNQ_INFO(ctx, "IFM state is unavailable when recv batch update msg.");
        return TNQ_IFM_REFUSED;
    }
    const Bytes bytes = message.bytes;
    const uint16_t records = Load<be16>(bytes, 20);
    const uint8_t perRecord = Load<uint8_t>(bytes, 22);
    const uint8_t progress = Load<uint8_t>(bytes, 23);
    const auto key = ElementAt(bytes, 24);
    if (!key || records == 0) {
        TNQ_ProcIfmBatchUpdateRet(kNoIfIndex, progress, false, ctx);
        TNQ_INFO(ctx, "Proc IFM batchupdate msg succ.");
        return TNQ_OK;
    }

    Result result = TNQ_OK;
    bool byPhyType = false;
    if (key->type == TLV_IFM_KEY_PHYTYPE && (progress == IFM_PROGRESS_FIRST || progress == IFM_PROGRESS_ONLY)) {
        TNQ_IfmMarkTeLinksUnnamed(ctx);
    }
    InterfaceRun run(TNQ_IFM_OPER_SUBSCRIBE, ctx);
    // The end finishes the interface of the last record read, keyed by physical type or carrying no
    // information too; the interfaces before it are finished as the walk leaves them.
    uint32_t lastSeen = kNoIfIndex;
    size_t offset = key->end;
    for (uint16_t record = 0; record < records && Holds<be32>(bytes, offset); ++record) {
        const uint32_t ifIndex = Load<be32>(bytes, offset);
        lastSeen = ifIndex;
        offset += sizeof(be32);
        for (uint8_t i = 0; i < perRecord; ++i) {
            const auto tlv = ElementAt(bytes, offset);
            if (!tlv) {
                record = records;
                break;
            }
            offset = tlv->end;
            switch (key->type) {
                case TLV_IFM_KEY_IFINDEX:
                    run.Reach(ifIndex);
                    result |= TNQ_DecIfmSubMsgUpdateIfCb(ifIndex, InfoOf(*tlv), ctx);
                    break;
                case TLV_IFM_KEY_PHYTYPE:
                    byPhyType = true;
                    TNQ_ProcIfmSubscribeMsgByPhyType(ifIndex, key->type, InfoOf(*tlv), ctx);
                    TNQ_IfmVerificationMsgByPhyType(TNQ_IFM_SUBSCRIBED_PHY_TYPE, TNQ_IFM_OPER_SUBSCRIBE, ctx);
                    break;
                default:
                    TNQ_INFO(ctx,
                             "Proc ifm batch update msg failed(IfIndex:0x%x, KeyType:0x%x, IfInfoType:0x%x, "
                             "IfInfoLen:0x%x).",
                             ifIndex, key->type, tlv->type, static_cast<uint32_t>(tlv->value.size()));
                    result = TNQ_IFM_REFUSED;
            }
        }
    }
    TNQ_ProcIfmBatchUpdateRet(lastSeen, progress, byPhyType, ctx);
    TNQ_INFO(ctx, "Proc IFM batchupdate msg succ.");
    return result;
}

Result TNQ_ProcIfmUnsubscribeAckMsg(const IfmMessage& message, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IfmIsRegistered(ctx)) {
        TNQ_INFO(ctx, "IFM state is unavailable when recv Unsubscribe msg.");
        return TNQ_IFM_REFUSED;
    }
    if (!message.IsAnswer()) {
        TNQ_INFO(ctx, "Receive Unsubscribe msg, can not proc.");
        return TNQ_IFM_REFUSED;
    }
    const auto parsed = IFM_ParseUnsubscribeMsg(message.bytes);
    if (!parsed) {
        TNQ_INFO(ctx, "IFM_ParseUnsubscribeMsg Failed! uiRet = 0x%x", IFM_BAD);
        return TNQ_IFM_REFUSED;
    }
    Result result = TNQ_OK;
    InterfaceRun run(TNQ_IFM_OPER_UNSUBSCRIBE, ctx);
    WalkElements(parsed->keys, parsed->keyCount, [&](const Element& key) {
        switch (key.type) {
            case TLV_IFM_KEY_IFINDEX: {
                const uint32_t ifIndex = IfIndexOf(key.value);
                run.Reach(ifIndex);
                WalkElements(parsed->tlvs, parsed->tlvCount, [&](const Element& tlv) {
                    result |= TNQ_DecIfmUnSubMsgUpdateIfCb(ifIndex, InfoOf(tlv), ctx);
                });
                return;
            }
            case TLV_IFM_KEY_PHYTYPE:
                result |= TNQ_ProcIfmUnSubscribeMsgByPhyType(run.Last(), key.value, ctx);
                TNQ_IfmVerificationMsgByPhyType(TNQ_IFM_SUBSCRIBED_PHY_TYPE, TNQ_IFM_OPER_UNSUBSCRIBE, ctx);
                return;
            default:
                TNQ_INFO(ctx, "Proc ifm Unsubscribe msg failed: IfIndex = 0x%x, KeyType = 0x%x", run.Last(), key.type);
                result = TNQ_IFM_REFUSED;
        }
    });
    run.Finish();
    return result;
}

using IfmHandler = Result(const IfmMessage& message, TNQ_LOCAL_S& ctx);

struct IfmDispatch {
    uint8_t msgType;
    IfmHandler* handler;
    const char* notice;  // logged before the handler runs
};

constexpr IfmDispatch kHandlers[] = {
    {IFM_MSG_APPLY_SERVICE, TNQ_ProcessIfmCollectService, "INFO: Receive IFM apply service message.\n"},
    {IFM_MSG_CHANGE_SERVICE, TNQ_ProcessIfmChangeServiceAck, "INFO: Receive IFM change service ack message.\n"},
    {IFM_MSG_APPLY_SMOOTH, TNQ_ProcessIfmCollectData, "INFO: Receive IFM apply smooth message.\n"},
    {IFM_MSG_UNSUBSCRIBE, TNQ_ProcIfmUnsubscribeAckMsg, nullptr},
    {IFM_MSG_BATCH_UPDATE, TNQ_ProcIfmBatchUpdateMsg, nullptr},
    {IFM_MSG_KEEPALIVE, TNQ_ProcIfmKeepAliveMsg, nullptr},
    {IFM_MSG_REAL_UPDATE, TNQ_ProcIfmRealUpdateMsg, nullptr},
    {IFM_MSG_QUERY, TNQ_ProcessIfmQuery, "INFO: Receive IFM query message.\n"},
    {IFM_MSG_REGISTER, TNQ_ProcessIfmRegisterMsg, nullptr},
};

}  // namespace

Result TNQ_ProcIfmMsg(const YAX_MSG_S& received, TNQ_LOCAL_S& ctx) {
    IfmPeer& ifm = ctx.peers.ifm;
    const Bytes data = received.data;
    const auto head = Load<IFM_MSG_HEAD_S>(data);
    TNQ_INFO(ctx, "TNQ_IFM_MSG_CHECK_BYTEORDER_EQUAL_NET is %u.", 1u);
    TNQ_INFO(ctx, "Processing IFM Msg, MsgType is %d.", head.type);
    ++ifm.receivedMsgs;

    if (data.size() < IFM_HEAD_LENGTH || head.length < IFM_HEAD_LENGTH || head.length > data.size()) {
        TNQ_INFO(ctx, "Recv ifm msg of bad length(received:%zu, stated:%u).", data.size(), Raw(head.length));
        ++ifm.counters.decodeErrors;
        return TNQ_IFM_REFUSED;
    }
    if (!TNQ_IfmIsAvailable(ctx)) {
        TNQ_INFO(ctx, "IFM state is unavailable when recv ifm msg.");
        ++ifm.counters.decodeErrors;
        return TNQ_IFM_REFUSED;
    }
    const IfmMessage message{head, data.first(head.length)};
    for (const IfmDispatch& entry : kHandlers) {
        if (entry.msgType != head.type) continue;
        if (entry.notice) TNQ_INFO(ctx, "%s", entry.notice);
        const Result result = entry.handler(message, ctx);
        if (result != TNQ_OK) ++ifm.counters.decodeErrors;
        return result;
    }
    TNQ_INFO(ctx, "Recv unknown ifm msg, msgtype:0x%x", head.type);
    ++ifm.counters.decodeErrors;
    return TNQ_IFM_REFUSED;
}
