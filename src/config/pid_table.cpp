// From a PID table's record to its peer's handler. Each table knows only some kinds of peer, and a
// kind may appear in several. The handlers of the two clients and the resource manager are here too.
#include "config/pid_table.h"

#include "client/channel.h"
#include "config/update.h"
#include "frame/jobs.h"
#include "frame/peers.h"
#include "frame/verification.h"
#include "resource/bandwidth.h"
#include "selfping/socket.h"
#include "store/rsvp.h"
#include "tnq/channel.h"
#include "tnq/log.h"

namespace {

enum Table : uint8_t { kPlain = 1, kByLr = 2, kByVr = 4, kLrCreate = 8 };

struct PeerKind {
    cfgi::CompType type;
    Result (*handler)(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx);
    uint8_t tables;
};

// clang-format off
constexpr PeerKind kPeerKinds[] = {
    {cfgi::kTem,    TNQ_ProcTemPidbyVr,        kPlain | kByVr},
    {cfgi::kResm,   TNQ_ProcResmPidbyVr,       kPlain | kByVr},
    {cfgi::kRsvp,   TNQ_ProcRsvpPidbyIfNotify, kPlain},
    {cfgi::kTnlm,   TNQ_ProcTnlmPidbyVr,       kPlain | kByVr},
    {cfgi::kRm6,    TNQ_ProcRm6PidbyVr,        kPlain | kByVr},
    {cfgi::kWobex,  TNQ_ProcWobexPidbyLr,      kPlain | kByLr | kByVr | kLrCreate},
    {cfgi::kFes,    TNQ_ProcFesdsPidbyLr,      kByLr},
    {cfgi::kRm4,    TNQ_ProcRm4PidbyVr,        kPlain | kByVr},
    {cfgi::kGfd,    TNQ_ProcGfdPidbyLr,        kPlain | kByLr | kLrCreate},
    {cfgi::kArp,    TNQ_ProcARPPidByLr,        kPlain},
    {cfgi::kZoban,  TNQ_ProcZobanPidbyLr,      kByLr | kLrCreate},
    {cfgi::kIfm,    TNQ_ProcIfmPidbyLr,        kByLr | kLrCreate},
    {cfgi::kFei,    TNQ_ProcFEIPidByVr,        kPlain | kByLr},
    {cfgi::kGtpoam, TNQ_ProcGtpoamPidbyLr,     kPlain | kByLr},
};
// clang-format on

const PeerKind* FindKind(Table table, uint32_t type) {
    for (const PeerKind& kind : kPeerKinds) {
        if (kind.type == type && (kind.tables & table)) return &kind;
    }
    return nullptr;
}

Result Dispatch(Table table, uint32_t type, uint32_t pid, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    if (const PeerKind* kind = FindKind(table, type)) return kind->handler(pid, opCode, ctx);
    TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "Unknown Comp Type(0x%x) when proc pid table.", type);
    return TNQ_ERR;
}

bool Announces(uint32_t notifyType) { return notifyType == TNQ_PID_ADD || notifyType == TNQ_PID_SET; }

bool HasPid(uint32_t pid, TNQ_LOCAL_S& ctx) {
    if (pid == 0) TNQ_ERROR(ctx, "Get Pid is zero");
    return pid != 0;
}

bool IsOfType(uint32_t type, cfgi::CompType expected, TNQ_LOCAL_S& ctx) {
    if (type != expected) TNQ_ERROR(ctx, "Unknown Comp Type is 0x%x", type);
    return type == expected;
}

void TNQ_TryDeleteOldTemConVerifyInfo(const TNQ_COMP_INFO_S& tem, uint32_t newPid, TNQ_LOCAL_S& ctx) {
    if (tem.pid != 0 && tem.pid != newPid) TNQ_DeleteConVerifyComp(tem, ctx);
}

// A client that comes back before what it left has been aged out keeps the rest.
Result TNQ_ProcTemPidCreateOrSet(uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get TEM PID, PID=0x%x", pid);
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_TryDeleteOldTemConVerifyInfo(tem, pid, ctx);
    tem.pid = pid;
    if (!tem.channel) {
        TNQ_CreateTnqiMmgrInst(tem, TimerType::TemResend, TimerType::TemNullMsg1, TimerType::TemNullMsg2, ctx);
    }
    TNQ_AddConVerifyComp(tem, ctx);

    const Result result = TNQ_SubscribeUnlessStandby(pid, CompType::Tem, ctx);
    if (!TNQ_IsStandby(ctx)) TNQ_DelJobByKey(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_TEM_PID_DEL, pid), ctx);
    return result;
}

