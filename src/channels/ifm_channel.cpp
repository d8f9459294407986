// The reliable channel to the interface manager. Its entries are queued under bare operation numbers,
// and one entry layout serves them all. The manager answers a subscribe with data rather than with an
// acknowledgement, so the data verifies it; a register, the answers to the manager's requests and the
// query responses are numbered with the manager's own transaction number.
#include "channels/ifm_codec.h"
#include "config/msg_names.h"
#include "store/interface.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "zok/dru.h"

namespace {

constexpr QWIXT_TIMER_PARA_S kResend{.type = 12, .ms = 5'000};
constexpr QWIXT_TIMER_PARA_S kKeepalive{.type = 10, .ms = 30'000};
constexpr QWIXT_TIMER_PARA_S kPeerSilence{.type = 11, .ms = 120'000};
constexpr uint32_t kTestInfoEvent = 0x0906002E;
constexpr uint16_t kAnyMsgType = 0xFFFF;

// The manager's flag 1 asks for the message to go ahead of the data that waits.
QWIXT_URGENCY_E Urgency(bool urgent) { return urgent ? QWIXT_URGENT : QWIXT_NORMAL; }

void ReportNoEntry(const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_ERROR(ctx, "%s", text);
    TNQ_LAST_ERROR(ctx, ErrorType::AllocEntry, "<INTF:%u, MSG:%s>%s", Raw(Interface::Ifm),
                   TNQ_OrgMsgTypeToRecord(Interface::Ifm, kAnyMsgType), text);
}

TNQ_IFM_USER_DATA_S* NewEntry(const char* failure, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<TNQ_IFM_USER_DATA_S>(ctx.peers.ifm.channel, ctx);
    if (!entry) ReportNoEntry(failure, ctx);
    return entry;
}

// ---- Callbacks ----

int TNQ_IfmMsgCompreProc(const TNQ_IFM_USER_DATA_S& a, const TNQ_IFM_USER_DATA_S& b) {
    if (a.uiOper != b.uiOper) return CompareValues(a.uiOper, b.uiOper);
    switch (a.uiOper) {
        case TNQ_IFM_OPER_REGISTER: return CompareValues(a.uiRspFlag, b.uiRspFlag);
        case TNQ_IFM_OPER_SUBSCRIBE:
        case TNQ_IFM_OPER_UNSUBSCRIBE:
            if (a.uiKeyType != b.uiKeyType) return CompareValues(a.uiKeyType, b.uiKeyType);
            if (a.uiKeyType == TLV_IFM_KEY_IFINDEX) return CompareValues(a.uiIfIndex, b.uiIfIndex);
            if (a.uiKeyType == TLV_IFM_KEY_PHYTYPE) return CompareValues(a.uiPhyType, b.uiPhyType);
            return 0;
        case TNQ_IFM_OPER_ADD_DATA:
        case TNQ_IFM_OPER_CHANGE_SERVICE:
        case TNQ_IFM_OPER_REAL_UPDATE:
        case TNQ_IFM_OPER_QUERY_RSP: return CompareInOrder(a.ucUpdateType, b.ucUpdateType, a.uiIfIndex, b.uiIfIndex);
        default: return 0;
    }
}

Merge TNQ_IfmMsgMergeProc(uint32_t, TNQ_IFM_USER_DATA_S&, uint32_t, TNQ_IFM_USER_DATA_S&, TNQ_LOCAL_S&) {
    return Merge::KeepNewer;
}

// The answers: add service, add data and the query response always, a register when it answers.
bool IsAnswer(uint32_t oper, const TNQ_IFM_USER_DATA_S& entry) {
    switch (oper) {
        case TNQ_IFM_OPER_ADD_SERVICE:
        case TNQ_IFM_OPER_ADD_DATA:
        case TNQ_IFM_OPER_QUERY_RSP: return true;
        case TNQ_IFM_OPER_REGISTER:
        case TNQ_IFM_OPER_REAL_UPDATE: return entry.uiRspFlag == 1;
        default: return false;
    }
}

std::optional<uint32_t> TNQ_IfmMsgGetSnProc(uint32_t oper, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    switch (oper) {
        case TNQ_IFM_OPER_ADD_SERVICE:
        case TNQ_IFM_OPER_ADD_DATA: return entry.uiMsgSn;
        case TNQ_IFM_OPER_QUERY_RSP: return entry.uiQuerySn;
        case TNQ_IFM_OPER_REGISTER: return entry.uiRspFlag == 1 ? entry.uiMsgSn : 0;
        default: TNQ_INFO(ctx, "Is not rsp msg for msgtype %u", oper); return std::nullopt;
    }
}

Verdict TNQ_IfmMsgIsRspMsgProc(uint32_t oper, const TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const bool isAnswer = IsAnswer(oper, entry);
    if (!isAnswer && oper != TNQ_IFM_OPER_REGISTER && oper != TNQ_IFM_OPER_REAL_UPDATE) {
        TNQ_INFO(ctx, "Is not rsp msg for msgtype %u", oper);
    }
    return YesIf(isAnswer);
}

Resend TNQ_IfmMsgIsNeedResendProc(Channel, uint32_t oper, TNQ_IFM_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    switch (oper) {
        case TNQ_IFM_OPER_REGISTER: return entry.uiRspFlag == 1 ? Resend::Never : Resend::UntilAnswered;
        case TNQ_IFM_OPER_SUBSCRIBE: return Resend::UntilSubscribed;
        case TNQ_IFM_OPER_ADD_SERVICE:
        case TNQ_IFM_OPER_ADD_DATA:
            if (entry.ucProgress == IFM_PROGRESS_FIRST || entry.ucProgress == IFM_PROGRESS_MORE) {
                TNQ_INFO(ctx, "No delete send entry msg: %u.", oper);
                return Resend::PackAgain;
            }
            return Resend::Never;
        case TNQ_IFM_OPER_QUERY_RSP: return Resend::Never;
        default: TNQ_INFO(ctx, "sequence number type msg %u.", oper); return Resend::UntilAnswered;
    }
}

std::optional<uint16_t> TNQ_IfmMsgGetSeqTypeProc(uint32_t, const TNQ_IFM_USER_DATA_S*, TNQ_LOCAL_S&) {
    return TNQ_IFM_SEQ_SPACE;
}

void TNQ_IfmMsgSendKeepaliveProc(Channel, uint16_t, TNQ_LOCAL_S&) {}
void TNQ_IfmMsgSendSnErrorProc(Channel, uint16_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_IfmMsgPrintUserDataInfoProc(uint32_t, const TNQ_IFM_USER_DATA_S&, TNQ_LOCAL_S&) {}
void TNQ_IfmMsgExceedResendCountProc(Channel, uint32_t, const TNQ_IFM_USER_DATA_S&, TNQ_LOCAL_S&) {}

void TNQ_MmgrIfmPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) {
    DRU_EventLog(ctx.self.TnqCid, kTestInfoEvent, "%s%s%x%s%x%s%u%s", "TNQ", "TNQ", 0, "IFM", value, "Mmgr Test info",
                 0, "NULL");
}

// The encoders write into the whole room; the writer then keeps what they reported.
Result Encode(IfmEncoder& encoder, uint32_t number, TNQ_IFM_USER_DATA_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const size_t room = out.Room();
    out.AddZeros(room);
    const Buffer buffer = out.Written();
    uint16_t length = 0;
    const Result result = encoder(number, buffer, length, entry, ctx);
    if (result == TNQ_OK && length > room) {
        TNQ_REPORT_FAULT("oper = %u, bufLen = %zu, encBufLen = %u.", entry.uiOper, room, length);
        out.Rewind(0);
        return TNQ_ERR_CANNOT_PACK;
    }
    out.Rewind(result == TNQ_OK ? length : 0);
    return result;
}

IfmEncoder* EncoderOf(uint32_t oper) {
    switch (oper) {
        case TNQ_IFM_OPER_REGISTER: return TNQ_IfmEncRegisterMsg;
        case TNQ_IFM_OPER_SUBSCRIBE: return TNQ_IfmEncSubscribeMsg;
        case TNQ_IFM_OPER_UNSUBSCRIBE: return TNQ_IfmEncUnSubscribeMsg;
        case TNQ_IFM_OPER_ADD_SERVICE: return TNQ_IfmEncAddServiceMsg;
        case TNQ_IFM_OPER_ADD_DATA: return TNQ_IfmEncAddDataMsg;
        case TNQ_IFM_OPER_CHANGE_SERVICE: return TNQ_IfmEncChangeServiceMsg;
        case TNQ_IFM_OPER_REAL_UPDATE: return TNQ_IfmEncRealUpdateMsg;
        case TNQ_IFM_OPER_QUERY_RSP: return TNQ_IfmEncQueryRspMsg;
        default: return nullptr;
    }
}

Result TNQ_IfmMsgPackMsgProc(Channel, uint32_t oper, TNQ_IFM_USER_DATA_S& entry, uint32_t number, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    IfmEncoder* encoder = EncoderOf(oper);
    if (!encoder) {
        TNQ_ERROR(ctx, "TNQ ifm mmgr packet msg fail, oper type:0x%x!", oper);
        return TNQ_ERR_CANNOT_PACK;
    }
    return Encode(*encoder, number, entry, out, ctx);
}

Result TNQ_IfmMsgPackTlvProc(Channel, uint32_t oper, TNQ_IFM_USER_DATA_S& entry, Buffer messageSoFar, TlvWriter& out,
                             TNQ_LOCAL_S& ctx) {
    IfmTlvEncoder* encoder = oper == TNQ_IFM_OPER_SUBSCRIBE     ? TNQ_IfmEncSubscribeMsgTlv
                             : oper == TNQ_IFM_OPER_UNSUBSCRIBE ? TNQ_IfmEncUnSubscribeMsgTlv
                                                                : nullptr;
    if (!encoder) {
        TNQ_ERROR(ctx, "TNQ ifm mmgr packet tlv fail, oper type:0x%x!", oper);
        return TNQ_ERR_CANNOT_PACK;
    }
    // The library appends to the message itself, which the writer's room follows.
    const size_t room = out.Room();
    out.AddZeros(room);
    const Buffer after = out.Written();
    const Buffer message{messageSoFar.data(), messageSoFar.size() + after.size()};
    uint16_t added = 0;
    const Result result = encoder(message, room, added, entry, ctx);
    out.Rewind(result == TNQ_OK ? added : 0);
    return result;
}

Verdict TNQ_IfmMsgIsNeedPackTlvProc(uint32_t, const TNQ_IFM_USER_DATA_S&, uint32_t, const TNQ_IFM_USER_DATA_S&,
                                    TNQ_LOCAL_S&) {
    return Verdict::No;
}

constexpr ChannelCallbacks<TNQ_IFM_USER_DATA_S> kCallbacks{
    .compare = TNQ_IfmMsgCompreProc,
    .merge = TNQ_IfmMsgMergeProc,
    .getSn = TNQ_IfmMsgGetSnProc,
    .packMsg = TNQ_IfmMsgPackMsgProc,
    .packTlv = TNQ_IfmMsgPackTlvProc,
    .needPackTlv = TNQ_IfmMsgIsNeedPackTlvProc,
    .needResend = TNQ_IfmMsgIsNeedResendProc,
    .seqType = TNQ_IfmMsgGetSeqTypeProc,
    .keepalive = TNQ_IfmMsgSendKeepaliveProc,
    .snError = TNQ_IfmMsgSendSnErrorProc,
    .isResponse = TNQ_IfmMsgIsRspMsgProc,
    .printEntry = TNQ_IfmMsgPrintUserDataInfoProc,
    .exceedResend = TNQ_IfmMsgExceedResendCountProc,
    .printTestInfo = TNQ_MmgrIfmPrintTestInfo,
};

ChannelSettings TNQ_SetIfmInstMsgParam(const IfmPeer& ifm) {
    return {
        .peerId = ifm.pid,
        .interface = Interface::Ifm,
        .resend = kResend,
        .keepalive = kKeepalive,
        .peerSilence = kPeerSilence,
        .spaces = {{{TNQ_IFM_SEQ_SPACE, QWIXT_SPACE_NO_KEEPALIVE}}},
    };
}

// ---- Senders ----

Result Queue(TNQ_IFM_USER_DATA_S& entry, bool urgent, TNQ_LOCAL_S& ctx) {
    return QWIXT_Send(ctx.peers.ifm.channel, entry.uiOper, &entry, Urgency(urgent));
}

#define TNQ_IFM_MAY_SEND(needsRegistration, ctx, refusal)                      \
    ((needsRegistration) ? TNQ_IfmIsRegistered(ctx) : TNQ_IfmIsAvailable(ctx)) \
        ? true                                                                 \
        : (TNQ_INFO(ctx, refusal, (ctx).peers.ifm.state), false)

Result SendSubscription(uint32_t oper, uint32_t ifIndex, uint32_t phyType, TNQ_LOCAL_S& ctx) {
    const bool subscribes = oper == TNQ_IFM_OPER_SUBSCRIBE;
    if (subscribes ? !(TNQ_IFM_MAY_SEND(true, ctx, "Can not send sub msg, IFM state is unavailable(0x%x)."))
                   : !(TNQ_IFM_MAY_SEND(true, ctx, "Can not send unsub msg, IFM state is unavailable(0x%x)."))) {
        return TNQ_IFM_REFUSED;
    }
    auto* entry = NewEntry("Alloc send entry fail for ifm msg.", ctx);
    if (!entry) return TNQ_IFM_REFUSED;
    const bool byPhyType = ifIndex == TNQ_IFM_ALL_INTERFACES;
    entry->uiOper = oper;
    entry->uiIfIndex = ifIndex;
    entry->uiPhyType = phyType;
    entry->uiKeyType = byPhyType ? TLV_IFM_KEY_PHYTYPE : TLV_IFM_KEY_IFINDEX;
    const Result sent = Queue(*entry, !byPhyType, ctx);
    if (byPhyType && subscribes && sent != QWIXT_OK) {
        TNQ_ERROR(ctx, "app mmgr send sub gmpls telink msg fail,[uiRet = 0x%x]", sent);
    }
    if (byPhyType) {
        TNQ_INFO(ctx,
                 subscribes ? "IFM send sub gmpls telink msg to MMGR." : "IFM send unsub gmpls telink msg to MMGR.");
    } else {
        TNQ_INFO(ctx,
                 subscribes ? "IFM send sub msg to MMGR(IfIndex:0x%x)." : "IFM send unsub msg to MMGR(IfIndex:0x%x).",
                 ifIndex);
    }
    return TNQ_OK;
}

Result SendCollectAnswer(uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const bool isService = oper == TNQ_IFM_OPER_ADD_SERVICE;
    if (isService ? !(TNQ_IFM_MAY_SEND(false, ctx, "Can not send add service msg, IFM state is unavailable(0x%x)."))
                  : !(TNQ_IFM_MAY_SEND(false, ctx, "Can not send add data msg, IFM state is unavailable(0x%x)."))) {
        return TNQ_IFM_REFUSED;
    }
    auto* entry = NewEntry(
        isService ? "alloc send entry for ifmi add service msg fail" : "Alloc send entry fail for ifm msg.", ctx);
    if (!entry) return TNQ_ERR_FAILED;
    *entry = {
        .uiOper = oper, .uiMsgSn = transNum, .uiNextIfIndex = 0, .uiMsgCount = 1, .ucProgress = IFM_PROGRESS_FIRST};
    if (const Result sent = Queue(*entry, true, ctx); sent != QWIXT_OK) {
        TNQ_ERROR(ctx,
                  isService ? "app mmgr send ifm add service msg fail,[uiRet = 0x%x]"
                            : "app mmgr send ifm add data msg fail,[uiRet = 0x%x]",
                  sent);
    }
    return TNQ_OK;
}

void CopyLspKey(const TNQ_LSP_KEY_S* lspKey, TNQ_IFM_USER_DATA_S& entry) {
    if (lspKey) entry.stLspKey = *lspKey;
}

}  // namespace

Result TNQ_CreateIfmMmgrInst(TNQ_LOCAL_S& ctx) {
    IfmPeer& ifm = ctx.peers.ifm;
    if (!ctx.peers.mmgrLib) {
        TNQ_LAST_ERROR(ctx, ErrorType::NoChannel, "TNQ mmgrlib unavailable!");
        return TNQ_IFM_REFUSED;
    }
    if (ifm.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::NoChannel, "TNQ repeat create mmgr instance!");
        return TNQ_OK;
    }
    ifm.channel = TNQ_CreateChannel<kCallbacks>(TNQ_SetIfmInstMsgParam(ifm), ctx);
    if (!ifm.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::NoChannel, "TNQ create mmgr instance for ifm fail!");
        return TNQ_IFM_REFUSED;
    }
    QWIXT_SetPeerStatus(ifm.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}

Result TNQ_IfmSendRegisterMsg(uint32_t sequenceNumber, bool isAnswer, TNQ_LOCAL_S& ctx) {
    if (!(TNQ_IFM_MAY_SEND(false, ctx, "Can not send register msg, IFM state is unavailable(0x%x)."))) {
        return TNQ_IFM_REFUSED;
    }
    auto* entry = NewEntry("Alloc send entry fail for ifm msg.", ctx);
    if (!entry) return TNQ_IFM_REFUSED;
    *entry = {.uiOper = TNQ_IFM_OPER_REGISTER, .uiMsgSn = sequenceNumber, .uiRspFlag = isAnswer ? 1u : 0u};
    Queue(*entry, true, ctx);
    TNQ_INFO(ctx, "IFM send register msg to MMGR.");
    return TNQ_OK;
}

Result TNQ_IfmSendSubscribeMsg(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    return SendSubscription(TNQ_IFM_OPER_SUBSCRIBE, ifIndex, 0, ctx);
}

Result TNQ_IfmSendUnSubscribeMsg(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    return SendSubscription(TNQ_IFM_OPER_UNSUBSCRIBE, ifIndex, 0, ctx);
}

Result TNQ_IfmSendSubscribeMsgByPhyType(uint32_t physicalType, TNQ_LOCAL_S& ctx) {
    return SendSubscription(TNQ_IFM_OPER_SUBSCRIBE, TNQ_IFM_ALL_INTERFACES, physicalType, ctx);
}

Result TNQ_IfmSendUnSubscribeMsgByPhyType(uint32_t physicalType, TNQ_LOCAL_S& ctx) {
    return SendSubscription(TNQ_IFM_OPER_UNSUBSCRIBE, TNQ_IFM_ALL_INTERFACES, physicalType, ctx);
}

Result TNQ_SendIfmiAddService(uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return SendCollectAnswer(TNQ_IFM_OPER_ADD_SERVICE, transNum, ctx);
}

Result TNQ_SendIfmiAddData(uint32_t transNum, TNQ_LOCAL_S& ctx) {
    return SendCollectAnswer(TNQ_IFM_OPER_ADD_DATA, transNum, ctx);
}

Result TNQ_IfmSendChangeServiceMsg(uint32_t ifIndex, uint32_t phyType, uint8_t action, uint8_t updateType,
                                   uint32_t stId, const TNQ_LSP_KEY_S* lspKey, TNQ_LOCAL_S& ctx) {
    if (!(TNQ_IFM_MAY_SEND(false, ctx, "Can not send change service msg, IFM state is unavailable(0x%x)."))) {
        return TNQ_IFM_REFUSED;
    }
    auto* entry = NewEntry("Alloc send entry fail for ifm msg.", ctx);
    if (!entry) return TNQ_IFM_REFUSED;
    *entry = {.uiOper = TNQ_IFM_OPER_CHANGE_SERVICE,
              .uiIfIndex = ifIndex,
              .uiPhyType = phyType,
              .uiKeyType = TLV_IFM_KEY_IFINDEX,
              .ucActionType = action,
              .ucUpdateType = updateType,
              .uiGmplsStId = stId};
    CopyLspKey(lspKey, *entry);
    Queue(*entry, true, ctx);
    TNQ_INFO(ctx,
             "IFM send change service msg to MMGR. ifindex: 0x%x, phytype: %u, actiontype: %u, ucUpdateType "
             "%u,gmplsstid: 0x%x.",
             ifIndex, phyType, action, updateType, stId);
    return TNQ_OK;
}

Result TNQ_IfmSendRealUpdateMsg(uint32_t ifIndex, uint32_t phyType, uint8_t updateType, uint32_t stId,
                                const TNQ_LSP_KEY_S* lspKey, TNQ_LOCAL_S& ctx) {
    if (!(TNQ_IFM_MAY_SEND(false, ctx, "Can not send real update msg, IFM state is unavailable(0x%x)."))) {
        return TNQ_IFM_REFUSED;
    }
    auto* entry = NewEntry("Alloc send entry fail for ifm msg.", ctx);
    if (!entry) return TNQ_IFM_REFUSED;
    *entry = {.uiOper = TNQ_IFM_OPER_REAL_UPDATE,
              .uiIfIndex = ifIndex,
              .uiPhyType = phyType,
              .uiKeyType = TLV_IFM_KEY_IFINDEX,
              .ucUpdateType = updateType,
              .uiGmplsStId = stId};
    CopyLspKey(lspKey, *entry);
    Queue(*entry, true, ctx);
    TNQ_INFO(ctx, "IFM send real update msg to MMGR. ifindex: 0x%x, phytype: %u, updatetype: %u, gmplsstid: 0x%x.",
             ifIndex, phyType, updateType, stId);
    return TNQ_OK;
}

Result TNQ_SendIfmiQueryRspMsg(uint32_t transNum, uint32_t ifIndex, uint16_t infoType, TNQ_LOCAL_S& ctx) {
    if (infoType != TLV_IFM_SRLG && infoType != TLV_IFM_PHY_IF) {
        TNQ_ERROR(ctx, "TNQ recv wrong tlv %u", infoType);
        return TNQ_ERR_FAILED;
    }
    auto* entry = NewEntry("Alloc send entry fail for ifm msg.", ctx);
    if (!entry) return TNQ_ERR_FAILED;
    *entry = {.uiOper = TNQ_IFM_OPER_QUERY_RSP,
              .uiIfIndex = ifIndex,
              .uiKeyType = TLV_IFM_KEY_IFINDEX,
              .ucUpdateType = infoType == TLV_IFM_SRLG ? TNQ_IFM_UPDATE_SRLG : TNQ_IFM_UPDATE_PHY_IF,
              .uiQuerySn = transNum};
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByBindIf(ifIndex, ctx)) {
        entry->uiPhyType = tunnel->GmplsBindIfPhyType;
        entry->uiGmplsStId = tunnel->StId;
        if (const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel->WorkingLspXcIndex, ctx)) {
            entry->stLspKey = lsp->key;
        }
    } else {
        TNQ_ERROR(ctx, "app mmgr send ifm query rsp msg fail can not find tunnel,[uiRet = 0x%x]", TNQ_ERR_FAILED);
    }
    if (const Result sent = Queue(*entry, false, ctx); sent != QWIXT_OK) {
        TNQ_ERROR(ctx, "app mmgr send ifm query rsp msg fail,[uiRet = 0x%x]", sent);
    }
    return TNQ_OK;
}

