// Peers come and go: their PIDs, their status, and the support channel that carries the subscriptions.
#include "frame/peers.h"

#include "frame/jobs.h"
#include "frame/peer_timers.h"
#include "frame/support_channel.h"
#include "store/crc.h"
#include "store/interface.h"
#include "store/subscription.h"
#include "tests/support/component_test.h"
#include "tnq/channel.h"
#include "tnq/memory.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Subscription = sim::HaAgent::Subscription;
using PidHandler = Result (*)(uint32_t, uint32_t, TNQ_LOCAL_S&);

// The base from which the tests count up, so that peers in one test have distinct PIDs.
constexpr uint32_t kPid = 0x900;
// One signature for all kinds of peers lets a test take each of them through the same steps.
constexpr PidHandler kPidHandlers[] = {TNQ_ProcTnlmPidbyVr,   TNQ_ProcFesdsPidbyLr, TNQ_ProcGfdPidbyLr,
                                       TNQ_ProcGtpoamPidbyLr, TNQ_ProcWobexPidbyLr, TNQ_ProcRm4PidbyVr,
                                       TNQ_ProcRm6PidbyVr,    TNQ_ProcIfmPidbyLr};

// Peers are added through their PID handlers, after which the simulated agent receives the
// subscription and reports their status. Tests that need an odd or damaged status deliver it
// directly to the board instead.
class Peers : public ComponentTest {
protected:
    Peers() { StartMaster(); }

    // The Settle lets the subscription reach the agent before the agent reports the peer as
    // available. The result is dereferenced unchecked, so the handler must have created a record
    // for this PID.
    TNQ_COMP_INFO_S& Join(PidHandler handler, uint32_t pid = kPid) {
        handler(pid, TNQ_PID_ADD, ctx);
        Settle();
        haAgent.SetAvailable(pid);
        return *TNQ_GetCompInfoByPid(pid, ctx);
    }

    // Goes round the agent and its subscriptions, so a status can also be sent for a peer that
    // nobody subscribed to, and the handler's result can be seen.
    Result DeliverStatus(uint32_t pid, HA_PARTNER_STATE_E state) {
        return firstBoard.Deliver(haAgent.Encode(firstBoard.id, MSG_HA_PARTNER_STATUS, {pid, state}));
    }

    uint32_t Errors(ErrorType type) const { return ctx.diag.errorCounts[Raw(type)]; }
    bool Runs(const TNQ_JOB_KEY_S& key) const { return TNQ_FindJobCb(key, ctx) != nullptr; }
    bool Runs(TNQ_JOB_TYPE_E type) const { return Runs(TNQ_OwnJobKey(type, ctx)); }
};

TEST_F(Peers, EachKindIsSubscribedFollowedAndForgotten) {
    uint32_t pid = kPid;
    for (PidHandler handler : kPidHandlers) {
        // Also moves on to the next PID, so the line is needed even when no trace is printed. The
        // first handler gets kPid + 1, and kPid itself stays unknown.
        SCOPED_TRACE(++pid - kPid);
        // An operation that is none of add, set and delete is answered with TNQ_OK but must not
        // create a record.
        EXPECT_EQ(handler(pid, 3, ctx), TNQ_OK);
        EXPECT_EQ(TNQ_GetCompInfoByPid(pid, ctx), nullptr);

        handler(pid, TNQ_PID_SET, ctx);
        const TNQ_COMP_INFO_S& peer = Join(handler, pid);
        // The PID was announced twice, first as set and then as added by Join, and must still lead
        // to one subscription.
        EXPECT_EQ(std::ranges::count(haAgent.subscriptions, Subscription{firstBoard.id, pid}), 1);
        EXPECT_TRUE(TNQ_IsAvailable(peer));
        haAgent.SetUnavailable(pid);
        EXPECT_FALSE(TNQ_IsAvailable(peer));

        EXPECT_EQ(handler(pid, TNQ_PID_DELETE, ctx), TNQ_OK);
        Settle();
        EXPECT_FALSE(haAgent.IsSubscribed(firstBoard, pid));
        EXPECT_EQ(TNQ_GetCompInfoByPid(pid, ctx), nullptr);
    }
    // Nobody joined under kPid in the loop, so this deletion finds no peer. A count of exactly 1
    // also shows that no step of the loop was taken for an unknown peer.
    EXPECT_EQ(TNQ_ProcFesdsPidbyLr(kPid, TNQ_PID_DELETE, ctx), TNQ_ERR);
    EXPECT_EQ(Errors(ErrorType::UnknownPeer), 1u);
}

