// Bidirectional static LSPs from outside: the configuration peer configures them, TEM binds them to its
// tunnels, the interface manager takes their interfaces down and up, and every peer holds what they need
// while they are there and nothing once they are deleted.
#include <cstring>
#include <functional>

#include <gmock/gmock.h>

#include "frame/jobs.h"
#include "ha/standby.h"
#include "host/backup_db.h"
#include "host/qwixt_faults.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/event_tables.h"
#include "sim/agreement/stored_tables.h"
#include "slspm/bi_lsp.h"
#include "slspm/loopback.h"
#include "slspm/slsp_data.h"
#include "slspm/static_lsp.h"
#include "store/interface.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tests/support/debug_prints.h"
#include "tnq/state/memory.h"
#include "tnq/wire/config.h"
#include "tnq/wire/diagnostics.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/gtpoami.h"
#include "tnq/wire/tnqhai.h"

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
    explicit StaticBiLsps(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {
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
        config.ChangeMplsDefault({kDownloadXcType, direct ? 1U : 0U});
        Settle();
    }

    // A transit LSP whose forward direction leaves by kOutIf and whose backward one leaves by the given interface,
    // kOutIf too unless another is named, with the given out-label; installed with both bandwidths reserved.
    std::pair<cfgi::UniSlspRecord, cfgi::UniSlspRecord> ConfigureTransit(uint32_t backwardOutIf = kOutIf,
                                                                         uint32_t backwardOutLabel = kOutLabel + 1) {
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 2, .tunnelId = 1});
        cfgi::UniSlspRecord forward = Forward();
        forward.inLabel = kInLabel + 20;
        cfgi::UniSlspRecord backward = Forward(backwardOutIf, kNextHop + (backwardOutIf == kOutIf ? 1 : 0x100));
        backward.direction = 2;
        backward.inLabel = kInLabel;
        backward.outLabel = backwardOutLabel;
        config.ChangeUniSlsp(forward);
        config.ChangeUniSlsp(backward);
        Advance(2s);
        return {forward, backward};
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

    // A new standby whose batch waits: the master backs nothing up to it until RSVP's smoothing ends, which is held
    // until the caller resumes the link returned.
    sim::Link StartStandbyBeforeRsvpSmooths() {
        const sim::Link smoothingEnd{.from = rsvp.id, .type = MSG_TNQI_BATCH_UPDATE_END};
        bus.Hold(smoothingEnd);
        RestartClient(rsvp);
        StartStandby();
        return smoothingEnd;
    }

    // In direct mode, an up tunnel that TEM bound to the LSP, whose primary slot SLA subscribes to by its FtId.
    sim::Tunnel SubscribeToTheSlotOfABoundTunnel() {
        StartClient(sla);
        SetDirectMode(true);
        sim::Tunnel tunnel = AddTunnel();
        tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
        tunnel.staticLspNameId = kLspNameId;
        tunnel.up = true;
        tem.Update(tunnel);
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        sla.SubscribeByFtId(tunnel.ftId);
        return tunnel;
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
        EXPECT_TRUE(ContextOf(Master()).lsps.slspRouteSubscriptions.Empty()) << "no direction follows a route";
        EXPECT_THAT(tpOamAgent.sessions, IsEmpty());
        for (const auto& [lspNameId, report] : tem.slspReports) {
            EXPECT_NE(report.status, 1) << "TEM still has LSP " << lspNameId << " up";
        }
        if (Standby().IsConstructed()) {
            TNQ_LOCAL_S& standby = ContextOf(Standby());
            EXPECT_TRUE(standby.slspm.biSlsps.Empty());
            EXPECT_TRUE(standby.slspm.uniNodes.Empty());
            EXPECT_TRUE(standby.slspm.reqNodes.Empty());
            EXPECT_TRUE(standby.lsps.byKey.Empty());
        }
    }

    // Deletes the LSP with the directions given, which then leaves nothing.
    void DeleteAndExpectNothingLeft(const cfgi::UniSlspRecord& forward, const cfgi::UniSlspRecord& backward) {
        config.ChangeUniSlsp(forward, QOB_OP_DELETE);
        config.ChangeUniSlsp(backward, QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Advance(1s);
        ExpectNothingLeft();
    }

    // A switchover, and TEM's smoothing with the new master, change nothing that the peers hold.
    void ExpectASwitchoverToChangeNothing() {
        const sim::HeldTables before = sim::TakeTables(*this);
        Switchover();
        Settle();
        Advance(60s);
        EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Switchover), IsEmpty());
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    }

    // From now on, the types of the TLVs that the master sends its standby.
    void WatchBackups() {
        bus.observers.push_back([this](const sim::Envelope& message) {
            if (message.interface != Interface::Tnqhai || message.to != Standby().id) return;
            TlvReader tlvs(message.data, sizeof(TNQHAI_MSG_HEADER_S));
            while (const std::optional<Tlv> tlv = tlvs.Next()) backups.push_back(tlv->type);
        });
    }
    std::vector<uint16_t> backups;

    void SetIfState(uint32_t ifIndex, uint8_t state) {
        sim::Ifm::Port now = ifm.At(ifIndex);
        now.state = state;
        ifm.Change(ifIndex, now);
        Settle();
    }

    // How many of the egress OAM sessions that GTPOAM holds name the XC index as their backward tunnel's.
    size_t EgressSessionsNaming(uint32_t xcIndex) const {
        size_t naming = 0;
        for (const auto& [key, value] : tpOamAgent.sessions) {
            const size_t body =
                key.first == gtpoami::TLV_GTPOAMI_TYPE_TELSP ? sizeof(gtpoami::Telsp) : sizeof(gtpoami::Ttsi);
            TlvReader tlvs(value, body);
            while (auto tlv = tlvs.Next()) {
                if (tlv->type != gtpoami::TLV_GTPOAMI_TYPE_TUNNEL) continue;
                TlvReader subTlvs(tlv->value, sizeof(gtpoami::TunnelBody));
                while (auto sub = subTlvs.Next()) {
                    if (sub->type == gtpoami::TLV_GTPOAMI_TYPE_TUNNEL_XC && sub->As<be32>() == xcIndex) ++naming;
                }
            }
        }
        return naming;
    }

    // The XC indexes of the CRC sessions that the BFD agent holds for the tunnel.
    std::vector<uint32_t> CrcSessionsOf(uint32_t ftId) const {
        std::vector<uint32_t> sent;
        for (const auto& [key, add] : bfdAgent.sessions) {
            if (key.first != bfdi::TLV_BFDI_TYPE_ADD_CRC || add.size() < sizeof(bfdi::AddCrc)) continue;
            const auto crc = Load<bfdi::AddCrc>(add);
            if (crc.key.FTID == ftId) sent.push_back(crc.key.SendXCID);
        }
        return sent;
    }

    sim::Tunnel AddTunnel(bool oam = false) {
        sim::Tunnel tunnel = sim::P2pTunnel(4);
        if (oam) tunnel.oam = sim::OamSettings{.reqMode = 0x01};
        return tem.Add(tunnel);
    }
    // A bidirectional tunnel of TEM's that names a static LSP, with BFD for its LSPs and these modes on its
    // primary slot.
    sim::Tunnel AddSlotBfdTunnel(uint32_t named, uint8_t primaryModes) {
        sim::Tunnel tunnel = AddTunnel();
        tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
        tunnel.staticLspNameId = named;
        tunnel.lspBfd = sim::BfdTimers{};
        tunnel.bfdModes[TNQ_SLOT_PRIMARY] = primaryModes;
        return tunnel;
    }
    // An ingress whose forward direction names only its next hop, which the route leaves by kOutIf, bound to a
    // tunnel of TEM's.
    sim::Tunnel ConfigureByRoute() {
        rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOutIf});
        Configure(Forward(kUnset, kNextHop));
        const sim::Tunnel tunnel = AddTunnel();
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        return tunnel;
    }

    // The XC index of the LSP's direction at the master, 0 without one.
    uint32_t XcIndexOf(SlspDirection direction) {
        const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, direction), ContextOf(Master()));
        return lsp ? lsp->LspXcIndex : 0U;
    }

    // The operator's new in-label of the backward direction makes that direction anew, and the engines' tunnel whose
    // slot holds `forward` names it at once. Gives the backward direction's record.
    cfgi::UniSlspRecord GiveTheBackwardDirectionANewInLabel(const sim::Tunnel& tunnel, uint32_t forward) {
        const uint32_t oldBackward = XcIndexOf(SlspDirection::Backward);
        cfgi::UniSlspRecord backward = Backward();
        backward.inLabel = kInLabel + 1;
        config.ChangeUniSlsp(backward);
        Advance(60s);
        EXPECT_EQ(XcIndexOf(SlspDirection::Forward), forward);
        EXPECT_NE(XcIndexOf(SlspDirection::Backward), oldBackward)
            << "the new in-label makes the backward direction anew";
        EXPECT_NE(XcIndexOf(SlspDirection::Backward), 0U);
        ExpectEnginesToName(tunnel, forward, XcIndexOf(SlspDirection::Backward), "a new in-label");
        return backward;
    }

    // Both engines' tunnel names these cross-connects in its primary slot, as their resynchronisation leaves it.
    void ExpectEnginesToName(const sim::Tunnel& tunnel, uint32_t slot, uint32_t reverse, const char* after) {
        SCOPED_TRACE(after);
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            const fesi::Tunnel* held = each->tables.tunnels.Find(tunnel.ftId);
            ASSERT_NE(held, nullptr) << each->name;
            EXPECT_EQ(held->lspXcIndex, slot) << each->name;
            EXPECT_EQ(held->reverseXcIndex, reverse) << each->name;
            EXPECT_EQ(held->reverseFlag, reverse != 0 ? 1 : 0) << each->name;
        }
        const sim::HeldTables before = sim::TakeTables(*this);
        engine.Restart();
        secondEngine.Restart();
        Settle();
        EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::EngineResync), IsEmpty());
    }

    // TEM lets the LSP go and deletes the tunnel it was bound to.
    void DeleteTunnel(const sim::Tunnel& tunnel) {
        tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
        tem.Delete(tunnel);
        Settle();
    }

    // Interface 500 as a forwarding adjacency, on which an outer tunnel may be added. The operator makes it a TE
    // link too, unless told not to: the tunnel alone makes it one.
    static constexpr uint32_t kTunnelIf = 500;
    void AddTunnelInterface(bool teLink = true) {
        StartStandby();
        ifm.Change(kTunnelIf, {.address = kOutIfAddress + 0x200, .groupId = kGroup});
        if (teLink) config.ChangeTeLink(kTunnelIf, QOB_OP_ADD);
        Settle();
    }
    static sim::Tunnel OuterTunnel() {
        sim::Tunnel outer = sim::P2pTunnel(5);
        outer.outLayer = true;
        outer.ifIndex = kTunnelIf;
        return outer;
    }

    // The forward direction, leaving by the outer tunnel.
    static cfgi::UniSlspRecord ForwardOverTunnel(const sim::Tunnel& outer) {
        cfgi::UniSlspRecord forward = Forward(kTunnelIf, 0);
        forward.outIfIsTunnel = 1;
        forward.tnlNameId = outer.stId;
        forward.tnlIfIndex = kTunnelIf;
        return forward;
    }

    // The forward direction leaves by the outer tunnel; its LSP is bound to a tunnel of its own.
    sim::Tunnel ConfigureOverTunnel(const sim::Tunnel& outer) {
        Configure(ForwardOverTunnel(outer));
        const sim::Tunnel tunnel = AddTunnel();
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Advance(4s);
        return tunnel;
    }

    // An egress LSP in loopback, cleared after the given minutes, loses its backward direction, which leaves by an
    // outer tunnel that TEM deletes, and its forward one is set again on its own: the engines have lost the LSP's
    // object with the backward direction. The tunnel alone holds its interface's TE link, which goes with it.
    void LoopBackThenSetTheForwardDirectionAlone(uint32_t clearMinutes) {
        AddTunnelInterface(false);
        const sim::Tunnel outer = tem.Add(OuterTunnel());
        ASSERT_EQ(outer.code, AnswerCode::Success);
        SetDirectMode(true);
        config.ChangeTeSite({.loopbackClTime = clearMinutes, .FrrSwitchDelayTime = 0});
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 3, .tunnelId = 1});
        cfgi::UniSlspRecord forward = Backward();
        forward.direction = 1;
        cfgi::UniSlspRecord backward = ForwardOverTunnel(outer);
        backward.direction = 2;
        config.ChangeUniSlsp(forward);
        config.ChangeUniSlsp(backward);
        Settle();
        ASSERT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);
        config.Act(cfgi::LoopbackAction{.LspNameIndex = kLspNameId, .loopback = 1});
        Settle();
        ASSERT_EQ(engine.tables.staticLsps.Find(kLspNameId)->ucLoopback, 1);

        tem.Delete(outer);
        Settle();
        ASSERT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
        forward.inLabel = kInLabel + 1;
        config.ChangeUniSlsp(forward);
        Settle();
        ASSERT_NE(TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward), ContextOf(Master())),
                  nullptr);
        ASSERT_EQ(TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Backward), ContextOf(Master())),
                  nullptr);
        ASSERT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    }

    // A bidirectional tunnel that TEM binds to the LSP and has up, in direct mode with a standby and GTPOAM, and two
    // egress OAMs that use it backward: a tunnel's and a static CR-LSP's.
    struct BackwardTunnel {
        sim::Tunnel tunnel;
        std::vector<sim::EgressOam> egressOams;
    };
    BackwardTunnel TunnelWithBackwardEgressOams() {
        StartStandby();
        StartFaultAgent(tpOamAgent);
        SetDirectMode(true);
        sim::Tunnel tunnel = AddTunnel();
        tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
        tunnel.staticLspNameId = kLspNameId;
        tunnel.up = true;
        tem.Update(tunnel);
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        const sim::OamSettings oam{.reqMode = sim::kBfdSession, .backwardStId = tunnel.stId};
        std::vector<sim::EgressOam> egressOams{
            {.session = MakeTunnelKey(TunnelKeyType::P2p, sim::kLocalLsrId, 2, 0x02020202), .oam = oam},
            {.staticCrLspNameId = 11, .oam = oam},
        };
        for (const sim::EgressOam& egressOam : egressOams) tem.Update(egressOam);
        Settle();
        return {tunnel, std::move(egressOams)};
    }
};

TEST_F(StaticBiLsps, InDirectModeAnLspIsInstalledAtOnceGoesUpWhenBoundAndLeavesNothingWhenDeleted) {
    StartStandby();
    StartFaultAgent(tpOamAgent);
    SetDirectMode(true);
    Configure();
    EXPECT_TRUE(Installed());
    EXPECT_NE(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby())), nullptr);
    EXPECT_TRUE(arpAgent.Holds(kOutIf, kNextHop));
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr) << "unbound, it stays down";
    EXPECT_THAT(tem.slspReports, IsEmpty());

    const sim::Tunnel tunnel = AddTunnel(true);
    const size_t toTpOam = tpOamAgent.gtpoamiReceived.size();
    WatchBackups();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    EXPECT_TRUE(tem.SlspBindings().at(kLspNameId).answered);
    EXPECT_THAT(backups, testing::IsSupersetOf<uint16_t>({TLV_TNQHAI_BISLSP_REQ_NODE, TLV_TNQHAI_BISLSP_INFO}));
    EXPECT_NE(TNQ_SLSPM_GetSlspReqNode(kLspNameId, ContextOf(Standby())), nullptr);
    EXPECT_GT(tpOamAgent.gtpoamiReceived.size(), toTpOam) << "the TTSI of the tunnel with OAM";
    EXPECT_TRUE(tpOamAgent.sessions.contains(sim::TpOamAgent::TunnelSession(tunnel.stId)));
    ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).outIfIndex, kOutIf);
    EXPECT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_NE(secondEngine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby()))->ucLspState, 1);

    // The interface goes down: the LSP goes down but keeps what it holds.
    SetIfState(kOutIf, kIfDown);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 2);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).downIfAddress, kOutIfAddress);
    EXPECT_TRUE(Installed());
    SetIfState(kOutIf, 1);
    Advance(2s);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);

    // Without its forward direction the LSP holds nothing.
    const uint32_t reports = tem.slspReportCount;
    config.ChangeUniSlsp(Forward(), QOB_OP_DELETE);
    Settle();
    EXPECT_GT(tem.slspReportCount, reports);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 2);
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_TRUE(engine.tables.IlmsOfLabel(kInLabel).empty());
    EXPECT_TRUE(engine.tables.nhlfes.empty());
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_FALSE(arpAgent.Holds(kOutIf, kNextHop));

    config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// A bound LSP's trail trace travels in its tunnel's session, and names that session as the tunnel's add did: TLV 6
// for a tunnel that has an OAM service type, whatever the type. So does the walk, which hands the trail trace over
// again once GTPOAM's batch after a restart has had the tunnel's session without it.
TEST_F(StaticBiLsps, ABoundLspsTrailTraceKeepsTheKindOfItsTunnelsSession) {
    StartFaultAgent(tpOamAgent);
    SetDirectMode(true);
    Configure();
    sim::Tunnel tunnel = sim::P2pTunnel(4);
    tunnel.oam = sim::OamSettings{.reqMode = TNQ_OAM_REQ_SESSION, .serviceType = 2};
    tunnel = tem.Add(tunnel);
    const auto session = sim::TpOamAgent::TunnelSession(tunnel.stId);
    ASSERT_EQ(tpOamAgent.kinds.at(session), gtpoami::TLV_GTPOAMI_TYPE_OAM_TUNNEL);

    const size_t toTpOam = tpOamAgent.gtpoamiReceived.size();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    ASSERT_GT(tpOamAgent.gtpoamiReceived.size(), toTpOam) << "the TTSI";
    EXPECT_EQ(tpOamAgent.kinds.at(session), gtpoami::TLV_GTPOAMI_TYPE_OAM_TUNNEL);

    RestartFaultAgent(tpOamAgent);
    Advance(1min);
    EXPECT_EQ(tpOamAgent.kinds.at(session), gtpoami::TLV_GTPOAMI_TYPE_OAM_TUNNEL) << "after the walk";
}

// A bound LSP deleted whole, by itself or by a delete-all, is reported down while TEM keeps the binding: its
// directions' reports are packed once it is gone, and name neither MTU nor interface.
TEST_F(StaticBiLsps, TemHearsThatABoundLspItStillBindsIsDownOnceDeletedWhole) {
    SetDirectMode(true);
    const sim::Tunnel tunnel = AddTunnel();
    for (const bool all : {false, true}) {
        Configure();
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Settle();
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId)) << all;
        ASSERT_EQ(tem.slspReports.at(kLspNameId).status, 1) << all;

        const uint32_t reports = tem.slspReportCount;
        all ? config.DeleteAllBiSlsps() : config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Settle();
        ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master())), nullptr) << all;
        EXPECT_TRUE(tem.SlspBindings().contains(kLspNameId)) << all;
        EXPECT_GT(tem.slspReportCount, reports) << all;
        const sim::SlspReport& report = tem.slspReports.at(kLspNameId);
        EXPECT_EQ(report.status, 2) << all;
        EXPECT_EQ(report.tnlNameId, tunnel.stId) << all;
        EXPECT_EQ(report.outIfIndex, 0U) << all;
        EXPECT_EQ(report.mtu, 0U) << all;
        EXPECT_EQ(report.downIfAddress, 0U) << all;
        EXPECT_FALSE(Installed()) << all;
    }
    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// The binding outlives a deleted LSP, so the component still knows of it: when the report of the delete was lost, or
// never sent while the tunnel was shut down, TEM's smoothing of its bindings, a verification of the static LSP data,
// the tunnel's coming out of its shutdown and a binding to another tunnel each tell TEM again that it is down.
TEST_F(StaticBiLsps, TemHearsAgainThatABoundLspIsDownWhenTheReportOfItsDeleteWasLost) {
    struct Case {
        const char* name;
        bool shutDown;  // the tunnel is shut down when the LSP is deleted, so that no report is sent
        std::function<uint32_t(StaticBiLsps&, const sim::Tunnel&)> tell;  // gives the tunnel the report names
    };
    const Case cases[] = {
        {"TEM registers again", false,
         [](StaticBiLsps& test, const sim::Tunnel& tunnel) {
             test.tem.Register();
             return tunnel.stId;
         }},
        {"TEM verifies the static LSP data", false,
         [](StaticBiLsps& test, const sim::Tunnel& tunnel) {
             test.tem.RequestData(MSG_TNQI_VERIFICATION_REQUEST);
             return tunnel.stId;
         }},
        {"the tunnel comes out of its shutdown", true,
         [](StaticBiLsps& test, const sim::Tunnel& tunnel) {
             test.tem.BindStaticLsp(tunnel.stId, kLspNameId);
             return tunnel.stId;
         }},
        {"TEM binds the LSP to another tunnel", false,
         [](StaticBiLsps& test, const sim::Tunnel&) {
             const sim::Tunnel other = test.tem.Add(sim::P2pTunnel(5));
             test.tem.BindStaticLsp(other.stId, kLspNameId);
             return other.stId;
         }},
    };
    SetDirectMode(true);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const sim::Tunnel tunnel = AddTunnel();
        Configure();
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Settle();
        ASSERT_EQ(tem.slspReports.at(kLspNameId).status, 1);

        if (each.shutDown) {
            tem.BindStaticLsp(tunnel.stId, kLspNameId, true);
            Settle();
        } else {
            bus.Drop({.to = tem.id, .type = MSG_TNQI_SLSP_REPORT}, 1000);
        }
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Settle();
        bus.Calm();
        ASSERT_EQ(tem.slspReports.at(kLspNameId).status, 1) << "TEM has not heard of the delete";

        const uint32_t stId = each.tell(*this, tunnel);
        Settle();
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
        const sim::SlspReport& report = tem.slspReports.at(kLspNameId);
        EXPECT_EQ(report.status, 2);
        EXPECT_EQ(report.tnlNameId, stId);
        EXPECT_EQ(report.outIfIndex, 0U);
        EXPECT_EQ(report.mtu, 0U);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        tem.UnbindStaticLsp(stId, kLspNameId);
        for (const auto& [key, left] : std::map(tem.Tunnels())) tem.Delete(left);
        Settle();
        tem.slspReports.clear();
    }
    ExpectNothingLeft();
}

// In direct mode a transit LSP is completed by its forward direction while its backward one leaves by an interface
// that is no TE link yet: the LSP is left to the walk, which installs it once the TE link is there. ARP holds the
// next hops of both directions, and neither once the LSP is gone.
TEST_F(StaticBiLsps, TheNextHopsOfAnLspLeftToTheWalkForWantOfATeLinkReachArp) {
    SetDirectMode(true);
    config.ChangeTeLink(kOtherIf, QOB_OP_DELETE);
    Settle();
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 2, .tunnelId = 1});
    cfgi::UniSlspRecord forward = Forward();
    forward.inLabel = kInLabel + 20;
    cfgi::UniSlspRecord backward = Forward(kOtherIf, kNextHop + 0x100);
    backward.direction = 2;
    backward.inLabel = kInLabel;
    backward.outLabel = kOutLabel + 1;
    config.ChangeUniSlsp(backward);
    config.ChangeUniSlsp(forward);
    Settle();
    ASSERT_FALSE(Installed());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    config.ChangeTeLink(kOtherIf, QOB_OP_ADD);
    Advance(3s);
    EXPECT_TRUE(Installed());
    EXPECT_TRUE(arpAgent.Holds(kOutIf, kNextHop));
    EXPECT_TRUE(arpAgent.Holds(kOtherIf, kNextHop + 0x100));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    for (const cfgi::UniSlspRecord& direction : {forward, backward}) config.ChangeUniSlsp(direction, QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

// An ingress LSP that TEM has not bound waits while the walks connect LSPs, and the walk of direct mode connects it
// once direct mode is back: its direction takes the MTU its interface has then, though the interface had none when
// the direction was configured (no TE link yet) or the interface manager changed it meanwhile, which the interface's
// job leaves to the walks. The LSP stays down for want of a binding, so only the walk tells the standby of the MTU,
// which a switchover keeps.
TEST_F(StaticBiLsps, ADirectionThatTheWalkOfDirectModeConnectsTakesItsInterfacesMtu) {
    constexpr uint32_t kMtu = 1450;
    StartStandby();
    for (const bool teLinkLater : {true, false}) {
        SCOPED_TRACE(teLinkLater ? "the TE link made after the direction" : "the MTU changed after the direction");
        SetDirectMode(false);
        if (teLinkLater) config.ChangeTeLink(kOutIf, QOB_OP_DELETE);
        Settle();
        Configure();
        ASSERT_FALSE(Installed());
        sim::Ifm::Port port = ifm.At(kOutIf);
        port.mtu = kMtu;
        ifm.Change(kOutIf, port);
        if (teLinkLater) config.ChangeTeLink(kOutIf, QOB_OP_ADD);
        Advance(3s);
        ASSERT_FALSE(Installed()) << "no binding yet";

        SetDirectMode(true);
        for (int second = 0; second < 30 && !Installed(); ++second) Advance(1s);
        ASSERT_TRUE(Installed());
        const auto expectMtus = [&](const char* when) {
            for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
                for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) {
                    EXPECT_EQ(nhlfe.mtu, kMtu) << each->name << ' ' << when;
                }
            }
            EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << when;
        };
        expectMtus("connected");
        Advance(30s);
        expectMtus("walked again");
        const TNQ_SLSPM_BISTATICLSP_S* held = TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()));
        const TNQ_SLSPM_BISTATICLSP_S* copy = TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby()));
        ASSERT_NE(copy, nullptr);
        for (const SlspDirection direction : kBothSlspDirections) {
            EXPECT_EQ(copy->Side(direction).Mtu, held->Side(direction).Mtu) << "the standby's copy";
        }
        Switchover();
        Advance(30s);
        expectMtus("after a switchover");

        config.ChangeUniSlsp(Forward(), QOB_OP_DELETE);
        config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        port.mtu = 1500;
        ifm.Change(kOutIf, port);
        ExpectNothingLeft();
    }
}

