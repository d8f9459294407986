// P2MP LSPs of another ingress from outside: RSVP connects their branches and tells their leaves, and a
// leaf that goes may change what the router is to the LSP.
#include "sim/agreement/agreement.h"
#include "sim/agreement/event_tables.h"
#include "store/index_pool.h"
#include "store/session.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/tnqhai.h"

using namespace sim;

namespace {

struct Held {
    NodeRole role;
    std::vector<uint32_t> leaves;  // addresses, in key order
    bool operator==(const Held&) const = default;
    friend void PrintTo(const Held& held, std::ostream* out) {
        *out << "role " << int(Raw(held.role)) << ", leaves";
        for (uint32_t leaf : held.leaves) *out << " 0x" << std::hex << leaf << std::dec;
    }
};

class P2mpRoad : public WorkingRouterTest {
protected:
    explicit P2mpRoad(::SoftReset softReset = ::SoftReset::Unsupported) : WorkingRouterTest(softReset) {
        StartStandby();
        for (ForwardingEngine* each : {&engine, &secondEngine}) {
            each->subscriptions.push_back(FESI_TABLE_P2MP);
            each->Restart();
        }
        Settle();
    }

    std::optional<Held> HeldBy(ControlBoard& board, const TNQ_LSP_KEY_S& key) {
        const zok::Board::Scope scope{board.Platform()};
        const TNQ_LSP_CB_S* lsp = ContextOf(board).lsps.byKey.Find(key);
        if (!lsp) return std::nullopt;
        Held held{lsp->LsrRole, {}};
        for (const TNQ_LEAF_CB_S& leaf : lsp->leaves) held.leaves.push_back(leaf.key.address);
        return held;
    }

    // Connects the branches of LSP 1 and tells the leaves behind the first two: the router is a transit.
    void ConnectTransit(const std::vector<Lsp>& branches) {
        rsvp.AskToConnect(branches);
        Settle();
        rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
        Settle();
    }

    // The same with SLA subscribed to the LSP's branches.
    TNQ_LSP_KEY_S ConnectSubscribedTransit(const std::vector<Lsp>& branches) {
        StartClient(sla);
        ConnectTransit(branches);
        sla.SubscribeBranches(branches[0].key);
        Settle();
        return branches[0].key;
    }

    // A tunnel of TEM's, up over RSVP's ingress LSP n, to protect branches with.
    std::pair<Tunnel, Lsp> UpBypass(uint32_t n) {
        const Tunnel bypass = tem.Add(P2pTunnel(n));
        Lsp lsp = rsvp.Connect(Ingress(n));
        tem.Update(bypass.Up());
        return {bypass, lsp};
    }

    // The P2MP egress tunnels that the tunnel agent holds.
    size_t EgressTunnels() const {
        return std::ranges::count_if(tunnelAgent.Tunnels(),
                                     [](const auto& each) { return each.second.classId == TNLMI_CLASS_P2MP; });
    }

    // {ILM roles and bud flags, NHLFE count} at an engine.
    static std::pair<std::vector<std::pair<int, int>>, size_t> AtEngine(const ForwardingEngine& each) {
        std::vector<std::pair<int, int>> ilms;
        for (const fesi::P2mpIlm& ilm : each.tables.p2mpIlms.All()) ilms.emplace_back(ilm.role, ilm.budFlag);
        return {ilms, each.tables.p2mpNhlfes.size()};
    }
};

TEST_F(P2mpRoad, ABudThatLosesItsLocalLeafPassesTheTreeOnAndKeepsItAcrossASwitchover) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    rsvp.AskToConnect(branches);
    Settle();
    for (const Lsp& branch : branches) ASSERT_EQ(rsvp.Current(branch).code, AnswerCode::Success);
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    const std::vector<uint32_t> all{P2mpLeaf(1, 1).address, P2mpLeaf(1, 2).address, P2mpLocalLeaf(1).address};
    for (ControlBoard* board : {&Master(), &Standby()}) {
        const std::optional<Held> held = HeldBy(*board, key);
        ASSERT_TRUE(held);
        EXPECT_THAT(held->leaves, testing::UnorderedElementsAreArray(all));
    }
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_EQ(AtEngine(*each), (std::pair{std::vector<std::pair<int, int>>{{6, 1}}, size_t{2}})) << each->name;
    }

    rsvp.DeleteLeaves(key, std::vector{P2mpLocalLeaf(1)});
    Settle();
    for (ControlBoard* board : {&Master(), &Standby()}) {
        const std::optional<Held> held = HeldBy(*board, key);
        ASSERT_TRUE(held);
        EXPECT_THAT(held->leaves, testing::UnorderedElementsAre(P2mpLeaf(1, 1).address, P2mpLeaf(1, 2).address));
    }
    EXPECT_EQ(HeldBy(Master(), key)->role, NodeRole::Transit);
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_EQ(AtEngine(*each), (std::pair{std::vector<std::pair<int, int>>{{2, 0}}, size_t{2}})) << each->name;
    }

    const std::optional<Held> before = HeldBy(Master(), key);
    const std::vector<ForwardingTables> tables{engine.tables, secondEngine.tables};
    Switchover();
    Advance(60s);
    EXPECT_TRUE(rsvp.errors.empty());
    EXPECT_EQ(HeldBy(Master(), key), before);
    EXPECT_EQ(engine.tables, tables[0]);
    EXPECT_EQ(secondEngine.tables, tables[1]);

    // The LSP goes with its segments and its leaves.
    rsvp.Release(branches);
    Settle();
    EXPECT_EQ(HeldBy(Master(), key), (Held{NodeRole::Transit, before->leaves}));
    rsvp.DeleteLeaves(key, std::vector{P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
    Settle();
    EXPECT_EQ(HeldBy(Master(), key), std::nullopt);
    EXPECT_EQ(HeldBy(Standby(), key), std::nullopt);
    EXPECT_TRUE(engine.tables.P2mpAndGmplsEmpty());
    EXPECT_TRUE(secondEngine.tables.P2mpAndGmplsEmpty());
}

// An update that told the local leaf, or a deletion that named it, is lost; the smoothing then gives the leaf
// or ages it, and the role follows there: at the engines and at the tunnel agent, which holds a bud's egress
// tunnel.
TEST_F(P2mpRoad, TheRoleFollowsALeafThatASmoothingGivesOrAges) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    ConnectTransit(branches);
    const auto smooth = [&] {
        for (int pass = 0; pass < 2; ++pass) {
            rsvp.Register();
            Advance(60s);
        }
    };
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Transit);

    bus.Drop({.from = rsvp.id});
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Transit);
    ASSERT_EQ(EgressTunnels(), 0U);
    smooth();
    EXPECT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
    EXPECT_EQ(EgressTunnels(), 1U);
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_EQ(AtEngine(*each), (std::pair{std::vector<std::pair<int, int>>{{6, 1}}, size_t{2}})) << each->name;
    }

    bus.Drop({.from = rsvp.id});
    rsvp.DeleteLeaves(key, std::vector{P2mpLocalLeaf(1)});
    Settle();
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
    smooth();
    EXPECT_EQ(HeldBy(Master(), key)->role, NodeRole::Transit);
    EXPECT_EQ(EgressTunnels(), 0U);
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_EQ(AtEngine(*each), (std::pair{std::vector<std::pair<int, int>>{{2, 0}}, size_t{2}})) << each->name;
    }
    EXPECT_TRUE(rsvp.errors.empty());
}

