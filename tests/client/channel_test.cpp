// What is queued for a client: how it is joined, merged, resent and acknowledged, and the states of smoothing.
#include "client/channel.h"

#include "client/send.h"
#include "ha/client_smoothing.h"
#include "store/lsp.h"
#include "tests/client/codec_test.h"
#include "tests/support/client_by_hand.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

class ClientChannel : public CodecTest {
protected:
    ClientChannel() {
        StartMaster();
        StartServers();
        temSide.emplace(*this, cfgi::kTem, tem);
        temSide->Register();
    }

    uint32_t Queued() const { return QWIXT_GetInstanceInfo(temRecord.channel).queuedEntries; }
    uint32_t Awaited() const { return QWIXT_GetInstanceInfo(temRecord.channel).awaitedEntries; }

    Result Acknowledge(const std::string& notification) {
        sim::Payload echo = Hex(notification);
        echo[offsetof(TNQI_MSG_HEADER_S, ucFlags)] = TNQ_MSG_FLAG_ANSWER;
        return temSide->Say(echo);
    }

    TNQ_COMP_INFO_S& temRecord = ctx.peers.tem;
    std::optional<ClientByHand> temSide;
};

TEST_F(ClientChannel, EchoCompletesANotificationWhateverTheFormOfItsKey) {
    for (const TNQ_TUNNEL_KEY_S& key :
         {TunnelKey(), TunnelKey(TunnelKeyType::P2mp), TunnelKey(TunnelKeyType::Gmpls),
          MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 7, kIpv6Ends), MakeIpv6TunnelKey(TunnelKeyType::Srh, 7, kIpv6Ends)}) {
        TNQ_SendTnqiNotifyTnnlMsg(key, temRecord, ctx);
        TNQ_SendTnqiNotifyTnnlBfdMsg(key, temRecord, ctx);
        TNQ_SendTnqiNotifyTnnlErrMsg(key, {{1, 2, 3, 4}, AnswerCode::InvalidLsp}, ctx);
    }
    for (const LspKeyType type : {LspKeyType::P2p, LspKeyType::P2mp, LspKeyType::Gmpls}) {
        TNQ_SendTnqiNotifyLspErrorMsg(LspKey(type), nullptr, temRecord, ctx);
        TNQ_SendTnqiNotifyTokenExceedMsg(LspKey(type), temRecord, ctx);
    }
    TNQ_SendTnqiServiceMsg(LspKey(LspKeyType::SrTe), 1, 0, 0, temRecord, ctx);

    const auto messages = temSide->Heard();
    ASSERT_THAT(messages, SizeIs(1)) << "they all share a message";
    EXPECT_EQ(Awaited(), 22U);
    EXPECT_EQ(Acknowledge(messages[0]), TNQ_OK);
    EXPECT_EQ(Awaited(), 0U);
}

TEST_F(ClientChannel, NewerStateOfAnLspReplacesTheOlderAndTravelsApartFromOtherStatesAndMisorders) {
    TNQ_LSP_KEY_S other = LspKey();
    other.lspId = 6;
    TNQ_SendTnqiServiceMsg(LspKey(), 1, 0, 0, temRecord, ctx);
    TNQ_SendTnqiServiceMsg(other, 1, 0, 0, temRecord, ctx);
    TNQ_SendTnqiServiceMsg(LspKey(), 2, 7, 1, temRecord, ctx);
    TNQ_SendTnqiNotifyMisorderMsg(temRecord.channel, MSG_TNQI_NULL, ctx);
    EXPECT_EQ(temSide->Heard(), InHex({"0014 00 13 00000002 00000000  003b 0004 0014 0000",
                                       "002c 00 13 00000003 00000000  0021 001c 00000001 02 07 01 00"
                                       " 03030303 0005 0007 01010101 02020202 00000009",
                                       "002c 00 13 00000004 00000000  0021 001c 00000001 01 00 00 00"
                                       " 03030303 0006 0007 01010101 02020202 00000009"}));
}

