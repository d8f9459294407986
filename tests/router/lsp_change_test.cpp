// Changes to an LSP that is up: fast reroute, and the client's updates.
#include "tests/router/lsp_fixture.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;
using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

class FrrTest : public LspWithStandbyTest {
protected:
    static constexpr uint32_t kMergeLabel = 777;

    FrrTest() {
        bypassLsp.outIfIndex = 13;
        bypassLsp.nextHop = 0x0A000D02;
        rsvp.Connect(bypassLsp);
        tem.Update(bypass.Up());
        Settle();
    }

    Forwarding OverBypass() const {
        return Forwarding::Sent(bypassLsp.outIfIndex, bypassLsp.nextHop, {bypassLsp.outLabel, kMergeLabel});
    }

    Tunnel bypass = tem.Add(P2pTunnel(9));
    Lsp bypassLsp = Ingress(9);
    const Lsp lsp = rsvp.Connect(Transit());
};

TEST_F(FrrTest, BindSwitchAndUnbind) {
    rsvp.Bind(lsp, bypass, kMergeLabel);
    Settle();
    EXPECT_EQ(engine.tables.nhlfes.size(), 3U);
    EXPECT_EQ(Trace(lsp), OverOwnPath(lsp));
    EXPECT_TRUE(resm.Holds(lsp));

    rsvp.Switch(lsp);
    Settle();
    EXPECT_EQ(Trace(lsp), OverBypass());
    EXPECT_FALSE(resm.Holds(lsp));

    const uint64_t downloads = engine.counts.downloads;
    const uint64_t releases = resm.counts.releases;
    rsvp.Switch(lsp);
    Settle();
    EXPECT_EQ(engine.counts.downloads, downloads);
    EXPECT_EQ(resm.counts.releases, releases);

    rsvp.Unbind(lsp);
    Settle();
    EXPECT_EQ(engine.tables.nhlfes.size(), 2U);
    EXPECT_EQ(Trace(lsp), OverOwnPath(lsp));
    EXPECT_EQ(engine.tables, secondEngine.tables);
}