TEST_F(Peers, ARepeatedStatusIsOnlyAcknowledged) {
    TNQ_COMP_INFO_S& sla = Join(TNQ_ProcWobexPidbyLr);
    EXPECT_EQ(sla.commState, CommState::TNQ_COMP_STATE_NORMAL);
    // A mark: acting on the second "available" would be expected to put the state back to normal,
    // so its survival shows that the status was only answered.
    sla.commState = CommState::TNQ_COMP_STATE_REGISTERING;
    haAgent.SetAvailable(kPid);
    EXPECT_EQ(sla.commState, CommState::TNQ_COMP_STATE_REGISTERING);
    EXPECT_EQ(haAgent.statusAnswers.size(), 2u);
}

TEST_F(Peers, TheInterfaceManagersGoingIsActedOnEveryTime) {
    auto logged = [&](const char* text) {
        return std::ranges::count_if(firstBoard.Reports().events,
                                     [&](const auto& event) { return event.text.ends_with(text); });
    };
    Join(TNQ_ProcIfmPidbyLr);
    // Set by hand to show that a repeated "available" does not throw away what was reached since
    // the first one.
    ctx.peers.ifm.state |= IFM_STATE_REGISTERED;
    haAgent.SetAvailable(kPid);
    EXPECT_EQ(ctx.peers.ifm.state, IFM_STATE_AVAILABLE | IFM_STATE_REGISTERED);
    haAgent.SetUnavailable(kPid);
    // Unlike a repeated "available", a repeated "unavailable" is handled again, which the two log
    // lines show. The state falls back to the known PID, and the registration is lost with it.
    haAgent.SetUnavailable(kPid);
    EXPECT_EQ(ctx.peers.ifm.state, IFM_STATE_PID_KNOWN);
    EXPECT_EQ(logged("IFM state available"), 1);
    EXPECT_EQ(logged("IFM state unavailable"), 2);
}

TEST_F(Peers, AnEngineThatGoesEndsItsFastDelete) {
    // The cast holds because a peer that joins through this handler is recorded as a
    // TNQ_FES_INFO_S.
    auto& fes = static_cast<TNQ_FES_INFO_S&>(Join(TNQ_ProcFesdsPidbyLr));
    fes.ucFastDelState = FastDelState::Running;
    TNQ_CreateFesFastDelTimer(fes, ctx);
    haAgent.SetUnavailable(kPid);
    Advance(1h);
    EXPECT_EQ(fes.ucFastDelState, FastDelState::Finished);
}

TEST_F(Peers, AStatusThatCannotBeUsedChangesNothing) {
    const TNQ_COMP_INFO_S& tnlm = Join(TNQ_ProcTnlmPidbyVr);
    auto status = haAgent.Encode(firstBoard.id, MSG_HA_PARTNER_STATUS, {kPid, HA_PARTNER_STATE_UNAVAILABLE});
    while (status.data.size() > sizeof(ZOK_CTRL_HEADER_S)) {
        status.data.pop_back();
        // The length field follows each cut, so the message agrees with its own header and has to
        // be refused because its body is too short. The loop ends with a bare header.
        Store(status.data, 0, be16(status.data.size()));
        EXPECT_EQ(firstBoard.Deliver(status), TNQ_ERR);
    }
    // An unknown peer is counted as an error, yet the status is answered with TNQ_OK.
    EXPECT_EQ(DeliverStatus(kPid + 1, HA_PARTNER_STATE_UNAVAILABLE), TNQ_OK);
    EXPECT_EQ(Errors(ErrorType::UnknownPeer), 1u);
    // A status about the partner board is refused, even though its id is known.
    ctx.peers.partner.cid = secondBoard.id;
    EXPECT_EQ(DeliverStatus(secondBoard.id, HA_PARTNER_STATE_AVAILABLE), TNQ_ERR);

    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    EXPECT_EQ(DeliverStatus(kPid, HA_PARTNER_STATE_UNAVAILABLE), TNQ_OK);
    EXPECT_EQ(ctx.peers.statusesIgnoredOnStandby, 1u);
    // Neither the damaged messages nor the one ignored on standby may have reached the record.
    EXPECT_TRUE(TNQ_IsAvailable(tnlm));
}

