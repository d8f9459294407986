// The records of static LSPs on their own: completeness, the records for LSP control, MTU, configuration
// stamps, static CR-LSPs in the tunnel tree, names, and the standby's refresh.
#include "config/update.h"
#include "slspm/slsp_data.h"
#include "store/interface.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

constexpr uint32_t kUnset = TNQ_SLSP_UNSET;

TNQ_SLSPM_UNISTATICLSP_S Side(uint32_t inLabel, uint32_t outLabel, uint8_t outIfCfg, uint8_t nextHopCfg,
                              uint8_t outIfType = 0) {
    TNQ_SLSPM_UNISTATICLSP_S side{};
    TNQ_SLSPM_ResetUniSlsp(side);
    side.InLabel = inLabel;
    side.OutLabel = outLabel;
    side.OutIfCfgFlg = outIfCfg;
    side.NHopCfgFlg = nextHopCfg;
    side.OutIfType = outIfType;
    return side;
}

class SlspRecords : public MasterComponentTest {};

// A direction's out side needs an out-interface, an out-label and a way to the next hop, which an interface
// of type 1 gives an ingress or egress but not a transit; its in side needs only its in-label.
TEST_F(SlspRecords, ADirectionIsCompleteByItsRoleAndSide) {
    struct Case {
        NodeRole role;
        SlspDirection direction;
        TNQ_SLSPM_UNISTATICLSP_S side;
        bool complete;
    };
    const Case cases[] = {
        {NodeRole::Ingress, SlspDirection::Forward, Side(kUnset, 1002, 1, 1), true},
        {NodeRole::Ingress, SlspDirection::Forward, Side(kUnset, 1002, 1, 0, 1), true},
        {NodeRole::Ingress, SlspDirection::Forward, Side(kUnset, 1002, 1, 0), false},
        {NodeRole::Ingress, SlspDirection::Forward, Side(kUnset, kUnset, 1, 1), false},
        {NodeRole::Ingress, SlspDirection::Backward, Side(1003, kUnset, 0, 0), true},
        {NodeRole::Transit, SlspDirection::Forward, Side(1003, 1002, 1, 0, 1), false},
        {NodeRole::Transit, SlspDirection::Backward, Side(1003, 1002, 1, 1), true},
        {NodeRole::Egress, SlspDirection::Forward, Side(1003, kUnset, 0, 0), true},
        {NodeRole::Egress, SlspDirection::Backward, Side(kUnset, 1002, 0, 1), false},
        {NodeRole::None, SlspDirection::Forward, Side(1003, 1002, 1, 1), false},
    };
    for (const Case& c : cases) {
        TNQ_SLSPM_BISTATICLSP_S entry{};
        entry.LsrRole = c.role;
        entry.Side(c.direction) = c.side;
        EXPECT_EQ(TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, c.direction, ctx), c.complete)
            << "role " << Raw(c.role) << ", direction " << Raw(c.direction);
    }
}

// An egress's backward direction leaves it: it asks for an out-segment as an ingress, but is released
// under the entry's own role. A direction's in-segment arrives by the interface the other one leaves by.
TEST_F(SlspRecords, TheRecordsOfADirectionFollowTheEntrysRole) {
    TNQ_SLSPM_BISTATICLSP_S entry{};
    entry.LspNameId = 7;
    entry.LsrRole = NodeRole::Egress;
    entry.forward = Side(1003, kUnset, 0, 0);
    entry.forward.OutIfIndex = 11;
    entry.backward = Side(kUnset, 1002, 1, 1);
    entry.backward.OutIfIndex = 12;
    entry.backward.NextHopIpAddr = 0x0A000C02;

    TNQ_COMMON_LSP_MSG_S request{};
    TNQ_SLSPM_FillCommonBisLspXc(request, entry, SlspDirection::Backward, ctx);
    EXPECT_EQ(request.ucLsrRole, NodeRole::Ingress);
    EXPECT_EQ(request.uiPresentFlags & (TNQ_TLV_FLAG_OUT_SEG | TNQ_TLV_FLAG_IN_SEG), TNQ_TLV_FLAG_OUT_SEG);
    EXPECT_EQ(request.out.uiOutIfIndex, 12U);
    EXPECT_EQ(request.out.stNextHop, 0x0A000C02U);
    EXPECT_EQ(request.usLspKind, 19);
    EXPECT_EQ(request.ring.BackupLabel, kUnset) << "no ring";
    EXPECT_NE(request.uiPresentFlags & TNQ_TLV_FLAG_RING_INFO, 0U);

    TNQ_REL_LSP_MSG_S release{};
    TNQ_SLSPM_FillReleaseBiSlspXc(release, entry, SlspDirection::Backward, ctx);
    EXPECT_EQ(release.ucLsrRole, NodeRole::Egress);
    EXPECT_EQ(release.ucReleaseFlag, TNQ_REL_FLAG_OUT_SEG);

    TNQ_COMMON_LSP_MSG_S in{};
    TNQ_SLSPM_FillCommonBisLspXc(in, entry, SlspDirection::Forward, ctx);
    EXPECT_EQ(in.uiPresentFlags & (TNQ_TLV_FLAG_OUT_SEG | TNQ_TLV_FLAG_IN_SEG), TNQ_TLV_FLAG_IN_SEG);
    EXPECT_EQ(in.in.uiInIfIndex, 12U) << "the backward direction's out-interface";
    EXPECT_EQ(in.in.uiInLabel, 1003U);
}