// The engines hold an LSP's main entry with the detour bits that RSVP signalled, its FRR entry protecting that main
// entry, and an ingress LSP's XC attribute naming its tunnel; a field changed behind the component's back is named
// by the soak's judge.
TEST_F(FrrTest, TheAgreementFindsACrossConnectsFieldAstray) {
    Lsp isProtected = Transit(5);
    isProtected.detourFlag = TNQ_DETOUR_FLAG_PROTECTED;
    isProtected = rsvp.Connect(isProtected);
    rsvp.Bind(isProtected, bypass, kMergeLabel);
    Settle();
    ASSERT_THAT(Disagreements(*this), IsEmpty());

    const auto entryOf = [&](const Lsp& of, bool frr) -> std::pair<ForwardingTables::Pair, fesi::Nhlfe> {
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            const bool isFrr = nhlfe.mainNhlfeId != 0;
            if (isFrr == frr && (frr || (nhlfe.outLabel == of.outLabel && nhlfe.outIfIndex == of.outIfIndex))) {
                if (frr && engine.tables.NhlfesOfXc(nhlfe.lspXcIndex).size() < 2) continue;
                return {{nhlfe.lspXcIndex, nhlfe.nhlfeId}, nhlfe};
            }
        }
        ADD_FAILURE() << "no such entry";
        return {};
    };
    const auto [mainKey, main] = entryOf(isProtected, false);
    const auto [frrKey, frr] = entryOf(isProtected, true);
    ASSERT_EQ(frr.mainNhlfeId, main.nhlfeId);
    ASSERT_EQ(main.ucRsvpFlag & fesi::kNhlfeDetour, fesi::kNhlfeDetour);
    const std::string name = "LSP " + std::to_string(isProtected.key.lspId) + " of tunnel " +
                             std::to_string(isProtected.key.tunnelId) + " (XC index " +
                             std::to_string(main.lspXcIndex) + ")";

    const std::pair<std::function<void(fesi::Nhlfe&)>, std::string> mainCases[] = {
        {[](fesi::Nhlfe& held) { held.ucRsvpFlag = held.ucRsvpFlag & ~fesi::kNhlfeDetour; }, "detour bits 0, not "},
        {[](fesi::Nhlfe& held) { held.ucRsvpFlag = held.ucRsvpFlag | fesi::kNhlfeBackup; }, "detour bits "},
        {[](fesi::Nhlfe& held) { held.ucRsvpFlag = held.ucRsvpFlag | fesi::kNhlfeInUse; }, "detour bits "},
    };
    for (const auto& [change, finding] : mainCases) {
        SCOPED_TRACE(finding);
        fesi::Nhlfe changed = main;
        change(changed);
        engine.tables.nhlfes.Update(mainKey, changed, 0);
        EXPECT_THAT(Disagreements(*this),
                    Contains(AllOf(HasSubstr("engine-1: the NHLFE of " + name + " has "), HasSubstr(finding))));
        engine.tables.nhlfes.Update(mainKey, main, 0);
    }
    fesi::Nhlfe astray = frr;
    astray.mainNhlfeId = main.nhlfeId + 100;
    engine.tables.nhlfes.Update(frrKey, astray, 0);
    EXPECT_THAT(Disagreements(*this),
                Contains("engine-1: the FRR NHLFE of " + name + " has protected NHLFE " +
                         std::to_string(main.nhlfeId + 100) + ", not " + std::to_string(main.nhlfeId)));
    engine.tables.nhlfes.Update(frrKey, frr, 0);
    ASSERT_THAT(Disagreements(*this), IsEmpty());

    // An egress LSP's XC attribute names its tunnel and ends.
    const Lsp egress = rsvp.Connect(Egress(6));
    Settle();
    ASSERT_EQ(engine.tables.IlmsOfLabel(egress.inLabel).size(), 1u);
    const uint32_t egressXcIndex = engine.tables.IlmsOfLabel(egress.inLabel).front().lspXcIndex;
    const fesi::XcAttr* attribute = engine.tables.xcAttrs.Find(egressXcIndex);
    ASSERT_TRUE(attribute);
    const fesi::XcAttr kept = *attribute;
    const std::pair<std::function<void(fesi::XcAttr&)>, std::string> attributeCases[] = {
        {[](fesi::XcAttr& held) { held.tunnelId = held.tunnelId + 1; }, "has tunnel id 7, not 6"},
        {[](fesi::XcAttr& held) { held.destAddrOrP2mpId = held.destAddrOrP2mpId + 1; }, "has egress "},
        {[](fesi::XcAttr& held) { held.tunnelExtId = held.tunnelExtId + 1; }, "has ingress "},
    };
    for (const auto& [change, finding] : attributeCases) {
        SCOPED_TRACE(finding);
        fesi::XcAttr changed = kept;
        change(changed);
        engine.tables.xcAttrs.Update(egressXcIndex, changed, 0);
        EXPECT_THAT(Disagreements(*this),
                    Contains(AllOf(HasSubstr("engine-1: the XC attribute of LSP 1 of tunnel 6 (XC index " +
                                             std::to_string(egressXcIndex) + ")"),
                                   HasSubstr(finding))));
        engine.tables.xcAttrs.Update(egressXcIndex, kept, 0);
    }
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(FrrTest, BindingAgainEndsTheSwitchAndAReleaseTakesBothEntries) {
    rsvp.Bind(lsp, bypass, kMergeLabel);
    rsvp.Switch(lsp);
    rsvp.Bind(lsp, bypass, kMergeLabel);
    Settle();
    EXPECT_EQ(Trace(lsp), OverOwnPath(lsp));

    rsvp.Switch(lsp);
    Release(lsp);
    ExpectAllAgree();
}

TEST_F(FrrTest, ThePointOfLocalRepairMayNameTheLspByItsOwnAddress) {
    Lsp repaired = lsp;
    repaired.key.ipv4.sender = kLocalLsrId;
    rsvp.SendFrr(repaired, FrrAction::Bind, {bypass.key, kMergeLabel});
    rsvp.SendFrr(repaired, FrrAction::Switch, {bypass.key, kMergeLabel});
    Settle();
    EXPECT_EQ(Trace(lsp), OverBypass());
}

TEST_F(FrrTest, RequestsThatNameNothingChangeNothing) {
    const uint64_t downloads = engine.counts.downloads;
    Lsp otherLabel = Transit();
    otherLabel.outIfIndex = 99;
    rsvp.SendFrr(Transit(5), FrrAction::Bind, {bypass.key, kMergeLabel});
    rsvp.SendFrr(otherLabel, FrrAction::Bind, {bypass.key, kMergeLabel});
    rsvp.SendFrr(lsp, FrrAction::Bind, {P2pTunnel(8).key, kMergeLabel});
    for (const FrrAction action : {FrrAction::Switch, FrrAction::Unbind, FrrAction::Switched, FrrAction::None}) {
        rsvp.SendFrr(lsp, action, {bypass.key, kMergeLabel});
    }
    Settle();
    EXPECT_EQ(engine.counts.downloads, downloads);
    EXPECT_THAT(rsvp.errors, IsEmpty());
    ExpectAllAgree();
}