TEST_F(Peers, AStandbyKeepsRecordsButSubscribesOnlyWhenPromoted) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    TNQ_ProcRm4PidbyVr(kPid, TNQ_PID_ADD, ctx);
    TNQ_ProcWobexPidbyLr(kPid + 1, TNQ_PID_ADD, ctx);
    Settle();
    EXPECT_THAT(haAgent.subscriptions, IsEmpty());
    haAgent.Promote(firstBoard);
    // The order is that of the promotion's walk over the kinds of peers, not that in which they
    // joined.
    EXPECT_THAT(haAgent.subscriptions,
                ElementsAre(Subscription{firstBoard.id, kPid + 1}, Subscription{firstBoard.id, kPid}));
}

TEST_F(Peers, AfterADemotionEveryPeerIsNewAgain) {
    uint32_t pid = kPid;
    for (PidHandler handler : kPidHandlers) Join(handler, ++pid);
    ctx.peers.ifmSubscribeDeferred = true;
    TNQ_ClearAllCompInfo(ctx);
    // The records and their PIDs stay and only the availability goes, so looking up each PID must
    // still succeed.
    for (; pid != kPid; --pid) EXPECT_FALSE(TNQ_IsAvailable(*TNQ_GetCompInfoByPid(pid, ctx))) << pid - kPid;
    EXPECT_EQ(ctx.peers.ifm.state, IFM_STATE_PID_KNOWN);
    EXPECT_FALSE(ctx.peers.ifmSubscribeDeferred);
}

TEST_F(Peers, AWithdrawnAgentLosesItsSubscriptionsOfBothKinds) {
    // Works for both trees by taking the element type from the tree. The key keeps its default
    // value, so one call for each tree is all it can serve.
    auto subscribe = [&](auto& tree, std::initializer_list<uint32_t> pids) {
        auto* subscription =
            TNQ_New<typename std::remove_cvref_t<decltype(tree)>::Element>(MemClass::Subscription, ctx);
        tree.Insert(*subscription);
        for (uint32_t pid : pids) {
            auto* subscriber = TNQ_New<TNQ_SUBS_COMP_INFO_S>(MemClass::Subscription, ctx);
            subscriber->pid = pid;
            subscription->subscribers.PushBack(*subscriber);
        }
    };
    Join(TNQ_ProcWobexPidbyLr);
    subscribe(ctx.lsps.lspSubscriptions, {kPid, kPid + 1});
    subscribe(ctx.lsps.tunnelSubscriptions, {kPid});
    TNQ_ProcWobexPidbyLr(kPid, TNQ_PID_DELETE, ctx);
    // The subscription lives on for its other subscriber.
    EXPECT_EQ(ctx.lsps.lspSubscriptions.First()->subscribers.Size(), 1u);
    // Here the agent was the only subscriber, so the whole subscription goes with it.
    EXPECT_TRUE(ctx.lsps.tunnelSubscriptions.Empty());
}

TEST_F(Peers, OppositeJobsNeverRunTogether) {
    struct Pair {
        Result (*start)(const TNQ_JOB_KEY_S&, TNQ_LOCAL_S&);
        TNQ_JOB_TYPE_E build, tearDown;
        // Refers to the flag in the context, so it shows the value after each start.
        bool& deferred;
    };
    // Checked before any interface exists; the interfaces created next give all four jobs
    // something to work on.
    EXPECT_EQ(TNQ_ProcIfJobStart(TNQ_OwnJobKey(TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO, ctx), ctx), TNQ_JOB_NO_DATA);
    TNQ_CreateIfCb(1, ctx);
    TNQ_CreateCrcIfCb(1, ctx);
    for (const Pair& pair : {Pair{TNQ_ProcIfJobStart, TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO,
                                  TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO, ctx.peers.ifmSubscribeDeferred},
                             Pair{TNQ_ProcBfdJobStart, TNQ_JOB_TYPE_CREATE_CRC_BFD, TNQ_JOB_TYPE_DELETE_CRC_BFD,
                                  ctx.peers.crcBfdCreateDeferred}}) {
        auto start = [&](TNQ_JOB_TYPE_E type) { return pair.start(TNQ_OwnJobKey(type, ctx), ctx); };
        firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::Job));
        // A failed start must leave nothing that blocks the next one, which succeeds since only
        // one allocation fails.
        EXPECT_EQ(start(pair.build), TNQ_ERR);
        EXPECT_EQ(start(pair.build), TNQ_OK);
        EXPECT_TRUE(Runs(pair.build));

        // Tearing down ends the running build. The build asked for next is only noted as deferred,
        // and one more request to tear down cancels that note, since the latest request counts.
        start(pair.tearDown);
        start(pair.build);
        EXPECT_TRUE(Runs(pair.tearDown) && !Runs(pair.build) && pair.deferred);
        start(pair.tearDown);
        EXPECT_FALSE(pair.deferred);
    }
}

