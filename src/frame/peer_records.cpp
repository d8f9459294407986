// The peers' records: how they start, how they are found, and how they are cleared and freed.
//
// Clearing is for a peer that has gone away and may come back: its record keeps the PID and the
// channels, emptied. Only the withdrawal of the PID, or tear-down, destroys a channel.
#include <bit>

#include "channels/ifm.h"
#include "frame/jobs.h"
#include "frame/peers.h"
#include "frame/pipe.h"
#include "frame/timers.h"
#include "frame/verification.h"
#include "liveness/bfd.h"
#include "resource/label.h"
#include "store/rsvp.h"
#include "tnq/channel.h"
#include "tnq/memory.h"

namespace {

constexpr std::array g_TnqCompToString{
    "TEM",  "RSVP",  "FES", "ZOBAN",  "RESM", "TNLM",  "SEM", "BACKUP_TNQ", "MASTER_TNQ", "LSA", "BFD",  "GFD",
    "VTEM", "VTNLM", "RM4", "GTPOAM", "IFM",  "SLSPM", "FEI", "VTEM_AP",    "ARP",        "RM6", "SOCK",
};
static_assert(g_TnqCompToString.size() == Raw(CompType::Sock) - Raw(CompType::Tem) + 1);

template <class Records>
auto* FindByPid(const Records& records, uint32_t pid) {
    return records.FindIf([pid](const TNQ_COMP_INFO_S& peer) { return peer.pid == pid; });
}

TNQ_COMP_INFO_S* FindFixedRecord(uint32_t pid, PeerState& peers) {
    for (TNQ_COMP_INFO_S* peer : {&peers.tem, &peers.tnlm, &peers.zoban, &peers.resm}) {
        if (peer->pid == pid) return peer;
    }
    if (peers.partner.cid == pid) return &peers.partner;
    for (auto* peer : std::array<TNQ_COMP_INFO_S*, 5>{&peers.gfd, &peers.gtpoam, &peers.ifm, &peers.rm4, &peers.rm6}) {
        if (peer->pid == pid) return peer;
    }
    return nullptr;
}

// The lowest level that is switched on, for a line that belongs to every topic.
DebugLevel AnyLevelOn(const TNQ_LOCAL_S& ctx) {
    return DebugLevel{1u << std::countr_zero(ctx.debug.TnqDbgSwitch | Raw(DebugLevel::Info))};
}

void StopSmoothing(TNQ_COMP_INFO_S& peer) {
    TNQ_SetSmoothState(peer, ACTIVE_SMOOTH_STATE_INIT);
    TNQ_SetPassiveSmoothState(peer, PASSIVE_SMOOTH_STATE_NONE);
    peer.ucProcState = SmoothReason::None;
    peer.ucActiveProcState = SmoothReason::None;
}

void InitRecord(TNQ_COMP_INFO_S& peer, CompType type, uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_SetCommCompInfo(peer, type, ctx);
    peer.pid = pid;
    peer.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
}

void Clear(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    TNQ_InitCompInfo(peer, ctx);
    QWIXT_ResetInstance(peer.channel);
}

void ForgetStandby(TNQ_LOCAL_S& ctx) {
    ctx.ha.HaState = HaState::None;
    ctx.ha.standbyHasGap = false;
    ctx.ha.haStateTick = KEW_GetCpuTick();
}

void InitSocketPeer(TNQ_LOCAL_S& ctx) {
    SocketPeer& socket = ctx.peers.socket;
    socket.pid = 0;
    socket.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    socket.lastChangeTick = KEW_GetCpuTick();
    ctx.pipe.sockCompState = 0;
    TNQ_InitSockCompStatistic(ctx);
}

void DestroyChannel(TNQ_COMP_INFO_S& peer, const char* text, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "%s", text);
    QWIXT_DestroyInstance(peer.channel);
}

template <class Nodes>
void FreeNodes(Nodes& nodes, TNQ_LOCAL_S& ctx) {
    for (auto& node : nodes) {
        Clear(node, ctx);
        QWIXT_DestroyInstance(node.channel);
        nodes.Erase(node);
        TNQ_Delete(&node);
    }
}