TEST_F(FrrTest, ABindOrAnUpdateBeforeTheLspIsUpIsReportedAsAnError) {
    const Lsp waiting = Transit(2);
    bus.Hold(bandwidthAnswers);
    rsvp.Connect(waiting);
    rsvp.SendFrr(waiting, FrrAction::Bind, {bypass.key, kMergeLabel});
    Settle();
    rsvp.Update(waiting);
    Settle();
    EXPECT_THAT(rsvp.errors, ElementsAre(waiting.key, waiting.key));

    bus.Resume(bandwidthAnswers);
    Settle();
    ExpectAllAgree();
}

TEST_F(LspTest, AnUpdateDownloadsOnlyWhenItChangesSomething) {
    Lsp lsp = rsvp.Connect(Transit());
    const auto downloadsOf = [&](const Lsp& update) {
        const uint64_t before = engine.tables.nhlfes.updates;
        rsvp.Update(update);
        Settle();
        return engine.tables.nhlfes.updates - before;
    };
    EXPECT_EQ(downloadsOf(lsp), 0U);
    lsp.pir = 5000;
    EXPECT_EQ(downloadsOf(lsp), 1U);
    lsp.mtu = 1400;
    EXPECT_EQ(downloadsOf(lsp), 1U);
    EXPECT_EQ(engine.tables.nhlfes.All().at(0).mtu, 1400);
    EXPECT_EQ(downloadsOf(lsp), 0U);
    EXPECT_EQ(downloadsOf(Transit(2)), 0U);
    EXPECT_THAT(rsvp.errors, IsEmpty());
}

TEST_F(LspWithStandbyTest, ASoftlyPreemptedLspGoesOnForwardingAndCanReserveAgain) {
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.GiveUpBandwidth(lsp);
    Settle();
    EXPECT_FALSE(resm.Holds(lsp));
    EXPECT_EQ(Trace(lsp), OverOwnPath(lsp));

    EXPECT_EQ(rsvp.Connect(Transit()).inLabel, lsp.inLabel);
    EXPECT_EQ(resm.BandwidthOf(lsp), lsp.bandwidth);
    Release(lsp);
    ExpectNothingHeld();
}

Lsp DetourOf(const Lsp& main) {
    Lsp detour = main;
    detour.inLabel = TNQ_INVALID_LABEL;
    detour.outIfIndex = 13;
    detour.outLabel = 300;
    detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    return detour;
}

