// What an OAM agent that subscribed to an LSP is told of its downstreams as RSVP protects the LSP by a bypass and
// takes the bypass away again, and the soak's judge of those answers.
#include "sim/agreement/agreement.h"
#include "tests/support/router_test.h"

namespace {

using namespace sim;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

class SubscriberAnswers : public WorkingRouterTest {
protected:
    static constexpr uint32_t kMergeLabel = 777;

    SubscriberAnswers() {
        StartClient(sla);
        Lsp bypassLsp = Ingress(9);
        bypassLsp.outIfIndex = 19;
        bypass = tem.Add(P2pTunnel(9));
        rsvp.Connect(bypassLsp);
        tem.Update(bypass.Up());
        bypass = bypass.Up();
        lsp = rsvp.Connect(Transit());
        sla.Subscribe(lsp.key);
        Settle();
    }

    const OamLspView& View() {
        const auto& view = sla.lsps.at(lsp.key);
        EXPECT_TRUE(view && view->found);
        static const OamLspView kNone;
        return view ? *view : kNone;
    }

    // Each downstream as {out-label, out-interface, FRR flag, merge label}.
    std::vector<std::tuple<uint32_t, uint32_t, unsigned, uint32_t>> Downstreams() {
        std::vector<std::tuple<uint32_t, uint32_t, unsigned, uint32_t>> told;
        for (const OamDownstream& each : View().downstreams) {
            told.emplace_back(each.outSeg.OutLabel, each.outSeg.OutIfIndex, each.frrFlag, each.mpLabel);
        }
        return told;
    }

    Tunnel bypass;
    Lsp lsp;
};

using Downstream = std::tuple<uint32_t, uint32_t, unsigned, uint32_t>;
constexpr uint32_t kNoLabel = TNQ_INVALID_LABEL;

// The bypass that RSVP takes away is no longer told: neither its merge label nor its branch, whether traffic had
// switched to it or not.
TEST_F(SubscriberAnswers, AnLspWhoseBypassIsUnboundIsToldWithoutIt) {
    const Downstream unprotected{lsp.outLabel, lsp.outIfIndex, 1, kNoLabel};
    ASSERT_THAT(Downstreams(), testing::ElementsAre(unprotected));
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "switched" : "bound");
        rsvp.Bind(lsp, bypass, kMergeLabel);
        if (switched) rsvp.Switch(lsp);
        Settle();
        const unsigned mainFlag = switched ? 0 : 1;
        EXPECT_THAT(Downstreams(), testing::ElementsAre(Downstream{lsp.outLabel, lsp.outIfIndex, mainFlag, kMergeLabel},
                                                        Downstream{1009, 19, 1 - mainFlag, kNoLabel}));
        EXPECT_THAT(Disagreements(*this), IsEmpty());

        rsvp.Unbind(lsp);
        Settle();
        EXPECT_THAT(Downstreams(), testing::ElementsAre(unprotected));
        EXPECT_THAT(Disagreements(*this), IsEmpty());
        if (switched) continue;
        // A new path, as a switch leaves the old one without its bandwidth.
        rsvp.Release(lsp);
        lsp = rsvp.Connect(Transit());
        sla.Subscribe(lsp.key);
        Settle();
    }
}

// While the LSP stays up, RSVP moves it to another out-interface and next hop under the same key: it connects the
// new path and then gives up the old one. The subscriber is told the path that the traffic takes, and no other,
// whether the new out-segment sorts before the old one or after it.
TEST_F(SubscriberAnswers, AnLspThatTakesAnotherPathIsToldOfIt) {
    constexpr Ipv4Addr kNewNextHop = 0x0a000b02;
    for (const uint32_t newOutIf : {lsp.outIfIndex - 1, lsp.outIfIndex + 1}) {
        SCOPED_TRACE(newOutIf);
        Lsp moved = lsp;
        moved.outIfIndex = newOutIf;
        moved.nextHop = kNewNextHop;
        moved = rsvp.Connect(moved);
        rsvp.Release(lsp, RsvpClient::Part::OutSegment);
        Settle();
        std::vector<uint32_t> outIfs;
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            if (nhlfe.outLabel == moved.outLabel) outIfs.push_back(nhlfe.outIfIndex);
        }
        ASSERT_THAT(outIfs, testing::ElementsAre(newOutIf)) << "the engines forward over the new path";
        EXPECT_THAT(Downstreams(), testing::ElementsAre(Downstream{moved.outLabel, newOutIf, 1, kNoLabel}));
        EXPECT_EQ(View().downstreams.at(0).outSeg.NextHopAddr, kNewNextHop);
        EXPECT_THAT(Disagreements(*this), IsEmpty());

        rsvp.Release(moved);
        lsp = rsvp.Connect(Transit());
        sla.Subscribe(lsp.key);
        Settle();
    }
}

