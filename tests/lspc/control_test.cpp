// The parts of LSP control that no simulated peer reaches yet: P2MP, static and SR-TE LSPs, and subscriptions.
#include "lspc/lsp_control.h"
#include "lspc/subscription.h"
#include "store/gmpls.h"
#include "store/rsvp.h"
#include "store/srte.h"
#include "tests/store/lsp_store_test.h"
#include "tnq/wire/tnqi.h"

namespace {

constexpr uint32_t kClient = 0x77;
constexpr Ipv4Addr kHop = 0x0A000001;

// Needs neither server: it has no bandwidth, and a special label. Interface 0 leaves a side out.
struct Request : LspRequest {
    // Both segments are filled in whatever the interfaces are; the presence flags alone say which
    // side counts. The out label is 100, which the control block keys in the tests repeat.
    Request(uint8_t msgType, const TNQ_LSP_KEY_S& key, uint32_t inIfIndex, uint32_t outIfIndex)
        : LspRequest(key, NodeRole::Transit) {
        ucMsgType = msgType;
        uiClientPid = kClient;
        if (inIfIndex != 0) uiPresentFlags |= TNQ_TLV_FLAG_IN_SEG;
        if (outIfIndex != 0) uiPresentFlags |= TNQ_TLV_FLAG_OUT_SEG;
        in = InSegOf(inIfIndex, kHop, TNQ_EXPLICIT_NULL_LABEL);
        out = OutSegOf(outIfIndex, 100);
    }
};

class LspControlTest : public LspStoreTest {
protected:
    // Requests carry kClient as their client, so its RSVP record is made before any test sends
    // one.
    LspControlTest() { Made(TNQ_CreateRsvpInfo(kClient, ctx)); }

    // Calling it again with the same key adds segments to the LSP that exists and returns that
    // LSP, which is how the P2MP test gets several in-segments.
    TNQ_LSP_CB_S& Connect(const TNQ_LSP_KEY_S& key, uint32_t inIfIndex, uint32_t outIfIndex, bool inactive = false) {
        Request request(MSG_TNQI_CONNECT_LSP_XC, key, inIfIndex, outIfIndex);
        request.in.ucInsegmentFlag = inactive ? TNQ_INSEG_FLAG_INACTIVE : 0;
        TNQ_ProcCommonLspMsg(request, ctx);
        return Made(TNQ_GetLspCbByKey(key, ctx));
    }

    // Frees what the request carries once it has been processed, such as the leaves in stLeafTree.
    // The request object itself can be changed and sent again.
    void Update(LspRequest& request) {
        TNQ_ProcessUpdLsp(request, ctx);
        TNQ_FreeCommonLspMsg(request);
    }

    const TNQ_LSP_KEY_S p2mp = LspKeyOf(LspKeyType::P2mp, 1);
};

TEST_F(LspControlTest, AKeyIsBarredToAnotherKindOfRequestOnlyWhileItsRequestHasASegment) {
    TNQ_LSP_CB_S& lsp = AddLsp(p2mp);
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 2);
    const TNQ_CTRL_CB_KEY_S key{2, outSeg.key.NextHopAddr, 100, 0, 0};
    // Asks under one fixed key each time, so that only the message type and the segment differ
    // between calls.
    const auto ask = [&](uint8_t msgType, TNQ_OUT_SEGMENT_CB_S& seg) {
        return TNQ_CreateOrUpdateCtrlCb(lsp, key, Request(msgType, p2mp, 0, 2), &seg, nullptr, ctx);
    };
    const TNQ_LSP_CTRL_CB_S* ctrl = ask(MSG_TNQI_CONNECT_LSP_XC, outSeg);
    // The first request still has its segment, so the other kind gets null and one fault is
    // raised, while the control block keeps its type.
    EXPECT_EQ(ask(MSG_TNQI_RESERVE_LSP_XC, outSeg), nullptr);
    EXPECT_EQ(firstBoard.TakeFaults().size(), 1U);
    EXPECT_EQ(ctrl->msgType, MSG_TNQI_CONNECT_LSP_XC);

