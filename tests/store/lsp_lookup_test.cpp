/*
 * Checks each way of getting from a key to a stored LSP: a tunnel key with an LSP id, a role
 * within a tunnel, a binding SID, and a reverse association. The tests build tunnels and LSPs
 * through the fixture and then write the XC indexes into the tunnel's slots themselves, so a
 * lookup by role or SID goes from the key to the tunnel, from there to an XC index, and from that
 * to the LSP. The last test leaves single lookups and sums up the members of an original tunnel.
 */
#include "store/original_tunnel.h"
#include "store/reverse_association.h"
#include "store/srte.h"
#include "tests/store/lsp_store_test.h"

namespace {

class LspLookupTest : public LspStoreTest {
protected:
    // Wraps the tunnel's FTunnelId and the role into a forward subscription key, so it takes the
    // same entry point as the Srh and binding SID lookups below. The role is cast unchecked, which
    // lets a test pass numbers that yield no LSP.
    TNQ_LSP_CB_S* ByRole(const TNQ_TUNNEL_CB_S& tunnel, uint8_t role) {
        TNQ_SUBS_LSP_KEY_S key{SubscriptionLspKeyType::Forward};
        key.unLspKey.fwd = {.uiFTunnelId = tunnel.FTunnelId, .ucPrimaryFlag = SlotRole{role}};
        return TNQ_FindLspInLocalTree(key, 0, ctx);
    }
};

TEST_F(LspLookupTest, ATunnelKeyAndAnLspIdFindTheLspOfTheirOwnFamily) {
    // Both LSPs have tunnel id 1 and LSP id 7, so nothing but the family of the key can tell them
    // apart.
    TNQ_LSP_CB_S& ipv4 = AddLsp(P2pKeyOf(1, 7));
    TNQ_LSP_CB_S& ipv6 = AddLsp(LspKeyOf(LspKeyType::Ipv6, 1, 7));
    const auto find = [&](const TNQ_TUNNEL_KEY_S& key) { return TNQ_GetLspCbByLspIdOrLspKey(key, 7, nullptr, ctx); };
    EXPECT_EQ(find(MakeTunnelKey(TunnelKeyType::P2p, kEgressId, 1, kIngressId)), &ipv4);
    EXPECT_EQ(find(MakeIpv6TunnelKey(TunnelKeyType::Ipv6, 1, kIpv6Ends)), &ipv6);
    EXPECT_EQ(find(MakeIpv6TunnelKey(TunnelKeyType::Srh, 1, kIpv6Ends)), nullptr);
    EXPECT_EQ(find(MakeTunnelKey(TunnelKeyType::P2pVc, kEgressId, 1, kIngressId)), nullptr);
    // The subscription type is Srh here, but it carries the complete key of the IPv6 LSP and
    // therefore finds it, whereas the Srh tunnel key above finds nothing.
    EXPECT_EQ(TNQ_FindLspInLocalTree({SubscriptionLspKeyType::Srh, {ipv6.key}}, 0, ctx), &ipv6);
}

TEST_F(LspLookupTest, ARoleNamesASlotOrIsWorkedOut) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1);
    TNQ_LSP_CB_S& primary = AddLsp(P2pKeyOf(1, 1));
    TNQ_LSP_CB_S& secondary = AddLsp(P2pKeyOf(1, 2));
    TNQ_LSP_CB_S& next = AddLsp(P2pKeyOf(1, 3));
    tunnel.PriLspXcIndex = primary.LspXcIndex;
    tunnel.SecLspXcIndex = tunnel.WorkingLspXcIndex = secondary.LspXcIndex;
    tunnel.PriMbbLspXcIndex = next.LspXcIndex;

    // The position in this array is the role's number, so the entries must not be reordered. The
    // secondary appears twice because the working slot holds its XC index too; a null is a role
    // that yields no LSP with these slots.
    const TNQ_LSP_CB_S* expected[] = {&primary, &secondary, nullptr, &secondary, &next, nullptr, &primary, nullptr};
    for (uint8_t role = 0; role < std::size(expected); ++role) EXPECT_EQ(ByRole(tunnel, role), expected[role]) << +role;

    // This lookup starts from the StId instead of the FTunnelId and has to agree with the table.
    for (SlotRole role : {IF_TNQI_LSP_ROLE_PRIMARY, IF_TNQI_LSP_ROLE_WORKING, IF_TNQI_LSP_ROLE_PRIMARY_MBB}) {
        EXPECT_EQ(TNQ_FindLspBaseUserKey({tunnel.StId, role}, 0, ctx), expected[role]);
    }

    // Standby is derived from the working slot: with the primary working, the secondary stands by.
    // If the working LSP is a third one, as set next, there is no standby although both slots are
    // filled.
    tunnel.WorkingLspXcIndex = primary.LspXcIndex;
    EXPECT_EQ(ByRole(tunnel, IF_TNQI_LSP_ROLE_STANDBY), &secondary);
    tunnel.WorkingLspXcIndex = next.LspXcIndex;
    EXPECT_EQ(ByRole(tunnel, IF_TNQI_LSP_ROLE_STANDBY), nullptr);
}

