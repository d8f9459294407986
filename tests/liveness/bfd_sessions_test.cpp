// The BFD agent's answers, notices and smoothing rounds, as the agent and the fault-detection channel see them.
#include "liveness/bfd.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"

using namespace sim;
using namespace bfdi;

namespace {

// Drives BFD session requests, blocked lists and smoothing rounds against a simulated agent that
// is joined before a test begins. A test brings tunnels up, queues requests or has the agent send
// something, and lets the component settle. It then compares the agent's sessions, subscriptions
// and received messages with the state in ctx. Holding a direction of the bus keeps messages back,
// which is how the tests make answers come late or requests arrive in the middle of a round.
class BfdSessions : public WorkingComponentTest {
protected:
    BfdSessions() {
        Join(cfgi::kGfd, bfdAgent);
        Settle();
    }

    // TEM's update names the LSP by its id, so the LSP is connected before the tunnel is reported
    // up. A missing tunnel throws, because a method that returns a reference cannot leave through
    // ASSERT. Each call overwrites lsp, which therefore belongs to the latest tunnel.
    TNQ_TUNNEL_CB_S& TunnelUp(uint16_t id = 1) {
        const Tunnel tunnel = tem.Add(P2pTunnel(id));
        lsp = rsvp.Connect(Ingress(id));
        tem.Update(tunnel.Up(lsp.key.lspId));
        Settle();
        TNQ_TUNNEL_CB_S* block = TNQ_GetTunnelCBByFtid(tunnel.ftId, ctx);
        if (!block) throw std::runtime_error("the tunnel is not there");
        return *block;
    }

    // Copies the tunnel's ids and its primary XC index as they are now; a request built earlier
    // keeps the old index when the slot changes.
    static TNQ_BFD_SESSION_REQ_S PrimaryOf(const TNQ_TUNNEL_CB_S& tunnel) {
        return {.StId = tunnel.StId,
                .FTID = tunnel.FTunnelId,
                .ProtocolType = 3,
                .SendXCID = tunnel.PriLspXcIndex,
                .PrimaryFlag = kPrimarySlot};
    }

    // The first part of a subscription's key is its type, so subscriptions of other kinds are not
    // counted.
    size_t LspSubscriptions() const {
        size_t count = 0;
        for (const auto& [key, value] : bfdAgent.subscriptions) count += key.first == gfdi::TLV_GFDI_TYPE_TELSP;
        return count;
    }

    // The requests that TNQ sent, by message type, in order.
    std::vector<uint8_t> RequestTypes() const {
        std::vector<uint8_t> types;
        for (const Payload& message : bfdAgent.bfdiReceived) {
            // Byte 2 of the head holds the flags and byte 3 the type. TNQ's answers to the agent
            // arrive in the same list and are left out here.
            if (!(message[2] & TNQ_MSG_FLAG_ANSWER)) types.push_back(message[3]);
        }
        return types;
    }

    // A notice from the agent with one TLV.
    void Notice(uint16_t tlvType, const Payload& value) {
        bfdAgent.SendBfdi(MSG_BFDI_TYPE_NOTIFY, [&](TlvWriter& out) {
            auto tlv = out.Open(tlvType);
            out.AddBytes(value);
        });
    }

    Lsp lsp;
};

TEST_F(BfdSessions, AnAcceptedAddSubscribesTheLspAndItsDeleteUnsubscribesIt) {
    TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperAddTeLsp, 0, TNQ_LSP_TYPE_P2P, ctx);
    Settle();
    EXPECT_EQ(bfdAgent.sessions.size(), 1u);
    // The subscription follows from the agent's accepting answer, so it is there only after the
    // component has settled.
    EXPECT_EQ(LspSubscriptions(), 1u);
    const TNQ_LSP_CB_S& block = *ctx.lsps.byXcIndex.Find(tunnel.PriLspXcIndex);
    EXPECT_NE(block.TnqLspTraceFlag & TNQ_LSP_TRACE_BFD_ADDED, 0u);
    EXPECT_NE(tunnel.TnqTunnelTraceFlag & TNQ_TUNNEL_TRACE_BFD_SUBSCRIBED, 0u);