    // Releasing the segment leaves the control block in place but without a segment. The same
    // block is then taken over by the new kind of request, with a new segment under the same key.
    TNQ_ReleaseOutSeg(outSeg, ctx);
    EXPECT_EQ(ask(MSG_TNQI_RESERVE_LSP_XC, AddOutSeg(lsp, 2)), ctrl);
    EXPECT_EQ(ctrl->msgType, MSG_TNQI_RESERVE_LSP_XC);
}

TEST_F(LspControlTest, AResultReachesEveryRequestOfItsSegmentAndNoOther) {
    TNQ_LSP_CB_S& lsp = AddLsp(p2mp);
    // Two in-segments and three out-segments make six requests, one for each pair, so each segment
    // is shared by several requests.
    std::array<TNQ_IN_SEGMENT_CB_S*, 2> inSegs{&AddInSeg(lsp, 1, kHop, 20), &AddInSeg(lsp, 2, kHop, 21)};
    for (uint32_t outIf = 5; outIf < 8; ++outIf) {
        TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, outIf);
        // With the bandwidth already reserved, a request lacks only its label, and the label's
        // arrival can complete it.
        outSeg.BwState = TNQ_OUT_BW_STATUS_RESERVED;
        for (TNQ_IN_SEGMENT_CB_S* inSeg : inSegs) {
            const TNQ_CTRL_CB_KEY_S key{outIf, outSeg.key.NextHopAddr, 100, inSeg->key.InIfIndex, kHop};
            TNQ_CreateOrUpdateCtrlCb(lsp, key, Request(MSG_TNQI_CONNECT_LSP_XC, p2mp, 1, 1), &outSeg, inSeg, ctx);
        }
    }
    inSegs[0]->LabelState = TNQ_INSEG_STATUS_APPLY;
    // Finishes the three requests of the first in-segment, one per out-segment, and leaves the
    // three of the second.
    TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_OK, inSegs[0], ctx);
    EXPECT_EQ(lsp.ctrlCbs.Size(), 3U);
    EXPECT_EQ(TNQ_FindFirstCtrlByInSeg(lsp, inSegs[0]->key), nullptr);

    // The second out-segment is the one on interface 6. Its one remaining request goes, and those
    // of 5 and 7 stay.
    TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_CHECK_REQ, *lsp.outSegs.Next(*lsp.outSegs.First()), ctx);
    EXPECT_EQ(lsp.ctrlCbs.Size(), 2U);
    EXPECT_EQ(lsp.ctrlCbs.First()->key.uiOutIf, 5U);
    EXPECT_EQ(lsp.ctrlCbs.Last()->key.uiOutIf, 7U);
    // Nothing may be left in the event queue, or it would be worked off later against segments
    // that may be gone.
    EXPECT_EQ(ctx.lspc.outEvents.count, 0);
}

TEST_F(LspControlTest, AP2mpLspHasOneActiveInSegmentThroughUpdatesAndReleases) {
    TNQ_LSP_CB_S& lsp = Connect(p2mp, 1, 5);
    // Gives the active interface only if exactly one in-segment is flagged and it is the one that
    // lsp.activeInSeg names. None, several, or a flag and a key that disagree give 0, which no
    // segment here uses.
    const auto active = [&] {
        std::vector<uint32_t> interfaces;
        for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
            if (inSeg.ActiveFlag) interfaces.push_back(inSeg.key.InIfIndex);
        }
        return interfaces == std::vector{lsp.activeInSeg.InIfIndex} ? interfaces[0] : 0;
    };
    const auto setActive = [&](uint32_t inIfIndex, bool on) {
        // Out interface 0 leaves the out side out, so the update touches only the named
        // in-segment.
        Request request(MSG_TNQI_UPDATE, p2mp, inIfIndex, 0);
        request.in.ucInsegmentFlag = on ? 0 : TNQ_INSEG_FLAG_INACTIVE;
        Update(request);
    };

    setActive(1, false);
    EXPECT_EQ(active(), 1U) << "nobody can take over";
    // Joins as inactive, so interface 1 stays active. Interface 3 then joins as active and takes
    // over from it.
    Connect(p2mp, 2, 5, true);
    EXPECT_EQ(active(), 1U);
    Connect(p2mp, 3, 5);
    EXPECT_EQ(active(), 3U);
    setActive(2, true);
    EXPECT_EQ(active(), 2U);
    // The active one steps down and the first of the others in order takes over: interface 1, not
    // 3, although 3 was active more recently.
    setActive(2, false);
    EXPECT_EQ(active(), 1U);
    // Releasing interface 1 hands over to 2, again the first in order, even though a request had
    // just made 2 inactive.
    TNQ_ProcRelInseg(*lsp.inSegs.First(), ctx);
    EXPECT_EQ(active(), 2U);
}

