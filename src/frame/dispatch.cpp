// The one entry through which every message arrives, and the receivers of the platform's own interfaces.
//
// A control message's type is the last byte of its header and reads as 0, which is no type, when the
// message is cut short. Whoever reads a body checks its length.
#include "frame/dispatch.h"

#include "channels/arp.h"
#include "channels/gtpoam.h"
#include "channels/ifm.h"
#include "channels/route.h"
#include "client/receive.h"
#include "config/action.h"
#include "config/query.h"
#include "display/verification.h"
#include "fes/fei.h"
#include "fes/receive.h"
#include "frame/debug.h"
#include "frame/event_log.h"
#include "frame/flow_release.h"
#include "frame/ha_control.h"
#include "frame/peers.h"
#include "frame/pipe.h"
#include "frame/support_channel.h"
#include "frame/timers.h"
#include "ha/backup_receive.h"
#include "ha/master.h"
#include "ha/overload.h"
#include "kot/kot.h"
#include "liveness/bfd.h"
#include "liveness/gfd.h"
#include "resource/bandwidth.h"
#include "resource/label.h"
#include "resource/tunnel_agent.h"
#include "selfping/socket.h"
#include "zok/cpu_load.h"
#include "zok/dru.h"
#include "zok/qwixt.h"

namespace {

constexpr uint32_t kHaEventLogId = 0x906002A;

// On the job interface, beside the libraries' triggers.
constexpr uint8_t kVerifyTrigger = 249;

enum KotMsgType : uint8_t { kKotDbStatus = 2, kKotTableOper = 3, kKotQuery = 4, kKotSmoothNotify = 6 };

uint8_t TypeOf(const YAX_MSG_S& message) { return Load<ZOK_CTRL_HEADER_S>(message.data).ucMsgType; }

void CountErroneous(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    TNQ_EventLogRcvErrMsg(BadMessage::Erroneous, YAX_MsgSendCidGet(message), ctx);
}

Result DispatchHaControl(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    switch (const uint8_t type = TypeOf(message)) {
        case MSG_HA_START_WORK:
            TNQ_LogHaEvent("start work", ctx);
            TNQ_INFO(ctx, "TNQ receive MSG_HA_START_WORK msg");
            return TNQ_ProcHaStartWorkMsg(message, ctx);
        case MSG_HA_PROMPT_PRIMARY: return TNQ_HA_ProcPromptPrimaryMsg(message, ctx);
        case MSG_HA_STOP_PRIMARY: return TNQ_HA_ProcStopPrimaryMsg(message, ctx);
        case MSG_HA_NEW_BACKUP:
            TNQ_LogHaEvent("new backup", ctx);
            TNQ_INFO(ctx, "TNQ receives MSG_HA_NEW_BACKUP from SEM");
            return TNQ_ProcHaNewBackup(message, ctx);
        case MSG_HA_BACKUP_READY:
            TNQ_LogHaEvent("backup ready", ctx);
            TNQ_INFO(ctx, "TNQ receives MSG_HA_BACKUP_READY from SEM");
            return TNQ_OK;
        case MSG_HA_BACKUP_GONE:
            TNQ_LogHaEvent("backup gone", ctx);
            TNQ_INFO(ctx, "TNQ receives MSG_HA_BACKUP_GONE from SEM");
            ++ctx.work.backupGoneMessages;
            TNQ_ProcHaBackupGone(message, ctx);
            return TNQ_OK;
        case MSG_HA_PARTNER_STATUS:
            TNQ_INFO(ctx, "TNQ receives MSG_HA_PARTNER_STATUS from SEM");
            return TNQ_ProcPartnerStatus(message, ctx);
        case MSG_HA_STOP_WORK:
            TNQ_LogHaEvent("stop work", ctx);
            TNQ_INFO(ctx, "TNQ process MSG_HA_STOP_WORK msg from SEM!");
            return TNQ_ProcStopWorkMsg(message, ctx);
        case MSG_HA_NOTIFYOVLOAD: return TNQ_ProcNotifyOverLoadMsg(message, ctx);
        case MSG_HA_MEMRELI_NOTIFY_STATUS: return TNQ_ProcMemStatusMsg(message, ctx);
        default:
            CountErroneous(message, ctx);
            TNQ_PEER_ERROR(ctx, ErrorType::Platform, Interface::HaControl, TNQ_NO_MSG_TYPE,
                           "Receive unknown dru msg. (Type=%d)", type);
            return TNQ_ERR;
    }
}

Result DispatchSupport(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const uint8_t type = TypeOf(message);
    // An acknowledgement is its notice sent back. Taken for a notice, it would go back and forth without end.
    const bool isNotice = !(Load<ZOK_CTRL_HEADER_S>(message.data).ucFlags & ZOK_MSG_FLAG_ACK);
    if (isNotice && type == MSG_HA_OVERLOAD) {
        TNQ_INFO(ctx, "TNQ process MSG_HA_OVERLOAD msg from SEM!");
        return TNQ_ProcOverLoadMsg(message, ctx);
    }
    if (isNotice && type == MSG_DRU_CPU_OVERLOAD) {
        TNQ_INFO(ctx, "Process dru CPU OVERLOAD message ");
        return TNQ_HA_RecvCpuOverLoadMsg(message, ctx);
    }
    CountErroneous(message, ctx);
    TNQ_PEER_ERROR(ctx, ErrorType::Platform, Interface::HaControl, TNQ_NO_MSG_TYPE,
                   "Receive unknown dru dbg msg. (Type=%d)", type);
    return TNQ_ERR;
}

Result DispatchBackupDb(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const uint8_t type = TypeOf(message);
    TNQ_INFO(ctx, "receive dru kot msg %u", type);
    switch (type) {
        case kKotDbStatus: return TNQ_SCH_KOT_ProcDbStatusMsg(message, ctx);
        case kKotTableOper: return TNQ_SCH_KOT_ProcTableOperMsg(message, ctx);
        case kKotQuery: return TNQ_SCH_KOT_ProcQueryMsg(message, ctx);
        case kKotSmoothNotify:
            DRU_EventLog(ctx.self.TnqCid, kHaEventLogId, "%s%x%s", "TNQ", ctx.self.TnqPid, "kot smoth notify");
            return TNQ_BAS_KOT_CreateBatchBackupTimer(ctx);
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Platform, Interface::HaControl, TNQ_NO_MSG_TYPE,
                           "Receive unknown dru dbg msg. (Type=%d)", type);
            TNQ_ERROR(ctx, "Unknown message type");
            return TNQ_ERR;
    }
}

