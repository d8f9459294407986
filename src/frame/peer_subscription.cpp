// Subscriptions to the peers' status. Only a master holds them: it takes them all when it is promoted,
// and gives them up when it is demoted.
#include "fes/channel.h"
#include "frame/peers.h"
#include "frame/support_channel.h"
#include "kot/kot.h"
#include "selfping/socket.h"
#include "tnq/log.h"

namespace {

using PeerAction = void (*)(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);

// SLA has a fixed name here; the other types take theirs from TNQ_GetCompTypeString.
const char* NameOf(const TNQ_COMP_INFO_S& peer) {
    return peer.type == CompType::Sla ? "SLA" : TNQ_GetCompTypeString(peer.type);
}

// A failure is logged and goes no further, so one peer that cannot be subscribed to does not keep
// the rest from their turn.
void Subscribe(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    if (TNQ_SubscribeCompStatusByPid(peer.pid, peer.type, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Subscribe %s status failed, PID=0x%x", NameOf(peer), peer.pid);
    }
}

// Has the same signature as Subscribe, so that ForMainPeers can take either of them.
void Unsubscribe(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    if (TNQ_UnSubscribeCompStatusByPid(peer.pid, peer.type, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Unsubscribe %s status failed, PID=0x%x", NameOf(peer), peer.pid);
    }
}

// Both directions walk this one list, so a peer added here is subscribed to on promotion and given
// up on demotion without a second change.
void ForMainPeers(PeerAction action, TNQ_LOCAL_S& ctx) {
    const PeerState& peers = ctx.peers;
    for (const TNQ_COMP_INFO_S* peer : {&peers.tem, &peers.tnlm, &peers.resm, &peers.zoban}) action(*peer, ctx);
    // GFD and GTPOAM have record types of their own, and a braced list of pointers needs a single
    // type, so they are passed separately and convert to the base record in the call.
    action(peers.gfd, ctx);
    action(peers.gtpoam, ctx);
}

}  // namespace

Result TNQ_SubscribeCompStatusByPid(uint32_t pid, CompType type, TNQ_LOCAL_S& ctx) {
    const char* name = TNQ_GetCompTypeString(type);
    // The end of the recovery subscribes to all peers.
    if (TNQ_BAS_KOT_IsSupportSoftreset(ctx) && !TNQ_BAS_KOT_IsAllTableEndRecovery(ctx)) {
        TNQ_ERROR(ctx, "soft-reset recover is going on, wait until finished.(Comp: %s, PID: 0x%x", name, pid);
        // TNQ_OK here means put off, not subscribed: no request has been sent, and the caller
        // cannot tell the difference.
        return TNQ_OK;
    }

    TNQ_INFO(ctx, "Subscribe %s comp status: pid is 0x%x", name, pid);
    // A pid of 0 stands for a peer that is not known yet. It is logged but is no failure, so the
    // walk over all peers can pass over records not filled in.
    if (pid == 0) {
        TNQ_LAST_ERROR(ctx, ErrorType::Subscribe, "Subscribe %s comp status: pid is zero", name);
        return TNQ_OK;
    }
    // Carries the component's own id and the pid it wants to hear about. The status itself arrives
    // later, through TNQ_ProcPartnerStatus.
    const Result result =
        TNQ_ReliableSendCtrlMsgToDru(MSG_HA_SUBSCRIBE, TNQ_DRU_REQUEST, TNQ_OK, ctx.self.TnqCid, pid, ctx);
    if (result != TNQ_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::Subscribe, "BEQ subscribe comp(pid:0x%x) failed(ret:%d)", pid, result);
        return result;
    }
    TNQ_INFO(ctx, "TNQ Subscribe comp(pid:0x%x) SUCC", pid);
    return TNQ_OK;
}

// Unlike subscribing, this does not wait for a soft-reset recovery to end; the request goes out at
// once unless the pid is 0.
Result TNQ_UnSubscribeCompStatusByPid(uint32_t pid, CompType type, TNQ_LOCAL_S& ctx) {
    const char* name = TNQ_GetCompTypeString(type);
    TNQ_INFO(ctx, "UnSubscribe %s comp status: pid is 0x%x", name, pid);
    if (pid == 0) {
        TNQ_LAST_ERROR(ctx, ErrorType::Subscribe, "UnSubscribe %s comp status: pid is zero", name);
        return TNQ_OK;
    }
    const Result result =
        TNQ_ReliableSendCtrlMsgToDru(MSG_HA_UNSUBSCRIBE, TNQ_DRU_REQUEST, TNQ_OK, ctx.self.TnqCid, pid, ctx);
    if (result != TNQ_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::Subscribe, "BEQ UnSubscribe comp(pid:0x%x) failed(ret:%d)", pid, result);
        return result;
    }
    TNQ_INFO(ctx, "TNQ Unsubscribe comp(pid:0x%x) SUCC", pid);
    return TNQ_OK;
}

