// A channel whose send failed waits to be released. The platform says when a way is free again, and in
// case that word is lost a heartbeat releases the channels too. The same heartbeat keeps the jobs moving.
// While it beats fast, each tick serves only one group of channels.
#include "frame/flow_release.h"

#include <utility>

#include "frame/event_log.h"
#include "frame/peers.h"
#include "frame/timers.h"
#include "tnq/log.h"
#include "zok/qwixt.h"

namespace {

// The count runs over full passes, so passes 6, 12, 18 and so on do the suppression run. At the
// idle period of 5000 ms that is once in 30 s.
constexpr uint32_t kFullPassesPerSuppressRun = 6;
// The table of groups has 11 entries, so steps 11, 12 and 13 of a round find no group. With ticks
// 50 ms apart a round takes 14 * 50 = 700 ms, and that is how long a group waits for its next
// turn.
constexpr uint32_t kSlowSteps = 14;

// A null channel counts as released and gives TNQ_OK without a call to the library, so the callers
// below can pass a peer's channel unchecked.
Result Release(Channel channel) { return channel ? QWIXT_ProcessFlowctrlRelease(channel) : TNQ_OK; }

template <class Peers>
void ReleaseEach(const Peers& peers) {
    for (const TNQ_COMP_INFO_S& peer : peers) Release(peer.channel);
}

void ReleaseFirstFes(const PeerState& peers) {
    // One FES is served here, the first that has a channel, while the FEI, RSVP and SLA peers are
    // released one and all. If no entry has a channel, nothing happens.
    if (const auto* fes = peers.fes.FindIf([](const TNQ_FES_INFO_S& one) { return one.channel != nullptr; })) {
        Release(fes->channel);
    }
}

// The further channels of the two peers that have three.
Result TNQ_ProcessMultiMmgrInst(const TNQ_COMP_INFO_S& peer, const PeerState& peers) {
    // The peer's main channel is left to the caller. Of the two results the first is dropped and
    // the second returned.
    switch (peer.type) {
        case CompType::Gfd: Release(peers.gfd.bfdi); return Release(peers.gfd.gfdi);
        case CompType::Gtpoam: Release(peers.gtpoam.gtpoami); return Release(peers.gtpoam.gfdi);
        default: return TNQ_OK;
    }
}

void TNQ_IsTriggerSchedule(TNQ_LOCAL_S& ctx) {
    // A set JobFlag costs one tick: the exchange clears it and the trigger is skipped. The next
    // tick triggers again unless the flag has been set in the meantime.
    if (!std::exchange(ctx.jobs.JobFlag, false)) ZOK_JOB_TriggerSchedule(ctx.jobs.lib);
}

// Apart from the socket's, these channels are served by the full pass and have no place in the
// slow steps.
void TNQ_ProcFlowReleaseTimer2(const PeerState& peers) {
    Release(peers.socket.channel);
    Release(peers.ifm.channel);
    Release(peers.supportChannel);
    Release(peers.gtpoam.gtpoami);
    Release(peers.gtpoam.gfdi);
    Release(peers.gtpoam.channel);
}

void TNQ_ProcFlowReleaseTimer(TNQ_LOCAL_S& ctx) {
    const PeerState& peers = ctx.peers;
    Release(peers.tem.channel);
    ReleaseFirstFes(peers);
    ReleaseEach(peers.fei);
    Release(peers.gfd.bfdi);
    Release(peers.gfd.gfdi);
    Release(peers.tnlm.channel);
    Release(peers.resm.channel);
    Release(peers.zoban.channel);
    Release(peers.partner.channel);
    ReleaseEach(peers.rsvp);
    ReleaseEach(peers.sla);
    TNQ_ProcFlowReleaseTimer2(peers);
    Release(peers.gfd.channel);
    if (++ctx.timers.fullFlowReleasePasses % kFullPassesPerSuppressRun == 0) TNQ_LogSuppress_Info_Process(ctx);
}

void TNQ_ProcFlowReleaseTimerSlow(TNQ_LOCAL_S& ctx) {
    // The steps beyond these serve no group.
    constexpr void (*kGroups[])(const PeerState&) = {
        [](const PeerState& peers) { Release(peers.tem.channel); },
        [](const PeerState& peers) { ReleaseEach(peers.rsvp); },
        ReleaseFirstFes,
        [](const PeerState& peers) { Release(peers.gfd.bfdi); },
        [](const PeerState& peers) { Release(peers.tnlm.channel); },
        [](const PeerState& peers) { Release(peers.resm.channel); },
        [](const PeerState& peers) { Release(peers.partner.channel); },
        [](const PeerState& peers) { Release(peers.gfd.gfdi); },
        [](const PeerState& peers) { Release(peers.zoban.channel); },
        [](const PeerState& peers) { ReleaseEach(peers.sla); },
        [](const PeerState& peers) { ReleaseEach(peers.fei); },
    };

    uint32_t& step = ctx.timers.slowFlowReleaseStep;
    // Without the range check, steps 11 to 13 would index past the end of the table.
    if (step < std::size(kGroups)) kGroups[step](ctx.peers);
    // These two channels are outside the table and are released on each slow tick, whichever group
    // has its turn.
    Release(ctx.peers.gfd.channel);
    Release(ctx.peers.socket.channel);
    // The step lives in the context, so full passes in between do not restart the round. Slow
    // ticks go on where they stopped.
    step = (step + 1) % kSlowSteps;
    TNQ_LogSuppress_Info_Process(ctx);
}

}  // namespace

