// Static CR-LSPs from outside: the configuration peer configures them, TEM binds them to its tunnels, the
// label agent, the resource manager and the engines hold what they need, and a deletion leaves nothing.
#include <map>
#include <set>
#include <vector>

#include <gmock/gmock.h>

#include "host/backup_db.h"
#include "kot/core_records.h"
#include "lspc/lsp_control.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/event_tables.h"
#include "sim/agreement/stored_tables.h"
#include "slspm/alarm.h"
#include "slspm/slsp_data.h"
#include "slspm/static_lsp.h"
#include "store/in_segment.h"
#include "store/lsp_lookup.h"
#include "tests/support/component_test.h"
#include "tnq/wire/config.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/tnqhai.h"

namespace {

using sim::Atom;
using testing::IsEmpty;

constexpr uint32_t kInIf = 11;
constexpr uint32_t kOutIf = 12;
constexpr uint32_t kInLabel = 1003;
constexpr uint32_t kOutLabel = 1002;
constexpr Ipv4Addr kNextHop = 0x0A000C02;
constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute

class StaticCrLsps : public WorkingRouterTest {
protected:
    explicit StaticCrLsps(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {
        StartIfm();
        config.ChangeTeLink(kInIf, QOB_OP_ADD);
        config.ChangeTeLink(kOutIf, QOB_OP_ADD);
        Settle();
    }

    void SetDirectMode(bool direct) {
        config.ChangeMplsDefault({kDownloadXcType, direct ? 1U : 0U});
        Settle();
    }

    static cfgi::StaticCrLspRecord Transit(uint32_t lspNameId) {
        cfgi::StaticCrLspRecord record{};
        record.lspNameIndex = lspNameId;
        record.lsrRole = 2;
        record.inIfIndex = kInIf;
        record.outIfIndex = kOutIf;
        record.nextHop = kNextHop;
        record.bandwidth = 100;
        record.inLabel = kInLabel;
        record.outLabel = kOutLabel;
        return record;
    }

    void Configure(const cfgi::StaticCrLspRecord& record, QOB_OP_E op = QOB_OP_ADD) {
        config.ChangeStaticCrLsp(record, op);
        Settle();
    }

    bool EngineHasIlm(uint32_t label) const { return !engine.tables.IlmsOfLabel(label).empty(); }

    sim::Link LabelAnswers() const { return {.from = labelAgent.id, .type = ENUM_MSG_ZOBANI_APPLY_RESOURCE}; }

    // A copy of the agent's grant of the LSP's in-label, which may be delivered again later as a late copy.
    std::optional<sim::Envelope> ConfigureInDirectModeKeepingTheGrant(const cfgi::StaticCrLspRecord& record) {
        auto grant = std::make_shared<std::optional<sim::Envelope>>();
        bus.observers.push_back([answers = LabelAnswers(), grant](const sim::Envelope& message) {
            if (answers.Carries(message) && !*grant) *grant = message;
        });
        SetDirectMode(true);
        Configure(record);
        bus.observers.pop_back();
        return *grant;
    }

    // The resource manager and the master hold this bandwidth of the transit LSP 7 alone, and the peers agree.
    void ExpectTransitHolds(uint32_t bandwidth) {
        EXPECT_EQ(resm.ReservedOn(kOutIf), bandwidth);
        EXPECT_EQ(resm.Reservations().size(), 1U);
        const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(7), ContextOf(Master()));
        ASSERT_NE(lsp, nullptr);
        EXPECT_EQ(lsp->bandwidth.auiBwStart[0], bandwidth);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    }

    // Ingress LSP 9, which a tunnel takes, configured while its out-interface is down: the interface's port as IFM
    // reports it is left down in `port`.
    cfgi::StaticCrLspRecord ConfigureBoundIngressOnDownOutInterface(sim::Ifm::Port& port) {
        const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(4));
        tem.BindStaticLsp(tunnel.stId, 9);
        port.state = 0;
        ifm.Change(kOutIf, port);
        Settle();
        cfgi::StaticCrLspRecord ingress = Transit(9);
        ingress.lsrRole = 1;
        ingress.inIfIndex = TNQ_INVALID_IFINDEX;
        ingress.inLabel = TNQ_INVALID_LABEL;
        Configure(ingress);
        return ingress;
    }

    // The interface comes up while the walks hold the LSPs, which the interface's job leaves to them; the LSP comes
    // up once direct mode is back.
    void BringUpWhileTheWalksHoldIt(sim::Ifm::Port& port, uint32_t ifIndex, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
        SetDirectMode(false);
        port.state = 1;
        ifm.Change(ifIndex, port);
        Settle();
        EXPECT_EQ(crLsp.ucLspState, 0) << "the interface's job leaves it to the walk";
        SetDirectMode(true);
        Advance(std::chrono::seconds(2));
        EXPECT_EQ(crLsp.ucLspState, 1);
    }
};

// In direct mode a transit LSP is installed at once, outside it by the walk; deleted, it leaves nothing behind.
TEST_F(StaticCrLsps, ATransitLspIsInstalledInEitherModeAndLeavesNothingWhenDeleted) {
    StartStandby();
    for (bool direct : {true, false}) {
        SetDirectMode(direct);
        Configure(Transit(7));
        if (!direct) {
            EXPECT_FALSE(labelAgent.Holds(kInLabel)) << "left to the walk";
            Advance(std::chrono::seconds(2));
        }
        EXPECT_TRUE(labelAgent.Holds(kInLabel)) << direct;
        EXPECT_TRUE(EngineHasIlm(kInLabel)) << direct;
        EXPECT_FALSE(engine.tables.nhlfes.empty()) << direct;
        EXPECT_FALSE(secondEngine.tables.IlmsOfLabel(kInLabel).empty()) << direct;
        EXPECT_GT(resm.ReservedOn(kOutIf), 0U) << direct;
        EXPECT_NE(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Standby())), nullptr) << direct;

        Configure(Transit(7), QOB_OP_DELETE);
        EXPECT_FALSE(labelAgent.Holds(kInLabel)) << direct;
        EXPECT_EQ(labelAgent.strayFrees, 0U) << direct;
        EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
        EXPECT_TRUE(secondEngine.tables.Empty()) << secondEngine.tables;
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U) << direct;
        EXPECT_TRUE(ContextOf(Standby()).slspm.crLsps.Empty()) << direct;
        EXPECT_TRUE(ContextOf(Standby()).lsps.byKey.Empty()) << direct;
    }
}

// A restarted RM4 has forgotten the next hop of an LSP that is up: the walk subscribes it again, and the LSP
// still follows its route when it moves.
TEST_F(StaticCrLsps, AnUpLspFollowsTheRouteToItsNextHopAfterRm4Restarts) {
    constexpr uint32_t kOtherIf = 13;
    StartRouteManagers();
    config.ChangeTeLink(kOtherIf, QOB_OP_ADD);
    rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOutIf});
    cfgi::StaticCrLspRecord routed = Transit(7);
    routed.outIfIndex = 0xFFFFFFFF;
    Configure(routed);
    Advance(std::chrono::seconds(3));
    ASSERT_GT(resm.ReservedOn(kOutIf), 0U);

    RestartRouteManager(rm4);
    Advance(std::chrono::seconds(2));
    EXPECT_TRUE(rm4.Holds(kNextHop)) << "subscribed again";
    rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOtherIf});
    Advance(std::chrono::seconds(3));
    EXPECT_GT(resm.ReservedOn(kOtherIf), 0U) << "moved with its route";
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_TRUE(EngineHasIlm(kInLabel));
}

// A transit LSP that follows the route to its next hop waits for the resource manager when the route moves to an
// interface that is no TE link yet, and stays down when its cross-connect is ready: what it holds by the interface of
// before goes, and once the new interface is a TE link the LSP is installed by it alone.
TEST_F(StaticCrLsps, AnLspWhoseRouteMovesWhileItIsDownLeavesNothingByTheOldInterface) {
    constexpr uint32_t kOtherIf = 13;
    StartRouteManagers();
    for (bool direct : {false, true}) {
        SetDirectMode(direct);
        rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOutIf});
        const sim::Link fromResm{.from = resm.id};
        bus.Hold(fromResm);
        cfgi::StaticCrLspRecord routed = Transit(7);
        routed.outIfIndex = 0xFFFFFFFF;
        Configure(routed);
        Advance(std::chrono::seconds(3));
        ASSERT_TRUE(labelAgent.Holds(kInLabel)) << "connected by the route " << direct;

        rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOtherIf});
        Advance(std::chrono::seconds(2));
        bus.Resume(fromResm);
        Advance(std::chrono::seconds(3));
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U) << direct;
        EXPECT_TRUE(engine.tables.nhlfes.empty()) << engine.tables;

        config.ChangeTeLink(kOtherIf, QOB_OP_ADD);
        Advance(std::chrono::seconds(3));
        EXPECT_TRUE(EngineHasIlm(kInLabel)) << direct;
        std::vector<uint32_t> outIfs;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) outIfs.push_back(nhlfe.outIfIndex);
        EXPECT_THAT(outIfs, testing::ElementsAre(kOtherIf)) << direct;
        EXPECT_EQ(resm.ReservedOn(kOtherIf), routed.bandwidth) << direct;

        Configure(routed, QOB_OP_DELETE);
        config.ChangeTeLink(kOtherIf, QOB_OP_DELETE);
        Settle();
        EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
        EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U) << direct;
        EXPECT_FALSE(labelAgent.Holds(kInLabel)) << direct;
    }
}

