// What the master does when the HA framework says that a peer has come or gone.
//
// The new status is in the peer's record by the time its handler runs. A peer that is gone has lost
// all it knew, so whatever is queued for it is dropped; when it is back, the two start anew.
#include "channels/arp.h"
#include "channels/ifm.h"
#include "channels/route.h"
#include "fes/fei.h"
#include "frame/dispatch.h"
#include "frame/jobs.h"
#include "frame/peer_timers.h"
#include "frame/peers.h"
#include "frame/pipe.h"
#include "ha/client_smoothing.h"
#include "liveness/gfd.h"
#include "lspc/srte.h"
#include "slspm/ring.h"
#include "store/rsvp.h"
#include "tnlc/oam.h"
#include "tnq/channel.h"

namespace {

// Both numberings that start over with a new session use this: the report number next expected
// from an FEI instance, and the number sent with the registration to IFM.
constexpr uint32_t kFirstSequenceNumber = 1;

// Marks the peer available and leaves the instance as it is; Reopen is for the peers whose channel
// must start from a reset one.
void Open(Channel channel) { QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE); }

// The reset has to come first: done after the peer is marked available, it would hit an instance
// already open for the new session.
void Reopen(Channel channel) {
    QWIXT_ResetInstance(channel);
    Open(channel);
}

// The result tells whether the channel exists, so a caller with several channels can stop at the
// first one missing. The text passed in is what shows in the log which channel it was.
bool OpenOrReport(Channel channel, const char* missingText, TNQ_LOCAL_S& ctx) {
    if (!channel) TNQ_ERROR(ctx, "%s", missingText);
    Open(channel);
    return channel != nullptr;
}

// The channel is not opened here; the state machine gets the change as an input and takes it from
// there.
void TNQ_ProcTemCompStatus(TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(tem)) {
        TNQ_INFO(ctx, "TEM's status is changed to HA_PARTNER_STATE_AVAILABLE!");
        TNQ_CreateVfyInfo(tem, ctx);
        // Without a channel the state machine is not told of the arrival, and only the
        // verification data is made.
        if (tem.channel) TNQ_HA_RunTnqiCompFsm(tem, TNQ_COMP_INPUT_AVAILABLE, ctx);
    } else {
        TNQ_INFO(ctx, "TEM's status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        // The state machine runs before the clear, so it still finds the record as it was while
        // TEM was there. RESM is handled the other way round.
        TNQ_HA_RunTnqiCompFsm(tem, TNQ_COMP_INPUT_UNAVAILABLE, ctx);
        TNQ_ClearTemInfo(tem, ctx);
    }
}

// Unlike most handlers this one passes on the result of the state machine, which ends up as the
// result of TNQ_ProcPartnerStatus. An RSVP without a channel counts as TNQ_OK.
Result TNQ_ProcRsvpCompStatus(TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(rsvp)) {
        TNQ_CreateVfyInfo(rsvp, ctx);
        TNQ_INFO(ctx, "RSVP's status is changed to available");
        return rsvp.channel ? TNQ_HA_RunTnqiCompFsm(rsvp, TNQ_COMP_INPUT_AVAILABLE, ctx) : TNQ_OK;
    }
    TNQ_INFO(ctx, "RSVP id %d's gone!", rsvp.pid);
    // The result is kept until after the clear, so the record is cleared even when the state
    // machine fails.
    const Result result = TNQ_HA_RunTnqiCompFsm(rsvp, TNQ_COMP_INPUT_UNAVAILABLE, ctx);
    TNQ_ClearRsvpInfo(rsvp, ctx);
    return result;
}