// RSVP's update of a path is lost, and its smoothing once it registers again brings the change: the subscriber is
// told of it as it would have been of the update.
TEST_F(SubscriberAnswers, AChangeThatRsvpsSmoothingBringsIsTold) {
    Lsp detour = lsp;
    detour.inLabel = kNoLabel;
    detour.outIfIndex = 13;
    detour.outLabel = 300;
    detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
    detour = rsvp.Connect(detour);
    const Downstream main{lsp.outLabel, lsp.outIfIndex, 1, kNoLabel};
    ASSERT_THAT(Downstreams(), testing::ElementsAre(main));

    detour.detourFlag |= TNQ_DETOUR_FLAG_IN_USE;
    rsvp.Update(detour);
    Settle();
    ASSERT_THAT(Downstreams(), testing::ElementsAre(Downstream{300, 13, 1, kNoLabel}));

    const auto smoothAfterALostUpdate = [&](const Lsp& updated) {
        bus.Drop({.from = rsvp.id, .interface = Interface::Tnqi});
        rsvp.Update(updated);
        Settle();
        rsvp.Register();
        Advance(10s);
    };
    detour.detourFlag &= ~TNQ_DETOUR_FLAG_IN_USE;
    smoothAfterALostUpdate(detour);
    EXPECT_THAT(Downstreams(), testing::ElementsAre(main)) << "the detour out of use";
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    lsp.mtu = 1400;
    smoothAfterALostUpdate(lsp);
    ASSERT_EQ(View().downstreams.size(), 1U);
    EXPECT_EQ(View().downstreams[0].mtu, 1400U) << "the main path's MTU";
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Of two detours the one in use carries the traffic, whichever sorts last.
TEST_F(SubscriberAnswers, OfTwoDetoursTheOneInUseIsTold) {
    std::vector<Lsp> detours;
    for (const uint32_t outIf : {13U, 14U}) {
        Lsp detour = lsp;
        detour.inLabel = kNoLabel;
        detour.outIfIndex = outIf;
        detour.outLabel = 100 * outIf;
        detour.detourFlag = TNQ_DETOUR_FLAG_DETOUR;
        detours.push_back(rsvp.Connect(detour));
    }
    for (const size_t used : {0U, 1U}) {
        SCOPED_TRACE(used);
        for (size_t each = 0; each < detours.size(); ++each) {
            Lsp& detour = detours[each];
            const uint8_t flag =
                each == used ? TNQ_DETOUR_FLAG_DETOUR | TNQ_DETOUR_FLAG_IN_USE : TNQ_DETOUR_FLAG_DETOUR;
            if (detour.detourFlag == flag) continue;
            detour.detourFlag = flag;
            rsvp.Update(detour);
        }
        Settle();
        const Lsp& inUse = detours[used];
        EXPECT_THAT(Downstreams(), testing::ElementsAre(Downstream{inUse.outLabel, inUse.outIfIndex, 1, kNoLabel}));
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }
}

// An agent subscribed to the LSP in a tunnel's primary slot by the tunnel's FtId hears of that LSP as its own
// subscribers do while the slot stays as it is: RSVP changes its MTU, binds it to a bypass and unbinds it.
TEST_F(SubscriberAnswers, TheSubscribersOfAPrimarySlotHearOfTheChangesOfItsLsp) {
    Lsp held = Ingress(9);
    held.outIfIndex = 19;
    sla.SubscribeByFtId(bypass.ftId);
    Tunnel other = tem.Add(P2pTunnel(8));
    rsvp.Connect(Ingress(8));
    tem.Update(other.Up());
    Settle();
    const auto slotDownstreams = [&] {
        std::vector<std::tuple<uint32_t, uint32_t, uint32_t, unsigned, uint32_t>> told;
        const auto& view = sla.byFtId.at(bypass.ftId);
        EXPECT_TRUE(view && view->found);
        if (!view) return told;
        for (const OamDownstream& each : view->downstreams) {
            told.emplace_back(each.outSeg.OutLabel, each.outSeg.OutIfIndex, each.mtu, each.frrFlag, each.mpLabel);
        }
        return told;
    };
    using Told = std::tuple<uint32_t, uint32_t, uint32_t, unsigned, uint32_t>;
    ASSERT_THAT(slotDownstreams(), testing::ElementsAre(Told{held.outLabel, 19, 1500, 1, kNoLabel}));

    held.mtu = 1400;
    rsvp.Update(held);
    Settle();
    EXPECT_THAT(slotDownstreams(), testing::ElementsAre(Told{held.outLabel, 19, 1400, 1, kNoLabel})) << "an MTU";
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    rsvp.Bind(held, other.Up(), kMergeLabel);
    Settle();
    EXPECT_THAT(slotDownstreams(),
                testing::ElementsAre(Told{held.outLabel, 19, 1400, 1, kMergeLabel}, Told{1008, 12, 1500, 0, kNoLabel}))
        << "a bypass";
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    rsvp.Unbind(held);
    Settle();
    EXPECT_THAT(slotDownstreams(), testing::ElementsAre(Told{held.outLabel, 19, 1400, 1, kNoLabel})) << "unbound";
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The downstream of the bypass that follows the bound one shows the bypass tunnel's LSP: its subscribers hear of
// it again when RSVP changes that LSP's MTU, and when TEM moves the bypass tunnel to another LSP.
TEST_F(SubscriberAnswers, AProtectedLspIsToldOfItsBypassAsTheBypassChanges) {
    rsvp.Bind(lsp, bypass, kMergeLabel);
    Settle();
    const auto bypassDownstream = [&] {
        const auto& downstreams = View().downstreams;
        EXPECT_EQ(downstreams.size(), 2U);
        return downstreams.size() == 2
                   ? std::tuple{downstreams[1].outSeg.OutLabel, downstreams[1].outSeg.OutIfIndex, downstreams[1].mtu}
                   : std::tuple{0U, 0U, 0U};
    };
    ASSERT_EQ(bypassDownstream(), std::tuple(1009U, 19U, 1500U));

    Lsp bypassLsp = Ingress(9);
    bypassLsp.outIfIndex = 19;
    bypassLsp.mtu = 1400;
    rsvp.Update(bypassLsp);
    Settle();
    EXPECT_EQ(bypassDownstream(), std::tuple(1009U, 19U, 1400U)) << "another MTU";
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    Lsp next = Ingress(9, 2);
    next.outIfIndex = 17;
    next = rsvp.Connect(next);
    tem.Update(bypass.Up(2));
    rsvp.Release(bypassLsp);
    Settle();
    EXPECT_EQ(bypassDownstream(), std::tuple(next.outLabel, 17U, 1500U)) << "another LSP";
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// An agent subscribed by a tunnel's FtId to its working LSP and to its standby LSP, which the component looks up,
// hears of the LSP that each names as RSVP changes it, whichever LSP TEM makes working; without a secondary LSP the
// standby is the bypass of the primary, told as RSVP binds and unbinds it.
TEST_F(SubscriberAnswers, TheSubscribersOfTheWorkingAndStandbyLspsHearOfTheirChanges) {
    Tunnel tunnel = tem.Add(P2pTunnel(8)).Up(1, 2);
    Lsp primary = rsvp.Connect(Ingress(8));
    Lsp secondary = Ingress(8, 2);
    secondary.outIfIndex = 17;
    secondary = rsvp.Connect(secondary);
    tem.Update(tunnel);
    for (const SlotRole role : {IF_TNQI_LSP_ROLE_WORKING, IF_TNQI_LSP_ROLE_STANDBY}) {
        sla.SubscribeByFtId(tunnel.ftId, role);
    }
    Settle();
    using Told = std::tuple<uint32_t, uint32_t, uint32_t>;  // {out-label, out-interface, MTU}
    const auto over = [](const Lsp& each) { return Told{each.outLabel, each.outIfIndex, each.mtu}; };
    // None where the answer found no LSP.
    const auto told = [&](SlotRole role) -> std::optional<std::vector<Told>> {
        const auto& view = sla.byFtIdInRole.at({tunnel.ftId, role});
        EXPECT_TRUE(view) << "an answer by role " << unsigned{role};
        if (!view || !view->found) return std::nullopt;
        std::vector<Told> downstreams;
        for (const OamDownstream& each : view->downstreams) {
            downstreams.emplace_back(each.outSeg.OutLabel, each.outSeg.OutIfIndex, each.mtu);
        }
        return downstreams;
    };
    using testing::ElementsAre;
    using testing::Optional;
    ASSERT_THAT(told(IF_TNQI_LSP_ROLE_WORKING), Optional(ElementsAre(over(primary))));
    ASSERT_THAT(told(IF_TNQI_LSP_ROLE_STANDBY), Optional(ElementsAre(over(secondary))));

    for (const SlotIndex working : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY}) {
        SCOPED_TRACE(working == TNQ_SLOT_PRIMARY ? "primary working" : "secondary working");
        tunnel.working = working;
        tem.Update(tunnel);
        Settle();
        primary.mtu -= 100;
        rsvp.Update(primary);
        secondary.mtu -= 50;
        rsvp.Update(secondary);
        Settle();
        const bool primaryWorks = working == TNQ_SLOT_PRIMARY;
        EXPECT_THAT(told(IF_TNQI_LSP_ROLE_WORKING), Optional(ElementsAre(over(primaryWorks ? primary : secondary))));
        EXPECT_THAT(told(IF_TNQI_LSP_ROLE_STANDBY), Optional(ElementsAre(over(primaryWorks ? secondary : primary))));
    }

    tunnel = tunnel.Up(1);
    tunnel.working = TNQ_SLOT_PRIMARY;
    tem.Update(tunnel);
    rsvp.Release(secondary);
    Settle();
    ASSERT_EQ(told(IF_TNQI_LSP_ROLE_STANDBY), std::nullopt) << "neither a secondary LSP nor a bypass";
    rsvp.Bind(primary, bypass, kMergeLabel);
    Settle();
    EXPECT_THAT(told(IF_TNQI_LSP_ROLE_STANDBY), Optional(ElementsAre(Told{1009, 19, 1500}))) << "the bypass's LSP";
    EXPECT_THAT(told(IF_TNQI_LSP_ROLE_WORKING), Optional(ElementsAre(over(primary), Told{1009, 19, 1500})));
    Lsp bypassLsp = Ingress(9);
    bypassLsp.outIfIndex = 19;
    bypassLsp.mtu = 1400;
    rsvp.Update(bypassLsp);
    Settle();
    EXPECT_THAT(told(IF_TNQI_LSP_ROLE_STANDBY), Optional(ElementsAre(Told{1009, 19, 1400}))) << "the bypass's MTU";
    rsvp.Unbind(primary);
    Settle();
    EXPECT_EQ(told(IF_TNQI_LSP_ROLE_STANDBY), std::nullopt) << "unbound";
}

// The tunnel that a tunnel group marks looks its working LSP up in the tunnel that carries the group's traffic and
// its standby LSP in the other: its subscribers by either role hear of the other tunnel's LSP, as the engines switch
// the group and as RSVP changes the LSPs, and of its own once the group goes.
TEST_F(SubscriberAnswers, TheWorkingAndStandbyLspsOfAGroupsMarkedTunnelAreToldFromEitherTunnel) {
    const Tunnel marked = tem.Add(P2pTunnel(7));
    Lsp own = rsvp.Connect(Ingress(7));
    tem.Update(marked.Up());
    const Tunnel other = tem.Add(P2pTunnel(8));
    Lsp others = Ingress(8);
    others.outIfIndex = 17;
    others = rsvp.Connect(others);
    tem.Update(other.Up());
    tem.UpdateGroup({5, 1, marked.ftId, other.ftId, 0});
    for (const SlotRole role : {IF_TNQI_LSP_ROLE_WORKING, IF_TNQI_LSP_ROLE_STANDBY}) {
        sla.SubscribeByFtId(marked.ftId, role);
    }
    Settle();
    using Told = std::pair<uint32_t, uint32_t>;  // {out-interface, MTU}
    const auto over = [](const Lsp& each) { return Told{each.outIfIndex, each.mtu}; };
    const auto told = [&](SlotRole role) {
        std::vector<Told> downstreams;
        const auto& view = sla.byFtIdInRole.at({marked.ftId, role});
        EXPECT_TRUE(view && view->found) << "an LSP by role " << unsigned{role};
        if (!view) return downstreams;
        for (const OamDownstream& each : view->downstreams) downstreams.emplace_back(each.outSeg.OutIfIndex, each.mtu);
        return downstreams;
    };
    using testing::ElementsAre;
    for (const uint8_t switched : {0, 1}) {
        SCOPED_TRACE(switched ? "switched" : "working");
        tem.UpdateGroup({5, 1, marked.ftId, other.ftId, switched});
        Settle();
        const Lsp& carrying = switched ? others : own;
        const Lsp& standing = switched ? own : others;
        EXPECT_THAT(told(IF_TNQI_LSP_ROLE_WORKING), ElementsAre(over(carrying)));
        EXPECT_THAT(told(IF_TNQI_LSP_ROLE_STANDBY), ElementsAre(over(standing))) << "as the group switched";
        own.mtu -= 100;
        rsvp.Update(own);
        others.mtu -= 50;
        rsvp.Update(others);
        Settle();
        EXPECT_THAT(told(IF_TNQI_LSP_ROLE_WORKING), ElementsAre(over(carrying)));
        EXPECT_THAT(told(IF_TNQI_LSP_ROLE_STANDBY), ElementsAre(over(standing)));
    }

    // Out of the group while it is switched, the tunnel looks up its own LSPs again: it has no standby.
    tem.DeleteGroup(5);
    Settle();
    EXPECT_THAT(told(IF_TNQI_LSP_ROLE_WORKING), ElementsAre(over(own))) << "out of the group";
    const auto& standby = sla.byFtIdInRole.at({marked.ftId, IF_TNQI_LSP_ROLE_STANDBY});
    EXPECT_TRUE(standby && !standby->found) << "out of the group";
}

// An answer that says other than what RSVP signalled and the engines hold is named by the judge.
TEST_F(SubscriberAnswers, TheAgreementFindsAWrongAnswer) {
    rsvp.Bind(lsp, bypass, kMergeLabel);
    Settle();
    ASSERT_EQ(View().downstreams.size(), 2u);
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const OamLspView kept = View();
    const std::string name = "sla was told that LSP 1 of tunnel 1";
    const std::pair<std::function<void(OamLspView&)>, std::string> cases[] = {
        {[](OamLspView& view) { view.xcIndex += 100; }, name + " has XC index "},
        {[](OamLspView& view) { view.downstreams[0].mtu = 1400; },
         "by interface 12 to 10.0.12.2 with MTU 1400, not 1500"},
        {[](OamLspView& view) { view.downstreams[0].frrFlag = 0; },
         "with FRR flag 0 and merge label 777, not 1 and 777"},
        {[](OamLspView& view) { view.downstreams[0].mpLabel = kNoLabel; }, "and merge label 4294967295, not 1 and 777"},
        {[](OamLspView& view) { view.downstreams[0].outSeg.OutIfIndex = 13; },
         "goes out with label 1001 by interface 13 to 10.0.12.2, which carries none of its traffic"},
        {[](OamLspView& view) { view.downstreams[0].outSeg.NextHopAddr = 0x0a000b02; },
         name + " has no downstream that goes out with label 1001 by interface 12 to 10.0.12.2"},
        // The bypass's downstream after the bound one.
        {[](OamLspView& view) { view.downstreams[1].frrFlag = 1; },
         "and then by its bypass with FRR flag 1, merge label 4294967295, ring flag 0 and tunnel flag 0, not 0,"},
        {[](OamLspView& view) { view.downstreams[1].mpLabel = kMergeLabel; },
         "by its bypass with FRR flag 0, merge label 777"},
        {[](OamLspView& view) { view.downstreams[1].mtu = 1400; },
         "and then by its bypass with label 1009 by interface 19 to 10.0.12.2 and MTU 1400, not label 1009 by interface "
         "19 to 10.0.12.2 and MTU 1500"},
        {[](OamLspView& view) { view.downstreams[1].outSeg.OutLabel = 2000; },
         "and then by its bypass with label 2000 by interface 19"},
    };
    for (const auto& [change, finding] : cases) {
        SCOPED_TRACE(finding);
        change(*sla.lsps.at(lsp.key));
        EXPECT_THAT(Disagreements(*this), Contains(HasSubstr(finding)));
        *sla.lsps.at(lsp.key) = kept;
    }
}

}  // namespace