    // While the slot takes its state from fault detection, the session goes and the subscription stays.
    tunnel.PriLspBfdMode = TNQ_BFD_MODE_SUBSCRIBE;
    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperDelTeLsp, 0, TNQ_LSP_TYPE_P2P, ctx);
    Settle();
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_EQ(LspSubscriptions(), 1u);

    tunnel.PriLspBfdMode = 0;
    // The delete above already took the session away, so it is added again to give the next delete
    // something to remove. With the mode back at 0, that delete also ends the subscription.
    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperAddTeLsp, 0, TNQ_LSP_TYPE_P2P, ctx);
    Settle();
    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperDelTeLsp, 0, TNQ_LSP_TYPE_P2P, ctx);
    Settle();
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_EQ(LspSubscriptions(), 0u);
    EXPECT_NE(tunnel.TnqTunnelTraceFlag & TNQ_TUNNEL_TRACE_BFD_UNSUBSCRIBED, 0u);
}

// The add is answered after its LSP has gone: TNQ deletes the session by the key that the answer names.
TEST_F(BfdSessions, AnAnswerForAGoneLspDeletesItsSession) {
    TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    TNQ_SendBfdSessionMsg(PrimaryOf(tunnel), kOperAddTeLsp, 0, TNQ_LSP_TYPE_P2P, ctx);
    const Link answers{.from = bfdAgent.id, .interface = Interface::Bfdi};
    // Only the agent's answers are held. The request still reaches it, so the agent has the
    // session while TNQ has not yet heard of it.
    bus.Hold(answers);
    Settle();
    ASSERT_EQ(bfdAgent.sessions.size(), 1u);
    // The LSP goes while the answer is still held, so the answer finds no LSP when it is let
    // through.
    rsvp.Release(lsp);
    Settle();
    bus.Resume(answers);
    Settle();
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());
    EXPECT_EQ(LspSubscriptions(), 0u);
    EXPECT_EQ(ctx.liveness.bfdAnswers.goneObjects, 1u);
}

TEST_F(BfdSessions, ARefusedAddOrAnUnmatchedAnswerChangesNothing) {
    TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    // Sends an add answer that TNQ did not ask for, with the tunnel's real ids, so that the return
    // code and the missing request are what decide.
    auto answer = [&](uint32_t code, uint8_t flag) {
        bfdAgent.SendBfdi(
            MSG_BFDI_TYPE_ADD,
            [&](TlvWriter& out) {
                auto& key = out.AddTlv<TeLspSessionKey>(TLV_BFDI_TYPE_TE_LSP_KEY);
                key.ReturnCode = code;
                key.StId = tunnel.StId;
                key.FTID = tunnel.FTunnelId;
                key.SendXCID = tunnel.PriLspXcIndex;
                key.PrimaryFlag = static_cast<int8_t>(flag);
            },
            TNQ_MSG_FLAG_ANSWER, 1);
        Settle();
    };
    // A return code other than 0 is a refusal and is counted as one, before any match with a
    // request matters.
    answer(2, kPrimarySlot);
    EXPECT_EQ(ctx.liveness.bfdAnswers.refusedAdds, 1u);
    answer(0, kPrimarySlot);
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::Verify)], 1u) << "nothing was asked for";
    EXPECT_EQ(ctx.liveness.bfdAnswers.unmatchedAnswers, 1u);
    bfdAgent.SendBfdi(
        MSG_BFDI_TYPE_DELETE,
        [&](TlvWriter& out) {
            auto& key = out.AddTlv<TunnelSessionKey>(TLV_BFDI_TYPE_TUNNEL_KEY);
            key.StId = tunnel.StId;
            key.FTID = tunnel.FTunnelId;
        },
        TNQ_MSG_FLAG_ANSWER, 2);
    Settle();
    EXPECT_EQ(ctx.liveness.bfdAnswers.unmatchedAnswers, 2u) << "a tunnel's answer counts alike";
    // An acceptance without a request must neither subscribe the LSP nor bring a delete of the
    // session it names.
    EXPECT_EQ(LspSubscriptions(), 0u);
    EXPECT_THAT(RequestTypes(), testing::IsEmpty());
}

