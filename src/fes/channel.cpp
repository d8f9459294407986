// The reliable channel to a forwarding agent. It numbers three streams apart: downloads, resynchronisation
// data and control requests. Only control requests are answered and resent. A lost download shows at the
// agent as a gap in the numbers, if only at the next keepalive, and the agent then asks for everything again.
#include "fes/channel.h"

#include "display/track_source.h"
#include "fes/download.h"
#include "fes/merge.h"
#include "fes/pack.h"
#include "frame/health.h"
#include "frame/health_timers.h"
#include "frame/peers.h"
#include "tnq/memory.h"

namespace {

constexpr uint32_t kPriority = 4;
constexpr uint32_t kResendsWorthAHealthRecord = 5;

bool IsTableStateRequest(uint16_t type) {
    return type == MSG_FESI_BATCH_UPDATE_TABLE_STATE || type == MSG_FESI_BATCH_UPDATE_TABLE_STATE_BEGIN ||
           type == MSG_FESI_BATCH_UPDATE_TABLE_STATE_END;
}

bool IsControlRequest(uint16_t type) {
    return IsTableStateRequest(type) || type == MSG_FESI_BATCH_UPDATE_BEGIN || type == MSG_FESI_BATCH_UPDATE_END ||
           type == MSG_FESI_VERIFICATION_DATA_STOP || type == MSG_FESI_TABLE_QUICK_DEL;
}

bool IsAgentsRequest(uint16_t type) {
    switch (type) {
        case MSG_FESI_SUBSCRIBE_TABLE_STATE:
        case MSG_FESI_SUBSCRIBE_TABLE:
        case MSG_FESI_UNSUBSCRIBE_TABLE:
        case MSG_FESI_VERIFICATION_REQUEST:
        case MSG_FESI_SMOOTH_REQUEST:
        case MSG_FESI_NOTIFY_SEQUENCE_ERROR:
        case MSG_FESI_SERVICE_STATE_NOTIFY_ERROR:
        case MSG_FESI_RES_OVERRUN_NOTIFY:
        case MSG_FESI_VERIFICATION_STOP_REQUEST:
        case MSG_FESI_QUICK_DEL_END:
        case MSG_FESI_BLACKOUT_PERIOD: return true;
        default: return false;
    }
}

std::optional<uint16_t> SpaceOf(uint16_t type) {
    if (fesi::IsObject(type) || type == FESI_OBJ_KEEPALIVE) return FESI_SEQ_DOWNLOAD;
    if (type == MSG_FESI_BATCH_UPDATE_TABLE) return FESI_SEQ_BATCH;
    if (IsControlRequest(type) || type == MSG_FESI_QUICK_DEL_END) return FESI_SEQ_CONTROL;
    return std::nullopt;
}

std::optional<uint16_t> TNQ_MmgrFesiGetSeqType(uint32_t oper, const TNQ_FESI_USER_DATA_S*, TNQ_LOCAL_S& ctx) {
    const auto space = SpaceOf(OperMsgType(oper));
    if (!space) TNQ_ERROR(ctx, "Unknow [msg_type = 0x%x]", OperMsgType(oper));
    TNQ_INFO(ctx, "TNQ get fesi seq type %s,[uiRet = %d], [uiSeqType = 0x%x], [uiOper = 0x%x]",
             space ? "success" : "failed", Raw(YesIf(space.has_value())), space.value_or(0), oper);
    return space;
}

Verdict TNQ_MmgrFesiIsRsp(uint32_t oper, const TNQ_FESI_USER_DATA_S&, TNQ_LOCAL_S& ctx) {
    const Verdict verdict = YesIf(IsAgentsRequest(OperMsgType(oper)));
    TNQ_INFO(ctx, "This fesi msg is %s msg[usMsgType = %d], [uiRet = %d]", verdict == Verdict::Yes ? "rsp" : "not rsp",
             OperMsgType(oper), Raw(verdict));
    return verdict;
}

std::optional<uint32_t> TNQ_MmgrFesiGetSn(uint32_t oper, const TNQ_FESI_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    if (entry.uiKind != FesiAnswerEntry::kKind) return std::nullopt;
    const uint32_t number = static_cast<const FesiAnswerEntry&>(entry).request.uiSeqNum;
    TNQ_INFO(ctx, "This msg's [trans_num = 0x%x],[uiOper = 0x%x]", number, oper);
    return number;
}

void FreeEntry(uint32_t, TNQ_FESI_USER_DATA_S& entry, TNQ_LOCAL_S&) {
    if (entry.uiKind == FesiAnswerEntry::kKind) TNQ_Delete(static_cast<FesiAnswerEntry&>(entry).payloadCopy);
}

// The packer sets the flag again each time, for as long as it has more to send.
Resend ContinuePass(TNQ_FESI_SMOOTH_USER_DATA_S& pass, TNQ_LOCAL_S& ctx) {
    const bool ongoing = std::exchange(pass.ongoing, false);
    const TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(pass.fesPid, ctx);
    if (!fes) TNQ_ERROR(ctx, "The fes comp info is null when smooth");
    if (!fes || !ongoing) return Resend::Never;

    const SmoothReason reason = pass.usTableId == FESI_TABLE_P2MP ? fes->ucProcP2mpState : fes->ucProcState;
    return reason == SmoothReason::Verification ? Resend::PackAgainVerifying : Resend::PackAgain;
}

Resend TNQ_MmgrFesiIsNeedResend(Channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, TNQ_LOCAL_S& ctx) {
    const uint16_t type = OperMsgType(oper);
    Resend resend = IsControlRequest(type) ? Resend::UntilAnswered : Resend::Never;
    if (entry.uiKind == TNQ_FESI_SMOOTH_USER_DATA_S::kKind) {
        resend = ContinuePass(static_cast<TNQ_FESI_SMOOTH_USER_DATA_S&>(entry), ctx);
    }
    TNQ_INFO(ctx, "This fesi msg %s need to be resend,[usMsgType = %d],S, [uiRet = %d]",
             resend == Resend::UntilAnswered ? "" : "do not", type, Raw(resend));
    return resend;
}

void TNQ_FesiMsgExceedResendCountProc(Channel channel, uint32_t oper, const TNQ_FESI_USER_DATA_S& entry,
                                      TNQ_LOCAL_S& ctx) {
    const uint32_t resends = QWIXT_GetResendTimesByUserData(channel, &entry);
    if (resends == kResendsWorthAHealthRecord) {
        TNQ_StoreTavuHealthErrorInfo(
            HealthCode::ResendWithFes,
            "The number of retransmissions to the FEC component reached a specified upper limit.", ctx);
    } else if (resends > TNQ_TEN_MINUTES_OF_RESENDS && IsTableStateRequest(OperMsgType(oper))) {
        TNQ_ERROR(ctx, "Control msg resend exceed ten minutes, report fail[ResendTimes=%d, Oper=%d]", resends, oper);
    }
}

void TNQ_MmgrFesiSendKeepalive(Channel channel, uint16_t, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Send null message to fes.");
    TNQ_SendFesiMsg(channel, fesi::kOperKeepalive, FESI_TABLE_P2P, ctx);
}

// It is the agent that looks for gaps; the numbers of its own messages are not checked.
void TNQ_MmgrFesiSendSnErr(Channel, uint16_t, uint32_t, TNQ_LOCAL_S&) {}

void TNQ_MmgrFesiPrintUserData(uint32_t oper, const TNQ_FESI_USER_DATA_S&, TNQ_LOCAL_S& ctx) {
    switch (OperMsgType(oper)) {
        case FESI_OBJ_TUNNEL:
        case FESI_OBJ_TUNNEL_GROUP:
        case FESI_OBJ_ASSOCI_TNL_GRP:
        case FESI_OBJ_BINDING_SID: return;
        default: TNQ_ERROR(ctx, "TNQ unknow msg type");
    }
}

void TNQ_MmgrFesiPrintTestInfo(uint32_t value, TNQ_LOCAL_S& ctx) { TNQ_LogChannelTestInfo("FES", value, ctx); }

void BeginFlowControl(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    fes.ucFlowCtrlState = FlowCtrlState::On;
    TNQ_StartTavuHealthFlowCtrlLogTimer(FlowCtrlKind::FesLog, fes.pid, ctx);
    fes.uiFlowCtrlBeginTime = TNQ_FlowCtrlSeconds();
    TNQ_StartTavuHealthFCSTimer(FlowCtrlKind::FesSampling, fes.pid, ctx);
}

void EndFlowControl(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    fes.ucFlowCtrlState = FlowCtrlState::Released;
    TNQ_StopTavuHealthFlowCtrlLogTimer(FlowCtrlKind::FesLog, fes.pid, ctx);
    fes.uiFlowCtrlTotalTime += TNQ_FlowCtrlSeconds() - std::exchange(fes.uiFlowCtrlBeginTime, 0);
}

// The manager holds the output back by itself. This only keeps the account.
void TNQ_MmgrFesiFlowCtrl(Channel channel, bool on, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ MMGR Fesi Flow Ctrl : New Flow Ctrl Msg[%u]", on);
    TNQ_FES_INFO_S* fes = TNQ_GetFesInfo(QWIXT_GetPeerIdFromInstance(channel), ctx);
    if (!fes) {
        TNQ_ERROR(ctx, "TNQ MMGR Fesi Flow Ctrl : FES IDINFO Is NULL");
        return;
    }
    TNQ_INFO(ctx, "TNQ MMGR Fesi Flow Ctrl : FES Instance PID[0x%x] CID[0x%x] Flow Ctrl State[%u]", fes->pid, fes->cid,
             Raw(fes->ucFlowCtrlState));
    if (on == (fes->ucFlowCtrlState == FlowCtrlState::On)) return;

    if (on) {
        BeginFlowControl(*fes, ctx);
    } else {
        EndFlowControl(*fes, ctx);
    }
    TNQ_RecordFesFlowCtrl(on, fes->uiFlowCtrlBeginTime, fes->uiFlowCtrlTotalTime, fes->pid, ctx);
}

constexpr ChannelCallbacks<TNQ_FESI_USER_DATA_S> kCallbacks{
    .compare = TNQ_MmgrFesiCompare,
    .hash = TNQ_MmgrFesiHash,
    .merge = TNQ_MmgrFesiMsgMerge,
    .free = FreeEntry,
    .getSn = TNQ_MmgrFesiGetSn,
    .packMsg = TNQ_MmgrFesiPackMsg,
    .packTlv = TNQ_MmgrFesiPackTlv,
    .needPackTlv = TNQ_MmgrFesiIsNeedPackTlv,
    .needResend = TNQ_MmgrFesiIsNeedResend,
    .seqType = TNQ_MmgrFesiGetSeqType,
    .keepalive = TNQ_MmgrFesiSendKeepalive,
    .snError = TNQ_MmgrFesiSendSnErr,
    .isResponse = TNQ_MmgrFesiIsRsp,
    .printEntry = TNQ_MmgrFesiPrintUserData,
    .exceedResend = TNQ_FesiMsgExceedResendCountProc,
    .flowCtrl = TNQ_MmgrFesiFlowCtrl,
    .printTestInfo = TNQ_MmgrFesiPrintTestInfo,
};

ChannelSettings TNQ_SetFesiMmgrInstParam(const TNQ_FES_INFO_S& fes) {
    return {.peerId = fes.pid,
            .interface = Interface::Fesi,
            .priority = kPriority,
            .spaces = {{{FESI_SEQ_DOWNLOAD, QWIXT_SPACE_SENT},
                        {FESI_SEQ_BATCH, QWIXT_SPACE_NO_KEEPALIVE},
                        {FESI_SEQ_CONTROL, QWIXT_SPACE_NO_KEEPALIVE}}}};
}

}  // namespace