void FreeFixedRecords(TNQ_LOCAL_S& ctx) {
    PeerState& peers = ctx.peers;
    TNQ_ClearTemInfo(peers.tem, ctx);
    DestroyChannel(peers.tem, "Destroy TEM instance", ctx);
    TNQ_ClearTnlmInfo(peers.tnlm, ctx);
    DestroyChannel(peers.tnlm, "Destroy TNLM instance", ctx);
    TNQ_ClearResmInfo(peers.resm, ctx);
    DestroyChannel(peers.resm, "Destroy RESM instance", ctx);
    TNQ_ClearZobanInfo(peers.zoban, ctx);
    DestroyChannel(peers.zoban, "Destroy ZOBAN instance", ctx);

    TNQ_ClearGfdInfo(peers.gfd, ctx);
    TNQ_ClearIfmCompInfo(peers.ifm, ctx);
    DestroyChannel(peers.gfd, "Destroy GFD instance", ctx);
    for (Channel* channel : {&peers.gfd.bfdi, &peers.gfd.gfdi, &peers.gtpoam.channel, &peers.gtpoam.gtpoami,
                             &peers.gtpoam.gfdi, &peers.ifm.channel, &peers.rm4.channel, &peers.rm6.channel}) {
        QWIXT_DestroyInstance(*channel);
    }

    TNQ_ClearSockCompInfo(ctx);
    TNQ_ClearPartnerTnqInfo(ctx);
    TNQ_InitCommCompInfo(ctx, false);
}

}  // namespace

const char* TNQ_GetCompTypeString(CompType type) {
    const uint32_t index = Raw(type) - Raw(CompType::Tem);
    return index < g_TnqCompToString.size() ? g_TnqCompToString[index] : "NONE";
}

// The lists hold a record for each board or instance, a handful, and the busiest senders come first.
TNQ_COMP_INFO_S* TNQ_GetCompInfoByPid(uint32_t pid, TNQ_LOCAL_S& ctx) {
    if (auto* rsvp = TNQ_GetRsvpInfo(pid, ctx)) return rsvp;
    if (auto* fes = TNQ_GetFesInfo(pid, ctx)) return fes;
    if (auto* sla = TNQ_GetSlaCompInfo(pid, ctx)) return sla;
    if (auto* fixed = FindFixedRecord(pid, ctx.peers)) return fixed;
    if (auto* fei = ctx.peers.fei.Find(pid)) return fei;
    if (auto* arp = ctx.peers.arp.Find(pid)) return arp;

    TNQ_ERROR(ctx, "TNQ unknown comp [hCompId = 0x%x].", pid);
    ++ctx.peers.unknownPids;
    return nullptr;
}

void TNQ_SetCommCompInfo(TNQ_COMP_INFO_S& peer, CompType type, TNQ_LOCAL_S&) {
    peer.type = type;
    peer.counters = {};
    StopSmoothing(peer);
}

void TNQ_InitCompInfo(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, AnyLevelOn(ctx), "TNQ Init CompInfo");
    peer.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    peer.commState = CommState::TNQ_COMP_STATE_UNAVAILABLE;
    StopSmoothing(peer);
}

void TNQ_ClearTemInfo(TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteConVerifyComp(tem, ctx);
    TNQ_DelJobByKey(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_TEM, tem.pid), ctx);
    TNQ_DelJobByKey(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_TEM_PID_DEL, tem.pid), ctx);
    Clear(tem, ctx);
    TNQ_FreeVfyInfo(tem);
}