TEST_F(LspLookupTest, WithoutASecondaryTheBypassStandsByUntilItIsInUse) {
    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1);
    TNQ_TUNNEL_CB_S& bypass = AddTunnel(2);
    TNQ_LSP_CB_S& primary = AddLsp(P2pKeyOf(1));
    TNQ_LSP_CB_S& bypassLsp = AddLsp(P2pKeyOf(2));
    tunnel.PriLspXcIndex = primary.LspXcIndex;
    bypass.PriLspXcIndex = bypassLsp.LspXcIndex;
    AddOutSeg(primary, 1);
    // The FRR part sits on the segment of interface 2 while the LSP also has one on interface 1,
    // so the search for a bypass can't stop at a segment without FRR.
    TNQ_FRR_OUT_SEG_S& frr = Made(TNQ_CreateFrrOutSegCb(AddOutSeg(primary, 2), ctx));
    frr.ByPassTnnlFtId = bypass.FTunnelId;
    // The bypass tunnel has a primary LSP, but that has no out-segment yet and so doesn't qualify.
    // Adding one is all that changes the answer.
    EXPECT_EQ(TNQ_GetStandbyLspCb(tunnel, ctx), nullptr);

    AddOutSeg(bypassLsp, 3);
    EXPECT_EQ(TNQ_GetStandbyLspCb(tunnel, ctx), &bypassLsp);
    frr.FrrSwitched = true;
    EXPECT_EQ(TNQ_GetStandbyLspCb(tunnel, ctx), nullptr);
}

TEST_F(LspLookupTest, ABindingSidLeadsToItsTunnelsWorkingLsp) {
    TNQ_SUBS_LSP_KEY_S key{SubscriptionLspKeyType::BindingSid};
    key.unLspKey.bindingSid = 5000;
    // The SID is made before tunnel 1 exists and keeps working once it does, so the tunnel is
    // looked up at the time of the query. A second SID 5000 is refused even for another tunnel.
    TNQ_BINDING_SID_CB_S& sid = Made(TNQ_CreateBindingSidCb(5000, 1, ctx));
    EXPECT_EQ(TNQ_CreateBindingSidCb(5000, 2, ctx), nullptr);
    EXPECT_EQ(TNQ_FindBindingSidCbByKey(5000, ctx), &sid);

    TNQ_TUNNEL_CB_S& tunnel = AddTunnel(1);
    EXPECT_EQ(TNQ_FindLspInLocalTree(key, 0, ctx), nullptr);
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(1));
    tunnel.WorkingLspXcIndex = lsp.LspXcIndex;
    EXPECT_EQ(TNQ_FindLspInLocalTree(key, 0, ctx), &lsp);
    EXPECT_EQ(TNQ_ProcBindingSidLabelRetryTimer({.id = 5001}, ctx), TNQ_ERR);
}