// Turns away a standby and nothing else, which is not the same as asking for a master. For a
// standby there is nothing to do, so the answer is TNQ_OK.
Result TNQ_SubscribeUnlessStandby(uint32_t pid, CompType type, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to subs comp info");
        return TNQ_OK;
    }
    const Result result = TNQ_SubscribeCompStatusByPid(pid, type, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "subscribe comp status failed, PID=0x%x", pid);
    return result;
}

// Takes the pid as a parameter instead of reading the record, because DeleteIfmPid has already set
// the record's pid to 0 when it calls this.
Result TNQ_UnSubscribeUnlessStandby(uint32_t pid, CompType type, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to UnSubs comp info");
        return TNQ_OK;
    }
    const Result result = TNQ_UnSubscribeCompStatusByPid(pid, type, ctx);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "Unsubscribe comp status failed, PID=0x%x", pid);
    return result;
}

void TNQ_SubscribeAllComp(TNQ_LOCAL_S& ctx) {
    const PeerState& peers = ctx.peers;
    ForMainPeers(Subscribe, ctx);
    // The forwarding agents go through a function of their own here, while TNQ_UnSubscribeAllComp
    // walks their records one by one.
    TNQ_SubScribeFes(ctx);
    for (const auto& rsvp : peers.rsvp) Subscribe(rsvp, ctx);
    for (const auto& sla : peers.sla) Subscribe(sla, ctx);
    Subscribe(peers.rm4, ctx);
    Subscribe(peers.rm6, ctx);
    Subscribe(peers.ifm, ctx);
    for (const auto& fei : peers.fei) Subscribe(fei, ctx);
    for (const auto& arp : peers.arp) Subscribe(arp, ctx);
    // ApplyStatus recognises the socket component by this same pid, ahead of its check of the
    // role.
    if (TNQ_SubscribeCompStatusByPid(peers.socket.pid, CompType::Sock, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Subscribe SOCK status failed, SOCK CID=0x%x", peers.socket.pid);
    }
}

// The subscriptions to the route managers and the interface manager stay; a standby ignores what they bring.
void TNQ_UnSubscribeAllComp(TNQ_LOCAL_S& ctx) {
    PeerState& peers = ctx.peers;
    ForMainPeers(Unsubscribe, ctx);
    for (const auto& fes : peers.fes) Unsubscribe(fes, ctx);
    for (const auto& rsvp : peers.rsvp) Unsubscribe(rsvp, ctx);
    for (const auto& sla : peers.sla) Unsubscribe(sla, ctx);
    for (const auto& fei : peers.fei) Unsubscribe(fei, ctx);
    for (const auto& arp : peers.arp) Unsubscribe(arp, ctx);

    // Once the subscription is given up no status will report the loss, so it is entered by hand.
    // State and tick are set before the state machine runs, so that it finds a record that agrees
    // with its input.
    peers.socket.partnerState = HA_PARTNER_STATE_UNAVAILABLE;
    peers.socket.lastChangeTick = KEW_GetCpuTick();
    TNQ_RunSockCmptFsm(SockCompInput::Unavailable, ctx);
    if (TNQ_UnSubscribeCompStatusByPid(peers.socket.pid, CompType::Sock, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Unsubscribe SOCK status failed, SOCK CID=0x%x", peers.socket.pid);
    }
}