TEST_F(LspControlTest, ALocalLeafTurnsATransitLspIntoABud) {
    TNQ_LSP_CB_S& lsp = Connect(p2mp, 1, 5);
    AddLeaf(lsp, NodeRole::Transit, 8);
    Request request(MSG_TNQI_UPDATE, p2mp, 0, 0);
    // Leaf 8 is on the LSP already and leaf 9 is new and local, so two leaves are expected
    // afterwards and not three.
    for (const TNQ_LEAF_KEY_S key : {TNQ_LEAF_KEY_S{NodeRole::Transit, 8}, {NodeRole::Egress, 9}}) {
        auto& leaf = Made(TNQ_New<TNQ_LEAF_CB_S>(MemClass::InSegment, ctx));
        // The key is set before the insertion, since the tree places the leaf by it.
        leaf.key = key;
        request.stLeafTree.Insert(leaf);
    }
    Update(request);
    EXPECT_EQ(lsp.leaves.Size(), 2U);
    // A transit LSP that also ends here for one leaf is a bud. The counters have to move with the
    // role: one bud and no transit LSP.
    EXPECT_EQ(lsp.LsrRole, NodeRole::Bud);
    EXPECT_EQ(ctx.counts.BudLspCount, 1U);
    EXPECT_EQ(ctx.counts.TransitLspCount, 0U);
}

TEST_F(LspControlTest, AnOrdinaryLabelReleasesAllFromThatNeighbourButTheSpecialOnes) {
    TNQ_LSP_CB_S& lsp = Connect(P2pKeyOf(1), 1, 5);
    // Interface 1 now holds the explicit null label from Connect and the ordinary labels 20 and
    // 30; label 40 comes from another neighbour on interface 2.
    for (const uint32_t label : {20, 30}) AddInSeg(lsp, 1, kHop, label);
    AddInSeg(lsp, 2, kHop, 40);
    // Label 1000 is held by no segment. Being ordinary, it still releases 20 and 30 of that
    // neighbour, while the explicit null label and interface 2's 40 stay.
    TNQ_ProcRelLspMsg({.uiClientPid = kClient,
                       .ucReleaseFlag = TNQ_REL_FLAG_IN_SEG,
                       .stLspKey = lsp.key,
                       .stRelInSeg = InSegOf(1, kHop, 1000)},
                      ctx);
    ASSERT_EQ(lsp.inSegs.Size(), 2U);
    EXPECT_EQ(lsp.inSegs.First()->key.InLabel, TNQ_EXPLICIT_NULL_LABEL);
    EXPECT_EQ(lsp.inSegs.Last()->key.InLabel, 40U);
}