void TNQ_ProcFesCompStatus(TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(fes)) {
        TNQ_INFO(ctx, "FES's status is changed to HA_PARTNER_STATE_AVAILABLE");
        return Reopen(fes.channel);
    }
    TNQ_INFO(ctx, "FES's status is changed to HA_PARTNER_STATE_UNAVAILABLE");
    TNQ_ClearFesInfo(fes, ctx);
    // The agent's going away ends a fast delete that was still running. Without removing the
    // timer, its expiry could later turn Finished into TimedOut. The test comes after the clear,
    // so it relies on TNQ_ClearFesInfo leaving ucFastDelState alone.
    if (fes.ucFastDelState == FastDelState::Running) {
        fes.ucFastDelState = FastDelState::Finished;
        TNQ_DelFesFastDelTimer(fes, ctx);
        TNQ_ERROR(ctx, "[FesFastDel]Recv fes pid unavailable, finish fes fast del.");
    }
}

void TNQ_ProcZobanCompStatus(TNQ_COMP_INFO_S& zoban, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(zoban)) {
        TNQ_INFO(ctx, "ZOBAN's status is changed to HA_PARTNER_STATE_AVAILABLE!");
        Reopen(zoban.channel);
        // Labels still being waited for are requested again from both pools. This must follow
        // Reopen, since a reset after the requests would hit the channel they were just sent on.
        TNQ_AskAgainForWaitingSrLabels(LabelPool::Static, ctx);
        TNQ_AskAgainForWaitingSrLabels(LabelPool::Dynamic, ctx);
    } else {
        TNQ_INFO(ctx, "ZOBAN's status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        TNQ_ClearZobanInfo(zoban, ctx);
    }
}

void TNQ_ProcResmCompStatus(TNQ_COMP_INFO_S& resm, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(resm)) {
        TNQ_INFO(ctx, "RESM's status is changed to HA_PARTNER_STATE_AVAILABLE!");
        TNQ_HA_RunResmCompFsm(resm, TNQ_COMP_INPUT_AVAILABLE, ctx);
    } else {
        TNQ_INFO(ctx, "RESM's status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        // Here the clear comes before the state machine, so RESM's state machine works on a record
        // that is already cleared, unlike those of TEM and RSVP.
        TNQ_ClearResmInfo(resm, ctx);
        TNQ_HA_RunResmCompFsm(resm, TNQ_COMP_INPUT_UNAVAILABLE, ctx);
    }
}

void TNQ_ProcTnlmCompStatus(TNQ_COMP_INFO_S& tnlm, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(tnlm)) {
        TNQ_INFO(ctx, "TNLM's status is changed to HA_PARTNER_STATE_AVAILABLE!");
        // The channel is opened without a reset, and commState is not touched here.
        Open(tnlm.channel);
    } else {
        TNQ_INFO(ctx, "TNLM's status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        TNQ_ClearTnlmInfo(tnlm, ctx);
    }
}

void TNQ_ProcSlaCompStatus(TNQ_COMP_INFO_S& sla, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(sla)) {
        TNQ_INFO(ctx, "SLA's status is changed to HA_PARTNER_STATE_AVAILABLE!");
        Open(sla.channel);
        // SLA has no registration step in this handler, so it counts as normal as soon as the
        // channel is open. Compare ARP, which goes to REGISTERING first.
        sla.commState = CommState::TNQ_COMP_STATE_NORMAL;
    } else {
        TNQ_INFO(ctx, "SLA's status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        TNQ_ClearSlaInfo(sla, ctx);
    }
}

