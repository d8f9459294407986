// The operator's SR-TP egress remote labels as the soak judges them at the engines: each engine holds the labels
// configured, of their remote tunnels, through a move, a delete and the boards' restarts, and each one altered
// behind the component's back is found.
#include "sim/agreement/agreement.h"
#include "tests/support/router_test.h"

using namespace sim;
using testing::Contains;
using testing::IsEmpty;
using testing::SizeIs;

namespace {

cfgi::SrTpRemoteLabelRecord Remote(uint32_t label, uint32_t tunnelId, uint32_t ingress = 0x05050505) {
    return {.RemoteLabel = label, .ingressLsrId = ingress, .RemoteTnlId = tunnelId};
}

cfgi::SrTpRemoteLabelRecord Ipv6Remote(uint32_t label, uint32_t tunnelId) {
    return {.RemoteLabel = label, .RemoteTnlId = tunnelId, .tnltype = 1, .ipv6IngressLsrId = {0x20, 0x01, 0x0d, 0xb8}};
}

class RemoteLabelAgreement : public WorkingRouterTest {
protected:
    std::set<uint32_t> HeldLabels(const ForwardingEngine& at) const {
        std::set<uint32_t> labels;
        for (const fesi::RemoteLabel& label : at.tables.remoteLabels.All()) labels.insert(label.remoteLabel);
        return labels;
    }
};

TEST_F(RemoteLabelAgreement, TheEnginesHoldTheConfiguredLabelsThroughChangesAndRestarts) {
    StartStandby();
    config.ChangeSrTpRemoteLabel(Remote(0x7100, 1));
    config.ChangeSrTpRemoteLabel(Ipv6Remote(0x7101, 2));
    Settle();
    EXPECT_EQ(HeldLabels(engine), (std::set<uint32_t>{0x7100, 0x7101}));
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    // Moved to another remote tunnel, named again unchanged, and one deleted.
    config.ChangeSrTpRemoteLabel(Remote(0x7100, 2, 0x06060606), QOB_OP_SET);
    config.ChangeSrTpRemoteLabel(Ipv6Remote(0x7101, 2), QOB_OP_UPDATE);
    config.ChangeSrTpRemoteLabel(Remote(0x7102, 1));
    config.ChangeSrTpRemoteLabel(Remote(0x7102, 1), QOB_OP_DELETE);
    Settle();
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    const fesi::RemoteLabel* moved = engine.tables.remoteLabels.Find(0x7100);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->ingressLsrId, 0x06060606U);
    EXPECT_EQ(moved->tunnelId, 2U);