TEST_F(LspControlTest, OnlyALargerOutLabelIsChanged) {
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1));
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 5, 300);
    AddOutSeg(lsp, 6, 900);
    // Label 300 is larger than 200, so the segment on interface 5 is relabelled in place and found
    // under its new key. Interface 6's 900 is larger too, but another interface does not count.
    EXPECT_EQ(TNQ_TryToUpdateOutSegLabel(lsp, OutSegOf(5, 200).Key(), ctx), &outSeg);
    EXPECT_EQ(TNQ_FindOutSegCbByKey(lsp, OutSegOf(5, 200).Key()), &outSeg);
    // The segment now has 200, which is not larger than 250, so nothing is changed and null is
    // returned.
    EXPECT_EQ(TNQ_TryToUpdateOutSegLabel(lsp, OutSegOf(5, 250).Key(), ctx), nullptr);
}

TEST_F(LspControlTest, ADetourInUseTakesTheMainPathsBandwidthAndAnUnfinishedMainPathWithIt) {
    TNQ_LSP_KEY_S detourKey = P2pKeyOf(1);
    // The detour's key differs from the main path's only in this index, which is how the two are
    // told to belong together.
    detourKey.ipv4.rsvpXcIndex = 1;
    Connect(detourKey, 0, 6);
    const auto flagDetour = [&](uint8_t flag) {
        Request request(MSG_TNQI_UPDATE, detourKey, 0, 6);
        request.out.ucOutSegFlag = flag;
        Update(request);
    };

    TNQ_OUT_SEGMENT_CB_S& mainPath = *Connect(P2pKeyOf(1), 0, 5).outSegs.First();
    // Being marked as a detour takes nothing from the main path; only the in-use flag does.
    flagDetour(TNQ_DETOUR_FLAG_DETOUR);
    EXPECT_EQ(mainPath.BwState, TNQ_OUT_BW_STATUS_RESERVED);
    flagDetour(TNQ_DETOUR_FLAG_IN_USE);
    // A main path that is up gives up its bandwidth but is kept.
    EXPECT_EQ(mainPath.BwState, TNQ_OUT_BW_STATUS_INIT);
    ASSERT_EQ(mainPath.SegmentState, TNQ_OUT_SEG_STATUS_UP);

    // Takes the detour out of use first, so that the next flag is a change again.
    flagDetour(TNQ_DETOUR_FLAG_DETOUR);
    // Puts the main path back to waiting for bandwidth by hand. The detour's use then deletes the
    // whole LSP, so mainPath must not be touched after that.
    mainPath.SegmentState = TNQ_OUT_SEG_STATUS_WAIT_BW;
    mainPath.BwState = TNQ_OUT_BW_STATUS_RESERVING;
    flagDetour(TNQ_DETOUR_FLAG_IN_USE);
    EXPECT_EQ(TNQ_GetLspCbByKey(P2pKeyOf(1), ctx), nullptr);
}

TEST_F(LspControlTest, ARelabelledOutSegmentLeavesNoPointerInARequestUnderItsOldKey) {
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1));
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 5, 300);
    const TNQ_LSP_CTRL_CB_S& ctrl =
        Made(TNQ_CreateOrUpdateCtrlCb(lsp, {5, outSeg.key.NextHopAddr, 300, 0, 0},
                                      Request(MSG_TNQI_CONNECT_LSP_XC, lsp.key, 0, 5), &outSeg, nullptr, ctx));
    // The segment moves to label 200 while the request stays filed under 300. The release must
    // still find that request, or its pointer would outlive the segment.
    ASSERT_EQ(TNQ_TryToUpdateOutSegLabel(lsp, OutSegOf(5, 200).Key(), ctx), &outSeg);
    TNQ_ReleaseOutSeg(outSeg, ctx);
    EXPECT_EQ(ctrl.outSeg, nullptr);
}