Result ConfigureJobLibrary(uint32_t sender, const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    ZOK_JOB_LIB lib = TypeOf(message) == ZOK_JOB_MSG_MMGR ? QWIXT_GetJobHandle(ctx.peers.mmgrLib) : ctx.jobs.lib;
    if (!lib) {
        TNQ_ERROR(ctx, "mmgr job handle null");
        return TNQ_OK;
    }
    const Result result = ZOK_JOB_ProcCfgMsg(message, sender, lib);
    if (result != ZOK_OK) TNQ_ERROR(ctx, "Process Job Qob Message fail !!!");
    return result;
}

Result DispatchByKey(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    switch (static_cast<Interface>(message.key)) {
        case Interface::HaControl: return TNQ_RecvDruMsg(message, ctx);
        case Interface::Support: return TNQ_RecvDruDbgMsg(message, ctx);
        case Interface::BackupDb: return TNQ_RecvDruKotMsg(message, ctx);
        case Interface::Config: return TNQ_RecvAppCfgiMsg(YAX_MsgSendCidGet(message), message, ctx);
        case Interface::Rmi: return TNQ_ProcRecvRmiMsg(message, ctx);
        case Interface::Tnlmi: return TNQ_ProcRecvTnlmMsg(message, ctx);
        case Interface::Tnqi: return TNQ_RecvTnqiMsg(message, ctx);
        case Interface::Socket:
        case Interface::SocketData: return TNQ_ProcSocketMsg(message, ctx);
        case Interface::Ifm: return TNQ_ProcIfmMsg(message, ctx);
        case Interface::Zobani: return TNQ_RecvZobaniMsg(message, ctx);
        case Interface::Gfdi: return TNQ_RecvGfdMsg(message, ctx);
        case Interface::Bfdi: return TNQ_RecvBfdMsg(message, ctx);
        case Interface::Fesi: return TNQ_RecvFesMsg(message, ctx);
        case Interface::Tebwi: return TNQ_ProcRecvTebwiMsg(message, ctx);
        case Interface::Arpi: return TNQ_ProcARPIMsg(message, ctx);
        case Interface::Feii: return TNQ_ProcFEIIMsg(message, ctx);
        case Interface::Tnqhai: return TNQ_RecvTnqHaiMsg(message, ctx);
        case Interface::Job: return TNQ_ProcessJobMsg(message, ctx);
        case Interface::Gtpoami: return TNQ_RecvGtpoamiMsg(message, ctx);
        default:
            CountErroneous(message, ctx);
            TNQ_LAST_ERROR(ctx, ErrorType::Decode,
                           "Receive unknown interface message. (interface=%d, sub interface=%d)",
                           YAX_ZOK_MSG_GET_INTF(message), YAX_ZOK_MSG_GET_SUB_INTF(message));
            return TNQ_ERR;
    }
}

}  // namespace

