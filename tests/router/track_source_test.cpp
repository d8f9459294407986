// Drop-source tracking from outside: the operator's action on the node that drops, its two passes 30 seconds
// apart, the key sent to RSVP and acknowledged, and RSVP's notify on the node upstream.
#include "display/track_source.h"

#include "client/encode.h"
#include "tests/support/component_test.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace std::chrono_literals;
using namespace testing;

// These two ids are all that separates the log records the tests look at: DiagTexts keeps the
// texts of the first, and Events counts the second.
constexpr uint32_t kDiagLogId = 0x9731012;
constexpr uint32_t kEventLogId = 0x9731011;

// Each test starts on a working router with two connected LSPs. The transit LSP has an in-label to
// track, so it serves the downstream side, and the ingress LSP sends a label, so it serves the
// upstream side.
class TrackSource : public WorkingRouterTest {
protected:
    TrackSource() {
        // With the switch off a tracking prints nothing and sends a key without an LSP, so the
        // tests need it on before their first action.
        Ctx().config.ucTavuAppSwitch = HealthSwitch::On;
        transit = rsvp.Connect(sim::Transit(1));
        ingress = rsvp.Connect(sim::Ingress(2));
    }

    // The master is looked up at every call, so after a switchover the same call gives the new
    // master's context. A reference kept from before would still name the old one.
    TNQ_LOCAL_S& Ctx() { return ContextOf(Master()); }

    // Only the label varies; the interface is the transit LSP's even when a test passes another
    // label. The result shows no more than that the action was accepted: it is 0 for a label that
    // is no key and for an action ignored because a tracking is under way, so the tests judge the
    // effect by Sent() and DiagTexts().
    std::optional<int32_t> Track(uint32_t inLabel) {
        cfgi::TrackDropSourceAction action{};
        action.inIfIndex = transit.inIfIndex;
        action.inLabel = inLabel;
        action.sourceMac = {1, 2, 3, 4, 5, 6};
        action.feiPid = 0x55;
        action.sequence = 9;
        return config.Act(action);
    }

    // The list grows over the whole test, so the sizes expected from it are running totals.
    std::vector<tnqi::TrackSource> Sent() const {
        std::vector<tnqi::TrackSource> sent;
        for (const sim::ReceivedTlv& tlv : rsvp.notifications) {
            if (tlv.type == TLV_TNQI_TRACK_SOURCE) sent.push_back(Load<tnqi::TrackSource>(tlv.value));
        }
        return sent;
    }

    // Nothing clears these records between steps, so a count or an IsEmpty covers all that the
    // present master has printed so far.
    std::vector<std::string> DiagTexts() {
        std::vector<std::string> texts;
        for (const zok::LogRecord& record : Master().Reports().diagnostics) {
            if (record.logId == kDiagLogId) texts.push_back(record.text);
        }
        return texts;
    }

    size_t Events() { return std::ranges::count(Master().Reports().events, kEventLogId, &zok::LogRecord::logId); }

    std::vector<std::string> LastErrors() {
        std::vector<std::string> texts;
        for (const auto& error : config.Display<diag::LastErrorRecord>(sim::Atom::Query(CLASSID_DIMDYN_TETNQLASTERR)))
            texts.emplace_back(error.text);
        return texts;
    }

    // RSVP's notify, as the node downstream of `lsp` would have it sent.
    void NotifyFromDownstream(const sim::Lsp& lsp, size_t valueLength = sizeof(tnqi::TrackSource)) {
        tnqi::TrackSource value{};
        value.keyType = Raw(LspKeyType::P2p);
        value.key = tnqi::P2pLspKey::Of(lsp.key);
        // The label this node sends is the one its downstream neighbour receives, so our out-label
        // becomes the in-label of the notify.
        value.inLabel = lsp.outLabel;
        value.inIfIndex = 7;
        value.lsrId = 0x0A0A0A0A;
        value.nextHop = lsp.nextHop;
        // The length cuts the value and is also written in the TLV header, so a shortened key is
        // still a well-formed TLV. It must not exceed the size of the structure, as first() takes
        // a prefix.
        const Bytes bytes = BytesOf(value).first(valueLength);
        sim::Payload tlv = sim::PayloadOf(TlvHeader{TLV_TNQI_TRACK_SOURCE, static_cast<uint16_t>(valueLength)});
        tlv.insert(tlv.end(), bytes.begin(), bytes.end());
        rsvp.Request(MSG_TNQI_NOTIFY_EVENT, tlv);
        Settle();
    }