// A transit LSP whose branches name no leaf gains its leaves by a smoothing, after a lost update. The smoothing
// gives them one by one, the local one first, so the LSP is an egress on the way to a bud; it ends here and is
// up, and the tunnel agent holds its egress tunnel.
TEST_F(P2mpRoad, ALocalLeafThatASmoothingGivesFirstAnnouncesTheEgressTunnel) {
    std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    for (Lsp& each : branches) each.moreTlvs = {};
    const TNQ_LSP_KEY_S key = branches[0].key;
    rsvp.AskToConnect(branches);
    Settle();
    ASSERT_EQ(HeldBy(Master(), key), (Held{NodeRole::Transit, {}}));

    bus.Drop({.from = rsvp.id});
    rsvp.UpdateLeaves(branches[0], {P2mpLocalLeaf(1), P2mpLeaf(1, 1)});
    Settle();
    ASSERT_EQ(EgressTunnels(), 0U);
    for (int pass = 0; pass < 2; ++pass) {
        rsvp.Register();
        Advance(60s);
    }
    ASSERT_TRUE(HeldBy(Master(), key));
    EXPECT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
    EXPECT_THAT(HeldBy(Master(), key)->leaves,
                testing::UnorderedElementsAre(P2mpLocalLeaf(1).address, P2mpLeaf(1, 1).address));
    EXPECT_EQ(EgressTunnels(), 1U);
    EXPECT_TRUE(rsvp.errors.empty());
}