// The interface manager changes the MTU of an installed transit LSP's interface while the walks connect LSPs, whose
// interface job leaves the LSP to them, and direct mode is back before the walk has run: the walk of direct mode
// gives both directions the interface's MTU.
TEST_F(StaticBiLsps, AnMtuChangedWhileTheWalksHeldTheLspReachesItWhenDirectModeIsBack) {
    SetDirectMode(true);
    ConfigureTransit();
    ASSERT_TRUE(Installed());
    SetDirectMode(false);
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.mtu = 1400;
    ifm.Change(kOutIf, port);
    Settle();
    SetDirectMode(true);
    Advance(30s);
    ASSERT_EQ(engine.tables.nhlfes.size(), 2U);
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_EQ(nhlfe.mtu, 1400);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A bound LSP whose interface is no longer a TE link is released and reported down, and is held down until the TE
// link is back, in either mode: no peer is asked to hold it meanwhile.
TEST_F(StaticBiLsps, ABoundLspIsReleasedAndHeldDownWhileItsInterfaceIsNoTeLink) {
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "connected at once" : "connected by the walks");
        SetDirectMode(direct);
        Configure();
        const sim::Tunnel tunnel = AddTunnel();
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Advance(3s);
        ASSERT_TRUE(Installed());
        ASSERT_EQ(tem.slspReports.at(kLspNameId).status, 1);

        config.ChangeTeLink(kOutIf, QOB_OP_DELETE);
        Advance(3s);
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 2);
        EXPECT_FALSE(labelAgent.Holds(kInLabel));
        EXPECT_TRUE(engine.tables.nhlfes.empty());
        EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        config.ChangeTeLink(kOutIf, QOB_OP_ADD);
        Advance(3s);
        EXPECT_TRUE(Installed());
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        config.ChangeUniSlsp(Forward(), QOB_OP_DELETE);
        config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        DeleteTunnel(tunnel);
        ExpectNothingLeft();
    }
}

// In direct mode an interface that goes down takes the LSP down and leaves it its cross-connects. The interface comes
// up while the walks connect LSPs, whose interface job leaves the LSP to the walk, and direct mode is back before the
// walk has run, on the same master or on the standby that a switchover made master: the walk of direct mode finds
// the cross-connects ready and brings the LSP up, and TEM hears of it.
TEST_F(StaticBiLsps, AnLspWhoseInterfaceCameUpWhileTheWalksHeldItComesUpWhenDirectModeIsBack) {
    StartStandby();
    const sim::Tunnel tunnel = AddTunnel();
    for (const bool switchover : {false, true}) {
        SCOPED_TRACE(switchover ? "after a switchover" : "on one master");
        SetDirectMode(true);
        Configure();
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Settle();
        ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLspState, 1);
        SetIfState(kOutIf, kIfDown);
        ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLspState, 0);
        ASSERT_TRUE(Installed());

        SetDirectMode(false);
        SetIfState(kOutIf, 1);
        EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLspState, 0)
            << "the interface's job leaves it to the walk";
        if (switchover) Switchover();
        SetDirectMode(true);
        Advance(2s);
        const TNQ_SLSPM_BISTATICLSP_S& entry = *TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()));
        EXPECT_EQ(entry.ucLspState, 1);
        EXPECT_EQ(entry.forward.ucLspState, 1);
        EXPECT_EQ(entry.backward.ucLspState, 1);
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
        EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby()))->ucLspState, 1);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        config.ChangeUniSlsp(Forward(), QOB_OP_DELETE);
        config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Advance(2s);
    }
}

// The same with both directions down: the LSP, installed in direct mode while no tunnel took it, is bound while
// the walks connect LSPs and its out-interface is down. The direction that only comes in has its bandwidth
// configured, which its cross-connect, having no out-segment, does not reserve: the walk of direct mode brings it up
// all the same, and TEM hears the LSP up.
TEST_F(StaticBiLsps, ADirectionThatOnlyComesInComesUpWhenDirectModeIsBackThoughItReservesNoBandwidth) {
    const sim::Tunnel tunnel = AddTunnel();
    SetDirectMode(true);
    Configure();
    ASSERT_TRUE(Installed());
    SetIfState(kOutIf, kIfDown);
    SetDirectMode(false);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Advance(2s);
    {
        const TNQ_SLSPM_BISTATICLSP_S& entry = *TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()));
        ASSERT_EQ(entry.forward.ucLspState, 0) << "its out-interface is down";
        ASSERT_EQ(entry.backward.ucLspState, 0) << "no tunnel took it while direct mode connected it";
        ASSERT_TRUE(Installed());
    }

    SetIfState(kOutIf, 1);
    SetDirectMode(true);
    Advance(2s);
    const TNQ_SLSPM_BISTATICLSP_S& entry = *TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()));
    EXPECT_EQ(entry.forward.ucLspState, 1);
    EXPECT_EQ(entry.backward.ucLspState, 1);
    EXPECT_EQ(entry.ucLspState, 1);
    ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The walk of direct mode brings up a direction whose interface came up while the walks held the LSP, and the other
// direction stays down on its own interface: the entry stays down. The standby's copy holds the entry's state and not
// its directions', so it is sent nothing until the entry comes up.
TEST_F(StaticBiLsps, ADirectionThatTheWalkBringsUpWhileTheOtherStaysDownSendsTheStandbyNothing) {
    StartStandby();
    SetDirectMode(true);
    ConfigureTransit(kOtherIf);
    const auto entry = [this] { return TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master())); };
    ASSERT_EQ(entry()->ucLspState, 1);
    SetIfState(kOutIf, kIfDown);
    SetIfState(kOtherIf, kIfDown);
    ASSERT_EQ(entry()->forward.ucLspState, 0);
    ASSERT_EQ(entry()->backward.ucLspState, 0);

    SetDirectMode(false);
    SetIfState(kOutIf, 1);
    SetDirectMode(true);
    WatchBackups();
    Advance(3s);
    EXPECT_EQ(entry()->forward.ucLspState, 1) << "the walk brought the direction up";
    EXPECT_EQ(entry()->backward.ucLspState, 0);
    EXPECT_EQ(entry()->ucLspState, 0);
    EXPECT_THAT(backups, testing::Not(testing::Contains(TLV_TNQHAI_BISLSP_INFO)));

    SetIfState(kOtherIf, 1);
    EXPECT_EQ(entry()->ucLspState, 1);
    EXPECT_THAT(backups, testing::Contains(TLV_TNQHAI_BISLSP_INFO));
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby()))->ucLspState, 1);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A direction that names only its next hop leaves by the interface of the route to it, and follows the route when
// it moves: in direct mode at once, outside it by the walk, which installs what is complete and bound.
TEST_F(StaticBiLsps, EachModeInstallsADirectionByTheRouteToItsNextHop) {
    StartStandby();
    for (bool direct : {false, true}) {
        SetDirectMode(direct);
        const sim::Tunnel tunnel = ConfigureByRoute();
        Settle();
        if (!direct) {
            EXPECT_FALSE(labelAgent.Holds(kInLabel)) << "left to the walk";
        }
        Advance(2s);
        EXPECT_TRUE(rm4.Holds(kNextHop)) << direct;
        Advance(2s);
        EXPECT_TRUE(Installed()) << direct;
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId)) << direct;
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1) << direct;
        EXPECT_EQ(tem.slspReports.at(kLspNameId).outIfIndex, kOutIf) << direct;

        rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOtherIf});
        Advance(3s);
        EXPECT_GT(resm.ReservedOn(kOtherIf), 0U) << "moved with its route " << direct;
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U) << direct;

        const uint32_t reports = tem.slspReportCount;
        config.ChangeUniSlsp(Forward(kUnset, kNextHop), QOB_OP_DELETE);
        Settle();
        EXPECT_GT(tem.slspReportCount, reports) << direct;
        config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        DeleteTunnel(tunnel);
        ExpectNothingLeft();
        EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U) << direct;
    }
}

// An ingress LSP waits for the label of its reverse direction while its forward direction, which follows the route
// to its next hop, is connected already. When the route moves, what the direction held by the interface of before
// goes, and once the label comes the LSP is up by the new interface alone.
TEST_F(StaticBiLsps, ADirectionWhoseRouteMovesWhileTheLspIsDownLeavesNothingByTheOldInterface) {
    for (bool direct : {false, true}) {
        SetDirectMode(direct);
        const sim::Link fromLabelAgent{.from = labelAgent.id};
        bus.Hold(fromLabelAgent);
        const sim::Tunnel tunnel = ConfigureByRoute();
        Advance(4s);
        ASSERT_EQ(resm.ReservedOn(kOutIf), kBandwidth) << direct;
        ASSERT_TRUE(engine.tables.IlmsOfLabel(kInLabel).empty()) << "waits for its label " << direct;

        rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOtherIf});
        Advance(3s);
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U) << direct;
        bus.Resume(fromLabelAgent);
        Advance(3s);
        std::vector<uint32_t> outIfs;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) outIfs.push_back(nhlfe.outIfIndex);
        EXPECT_THAT(outIfs, testing::ElementsAre(kOtherIf)) << direct;
        EXPECT_EQ(resm.ReservedOn(kOtherIf), kBandwidth) << direct;
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId)) << direct;
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1) << direct;
        EXPECT_EQ(tem.slspReports.at(kLspNameId).outIfIndex, kOtherIf) << direct;

        config.ChangeUniSlsp(Forward(kUnset, kNextHop), QOB_OP_DELETE);
        config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        DeleteTunnel(tunnel);
        ExpectNothingLeft();
        EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U) << direct;
    }
}

// A restarted RM4 has forgotten the next hop of an LSP that is up: the walk subscribes it again, and the LSP
// still follows its route when it moves.
TEST_F(StaticBiLsps, AnUpDirectionFollowsTheRouteToItsNextHopAfterRm4Restarts) {
    const sim::Tunnel tunnel = ConfigureByRoute();
    Advance(3s);
    ASSERT_TRUE(Installed());

    RestartRouteManager(rm4);
    Advance(2s);
    EXPECT_TRUE(rm4.Holds(kNextHop)) << "subscribed again";
    rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOtherIf});
    Advance(3s);
    EXPECT_GT(resm.ReservedOn(kOtherIf), 0U) << "moved with its route";
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
    EXPECT_EQ(tem.slspReports.at(kLspNameId).outIfIndex, kOtherIf);
}

// The standby may be promoted before it hears that an LSP went down: here the real-time updates of the release
// of an egress LSP, whose reverse direction follows the route to its next hop, are lost. The new master finds the
// LSP up over cross-connects that LSP control no longer has, and its smoothing takes down each direction. The walk
// then connects both again, and the LSP is up only once both are: not on its forward direction alone while the
// reservation of the reverse one is refused.
TEST_F(StaticBiLsps, APromotedBoardThatMissedTheReleaseOfAnUpLspConnectsBothDirectionsAgain) {
    StartStandby();
    SetDirectMode(true);
    rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOutIf});
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 3, .tunnelId = 1});
    cfgi::UniSlspRecord forward = Backward();
    forward.direction = 1;
    cfgi::UniSlspRecord backward = Forward(kUnset, kNextHop);
    backward.direction = 2;
    config.ChangeUniSlsp(forward);
    config.ChangeUniSlsp(backward);
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Advance(4s);
    ASSERT_TRUE(Installed());
    ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby()))->ucLspState, 1);

    bus.Drop({.to = Standby().id, .interface = Interface::Tnqhai, .type = MSG_TNQHAI_REAL_UPDATE}, 1000);
    config.ChangeTeLink(kOutIf, QOB_OP_DELETE);
    Settle();
    ASSERT_EQ(resm.ReservedOn(kOutIf), 0U);
    ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby()))->ucLspState, 1) << "it missed the release";
    Failover();
    bus.Calm();
    config.ChangeTeLink(kOutIf, QOB_OP_ADD);
    resm.RefuseReservations();
    Advance(1s);
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->backward.ucLspState, 0) << "refused";
    EXPECT_EQ(entry->ucLspState, 0) << "refused";

    Advance(3s);
    EXPECT_TRUE(Installed());
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLspState, 1);
    ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// Outside direct mode a walk run that connects an LSP has acted on it, though LSP control answers only later: a
// run connects 200, and the next goes on from the 201st. Every LSP comes up in the end.
TEST_F(StaticBiLsps, AWalkRunConnectsTwoHundredDownLspsAndTheNextGoesOnFromThere) {
    SetDirectMode(false);
    constexpr uint32_t kLsps = 250;
    for (uint32_t lspNameId = 1; lspNameId <= kLsps; ++lspNameId) {
        config.ChangeBiSlsp({.lspNameIndex = lspNameId, .lsrRole = 2, .tunnelId = 1});
        for (uint32_t direction : {1U, 2U}) {
            cfgi::UniSlspRecord side = Forward(kOutIf, kNextHop + direction - 1);
            side.lspNameIndex = lspNameId;
            side.direction = direction;
            side.bandwidth = 1;
            side.inLabel = 1100 + 300 * (direction - 1) + lspNameId;
            side.outLabel = 5000 + 300 * (direction - 1) + lspNameId;
            config.ChangeUniSlsp(side);
        }
    }
    Settle();
    TNQ_LOCAL_S& master = ContextOf(Master());
    const auto connected = [&] {
        uint32_t count = 0;
        for (uint32_t lspNameId = 1; lspNameId <= kLsps; ++lspNameId) {
            for (SlspDirection direction : {SlspDirection::Forward, SlspDirection::Backward}) {
                if (TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, direction), master)) ++count;
            }
        }
        return count;
    };
    ASSERT_EQ(connected(), 0U) << "left to the walk";
    for (int step = 0; step < 20 && connected() == 0; ++step) Advance(100ms);
    EXPECT_EQ(connected(), 2 * 200U) << "one run";
    EXPECT_EQ(master.slspm.biWalkCursor, 201U);
    EXPECT_EQ(TNQ_GetLspCbByKey(MakeBiStaticLspKey(201, SlspDirection::Forward), master), nullptr);

    const auto allUp = [&] {
        for (const TNQ_SLSPM_BISTATICLSP_S& entry : master.slspm.biSlsps) {
            if (entry.ucLspState != 1) return false;
        }
        return true;
    };
    for (int step = 0; step < 100 && !allUp(); ++step) Advance(100ms);
    EXPECT_EQ(connected(), 2 * kLsps);
    for (const TNQ_SLSPM_BISTATICLSP_S& entry : master.slspm.biSlsps) EXPECT_EQ(entry.ucLspState, 1) << entry.LspNameId;
    EXPECT_TRUE(labelAgent.Holds(1100 + kLsps));
    EXPECT_TRUE(labelAgent.Holds(1400 + kLsps));
}

// A transit LSP whose backward direction moves to another in-label, out-label and next hop while a standby runs:
// its new in-segment has to wait until the standby confirms the old one's release, and LSP control sets the LSP
// up again then. Outside direct mode the walk takes an LSP that is up for installed, so the direction must be
// connected again whole, its label and ILM too.
TEST_F(StaticBiLsps, ATransitDirectionMovedWhileItsOldInSegmentIsReleasedIsInstalledWhole) {
    StartStandby();
    for (bool direct : {true, false}) {
        SetDirectMode(direct);
        auto [forward, backward] = ConfigureTransit(kOtherIf, kOutLabel);
        ASSERT_TRUE(labelAgent.Holds(kInLabel)) << direct;

        cfgi::UniSlspRecord moved = backward;
        moved.inLabel = kInLabel + 1;
        moved.outLabel = kOutLabel + 1;
        moved.nextHop = backward.nextHop + 1;
        config.ChangeUniSlsp(moved, QOB_OP_SET);
        Advance(3s);
        EXPECT_TRUE(labelAgent.Holds(kInLabel + 1)) << direct;
        EXPECT_FALSE(labelAgent.Holds(kInLabel)) << direct;
        EXPECT_EQ(engine.tables.IlmsOfLabel(kInLabel + 1).size(), 1U) << direct;
        EXPECT_THAT(engine.tables.IlmsOfLabel(kInLabel), IsEmpty()) << direct;
        EXPECT_EQ(engine.tables.nhlfes.All().size(), 2U) << direct;

        config.ChangeUniSlsp(forward, QOB_OP_DELETE);
        config.ChangeUniSlsp(moved, QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Advance(1s);
        ExpectNothingLeft();
    }
}

// A transit direction that moves to another in-label and another interface at once changes the reverse
// direction too, which comes in by the interface this one leaves by. Where the new interface is down, the walk
// holds nothing of the LSP.
TEST_F(StaticBiLsps, ADirectionMovedToAnotherInLabelAndInterfaceTakesItsReverseWithIt) {
    for (bool direct : {true, false}) {
        SetDirectMode(direct);
        SetIfState(kOtherIf, direct ? 1 : kIfDown);
        auto [forward, backward] = ConfigureTransit(kOutIf, kOutLabel);
        ASSERT_EQ(engine.tables.IlmsOfLabel(kInLabel).size(), 1U) << direct;
        EXPECT_EQ(engine.tables.IlmsOfLabel(kInLabel)[0].inIfIndex, kOutIf) << direct;

        cfgi::UniSlspRecord moved = Forward(kOtherIf, kNextHop + 0x100);
        moved.inLabel = kInLabel + 21;
        config.ChangeUniSlsp(moved, QOB_OP_SET);
        Advance(3s);
        if (direct) {
            ASSERT_EQ(engine.tables.IlmsOfLabel(kInLabel).size(), 1U);
            EXPECT_EQ(engine.tables.IlmsOfLabel(kInLabel)[0].inIfIndex, kOtherIf) << "by where the other leaves";
            EXPECT_EQ(engine.tables.IlmsOfLabel(kInLabel + 21).size(), 1U);
        } else {
            EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
            EXPECT_FALSE(labelAgent.Holds(kInLabel));
            EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
        }

        config.ChangeUniSlsp(moved, QOB_OP_DELETE);
        config.ChangeUniSlsp(backward, QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        SetIfState(kOtherIf, 1);
        Advance(1s);
        ExpectNothingLeft();
        EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U) << direct;
    }
}

// The same move of the backward direction in direct mode, with the walks taking over before their next lap: the
// forward direction comes in by the new interface from the move on, and not only once a direct-mode lap finds it
// out, which the walks of an LSP that is up never would.
TEST_F(StaticBiLsps, ADirectionMovedJustBeforeTheWalksTakeOverTakesItsReverseWithIt) {
    SetDirectMode(true);
    auto [forward, backward] = ConfigureTransit(kOutIf, kOutLabel);
    ASSERT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value()).size(), 1U);
    ASSERT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value())[0].inIfIndex, kOutIf);

    cfgi::UniSlspRecord moved = Forward(kOtherIf, kNextHop + 0x100);
    moved.direction = 2;
    moved.inLabel = kInLabel + 1;
    config.ChangeUniSlsp(moved, QOB_OP_SET);
    SetDirectMode(false);
    Advance(3s);
    ASSERT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value()).size(), 1U);
    EXPECT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value())[0].inIfIndex, kOtherIf);
    EXPECT_EQ(engine.tables.IlmsOfLabel(moved.inLabel.value()).size(), 1U);
    EXPECT_TRUE(engine.tables.IlmsOfLabel(kInLabel).empty());
    EXPECT_EQ(resm.ReservedOn(kOutIf), kBandwidth);
    EXPECT_EQ(resm.ReservedOn(kOtherIf), kBandwidth);

    config.ChangeUniSlsp(moved, QOB_OP_DELETE);
    config.ChangeUniSlsp(forward, QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Advance(1s);
    ExpectNothingLeft();
    EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U);
}

// The move of ADirectionMovedJustBeforeTheWalksTakeOverTakesItsReverseWithIt after the TE link of the interface
// that the backward direction leaves has gone. ARP is told of next hops by the peer of their interface, which
// cannot be found without the TE link: the next hops on it go with the TE link, so that the one the move leaves
// does not stay behind, and those still in use come back with it.
TEST_F(StaticBiLsps, TheNextHopsOnATeLinkGoWithItAndADirectionMovedOffItLeavesNoneBehind) {
    SetDirectMode(true);
    auto [forward, backward] = ConfigureTransit(kOutIf, kOutLabel);
    ASSERT_TRUE(arpAgent.Holds(kOutIf, backward.nextHop));
    config.ChangeTeLink(kOutIf, QOB_OP_DELETE);
    Advance(3s);
    EXPECT_TRUE(arpAgent.Table().empty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    cfgi::UniSlspRecord moved = Forward(kOtherIf, kNextHop + 0x100);
    moved.direction = 2;
    moved.inLabel = kInLabel + 1;
    config.ChangeUniSlsp(moved, QOB_OP_SET);
    Advance(3s);
    // The forward direction leaves by an interface that is no TE link now: it stays down, and comes up again with
    // the TE link.
    EXPECT_EQ(arpAgent.Table(), (std::set<sim::ArpAgent::NextHop>{{kOtherIf, moved.nextHop}}));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    config.ChangeTeLink(kOutIf, QOB_OP_ADD);
    Advance(3s);
    EXPECT_EQ(arpAgent.Table(),
              (std::set<sim::ArpAgent::NextHop>{{kOutIf, forward.nextHop}, {kOtherIf, moved.nextHop}}));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    config.ChangeUniSlsp(moved, QOB_OP_DELETE);
    config.ChangeUniSlsp(forward, QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Advance(1s);
    ExpectNothingLeft();
}

// A direction moved to another out-interface in direct mode keeps its old out-segment until the new one is up; the
// walks take over before the resource manager has granted the new one's bandwidth. The old one still goes then.
TEST_F(StaticBiLsps, TheOldOutSegmentOfAMoveGoesWhenTheWalksTookOverBeforeTheNewOneWasUp) {
    SetDirectMode(true);
    auto [forward, backward] = ConfigureTransit();
    ASSERT_EQ(resm.ReservedOn(kOutIf), 2 * kBandwidth);

    const sim::Link fromResm{.from = resm.id};
    bus.Hold(fromResm);
    const cfgi::UniSlspRecord moved = [&] {
        cfgi::UniSlspRecord each = forward;
        each.outIfIndex = kOtherIf;
        each.nextHop = kNextHop + 0x100;
        return each;
    }();
    config.ChangeUniSlsp(moved, QOB_OP_SET);
    Settle();
    SetDirectMode(false);
    bus.Resume(fromResm);
    Advance(3s);
    std::vector<uint32_t> outIfs;
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
        if (nhlfe.outLabel == kOutLabel) outIfs.push_back(nhlfe.outIfIndex);
    }
    EXPECT_THAT(outIfs, testing::ElementsAre(kOtherIf));
    EXPECT_EQ(resm.ReservedOn(kOtherIf), kBandwidth);
    EXPECT_EQ(resm.ReservedOn(kOutIf), kBandwidth);
}

// An egress LSP that direct mode installed unbound is moved to another out-interface, whose bandwidth the resource
// manager refuses, and the walks take over: they cannot set up an unbound egress LSP, and what it held of the
// configuration before the move goes.
TEST_F(StaticBiLsps, AMoveThatFailedJustBeforeTheWalksTookOverLeavesNothingOfTheOldConfiguration) {
    SetDirectMode(true);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId,
                         .lsrRole = 3,
                         .tunnelId = 1,
                         .ingressLsrId = 0x02020202,
                         .egressLsrId = 0x01010101});
    cfgi::UniSlspRecord forward = Backward();
    forward.direction = 1;
    cfgi::UniSlspRecord backward = Forward();
    backward.direction = 2;
    config.ChangeUniSlsp(forward);
    config.ChangeUniSlsp(backward);
    Advance(2s);
    ASSERT_EQ(resm.ReservedOn(kOutIf), kBandwidth);
    ASSERT_EQ(engine.tables.nhlfes.size(), 1U);

    resm.RefuseReservations();
    cfgi::UniSlspRecord moved = backward;
    moved.outIfIndex = kOtherIf;
    moved.nextHop = kNextHop + 0x100;
    config.ChangeUniSlsp(moved, QOB_OP_SET);
    Settle();
    SetDirectMode(false);
    Advance(3s);
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    std::vector<uint32_t> outIfs;
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) outIfs.push_back(nhlfe.outIfIndex);
    EXPECT_THAT(outIfs, testing::Not(testing::Contains(kOutIf)));
}