void TNQ_ClearResmInfo(TNQ_COMP_INFO_S& resm, TNQ_LOCAL_S& ctx) { Clear(resm, ctx); }
void TNQ_ClearTnlmInfo(TNQ_COMP_INFO_S& tnlm, TNQ_LOCAL_S& ctx) {
    ctx.tunnelAgent.deferredVerifications = {};
    Clear(tnlm, ctx);
}
void TNQ_ClearZobanInfo(TNQ_COMP_INFO_S& zoban, TNQ_LOCAL_S& ctx) {
    ctx.labelAgent.otherPoolWaits = false;
    TNQ_ForgetOwedZobaniReleases(std::nullopt, ctx);
    Clear(zoban, ctx);
}
void TNQ_ClearRm4Info(TNQ_COMP_INFO_S& rm4, TNQ_LOCAL_S& ctx) { Clear(rm4, ctx); }
void TNQ_ClearRm6Info(TNQ_COMP_INFO_S& rm6, TNQ_LOCAL_S& ctx) { Clear(rm6, ctx); }
void TNQ_ClearFEIInfo(TNQ_COMP_INFO_S& fei, TNQ_LOCAL_S& ctx) { Clear(fei, ctx); }
void TNQ_ClearARPInfo(TNQ_COMP_INFO_S& arp, TNQ_LOCAL_S& ctx) { Clear(arp, ctx); }
void TNQ_ClearFesInfo(TNQ_COMP_INFO_S& fes, TNQ_LOCAL_S& ctx) { Clear(fes, ctx); }
void TNQ_ClearSlaInfo(TNQ_COMP_INFO_S& sla, TNQ_LOCAL_S& ctx) { Clear(sla, ctx); }

void TNQ_ClearGfdInfo(GfdPeer& gfd, TNQ_LOCAL_S& ctx) {
    TNQ_DelJobByKey(TNQ_PeerJobKey(TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD, gfd.pid), ctx);
    TNQ_DelJobByKey(TNQ_OwnJobKey(TNQ_JOB_TYPE_CREATE_CRC_BFD, ctx), ctx);
    TNQ_DelJobByKey(TNQ_OwnJobKey(TNQ_JOB_TYPE_DELETE_CRC_BFD, ctx), ctx);
    ctx.peers.crcBfdCreateDeferred = false;
    TNQ_FreeBlkBfdReqList(gfd.blockedLspSessions, ctx);
    TNQ_FreeBlkBfdReqList(gfd.blockedCrcSessions, ctx);

    TNQ_InitCompInfo(gfd, ctx);
    for (Channel channel : {gfd.gfdi, gfd.channel, gfd.bfdi}) QWIXT_ResetInstance(channel);
}

void TNQ_ClearGtpoamInfo(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx) {
    TNQ_InitCompInfo(gtpoam, ctx);
    for (Channel channel : {gtpoam.channel, gtpoam.gtpoami, gtpoam.gfdi}) QWIXT_ResetInstance(channel);
}

void TNQ_ClearIfmCompInfo(IfmPeer& ifm, TNQ_LOCAL_S& ctx) {
    TNQ_DelJobByKey(TNQ_OwnJobKey(TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO, ctx), ctx);
    TNQ_DelJobByKey(TNQ_OwnJobKey(TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO, ctx), ctx);
    ctx.peers.ifmSubscribeDeferred = false;
    QWIXT_ResetInstance(ifm.channel);
    TNQ_IfmForgetSubscriptions(ctx);
}

void TNQ_ClearFeiCompInfo(TNQ_LOCAL_S& ctx) {
    for (auto& fei : ctx.peers.fei) TNQ_ClearFEIInfo(fei, ctx);
}

void TNQ_ClearArpCompInfo(TNQ_LOCAL_S& ctx) {
    for (auto& arp : ctx.peers.arp) TNQ_ClearARPInfo(arp, ctx);
}

void TNQ_ClearPartnerTnqInfo(TNQ_LOCAL_S& ctx) {
    TNQ_StopTimer(ctx.timers.batchBackup, ctx);
    TNQ_StopTimer(ctx.timers.healthBatchBackup, ctx);
    QWIXT_DestroyInstance(ctx.peers.partner.channel);
    ctx.peers.partner.cid = 0;
    TNQ_InitCompInfo(ctx.peers.partner, ctx);
    ForgetStandby(ctx);
}