TEST_F(SlspRecords, TheMtuOfAnInterfaceIsTheSmallerUnlessItIsIndependent) {
    struct Case {
        uint8_t independent;
        uint32_t linkMtu;
        uint32_t mplsMtu;
        uint32_t mtu;
    };
    const Case cases[] = {{0, 9000, 1500, 1500}, {0, 1500, 9000, 1500}, {1, 1500, 9000, 9000},
                          {1, 9000, 0, 9000},    {0, 0, 0, 1500},       {1, 0, 0, 1500}};
    for (const Case& c : cases) {
        ctx.config.ucMtuIndependentFlag = c.independent;
        TNQ_IF_CB_S ifCb{};
        ifCb.Mtu = c.linkMtu;
        ifCb.MplsMtu = c.mplsMtu;
        EXPECT_EQ(TNQ_SLSPM_CalcMtuForSlsp(ifCb, ctx), c.mtu) << c.linkMtu << "/" << c.mplsMtu;
    }
}

TEST_F(SlspRecords, AStampIsNewerOnlyByItsHighWordOrThenItsLowWord) {
    EXPECT_FALSE(TNQ_SLSPM_IsCfgSeqNewer({1, 1}, {1, 1}));
    EXPECT_TRUE(TNQ_SLSPM_IsCfgSeqNewer({1, 0}, {0, 0xFFFFFFFF}));
    EXPECT_FALSE(TNQ_SLSPM_IsCfgSeqNewer({0, 0xFFFFFFFF}, {1, 0}));
    ctx.config.localSequence = {0, 0xFFFFFFFF};
    TNQ_IncLocalCfqSeq(ctx);
    EXPECT_EQ(ctx.config.localSequence, (ConfigurationSequence{1, 1}));
}

// The tunnel tree is ordered by the key that an update changes: the CR-LSP is found by its new key, not its
// old, and leaves the tree when it stops being an egress.
TEST_F(SlspRecords, AnUpdatedCrLspIsFoundByItsNewTunnel) {
    TNQ_CFG_STATIC_CRLSP_S data{.uiLspNameIndex = 0x50001,
                                .LsrRole = NodeRole::Egress,
                                .IngressLsrId = 0x01010101,
                                .EgressLsrId = 0x02020202,
                                .InIfIndex = 11,
                                .OutIfIndex = kUnset,
                                .InLabel = 2001,
                                .OutLabel = kUnset,
                                .TunnelId = 5};
    data.name = {'c', 'r', '1'};
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateStaticCrLsp(data, crLsp, ctx), TNQ_OK);
    ASSERT_NE(crLsp, nullptr);
    EXPECT_STREQ(crLsp->name, "cr1");
    const auto keyOf = [](uint16_t tunnelId) {
        return MakeTunnelKey(TunnelKeyType::P2p, 0x02020202, tunnelId, 0x01010101);
    };
    ASSERT_EQ(TNQ_SLSPM_GetCrSlspCbByTunnel(keyOf(5), ctx), crLsp);

    data.TunnelId = 6;
    TNQ_SLSPM_UpdateStaticCrLsp(data, *crLsp, ctx);
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCbByTunnel(keyOf(6), ctx), crLsp);
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCbByTunnel(keyOf(5), ctx), nullptr);

    data.LsrRole = NodeRole::Transit;
    TNQ_SLSPM_UpdateStaticCrLsp(data, *crLsp, ctx);
    EXPECT_TRUE(ctx.slspm.crLspsByTunnel.Empty());
    EXPECT_EQ(crLsp->tunnelKey.type, TunnelKeyType{});

    TNQ_SLSPM_DeleteStaticCrLspFromTree(*crLsp, ctx);
    TNQ_SLSPM_FreeStaticCrLsp(crLsp);
    EXPECT_TRUE(ctx.slspm.crLsps.Empty());
}