    // A new master reads them from the configuration, and smooths the engines with them.
    Failover();
    Settle();
    Advance(30s);
    EXPECT_EQ(HeldLabels(engine), (std::set<uint32_t>{0x7100, 0x7101}));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    StartStandby();
    Switchover();
    Settle();
    Advance(30s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    // An engine that restarts gets them back.
    engine.Restart();
    Settle();
    Advance(30s);
    EXPECT_EQ(HeldLabels(engine), (std::set<uint32_t>{0x7100, 0x7101}));
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    config.ChangeSrTpRemoteLabel(Remote(0x7100, 2, 0x06060606), QOB_OP_DELETE);
    config.ChangeSrTpRemoteLabel(Ipv6Remote(0x7101, 2), QOB_OP_DELETE);
    Settle();
    EXPECT_THAT(engine.tables.remoteLabels.All(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// What the component would refuse is refused in the answer, so the configuration does not keep it: the boards
// that read the configuration back start work, and the engines hold what it holds.
TEST_F(RemoteLabelAgreement, WhatIsRefusedIsNotStoredAndEveryBoardStarts) {
    const auto answered = [](const std::optional<ConfigAnswer>& answer) {
        return answer && answer->outcomes.size() == 1 ? answer->outcomes.front().result : -1;
    };
    StartStandby();
    EXPECT_EQ(answered(config.ChangeSrTpRemoteLabel(Remote(0x7100, 1))), 0);
    EXPECT_EQ(answered(config.ChangeSrTpRemoteLabel(Remote(0, 2))), 1);
    EXPECT_EQ(answered(config.ChangeSrTpRemoteLabel(Ipv6Remote(0xFFFFFFFF, 2))), 1);
    EXPECT_EQ(answered(config.ChangeSrTpRemoteLabel(Remote(0x7101, 1))), 1) << "the remote tunnel has a label";
    EXPECT_EQ(answered(config.ChangeSrTpRemoteLabel(Remote(0x7100, 2), QOB_OP_DELETE)), 1)
        << "through another remote tunnel";
    Settle();
    ASSERT_THAT(config.StoredOf<cfgi::SrTpRemoteLabelRecord>(), SizeIs(1));
    EXPECT_EQ(HeldLabels(engine), std::set<uint32_t>{0x7100});
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    Failover();
    Settle();
    Advance(30s);
    StartStandby();
    Switchover();
    Settle();
    Advance(30s);
    EXPECT_EQ(HeldLabels(engine), std::set<uint32_t>{0x7100});
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A demoted master reads the operator's changes as any standby does, and like one it sends the engines nothing.
// Its downloads would run among the new master's under numbers of its own, and one that took the number of the
// master's download that an engine lost would stand in for it: the engine would see no gap and never get the
// tunnel of that download.
TEST_F(RemoteLabelAgreement, ADemotedMasterDownloadsNoneOfTheChanges) {
    StartStandby();
    config.ChangeSrTpRemoteLabel(Remote(0x7100, 1));
    Settle();
    Switchover();
    Advance(30s);
    ASSERT_THAT(Disagreements(*this), IsEmpty());

    size_t fromStandby = 0;
    bus.observers.push_back([&](const Envelope& message) {
        if (message.interface == Interface::Fesi && message.from == Standby().id) ++fromStandby;
    });
    bus.Drop({.from = Master().id, .to = engine.id});
    tem.AskToAdd(P2pTunnel(1));
    config.ChangeSrTpRemoteLabel(Remote(0x7101, 2));
    config.ChangeSrTpRemoteLabel(Remote(0x7100, 1), QOB_OP_DELETE);
    Settle();
    Advance(30s);
    bus.observers.clear();
    EXPECT_EQ(fromStandby, 0u);
    EXPECT_EQ(HeldLabels(engine), std::set<uint32_t>{0x7101});
    EXPECT_EQ(HeldLabels(secondEngine), std::set<uint32_t>{0x7101});
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(RemoteLabelAgreement, EachLabelAlteredAtAnEngineIsFound) {
    config.ChangeSrTpRemoteLabel(Remote(0x7100, 1));
    config.ChangeSrTpRemoteLabel(Ipv6Remote(0x7101, 2));
    Settle();
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const fesi::RemoteLabel ipv4 = *engine.tables.remoteLabels.Find(0x7100);
    const fesi::RemoteLabel ipv6 = *engine.tables.remoteLabels.Find(0x7101);

    engine.tables.remoteLabels.Delete(0x7100);
    EXPECT_THAT(Disagreements(*this), Contains("engine-1 lacks the remote label 28928 of tunnel 1 from 5.5.5.5"));
    engine.tables.remoteLabels.Update(0x7100, ipv4, 0);

    fesi::RemoteLabel altered = ipv4;
    altered.tunnelId = 3;
    engine.tables.remoteLabels.Update(0x7100, altered, 0);
    const std::vector<std::string> found = Disagreements(*this);
    EXPECT_THAT(found, Contains("engine-1 lacks the remote label 28928 of tunnel 1 from 5.5.5.5"));
    EXPECT_THAT(found, Contains("engine-1 holds the unwanted remote label 28928 of tunnel 3 from 5.5.5.5"));
    altered = ipv4;
    altered.ingressLsrId = 0x06060606;
    engine.tables.remoteLabels.Update(0x7100, altered, 0);
    EXPECT_THAT(Disagreements(*this),
                Contains("engine-1 holds the unwanted remote label 28928 of tunnel 1 from 6.6.6.6"));
    engine.tables.remoteLabels.Update(0x7100, ipv4, 0);

    altered = ipv6;
    altered.ingressLsrIdIpv6[15] = 9;
    secondEngine.tables.remoteLabels.Update(0x7101, altered, 0);
    EXPECT_THAT(Disagreements(*this),
                Contains("engine-2 holds the unwanted remote label 28929 of tunnel 2 from 2001:db8:0:0:0:0:0:9"));
    secondEngine.tables.remoteLabels.Update(0x7101, ipv6, 0);

    altered = ipv4;
    altered.remoteLabel = 0x7105;
    engine.tables.remoteLabels.Update(0x7105, altered, 0);
    EXPECT_THAT(Disagreements(*this),
                Contains("engine-1 holds the unwanted remote label 28933 of tunnel 1 from 5.5.5.5"));
    engine.tables.remoteLabels.Delete(0x7105);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

}  // namespace
