// Tunnel control blocks on the master and on the standby, and tunnel groups.
#include <map>
#include <random>

#include "store/counters.h"
#include "store/static_lsp.h"
#include "store/subscription.h"
#include "store/tunnel_group.h"
#include "store/tunnel_subscription.h"
#include "tests/store/tunnel_fixture.h"

namespace {

using testing::ElementsAre;

// StandbyTunnels and Groups are aliases of this class, so all tests here share one setup. What
// sets the standby tests apart is that their tunnels arrive as images through Apply rather than as
// requests.
class Tunnels : public TunnelFixture {
protected:
    TNQ_TUNNEL_CB_S* CreateWithFtId(uint16_t tunnelId, uint32_t ftId) {
        auto request = Request(tunnelId);
        request.uiFtid = ftId;
        return Create(request);
    }

    // Derived from Request, so that a tunnel has the same key, name index and interface by either
    // road. Only the FtId is set here, from the upper range: tunnel 2 gets the first upper index
    // plus 2.
    static TNQ_HAI_TNL_INFO_S Image(uint16_t tunnelId, TunnelKeyType type = TunnelKeyType::P2p) {
        const auto request = Request(tunnelId, type);
        TNQ_HAI_TNL_INFO_S image{};
        image.TunnelKey = request.stTunnelKey;
        image.TnnlType = request.usTunnelType;
        image.StId = request.uiStId;
        image.GmplsBindIfIndex = request.uiGmplsBindIfIndex;
        image.FTunnelId = TNQ_UPPER_INDEX_RANGE.first + tunnelId;
        return image;
    }

    // Creates only when the key is unknown and then refreshes in both cases, as the creation alone
    // does not bring over the whole image. Returns null if the creation fails. The image is not
    // const because the refresh may take its table of reverse LSPs away.
    TNQ_TUNNEL_CB_S* Apply(TNQ_HAI_TNL_INFO_S& image) {
        TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelCb(image.TunnelKey, ctx);
        if (!tunnel) tunnel = TNQ_SlaveCreateTunnelCb(image, ctx);
        if (tunnel) TNQ_SlaveRefreshTnnlCb(image, *tunnel, ctx);
        return tunnel;
    }

    // All, up, down; then the same for GMPLS.
    std::array<uint32_t, 6> Counts() {
        const ObjectCounters& n = ctx.counts;
        return {n.TunnelCount,      n.UpTunnelCount,      n.DownTunnelCount,
                n.GmplsTunnelCount, n.UpGmplsTunnelCount, n.DownGmplsTunnelCount};
    }

