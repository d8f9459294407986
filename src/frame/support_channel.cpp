// The channel to the platform's HA agent. It builds no messages of its own: its packer makes the HA
// framework's call, so that an answer or a subscription survives congestion and keeps its order.
#include "frame/support_channel.h"

#include "tnq/channel.h"

namespace {

enum class Business : uint32_t { Control = 1, Subscription = 2 };

struct TNQ_DRU_CTRL_DATA_S {
    Business uiBusinessType;
    uint32_t uiCompCid;
    uint32_t uiRetCode;
    uint32_t uiTargetId;
    uint32_t uiMsgSn;
};

constexpr uint32_t kLastMsgType = MSG_HA_MEMRELI_NOTIFY_STATUS;
constexpr uint16_t kSpace = 1;
constexpr uint32_t kNoId = 0xFFFFFFFF;
constexpr uint32_t kPriority = 16;
constexpr uint16_t kStatusKinds[] = {BEQ_STATUS_COMPONENT};

// Traces the operation word, and says whether it can be one of this channel's.
bool Trace(uint32_t oper, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Trace oper type: msg %u, the tlv type %u, the msg ack flag %u.", OperMsgType(oper),
             OperTlvType(oper), IsAnswerOper(oper) ? TNQ_DRU_ANSWER : TNQ_DRU_REQUEST);
    return TNQ_EXPECT(OperMsgType(oper) <= kLastMsgType);
}

int TNQ_DruCompareMsgCallBack(const TNQ_DRU_CTRL_DATA_S& a, const TNQ_DRU_CTRL_DATA_S& b) {
    if (int order = CompareValues(a.uiBusinessType, b.uiBusinessType)) return order;
    return a.uiBusinessType == Business::Subscription ? CompareValues(a.uiTargetId, b.uiTargetId) : 1;
}

Merge TNQ_DruProcMsgMergeCallBack(uint32_t newOper, TNQ_DRU_CTRL_DATA_S& newer, uint32_t oldOper, TNQ_DRU_CTRL_DATA_S&,
                                  TNQ_LOCAL_S& ctx) {
    if (!Trace(newOper, ctx) || !Trace(oldOper, ctx) || !TNQ_EXPECT(newer.uiBusinessType == Business::Subscription)) {
        return Merge::KeepBoth;
    }
    if (newOper == oldOper) {
        TNQ_INFO(ctx, "Dru msg merge for itself.");
        return Merge::KeepNewer;
    }
    if (OperMsgType(newOper) == MSG_HA_UNSUBSCRIBE && OperMsgType(oldOper) == MSG_HA_SUBSCRIBE) {
        TNQ_INFO(ctx, "Dru unsubscribe msg merge subscribe msg.");
        return Merge::KeepNewer;
    }
    return Merge::KeepBoth;
}

std::optional<uint32_t> TNQ_DruGetMsgSnCallBack(uint32_t oper, const TNQ_DRU_CTRL_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    return Trace(oper, ctx) ? std::optional(entry.uiMsgSn) : std::nullopt;
}

std::optional<uint16_t> TNQ_DruGetMsgSeqTypeCallBack(uint32_t oper, const TNQ_DRU_CTRL_DATA_S*, TNQ_LOCAL_S& ctx) {
    return Trace(oper, ctx) ? std::optional(kSpace) : std::nullopt;
}

Verdict TNQ_DruIsRspMsgCallBack(uint32_t oper, const TNQ_DRU_CTRL_DATA_S&, TNQ_LOCAL_S& ctx) {
    Trace(oper, ctx);
    switch (oper) {
        case MakeAnswerOper(MSG_HA_START_WORK):
        case MakeAnswerOper(MSG_HA_PROMPT_PRIMARY):
        case MakeAnswerOper(MSG_HA_STOP_PRIMARY):
        case MakeAnswerOper(MSG_HA_STOP_WORK): return Verdict::Yes;
        default: TNQ_INFO(ctx, "It is not dru rsp msg."); return Verdict::No;
    }
}

Resend TNQ_DruIsNeedResendCallBack(Channel, uint32_t oper, TNQ_DRU_CTRL_DATA_S&, TNQ_LOCAL_S& ctx) {
    Trace(oper, ctx);
    return Resend::Never;
}

ZOK_RESULT CallHaFramework(uint32_t msgType, const TNQ_DRU_CTRL_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    switch (msgType) {
        case MSG_HA_START_WORK: return BEQ_SendStartWorkRsp(entry.uiCompCid, entry.uiRetCode);
        case MSG_HA_PROMPT_PRIMARY: return BEQ_SendPromptPrimaryRsp(entry.uiCompCid, entry.uiRetCode);
        case MSG_HA_STOP_PRIMARY: return BEQ_SendStopPrimaryRsp(entry.uiCompCid, entry.uiRetCode);
        case MSG_HA_STOP_WORK: return BEQ_SendStopWorkRsp(entry.uiCompCid, entry.uiRetCode);
        case MSG_HA_BACKUP_READY: return BEQ_SendBackupReady(entry.uiCompCid, entry.uiRetCode);
        case MSG_HA_SUBSCRIBE: return BEQ_Subscribe(entry.uiCompCid, kStatusKinds, entry.uiTargetId);
        case MSG_HA_UNSUBSCRIBE: return BEQ_UnSubscribe(entry.uiCompCid, kStatusKinds, entry.uiTargetId);
        default: TNQ_ERROR(ctx, "Unkown DRU MSG! [%d]", msgType); return ZOK_OK;
    }
}