// Deletions of leaves are lost, and RSVP's smoothing ages the leaves: the standby lets each go as the master
// does, and with the last leaf of an LSP that has no segment left the LSP and its session, whose FtId the
// master is free to give again.
TEST_F(P2mpRoad, LeavesThatASmoothingAgesGoFromTheStandbyTooAndTheLastTakesTheLspAndSession) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    ConnectTransit(branches);
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    const auto age = [&](const std::vector<tnqi::Leaf>& leaves) {
        bus.Drop({.from = rsvp.id});
        rsvp.DeleteLeaves(key, leaves);
        Settle();
        for (int pass = 0; pass < 2; ++pass) {
            rsvp.Register();
            Advance(60s);
        }
    };

    age({P2mpLocalLeaf(1)});
    ASSERT_TRUE(HeldBy(Master(), key));
    EXPECT_THAT(HeldBy(Master(), key)->leaves,
                testing::UnorderedElementsAre(P2mpLeaf(1, 1).address, P2mpLeaf(1, 2).address));
    EXPECT_EQ(HeldBy(Standby(), key), HeldBy(Master(), key));

    rsvp.Release(branches);
    Settle();
    ASSERT_TRUE(HeldBy(Standby(), key));
    ASSERT_FALSE(ContextOf(Standby()).lsps.sessions.Empty());
    age({P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
    EXPECT_EQ(HeldBy(Master(), key), std::nullopt);
    EXPECT_EQ(HeldBy(Standby(), key), std::nullopt);
    EXPECT_TRUE(ContextOf(Master()).lsps.sessions.Empty());
    EXPECT_TRUE(ContextOf(Standby()).lsps.sessions.Empty());
    EXPECT_TRUE(rsvp.errors.empty());
}

// The master gives a P2MP session an FtId that a stale block on the standby, a session or a tunnel, still holds.
// The standby lends the FtId to both; whichever goes first leaves it held for the other, and the last gives it
// back, so that a promoted standby cannot give it to a third.
TEST_F(P2mpRoad, AnFtIdThatAStaleBlockOnTheStandbyHoldsGoesBackOnlyWithTheLastOfItsHolders) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    for (const bool staleIsTunnel : {false, true}) {
        for (const bool staleGoesFirst : {true, false}) {
            const auto story = testing::Message() << (staleIsTunnel ? "a tunnel" : "a session") << " going "
                                                  << (staleGoesFirst ? "first" : "last");
            ControlBoard& standby = Standby();
            TNQ_LOCAL_S& at = ContextOf(standby);
            bus.Hold(standby);
            ConnectTransit(branches);
            const uint32_t ftId = [&] {
                const zok::Board::Scope scope{Master().Platform()};
                return TNQ_GetFtIdForEgressTunnelByLspKey(branches[0].key, ContextOf(Master()));
            }();
            ASSERT_NE(ftId, TNQ_INVALID_INDEX) << story;

            TNQ_TUNNEL_KEY_S staleKey{};
            TNQ_TUNNEL_CB_S* staleTunnel = nullptr;
            const auto makeStale = [&] {
                const zok::Board::Scope scope{standby.Platform()};
                if (!staleIsTunnel) {
                    staleKey = MakeTunnelKey(TunnelKeyType::P2mp, 9, 9, 9);
                    return TNQ_SlaveCreateSessionCb(staleKey, ftId, at) == TNQ_OK;
                }
                TNQ_HAI_TNL_INFO_S image{};
                image.TunnelKey = P2pTunnel(9).key;
                image.FTunnelId = ftId;
                image.TnnlType = TNQ_TNNL_TYPE_P2P;
                staleTunnel = TNQ_SlaveCreateTunnelCb(image, at);
                if (!staleTunnel) return false;
                // As the last batch brought it: this board cannot tell it from the master's.
                staleTunnel->BackupVerNum = at.ha.backupVersion;
                return true;
            };
            const auto dropStale = [&] {
                const zok::Board::Scope scope{standby.Platform()};
                if (staleIsTunnel) return TNQ_DeleteTunnelCb(staleTunnel, at);
                TNQ_DeleteSessionCbByTnlKey(staleKey, at);
            };
            // Whether the standby's pool still lends the FtId.
            const auto lent = [&] {
                const zok::Board::Scope scope{standby.Platform()};
                uint32_t probe = ftId;
                const IndexResult result = TNQ_AllocFtId(probe, IndexMode::Given, at);
                if (result == TNQ_INDEX_OK) TNQ_FreeIndex(probe, IndexType::FtId, at);
                return result != TNQ_INDEX_OK;
            };
            ASSERT_TRUE(makeStale()) << story;
            bus.Resume(standby);
            Settle();
            ASSERT_EQ(TNQ_GetFtIdForEgressTunnelByLspKey(branches[0].key, at), ftId) << story;

            if (staleGoesFirst) {
                dropStale();
                EXPECT_TRUE(lent()) << story << ": the session still has it";
            }
            rsvp.Release(branches);
            rsvp.DeleteLeaves(branches[0].key, std::vector{P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
            Settle();
            ASSERT_EQ(TNQ_GetSessionCbByLspKey(branches[0].key, at), nullptr) << story;
            if (!staleGoesFirst) {
                EXPECT_TRUE(lent()) << story << ": the stale block still has it";
                dropStale();
            }
            EXPECT_FALSE(lent()) << story;
        }
    }
}

// The master gives a tunnel an FtId that a session on the standby holds, one that the last batch brought. The
// standby takes the tunnel and lends it the FtId, which goes back only with the last of the two.
TEST_F(P2mpRoad, AnFtIdThatASessionOnTheStandbyHoldsIsLentToTheMastersTunnel) {
    for (const bool sessionGoesFirst : {true, false}) {
        SCOPED_TRACE(sessionGoesFirst ? "the session going first" : "the tunnel going first");
        ControlBoard& standby = Standby();
        TNQ_LOCAL_S& at = ContextOf(standby);
        bus.Hold(standby);
        const Tunnel tunnel = tem.Add(P2pTunnel(9));
        const TNQ_TUNNEL_KEY_S sessionKey = MakeTunnelKey(TunnelKeyType::P2mp, 9, 9, 9);
        {
            const zok::Board::Scope scope{standby.Platform()};
            ASSERT_EQ(TNQ_SlaveCreateSessionCb(sessionKey, tunnel.ftId, at), TNQ_OK);
        }
        const auto dropSession = [&] {
            const zok::Board::Scope scope{standby.Platform()};
            TNQ_DeleteSessionCbByTnlKey(sessionKey, at);
        };
        const auto lent = [&] {
            const zok::Board::Scope scope{standby.Platform()};
            uint32_t probe = tunnel.ftId;
            const IndexResult result = TNQ_AllocFtId(probe, IndexMode::Given, at);
            if (result == TNQ_INDEX_OK) TNQ_FreeIndex(probe, IndexType::FtId, at);
            return result != TNQ_INDEX_OK;
        };
        bus.Resume(standby);
        Settle();
        const TNQ_TUNNEL_CB_S* copy = TNQ_FindTunnelCb(tunnel.key, at);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->FTunnelId, tunnel.ftId);
        EXPECT_NE(TNQ_GetSessionCb(sessionKey, at), nullptr);
        EXPECT_EQ(at.ha.staleSessionsDeleted, 0U);

        if (sessionGoesFirst) {
            dropSession();
            EXPECT_TRUE(lent()) << "the tunnel still has it";
        }
        tem.Delete(tunnel);
        Settle();
        ASSERT_EQ(TNQ_FindTunnelCb(tunnel.key, at), nullptr);
        if (!sessionGoesFirst) {
            EXPECT_TRUE(lent()) << "the session still has it";
            dropSession();
        }
        EXPECT_FALSE(lent());
    }
}

// A tunnel whose delete the standby missed, and that the last batch did not bring, still holds its FtId there
// when the master gives that FtId to a P2MP session. It goes then: promoted, the standby would otherwise take
// TEM's add of a tunnel of that key, made anew across the failover, for the stale one, and announce it and the
// session's egress tunnel under one FtId.
TEST_F(P2mpRoad, AStaleTunnelOnTheStandbyGoesWhenTheMastersSessionTakesItsFtId) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    ControlBoard& standby = Standby();
    TNQ_LOCAL_S& at = ContextOf(standby);
    bus.Hold(standby);
    ConnectTransit(branches);
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    const uint32_t ftId = [&] {
        const zok::Board::Scope scope{Master().Platform()};
        return TNQ_GetFtIdForEgressTunnelByLspKey(branches[0].key, ContextOf(Master()));
    }();
    ASSERT_NE(ftId, TNQ_INVALID_INDEX);
    ASSERT_EQ(EgressTunnels(), 1U);

    const Tunnel stale = P2pTunnel(9);
    {
        const zok::Board::Scope scope{standby.Platform()};
        TNQ_HAI_TNL_INFO_S image{};
        image.TunnelKey = stale.key;
        image.FTunnelId = ftId;
        image.TnnlType = TNQ_TNNL_TYPE_P2P;
        TNQ_TUNNEL_CB_S* tunnel = TNQ_SlaveCreateTunnelCb(image, at);
        ASSERT_NE(tunnel, nullptr);
        ASSERT_GT(at.ha.backupVersion, 0U);
        tunnel->BackupVerNum = at.ha.backupVersion - 1;
    }
    bus.Resume(standby);
    Settle();
    EXPECT_EQ(at.ha.staleTunnelsDeleted, 1U);

    bus.Drop({.to = Master().id, .interface = Interface::Tnqi, .type = MSG_TNQI_ADD});
    tem.AskToAdd(stale);
    Failover();
    Advance(60s);
    EXPECT_NE(tem.Tunnels().at(stale.key).ftId, ftId);
    EXPECT_EQ(EgressTunnels(), 1U);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// The shared in-segment goes while the standby has still to answer, and a local leaf comes meanwhile: the LSP
// is down, so the tunnel agent is not given its egress tunnel.
TEST_F(P2mpRoad, ALeafOnThisRouterAnnouncesNoEgressTunnelOfAnLspThatIsDown) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    ConnectTransit(branches);
    const Link toStandby{.to = Standby().id};
    bus.Hold(toStandby);
    rsvp.Release(branches[0]);
    Settle();
    rsvp.UpdateLeaves(branches[1], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    bus.Resume(toStandby);
    Settle();
    EXPECT_EQ(HeldBy(Master(), branches[0].key)->role, NodeRole::Bud);
    EXPECT_EQ(EgressTunnels(), 0U);
}

// RSVP lets the shared in-segment go with one branch and keeps the others: the branches left forward under the
// LSP's XC attribute, which the engines keep, as their resynchronisation gives it, until the last branch goes.
TEST_F(P2mpRoad, BranchesLeftWithoutTheInSegmentKeepTheXcAttributeUntilTheLastGoes) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2), P2mpBranch(1, 3)};
    ConnectTransit(branches);
    const uint32_t xc = engine.tables.p2mpNhlfes.All().at(0).lspXcIndex;
    const auto heldXc = [&](const ForwardingEngine& each) { return each.tables.xcAttrs.Find(xc) != nullptr; };
    rsvp.Release(branches[0]);
    Settle();
    ASSERT_EQ(HeldBy(Master(), branches[0].key)->role, NodeRole::Transit);
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        ASSERT_TRUE(each->tables.p2mpIlms.All().empty()) << each->name;
        ASSERT_EQ(each->tables.p2mpNhlfes.size(), 2U) << each->name;
        EXPECT_TRUE(heldXc(*each)) << each->name;
    }

    const HeldTables before = TakeTables(*this);
    engine.Restart();
    secondEngine.Restart();
    Settle();
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::EngineResync), testing::IsEmpty());

    rsvp.Release(branches[1]);
    Settle();
    EXPECT_TRUE(heldXc(engine));
    rsvp.Release(branches[2]);
    Settle();
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_TRUE(each->tables.p2mpNhlfes.All().empty()) << each->name;
        EXPECT_FALSE(heldXc(*each)) << each->name;
    }
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// After a switchover RSVP re-sends the branches that it kept without an in-segment, of a transit, of a bud and of
// an egress whose leaves behind the branches went. The LSP is down, but each branch that is here and working is
// confirmed, so that the aging takes none of them and the engines keep what they held.
TEST_F(P2mpRoad, BranchesLeftWithoutTheInSegmentStayAcrossASwitchover) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2), P2mpBranch(1, 3)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    for (const NodeRole role : {NodeRole::Transit, NodeRole::Bud, NodeRole::Egress}) {
        SCOPED_TRACE(role == NodeRole::Bud ? "bud" : role == NodeRole::Egress ? "egress" : "transit");
        const std::vector behind{P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLeaf(1, 3)};
        std::vector leaves = behind;
        if (role != NodeRole::Transit) leaves.push_back(P2mpLocalLeaf(1));
        ConnectTransit(branches);
        rsvp.UpdateLeaves(branches[0], leaves);
        if (role == NodeRole::Egress) rsvp.DeleteLeaves(key, behind);
        Settle();
        ASSERT_EQ(HeldBy(Master(), key)->role, role);
        rsvp.Release(branches[0]);
        Settle();
        ASSERT_EQ(engine.tables.p2mpNhlfes.size(), 2U);
        ASSERT_TRUE(engine.tables.p2mpIlms.All().empty());

        const HeldTables before = TakeTables(*this);
        Switchover();
        Settle();
        Advance(5s);
        Settle();
        EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
        EXPECT_THAT(rsvp.errors, testing::IsEmpty()) << "RSVP is told of no error in the LSP";
        for (const ForwardingEngine* each : {&engine, &secondEngine}) {
            EXPECT_EQ(each->tables.p2mpNhlfes.size(), 2U) << each->name;
        }
        EXPECT_EQ(HeldBy(Standby(), key), HeldBy(Master(), key));
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

        rsvp.errors.clear();
        rsvp.Release(std::span{branches}.subspan(1));
        rsvp.DeleteLeaves(key, leaves);
        Settle();
        EXPECT_TRUE(engine.tables.p2mpNhlfes.All().empty());
        EXPECT_FALSE(HeldBy(Master(), key).has_value());
        EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
    }
}