Result DeleteTem(uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Del TEM PID, PID=0x%x", pid);
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    TNQ_ClearTemInfo(tem, ctx);
    tem.pid = 0;
    QWIXT_DestroyInstance(tem.channel);

    const Result result = TNQ_UnSubscribeUnlessStandby(pid, CompType::Tem, ctx);
    if (!TNQ_IsStandby(ctx)) TNQ_StartJob(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_TEM_PID_DEL, pid), ctx);
    return result;
}

Result AddRsvp(uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "NO rsvp info found, creating RSVP INFO.");
    TNQ_RSVP_INFO_S* rsvp = TNQ_CreateRsvpInfo(pid, ctx);
    if (!rsvp) {
        TNQ_ERROR(ctx, "creat RSVP INFO failed.");
        return TNQ_OK;
    }
    TNQ_DelJobByKey(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_RSVP_PID_DEL, pid), ctx);
    TNQ_CreateTnqiMmgrInst(*rsvp, TimerType::RsvpResend, TimerType::RsvpNullMsg1, TimerType::RsvpNullMsg2, ctx);

    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to subs comp info");
    } else if (TNQ_SubscribeCompStatusByPid(pid, CompType::Rsvp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Subscribe RSVP status failed.");
        return TNQ_ERR;
    }
    return TNQ_OK;
}

Result DeleteRsvp(TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    const uint32_t pid = rsvp.pid;
    TNQ_INFO(ctx, "Free RSVP info,PID=0x%x", pid);
    QWIXT_DestroyInstance(rsvp.channel);
    TNQ_FreeRsvpInfo(rsvp, ctx);

    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to unsubs comp info");
        return TNQ_OK;
    }
    const Result result = TNQ_UnSubscribeUnlessStandby(pid, CompType::Rsvp, ctx);
    TNQ_StartJob(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_RSVP_PID_DEL, pid), ctx);
    return result;
}

}  // namespace

Result TNQ_ProcPidTableInfo(uint32_t classId, Bytes record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    switch (classId) {
        case PIDTABLE: return TNQ_ProcPidTable(Load<cfgi::PidRecord>(record), opCode, ctx);
        case PIDTABLEBYLR: return TNQ_ProcPidTableByLr(Load<cfgi::PidByLrRecord>(record), opCode, ctx);
        case PIDTABLEBYVR: return TNQ_ProcPidTableByVr(Load<cfgi::PidByVrRecord>(record), opCode, ctx);
        case PIDTABLEBYLOC: return TNQ_ProcPidTableByLoc(Load<cfgi::PidByLocRecord>(record), opCode, ctx);
        case PIDTABLEBYIFGRP: return TNQ_ProcPidbyIfGrp(Load<cfgi::PidByIfGroupRecord>(record), opCode, ctx);
        default: return TNQ_OK;
    }
}

Result TNQ_ProcPidTable(const cfgi::PidRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get PidTable Info(CompType %u, LrId %u, VrId %u, Pid %u)", Raw(record.compType), Raw(record.lrId),
             Raw(record.vrId), Raw(record.pid));
    return Dispatch(kPlain, record.compType, record.pid, opCode, ctx);
}

Result TNQ_ProcPidTableByLr(const cfgi::PidByLrRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get LrPidTable Info(CompType %u, LrId %u, Pid %u)", Raw(record.compType), Raw(record.lrId),
             Raw(record.pid));
    return Dispatch(kByLr, record.compType, record.pid, opCode, ctx);
}

// A peer learnt here is withdrawn through one of the other tables, except for an OAM agent.
Result TNQ_ProcPidTableByVr(const cfgi::PidByVrRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get VrPidTable Info(CompType %u, LrId %u, Pid %u)", Raw(record.compType), Raw(record.lrId),
             Raw(record.pid));
    if (opCode == QOB_OP_DELETE && record.compType != cfgi::kWobex) {
        TNQ_INFO(ctx, "TNQ no need proc pid delete by VR!!!");
        return TNQ_OK;
    }
    return Dispatch(kByVr, record.compType, record.pid, opCode, ctx);
}