TEST_F(ClientChannel, ChangesOfP2mpBranchesMergeOnlyWithTheSameLastChangeOfTheSameBranch) {
    TNQ_SUBS_COMP_INFO_S subscriber{.pid = tem.id};
    const auto change = [&](SubscriptionLspKeyType keyType, uint32_t outIfIndex, uint32_t operCode) {
        const TNQ_SUBS_LSP_KEY_S key{keyType, {LspKey(LspKeyType::P2mp)}};
        EXPECT_EQ(TNQ_SendNotifySubsOutSegment(key, {16, outIfIndex, 1}, {}, operCode, subscriber, ctx), TNQ_OK);
        return Queued();
    };
    EXPECT_EQ(change(SubscriptionLspKeyType::P2mp, 1, 2), 1U);
    EXPECT_EQ(change(SubscriptionLspKeyType::P2mp, 2, 2), 2U);
    EXPECT_EQ(change(SubscriptionLspKeyType::P2mp, 1, 2), 2U);
    EXPECT_EQ(change(SubscriptionLspKeyType::P2mp, 1, 1), 3U);
    EXPECT_EQ(change(SubscriptionLspKeyType::P2mp, 1, 2), 4U) << "up, gone and up again must not end as gone";
    EXPECT_EQ(change(SubscriptionLspKeyType::P2p, 1, 2), 5U);
    EXPECT_EQ(change(SubscriptionLspKeyType::P2p, 2, 1), 5U);

    subscriber.pid = 0x999;
    EXPECT_EQ(TNQ_SendNotifySubsLspInfo({}, subscriber, ctx), TNQ_ERR);
    QWIXT_ResetInstance(temRecord.channel);
}

TEST_F(ClientChannel, PatchLoadNotificationDoesNotOutliveTheStateThatItWasQueuedWith) {
    cfgi::BlackoutAction start{};
    start.flag = cfgi::BlackoutAction::kStart;
    config.Act(start);
    EXPECT_EQ(temSide->Heard(), InHex({"0014 00 13 00000002 00000000  00ad 0004 01 000000"}));
    engine.EndBlackout();
    const auto over = temSide->Heard();
    ASSERT_EQ(over, InHex({"0014 00 13 00000003 00000000  00ad 0004 00 000000"}));
    EXPECT_EQ(Acknowledge(over[0]), TNQ_OK);
    EXPECT_EQ(Awaited(), 0U);

    config.Act(start);
    EXPECT_EQ(Awaited(), 1U);
    Advance(1h);
    EXPECT_FALSE(ctx.config.fesPatchLoading);
    EXPECT_EQ(Awaited(), 0U);
}

