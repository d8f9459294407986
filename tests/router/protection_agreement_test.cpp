// The protection states at the engines, as the soak judges them: which tunnel of a group carries the traffic, and
// each span's switch result of a ring, changed behind the component's back.
#include "sim/agreement/agreement.h"
#include "tests/router/ring_fixture.h"

using namespace sim;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Sets up a tunnel group or a ring, checks that the engines agree with what TEM or the FEI said,
// and then writes altered entries straight into an engine's table. Disagreements must name each
// altered entry and be empty again once the kept entry is put back. The agreement before the first
// alteration matters: without it a reported difference could have another cause.
class ProtectionStates : public RingRouterTest {
protected:
    ProtectionStates() : RingRouterTest(::SoftReset::Supported) {}

    Tunnel UpTunnel(uint32_t n) {
        Tunnel tunnel = tem.Add(P2pTunnel(n));
        rsvp.Connect(Ingress(n));
        tem.Update(tunnel.Up());
        Settle();
        // Returned as TEM holds it once all has settled, since the caller needs the ftId to build
        // the group.
        return tem.Tunnels().at(tunnel.key);
    }
};

TEST_F(ProtectionStates, AGroupCarriesTrafficOnTheTunnelThatTemNamed) {
    const Tunnel working = UpTunnel(7);
    const Tunnel protection = UpTunnel(8);
    tem.UpdateGroup({.index = 7,
                     .apsInstance = 3,
                     .workingFtId = working.ftId,
                     .protectionFtId = protection.ftId,
                     .switchResult = 1});
    Settle();
    ASSERT_TRUE(engine.tables.tunnelGroups.Find(7));
    EXPECT_EQ(engine.tables.tunnelGroups.Find(7)->workTnlFlag, 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    // Each function alters a single field, the working flag or the APS instance, so each is shown
    // to be compared by itself.
    for (const auto& change : std::vector<std::function<void(fesi::TunnelGroup&)>>{
             [](fesi::TunnelGroup& group) { group.workTnlFlag = 0; },
             [](fesi::TunnelGroup& group) { group.uiApsInstIndex = 4; }}) {
        // A copy, because the update below replaces the entry in the table and the original is
        // needed to restore it.
        const fesi::TunnelGroup kept = *engine.tables.tunnelGroups.Find(7);
        fesi::TunnelGroup changed = kept;
        change(changed);
        engine.tables.tunnelGroups.Update(7, changed, 0);
        EXPECT_THAT(Disagreements(*this), Contains(HasSubstr("engine-1 holds the tunnel group 7 with APS instance")));
        // Restored within the loop, so that the next change is judged alone and not on top of this
        // one.
        engine.tables.tunnelGroups.Update(7, kept, 0);
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }
}

// A span that the FEI has switched is switched at the engines, and no other.
TEST_F(ProtectionStates, ARingsSwitchResultsAreWhatTheFeiReported) {
    Configure();
    StartFei();
    // Only the east span is reported as switched; west stays at 0, which the second alteration
    // below relies on.
    fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    Settle();
    ASSERT_TRUE(engine.tables.rings.Find(kRing));
    EXPECT_EQ(engine.tables.rings.Find(kRing)->EastSwitchResult, 1);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    const fesi::Ring kept = *engine.tables.rings.Find(kRing);
    fesi::Ring changed = kept;
    changed.EastSwitchResult = 0;
    engine.tables.rings.Update(kRing, changed, 0);
    EXPECT_THAT(Disagreements(*this),
                Contains(HasSubstr("holds the ring 1 of APS index 1 with the switch result east 0 "
                                   "where the FEI reported 1")));
    // Starting from the kept ring again sets east back to 1, so only west differs from the report
    // now.
    changed = kept;
    changed.WestSwitchResult = 1;
    engine.tables.rings.Update(kRing, changed, 0);
    EXPECT_THAT(Disagreements(*this), Contains(HasSubstr("west 1 where the FEI reported 0")));
    engine.tables.rings.Update(kRing, kept, 0);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace
