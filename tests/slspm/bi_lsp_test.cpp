// Bidirectional static LSPs as the configuration makes, changes and deletes them: their indexes by
// interface and next hop, what ARP is told, the delete-alls and the frame around them.
#include "slspm/bi_lsp.h"

#include "frame/jobs.h"
#include "slspm/static_lsp.h"
#include "store/interface.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

// Marks a label or interface that a direction does not have; 0 is not used for that in these
// records.
constexpr uint32_t kUnset = TNQ_SLSP_UNSET;
// The interfaces and the ARP agent are put in the same group.
constexpr uint32_t kGroup = 3;
constexpr uint32_t kLink = 12;
constexpr uint32_t kOtherLink = 13;
constexpr Ipv4Addr kNextHop = 0x0A000C02;

// The same record serves to add, set and delete an LSP; the operation passed with it decides
// which. A delete-all passes name 0, as it is not about one LSP.
cfgi::BiSlspRecord Lsp(uint32_t name, cfgi::ConfigurationLsrRole role = cfgi::ConfigurationLsrRole::Ingress) {
    return {.lspNameIndex = name,
            .lsrRole = Raw(role),
            .tunnelId = 1,
            .ingressLsrId = 0x01010101,
            .egressLsrId = 0x02020202};
}

// The LSP name and the direction identify the record. A delete therefore passes zeros for
// everything else.
cfgi::UniSlspRecord Direction(uint32_t name, SlspDirection direction, uint32_t outIfIndex, Ipv4Addr nextHop,
                              uint32_t inLabel, uint32_t outLabel) {
    return {.lspNameIndex = name,
            .direction = Raw(direction),
            .outIfIndex = outIfIndex,
            .nextHop = nextHop,
            .inLabel = inLabel,
            .outLabel = outLabel,
            .tnlIfIndex = kUnset};
}

// An ingress whose forward direction leaves by `outIfIndex` towards `nextHop`.
class BiSlsp : public MasterComponentTest {
protected:
    // The interfaces have to exist before an LSP is configured on them, since a direction takes
    // its MTU of 1500 from its out-interface.
    BiSlsp() {
        for (uint32_t ifIndex : {kLink, kOtherLink}) {
            TNQ_IF_CB_S* ifCb = TNQ_CreateIfCb(ifIndex, ctx);
            ifCb->IfGroupId = kGroup;
            ifCb->IfState = 1;
            ifCb->Mtu = 1500;
        }
        JoinArpAgent(arpAgent, kGroup);
    }

    // The LSP goes first, because a direction of an unknown LSP is dropped. Labels follow from the
    // name: LSP 7 sends with 1007 and receives with 2007. Only the forward direction has an
    // interface and next hop, so the backward one enters neither index.
    void AddIngress(uint32_t name, uint32_t outIfIndex = kLink, Ipv4Addr nextHop = kNextHop) {
        config.ChangeBiSlsp(Lsp(name));
        config.ChangeUniSlsp(Direction(name, SlspDirection::Forward, outIfIndex, nextHop, kUnset, 1000 + name));
        config.ChangeUniSlsp(Direction(name, SlspDirection::Backward, kUnset, 0, 2000 + name, kUnset));
        Settle();
    }

    // Null as long as no LSP uses the interface: the manager's block comes with the first user and
    // is freed with the last.
    const TNQ_SLSPM_IF_CB_S* IfCb(uint32_t ifIndex) { return TNQ_SLSPM_FindIfCb(ifIndex, ctx); }
    bool PendingDeleteAll() const { return (ctx.config.slspBatchDeletes & TNQ_BATCH_DELETE_BISLSP) != 0; }
};

TEST_F(BiSlsp, DirectionsAreIndexedByTheInterfaceTheyLeaveBy) {
    AddIngress(7);
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(7, ctx);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->LsrRole, NodeRole::Ingress);
    EXPECT_EQ(entry->forward.OutLabel, 1007U);
    EXPECT_EQ(entry->forward.Mtu, 1500U) << "the interface's";
    EXPECT_EQ(entry->backward.InLabel, 2007U);
    EXPECT_EQ(entry->ucLspState, 0) << "not bound by TEM";
    ASSERT_NE(IfCb(kLink), nullptr);
    EXPECT_NE(IfCb(kLink)->directions.Find({7, SlspDirection::Forward}), nullptr);
    // One node for each direction, including the backward one that leaves by no interface.
    EXPECT_EQ(ctx.slspm.uniNodes.Size(), 2U);
    EXPECT_TRUE(arpAgent.Holds(kLink, kNextHop));

    // Deleting the LSP alone must take both directions along, and with them the interface block,
    // the next hop and ARP's entry.
    config.ChangeBiSlsp(Lsp(7), QOB_OP_DELETE);
    Settle();
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(7, ctx), nullptr);
    EXPECT_TRUE(ctx.slspm.uniNodes.Empty());
    EXPECT_EQ(IfCb(kLink), nullptr) << "freed with its last direction";
    EXPECT_TRUE(ctx.lsps.nextHops.Empty());
    EXPECT_FALSE(arpAgent.Holds(kLink, kNextHop));
}