// A direction may leave by a TE tunnel of an outer layer, in either mode: it needs no next hop, and ARP hears of
// none.
TEST_F(StaticBiLsps, ADirectionLeavesByAnOuterTunnelWithoutANextHop) {
    AddTunnelInterface();
    const sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    for (bool direct : {true, false}) {
        SetDirectMode(direct);
        const sim::Tunnel tunnel = ConfigureOverTunnel(outer);
        EXPECT_TRUE(labelAgent.Holds(kInLabel)) << direct;
        EXPECT_FALSE(engine.tables.nhlfes.empty()) << direct;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            EXPECT_EQ(uint32_t{nhlfe.outIfIndex}, kTunnelIf) << direct;
        }
        EXPECT_TRUE(arpAgent.Table().empty()) << direct;
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId)) << direct;
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1) << direct;

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Settle();
        EXPECT_TRUE(engine.tables.nhlfes.empty()) << direct;
        EXPECT_FALSE(labelAgent.Holds(kInLabel)) << direct;
        EXPECT_THAT(engine.tables.IlmsOfLabel(kInLabel), IsEmpty()) << direct;
        EXPECT_TRUE(engine.tables.staticLsps.empty()) << direct;
        EXPECT_EQ(labelAgent.strayFrees, 0U) << direct;
        EXPECT_TRUE(ContextOf(Standby()).slspm.biSlsps.Empty()) << direct;
        DeleteTunnel(tunnel);
    }
    tem.Delete(outer);
    Settle();
    ExpectNothingLeft();
}

// The soak's judge knows the tunnel that a direction over an outer tunnel's interface leads into, and that a
// direction by any other interface leads into none.
TEST_F(StaticBiLsps, TheAgreementFindsADirectionLedIntoAnotherTunnel) {
    AddTunnelInterface();
    const sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    SetDirectMode(true);
    const sim::Tunnel tunnel = ConfigureOverTunnel(outer);
    const auto overTunnel = [&]() -> std::optional<std::pair<sim::ForwardingTables::Pair, fesi::Nhlfe>> {
        std::optional<std::pair<sim::ForwardingTables::Pair, fesi::Nhlfe>> found;
        engine.tables.nhlfes.ForEachEntry([&](const auto& key, const fesi::Nhlfe& nhlfe) {
            if (nhlfe.outIfIndex == kTunnelIf) found = {key, nhlfe};
        });
        return found;
    };
    const auto held = overTunnel();
    ASSERT_TRUE(held);
    EXPECT_EQ(uint32_t{held->second.tunnelId}, outer.ftId);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    for (const uint32_t other : {tunnel.ftId, 0u}) {
        fesi::Nhlfe astray = held->second;
        astray.tunnelId = other;
        engine.tables.nhlfes.Update(held->first, astray, 0);
        EXPECT_THAT(sim::Disagreements(*this),
                    testing::Contains(testing::HasSubstr("engine-1 holds the NHLFE of direction 1 of the static LSP " +
                                                         std::to_string(kLspNameId) + " into the tunnel with FtId " +
                                                         std::to_string(other))));
    }
    engine.tables.nhlfes.Update(held->first, held->second, 0);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The operator lets go of the TE link on an outer tunnel's interface, and the tunnel keeps it: a direction that
// leaves by that interface as by any other stays up, as the judge knows.
TEST_F(StaticBiLsps, ADirectionByTheInterfaceOfAnOuterTunnelOutlastsTheOperatorsTeLinkThere) {
    AddTunnelInterface();
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "walk");
        const sim::Tunnel outer = tem.Add(OuterTunnel());
        ASSERT_EQ(outer.code, AnswerCode::Success);
        SetDirectMode(direct);
        const auto [forward, backward] = ConfigureTransit(kTunnelIf);
        Advance(30s);
        ASSERT_TRUE(Installed());
        ASSERT_FALSE(engine.tables.IlmsOfLabel(kInLabel + 20).empty());
        config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
        Advance(30s);
        EXPECT_TRUE(Installed());
        EXPECT_FALSE(engine.tables.IlmsOfLabel(kInLabel + 20).empty());
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        config.ChangeUniSlsp(forward, QOB_OP_DELETE);
        config.ChangeUniSlsp(backward, QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Advance(30s);
        EXPECT_FALSE(Installed());
        tem.Delete(outer);
        config.ChangeTeLink(kTunnelIf, QOB_OP_ADD);
        Advance(30s);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    }
}

// A demoted master empties its store, and the outer tunnel's TE link goes with the tunnel; but that is no change
// of the network's, and no master will tell the board that the walk of the interface has ended. Promoted again,
// the board must keep the LSP under the indexes that the engines hold.
TEST_F(StaticBiLsps, AFailoverBackToTheBoardThatWasDemotedKeepsTheLspOverAnOuterTunnel) {
    AddTunnelInterface(false);
    const sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    SetDirectMode(false);
    const sim::Tunnel tunnel = ConfigureOverTunnel(outer);
    ASSERT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    Switchover();
    Advance(30s);
    const sim::HeldTables before = sim::TakeTables(*this);
    Failover();
    Advance(60s);
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Failover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// TEM deletes the outer tunnel that a direction leaves by and adds it again, and a backup to the standby is lost:
// the master's job for the lost TE link ends, and its end reaches the standby before the batch that repairs the
// loss, from which the standby learns that the TE link went. Promoted, it finds the tunnel back and runs no job
// for the link: a switchover leaves the LSP's entries as they are.
TEST_F(StaticBiLsps, AnOuterTunnelAddedAgainOwesNoJobToAPromotedStandby) {
    AddTunnelInterface();
    SetDirectMode(true);
    sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    ConfigureOverTunnel(outer);
    ASSERT_FALSE(engine.tables.nhlfes.empty());

    bus.Drop({.to = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE}, 1);
    tem.Delete(outer);
    Advance(1s);
    outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    Advance(30s);
    ASSERT_FALSE(engine.tables.nhlfes.empty());

    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Advance(30s);
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The master waits for a client's smoothing before it backs up anything to its new standby, which meanwhile hears
// the operator take the TE link away and give it back, and marks the job for the loss as owed. The master's job
// ends before there is a channel to tell the standby so: the standby hears of the end once the batch begins, and,
// promoted, finds no job to run that would release the LSP and set it up again under new cross-connects.
TEST_F(StaticBiLsps, AStandbyHearsOfAnInterfaceJobThatEndedBeforeItsBatchBegan) {
    SetDirectMode(true);
    ConfigureTransit();
    ASSERT_TRUE(Installed());

    const sim::Link smoothingEnd = StartStandbyBeforeRsvpSmooths();
    config.ChangeTeLink(kOutIf, QOB_OP_DELETE);
    Advance(2s);
    ASSERT_TRUE(engine.tables.nhlfes.empty());
    config.ChangeTeLink(kOutIf, QOB_OP_ADD);
    Advance(30s);
    bus.Resume(smoothingEnd);
    Advance(30s);
    ASSERT_TRUE(Installed());
    ASSERT_EQ(ContextOf(Master()).ha.HaState, HaState::RealTime);

    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Advance(30s);
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The same wait, over the operator's change of the MTU-independent setting: the master's job over the static LSPs
// ends before there is a channel to tell the standby, which hears of the end once its batch begins and, promoted,
// has no change left to apply again.
TEST_F(StaticBiLsps, AStandbyHearsOfAnMtuIndependenceChangeAppliedBeforeItsBatchBegan) {
    SetDirectMode(true);
    ConfigureTransit();
    ASSERT_TRUE(Installed());

    debugSwitches |= Raw(DebugLevel::Info);
    const sim::Link smoothingEnd = StartStandbyBeforeRsvpSmooths();
    ASSERT_EQ(ContextOf(Master()).ha.HaState, HaState::NewBackup);
    const cfgi::MplsSiteRecord site{.lsrId = sim::kLocalLsrId, .mtuIndependent = 1};
    config.Store(site);
    config.Update({Atom::Of(site)});
    Advance(2s);
    ASSERT_EQ(ContextOf(Master()).config.ucMtuIndependentChgFlag, MtuFlagChange::Applied);
    bus.Resume(smoothingEnd);
    Advance(30s);
    ASSERT_EQ(ContextOf(Master()).ha.HaState, HaState::RealTime);
    EXPECT_EQ(ContextOf(Standby()).config.ucMtuIndependentChgFlag, MtuFlagChange::Applied);

    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Advance(30s);
    EXPECT_THAT(TopicsPrinting(Master(), "TNQ start create mtu indepdent change job"), IsEmpty());
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A direction that leaves by an outer tunnel leaves by nothing else. The operator's TE link on the tunnel's
// interface outlasts the tunnel, but the direction is not set up over it: it waits, down, in either mode and on a
// promoted standby, until the tunnel is back.
TEST_F(StaticBiLsps, ADirectionLeavingByAnOuterTunnelWaitsForItThoughTheOperatorKeepsTheTeLink) {
    AddTunnelInterface();
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct mode" : "walk mode");
        SetDirectMode(direct);
        sim::Tunnel outer = tem.Add(OuterTunnel());
        ASSERT_EQ(outer.code, AnswerCode::Success);
        const sim::Tunnel tunnel = ConfigureOverTunnel(outer);
        ASSERT_FALSE(engine.tables.nhlfes.empty());
        tem.Delete(outer);
        Advance(4s);
        ASSERT_NE(TNQ_GetIfCbByIfIndex(kTunnelIf, ContextOf(Master())), nullptr) << "the operator holds it";
        EXPECT_TRUE(engine.tables.nhlfes.empty()) << engine.tables;
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
        EXPECT_NE(tem.slspReports.at(kLspNameId).status, 1) << "reported down";
        Switchover();
        Advance(30s);
        EXPECT_TRUE(engine.tables.nhlfes.empty()) << engine.tables;
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        outer = tem.Add(OuterTunnel());
        ASSERT_EQ(outer.code, AnswerCode::Success);
        Advance(4s);
        ASSERT_FALSE(engine.tables.nhlfes.empty());
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_EQ(uint32_t{nhlfe.outIfIndex}, kTunnelIf);
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Settle();
        DeleteTunnel(tunnel);
        tem.Delete(outer);
        Settle();
    }
    config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

// A direction that leaves by an outer tunnel stays in that tunnel whatever TEM does with the tunnel's name index.
// The next download of the direction, for an MTU that the interface manager changes, leads into the outer tunnel,
// on the master and then on the standby promoted.
class StaticBiLspsOverAMovedName : public StaticBiLsps {
protected:
    // What each NHLFE that leaves by the outer tunnel's interface holds: the tunnel it leads into and its MTU.
    std::vector<std::pair<uint32_t, uint32_t>> LeavingByTheTunnel() const {
        std::vector<std::pair<uint32_t, uint32_t>> held;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            if (nhlfe.outIfIndex != kTunnelIf) continue;
            const bool over = (nhlfe.ucRsvpFlag & fesi::kNhlfeOverTunnel) != 0;
            held.emplace_back(over ? uint32_t{nhlfe.tunnelId} : 0U, uint32_t{nhlfe.mtu});
        }
        return held;
    }

    void ExpectTheDirectionToStayInItsTunnel(const std::function<void(sim::Tunnel& outer)>& move) {
        AddTunnelInterface();
        SetDirectMode(true);
        sim::Tunnel outer = tem.Add(OuterTunnel());
        ASSERT_EQ(outer.code, AnswerCode::Success);
        ConfigureOverTunnel(outer);
        ASSERT_EQ(LeavingByTheTunnel(), (std::vector<std::pair<uint32_t, uint32_t>>{{outer.ftId, 1500}}));
        move(outer);
        Settle();
        for (const uint32_t mtu : {1400U, 1300U}) {
            const bool promoted = mtu == 1300;
            SCOPED_TRACE(promoted ? "promoted standby" : "master");
            if (promoted) {
                Switchover();
                Advance(30s);
            }
            sim::Ifm::Port port = ifm.At(kTunnelIf);
            port.mtu = mtu;
            ifm.Change(kTunnelIf, port);
            Advance(3s);
            EXPECT_EQ(LeavingByTheTunnel(), (std::vector<std::pair<uint32_t, uint32_t>>{{outer.ftId, mtu}}));
            EXPECT_EQ(engine.tables, secondEngine.tables);
        }
    }
};

// An outer tunnel whose name another tunnel took has no StId for a while, and its interface still stands for it: the
// interface manager's state and address of the interface wait for the tunnel to go, and the direction that leaves
// by the tunnel stays up, led to the tunnel's far end.
TEST_F(StaticBiLspsOverAMovedName, TheInterfaceOfAnOuterTunnelWithoutANameKeepsTheTunnelsStateAndAddress) {
    AddTunnelInterface();
    SetDirectMode(false);
    sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    ConfigureOverTunnel(outer);
    ASSERT_EQ(LeavingByTheTunnel(), (std::vector<std::pair<uint32_t, uint32_t>>{{outer.ftId, 1500}}));
    sim::Tunnel other = sim::P2pTunnel(6);
    other.stId = outer.stId;
    ASSERT_EQ(tem.Add(other).code, AnswerCode::Success);
    outer.stId = 0;
    tem.Update(outer);
    Settle();

    const Ipv4Addr farEnd = outer.key.Ipv4().egress;
    for (const uint8_t state : {uint8_t{1}, kIfDown}) {
        SCOPED_TRACE(state == kIfDown ? "down" : "a new address");
        sim::Ifm::Port port = ifm.At(kTunnelIf);
        port.address += 0x10;
        port.state = state;
        ifm.Change(kTunnelIf, port);
        Advance(30s);
        for (sim::ControlBoard* board : {&Master(), &Standby()}) {
            const zok::Board::Scope scope{board->Platform()};
            const TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(kTunnelIf, ContextOf(*board));
            ASSERT_NE(interface, nullptr);
            EXPECT_EQ(interface->IfState, TNQ_IF_STATE_UP);
            EXPECT_EQ(interface->IP4Addr, farEnd);
        }
        EXPECT_EQ(LeavingByTheTunnel(), (std::vector<std::pair<uint32_t, uint32_t>>{{outer.ftId, 1500}}));
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            if (nhlfe.outIfIndex == kTunnelIf) {
                EXPECT_EQ(uint32_t{nhlfe.uiNextHop}, farEnd);
            }
        }
    }
}

TEST_F(StaticBiLspsOverAMovedName, TheDirectionStaysInItsOuterTunnelWhenTemRenamesIt) {
    ExpectTheDirectionToStayInItsTunnel([&](sim::Tunnel& outer) {
        outer.stId = 55;
        tem.Update(outer);
    });
}

TEST_F(StaticBiLspsOverAMovedName, TheDirectionStaysInItsOuterTunnelWhenAnotherTakesItsName) {
    ExpectTheDirectionToStayInItsTunnel([&](sim::Tunnel& outer) {
        sim::Tunnel other = sim::P2pTunnel(6);
        other.stId = outer.stId;
        ASSERT_EQ(tem.Add(other).code, AnswerCode::Success);
        // TEM knows that it took the name away.
        outer.stId = 0;
        tem.Update(outer);
    });
}

// In direct mode, a new in-label that moves one direction of a transit LSP to another interface connects the
// reverse again on the interface it now comes in by, but not a reverse that leaves by an outer tunnel that has gone
// since: the operator's TE link on the tunnel's interface stays, and the reverse waits, down, for the tunnel.
TEST_F(StaticBiLsps, AMovedDirectionLeavesTheReverseDownWhileItsOuterTunnelIsGone) {
    AddTunnelInterface();
    SetDirectMode(true);
    sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 2, .tunnelId = 1});
    cfgi::UniSlspRecord forward = ForwardOverTunnel(outer);
    forward.inLabel = kInLabel + 20;
    cfgi::UniSlspRecord backward = Forward(kOutIf, kNextHop + 1);
    backward.direction = 2;
    backward.inLabel = kInLabel;
    backward.outLabel = kOutLabel + 1;
    config.ChangeUniSlsp(forward);
    config.ChangeUniSlsp(backward);
    Settle();
    ASSERT_EQ(engine.tables.nhlfes.size(), 2U) << engine.tables;

    tem.Delete(outer);
    Settle();
    ASSERT_NE(TNQ_GetIfCbByIfIndex(kTunnelIf, ContextOf(Master())), nullptr) << "the operator holds it";
    ASSERT_TRUE(engine.tables.nhlfes.empty()) << engine.tables;

    backward.inLabel = kInLabel + 1;
    backward.outIfIndex = kOtherIf;
    backward.nextHop = kNextHop + 0x100;
    config.ChangeUniSlsp(backward);
    Settle();
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_NE(uint32_t{nhlfe.outIfIndex}, kTunnelIf);
    EXPECT_TRUE(engine.tables.IlmsOfLabel(kInLabel + 20).empty()) << engine.tables;
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    Advance(4s);
    EXPECT_EQ(engine.tables.nhlfes.size(), 2U) << engine.tables;
    EXPECT_FALSE(engine.tables.IlmsOfLabel(kInLabel + 20).empty()) << engine.tables;
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    tem.Delete(outer);
    config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

// The interface of an outer tunnel stands for the tunnel, whatever the interface manager says of it: up, with the
// tunnel's far end for its address. It is made anew when the tunnel is deleted and added again on it, and a
// direction leaving by it is still set up, in either mode.
TEST_F(StaticBiLsps, AnOuterTunnelAddedAgainOnItsInterfaceStillCarriesADirection) {
    AddTunnelInterface();
    tem.Delete(tem.Add(OuterTunnel()));
    Settle();
    const sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    Settle();
    const Ipv4Addr farEnd = outer.key.Ipv4().egress;
    for (const auto& [name, board] : {std::pair{"master", &Master()}, {"standby", &Standby()}}) {
        const TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(kTunnelIf, ContextOf(*board));
        ASSERT_NE(interface, nullptr) << name;
        EXPECT_EQ(interface->IfState, TNQ_IF_STATE_UP) << name;
        EXPECT_EQ(interface->IP4Addr, farEnd) << name;
    }

    for (bool direct : {true, false}) {
        SetDirectMode(direct);
        const sim::Tunnel tunnel = ConfigureOverTunnel(outer);
        EXPECT_TRUE(labelAgent.Holds(kInLabel)) << direct;
        ASSERT_FALSE(engine.tables.nhlfes.empty()) << direct;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            EXPECT_EQ(uint32_t{nhlfe.outIfIndex}, kTunnelIf) << direct;
            // The walk takes the interface's address for the next hop; direct mode sends the configured one.
            EXPECT_EQ(Ipv4Addr{nhlfe.uiNextHop}, direct ? 0 : farEnd) << direct;
        }
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId)) << direct;
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1) << direct;

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Settle();
        DeleteTunnel(tunnel);
    }
    tem.Delete(outer);
    Settle();
    ExpectNothingLeft();
}