Result TNQ_DruPackMsgCallBack(Channel, uint32_t oper, TNQ_DRU_CTRL_DATA_S& entry, uint32_t, TlvWriter&,
                              TNQ_LOCAL_S& ctx) {
    if (!Trace(oper, ctx)) return TNQ_ERR_CANNOT_PACK;
    if (CallHaFramework(OperMsgType(oper), entry, ctx) != ZOK_OK) {
        TNQ_ERROR(ctx, "Send dru msg %u fail.", OperMsgType(oper));
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_INFO(ctx, "Send dru msg %u success.", OperMsgType(oper));
    return TNQ_OK;
}

void TNQ_DruPrintUserDataInfoCallBack(uint32_t, const TNQ_DRU_CTRL_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Trace msg user data(uiBusinessType %u, uiCompCid %u,uiRetCode %u, uiTargetId %u, uiMsgSn %u)",
             Raw(entry.uiBusinessType), entry.uiCompCid, entry.uiRetCode, entry.uiTargetId, entry.uiMsgSn);
}

void TNQ_MmgrDruPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("DRU", value, ctx); }

// Nothing is joined, resent, kept alive or received here, so those slots are empty.
constexpr ChannelCallbacks<TNQ_DRU_CTRL_DATA_S> kCallbacks{
    .compare = TNQ_DruCompareMsgCallBack,
    .merge = TNQ_DruProcMsgMergeCallBack,
    .getSn = TNQ_DruGetMsgSnCallBack,
    .packMsg = TNQ_DruPackMsgCallBack,
    .needResend = TNQ_DruIsNeedResendCallBack,
    .seqType = TNQ_DruGetMsgSeqTypeCallBack,
    .isResponse = TNQ_DruIsRspMsgCallBack,
    .printEntry = TNQ_DruPrintUserDataInfoCallBack,
    .printTestInfo = TNQ_MmgrDruPrintTestInfo,
};

Result TNQ_ReliableSendDruMsg(uint32_t oper, const TNQ_DRU_CTRL_DATA_S& data, TNQ_LOCAL_S& ctx) {
    const Channel channel = ctx.peers.supportChannel;
    if (!channel) {
        TNQ_ERROR(ctx, "The dru mmgr instance is null.");
        return TNQ_ERR_FAILED;
    }
    auto* entry = TNQ_AllocSendEntry<TNQ_DRU_CTRL_DATA_S>(channel, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Alloc user data mem for dru msg fail.");
        return TNQ_ERR_FAILED;
    }

    *entry = data;
    QWIXT_SetSendEntryFlags(channel, entry, QWIXT_ENTRY_PACKER_SENDS);
    if (Result result = QWIXT_Send(channel, oper, entry, QWIXT_URGENT); result != QWIXT_OK) {
        TNQ_ERROR(ctx, "Qwixt send dru msg fail, error code : %u.", result);
    }
    return TNQ_OK;
}

}  // namespace

Result TNQ_CreateDruMmgrInst(TNQ_LOCAL_S& ctx) {
    if (ctx.peers.supportChannel) {
        TNQ_INFO(ctx, "DRU mmgr instance is already existent.");
        return TNQ_OK;
    }
    const ChannelSettings settings{
        .ownId = kNoId,
        .peerId = kNoId,
        .interface = Interface::HaControl,
        .priority = kPriority,
        .spaces = {{{kSpace, QWIXT_SPACE_SENT | QWIXT_SPACE_NO_KEEPALIVE}}},
    };
    const Channel channel = TNQ_CreateChannel<kCallbacks>(settings, ctx);
    if (!channel) {
        TNQ_ERROR(ctx, "Create dru mmgr instance failed.");
        return TNQ_ERR_FAILED;
    }
    QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE);
    QWIXT_SetPeerBuffFlag(channel, QWIXT_BUFF_SUPPORT);
    ctx.peers.supportChannel = channel;
    return TNQ_OK;
}

Result TNQ_ReliableSendCtrlMsgToDru(uint32_t msgType, DruAnswerFlag answerFlag, Result result, uint32_t componentId,
                                    uint32_t targetPid, TNQ_LOCAL_S& ctx) {
    if (msgType > kLastMsgType || (answerFlag != TNQ_DRU_REQUEST && answerFlag != TNQ_DRU_ANSWER))
        return TNQ_ERR_FAILED;

    const bool isSubscription = msgType == MSG_HA_SUBSCRIBE || msgType == MSG_HA_UNSUBSCRIBE;
    const TNQ_DRU_CTRL_DATA_S data{
        .uiBusinessType = isSubscription ? Business::Subscription : Business::Control,
        .uiCompCid = componentId,
        .uiRetCode = static_cast<uint32_t>(result),
        .uiTargetId = targetPid,
    };
    const uint32_t oper = answerFlag == TNQ_DRU_ANSWER ? MakeAnswerOper(msgType) : MakeOper(msgType);
    const Result queued = TNQ_ReliableSendDruMsg(oper, data, ctx);
    if (queued != TNQ_OK) TNQ_ERROR(ctx, "Reliable Send Dru Msg fail.");
    return queued;
}