void TNQ_ProcGfdCompStatus(GfdPeer& gfd, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsAvailable(gfd)) {
        TNQ_INFO(ctx, "GFD's status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        // The job is keyed by the pid, so it is created while the record still holds it, before
        // the clear.
        TNQ_CreateDeleteSubscribeDataJob(gfd.pid, ctx);
        TNQ_ClearGfdInfo(gfd, ctx);
        // What was collected came from the instance now gone, so the collection counts as
        // incomplete until it is done again.
        ctx.peers.GfdCollectComplete = false;
        return;
    }
    TNQ_INFO(ctx, "GFD's status is changed to HA_PARTNER_STATE_AVAILABLE!");
    // The three channels are opened in this order and the first missing one ends the handler. If
    // bfdi is null, for example, gfd.channel is already open, gfdi is not touched, commState keeps
    // its value and no registration goes out.
    for (Channel channel : {gfd.channel, gfd.bfdi, gfd.gfdi}) {
        if (!OpenOrReport(channel, "Mmgr inst is NULL.\r\n", ctx)) return;
    }
    gfd.commState = CommState::TNQ_COMP_STATE_NORMAL;
    TNQ_INFO(ctx, "Send register message to gfd.");
    TNQ_SendGfdiRegisterMsg(gfd.gfdi, ctx);
}

void TNQ_ProcGtpoamCompStatus(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsAvailable(gtpoam)) {
        TNQ_INFO(ctx, "GTPOAM status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        // As for GFD, the job takes the pid before the clear.
        TNQ_CreateDeleteSubscribeDataJob(gtpoam.pid, ctx);
        return TNQ_ClearGtpoamInfo(gtpoam, ctx);
    }
    TNQ_INFO(ctx, "GTPOAM's status is changed to HA_PARTNER_STATE_AVAILABLE!");
    // The chain stops at the first missing channel, so each text is logged only for its own
    // channel and the later ones stay unopened. Registration needs all three.
    if (!OpenOrReport(gtpoam.channel, "TNQI mmgr inst is NULL.\r\n", ctx) ||
        !OpenOrReport(gtpoam.gfdi, "GTPOAM mmgr inst is NULL.\r\n", ctx) ||
        !OpenOrReport(gtpoam.gtpoami, "GTPOAMI mmgr inst is NULL.\r\n", ctx)) {
        return;
    }
    gtpoam.commState = CommState::TNQ_COMP_STATE_NORMAL;
    TNQ_INFO(ctx, "Send register message to gfdi(GTPOAM).");
    TNQ_SendGfdiRegisterMsg(gtpoam.gfdi, ctx);
}

void TNQ_ProcRm4CompStatus(TNQ_COMP_INFO_S& rm4, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(rm4)) {
        TNQ_INFO(ctx, "RM4's status is changed to HA_PARTNER_STATE_AVAILABLE!");
        Open(rm4.channel);
        // The service is applied for on each arrival, and only once the channel is open to carry
        // the request.
        TNQ_SendCtrlMsgToRM4(TNQ_RMI_OPER_APPLY_SERVICE, ctx);
    } else {
        TNQ_INFO(ctx, "RM4's status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        TNQ_ClearRm4Info(rm4, ctx);
        // The two route managers have their channel marked unavailable explicitly after the clear;
        // the other handlers here leave that out.
        QWIXT_SetPeerStatus(rm4.channel, QWIXT_PEER_UNAVAILABLE);
    }
}

void TNQ_ProcRm6CompStatus(TNQ_COMP_INFO_S& rm6, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsAvailable(rm6)) {
        TNQ_INFO(ctx, "RM6's status is changed to HA_PARTNER_STATE_AVAILABLE!");
        Open(rm6.channel);
        // Same steps as for RM4, but with RM6's own channel and control message, so either manager
        // can come and go without the other.
        TNQ_SendCtrlMsgToRM6(TNQ_RMI_OPER_APPLY_SERVICE, ctx);
    } else {
        TNQ_INFO(ctx, "RM6's status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        TNQ_ClearRm6Info(rm6, ctx);
        QWIXT_SetPeerStatus(rm6.channel, QWIXT_PEER_UNAVAILABLE);
    }
}