    // Answers to RSVP's notify are counted from a different list than the one Sent() reads, so
    // they do not mix with the keys that a tracking sends.
    size_t Answers() const {
        return std::ranges::count(rsvp.otherTlvs, TLV_TNQI_TRACK_SOURCE, &sim::ReceivedTlv::type);
    }

    sim::Lsp transit, ingress;
};

TEST_F(TrackSource, ATrackingPrintsTheLspOfTheLabelTellsRsvpAndPassesOnceMoreThirtySecondsOn) {
    EXPECT_EQ(Track(transit.inLabel), 0);
    Settle();
    ASSERT_THAT(Sent(), SizeIs(1));
    EXPECT_EQ(Sent()[0].key.lspId, transit.key.lspId) << "the key of the LSP that was printed";
    EXPECT_EQ(Sent()[0].inLabel, transit.inLabel);
    EXPECT_EQ(Sent()[0].lsrId, Ctx().self.LsrID);
    EXPECT_THAT(DiagTexts(), Contains(HasSubstr("DownStream receive track source key and DownStream Tnq find lsp.")));
    EXPECT_THAT(DiagTexts(), Contains(HasSubstr("Record Insegmet info [Label=" + std::to_string(transit.inLabel))));
    EXPECT_THAT(LastErrors(), Not(Contains(HasSubstr("track source ack msg check is error"))))
        << "RSVP's acknowledgement matches what was sent";

    // A second action meanwhile changes nothing.
    EXPECT_EQ(Track(ingress.outLabel), 0);
    Settle();
    // The ignored action was answered with 0 too, so only the unchanged count shows that it
    // started nothing.
    EXPECT_THAT(Sent(), SizeIs(1));

    // The engines' flow control in between is shown by the second pass.
    {
        const zok::Board::Scope scope{Master().Platform()};
        // This calls the component directly instead of through a message, hence the scope of the
        // master's platform around it. The arguments come back in the text expected below: 40 as
        // the begin time, 3 as the total, and 0x77 as the pid in decimal, 119.
        TNQ_RecordFesFlowCtrl(true, 40, 3, 0x77, Ctx());
    }
    Advance(29s);
    Settle();
    EXPECT_THAT(Sent(), SizeIs(1)) << "not before 30 seconds";
    Advance(1s);
    Settle();
    ASSERT_THAT(Sent(), SizeIs(2));
    EXPECT_THAT(DiagTexts(), Contains(HasSubstr("[FlowCtrlFesPid=119][FlowCtrlBeginTime=40][FlowCtrlTotalTimes=3]")));
    EXPECT_EQ(Ctx().diag.trackSource.downTrackSrcPtr, nullptr) << "the tracking has ended";
    // A minute is twice the interval, so a timer that repeated would show here as a third key.
    Advance(1min);
    Settle();
    EXPECT_THAT(Sent(), SizeIs(2)) << "one second pass";

    EXPECT_EQ(Track(transit.inLabel), 0);
    Settle();
    EXPECT_THAT(Sent(), SizeIs(3)) << "a new action is taken";
}

TEST_F(TrackSource, WithoutATrackKeyOrTheHealthSwitchNothingIsPrinted) {
    EXPECT_EQ(Track(3), 0);
    Settle();
    EXPECT_THAT(Sent(), IsEmpty()) << "label 3 is no key";
    // The second pass must be over before the next action, which would otherwise be ignored as one
    // made during a tracking.
    Advance(31s);
    Settle();
    EXPECT_EQ(Ctx().diag.trackSource.downTrackSrcPtr, nullptr) << "the second pass ends it all the same";

    Ctx().config.ucTavuAppSwitch = HealthSwitch::Off;
    EXPECT_EQ(Track(transit.inLabel), 0);
    Settle();
    // As the records accumulate, this also proves that neither pass for label 3 printed anything.
    EXPECT_THAT(DiagTexts(), IsEmpty());
    ASSERT_THAT(Sent(), SizeIs(1)) << "the key still goes to RSVP";
    EXPECT_EQ(Sent()[0].key.lspId, 0) << "no LSP was printed";
}

