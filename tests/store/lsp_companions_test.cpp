// The small stores beside the LSPs: interfaces, subscriptions, OAM records, the aging log.
#include "store/aging_log.h"
#include "store/interface.h"
#include "store/oam.h"
#include "store/smoothing.h"
#include "store/subscription.h"
#include "tests/store/lsp_store_test.h"

namespace {

using LspCompanionsTest = LspStoreTest;
using testing::ElementsAre;

TEST_F(LspCompanionsTest, ASecondBlockForAKeyIsRefusedAndFreed) {
    const TNQ_SUBSCRIBE_INFO_S request{.stSubsLspKey = {SubscriptionLspKeyType::P2p, {P2pKeyOf(1)}},
                                       .stSubsTnnlKey = {SubscriptionTunnelKeyType::FtId}};
    const std::function<void*()> creations[] = {
        [&] { return TNQ_CreateIfCb(1, ctx); },
        [&] { return TNQ_CreateLspNHPNode(1, 2, ctx); },
        [&] { return TNQ_CreateSubscribeLspCb(request, ctx); },
        [&] { return TNQ_CreateSubscribeTnnlCb(request, ctx); },
        [&] { return TNQ_CreateRouteSubsNode(1, ctx); },
    };
    for (const auto& create : creations) {
        EXPECT_NE(create(), nullptr);
        const auto before = Holdings();
        EXPECT_EQ(create(), nullptr);
        EXPECT_TRUE(Asserted());
        EXPECT_EQ(Holdings(), before);
    }
}

TEST_F(LspCompanionsTest, StaticLspsShareANextHop) {
    const auto empty = Holdings();
    TNQ_LSP_NHP_NODE_S& nextHop = Made(TNQ_CreateLspNHPNode(1, 2, ctx));
    const StaticLspId forward{5, SlspDirection::Forward};
    const StaticLspId backward{5, SlspDirection::Backward};
    for (const StaticLspId& id : {forward, backward}) EXPECT_EQ(TNQ_CreateLspCfgCBNode(id, nextHop.users, ctx), TNQ_OK);
    TNQ_DeleteLspCfgCBNode(Made(TNQ_GetLspCfgCBNode(forward, nextHop.users, ctx)), nextHop.users);
    EXPECT_EQ(TNQ_GetLspCfgCBNode(forward, nextHop.users, ctx), nullptr);
    EXPECT_NE(TNQ_GetLspCfgCBNode(backward, nextHop.users, ctx), nullptr);
    TNQ_DeleteLspNHPNode(Made(TNQ_GetLspNHPNode({1, 2}, ctx)), ctx);
    EXPECT_EQ(Holdings(), empty);
}

TEST_F(LspCompanionsTest, SubscribersKeepTheirOwnUserDataAndLeaveByPid) {
    SubscriberList& subscribers = Made(TNQ_CreateSubscribeLspCb({}, ctx)).subscribers;
    const auto add = [&](uint32_t pid, std::string_view userData) {
        TNQ_AddCompInfoToSubsInfoList(subscribers, {.uiSubsPid = pid, .pstUserData = Hex(userData)}, ctx);
    };
    add(1, "0037 0000");
    add(2, "0037 0003 aabbcc");
    add(1, "");
    FailNextAllocation(MemClass::Subscription);
    add(3, "0037 0000");
    EXPECT_EQ(subscribers.First()->pid, 1U);

    TNQ_DelCompInfoFromSubsInfoList(subscribers, 1, ctx);
    ASSERT_EQ(subscribers.Size(), 1U);
    EXPECT_EQ(HexText(subscribers.First()->userData), HexText("0037 0003 aabbcc"));
}

TEST_F(LspCompanionsTest, AnEgressOamNodeFollowsItsBackwardTunnel) {
    const auto empty = Holdings();
    const auto& byBackward = ctx.lsps.egressOamByBackwardTunnel;
    TNQ_EGRESS_OAM_NODE_S record{.key = P2pKeyOf(1), .OamInfo = {.OamType = 2, .OamBackwardTnlNameID = 9}};
    EXPECT_EQ(TNQ_UpdateEgressOamValue(record, ctx), TNQ_EGRESS_OAM_NOT_DONE);
    record.mismatch.y1731 = TNQ_New<Y1731Mismatch>(MemClass::Oam, ctx);
    for (uint16_t tunnelId : {1, 2, 2}) {
        record.key = P2pKeyOf(tunnelId);
        EXPECT_EQ(TNQ_AddNodeToEgressOamTree(record, ctx), TNQ_OK);
    }
    EXPECT_TRUE(record.mismatch.Empty());
    EXPECT_NE(Made(byBackward.Find({9, P2pKeyOf(1)})).mismatch.y1731, nullptr);
    EXPECT_EQ(byBackward.Size(), 2U);

    record.OamInfo = {.OamType = 3, .OamBackwardTnlNameID = 8};
    EXPECT_EQ(TNQ_UpdateEgressOamValue(record, ctx), TNQ_OK);
    EXPECT_EQ(Made(byBackward.Find({8, record.key})).OamInfo.OamType, 3);
    record.OamInfo.OamBackwardTnlNameID = 0;
    TNQ_UpdateEgressOamValue(record, ctx);
    EXPECT_EQ(byBackward.Size(), 1U);

    for (uint16_t tunnelId : {1, 2}) TNQ_DelNodeFromEgressOamTree(P2pKeyOf(tunnelId), ctx);
    EXPECT_TRUE(byBackward.Empty());
    EXPECT_EQ(Holdings(), empty);
}

TEST_F(LspCompanionsTest, ATunnelHasOneTrailTraceRecordOfEachFamily) {
    EXPECT_EQ(TNQ_RecordEventTpoamTtsiInfo(0, 1, 1, 1, ctx), TNQ_ERR);
    TNQ_RecordEventTpoamTtsiInfo(5, 1, 1, 1, ctx);
    TNQ_RecordEventTpoamTtsiInfo(5, 2, 3, 4, ctx);
    TNQ_RecordEventTpoamTtsiV6Info(5, 2, kIpv6Ends.egress, 4, ctx);
    ASSERT_EQ(ctx.lsps.ttsiEvents.Size(), 1U);
    EXPECT_EQ(ctx.lsps.ttsiEvents.First()->RemoteTunnelId, 4U);

    TNQ_DeleteEventTpoamTtsiInfo(5, ctx);
    EXPECT_TRUE(ctx.lsps.ttsiEvents.Empty());
    EXPECT_EQ(Made(ctx.lsps.ipv6TtsiEvents.Find(5)).RemoteLsrId, kIpv6Ends.egress);
}

TEST_F(LspCompanionsTest, EachKindOfAgedObjectIsLoggedOnceAWindowWithTheRestCounted) {
    std::string tenLsps = "TNQ79LSP\r\n";
    for (int n = 1; n <= 12; ++n) {
        TNQ_RecordObjAgingLog(AgedKind::Lsp, 7, 9, "x", "old", ctx);
        if (n <= 10) tenLsps += "No." + std::to_string(n) + " Data:xReason:old\r\n";
    }
    Advance(100ms);
    TNQ_RecordObjAgingLog(AgedKind::Leaf, 1, 2, "y", nullptr, ctx);
    Advance(400ms);
    TNQ_RecordObjAgingLog(AgedKind::Lsp, 3, 4, nullptr, nullptr, ctx);
    Advance(500ms);

    std::vector<std::string> records;
    for (const zok::LogRecord& record : firstBoard.Reports().diagnostics) {
        if (record.logId == 0x906105E) records.push_back(record.text);
    }
    EXPECT_THAT(records, ElementsAre(tenLsps + "NULL2", "TNQ12Leaf\r\nNo.1 Data:yNULL0", "TNQ34LSP\r\nNo.1 NULL0"));
}

TEST_F(LspCompanionsTest, ADemotedMasterRemovesSegmentsBeforeLspsBeforeSubscriptions) {
    TNQ_JOB_CB_S job{};
    const auto phase = [&] { return TNQ_FindStopPriDataStaled(job, ctx) == TNQ_OK ? int{job.ucPhase} : -1; };
    EXPECT_EQ(phase(), -1);
    TNQ_CreateSubscribeTnnlCb({}, ctx);
    EXPECT_EQ(phase(), 9);
    TNQ_CreateSubscribeLspCb({}, ctx);
    EXPECT_EQ(phase(), 8);
    AddTunnel(1);
    EXPECT_EQ(phase(), 4);
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1));
    EXPECT_EQ(phase(), 5);
    AddOutSeg(lsp, 1);
    EXPECT_EQ(phase(), 7);
    AddInSeg(lsp, 1, 1, 3);
    EXPECT_EQ(phase(), 6);
}

