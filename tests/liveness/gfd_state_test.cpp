// What the fault-detection agents' answers and notices do to the LSPs and tunnels they name, and what TEM
// and the agents hear of it.
#include "liveness/gfd.h"
#include "store/oam.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"

using namespace sim;
using namespace gfdi;

namespace {

using testing::IsEmpty;

// Brings a working board to the point where tunnel 1 has an LSP in its primary slot and the GFD
// agent is joined, with no subscription asked for by the fixture itself. Each test then subscribes
// by a direct call, lets the simulated bus run with Settle, and compares three places: the LSP's
// or tunnel's own fields, what the agent holds or got echoed, and what TEM was told.
class GfdState : public WorkingComponentTest {
protected:
    // The order matters: the LSP is connected before the tunnel that uses it is added, and each
    // step is settled before the next builds on it. Primary() depends on the result, as it follows
    // the tunnel's PriLspXcIndex without a check.
    GfdState() {
        Join(cfgi::kGfd, bfdAgent);
        Settle();
        rsvp.AskToConnect({Ingress(1)});
        Settle();
        tunnel = tem.Add(P2pTunnel(1)).Up();
        tem.Update(tunnel);
        Settle();
    }

    // Looked up afresh at each call and dereferenced unchecked, so it may be used only while a
    // tunnel exists under tunnel.key. Renaming the tunnel does no harm, since the name index is
    // not what is searched for.
    TNQ_TUNNEL_CB_S& TunnelCb() { return *TNQ_FindTunnelCb(tunnel.key, ctx); }
    TNQ_LSP_CB_S& Primary() { return *ctx.lsps.byXcIndex.Find(TunnelCb().PriLspXcIndex); }

    // A notice of the primary slot's LSP, its `transNum`-th change.
    Payload NoticeOfPrimary(WireState state, uint16_t transNum, uint16_t subState = 0) {
        // Only the TLV is composed, because the agent's Notify puts the message head on. A test
        // that calls TNQ_ProcGfdNotify directly has to write the head itself.
        return sim::Compose([&](TlvWriter& out) {
            // Name index, FtId, protocol type 3 and primary flag 0 repeat what a subscription of
            // the primary slot carries, so the notice names that same subscription.
            out.AddTlv(TLV_GFDI_TYPE_TELSP, TeLspValue{.TunnelNameIndex = TunnelCb().StId,
                                                       .FTID = TunnelCb().FTunnelId,
                                                       .ProtocolType = 3,
                                                       .XcIndex = Primary().LspXcIndex,
                                                       .PrimaryFlag = 0,
                                                       .State = Raw(state),
                                                       .TransNum = transNum,
                                                       .SubState = subState});
        });
    }

    // Gives (state, sub-state, init-down) for each LSP state notification TEM has received so far,
    // in the order received; other notification types are skipped. It covers the whole test, so
    // sizes are cumulative, and back() needs at least one entry.
    std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> LspStatesAtTem() const {
        std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> states;
        for (const ReceivedTlv& tlv : tem.notifications) {
            if (tlv.type != TLV_TNQI_NOTIFY_LSP_STATE) continue;
            const auto state = tlv.View().As<tnqi::LspState>();
            states.emplace_back(state.state, state.subState, state.initDown);
        }
        return states;
    }