// The agent grants a freed static in-label again at once. A late copy of the old grant, which answers a request
// long closed, then comes while the new LSP's request for that label waits for its answer: the label is the new
// LSP's, and is not given back.
TEST_F(StaticCrLsps, ALateCopyOfAnOldGrantDoesNotFreeTheLabelThatANewLspWaitsFor) {
    const std::optional<sim::Envelope> firstGrant = ConfigureInDirectModeKeepingTheGrant(Transit(7));
    ASSERT_TRUE(firstGrant);
    Configure(Transit(7), QOB_OP_DELETE);
    ASSERT_FALSE(labelAgent.Holds(kInLabel));

    bus.Hold(LabelAnswers());
    Configure(Transit(8));
    ASSERT_TRUE(labelAgent.Holds(kInLabel)) << "granted to the new LSP, the answer held back";
    Master().Deliver(*firstGrant);
    Settle();
    bus.Resume(LabelAnswers());
    Settle();
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A late copy of an old grant is kept back for the in-segment that waits for the same label, which the agent
// has granted it again, and the in-segment's own answer is lost. A switchover takes the in-segment away with the
// demoted master's store, and the flag with it, as the standby never had it: the promoted standby's smoothing of
// the static pool lets the agent age what no LSP holds, and the LSP asks afresh and comes up. The label stays
// with the agent only while the LSP uses it.
TEST_F(StaticCrLsps, AGrantKeptBackForAnInSegmentThatASwitchoverTakesAwayStaysWithTheAgentOnlyWhileInUse) {
    StartStandby();
    const std::optional<sim::Envelope> firstGrant = ConfigureInDirectModeKeepingTheGrant(Transit(7));
    ASSERT_TRUE(firstGrant);
    Configure(Transit(7), QOB_OP_DELETE);

    bus.Drop(LabelAnswers());
    Configure(Transit(8));
    ASSERT_TRUE(labelAgent.Holds(kInLabel));
    Master().Deliver(*firstGrant);
    Settle();
    const TNQ_IN_SEGMENT_CB_S* waiting = TNQ_FindInSegCbByLabel(kInLabel, ContextOf(Master()));
    ASSERT_TRUE(waiting && waiting->heldBackGrant);

    Switchover();
    Advance(std::chrono::seconds(60));
    EXPECT_TRUE(EngineHasIlm(kInLabel)) << "the LSP comes up anew";
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    Configure(Transit(8), QOB_OP_DELETE);
    Advance(std::chrono::seconds(60));
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// An RSVP LSP whose client names a static label waits with it for an answer of the dynamic pool, which never
// tells of the static grant. A late copy of that grant, whose release was lost, goes back at once all the same.
TEST_F(StaticCrLsps, ALateStaticGrantIsNotKeptBackForAnRsvpLspThatNamesItsLabel) {
    const std::optional<sim::Envelope> firstGrant = ConfigureInDirectModeKeepingTheGrant(Transit(7));
    ASSERT_TRUE(firstGrant);
    bus.Drop({.to = labelAgent.id, .type = ENUM_MSG_ZOBANI_RELEASE_RESOURCE});
    Configure(Transit(7), QOB_OP_DELETE);
    ASSERT_TRUE(labelAgent.Holds(kInLabel)) << "its release lost";

    bus.Hold(LabelAnswers());
    sim::Lsp named = sim::Transit(1);
    named.inLabel = kInLabel;
    rsvp.AskToConnect(named);
    Settle();
    Master().Deliver(*firstGrant);
    Settle();
    bus.Resume(LabelAnswers());
    Advance(std::chrono::seconds(30));
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    rsvp.Release(rsvp.Current(named));
    Advance(std::chrono::seconds(30));
    EXPECT_THAT(labelAgent.Labels(), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

TEST_F(StaticCrLsps, ADeleteAllSparesWhatIsConfiguredAfterIt) {
    SetDirectMode(true);
    Configure(Transit(7));
    cfgi::StaticCrLspRecord again = Transit(6);
    again.inLabel = kInLabel + 20;
    again.outLabel = kOutLabel + 20;
    Configure(again);
    cfgi::StaticCrLspRecord later = Transit(8);
    later.inLabel = kInLabel + 10;
    later.outLabel = kOutLabel + 10;
    again.bandwidth = 200;
    config.Update(
        {Atom::Of(cfgi::StaticCrLspRecord{}, QOB_OP_BATCH_DELETE), Atom::Of(later), Atom::Of(again, QOB_OP_SET)});
    Advance(std::chrono::seconds(2));
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_TRUE(labelAgent.Holds(kInLabel + 10)) << "added after";
    EXPECT_TRUE(labelAgent.Holds(kInLabel + 20)) << "set after";
}

TEST_F(StaticCrLsps, TemHearsOfAnIngressLspOnlyWhileItIsBoundAndItsTunnelIsNotShutDown) {
    SetDirectMode(true);
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(4));
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    Configure(ingress);
    EXPECT_THAT(tem.slspReports, IsEmpty()) << "TEM has not bound it";

    tem.BindStaticLsp(tunnel.stId, 9);
    Settle();
    EXPECT_TRUE(tem.SlspBindings().at(9).answered);
    ASSERT_TRUE(tem.slspReports.contains(9));
    EXPECT_EQ(tem.slspReports.at(9).status, 1);
    EXPECT_EQ(tem.slspReports.at(9).outIfIndex, kOutIf);

    // TEM shut the tunnel down itself, so it is not told; the LSP is released, and the walk leaves it.
    tem.BindStaticLsp(tunnel.stId, 9, true);
    Advance(std::chrono::seconds(2));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);

    tem.BindStaticLsp(tunnel.stId, 9);
    Advance(std::chrono::seconds(2));
    EXPECT_GT(resm.ReservedOn(kOutIf), 0U);
    EXPECT_EQ(tem.slspReports.at(9).status, 1);
}

// A bound LSP deleted by itself or by a delete-all is reported down while TEM keeps the binding, so that TEM
// sends nothing more into a tunnel that has no path; the report names neither MTU nor interface.
TEST_F(StaticCrLsps, TemHearsThatABoundLspItStillBindsIsDownOnceDeleted) {
    SetDirectMode(true);
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(4));
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    for (const bool all : {false, true}) {
        Configure(ingress);
        tem.BindStaticLsp(tunnel.stId, 9);
        Settle();
        ASSERT_TRUE(tem.slspReports.contains(9)) << all;
        ASSERT_EQ(tem.slspReports.at(9).status, 1) << all;

        const uint32_t reports = tem.slspReportCount;
        all ? config.DeleteAllStaticCrLsps() : config.ChangeStaticCrLsp({.lspNameIndex = 9}, QOB_OP_DELETE);
        Settle();
        ASSERT_EQ(TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Master())), nullptr) << all;
        EXPECT_TRUE(tem.SlspBindings().contains(9)) << all;
        EXPECT_GT(tem.slspReportCount, reports) << all;
        EXPECT_EQ(tem.slspReports.at(9).status, 2) << all;
        EXPECT_EQ(tem.slspReports.at(9).tnlNameId, tunnel.stId) << all;
        EXPECT_EQ(tem.slspReports.at(9).outIfIndex, 0U) << all;
        EXPECT_EQ(tem.slspReports.at(9).mtu, 0U) << all;
        EXPECT_EQ(tem.slspReports.at(9).downIfAddress, 0U) << all;
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U) << all;
    }
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The road's egress: a static CR-LSP that the name view names, left to the walk outside direct mode.
TEST_F(StaticCrLsps, ANamedEgressLspWaitsForTheWalkOutsideDirectMode) {
    SetDirectMode(false);
    cfgi::StaticLspNameRecord name{.lspNameId = 7};
    std::ranges::copy(std::string_view("to-pe1"), name.name.begin());
    config.ChangeStaticLspName(name);
    cfgi::StaticCrLspRecord egress = Transit((1U << 16) | 7);
    egress.lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress);
    egress.outIfIndex = TNQ_INVALID_IFINDEX;
    egress.nextHop = 0;
    egress.outLabel = TNQ_INVALID_LABEL;
    Configure(egress);
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(egress.lspNameIndex, ContextOf(Master()));
    ASSERT_NE(crLsp, nullptr);
    EXPECT_STREQ(crLsp->name, "to-pe1");
    EXPECT_FALSE(labelAgent.Holds(kInLabel)) << "left to the walk";

    Advance(std::chrono::seconds(2));
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    Configure(egress, QOB_OP_DELETE);
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

}  // namespace

// A set that moves a transit CR-LSP to other interfaces, in and out, moves its entries with it: what it held
// before goes on both sides, whichever side was ready last.
TEST_F(StaticCrLsps, ASetThatMovesTheInterfacesMovesTheEntries) {
    SetDirectMode(true);
    cfgi::StaticCrLspRecord before = Transit(7);
    before.inIfIndex = kOutIf;
    before.outIfIndex = kInIf;
    Configure(before);
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.outLabel = kOutLabel + 10;
    moved.nextHop = kNextHop + 1;
    moved.bandwidth = 200;
    Configure(moved, QOB_OP_SET);
    // An engine that starts again is told the same.
    for (bool restarted : {false, true}) {
        if (restarted) {
            engine.Restart();
            Settle();
        }
        const auto ilms = engine.tables.IlmsOfLabel(kInLabel);
        ASSERT_EQ(ilms.size(), 1U) << restarted;
        EXPECT_EQ(ilms.front().inIfIndex, kInIf) << restarted;
        ASSERT_EQ(engine.tables.nhlfes.All().size(), 1U) << restarted;
        EXPECT_EQ(engine.tables.nhlfes.All().front().outIfIndex, kOutIf) << restarted;
    }
    EXPECT_EQ(resm.ReservedOn(kInIf), 0U);
    EXPECT_GT(resm.ReservedOn(kOutIf), 0U);
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

// A set moves an LSP, with its in-label, to another in-interface while the old in-segment still waits for the
// label; the new one waits for the old one to hand it on. The label comes, and the old in-segment is installed; the
// new in-interface goes down; then the new out-segment's bandwidth comes, and the old in-segment goes, handing its
// label on to the new one, whose entry at the engines is not made while its interface is down. The engines must not
// go on forwarding the label by the old in-interface meanwhile.
TEST_F(StaticCrLsps, AnInSegmentThatHandsItsLabelToOneOnADownInterfaceTakesItsEntryWithIt) {
    SetDirectMode(true);
    cfgi::StaticCrLspRecord before = Transit(7);
    before.inIfIndex = kOutIf;
    before.outIfIndex = kInIf;
    const sim::Link fromResm{.from = resm.id};
    bus.Hold(LabelAnswers());
    bus.Hold(fromResm);
    Configure(before);
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.nextHop = kNextHop + 1;
    Configure(moved, QOB_OP_SET);
    bus.Resume(LabelAnswers());
    Settle();
    sim::Ifm::Port port = ifm.At(kInIf);
    port.state = 0;
    ifm.Change(kInIf, port);
    Settle();
    bus.Resume(fromResm);
    Settle();

    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        for (const fesi::Ilm& ilm : each->tables.IlmsOfLabel(kInLabel)) {
            EXPECT_NE(ilm.inIfIndex, kOutIf) << each->name << " forwards the label by the old in-interface";
        }
    }
    const std::string oldEntry = "[ILM label " + std::to_string(kInLabel) + " over " + std::to_string(kOutIf) + "]";
    EXPECT_THAT(sim::Disagreements(*this), testing::Not(testing::Contains(testing::HasSubstr(oldEntry))));
    EXPECT_TRUE(labelAgent.Holds(kInLabel)) << "the new in-segment keeps the label";

    port.state = 1;
    ifm.Change(kInIf, port);
    Settle();
    Advance(120s);
    const auto ilms = engine.tables.IlmsOfLabel(kInLabel);
    ASSERT_EQ(ilms.size(), 1U);
    EXPECT_EQ(ilms.front().inIfIndex, kInIf);
    EXPECT_EQ(engine.tables, secondEngine.tables);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// Outside direct mode the walk reports a bound ingress when it comes up. A report that was lost is given again by
// TEM's smoothing of its bindings, in either mode, or TEM would keep the LSP down for good.
TEST_F(StaticCrLsps, TemsSmoothingReportsABoundIngressWhoseReportWasLost) {
    SetDirectMode(false);
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(4));
    tem.BindStaticLsp(tunnel.stId, 9);
    Settle();
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    bus.Drop({.to = tem.id, .type = MSG_TNQI_SLSP_REPORT}, 1000);
    Configure(ingress);
    Advance(std::chrono::seconds(2));
    ASSERT_GT(resm.ReservedOn(kOutIf), 0U) << "the walk connected it";
    ASSERT_FALSE(tem.slspReports.contains(9) && tem.slspReports.at(9).status == 1) << "its report was lost";

    bus.Calm();
    tem.Register();
    Settle();
    Advance(std::chrono::seconds(5));
    ASSERT_TRUE(tem.slspReports.contains(9));
    EXPECT_EQ(tem.slspReports.at(9).status, 1);
    EXPECT_EQ(tem.slspReports.at(9).outIfIndex, kOutIf);
}

// TEM hears nothing back of a binding's delete: those that were lost go with TEM's next smoothing, which no longer
// names them, and outside direct mode the ingresses they bound are released. One that TEM names stays.
TEST_F(StaticCrLsps, TheBindingsWhoseDeletesWereLostGoWithTemsSmoothing) {
    SetDirectMode(false);
    constexpr uint32_t kLost[] = {7, 8};
    constexpr uint32_t kKept = 9;
    std::map<uint32_t, sim::Tunnel> tunnels;
    for (const uint32_t lspNameId : {7u, 8u, kKept}) {
        cfgi::StaticCrLspRecord ingress = Transit(lspNameId);
        ingress.lsrRole = 1;
        ingress.inIfIndex = 0xFFFFFFFF;
        ingress.inLabel = 0xFFFFFFFF;
        ingress.outLabel = kOutLabel + lspNameId;
        Configure(ingress);
        tunnels.emplace(lspNameId, tem.Add(sim::P2pTunnel(lspNameId)));
        tem.BindStaticLsp(tunnels.at(lspNameId).stId, lspNameId);
    }
    Settle();
    Advance(std::chrono::seconds(2));
    ASSERT_EQ(resm.ReservedOn(kOutIf), 300U);

    for (const uint32_t lspNameId : kLost) {
        bus.Drop({.from = tem.id, .type = MSG_TNQI_DELETE});
        tem.UnbindStaticLsp(tunnels.at(lspNameId).stId, lspNameId);
        Settle();
    }
    Advance(std::chrono::seconds(2));
    for (const uint32_t lspNameId : kLost) {
        ASSERT_NE(TNQ_SLSPM_GetSlspReqNode(lspNameId, ContextOf(Master())), nullptr) << "the delete was not lost";
    }
    EXPECT_EQ(resm.ReservedOn(kOutIf), 300U);

    tem.Register();
    Settle();
    Advance(std::chrono::seconds(5));
    for (const uint32_t lspNameId : kLost) {
        EXPECT_EQ(TNQ_SLSPM_GetSlspReqNode(lspNameId, ContextOf(Master())), nullptr) << lspNameId;
    }
    EXPECT_NE(TNQ_SLSPM_GetSlspReqNode(kKept, ContextOf(Master())), nullptr);
    EXPECT_EQ(resm.ReservedOn(kOutIf), 100U);
    ASSERT_EQ(engine.tables.nhlfes.size(), 1U);
}