    // Everything that a creation could leave behind.
    auto Footprint() {
        // Compared as a whole before and after an operation, so a leftover in any tree, pool or
        // counter shows, not only in the one that a test has in mind.
        const TunnelStore& s = ctx.tunnels;
        return std::tuple(Counts(), FtIdsTaken(), Blocks(MemClass::LspAndTunnel), s.byKey.Size(), s.byIpv6Key.Size(),
                          s.byFtId.Size(), s.displaced.Size(), s.byStId.Size(), s.byBindIf.Size());
    }
};

TEST_F(Tunnels, ASeededRunKeepsTreesCountsAndPoolsInStep) {
    constexpr TunnelKeyType kTypes[] = {TunnelKeyType::P2p, TunnelKeyType::P2mp, TunnelKeyType::Gmpls,
                                        TunnelKeyType::Ipv6, TunnelKeyType::Srh};
    const auto atStart = Footprint();
    const size_t blocksAtStart = Memory().LiveBlocks();
    std::mt19937 random(20);
    std::map<uint16_t, TNQ_TUNNEL_CB_S*> live;

    for (int step = 0; step < 3000; ++step) {
        // Ids run from 1 to 60, few enough that creation, refresh and deletion keep meeting the
        // same tunnels.
        const uint16_t id = 1 + random() % 60;
        // The type follows from the id, so an id stands for the same key throughout: 7 % 5 = 2
        // makes tunnel 7 always a GMPLS one.
        const TunnelKeyType type = kTypes[id % std::size(kTypes)];
        auto image = Image(id, type);
        image.TunnelStatus = TunnelState(random() % 4);
        // A third of the images carry no name index. The others have one of two that belong to the
        // id alone, 5014 or 5015 for tunnel 7, so a refresh can rename a tunnel but never clash
        // with another.
        image.StId = random() % 3 == 0 ? 0 : 5000 + 2 * id + random() % 2;

        if (!live.contains(id)) {
            auto request = Request(id, type);
            // A third of the requests bring their own FtId. It has to be reserved in the pool like
            // a drawn one, since the check below expects one FtId taken per live tunnel.
            if (random() % 3 == 0) request.uiFtid = 900'000 + id;
            // Tunnels made from images and from requests live side by side, and either sort is
            // later refreshed or deleted in the same way.
            live[id] = random() % 3 == 0 ? Apply(image) : Create(request);
            ASSERT_NE(live[id], nullptr);
        } else if (random() % 2 == 0) {
            Apply(image);
        } else {
            TNQ_DeleteTunnelCb(live[id], ctx);
            live.erase(id);
            // The key comes from the image, because the tunnel's own went with its block.
            ASSERT_EQ(TNQ_FindTunnelCb(image.TunnelKey, ctx), nullptr);
        }

        // Recomputed from the live tunnels after each step, so a counter that drifts is caught at
        // the step that did it.
        std::array<uint32_t, 6> expected{};
        uint32_t named = 0;
        for (auto [_, tunnel] : live) {
            const bool gmpls = tunnel->TunnelKey.type == TunnelKeyType::Gmpls;
            ASSERT_EQ(TNQ_FindTunnelCb(tunnel->TunnelKey, ctx), tunnel);
            ASSERT_EQ(TNQ_GetTunnelCBByFtid(tunnel->FTunnelId, ctx), tunnel);
            // Zero means no name index, and a search for it must find nothing even while several
            // tunnels have none.
            ASSERT_EQ(TNQ_GetTunnelCBByStid(tunnel->StId, ctx), tunnel->StId != 0 ? tunnel : nullptr);
            // Each request and image carries an interface, but only GMPLS tunnels may be found by
            // it.
            ASSERT_EQ(TNQ_GetTunnelCBByBindIf(2000 + tunnel->TunnelKey.tunnelId, ctx), gmpls ? tunnel : nullptr);
            named += tunnel->StId != 0;
            // IPv6 tunnels are in the trees but not in the counters, so the name index is tallied
            // before this line and the columns after it.
            if (tunnel->TunnelKey.IsIpv6()) continue;
            // Whatever is not Up counts as down, which covers the remaining states that the random
            // images set.
            const size_t status = tunnel->TunnelStatus == TunnelState::Up ? 1 : 2;
            // A GMPLS tunnel counts twice: one that is up raises columns 0 and 1 and also 3 and 4,
            // whereas a P2P tunnel that is down raises only 0 and 2.
            for (size_t column : {size_t{0}, status}) {
                ++expected[column];
                expected[3 + column] += gmpls;
            }
        }
        ASSERT_EQ(Counts(), expected) << "step " << step;
        ASSERT_EQ(FtIdsTaken(), live.size());
        ASSERT_EQ(ctx.tunnels.byStId.Size(), named);
    }

    for (auto& [_, tunnel] : live) TNQ_DeleteTunnelCb(tunnel, ctx);
    EXPECT_EQ(Footprint(), atStart);
    // Covers the blocks of all classes, where the footprint looks at that of the tunnels alone.
    EXPECT_EQ(Memory().LiveBlocks(), blocksAtStart);
}

TEST_F(Tunnels, ACreationThatFailsLeavesNothingBehind) {
    // Supplies what the later requests collide with: a key, a name index, an interface and an
    // FtId. It is a GMPLS tunnel because only those are found by interface.
    TNQ_TUNNEL_CB_S* first = Create(Request(1, TunnelKeyType::Gmpls));
    const auto before = Footprint();
    using Msg = TNQ_COMMON_LSP_TUNNEL_MSG_S;
    // Each entry spoils one thing in a request that would otherwise succeed, so the failure can be
    // put down to that one.
    const std::pair<const char*, std::function<void(Msg&)>> cases[] = {
        {"key", [&](Msg& request) { request.stTunnelKey = first->TunnelKey; }},
        {"name index", [&](Msg& request) { request.uiStId = first->StId; }},
        {"interface", [&](Msg& request) { request.uiGmplsBindIfIndex = first->GmplsBindIfIndex; }},
        {"memory", [&](Msg&) { FailNext(MemClass::LspAndTunnel); }},
    };
    for (const auto& [lacking, spoil] : cases) {
        // Zero lets the pool choose, 77 asks for a free FtId, and the last is shared with the
        // living tunnel. A failed creation must give back the first two but leave the third with
        // its holder.
        for (uint32_t ftId : {0U, 77U, first->FTunnelId}) {
            SCOPED_TRACE(testing::Message() << lacking << ", FtId " << ftId);
            auto request = Request(2, TunnelKeyType::Gmpls);
            request.uiFtid = ftId;
            spoil(request);
            EXPECT_EQ(Create(request), nullptr);
            EXPECT_EQ(TakeFaults(), 1U);
            EXPECT_EQ(Footprint(), before);
            // The failed tunnel asked for this FtId in one of the rounds, and must not have
            // displaced the tunnel that is found by it.
            EXPECT_EQ(TNQ_GetTunnelCBByFtid(first->FTunnelId, ctx), first);
        }
    }
}

TEST_F(Tunnels, AnExhaustedPoolIsReportedAndMakesNoTunnel) {
    ZOBAN_POOL_ID& pool = ctx.lsps.pools.auiSelfPoolId.ftId;
    ZOBAN_DestroyPool(pool);
    // The new pool holds a single FtId, which the first tunnel uses up. The footprint's number of
    // FtIds is then no true count, as it is reckoned from the full range, but it still serves to
    // compare before and after.
    ZOBAN_CreatePool(TNQ_MemHandle(MemClass::IndexPool, ctx), {1, 1}, pool);
    ctx.config.ucTavuAppSwitch = HealthSwitch::On;
    ASSERT_NE(Create(Request(1)), nullptr);
    const auto before = Footprint();

    EXPECT_EQ(Create(Request(2)), nullptr);
    EXPECT_EQ(Footprint(), before);
    EXPECT_GE(Errors(ErrorType::AllocIndex), 1U);
    EXPECT_NE(ctx.diag.health.Find(HealthCode::AllocFtIdFail), nullptr);
}

TEST_F(Tunnels, AGivenFtIdIsNotHandedOutAgain) {
    ASSERT_EQ(CreateWithFtId(1, 1)->FTunnelId, 1U);
    // If the given FtId were not also reserved in the pool, the pool could draw it for this
    // tunnel.
    EXPECT_NE(Create(Request(2))->FTunnelId, 1U);
}

TEST_F(Tunnels, AGivenFtIdIsFreedOnlyIfItWasTakenForTheTunnel) {
    uint32_t somebodyElses = 0;
    TNQ_AllocFtId(somebodyElses, IndexMode::Fresh, ctx);
    // One FtId was taken by someone else beforehand, the other lies beyond both ranges. The tunnel
    // may use either but has reserved neither, so its deletion must not free them.
    for (uint32_t ftId : {somebodyElses, TNQ_UPPER_INDEX_RANGE.last + 1}) {
        TNQ_TUNNEL_CB_S* tunnel = CreateWithFtId(1, ftId);
        EXPECT_EQ(TNQ_GetTunnelCBByFtid(ftId, ctx), tunnel);
        TNQ_DeleteTunnelCb(tunnel, ctx);
    }
    // The one still taken is the FtId allocated at the start of the test; a deletion that freed
    // too much would give 0.
    EXPECT_EQ(FtIdsTaken(), 1U);
    EXPECT_EQ(Errors(ErrorType::FreeIndex), 0U);
}

TEST_F(Tunnels, ASharedFtIdFindsTheNewestAndGoesWithTheLast) {
    // Starts sorted, so next_permutation passes through all 3! = 6 orders of deletion before it
    // reports false and ends the loop.
    std::array<size_t, 3> order{0, 1, 2};
    do {
        // The elements of a braced list are evaluated from left to right, so the third tunnel is
        // certain to be the newest.
        std::array tunnels{CreateWithFtId(1, 5), CreateWithFtId(2, 5), CreateWithFtId(3, 5)};
        EXPECT_EQ(TNQ_FindTunnelCb(Request(1).stTunnelKey, ctx), tunnels[0]);
        for (size_t next : order) {
            EXPECT_EQ(TNQ_GetTunnelCBByFtid(5, ctx), tunnels[2]);
            // The FtId stays reserved as long as one of the three tunnels uses it, whichever goes
            // first.
            EXPECT_EQ(FtIdsTaken(), 1U);
            TNQ_DeleteTunnelCb(tunnels[next], ctx);
        }
        EXPECT_EQ(FtIdsTaken(), 0U);
    } while (std::ranges::next_permutation(order).found);
    // In each of the 6 rounds the second and the third tunnel meet an FtId in use, which makes 6 *
    // 2 = 12.
    EXPECT_EQ(Errors(ErrorType::WrongHaState), 12U);
}

TEST_F(Tunnels, AreFoundByTheKeysOfTheirLsps) {
    const Ipv4LspId ends{kEgress, kIngress, 9, 9};
    const TNQ_TUNNEL_CB_S* p2p = Create(Request(1));
    // No tunnel has name index 999, as the P2P tunnel has 1001. Static LSP 7 must lead to that
    // tunnel all the same once its node is added.
    TNQ_AddSlspNode(7, 999, ctx);
    TNQ_AddSlspNode(7, p2p->StId, ctx);
    // Static keys reach their tunnel through the node added above, the others through tunnel id,
    // ends and type. The type has to match: id 4 with an SRH key finds nothing, because tunnel 4
    // is an IPv6 one, and neither does id 1 with an SR-TE key.
    const std::pair<TNQ_LSP_KEY_S, const TNQ_TUNNEL_CB_S*> cases[] = {
        {MakeLspKey(LspKeyType::P2p, 1, 9, ends), p2p},
        {MakeLspKey(LspKeyType::P2mp, 2, 9, ends), Create(Request(2, TunnelKeyType::P2mp))},
        {MakeLspKey(LspKeyType::Gmpls, 3, 9, ends), Create(Request(3, TunnelKeyType::Gmpls))},
        {MakeIpv6LspKey(LspKeyType::Ipv6, 4, 9, kEnds), Create(Request(4, TunnelKeyType::Ipv6))},
        {MakeIpv6LspKey(LspKeyType::Srh, 5, 9, kEnds), Create(Request(5, TunnelKeyType::Srh))},
        {MakeStaticCrLspKey(7), p2p},
        {MakeBiStaticLspKey(7, SlspDirection::Backward), p2p},
        {MakeStaticCrLspKey(8), nullptr},
        {MakeIpv6LspKey(LspKeyType::Srh, 4, 9, kEnds), nullptr},
        {MakeLspKey(LspKeyType::SrTe, 1, 9, ends), nullptr},
    };
    for (const auto& [key, tunnel] : cases) EXPECT_EQ(TNQ_FindTnnlCbByLspKey(key, ctx), tunnel) << Raw(key.type);

    EXPECT_EQ(TNQ_GetTunnelIdByFtid(p2p->FTunnelId, ctx), 1);
    // The entry is the SRH tunnel. Its id is 5, but the search by FtId answers 0 for it.
    EXPECT_EQ(TNQ_GetTunnelIdByFtid(cases[4].second->FTunnelId, ctx), 0);
    TNQ_DelSlspNode(7, ctx);
    // One deletion is enough for both additions made under 7.
    EXPECT_EQ(Blocks(MemClass::StaticLsp), 0U);
}

TEST_F(Tunnels, OnlyThePartsThatTheRequestMarksAreTaken) {
    auto request = Request(1);
    request.stBfdInfo.uiTx = 10;
    request.stTunnelBfdInfo.uiTx = 20;
    request.stOamInfo.OamType = 3;
    // Only the tunnel's BFD part is marked. The LSP's BFD and the OAM part are filled in as well,
    // to show that unmarked values are ignored.
    request.ucPresentFlags = TNQ_TNNL_FLAG_TUNNEL_BFD_INFO;
    // A new tunnel starts down whatever state the request claims.
    request.ucTunnelStatus = TunnelState::Up;
    ctx.peers.tem.uiSmoothNum = 4;

    const TNQ_TUNNEL_CB_S& tunnel = *Create(request);
    EXPECT_EQ(tunnel.LspBfdPara.uiTx, 0U);
    EXPECT_EQ(tunnel.TnlBfdPara.uiTx, 20U);
    EXPECT_EQ(tunnel.OamInfo.OamType, 0);
    EXPECT_EQ(tunnel.TunnelStatus, TunnelState::Down);
    EXPECT_EQ(tunnel.OriginalFtid, TNQ_INVALID_INDEX);
    EXPECT_EQ(tunnel.TnnlSmoothNumber, 4U);
}

TEST_F(Tunnels, MismatchDetailsHaveOneOwnerAtATime) {
    TNQ_TUNNEL_CB_S* tunnel = Create(Request(1));
    // Hands over a detail and returns the number of OAM blocks alive afterwards. The report must
    // come back empty in every case, so that the caller has nothing left to free.
    const auto report = [&](Y1731Mismatch* detail) {
        TNQ_ALARM_MISMATCH_S reported{{}, detail};
        TNQ_ProcTunnelAlarmMismatch(*tunnel, reported, ctx);
        EXPECT_TRUE(reported.Empty());
        return Blocks(MemClass::Oam);
    };
    const auto newDetail = [&] { return TNQ_New<Y1731Mismatch>(MemClass::Oam, ctx); };

    // Two blocks are the tunnel's mismatch record and the detail inside it. A second report also
    // gives 2, because the new detail replaces the old one, which is freed.
    EXPECT_EQ(report(newDetail()), 2U);
    Y1731Mismatch* detail = newDetail();
    EXPECT_EQ(report(detail), 2U);
    EXPECT_EQ(tunnel->AlarmMismatch->y1731, detail);
    // A report without detail ends the mismatch and takes the record with it.
    EXPECT_EQ(report(nullptr), 0U);

    detail = newDetail();
    // Armed after the detail exists, so it is the tunnel's own record that cannot be made. The
    // detail then has no owner and must be freed, hence 0 blocks.
    FailNext(MemClass::Oam);
    EXPECT_EQ(report(detail), 0U);
    EXPECT_EQ(tunnel->AlarmMismatch, nullptr);

    report(newDetail());
    TNQ_DeleteTunnelCb(tunnel, ctx);
    EXPECT_EQ(Blocks(MemClass::Oam), 0U);
}

TEST_F(Tunnels, SubscriptionsNameThemByFtIdOrByNameIndex) {
    TNQ_TUNNEL_CB_S& tunnel = *Create(Request(1));
    auto& subscription = *TNQ_New<TNQ_SUBSCRIBE_TNNL_CB_S>(MemClass::Subscription, ctx);
    subscription.key = {
        .usTnnlKeyType = SubscriptionTunnelKeyType::FtId, .uiVrfId = 5, .uiFTunnelId = tunnel.FTunnelId};
    // Gives the subscription a subscriber, so that the count at the end shows whether deleting the
    // one frees the other.
    subscription.subscribers.PushFront(*TNQ_New<TNQ_SUBS_COMP_INFO_S>(MemClass::Subscription, ctx));
    ctx.lsps.tunnelSubscriptions.Insert(subscription);

    EXPECT_EQ(TNQ_FindSubsTnnlInLocalTree(tunnel, SubscriptionTunnelKind::ByFtId, ctx), &subscription);
    EXPECT_EQ(TNQ_FindSubsTnnlInLocalTree(tunnel, SubscriptionTunnelKind::ByStId, ctx), nullptr);
    EXPECT_EQ(TNQ_FindTnnlInLocalTree(subscription.key, ctx), &tunnel);
    EXPECT_EQ(TNQ_FindTnnlInLocalTree({.usTnnlKeyType = SubscriptionTunnelKeyType::StId, .StId = tunnel.StId}, ctx),
              &tunnel);
    // An empty key names no kind of search. It finds nothing and is counted as an error.
    EXPECT_EQ(TNQ_FindTnnlInLocalTree({}, ctx), nullptr);
    EXPECT_EQ(Errors(ErrorType::Smooth), 1U);

    TNQ_DeleteSubsTnnlCb(subscription, ctx);
    EXPECT_EQ(TNQ_FindSubsTnnlByFtid(tunnel, ctx), nullptr);
    EXPECT_EQ(Blocks(MemClass::Subscription), 0U);
}

TEST_F(Tunnels, AreUnderARouteOnlyOnce) {
    TNQ_ROUTE_SUBS_NODE_S route{};
    const TNQ_TUNNEL_KEY_S key = Request(1).stTunnelKey;
    const TNQ_ROUTE_SUBS_TNL_NODE_S* node = TNQ_CreateRouteSubsTnlNode(route, key, ctx);
    EXPECT_EQ(TNQ_CreateRouteSubsTnlNode(route, key, ctx), nullptr);
    EXPECT_EQ(TakeFaults(), 1U);
    EXPECT_EQ(TNQ_GetRouteSubsTnlNode(route, key, ctx), node);
    TNQ_DeleteRouteSubsTnlNode(route, key, ctx);
    // The refused second node must not have left a block either, since only one deletion takes
    // place.
    EXPECT_EQ(Blocks(MemClass::Subscription), 0U);
}

using StandbyTunnels = Tunnels;

TEST_F(StandbyTunnels, ABackupReplacesTheTunnelThatHoldsItsFtId) {
    auto stale = Image(1);
    // Links the tunnel to static LSP 7, whose node is added below. When the tunnel is replaced,
    // that node has to go too.
    stale.PriSLspNameId = 7;
    Apply(stale);
    TNQ_AddSlspNode(7, stale.StId, ctx);

    auto image = Image(2);
    // Another key with the same FtId: the standby takes this as a sign that its older tunnel is
    // out of date and removes it.
    image.FTunnelId = stale.FTunnelId;
    const TNQ_TUNNEL_CB_S* tunnel = Apply(image);
    EXPECT_EQ(TNQ_GetTunnelCBByFtid(image.FTunnelId, ctx), tunnel);
    EXPECT_EQ(TNQ_FindTunnelCb(stale.TunnelKey, ctx), nullptr);
    EXPECT_TRUE(ctx.tunnels.slspNodes.Empty());
    // The FtId passes from the old tunnel to the new one. It must be neither freed with the old
    // nor counted twice.
    EXPECT_EQ(FtIdsTaken(), 1U);
    EXPECT_THAT(Counts(), ElementsAre(1, 0, 1, 0, 0, 0));
}

// Whatever the road by which a tunnel goes, a route that it followed does not keep it: else the route would
// never be withdrawn with its last tunnel.
TEST_F(StandbyTunnels, ATunnelThatGoesLeavesTheRouteItFollowed) {
    auto replaced = Image(1);
    const TNQ_TUNNEL_CB_S* tunnel = Apply(replaced);
    ASSERT_NE(tunnel, nullptr);
    TNQ_ROUTE_SUBS_NODE_S* route = TNQ_CreateRouteSubsNode(tunnel->TunnelKey.Ipv4().egress, ctx);
    ASSERT_NE(route, nullptr);
    // The tunnel is the only one under the route, so the route itself has to vanish when the
    // tunnel is replaced.
    ASSERT_NE(TNQ_CreateRouteSubsTnlNode(*route, replaced.TunnelKey, ctx), nullptr);

    auto image = Image(2);
    image.FTunnelId = replaced.FTunnelId;
    Apply(image);
    EXPECT_TRUE(ctx.lsps.routeSubscriptions.Empty());
    EXPECT_EQ(Blocks(MemClass::Subscription), 0U);
}

TEST_F(StandbyTunnels, AFailedCreationFreesOnlyTheFtIdThatItReserved) {
    auto image = Image(1);
    // The FtId is reserved before the block is allocated, so a failure here has to give it back.
    FailNext(MemClass::LspAndTunnel);
    EXPECT_EQ(Apply(image), nullptr);
    EXPECT_EQ(Errors(ErrorType::AllocBlock), 1U);
    EXPECT_EQ(FtIdsTaken(), 0U);

    TNQ_AllocFtId(image.FTunnelId, IndexMode::Given, ctx);  // as the session of a P2MP LSP would
    EXPECT_EQ(Apply(image), nullptr);
    EXPECT_EQ(FtIdsTaken(), 1U);

    // Holds the key for the attempt below, which calls the creation directly because Apply would
    // find the tunnel and merely refresh it.
    Create(Request(2));
    const auto before = Footprint();
    EXPECT_EQ(TNQ_SlaveCreateTunnelCb(Image(2), ctx), nullptr) << "the key is taken";
    EXPECT_EQ(TakeFaults(), 1U);
    EXPECT_EQ(Footprint(), before);
}

TEST_F(StandbyTunnels, ARefreshBringsWhatANewMasterWillNeed) {
    auto image = Image(1, TunnelKeyType::Gmpls);
    TNQ_TUNNEL_CB_S& tunnel = *Apply(image);
    // Set by hand so that the refresh has something to clear: a tunnel that is still being backed
    // up is not aging.
    tunnel.AgingState = 1;
    ctx.ha.backupVersion = 6;
    image.TunnelWeight = 5;
    image.TnlOamLmTaps = 3;
    image.ReverseSlspNameId = 8;
    image.WorkingLspXcIndex = 44;
    // Moves the tunnel from interface 2001 to 55. The old entry must leave the tree, which is why
    // its size is checked as well.
    image.GmplsBindIfIndex = 55;
    // This value and the next are there to be ignored: the first lacks its present mark, and the
    // second applies to SR-TE tunnels only.
    image.P2mpBfdInfo.uiTx = 10;
    image.LabelDownInfo.IsLabelDown = 1;
    Apply(image);

    EXPECT_EQ(tunnel.TunnelWeight, 5);
    EXPECT_EQ(tunnel.TnlOamLmTaps, 3);
    EXPECT_EQ(tunnel.ReverseSlspNameId, 8U);
    EXPECT_EQ(tunnel.WorkingLspXcIndex, 44U);
    EXPECT_EQ(TNQ_GetTunnelCBByBindIf(55, ctx), &tunnel);
    EXPECT_EQ(ctx.tunnels.byBindIf.Size(), 1U);
    EXPECT_EQ(tunnel.BackupVerNum, 6U);
    EXPECT_EQ(tunnel.AgingState, 0);
    EXPECT_EQ(tunnel.P2mpBfdInfo.uiTx, 0U) << "not marked as present";
    EXPECT_EQ(tunnel.LabelDownInfo.IsLabelDown, 0) << "not an SR-TE tunnel";
}

TEST_F(StandbyTunnels, ARefreshTakesOverTheTableOfReverseLsps) {
    // The three rounds hit the same tunnel: a first table, a replacement of another size, and an
    // empty one that removes it.
    for (size_t entries : {2, 3, 0}) {
        auto image = Image(1);
        image.ReverseLspKeyTbl = TNQ_NewArray<ReverseLspEntry>(entries, MemClass::Scratch, ctx);
        EXPECT_EQ(Apply(image)->ReverseLspKeyTbl.size(), entries);
        EXPECT_TRUE(image.ReverseLspKeyTbl.empty());
        // A single block left means that the previous table was freed when the new one was taken
        // over. An array of no entries has no block at all.
        EXPECT_EQ(Blocks(MemClass::Scratch), entries != 0 ? 1U : 0U);
    }
}

using Groups = Tunnels;

TEST_F(Groups, TheSwitchResultSaysWhichTunnelWorks) {
    TNQ_TUNNEL_CB_S* working = Create(Request(1));
    TNQ_TUNNEL_CB_S* protection = Create(Request(2));
    TNQ_TUNNEL_GROUP_CB_S* group = TNQ_CreateTunnelGroupCb(9, ctx);
    // Refreshes the group with the given switch result and returns the working tunnel followed by
    // the one that is not working, so one call shows both answers for a path.
    const auto standing = [&](GroupPath path) {
        TNQ_SlaveRefreshTnlGrpCb({9, 0, working->FTunnelId, protection->FTunnelId, path}, *group, ctx);
        return std::array{TNQ_FindWorkingTunnel(9, ctx), TNQ_FindNotWorkingTunnelInTnlGrp(9, ctx)};
    };
    EXPECT_THAT(standing(GroupPath::Working), ElementsAre(working, protection));
    EXPECT_THAT(standing(GroupPath::Protection), ElementsAre(protection, working));
    // A path that is neither of the two known ones must give no tunnel rather than a default.
    EXPECT_THAT(standing(GroupPath{2}), ElementsAre(nullptr, nullptr));

    TNQ_LSP_CB_S primary{};
    primary.key = MakeStaticCrLspKey(7);
    working->PriLspXcIndex = primary.LspXcIndex = 3;
    ctx.lsps.byXcIndex.Insert(primary);
    EXPECT_THAT(standing(GroupPath::Protection), ElementsAre(protection, protection));
    // The LSP is a local of this test while the context outlives the test body, so the tree must
    // not keep it.
    ctx.lsps.byXcIndex.Erase(primary);

    TNQ_DeleteTunnelGroupCb(group, ctx);
    EXPECT_EQ(TNQ_FindWorkingTunnel(9, ctx), nullptr);
    EXPECT_EQ(ctx.counts.TunnelGroupCount, 0U);
}

TEST_F(Groups, ACreationThatFailsIsNotCounted) {
    TNQ_TUNNEL_GROUP_CB_S* group = TNQ_CreateTunnelGroupCb(9, ctx);
    EXPECT_EQ(TNQ_CreateTunnelGroupCb(9, ctx), nullptr);
    // The index is refused on the standby's road just as on the master's, with one fault for each.
    EXPECT_EQ(TNQ_SlaveCreateTnlGrpCb({.uiTunnelGroupIndex = 9}, ctx), nullptr);
    EXPECT_EQ(TakeFaults(), 2U);
    FailNext(MemClass::TunnelCompanion);
    EXPECT_EQ(TNQ_CreateTunnelGroupCb(10, ctx), nullptr);
    // Only the first group counts. A creation that raised the counter before it was sure to
    // succeed would give more.
    EXPECT_EQ(ctx.counts.TunnelGroupCount, 1U);
    TNQ_DeleteTunnelGroupCb(group, ctx);
    EXPECT_EQ(Blocks(MemClass::TunnelCompanion), 0U);
}

}  // namespace