    Tunnel tunnel;
};

TEST_F(GfdState, SubscribedLspTakesTheAnswersStateAndThenEachNotice) {
    // Set before the subscription is sent, as the agent puts this state in its answer.
    bfdAgent.answerState = WireState::Up;
    ASSERT_EQ(TNQ_ProcGfdSubsByLspCb(TunnelCb(), Primary(), ctx), TNQ_OK);
    // Checked before Settle on purpose: the subscribing call itself sets the pending flag, and the
    // answer that clears it is not handled until the bus runs.
    EXPECT_NE(Primary().initDownFlag & TNQ_LSP_PRI_GFD_PENDING, 0) << "until it is answered";
    Settle();
    EXPECT_EQ(bfdAgent.subscriptions.size(), 1u);
    EXPECT_EQ(Primary().GfdLspState, FaultState::Up);
    EXPECT_EQ(Primary().initDownFlag & TNQ_LSP_PRI_GFD_PENDING, 0);
    EXPECT_THAT(LspStatesAtTem(), testing::ElementsAre(std::tuple(1, 0, 0)));

    // Change number 1 with sub-state 3. The sub-state is stored as it came, beside the state.
    bfdAgent.Notify(NoticeOfPrimary(WireState::Down, 1, 3));
    Settle();
    EXPECT_EQ(Primary().GfdLspState, FaultState::Down);
    EXPECT_EQ(Primary().GfdLspSubState, 3);
    EXPECT_EQ(bfdAgent.notifyEchoes.size(), 1u);
    // TEM's values are not the agent's: TEM hears down as 2 and up as 1, while down is 1 on the
    // agent's wire.
    EXPECT_EQ(std::get<0>(LspStatesAtTem().back()), 2);

    // Number 2 follows 1, so no change was missed, and the LSP is down already. That leaves
    // nothing to tell TEM, but the agent still gets its echo.
    bfdAgent.Notify(NoticeOfPrimary(WireState::Down, 2));
    Settle();
    EXPECT_EQ(LspStatesAtTem().size(), 2u) << "a down that finds the LSP not up is ignored";
    EXPECT_EQ(bfdAgent.notifyEchoes.size(), 2u) << "but echoed all the same";
}

TEST_F(GfdState, AnAnswerForAnLspThatIsGoneUnsubscribesItsKey) {
    // No LSP has this cross-connect index and no tunnel this name index or FtId, so the request
    // can be sent and answered, but the answer finds nothing to update.
    const TNQ_BFD_SESSION_REQ_S gone{.StId = 9, .FTID = 0x99, .ProtocolType = 3, .SendXCID = 0x77, .PrimaryFlag = 0};
    ASSERT_EQ(TNQ_SendGfdiSubsMsg(gone, TNQ_GFD_SUBSCRIBE_TE_LSP, ctx), TNQ_OK);
    Settle();
    EXPECT_THAT(bfdAgent.subscriptions, IsEmpty());
    // The agent did accept the subscription, and the answer's handler withdrew it. A count of 1
    // shows that the exchange for the withdrawal is not counted as a second gone LSP.
    EXPECT_EQ(ctx.liveness.gfdAnswers.goneLsps, 1u);
    EXPECT_THAT(LspStatesAtTem(), IsEmpty());
}

TEST_F(GfdState, UnsubscribeAnswerLeavesTheStateUnknownAtTem) {
    TNQ_ProcGfdSubsByLspCb(TunnelCb(), Primary(), ctx);
    Settle();
    // The request must name the same slot as the subscription made above, or the agent would keep
    // that one. It is built by hand because this call takes a request and not control blocks.
    const TNQ_BFD_SESSION_REQ_S request{.StId = TunnelCb().StId,
                                        .FTID = TunnelCb().FTunnelId,
                                        .ProtocolType = 3,
                                        .SendXCID = Primary().LspXcIndex,
                                        .PrimaryFlag = 0};
    TNQ_SendGfdiSubsMsg(request, TNQ_GFD_UNSUBSCRIBE_TE_LSP, ctx);
    Settle();
    EXPECT_THAT(bfdAgent.subscriptions, IsEmpty());
    EXPECT_EQ(Primary().GfdLspState, FaultState::Unknown);
    // The answer to the unsubscription is told to TEM as well, as state 0 with neither sub-state
    // nor init-down, so TEM does not keep the last known state.
    EXPECT_EQ(LspStatesAtTem().back(), std::tuple(0, 0, 0));
}

// An answer that matches no request of its kind changes nothing, and is recorded under that kind.
TEST_F(GfdState, AnUnmatchedAnswerIsRecordedUnderItsOwnEvent) {
    // The same kind of key as in the test of the gone LSP. Had the answer been accepted, goneLsps
    // would have risen, which the last check rules out.
    const TeLspValue stray{.TunnelNameIndex = 9, .FTID = 0x99, .ProtocolType = 3, .XcIndex = 0x77};
    for (auto [msgType, event] : {std::pair{MSG_GFDI_TYPE_SUBSCRIBE, BlackBoxEvent::Subscribe},
                                  std::pair{MSG_GFDI_TYPE_UNSUBSCRIBE, BlackBoxEvent::Unsubscribe}}) {
        const uint32_t before = ctx.diag.blackBox.cursor;
        // Sent raw on the GFDI channel, since an answer the agent made to a real request would
        // match it. Transaction number 0x4444 belongs to no request made here.
        bfdAgent.SendOn(Interface::Gfdi, sim::Compose([&](TlvWriter& out) {
                            auto& header = out.Add<GFDI_MSG_HEADER_S>();
                            header.ucFlags = TNQ_MSG_FLAG_ANSWER;
                            header.ucMsgType = msgType;
                            header.uiTransNum = 0x4444;
                            out.AddTlv(TLV_GFDI_TYPE_TELSP, stray);
                            // Filled in last, because the length is known only once the TLV has
                            // been written.
                            header.usMsgLen = static_cast<uint16_t>(out.Length());
                        }));
        Settle();
        // An unmoved cursor would make the lookup below return an older record, so the test stops
        // here instead. The unary plus makes a byte-sized type print as a number.
        ASSERT_NE(ctx.diag.blackBox.cursor, before) << +msgType;
        const TNQ_BLACKBOX_RECORD_S& record = *ctx.diag.blackBox.records.Find(ctx.diag.blackBox.cursor);
        EXPECT_EQ(record.event, event) << +msgType;
        EXPECT_THAT(record.text.Make().c_str(), testing::HasSubstr("LspAck verify fail")) << +msgType;
    }
    EXPECT_EQ(ctx.liveness.gfdAnswers.goneLsps, 0u) << "an unmatched answer is not looked into";
}

TEST_F(GfdState, ANoticeThatOverrunsItsMessageIsRefusedAfterWhatCameBefore) {
    TNQ_ProcGfdSubsByLspCb(TunnelCb(), Primary(), ctx);
    Settle();
    // A head with its length still 0, no flags, type 4 for a notice, and transaction number 1. The
    // length is set once the whole message is put together.
    Payload message = Hex("0000 00 04 00000001");
    const Payload down = NoticeOfPrimary(WireState::Down, 1);
    message.insert(message.end(), down.begin(), down.end());
    // The TLV head promises 0x30 bytes of value, but only 4 follow.
    message.insert(message.end(), {0x00, 0x08, 0x00, 0x30, 0, 0, 0, 0});  // a second TLV cut short
    // Head 8, whole TLV 52 and cut TLV 8 make 68, so the low byte of the length is enough. With
    // the message length right, only the second TLV can be what is refused.
    message[1] = static_cast<uint8_t>(message.size());
    EXPECT_EQ(TNQ_ProcGfdNotify(message, ctx), TNQ_ERR_MSG_LENGTH);
    // TLVs are applied one after another, so the error returned for the second does not undo the
    // first.
    EXPECT_EQ(Primary().GfdLspState, FaultState::Down);

    // Seven bytes cannot hold the 8-byte head, whatever length they state. A head alone, stating
    // 8, is a valid notice with nothing in it.
    EXPECT_EQ(TNQ_ProcGfdNotify(Hex("0007 00 04 000000"), ctx), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(TNQ_ProcGfdNotify(Hex("0008 00 04 00000001"), ctx), TNQ_OK);
    EXPECT_EQ(TNQ_ProcGfdNotify(Hex("000c 00 04 00000001"), ctx), TNQ_ERR_MSG_LENGTH) << "longer than what came";
}

TEST_F(GfdState, AnUnseenChangeRedownloadsTheTunnelUnlessTheNumberWrapped) {
    TNQ_ProcGfdSubsByLspCb(TunnelCb(), Primary(), ctx);
    Settle();
    const size_t before = engine.counts.downloads;
    // Puts the stored number at the end of its range by hand. The sequence skips 0, so the next
    // notice, 1, leaves no gap.
    Primary().GfdTransNum = UINT16_MAX;
    bfdAgent.Notify(NoticeOfPrimary(WireState::Up, 1));
    Settle();
    EXPECT_EQ(engine.counts.downloads, before) << "65535 is followed by 1";
    // After 1 comes 5, so changes 2 to 4 were not seen. Both notices say Up, so the download comes
    // from the gap and not from a change of state.
    bfdAgent.Notify(NoticeOfPrimary(WireState::Up, 5));
    Settle();
    EXPECT_GT(engine.counts.downloads, before);
    EXPECT_EQ(Primary().GfdTransNum, 5);
}

// ---- TP OAM ----

class GfdOam : public GfdState {
protected:
    // Registration is sent by hand on GTPOAM's own GFDI channel after the join has settled. GFD's
    // channel, joined by the base fixture, is a separate one.
    GfdOam() {
        Join(cfgi::kGtpoam, tpOamAgent);
        Settle();
        TNQ_SendGfdiRegisterMsg(ctx.peers.gtpoam.gfdi, ctx);
        Settle();
    }

    // An egress node under the key that a trail trace from 2.2.2.2 of tunnel 7 makes.
    TNQ_LSP_KEY_S AddEgressNode(uint8_t reqMode) {
        TNQ_EGRESS_OAM_NODE_S record{};
        // The egress, LSP id and sender stay zero, because an egress report carries only the
        // extended tunnel id and the tunnel id. A node under a fuller key would not be found by
        // it.
        record.key = MakeLspKey(LspKeyType::P2p, 7, 0, {0, 0x02020202, 0, 0});
        record.OamInfo.OamReqMode = reqMode;
        EXPECT_EQ(TNQ_AddNodeToEgressOamTree(record, ctx), TNQ_OK);
        return record.key;
    }
};

TEST_F(GfdOam, ATunnelsOamStateIsStoredAndToldToTem) {
    // Without this mode the answer would be dropped, as the second half of the test shows by
    // clearing it.
    TunnelCb().OamInfo.OamReqMode = TNQ_OAM_REQ_SUBSCRIBE;
    tpOamAgent.answerState = WireState::Down;
    TNQ_SendGfdiTnlSubsMsg(TunnelCb().StId, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
    Settle();
    EXPECT_EQ(tpOamAgent.subscriptions.size(), 1u);
    EXPECT_EQ(TunnelCb().TpoamGfdState, Raw(FaultState::Down));
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL), 1u);

    TunnelCb().OamInfo.OamReqMode = 0;
    // The opposite of the stored state, so that a wrongly taken answer would show.
    tpOamAgent.answerState = WireState::Up;
    TNQ_SendGfdiTnlSubsMsg(TunnelCb().StId, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
    Settle();
    EXPECT_EQ(TunnelCb().TpoamGfdState, Raw(FaultState::Down)) << "a tunnel that asks for no OAM takes no report";
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL), 1u);
}