TEST_F(LspControlTest, AStaticLspIsSetUpAgainOnlyWhenNeitherSideWaitsForTheStandby) {
    TNQ_LSP_CB_S& lsp = AddLsp(MakeStaticCrLspKey(7));
    TNQ_IN_SEGMENT_CB_S& old = AddInSeg(lsp, 1, kHop, 20);
    TNQ_OUT_SEGMENT_CB_S& outSeg = AddOutSeg(lsp, 5);
    // Both sides now wait for the standby's acknowledgement, which holds back a new setup.
    old.LabelState = TNQ_INSEG_STATUS_REP_SENT;
    outSeg.SegmentState = TNQ_OUT_SEG_STATUS_REP_SENT;

    // The new in-segment is not kept while the old one waits, so one is left, and it is the old
    // one that the next step acknowledges.
    TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_ADD, AddInSeg(lsp, 2, kHop, 20), ctx);
    EXPECT_EQ(lsp.inSegs.Size(), 1U);
    // The in side is done but the out side still waits, so ResetFlag stays set; the out side's
    // acknowledgement below clears it.
    TNQ_InFsm(TNQ_LABEL_INPUT_BACKUP_ACK, old, ctx);
    EXPECT_TRUE(lsp.ResetFlag);
    TNQ_TriggerOutEvent(TNQ_OUT_SEG_EVENT_RELEASE_BKUP_ACK, outSeg, ctx);
    EXPECT_FALSE(lsp.ResetFlag);
}

TEST_F(LspControlTest, AConfiguredLabelIsAskedForUnlessItIsHeldOrClaimedTwice) {
    TNQ_LSP_CB_S& lsp = AddLsp(MakeStaticCrLspKey(7));
    LabelInput input = TNQ_LABEL_INPUT_LABEL_ADD;
    TNQ_IN_SEGMENT_CB_S& first = AddInSeg(lsp, 1, kHop, 20);
    EXPECT_TRUE(TNQ_ProcCheckIsNeedApplyLabel(lsp, first, 20, input, ctx));

    TNQ_IN_SEGMENT_CB_S& second = AddInSeg(lsp, 2, kHop, 20);
    // Two segments with label 20 do not clash as long as the first has neither asked for the label
    // nor got it.
    EXPECT_TRUE(TNQ_ProcCheckIsNeedApplyLabel(lsp, second, 20, input, ctx));
    EXPECT_EQ(input, TNQ_LABEL_INPUT_LABEL_ADD);
    // Once the first holds the label there is nothing to ask for, and the input stays LABEL_ADD.
    // While the first is still applying, the second claim becomes LABEL_FAIL instead.
    first.LabelState = TNQ_INSEG_STATUS_READY;
    EXPECT_FALSE(TNQ_ProcCheckIsNeedApplyLabel(lsp, second, 20, input, ctx));
    EXPECT_EQ(input, TNQ_LABEL_INPUT_LABEL_ADD);
    first.LabelState = TNQ_INSEG_STATUS_APPLY;
    EXPECT_FALSE(TNQ_ProcCheckIsNeedApplyLabel(lsp, second, 20, input, ctx));
    EXPECT_EQ(input, TNQ_LABEL_INPUT_LABEL_FAIL);
}

TEST_F(LspControlTest, OnlyTheTunnelsLabelDownLspsAreDeleted) {
    // Each LSP's stack is marked label-down whatever its state, so the LSP's own state and the
    // tunnel id are what separate the cases.
    const auto addSrTeLsp = [&](uint16_t tunnelId, uint16_t lspId, LspStatus state) -> TNQ_LSP_CB_S& {
        TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(tunnelId, lspId), NodeRole::Ingress);
        lsp.LspType |= TNQ_LSP_TYPE_SRTE;
        lsp.LspState = state;
        TNQ_AttachSrTeLspStack(lsp, NewStack(), ctx);
        lsp.SrteLabeStack->lsp = &lsp;
        lsp.SrteLabeStack->IsLabelDown = true;
        return lsp;
    };
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1);
    // Names the first LSP, which is about to be deleted, so the record has to be reset along with
    // it.
    tunnel.LabelDownInfo = {.PriLspXcIndex = addSrTeLsp(1, 1, TNQ_LSP_DOWN).LspXcIndex, .IsLabelDown = 1};
    addSrTeLsp(1, 2, TNQ_LSP_UP);
    addSrTeLsp(1, 3, TNQ_LSP_DOWN);
    addSrTeLsp(2, 1, TNQ_LSP_DOWN);

    // No LSP has id 4; only the tunnel id in the key counts. LSPs 1 and 3 of tunnel 1 are down and
    // go, while LSP 2 is up and tunnel 2's is another tunnel's.
    TNQ_DelHistoryLabelDownLsp(P2pKeyOf(1, 4), ctx);
    EXPECT_EQ(ctx.lsps.byKey.Size(), 2U);
    EXPECT_NE(TNQ_GetLspCbByKey(P2pKeyOf(1, 2), ctx), nullptr);
    EXPECT_NE(TNQ_GetLspCbByKey(P2pKeyOf(2, 1), ctx), nullptr);
    EXPECT_EQ(tunnel.LabelDownInfo, TunnelLabelDownInfo{});
}