// ---- Probes ----

namespace {

Result Verify(TNQ_IFM_USER_DATA_S probe, std::optional<uint32_t> transNum, const char* failure, TNQ_LOCAL_S& ctx) {
    auto* entry = NewEntry(failure, ctx);
    if (!entry) return TNQ_ERR_CANNOT_PACK;
    *entry = probe;
    Channel channel = ctx.peers.ifm.channel;
    return transNum ? QWIXT_VerifyTransMsg(channel, probe.uiOper, *transNum, entry)
                    : QWIXT_VerifyMsg(channel, probe.uiOper, entry);
}

}  // namespace

Result TNQ_IfmVerificationMsg(uint32_t ifIndex, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const Result result = Verify({.uiOper = oper, .uiIfIndex = ifIndex, .uiKeyType = TLV_IFM_KEY_IFINDEX}, std::nullopt,
                                 "Alloc Verification entry fail for ifm msg.", ctx);
    if (result == QWIXT_OK) {
        TNQ_INFO(ctx, "Verification ifm msg succ, Ifindex:0x%x, Oper:0x%x.", ifIndex, oper);
    } else {
        TNQ_INFO(ctx, "Verification ifm msg fail, Ifindex:0x%x, Oper:0x%x.", ifIndex, oper);
    }
    return result;
}