// The subscription is asked for by hand, so that the tunnel's delete has none of its own to withdraw.
TEST_F(GfdOam, AnAnswerForATunnelThatIsGoneUnsubscribesItsNameIndex) {
    // Holding the bus keeps the subscription from being answered until the tunnel has been
    // deleted; otherwise the answer would still find it.
    bus.Hold(tpOamAgent);
    TNQ_SendGfdiTnlSubsMsg(TunnelCb().StId, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
    Settle();
    tem.Delete(tunnel);
    Settle();
    bus.Resume(tpOamAgent);
    Settle();
    EXPECT_THAT(tpOamAgent.subscriptions, IsEmpty());
    EXPECT_EQ(ctx.liveness.gfdAnswers.goneTunnels, 1u);
    // The gone tunnel is counted and unsubscribed, and TEM hears nothing of it.
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL), 0u);
}

// A name index's subscription may outlive its tunnel, as when a board that took over never held the tunnel, and the
// FtId go to another tunnel. Here the subscription is asked for by hand and the tunnel renamed, which withdraws none.
TEST_F(GfdOam, AReportUnderAnotherNameIndexIsOfAGoneTunnelNotOfTheHolderOfItsFtId) {
    const uint32_t oldStId = TunnelCb().StId;
    TNQ_SendGfdiTnlSubsMsg(oldStId, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
    Settle();
    // Only the name index changes. The key and the FtId stay, so the update renames the same
    // tunnel, and the old subscription still carries an FtId that leads to it.
    tunnel.stId = oldStId + 50;
    tem.Update(tunnel);
    Settle();
    ASSERT_EQ(TunnelCb().StId, oldStId + 50);
    // Makes the tunnel willing to take reports. Without it the state would stay Unknown even if
    // the old report were matched by FtId, and the check below would prove nothing.
    TunnelCb().OamInfo.OamReqMode = TNQ_OAM_REQ_SUBSCRIBE;
    const FaultAgent::SubscriptionKey old = FaultAgent::TunnelSubscription(oldStId);
    ASSERT_TRUE(tpOamAgent.subscriptions.contains(old));

    ASSERT_TRUE(tpOamAgent.NotifyState(old, WireState::Down));
    Settle();
    EXPECT_EQ(TunnelCb().TpoamGfdState, Raw(FaultState::Unknown));
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_TUNNEL), 0u);
    EXPECT_EQ(ctx.liveness.gfdAnswers.goneTunnels, 1u);
    EXPECT_FALSE(tpOamAgent.subscriptions.contains(old)) << "the gone tunnel's name index is unsubscribed";

    // The tunnel's own subscription is taken as before.
    TNQ_SendGfdiTnlSubsMsg(TunnelCb().StId, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
    Settle();
    // The same Down under the new name index is taken, so it was the index that made the earlier
    // report foreign.
    ASSERT_TRUE(tpOamAgent.NotifyState(FaultAgent::TunnelSubscription(TunnelCb().StId), WireState::Down));
    Settle();
    EXPECT_EQ(TunnelCb().TpoamGfdState, Raw(FaultState::Down));
}