TEST_F(LspControlTest, EntropyLabelsNeedTheCapabilityOfBothLspAndTunnel) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1);
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1), NodeRole::Ingress);
    Request request(MSG_TNQI_UPDATE, lsp.key, 0, 0);
    request.uiAttributeFlag = TNQ_ATTRIBUTE_ENTROPY_LABEL;
    Update(request);
    // The LSP now has the attribute but the tunnel does not, so the final capability stays off.
    EXPECT_FALSE(lsp.FinalEntropyLabelCap);

    tunnel.uiAttributeFlag = TNQ_ATTRIBUTE_ENTROPY_LABEL;
    // Changing the tunnel's field does not reach its LSPs by itself; this call works the final
    // value out again for the one LSP.
    TNQ_ProcUpdateLspEntropyLabelCap(tunnel.uiAttributeFlag, lsp.LspXcIndex, ctx);
    EXPECT_TRUE(lsp.FinalEntropyLabelCap);
    request.uiAttributeFlag = 0;
    Update(request);
    EXPECT_FALSE(lsp.FinalEntropyLabelCap);
}

TEST_F(LspControlTest, AGmplsRequestNeedsItsTeLinkAndATunnelBoundToIt) {
    Request request(MSG_TNQI_CONNECT_LSP_XC, LspKeyOf(LspKeyType::Gmpls, 1), 0, 5);
    // The code starts as Success at each call, so a Success afterwards means that no check
    // objected.
    const auto check = [&] {
        AnswerCode code = AnswerCode::Success;
        TNQ_PreProcCommLspMsg(request, code, ctx);
        return code;
    };
    EXPECT_EQ(check(), AnswerCode::Failed);
    // Each step removes one obstacle and meets the next: first no TE link, then no tunnel, then a
    // tunnel bound to interface 6 while the request goes out on 5.
    Made(TNQ_GMPLS_CreateTeLink(5, ctx)).DataLinkIfIndex = 50;
    EXPECT_EQ(check(), AnswerCode::NoTunnel);

    TNQ_COMMON_LSP_TUNNEL_MSG_S add{};
    add.stTunnelKey = MakeTunnelKey(TunnelKeyType::Gmpls, kEgressId, 1, kIngressId);
    add.usTunnelType = TNQ_TNNL_TYPE_GMPLS;
    add.uiGmplsBindIfIndex = 6;
    Made(TNQ_CreateTunnelCb(add, ctx));
    EXPECT_EQ(check(), AnswerCode::WrongBindIf);

    request.out.uiOutIfIndex = 6;
    Made(TNQ_GMPLS_CreateTeLink(6, ctx)).DataLinkIfIndex = 60;
    EXPECT_EQ(check(), AnswerCode::Success);
    // The check also fills in the request: 60 is the data link of TE link 6, by which the LSP goes
    // out.
    EXPECT_EQ(request.gmpls.DataLinkOutIfIndex, 60U);
}