// A restarted RSVP that had lost the LSP's in-segment gives its branches alone, as this router's own; it later
// connects them again with the in-segment, as the transit LSP they are. The LSP takes that role and its session,
// so that its entries name the tree and, once a local leaf makes it a bud, the tunnel agent hears of it.
TEST_F(P2mpRoad, BranchesFirstGivenAloneAsTheRoutersOwnJoinTheSessionWhenTheInSegmentComes) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    std::vector<Lsp> alone = branches;
    for (Lsp& branch : alone) branch.role = NodeRole::Ingress;
    rsvp.AskToConnect(alone);
    Settle();
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Ingress);
    rsvp.AskToConnect(branches);
    Settle();
    for (const Lsp& branch : branches) ASSERT_EQ(rsvp.Current(branch).code, AnswerCode::Success);
    EXPECT_EQ(HeldBy(Master(), key)->role, NodeRole::Transit);
    EXPECT_EQ(HeldBy(Standby(), key)->role, NodeRole::Transit);

    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    EXPECT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
    ASSERT_EQ(EgressTunnels(), 1U);
    EXPECT_EQ(tunnelAgent.Tunnels().begin()->second.egress, key.ipv4.egress);
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        ASSERT_EQ(each->tables.p2mpIlms.size(), 1U) << each->name;
        const fesi::P2mpIlm ilm = each->tables.p2mpIlms.All().front();
        EXPECT_NE(ilm.pmoIds[0], fesi::kNone) << each->name;
        for (const fesi::P2mpNhlfe& nhlfe : each->tables.p2mpNhlfes.All()) {
            EXPECT_EQ(nhlfe.pmoId, ilm.pmoIds[0]) << each->name;
        }
    }

    Switchover();
    Advance(60s);
    EXPECT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
    EXPECT_EQ(EgressTunnels(), 1U);
}

// The shared in-segment goes, and a leaf on this router is told while there is none: once the in-segment is
// back the role follows that leaf, and the tunnel agent hears of the bud.
TEST_F(P2mpRoad, ALeafToldWhileTheInSegmentIsGoneMakesABudOnceItIsBack) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    ConnectTransit(branches);
    rsvp.Release(branches[0], RsvpClient::Part::InSegment);
    Settle();
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Transit);
    ASSERT_EQ(HeldBy(Master(), key)->leaves.size(), 3U);

    rsvp.AskToConnect(branches);
    Settle();
    for (const Lsp& branch : branches) ASSERT_EQ(rsvp.Current(branch).code, AnswerCode::Success);
    EXPECT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
    EXPECT_EQ(HeldBy(Standby(), key)->role, NodeRole::Bud);
    EXPECT_EQ(EgressTunnels(), 1U);
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_EQ(AtEngine(*each), (std::pair{std::vector<std::pair<int, int>>{{6, 1}}, size_t{2}})) << each->name;
    }
}

// RSVP tears a bud down and makes its LSP anew. The leaves of the LSP before go with a deletion, so that the
// router holds none that RSVP no longer has, and a smoothing after a switchover finds nothing to age.
TEST_F(P2mpRoad, AnLspMadeAnewAfterItsBranchesWentKeepsNoLeafOfTheOneBefore) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    ConnectTransit(branches);
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
    rsvp.Release(branches);
    Settle();
    ASSERT_EQ(HeldBy(Master(), key)->leaves.size(), 3U);

    rsvp.DeleteAllLeaves(key);
    rsvp.AskToConnect(branches);
    Settle();
    for (const Lsp& branch : branches) ASSERT_EQ(rsvp.Current(branch).code, AnswerCode::Success);
    for (ControlBoard* board : {&Master(), &Standby()}) {
        EXPECT_THAT(HeldBy(*board, key)->leaves, testing::IsEmpty());
    }
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        EXPECT_EQ(AtEngine(*each), (std::pair{std::vector<std::pair<int, int>>{{2, 0}}, size_t{2}})) << each->name;
    }

    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(60s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(EgressTunnels(), 0U);
    EXPECT_THAT(rsvp.errors, testing::IsEmpty());
}

// A smoothing that re-sends the branches of an LSP gives the leaves of their sub-LSPs, which stay when the branches
// go, as only a deletion takes a leaf away. RSVP deletes them before it makes the LSP anew: the LSP made anew holds
// only the leaves told of it, and an egress that it becomes stays so across a switchover.
TEST_F(P2mpRoad, LeavesThatASmoothingOfBranchesGaveLastUntilRsvpDeletesThem) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    rsvp.AskToConnect(branches);
    Settle();
    for (const Lsp& branch : branches) ASSERT_EQ(rsvp.Current(branch).code, AnswerCode::Success);
    ASSERT_THAT(HeldBy(Master(), key)->leaves, testing::IsEmpty());
    rsvp.Register();
    Advance(60s);
    ASSERT_FALSE(rsvp.IsSmoothing());
    const Held transit{NodeRole::Transit, {P2mpLeaf(1, 1).address, P2mpLeaf(1, 2).address}};
    ASSERT_EQ(HeldBy(Master(), key), transit);
    rsvp.Release(branches);
    Settle();
    ASSERT_EQ(HeldBy(Master(), key), transit);
    ASSERT_EQ(HeldBy(Standby(), key), transit);

    rsvp.DeleteAllLeaves(key);
    Settle();
    EXPECT_EQ(HeldBy(Master(), key), std::nullopt);
    EXPECT_EQ(HeldBy(Standby(), key), std::nullopt);
    rsvp.AskToConnect(std::vector{branches[0]});
    Settle();
    ASSERT_EQ(rsvp.Current(branches[0]).code, AnswerCode::Success);
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLocalLeaf(1)});
    Settle();
    rsvp.DeleteLeaves(key, std::vector{P2mpLeaf(1, 1)});
    Settle();
    const Held egress{NodeRole::Egress, {P2mpLocalLeaf(1).address}};
    EXPECT_EQ(HeldBy(Master(), key), egress);
    EXPECT_EQ(EgressTunnels(), 1U);

    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(60s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(HeldBy(Master(), key), egress);
    EXPECT_EQ(HeldBy(Standby(), key), egress);
    EXPECT_THAT(rsvp.errors, testing::IsEmpty());
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// RSVP deletes the leaves behind a bud's branches and keeps the branches, which now serve the local leaf alone. The
// smoothing after a switchover re-sends each branch without the sub-LSP of a leaf that is gone, so the LSP stays an
// egress and the engines keep what they held.
TEST_F(P2mpRoad, ASmoothingTellsNoLeafThatRsvpDeletedBehindABranchThatStays) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    ConnectTransit(branches);
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
    rsvp.DeleteLeaves(key, std::vector{P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
    Settle();
    const Held egress{NodeRole::Egress, {P2mpLocalLeaf(1).address}};
    ASSERT_EQ(HeldBy(Master(), key), egress);
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        ASSERT_EQ(AtEngine(*each), (std::pair{std::vector<std::pair<int, int>>{{4, 0}}, size_t{2}})) << each->name;
    }

    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(60s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(HeldBy(Master(), key), egress);
    EXPECT_EQ(HeldBy(Standby(), key), egress);
    EXPECT_THAT(rsvp.errors, testing::IsEmpty());
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    // A leaf told again is sent again.
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLocalLeaf(1)});
    Settle();
    Switchover();
    Advance(60s);
    EXPECT_EQ(HeldBy(Master(), key), (Held{NodeRole::Bud, {P2mpLeaf(1, 1).address, P2mpLocalLeaf(1).address}}));
}