// Tunnel 7 from 2.2.2.2 is down, with the link alarm 5 of detect type 2 from FE node 9.
constexpr auto kEgressDown =
    "0015 0030 00000000 02020202 00000007 00000000 00000001 00000000 00000000"
    "  000e 0010 00000005 02 00 0000 00000009 00000000";

TEST_F(GfdOam, AnEgressNodeTakesItsReportAndAKeyWithoutOneIsUnsubscribed) {
    const TNQ_LSP_KEY_S key = AddEgressNode(TNQ_OAM_REQ_SUBSCRIBE);
    TNQ_SendGfdiEgressOamSubsMsg(key, TNQ_GFD_SUBSCRIBE_EGRESS_OAM, ctx);
    Settle();
    ASSERT_EQ(tpOamAgent.subscriptions.size(), 1u);
    // The answer is taken as a report of its own.
    EXPECT_EQ(ctx.lsps.egressOam.Find(key)->OamState.OamState, FaultState::Up);
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_EGRESS_OAM), 1u);

    tpOamAgent.Notify(Hex(kEgressDown));
    Settle();
    // Refers into the tree's node, so it must not be used once the node is deleted further down.
    const OamReport& report = ctx.lsps.egressOam.Find(key)->OamState;
    EXPECT_EQ(std::tuple(report.OamState, report.AlarmType, report.DetectType, report.FeNodeId),
              std::tuple(FaultState::Down, 5u, 2, 9u));
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_EGRESS_OAM), 2u);

    // With the node gone, the same report has no owner: the agent is sent an unsubscription for
    // its key, and TEM's count stays at 2.
    TNQ_DelNodeFromEgressOamTree(key, ctx);
    tpOamAgent.Notify(Hex(kEgressDown));
    Settle();
    EXPECT_THAT(tpOamAgent.subscriptions, IsEmpty());
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_EGRESS_OAM), 2u);
}