// The agent is full; a batch update fails for three sessions; it has room again: the three go again, newest
// first, and none of them twice.
TEST_F(BfdSessions, SessionsRefusedWhileTheAgentIsFullGoAgainWhenItHasRoom) {
    std::vector<uint32_t> ftIds;
    for (uint16_t id = 1; id <= 3; ++id) ftIds.push_back(TunnelUp(id).FTunnelId);
    // A replay sends a slot's request only while the primary slot asks for a session; without this
    // mode the three would be dropped from the list unsent.
    for (uint32_t ftId : ftIds) TNQ_GetTunnelCBByFtid(ftId, ctx)->PriLspBfdMode = TNQ_BFD_MODE_SESSION;
    Notice(TLV_BFDI_TYPE_NOTIFY_FULL, Hex("00000001"));
    Settle();
    EXPECT_EQ(ctx.peers.gfd.blockedLspSessions.fullFlag, kTableFull);

    // One notice carries one outer TLV with a key TLV for each failed session, and each key
    // becomes a node in the blocked list.
    bfdAgent.SendBfdi(MSG_BFDI_TYPE_NOTIFY, [&](TlvWriter& out) {
        auto failed = out.Open(TLV_BFDI_TYPE_NOTIFY_BATCH_UPDATE_FAIL);
        for (uint32_t ftId : ftIds) {
            const TNQ_TUNNEL_CB_S& tunnel = *TNQ_GetTunnelCBByFtid(ftId, ctx);
            auto& key = out.AddTlv<TeLspSessionKey>(TLV_BFDI_TYPE_TE_LSP_KEY);
            key.StId = tunnel.StId;
            key.FTID = ftId;
            key.ProtocolType = 3;
            key.SendXCID = tunnel.PriLspXcIndex;
        }
    });
    Settle();
    ASSERT_EQ(bfdAgent.bfdiAnswers.size(), 2u) << "the full notice's answer and the failure's echo";
    EXPECT_EQ(ctx.peers.gfd.blockedLspSessions.requests.Size(), 3u);
    EXPECT_THAT(bfdAgent.sessions, testing::IsEmpty());

    // Flag 0 says that the agent has room, which starts the replay.
    Notice(TLV_BFDI_TYPE_NOTIFY_FULL, Hex("00000000"));
    Settle();
    EXPECT_TRUE(ctx.peers.gfd.blockedLspSessions.requests.Empty());
    std::vector<uint32_t> added;
    for (const Payload& message : bfdAgent.bfdiReceived) {
        // One message can carry several adds, so the TLVs are walked to collect the tunnel ids in
        // the order sent.
        if (message[3] != MSG_BFDI_TYPE_ADD || (message[2] & TNQ_MSG_FLAG_ANSWER)) continue;
        TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) added.push_back(Load<TeLspSessionKey>(tlv->value, offsetof(AddTeLsp, key)).FTID);
    }
    // Nodes are put in at the front of the list and sent from there, so failures reported as 1, 2,
    // 3 go out as 3, 2, 1.
    EXPECT_EQ(added, (std::vector<uint32_t>{ftIds[2], ftIds[1], ftIds[0]}));
    EXPECT_EQ(bfdAgent.sessions.size(), 3u);
}