TEST_F(LspCompanionsTest, OnlyAnAvailableClientThatSmoothsHoldsUpAging) {
    struct Case {
        HA_PARTNER_STATE_E available;
        PASSIVE_SMOOTH_STATE_E state;
        SmoothReason reason;
        Result expected;
    };
    const Case cases[] = {
        {HA_PARTNER_STATE_AVAILABLE, PASSIVE_SMOOTH_STATE_REQUEST, SmoothReason::Smooth, TNQ_ERR},
        {HA_PARTNER_STATE_AVAILABLE, PASSIVE_SMOOTH_STATE_AGING, SmoothReason::Smooth, TNQ_ERR},
        {HA_PARTNER_STATE_AVAILABLE, PASSIVE_SMOOTH_STATE_END, SmoothReason::Smooth, TNQ_OK},
        {HA_PARTNER_STATE_AVAILABLE, PASSIVE_SMOOTH_STATE_DOING, SmoothReason::Verification, TNQ_OK},
        {HA_PARTNER_STATE_UNAVAILABLE, PASSIVE_SMOOTH_STATE_DOING, SmoothReason::Smooth, TNQ_OK},
    };
    TNQ_RSVP_INFO_S rsvp{};
    ctx.peers.rsvp.PushFront(rsvp);
    for (TNQ_COMP_INFO_S* client : {&ctx.peers.tem, static_cast<TNQ_COMP_INFO_S*>(&rsvp)}) {
        for (const Case& c : cases) {
            client->partnerState = c.available;
            client->ucPassiveSmoothState = c.state;
            client->ucProcState = c.reason;
            EXPECT_EQ(TNQ_CheckTnqiSmthStatus(ctx), c.expected);
        }
    }
    ctx.peers.rsvp.Erase(rsvp);
}

}  // namespace