int32_t TNQ_ReceiveMsg(const YAX_MSG_S* received, void* context) {
    if (!received || !context) return TNQ_ERR;
    const YAX_MSG_S& message = *received;
    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);

    const YAX_RECV_IID_E queue = YAX_MsgRecvIidGet(message);
    if (queue == YAX_IID_TIMER) {
        TNQ_TimerRecvProc(message, ctx);
        return TNQ_OK;
    }
    if (queue == YAX_IID_DECONGEST) return TNQ_ProcessDecongestMsg(message, ctx);
    if (message.key == Raw(Interface::TimerLibrary)) {
        HOZUN_LibRcvMsg(ctx.timers.lib, message, 0, context);
        return TNQ_OK;
    }
    if (queue == YAX_IID_PIPE) {
        TNQ_DEBUG(ctx, DebugLevel::Socket, "Receive PIPE Msg\r\n");
        return TNQ_ProcPipeMsg(message, ctx);
    }

    const Result result = DispatchByKey(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "TNQ proc message %d failed, [uiRet = 0x%x]", message.key, result);
    // A debug condition must only ever see the object of the message in hand.
    TNQ_ClearDebugObject(ctx);
    return result;
}

Result TNQ_RecvDruMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const Result result = DispatchHaControl(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "process DRU msg failed! return code = %d", result);
    return result;
}

Result TNQ_RecvDruDbgMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const Result result = DispatchSupport(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "process DRU dbg msg failed! return code = %d", result);
    return result;
}

Result TNQ_RecvDruKotMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) {
        TNQ_INFO(ctx, "Recv msg from kot, but soft reset is not supported.");
        return TNQ_OK;
    }
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "Slave board need not process kot message.");
        return TNQ_OK;
    }
    const Result result = DispatchBackupDb(message, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "process DRU kot msg failed! return code = %d", result);
    return result;
}

Result TNQ_RecvAppCfgiMsg(uint32_t sender, const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    if (ZOK_JOB_IsCfgMsg(message)) return ConfigureJobLibrary(sender, message, ctx);

    switch (const QOB_MSG_TYPE_E type = QOB_GetMsgType(message)) {
        case ENUM_MSG_APPCFGI_CFG_UPDATE_REQ:
            TNQ_INFO(ctx, "recv ENUM_MSG_APPCFGI_CFG_UPDATE_REQ");
            return TNQ_ProcCfgUpdateReq(sender, message, ctx);
        case ENUM_MSG_APPCFGI_INNERCFG_RSP: TNQ_INFO(ctx, "recv ENUM_MSG_APPCFGI_INNERCFG_RSP"); return TNQ_OK;
        case ENUM_MSG_APPCFGI_ACTION_REQ:
            TNQ_INFO(ctx, "recv ENUM_MSG_APPCFGI_ACTION_REQ");
            return TNQ_ProcActionReq(sender, message, ctx);
        case ENUM_MSG_APPCFGI_QUERY_REQ:
            TNQ_INFO(ctx, "recv ENUM_MSG_APPCFGI_QUERY_REQ");
            return TNQ_MyProcQueryReq(sender, message, ctx);
        default:
            CountErroneous(message, ctx);
            TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Config, TNQ_NO_MSG_TYPE,
                           "Receive unknown APPCFG message. (Type=%d)", type);
            return TNQ_OK;
    }
}

Result TNQ_ProcessJobMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    ctx.jobs.JobFlag = true;
    switch (const uint8_t type = TypeOf(message)) {
        case ZOK_JOB_MSG_COMPONENT:
            TNQ_INFO(ctx, "recv TNQ JOB MSG.");
            ZOK_JOB_Scheduler(ctx.jobs.lib);
            return TNQ_OK;
        case ZOK_JOB_MSG_MMGR:
            if (ZOK_JOB_LIB lib = QWIXT_GetJobHandle(ctx.peers.mmgrLib)) {
                ZOK_JOB_Scheduler(lib);
                return TNQ_OK;
            }
            TNQ_LAST_ERROR(ctx, ErrorType::Job, "mmgr job handle null");
            return TNQ_ERR;
        case kVerifyTrigger:
            TNQ_INFO(ctx, "Receive Verify req triger by CT .");
            TNQ_StartVerification(ctx);
            return TNQ_OK;
        default:
            CountErroneous(message, ctx);
            TNQ_LAST_ERROR(ctx, ErrorType::Decode, "Receive unknown job msg %d.", type);
            return TNQ_OK;
    }
}

void TNQ_SendBackupReadyToSEM(Result result, TNQ_LOCAL_S& ctx) {
    const Result sent =
        TNQ_ReliableSendCtrlMsgToDru(MSG_HA_BACKUP_READY, TNQ_DRU_REQUEST, result, ctx.self.TnqCid, 0, ctx);
    if (sent != TNQ_OK) {
        TNQ_PEER_ERROR(ctx, ErrorType::Platform, Interface::Tnqhai, TNQ_NO_MSG_TYPE,
                       "Fail to send backup ready msg to sem, [uiRet = 0x%x]", sent);
        return;
    }
    TNQ_INFO(ctx, "Send MSG_HA_BACKUP_READY to SEM successfully!");
}

void TNQ_LogHaEvent(const char* event, const TNQ_LOCAL_S& ctx) {
    DRU_EventLog(ctx.self.TnqCid, kHaEventLogId, "%s%x%s", "TNQ", ctx.self.TnqCid, event);
}
