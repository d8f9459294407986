// Tunnel groups and associated groups, as the forwarding engines, the tunnel agent and the standby see them.
#include "tests/support/router_test.h"
#include "tnq/tunnel.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr uint8_t kActiveBackup = 1;
constexpr uint8_t kLoadBalance = 0;
constexpr uint32_t kWtrMs = 10'000;

class Groups : public WorkingRouterTest {
protected:
    // An up tunnel over its own LSP, `n` also being its tunnel id.
    Tunnel UpTunnel(uint32_t n, uint8_t flags) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.flags = flags;
        tunnel = tem.Add(tunnel);
        lsps[n] = rsvp.Connect(Ingress(n));
        tem.Update(tunnel.Up());
        Settle();
        return tem.Tunnels().at(tunnel.key);
    }

    // The original O with split tunnels B (id 3) and A (id 5), whose LSPs have settled.
    void MakeGroup(uint8_t backupType) {
        original = UpTunnel(1, TNQ_TUNNEL_FLAG_ORIGINAL);
        b = UpTunnel(3, TNQ_TUNNEL_FLAG_SPLIT);
        a = UpTunnel(5, TNQ_TUNNEL_FLAG_SPLIT);
        Advance(5s);
        const Membership members[] = {Own(backupType, kWtrMs), Member(b), Member(a)};
        tem.UpdateMembers(members);
        Settle();
    }

    Membership Own(uint8_t backupType, uint32_t wtrMs) const {
        return {original.ftId, original.ftId, true, backupType, wtrMs};
    }
    Membership Member(const Tunnel& split) const { return {original.ftId, split.ftId}; }

    std::vector<uint32_t> MembersAt(const ForwardingEngine& at) const {
        std::vector<uint32_t> splits;
        for (const fesi::AssociatedTunnel& member : at.tables.associatedMembers.All()) {
            if (member.key.uiOriginalFtid == original.ftId) splits.push_back(member.key.uiSplitFtid);
        }
        return splits;
    }
    std::vector<uint32_t> MembersAtEngine() const { return MembersAt(engine); }

    Tunnel original, b, a;
    std::map<uint32_t, Lsp> lsps;  // by tunnel
};

TEST_F(Groups, TheActiveMemberFollowsTheOriginalAndComesBackAfterTheTimeToRestore) {
    MakeGroup(kActiveBackup);
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId));

    // The original goes down: B, settled and most preferred, takes over at once, before O goes.
    engine.tables.memberOperations.clear();
    tem.Update(original.Down());
    Settle();
    EXPECT_THAT(engine.tables.memberOperations,
                ElementsAre(Pair(FESI_OPER_UPDATE, Pair(original.ftId, b.ftId)),
                            Pair(FESI_OPER_DELETE, Pair(original.ftId, original.ftId))));
    EXPECT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
    EXPECT_EQ(engine.tables, secondEngine.tables);

    // It comes back: O waits out the time to restore, exactly.
    tem.Update(original.Up());
    Settle();
    Advance(std::chrono::milliseconds(kWtrMs) - 1ms);
    EXPECT_THAT(MembersAtEngine(), ElementsAre(b.ftId));
    Advance(1ms);
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId));
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
    EXPECT_THAT(tem.errors, IsEmpty());
}

TEST_F(Groups, ALoadBalanceGroupHasEveryMemberAtTheEnginesAndActiveBackupOnlyOne) {
    MakeGroup(kLoadBalance);
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId, a.ftId));

    tem.UpdateMember(Own(kActiveBackup, kWtrMs));
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId));

    tem.UpdateMember(Own(kLoadBalance, kWtrMs));
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId, a.ftId));

    tem.DeleteMember(original.ftId, a.ftId);
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(original.ftId, b.ftId));
    EXPECT_EQ(engine.tables, secondEngine.tables);
}

TEST_F(Groups, DeletingTheActiveSplitTunnelHandsTheTrafficOnAtOnce) {
    MakeGroup(kActiveBackup);
    tem.Update(original.Down());
    Settle();
    ASSERT_THAT(MembersAtEngine(), ElementsAre(b.ftId));

    rsvp.Release(lsps.at(3));
    tem.Delete(b);
    Settle();
    EXPECT_THAT(MembersAtEngine(), ElementsAre(a.ftId));
    EXPECT_TRUE(tunnelAgent.SeesUp(original));
}

TEST_F(Groups, DeletingTheOriginalTakesItsGroupAndLeavesItsMembersPlainTunnels) {
    MakeGroup(kLoadBalance);
    rsvp.Release(lsps.at(1));
    tem.Delete(original);
    Settle();
    EXPECT_THAT(engine.tables.associatedMembers.All(), IsEmpty());

    // B is in no group now, and carries its own traffic.
    tem.Update(b.Down());
    tem.Update(b.Up());
    Settle();
    EXPECT_THAT(engine.tables.associatedMembers.All(), IsEmpty());
    EXPECT_TRUE(tunnelAgent.SeesUp(b));
}

TEST_F(Groups, ATunnelGroupMarksItsWorkingTunnelOnly) {
    const Tunnel c = UpTunnel(7, 0);
    const Tunnel d = UpTunnel(8, 0);
    tem.UpdateGroup({7, 1, c.ftId, d.ftId, 0});
    Settle();
    ASSERT_TRUE(engine.tables.tunnelGroups.Find(7));
    EXPECT_EQ(engine.tables.tunnelGroups.Find(7)->workingFTunnelId, c.ftId);
    EXPECT_EQ(engine.tables.tunnels.Find(c.ftId)->tnlGrpIndex, 7u);
    EXPECT_EQ(engine.tables.tunnels.Find(d.ftId)->tnlGrpIndex, 0u);

    tem.UpdateGroup({7, 1, d.ftId, c.ftId, 0});
    Settle();
    EXPECT_EQ(engine.tables.tunnels.Find(c.ftId)->tnlGrpIndex, 0u);
    EXPECT_EQ(engine.tables.tunnels.Find(d.ftId)->tnlGrpIndex, 7u);

    tem.DeleteGroup(7);
    Settle();
    EXPECT_FALSE(engine.tables.tunnelGroups.Find(7));
    EXPECT_EQ(engine.tables.tunnels.Find(d.ftId)->tnlGrpIndex, 0u);
    EXPECT_EQ(engine.tables, secondEngine.tables);
}

}  // namespace