TEST_F(LspControlTest, APreemptionIsCheckedWholeAndKeepsItsFirstFailure) {
    const std::string header = "0000 0005 00000000 00000000";
    const std::string failing = "0010 0004 0000 0000";  // a sub-TLV of type 0
    const std::string empty = "0010 0000";
    // The header alone is too short to be valid, as at least one TLV has to follow it.
    EXPECT_EQ(TNQ_ProcPreemptLspIndMsg(Hex(header), ctx), TNQ_ERR_MSG_LENGTH);
    // The second TLV states 8 bytes and has 2, so the good one before it does not save the
    // message.
    EXPECT_EQ(TNQ_ProcPreemptLspIndMsg(Hex(header + empty + "0010 0008 0000"), ctx), TNQ_ERR_MSG_LENGTH);
    // The second TLV is good, yet the failure of the first is what is returned. In the next call a
    // TLV of another type, 0x0011, does no harm.
    EXPECT_EQ(TNQ_ProcPreemptLspIndMsg(Hex(header + failing + empty), ctx), TNQ_ERR);
    EXPECT_EQ(TNQ_ProcPreemptLspIndMsg(Hex(header + empty + "0011 0000"), ctx), TNQ_OK);
    EXPECT_EQ(ctx.peers.resm.counters.decodeErrors, 1U);
}

TEST_F(LspControlTest, ASubscriptionLivesFromItsFirstSubscriberToItsLast) {
    TNQ_SUBSCRIBE_INFO_S request{.stSubsLspKey = {SubscriptionLspKeyType::P2p, {.lsp = P2pKeyOf(1)}}};
    // Process 1 asks twice but is held once, so there are two subscribers.
    for (const uint32_t pid : {1, 2, 1}) {
        request.uiSubsPid = pid;
        TNQ_ProcSubscribeLspInfo(request, ctx);
    }
    EXPECT_EQ(ctx.lsps.lspSubscriptions.First()->subscribers.Size(), 2U);
    // The size is checked before each withdrawal. Process 3 never subscribed, so its withdrawal
    // changes nothing, and only that of process 2, the last one left, removes the subscription.
    for (const uint32_t pid : {1, 3, 2}) {
        EXPECT_EQ(ctx.lsps.lspSubscriptions.Size(), 1U);
        request.uiSubsPid = pid;
        TNQ_ProcUnsubscribeLspInfo(request, ctx);
    }
    EXPECT_TRUE(ctx.lsps.lspSubscriptions.Empty());
}

TEST_F(LspControlTest, ARepeatedTunnelSubscriptionRenewsUserDataOfTheSameLength) {
    TNQ_SUBSCRIBE_INFO_S request{.stSubsTnnlKey = {.usTnnlKeyType = SubscriptionTunnelKeyType::StId, .StId = 1},
                                 .uiSubsPid = 1};
    // The first two are 6 bytes each, so bbbb replaces aaaa. The third is 5 bytes and is not taken
    // over, though the subscriber stays.
    for (const char* userData : {"0001 0002 aaaa", "0001 0002 bbbb", "0001 0001 cc"}) {
        const auto bytes = Hex(userData);
        request.pstUserData = bytes;
        TNQ_ProcSubscribeTnnlInfo(request, ctx);
    }
    const SubscriberList& subscribers = ctx.lsps.tunnelSubscriptions.First()->subscribers;
    ASSERT_EQ(subscribers.Size(), 1U);
    EXPECT_THAT(subscribers.First()->userData, testing::ElementsAreArray(Hex("0001 0002 bbbb")));
}