Result TNQ_IfmVerificationMsgByPhyType(uint32_t physicalType, uint32_t oper, TNQ_LOCAL_S& ctx) {
    const Result result = Verify({.uiOper = oper,
                                  .uiIfIndex = TNQ_IFM_ALL_INTERFACES,
                                  .uiPhyType = physicalType,
                                  .uiKeyType = TLV_IFM_KEY_PHYTYPE},
                                 std::nullopt, "Alloc Verification entry fail for ifm msg.", ctx);
    if (result == QWIXT_OK) {
        TNQ_INFO(ctx, "Verification ifm msg succ, uiPhyType:0x%x, Oper:0x%x.", physicalType, oper);
    } else {
        TNQ_INFO(ctx, "Verification ifm msg fail, uiPhyType:0x%x, Oper:0x%x.", physicalType, oper);
    }
    return result;
}

Result TNQ_IfmVerificationTransMsg(uint32_t ifIndex, uint32_t oper, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const Result result = Verify({.uiOper = oper, .uiIfIndex = ifIndex}, transNum,
                                 "Alloc verification trans entry fail for ifm msg.", ctx);
    if (result == QWIXT_OK) {
        TNQ_INFO(ctx, "Verification trans ifm msg succ, Ifindex:0x%x, Oper:0x%x.", ifIndex, oper);
    } else {
        TNQ_INFO(ctx, "Verification trans ifm msg fail, Ifindex:0x%x, Oper:0x%x.", ifIndex, oper);
    }
    return result;
}