TEST_F(LspTest, ADetourThatComesIntoUseTakesTheMainPathsBandwidth) {
    const Lsp main = rsvp.Connect(Transit());
    Lsp detour = DetourOf(Transit());
    EXPECT_EQ(rsvp.Connect(detour).inLabel, main.inLabel);
    EXPECT_EQ(Trace(main), OverOwnPath(main));

    detour.detourFlag |= TNQ_DETOUR_FLAG_IN_USE;
    detour.outLabel = 200;
    rsvp.Update(detour);
    Settle();
    EXPECT_FALSE(resm.Holds(main));
    EXPECT_EQ(Trace(main), OverOwnPath(detour));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The manager names a reservation by its out-label too, so a new label must not leave the bandwidth under the old.
TEST_F(LspTest, ADetourGivenANewOutLabelKeepsItsBandwidthUnderIt) {
    const Lsp main = rsvp.Connect(Transit());
    Lsp detour = rsvp.Connect(DetourOf(main));
    const Lsp formerly = detour;
    detour.outLabel = 200;
    rsvp.Update(detour);
    Settle();
    EXPECT_FALSE(resm.Holds(formerly));
    EXPECT_EQ(resm.BandwidthOf(detour), detour.bandwidth);
    EXPECT_EQ(resm.ReservedOn(detour.outIfIndex), detour.bandwidth);
    EXPECT_EQ(Trace(main), OverOwnPath(main));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_THAT(config.Display<diag::LastErrorRecord>(Atom::Query(CLASSID_DIMDYN_TETNQLASTERR)), IsEmpty());

    Release(main);
    Release(detour);
    EXPECT_THAT(resm.Reservations(), IsEmpty());
    ExpectNothingHeld();
}

// The bandwidth is given back under the old label before it is asked for under the new, and may be refused.
TEST_F(LspTest, ADetourWhoseBandwidthIsRefusedUnderItsNewOutLabelIsReportedInError) {
    const Lsp main = rsvp.Connect(Transit());
    Lsp detour = rsvp.Connect(DetourOf(main));
    const Lsp formerly = detour;
    detour.outLabel = 200;
    resm.RefuseReservations();
    rsvp.Update(detour);
    Settle();
    EXPECT_THAT(rsvp.errors, ElementsAre(detour.key));
    EXPECT_FALSE(resm.Holds(formerly));
    EXPECT_FALSE(resm.Holds(detour));
    EXPECT_EQ(Trace(main), OverOwnPath(main));

    rsvp.Release(std::vector{main, detour});
    Settle();
    ExpectNothingHeld();
}

TEST_F(LspTest, ThePeersAgreeWhileADetourIsInUseAndAfterItsRelease) {
    const Lsp main = rsvp.Connect(Transit());
    Lsp detour = rsvp.Connect(DetourOf(main));
    detour.detourFlag |= TNQ_DETOUR_FLAG_IN_USE;
    rsvp.Update(detour);
    Settle();
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Release(main);
    Release(detour);
    ExpectNothingHeld();
}

// The LSP's bandwidth is given up on one of its paths, and a path that is set up anew asks for it again.
TEST_F(LspWithStandbyTest, AnLspThatGivesUpItsBandwidthKeepsNoneOnAnyPath) {
    const Lsp main = rsvp.Connect(Transit());
    const Lsp detour = rsvp.Connect(DetourOf(main));
    ASSERT_TRUE(resm.Holds(detour));
    rsvp.GiveUpBandwidth(main);
    Settle();
    EXPECT_FALSE(resm.Holds(main));
    EXPECT_FALSE(resm.Holds(detour));
    EXPECT_EQ(Trace(main), OverOwnPath(main));

    rsvp.Release(main, RsvpClient::Part::OutSegment);
    Settle();
    EXPECT_EQ(rsvp.Connect(main).code, AnswerCode::Success);
    EXPECT_EQ(resm.BandwidthOf(main), main.bandwidth);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A client may bring a detour its new out-label by connecting it again, and the judgement finds nothing left to
// do: the engines and the standby must follow all the same.
TEST_F(LspWithStandbyTest, ADetourConnectedAgainWithANewOutLabelForwardsWithIt) {
    const Lsp main = rsvp.Connect(Transit());
    Lsp detour = rsvp.Connect(DetourOf(main));
    detour.outLabel = 200;
    rsvp.Update(detour);
    Settle();
    detour.outLabel = 100;
    detour = rsvp.Connect(detour);
    EXPECT_EQ(detour.code, AnswerCode::Success);
    EXPECT_EQ(resm.BandwidthOf(detour), detour.bandwidth);
    EXPECT_EQ(Trace(main), OverOwnPath(main));
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    Switchover();
    Advance(10s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    rsvp.Release(std::vector{main, detour});
    Advance(10s);
    EXPECT_THAT(resm.Reservations(), IsEmpty());
}

// A release that waits for the standby's word would name the label that the segment has by then.
TEST_F(LspWithStandbyTest, ADetourGivenANewOutLabelWhileItsBandwidthGoesGivesItBackUnderTheOld) {
    const Lsp main = rsvp.Connect(Transit());
    const Lsp formerly = rsvp.Connect(DetourOf(main));
    bus.Hold(standbyAnswers);
    rsvp.GiveUpBandwidth(main);
    Settle();
    Lsp detour = rsvp.Current(formerly);
    detour.outLabel = 200;
    rsvp.Update(detour);
    Settle();
    EXPECT_FALSE(resm.Holds(formerly));

    bus.Resume(standbyAnswers);
    Settle();
    EXPECT_THAT(resm.Reservations(), IsEmpty());
    EXPECT_EQ(Trace(main), OverOwnPath(main));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// It is not answered, and the client that asks again asks without bandwidth.
TEST_F(LspWithStandbyTest, APathThatIsStillReservingGoesWithTheLspsBandwidth) {
    const Lsp main = rsvp.Connect(Transit());
    const Lsp detour = DetourOf(main);
    bus.Hold(resm);
    rsvp.AskToConnect(detour);
    Settle();
    rsvp.GiveUpBandwidth(main);
    Settle();
    bus.Resume(resm);
    Settle();
    EXPECT_FALSE(resm.Holds(main));
    EXPECT_FALSE(resm.Holds(detour));
    EXPECT_EQ(rsvp.Unanswered(), 1U);

    rsvp.retryAfter = 5s;
    Advance(10s);
    EXPECT_EQ(rsvp.Current(detour).code, AnswerCode::Success);
    EXPECT_EQ(resm.BandwidthOf(detour), 0U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace

// The manager answers under the out-label that it was asked with, whether or not it has granted by the time the
// detour is given a new one, and a client may give it by an update or by connecting again. The update itself is
// refused, as the segment is not up.
TEST_F(LspWithStandbyTest, ADetourGivenANewOutLabelWhileItReservesEndsUpReservedOrRefusedUnderIt) {
    enum Then { Grant, Refuse, TakeOver };
    struct Case {
        const char* name;
        bool granted;  // before the new label
        bool byUpdate;
        Then then;
    };
    for (const Case& c : {Case{"asked, updated", false, true, Grant}, Case{"asked, connected", false, false, Grant},
                          Case{"granted, updated", true, true, Grant}, Case{"granted, connected", true, false, Grant},
                          Case{"asked, updated, refused", false, true, Refuse},
                          Case{"granted, connected, refused", true, false, Refuse},
                          Case{"asked, updated, taken over", false, true, TakeOver},
                          Case{"granted, connected, taken over", true, false, TakeOver}}) {
        SCOPED_TRACE(c.name);
        const Lsp main = rsvp.Connect(Transit());
        Lsp detour = DetourOf(main);
        const sim::Link held = c.granted ? bandwidthAnswers : sim::Link{.to = resm.id};
        bus.Hold(held);
        rsvp.AskToConnect(detour);
        Settle();
        const Lsp formerly = detour;
        detour.outLabel = 200;
        if (c.then == Refuse) resm.RefuseReservations(ResourceManager::kNoBandwidth, 2);
        c.byUpdate ? rsvp.Update(detour) : rsvp.AskToConnect(detour);
        Settle();
        if (c.then == TakeOver) Switchover();
        bus.Resume(held);
        Advance(10s);
        const AnswerCode expected = c.then == Refuse ? AnswerCode::Unavailable : AnswerCode::Success;
        EXPECT_EQ(rsvp.Current(detour).code, expected);
        EXPECT_EQ(rsvp.errors.size(), c.byUpdate ? 1U : 0U);
        EXPECT_FALSE(resm.Holds(formerly));
        EXPECT_EQ(resm.BandwidthOf(detour), c.then == Refuse ? 0U : detour.bandwidth);
        EXPECT_EQ(Trace(main), OverOwnPath(main));
        EXPECT_THAT(Disagreements(*this), IsEmpty());

        rsvp.Release(std::vector{main, detour});
        Advance(10s);
        EXPECT_THAT(resm.Reservations(), IsEmpty());
        // A new master holds blocks of its own at rest.
        c.then == TakeOver ? ExpectAllAgree() : ExpectNothingHeld();
        rsvp.errors.clear();
        resm.RefuseReservations(ResourceManager::kNoBandwidth, 0);
    }
}

// What the engines' entries of an LSP's paths carry: the MTU of the path, and the policing rates and role of the LSP.
struct EntryFields {
    uint16_t mtu;
    uint32_t pir, cbs, pbs;
    uint8_t role;

    bool operator==(const EntryFields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EntryFields& fields) {
    return out << "{MTU " << fields.mtu << ", PIR " << fields.pir << ", CBS " << fields.cbs << ", PBS " << fields.pbs
               << ", role " << unsigned{fields.role} << '}';
}

std::vector<EntryFields> FieldsOfNhlfes(const sim::ForwardingEngine& engine) {
    std::vector<EntryFields> fields;
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
        fields.push_back({nhlfe.mtu, nhlfe.pir, nhlfe.cbs, nhlfe.pbs, nhlfe.role});
    }
    return fields;
}

// A client may connect a cross-connect again, as one whose answer is overdue, with another MTU for its path. The
// judgement finds nothing left to do, and the engines must follow all the same.
TEST_F(LspWithStandbyTest, AConnectionAgainWithAnotherMtuReachesTheEngines) {
    Lsp lsp = rsvp.Connect(Transit());
    lsp.mtu = 1550;
    rsvp.Update(lsp);
    Settle();
    lsp.mtu = 1450;
    EXPECT_EQ(rsvp.Connect(lsp).code, AnswerCode::Success);
    const EntryFields expected{1450, 0, 0, 0, fesi::kTransit};
    EXPECT_THAT(FieldsOfNhlfes(engine), ElementsAre(expected));
    EXPECT_THAT(FieldsOfNhlfes(secondEngine), ElementsAre(expected));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The policing rates are the LSP's, and each of its paths' entries carries them. A client whose update was lost sends
// them again in its smoothing, and nothing else brings the engines in line.
TEST_F(LspWithStandbyTest, ASmoothingBringsBackThePolicingRatesOfALostUpdate) {
    Lsp main = rsvp.Connect(Transit());
    rsvp.Connect(DetourOf(main));
    main.pir = 5000;
    main.cbs = 600;
    main.pbs = 700;
    main.mtu = 1400;
    bus.Drop({.from = rsvp.id, .interface = Interface::Tnqi});
    rsvp.Update(main);
    Settle();
    ASSERT_THAT(FieldsOfNhlfes(engine), Each(Field(&EntryFields::pir, 0U)));

    rsvp.Register();
    Advance(10s);
    const EntryFields mainPath{1400, 5000, 600, 700, fesi::kTransit};
    const EntryFields detourPath{1500, 5000, 600, 700, fesi::kTransit};
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_THAT(FieldsOfNhlfes(*each), UnorderedElementsAre(mainPath, detourPath)) << each->name;
    }
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    Switchover();
    Advance(10s);
    EXPECT_THAT(FieldsOfNhlfes(engine), UnorderedElementsAre(mainPath, detourPath));
}

// A client that releases every path of an LSP and then reserves the LSP again makes it anew, with the policing rates
// that it signals now, though the component still holds the LSP while the last release waits for the standby. The
// engines must not go on policing with the rates of the LSP that the client tore down, which the client's smoothing
// with a new master would then take away.
TEST_F(LspWithStandbyTest, AnLspReservedAgainWhileItsLastReleaseWaitsTakesTheRatesItIsReservedWith) {
    Lsp old = rsvp.Connect(Transit());
    old.pir = 5000;
    old.cbs = 600;
    old.pbs = 700;
    rsvp.Update(old);
    Settle();
    rsvp.Release(rsvp.Current(old), RsvpClient::Part::InSegment);
    Settle();
    bus.Hold(standbyAnswers);
    rsvp.Release(rsvp.Current(old), RsvpClient::Part::OutSegment);
    Settle();
    ASSERT_THAT(rsvp.Lsps(), IsEmpty());

    Lsp anew = DetourOf(Transit());
    anew.detourFlag = 0;
    rsvp.Connect(anew);
    bus.Resume(standbyAnswers);
    Settle();
    ASSERT_EQ(rsvp.Current(anew).code, AnswerCode::Success);
    const EntryFields expected{1500, 0, 0, 0, fesi::kTransit};
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_THAT(FieldsOfNhlfes(*each), ElementsAre(expected)) << each->name;
    }
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    // The standby's copy holds the same rates: the new master installs them before RSVP's smoothing.
    const sim::Link fromRsvp{.from = rsvp.id};
    bus.Hold(fromRsvp);
    Switchover();
    Advance(10s);
    EXPECT_THAT(FieldsOfNhlfes(engine), ElementsAre(expected)) << "before RSVP smooths";
    bus.Resume(fromRsvp);
    Advance(10s);
    EXPECT_THAT(FieldsOfNhlfes(engine), ElementsAre(expected));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A path that reserves anew the bandwidth that its LSP gave up joins the LSP, and so leaves the LSP's policing rates as
// they were: every path's entry keeps carrying them.
TEST_F(LspWithStandbyTest, ABandwidthReservedAnewKeepsThePolicingRatesOfEveryPath) {
    Lsp main = rsvp.Connect(Transit());
    rsvp.Connect(DetourOf(main));
    main.pir = 5000;
    rsvp.Update(main);
    rsvp.GiveUpBandwidth(main);
    Settle();
    main.pir = 0;
    ASSERT_EQ(rsvp.Connect(main).code, AnswerCode::Success);
    EXPECT_EQ(resm.BandwidthOf(main), main.bandwidth);
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_THAT(FieldsOfNhlfes(*each), Each(Field(&EntryFields::pir, 5000U))) << each->name;
    }
    engine.Restart();
    Advance(10s);
    EXPECT_THAT(FieldsOfNhlfes(engine), Each(Field(&EntryFields::pir, 5000U)));
}