// The name view is read by the name's index, the low half of the LSP's name id; without a record the
// buffer is left as it was.
TEST_F(SlspRecords, ACrLspReadsItsNameFromTheNameView) {
    cfgi::StaticLspNameRecord stored{.lspNameId = 0x0001};
    std::ranges::copy(std::string_view("to-pe2"), stored.name.begin());
    config.Store(stored);

    TNQ_CFG_STATIC_CRLSP_S data{.uiLspNameIndex = 0x70001, .LsrRole = NodeRole::Ingress, .OutIfIndex = 12};
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateStaticCrLsp(data, crLsp, ctx), TNQ_OK);
    ASSERT_NE(crLsp, nullptr);
    EXPECT_STREQ(crLsp->name, "to-pe2");

    std::array<char, TNQ_SLSP_NAME_SIZE> name{'k', 'e', 'p', 't'};
    EXPECT_EQ(TNQ_GetLspName(0x0002, name, ctx), TNQ_OK);
    EXPECT_STREQ(name.data(), "kept");

    TNQ_CFG_STATIC_LSP_S renamed{.LspNameId = 0x70001};
    std::ranges::copy(std::string_view("to-pe3"), renamed.name.begin());
    EXPECT_EQ(TNQ_SLSPM_CreateStaticLsp(renamed, ctx), TNQ_OK);
    EXPECT_STREQ(crLsp->name, "to-pe3");
    TNQ_SLSPM_CreateStaticLsp(TNQ_CFG_STATIC_LSP_S{.LspNameId = 0x70001}, ctx);
    EXPECT_STREQ(crLsp->name, "to-pe3") << "an empty name changes nothing";
}

// A promoted board acts on what the master knew: the resource-alarm flags of a bidirectional LSP and the
// down reason of a CR-LSP are kept, not only mirrored or dropped. A state other than up or down is not copied.
TEST_F(SlspRecords, TheStandbyKeepsAlarmFlagsAndDownReasons) {
    TNQ_SLSPM_BISTATICLSP_S* entry = nullptr;
    TNQ_SLSPM_BISTATICLSP_S source{};
    source.LspNameId = 9;
    source.LsrRole = NodeRole::Transit;
    ASSERT_EQ(TNQ_SLSPM_CreateBiSlspEntry(source, entry, ctx), TNQ_OK);
    ASSERT_NE(entry, nullptr);
    TNQ_SLSPM_BISTATICLSP_S backup = *entry;
    backup.ResAlarmFlag = TNQ_SLSP_RES_ALARM_BW;
    backup.ucLspState = 3;
    TNQ_SLSPM_HaRefreshBiSLspState(backup, *entry, ctx);
    EXPECT_EQ(entry->ResAlarmFlag, TNQ_SLSP_RES_ALARM_BW);
    EXPECT_EQ(entry->ucLspState, 0);

    TNQ_CFG_STATIC_CRLSP_S data{.uiLspNameIndex = 3, .LsrRole = NodeRole::Ingress, .OutIfIndex = kUnset};
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateStaticCrLsp(data, crLsp, ctx), TNQ_OK);
    TNQ_SLSPM_STATIC_CRLSP_S crBackup{};
    crBackup.uiOutIfIndex = kUnset;
    crBackup.downReason = CrLspDownReason::OutIfDown;
    TNQ_SLSPM_RefreshStaticCrLspInfo(crBackup, *crLsp, ctx);
    EXPECT_EQ(crLsp->downReason, CrLspDownReason::OutIfDown);
}

// TEM rebinding a static LSP keeps its smoothing stamp; a delete that names another tunnel keeps the binding.
TEST_F(SlspRecords, ABindingIsReboundAndOnlyItsOwnTunnelDeletesIt) {
    ctx.peers.tem.uiSmoothNum = 4;
    ASSERT_EQ(TNQ_SLSPM_AddSlspReqNodeByKey(100, 7, ctx), TNQ_OK);
    ctx.peers.tem.uiSmoothNum = 5;
    ASSERT_EQ(TNQ_SLSPM_AddSlspReqNodeByKey(101, 7, ctx), TNQ_OK);
    const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(7, ctx);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->TnlNameId, 101U);
    EXPECT_EQ(node->smoothNum, 4U);
    TNQ_SLSPM_DelSlspReqNodeByLspNameId(100, 7, ctx);
    EXPECT_NE(TNQ_SLSPM_GetSlspReqNode(7, ctx), nullptr);
    TNQ_SLSPM_DelSlspReqNodeByLspNameId(101, 7, ctx);
    EXPECT_EQ(TNQ_SLSPM_GetSlspReqNode(7, ctx), nullptr);
}

}  // namespace