void TNQ_ProcFEICompStatus(TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsAvailable(fei)) {
        TNQ_INFO(ctx, "FEI status is changed to HA_PARTNER_STATE_UNAVAILABLE!");
        return TNQ_ClearFEIInfo(fei, ctx);
    }
    TNQ_INFO(ctx, "FEI's status is changed to HA_PARTNER_STATE_AVAILABLE!");
    Open(fei.channel);
    // A returning instance counts its reports from 1 again. With the old expectation kept, say 8,
    // its first report would not match.
    fei.uiExpReportSn = kFirstSequenceNumber;
    fei.commState = CommState::TNQ_COMP_STATE_NORMAL;

    // All that an engine instance has to tell is the state of rings' protection.
    if (!TNQ_SLSPM_HasRingAps(ctx)) {
        TNQ_INFO(ctx, "Do not have Ring aps, no need send smooth request!");
    } else if (TNQ_SendFeiSmoothRequest(TNQ_FEII_OPER_SMOOTH_REQUEST, fei, ctx) == TNQ_OK) {
        // The state moves to REQUEST only when the request was sent, so a failed send does not
        // leave the instance waiting for an answer.
        TNQ_SetPassiveSmoothState(fei, PASSIVE_SMOOTH_STATE_REQUEST);
    }
}

void TNQ_ProcARPCompStatus(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsAvailable(arp)) {
        TNQ_INFO(ctx, "ARP id %d's gone!", arp.pid);
        return TNQ_ClearARPInfo(arp, ctx);
    }
    TNQ_INFO(ctx, "ARP's status is changed to available, pid = %u", arp.pid);
    // Set before the message goes out, so the record already says REGISTERING when ARP's answer
    // comes.
    arp.commState = CommState::TNQ_COMP_STATE_REGISTERING;
    Reopen(arp.channel);
    TNQ_SendRegisterArpMsg(arp, ctx);
}

Result TNQ_ProcIfmCompStatus(const BEQ_PARTNER_INFO_S& status, const IfmPeer& ifm, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "receive IFM component status change message!");
    if (status.state == HA_PARTNER_STATE_UNAVAILABLE) {
        TNQ_INFO(ctx, "IFM pid:%d unavailable!", status.pid);
        TNQ_LogHaEvent("IFM state unavailable", ctx);
        return TNQ_ProcIfmCompStatusChange(status.pid, IfmEvent::Unavailable, ctx);
    }
    // Only a repeated arrival is dropped here. A repeated loss goes through the whole loss
    // handling again.
    if (TNQ_IsAvailable(ifm)) {
        TNQ_INFO(ctx, "Duplicated notify IFM state:0x%x ,Pid:0x%x", ifm.state, status.pid);
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "IFM pid:%d available!", status.pid);
    TNQ_LogHaEvent("IFM state available", ctx);
    return TNQ_ProcIfmCompStatusChange(status.pid, IfmEvent::Available, ctx);
}

// A record's type says which extension it has.
template <class Record, class R>
Result Run(R (*handler)(Record&, TNQ_LOCAL_S&), const char* name, TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "receive %s component status change message!", name);
    // A void handler has no failure to report and yields TNQ_OK. The branch is chosen at compile
    // time, since a void call could not be returned as a Result.
    if constexpr (std::is_void_v<R>) {
        // The cast is not checked at run time. It holds because React picks the handler by the
        // record's type, so a new case there must name a handler that takes that type's own
        // record.
        handler(static_cast<Record&>(peer), ctx);
        return TNQ_OK;
    } else {
        return handler(static_cast<Record&>(peer), ctx);
    }
}