TEST_F(GfdOam, AnEgressNodeThatAsksForNoOamIgnoresItsReport) {
    // The node exists but has request mode 0. Its report is dropped, so the state stays Unknown
    // and TEM is not told.
    const TNQ_LSP_KEY_S key = AddEgressNode(0);
    tpOamAgent.Notify(Hex(kEgressDown));
    Settle();
    EXPECT_EQ(ctx.lsps.egressOam.Find(key)->OamState.OamState, FaultState::Unknown);
    EXPECT_EQ(tem.Notified(TLV_TNQI_NOTIFY_EGRESS_OAM), 0u);
}

// ---- The rules, on a bare LSP ----

using GfdRules = ComponentTest;

TEST_F(GfdRules, WhichReportsAreIgnored) {
    struct Case {
        FaultState state;
        uint8_t initDownFlag;
        WireState wire;
        bool isNotify;
        bool ignored;
    };
    // A down notice on an LSP of unknown state is ignored, unless the LSP is init-down. An unknown
    // notice is ignored while the primary's subscription is pending, yet the same state as an
    // answer is taken, and so is the notice when only the secondary's flag is set. A definite up
    // is taken even while pending. The sub-state is 0 in each row.
    const Case cases[] = {
        {FaultState::Unknown, 0, WireState::Down, true, true},
        {FaultState::Unknown, TNQ_LSP_INIT_DOWN, WireState::Down, true, false},
        {FaultState::Up, 0, WireState::Down, false, false},
        {FaultState::Unknown, TNQ_LSP_PRI_GFD_PENDING, WireState::Unknown, true, true},
        {FaultState::Unknown, TNQ_LSP_PRI_GFD_PENDING, WireState::Unknown, false, false},
        {FaultState::Unknown, TNQ_LSP_SEC_GFD_PENDING, WireState::Unknown, true, false},
        {FaultState::Down, TNQ_LSP_PRI_GFD_PENDING, WireState::Up, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Raw(c.state) << " " << int{c.initDownFlag} << " " << Raw(c.wire));
        TNQ_LSP_CB_S lsp{};
        lsp.GfdLspState = c.state;
        lsp.initDownFlag = c.initDownFlag;
        EXPECT_EQ(TNQ_IgnoreSpecialGfdState(lsp, Raw(c.wire), 0, c.isNotify, ctx), c.ignored);
    }
}