// TEM may bind a static LSP before it is configured: one configured while its tunnel is shut down stays down, in
// direct mode too, until TEM lifts the shutdown.
TEST_F(StaticCrLsps, AnLspConfiguredAfterItsTunnelWasShutDownStaysDown) {
    SetDirectMode(true);
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(4));
    cfgi::StaticCrLspRecord ingress = Transit(7);
    ingress.lsrRole = 1;
    ingress.inIfIndex = 0xFFFFFFFF;
    ingress.inLabel = 0xFFFFFFFF;
    tem.BindStaticLsp(tunnel.stId, 7, true);
    Settle();
    Configure(ingress);
    Advance(std::chrono::seconds(3));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_TRUE(engine.tables.nhlfes.empty());

    tem.BindStaticLsp(tunnel.stId, 7, false);
    Settle();
    Advance(std::chrono::seconds(3));
    EXPECT_GT(resm.ReservedOn(kOutIf), 0U);
    EXPECT_FALSE(engine.tables.nhlfes.empty());
}

// The resource manager holds one reservation of a static LSP on an interface. A set that keeps the interface
// leaves it with the new out-segment when that asks for bandwidth, and takes it away when it asks for none,
// whether the set moves the out-segment alone, moves only the in-segment to another in-interface and keeps the
// out-segment, or, with a new in-label, builds the LSP anew. A standby makes the old out-segment's release wait
// for its acknowledgement, which may come before the new one's grant. The engines forward with the bandwidth
// that is held, not with the one given back.
TEST_F(StaticCrLsps, ASetOnTheSameInterfaceLeavesTheReservationItAsksFor) {
    constexpr uint32_t kOtherInIf = 13;
    config.ChangeTeLink(kOtherInIf, QOB_OP_ADD);
    StartStandby();
    struct Case {
        const char* what;
        bool newInLabel;
        uint32_t bandwidth;
        uint32_t before = 100;
        bool grantedLate = false;  // after the standby has let the old out-segment go
        bool keepsOut = false;     // and comes in by another interface
        bool keepsIn = false;      // too: only the bandwidth changes
    };
    for (const Case& c : {Case{"moved out-segment", false, 200}, Case{"moved out-segment, no bandwidth", false, 0},
                          Case{"moved in-segment", false, 200, 100, false, true},
                          Case{"moved in-segment, no bandwidth", false, 0, 100, false, true},
                          Case{"no bandwidth", false, 0, 100, false, true, true}, Case{"new in-label", true, 200},
                          Case{"new in-label, no bandwidth", true, 0},
                          Case{"new in-label, bandwidth where there was none", true, 200, 0},
                          Case{"new in-label, granted late", true, 200, 0, true}}) {
        SetDirectMode(true);
        cfgi::StaticCrLspRecord first = Transit(7);
        first.bandwidth = c.before;
        Configure(first);
        ASSERT_EQ(resm.ReservedOn(kOutIf), c.before) << c.what;
        cfgi::StaticCrLspRecord moved = Transit(7);
        if (c.keepsOut) {
            if (!c.keepsIn) moved.inIfIndex = kOtherInIf;
        } else {
            moved.outLabel = kOutLabel + 10;
            moved.nextHop = kNextHop + 1;
        }
        moved.bandwidth = c.bandwidth;
        if (c.newInLabel) moved.inLabel = kInLabel + 10;
        const sim::Link fromResm{.from = resm.id};
        if (c.grantedLate) bus.Hold(fromResm);
        Configure(moved, QOB_OP_SET);
        if (c.grantedLate) {
            bus.Resume(fromResm);
            Settle();
        }
        EXPECT_EQ(resm.ReservedOn(kOutIf), c.bandwidth) << c.what;
        const std::vector<fesi::Nhlfe> nhlfes = engine.tables.nhlfes.All();
        ASSERT_EQ(nhlfes.size(), 1U) << c.what;
        EXPECT_EQ(nhlfes.front().bandwidth[0], c.bandwidth) << c.what;
        const auto ilms = engine.tables.IlmsOfLabel(moved.inLabel.value());
        ASSERT_EQ(ilms.size(), 1U) << c.what;
        EXPECT_EQ(ilms.front().inIfIndex, moved.inIfIndex.value()) << c.what;
        Configure(moved, QOB_OP_DELETE);
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U) << c.what;
    }
}

// TEM's delete of a binding carries the tunnel's shutdown state; once unbound, a static CR-LSP is bound to no
// tunnel that is shut down, and an egress, which needs no binding, is set up again by the walk.
TEST_F(StaticCrLsps, AnEgressUnboundFromAShutDownTunnelComesUpWithTheWalk) {
    SetDirectMode(false);
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(4));
    cfgi::StaticCrLspRecord egress = Transit(7);
    egress.lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress);
    egress.outIfIndex = TNQ_INVALID_IFINDEX;
    egress.nextHop = 0;
    egress.outLabel = TNQ_INVALID_LABEL;
    Configure(egress);
    tem.BindStaticLsp(tunnel.stId, 7, true);
    Advance(std::chrono::seconds(2));
    EXPECT_FALSE(labelAgent.Holds(kInLabel)) << "its tunnel is shut down";

    tem.UnbindStaticLsp(tunnel.stId, 7, true);
    Advance(std::chrono::seconds(2));
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_TRUE(EngineHasIlm(kInLabel));
}

// In direct mode an in-interface that goes down takes an egress down and leaves it its cross-connect. The interface
// comes up while the walks connect LSPs, whose interface job leaves the egress to the walk, and direct mode is back
// before the walk has run: the walk of direct mode brings it up, though its cross-connect, having no out-segment,
// does not reserve the bandwidth that it has configured.
TEST_F(StaticCrLsps, AnEgressWhoseInInterfaceCameUpWhileTheWalksHeldItComesUpWhenDirectModeIsBack) {
    SetDirectMode(true);
    cfgi::StaticCrLspRecord egress = Transit(7);
    egress.lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress);
    egress.outIfIndex = TNQ_INVALID_IFINDEX;
    egress.nextHop = 0;
    egress.outLabel = TNQ_INVALID_LABEL;
    ASSERT_NE(egress.bandwidth, 0U);
    Configure(egress);
    Advance(std::chrono::seconds(2));
    const TNQ_SLSPM_STATIC_CRLSP_S& crLsp = *TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()));
    ASSERT_EQ(crLsp.ucLspState, 1);
    sim::Ifm::Port port = ifm.At(kInIf);
    port.state = 0;
    ifm.Change(kInIf, port);
    Settle();
    ASSERT_EQ(crLsp.ucLspState, 0);
    ASSERT_TRUE(EngineHasIlm(kInLabel));

    BringUpWhileTheWalksHoldIt(port, kInIf, crLsp);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A static CR-LSP outside any ring is configured with backup label 0, which is none: the walk that re-sets it
// up asks the label agent for no backup label, and the engines get no entry of it.
TEST_F(StaticCrLsps, TheWalkAsksForNoBackupLabelOutsideARing) {
    SetDirectMode(true);
    Configure(Transit(7));
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.outLabel = kOutLabel + 10;
    Configure(moved, QOB_OP_SET);
    Advance(std::chrono::seconds(3));
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    EXPECT_FALSE(EngineHasIlm(0));
    EXPECT_FALSE(labelAgent.Holds(0));
}

// A set that moves a CR-LSP's interfaces outside direct mode releases it, and the old in-segment waits for the
// standby to confirm its release while the walk sets the CR-LSP up on its new in-interface with the same label.
// That one waits its turn and is installed once the standby has answered; it claims the label no more than once.
TEST_F(StaticCrLsps, AnInSegmentOnItsWayOutLeavesItsLabelToTheNewOneOnceTheStandbyConfirms) {
    StartStandby();
    SetDirectMode(false);
    Configure(Transit(7));
    Advance(std::chrono::seconds(2));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.inIfIndex = kOutIf;
    moved.outIfIndex = kInIf;
    moved.nextHop = kNextHop + 0x100;
    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Hold(fromStandby);
    Configure(moved, QOB_OP_SET);
    Advance(std::chrono::seconds(2));
    bus.Resume(fromStandby);
    Advance(std::chrono::seconds(3));
    const std::vector<fesi::Ilm> ilms = engine.tables.IlmsOfLabel(kInLabel);
    ASSERT_EQ(ilms.size(), 1U);
    EXPECT_EQ(uint32_t(ilms.front().inIfIndex), kOutIf);
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(engine.tables.nhlfes.All().size(), 1U);

    Configure(moved, QOB_OP_DELETE);
    Advance(std::chrono::seconds(1));
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
}

// A set that moves a CR-LSP's next hop outside direct mode releases it. While the standby has not yet confirmed
// that the old in-segment is gone, the walk's request finds that in-segment on its way out and is refused, and
// the out-segment it made for the new next hop is left asking for nothing. Deleting the CR-LSP then takes that
// out-segment too: once the standby answers, the LSP goes, and its object with it.
TEST_F(StaticCrLsps, ADeleteTakesTheOutSegmentThatARefusedRequestLeftBehind) {
    StartStandby();
    SetDirectMode(false);
    Configure(Transit(7));
    Advance(std::chrono::seconds(2));
    ASSERT_NE(engine.tables.staticLsps.Find(7), nullptr);
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.nextHop = kNextHop + 1;
    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Hold(fromStandby);
    Configure(moved, QOB_OP_SET);
    Advance(std::chrono::seconds(2));
    Configure(moved, QOB_OP_DELETE);
    bus.Resume(fromStandby);
    Advance(std::chrono::seconds(3));
    EXPECT_EQ(engine.tables.staticLsps.Find(7), nullptr);
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A transit CR-LSP deleted while its release waits for the standby keeps its LSP, and an engine resynchronised
// meanwhile is given the LSP's object without the session that the configuration named. Configured again, for
// another tunnel, before the release is over, the CR-LSP takes up those cross-connects: the engines' object names
// the new configuration's session, as their next resynchronisation gives it.
TEST_F(StaticCrLsps, AnLspConfiguredAgainWhileItsReleaseWaitsGivesTheEnginesItsNewSession) {
    StartStandby();
    SetDirectMode(true);
    cfgi::StaticCrLspRecord first = Transit(7);
    first.tunnelId = 3;
    first.ingressLsrId = 0x02020202;
    first.egressLsrId = 0x03030303;
    Configure(first);
    ASSERT_NE(engine.tables.staticLsps.Find(7), nullptr);

    // The standby confirms the in-segment's release; its word on the out-segment is lost, and comes again later.
    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Drop(fromStandby, 1, 1);
    Configure(first, QOB_OP_DELETE);
    engine.Restart();
    Settle();
    ASSERT_TRUE(engine.IsInStep());
    ASSERT_NE(engine.tables.staticLsps.Find(7), nullptr) << "the LSP is still there";
    cfgi::StaticCrLspRecord again = first;
    again.tunnelId = 5;
    again.ingressLsrId = 0x04040404;
    Configure(again);
    Advance(std::chrono::seconds(10));

    for (const sim::ForwardingEngine* fes : {&engine, &secondEngine}) {
        const fesi::StaticLsp* object = fes->tables.staticLsps.Find(7);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(uint16_t(object->sessionId), 5U);
        EXPECT_EQ(uint32_t(object->ingress), 0x04040404U);
        EXPECT_EQ(uint32_t(object->egress), 0x03030303U);
    }
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    const sim::HeldTables before = sim::TakeTables(*this);
    engine.Restart();
    secondEngine.Restart();
    Settle();
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::EngineResync), IsEmpty());
}