// A long list goes in slices, one call sending a bounded number; the rest follows while the agent has room.
TEST_F(BfdSessions, ALongReplayGoesInSlicesUntilTheAgentIsFullAgain) {
    BlockedBfdList& blocked = ctx.peers.gfd.blockedLspSessions;
    for (uint32_t n = 0; n < 450; ++n) {
        TNQ_BFD_ANSWER_S request{};
        // No tunnel has these ids, so a replay takes the requests off the list without sending an
        // add. They count towards the slice all the same.
        request.tunnel.FTID = 0x10000 + n;
        ASSERT_EQ(TNQ_AddBfdReqToBlkList(request, TLV_BFDI_TYPE_ADD_TUNNEL, ctx), TNQ_OK);
    }
    TNQ_SendHaltedBfdReq(blocked, ctx);
    // One call takes 200 nodes: 450 leaves 250, and the second call below leaves 50 for the timer.
    EXPECT_EQ(blocked.requests.Size(), 250u);
    const auto newest = static_cast<const TNQ_BLOCK_BFD_REQ_CB_S*>(blocked.requests.First());
    // The ids ran from 0 to 449 above 0x10000. The newest 200 have gone, so 249 is now at the
    // front.
    EXPECT_EQ(newest->ftId, 0x10000u + 249) << "newest first";
    blocked.fullFlag = kTableFull;
    Advance(10ms);
    EXPECT_EQ(blocked.requests.Size(), 250u) << "a full agent takes nothing";
    blocked.fullFlag = 0;
    TNQ_SendHaltedBfdReq(blocked, ctx);
    EXPECT_EQ(blocked.requests.Size(), 50u);
    Advance(10ms);
    EXPECT_TRUE(blocked.requests.Empty());
    for (uint32_t n = 0; n < 300; ++n) TNQ_AddBfdReqToBlkList(TNQ_BFD_ANSWER_S{}, TLV_BFDI_TYPE_ADD_TUNNEL, ctx);
    TNQ_SendHaltedBfdReq(blocked, ctx);
    // Of the 300 requests 100 remain after the call, and they keep the timer armed. Freeing the
    // list must stop the timer as well, or it would run later for nodes that are gone.
    ASSERT_NE(blocked.replayTimer, 0u);
    TNQ_FreeBlkBfdReqList(blocked, ctx);
    EXPECT_EQ(blocked.replayTimer, 0u);
}