TEST_F(ClientChannel, VerificationIsAskedForOnlyWhileNothingElseIsResentAndIsGivenUpAtAGap) {
    temSide->Ask("000c 00 0b 00000021 00000000");
    EXPECT_EQ(TNQ_SendTnqiVerifyReqMsg(temRecord, ctx), TNQI_DECLINED);
    temSide->Ask("000c 80 0d 00000002 00000000");
    temSide->Ask("000c 80 0e 00000003 00000000");

    EXPECT_EQ(TNQ_SendTnqiVerifyReqMsg(temRecord, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SendTnqiVerifyReqMsg(temRecord, ctx), TNQI_DECLINED);
    EXPECT_EQ(temSide->Heard(), InHex({"000c 00 0c 00000004 00000000"}));
    temSide->Say("000c 80 0c 00000004 00000000");
    temSide->Ask("000c 00 0d 00000022 00000000");
    EXPECT_EQ(temRecord.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_DOING);
    EXPECT_EQ(temRecord.uiSmoothNum, 2U);

    EXPECT_EQ(Acknowledge(temSide->Ask("000c 00 0f 00000002 00000000").at(0)), TNQ_OK);
    EXPECT_EQ(temRecord.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_NONE);
    EXPECT_EQ(temRecord.ucProcState, SmoothReason::None);
}

TEST_F(ClientChannel, RepeatedBeginAndEndAreAnsweredAndOnlyCounted) {
    EXPECT_THAT(temSide->Ask("000c 00 0d 00000002 00000000"), SizeIs(1));
    EXPECT_THAT(temSide->Ask("0014 00 0e 00000003 00000000 00000000 00000001"), SizeIs(1));
    EXPECT_EQ(std::tuple(ctx.client.misplacedBegins, ctx.client.misplacedEnds), std::tuple(1U, 1U));
    EXPECT_EQ(temRecord.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_END);
    EXPECT_EQ(temRecord.uiSmoothNum, 1U);
}

TEST_F(ClientChannel, ResultsOfHandlersAreCountedButNotTheReceiversOwn) {
    temSide->Say("000d 00 0a 00000001 00000000 00");
    temSide->Say("000c 00 0a 00000009 00000000");
    temSide->Say("0008 00 0a 00000002");
    temSide->Say("0011 00 10 00000001 00000000 0034 0002 00");
    EXPECT_EQ(std::tuple(temRecord.counters.decodeErrors, temRecord.counters.sequenceErrors), std::tuple(1U, 1U));
}

TEST_F(ClientChannel, StaticLspManagerEndsOnlyASmoothingThatItBegan) {
    TNQ_COMP_INFO_S& slspm = ctx.peers.slspm;
    EXPECT_EQ(TNQ_ProcSlspmSmoothEnd(ctx), TNQ_OK);
    EXPECT_THAT(LastErrorText(), HasSubstr("Incorrect state(0)"));

    TNQ_ProcSlspmSmoothBegin(ctx);
    EXPECT_EQ(std::tuple(slspm.ucPassiveSmoothState, slspm.uiSmoothNum), std::tuple(PASSIVE_SMOOTH_STATE_DOING, 1U));
    TNQ_ProcSlspmSmoothEnd(ctx);
    Settle();
    EXPECT_EQ(slspm.ucPassiveSmoothState, PASSIVE_SMOOTH_STATE_END);
}

TEST_F(ClientChannel, EnginesHearThatTheTablesAreCompleteOnlyAfterTheLastClientOfASwitchover) {
    Join(cfgi::kRsvp, rsvp);
    TNQ_RSVP_INFO_S& rsvpRecord = *ctx.peers.rsvp.First();
    const auto done = [&](const TNQ_COMP_INFO_S& client) {
        TNQ_JOB_KEY_S job;
        TNQ_FillAgingJobKey(job, client);
        TNQ_SendTableStateBatchUpdateBeginWhenAgingJobFailed(job.uiJobType, client, ctx);
        return ctx.fes.FesTableState == fesi::kTableComplete;
    };
    using Order = std::array<const TNQ_COMP_INFO_S*, 2>;
    for (const auto& [first, last] : {Order{&temRecord, &rsvpRecord}, Order{&rsvpRecord, &temRecord}}) {
        ctx.fes.FesTableState = fesi::kTableSmoothing;
        ctx.ha.DateSmoothState = TNQ_SMOOTH_AFTER_SWITCHOVER;
        rsvpRecord.RsvpSmoothFlag = TNQ_RSVP_SMOOTH_PENDING;
        EXPECT_FALSE(done(*first));
        EXPECT_TRUE(done(*last));
    }
}

TEST_F(ClientChannel, BatchOfLeavesAddsOnlyThoseThatAreNew) {
    const auto leaves = [&](const std::string& more) {
        return TlvOf(39, "0005" + kP2mpLspKey + "0024 0008 02 000000 05050505" + more);
    };
    EXPECT_EQ(TNQ_ProcBatchUpdLspLeaf(leaves(""), temRecord, ctx), TNQ_ERR);

    StartClient(rsvp);
    sim::Lsp branch = sim::Transit();
    branch.key = LspKey(LspKeyType::P2mp);
    rsvp.Connect(branch);
    ASSERT_EQ(TNQ_ProcBatchUpdLspLeaf(leaves(""), temRecord, ctx), TNQ_OK);
    temRecord.uiSmoothNum = 9;
    ASSERT_EQ(TNQ_ProcBatchUpdLspLeaf(leaves("0024 0008 02 000000 06060606"), temRecord, ctx), TNQ_OK);

    const LeafTree& held = ctx.lsps.byKey.Find(branch.key)->leaves;
    EXPECT_EQ(std::tuple(held.Size(), held.First()->SmoothVerNum, held.Last()->SmoothVerNum), std::tuple(2U, 1U, 9U));
}

TEST_F(ClientChannel, CreationFailsWithoutMemory) {
    TNQ_COMP_INFO_S client{.pid = 0x999, .type = CompType::Sla};
    firstBoard.Platform().memory.FailAllocation(1);
    EXPECT_EQ(TNQ_CreateTnqiMmgrInst(client, TimerType::Resend, TimerType::NullMsg1, TimerType::NullMsg2, ctx),
              TNQ_ERR);
    EXPECT_EQ(client.channel, nullptr);
}

}  // namespace