void TNQ_ClearAllCompInfo(TNQ_LOCAL_S& ctx) {
    PeerState& peers = ctx.peers;
    TNQ_ClearTemInfo(peers.tem, ctx);
    TNQ_ClearTnlmInfo(peers.tnlm, ctx);
    TNQ_ClearResmInfo(peers.resm, ctx);
    TNQ_ClearZobanInfo(peers.zoban, ctx);
    TNQ_ClearGfdInfo(peers.gfd, ctx);
    TNQ_ClearIfmCompInfo(peers.ifm, ctx);
    TNQ_ClearFeiCompInfo(ctx);
    TNQ_ClearArpCompInfo(ctx);
    TNQ_ClearPartnerTnqInfo(ctx);
    // An engine reports its service to the master alone. Left in service, the engines would go on getting what
    // this instance downloads as it reads the configuration, numbered in its own stream among the new master's,
    // where one that took the number of a download of the master's that was lost would stand in for it. As a
    // standby that was never master, it downloads nothing until an engine reports to it.
    for (auto& fes : peers.fes) {
        TNQ_ClearFesInfo(fes, ctx);
        fes.ucServiceState = FesServiceState::Unavailable;
    }
    for (auto& rsvp : peers.rsvp) TNQ_ClearRsvpInfo(rsvp, ctx);
    for (auto& sla : peers.sla) TNQ_ClearSlaInfo(sla, ctx);

    // GTPOAM answers whoever is master now. Left available, its first status after the next promotion would be
    // dropped as a repeat; and what this instance had queued or was still waiting to have answered would go on
    // being sent from the standby, deleting the new master's sessions at GTPOAM.
    TNQ_ClearGtpoamInfo(peers.gtpoam, ctx);
    for (Channel channel : {peers.gtpoam.channel, peers.gtpoam.gtpoami, peers.gtpoam.gfdi}) {
        QWIXT_SetPeerStatus(channel, QWIXT_PEER_UNAVAILABLE);
    }
    // A route manager answers whoever is master now: an application for service that this instance went on
    // sending would never be answered, and each one would end the subscriptions of the new master.
    for (TNQ_COMP_INFO_S* manager : {&peers.rm4, &peers.rm6}) {
        TNQ_InitCompInfo(*manager, ctx);
        QWIXT_ResetInstance(manager->channel);
        QWIXT_SetPeerStatus(manager->channel, QWIXT_PEER_UNAVAILABLE);
    }
    TNQ_DeleteTimer(ctx.timers.rm4ApplyService, ctx);
    TNQ_DeleteTimer(ctx.timers.rm6ApplyService, ctx);
    if (peers.ifm.state != IFM_STATE_NO_PID) TNQ_SetIfmState(peers.ifm, IFM_STATE_PID_KNOWN);
}

void TNQ_InitCommCompInfo(TNQ_LOCAL_S& ctx, bool create) {
    PeerState& peers = ctx.peers;
    InitRecord(peers.tem, CompType::Tem, 0, ctx);
    InitRecord(peers.tnlm, CompType::Tnlm, 0, ctx);
    InitRecord(peers.resm, CompType::Resm, 0, ctx);
    InitRecord(peers.zoban, CompType::Zoban, 0, ctx);
    InitRecord(peers.gfd, CompType::Gfd, 0, ctx);
    InitRecord(peers.rm4, CompType::Rm4, 0, ctx);
    InitRecord(peers.rm6, CompType::Rm6, 0, ctx);
    InitRecord(peers.gtpoam, CompType::Gtpoam, 0, ctx);
    InitRecord(peers.slspm, CompType::Slspm, 0, ctx);
    for (TNQ_COMP_INFO_S* peer : {&peers.tem, &peers.resm, &peers.rm4, &peers.rm6, &peers.slspm}) {
        peer->commState = CommState::TNQ_COMP_STATE_UNAVAILABLE;
    }

    if (create) {
        TNQ_CreateVfyInfo(peers.tem, ctx);
    } else {
        TNQ_FreeVfyInfo(peers.tem);
    }
    peers.tem.verifyLogSlot = 0;
    peers.tem.ucSubVerifyFlag = 0;
    peers.gfd.blockedLspSessions.fullFlag = 0;
    peers.zobanStateNotified = false;

    peers.ifm = {};
    peers.ifm.type = CompType::Ifm;
    TNQ_SetIfmState(peers.ifm, IFM_STATE_NO_PID);

    InitRecord(peers.partner, CompType::BackupTnq, peers.partner.pid, ctx);
    peers.partner.channel = nullptr;
    ForgetStandby(ctx);

    InitSocketPeer(ctx);
}