TEST_F(TrackSource, UpstreamRsvpsNotifyIsAnsweredAndFindsTheLspThatSendsTheLabel) {
    NotifyFromDownstream(rsvp.Current(ingress));
    EXPECT_EQ(Answers(), 1u);
    EXPECT_THAT(DiagTexts(), Contains(HasSubstr("UpStream Rsvp and UpStream Tnq both find lsp.")));
    EXPECT_EQ(Events(), 1u) << "Packet loss";
    // Unlike the downstream side, which holds its tracking for 30 seconds, the upstream side has
    // let go of its own as soon as the messages have settled.
    EXPECT_EQ(Ctx().diag.trackSource.upTrackSrcPtr, nullptr);

    // A key of no LSP of this node: the walk over all finds the one that sends the label.
    sim::Lsp stranger = rsvp.Current(ingress);
    // Only the key is spoiled. The out-label and next hop are still those of the ingress LSP, and
    // the walk finds it by them.
    stranger.key.lspId = 77;
    NotifyFromDownstream(stranger);
    EXPECT_THAT(DiagTexts(), Contains(HasSubstr("UpStream Rsvp find lsp but UpStream Tnq can not find lsp.")).Times(0));
    // One of the two is from the first notify and one from this, since the texts accumulate.
    EXPECT_THAT(DiagTexts(), Contains(HasSubstr("UpStream Rsvp and UpStream Tnq both find lsp.")).Times(2));
}

// The XC indexes of the LSPs that the walks printed, in the order printed.
std::vector<uint32_t> PrintedXcIndexes(const std::vector<std::string>& texts) {
    std::vector<uint32_t> indexes;
    constexpr std::string_view kLspXcIndex = "Record Lsp info [LspType=";
    for (const std::string& text : texts) {
        // Other diagnostics, such as those of the in-segment, are passed over, so each printed LSP
        // gives one index.
        if (text.find(kLspXcIndex) == std::string::npos) continue;
        const size_t at = text.find("[LspXcIndex=");
        // The 12 is the length of "[LspXcIndex=", and stoul stops at the first character after the
        // digits.
        indexes.push_back(static_cast<uint32_t>(std::stoul(text.substr(at + 12))));
    }
    return indexes;
}

// Without the LSP of its key, the upstream walk prints every LSP that sends the label to the next hop, in the
// order of the key tree, and follows an out-label that RSVP changes, as it may for a protected LSP.
TEST_F(TrackSource, TheUpstreamWalkPrintsEachLspThatSendsTheLabelNowInKeyOrder) {
    sim::Lsp protectedTransit = sim::Transit(2);
    protectedTransit.detourFlag = TNQ_DETOUR_FLAG_PROTECTED;
    const sim::Lsp twin = rsvp.Connect(protectedTransit);
    const sim::Lsp sender = rsvp.Current(ingress);
    // The walk selects by out-label and next hop together, so the test means something only if
    // both LSPs share the two.
    ASSERT_EQ(twin.outLabel, sender.outLabel);
    ASSERT_EQ(twin.nextHop, sender.nextHop);
    const auto xcIndexOf = [&](const sim::Lsp& lsp) { return Ctx().lsps.byKey.Find(lsp.key)->LspXcIndex; };
    std::vector<uint32_t> inKeyOrder{xcIndexOf(sender), xcIndexOf(twin)};
    // The expected order comes from the key comparison itself, not from the order of connection: a
    // negative result puts the twin first.
    if (TNQ_CompareLspKey(twin.key, sender.key) < 0) std::swap(inKeyOrder[0], inKeyOrder[1]);

    sim::Lsp stranger = sender;
    stranger.key.lspId = 77;
    NotifyFromDownstream(stranger);
    EXPECT_EQ(PrintedXcIndexes(DiagTexts()), inKeyOrder);

    sim::Lsp moved = rsvp.Current(twin);
    moved.outLabel = 900;
    rsvp.Update(moved);
    Settle();
    const auto printedBy = [&](const sim::Lsp& notified) {
        // Taking only the texts added after this point keeps the LSPs printed by earlier notifies
        // out of the result.
        const size_t before = DiagTexts().size();
        NotifyFromDownstream(notified);
        const std::vector<std::string> texts = DiagTexts();
        return PrintedXcIndexes(std::vector(texts.begin() + static_cast<ptrdiff_t>(before), texts.end()));
    };
    EXPECT_EQ(printedBy(stranger), std::vector{xcIndexOf(sender)}) << "the old label is no longer sent";
    // The notify now asks for 900, which only the twin sends, while the key still matches no LSP.
    stranger.outLabel = moved.outLabel;
    EXPECT_EQ(printedBy(stranger), std::vector{xcIndexOf(twin)});
}