Result TNQ_ProcPidTableByLoc(const cfgi::PidByLocRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Get LocPidTable Info(CompType %u, LrId %u, VrId %u)", Raw(record.compType), Raw(record.lrId),
             Raw(record.vrId));
    if (record.compType == cfgi::kSocket) return TNQ_ProcSockPidByLoc(record, opCode, ctx);
    TNQ_LAST_ERROR(ctx, ErrorType::ConfigRestore, "Unknown Comp Type(0x%x) when proc LocPID table.",
                   Raw(record.compType));
    return TNQ_ERR;
}

Result TNQ_ProcPidbyIfGrp(const cfgi::PidByIfGroupRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    if (!HasPid(record.pid, ctx) || !IsOfType(record.compType, cfgi::kArp, ctx)) return TNQ_ERR;
    TNQ_ProcARPPidByLr(record.pid, opCode, ctx);
    if (!Announces(opCode)) return TNQ_OK;

    TNQ_INFO(ctx, "Get IfGrpId %u", Raw(record.ifGroupId));
    TNQ_ARP_COMP_NODE_S* arp = ctx.peers.arp.Find(record.pid);
    if (!arp) {
        TNQ_INFO(ctx, "Can not get ARP comp");
        return TNQ_ERR_CFG;
    }
    arp->uiIfGroupId = record.ifGroupId;
    return TNQ_OK;
}

Result TNQ_ProcPidbyLrCreate(const cfgi::PidNotice& notice, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    if (!HasPid(notice.pid, ctx)) return TNQ_ERR;
    const PeerKind* kind = FindKind(kLrCreate, notice.compType);
    if (!kind) {
        TNQ_ERROR(ctx, "Unknown Comp Type 0x%x", Raw(notice.compType));
        return TNQ_ERR;
    }
    const Result result = kind->handler(notice.pid, opCode, ctx);
    return kind->type == cfgi::kIfm ? TNQ_OK : result;
}

Result TNQ_ProcPidbyIfNotify(const cfgi::PidNotice& notice, QOB_OP_E opCode, TNQ_LOCAL_S& ctx) {
    if (!HasPid(notice.pid, ctx) || !IsOfType(notice.compType, cfgi::kRsvp, ctx)) return TNQ_ERR;
    return TNQ_ProcRsvpPidbyIfNotify(notice.pid, opCode, ctx);
}

Result TNQ_ProcTemPidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    TNQ_RecordDiagLogOnRecvPidInfo(notifyType, pid, cfgi::kTem, ctx);
    if (Announces(notifyType)) return TNQ_ProcTemPidCreateOrSet(pid, ctx);
    return notifyType == TNQ_PID_DELETE ? DeleteTem(pid, ctx) : TNQ_OK;
}

Result TNQ_ProcResmPidbyVr(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    TNQ_RecordDiagLogOnRecvPidInfo(notifyType, pid, cfgi::kResm, ctx);
    TNQ_COMP_INFO_S& resm = ctx.peers.resm;
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get RESM PID, PID=0x%x", pid);
        resm.pid = pid;
        if (!resm.channel) TNQ_CreateMmgrResmInstance(ctx);
        return TNQ_SubscribeUnlessStandby(pid, CompType::Resm, ctx);
    }
    if (notifyType != TNQ_PID_DELETE) return TNQ_OK;

    TNQ_INFO(ctx, "Del RESM PID, PID=0x%x", pid);
    resm.pid = 0;
    TNQ_ClearResmInfo(resm, ctx);
    TNQ_INFO(ctx, "Deleting RESM Qwixt instance for pid %u", pid);
    QWIXT_DestroyInstance(resm.channel);
    return TNQ_UnSubscribeUnlessStandby(pid, CompType::Resm, ctx);
}

Result TNQ_ProcRsvpPidbyIfNotify(uint32_t pid, uint32_t notifyType, TNQ_LOCAL_S& ctx) {
    TNQ_RecordDiagLogOnRecvPidInfo(notifyType, pid, cfgi::kRsvp, ctx);
    TNQ_RSVP_INFO_S* rsvp = TNQ_GetRsvpInfo(pid, ctx);
    if (Announces(notifyType)) {
        TNQ_INFO(ctx, "Get RSVP PID By If Notify, PID=0x%x", pid);
        if (!rsvp) return AddRsvp(pid, ctx);
        TNQ_ERROR(ctx, "get repeat PID msg.");
    } else if (notifyType == TNQ_PID_DELETE) {
        if (rsvp) return DeleteRsvp(*rsvp, ctx);
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "NO rsvp info found, return");
    }
    return TNQ_OK;
}