// An ingress CR-LSP's object at the engines names the session of the tunnel that its binding's StId leads to, and
// of the configuration while none does. TEM gives that StId to another tunnel, then that tunnel another StId, and
// adds a third tunnel under the first StId: each time the engines' object names the new session at once, as their next
// resynchronisation gives it.
TEST_F(StaticCrLsps, AnIngressObjectFollowsTheTunnelThatItsBindingsStIdLeadsTo) {
    SetDirectMode(true);
    const sim::Tunnel first = tem.Add(sim::P2pTunnel(4));
    sim::Tunnel second = tem.Add(sim::P2pTunnel(5));
    const uint32_t stId = first.stId;
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    ingress.tunnelId = 3;
    ingress.ingressLsrId = sim::kLocalLsrId;
    Configure(ingress);
    tem.BindStaticLsp(stId, 9);
    Settle();

    const auto expectSession = [&](uint16_t tunnelId, Ipv4Addr from, Ipv4Addr to, const char* after) {
        for (const sim::ForwardingEngine* fes : {&engine, &secondEngine}) {
            const fesi::StaticLsp* object = fes->tables.staticLsps.Find(9);
            ASSERT_NE(object, nullptr) << after;
            EXPECT_EQ(uint16_t(object->sessionId), tunnelId) << after;
            EXPECT_EQ(uint32_t(object->ingress), from) << after;
            EXPECT_EQ(uint32_t(object->egress), to) << after;
        }
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << after;
        const sim::HeldTables before = sim::TakeTables(*this);
        engine.Restart();
        secondEngine.Restart();
        Settle();
        EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::EngineResync), IsEmpty())
            << after;
    };
    expectSession(4, sim::kLocalLsrId, first.key.ipv4.egress, "the binding");

    // The second tunnel takes the StId first, and the first takes another, as TEM renames them.
    sim::Tunnel renamed = first;
    renamed.stId = tem.NewStId();
    second.stId = stId;
    tem.Update(second);
    tem.Update(renamed);
    Settle();
    ASSERT_NE(TNQ_FindStaticTnnlCbByLspNameId(9, ContextOf(Master())), nullptr);
    expectSession(5, sim::kLocalLsrId, second.key.ipv4.egress, "the StId given to another tunnel");

    second.stId = tem.NewStId();
    tem.Update(second);
    Settle();
    ASSERT_EQ(TNQ_FindStaticTnnlCbByLspNameId(9, ContextOf(Master())), nullptr);
    expectSession(3, sim::kLocalLsrId, 0, "the StId's tunnel renamed");

    sim::Tunnel third = sim::P2pTunnel(7);
    third.stId = stId;
    tem.Add(third);
    expectSession(7, sim::kLocalLsrId, third.key.ipv4.egress, "a tunnel added under the StId");
}

// A set in direct mode that swaps the interfaces of a CR-LSP without bandwidth: its new out-segment is up at once,
// so the old segments go before the new in-segment asks for the label, and the old in-segment hands the label on
// as it waits for the standby. The new one takes it over: the engines hold its ILM on the new in-interface only,
// and the label is freed once, with the CR-LSP's delete.
TEST_F(StaticCrLsps, AnInSegmentOnItsWayOutHandsItsLabelToTheNewOne) {
    StartStandby();
    SetDirectMode(true);
    cfgi::StaticCrLspRecord first = Transit(7);
    first.bandwidth = 0;
    Configure(first);
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    cfgi::StaticCrLspRecord swapped = first;
    swapped.inIfIndex = kOutIf;
    swapped.outIfIndex = kInIf;
    swapped.nextHop = kNextHop + 0x100;
    Configure(swapped, QOB_OP_SET);
    Advance(std::chrono::seconds(3));
    const std::vector<fesi::Ilm> ilms = engine.tables.IlmsOfLabel(kInLabel);
    ASSERT_EQ(ilms.size(), 1U);
    EXPECT_EQ(uint32_t(ilms.front().inIfIndex), kOutIf);
    EXPECT_TRUE(labelAgent.Holds(kInLabel));

    Configure(swapped, QOB_OP_DELETE);
    Advance(std::chrono::seconds(1));
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
}

// A label handed on goes back with the one that took it. A swap in direct mode hands the label from the first
// in-segment to the second while the standby has not confirmed the first's release; the walks take over, and a
// set that moves the CR-LSP to a third in-interface releases the second, which gives the label back. The third
// must ask for the label again once the standby has answered, not take the first's hand-over for its own: the
// engines forward on the third interface, and the agent holds the label for it.
TEST_F(StaticCrLsps, ALabelHandedOnToAnInSegmentThatGivesItBackIsAskedForAgainByTheNextOne) {
    constexpr uint32_t kThirdInIf = 13;
    config.ChangeTeLink(kThirdInIf, QOB_OP_ADD);
    StartStandby();
    SetDirectMode(true);
    cfgi::StaticCrLspRecord first = Transit(7);
    first.bandwidth = 0;
    Configure(first);
    ASSERT_TRUE(EngineHasIlm(kInLabel));

    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Hold(fromStandby);
    cfgi::StaticCrLspRecord swapped = first;
    swapped.inIfIndex = kOutIf;
    swapped.outIfIndex = kInIf;
    swapped.nextHop = kNextHop + 0x100;
    Configure(swapped, QOB_OP_SET);
    SetDirectMode(false);
    cfgi::StaticCrLspRecord third = swapped;
    third.inIfIndex = kThirdInIf;
    Configure(third, QOB_OP_SET);
    Advance(std::chrono::seconds(2));
    bus.Resume(fromStandby);
    Advance(std::chrono::seconds(3));

    const std::vector<fesi::Ilm> ilms = engine.tables.IlmsOfLabel(kInLabel);
    ASSERT_EQ(ilms.size(), 1U) << engine.tables;
    EXPECT_EQ(uint32_t(ilms.front().inIfIndex), kThirdInIf);
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 1);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    Configure(third, QOB_OP_DELETE);
    Advance(std::chrono::seconds(1));
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
}

// The label agent restarts while an in-segment asks for its label: the request waits until the agent's pools are
// rebuilt, and the in-segment asks the restarted agent again. Both are answered with the one grant of the label,
// and the answer to the first, which no longer matches the open request, must not give it back.
TEST_F(StaticCrLsps, AnInSegmentThatAsksARestartedLabelAgentAgainKeepsItsLabel) {
    SetDirectMode(true);
    labelAgent.Restart();
    config.ChangeStaticCrLsp(Transit(7), QOB_OP_ADD);
    haAgent.SetUnavailable(labelAgent.id);
    haAgent.SetAvailable(labelAgent.id);
    Settle();
    Advance(std::chrono::seconds(3));
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    Configure(Transit(7), QOB_OP_DELETE);
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

// The resource manager refuses a CR-LSP's bandwidth while its label is on its way. The walk after finds the
// out-segment's release waiting for the standby and gives the request up, so the label comes when no request
// waits for it any more. The walk after that finds the label held, and installs the in-segment in the engines
// and at the standby with the rest of the CR-LSP: once the standby takes over, it keeps the CR-LSP and gives the
// label back with it.
TEST_F(StaticCrLsps, ALabelThatComesWhileNoRequestWaitsIsInstalledByTheNextOne) {
    StartStandby();
    SetDirectMode(false);
    const sim::Link fromLabelAgent{.from = labelAgent.id};
    bus.Hold(fromLabelAgent);
    // The standby confirms the release of the bandwidth and then of the out-segment, each in 700 ms.
    bus.Delay({.from = Standby().id, .interface = Interface::Tnqhai, .type = uint8_t{MSG_TNQHAI_REAL_UPDATE_SYNC}},
              700ms, 2);
    resm.RefuseReservations();
    Configure(Transit(7));
    for (const uint64_t asked = resm.counts.reservations; resm.counts.reservations == asked;) Advance(100ms);
    Advance(1200ms);
    bus.Resume(fromLabelAgent);
    Settle();
    Advance(3s);
    ASSERT_GT(resm.ReservedOn(kOutIf), 0U);
    ASSERT_TRUE(EngineHasIlm(kInLabel));

    Switchover();
    Advance(5s);
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    EXPECT_GT(resm.ReservedOn(kOutIf), 0U);
    Configure(Transit(7), QOB_OP_DELETE);
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

// A set in direct mode that moves a CR-LSP to another in-interface keeps its old segments until the new out-segment
// is up, and the engines hold the label's one ILM on the new in-interface at once. An engine that starts again
// meanwhile is given that ILM, not the old in-segment's, which hands the label on to the new one.
TEST_F(StaticCrLsps, AnEngineThatStartsAgainWhileTheInSegmentMovesIsGivenTheNewOne) {
    SetDirectMode(true);
    cfgi::StaticCrLspRecord before = Transit(7);
    before.inIfIndex = kOutIf;
    Configure(before);
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.outLabel = kOutLabel + 10;
    const sim::Link fromResm{.from = resm.id};
    bus.Hold(fromResm);
    Configure(moved, QOB_OP_SET);
    engine.Restart();
    Settle();
    for (const bool granted : {false, true}) {
        const std::vector<fesi::Ilm> ilms = engine.tables.IlmsOfLabel(kInLabel);
        ASSERT_EQ(ilms.size(), 1U) << granted;
        EXPECT_EQ(uint32_t(ilms.front().inIfIndex), kInIf) << granted;
        bus.Resume(fromResm);
        Settle();
    }
    EXPECT_EQ(engine.tables.nhlfes.All().size(), 1U);
}

// The walk asks LSP control again for a CR-LSP only while its interfaces are TE links: one whose out-interface lost
// its TE link stays released, and comes back once the interface is a TE link again.
TEST_F(StaticCrLsps, TheWalkLeavesACrLspWhoseInterfaceIsNoTeLink) {
    SetDirectMode(true);
    Configure(Transit(7));
    ASSERT_TRUE(labelAgent.Holds(kInLabel));
    config.ChangeTeLink(kOutIf, QOB_OP_DELETE);
    Advance(std::chrono::seconds(3));
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_FALSE(EngineHasIlm(kInLabel));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    config.ChangeTeLink(kOutIf, QOB_OP_ADD);
    Advance(std::chrono::seconds(3));
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_GT(resm.ReservedOn(kOutIf), 0U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// Outside direct mode a set releases an up CR-LSP for the walk to set up again: it is down meanwhile, and its down
// alarm says so until the walk has it up.
TEST_F(StaticCrLsps, AnUpLspThatASetReleasesRaisesItsDownAlarmUntilTheWalkHasItUp) {
    SetDirectMode(false);
    Configure(Transit(7));
    Advance(std::chrono::seconds(2));
    const auto downAlarmRaised = [&] {
        const TNQ_SLSPM_ALARM_KEY_S down = TNQ_SLSPM_CrLspDownAlarmKey(7);
        for (const TNQ_SLSPM_ALARM_NODE_S& node : ContextOf(Master()).slspm.alarm.alarms) {
            if (node.key.AlarmId == down.AlarmId && node.key.StaticlspId == down.StaticlspId) return true;
        }
        return false;
    };
    ASSERT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 1);
    EXPECT_FALSE(downAlarmRaised());

    cfgi::StaticCrLspRecord wider = Transit(7);
    wider.bandwidth = 200;
    Configure(wider, QOB_OP_SET);
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 0);
    EXPECT_TRUE(downAlarmRaised());

    Advance(std::chrono::seconds(2));
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 1);
    EXPECT_FALSE(downAlarmRaised());
}

// In direct mode an interface that goes down sets the CR-LSP down and keeps its cross-connect, with the reason of
// the side it went down on and its down alarm; up again, the CR-LSP is up again and the alarm cleared.
TEST_F(StaticCrLsps, AnInterfaceDownSetsTheLspDownWithTheReasonOfItsSide) {
    SetDirectMode(true);
    Configure(Transit(7));
    const TNQ_SLSPM_STATIC_CRLSP_S& crLsp = *TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()));
    ASSERT_EQ(crLsp.ucLspState, 1);
    const auto setState = [&](uint32_t ifIndex, uint8_t state) {
        sim::Ifm::Port port = ifm.At(ifIndex);
        port.state = state;
        ifm.Change(ifIndex, port);
        Settle();
    };
    const auto downAlarmRaised = [&] {
        for (const TNQ_SLSPM_ALARM_NODE_S& node : ContextOf(Master()).slspm.alarm.alarms) {
            if (node.key.AlarmId == TNQ_SLSPM_ALARM_STATICCRLSP_DOWN && node.key.StaticlspId == 7) return true;
        }
        return false;
    };
    for (const auto& [ifIndex, reason] :
         {std::pair(kInIf, CrLspDownReason::InIfDown), std::pair(kOutIf, CrLspDownReason::OutIfDown)}) {
        setState(ifIndex, 0);
        EXPECT_EQ(crLsp.ucLspState, 0) << ifIndex;
        EXPECT_EQ(crLsp.downReason, reason) << ifIndex;
        EXPECT_TRUE(downAlarmRaised()) << ifIndex;
        EXPECT_TRUE(labelAgent.Holds(kInLabel)) << "the cross-connect stays";
        setState(ifIndex, 1);
        EXPECT_EQ(crLsp.ucLspState, 1) << ifIndex;
        EXPECT_FALSE(downAlarmRaised()) << ifIndex;
    }
}