TEST_F(LspLookupTest, AReverseLspLeadsToItsForwardTunnelUntilThatLetsGo) {
    TNQ_TUNNEL_CB_S& own = AddTunnel(9);
    TNQ_TUNNEL_CB_S& forward = AddTunnel(1);
    // No LSP has XC index 44. The lookup hands on the forward tunnel's working index as it stands.
    forward.WorkingLspXcIndex = 44;
    forward.ReverseSlspNameId = 6;
    forward.ReverseLspInfo = TNQ_New<ReverseLspParameters>(MemClass::TunnelCompanion, ctx);
    *forward.ReverseLspInfo = {own.TunnelKey, 3, 1};
    forward.ReverseLspKeyTbl = TNQ_NewArray<ReverseLspEntry>(3, MemClass::TunnelCompanion, ctx);
    // The middle entry keeps LSP id 0, so letting go has to pass over a gap to reach id 2 in the
    // last entry.
    forward.ReverseLspKeyTbl[0].LspId = 1;
    forward.ReverseLspKeyTbl[2].LspId = 2;

    TNQ_LSP_CB_S& reverse = AddLsp(P2pKeyOf(9, 1), NodeRole::Egress);
    // The same key is registered for its own tunnel first and for the forward tunnel in the loop;
    // while both have asked, the forward tunnel is the answer.
    TNQ_AddReverseAssociationNode(reverse.key, own, ctx);
    for (const auto& key : {reverse.key, P2pKeyOf(9, 2), MakeStaticCrLspKey(6), P2pKeyOf(9, 0)}) {
        TNQ_AddReverseAssociationNode(key, forward, ctx);
    }
    EXPECT_EQ(TNQ_GetFTunnelIdByLspCb(reverse, ctx), &forward);
    EXPECT_EQ(TNQ_FindXcIndexByLspKey(reverse, ctx), 44U);

    TNQ_ProcessDelReverseAssociation(forward, ctx);
    EXPECT_EQ(ctx.lsps.reverseAssociations.Size(), 1U);  // LSP id 0 names none
    EXPECT_EQ(TNQ_GetFTunnelIdByLspCb(reverse, ctx), &own);
    // The own tunnel has no working LSP set, hence 0 instead of 44.
    EXPECT_EQ(TNQ_FindXcIndexByLspKey(reverse, ctx), 0U);
}

TEST_F(LspLookupTest, AnOriginalTunnelShowsWhatItsMembersCarryTogether) {
    TNQ_TUNNEL_CB_S& original = AddTunnel(1);
    struct Member {
        uint32_t group;
        TunnelState status;
        uint32_t mtu;
        uint8_t classTypes;
    };
    // Just the first two members count: the third is down and the fourth belongs to another group.
    // Their MTUs, 500 and 600, are the lowest, so including either by mistake would show in the
    // result.
    const Member members[] = {{original.FTunnelId, TunnelState::Up, 1500, 0b11},
                              {original.FTunnelId, TunnelState::Up, 1400, 0b01},
                              {original.FTunnelId, TunnelState::Down, 500, 0b01},
                              {original.FTunnelId + 1, TunnelState::Up, 600, 0b01}};
    // The original tunnel took id 1, so the members get 2 to 5.
    uint16_t id = 1;
    for (const Member& member : members) {
        TNQ_TUNNEL_CB_S& tunnel = AddTunnel(++id);
        TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(id));
        lsp.bandwidth = {.ucBwBitmap = member.classTypes, .auiBwStart = {0xC0000000, 7}};
        tunnel.TunnelStatus = member.status;
        tunnel.TnnlMtu = member.mtu;
        tunnel.WorkingLspXcIndex = lsp.LspXcIndex;
        auto& membership = Made(TNQ_New<AssociTunnelGroupCb>(MemClass::TunnelCompanion, ctx));
        membership.key = {id, member.group, tunnel.FTunnelId};
        ctx.tunnels.associatedMembers.Insert(membership);
    }

    OriginalTunnelInfo info;
    EXPECT_FALSE(TNQ_GetOriginalTunnelFinalInfo(original, info, ctx));
    original.TunnelFlag = TNQ_TUNNEL_FLAG_ORIGINAL;
    EXPECT_TRUE(TNQ_GetOriginalTunnelFinalInfo(original, info, ctx));
    EXPECT_EQ(info.status, TunnelState::Up);
    EXPECT_EQ(info.mtu, 1400U);
    EXPECT_EQ(info.ucBwBitmap, 0b11);
    // Two times 0xC0000000 is 0x180000000, which no longer fits into 32 bits, so the sum must be
    // wider than its parts. Class type 1 stays at 7 instead of 14 because the second member has
    // that bit clear.
    EXPECT_EQ(info.bandwidth[0], 0x180000000U);
    EXPECT_EQ(info.bandwidth[1], 7U);
    while (auto* membership = ctx.tunnels.associatedMembers.PopFirst()) TNQ_Delete(membership);
}

}  // namespace