Result TNQ_ProcessDecongestMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx) {
    const auto notice = Load<YAX_DECONGEST_MSG_S>(message.data);
    // A wrong type and a message too short for the struct leave by the same exit and raise the
    // same counter.
    if (notice.ucMsgType != YAX_MSG_FLOW_RELEASE || !Holds<YAX_DECONGEST_MSG_S>(message.data)) {
        ++ctx.work.wrongDecongestMessages;
        TNQ_PEER_ERROR(ctx, ErrorType::Smooth, Interface::Tnlmi, TNQ_NO_MSG_TYPE,
                       "TNQ msg type is error, [ucMsgType = 0x%x]", notice.ucMsgType);
        return TNQ_OK;
    }
    // The socket is matched by its pid before the general lookup. It has one channel, so the
    // further channels below do not concern it.
    if (notice.pid == ctx.peers.socket.pid) {
        Release(ctx.peers.socket.channel);
        return TNQ_OK;
    }

    const TNQ_COMP_INFO_S* peer = TNQ_GetCompInfoByPid(notice.pid, ctx);
    if (!peer) {
        TNQ_LAST_ERROR(ctx, ErrorType::UnknownPeer, "Donot find the comp comm info, [pid = 0x%x]", Raw(notice.pid));
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "TNQ recv flow control release msg, [comp_type = 0x%x]", Raw(peer->type));
    // The result for the main channel is dropped. The caller gets that of the further channels,
    // which is TNQ_OK for peers other than Gfd and Gtpoam.
    Release(peer->channel);
    return TNQ_ProcessMultiMmgrInst(*peer, ctx.peers);
}

// The restore of the configuration may have started jobs before the timer exists.
void TNQ_StartFlowReleaseTimer(TNQ_LOCAL_S& ctx) {
    // If JobDelayFlag is already set at this point, the timer begins with 50 ms instead of 5000
    // ms.
    const TimerStart outcome =
        TNQ_StartPeriodTimer(ctx.timers.flowRelease, TimerType::FlowRelease, TNQ_ProtectPeriodMs(ctx), ctx);
    // A timer that already runs is logged but not counted as a failure to create one.
    if (outcome == TimerStart::AlreadyRunning) {
        TNQ_ERROR(ctx, "Flow Release timer still exists, pls check!\r\n");
    } else if (outcome != TimerStart::Started) {
        ++ctx.timers.flowReleaseCreateFailures;
        TNQ_ERROR(ctx, "Create FlowReleaseTimer Failed!\r\n");
    }
}

Result TNQ_TrigAndFlowReleaseCallBack(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S& ctx) {
    // Both kinds of pass need the trigger, so it comes before the choice between them.
    TNQ_IsTriggerSchedule(ctx);
    if (ctx.jobs.JobDelayFlag) {
        TNQ_ProcFlowReleaseTimerSlow(ctx);
    } else {
        TNQ_ProcFlowReleaseTimer(ctx);
    }
    return TNQ_OK;
}