TEST_F(BiSlsp, TwoDirectionsShareANextHopThatArpLearnsOnce) {
    AddIngress(7);
    AddIngress(8);
    EXPECT_EQ(ctx.lsps.nextHops.Size(), 1U);
    // The second direction finds the next hop already in the tree and pushes nothing more to ARP.
    EXPECT_EQ(arpAgent.realPushes, 1U);
    config.ChangeUniSlsp(Direction(7, SlspDirection::Forward, 0, 0, 0, 0), QOB_OP_DELETE);
    Settle();
    EXPECT_TRUE(arpAgent.Holds(kLink, kNextHop)) << "the other still uses it";
    config.ChangeUniSlsp(Direction(8, SlspDirection::Forward, 0, 0, 0, 0), QOB_OP_DELETE);
    Settle();
    EXPECT_FALSE(arpAgent.Holds(kLink, kNextHop));
}

TEST_F(BiSlsp, ADirectionWithoutConfigurationOrEntryChangesNothing) {
    // LSP 9 was never configured, so there is no entry that this direction could join.
    config.ChangeUniSlsp(Direction(9, SlspDirection::Forward, kLink, kNextHop, kUnset, 1009));
    config.Update({Atom::Of(cfgi::UniSlspRecord{})});
    Settle();
    EXPECT_TRUE(ctx.slspm.uniNodes.Empty());
    EXPECT_TRUE(ctx.slspm.interfaces.Empty());
}

// A direction that gets a next hop where it had none enters the next-hop tree and ARP learns it.
TEST_F(BiSlsp, ANextHopAddedLaterReachesArp) {
    config.ChangeBiSlsp(Lsp(7));
    auto forward = Direction(7, SlspDirection::Forward, kLink, 0, kUnset, 1007);
    forward.outIfType = 1;
    config.ChangeUniSlsp(forward);
    Settle();
    EXPECT_TRUE(ctx.lsps.nextHops.Empty());
    forward.nextHop = kNextHop;
    // A set on the existing direction: the update has to enter a next hop that the add had no
    // reason to enter.
    config.ChangeUniSlsp(forward, QOB_OP_SET);
    Settle();
    EXPECT_TRUE(arpAgent.Holds(kLink, kNextHop));
    // The deletion shows that a next hop entered by an update is also withdrawn.
    config.ChangeBiSlsp(Lsp(7), QOB_OP_DELETE);
    Settle();
    EXPECT_FALSE(arpAgent.Holds(kLink, kNextHop));
    EXPECT_TRUE(ctx.lsps.nextHops.Empty());
}

// A direction that names only its next hop takes the out-interface of the route; it still leaves the
// next-hop tree by the key it entered it with.
TEST_F(BiSlsp, ARouteResolvedDirectionLeavesNoNextHopBehind) {
    AddIngress(7, kUnset, kNextHop);
    ASSERT_EQ(ctx.lsps.nextHops.Size(), 1U);
    // With no out-interface given, the LSP depends on the route to its next hop and subscribes to
    // it as a host route, prefix length 32.
    TNQ_SLSPM_ROUTE_SUBS_NODE_S* route = ctx.lsps.slspRouteSubscriptions.Find({kNextHop, 32});
    ASSERT_NE(route, nullptr) << "subscribed at creation";
    // The route's answer is written into the subscription by hand, and the direction is then made
    // to resolve its interface from it.
    route->outIfIndex = kOtherLink;
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(7, ctx);
    ASSERT_EQ(TNQ_SLSPM_ProcUniSlspOutIf(*entry, SlspDirection::Forward, ctx), TNQ_OK);
    // The direction now names interface 13, yet its next hop entered the tree while the interface
    // was unset. A removal that built the key from the present interface would miss the node and
    // leave it behind.
    EXPECT_EQ(entry->forward.OutIfIndex, kOtherLink);
    EXPECT_NE(IfCb(kOtherLink), nullptr);

    config.ChangeBiSlsp(Lsp(7), QOB_OP_DELETE);
    Settle();
    EXPECT_TRUE(ctx.lsps.nextHops.Empty());
    EXPECT_TRUE(ctx.slspm.interfaces.Empty());
    EXPECT_TRUE(ctx.lsps.slspRouteSubscriptions.Empty());
}