// An ingress LSP configured on a down out-interface gets its cross-connect but stays down. The interface comes up
// while the walks connect LSPs, which leave it to the walk, and direct mode is back before the walk has run: the
// walk of direct mode finds the cross-connect ready and brings the LSP up, and TEM hears of it.
TEST_F(StaticCrLsps, AnLspWhoseInterfaceCameUpWhileTheWalksHeldItComesUpWhenDirectModeIsBack) {
    SetDirectMode(true);
    sim::Ifm::Port port = ifm.At(kOutIf);
    ConfigureBoundIngressOnDownOutInterface(port);
    Advance(std::chrono::seconds(2));
    const TNQ_SLSPM_STATIC_CRLSP_S& crLsp = *TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Master()));
    ASSERT_EQ(crLsp.ucLspState, 0);
    ASSERT_GT(resm.ReservedOn(kOutIf), 0U) << "the cross-connect is there";
    ASSERT_TRUE(!tem.slspReports.contains(9) || tem.slspReports.at(9).status != 1);

    BringUpWhileTheWalksHoldIt(port, kOutIf, crLsp);
    ASSERT_TRUE(tem.slspReports.contains(9));
    EXPECT_EQ(tem.slspReports.at(9).status, 1);
    EXPECT_EQ(tem.slspReports.at(9).outIfIndex, kOutIf);
}

// The configuration moves an LSP to another out-interface, and reaches the standby before a backup that the master
// sent of the LSP as it was, when its out-interface went down. The standby keeps the configured interface, and
// once a failover makes it master the LSP leaves by that one.
TEST_F(StaticCrLsps, ABackupOlderThanTheConfigurationLeavesTheStandbyTheConfiguredOutInterface) {
    StartStandby();
    SetDirectMode(true);
    Configure(Transit(7));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    const sim::Link toStandby{.from = Master().id, .to = Standby().id};
    bus.Hold(toStandby);
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.state = 0;
    ifm.Change(kOutIf, port);
    Settle();
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.inIfIndex = kOutIf;
    moved.outIfIndex = kInIf;
    moved.nextHop = kNextHop - 0x100;
    Configure(moved, QOB_OP_SET);
    bus.Resume(toStandby);
    Settle();
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Standby()))->uiOutIfIndex, kInIf);

    Failover();
    Advance(std::chrono::seconds(3));
    ASSERT_EQ(engine.tables.nhlfes.size(), 1U) << engine.tables;
    EXPECT_EQ(engine.tables.nhlfes.All()[0].outIfIndex, kInIf);
    EXPECT_EQ(engine.tables.nhlfes.All()[0].uiNextHop, moved.nextHop.value());
}

// A set moves the LSP to another out-interface in direct mode, which keeps the old out-segment until the new one is
// up; the walks take over before the resource manager has granted the new one's bandwidth. The old out-segment still
// goes once the new one is up, with its reservation.
TEST_F(StaticCrLsps, TheOldOutSegmentOfAMoveGoesWhenTheWalksTookOverBeforeTheNewOneWasUp) {
    SetDirectMode(true);
    Configure(Transit(7));
    ASSERT_GT(resm.ReservedOn(kOutIf), 0U);
    const sim::Link fromResm{.from = resm.id};
    bus.Hold(fromResm);
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.inIfIndex = kOutIf;
    moved.outIfIndex = kInIf;
    moved.nextHop = kNextHop - 0x100;
    Configure(moved, QOB_OP_SET);
    SetDirectMode(false);
    bus.Resume(fromResm);
    Advance(std::chrono::seconds(3));
    std::vector<uint32_t> outIfs;
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) outIfs.push_back(nhlfe.outIfIndex);
    EXPECT_THAT(outIfs, testing::ElementsAre(kInIf));
    EXPECT_EQ(resm.ReservedOn(kInIf), moved.bandwidth);
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
}

// As a bidirectional LSP's: an unbound ingress LSP that direct mode installed is moved to another out-interface,
// whose bandwidth the resource manager refuses, and the walks take over. They cannot set it up unbound, and what it
// held of the configuration before the move goes.
TEST_F(StaticCrLsps, AMoveThatFailedJustBeforeTheWalksTookOverLeavesNothingOfTheOldConfiguration) {
    SetDirectMode(true);
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    Configure(ingress);
    ASSERT_EQ(resm.ReservedOn(kOutIf), ingress.bandwidth);

    resm.RefuseReservations();
    cfgi::StaticCrLspRecord moved = ingress;
    moved.outIfIndex = kInIf;
    moved.nextHop = kNextHop - 0x100;
    Configure(moved, QOB_OP_SET);
    SetDirectMode(false);
    Advance(std::chrono::seconds(3));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_TRUE(engine.tables.nhlfes.empty()) << engine.tables;
}

// Section AIS on an interface keeps its static LSPs up while it is down; once the protocol goes, the interface's
// down state is taken as if it had just gone down.
TEST_F(StaticCrLsps, SectionAisKeepsAnLspUpOnADownInterfaceUntilTheProtocolGoes) {
    SetDirectMode(true);
    config.ChangeIfProtocol({.ifIndex = kOutIf, .mainProtocolType = 12, .protocolId = 1});
    Configure(Transit(7));
    const TNQ_SLSPM_STATIC_CRLSP_S& crLsp = *TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()));
    ASSERT_EQ(crLsp.ucLspState, 1);
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.state = 0;
    ifm.Change(kOutIf, port);
    Advance(std::chrono::seconds(2));
    EXPECT_EQ(crLsp.ucLspState, 1);

    config.ChangeIfProtocol({.ifIndex = kOutIf, .mainProtocolType = 12, .protocolId = 1}, QOB_OP_DELETE);
    Settle();
    EXPECT_EQ(crLsp.ucLspState, 0);
    EXPECT_EQ(crLsp.downReason, CrLspDownReason::OutIfDown);
}

// An LSP leaves by its interface with the lower of its own configured MTU and the interface's, in either mode,
// whether its MTU comes with the add or with a set; one without an MTU of its own takes the interface's. The
// engines, the master's cross-connect and the standby's copy hold the same.
TEST_F(StaticCrLsps, AnLspTakesTheLowerOfItsConfiguredMtuAndItsInterfacesInEitherMode) {
    struct Case {
        uint32_t configured;
        uint32_t interface;
        uint32_t expected;
    };
    constexpr Case kCases[] = {{1400, 1500, 1400}, {1400, 1300, 1300}, {0, 1500, 1500}};
    StartStandby();
    const auto nhlfeMtus = [&] {
        std::multiset<uint32_t> mtus;
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) mtus.insert(nhlfe.mtu);
        }
        return mtus;
    };
    // The LSP's MTU, as the static LSP manager, the cross-connect and its out-segment of a board hold it.
    const auto held = [&](sim::ControlBoard& board) {
        const zok::Board::Scope scope{board.Platform()};
        TNQ_LOCAL_S& ctx = ContextOf(board);
        const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(7, ctx);
        const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(7), ctx);
        const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp ? lsp->outSegs.First() : nullptr;
        return std::vector<uint32_t>{crLsp ? crLsp->uiMtu : 0, lsp ? lsp->Mtu : 0, outSeg ? outSeg->Mtu : 0};
    };
    // The MTUs that the display of static LSPs shows: each record's word after its number, seven words of the
    // LSP, 128 reserved bytes, its XC index and its role.
    const auto displayedMtus = [&] {
        constexpr size_t kMtuAt = 4 + 7 * 4 + 128 + 2 * 4;
        std::vector<uint32_t> mtus;
        for (const sim::ConfigAnswer& page : config.Pages(Atom::Query(CLASSID_DIMDYN_OMSLSPSTU, {}, 10))) {
            for (const sim::Payload& record : page.records) {
                if (record.size() >= kMtuAt + 4) mtus.push_back(Load<be32>(std::span(record).subspan(kMtuAt)));
            }
        }
        return mtus;
    };
    sim::Ifm::Port port = ifm.At(kOutIf);
    for (const bool direct : {true, false}) {
        for (const QOB_OP_E op : {QOB_OP_ADD, QOB_OP_SET}) {
            for (const Case& each : kCases) {
                SCOPED_TRACE(std::string(direct ? "direct mode" : "walk mode") +
                             (op == QOB_OP_ADD ? ", add " : ", set ") + std::to_string(each.configured) + " over " +
                             std::to_string(each.interface));
                SetDirectMode(direct);
                port.mtu = each.interface;
                ifm.Change(kOutIf, port);
                cfgi::StaticCrLspRecord record = Transit(7);
                record.mtu = op == QOB_OP_ADD ? each.configured : 0;
                Configure(record);
                if (op == QOB_OP_SET) {
                    Advance(std::chrono::seconds(60));
                    record.mtu = each.configured;
                    Configure(record, QOB_OP_SET);
                }
                Advance(std::chrono::seconds(60));
                EXPECT_THAT(nhlfeMtus(), testing::ElementsAre(each.expected, each.expected));
                EXPECT_EQ(held(Master()), std::vector<uint32_t>(3, each.expected)) << "master";
                EXPECT_EQ(held(Standby()), std::vector<uint32_t>(3, each.expected)) << "standby";
                EXPECT_THAT(displayedMtus(), testing::ElementsAre(each.expected));
                EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
                Configure(record, QOB_OP_DELETE);
            }
        }
    }
}