// An in-label that no LSP holds alone, as a P2MP LSP's, is found among the LSPs of the key tree.
TEST_F(TrackSource, TheDownstreamPassFindsAnInLabelThatNoLspHoldsAlone) {
    for (sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        // The subscription is added before the restart, so that the engine comes up with it and
        // the P2MP LSP below can be connected.
        each->subscriptions.push_back(FESI_TABLE_P2MP);
        each->Restart();
    }
    const std::vector<sim::Lsp> branches{sim::P2mpBranch(1, 1), sim::P2mpBranch(1, 2)};
    rsvp.AskToConnect(branches);
    Settle();
    const sim::Lsp p2mp = rsvp.Current(branches[0]);
    ASSERT_EQ(p2mp.code, AnswerCode::Success);
    // This is what forces the walk: the index by label does not know the in-label, so a find can
    // only come from the key tree.
    ASSERT_EQ(Ctx().lsps.inSegsByNonNullLabel.Find(p2mp.inLabel), nullptr);

    EXPECT_EQ(Track(p2mp.inLabel), 0);
    Settle();
    EXPECT_EQ(PrintedXcIndexes(DiagTexts()), std::vector{Ctx().lsps.byKey.Find(p2mp.key)->LspXcIndex});
    EXPECT_THAT(DiagTexts(), Contains(HasSubstr("DownStream receive track source key and DownStream Tnq find lsp.")));
    // This ends the first tracking. Without it the action for the unknown label would be ignored
    // and its "can not find" text would never appear.
    Advance(30s);
    Settle();

    EXPECT_EQ(Track(p2mp.inLabel + 1000), 0);
    Settle();
    EXPECT_THAT(DiagTexts(),
                Contains(HasSubstr("DownStream receive track source key but DownStream Tnq can not find lsp.")));
}

// A P2MP LSP sends the label to the next hop by each of its branches: the upstream walk prints it once, between
// the others of the label in the order of the key tree.
TEST_F(TrackSource, TheUpstreamWalkPrintsAnLspOnceForAllItsSegmentsOfTheLabel) {
    for (sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        each->subscriptions.push_back(FESI_TABLE_P2MP);
        each->Restart();
    }
    const std::vector<sim::Lsp> branches{sim::P2mpBranch(5, 1), sim::P2mpBranch(5, 2)};
    rsvp.AskToConnect(branches);
    Settle();
    const sim::Lsp p2mp = rsvp.Current(branches[0]);
    ASSERT_EQ(p2mp.code, AnswerCode::Success);
    const TNQ_LSP_CB_S& p2mpCb = *Ctx().lsps.byKey.Find(p2mp.key);
    size_t segmentsOfLabel = 0;
    // Each comparison adds 0 or 1. With two matching segments, a walk that printed by segment
    // would give three indexes below instead of two.
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : p2mpCb.outSegs) segmentsOfLabel += outSeg.key.OutLabel == p2mp.outLabel;
    ASSERT_EQ(segmentsOfLabel, 2u);
    sim::Lsp sameLabel = sim::Transit(3);
    sameLabel.outLabel = p2mp.outLabel;
    const sim::Lsp p2p = rsvp.Connect(sameLabel);
    ASSERT_EQ(p2p.nextHop, p2mp.nextHop);
    const uint32_t p2pXcIndex = Ctx().lsps.byKey.Find(p2p.key)->LspXcIndex;
    std::vector<uint32_t> inKeyOrder{p2mpCb.LspXcIndex, p2pXcIndex};
    if (TNQ_CompareLspKey(p2p.key, p2mp.key) < 0) std::swap(inKeyOrder[0], inKeyOrder[1]);

    sim::Lsp stranger = rsvp.Current(ingress);
    stranger.key.lspId = 77;
    // The ingress LSP lends its next hop and the rest of its key; the label is replaced so that
    // the walk looks for the P2MP LSP and the P2P LSP sharing it.
    stranger.outLabel = p2mp.outLabel;
    NotifyFromDownstream(stranger);
    EXPECT_EQ(PrintedXcIndexes(DiagTexts()), inKeyOrder);
}