// Waiting CRC adds of cross-connects that no LSP has any more, each behind a delete of its session still to go. The
// add that replaces no session stays unsent, so that the delete goes; the one that replaces an old session goes
// with its delete, and its packer takes the old session away too.
TEST_F(BfdSessions, AWaitingCrcAddOfAGoneLspLeavesTheQueuedDeleteAndOnlyAReplacingOneGoes) {
    constexpr uint32_t kAlone = 0x777, kReplacing = 0x778, kReplaced = 0x555;
    BlockedBfdList& blocked = ctx.peers.gfd.blockedCrcSessions;
    for (const auto& [xcIndex, oldXcIndex] : {std::pair{kAlone, 0u}, std::pair{kReplacing, kReplaced}}) {
        CrcSessionKey key{};
        key.FTID = kNoFtId;
        key.ProtocolType = 3;
        key.SendXCID = xcIndex;
        key.OldSendXCID = oldXcIndex;
        TNQ_BFD_ANSWER_S request{};
        request.crc = key;
        ASSERT_EQ(TNQ_AddBfdReqToBlkList(request, TLV_BFDI_TYPE_ADD_CRC, ctx), TNQ_OK);
        // The add already waits with its old XC index. That index is cleared here so that the
        // queued delete names only its own session.
        key.OldSendXCID = 0;
        ASSERT_EQ(TNQ_SendCrcBfdSessionMsg(key, kOperDelCrc, ctx), TNQ_OK);
    }
    // The replay comes before anything settles, so the adds meet the deletes while these are still
    // queued.
    TNQ_SendHaltedBfdReq(blocked, ctx);
    Settle();
    EXPECT_TRUE(blocked.requests.Empty());

    std::vector<uint32_t> deleted;
    for (const Payload& message : bfdAgent.bfdiReceived) {
        if (message[3] != MSG_BFDI_TYPE_DELETE || (message[2] & TNQ_MSG_FLAG_ANSWER)) continue;
        TlvReader tlvs(message, sizeof(BFDI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) {
            if (tlv->type == TLV_BFDI_TYPE_CRC_KEY) deleted.push_back(Load<CrcSessionKey>(tlv->value).SendXCID);
        }
    }
    // Sorted because the order of the deletes is not what is tested. 0x555 has no delete of its
    // own in the queue; it comes from the add that was to replace it.
    std::ranges::sort(deleted);
    EXPECT_EQ(deleted, (std::vector<uint32_t>{kReplaced, kAlone, kReplacing}));
    EXPECT_THAT(RequestTypes(), testing::Not(testing::Contains(MSG_BFDI_TYPE_ADD)));
}

// Fault detection that never reports an LSP's state: the LSP is down at TEM once the wait is over, and not
// before; the wait is longer by the LSP's wait-to-restore time. A state reported in time stops it.
TEST_F(BfdSessions, AnLspThatFaultDetectionNeverReportsGoesDownAfterItsWait) {
    TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    TNQ_LSP_CB_S& block = *ctx.lsps.byXcIndex.Find(tunnel.PriLspXcIndex);
    struct Case {
        uint8_t wtrMinutes;
        std::chrono::seconds wait;
    };
    for (const Case& each : {Case{0, 125s}, Case{3, 185s}}) {
        SCOPED_TRACE(int{each.wtrMinutes});
        block.GfdLspState = FaultState::Unknown;
        block.bfdWtrMinutes = each.wtrMinutes;
        // TEM may already have had state notices while the tunnel came up, so the test counts from
        // here and expects exactly one more.
        const size_t told = tem.Notified(TLV_TNQI_NOTIFY_LSP_STATE);
        ASSERT_EQ(TNQ_StartWaitBfdStateTimer(block, ctx), TNQ_OK);
        // Each wait is probed from both sides: for 125 s the state is still unknown at 124 s and
        // down at 126 s.
        Advance(each.wait - 1s);
        EXPECT_EQ(block.GfdLspState, FaultState::Unknown);
        Advance(2s);
        EXPECT_EQ(block.GfdLspState, FaultState::Down);
        EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_LSP_STATE), told + 1);
        EXPECT_EQ(block.waitBfdStateTimer, 0u);
    }
    block.GfdLspState = FaultState::Unknown;
    TNQ_StartWaitBfdStateTimer(block, ctx);
    Advance(60s);
    block.GfdLspState = FaultState::Up;
    // The three minutes of the last case still stand, so its wait is 185 s. The clock reaches 260
    // s, and the state set after 60 s must outlast the wait.
    Advance(200s);
    EXPECT_EQ(block.GfdLspState, FaultState::Up);
}

// The answer carries the flag as it was stored, whatever it is; only 1 means full.
TEST_F(BfdSessions, ANoticeOfAFullTableIsAnsweredWithTheFlagItGave) {
    for (uint16_t tlvType : {TLV_BFDI_TYPE_NOTIFY_FULL, TLV_BFDI_TYPE_NOTIFY_CRC_FULL}) {
        for (const char* flag : {"00000001", "00000002", "00000000"}) {
            SCOPED_TRACE(testing::Message() << tlvType << " " << flag);
            // Cleared for each flag, so that the single answer checked below belongs to this
            // notice.
            bfdAgent.bfdiAnswers.clear();
            Notice(tlvType, Hex(flag));
            Settle();
            ASSERT_EQ(bfdAgent.bfdiAnswers.size(), 1u);
            const Payload& answer = bfdAgent.bfdiAnswers[0];
            TlvReader tlvs(answer, sizeof(BFDI_MSG_HEADER_S));
            const auto tlv = tlvs.Next();
            ASSERT_TRUE(tlv);
            EXPECT_EQ(tlv->type, tlvType);
            EXPECT_EQ(Payload(tlv->value.begin(), tlv->value.end()), Hex(flag));
        }
    }
}