// Nothing to delete starts no job, and leaves nothing pending that a promoted board would start.
TEST_F(BiSlsp, ADeleteAllOfNothingLeavesNothingPending) {
    config.DeleteAllBiSlsps();
    Settle();
    EXPECT_FALSE(PendingDeleteAll());
    EXPECT_EQ(TNQ_FindJobCb({TNQ_JOB_TYPE_BATCH_DELETE_BISLSP, 0, ctx.self.TnqCid}, ctx), nullptr);
}

// What the same transaction configures after the delete-all stays.
TEST_F(BiSlsp, ADeleteAllSparesWhatWasConfiguredAfterIt) {
    AddIngress(7);
    AddIngress(8);
    // The order within the transaction decides. LSP 7 is not touched again and goes; 9 and 8 are
    // stamped later than the delete-all and are spared, whether added or only set.
    config.Update({Atom::Of(Lsp(0), QOB_OP_BATCH_DELETE), Atom::Of(Lsp(9)), Atom::Of(Lsp(8), QOB_OP_SET)});
    Settle();
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(7, ctx), nullptr);
    EXPECT_NE(TNQ_SLSPM_GetBiSlspCb(8, ctx), nullptr) << "set after";
    EXPECT_NE(TNQ_SLSPM_GetBiSlspCb(9, ctx), nullptr) << "added after";
    EXPECT_FALSE(PendingDeleteAll());
}

// An LSP added again in the transaction that deletes them all, before the delete-all came to it, is the one
// added and stays.
TEST_F(BiSlsp, AnLspAddedAgainAfterTheDeleteAllStaysAsAdded) {
    AddIngress(7);
    config.ChangeBiSlsp(Lsp(8));
    Settle();
    // LSP 8 still exists as an ingress when it is added again as a transit, so the old entry must
    // give way to the new one without the delete-all taking that too.
    config.Update({Atom::Of(Lsp(0), QOB_OP_BATCH_DELETE), Atom::Of(Lsp(8, cfgi::ConfigurationLsrRole::Transit)),
                   Atom::Of(Direction(8, SlspDirection::Forward, kOtherLink, kNextHop, 3008, 1008))});
    Settle();
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(7, ctx), nullptr);
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(8, ctx);
    ASSERT_NE(entry, nullptr) << "added after the delete-all";
    EXPECT_EQ(entry->LsrRole, NodeRole::Transit);
    EXPECT_EQ(entry->forward.OutIfIndex, kOtherLink);
    // The two nodes of LSP 7 are gone; what is left is the new forward direction of LSP 8.
    EXPECT_EQ(ctx.slspm.uniNodes.Size(), 1U);
    EXPECT_TRUE(arpAgent.Holds(kOtherLink, kNextHop));
    // ARP's entries are told apart by interface and next hop together: the same next hop stays on
    // one link and goes from the other.
    EXPECT_FALSE(arpAgent.Holds(kLink, kNextHop));
    EXPECT_FALSE(PendingDeleteAll());
}

// A promoted board finishes a delete-all the old master had begun, sparing what was configured after it
// was asked for rather than after the promotion.
TEST_F(BiSlsp, ADeleteAllTakenOverOnPromotionSparesWhatCameAfterItsRequest) {
    AddIngress(7);
    // A copy of LSP 7's stamp, taken before LSP 8 is configured, plays the moment of the request.
    // An equal stamp is still deleted and a later one is spared, so the request falls exactly
    // between the two LSPs.
    const SlspConfigurationStamp asked = TNQ_SLSPM_GetBiSlspCb(7, ctx)->stamp;
    AddIngress(8);
    // The pending flag and the request's sequence are what a promoted board finds from the old
    // master; the smoothing job restarts the delete-all from them.
    ctx.config.slspBatchDeletes |= TNQ_BATCH_DELETE_BISLSP;
    ctx.config.biSlspDeleteAllSequence = {asked.high, asked.low};
    TNQ_SLSPM_HA_StartTnqInternalSmoothJob(ctx);
    Settle();
    EXPECT_EQ(TNQ_SLSPM_GetBiSlspCb(7, ctx), nullptr);
    EXPECT_NE(TNQ_SLSPM_GetBiSlspCb(8, ctx), nullptr) << "configured after the delete-all was asked for";
    EXPECT_FALSE(PendingDeleteAll());
}