void TNQ_IfmCancelSendMsg(uint32_t ifIndex, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = NewEntry("Alloc cancle entry fail for ifm msg.", ctx);
    if (!entry) return;
    *entry = {.uiOper = oper, .uiIfIndex = ifIndex, .uiKeyType = TLV_IFM_KEY_IFINDEX};
    QWIXT_CancelMsg(ctx.peers.ifm.channel, oper, entry);
    TNQ_INFO(ctx, "IFM cancle MMGR send msg(IfIndex:0x%x, Oper:0x%x).", ifIndex, oper);
}

bool TNQ_IfmHoldsSendMsg(uint32_t ifIndex, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = NewEntry("Alloc probe entry fail for ifm msg.", ctx);
    if (!entry) return false;
    *entry = {.uiOper = oper, .uiIfIndex = ifIndex, .uiKeyType = TLV_IFM_KEY_IFINDEX};
    return QWIXT_HoldsMsg(ctx.peers.ifm.channel, oper, entry) == QWIXT_OK;
}

TNQ_IF_CB_S* TNQ_IfmGetIfCbByIfIndex(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_IF_CB_S* ifCb = TNQ_GetIfCbByIfIndex(ifIndex, ctx);
    if (!ifCb) {
        TNQ_INFO(ctx, "IFM can not find ifcb by IfIndex:0x%x.", ifIndex);
        return nullptr;
    }
    if (ifCb->IsDeleting) {
        TNQ_INFO(ctx, "IFM find ifcb by IfIndex:0x%x, but in deleting.", ifIndex);
        return nullptr;
    }
    TNQ_INFO(ctx, "IFM find ifcb by IfIndex:0x%x.", ifIndex);
    return ifCb;
}