// A TE link that the operator configures on the interface of an outer tunnel is the tunnel's too, and stays, with
// its subscriptions, while either holds it. The operator's delete leaves the tunnel its interface and the
// direction that leaves by it. The tunnel's delete leaves the operator a TE link with the interface manager's state
// and address, the one that it told while the tunnel held the interface, and a direction may leave by it to a next
// hop that ARP hears of. The link goes, subscriptions and all, once the other lets it go too.
TEST_F(StaticBiLsps, ATeLinkSharedWithAnOuterTunnelStaysUntilBothHaveLetItGo) {
    const std::set<uint16_t> data{sim::Ifm::kMtu, sim::Ifm::kState, sim::Ifm::kAddress, sim::Ifm::kGroupId};
    const Ipv4Addr ifmAddress = kOutIfAddress + 0x300;
    const auto interfaceOf = [&](sim::ControlBoard& board) {
        const zok::Board::Scope scope{board.Platform()};
        return TNQ_GetIfCbByIfIndex(kTunnelIf, ContextOf(board));
    };
    const auto boards = {std::pair{"master", &Master()}, {"standby", &Standby()}};
    const auto leaveByInterface = [&] {
        ASSERT_FALSE(engine.tables.nhlfes.empty());
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_EQ(uint32_t{nhlfe.outIfIndex}, kTunnelIf);
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
    };
    AddTunnelInterface();

    // The operator lets go first.
    sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    sim::Tunnel tunnel = ConfigureOverTunnel(outer);
    leaveByInterface();
    config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
    Advance(4s);
    for (const auto& [name, board] : boards) {
        const TNQ_IF_CB_S* interface = interfaceOf(*board);
        ASSERT_NE(interface, nullptr) << name;
        EXPECT_EQ(interface->OutLayerFlag, 1) << name;
        EXPECT_EQ(interface->IfState, TNQ_IF_STATE_UP) << name;
        EXPECT_EQ(interface->IP4Addr, outer.key.Ipv4().egress) << name;
    }
    EXPECT_EQ(ifm.Subscribed(kTunnelIf), data);
    leaveByInterface();
    EXPECT_TRUE(arpAgent.Table().empty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    DeleteTunnel(tunnel);
    tem.Delete(outer);
    Settle();
    for (const auto& [name, board] : boards) EXPECT_EQ(interfaceOf(*board), nullptr) << name;
    EXPECT_THAT(ifm.Subscribed(kTunnelIf), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    // The tunnel lets go first.
    config.ChangeTeLink(kTunnelIf, QOB_OP_ADD);
    outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    ifm.Change(kTunnelIf, {.address = ifmAddress, .groupId = kGroup});
    Settle();
    EXPECT_EQ(interfaceOf(Master())->IP4Addr, outer.key.Ipv4().egress);
    tem.Delete(outer);
    Settle();
    for (const auto& [name, board] : boards) {
        const TNQ_IF_CB_S* interface = interfaceOf(*board);
        ASSERT_NE(interface, nullptr) << name;
        EXPECT_EQ(interface->OutLayerFlag, 0) << name;
        EXPECT_EQ(interface->TunnelNameIndex, 0U) << name;
        EXPECT_EQ(interface->IfState, TNQ_IF_STATE_UP) << name;
        EXPECT_EQ(interface->IP4Addr, ifmAddress) << name;
    }
    EXPECT_EQ(ifm.Subscribed(kTunnelIf), data);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    Configure(Forward(kTunnelIf, ifmAddress + 1));
    tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Advance(4s);
    leaveByInterface();
    EXPECT_TRUE(arpAgent.Holds(kTunnelIf, ifmAddress + 1));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    DeleteTunnel(tunnel);
    config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
    Settle();
    for (const auto& [name, board] : boards) EXPECT_EQ(interfaceOf(*board), nullptr) << name;
    EXPECT_THAT(ifm.Subscribed(kTunnelIf), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    ExpectNothingLeft();
}

// A master that a soft reset left without the outer tunnel has the operator's TE link of its interface, with the
// interface manager's state and address, and backs the interface up so while its standby still has the tunnel.
// The standby's interface stays the tunnel's, up with the tunnel's far end for its address.
class StaticBiLspsOverALostOuterTunnel : public StaticBiLsps {
protected:
    static constexpr Ipv4Addr kIfmAddress = kOutIfAddress + 0x200;

    StaticBiLspsOverALostOuterTunnel() {
        AddTunnelInterface();
        outer = tem.Add(OuterTunnel());
        SetIfState(kTunnelIf, kIfDown);
        SetDirectMode(false);
    }

    // The standby hears of no end of the master's batch, so it ages nothing; TEM is held until it is resumed.
    void SoftResetAndKeepTheStandbysTunnel() {
        ASSERT_EQ(outer.code, AnswerCode::Success);
        bus.Drop({.from = Master().id, .interface = Interface::Tnqhai, .type = uint8_t{MSG_TNQHAI_BATCH_UPDATE_END}});
        bus.Hold({.from = tem.id});
        SoftReset();
        const TNQ_IF_CB_S* reset = TNQ_GetIfCbByIfIndex(kTunnelIf, ContextOf(Master()));
        ASSERT_NE(reset, nullptr) << "the operator's TE link";
        ASSERT_EQ(reset->OutLayerFlag, 0) << "TEM has not told the master of the tunnel again";
        ASSERT_EQ(reset->IP4Addr, kIfmAddress);
        const TNQ_IF_CB_S* kept = StandbyInterface();
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(kept->OutLayerFlag, 1) << "the standby still has the tunnel";
        EXPECT_EQ(kept->IfState, TNQ_IF_STATE_UP);
        EXPECT_EQ(kept->IP4Addr, FarEnd());
    }

    const TNQ_IF_CB_S* StandbyInterface() {
        const zok::Board::Scope scope{Standby().Platform()};
        return TNQ_GetIfCbByIfIndex(kTunnelIf, ContextOf(Standby()));
    }

    Ipv4Addr FarEnd() const { return outer.key.Ipv4().egress; }

    sim::Tunnel outer;
};

// Promoted before TEM has smoothed the master, the standby keeps the tunnel that TEM smooths, and the walk
// connects a direction by it to the far end.
TEST_F(StaticBiLspsOverALostOuterTunnel, APromotedStandbyLeavesByTheTunnelToItsFarEnd) {
    ASSERT_NO_FATAL_FAILURE(SoftResetAndKeepTheStandbysTunnel());
    Switchover();
    bus.Resume({.from = tem.id});
    Advance(30s);
    const TNQ_IF_CB_S* promoted = TNQ_GetIfCbByIfIndex(kTunnelIf, ContextOf(Master()));
    ASSERT_NE(promoted, nullptr);
    ASSERT_EQ(promoted->OutLayerFlag, 1) << "TEM's smoothing kept the tunnel";
    EXPECT_EQ(promoted->IfState, TNQ_IF_STATE_UP);
    EXPECT_EQ(promoted->IP4Addr, FarEnd());
    const sim::Tunnel tunnel = ConfigureOverTunnel(outer);
    ASSERT_FALSE(engine.tables.nhlfes.empty()) << engine.tables;
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
        EXPECT_EQ(uint32_t{nhlfe.outIfIndex}, kTunnelIf);
        EXPECT_EQ(Ipv4Addr{nhlfe.uiNextHop}, FarEnd());
    }
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    DeleteTunnel(tunnel);
    tem.Delete(outer);
    config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

// The standby that lets the tunnel go, as its aging does once two batches of the master have passed it over, has
// the operator's TE link with the state and address that the master backed up, though the master backs up nothing
// more of the interface.
TEST_F(StaticBiLspsOverALostOuterTunnel, AStandbyThatLetsTheTunnelGoHasTheMastersInterface) {
    ASSERT_NO_FATAL_FAILURE(SoftResetAndKeepTheStandbysTunnel());
    {
        const zok::Board::Scope scope{Standby().Platform()};
        TNQ_LOCAL_S& standby = ContextOf(Standby());
        TNQ_TUNNEL_CB_S* stale = TNQ_GetTunnelCBByStid(outer.stId, standby);
        ASSERT_NE(stale, nullptr);
        TNQ_SlaveDeleteTunnel(*stale, standby);
    }
    const TNQ_IF_CB_S* operators = StandbyInterface();
    ASSERT_NE(operators, nullptr);
    EXPECT_EQ(operators->OutLayerFlag, 0);
    EXPECT_EQ(operators->IfState, kIfDown);
    EXPECT_EQ(operators->IP4Addr, kIfmAddress);

    bus.Resume({.from = tem.id});
    tem.Delete(outer);
    config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
    Settle();
    ExpectNothingLeft();
}

// The operator's CRC-error threshold goes with the operator's TE link: the tunnel that still holds the interface
// has none, also on the standby, which hears of the interface again from its master and is promoted, though the
// interface manager has told the rate that the threshold gave while the operator held the link. The operator lets
// go by a delete of the link or by a batch delete of all of them.
TEST_F(StaticBiLsps, AnOuterTunnelsTeLinkKeepsNoThresholdOfTheOperatorsLinkThatWent) {
    const std::set<uint16_t> data{sim::Ifm::kMtu, sim::Ifm::kState, sim::Ifm::kAddress, sim::Ifm::kGroupId};
    AddTunnelInterface(false);
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch delete" : "delete");
        const sim::Tunnel outer = tem.Add(OuterTunnel());
        ASSERT_EQ(outer.code, AnswerCode::Success);
        config.ChangeTeLink(kTunnelIf, QOB_OP_ADD, 5, 8);
        Settle();
        ASSERT_TRUE(ifm.Subscribed(kTunnelIf).contains(sim::Ifm::kCrc));
        bus.Drop({.from = ifm.id}, SIZE_MAX);
        batch ? config.DeleteAllTeLinks() : config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
        Settle();
        bus.Calm();
        EXPECT_EQ(ifm.Subscribed(kTunnelIf), data);
        sim::Ifm::Port port = ifm.At(kTunnelIf);
        port.mtu -= 100;
        ifm.Change(kTunnelIf, port);
        Settle();
        Switchover();
        Advance(30s);
        EXPECT_EQ(ifm.Subscribed(kTunnelIf), data);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
        tem.Delete(outer);
        Settle();
        EXPECT_THAT(ifm.Subscribed(kTunnelIf), IsEmpty());
    }
    ExpectNothingLeft();
}

// A batch delete of the TE links takes those that the operator made, on either board, and leaves the interface
// of an outer tunnel to its tunnel.
TEST_F(StaticBiLsps, ABatchDeleteOfTheTeLinksLeavesAnOuterTunnelItsInterface) {
    const std::set<uint16_t> data{sim::Ifm::kMtu, sim::Ifm::kState, sim::Ifm::kAddress, sim::Ifm::kGroupId};
    StartStandby();
    ifm.Change(kTunnelIf, {.address = kOutIfAddress + 0x200, .groupId = kGroup});
    const sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    Settle();
    ASSERT_FALSE(config.TeLinks().empty());
    config.DeleteAllTeLinks();
    Settle();
    for (const auto& [name, board] : {std::pair{"master", &Master()}, {"standby", &Standby()}}) {
        const zok::Board::Scope scope{board->Platform()};
        const TNQ_LOCAL_S& ctx = ContextOf(*board);
        const TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(kTunnelIf, ctx);
        ASSERT_NE(interface, nullptr) << name;
        EXPECT_FALSE(interface->IsDeleting) << name;
        size_t interfaces = 0;
        for ([[maybe_unused]] const TNQ_IF_CB_S& each : ctx.lsps.interfaces) ++interfaces;
        EXPECT_EQ(interfaces, 1U) << name;
    }
    EXPECT_EQ(ifm.SubscribedInterfaces(), std::vector<uint32_t>{kTunnelIf});
    EXPECT_EQ(ifm.Subscribed(kTunnelIf), data);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    tem.Delete(outer);
    Settle();
    ExpectNothingLeft();
}

// A shut-down tunnel's LSP is released and not set up again until the tunnel is up; TEM's smoothing after a
// restart re-binds what it still has, which keeps its cross-connects; an unbound LSP is released and no
// longer reported.
TEST_F(StaticBiLsps, TemBindsShutsDownUnbindsAndSmoothsAndHearsOnlyOfBoundLsps) {
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId, true);
    Advance(2s);
    EXPECT_FALSE(Installed()) << "its tunnel is shut down";
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);

    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Advance(2s);
    EXPECT_TRUE(Installed());
    ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);

    const uint64_t deletes = engine.tables.Deletes();
    uint32_t reports = tem.slspReportCount;
    RestartClient(tem);
    Advance(2s);
    EXPECT_TRUE(tem.SlspBindings().at(kLspNameId).answered);
    EXPECT_GT(tem.slspReportCount, reports) << "its smoothing tells TEM the state of each binding";
    EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);
    EXPECT_TRUE(Installed());
    EXPECT_EQ(engine.tables.Deletes(), deletes) << "smoothing re-sent the binding; nothing was taken down";

    tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    EXPECT_FALSE(Installed()) << "released with its binding";
    reports = tem.slspReportCount;
    SetIfState(kOutIf, kIfDown);
    SetIfState(kOutIf, 1);
    Advance(2s);
    EXPECT_EQ(tem.slspReportCount, reports) << "TEM hears only of bound LSPs";

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    tem.Delete(tunnel);
    Settle();
    ExpectNothingLeft();
}

// A tunnel that names the LSP in its primary slot hears of it from the walk when it comes up. A report that was
// lost is given again by TEM's smoothing of its bindings, in either mode, or TEM would keep the LSP down for good.
TEST_F(StaticBiLsps, TemsSmoothingReportsAPrimaryLspWhoseReportWasLost) {
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct mode" : "walk mode");
        SetDirectMode(direct);
        sim::Tunnel tunnel = AddTunnel();
        tunnel.up = true;
        tunnel.staticLspNameId = kLspNameId;
        tem.Update(tunnel);
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Settle();
        bus.Drop({.to = tem.id, .type = MSG_TNQI_SLSP_REPORT}, 1000);
        Configure();
        Advance(4s);
        ASSERT_TRUE(Installed());
        ASSERT_FALSE(tem.slspReports.contains(kLspNameId) && tem.slspReports.at(kLspNameId).status == 1)
            << "its report was lost";

        bus.Calm();
        tem.Register();
        Settle();
        Advance(2s);
        ASSERT_TRUE(tem.slspReports.contains(kLspNameId));
        EXPECT_EQ(tem.slspReports.at(kLspNameId).status, 1);

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        DeleteTunnel(tunnel);
        tem.slspReports.clear();
    }
}

// TEM binds the LSP to a tunnel whose primary slot names none, and the install leads the tunnel into the LSP. Once
// the LSP is released, the tunnel still names its XC index until TEM updates it, so the index is held meanwhile:
// another LSP given it would take the tunnel's traffic.
TEST_F(StaticBiLsps, TheXcIndexOfABoundLspIsHeldWhileItsTunnelStillNamesIt) {
    SetDirectMode(true);
    sim::Tunnel tunnel = AddTunnel();
    tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    tunnel.staticLspNameId = kLspNameId;
    tunnel.up = true;
    tem.Update(tunnel);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    const auto heldBlocks = [this] {
        return Master().Platform().memory.LiveBlocks(TNQ_MemHandleId(MemClass::IndexPool));
    };
    const size_t idle = heldBlocks();
    Configure();
    ASSERT_TRUE(Installed());
    ASSERT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId), sim::Forwarding::Sent(kOutIf, kNextHop, {kOutLabel}));

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId), sim::Forwarding::Dropped());
    EXPECT_EQ(heldBlocks(), idle + 1) << "the forward direction's index is held for the tunnel";

    tem.Update(tunnel);
    Settle();
    EXPECT_EQ(heldBlocks(), idle) << "TEM's update names it no more";
    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// A bound ingress has an object at the engines only while its binding's StId leads to a tunnel, which the object
// names. TEM gives the tunnel another StId, and then adds another tunnel under the first: the object goes, and
// comes back naming the new tunnel, as the engines' resynchronisation leaves it each time.
TEST_F(StaticBiLsps, AnIngressObjectIsThereOnlyWhileItsBindingsStIdLeadsToATunnel) {
    SetDirectMode(true);
    Configure();
    sim::Tunnel tunnel = AddTunnel();
    const uint32_t stId = tunnel.stId;
    tem.BindStaticLsp(stId, kLspNameId);
    Settle();
    const auto expectResyncChangesNothing = [&](const char* after) {
        const sim::HeldTables before = sim::TakeTables(*this);
        engine.Restart();
        secondEngine.Restart();
        Settle();
        EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::EngineResync), IsEmpty())
            << after;
    };
    ASSERT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);

    tunnel.stId = tem.NewStId();
    tem.Update(tunnel);
    Settle();
    for (const sim::ForwardingEngine* fes : {&engine, &secondEngine}) {
        EXPECT_EQ(fes->tables.staticLsps.Find(kLspNameId), nullptr) << "renamed";
    }
    expectResyncChangesNothing("renamed");

    sim::Tunnel other = sim::P2pTunnel(6);
    other.stId = stId;
    tem.Add(other);
    for (const sim::ForwardingEngine* fes : {&engine, &secondEngine}) {
        const fesi::StaticLsp* object = fes->tables.staticLsps.Find(kLspNameId);
        ASSERT_NE(object, nullptr) << "another added";
        EXPECT_EQ(uint16_t(object->sessionId), 6U);
    }
    expectResyncChangesNothing("another added");
}

// An OAM agent subscribes to the primary slot of a tunnel by its FtId before the LSP that TEM bound to it is there,
// and is told that the slot holds nothing. The install then leads the tunnel into the LSP without TEM: the agent is
// told of the LSP, as a TEM update that fills the slot would tell it.
TEST_F(StaticBiLsps, TheSubscribersOfAPrimarySlotHearOfTheLspThatTheInstallPutsThere) {
    const sim::Tunnel tunnel = SubscribeToTheSlotOfABoundTunnel();
    Settle();
    ASSERT_TRUE(sla.byFtId.at(tunnel.ftId).has_value());
    ASSERT_FALSE(sla.byFtId.at(tunnel.ftId)->found);

    Configure();
    ASSERT_TRUE(Installed());
    const fesi::Tunnel* row = engine.tables.tunnels.Find(tunnel.ftId);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->lspXcIndex, 0U) << "the install filled the slot";
    const auto& view = sla.byFtId.at(tunnel.ftId);
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(view->found);
    EXPECT_EQ(view->xcIndex, row->lspXcIndex);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    // The judge names an answer of another XC index.
    sla.byFtId.at(tunnel.ftId)->xcIndex += 100;
    EXPECT_THAT(sim::Disagreements(*this),
                testing::Contains(testing::HasSubstr("sla was told of the LSP in the primary slot of FtId " +
                                                     std::to_string(tunnel.ftId) + " as XC index ")));
}

// The slot's subscribers hear of the LSP that the slot holds as the LSP's own subscribers do: of its direction
// once it carries traffic, and of the MTU that its interface gives it later.
TEST_F(StaticBiLsps, TheSubscribersOfAPrimarySlotHearOfItsLspsDirectionAndMtu) {
    const sim::Tunnel tunnel = SubscribeToTheSlotOfABoundTunnel();
    Configure();
    ASSERT_TRUE(Installed());
    const auto told = [&] {
        std::vector<std::tuple<uint32_t, uint32_t, Ipv4Addr, uint32_t>> downstreams;
        const auto& view = sla.byFtId.at(tunnel.ftId);
        EXPECT_TRUE(view && view->found);
        if (!view) return downstreams;
        for (const sim::OamDownstream& each : view->downstreams) {
            downstreams.emplace_back(each.outSeg.OutLabel, each.outSeg.OutIfIndex, each.outSeg.NextHopAddr, each.mtu);
        }
        return downstreams;
    };
    EXPECT_THAT(told(), testing::ElementsAre(std::tuple{kOutLabel, kOutIf, kNextHop, 1500U}));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    sim::Ifm::Port port = ifm.At(kOutIf);
    port.mtu = 1400;
    ifm.Change(kOutIf, port);
    Advance(3s);
    EXPECT_THAT(told(), testing::ElementsAre(std::tuple{kOutLabel, kOutIf, kNextHop, 1400U}));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    // The judge names an answer that the engines' entries do not bear out.
    const sim::OamLspView kept = *sla.byFtId.at(tunnel.ftId);
    ASSERT_EQ(kept.downstreams.size(), 1U) << "the cases below change the one downstream";
    const std::string name = "sla was told of the LSP in the primary slot of FtId " + std::to_string(tunnel.ftId);
    const std::pair<std::function<void(sim::OamLspView&)>, std::string> cases[] = {
        {[](sim::OamLspView& view) { view.downstreams[0].mtu = 1500; }, " with MTU 1500, not 1400"},
        {[](sim::OamLspView& view) { view.downstreams[0].mpLabel = 5; }, " with FRR flag 1 and merge label 5"},
        {[](sim::OamLspView& view) { view.downstreams[0].outSeg.OutIfIndex = kOtherIf; },
         "by interface 13 to 10.0.12.2, which the engines do not forward by"},
        {[](sim::OamLspView& view) { view.downstreams.clear(); }, " has no downstream that goes out with label 1002"},
        {[](sim::OamLspView& view) { view.inLabel = kInLabel; }, name + " has in-label "},
    };
    for (const auto& [change, finding] : cases) {
        SCOPED_TRACE(finding);
        change(*sla.byFtId.at(tunnel.ftId));
        EXPECT_THAT(sim::Disagreements(*this), testing::Contains(testing::HasSubstr(finding)));
        *sla.byFtId.at(tunnel.ftId) = kept;
    }
}

// With the binding gone, TEM's update still leads the tunnel's primary slot into the LSP that the slot names. The
// slot's subscribers hear of that LSP's MTU as they did while it was bound.
TEST_F(StaticBiLsps, TheSubscribersOfASlotThatNamesAnUnboundLspHearOfItsMtu) {
    const sim::Tunnel tunnel = SubscribeToTheSlotOfABoundTunnel();
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
    Advance(60s);
    tem.Update(tunnel);
    Settle();
    const uint32_t forward = XcIndexOf(SlspDirection::Forward);
    ASSERT_NE(forward, 0U);
    const auto& view = sla.byFtId.at(tunnel.ftId);
    ASSERT_TRUE(view && view->found);
    ASSERT_EQ(view->xcIndex, forward) << "TEM's update led the slot into the LSP";
    const auto toldMtus = [&] {
        std::vector<uint32_t> mtus;
        for (const sim::OamDownstream& each : view->downstreams) mtus.push_back(each.mtu);
        return mtus;
    };
    EXPECT_THAT(toldMtus(), testing::ElementsAre(1500U));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    sim::Ifm::Port port = ifm.At(kOutIf);
    port.mtu = 1400;
    ifm.Change(kOutIf, port);
    Advance(3s);
    ASSERT_FALSE(engine.tables.nhlfes.All().empty());
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_EQ(nhlfe.mtu, 1400);
    EXPECT_THAT(toldMtus(), testing::ElementsAre(1400U));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    // The judge holds the unbound LSP's answer to the engines' entries of its cross-connect.
    sla.byFtId.at(tunnel.ftId)->downstreams[0].mtu = 1500;
    EXPECT_THAT(sim::Disagreements(*this),
                testing::Contains(testing::HasSubstr(
                    "sla was told of the LSP in the primary slot of FtId " + std::to_string(tunnel.ftId) +
                    " goes out with label " + std::to_string(kOutLabel) + " by interface " + std::to_string(kOutIf) +
                    " to 10.0.12.2 with MTU 1500, not 1400")));
}

// A tunnel that is down names the LSP in its primary slot, with BFD: its update keeps the slot empty. The LSP is
// installed again, which leads the tunnel into it, and TEM's update that brings the tunnel up finds the slot as it
// names it: the slot's BFD session and subscription are made all the same, and go with the tunnel.
TEST_F(StaticBiLsps, TheBfdOfAPrimarySlotThatTheInstallFillsIsMade) {
    StartFaultAgent(bfdAgent);
    sim::Tunnel tunnel = AddSlotBfdTunnel(kLspNameId, sim::kBfdSession | sim::kBfdSubscription);
    tem.Update(tunnel);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    Configure();
    Advance(4s);
    ASSERT_TRUE(Installed());
    tem.Update(tunnel);
    Settle();
    const auto session = sim::BfdAgent::TeLspSession(tunnel.ftId, TNQ_SLOT_PRIMARY);
    const auto subscription = sim::FaultAgent::TeLspSubscription(tunnel.ftId, TNQ_SLOT_PRIMARY);
    ASSERT_FALSE(bfdAgent.sessions.contains(session)) << "the slot of a tunnel that is down holds no LSP";

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    Configure();
    Advance(4s);
    ASSERT_TRUE(Installed());
    tunnel.up = true;
    tem.Update(tunnel);
    Settle();
    EXPECT_TRUE(bfdAgent.sessions.contains(session));
    EXPECT_TRUE(bfdAgent.subscriptions.contains(subscription));

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    DeleteTunnel(tunnel);
    EXPECT_FALSE(bfdAgent.sessions.contains(session));
    EXPECT_FALSE(bfdAgent.subscriptions.contains(subscription));
    ExpectNothingLeft();
}

// TEM names the LSP in an up tunnel's primary slot, with BFD, before the LSP is there: not yet configured, or
// configured and left to the walk. The slot stays empty, and the install fills it later: with the mode TEM asked
// for, so the slot has its session and subscription as soon as it leads into the LSP, and they go with the tunnel.
TEST_F(StaticBiLsps, ThePrimarySlotThatTheInstallFillsTakesTheBfdAskedForBeforeTheLspWasThere) {
    StartFaultAgent(bfdAgent);
    for (const bool direct : {true, false}) {
        SetDirectMode(direct);
        if (!direct) Configure();
        sim::Tunnel tunnel = AddSlotBfdTunnel(kLspNameId, sim::kBfdSession | sim::kBfdSubscription);
        tunnel.up = true;
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        tem.Update(tunnel);
        Settle();
        const auto session = sim::BfdAgent::TeLspSession(tunnel.ftId, TNQ_SLOT_PRIMARY);
        const auto subscription = sim::FaultAgent::TeLspSubscription(tunnel.ftId, TNQ_SLOT_PRIMARY);
        ASSERT_FALSE(Installed()) << direct;
        ASSERT_FALSE(bfdAgent.sessions.contains(session)) << direct;

        if (direct) Configure();
        Advance(10s);
        ASSERT_TRUE(Installed()) << direct;
        ASSERT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId), sim::Forwarding::Sent(kOutIf, kNextHop, {kOutLabel}))
            << direct;
        EXPECT_TRUE(bfdAgent.sessions.contains(session)) << direct;
        EXPECT_TRUE(bfdAgent.subscriptions.contains(subscription)) << direct;
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << direct;

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        DeleteTunnel(tunnel);
        EXPECT_FALSE(bfdAgent.sessions.contains(session)) << direct;
        EXPECT_FALSE(bfdAgent.subscriptions.contains(subscription)) << direct;
        ExpectNothingLeft();
        tem.slspReports.clear();
    }
}

// Tunnel 1 names the LSP, then tunnel 2 names it too and lets it go, which takes the LSP's node with it. The LSP
// comes up before tunnel 1 names it again: its install fills tunnel 1's primary slot, whose BFD is packed by the
// tunnel that the node leads to. TEM's next update finds the slot as it names it and asks for no BFD.
TEST_F(StaticBiLsps, TheBfdOfASlotThatTheInstallFillsIsMadeWhenTheLspsNodeWentWithAnotherTunnel) {
    StartFaultAgent(bfdAgent);
    SetDirectMode(true);
    sim::Tunnel tunnel = AddSlotBfdTunnel(kLspNameId, sim::kBfdSession);
    tunnel.up = true;
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    tem.Update(tunnel);
    sim::Tunnel other = tem.Add(sim::P2pTunnel(6));
    other.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    other.staticLspNameId = kLspNameId;
    tem.Update(other);
    other.staticLspNameId = 0;
    tem.Update(other);
    Settle();
    const TNQ_LSP_KEY_S key = MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward);
    ASSERT_EQ(TNQ_FindTnnlCbByLspKey(key, ContextOf(Master())), nullptr);

    Configure();
    Advance(4s);
    ASSERT_TRUE(Installed());
    const auto session = sim::BfdAgent::TeLspSession(tunnel.ftId, TNQ_SLOT_PRIMARY);
    EXPECT_TRUE(bfdAgent.sessions.contains(session));
    tem.Update(tunnel);
    Settle();
    EXPECT_TRUE(bfdAgent.sessions.contains(session));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    DeleteTunnel(tunnel);
    tem.Delete(other);
    Settle();
    EXPECT_FALSE(bfdAgent.sessions.contains(session));
    EXPECT_EQ(TNQ_FindTnnlCbByLspKey(key, ContextOf(Master())), nullptr);
    ExpectNothingLeft();
}