// The operator sets an LSP's MTU from one value to another, higher or lower, or takes it away (a set of the whole
// record with no MTU, as an add without one): the engines, the master and the standby follow each set, a standby
// that comes back later and reads the configuration holds the same, and a switchover to it then leaves the engines
// as they were.
TEST_F(StaticCrLsps, AnMtuSetAgainReachesTheStandbyAndOutlivesASwitchover) {
    struct Case {
        uint32_t first;
        uint32_t then;
        uint32_t expected;
    };
    constexpr Case kCases[] = {{1280, 1400, 1400}, {1400, 1280, 1280}, {1280, 0, 1500}, {0, 1400, 1400}};
    StartStandby();
    const auto nhlfeMtus = [&] {
        std::multiset<uint32_t> mtus;
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) mtus.insert(nhlfe.mtu);
        }
        return mtus;
    };
    const auto held = [&](sim::ControlBoard& board) {
        const zok::Board::Scope scope{board.Platform()};
        TNQ_LOCAL_S& ctx = ContextOf(board);
        const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(7), ctx);
        const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp ? lsp->outSegs.First() : nullptr;
        return std::vector<uint32_t>{lsp ? lsp->Mtu : 0, outSeg ? outSeg->Mtu : 0};
    };
    for (const bool direct : {true, false}) {
        for (const Case& each : kCases) {
            SCOPED_TRACE(std::string(direct ? "direct mode, " : "walk mode, ") + std::to_string(each.first) + " then " +
                         std::to_string(each.then));
            SetDirectMode(direct);
            cfgi::StaticCrLspRecord record = Transit(7);
            record.mtu = each.first;
            Configure(record);
            Advance(std::chrono::seconds(60));
            record.mtu = each.then;
            Configure(record, QOB_OP_SET);
            Advance(std::chrono::seconds(60));
            EXPECT_THAT(nhlfeMtus(), testing::ElementsAre(each.expected, each.expected));
            EXPECT_EQ(held(Master()), std::vector<uint32_t>(2, each.expected)) << "master";
            EXPECT_EQ(held(Standby()), std::vector<uint32_t>(2, each.expected)) << "standby";
            LoseStandby();
            StartStandby();
            Advance(std::chrono::seconds(60));
            EXPECT_EQ(held(Standby()), std::vector<uint32_t>(2, each.expected)) << "standby come back";

            const sim::HeldTables before = sim::TakeTables(*this);
            Switchover();
            Settle();
            Advance(std::chrono::seconds(60));
            EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Switchover), IsEmpty());
            EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
            Configure(record, QOB_OP_DELETE);
        }
    }
}

// A standby that missed the backup of TEM's unbinding holds the binding only until the batch that mends the gap:
// promoted later, it keeps the unbound LSP's entries rather than ageing the binding after TEM's smoothing and
// connecting the LSP anew under new indexes.
TEST_F(StaticCrLsps, AStandbyThatMissedAnUnbindingLosesTheBindingWithTheNextBatch) {
    StartStandby();
    SetDirectMode(true);
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(4));
    tem.BindStaticLsp(tunnel.stId, 9);
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    Configure(ingress);
    Advance(std::chrono::seconds(5));
    ASSERT_EQ(engine.tables.nhlfes.All().size(), 1U);

    bus.Drop({.to = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE}, 1);
    tem.UnbindStaticLsp(tunnel.stId, 9);
    Advance(std::chrono::seconds(60));
    ASSERT_EQ(engine.tables.nhlfes.All().size(), 1U) << "an unbound ingress stays installed";
    EXPECT_EQ(TNQ_SLSPM_GetSlspReqNode(9, ContextOf(Master())), nullptr);
    EXPECT_EQ(TNQ_SLSPM_GetSlspReqNode(9, ContextOf(Standby())), nullptr) << "standby";

    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Settle();
    Advance(std::chrono::seconds(60));
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// An unbound ingress CR-LSP names its configured session at the engines, as their resynchronisation gives it. Here
// the release that the unbinding starts waits for the standby, and a set moves the CR-LSP to another interface
// meanwhile, so that it is connected again on the LSP that the release kept.
TEST_F(StaticCrLsps, AnUnboundIngressWhoseReleaseWaitsNamesTheConfiguredSession) {
    StartStandby();
    SetDirectMode(true);
    const sim::Tunnel tunnel = tem.Add(sim::P2pTunnel(4));
    tem.BindStaticLsp(tunnel.stId, 9);
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    ingress.tunnelId = 3;
    ingress.ingressLsrId = sim::kLocalLsrId;
    Configure(ingress);
    const fesi::StaticLsp* bound = engine.tables.staticLsps.Find(9);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(uint16_t(bound->sessionId), 4U);

    const sim::Link toStandby{.to = Standby().id};
    bus.Hold(toStandby);
    tem.UnbindStaticLsp(tunnel.stId, 9);
    Settle();
    ASSERT_NE(TNQ_FindLspCbForFrr(MakeStaticCrLspKey(9), ContextOf(Master())), nullptr) << "the release waits";
    cfgi::StaticCrLspRecord moved = ingress;
    moved.outIfIndex = kInIf;
    moved.nextHop = 0x0A000B02;
    Configure(moved, QOB_OP_SET);
    bus.Resume(toStandby);
    Advance(std::chrono::seconds(10));

    ASSERT_EQ(engine.tables.nhlfes.All().size(), 1U) << "an unbound ingress stays installed";
    for (const sim::ForwardingEngine* fes : {&engine, &secondEngine}) {
        const fesi::StaticLsp* object = fes->tables.staticLsps.Find(9);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(uint16_t(object->sessionId), 3U);
        EXPECT_EQ(uint32_t(object->ingress), sim::kLocalLsrId);
        EXPECT_EQ(uint32_t(object->egress), 0U);
    }
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    const sim::HeldTables before = sim::TakeTables(*this);
    engine.Restart();
    secondEngine.Restart();
    Settle();
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::EngineResync), IsEmpty());
}

// A create that connects the CR-LSP at once succeeds, and the operator's log shows no failure for it; a set of a
// CR-LSP that is not configured still fails there.
TEST_F(StaticCrLsps, TheLogShowsAFailedConfigurationButNoCreateThatConnectedDirectly) {
    constexpr uint32_t kErrorSwitch = 16;
    SetDirectMode(true);
    ASSERT_EQ(config.Act(cfgi::DebugSwitchAction{.switchValue = kErrorSwitch}), 0);
    const auto failures = [&] {
        std::vector<std::string> texts;
        for (const zok::DebugPrint& print : Master().Reports().debug) {
            if (print.text.find("TNQ proc message 256 failed") != std::string::npos) texts.push_back(print.text);
        }
        Master().Reports().debug.clear();
        return texts;
    };
    failures();

    Configure(Transit(7));
    ASSERT_TRUE(EngineHasIlm(kInLabel)) << "connected at once";
    EXPECT_THAT(failures(), IsEmpty());

    Configure(Transit(8), QOB_OP_SET);
    EXPECT_THAT(failures(), testing::ElementsAre(testing::HasSubstr("[uiRet = 0x112c]")));
    config.Act(cfgi::DebugSwitchAction{.switchValue = kErrorSwitch, .undo = 1});
}

// The soak reads the same from the results of the component's message entry: a create that connects at once and a
// delete-all that finds nothing to delete are successes, which the operator must not read as failures; a set of a
// CR-LSP that is not configured still fails.
TEST_F(StaticCrLsps, TheJudgeFindsAFailedConfigurationButNoSuccessLoggedAsOne) {
    SetDirectMode(true);
    const auto failed = [&] {
        std::vector<std::string> findings;
        sim::ExamineConfigurationResults(*this, findings);
        return findings;
    };
    failed();

    Configure(Transit(7));
    ASSERT_TRUE(EngineHasIlm(kInLabel)) << "connected at once";
    EXPECT_THAT(failed(), IsEmpty());

    config.DeleteAllStaticCrLsps();
    Settle();
    ASSERT_FALSE(EngineHasIlm(kInLabel));
    config.DeleteAllStaticCrLsps();
    config.DeleteAllBiSlsps();
    Settle();
    EXPECT_THAT(failed(), IsEmpty()) << "nothing left to delete";

    Configure(Transit(8), QOB_OP_SET);
    const std::vector<std::string> findings = failed();
    EXPECT_THAT(findings, testing::Not(IsEmpty()));
    EXPECT_THAT(findings, testing::Each(testing::HasSubstr("[uiRet = 0x112c]")));
}

// With a backup database.
class StoredStaticCrLsps : public StaticCrLsps {
protected:
    StoredStaticCrLsps() : StaticCrLsps(::SoftReset::Supported) {}
};

// Outside direct mode a soft reset keeps what the walk installed: the stored cross-connect is taken back under
// its old indexes and nothing is taken off the engines, and the LSP is up over it.
TEST_F(StoredStaticCrLsps, OutsideDirectModeASoftResetKeepsTheEntries) {
    SetDirectMode(false);
    Configure(Transit(7));
    Advance(std::chrono::seconds(2));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    const uint64_t deletes = engine.tables.Deletes();

    SoftReset();
    Advance(std::chrono::seconds(5));
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_GT(resm.ReservedOn(kOutIf), 0U);
    EXPECT_EQ(engine.tables.Deletes(), deletes);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The cross-connect of a CR-LSP installed since before the batch backup that the last smoothing followed is
// stored: the agreement finds its record lost. One configured since may still wait for its record.
TEST_F(StoredStaticCrLsps, TheAgreementFindsTheLostCrossConnectOfAnInstalledLsp) {
    SetDirectMode(true);
    Configure(Transit(7));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    auto& records = Master().Platform().Service<zok::BackupDatabase>().Open()->Find("TNQ_LSPXC")->records;
    ASSERT_EQ(records.size(), 1U);
    const auto stored = *records.begin();
    records.clear();
    EXPECT_THAT(sim::StoredDisagreements(*this), IsEmpty()) << "not yet read back by two smoothings";

    for (int smoothing = 0; smoothing < 2; ++smoothing) {
        tem.Register();
        Advance(std::chrono::seconds(30));
    }
    ASSERT_EQ(records.size(), 1U) << "the batch backup wrote it again";
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    records.clear();
    EXPECT_THAT(sim::StoredDisagreements(*this),
                testing::Contains("TNQ_LSPXC lacks the record of XC of CR-LSP 7 among 0"));
    records.insert(stored);
    EXPECT_THAT(sim::StoredDisagreements(*this), IsEmpty());
}

// A set that moves an LSP to another out-interface leaves the database the new out-segment alone once the old one
// has gone: in either mode a soft reset then takes the LSP back as reserved, and the resource manager, which the
// restarted component smooths before it has read anything back, is asked for the bandwidth again.
TEST_F(StoredStaticCrLsps, ASoftResetAfterAMoveToAnotherOutInterfaceKeepsTheReservation) {
    // The old out-segment goes only once the standby has confirmed its release.
    StartStandby();
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "by the walk");
        SetDirectMode(direct);
        // To an interface of a lower index, which the LSP's out-segments list before the one it leaves.
        Configure(Transit(7));
        Advance(std::chrono::seconds(2));
        cfgi::StaticCrLspRecord moved = Transit(7);
        moved.inIfIndex = kOutIf;
        moved.outIfIndex = kInIf;
        Configure(moved, QOB_OP_SET);
        Advance(std::chrono::seconds(2));
        ASSERT_EQ(resm.ReservedOn(kInIf), moved.bandwidth);
        ASSERT_EQ(resm.ReservedOn(kOutIf), 0U);

        SoftReset();
        Advance(std::chrono::seconds(5));
        EXPECT_EQ(resm.ReservedOn(kInIf), moved.bandwidth);
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
        EXPECT_TRUE(EngineHasIlm(kInLabel));
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
        EXPECT_THAT(sim::StoredDisagreements(*this), IsEmpty());
        Configure({.lspNameIndex = 7}, QOB_OP_DELETE);
        Advance(std::chrono::seconds(2));
        ASSERT_EQ(resm.ReservedOn(kInIf), 0U);
    }
}

// An LSP whose configuration is no longer whole has no cross-connect to take back, though the database still holds
// the one it had, since the database refused to delete it: the soft reset installs nothing for it.
TEST_F(StoredStaticCrLsps, ASoftResetTakesNothingBackForAnLspThatIsNotWhole) {
    SetDirectMode(false);
    Configure(Transit(7));
    Advance(std::chrono::seconds(2));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    Master().Platform().Service<zok::BackupDatabase>().faults.refuseWrites = true;
    cfgi::StaticCrLspRecord lacking = Transit(7);
    lacking.outLabel = TNQ_INVALID_LABEL;
    Configure(lacking, QOB_OP_SET);
    Advance(std::chrono::seconds(2));
    ASSERT_FALSE(EngineHasIlm(kInLabel));

    SoftReset();
    Advance(std::chrono::seconds(5));
    EXPECT_FALSE(EngineHasIlm(kInLabel));
    EXPECT_TRUE(engine.tables.nhlfes.empty()) << engine.tables;
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
}