// Each case gives the LSP's state, the tunnel's state and the expected result. With 2 and 1 the
// tunnel's own 1 wins; with 2 and 7 the tunnel's value is no known state, so the LSP's 2 counts;
// with 9 and 9 nothing is known and the result is 0.
TEST_F(BfdSessions, ATunnelsStateIsItsOwnWhenKnownElseItsWorkingLsps) {
    TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    TNQ_LSP_CB_S& working = *ctx.lsps.byXcIndex.Find(tunnel.WorkingLspXcIndex);
    struct Case {
        uint8_t lsp, tunnel, expected;
    };
    // A state that a backup brought and no table knows counts as unknown.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {2, 1, 1}, {1, 2, 2},
                          {0, 1, 1}, {3, 0, 0}, {2, 7, 2}, {9, 9, 0}};
    for (const Case& each : cases) {
        working.GfdLspState = FaultState{each.lsp};
        tunnel.Bfd4TunnelState = FaultState{each.tunnel};
        EXPECT_EQ(Raw(TNQ_GetTunnelBfdState(tunnel, ctx)), each.expected) << int{each.lsp} << "/" << int{each.tunnel};
    }
    tunnel.TnnlType &= ~TNQ_TNNL_TYPE_P2P;
    EXPECT_EQ(TNQ_GetTunnelBfdState(tunnel, ctx), FaultState::Unknown);
}