// TEM binds the LSP to a tunnel whose primary slot, with BFD, still names another LSP that is not configured: the
// LSP has no node yet, and its install leaves the slot empty, as TEM's updates keep it, with no session. TEM's
// update that names the LSP leads the slot into it with its session, which goes with the slot, whether TEM's update
// names the other LSP again, the LSP goes or the tunnel goes. The agent's smoothing sends it again, and so does a
// new master.
TEST_F(StaticBiLsps, TheBfdOfABoundLspsSlotWaitsForTheTunnelToNameTheLsp) {
    StartFaultAgent(bfdAgent);
    SetDirectMode(true);
    StartStandby();
    enum class Then { NamesTheLspAgain, NamesTheOtherAgain, LspGoes, TunnelGoes, AgentRestarts, Switchover };
    for (const Then then : {Then::NamesTheLspAgain, Then::NamesTheOtherAgain, Then::LspGoes, Then::TunnelGoes,
                            Then::AgentRestarts, Then::Switchover}) {
        SCOPED_TRACE(static_cast<int>(then));
        sim::Tunnel tunnel = AddSlotBfdTunnel(kLspNameId + 1, sim::kBfdSession);
        tunnel.up = true;
        tem.Update(tunnel);
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Settle();
        const TNQ_LSP_KEY_S key = MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward);
        ASSERT_EQ(TNQ_FindTnnlCbByLspKey(key, ContextOf(Master())), nullptr);

        Configure();
        Advance(4s);
        ASSERT_TRUE(Installed());
        const auto session = sim::BfdAgent::TeLspSession(tunnel.ftId, TNQ_SLOT_PRIMARY);
        EXPECT_FALSE(bfdAgent.sessions.contains(session)) << "the slot names another LSP";
        EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId), sim::Forwarding::Dropped());
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
        tunnel.staticLspNameId = kLspNameId;
        tem.Update(tunnel);
        Settle();
        EXPECT_TRUE(bfdAgent.sessions.contains(session));
        EXPECT_NE(TNQ_FindTnnlCbByLspKey(key, ContextOf(Master())), nullptr);
        EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId), sim::Forwarding::Sent(kOutIf, kNextHop, {kOutLabel}));

        switch (then) {
            case Then::NamesTheLspAgain:
                tem.Update(tunnel);
                Settle();
                EXPECT_TRUE(bfdAgent.sessions.contains(session));
                break;
            case Then::NamesTheOtherAgain:
                tunnel.staticLspNameId = kLspNameId + 1;
                tem.Update(tunnel);
                Settle();
                EXPECT_FALSE(bfdAgent.sessions.contains(session)) << "the slot is empty again";
                break;
            case Then::LspGoes:
                config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
                Settle();
                ASSERT_FALSE(Installed());
                tem.Update(tunnel);
                Settle();
                EXPECT_FALSE(bfdAgent.sessions.contains(session));
                break;
            case Then::TunnelGoes: break;
            case Then::AgentRestarts:
                bfdAgent.Restart();
                Advance(4s);
                EXPECT_TRUE(bfdAgent.sessions.contains(session)) << "the smoothing gives it back";
                break;
            case Then::Switchover:
                Switchover();
                tem.Update(tunnel);
                Advance(4s);
                EXPECT_TRUE(bfdAgent.sessions.contains(session));
                bfdAgent.Restart();
                Advance(4s);
                EXPECT_TRUE(bfdAgent.sessions.contains(session));
                break;
        }
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
        DeleteTunnel(tunnel);
        Settle();
        EXPECT_FALSE(bfdAgent.sessions.contains(session));
        EXPECT_EQ(TNQ_FindTnnlCbByLspKey(key, ContextOf(Master())), nullptr);
        ExpectNothingLeft();
        tem.slspReports.clear();
    }
}

// The same with the slot's CRC mode: the LSP's install leaves the slot of the tunnel that TEM bound it to, which
// still names another LSP, empty and without a CRC session; TEM's update that names the LSP makes the session.
// The judge knows CRC sessions of transit LSPs alone, so the agent's table is read here.
TEST_F(StaticBiLsps, TheCrcSessionOfABoundLspsSlotWaitsForTheTunnelToNameTheLsp) {
    StartFaultAgent(bfdAgent);
    SetDirectMode(true);
    sim::Tunnel tunnel = AddSlotBfdTunnel(kLspNameId + 1, TNQ_BFD_MODE_CRC);
    tunnel.up = true;
    tem.Update(tunnel);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();

    Configure();
    Advance(4s);
    ASSERT_TRUE(Installed());
    const TNQ_TUNNEL_CB_S* cb = TNQ_GetTunnelCBByStid(tunnel.stId, ContextOf(Master()));
    ASSERT_TRUE(cb);
    EXPECT_EQ(cb->PriLspXcIndex, 0U) << "the slot names another LSP";
    EXPECT_THAT(CrcSessionsOf(tunnel.ftId), IsEmpty());
    tunnel.staticLspNameId = kLspNameId;
    tem.Update(tunnel);
    Settle();
    const uint32_t xcIndex = cb->PriLspXcIndex;
    ASSERT_NE(xcIndex, 0U);
    EXPECT_THAT(CrcSessionsOf(tunnel.ftId), testing::ElementsAre(xcIndex));

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    DeleteTunnel(tunnel);
    Settle();
    EXPECT_THAT(CrcSessionsOf(tunnel.ftId), IsEmpty());
    ExpectNothingLeft();
}

// The install of an LSP fills the empty primary slot of the tunnel it is bound to that names the LSP already, and
// the standby's tunnel holds the slot too. So a new master sends the engines the tunnel into the LSP before TEM
// smooths with it, and the smoothing keeps it there. A tunnel that still names another LSP leads nowhere throughout.
TEST_F(StaticBiLsps, ThePrimarySlotThatTheInstallFillsOutlivesASwitchover) {
    SetDirectMode(true);
    StartStandby();
    for (const uint32_t named : {kLspNameId, kLspNameId + 1}) {
        SCOPED_TRACE(named);
        const bool namesTheLsp = named == kLspNameId;
        sim::Tunnel tunnel = AddTunnel();
        tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
        tunnel.staticLspNameId = named;
        tunnel.up = true;
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        tem.Update(tunnel);
        Settle();
        ASSERT_FALSE(Installed());

        Configure();
        ASSERT_TRUE(Installed());
        const uint32_t xcIndex = TNQ_GetTunnelCBByFtid(tunnel.ftId, ContextOf(Master()))->PriLspXcIndex;
        EXPECT_EQ(xcIndex != 0, namesTheLsp);
        const TNQ_TUNNEL_CB_S* standby = TNQ_GetTunnelCBByFtid(tunnel.ftId, ContextOf(Standby()));
        ASSERT_NE(standby, nullptr);
        EXPECT_EQ(standby->PriLspXcIndex, xcIndex);

        bus.Hold(tem);
        Switchover();
        EXPECT_EQ(TNQ_GetTunnelCBByFtid(tunnel.ftId, ContextOf(Master()))->PriLspXcIndex, xcIndex);
        EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId) == sim::Forwarding::Dropped(), !namesTheLsp);
        bus.Resume(tem);
        Advance(4s);
        EXPECT_EQ(TNQ_GetTunnelCBByFtid(tunnel.ftId, ContextOf(Master()))->PriLspXcIndex, xcIndex);
        EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId) == sim::Forwarding::Dropped(), !namesTheLsp);
        if (namesTheLsp) {
            EXPECT_EQ(engine.tables.ForwardIntoTunnel(tunnel.ftId),
                      sim::Forwarding::Sent(kOutIf, kNextHop, {kOutLabel}));
        }
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
        DeleteTunnel(tunnel);
        Settle();
        ExpectNothingLeft();
        tem.slspReports.clear();
    }
}

// The binding's answer and the report that TEM's channel refuses are recorded with the channel's result, once.
TEST_F(StaticBiLsps, TheAnswerAndReportThatTemsChannelRefusesAreRecordedWithItsResult) {
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    Master().Platform().Service<zok::QwixtFaults>().refusals[tem.id] = 2;
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    std::vector<std::string> texts;
    for (const auto& error : config.Display<diag::LastErrorRecord>(Atom::Query(CLASSID_DIMDYN_TETNQLASTERR))) {
        texts.emplace_back(error.text);
    }
    using testing::Contains;
    using testing::MatchesRegex;
    EXPECT_THAT(texts,
                Contains(MatchesRegex(".*>Qwixt failed to send tem slsp request ack msg, \\[uiRet = 0x[0-9a-f]+\\]")));
    EXPECT_THAT(texts,
                Contains(MatchesRegex(".*>Qwixt failed to send tem slsp report msg, \\[uiRet = 0x[0-9a-f]+\\]")));

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// A resynchronised engine is sent the object of each static LSP as the live downloads left it: an ingress LSP
// that no tunnel carries has none until TEM binds it.
TEST_F(StaticBiLsps, AResynchronisedEngineHoldsTheObjectOfAnIngressLspOnlyOnceItIsBound) {
    SetDirectMode(true);
    Configure();
    ASSERT_TRUE(Installed());
    ASSERT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    engine.Restart();
    Advance(2s);
    ASSERT_TRUE(engine.IsInStep());
    EXPECT_TRUE(Installed());
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr) << "no tunnel carries it";

    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    ASSERT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    engine.Restart();
    Advance(2s);
    ASSERT_TRUE(engine.IsInStep());
    EXPECT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId)->sessionId, tunnel.key.tunnelId);
}

// Nothing but a binding gives the engines the object of an ingress LSP that no tunnel carries, as a resynchronisation
// leaves it out: neither a loopback set or cleared nor the loopback's clear timer. The binding then sends the
// object with the loopback that is on.
TEST_F(StaticBiLsps, AnIngressLspThatNoTunnelCarriesTakesNoObjectFromItsLoopback) {
    SetDirectMode(true);
    config.ChangeTeSite({.loopbackClTime = 1, .FrrSwitchDelayTime = 0});
    const auto held = [&] {
        return engine.tables.staticLsps.Find(kLspNameId) || secondEngine.tables.staticLsps.Find(kLspNameId);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"loopback set", [&] { config.Act(cfgi::LoopbackAction{.LspNameIndex = kLspNameId, .loopback = 1}); }},
        {"loopback cleared", [&] { config.Act(cfgi::LoopbackAction{.LspNameIndex = kLspNameId, .loopback = 0}); }},
        {"loopback's clear timer",
         [&] {
             config.Act(cfgi::LoopbackAction{.LspNameIndex = kLspNameId, .loopback = 1});
             Advance(61s);
         }},
    };
    for (const auto& [step, act] : steps) {
        Configure();
        ASSERT_FALSE(held()) << step;
        act();
        Settle();
        EXPECT_FALSE(held()) << step;
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Settle();
    }
    Configure();
    config.Act(cfgi::LoopbackAction{.LspNameIndex = kLspNameId, .loopback = 1});
    Settle();
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    for (const auto* each : {&engine, &secondEngine}) {
        const fesi::StaticLsp* object = each->tables.staticLsps.Find(kLspNameId);
        ASSERT_NE(object, nullptr) << each->name;
        EXPECT_EQ(object->ucLoopback, 1) << each->name;
    }
}

// TEM unbinds an LSP, and the configuration moves its forward direction while the release waits for the standby:
// the move takes up the cross-connects on their way out. It is an ingress that no tunnel carries now, so the
// engines no longer hold the object that the binding had downloaded.
TEST_F(StaticBiLsps, AnLspSetAgainWhileItsUnbindingReleasesItKeepsNoObject) {
    StartStandby();
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    ASSERT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);

    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Hold(fromStandby);
    tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    config.ChangeUniSlsp(Forward(kOtherIf, kNextHop + 0x100), QOB_OP_SET);
    Settle();
    bus.Resume(fromStandby);
    Advance(3s);
    EXPECT_FALSE(engine.tables.IlmsOfLabel(kInLabel).empty());
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_EQ(secondEngine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    EXPECT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);
}

// An engine resynchronised while a deleted ingress LSP's release waits for the standby is not sent the LSP's object:
// its configuration has gone, and no tunnel carries it. Configured again before the release is over, the LSP
// takes up those cross-connects, and has no object until TEM binds it.
TEST_F(StaticBiLsps, AnEngineResynchronisedWhileADeletedLspIsReleasedIsSentNoObjectOfIt) {
    StartStandby();
    SetDirectMode(true);
    Configure();
    ASSERT_TRUE(Installed());
    ASSERT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);

    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Hold(fromStandby);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    engine.Restart();
    Advance(2s);
    ASSERT_TRUE(engine.IsInStep());
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    Configure();
    bus.Resume(fromStandby);
    Advance(3s);
    EXPECT_TRUE(Installed());
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    EXPECT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);
}

// The master backs up an up LSP as its out-interface's MTU changes, and the backup reaches the standby only after
// the configuration, which has moved the direction to another out-interface and next hop since; the master fails
// before its backups of the move go out. The standby keeps what the configuration gives, and once the failover
// makes it master the direction leaves by that.
TEST_F(StaticBiLsps, ABackupOlderThanTheConfigurationLeavesTheStandbyTheConfiguredOutInterfaceAndNextHop) {
    StartStandby();
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    ASSERT_TRUE(Installed());
    const sim::Link toStandby{.from = Master().id, .to = Standby().id};
    bus.Hold(toStandby);
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.mtu = 1400;
    ifm.Change(kOutIf, port);
    Settle();
    const cfgi::UniSlspRecord moved = Forward(kOtherIf, kNextHop + 0x101);
    config.ChangeUniSlsp(moved, QOB_OP_SET);
    Settle();
    const TNQ_SLSPM_BISTATICLSP_S* standby = TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby()));
    ASSERT_NE(standby, nullptr);
    ASSERT_EQ(standby->forward.OutIfIndex, kOtherIf);
    // Only the backup from before the move reaches the standby.
    bus.Resume(toStandby);
    for (int step = 0; step < 100 && standby->forward.Mtu != 1400; ++step) ASSERT_TRUE(bus.Step());
    bus.Hold(toStandby);
    Settle();
    ASSERT_EQ(standby->forward.Mtu, 1400U) << "the backup came";
    EXPECT_EQ(standby->forward.OutIfIndex, kOtherIf);
    EXPECT_EQ(standby->forward.NextHopIpAddr, moved.nextHop);

    Failover();
    Advance(3s);
    ASSERT_EQ(engine.tables.nhlfes.size(), 1U) << engine.tables;
    EXPECT_EQ(engine.tables.nhlfes.All()[0].outIfIndex, kOtherIf);
    EXPECT_EQ(engine.tables.nhlfes.All()[0].uiNextHop, moved.nextHop);
    ASSERT_EQ(engine.tables.IlmsOfLabel(kInLabel).size(), 1U) << engine.tables;
    EXPECT_EQ(engine.tables.IlmsOfLabel(kInLabel)[0].inIfIndex, kOtherIf) << "the reverse comes in by it";
}

// TEM unbinds the LSP from a tunnel whose OAM asks for a session: the TP-OAM agent keeps the tunnel's session,
// now without the LSP's trail trace.
TEST_F(StaticBiLsps, AnUnbindLeavesTheSessionOfATunnelWithOam) {
    StartFaultAgent(tpOamAgent);
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel(true);
    Settle();
    const auto session = sim::TpOamAgent::TunnelSession(tunnel.stId);
    ASSERT_TRUE(tpOamAgent.sessions.contains(session));
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    ASSERT_TRUE(tpOamAgent.sessions.contains(session));

    tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    EXPECT_TRUE(tpOamAgent.sessions.contains(session));
}

// Outside direct mode TEM's updates leave a tunnel that is down leading nowhere, whatever its slots name, and so
// does the install of the bidirectional LSP that TEM bound to it: filled by the install, the slot would lead into
// the LSP only until TEM sent the tunnel again, as its smoothing after a switchover does.
TEST_F(StaticBiLsps, OutsideDirectModeABoundLspLeavesATunnelThatIsDownLeadingNowhere) {
    StartStandby();
    SetDirectMode(false);
    for (const bool transit : {false, true}) {
        SCOPED_TRACE(transit ? "transit" : "ingress");
        sim::Tunnel tunnel = AddTunnel();
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Settle();
        std::pair<cfgi::UniSlspRecord, cfgi::UniSlspRecord> directions{Forward(), Backward()};
        if (transit) {
            directions = ConfigureTransit();
        } else {
            Configure();
        }
        Advance(60s);
        ASSERT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr) << "installed";
        const fesi::Tunnel* held = engine.tables.tunnels.Find(tunnel.ftId);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->lspXcIndex, 0U);

        ExpectASwitchoverToChangeNothing();
        tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
        tem.Delete(tunnel);
        DeleteAndExpectNothingLeft(directions.first, directions.second);
    }
}

// TEM's updates lead a tunnel's primary slot into a bound LSP only where the slot names it, and outside direct
// mode only while the tunnel is up; so does the install, or TEM's next update, as its smoothing after a switchover,
// would take the LSP out of the slot again, and the engines' tunnel with it.
TEST_F(StaticBiLsps, AnInstallLeadsABoundTunnelIntoTheLspOnlyAsTemsUpdatesWould) {
    StartStandby();
    struct Case {
        const char* what;
        bool direct;
        bool up;
        uint32_t named;  // the static LSP that TEM's primary slot names, 0 for none
        bool leads;
    };
    for (const Case& each : {Case{"direct, down, naming no LSP", true, false, 0, false},
                             Case{"direct, up, naming another LSP", true, true, kLspNameId + 1, false},
                             Case{"by the walks, up, naming another LSP", false, true, kLspNameId + 1, false},
                             Case{"direct, down, naming the LSP", true, false, kLspNameId, true},
                             Case{"by the walks, up, naming the LSP", false, true, kLspNameId, true}}) {
        SCOPED_TRACE(each.what);
        SetDirectMode(each.direct);
        sim::Tunnel tunnel = AddTunnel();
        if (each.named != 0) tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
        tunnel.staticLspNameId = each.named;
        tunnel.up = each.up;
        tem.Update(tunnel);
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Settle();
        Configure();
        Advance(60s);
        ASSERT_TRUE(Installed());
        const fesi::Tunnel* held = engine.tables.tunnels.Find(tunnel.ftId);
        ASSERT_NE(held, nullptr);
        const TNQ_LSP_CB_S* lsp =
            TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward), ContextOf(Master()));
        ASSERT_NE(lsp, nullptr);
        EXPECT_EQ(held->lspXcIndex, each.leads ? lsp->LspXcIndex : 0U);
        for (const auto& [name, board] : {std::pair{"master", &Master()}, {"standby", &Standby()}}) {
            const TNQ_TUNNEL_CB_S* cb = TNQ_GetTunnelCBByFtid(tunnel.ftId, ContextOf(*board));
            ASSERT_NE(cb, nullptr) << name;
            EXPECT_EQ(cb->PriLspXcIndex, held->lspXcIndex) << name;
        }

        ExpectASwitchoverToChangeNothing();
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        DeleteTunnel(tunnel);
        ExpectNothingLeft();
        tem.slspReports.clear();
    }
}

// The engines' tunnel names the other direction of the bidirectional static LSP in its primary slot. When the
// operator deletes the LSP, TEM's slot still names it and keeps its index, but the tunnel names no reverse
// cross-connect any more, at once and not only from the engines' next resynchronisation.
TEST_F(StaticBiLsps, ABoundTunnelNamesNoReverseCrossConnectOnceItsLspIsGone) {
    SetDirectMode(true);
    sim::Tunnel tunnel = AddTunnel();
    tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    tunnel.staticLspNameId = kLspNameId;
    tem.Update(tunnel);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    const fesi::Tunnel* held = engine.tables.tunnels.Find(tunnel.ftId);
    ASSERT_NE(held, nullptr);
    const TNQ_LSP_CB_S* backward =
        TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Backward), ContextOf(Master()));
    ASSERT_NE(backward, nullptr);
    ASSERT_EQ(held->reverseXcIndex, backward->LspXcIndex);
    ASSERT_EQ(held->reverseFlag, 1);
    const uint32_t slot = held->lspXcIndex;

    config.ChangeUniSlsp(Backward(), QOB_OP_DELETE);
    config.ChangeUniSlsp(Forward(), QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Advance(2s);
    ASSERT_TRUE(ContextOf(Master()).lsps.byKey.Empty());
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        held = each->tables.tunnels.Find(tunnel.ftId);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->lspXcIndex, slot) << each->name << ": TEM's slot keeps the index";
        EXPECT_EQ(held->reverseXcIndex, 0U) << each->name;
        EXPECT_EQ(held->reverseFlag, 0) << each->name;
    }
    const sim::HeldTables before = sim::TakeTables(*this);
    engine.Restart();
    secondEngine.Restart();
    Settle();
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::EngineResync), IsEmpty());

    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// TEM lets the binding of the LSP go while its tunnel's primary slot still names the LSP. Each direction that goes
