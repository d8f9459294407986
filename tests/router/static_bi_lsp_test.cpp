// Bidirectional static LSPs from outside: the configuration peer configures them, TEM binds them to its
// tunnels, the interface manager takes their interfaces down and up, and every peer holds what they need
// while they are there and nothing once they are deleted.
#include <gmock/gmock.h>

#include "tests/support/router_test.h"
#include "tnq/wire/config.h"

namespace {

using sim::Atom;
using testing::IsEmpty;

constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr uint32_t kGroup = 3;
constexpr uint32_t kOutIf = 12;
constexpr uint32_t kOtherIf = 13;
constexpr Ipv4Addr kNextHop = 0x0A000C02;  // 10.0.12.2
constexpr Ipv4Addr kOutIfAddress = 0x0A000C01;
constexpr uint32_t kOutLabel = 1002;
constexpr uint32_t kInLabel = 1003;
constexpr uint32_t kBandwidth = 100;
constexpr uint32_t kLspNameId = 7;
constexpr uint32_t kDownloadXcType = 2;  // the MPLS default attribute
constexpr uint8_t kIfDown = 0;           // the state the static LSPs take for down; others leave them be

class StaticBiLsps : public WorkingRouterTest {
protected:
    StaticBiLsps() {
        for (uint32_t ifIndex : {kOutIf, kOtherIf}) {
            ifm.At(ifIndex).groupId = kGroup;
            ifm.At(ifIndex).address = kOutIfAddress + (ifIndex - kOutIf) * 0x100;
        }
        StartIfm();
        JoinArpAgent(arpAgent, kGroup);
        StartRouteManagers();
        for (uint32_t ifIndex : {kOutIf, kOtherIf}) config.ChangeTeLink(ifIndex, QOB_OP_ADD);
        Settle();
    }

    void SetDirectMode(bool direct) {
        config.Update({Atom::Of(cfgi::MplsDefaultRecord{kDownloadXcType, direct ? 1U : 0U}, QOB_OP_ADD)});
        Settle();
    }

    static cfgi::UniSlspRecord Forward(uint32_t outIfIndex = kOutIf, Ipv4Addr nextHop = kNextHop) {
        return {.lspNameIndex = kLspNameId,
                .direction = 1,
                .outIfIndex = outIfIndex,
                .nextHop = nextHop,
                .bandwidth = kBandwidth,
                .inLabel = kUnset,
                .outLabel = kOutLabel,
                .tnlIfIndex = kUnset};
    }
    static cfgi::UniSlspRecord Backward() {
        return {.lspNameIndex = kLspNameId,
                .direction = 2,
                .outIfIndex = kUnset,
                .bandwidth = kBandwidth,
                .inLabel = kInLabel,
                .outLabel = kUnset,
                .tnlIfIndex = kUnset};
    }

    // An ingress whose forward direction leaves as given.
    void Configure(const cfgi::UniSlspRecord& forward = Forward()) {
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId,
                             .lsrRole = 1,
                             .tunnelId = 1,
                             .ingressLsrId = 0x01010101,
                             .egressLsrId = 0x02020202});
        config.ChangeUniSlsp(forward);
        config.ChangeUniSlsp(Backward());
        Settle();
    }

    bool Installed() const {
        return !engine.tables.IlmsOfLabel(kInLabel).empty() && !engine.tables.nhlfes.empty() &&
               labelAgent.Holds(kInLabel) && resm.ReservedOn(kOutIf) > 0;
    }

    // No peer holds anything of the LSP, and no label was freed twice.
    void ExpectNothingLeft() {
        EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
        EXPECT_TRUE(engine.tables.staticLsps.empty());
        EXPECT_TRUE(secondEngine.tables.Empty()) << secondEngine.tables;
        EXPECT_FALSE(labelAgent.Holds(kInLabel));
        EXPECT_EQ(labelAgent.strayFrees, 0U);
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
        EXPECT_TRUE(arpAgent.Table().empty());
    }

    void SetIfState(uint32_t ifIndex, uint8_t state) {
        sim::Ifm::Port now = ifm.At(ifIndex);
        now.state = state;
        ifm.Change(ifIndex, now);
        Settle();
    }

    sim::Tunnel AddTunnel(bool oam = false) {
        sim::Tunnel tunnel = sim::P2pTunnel(4);
        if (oam) tunnel.oam = sim::OamSettings{.reqMode = 0x01};
        return tem.Add(tunnel);
    }
};

TEST_F(StaticBiLsps, InDirectModeAnLspIsInstalledAtOnceGoesUpWhenBoundAndLeavesNothingWhenDeleted) {
    SetDirectMode(true);
    StartStandby();
    Configure();
    EXPECT_TRUE(Installed());
    EXPECT_TRUE(arpAgent.Holds(kOutIf, kNextHop));
    EXPECT_TRUE(engine.tables.staticLsps.empty()) << "unbound, it stays down";
    EXPECT_THAT(tem.slspReports, IsEmpty());

    const sim::Tunnel tunnel = AddTunnel(true);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    EXPECT_TRUE(tem.SlspBindings().at(kLspNameId).answered);
    ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).outIfIndex, kOutIf);
    EXPECT_TRUE(engine.tables.staticLsps.Find(kLspNameId) != nullptr);

    // The tunnel's own interface goes down: the LSP goes down but keeps what it holds.
    SetIfState(kOutIf, kIfDown);
    Settle();
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 2);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).downIfAddress, kOutIfAddress);
    EXPECT_TRUE(Installed());
    SetIfState(kOutIf, 1);
    Advance(2s);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);

    const uint32_t reports = tem.slspReportCount;
    config.ChangeUniSlsp(Forward(), QOB_OP_DELETE);
    Settle();
    EXPECT_GT(tem.slspReportCount, reports);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 2);
    config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
    tem.Delete(tunnel);
    Settle();
    ExpectNothingLeft();
}

// Outside direct mode the walk installs what is complete and bound; a direction that names only its next hop
// leaves by the interface of the route to it, and follows the route when it moves.
TEST_F(StaticBiLsps, OutsideDirectModeTheWalkInstallsADirectionByTheRouteToItsNextHop) {
    SetDirectMode(false);
    rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOutIf});
    Configure(Forward(kUnset, kNextHop));
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    EXPECT_FALSE(labelAgent.Holds(kInLabel)) << "left to the walk";
    Advance(2s);
    EXPECT_TRUE(rm4.Holds(kNextHop));
    Advance(2s);
    EXPECT_TRUE(Installed());

    rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOtherIf});
    Advance(3s);
    EXPECT_GT(resm.ReservedOn(kOtherIf), 0U) << "moved with its route";
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);

    config.ChangeUniSlsp(Forward(kUnset, kNextHop), QOB_OP_DELETE);
    config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
    tem.Delete(tunnel);
    Settle();
    ExpectNothingLeft();
    EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U);
}

}  // namespace