// The database refused the writes of a delete, so the soft reset that followed read back the record of the LSP as
// it was, up; nothing smoothed the table before the LSP was configured again, not to be installed while its
// in-interface is no TE link, and a second soft reset came. The record's cross-connect is gone: the LSP is down, and
// the walk installs it once the interface is a TE link again.
TEST_F(StoredStaticCrLsps, ARecordLeftFromAnUpLspDoesNotSetUpTheLspConfiguredSince) {
    SetDirectMode(false);
    Configure(Transit(7));
    Advance(std::chrono::seconds(2));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    zok::BackupDatabase& database = Master().Platform().Service<zok::BackupDatabase>();
    database.faults.refuseWrites = true;
    Configure({.lspNameIndex = 7}, QOB_OP_DELETE);
    database.faults.refuseWrites = false;
    SoftReset();
    Advance(std::chrono::seconds(60));
    config.ChangeTeLink(kInIf, QOB_OP_DELETE);
    Configure(Transit(7));
    Advance(std::chrono::seconds(2));
    ASSERT_FALSE(EngineHasIlm(kInLabel));

    SoftReset();
    Advance(std::chrono::seconds(5));
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 0);
    config.ChangeTeLink(kInIf, QOB_OP_ADD);
    Advance(std::chrono::seconds(3));
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 1);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// In direct mode an ingress LSP configured on a down out-interface gets its cross-connect but stays down, as does one
// that no tunnel takes. The walk finds their cross-connects ready second after second while nothing changes: it writes
// the LSP's record no more and sends the standby nothing, until the interface comes up and the LSP with it.
TEST_F(StoredStaticCrLsps, TheWalkDoesNotBackUpAgainAnLspThatStaysDownOverAReadyCrossConnect) {
    StartStandby();
    SetDirectMode(true);
    sim::Ifm::Port port = ifm.At(kOutIf);
    const cfgi::StaticCrLspRecord ingress = ConfigureBoundIngressOnDownOutInterface(port);
    // And one that no tunnel takes, which stays down on the interface up.
    cfgi::StaticCrLspRecord unbound = ingress;
    unbound.lspNameIndex = 10;
    unbound.outIfIndex = kInIf;
    unbound.outLabel = kOutLabel + 1;
    Configure(unbound);
    Advance(std::chrono::seconds(2));
    const TNQ_SLSPM_STATIC_CRLSP_S& crLsp = *TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Master()));
    ASSERT_EQ(crLsp.ucLspState, 0);
    ASSERT_GT(resm.ReservedOn(kOutIf), 0U) << "the cross-connect is there";
    ASSERT_GT(resm.ReservedOn(kInIf), 0U);
    ASSERT_EQ(TNQ_SLSPM_GetCrSlspCb(10, ContextOf(Master()))->ucLspState, 0);
    // What the standby's start leaves to write.
    Advance(std::chrono::seconds(10));

    const zok::BackupDatabase& database = Master().Platform().Service<zok::BackupDatabase>();
    const sim::Link toStandby{.from = Master().id,
                              .to = Standby().id,
                              .interface = Interface::Tnqhai,
                              .type = uint8_t{MSG_TNQHAI_REAL_UPDATE}};
    auto sent = std::make_shared<size_t>(0);
    bus.observers.push_back([toStandby, sent](const sim::Envelope& message) { *sent += toStandby.Carries(message); });
    const uint64_t writes = database.writes;
    Advance(std::chrono::seconds(20));
    EXPECT_EQ(database.writes, writes) << "written again with nothing changed";
    EXPECT_EQ(*sent, 0U);
    EXPECT_EQ(crLsp.ucLspState, 0);

    port.state = 1;
    ifm.Change(kOutIf, port);
    Advance(std::chrono::seconds(2));
    EXPECT_EQ(crLsp.ucLspState, 1);
    EXPECT_GT(database.writes, writes);
    EXPECT_GT(*sent, 0U);
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Standby()))->ucLspState, 1);
}

// A record written before the board's last promotion can name segment indexes that another LSP's record names:
// the LSP rebuilt second does not take them from the one rebuilt first, which keeps its entries, and the walk
// sets it up again under indexes of its own.
TEST_F(StoredStaticCrLsps, ARecordNamingTheIndexesOfAnLspRebuiltBeforeItTakesNoneOfThem) {
    // Promoted, the board takes its indexes from the half that is its partner's once it restarts.
    StartStandby();
    Switchover();
    Advance(std::chrono::seconds(60));
    SetDirectMode(false);
    Configure(Transit(7));
    cfgi::StaticCrLspRecord second = Transit(8);
    second.inLabel = kInLabel + 1;
    second.outLabel = kOutLabel + 10;
    Configure(second);
    Advance(std::chrono::seconds(2));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    ASSERT_TRUE(EngineHasIlm(kInLabel + 1));
    auto& records = Master().Platform().Service<zok::BackupDatabase>().Open()->Find("TNQ_LSPXC")->records;
    ASSERT_EQ(records.size(), 2U);
    // The second record takes the first one's segment indexes and keeps its own XC index.
    std::vector<uint8_t>& stale = records.rbegin()->second;
    const std::vector<uint8_t> own = std::exchange(stale, records.begin()->second);
    for (size_t at = 0; at + 4 <= own.size();) {
        const size_t length = own[at + 2] << 8 | own[at + 3];
        if ((own[at] << 8 | own[at + 1]) == TLV_TNQ_KOT_LSP_INFO) {
            ASSERT_LE(at + 4 + length, stale.size());
            std::copy_n(own.begin() + at, 4 + length, stale.begin() + at);
        }
        at += 4 + length;
    }

    SoftReset();
    Advance(std::chrono::seconds(5));
    EXPECT_TRUE(EngineHasIlm(kInLabel));
    EXPECT_TRUE(EngineHasIlm(kInLabel + 1));
    EXPECT_EQ(engine.tables.nhlfes.size(), 2U) << engine.tables;
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The LSP moves to another in-interface while the database takes no writes: a soft reset reads its in-segment back
// under the index of the record, while the standby keeps its copy under the index of the move. The master gives
// that index to the next LSP's in-segment, so the copy must have followed the master's: else the next LSP takes it
// from the first, which a switchover then sets up again under new indexes.
TEST_F(StoredStaticCrLsps, AStandbyTakesTheInSegmentIndexThatASoftResetReadBack) {
    StartStandby();
    SetDirectMode(true);
    Configure(Transit(7));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    auto& database = Master().Platform().Service<zok::BackupDatabase>();
    database.faults.refuseWrites = true;
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.inIfIndex = kOutIf;
    Configure(moved, QOB_OP_SET);
    Advance(std::chrono::seconds(2));
    SoftReset();
    // The reset makes the board's services anew.
    Master().Platform().Service<zok::BackupDatabase>().faults.refuseWrites = false;
    Advance(std::chrono::seconds(60));
    cfgi::StaticCrLspRecord next = Transit(8);
    next.inLabel = kInLabel + 1;
    next.outLabel = kOutLabel + 10;
    Configure(next);
    Advance(std::chrono::seconds(2));
    ASSERT_TRUE(EngineHasIlm(kInLabel));
    ASSERT_TRUE(EngineHasIlm(kInLabel + 1));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Advance(std::chrono::seconds(60));
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// An egress CR-LSP moved to another in-interface and back while the label agent had not yet answered for its
// first in-segment: the in-segment made for the other interface claims the same label, and the one that has
// asked for it keeps waiting for the answer rather than giving its request up, so that the LSP comes up on the
// interface configured last and the other in-segment goes.
TEST_F(StaticCrLsps, AnEgressMovedAwayAndBackBeforeItsLabelCameIsInstalledOnceTheLabelComes) {
    SetDirectMode(true);
    cfgi::StaticCrLspRecord egress = Transit(7);
    egress.lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress);
    egress.outIfIndex = TNQ_INVALID_IFINDEX;
    egress.nextHop = 0;
    egress.outLabel = TNQ_INVALID_LABEL;
    const sim::Link answers{.from = labelAgent.id};
    bus.Hold(answers);
    Configure(egress);
    cfgi::StaticCrLspRecord moved = egress;
    moved.inIfIndex = kOutIf;
    Configure(moved, QOB_OP_SET);
    Configure(egress, QOB_OP_SET);
    bus.Resume(answers);
    Settle();
    Advance(std::chrono::seconds(3));

    const auto ilms = engine.tables.IlmsOfLabel(kInLabel);
    ASSERT_EQ(ilms.size(), 1U) << engine.tables;
    EXPECT_EQ(ilms.front().inIfIndex, kInIf);
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(7), ContextOf(Master()));
    ASSERT_NE(lsp, nullptr);
    EXPECT_EQ(lsp->inSegs.Size(), 1U);
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 1);

    Configure(egress, QOB_OP_DELETE);
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

// A transit CR-LSP moved to other interfaces and back before the resource manager answered for the move: the
// in-segment of the move, ready at once, took the place of the first in the engines' entry of the label, and
// when it goes the first is installed again, on the interface that the configuration names once more.
TEST_F(StaticCrLsps, ATransitMovedAwayAndBackBeforeItsBandwidthCameForwardsFromItsFirstInterfaceAgain) {
    constexpr uint32_t kOtherInIf = 13;
    constexpr uint32_t kOtherOutIf = 14;
    config.ChangeTeLink(kOtherInIf, QOB_OP_ADD);
    config.ChangeTeLink(kOtherOutIf, QOB_OP_ADD);
    SetDirectMode(true);
    const cfgi::StaticCrLspRecord first = Transit(7);
    Configure(first);
    ASSERT_EQ(engine.tables.IlmsOfLabel(kInLabel).size(), 1U);

    const sim::Link grants{.from = resm.id};
    bus.Hold(grants);
    cfgi::StaticCrLspRecord moved = first;
    moved.inIfIndex = kOtherInIf;
    moved.outIfIndex = kOtherOutIf;
    Configure(moved, QOB_OP_SET);
    Configure(first, QOB_OP_SET);
    bus.Resume(grants);
    Settle();
    Advance(std::chrono::seconds(3));

    for (bool restarted : {false, true}) {
        if (restarted) {
            engine.Restart();
            Settle();
        }
        const auto ilms = engine.tables.IlmsOfLabel(kInLabel);
        ASSERT_EQ(ilms.size(), 1U) << restarted << engine.tables;
        EXPECT_EQ(ilms.front().inIfIndex, kInIf) << restarted;
    }
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(resm.ReservedOn(kOtherOutIf), 0U);
    EXPECT_GT(resm.ReservedOn(kOutIf), 0U);
}

// A set that gives an installed CR-LSP a bandwidth asks the resource manager for it, and the LSP holds what it had
// until it is granted. When the request is lost with a manager that restarts, and the walks have taken over from
// direct mode, so that none compares the bandwidths any more, the manager is asked again as it is told what is live.
TEST_F(StaticCrLsps, ABandwidthThatASetAskedOfAManagerThatRestartedIsAskedForAgain) {
    SetDirectMode(true);
    cfgi::StaticCrLspRecord transit = Transit(7);
    transit.bandwidth = 0;
    Configure(transit);
    ASSERT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 1);
    ASSERT_EQ(resm.ReservedOn(kOutIf), 0U);

    bus.Drop({.to = resm.id, .type = MSG_TEBWI_RESERVE_BANDWIDTH});
    transit.bandwidth = 100;
    Configure(transit, QOB_OP_SET);
    SetDirectMode(false);
    RestartResourceManager();
    Advance(std::chrono::seconds(3));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 100U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// In direct mode a set that gives an installed CR-LSP more bandwidth than the resource manager has room for leaves