// or is made anew then changes the reverse cross-connect that the engines' tunnel names: the unbinding, which
// releases both directions and makes them again, the operator's new in-label of the backward direction, and its
// delete. The engines hear of each at once, and not only from their next resynchronisation.
TEST_F(StaticBiLsps, ATunnelThatStillNamesAnUnboundLspNamesItsReverseCrossConnectAtTheEngines) {
    SetDirectMode(true);
    sim::Tunnel tunnel = AddTunnel();
    tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    tunnel.staticLspNameId = kLspNameId;
    tem.Update(tunnel);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    const uint32_t firstForward = XcIndexOf(SlspDirection::Forward);
    ExpectEnginesToName(tunnel, firstForward, XcIndexOf(SlspDirection::Backward), "bound");

    tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
    Advance(60s);
    ASSERT_NE(XcIndexOf(SlspDirection::Forward), 0U);
    ASSERT_NE(XcIndexOf(SlspDirection::Forward), firstForward) << "the unbinding makes the directions anew";
    ExpectEnginesToName(tunnel, firstForward, 0,
                        "unbound: TEM's slot keeps the index of the forward direction that went");

    tem.Update(tunnel);
    Settle();
    const uint32_t forward = XcIndexOf(SlspDirection::Forward);
    ExpectEnginesToName(tunnel, forward, XcIndexOf(SlspDirection::Backward), "TEM's update");

    const cfgi::UniSlspRecord backward = GiveTheBackwardDirectionANewInLabel(tunnel, forward);

    config.ChangeUniSlsp(backward, QOB_OP_DELETE);
    Settle();
    ASSERT_EQ(XcIndexOf(SlspDirection::Backward), 0U);
    ExpectEnginesToName(tunnel, forward, 0, "the backward direction deleted");

    config.ChangeUniSlsp(Forward(), QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// TEM binds the LSP to one tunnel while the primary slot of another names it and holds its forward direction. The
// operator's new in-label of the backward direction makes that direction anew, and its delete takes both: the
// engines' tunnel of the slot follows each, though the binding leads elsewhere.
TEST_F(StaticBiLsps, ATunnelThatNamesAnLspBoundToAnotherNamesItsReverseCrossConnectAtTheEngines) {
    SetDirectMode(true);
    sim::Tunnel naming = AddTunnel();
    naming.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    naming.staticLspNameId = kLspNameId;
    tem.Update(naming);
    const sim::Tunnel bound = tem.Add(sim::P2pTunnel(6));
    ASSERT_EQ(bound.code, AnswerCode::Success);
    tem.BindStaticLsp(bound.stId, kLspNameId);
    Settle();
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    tem.Update(naming);
    Settle();
    const uint32_t forward = XcIndexOf(SlspDirection::Forward);
    ExpectEnginesToName(naming, forward, XcIndexOf(SlspDirection::Backward), "TEM's update");

    const cfgi::UniSlspRecord backward = GiveTheBackwardDirectionANewInLabel(naming, forward);

    config.ChangeUniSlsp(backward, QOB_OP_DELETE);
    Settle();
    ASSERT_EQ(XcIndexOf(SlspDirection::Forward), 0U);
    ExpectEnginesToName(naming, forward, 0, "the backward direction deleted");

    config.ChangeUniSlsp(Forward(), QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    tem.Delete(naming);
    DeleteTunnel(bound);
    ExpectNothingLeft();
}

// A down tunnel that names a static LSP has an empty primary slot while the walks connect the LSP, and the
// operator's change to direct mode leaves the slot as TEM last sent it: only TEM's next update, as its smoothing
// with a new master, leads the tunnel into the LSP. The check lets a switchover change that slot, but not the slot
// of a tunnel that TEM sent after the change.
TEST_F(StaticBiLsps, TheCheckLetsANewMasterLeadADownTunnelByTheDownloadTypeThatTemsSmoothingMeets) {
    StartStandby();
    SetDirectMode(false);
    sim::Tunnel tunnel = AddTunnel();
    tunnel.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    tunnel.staticLspNameId = kLspNameId;
    tem.Update(tunnel);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    ASSERT_EQ(engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex, 0U);

    SetDirectMode(true);
    Advance(60s);
    ASSERT_EQ(engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex, 0U) << "the slots wait for TEM";
    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Settle();
    Advance(60s);
    const sim::HeldTables after = sim::TakeTables(*this);
    const uint32_t xcIndex =
        TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward), ContextOf(Master()))->LspXcIndex;
    ASSERT_EQ(engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex, xcIndex);
    EXPECT_THAT(sim::ChangedTables(before, after, sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    sim::HeldTables sentSince = before;
    sentSince.downTunnelsSentBeforeTheDownloadType.clear();
    EXPECT_THAT(sim::ChangedTables(sentSince, after, sim::TableEvent::Switchover),
                testing::Contains("engine-1 tunnels " + std::to_string(tunnel.ftId) +
                                  " across a switchover: lspXcIndex 0 -> " + std::to_string(xcIndex)));

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// An FRR entry into such a tunnel carries the bandwidth of the LSP in the tunnel's primary slot: none while the
// slot waits for TEM, and the LSP's once the new master's smoothing with TEM fills it. The check lets a switchover
// change that bandwidth with the slot, but not where the slot's change is not let pass.
TEST_F(StaticBiLsps, TheCheckLetsAnFrrEntryTakeTheBandwidthOfTheSlotThatTemsSmoothingFills) {
    StartStandby();
    SetDirectMode(false);
    sim::Tunnel bypass = AddTunnel();
    bypass.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    bypass.staticLspNameId = kLspNameId;
    tem.Update(bypass);
    tem.BindStaticLsp(bypass.stId, kLspNameId);
    Settle();
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    const sim::Lsp guarded = rsvp.Connect(sim::Transit());
    ASSERT_EQ(guarded.code, AnswerCode::Success);
    rsvp.Bind(guarded, bypass, 777);
    Settle();
    SetDirectMode(true);
    Advance(60s);
    const auto frrEntry = [&] {
        const uint32_t guardedXc = engine.tables.IlmsOfLabel(rsvp.Current(guarded).inLabel).at(0).lspXcIndex;
        for (const fesi::Nhlfe& nhlfe : engine.tables.NhlfesOfXc(guardedXc)) {
            if (nhlfe.mainNhlfeId != 0) return nhlfe;
        }
        ADD_FAILURE() << "no FRR entry";
        return fesi::Nhlfe{};
    };
    ASSERT_EQ(engine.tables.tunnels.Find(bypass.ftId)->lspXcIndex, 0U) << "the slots wait for TEM";
    ASSERT_EQ(frrEntry().bandwidth[0], 0U);

    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Settle();
    Advance(60s);
    const sim::HeldTables after = sim::TakeTables(*this);
    ASSERT_NE(engine.tables.tunnels.Find(bypass.ftId)->lspXcIndex, 0U);
    const fesi::Nhlfe frr = frrEntry();
    ASSERT_NE(frr.bandwidth[0], 0U) << "the entry carries the bandwidth of the LSP that fills the slot";
    EXPECT_THAT(sim::ChangedTables(before, after, sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    sim::HeldTables sentSince = before;
    sentSince.downTunnelsSentBeforeTheDownloadType.clear();
    EXPECT_THAT(
        sim::ChangedTables(sentSince, after, sim::TableEvent::Switchover),
        testing::Contains(testing::StartsWith("engine-1 NHLFEs " + std::to_string(frr.lspXcIndex) + "/" +
                                              std::to_string(frr.nhlfeId) + " across a switchover: bandwidth")));

    // The slot's change is let pass, but the entry took a bandwidth other than that of the LSP now in the slot.
    sim::HeldTables otherBandwidth = after;
    const std::string frrKey = std::to_string(frr.lspXcIndex) + "/" + std::to_string(frr.nhlfeId);
    const be32 other = frr.bandwidth[0] + 1;
    std::memcpy(
        otherBandwidth.tables.at("engine-1 NHLFEs").entries.at(frrKey).data() + offsetof(fesi::Nhlfe, bandwidth),
        &other, sizeof other);
    EXPECT_THAT(
        sim::ChangedTables(before, otherBandwidth, sim::TableEvent::Switchover),
        testing::ElementsAre(testing::StartsWith("engine-1 NHLFEs " + frrKey + " across a switchover: bandwidth")));

    rsvp.Release(rsvp.Current(guarded));
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    DeleteTunnel(bypass);
    ExpectNothingLeft();
}

// A down tunnel's slot with BFD, which waits for TEM after the operator's change of the download type: the slot's
// session and subscription come or go with the slot when the new master's smoothing with TEM meets the type,
// whichever way the operator changed it. The check lets that pass, but not for a tunnel that TEM sent after the
// change.
TEST_F(StaticBiLsps, TheCheckLetsANewMasterGiveADownTunnelsSlotTheBfdOfTheDownloadTypeThatTemsSmoothingMeets) {
    StartStandby();
    StartFaultAgent(bfdAgent);
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "to direct mode" : "out of direct mode");
        SetDirectMode(!direct);
        const sim::Tunnel tunnel = AddSlotBfdTunnel(kLspNameId, sim::kBfdSession | sim::kBfdSubscription);
        tem.Update(tunnel);
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        Settle();
        Configure();
        Advance(60s);
        ASSERT_TRUE(Installed());
        const auto session = sim::BfdAgent::TeLspSession(tunnel.ftId, TNQ_SLOT_PRIMARY);
        const auto subscription = sim::FaultAgent::TeLspSubscription(tunnel.ftId, TNQ_SLOT_PRIMARY);
        ASSERT_EQ(bfdAgent.sessions.contains(session), !direct);
        ASSERT_EQ(bfdAgent.subscriptions.contains(subscription), !direct);

        SetDirectMode(direct);
        Advance(60s);
        ASSERT_EQ(bfdAgent.sessions.contains(session), !direct) << "the slot waits for TEM";
        const sim::HeldTables before = sim::TakeTables(*this);
        Switchover();
        Settle();
        Advance(60s);
        const sim::HeldTables after = sim::TakeTables(*this);
        ASSERT_EQ(bfdAgent.sessions.contains(session), direct);
        ASSERT_EQ(bfdAgent.subscriptions.contains(subscription), direct);
        EXPECT_THAT(sim::ChangedTables(before, after, sim::TableEvent::Switchover), IsEmpty());
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        sim::HeldTables sentSince = before;
        sentSince.downTunnelsSentBeforeTheDownloadType.clear();
        const std::string came = direct ? " gained " : " lost ";
        EXPECT_THAT(sim::ChangedTables(sentSince, after, sim::TableEvent::Switchover),
                    testing::IsSupersetOf({testing::StartsWith("bfd-agent sessions" + came + "TLV 14 "),
                                           testing::StartsWith("bfd-agent subscriptions" + came + "TLV 8 ")}));

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        DeleteTunnel(tunnel);
        ExpectNothingLeft();
    }
}

// The operator deletes the configuration of the bidirectional static LSP that TEM names in an up tunnel's primary
// slot, with BFD. TEM hears at most that the LSP is down, and the slot keeps the LSP's XC index, held, with its BFD,
// until TEM's next update, which empties it: a new master's smoothing with TEM is one. The check lets that pass,
// but not where the engines still hold the slot's cross-connect.
TEST_F(StaticBiLsps, TheCheckLetsANewMastersSmoothingEmptyASlotThatHeldAGoneLsp) {
    StartStandby();
    StartFaultAgent(bfdAgent);
    SetDirectMode(true);
    sim::Tunnel tunnel = AddSlotBfdTunnel(kLspNameId, sim::kBfdSession | sim::kBfdSubscription);
    tunnel.up = true;
    tem.Update(tunnel);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    const uint32_t slot = engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex;
    ASSERT_NE(slot, 0U);
    const auto session = sim::BfdAgent::TeLspSession(tunnel.ftId, TNQ_SLOT_PRIMARY);
    const auto subscription = sim::FaultAgent::TeLspSubscription(tunnel.ftId, TNQ_SLOT_PRIMARY);
    ASSERT_TRUE(bfdAgent.sessions.contains(session));
    ASSERT_TRUE(bfdAgent.subscriptions.contains(subscription));

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Advance(2s);
    ASSERT_TRUE(ContextOf(Master()).lsps.byKey.Empty());
    ASSERT_EQ(engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex, slot) << "held until TEM's next update";
    ASSERT_TRUE(bfdAgent.sessions.contains(session));
    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Settle();
    Advance(60s);
    const sim::HeldTables after = sim::TakeTables(*this);
    ASSERT_EQ(engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex, 0U);
    ASSERT_FALSE(bfdAgent.sessions.contains(session));
    ASSERT_FALSE(bfdAgent.subscriptions.contains(subscription));
    EXPECT_THAT(sim::ChangedTables(before, after, sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    sim::HeldTables stillHeld = before;
    fesi::Ilm ilm{};
    ilm.lspXcIndex = slot;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&ilm);
    stillHeld.tables["engine-1 ILMs"].entries["held"].assign(bytes, bytes + sizeof ilm);
    EXPECT_THAT(sim::ChangedTables(stillHeld, after, sim::TableEvent::Switchover),
                testing::Contains("engine-1 tunnels " + std::to_string(tunnel.ftId) +
                                  " across a switchover: lspXcIndex " + std::to_string(slot) + " -> 0"));

    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// The XC index that GTPOAM's egress OAM sessions name of their backward tunnel follows the tunnel's working slot:
// while the slot holds the index of a static LSP that went, they name it, and the new master's smoothing with TEM,
// which empties the slot, makes them name none. The check lets that pass as it lets the slot's own change, but not
// where the engines still hold the slot's cross-connect.
TEST_F(StaticBiLsps, TheCheckLetsTheEgressOamsOfABackwardTunnelFollowASlotThatHeldAGoneLsp) {
    const auto [tunnel, egressOams] = TunnelWithBackwardEgressOams();
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    // TEM's update sends the egress OAMs of the tunnel again, with the slot's index.
    tem.Update(tunnel);
    Settle();
    const uint32_t slot = engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex;
    ASSERT_NE(slot, 0U);
    ASSERT_EQ(EgressSessionsNaming(slot), 2U);

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Advance(2s);
    ASSERT_TRUE(ContextOf(Master()).lsps.byKey.Empty());
    ASSERT_EQ(engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex, slot) << "held until TEM's next update";
    ASSERT_EQ(EgressSessionsNaming(slot), 2U);
    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Settle();
    Advance(60s);
    const sim::HeldTables after = sim::TakeTables(*this);
    ASSERT_EQ(engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex, 0U);
    ASSERT_EQ(EgressSessionsNaming(0), 2U);
    EXPECT_THAT(sim::ChangedTables(before, after, sim::TableEvent::Switchover), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    sim::HeldTables stillHeld = before;
    fesi::Ilm ilm{};
    ilm.lspXcIndex = slot;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&ilm);
    stillHeld.tables["engine-1 ILMs"].entries["held"].assign(bytes, bytes + sizeof ilm);
    const std::vector<std::string> found = sim::ChangedTables(stillHeld, after, sim::TableEvent::Switchover);
    EXPECT_THAT(found, testing::Contains(testing::StartsWith("tp-oam-agent sessions TLV 7 ")));
    EXPECT_THAT(found, testing::Contains(testing::StartsWith("tp-oam-agent sessions TLV 8 ")));

    for (const sim::EgressOam& egressOam : egressOams) tem.Delete(egressOam);
    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// The install that fills the empty primary slot of a tunnel bound to a bidirectional LSP makes the LSP the tunnel's
// working one, as TEM's update naming it would, and sends GTPOAM the egress OAMs whose backward tunnel it is: a
// switchover, whose smoothing with TEM sends the tunnel again, then changes none of their sessions.
TEST_F(StaticBiLsps, AnInstallThatFillsTheSlotMakesTheLspWorkingForTheEgressOamsOfTheTunnel) {
    const auto [tunnel, egressOams] = TunnelWithBackwardEgressOams();
    ASSERT_EQ(EgressSessionsNaming(0), 2U);
    Configure();
    Advance(60s);
    ASSERT_TRUE(Installed());
    const uint32_t slot = engine.tables.tunnels.Find(tunnel.ftId)->lspXcIndex;
    ASSERT_NE(slot, 0U);
    const TNQ_TUNNEL_CB_S* filled = TNQ_GetTunnelCBByFtid(tunnel.ftId, ContextOf(Master()));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->WorkingLspXcIndex, slot);
    EXPECT_EQ(EgressSessionsNaming(slot), 2U);

    ExpectASwitchoverToChangeNothing();
    EXPECT_EQ(EgressSessionsNaming(slot), 2U);

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Advance(2s);
    for (const sim::EgressOam& egressOam : egressOams) tem.Delete(egressOam);
    DeleteTunnel(tunnel);
    ExpectNothingLeft();
}

// With a backup database.

// The operator moves the forward direction of an installed ingress LSP, which TEM has not bound and which is down
// for it, to an interface with another MTU: the master sends the new MTU to the engines at once, and the standby,
// which hears of the move from the configuration as well, takes the MTU from the master, so that a switchover
// keeps it.
TEST_F(StaticBiLsps, ADirectionMovedToAnotherInterfaceKeepsItsMtuAcrossASwitchover) {
    constexpr uint32_t kOutIfMtu = 1400;
    constexpr uint32_t kOtherIfMtu = 1500;
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.mtu = kOutIfMtu;
    ifm.Change(kOutIf, port);
    StartStandby();
    SetDirectMode(true);
    Configure();
    const auto mtusOut = [&](uint32_t ifIndex) {
        std::multiset<uint32_t> mtus;
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) {
                if (nhlfe.outIfIndex == ifIndex) mtus.insert(nhlfe.mtu);
            }
        }
        return mtus;
    };
    ASSERT_EQ(mtusOut(kOutIf), (std::multiset<uint32_t>{kOutIfMtu, kOutIfMtu}));

    config.ChangeUniSlsp(Forward(kOtherIf, kNextHop + 0x100));
    Advance(4s);
    const std::multiset<uint32_t> moved{kOtherIfMtu, kOtherIfMtu};
    ASSERT_EQ(mtusOut(kOtherIf), moved);

    Switchover();
    Advance(30s);
    EXPECT_EQ(mtusOut(kOtherIf), moved) << "after the switchover";
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

class StoredStaticBiLsps : public StaticBiLsps {
protected:
    StoredStaticBiLsps() : StaticBiLsps(::SoftReset::Supported) {}
};

// The interface of an outer tunnel that the operator made no TE link of is one all the same, its data subscribed
// and its record stored. A direction set from an interface to the tunnel keeps the next hop it had, which
// connecting at once sends; the walks send the tunnel's far end instead. The agreement takes each.
TEST_F(StoredStaticBiLsps, TheAgreementFollowsADirectionSetToLeaveByAnOuterTunnel) {
    StartStandby();
    ifm.Change(kTunnelIf, {.address = kOutIfAddress + 0x200, .groupId = kGroup});
    const sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    Settle();
    EXPECT_THAT(ifm.Subscribed(kTunnelIf), testing::Not(IsEmpty()));
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    EXPECT_THAT(sim::StoredDisagreements(*this), IsEmpty());

    const Ipv4Addr farEnd = outer.key.Ipv4().egress;
    for (bool direct : {true, false}) {
        SetDirectMode(direct);
        Configure();
        const sim::Tunnel tunnel = AddTunnel();
        tem.BindStaticLsp(tunnel.stId, kLspNameId);
        config.ChangeUniSlsp(ForwardOverTunnel(outer), QOB_OP_SET);
        Advance(4s);
        ASSERT_FALSE(engine.tables.nhlfes.empty()) << direct;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            EXPECT_EQ(uint32_t{nhlfe.outIfIndex}, kTunnelIf) << direct;
            EXPECT_EQ(Ipv4Addr{nhlfe.uiNextHop}, direct ? kNextHop : farEnd) << direct;
        }
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << direct;
        // The mode changes under the connected LSP, which keeps its cross-connects.
        SetDirectMode(!direct);
        Advance(4s);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << direct;

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Settle();
        DeleteTunnel(tunnel);
    }
    tem.Delete(outer);
    Settle();
    EXPECT_THAT(ifm.Subscribed(kTunnelIf), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    ExpectNothingLeft();
}

// The operator's MPLS MTU on a TE link that only an outer tunnel held reaches a direction that leaves by the
// tunnel's interface, whether the operator adds the link or sets it, in either mode; it stays with the new master
// after a switchover, and a change of it follows. The standby's LSP and the stored interface hold what the master
// holds.
TEST_F(StoredStaticBiLsps, TheOperatorsMplsMtuOnAnOuterTunnelsTeLinkReachesTheEngines) {
    constexpr uint32_t kTunnelsMtu = 1500;
    constexpr uint32_t kOperatorsMtu = 1400;
    constexpr uint32_t kChangedMtu = 1300;
    // The MPLS MTU of the tunnel's interface, as the application database of each board holds it.
    const auto storeMplsMtu = [&](uint32_t mtu) { config.SetMplsMtu(kTunnelIf, mtu); };
    const auto nhlfeMtus = [&] {
        std::multiset<uint32_t> mtus;
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) mtus.insert(nhlfe.mtu);
        }
        return mtus;
    };
    // The interface's MPLS MTU, the LSP's MTU, its out-segment's and its direction's, as a board holds them.
    const auto held = [&](sim::ControlBoard& board) {
        const zok::Board::Scope scope{board.Platform()};
        TNQ_LOCAL_S& ctx = ContextOf(board);
        const TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(kTunnelIf, ctx);
        const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward), ctx);
        const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(kLspNameId, ctx);
        const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp ? lsp->outSegs.First() : nullptr;
        return std::vector<uint32_t>{interface ? interface->MplsMtu : 0, lsp ? lsp->Mtu : 0, outSeg ? outSeg->Mtu : 0,
                                     entry ? entry->forward.Mtu : 0};
    };
    const auto storedMtu = [&] {
        zok::BackupDatabase& database = Master().Platform().Service<zok::BackupDatabase>();
        for (const auto& [key, value] : database.Open()->Find("TNQ_IFCB")->records) {
            if (TlvReader(key).Next()->As<be32>() == kTunnelIf) {
                return uint32_t{TlvReader(value).Next()->As<tnqhai::IfCb>().MplsMtu};
            }
        }
        return 0U;
    };
    const auto expectEverywhere = [&](uint32_t mtu) {
        EXPECT_THAT(nhlfeMtus(), testing::ElementsAre(mtu, mtu));
        EXPECT_EQ(held(Master()), std::vector<uint32_t>(4, mtu)) << "master";
        EXPECT_EQ(held(Standby()), std::vector<uint32_t>(4, mtu)) << "standby";
        EXPECT_EQ(storedMtu(), mtu);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
    };
    AddTunnelInterface(false);
    for (const bool direct : {true, false}) {
        for (const QOB_OP_E op : {QOB_OP_ADD, QOB_OP_SET}) {
            SCOPED_TRACE(std::string(direct ? "direct mode" : "walk mode") + (op == QOB_OP_ADD ? ", add" : ", set"));
            SetDirectMode(direct);
            storeMplsMtu(kOperatorsMtu);
            const sim::Tunnel outer = tem.Add(OuterTunnel());
            ASSERT_EQ(outer.code, AnswerCode::Success);
            const sim::Tunnel tunnel = ConfigureOverTunnel(outer);
            ASSERT_THAT(nhlfeMtus(), testing::ElementsAre(kTunnelsMtu, kTunnelsMtu));

            config.ChangeTeLink(kTunnelIf, op);
            Advance(4s);
            {
                SCOPED_TRACE("the operator's TE link");
                expectEverywhere(kOperatorsMtu);
            }
            Switchover();
            Advance(30s);
            {
                SCOPED_TRACE("the new master");
                expectEverywhere(kOperatorsMtu);
            }
            storeMplsMtu(kChangedMtu);
            config.ChangeTeLink(kTunnelIf, QOB_OP_UPDATE);
            Advance(4s);
            {
                SCOPED_TRACE("its change");
                expectEverywhere(kChangedMtu);
            }

            config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
            Settle();
            DeleteTunnel(tunnel);
            config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
            tem.Delete(outer);
            Settle();
        }
    }
    ExpectNothingLeft();
}

// The operator gives a TE link an MPLS MTU below the link's while the database refuses writes, and a soft reset
// loses the interface's record that waited to be written: the interface keeps the MPLS MTU that the configuration
// gives it, and a direction configured over it takes that.
TEST_F(StoredStaticBiLsps, AnInterfaceKeepsTheOperatorsMplsMtuThatItsStoredRecordLost) {
    zok::BackupDatabase& database = Master().Platform().Service<zok::BackupDatabase>();
    constexpr uint32_t kMplsMtu = 1400;
    SetDirectMode(true);
    config.SetMplsMtu(kOutIf, kMplsMtu);
    database.faults.refuseWrites = true;
    config.ChangeTeLink(kOutIf, QOB_OP_ADD);
    Settle();
    ASSERT_EQ(TNQ_GetIfCbByIfIndex(kOutIf, ContextOf(Master()))->MplsMtu, kMplsMtu);
    SoftReset();
    // The reset makes the board's services anew.
    Master().Platform().Service<zok::BackupDatabase>().faults.refuseWrites = false;
    Advance(30s);
    EXPECT_EQ(TNQ_GetIfCbByIfIndex(kOutIf, ContextOf(Master()))->MplsMtu, kMplsMtu);

    ConfigureTransit();
    ASSERT_TRUE(Installed());
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) EXPECT_EQ(nhlfe.mtu, kMplsMtu);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A soft reset reads the LSP's directions back before the tunnel whose interface one of them leaves by: the
// direction still takes that interface's MTU, once the tunnel is back and has made its interface a TE link again,
// whether or not the operator holds the link too.
TEST_F(StoredStaticBiLsps, ADirectionByAnOuterTunnelKeepsItsInterfacesMtuAfterASoftReset) {
    constexpr uint32_t kTunnelIfMtu = 1450;
    for (const bool teLink : {false, true}) {
        SCOPED_TRACE(teLink ? "the operator's TE link too" : "the tunnel's TE link alone");
        AddTunnelInterface(teLink);
        sim::Ifm::Port port = ifm.At(kTunnelIf);
        port.mtu = kTunnelIfMtu;
        ifm.Change(kTunnelIf, port);
        SetDirectMode(true);
        const sim::Tunnel outer = tem.Add(OuterTunnel());
        ASSERT_EQ(outer.code, AnswerCode::Success);
        const sim::Tunnel tunnel = ConfigureOverTunnel(outer);
        const auto mtusOut = [&] {
            std::multiset<uint32_t> mtus;
            for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
                for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) {
                    if (nhlfe.outIfIndex == kTunnelIf) mtus.insert(nhlfe.mtu);
                }
            }
            return mtus;
        };
        ASSERT_THAT(mtusOut(), testing::ElementsAre(kTunnelIfMtu, kTunnelIfMtu));

        SoftReset();
        Advance(30s);
        EXPECT_THAT(mtusOut(), testing::ElementsAre(kTunnelIfMtu, kTunnelIfMtu));
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        Settle();
        DeleteTunnel(tunnel);
        if (teLink) config.ChangeTeLink(kTunnelIf, QOB_OP_DELETE);
        tem.Delete(outer);
        Settle();
    }
}

// TEM binds an LSP to one tunnel and then to another: the database keeps the second binding alone, and a soft
// reset restores that one.
TEST_F(StoredStaticBiLsps, ARebindReplacesTheStoredBinding) {
    SetDirectMode(true);
    Configure();
    const sim::Tunnel first = AddTunnel();
    const sim::Tunnel second = tem.Add(sim::P2pTunnel(5));
    tem.BindStaticLsp(first.stId, kLspNameId);
    Settle();
    tem.BindStaticLsp(second.stId, kLspNameId);
    Settle();
    EXPECT_THAT(sim::StoredDisagreements(*this), IsEmpty());

    SoftReset();
    Settle();
    const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(kLspNameId, ContextOf(Master()));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->TnlNameId, second.stId);
}

// The same move, told only by TEM's smoothing: the rebind itself was lost, and the smoothing names the second
// tunnel, which the database orders first.
TEST_F(StoredStaticBiLsps, ARebindThatTemsSmoothingTellsReplacesTheStoredBinding) {
    SetDirectMode(true);
    Configure();
    const sim::Tunnel second = AddTunnel();
    const sim::Tunnel first = tem.Add(sim::P2pTunnel(5));
    tem.BindStaticLsp(first.stId, kLspNameId);
    Settle();
    bus.Drop({.from = tem.id, .type = MSG_TNQI_ADD});
    tem.BindStaticLsp(second.stId, kLspNameId);
    Settle();
    ASSERT_EQ(TNQ_SLSPM_GetSlspReqNode(kLspNameId, ContextOf(Master()))->TnlNameId, first.stId) << "not lost";

    tem.Register();
    Settle();
    ASSERT_EQ(TNQ_SLSPM_GetSlspReqNode(kLspNameId, ContextOf(Master()))->TnlNameId, second.stId);
    EXPECT_THAT(sim::StoredDisagreements(*this), IsEmpty());

    SoftReset();
    Settle();
    const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(kLspNameId, ContextOf(Master()));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->TnlNameId, second.stId);
}

// Each direction of an installed LSP has its cross-connect stored once a batch backup has written it: the agreement
// finds either record lost after the smoothing that followed the batch.
TEST_F(StoredStaticBiLsps, TheAgreementFindsTheLostCrossConnectOfEitherDirection) {
    SetDirectMode(true);
    ConfigureTransit();
    for (int smoothing = 0; smoothing < 2; ++smoothing) {
        tem.Register();
        Advance(30s);
    }
    ASSERT_THAT(sim::Disagreements(*this), IsEmpty());
    auto& records = Master().Platform().Service<zok::BackupDatabase>().Open()->Find("TNQ_LSPXC")->records;
    ASSERT_EQ(records.size(), 2U);
    for (const auto& [key, value] : std::map(records)) {
        const auto uni = TlvReader(key).Next()->As<tnqhai::BiSlspUniKey>();
        const bool forward = uni.direction.value == static_cast<uint8_t>(SlspDirection::Forward);
        SCOPED_TRACE(forward ? "forward" : "backward");
        records.erase(key);
        EXPECT_THAT(sim::StoredDisagreements(*this),
                    testing::Contains(testing::HasSubstr(
                        "TNQ_LSPXC lacks the record of XC of the " + std::string(forward ? "forward" : "backward") +
                        " direction of bidirectional LSP " + std::to_string(kLspNameId) + " among 1")));
        records.emplace(key, value);
    }
    EXPECT_THAT(sim::StoredDisagreements(*this), IsEmpty());
}