void TNQ_FreeAllCompInfo(TNQ_LOCAL_S& ctx) {
    PeerState& peers = ctx.peers;
    // First, so that the clients' going does not start the timer for the next one's turn.
    while (VerifyTurn* turn = peers.verifyTurns.PopFirst()) TNQ_Delete(turn);

    FreeFixedRecords(ctx);
    for (auto& fes : peers.fes) TNQ_FreeFesInfo(fes, ctx);
    for (auto& rsvp : peers.rsvp) TNQ_FreeRsvpInfo(rsvp, ctx);
    for (auto& sla : peers.sla) TNQ_FreeSlaInfo(sla, ctx);
    FreeNodes(peers.fei, ctx);
    FreeNodes(peers.arp, ctx);
}

TNQ_FES_INFO_S* TNQ_CreateFesInfo(uint32_t pid, TNQ_LOCAL_S& ctx) {
    auto* fes = TNQ_New<TNQ_FES_INFO_S>(MemClass::Peer, ctx);
    if (!fes) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "ALLOC FES INFO FAILED!");
        return nullptr;
    }
    InitRecord(*fes, CompType::Fes, pid, ctx);
    fes->ucServiceState = FesServiceState::Unavailable;
    ctx.peers.fes.PushFront(*fes);
    return fes;
}

TNQ_FES_INFO_S* TNQ_GetFesInfo(uint32_t pid, const TNQ_LOCAL_S& ctx) { return FindByPid(ctx.peers.fes, pid); }

void TNQ_FreeFesInfo(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    TNQ_ClearFesInfo(fes, ctx);
    ctx.peers.fes.Erase(fes);
    DestroyChannel(fes, "Destroy Fes instance", ctx);
    if (fes.fastDelTimer) {
        TNQ_INFO(ctx, "[FesFastDel]Free fes info.");
        TNQ_DeleteTimer(fes.fastDelTimer, ctx);
    }
    if (fes.tableStateTimer) {
        TNQ_INFO(ctx, "delete fes table state timer.");
        TNQ_DeleteTimer(fes.tableStateTimer, ctx);
    }
    TNQ_Delete(&fes);
}

TNQ_SLA_COMP_INFO_S* TNQ_CreateSlaCompInfo(uint32_t pid, TNQ_LOCAL_S& ctx) {
    auto* sla = TNQ_New<TNQ_SLA_COMP_INFO_S>(MemClass::Peer, ctx);
    if (!sla) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc Sla info failed!");
        return nullptr;
    }
    InitRecord(*sla, CompType::Sla, pid, ctx);
    ctx.peers.sla.PushFront(*sla);
    return sla;
}

TNQ_SLA_COMP_INFO_S* TNQ_GetSlaCompInfo(uint32_t pid, const TNQ_LOCAL_S& ctx) { return FindByPid(ctx.peers.sla, pid); }

void TNQ_FreeSlaInfo(TNQ_SLA_COMP_INFO_S& sla, TNQ_LOCAL_S& ctx) {
    TNQ_ClearSlaInfo(sla, ctx);
    ctx.peers.sla.Erase(sla);
    DestroyChannel(sla, "Destroy sla instance", ctx);
    TNQ_Delete(&sla);
}

Result TNQ_CreateVfyInfo(TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    if (peer.verifyLog) {
        TNQ_INFO(ctx, "verify info exist while malloc memroy.");
        return TNQ_OK;
    }
    peer.verifyLog = TNQ_New<TNQ_VFY_INFO_S>(MemClass::Peer, ctx);
    if (!peer.verifyLog) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc verify info failed!");
        return TNQ_ERR_FAILED;
    }
    peer.verifyLogSlot = 0;
    return TNQ_OK;
}

void TNQ_FreeVfyInfo(TNQ_COMP_INFO_S& peer) {
    TNQ_Delete(peer.verifyLog);
    peer.verifyLog = nullptr;
}