TEST_F(TrackSource, AShortKeyIsAnsweredButStartsNothing) {
    // One byte less than the structure is the longest value that is still too short. RSVP gets its
    // answer, but there is no event and no search.
    NotifyFromDownstream(rsvp.Current(ingress), sizeof(tnqi::TrackSource) - 1);
    EXPECT_EQ(Answers(), 1u);
    EXPECT_EQ(Events(), 0u);
    EXPECT_THAT(DiagTexts(), IsEmpty());
}

// Without its second pass a tracking ends with the first, and the next action is taken.
TEST_F(TrackSource, ATrackingWhoseSecondPassCannotBeTimedEndsWithTheFirst) {
    // The allocation that fails is the one for the timer's parameters, so the first pass runs as
    // usual and only the second cannot be arranged.
    Master().Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::TimerPara));
    EXPECT_EQ(Track(transit.inLabel), 0);
    Settle();
    ASSERT_THAT(Sent(), SizeIs(1));
    // A pointer left here would make the next action be ignored, with no second pass due to clear
    // it.
    EXPECT_EQ(Ctx().diag.trackSource.downTrackSrcPtr, nullptr);
    EXPECT_EQ(Ctx().diag.trackSource.delayTimer, 0u);
    EXPECT_EQ(Track(transit.inLabel), 0);
    Settle();
    EXPECT_THAT(Sent(), SizeIs(2));
}

TEST_F(TrackSource, ANotifyIsPackedOnlyWhereItFits) {
    const zok::Board::Scope scope{Master().Platform()};
    TnqiTrackSourceEntry entry{};
    entry.uiMsgGroup = TnqiGroup::TrackSource;
    // A packed notify takes 80 bytes, so 79 is the largest buffer that must be refused.
    for (size_t room : {79u, 80u}) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const TNQ_PACK_MSG_PARA_S pack{.usMsgType = MSG_TNQI_NOTIFY_EVENT, .usTlvType = TLV_TNQI_TRACK_SOURCE};
        EXPECT_EQ(TNQ_PackTnqiTrackSourceMsg(entry, pack, out, Ctx()), room == 80 ? TNQ_OK : TNQ_ERR_NO_ROOM);
    }
}

TEST_F(TrackSource, ADemotionEndsATrackingUnderWayAndTheNewMasterTakesANewAction) {
    StartStandby();
    EXPECT_EQ(Track(transit.inLabel), 0);
    Settle();
    ASSERT_NE(Ctx().diag.trackSource.downTrackSrcPtr, nullptr);
    Switchover();
    // The roles have changed, so Standby() is now the old master, where the demotion must have
    // dropped both the tracking and its timer.
    EXPECT_EQ(ContextOf(Standby()).diag.trackSource.downTrackSrcPtr, nullptr);
    EXPECT_EQ(ContextOf(Standby()).diag.trackSource.delayTimer, 0u);

    // The new master takes a new action, and passes once more 30 seconds on; the old one does not.
    Advance(1min);
    // The count is taken after the old tracking's 30 seconds have gone by, so the two keys added
    // below are the new action's first and second pass.
    const size_t sent = Sent().size();
    // The fixture set the switch in the old master's context only, and the new master has a
    // context of its own.
    Ctx().config.ucTavuAppSwitch = HealthSwitch::On;
    EXPECT_EQ(Track(transit.inLabel), 0);
    Settle();
    EXPECT_EQ(Sent().size(), sent + 1);
    EXPECT_NE(Ctx().diag.trackSource.downTrackSrcPtr, nullptr);
    Advance(30s);
    Settle();
    EXPECT_EQ(Sent().size(), sent + 2);
    EXPECT_EQ(Ctx().diag.trackSource.downTrackSrcPtr, nullptr);
}

}  // namespace