Result React(TNQ_COMP_INFO_S& peer, uint32_t pid, TNQ_LOCAL_S& ctx) {
    switch (peer.type) {
        case CompType::Tem: return Run(TNQ_ProcTemCompStatus, "TEM", peer, ctx);
        case CompType::Rsvp: return Run(TNQ_ProcRsvpCompStatus, "RSVP", peer, ctx);
        case CompType::Fes: return Run(TNQ_ProcFesCompStatus, "FES", peer, ctx);
        case CompType::Zoban: return Run(TNQ_ProcZobanCompStatus, "ZOBAN", peer, ctx);
        case CompType::Resm: return Run(TNQ_ProcResmCompStatus, "RESM", peer, ctx);
        case CompType::Tnlm: return Run(TNQ_ProcTnlmCompStatus, "TNLM", peer, ctx);
        case CompType::Sla: return Run(TNQ_ProcSlaCompStatus, "SLA", peer, ctx);
        case CompType::Gfd: return Run(TNQ_ProcGfdCompStatus, "GFD", peer, ctx);
        case CompType::Rm4: return Run(TNQ_ProcRm4CompStatus, "RM4", peer, ctx);
        case CompType::Rm6: return Run(TNQ_ProcRm6CompStatus, "RM6", peer, ctx);
        case CompType::Gtpoam: return Run(TNQ_ProcGtpoamCompStatus, "GTPOAM", peer, ctx);
        case CompType::Fei: return Run(TNQ_ProcFEICompStatus, "FEI", peer, ctx);
        case CompType::Arp: return Run(TNQ_ProcARPCompStatus, "ARP", peer, ctx);
        // IFM would end here as unknown too, but ApplyStatus sends it elsewhere before calling
        // React.
        default:
            TNQ_PEER_ERROR(ctx, ErrorType::Platform, Interface::HaControl, TNQ_NO_MSG_TYPE, "UNKOWN COMP PID: %u", pid);
            return TNQ_ERR;
    }
}

// The order of the checks matters: the socket before the role, because a standby handles it too;
// the role before the lookup; IFM before the comparison of states, because it takes a path of its
// own.
Result ApplyStatus(const BEQ_PARTNER_INFO_S& status, TNQ_LOCAL_S& ctx) {
    // The standby has sockets of its own.
    if (status.pid == ctx.peers.socket.pid) {
        TNQ_INFO(ctx, "receive SOCK component status change message!");
        return TNQ_ProcSockCompStatus(status, ctx);
    }
    if (!TNQ_IsMaster(ctx)) {
        // Being told of a peer while not master is no failure, so it is counted and logged but
        // answered with TNQ_OK.
        ++ctx.peers.statusesIgnoredOnStandby;
        TNQ_ERROR(ctx, "Only primary Tnq should process partner status msg!");
        return TNQ_OK;
    }

    TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(status.pid, ctx);
    if (!peer) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Get Comp Info By Pid[0x%x] failed.", status.pid);
        return TNQ_OK;
    }
    if (peer->type == CompType::Ifm) return TNQ_ProcIfmCompStatus(status, ctx.peers.ifm, ctx);
    // Handlers therefore run only on a real change. A second "available" for FES, for instance,
    // would otherwise reset a channel that is in use.
    if (peer->partnerState == status.state) {
        TNQ_INFO(ctx, "Duplicated state 0x%x is received for Pid [0x%x]", status.state, status.pid);
        return TNQ_OK;
    }
    // This must precede React: the handlers choose their branch from the record, so with the old
    // state still in it an arrival would be treated as a loss.
    peer->partnerState = status.state;
    return React(*peer, status.pid, ctx);
}

void AddIfmPid(uint32_t pid, IfmPeer& ifm, TNQ_LOCAL_S& ctx) {
    // A different pid means a different IFM instance, and the channel to the old one is of no use.
    // Going from pid 5 to 9 destroys it; from 0, or from 5 to 5, it is kept. The creation below
    // relies on the destroyed channel being null.
    if (ifm.pid != 0 && ifm.pid != pid) QWIXT_DestroyInstance(ifm.channel);
    ifm.pid = pid;
    TNQ_SetIfmState(ifm, IFM_STATE_PID_KNOWN);
    if (!ifm.channel) TNQ_CreateIfmMmgrInst(ctx);
    // Another role still keeps the pid and the channel up to date; the subscription follows with
    // TNQ_SubscribeAllComp.
    if (TNQ_IsMaster(ctx)) TNQ_SubscribeUnlessStandby(pid, CompType::Ifm, ctx);
}