TEST_F(BfdSessions, ASmoothingRoundSendsEverySessionThenEndsAndAVerificationWaitsForIt) {
    TNQ_TUNNEL_CB_S& tunnel = TunnelUp();
    tunnel.PriLspBfdMode = TNQ_BFD_MODE_SESSION;
    // What TNQ sends to the agent is held, while the agent's own requests still get through. The
    // round therefore stays open when the verification request arrives.
    bus.Hold(bfdAgent);
    bfdAgent.SendBfdi(MSG_BFDI_TYPE_SMOOTH_REQUEST, nullptr);
    Settle();
    bfdAgent.SendBfdi(MSG_BFDI_TYPE_VERIFICATION_REQUEST, nullptr);
    Settle();
    EXPECT_EQ(ctx.peers.gfd.ucProcState, SmoothReason::Smooth) << "a verification does not interrupt a smoothing";
    EXPECT_EQ(ctx.liveness.bfdSmooth.refusedVerifications, 1u);
    bus.Resume(bfdAgent);
    Settle();
    EXPECT_EQ(ctx.peers.gfd.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(ctx.peers.gfd.ucProcState, SmoothReason::None);
    // The one session fits into a single update between the begin and the end. The refused
    // verification adds no messages of its own here.
    EXPECT_EQ(RequestTypes(), (std::vector<uint8_t>{MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN, MSG_BFDI_TYPE_BATCH_UPDATE,
                                                    MSG_BFDI_TYPE_BATCH_UPDATE_END}));
    EXPECT_EQ(bfdAgent.bfdiAnswers.size(), 2u) << "the two requests are answered";
    EXPECT_EQ(ctx.peers.gfd.astVeriEndTime[0].year, 0u) << "a smoothing writes no stamps";

    bfdAgent.SendBfdi(MSG_BFDI_TYPE_VERIFICATION_REQUEST, nullptr);
    Settle();
    EXPECT_EQ(ctx.peers.gfd.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_NE(ctx.peers.gfd.astVeriEndTime[0].year, 0u);
    // The verification wrote its end time into slot 0 and moved the slot on to 1 for the next one.
    EXPECT_EQ(ctx.peers.gfd.ucVeriSlot, 1u);
}

// An agent that is smoothing itself answers the begin with code 5: the round ends, and leaves no reason behind
// that would refuse the next verification.
TEST_F(BfdSessions, ABusyAgentEndsTheRoundAndLaterVerificationsStillStart) {
    bfdAgent.SendBfdi(MSG_BFDI_TYPE_SMOOTH_REQUEST, nullptr);
    bus.Hold(bfdAgent);
    Settle();
    // The drop comes after the smoothing request has gone through, as it would otherwise take that
    // request. It removes the agent's own answer to the begin, so the round is still at its start
    // and the test can answer instead.
    bus.Drop({.from = bfdAgent.id, .interface = Interface::Bfdi});
    bus.Resume(bfdAgent);
    Settle();
    ASSERT_EQ(ctx.peers.gfd.ucSmoothState, ACTIVE_SMOOTH_STATE_START);
    const Payload begin = bfdAgent.bfdiReceived.back();
    ASSERT_EQ(begin[3], MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN);
    // The answer has to carry the transaction and sequence numbers of the begin, or TNQ could not
    // match it to the round.
    const auto header = Load<BFDI_MSG_HEADER_S>(begin);
    bfdAgent.SendBfdi(
        MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN, [](TlvWriter& out) { out.AddTlv(TLV_BFDI_TYPE_SMOOTH_CODE, be32{5}); },
        TNQ_MSG_FLAG_ANSWER, header.uiTransNum, header.uiSeqNum);
    Settle();
    EXPECT_EQ(ctx.liveness.bfdSmooth.busyAgent, 1u);
    // A refused round goes back to the initial state, not to finished, and its reason is cleared
    // with it.
    EXPECT_EQ(ctx.peers.gfd.ucSmoothState, ACTIVE_SMOOTH_STATE_INIT);
    EXPECT_EQ(ctx.peers.gfd.ucProcState, SmoothReason::None);

    bfdAgent.SendBfdi(MSG_BFDI_TYPE_VERIFICATION_REQUEST, nullptr);
    Settle();
    EXPECT_EQ(ctx.liveness.bfdSmooth.refusedVerifications, 0u);
    EXPECT_EQ(ctx.peers.gfd.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
}

// A sequence notice during a verification ends it without a new begin; otherwise it starts a smoothing.
TEST_F(BfdSessions, ASequenceNoticeEndsAVerificationOrStartsASmoothing) {
    // The begin is held on its way to the agent, so the verification is still running when the
    // notice comes.
    bus.Hold(bfdAgent);
    bfdAgent.SendBfdi(MSG_BFDI_TYPE_VERIFICATION_REQUEST, nullptr);
    Settle();
    Notice(TLV_BFDI_TYPE_NOTIFY_SEQ, Hex("00000000"));
    Settle();
    EXPECT_EQ(ctx.peers.gfd.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    EXPECT_EQ(ctx.peers.gfd.ucProcState, SmoothReason::None);
    bus.Resume(bfdAgent);
    Settle();
    EXPECT_EQ(RequestTypes(), std::vector<uint8_t>{MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN}) << "it had left already";
    EXPECT_EQ(ctx.liveness.bfdSmooth.untimelyAnswers, 1u) << "so its answer finds the round over";
    EXPECT_EQ(ctx.peers.gfd.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);

    // Cleared so that the types below are those of the second round alone.
    bfdAgent.bfdiReceived.clear();
    Notice(TLV_BFDI_TYPE_NOTIFY_SEQ, Hex("00000000"));
    Settle();
    EXPECT_EQ(ctx.peers.gfd.ucSmoothState, ACTIVE_SMOOTH_STATE_FINISHED);
    // No tunnel was brought up in this test, so the round has no session to carry and its end
    // follows the begin without an update.
    EXPECT_EQ(RequestTypes(), (std::vector<uint8_t>{MSG_BFDI_TYPE_BATCH_UPDATE_BEGIN, MSG_BFDI_TYPE_BATCH_UPDATE_END}));
}

}  // namespace