// An egress only receives: it has an in-interface and an in-label, 3007 for LSP 7, and its
// outgoing side is unset.
cfgi::StaticCrLspRecord EgressCrLsp(uint32_t name, uint32_t inIfIndex = kLink) {
    cfgi::StaticCrLspRecord record{};
    record.lspNameIndex = name;
    record.lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress);
    record.inIfIndex = inIfIndex;
    record.outIfIndex = kUnset;
    record.inLabel = 3000 + name;
    record.outLabel = kUnset;
    return record;
}

// The same for static CR-LSPs.
TEST_F(BiSlsp, ACrLspDeleteAllTakenOverOnPromotionSparesWhatCameAfterItsRequest) {
    const auto egress = [](uint32_t name) { return EgressCrLsp(name); };
    config.ChangeStaticCrLsp(egress(7));
    Settle();
    const SlspConfigurationStamp asked = TNQ_SLSPM_GetCrSlspCb(7, ctx)->stamp;
    config.ChangeStaticCrLsp(egress(8));
    Settle();
    // CR-LSPs have a flag bit and a request sequence of their own, apart from those of the
    // bidirectional LSPs.
    ctx.config.slspBatchDeletes |= TNQ_BATCH_DELETE_STATICCRLSP;
    ctx.config.crLspDeleteAllSequence = {asked.high, asked.low};
    TNQ_SLSPM_HA_StartTnqInternalSmoothJob(ctx);
    Settle();
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(7, ctx), nullptr);
    EXPECT_NE(TNQ_SLSPM_GetCrSlspCb(8, ctx), nullptr) << "configured after the delete-all was asked for";
    EXPECT_EQ(ctx.config.slspBatchDeletes & TNQ_BATCH_DELETE_STATICCRLSP, 0);
    // LSP 8 was spared, so the test deletes it itself before it ends.
    config.ChangeStaticCrLsp(egress(8), QOB_OP_DELETE);
    Settle();
}

// A static CR-LSP added again in the transaction that deletes them all is the one added, and stays.
TEST_F(BiSlsp, ACrLspAddedAgainAfterTheDeleteAllStaysAsAdded) {
    config.ChangeStaticCrLsp(EgressCrLsp(7));
    Settle();
    config.Update({Atom::Of(cfgi::StaticCrLspRecord{}, QOB_OP_BATCH_DELETE), Atom::Of(EgressCrLsp(7, kOtherLink))});
    Settle();
    const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(7, ctx);
    ASSERT_NE(crLsp, nullptr) << "added after the delete-all";
    EXPECT_EQ(crLsp->uiInIfIndex, kOtherLink);
    // The old entry has left the index of its in-interface, and that block went with it; the new
    // one is found under the other link.
    EXPECT_EQ(IfCb(kLink), nullptr);
    ASSERT_NE(IfCb(kOtherLink), nullptr);
    EXPECT_EQ(IfCb(kOtherLink)->crLspsIn.Find(7), crLsp);
    EXPECT_EQ(ctx.config.slspBatchDeletes & TNQ_BATCH_DELETE_STATICCRLSP, 0);
    config.ChangeStaticCrLsp(EgressCrLsp(7, kOtherLink), QOB_OP_DELETE);
    Settle();
}