Result TNQ_CreateFesiMmgrInst(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (fes.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::General, "The fesi pMmgr instance exist");
        return TNQ_OK;
    }
    fes.channel = TNQ_CreateChannel<kCallbacks>(TNQ_SetFesiMmgrInstParam(fes), ctx);
    if (!fes.channel) {
        TNQ_LAST_ERROR(ctx, ErrorType::CreateChannel, "Create fesi mmgr instance failed");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Create fesi mmgr instance success");
    QWIXT_SetPeerStatus(fes.channel, QWIXT_PEER_AVAILABLE);
    return TNQ_OK;
}

void TNQ_SubScribeFes(TNQ_LOCAL_S& ctx) {
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (TNQ_SubscribeCompStatusByPid(fes.pid, fes.type, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Subscribe FES status failed, PID=0x%x", fes.pid);
        }
    }
}

Result TNQ_VerifyFesiTransNum(Channel channel, const TNQ_FES_REQ_INFO_S& answer, uint32_t oper, TNQ_LOCAL_S& ctx) {
    FesiControlEntry* probe = TNQ_CreateFesiUserData(channel, answer.usTableId, ctx);
    if (!probe) return TNQ_ERR;

    static constexpr char kText[] =
        "This fesi ack msg check is %s,[trans_num = 0x%x], [uiRet = %d], [uiOper = 0x%x], [classID = 0x%x]";
    if (QWIXT_VerifyTransMsg(channel, oper, answer.uiSeqNum, probe) != QWIXT_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Verify, Interface::Fesi, OperMsgType(oper), kText, "error", answer.uiSeqNum,
                       TNQ_ERR, oper, answer.usTableId);
        return TNQ_ERR;
    }
    TNQ_INFO(ctx, kText, "ok", answer.uiSeqNum, TNQ_OK, oper, answer.usTableId);
    return TNQ_OK;
}