void DeleteIfmPid(uint32_t pid, IfmPeer& ifm, TNQ_LOCAL_S& ctx) {
    ifm.pid = 0;
    TNQ_SetIfmState(ifm, IFM_STATE_NO_PID);
    QWIXT_DestroyInstance(ifm.channel);
    // The pid must come from the parameter, because the record's own was set to 0 above.
    if (TNQ_IsMaster(ctx)) TNQ_UnSubscribeUnlessStandby(pid, CompType::Ifm, ctx);
}

void IfmHasCome(uint32_t pid, IfmPeer& ifm, TNQ_LOCAL_S& ctx) {
    // An arrival is refused until a pid has been added. The caller still returns TNQ_OK, so only
    // the log shows it.
    if (ifm.state == IFM_STATE_NO_PID) {
        TNQ_INFO(ctx, "Proc IFM PID=0x%x available failed", pid);
        return;
    }
    TNQ_SetIfmState(ifm, IFM_STATE_AVAILABLE);
    if (!ifm.channel) TNQ_CreateIfmMmgrInst(ctx);
    Reopen(ifm.channel);
    TNQ_IfmSendRegisterMsg(kFirstSequenceNumber, false, ctx);
}

void IfmHasGone(IfmPeer& ifm, TNQ_LOCAL_S& ctx) {
    // The state goes back one step only: the pid stays known, so a later arrival is accepted
    // without the pid being added again.
    TNQ_SetIfmState(ifm, IFM_STATE_PID_KNOWN);
    // The channel is reset but not destroyed, so IfmHasCome can use it again.
    QWIXT_ResetInstance(ifm.channel);
    TNQ_IfmRunCallBackFun(TNQ_IFM_ALL_INTERFACES, IfmNotice::ManagerDown, ctx);
    TNQ_ProcIfJobStart(TNQ_OwnJobKey(TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO, ctx), ctx);
    TNQ_IfmSendUnSubscribeMsgByPhyType(TNQ_IFM_SUBSCRIBED_PHY_TYPE, ctx);
}

}  // namespace

Result TNQ_ProcPartnerStatus(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    BEQ_PARTNER_INFO_S status{};
    if (ZOK_RESULT result = BEQ_GetPartnerInfo(message, status); result != ZOK_OK) {
        // A message that cannot be read is counted and left unacknowledged, and no peer's record
        // is touched.
        ++ctx.peers.unreadableStatuses;
        TNQ_LAST_ERROR(ctx, ErrorType::Platform, "Get the partner infor subbscribed failed,[uiHaRetCode = 0x%x]",
                       result);
        return TNQ_ERR;
    }
    // The acknowledgement confirms receipt, not success: it goes out before the status is applied,
    // and a later failure is only logged and returned.
    BEQ_PartnerStatusAck(message);

    const Result result = ApplyStatus(status, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "TNQ Process partner status failed! return code = %d", result);
    return result;
}

// Moves the IFM record between three states: no pid, pid known, available. Adding a pid leads to
// the second, an arrival from there to the third, a loss back to the second, and deleting the pid
// to the first from anywhere. The result is TNQ_OK whatever happens, so a refused event shows only
// in the log.
Result TNQ_ProcIfmCompStatusChange(uint32_t pid, IfmEvent event, TNQ_LOCAL_S& ctx) {
    IfmPeer& ifm = ctx.peers.ifm;
    switch (event) {
        case IfmEvent::PidAdded: AddIfmPid(pid, ifm, ctx); break;
        case IfmEvent::PidDeleted: DeleteIfmPid(pid, ifm, ctx); break;
        case IfmEvent::Available: IfmHasCome(pid, ifm, ctx); break;
        case IfmEvent::Unavailable: IfmHasGone(ifm, ctx); break;
        case IfmEvent::None: break;
    }
    return TNQ_OK;
}