// After a notice has stored its state and sub-state, and knowing what it was before.
TEST_F(GfdRules, InitDownFollowsTheStatesAndSubStates) {
    struct Case {
        const char* what;
        uint8_t flagBefore;
        FaultState oldState;
        uint8_t oldSubState;
        FaultState state;
        uint8_t subState;
        FaultState stateAfter;
        uint8_t flagAfter;
    };
    constexpr uint8_t kInit = TNQ_LSP_INIT_DOWN, kHas = TNQ_LSP_HAS_INIT_DOWN;
    // With init-down set, a new unknown depends on its sub-state: 2 clears the flag and stays
    // Unknown, 7 clears it and becomes Down, 3 becomes Down and keeps it. Leaving sub-state 2 or 8
    // for another unknown sets init-down again, but only if has-init-down is set: old 2 and new 0
    // give Down with both flags, while without has-init-down nothing changes.
    const Case cases[] = {
        {"a definite state ends init-down", kInit, FaultState::Unknown, 0, FaultState::Up, 0, FaultState::Up, 0},
        {"an admin down ends it", kInit, FaultState::Up, 0, FaultState::Unknown, 2, FaultState::Unknown, 0},
        {"a timeout is a real down", kInit, FaultState::Up, 0, FaultState::Unknown, 7, FaultState::Down, 0},
        {"another unknown stays init-down", kInit, FaultState::Up, 0, FaultState::Unknown, 3, FaultState::Down, kInit},
        {"a deleted session is down", kHas, FaultState::Up, 0, FaultState::Unknown, 8, FaultState::Down, kHas},
        {"undoing a shutdown restarts init-down", kHas, FaultState::Unknown, 2, FaultState::Unknown, 0,
         FaultState::Down, kHas | kInit},
        {"after a deletion too", kHas, FaultState::Down, 8, FaultState::Unknown, 6, FaultState::Down, kHas | kInit},
        {"but not after an ordinary unknown", kHas, FaultState::Unknown, 3, FaultState::Unknown, 0, FaultState::Unknown,
         kHas},
        {"nor without has-init-down", 0, FaultState::Unknown, 2, FaultState::Unknown, 0, FaultState::Unknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNQ_LSP_CB_S lsp{};
        lsp.initDownFlag = c.flagBefore;
        // The LSP already holds the new state and sub-state here; the old ones are passed only to
        // the second call, which needs them to see what was left behind.
        lsp.GfdLspState = c.state;
        lsp.GfdLspSubState = c.subState;
        // The order counts: the first call may turn the stored Unknown into Down and clear
        // init-down, and the second works on that result.
        TNQ_RenewGfdStateForGfdNotify(lsp, ctx);
        TNQ_RenewGfdStateForAdmin(lsp, c.oldState, c.oldSubState, ctx);
        EXPECT_EQ(lsp.GfdLspState, c.stateAfter);
        EXPECT_EQ(lsp.initDownFlag, c.flagAfter);
    }
}

}  // namespace