// The update that told a transit leaf is lost and the smoothing gives the leaf. The standby must hold it too: a
// copy without it takes the bud role from the next update, finds nothing to delete when RSVP deletes the leaf, and
// once promoted sends the engines a bud where the master had an egress.
TEST_F(P2mpRoad, ALeafThatASmoothingGivesReachesTheStandby) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    rsvp.AskToConnect(branches);
    Settle();
    bus.Drop({.from = rsvp.id});
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
    Settle();
    for (int pass = 0; pass < 2; ++pass) {
        rsvp.Register();
        Advance(60s);
    }
    const Held transit{NodeRole::Transit, {P2mpLeaf(1, 1).address, P2mpLeaf(1, 2).address}};
    ASSERT_EQ(HeldBy(Master(), key), transit);
    EXPECT_EQ(HeldBy(Standby(), key), transit);

    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    rsvp.DeleteLeaves(key, std::vector{P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
    Settle();
    const Held egress{NodeRole::Egress, {P2mpLocalLeaf(1).address}};
    ASSERT_EQ(HeldBy(Master(), key), egress);
    EXPECT_EQ(HeldBy(Standby(), key), egress);

    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(60s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_EQ(HeldBy(Master(), key), egress);
    EXPECT_THAT(rsvp.errors, testing::IsEmpty());
}

// The standby misses the deletion of a bud's local leaf, and the batch that follows only marks its copy of the leaf.
// When RSVP then deletes the transit leaves, the copy must not take the marked leaf for the one that is left: it
// would turn egress where the master stays transit, and so would the engines' ILM once the standby is master.
TEST_F(P2mpRoad, ALeafThatTheLastBatchLackedLeavesTheStandbyWithTheNextDeletion) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    ConnectTransit(branches);
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    bus.Drop({.to = Standby().id, .type = MSG_TNQHAI_REAL_UPDATE}, 1);
    rsvp.DeleteLeaves(key, std::vector{P2mpLocalLeaf(1)});
    Advance(60s);
    const Held transit{NodeRole::Transit, {P2mpLeaf(1, 1).address, P2mpLeaf(1, 2).address}};
    ASSERT_EQ(HeldBy(Master(), key), transit);
    ASSERT_EQ(HeldBy(Standby(), key)->role, NodeRole::Transit) << "from the batch";

    rsvp.DeleteLeaves(key, std::vector{P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
    Settle();
    const Held none{NodeRole::Transit, {}};
    ASSERT_EQ(HeldBy(Master(), key), none);
    EXPECT_EQ(HeldBy(Standby(), key), none);

    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(60s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
    EXPECT_THAT(rsvp.errors, testing::IsEmpty());
}

// Branches given alone, as the router's own, then leaves told and the transit ones deleted: without an in-segment the
// master keeps the LSP's role, and so must the standby, or once master it sends the engines transit branches where
// they had the router's own.
TEST_F(P2mpRoad, ALeafDeletionLeavesTheRoleOfAnLspWithoutInSegmentOnTheStandbyToo) {
    std::vector<Lsp> alone{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    for (Lsp& branch : alone) branch.role = NodeRole::Ingress;
    const TNQ_LSP_KEY_S key = alone[0].key;
    rsvp.AskToConnect(alone);
    Settle();
    rsvp.UpdateLeaves(alone[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    rsvp.DeleteLeaves(key, std::vector{P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
    Settle();
    const Held own{NodeRole::Ingress, {P2mpLocalLeaf(1).address}};
    ASSERT_EQ(HeldBy(Master(), key), own);
    EXPECT_EQ(HeldBy(Standby(), key), own);

    const HeldTables before = TakeTables(*this);
    Switchover();
    Advance(60s);
    EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
}

// The standby hears of a bud's leaves going one by one: with the transit leaves gone first it would take the local
// leaf alone for an egress and keep that when the last leaf goes, where the master keeps the bud that it was. Be it
// RSVP's deletion of them all or the aging after its smoothing, the standby keeps the role the master keeps, and so
// do the engines across a switchover.
TEST_F(P2mpRoad, ABudThatLosesEveryLeafAtOnceKeepsItsRoleOnTheStandby) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    const std::vector leaves{P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)};
    const Held bud{NodeRole::Bud, {}};
    for (const bool aged : {false, true}) {
        SCOPED_TRACE(aged ? "aged after the smoothing" : "deleted by RSVP");
        ConnectTransit(branches);
        rsvp.UpdateLeaves(branches[0], leaves);
        Settle();
        ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Bud);
        if (aged) {
            bus.Drop({.from = rsvp.id});
            rsvp.DeleteLeaves(key, leaves);
            Settle();
            for (int pass = 0; pass < 2; ++pass) {
                rsvp.Register();
                Advance(60s);
            }
        } else {
            rsvp.DeleteLeaves(key, leaves);
            Settle();
        }
        ASSERT_EQ(HeldBy(Master(), key), bud);
        EXPECT_EQ(HeldBy(Standby(), key), bud);

        const HeldTables before = TakeTables(*this);
        Switchover();
        Advance(60s);
        EXPECT_THAT(ChangedTables(before, TakeTables(*this), TableEvent::Switchover), testing::IsEmpty());
        EXPECT_THAT(rsvp.errors, testing::IsEmpty());
        rsvp.Release(branches);
        Settle();
    }
}

TEST_F(P2mpRoad, TheOutSegmentDisplayPagesTheBranchesOfALiveLspToTheEnd) {
    std::vector<Lsp> branches;
    for (uint32_t b = 1; b <= 5; ++b) branches.push_back(P2mpBranch(1, b));
    rsvp.AskToConnect(branches);
    Settle();
    ASSERT_EQ(engine.tables.p2mpIlms.size(), 1U);
    const uint32_t xcIndex = engine.tables.p2mpIlms.All().front().lspXcIndex;
    const std::vector<ConfigAnswer> pages =
        config.Pages(Atom::Query(CLASSID_DIMDYN_P2MPTNQOUTSEG, {{14, be32{xcIndex}}}, 2));
    std::vector<size_t> perPage;
    for (const ConfigAnswer& page : pages) {
        perPage.push_back(page.records.size());
        for (const Payload& record : page.records) EXPECT_EQ(Load<be32>(record, 14), branches[0].outLabel);
    }
    EXPECT_THAT(perPage, testing::ElementsAre(2, 2, 1));
    ASSERT_EQ(pages.size(), 3U);
    EXPECT_TRUE(pages[1].more);
    EXPECT_FALSE(pages[2].more);

    // A response that holds fewer branches than were asked for ends before the branch that did not fit, and the
    // next one goes on with it.
    const auto recordsOf = [](const std::vector<ConfigAnswer>& answers) {
        std::vector<Payload> records;
        for (const ConfigAnswer& page : answers)
            records.insert(records.end(), page.records.begin(), page.records.end());
        return records;
    };
    const Atom all = Atom::Query(CLASSID_DIMDYN_P2MPTNQOUTSEG, {{14, be32{xcIndex}}}, 1000);
    const std::vector<Payload> whole = recordsOf(config.Pages(all));
    ASSERT_EQ(whole.size(), branches.size());
    auto& framework = Master().Platform().Service<zok::ConfigFramework>();
    const size_t room = framework.responseRoom;
    framework.responseRoom = 320 + 2 * whole.front().size();  // two records beside what is kept for the cursor
    const std::vector<ConfigAnswer> cramped = config.Pages(all);
    framework.responseRoom = room;
    EXPECT_GT(cramped.size(), 1U);
    EXPECT_EQ(recordsOf(cramped), whole);
}

}  // namespace

// The master's soft reset loses a transit LSP that the standby keeps with its session; RSVP then gives the branches
// alone, as this router's own, and the master takes them so, without a session. The standby's copy follows and leaves
// its session, so that once promoted it announces no egress tunnel of the LSP, which nothing would withdraw.
TEST_F(P2mpRoad, AStandbysCopyThatTheMasterTakesAsItsOwnLeavesItsSession) {
    tunnelAgent.scopes.push_back({TNLMI_CLASS_P2MP, tnlmi::kIpv4});
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = branches[0].key;
    ConnectTransit(branches);
    SoftReset();
    std::vector<Lsp> alone = branches;
    for (Lsp& branch : alone) branch.role = NodeRole::Ingress;
    rsvp.AskToConnect(alone);
    Advance(60s);
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Ingress);
    ASSERT_EQ(HeldBy(Standby(), key)->role, NodeRole::Ingress);
    const auto sessionAt = [&](ControlBoard& board) {
        const zok::Board::Scope scope{board.Platform()};
        return TNQ_GetSessionCbByLspKey(key, ContextOf(board)) != nullptr;
    };
    EXPECT_FALSE(sessionAt(Master()));
    EXPECT_FALSE(sessionAt(Standby()));

    Switchover();
    tunnelAgent.Restart();
    Advance(60s);
    EXPECT_EQ(EgressTunnels(), 0U);
    rsvp.Release(alone);
    Settle();
    EXPECT_EQ(EgressTunnels(), 0U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

class P2mpRoadWithSoftResets : public P2mpRoad {
protected:
    P2mpRoadWithSoftResets() : P2mpRoad(::SoftReset::Supported) {}
};

// The standby never hears that a transit P2MP LSP went, and the master loses it to a soft reset, so that the
// batch that follows only marks the standby's copy, which keeps its session and the session's FtId. The master,
// its pool of FtIds new, gives that FtId to the next tunnel that TEM adds: the standby takes the tunnel with it,
// and the stale session and its LSP go, so that once promoted the board tells the tunnel agent of the tunnel
// alone.
TEST_F(P2mpRoadWithSoftResets, AStaleSessionOnTheStandbyGoesWhenTheMasterGivesItsFtIdToATunnel) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    ConnectTransit(branches);
    rsvp.UpdateLeaves(branches[0], {P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    const uint32_t ftId = TNQ_GetFtIdForEgressTunnelByLspKey(branches[0].key, ContextOf(Master()));
    ASSERT_NE(ftId, TNQ_INVALID_INDEX);
    ASSERT_EQ(TNQ_GetFtIdForEgressTunnelByLspKey(branches[0].key, ContextOf(Standby())), ftId);

    bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, SIZE_MAX);
    rsvp.Release(branches);
    rsvp.DeleteLeaves(branches[0].key, std::vector{P2mpLeaf(1, 1), P2mpLeaf(1, 2), P2mpLocalLeaf(1)});
    Settle();
    bus.Calm();
    ASSERT_EQ(EgressTunnels(), 0U);
    SoftReset();
    Advance(200s);
    ASSERT_NE(TNQ_GetSessionCbByLspKey(branches[0].key, ContextOf(Standby())), nullptr);

    const Tunnel tunnel = tem.Add(P2pTunnel(9));
    Settle();
    ASSERT_EQ(tunnel.ftId, ftId);
    TNQ_LOCAL_S& standby = ContextOf(Standby());
    const TNQ_TUNNEL_CB_S* copy = TNQ_FindTunnelCb(tunnel.key, standby);
    EXPECT_NE(copy, nullptr);
    EXPECT_EQ(TNQ_GetSessionCbByLspKey(branches[0].key, standby), nullptr);
    EXPECT_FALSE(HeldBy(Standby(), branches[0].key));
    EXPECT_EQ(standby.ha.staleSessionsDeleted, 1U);

    Switchover();
    Advance(200s);
    EXPECT_TRUE(tunnelAgent.Knows(tem.Tunnels().at(tunnel.key)));
    EXPECT_EQ(EgressTunnels(), 0U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

// The same stale session on the standby, of an LSP that the master lost to a soft reset and RSVP released
// since, when the master gives its FtId to a bud's session. Promoted with both, the board told the tunnel agent
// of two egress tunnels under one FtId, and withdrew that FtId when the smoothing with RSVP aged the stale one:
// the bud's egress tunnel was lost for good. The stale session must go as soon as the bud's backup comes: the
// standby's verification, which the soft reset's new numbers start, ages it only later, and a promotion may come first.
TEST_F(P2mpRoadWithSoftResets, AStaleSessionOnTheStandbyGoesWhenTheMasterGivesItsFtIdToAnotherSession) {
    // A P2P LSP that goes first leaves its label and indexes free on both boards, so that the bud, of one branch,
    // takes the stale session's FtId but nothing of its LSP.
    const Lsp first = rsvp.Connect(Transit(5));
    const std::vector<Lsp> gone{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    ConnectTransit(gone);
    rsvp.Release(first);
    Settle();
    const uint32_t ftId = TNQ_GetFtIdForEgressTunnelByLspKey(gone[0].key, ContextOf(Master()));
    ASSERT_NE(ftId, TNQ_INVALID_INDEX);

    SoftReset();
    Advance(200s);
    rsvp.Release(gone);
    Settle();
    ASSERT_NE(TNQ_GetSessionCbByLspKey(gone[0].key, ContextOf(Standby())), nullptr);

    const std::vector<Lsp> bud{P2mpBranch(2, 1)};
    rsvp.AskToConnect(bud);
    rsvp.UpdateLeaves(bud[0], {P2mpLeaf(2, 1), P2mpLocalLeaf(2)});
    TNQ_LOCAL_S& standby = ContextOf(Standby());
    const auto budIsBackedUp = [&] {
        const zok::Board::Scope scope{Standby().Platform()};
        return TNQ_GetFtIdForEgressTunnelByLspKey(bud[0].key, standby) != TNQ_INVALID_INDEX;
    };
    while (!budIsBackedUp() && bus.Step()) continue;
    ASSERT_TRUE(budIsBackedUp());
    EXPECT_EQ(TNQ_GetFtIdForEgressTunnelByLspKey(bud[0].key, ContextOf(Master())), ftId);
    EXPECT_EQ(TNQ_GetFtIdForEgressTunnelByLspKey(bud[0].key, standby), ftId);
    EXPECT_EQ(TNQ_GetSessionCbByLspKey(gone[0].key, standby), nullptr);
    EXPECT_FALSE(HeldBy(Standby(), gone[0].key));
    EXPECT_EQ(standby.ha.staleSessionsDeleted, 1U);

    Settle();
    Switchover();
    Advance(200s);
    const auto& tunnels = tunnelAgent.Tunnels();
    ASSERT_TRUE(tunnels.contains(ftId));
    EXPECT_EQ(tunnels.at(ftId).classId, TNLMI_CLASS_P2MP);
    EXPECT_EQ(tunnels.at(ftId).egress, bud[0].key.ipv4.egress);
    EXPECT_EQ(EgressTunnels(), 1U);
    EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
}

namespace {

// The soak's judge knows a branch's MTU and what its FRR entry must say once the branch has switched to its bypass,
// whatever the engines were told behind the component's back.
TEST_F(P2mpRoad, TheAgreementFindsABranchsMtuAndFrrEntryAstray) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    ConnectTransit(branches);
    const Tunnel bypass = UpBypass(9).first;
    rsvp.Bind(branches[0], bypass, 3000);
    rsvp.Switch(branches[0]);
    Settle();
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    std::optional<std::pair<ForwardingTables::Pair, fesi::P2mpNhlfe>> main, frr;
    engine.tables.p2mpNhlfes.ForEachEntry([&](const auto& key, const fesi::P2mpNhlfe& nhlfe) {
        if (nhlfe.mainNhlfeId != 0) frr = {key, nhlfe};
    });
    ASSERT_TRUE(frr);
    engine.tables.p2mpNhlfes.ForEachEntry([&](const auto& key, const fesi::P2mpNhlfe& nhlfe) {
        if (nhlfe.nhlfeId == frr->second.mainNhlfeId) main = {key, nhlfe};
    });
    ASSERT_TRUE(main);
    EXPECT_EQ(frr->second.ucRsvpFlag & (fesi::kNhlfeBackup | fesi::kNhlfeInUse),
              fesi::kNhlfeBackup | fesi::kNhlfeInUse);
    EXPECT_EQ(uint32_t{frr->second.bypassTunnelId}, tem.Tunnels().at(bypass.key).ftId);

    struct Change {
        bool ofFrr;
        std::function<void(fesi::P2mpNhlfe&)> change;
        std::string finding;
    };
    const Change changes[] = {
        {false, [](fesi::P2mpNhlfe& nhlfe) { nhlfe.mtu = 1400; }, "with MTU 1400, not 1500"},
        {true, [](fesi::P2mpNhlfe& nhlfe) { nhlfe.ucRsvpFlag &= ~fesi::kNhlfeInUse; }, "with an FRR entry of bits"},
        {true, [](fesi::P2mpNhlfe& nhlfe) { nhlfe.bypassTunnelId = 77; }, "with an FRR entry over FtId 77"},
        {true, [](fesi::P2mpNhlfe& nhlfe) { nhlfe.mainNhlfeId = nhlfe.mainNhlfeId + 100; }, "protected by an entry"},
    };
    for (const Change& each : changes) {
        auto& [key, kept] = each.ofFrr ? *frr : *main;
        fesi::P2mpNhlfe changed = kept;
        each.change(changed);
        engine.tables.p2mpNhlfes.Update(key, changed, 0);
        EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr(each.finding))) << each.finding;
        engine.tables.p2mpNhlfes.Update(key, kept, 0);
    }
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace

namespace {

// The MTU that the agent was told of the branch of the LSP that goes out as `by` does, if it was told of one.
std::optional<uint32_t> MtuTold(const OamClient& agent, const TNQ_LSP_KEY_S& key, const Lsp& by) {
    const auto& told = agent.branches.at(key);
    const auto found = told.find({by.outIfIndex, by.outLabel, by.nextHop});
    if (found == told.end()) return std::nullopt;
    return found->second.mtu;
}

// An OAM agent subscribed to the branches of a P2MP LSP is told of a branch's new MTU, whether RSVP's update brings
// it or, the update lost, RSVP's smoothing.
TEST_F(P2mpRoad, ABranchsChangeIsToldToTheSubscriberAlsoWhenASmoothingBringsIt) {
    StartClient(sla);
    std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    ConnectTransit(branches);
    const TNQ_LSP_KEY_S key = branches[0].key;
    sla.SubscribeBranches(key);
    Settle();
    const auto mtuTold = [&](const Lsp& by) { return MtuTold(sla, key, by); };
    ASSERT_EQ(sla.branches.at(key).size(), 2u);
    ASSERT_EQ(mtuTold(branches[0]), 1500u);

    branches[0].mtu = 1450;
    rsvp.Update(branches[0]);
    Settle();
    EXPECT_EQ(mtuTold(branches[0]), 1450u) << "by RSVP's update";

    bus.Drop({.from = rsvp.id, .interface = Interface::Tnqi});
    branches[0].mtu = 1400;
    rsvp.Update(branches[0]);
    Settle();
    rsvp.Register();
    Advance(10s);
    for (const ForwardingEngine* each : {&engine, &secondEngine}) {
        std::vector<uint32_t> mtus;
        for (const fesi::P2mpNhlfe& nhlfe : each->tables.p2mpNhlfes.All()) {
            if (nhlfe.outIfIndex == branches[0].outIfIndex) mtus.push_back(nhlfe.mtu);
        }
        ASSERT_THAT(mtus, testing::ElementsAre(1400u)) << each->name << " holds the smoothed MTU";
    }
    EXPECT_EQ(mtuTold(branches[0]), 1400u) << "by RSVP's smoothing";
    EXPECT_EQ(mtuTold(branches[1]), 1500u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    // The judge names a branch told with the MTU it had before.
    auto& told = sla.branches.at(key).at({branches[0].outIfIndex, branches[0].outLabel, branches[0].nextHop});
    told.mtu = 1450;
    EXPECT_THAT(Disagreements(*this), testing::Contains(testing::HasSubstr(
                                          "was told of the branch of P2MP LSP 1 of tunnel 1 by interface " +
                                          std::to_string(branches[0].outIfIndex) + " with out-label " +
                                          std::to_string(branches[0].outLabel) + " that its MTU is 1450, not 1400")));
}

// A branch that has switched to its bypass is told by the bypass's out-segment, so its subscriber hears of the MTU
// that RSVP gives the bypass's LSP later.
TEST_F(P2mpRoad, ASwitchedBranchIsToldOfItsBypasssNewMtu) {
    StartClient(sla);
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    ConnectTransit(branches);
    auto [bypass, bypassLsp] = UpBypass(9);
    rsvp.Bind(branches[0], bypass, 3000);
    rsvp.Switch(branches[0]);
    const TNQ_LSP_KEY_S key = branches[0].key;
    sla.SubscribeBranches(key);
    Settle();
    const auto mtuTold = [&](const Lsp& by) { return MtuTold(sla, key, by); };
    ASSERT_EQ(mtuTold(bypassLsp), 1500u) << "the switched branch is told by its bypass";

    bypassLsp.mtu = 1400;
    rsvp.Update(bypassLsp);
    Settle();
    EXPECT_EQ(mtuTold(bypassLsp), 1400u);
    EXPECT_EQ(mtuTold(branches[1]), 1500u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace

namespace {

// The judge holds what the subscriber of a P2MP LSP's branches was told to the branch's own out-segment, or, once the
// branch has switched, to the first out-segment of its bypass tunnel's LSP as the engines hold it; the switch took
// the branch's own out-side from the subscriber, and no downstream is told that no branch leaves by.
TEST_F(P2mpRoad, TheAgreementFindsWhatASubscriberOfProtectedBranchesWasToldAstray) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = ConnectSubscribedTransit(branches);
    const auto [bypass, bypassLsp] = UpBypass(9);
    for (const Lsp& branch : branches) rsvp.Bind(branch, bypass, 3000);
    rsvp.Switch(branches[0]);
    Settle();
    const uint32_t ftId = tem.Tunnels().at(bypass.key).ftId;
    using OutSide = std::tuple<uint32_t, uint32_t, uint32_t>;
    const auto outSideOf = [](const Lsp& lsp) { return OutSide{lsp.outIfIndex, lsp.outLabel, lsp.nextHop}; };
    auto& told = sla.branches.at(key);
    ASSERT_TRUE(told.contains(outSideOf(bypassLsp)));
    ASSERT_TRUE(told.contains(outSideOf(branches[1])));
    ASSERT_FALSE(told.contains(outSideOf(branches[0]))) << "taken back by the switch";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    const auto named = [&](const Lsp& branch) {
        return "sla was told of the branch of P2MP LSP 1 of tunnel 1 by interface " +
               std::to_string(branch.outIfIndex) + " with out-label " + std::to_string(branch.outLabel);
    };
    const std::string switched = named(branches[0]) + ", switched to bypass FtId " + std::to_string(ftId) + ",";
    struct Case {
        OutSide at;
        std::optional<uint32_t> mtu;  // none: the downstream is not told
        std::string finding;
    };
    const Case cases[] = {
        {outSideOf(bypassLsp), 1400,
         switched + " that the bypass's out-label " + std::to_string(bypassLsp.outLabel) +
             " has MTU 1400, but engine-1 holds 1500"},
        {outSideOf(bypassLsp), std::nullopt,
         switched + " nothing by the bypass's out-segment, which engine-1 holds by interface " +
             std::to_string(bypassLsp.outIfIndex) + " with out-label " + std::to_string(bypassLsp.outLabel)},
        {outSideOf(branches[0]), 1500, switched + " as if it still left by its own out-segment"},
        {outSideOf(branches[1]), 1400, named(branches[1]) + " that its MTU is 1400, not 1500"},
        {{99, 4242, 0},
         1500,
         "sla was told of a branch of P2MP LSP 1 of tunnel 1 by interface 99 with out-label 4242, by which no branch "
         "leaves"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.finding);
        const OamClient::Branches kept = told;
        if (each.mtu) {
            told[each.at].mtu = *each.mtu;
        } else {
            told.erase(each.at);
        }
        EXPECT_THAT(Disagreements(*this), testing::Contains(each.finding));
        told = kept;
    }
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace

namespace {

// The branches of an LSP that this router heads, given alone by RSVP, are told to their subscriber as a transit
// LSP's are: a new MTU reaches it.
TEST_F(P2mpRoad, ABranchOfTheRoutersOwnLspIsToldOfItsNewMtu) {
    StartClient(sla);
    std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    for (Lsp& branch : branches) branch.role = NodeRole::Ingress;
    rsvp.AskToConnect(branches);
    Settle();
    const TNQ_LSP_KEY_S key = branches[0].key;
    ASSERT_EQ(HeldBy(Master(), key)->role, NodeRole::Ingress);
    sla.SubscribeBranches(key);
    Settle();
    ASSERT_EQ(MtuTold(sla, key, branches[0]), 1500u);

    branches[0].mtu = 1450;
    rsvp.Update(branches[0]);
    Settle();
    EXPECT_EQ(MtuTold(sla, key, branches[0]), 1450u);
    EXPECT_EQ(MtuTold(sla, key, branches[1]), 1500u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace

namespace {

// Two branches switched to the same bypass are told as one downstream, the bypass's: the one that goes leaves it to
// the other.
TEST_F(P2mpRoad, ABranchThatGoesLeavesTheBypassItSharedToTheOtherSwitchedBranch) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2), P2mpBranch(1, 3)};
    const TNQ_LSP_KEY_S key = ConnectSubscribedTransit(branches);
    const auto [bypass, bypassLsp] = UpBypass(9);
    for (const Lsp& branch : {branches[0], branches[1]}) {
        rsvp.Bind(branch, bypass, 3000);
        rsvp.Switch(branch);
    }
    Settle();
    ASSERT_EQ(MtuTold(sla, key, bypassLsp), 1500u);

    rsvp.Release(branches[0]);
    Settle();
    EXPECT_EQ(MtuTold(sla, key, bypassLsp), 1500u) << "the other switched branch still leaves by it";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    rsvp.Release(branches[1]);
    Settle();
    EXPECT_EQ(MtuTold(sla, key, bypassLsp), std::nullopt) << "gone with the last";
    EXPECT_EQ(MtuTold(sla, key, branches[2]), 1500u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace

namespace {

// A switched branch that RSVP unbinds is told by its own out-segment again, and its bypass's is no longer among its
// subscriber's downstreams, unless another switched branch still takes it.
TEST_F(P2mpRoad, AnUnboundSwitchedBranchIsNoLongerToldByItsBypass) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = ConnectSubscribedTransit(branches);
    const auto [bypass, bypassLsp] = UpBypass(9);
    for (const Lsp& branch : branches) {
        rsvp.Bind(branch, bypass, 3000);
        rsvp.Switch(branch);
    }
    Settle();
    ASSERT_EQ(MtuTold(sla, key, bypassLsp), 1500u);
    ASSERT_EQ(MtuTold(sla, key, branches[0]), std::nullopt) << "told by its bypass";

    rsvp.Unbind(branches[0]);
    Settle();
    EXPECT_EQ(MtuTold(sla, key, branches[0]), 1500u);
    EXPECT_EQ(MtuTold(sla, key, bypassLsp), 1500u) << "the other switched branch still leaves by it";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());

    rsvp.Unbind(branches[1]);
    Settle();
    EXPECT_EQ(MtuTold(sla, key, branches[1]), 1500u);
    EXPECT_EQ(MtuTold(sla, key, bypassLsp), std::nullopt);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

// A switched branch bound to another bypass leaves the one it had to the other branch switched to it.
TEST_F(P2mpRoad, ARebindLeavesTheBypassItSharedToTheOtherSwitchedBranch) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = ConnectSubscribedTransit(branches);
    const Tunnel bypass = tem.Add(P2pTunnel(9));
    const Lsp bypassLsp = rsvp.Connect(Ingress(9));
    const Tunnel other = tem.Add(P2pTunnel(8));
    rsvp.Connect(Ingress(8));
    tem.Update(bypass.Up());
    tem.Update(other.Up());
    for (const Lsp& branch : branches) {
        rsvp.Bind(branch, bypass, 3000);
        rsvp.Switch(branch);
    }
    Settle();
    rsvp.Bind(branches[0], other, 3001);
    Settle();
    EXPECT_EQ(MtuTold(sla, key, branches[0]), 1500u);
    EXPECT_EQ(MtuTold(sla, key, bypassLsp), 1500u) << "the other switched branch still leaves by it";
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace

namespace {

// RSVP's smoothing gives every record that names a branch's out-segment with the branch's protection, the leaves'
// records too: the branch stays bound, and a switch whose word was lost comes with it. The engines keep the branch's
// FRR entry, and the subscriber hears of the branch by its bypass.
TEST_F(P2mpRoad, ASmoothingKeepsABranchBoundAndBringsTheSwitchItsWordLost) {
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    const TNQ_LSP_KEY_S key = ConnectSubscribedTransit(branches);
    const auto [bypass, bypassLsp] = UpBypass(9);
    rsvp.Bind(branches[0], bypass, 3000);
    Settle();
    bus.Drop({.from = rsvp.id, .type = uint8_t{MSG_TNQI_FRR_LSP_XC}});
    rsvp.Switch(branches[0]);
    Settle();
    ASSERT_EQ(MtuTold(sla, key, bypassLsp), std::nullopt) << "the switch was lost";

    rsvp.Register();
    Advance(10s);
    EXPECT_EQ(MtuTold(sla, key, bypassLsp), 1500u);
    EXPECT_EQ(MtuTold(sla, key, branches[0]), std::nullopt) << "told by its bypass";
    EXPECT_EQ(MtuTold(sla, key, branches[1]), 1500u);
    EXPECT_THAT(Disagreements(*this), testing::IsEmpty());
}

}  // namespace