// A transit direction moved to another in-label is released and made again, and the database keeps the record
// that the release wrote, in which the bandwidth waits for the standby, when it refuses the writes that come
// after it. A soft reset takes that record back for the direction, which the configuration still names with its
// bandwidth: the resource manager, which had not yet been told of a release, keeps the bandwidth of both.
TEST_F(StoredStaticBiLsps, ARecordLeftWhileTheBandwidthWaitedForTheStandbyTakesItBackAsReserved) {
    StartStandby();
    SetDirectMode(true);
    auto [forward, backward] = ConfigureTransit();
    ASSERT_EQ(resm.ReservedOn(kOutIf), 2 * kBandwidth);

    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Hold(fromStandby);
    cfgi::UniSlspRecord moved = forward;
    moved.inLabel = kInLabel + 21;
    config.ChangeUniSlsp(moved, QOB_OP_SET);
    Settle();
    zok::BackupDatabase& database = Master().Platform().Service<zok::BackupDatabase>();
    database.faults.refuseWrites = true;
    bus.Resume(fromStandby);
    Advance(3s);
    ASSERT_EQ(resm.ReservedOn(kOutIf), 2 * kBandwidth);

    database.faults.refuseWrites = false;
    SoftReset();
    Advance(5s);
    EXPECT_EQ(resm.ReservedOn(kOutIf), 2 * kBandwidth);
    EXPECT_EQ(engine.tables.IlmsOfLabel(kInLabel + 21).size(), 1U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A switchover makes master a board whose database holds the LSP and its tunnel from an earlier turn, but not
// the binding made since: a soft reset at once brings the LSP back unbound, and the engines' resynchronisation
// passes over it as carried by no tunnel. TEM's smoothing binds it again, which downloads its object as a new
// binding does.
TEST_F(StoredStaticBiLsps, ABindingThatTemSmoothsBackAfterASoftResetDownloadsTheObjectAgain) {
    StartStandby();
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    Switchover();
    Advance(60s);
    Switchover();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    ASSERT_NE(engine.tables.staticLsps.Find(kLspNameId), nullptr);

    Switchover();
    SoftReset();
    Advance(2s);
    ASSERT_NE(TNQ_SLSPM_GetSlspReqNode(kLspNameId, ContextOf(Master())), nullptr);
    ASSERT_TRUE(engine.IsInStep());
    EXPECT_TRUE(Installed());
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        const fesi::StaticLsp* object = each->tables.staticLsps.Find(kLspNameId);
        ASSERT_NE(object, nullptr) << each->name;
        EXPECT_EQ(object->sessionId, tunnel.key.tunnelId) << each->name;
    }
}

// A soft reset reads an LSP's loopback back from the database, but not the timer that would end it, and the
// smoothing that ends every loopback after the reset has passed the LSP before its record comes: the loopback
// ends as the record is read, and the engines stop looping it.
TEST_F(StoredStaticBiLsps, ASoftResetEndsTheLoopbackThatItReadsBack) {
    StartStandby();
    config.ChangeTeSite({.loopbackClTime = 1, .FrrSwitchDelayTime = 0});
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Advance(5s);
    config.Act(cfgi::LoopbackAction{.LspNameIndex = kLspNameId, .loopback = 1});
    Advance(5s);
    ASSERT_EQ(engine.tables.staticLsps.Find(kLspNameId)->ucLoopback, 1);

    SoftReset();
    Advance(2min);
    ASSERT_TRUE(engine.IsInStep());
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLoopbackFlag, 0);
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Standby()))->ucLoopbackFlag, 0);
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        const fesi::StaticLsp* object = each->tables.staticLsps.Find(kLspNameId);
        ASSERT_NE(object, nullptr) << each->name;
        EXPECT_EQ(object->ucLoopback, 0) << each->name;
    }
}

// A direction moved to another out-interface keeps the out-segment it leaves until the standby confirms its
// release, and the stored cross-connect lists both; here the standby's answer to that release is lost, after the
// one to the release of its bandwidth. A soft reset then takes the LSP back over the out-segment it moved to, whose
// bandwidth the resource manager keeps, and not over the one released, which would leave none reserved.
TEST_F(StoredStaticBiLsps, ASoftResetBeforeTheStandbyConfirmsAMoveTakesTheNewOutSegment) {
    StartStandby();
    SetDirectMode(true);
    // To an interface of a lower index, which the LSP's out-segments list before the one it leaves.
    Configure(Forward(kOtherIf, kNextHop + 0x100));
    ASSERT_EQ(resm.ReservedOn(kOtherIf), kBandwidth);

    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Drop(fromStandby, 1, 2);  // the third answer, to the old segment's release
    config.ChangeUniSlsp(Forward(), QOB_OP_SET);
    Advance(1s);
    ASSERT_EQ(resm.ReservedOn(kOutIf), kBandwidth);

    SoftReset();
    Advance(5s);
    EXPECT_EQ(resm.ReservedOn(kOutIf), kBandwidth);
    EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// As a static CR-LSP's: the record left from an up LSP whose delete the database refused does not set up the LSP
// configured again since, which the walk installs once its out-interface is a TE link again.
TEST_F(StoredStaticBiLsps, ARecordLeftFromAnUpLspDoesNotSetUpTheLspConfiguredSince) {
    SetDirectMode(false);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 2, .tunnelId = 1});
    cfgi::UniSlspRecord forward = Forward();
    forward.inLabel = kInLabel + 20;
    cfgi::UniSlspRecord backward = Forward(kOtherIf, kNextHop + 0x100);
    backward.direction = 2;
    backward.inLabel = kInLabel;
    const auto configure = [&] {
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 2, .tunnelId = 1});
        config.ChangeUniSlsp(forward);
        config.ChangeUniSlsp(backward);
        Advance(2s);
    };
    configure();
    ASSERT_TRUE(Installed());
    zok::BackupDatabase& database = Master().Platform().Service<zok::BackupDatabase>();
    database.faults.refuseWrites = true;
    for (const cfgi::UniSlspRecord& direction : {forward, backward}) config.ChangeUniSlsp(direction, QOB_OP_DELETE);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    database.faults.refuseWrites = false;
    SoftReset();
    Advance(60s);
    config.ChangeTeLink(kOutIf, QOB_OP_DELETE);
    configure();
    ASSERT_FALSE(Installed());

    SoftReset();
    Advance(5s);
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLspState, 0);
    config.ChangeTeLink(kOutIf, QOB_OP_ADD);
    Advance(3s);
    EXPECT_TRUE(Installed());
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLspState, 1);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// An unbind releases the cross-connects of an LSP connected at once, and the standby's answer to the release of
// the out-segment is lost after the one to the release of its bandwidth: the stored cross-connect keeps the
// segment with its bandwidth released. A soft reset takes it back so, and the walk connects it again, as the
// configuration still asks, with the bandwidth reserved anew.
TEST_F(StoredStaticBiLsps, AnOutSegmentTakenBackWithoutItsBandwidthIsConnectedAgain) {
    StartStandby();
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    ASSERT_EQ(resm.ReservedOn(kOutIf), kBandwidth);

    bus.Drop({.from = Standby().id, .to = Master().id}, 1, 2);
    tem.UnbindStaticLsp(tunnel.stId, kLspNameId);
    Advance(1s);

    SoftReset();
    Advance(5s);
    EXPECT_EQ(resm.ReservedOn(kOutIf), kBandwidth);
    EXPECT_TRUE(Installed());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The move of ADirectionMovedJustBeforeTheWalksTakeOverTakesItsReverseWithIt just after a soft reset: the smoothing
// has taken the cross-connects back, but the LSP is down until LSP control reports them ready. The forward
// direction comes in by the new interface all the same, and not by the old one when the new one is down, where
// the walk that takes over cannot set the LSP up and so connects nothing of it.
TEST_F(StoredStaticBiLsps, ADirectionMovedJustAfterASoftResetTakesItsReverseWithIt) {
    for (bool newIfUp : {true, false}) {
        SetDirectMode(true);
        SetIfState(kOtherIf, newIfUp ? 1 : kIfDown);
        auto [forward, backward] = ConfigureTransit(kOutIf, kOutLabel);
        SoftReset();
        const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()));
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->forward.ucLspState, 0) << newIfUp;
        ASSERT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value()).size(), 1U) << newIfUp;
        ASSERT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value())[0].inIfIndex, kOutIf) << newIfUp;

        cfgi::UniSlspRecord moved = Forward(kOtherIf, kNextHop + 0x100);
        moved.direction = 2;
        moved.inLabel = kInLabel + 1;
        config.ChangeUniSlsp(moved, QOB_OP_SET);
        SetDirectMode(false);
        Advance(3s);
        for (const fesi::Ilm& ilm : engine.tables.IlmsOfLabel(forward.inLabel.value())) {
            EXPECT_EQ(ilm.inIfIndex, kOtherIf) << newIfUp;
        }
        if (newIfUp) {
            EXPECT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value()).size(), 1U);
            EXPECT_EQ(engine.tables.IlmsOfLabel(moved.inLabel.value()).size(), 1U);
            EXPECT_EQ(resm.ReservedOn(kOtherIf), kBandwidth);
        }
        EXPECT_TRUE(engine.tables.IlmsOfLabel(kInLabel).empty()) << newIfUp;
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << newIfUp;

        config.ChangeUniSlsp(moved, QOB_OP_DELETE);
        config.ChangeUniSlsp(forward, QOB_OP_DELETE);
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        SetIfState(kOtherIf, 1);
        Advance(1s);
        ExpectNothingLeft();
        EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U) << newIfUp;
    }
}

// In direct mode a set that gives a direction of an installed LSP more bandwidth than the resource manager has
// room for leaves it up with what it held. The walk asks again, in direct mode and once the walks have taken over,
// and the direction takes the new bandwidth once granted.
TEST_F(StaticBiLsps, ARefusedBandwidthOfAnInstalledDirectionIsAskedForAgainByTheWalk) {
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct mode" : "walk mode");
        SetDirectMode(true);
        auto [forward, backward] = ConfigureTransit();
        ASSERT_EQ(resm.ReservedOn(kOutIf), 2 * kBandwidth);

        resm.RefuseReservations();
        forward.bandwidth = 2 * kBandwidth;
        config.ChangeUniSlsp(forward, QOB_OP_SET);
        SetDirectMode(direct);
        ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLspState, 1);
        ASSERT_EQ(resm.ReservedOn(kOutIf), 2 * kBandwidth) << "refused, the direction keeps what it held";

        Advance(2s);
        EXPECT_EQ(resm.ReservedOn(kOutIf), 3 * kBandwidth);
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
        DeleteAndExpectNothingLeft(forward, backward);
    }
}

// A transit LSP whose backward direction leaves by an interface that is no longer a TE link is released. A new
// in-label of the forward direction then connects that direction after the check of its own interface alone, and
// its in-segment comes in by the lost interface: refused its reservation, it would keep its label and its entry
// at the engines, forwarding nothing. The walk releases what it holds while the TE link is gone, in either mode,
// and sets the LSP up whole once it is back.
TEST_F(StaticBiLsps, TheWalkReleasesADirectionConnectedWhileTheOtherInterfaceIsNoTeLink) {
    for (const bool direct : {true, false}) {
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(std::string(direct ? "direct mode" : "walk mode") + (refused ? ", refused" : ", granted"));
            SetDirectMode(direct);
            auto [forward, backward] = ConfigureTransit(kOtherIf);
            Advance(2s);
            ASSERT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value()).size(), 1U);

            config.ChangeTeLink(kOtherIf, QOB_OP_DELETE);
            Advance(2s);
            ASSERT_TRUE(engine.tables.Empty()) << engine.tables;

            if (refused) resm.RefuseReservations();
            forward.inLabel = kInLabel + 30;
            config.ChangeUniSlsp(forward, QOB_OP_SET);
            Advance(3s);
            EXPECT_TRUE(engine.tables.Empty()) << engine.tables;
            EXPECT_FALSE(labelAgent.Holds(forward.inLabel.value()));
            EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
            EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

            config.ChangeTeLink(kOtherIf, QOB_OP_ADD);
            Advance(3s);
            EXPECT_EQ(engine.tables.IlmsOfLabel(forward.inLabel.value()).size(), 1U);
            EXPECT_EQ(engine.tables.IlmsOfLabel(backward.inLabel.value()).size(), 1U);
            EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
            DeleteAndExpectNothingLeft(forward, backward);
            EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U);
        }
    }
}

// A transit LSP in direct mode whose backward direction leaves by an outer tunnel loses that direction's
// cross-connect when TEM deletes the tunnel. A new in-label that then moves the forward direction to another
// interface connects it by the new interface alone: the backward direction, down and unable to come up, is not
// connected again by it, and the engines hold nothing of it. Nor do they keep the forward direction, which comes
// in by the tunnel's interface and forwards nothing: the walk releases it while the tunnel is gone.
TEST_F(StaticBiLsps, ADirectionMovedWhileItsReverseLostItsOuterTunnelLeavesTheReverseUnconnected) {
    StartStandby();
    ifm.Change(kTunnelIf, {.address = kOutIfAddress + 0x200, .groupId = kGroup});
    const sim::Tunnel outer = tem.Add(OuterTunnel());
    ASSERT_EQ(outer.code, AnswerCode::Success);
    SetDirectMode(true);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 2, .tunnelId = 1});
    cfgi::UniSlspRecord forward = Forward();
    forward.inLabel = kInLabel + 20;
    cfgi::UniSlspRecord backward = ForwardOverTunnel(outer);
    backward.direction = 2;
    backward.inLabel = kInLabel;
    backward.outLabel = kOutLabel + 1;
    config.ChangeUniSlsp(forward);
    config.ChangeUniSlsp(backward);
    Advance(2s);
    ASSERT_EQ(engine.tables.IlmsOfLabel(kInLabel).size(), 1U);
    ASSERT_EQ(engine.tables.IlmsOfLabel(kInLabel)[0].inIfIndex, kOutIf);

    tem.Delete(outer);
    Settle();
    ASSERT_THAT(engine.tables.IlmsOfLabel(kInLabel), IsEmpty());

    cfgi::UniSlspRecord moved = Forward(kOtherIf, kNextHop + 0x100);
    moved.inLabel = kInLabel + 21;
    config.ChangeUniSlsp(moved, QOB_OP_SET);
    Advance(3s);
    for (const sim::ForwardingEngine* board : {&engine, &secondEngine}) {
        EXPECT_TRUE(board->tables.Empty()) << board->tables;
    }
    EXPECT_FALSE(labelAgent.Holds(moved.inLabel.value()));
    EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Advance(1s);
    ExpectNothingLeft();
    EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U);
}

// A direction set from an interface to the route of its next hop stays under that interface while the route
// leaves by it. The standby alone loses it, and the LSP stays up on the master after a soft reset. At the
// switchover in direct mode the standby, for which the LSP is up, takes over its cross-connects though it holds
// one direction only: they go, and do not stay behind by the interface of before when the route moves.
TEST_F(StoredStaticBiLsps, CrossConnectsTakenOverForALspWithoutOneOfItsDirectionsGo) {
    StartStandby();
    SetDirectMode(true);
    auto [forward, backward] = ConfigureTransit(kOtherIf);
    ASSERT_FALSE(engine.tables.IlmsOfLabel(forward.inLabel).empty());
    rm4.SetRoute(backward.nextHop, {.cost = 1, .outIfIndex = kOtherIf});
    backward.outIfIndex = kUnset;
    config.ChangeUniSlsp(backward, QOB_OP_SET);
    Advance(3s);
    ASSERT_FALSE(engine.tables.IlmsOfLabel(forward.inLabel).empty());

    config.routedInDoubt.insert({kLspNameId, 2});
    {
        const zok::Board::Scope scope{Standby().Platform()};
        TNQ_SLSPM_ProcDeleteUniSLsp({kLspNameId, SlspDirection::Backward}, ContextOf(Standby()));
    }
    SoftReset();
    Advance(5s);
    ASSERT_FALSE(engine.tables.IlmsOfLabel(forward.inLabel).empty()) << "the master has the direction";

    Switchover();
    Advance(1s);
    rm4.SetRoute(backward.nextHop, {.cost = 1, .outIfIndex = kOutIf});
    Advance(5s);
    EXPECT_TRUE(engine.tables.IlmsOfLabel(forward.inLabel).empty()) << engine.tables;
    EXPECT_TRUE(secondEngine.tables.Empty()) << secondEngine.tables;
    EXPECT_FALSE(labelAgent.Holds(forward.inLabel));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The delete-all of an interface's directions takes those whose configuration names the interface, as the
// configuration's records go, and leaves a direction that names only its next hop though its route leaves by the
// interface: its record stays, and a board that reads the configuration again has it. So the board that comes
// back after a failover holds what the master holds, and a switchover then changes nothing at the engines.
TEST_F(StaticBiLsps, TheDeleteAllOfAnInterfacesDirectionsLeavesADirectionThatFollowsItsRoute) {
    StartStandby();
    rm4.SetRoute(kNextHop, {.cost = 1, .outIfIndex = kOutIf});
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 2, .tunnelId = 1});
    cfgi::UniSlspRecord forward = Forward(kUnset);
    forward.inLabel = kInLabel + 20;
    cfgi::UniSlspRecord backward = Forward(kOtherIf, kNextHop + 0x100);
    backward.direction = 2;
    backward.inLabel = kInLabel;
    backward.outLabel = kOutLabel + 1;
    config.ChangeUniSlsp(forward);
    config.ChangeUniSlsp(backward);
    Advance(5s);
    ASSERT_EQ(engine.tables.IlmsOfLabel(forward.inLabel).size(), 1U);

    config.DeleteAllUniSlspsOn(kOutIf);
    Advance(3s);
    ASSERT_EQ(config.StoredOf<cfgi::UniSlspRecord>().size(), 2U) << "the configuration keeps the routed direction";
    EXPECT_EQ(engine.tables.IlmsOfLabel(forward.inLabel).size(), 1U);
    const StaticLspId key{kLspNameId, SlspDirection::Forward};
    EXPECT_NE(TNQ_SLSPM_GetUniSlspNode(key, ContextOf(Master())), nullptr);
    EXPECT_NE(TNQ_SLSPM_GetUniSlspNode(key, ContextOf(Standby())), nullptr);

    Failover();
    StartStandby();
    Advance(5s);
    const sim::HeldTables before = sim::TakeTables(*this);
    Switchover();
    Advance(5s);
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::Switchover), IsEmpty());
    EXPECT_EQ(engine.tables.IlmsOfLabel(forward.inLabel).size(), 1U);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// Transit LSPs on a master with a standby, and a switchover half-way through what the master does for them.
class StaticBiLspSwitchover : public StaticBiLsps {
protected:
    static constexpr Ipv4Addr kOtherNextHop = 0x0A000D02;

    StaticBiLspSwitchover() {
        StartStandby();
        SetDirectMode(true);
    }

    static uint32_t InLabel(uint32_t name, SlspDirection direction) { return 1100 + 10 * name + Raw(direction); }

    static std::vector<Atom> Transit(uint32_t name, QOB_OP_E op = QOB_OP_ADD) {
        cfgi::BiSlspRecord entry{.lspNameIndex = name, .lsrRole = 2, .tunnelId = 1};
        cfgi::UniSlspRecord forward{.lspNameIndex = name,
                                    .direction = 1,
                                    .outIfIndex = kOutIf,
                                    .nextHop = kNextHop,
                                    .bandwidth = kBandwidth,
                                    .inLabel = InLabel(name, SlspDirection::Forward),
                                    .outLabel = 2000 + name,
                                    .tnlIfIndex = kUnset};
        cfgi::UniSlspRecord backward = forward;
        backward.direction = 2;
        backward.outIfIndex = kOtherIf;
        backward.nextHop = kOtherNextHop;
        backward.inLabel = InLabel(name, SlspDirection::Backward);
        backward.outLabel = 3000 + name;
        return {Atom::Of(entry, op), Atom::Of(forward, op), Atom::Of(backward, op)};
    }

    bool Holds(uint32_t name) const {
        for (SlspDirection direction : {SlspDirection::Forward, SlspDirection::Backward}) {
            const uint32_t label = InLabel(name, direction);
            if (!labelAgent.Holds(label) || engine.tables.IlmsOfLabel(label).empty()) return false;
        }
        return true;
    }

    // The cross-connects under which the engines hold the in-labels of the LSP's two directions.
    std::vector<uint32_t> IlmsOf(uint32_t name) const {
        std::vector<uint32_t> xcs;
        for (SlspDirection direction : {SlspDirection::Forward, SlspDirection::Backward}) {
            for (const fesi::Ilm& ilm : engine.tables.IlmsOfLabel(InLabel(name, direction))) {
                xcs.push_back(ilm.lspXcIndex);
            }
        }
        return xcs;
    }

    // The out-segments under which the engines forward the LSP's two directions: cross-connect, entry,
    // interface and out-label.
    std::vector<std::array<uint32_t, 4>> NhlfesOf(uint32_t name) const {
        std::vector<std::array<uint32_t, 4>> out;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            if (nhlfe.outLabel != 2000 + name && nhlfe.outLabel != 3000 + name) continue;
            out.push_back({nhlfe.lspXcIndex, nhlfe.nhlfeId, nhlfe.outIfIndex, nhlfe.outLabel});
        }
        std::ranges::sort(out);
        return out;
    }

    // Each slice of a job on the master handles two; the standby's are done by the switchover.
    void SmallSlices() { ContextOf(Master()).jobs.ausJobSchCount[Raw(JobQuota::General)] = 2; }

    // Sends the change to both boards and lets nothing happen yet.
    void Post(std::vector<Atom> atoms) {
        const sim::ConfigRequest request{ENUM_MSG_APPCFGI_CFG_UPDATE_REQ, std::move(atoms)};
        bus.Post(config.Encode(request, Standby().id));
        bus.Post(config.Encode(request, Master().id));
    }

    // Delivers until the master's job is half-way.
    void StepInto(TNQ_JOB_TYPE_E type, uint32_t key, const std::function<bool(const TNQ_JOB_CB_S&)>& midway) {
        for (;;) {
            TNQ_LOCAL_S& master = ContextOf(Master());
            if (const TNQ_JOB_CB_S* job = TNQ_FindJobCb({type, key, master.self.TnqCid}, master); job && midway(*job)) {
                return;
            }
            ASSERT_TRUE(bus.Step()) << "the job ended before it was half-way";
        }
    }
};

// A new in-label of the backward direction that leaves it without its out-label leaves the LSP incomplete: the
// forward direction's cross-connect goes with the backward one's, in either mode.
TEST_F(StaticBiLspSwitchover, ANewInLabelThatLeavesTheLspIncompleteReleasesBothDirections) {
    for (const bool direct : {true, false}) {
        SetDirectMode(direct);
        config.Update(Transit(1));
        Advance(2s);
        ASSERT_TRUE(Holds(1)) << direct;
        cfgi::UniSlspRecord backward = Load<cfgi::UniSlspRecord>(*Transit(1)[2].record);
        backward.inLabel = InLabel(1, SlspDirection::Backward) + 5;
        backward.outLabel = kUnset;
        config.Update({Atom::Of(backward, QOB_OP_SET)});
        Advance(2s);
        EXPECT_TRUE(engine.tables.Empty()) << direct << engine.tables;
        EXPECT_FALSE(labelAgent.Holds(InLabel(1, SlspDirection::Forward))) << direct;
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U) << direct;
        config.Update(Transit(1, QOB_OP_DELETE));
        Settle();
    }
}