TEST_F(LspControlTest, ATunnelSubscriptionNeverPointsAtATunnelThatItCanNoLongerName) {
    TNQ_TUNNEL_CB_S* tunnel = &AddTunnel(1);
    const auto subscribe = [&](const TNQ_SUBS_TNNL_KEY_S& key) -> TNQ_SUBSCRIBE_TNNL_CB_S& {
        TNQ_ProcSubscribeTnnlInfo({.stSubsTnnlKey = key, .uiSubsPid = 1}, ctx);
        return Made(ctx.lsps.tunnelSubscriptions.Find(key));
    };
    const auto& byName = subscribe({.usTnnlKeyType = SubscriptionTunnelKeyType::StId, .StId = 1});
    const auto& byFtId =
        subscribe({.usTnnlKeyType = SubscriptionTunnelKeyType::FtId, .uiFTunnelId = tunnel->FTunnelId});
    EXPECT_EQ(byName.tunnel, tunnel);

    // A tunnel that is down loses its link to the subscription by FtId, and gets it back when it
    // comes up.
    TNQ_ProcTnnlChange(TunnelState::Down, *tunnel, false, ctx);
    EXPECT_EQ(byFtId.tunnel, nullptr);
    TNQ_ProcTnnlChange(TunnelState::Up, *tunnel, false, ctx);
    // Taking the name index away unlinks only the subscription made by name; the FtId still names
    // the tunnel.
    TNQ_UnlinkTunnelStId(*tunnel, ctx);
    EXPECT_EQ(byName.tunnel, nullptr);
    EXPECT_EQ(byFtId.tunnel, tunnel);

    // Without a word to the subscribers, as a GMPLS tunnel goes.
    TNQ_DeleteTunnelCb(tunnel, ctx);
    EXPECT_EQ(byFtId.tunnel, nullptr);
}

TEST_F(WorkingRouterTest, AChangeIsQueuedForThoseWhoKnowTheLspByAnyOfItsNames) {
    const sim::Tunnel added = tem.Add(sim::P2pTunnel());
    const TNQ_LSP_KEY_S key = rsvp.Connect(sim::Ingress()).key;
    const zok::Board::Scope scope{Master().Platform()};
    TNQ_LOCAL_S& ctx = ContextOf(Master());
    const TNQ_LSP_CB_S& lsp = *TNQ_GetLspCbByKey(key, ctx);
    const TNQ_TUNNEL_CB_S& tunnel = *TNQ_GetTunnelCBByFtid(added.ftId, ctx);

    using enum SubscriptionLspKeyType;
    // One LSP under its names: its key, its cross-connect index, and the tunnel's name index or
    // FtId with the working role. The two that must stay silent are another tunnel's key and the
    // secondary role of the same tunnel.
    const struct {
        TNQ_SUBS_LSP_KEY_S name;
        bool told;
    } cases[] = {
        {{P2p, {.lsp = key}}, true},
        {{P2p, {.lsp = sim::Ingress(2).key}}, false},
        {{XcIndex, {.xc = {0, 0, lsp.LspXcIndex}}}, true},
        {{Ipv4User, {.user = {added.stId, IF_TNQI_LSP_ROLE_WORKING, 0}}}, true},
        {{User, {.user = {added.stId, IF_TNQI_LSP_ROLE_WORKING, 0}}}, true},
        {{User, {.user = {added.stId, IF_TNQI_LSP_ROLE_SECONDARY, 0}}}, false},
        {{Forward, {.fwd = {0, 0, added.ftId, IF_TNQI_LSP_ROLE_WORKING}}}, true},
    };
    for (const auto& [name, told] : cases) {
        const TNQ_SUBSCRIBE_INFO_S request{.stSubsLspKey = name, .uiSubsPid = tem.id};
        TNQ_ProcSubscribeLspInfo(request, ctx);
        // A queued change takes memory, so a rise in live blocks shows that one was queued. The
        // count is taken after the subscription, whose own blocks would otherwise be mistaken for
        // a change.
        const size_t before = Master().Platform().memory.LiveBlocks();
        // Two calls are needed because names by key or cross-connect index and names by role are
        // looked up separately.
        TNQ_ProcLspChangeByProtKey(lsp, ctx);
        TNQ_ProcLspChangeByRole(tunnel, IF_TNQI_LSP_ROLE_WORKING, ctx);
        EXPECT_EQ(Master().Platform().memory.LiveBlocks() > before, told) << Raw(name.usLspKeyType);
        // Withdrawn before the next case, or this subscriber would be told again and hide a name
        // that does not match.
        TNQ_ProcUnsubscribeLspInfo(request, ctx);
    }
}

}  // namespace