// A slice that spends its budget on directions it spares, up to the interface's last, ends the job.
TEST_F(BiSlsp, ADeleteAllOfAnInterfaceEndsWhenEveryDirectionIsSpared) {
    AddIngress(7);
    AddIngress(8);
    // A slice may handle two directions, just as many as the interface has. The budget thus runs
    // out on the last one, where the job must see that nothing follows instead of waiting for
    // another slice.
    ctx.jobs.ausJobSchCount[Raw(JobQuota::General)] = 2;
    const auto again = [](uint32_t name) {
        return Atom::Of(Direction(name, SlspDirection::Forward, kLink, kNextHop, kUnset, 1000 + name), QOB_OP_SET);
    };
    config.Update({Atom::Of(cfgi::UniSlspRecord{.outIfIndex = kLink}, QOB_OP_BATCH_DELETE), again(7), again(8)});
    Settle();
    // This job is keyed by the interface, where the delete-all of LSPs uses 0.
    EXPECT_EQ(TNQ_FindJobCb({TNQ_JOB_TYPE_BATCH_UNISTATIC_LSP_DEL, kLink, ctx.self.TnqCid}, ctx), nullptr);
    EXPECT_EQ(IfCb(kLink)->directions.Size(), 2U);
    EXPECT_FALSE(IfCb(kLink)->batchDeletePending);

    // Asked again with nothing configured after it, the delete-all now takes both directions. The
    // LSPs themselves stay, with their forward direction no longer configured.
    config.DeleteAllUniSlspsOn(kLink);
    Settle();
    EXPECT_EQ(IfCb(kLink), nullptr);
    EXPECT_FALSE(TNQ_SLSPM_GetBiSlspCb(7, ctx)->forward.IsConfigured());
}

// A delete-all of an interface's directions asked for again while the first one's job runs takes what was
// configured between the two as well.
TEST_F(BiSlsp, ADeleteAllOfAnInterfaceAskedAgainTakesWhatCameBetween) {
    AddIngress(7);
    AddIngress(8);
    const auto deleteAll = Atom::Of(cfgi::UniSlspRecord{.outIfIndex = kLink}, QOB_OP_BATCH_DELETE);
    const auto again = Atom::Of(Direction(7, SlspDirection::Forward, kLink, kNextHop, kUnset, 1007), QOB_OP_SET);
    // The first delete-all alone would spare LSP 7, which is set after it. The second is later
    // than that set, so the running job has to take over the newer limit.
    config.Update({deleteAll, again, deleteAll});
    Settle();
    EXPECT_EQ(TNQ_FindJobCb({TNQ_JOB_TYPE_BATCH_UNISTATIC_LSP_DEL, kLink, ctx.self.TnqCid}, ctx), nullptr);
    EXPECT_FALSE(TNQ_SLSPM_GetBiSlspCb(7, ctx)->forward.IsConfigured()) << "configured before the second delete-all";
    EXPECT_FALSE(TNQ_SLSPM_GetBiSlspCb(8, ctx)->forward.IsConfigured());
    EXPECT_EQ(IfCb(kLink), nullptr);
    EXPECT_FALSE(arpAgent.Holds(kLink, kNextHop));
}

TEST_F(BiSlsp, OnlyTheSectionAisProtocolIsKept) {
    config.ChangeIfProtocol({.ifIndex = kLink, .mainProtocolType = 12, .protocolId = 1});
    // Both records have main type 12 and differ in the protocol id, so it is the id that decides:
    // 1 is kept and 2 is not.
    config.ChangeIfProtocol({.ifIndex = kOtherLink, .mainProtocolType = 12, .protocolId = 2});
    Settle();
    EXPECT_TRUE(TNQ_SLSPM_HasSectionAis(kLink, ctx));
    EXPECT_FALSE(TNQ_SLSPM_HasSectionAis(kOtherLink, ctx));
    config.ChangeIfProtocol({.ifIndex = kLink, .mainProtocolType = 12, .protocolId = 1}, QOB_OP_DELETE);
    Settle();
    EXPECT_FALSE(TNQ_SLSPM_HasSectionAis(kLink, ctx));
}

class SlspWalkTimers : public MasterComponentTest {};

TEST_F(SlspWalkTimers, OnlyTheMasterStartsThemAndEachOnce) {
    StartStandby();
    TNQ_LOCAL_S& standby = ContextOf(Standby());
    // Called on the standby's own context, which must be left without timers while the master's
    // gets them.
    TNQ_SLSPM_StartAllStaticWalkTimer(standby);
    EXPECT_EQ(standby.timers.biSlspWalk, 0U);
    EXPECT_EQ(standby.timers.staticCrLspWalk, 0U);
    TNQ_SLSPM_StartAllStaticWalkTimer(ctx);
    const HOZUN_TIMER first = ctx.timers.biSlspWalk;
    EXPECT_NE(first, 0U);
    EXPECT_NE(ctx.timers.staticCrLspWalk, 0U);
    EXPECT_NE(ctx.timers.ringWalk, 0U);
    TNQ_SLSPM_StartAllStaticWalkTimer(ctx);
    // The same handle as before: a second start keeps the running timer and does not replace it.
    EXPECT_EQ(ctx.timers.biSlspWalk, first);
}

}  // namespace