// The same change, of which the standby hears nothing more from the master than the configuration itself: neither
// the LSP's new state nor the releases that wait for its answer, as when the master backs up nothing while it
// waits for a batch. Promoted, it still finds the LSP up, but keeps nothing of it in either mode.
TEST_F(StaticBiLspSwitchover, APromotedBoardThatMissedTheReleaseOfAnLspLeftWithoutALabelKeepsNothingOfIt) {
    for (const bool direct : {true, false}) {
        SetDirectMode(direct);
        config.Update(Transit(1));
        Advance(2s);
        ASSERT_TRUE(Holds(1)) << direct;

        bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, 1000);
        cfgi::UniSlspRecord backward = Load<cfgi::UniSlspRecord>(*Transit(1)[2].record);
        backward.outLabel = kUnset;
        config.Update({Atom::Of(backward, QOB_OP_SET)});
        Settle();
        ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(1, ContextOf(Standby()))->ucLspState, 1) << direct << ": it heard the release";
        Failover();
        bus.Calm();
        Advance(4s);

        EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(1, ContextOf(Master()))->ucLspState, 0) << direct;
        EXPECT_TRUE(engine.tables.Empty()) << direct << engine.tables;
        EXPECT_TRUE(secondEngine.tables.Empty()) << direct << secondEngine.tables;
        for (SlspDirection direction : {SlspDirection::Forward, SlspDirection::Backward}) {
            EXPECT_FALSE(labelAgent.Holds(InLabel(1, direction))) << direct << " " << Raw(direction);
        }
        EXPECT_EQ(resm.ReservedOn(kOutIf), 0U) << direct;
        EXPECT_EQ(resm.ReservedOn(kOtherIf), 0U) << direct;
        config.Update(Transit(1, QOB_OP_DELETE));
        Settle();
        StartStandby();
        Settle();
    }
}

// A second delete-all while the first one's job is half-way deletes what was configured in between: an LSP
// added after the first, and one added again behind the walk.
TEST_F(StaticBiLspSwitchover, ASecondDeleteAllTakesWhatWasConfiguredSinceTheFirst) {
    for (uint32_t name = 1; name <= 20; ++name) config.Update(Transit(name));
    Settle();
    SmallSlices();
    Post({Atom::Of(cfgi::BiSlspRecord{}, QOB_OP_BATCH_DELETE)});
    StepInto(TNQ_JOB_TYPE_BATCH_DELETE_BISLSP, 0, [](const TNQ_JOB_CB_S& job) { return job.cursor.uiSlspCursor > 3; });
    std::vector<Atom> request = Transit(2);
    std::ranges::move(Transit(30), std::back_inserter(request));
    request.push_back(Atom::Of(cfgi::BiSlspRecord{}, QOB_OP_BATCH_DELETE));
    Post(request);
    Settle();
    Advance(10s);

    const auto gone = [&](uint32_t name) {
        return !TNQ_SLSPM_GetBiSlspCb(name, ContextOf(Master())) &&
               !labelAgent.Holds(InLabel(name, SlspDirection::Forward));
    };
    for (uint32_t name = 1; name <= 20; ++name) EXPECT_TRUE(gone(name)) << name;
    EXPECT_TRUE(gone(30)) << "added after the first delete-all";
    EXPECT_TRUE(engine.tables.ilms.empty());
}

// The standby ran the delete-all as the master did but cannot know that the master finished it, so the
// promoted board runs it again: sparing what came after it was asked for, and LSP control ages the
// cross-connects of what the configuration no longer has.
TEST_F(StaticBiLspSwitchover, HalfWayThroughADeleteAllLosesNothingConfiguredAfterIt) {
    for (uint32_t name = 1; name <= 6; ++name) config.Update(Transit(name));
    Settle();
    for (uint32_t name = 1; name <= 6; ++name) ASSERT_TRUE(Holds(name)) << name;
    const std::vector<uint32_t> before = IlmsOf(6);
    const std::vector<std::array<uint32_t, 4>> nhlfesBefore = NhlfesOf(6);
    ASSERT_EQ(nhlfesBefore.size(), 2U);

    SmallSlices();
    std::vector<Atom> request{Atom::Of(cfgi::BiSlspRecord{}, QOB_OP_BATCH_DELETE)};
    std::ranges::move(Transit(9), std::back_inserter(request));
    std::ranges::move(Transit(6, QOB_OP_SET), std::back_inserter(request));
    Post(request);
    StepInto(TNQ_JOB_TYPE_BATCH_DELETE_BISLSP, 0, [](const TNQ_JOB_CB_S& job) { return job.cursor.uiSlspCursor > 1; });
    Failover();
    Advance(60s);

    TNQ_LOCAL_S& promoted = ContextOf(Master());
    for (uint32_t name = 1; name <= 5; ++name) {
        EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(name, promoted), nullptr) << name;
        EXPECT_FALSE(labelAgent.Holds(InLabel(name, SlspDirection::Forward))) << name;
        EXPECT_FALSE(labelAgent.Holds(InLabel(name, SlspDirection::Backward))) << name;
    }
    EXPECT_TRUE(Holds(6)) << "set after the delete-all";
    EXPECT_EQ(IlmsOf(6), before) << "and left as it was";
    EXPECT_EQ(NhlfesOf(6), nhlfesBefore);
    EXPECT_TRUE(Holds(9)) << "added after the delete-all";
    EXPECT_EQ(NhlfesOf(9).size(), 2U);
    EXPECT_EQ(resm.ReservedOn(kOutIf), 2 * kBandwidth) << "the forward directions of 6 and 9";
    EXPECT_EQ(resm.ReservedOn(kOtherIf), 2 * kBandwidth) << "their backward directions";
    EXPECT_EQ(resm.Reservations().size(), 4U);
    EXPECT_EQ(promoted.config.slspBatchDeletes & TNQ_BATCH_DELETE_BISLSP, 0);
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_EQ(engine.tables.ilms.size(), 4U);
}

// Outside direct mode an interface that goes down releases the LSPs that leave by it. The release of the forward
// direction of an ingress, which has only its out-side, waits for the standby's answer; the master fails first,
// and the standby still holds that cross-connect. The promoted board smooths no LSP that the walk would not install
// as it stands, so it ages, and the walk leaves the LSP be while its interface is down.
TEST_F(StaticBiLspSwitchover, AReleaseOfTheWalkUnfinishedAtAFailoverAges) {
    SetDirectMode(false);
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Advance(3s);
    ASSERT_TRUE(Installed());

    const sim::Link standbysAnswers{.from = Standby().id, .interface = Interface::Tnqhai};
    bus.Hold(standbysAnswers);
    SetIfState(kOutIf, kIfDown);
    Failover();
    bus.Resume(standbysAnswers);
    Advance(60s);

    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, ContextOf(Master()))->ucLspState, 0);
    EXPECT_TRUE(engine.tables.nhlfes.empty());
    EXPECT_TRUE(engine.tables.ilms.empty());
    EXPECT_FALSE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(resm.ReservedOn(kOutIf), 0U);
    EXPECT_EQ(labelAgent.strayFrees, 0U);
}

// The standby only marks what an interface owes; the promoted board walks the interface again from its
// start, setting every LSP down while the engines, labels and reservations stay as they were.
TEST_F(StaticBiLspSwitchover, HalfWayThroughAnInterfaceJobLosesNothing) {
    for (uint32_t name = 1; name <= 6; ++name) config.Update(Transit(name));
    Settle();
    std::map<uint32_t, std::vector<uint32_t>> before;
    for (uint32_t name = 1; name <= 6; ++name) {
        ASSERT_EQ(TNQ_SLSPM_GetBiSlspCb(name, ContextOf(Master()))->ucLspState, 1) << name;
        before[name] = IlmsOf(name);
    }
    const uint64_t reserved = resm.ReservedOn(kOutIf);

    SmallSlices();
    sim::Ifm::Port down = ifm.At(kOutIf);
    down.state = kIfDown;
    ifm.Change(kOutIf, down);
    StepInto(TNQ_JOB_TYPE_SLSPM_IF_DOWN, kOutIf,
             [](const TNQ_JOB_CB_S& job) { return job.cursor.uniSlsp.LspNameId > 1; });
    Failover();
    Settle();

    TNQ_LOCAL_S& promoted = ContextOf(Master());
    for (uint32_t name = 1; name <= 6; ++name) {
        EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(name, promoted)->ucLspState, 0) << name;
        EXPECT_EQ(IlmsOf(name), before[name]) << name;
    }
    EXPECT_EQ(TNQ_SLSPM_FindIfCb(kOutIf, promoted)->pendingJobs, 0);
    EXPECT_EQ(resm.ReservedOn(kOutIf), reserved);

    SetIfState(kOutIf, 1);
    Advance(2s);
    for (uint32_t name = 1; name <= 6; ++name) {
        EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(name, promoted)->ucLspState, 1) << name;
        EXPECT_EQ(IlmsOf(name), before[name]) << name;
    }
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_EQ(resm.ReservedOn(kOutIf), reserved);
}

// Outside direct mode the walk sets up a bounded number of LSPs a second. The promoted board walks on from its
// own start: what the old master set up stays as it is, and the rest is set up by the new one.
TEST_F(StaticBiLspSwitchover, HalfWayThroughAWalkLapLosesNothing) {
    constexpr uint32_t kLsps = 1100;
    SetDirectMode(false);
    for (uint32_t name = 1; name <= kLsps; ++name) config.Update(Transit(name));
    Settle();
    ASSERT_TRUE(engine.tables.ilms.empty());
    Advance(1s);
    std::map<uint32_t, std::vector<uint32_t>> before;
    for (uint32_t name = 1; name <= kLsps; ++name) {
        if (Holds(name)) before[name] = IlmsOf(name);
    }
    ASSERT_FALSE(before.empty());
    ASSERT_LT(before.size(), kLsps) << "the lap is not over";

    Failover();
    Advance(10s);
    for (uint32_t name = 1; name <= kLsps; ++name) {
        ASSERT_TRUE(Holds(name)) << name;
        EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(name, ContextOf(Master()))->ucLspState, 1) << name;
    }
    for (const auto& [name, xcs] : before) EXPECT_EQ(IlmsOf(name), xcs) << name;
    EXPECT_EQ(engine.tables.ilms.size(), 2 * kLsps);
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_EQ(resm.ReservedOn(kOutIf), kLsps * kBandwidth);
}

}  // namespace

// A bound ingress LSP that direct mode installed is moved to another next hop on its interface, with more bandwidth,
// which the resource manager refuses once; the walks take over. The LSP stays up on its old out-segment, and the
// walk connects the moved direction again until it is up on the configured one, as direct mode's walk would.
TEST_F(StaticBiLsps, AMoveRefusedJustBeforeTheWalksTookOverIsCarriedOutByThem) {
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel();
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Advance(2s);
    ASSERT_TRUE(Installed());

    resm.RefuseReservations();
    cfgi::UniSlspRecord moved = Forward(kOutIf, kNextHop + 1);
    moved.bandwidth = 2 * kBandwidth;
    config.ChangeUniSlsp(moved, QOB_OP_SET);
    Settle();
    SetDirectMode(false);
    Advance(3s);
    ASSERT_EQ(engine.tables.nhlfes.size(), 1U) << engine.tables;
    EXPECT_EQ(engine.tables.nhlfes.All()[0].uiNextHop, moved.nextHop);
    EXPECT_EQ(resm.ReservedOn(kOutIf), moved.bandwidth);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// The peers' agreement holds TEM to the state of each LSP that it has bound, and the TP-OAM agent to one trail
// trace of the tunnel in the tunnel's session: each way in which they can differ is named.
TEST_F(StaticBiLsps, TheAgreementNamesAWrongReportOrTrailTrace) {
    using testing::Contains;
    using testing::HasSubstr;
    StartFaultAgent(tpOamAgent);
    SetDirectMode(true);
    Configure();
    const sim::Tunnel tunnel = AddTunnel(true);
    tem.BindStaticLsp(tunnel.stId, kLspNameId);
    Settle();
    ASSERT_THAT(sim::Disagreements(*this), IsEmpty());

    const sim::SlspReport heard = tem.slspReports.at(kLspNameId);
    struct Case {
        std::function<void(sim::SlspReport&)> change;
        const char* finding;
    };
    const Case cases[] = {
        {[](sim::SlspReport& report) { report.status = 2; }, "tem: the static LSP 7 is up but reported in state 2"},
        {[](sim::SlspReport& report) { report.outIfIndex = kOtherIf; }, "tem: the static LSP 7 is reported out of 13"},
    };
    for (const Case& each : cases) {
        each.change(tem.slspReports.at(kLspNameId));
        EXPECT_THAT(sim::Disagreements(*this), Contains(HasSubstr(each.finding)));
        tem.slspReports.at(kLspNameId) = heard;
    }
    tem.slspReports.erase(kLspNameId);
    EXPECT_THAT(sim::Disagreements(*this), Contains(HasSubstr("tem: the static LSP 7 is up but not reported")));
    tem.slspReports[kLspNameId] = heard;

    sim::Payload& session = tpOamAgent.sessions.at(sim::TpOamAgent::TunnelSession(tunnel.stId));
    const sim::Payload kept = session;
    session.resize(sizeof(gtpoami::TunnelBody));
    EXPECT_THAT(sim::Disagreements(*this), Contains(HasSubstr("has 0 trail traces")));
    session = kept;
    session[sizeof(gtpoami::TunnelBody) + 4 + offsetof(gtpoami::Ttsi, LocalTtsiTunnelId) + 3] ^= 1;
    EXPECT_THAT(sim::Disagreements(*this), Contains(HasSubstr("has the trail trace of another tunnel")));
    session = kept;
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// A tunnel leads into no static LSP but the one its primary slot names, though TEM has bound another to it: the
// judge names the tunnel that leads into the bound one.
TEST_F(StaticBiLsps, TheAgreementFindsATunnelLedIntoABoundLspThatItDoesNotName) {
    using testing::Contains;
    using testing::HasSubstr;
    SetDirectMode(true);
    sim::Tunnel named = AddTunnel();
    named.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    named.staticLspNameId = kLspNameId + 1;
    tem.Update(named);
    tem.BindStaticLsp(named.stId, kLspNameId);
    Settle();
    Configure();
    ASSERT_TRUE(Installed());
    ASSERT_NE(engine.tables.tunnels.Find(named.ftId), nullptr);
    ASSERT_EQ(engine.tables.tunnels.Find(named.ftId)->lspXcIndex, 0U) << "the slot names another LSP";
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    const TNQ_LSP_CB_S* lsp =
        TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward), ContextOf(Master()));
    ASSERT_NE(lsp, nullptr);
    fesi::Tunnel astray = *engine.tables.tunnels.Find(named.ftId);
    astray.lspXcIndex = lsp->LspXcIndex;
    engine.tables.tunnels.Update(named.ftId, astray, 0);
    EXPECT_THAT(sim::Disagreements(*this),
                Contains(HasSubstr("leads the tunnel with FtId " + std::to_string(named.ftId) + " to XC index " +
                                   std::to_string(lsp->LspXcIndex))));
}

// A bound LSP that fills its tunnel's primary slot makes the tunnel a bypass that carries the LSP's bandwidth: the
// FRR entries that the tunnel protects follow that bandwidth when the operator changes it, in place or with a move
// to another interface, as they follow a signalled LSP's, and the engines' resynchronisation then changes none of
// them.
TEST_F(StaticBiLsps, AnFrrEntryOverATunnelThatTheLspFilledFollowsTheLspsBandwidth) {
    StartStandby();
    SetDirectMode(true);
    sim::Tunnel bypass = AddTunnel();
    bypass.type |= TNQ_TNNL_TYPE_BIDIRECTIONAL;
    bypass.staticLspNameId = kLspNameId;
    tem.Update(bypass);
    tem.BindStaticLsp(bypass.stId, kLspNameId);
    Settle();
    cfgi::UniSlspRecord forward = Forward();
    Configure(forward);
    ASSERT_TRUE(Installed());
    const uint32_t xcIndex = engine.tables.tunnels.Find(bypass.ftId)->lspXcIndex;
    ASSERT_NE(xcIndex, 0U) << "the LSP fills the slot";

    const sim::Lsp guarded = rsvp.Connect(sim::Transit());
    ASSERT_EQ(guarded.code, AnswerCode::Success);
    rsvp.Bind(guarded, bypass, 777);
    Settle();
    // Each engine's FRR entry of the guarded LSP beside the bandwidth of the bound LSP's own entry.
    const auto bandwidths = [&](const sim::ForwardingEngine& each) {
        const uint32_t guardedXc = each.tables.IlmsOfLabel(rsvp.Current(guarded).inLabel).at(0).lspXcIndex;
        std::pair<uint32_t, uint32_t> found{kUnset, kUnset};
        for (const fesi::Nhlfe& nhlfe : each.tables.NhlfesOfXc(guardedXc)) {
            if (nhlfe.mainNhlfeId != 0) found.first = nhlfe.bandwidth[0];
        }
        for (const fesi::Nhlfe& nhlfe : each.tables.NhlfesOfXc(xcIndex)) found.second = nhlfe.bandwidth[0];
        return found;
    };
    const uint32_t atBind = bandwidths(engine).second;
    ASSERT_NE(atBind, 0U);
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        const auto [frr, own] = bandwidths(*each);
        EXPECT_EQ(frr, own) << "at the bind";
    }

    // A change in place, then one that moves the direction to another interface: the new out-segment takes the
    // new bandwidth while the old one waits for the standby to let it go, and goes on as the LSP's only one.
    SetIfState(kOtherIf, 1);
    struct Change {
        uint32_t outIfIndex;
        Ipv4Addr nextHop;
        uint32_t factor;
    };
    for (const Change change : {Change{kOutIf, kNextHop, 2}, Change{kOtherIf, kNextHop + 0x100, 3}}) {
        forward.outIfIndex = change.outIfIndex;
        forward.nextHop = change.nextHop;
        forward.bandwidth = change.factor * kBandwidth;
        config.ChangeUniSlsp(forward, QOB_OP_SET);
        Advance(3s);
        ASSERT_EQ(bandwidths(engine).second, change.factor * atBind)
            << "the bound LSP's own entry has the new bandwidth, by " << change.outIfIndex;
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            const auto [frr, own] = bandwidths(*each);
            EXPECT_EQ(frr, own) << "after the change by " << change.outIfIndex;
        }
    }

    const sim::HeldTables before = sim::TakeTables(*this);
    engine.Restart();
    secondEngine.Restart();
    Settle();
    EXPECT_THAT(sim::ChangedTables(before, sim::TakeTables(*this), sim::TableEvent::EngineResync), IsEmpty());
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

namespace {

// The loopback's clear timer ends before anything sets the LSP whole again: the timer's end does not give the
// engines the LSP's object back, as nothing would ever withdraw it.
TEST_F(StaticBiLsps, TheEndOfALoopbackDoesNotDownloadALoneDirection) {
    ASSERT_NO_FATAL_FAILURE(LoopBackThenSetTheForwardDirectionAlone(1));
    Advance(61s);
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_EQ(secondEngine.tables.staticLsps.Find(kLspNameId), nullptr);

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    EXPECT_TRUE(engine.tables.staticLsps.empty());
    EXPECT_TRUE(secondEngine.tables.staticLsps.empty());
}

// The same road, ended by the smoothing of a new master in the place of the timer: the smoothing takes the
// loopback off, and downloads no object for the lone direction either. A board promoted here is smoothed before the
// engines greet it, so that download would reach no engine; but the smoothing runs as a background job, and an
// engine that has subscribed to the new master before the job comes to the LSP takes what it is sent. The test
// runs that last step of the smoothing with the engines in service.
TEST_F(StaticBiLsps, TheSmoothingThatEndsALoopbackDoesNotDownloadALoneDirection) {
    ASSERT_NO_FATAL_FAILURE(LoopBackThenSetTheForwardDirectionAlone(30));
    TNQ_LOCAL_S& master = ContextOf(Master());
    {
        const zok::Board::Scope scope{Master().Platform()};
        TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(kLspNameId, master);
        ASSERT_EQ(entry->ucLoopbackFlag, 1);
        TNQ_SLSPM_ProcessBiLoopbackForSmooth(*entry, master);
    }
    Settle();
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(kLspNameId, master)->ucLoopbackFlag, 0);
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_EQ(secondEngine.tables.staticLsps.Find(kLspNameId), nullptr);

    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    EXPECT_TRUE(engine.tables.staticLsps.empty());
    EXPECT_TRUE(secondEngine.tables.staticLsps.empty());
}

// An LSP in loopback is deleted whole while the standby holds back its answers, so its cross-connects wait to be
// released, and it is not configured again. The loopback ended with the delete: the engines stop looping the LSP at
// once, not only when the release's delete takes its object.
TEST_F(StaticBiLsps, AnLspDeletedWholeWhileItsLoopedBackCrossConnectsWaitForTheStandbyIsNotLooped) {
    StartStandby();
    SetDirectMode(true);
    config.ChangeTeSite({.loopbackClTime = 1, .FrrSwitchDelayTime = 0});
    ConfigureTransit();
    config.Act(cfgi::LoopbackAction{.LspNameIndex = kLspNameId, .loopback = 1});
    Settle();
    ASSERT_EQ(engine.tables.staticLsps.Find(kLspNameId)->ucLoopback, 1);

    const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
    bus.Hold(fromStandby);
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    ASSERT_NE(TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward), ContextOf(Master())), nullptr);
    for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
        const fesi::StaticLsp* object = each->tables.staticLsps.Find(kLspNameId);
        ASSERT_NE(object, nullptr) << each->name;
        EXPECT_EQ(object->ucLoopback, 0) << each->name;
    }

    bus.Resume(fromStandby);
    Advance(2min);
    EXPECT_EQ(engine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_EQ(secondEngine.tables.staticLsps.Find(kLspNameId), nullptr);
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}

// An LSP in loopback loses its configuration, whole or a direction of it, while the standby holds back its answers,
// so its cross-connects wait to be released; the operator configures it again, by the other interface, before they
// are, and the new configuration takes them over. The loopback ended with the delete, its clear timer with it, so
// the engines must not go on looping the LSP.
TEST_F(StaticBiLsps, AnLspConfiguredAgainWhileItsLoopedBackCrossConnectsWaitForTheStandbyIsNotLooped) {
    StartStandby();
    SetDirectMode(true);
    config.ChangeTeSite({.loopbackClTime = 1, .FrrSwitchDelayTime = 0});
    for (const bool whole : {true, false}) {
        auto [forward, backward] = ConfigureTransit();
        config.Act(cfgi::LoopbackAction{.LspNameIndex = kLspNameId, .loopback = 1});
        Settle();
        ASSERT_EQ(engine.tables.staticLsps.Find(kLspNameId)->ucLoopback, 1) << whole;

        const sim::Link fromStandby{.from = Standby().id, .to = Master().id};
        bus.Hold(fromStandby);
        if (whole) {
            config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
        } else {
            config.ChangeUniSlsp(forward, QOB_OP_DELETE);
        }
        Settle();
        ASSERT_NE(TNQ_GetLspCbByKey(MakeBiStaticLspKey(kLspNameId, SlspDirection::Forward), ContextOf(Master())),
                  nullptr)
            << whole;
        forward.outIfIndex = kOtherIf;
        forward.nextHop = kNextHop + 0x100;
        if (whole) config.ChangeBiSlsp({.lspNameIndex = kLspNameId, .lsrRole = 2, .tunnelId = 1});
        config.ChangeUniSlsp(forward);
        if (whole) config.ChangeUniSlsp(backward);
        Settle();
        bus.Resume(fromStandby);
        Advance(2min);
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            const fesi::StaticLsp* object = each->tables.staticLsps.Find(kLspNameId);
            ASSERT_NE(object, nullptr) << each->name << whole;
            EXPECT_EQ(object->ucLoopback, 0) << each->name << whole;
        }
        EXPECT_THAT(sim::Disagreements(*this), IsEmpty()) << whole;
        DeleteAndExpectNothingLeft(forward, backward);
    }
}

// A soft reset makes the interface's TE link again from the configuration before its stored record brings back the
// interface manager's MTU: the transit LSP's directions, read back meanwhile, take the interface's MTU once the
// record is back, at the master and after the switchover that follows alike.
TEST_F(StoredStaticBiLsps, ADirectionKeepsItsInterfacesMtuAcrossASoftResetAndASwitchover) {
    constexpr uint32_t kIfMtu = 1450;
    sim::Ifm::Port port = ifm.At(kOutIf);
    port.mtu = kIfMtu;
    ifm.Change(kOutIf, port);
    StartStandby();
    SetDirectMode(false);
    ConfigureTransit();
    Advance(30s);
    const auto mtusOut = [&] {
        std::multiset<uint32_t> mtus;
        for (const sim::ForwardingEngine* each : {&engine, &secondEngine}) {
            for (const fesi::Nhlfe& nhlfe : each->tables.nhlfes.All()) {
                if (nhlfe.outIfIndex == kOutIf) mtus.insert(nhlfe.mtu);
            }
        }
        return mtus;
    };
    const std::multiset<uint32_t> wanted{kIfMtu, kIfMtu, kIfMtu, kIfMtu};
    ASSERT_EQ(mtusOut(), wanted);

    SoftReset();
    Advance(30s);
    EXPECT_EQ(mtusOut(), wanted) << "after the soft reset";
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());

    Switchover();
    Advance(30s);
    EXPECT_EQ(mtusOut(), wanted) << "after the switchover";
    EXPECT_THAT(sim::Disagreements(*this), IsEmpty());
}
}  // namespace