TEST_F(Peers, TheSupportChannelRidesOutCongestionInOrder) {
    auto send = [&](uint32_t type, DruAnswerFlag flag, Result result, uint32_t pid) {
        return TNQ_ReliableSendCtrlMsgToDru(type, flag, result, firstBoard.id, pid, ctx);
    };
    bus.Congest(haAgent);
    // The two reports differ only in their result, and both must arrive, in this order. Merging
    // them by type would lose one.
    send(MSG_HA_BACKUP_READY, TNQ_DRU_REQUEST, TNQ_OK, 0);
    send(MSG_HA_BACKUP_READY, TNQ_DRU_REQUEST, TNQ_ERR, 0);
    send(MSG_HA_SUBSCRIBE, TNQ_DRU_REQUEST, TNQ_OK, kPid);
    send(MSG_HA_UNSUBSCRIBE, TNQ_DRU_REQUEST, TNQ_OK, kPid);
    send(MSG_HA_SUBSCRIBE, TNQ_DRU_REQUEST, TNQ_OK, kPid);
    // The congestion lasts well past the sends, and the five seconds after it leave time for
    // sending again.
    Advance(20s);
    bus.Decongest(haAgent);
    Advance(5s);

    EXPECT_THAT(haAgent.Results(MSG_HA_BACKUP_READY), ElementsAre(TNQ_OK, TNQ_ERR));
    EXPECT_EQ(haAgent.subscriptions.size(), 1u);
    EXPECT_EQ(haAgent.cancellations.size(), 1u);
    // The order decides this: had the cancellation arrived last, the peer would end up without a
    // subscription.
    EXPECT_TRUE(haAgent.IsSubscribed(firstBoard, kPid));
    // An unusable type or flag is refused at the call itself, so it is not queued.
    EXPECT_EQ(send(164, TNQ_DRU_REQUEST, TNQ_OK, 0), TNQ_ERR_FAILED);
    EXPECT_EQ(send(MSG_HA_START_WORK, DruAnswerFlag{3}, TNQ_OK, 0), TNQ_ERR_FAILED);
}

TEST(MessageWalk, StopsAtALengthThatIsTooShortOrTooLong) {
    // The length includes the four bytes of the header. A length of 0 would keep the walk on the
    // spot for ever, 3 cannot even cover the header, and 5 reaches past the 4 bytes that are left.
    // The last case has a single byte over, too few for a header.
    const struct {
        const char* hex;
        int messages;
        bool atEnd;
    } cases[] = {
        {"", 0, true},
        {"0004 0001  0006 0002 aabb", 2, true},
        {"0004 0001  0000 0002", 1, false},
        {"0004 0001  0003 0002", 1, false},
        {"0004 0001  0005 0002", 1, false},
        {"0004 0001  00", 1, false},
    };
    for (const auto& [hex, messages, atEnd] : cases) {
        const auto bytes = Hex(hex);
        MessageWalk<ZOK_CTRL_HEADER_S> walk(bytes);
        int seen = 0;
        while (auto message = walk.Next()) EXPECT_EQ(message->header.ucMsgType, ++seen);
        EXPECT_EQ(seen, messages) << hex;
        // Tells a walk that used up all its bytes from one that stopped at a bad length, as both
        // return nothing more.
        EXPECT_EQ(walk.AtEnd(), atEnd) << hex;
    }
}

}  // namespace