// it up with what it held. The walk asks again, in direct mode and once the walks have taken over, and the LSP
// takes the new bandwidth once it is granted.
TEST_F(StaticCrLsps, ARefusedBandwidthOfAnInstalledLspIsAskedForAgainByTheWalk) {
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct mode" : "walk mode");
        SetDirectMode(true);
        cfgi::StaticCrLspRecord transit = Transit(7);
        Configure(transit);
        ASSERT_EQ(resm.ReservedOn(kOutIf), 100U);

        resm.RefuseReservations();
        transit.bandwidth = 200;
        Configure(transit, QOB_OP_SET);
        SetDirectMode(direct);
        ASSERT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 1);
        ASSERT_EQ(resm.ReservedOn(kOutIf), 100U) << "refused, the LSP keeps what it held";

        Advance(std::chrono::seconds(2));
        ExpectTransitHolds(200);

        Configure(transit, QOB_OP_DELETE);
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    }
}

// The resource manager's smoothing asks again for the bandwidth that a set in direct mode gave an installed CR-LSP,
// and tells what the LSP holds, while the first request may still be on its way there, or its grant on the way
// back. The manager then takes the new bandwidth twice and the old one once between, in the order sent; it and the
// LSP end with the new bandwidth, held once.
TEST_F(StaticCrLsps, ABandwidthAskedForAgainWhileItsFirstRequestIsOnItsWayIsHeldOnce) {
    struct Case {
        const char* name;
        sim::Link waits;
    };
    const Case cases[] = {
        {"the request waits at the manager", {.to = resm.id}},
        {"the grant is on its way back", {.from = resm.id, .type = MSG_TEBWI_RESERVE_BANDWIDTH}},
    };
    for (const bool direct : {true, false}) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (direct ? ", direct mode" : ", walk mode"));
            SetDirectMode(true);
            cfgi::StaticCrLspRecord transit = Transit(7);
            Configure(transit);
            ASSERT_EQ(resm.ReservedOn(kOutIf), 100U);

            bus.Hold(each.waits);
            transit.bandwidth = 200;
            config.ChangeStaticCrLsp(transit, QOB_OP_SET);
            Settle();
            SetDirectMode(direct);
            resm.AskToBeSmoothed();
            Settle();
            bus.Resume(each.waits);
            Settle();
            Advance(std::chrono::seconds(2));

            ExpectTransitHolds(200);

            Configure(transit, QOB_OP_DELETE);
            EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
        }
    }
}

// The same of a transit CR-LSP that direct mode installed: a move to another next hop with more bandwidth, refused
// once just before the walks took over, is carried out by the walk, which connects it again until it is up.
TEST_F(StaticCrLsps, AMoveRefusedJustBeforeTheWalksTookOverIsCarriedOutByThem) {
    SetDirectMode(true);
    Configure(Transit(7));
    ASSERT_EQ(resm.ReservedOn(kOutIf), 100U);

    resm.RefuseReservations();
    cfgi::StaticCrLspRecord moved = Transit(7);
    moved.nextHop = kNextHop + 1;
    moved.bandwidth = 200;
    Configure(moved, QOB_OP_SET);
    SetDirectMode(false);
    Advance(std::chrono::seconds(3));
    ASSERT_EQ(engine.tables.nhlfes.size(), 1U) << engine.tables;
    EXPECT_EQ(engine.tables.nhlfes.All()[0].uiNextHop, moved.nextHop.value());
    EXPECT_EQ(resm.ReservedOn(kOutIf), 200U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A set in direct mode that gives a transit CR-LSP another in-label, in-interface and next hop deletes it and
// creates it again, and the resource manager refuses the new reservation. Once the standby confirms that the old
// in-segment is gone, the CR-LSP is set up again while the old out-segment still waits for its confirmation: the
// request is turned away, and the in-segment it made for the new label is kept, asking for nothing. Sets that
// move the CR-LSP back to its first in-interface, away and back again then each make another in-segment with that
// label while the one before is still there. Those before hold no label and have not asked for it, so each new one
// asks for it, and the CR-LSP comes up on its first in-interface.
TEST_F(StaticCrLsps, AnInSegmentLeftByARefusedRequestDoesNotKeepTheLabelFromTheOneThatReplacesIt) {
    constexpr uint32_t kOtherInIf = 13;
    constexpr uint32_t kNewInLabel = kInLabel + 1;
    config.ChangeTeLink(kOtherInIf, QOB_OP_ADD);
    StartStandby();
    SetDirectMode(true);
    Configure(Transit(7));
    ASSERT_TRUE(EngineHasIlm(kInLabel));

    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Hold(fromStandby);
    cfgi::StaticCrLspRecord relabelled = Transit(7);
    relabelled.inLabel = kNewInLabel;
    relabelled.inIfIndex = kOtherInIf;
    relabelled.nextHop = kNextHop + 1;
    resm.RefuseReservations();
    Configure(relabelled, QOB_OP_SET);
    bus.Resume(fromStandby);
    ASSERT_TRUE(bus.Step());
    Settle();
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(MakeStaticCrLspKey(7), ContextOf(Master()));
    ASSERT_NE(lsp, nullptr);
    ASSERT_EQ(lsp->inSegs.Size(), 1U);
    ASSERT_EQ(lsp->inSegs.First()->key.InIfIndex, kOtherInIf);
    ASSERT_EQ(lsp->inSegs.First()->LabelState, TNQ_INSEG_STATUS_INIT) << "the refused request's in-segment";

    cfgi::StaticCrLspRecord moved = relabelled;
    moved.inIfIndex = kInIf;
    Configure(moved, QOB_OP_SET);
    Configure(relabelled, QOB_OP_SET);
    Configure(moved, QOB_OP_SET);
    Advance(std::chrono::seconds(3));
    const std::vector<fesi::Ilm> ilms = engine.tables.IlmsOfLabel(kNewInLabel);
    ASSERT_EQ(ilms.size(), 1U) << engine.tables;
    EXPECT_EQ(uint32_t(ilms.front().inIfIndex), kInIf);
    EXPECT_TRUE(labelAgent.Holds(kNewInLabel));
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ContextOf(Master()))->ucLspState, 1);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    Configure(moved, QOB_OP_DELETE);
    Advance(std::chrono::seconds(1));
    EXPECT_FALSE(labelAgent.Holds(kNewInLabel));
    EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
}

// The out-interface of an ingress LSP that follows the route to its next hop goes down, and the master dies while
// the release of its bandwidth waits for the standby's answer: the resource manager never hears of the release,
// and the backup of the LSP's new state is lost with the master. The promoted standby holds the LSP with its
// bandwidth released and the manager's smoothing takes the reservation back, so the LSP's cross-connect goes
// with the smoothings. Once the interface is up again, the LSP comes up anew, its bandwidth held again.
TEST_F(StaticCrLsps, AReleaseThatAFailoverCutsShortLeavesNoLspForwardingWithoutItsBandwidth) {
    StartStandby();
    StartRouteManagers();
    rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOutIf});
    SetDirectMode(true);
    tem.BindStaticLsp(tem.Add(sim::P2pTunnel(4)).stId, 9);
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    ingress.outIfIndex = 0xFFFFFFFF;
    Configure(ingress);
    Advance(std::chrono::seconds(3));
    ASSERT_EQ(resm.ReservedOn(kOutIf), ingress.bandwidth);
    ASSERT_FALSE(engine.tables.nhlfes.empty());

    bus.Hold({.from = Standby().id, .to = Master().id});
    // The interface's new state reaches the standby, the LSP's after it does not.
    bus.Drop({.from = Master().id, .to = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE}, 1, 1);
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.state = 0;
    ifm.Change(kOutIf, port);
    Settle();
    ASSERT_EQ(resm.ReservedOn(kOutIf), ingress.bandwidth) << "the release waits for the standby";
    ASSERT_EQ(TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Standby()))->ucLspState, 1) << "its backup lost";
    Failover();
    Advance(std::chrono::seconds(60));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_TRUE(engine.tables.nhlfes.empty()) << engine.tables;
    EXPECT_TRUE(secondEngine.tables.nhlfes.empty()) << secondEngine.tables;
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Master()))->ucLspState, 0);

    port.state = 1;
    ifm.Change(kOutIf, port);
    Advance(std::chrono::seconds(3));
    EXPECT_EQ(resm.ReservedOn(kOutIf), ingress.bandwidth);
    EXPECT_FALSE(engine.tables.nhlfes.empty());
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Master()))->ucLspState, 1);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

namespace {

// A CR-LSP configured outside direct mode, and installed by the walk that sets up what direct mode left, takes
// its interface's MTU, or the lower of its own and that, as one installed at once does.
TEST_F(StaticCrLsps, AnLspThatTheWalkSetsUpTakesItsInterfacesMtu) {
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.mtu = 1450;
    ifm.Change(kOutIf, port);
    Settle();
    for (const uint32_t own : {0u, 1400u, 1500u}) {
        SCOPED_TRACE(own);
        SetDirectMode(false);
        cfgi::StaticCrLspRecord record = Transit(7);
        record.mtu = own;
        Configure(record);
        SetDirectMode(true);
        Advance(std::chrono::seconds(30));
        ASSERT_FALSE(engine.tables.nhlfes.empty());
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_EQ(nhlfe.mtu, own == 1400 ? 1400 : 1450);
        Configure(record, QOB_OP_DELETE);
    }
}

// The interface manager changes the MTU of an installed CR-LSP's interface while the walks connect LSPs, whose
// interface job leaves the CR-LSP to them, and direct mode is back before the walk has run: the walk of direct mode
// gives the cross-connect the interface's MTU, or the CR-LSP's own where that is lower.
TEST_F(StaticCrLsps, AnMtuChangedWhileTheWalksHeldTheLspReachesItWhenDirectModeIsBack) {
    for (const uint32_t own : {0u, 1420u}) {
        SCOPED_TRACE(own);
        sim::Ifm::Port port = ifm.At(kOutIf);
        port.mtu = 1500;
        ifm.Change(kOutIf, port);
        SetDirectMode(true);
        cfgi::StaticCrLspRecord record = Transit(7);
        record.mtu = own;
        Configure(record);
        ASSERT_FALSE(engine.tables.nhlfes.empty());

        SetDirectMode(false);
        port.mtu = 1400;
        ifm.Change(kOutIf, port);
        Settle();
        SetDirectMode(true);
        Advance(std::chrono::seconds(30));
        ASSERT_FALSE(engine.tables.nhlfes.empty());
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_EQ(nhlfe.mtu, 1400);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
        Configure(record, QOB_OP_DELETE);
    }
}

// An ingress CR-LSP that TEM has not bound stays down once the walk of direct mode has connected it, so only the
// walk tells the standby of the MTU that it took from its interface: a switchover keeps that MTU.
TEST_F(StaticCrLsps, TheMtuThatTheWalkGivesAnLspReachesTheStandby) {
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.mtu = 1450;
    ifm.Change(kOutIf, port);
    StartStandby();
    SetDirectMode(false);
    cfgi::StaticCrLspRecord ingress = Transit(9);
    ingress.lsrRole = 1;
    ingress.inIfIndex = TNQ_INVALID_IFINDEX;
    ingress.inLabel = TNQ_INVALID_LABEL;
    Configure(ingress);
    SetDirectMode(true);
    Advance(std::chrono::seconds(30));
    const auto mtus = [&] {
        std::multiset<uint32_t> held;
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) held.insert(nhlfe.mtu);
        }
        return held;
    };
    const std::multiset<uint32_t> wanted{1450, 1450};
    ASSERT_EQ(mtus(), wanted);
    ASSERT_EQ(TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Master()))->ucLspState, 0) << "no binding";
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Standby()))->uiMtu,
              TNQ_SLSPM_GetCrSlspCb(9, ContextOf(Master()))->uiMtu)
        << "the standby's copy";

    Switchover();
    Advance(std::chrono::seconds(30));
    EXPECT_EQ(mtus(), wanted) << "after the switchover";
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

}  // namespace
