// A master with a standby restarts in place, or hands over while its database is half rewritten: whoever is
// master afterwards holds a record of exactly what lives, and a soft reset takes nothing from any peer.
#include "frame/jobs.h"
#include "ha/backup_channel.h"
#include "host/backup_db.h"
#include "host/cpu_load.h"
#include "kot/kot.h"
#include "sim/agreement/agreement.h"
#include "sim/agreement/stored_tables.h"
#include "store/index_pool.h"
#include "store/lsp_lookup.h"
#include "store/session.h"
#include "store/tunnel.h"
#include "tests/support/component_test.h"
#include "tests/support/crc_link.h"
#include "tnq/segment_routing.h"
#include "tnq/wire/config.h"
#include "zok/qwixt.h"

using namespace sim;
using testing::IsEmpty;

namespace {

using Record = std::vector<uint8_t>;

class SoftResetsWithStandby : public WorkingRouterTest {
protected:
    SoftResetsWithStandby() : WorkingRouterTest(::SoftReset::Supported) {
        StartStandby();
        Settle();
    }

    static zok::BackupDatabase& Service(ControlBoard& board) { return board.Platform().Service<zok::BackupDatabase>(); }
    std::map<Record, Record>& Records(ControlBoard& board, std::string_view name) {
        return Service(board).Open()->Find(name)->records;
    }

    // Tunnels with a group over them, an SR-TE LSP that one of them is up over, and a stick label.
    void AddObjects() {
        tunnels = {tem.Add(P2pTunnel(1)), tem.Add(SrTeTunnel(2))};
        const TNQ_TUNNEL_KEY_S& key = tunnels[1].key;
        srLsp = MakeLspKey(LspKeyType::P2p, key.tunnelId, 1,
                           {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
        tem.AddSrLsp({.key = srLsp, .labels = {16001, 16002}});
        Settle();
        // Its tunnel names it, and so holds its XC index once the tunnel is read back.
        tem.Update(tunnels[1].Up(1));
        tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
        tem.UpdateGroup({1, 1, tunnels[0].ftId, tunnels[1].ftId, 0});
        Settle();
        ASSERT_THAT(StoredDisagreements(*this), IsEmpty());
    }

    // A transit LSP that a soft reset is to lose. The indexes of an LSP before it are handed out again first, so
    // that no index takes its copy away; a new standby takes it in its batch and no update after it, so that it is
    // in step with the restarted master, which numbers its updates from 1 again.
    Lsp ConnectTheLspToLose() {
        const Lsp first = rsvp.Connect(Transit(2));
        const Lsp lost = rsvp.Connect(Transit(1));
        rsvp.Release(first);
        LoseStandby();
        StartStandby();
        Settle();
        return lost;
    }

    size_t CrcSessions() const {
        return std::ranges::count_if(
            bfdAgent.sessions, [](const auto& session) { return session.first.first == bfdi::TLV_BFDI_TYPE_ADD_CRC; });
    }

    size_t CrcSubscriptions() const {
        return std::ranges::count_if(bfdAgent.subscriptions, [](const auto& subscription) {
            return subscription.first.first == gfdi::TLV_GFDI_TYPE_CRC;
        });
    }

    static Tunnel SrTeTunnel(uint32_t n) {
        Tunnel tunnel = P2pTunnel(n);
        tunnel.type = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
        return tunnel;
    }

    // What every peer has seen of the master, which a soft reset must leave as it is.
    struct Seen {
        ForwardingTables tables;
        uint64_t deletes;
        size_t labelFrees;
        uint64_t reservations;
        uint64_t releases;
        std::map<TNQ_TUNNEL_KEY_S, uint32_t, TemClient::ByKey> ftIds;
    };
    Seen Look() {
        Seen seen{engine.tables,        engine.tables.Deletes(),
                  labelAgent.frees,     resm.counts.reservations,
                  resm.counts.releases, {}};
        for (const auto& [key, tunnel] : tem.Tunnels()) seen.ftIds[key] = tunnel.ftId;
        return seen;
    }
    void ExpectUnchanged(const Seen& before) {
        EXPECT_EQ(engine.tables.Deletes(), before.deletes);
        // The stored record of an SR-TE LSP holds no MTU, so its label stack may come back with another.
        ForwardingTables now = engine.tables;
        now.labelStacks = before.tables.labelStacks;
        EXPECT_TRUE(now == before.tables);
        EXPECT_EQ(engine.tables.labelStacks.size(), before.tables.labelStacks.size());
        EXPECT_EQ(labelAgent.frees, before.labelFrees);
        EXPECT_EQ(resm.counts.reservations, before.reservations);
        EXPECT_EQ(resm.counts.releases, before.releases);
        for (const auto& [key, tunnel] : tem.Tunnels()) EXPECT_EQ(tunnel.ftId, before.ftIds.at(key));
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }

    std::vector<Tunnel> tunnels;
    TNQ_LSP_KEY_S srLsp{};
};

// The master restarts in place while its standby stays: the standby is not disturbed, and the master
// comes back with all it had under the same indexes.
TEST_F(SoftResetsWithStandby, TheMasterComesBackWithAllItHadAndItsStandbyStaysInStep) {
    AddObjects();
    const Seen before = Look();
    const size_t ready = haAgent.Results(MSG_HA_BACKUP_READY).size();

    SoftReset();
    Advance(200s);
    ExpectUnchanged(before);
    EXPECT_GT(haAgent.Results(MSG_HA_BACKUP_READY).size(), ready) << "the standby is backed up again";

    // The standby holds all of it too.
    Failover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A switchover while the master's batch is held half done by a refusing database: the promoted standby's
// own database lacks most of it, and holds an orphan and a damaged record besides; its batch and smoothing
// set both right, and its soft reset then loses nothing.
TEST_F(SoftResetsWithStandby, AStandbyPromotedInTheMiddleOfABatchStoresWhatLivesAndLosesNothingInASoftReset) {
    AddObjects();
    Service(Master()).faults.refuseWrites = true;
    tem.Register();
    Advance(20s);
    const Record staleTunnel = Records(Master(), "TNQ_TUNNEL").begin()->first;
    Record orphan = Records(Master(), "TNQ_SRLSP").begin()->first;
    orphan.back() ^= 0x55;
    const Record orphanValue = Records(Master(), "TNQ_SRLSP").begin()->second;

    Switchover();
    ASSERT_NE(Service(Master()).Open(), nullptr);
    Records(Master(), "TNQ_TUNNEL")[staleTunnel] = {1, 2, 3};
    Records(Master(), "TNQ_SRLSP")[orphan] = orphanValue;
    Advance(200s);
    EXPECT_THAT(StoredDisagreements(*this), IsEmpty());
    EXPECT_EQ(Records(Master(), "TNQ_SRLSP").count(orphan), 0u);
    EXPECT_GT(Records(Master(), "TNQ_TUNNEL").at(staleTunnel).size(), 3u) << "the damaged record is written anew";

    const Seen before = Look();
    SoftReset();
    Advance(200s);
    ExpectUnchanged(before);
}

// A second soft reset while the first one's reading of the tables is held up by a lost ready message
// recovers all the same.
TEST_F(SoftResetsWithStandby, ASoftResetDuringRecoveryRecoversAll) {
    AddObjects();
    const Seen before = Look();
    // The board gets its configuration back as it powers on, and with it, this time, the fault.
    const std::function<void(zok::Board&)> configure = Master().afterCrash;
    Master().afterCrash = [configure](zok::Board& board) {
        configure(board);
        board.Service<zok::BackupDatabase>().faults.loseReady = true;
    };
    SoftReset();
    Advance(5s);
    ASSERT_FALSE(TNQ_BAS_KOT_IsAllTableEndRecovery(ContextOf(Master())));

    Master().afterCrash = configure;
    SoftReset();
    Advance(200s);
    ExpectUnchanged(before);
    EXPECT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ContextOf(Master())));
}

// The database service is the board's own: a board whose incoming ways are congested as it is promoted still
// hears that its database is ready, and so makes its tables and stores what lives.
TEST_F(SoftResetsWithStandby, AStandbyPromotedWhileItsBoardIsCongestedStoresWhatLives) {
    AddObjects();
    bus.Congest(Standby());
    Failover();
    Advance(1s);
    bus.Decongest(Master());
    Advance(60s);
    EXPECT_THAT(StoredDisagreements(*this), IsEmpty());
}

// A stick label whose record never reached the disk is lost to a soft reset. TEM's smoothing gives back the
// label that it learnt, and the label agent, whose smoothing of that pool waits for TEM's, keeps it.
TEST_F(SoftResetsWithStandby, ALearntStickLabelThatASoftResetLostStaysWithTheLabelAgent) {
    Service(Master()).faults.refuseWrites = true;
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    const uint32_t label = tem.StickLabels().at(7).label;
    ASSERT_NE(label, 0u);
    ASSERT_TRUE(Records(Master(), "TNQ_STICKLABEL").empty());

    SoftReset();
    Advance(200s);
    EXPECT_TRUE(labelAgent.Holds(label));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A stick label whose record never reached the disk, and whose delete the standby never heard of, is gone from
// the master after a soft reset, while the standby keeps its copy. The batches that follow age it, as any copy
// that two batches lack: a switchover would otherwise bring it back under the PLSP id that TEM gives a new stick
// label, with the label that the agent has aged since and may have granted to another LSP.
TEST_F(SoftResetsWithStandby, AStickLabelThatASoftResetLostIsAgedOnTheStandby) {
    Service(Master()).faults.refuseWrites = true;
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    const uint32_t label = tem.StickLabels().at(7).label;
    ASSERT_TRUE(ContextOf(Standby()).lsps.stickLabelsByLabel.Find(label));

    bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, SIZE_MAX);
    tem.DeleteStickLabel(7);
    Settle();
    SoftReset();
    bus.Calm();
    Service(Master()).faults.refuseWrites = false;
    Advance(200s);
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    const TNQ_STICK_LABEL_CB_S* copy = ContextOf(Standby()).lsps.stickLabelsByLabel.Find(label);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->AgingState, 1u) << "marked by the batch that lacked it";
    SoftReset();
    Advance(200s);
    EXPECT_FALSE(ContextOf(Standby()).lsps.stickLabelsByLabel.Find(label)) << "gone with the next";

    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {300}});
    Switchover();
    Advance(200s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Tunnels whose records never reached the disk are gone from the master after a soft reset, and the engines let
// them go with its smoothing. TEM's smoothing hears that each is missing, and TEM adds them again, the other way
// round, so that each takes the FtId that the other had. The standby still holds its old copies, which one batch
// only marks: it takes the tunnels under their new FtIds, and once master it holds them as TEM does.
TEST_F(SoftResetsWithStandby, TunnelsThatASoftResetLostComeBackUnderOtherFtIdsWhenTemAddsThemAgain) {
    Service(Master()).faults.refuseWrites = true;
    const std::vector<Tunnel> lost = {tem.Add(P2pTunnel(1)), tem.Add(P2pTunnel(2))};
    Settle();
    ASSERT_TRUE(Records(Master(), "TNQ_TUNNEL").empty());

    SoftReset();
    Service(Master()).faults.refuseWrites = false;
    Advance(30s);
    ASSERT_THAT(tem.errors, testing::SizeIs(2));
    for (size_t n = 0; n < lost.size(); ++n) {
        EXPECT_EQ(tem.errors[n].key, lost[n].key);
        EXPECT_EQ(tem.errors[n].code, AnswerCode::NoTunnel);
        EXPECT_FALSE(engine.tables.tunnels.Find(lost[n].ftId));
    }
    ASSERT_TRUE(TNQ_FindTunnelCb(lost[0].key, ContextOf(Standby()))) << "the standby's old copy";

    tem.errors.clear();
    const Tunnel second = tem.Add(lost[1]);
    const Tunnel first = tem.Add(lost[0]);
    ASSERT_EQ(second.ftId, lost[0].ftId);
    ASSERT_EQ(first.ftId, lost[1].ftId);
    Advance(30s);
    EXPECT_THAT(tem.errors, IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    Switchover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    EXPECT_THAT(tem.errors, IsEmpty()) << "the promoted standby's smoothing with TEM confirms both";
}

// A static CR-LSP whose record never reached the disk, and whose delete the standby never heard of, is gone
// from the master after a soft reset, while the standby keeps its copy; and the master gives the LSP's out-segment
// index to the label stack of an SR-TE LSP. The standby's copy of the stack takes the index from the stale out-segment:
// once the standby is master, the stack stands alone on the index, here and in the engines, and keeps it.
TEST_F(SoftResetsWithStandby, AnOutSegmentIndexThatASoftResetFreedGoesToAStackAloneOnTheStandby) {
    StartIfm();
    config.ChangeTeLink(11, QOB_OP_ADD);
    config.ChangeTeLink(12, QOB_OP_ADD);
    config.ChangeMplsDefault({2, 1});
    const Tunnel tunnel = tem.Add(SrTeTunnel(2));
    Settle();
    Service(Master()).faults.refuseWrites = true;
    cfgi::StaticCrLspRecord transit{};
    transit.lspNameIndex = 7;
    transit.lsrRole = 2;
    transit.inIfIndex = 11;
    transit.outIfIndex = 12;
    transit.nextHop = 0x0A000C02;
    transit.bandwidth = 100;
    transit.inLabel = 1003;
    transit.outLabel = 1002;
    config.ChangeStaticCrLsp(transit);
    Settle();
    const TNQ_OUT_SEGMENT_CB_S* copy = ContextOf(Standby()).lsps.outSegsByIndex.First();
    ASSERT_TRUE(copy);
    const uint32_t index = copy->OutSegIndex;
    const uint32_t xcIndex = copy->lsp->LspXcIndex;

    bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, SIZE_MAX);
    config.ChangeStaticCrLsp(transit, QOB_OP_DELETE);
    Settle();
    SoftReset();
    bus.Calm();
    Service(Master()).faults.refuseWrites = false;
    Advance(200s);
    ASSERT_FALSE(ContextOf(Master()).lsps.outSegsByIndex.Find(index));
    ASSERT_TRUE(ContextOf(Standby()).lsps.outSegsByIndex.Find(index));

    // Every other out-segment index of the master's pool is taken for the while, so that the stack gets this
    // one; and the lost LSP's XC index too, so that the SR-TE LSP does not take that from the copy.
    std::vector<uint32_t> taken;
    const auto holdOthers = [&](bool hold) {
        const zok::Board::Scope scope{Master().Platform()};
        TNQ_LOCAL_S& master = ContextOf(Master());
        const ZOBAN_POOL_ID pool = TNQ_GetPoolID(index, IndexType::OutSeg, master);
        const ZOBAN_POOL_ID xcPool = TNQ_GetPoolID(xcIndex, IndexType::LspXc, master);
        if (!hold) {
            for (uint32_t other : taken) ZOBAN_FreeOneResID(pool, other);
            ZOBAN_FreeOneResID(xcPool, xcIndex);
            return;
        }
        ASSERT_EQ(ZOBAN_SpecifyAllocOneResID(xcPool, xcIndex), ZOBAN_RES_RESERVED);
        const IndexRange range = TNQ_GetSelfResPoolRange(master);
        for (uint32_t other = range.first; other <= range.last; ++other) {
            if (other != index && ZOBAN_SpecifyAllocOneResID(pool, other) == ZOBAN_RES_RESERVED) {
                taken.push_back(other);
            }
        }
    };
    holdOthers(true);
    const TNQ_LSP_KEY_S key =
        MakeLspKey(LspKeyType::P2p, tunnel.key.tunnelId, 1,
                   {tunnel.key.ipv4.egress, tunnel.key.ipv4.extTunnelId, tunnel.key.ipv4.extTunnelId, 0});
    tem.AddSrLsp({.key = key, .labels = {16001, 16002}});
    Settle();
    holdOthers(false);
    const TNQ_LSP_CB_S* lsp = ContextOf(Master()).lsps.byKey.Find(key);
    ASSERT_TRUE(lsp && lsp->SrteLabeStack);
    ASSERT_EQ(lsp->SrteLabeStack->LabelStackIndex, index);
    Advance(10s);

    Switchover();
    TNQ_LOCAL_S& promoted = ContextOf(Master());
    EXPECT_FALSE(promoted.lsps.outSegsByIndex.Find(index)) << "the lost LSP's out-segment stands beside the stack";
    Advance(60s);
    lsp = promoted.lsps.byKey.Find(key);
    ASSERT_TRUE(lsp && lsp->SrteLabeStack);
    EXPECT_EQ(lsp->SrteLabeStack->LabelStackIndex, index);
    EXPECT_FALSE(promoted.lsps.outSegsByIndex.Find(index));
    size_t onIndex = 0;
    for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) onIndex += nhlfe.nhlfeId.value() == index;
    for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All())
        onIndex += stack.uiNhlfeID.value() == index;
    EXPECT_EQ(onIndex, 1U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    Advance(200s);
    const zok::Board::Scope scope{Master().Platform()};
    EXPECT_EQ(ZOBAN_SpecifyAllocOneResID(TNQ_GetPoolID(index, IndexType::OutSeg, promoted), index), ZOBAN_RES_TAKEN)
        << "the index stays the stack's";
}

// The record of a stick label that TEM deleted while the database refused writes is read back by a soft
// reset, and the label has since gone to another PLSP id. TEM's smoothing names the label with the new id:
// that id then finds the stick label, so that TEM's delete of it gives everything back.
TEST_F(SoftResetsWithStandby, AStickLabelReadBackUnderAnOldPlspIdTakesTheIdThatTemGivesIt) {
    tem.AddStickLabel({.label = 0, .plspId = 3, .labels = {100}});
    Settle();
    const uint32_t label = tem.StickLabels().at(3).label;
    ASSERT_EQ(Records(Master(), "TNQ_STICKLABEL").size(), 1u);

    Service(Master()).faults.refuseWrites = true;
    tem.DeleteStickLabel(3);
    Settle();
    labelAgent.GrantNext(label);
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {200, 300}});
    Settle();
    ASSERT_EQ(tem.StickLabels().at(7).label, label);
    Service(Master()).faults.refuseWrites = false;

    SoftReset();
    Advance(200s);
    ASSERT_THAT(Disagreements(*this), IsEmpty());
    tem.DeleteStickLabel(7);
    Advance(60s);
    EXPECT_FALSE(labelAgent.Holds(label));
    EXPECT_THAT(engine.tables.labelStacks, IsEmpty());
    EXPECT_THAT(Records(Master(), "TNQ_STICKLABEL"), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A stick label that TEM deleted while the database refused writes is read back by a soft reset, and the PLSP id
// has since taken a label from the agent, which the standby holds. The batch that follows brings the old stick
// label under that id, and the standby keeps the new one by its label alone, waiting for a delete. Promoted
// before TEM's smoothing, it is named that label with the id: the stick label takes its place under the id back,
// so that the label agent's smoothing, which walks the stick labels by PLSP id, keeps the label.
TEST_F(SoftResetsWithStandby, AStickLabelThatABatchDisplacedOnTheStandbyTakesItsIdBackWhenTemNamesIt) {
    constexpr uint32_t kTemsLabel = 17'001;
    tem.AddStickLabel({.label = kTemsLabel, .plspId = 7, .labels = {100}});
    Settle();
    Service(Master()).faults.refuseWrites = true;
    tem.DeleteStickLabel(7);
    Settle();
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {200, 300}});
    Settle();
    const uint32_t label = tem.StickLabels().at(7).label;
    ASSERT_NE(label, 0u);
    Service(Master()).faults.refuseWrites = false;

    bus.Hold({.from = tem.id});
    SoftReset();
    const TNQ_LOCAL_S& standby = ContextOf(Standby());
    ASSERT_TRUE(standby.lsps.stickLabelsByLabel.Find(label));
    ASSERT_TRUE(standby.lsps.stickLabelsByLabel.Find(kTemsLabel)) << "read back and backed up";
    Switchover();
    bus.Resume({.from = tem.id});
    Advance(200s);
    EXPECT_TRUE(labelAgent.Holds(label));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// As above, but TEM is told at the soft reset's smoothing that the read-back stick label is its id's, and keeps
// it. Once the standby is master, its batch brings the learnt stick label to the new standby after the kept one,
// so that there the learnt one takes the id; the new master ages it, and the new standby drops it, which leaves
// the kept one known there by its label alone. When that board is master in turn and TEM names the kept stick
// label with its stack, nothing has changed: the engines keep the stack under the index that they hold it by.
TEST_F(SoftResetsWithStandby, AStickLabelDisplacedOnTheStandbyKeepsItsStackIndexWhenTemNamesItUnchanged) {
    // It holds an out-segment index below the stack's until the last, so that a new one would be another.
    const Lsp transit = rsvp.Connect(Transit(1));
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    const uint32_t kept = tem.StickLabels().at(7).label;
    ASSERT_NE(kept, 0u);
    Service(Master()).faults.refuseWrites = true;
    tem.DeleteStickLabel(7);
    Settle();
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    const uint32_t learnt = tem.StickLabels().at(7).label;
    ASSERT_NE(learnt, 0u);
    ASSERT_NE(learnt, kept);
    Service(Master()).faults.refuseWrites = false;

    SoftReset();
    Advance(200s);
    ASSERT_EQ(tem.StickLabels().at(7).label, kept) << "read back, and TEM told of it";
    Switchover();
    Advance(200s);
    const TNQ_STICK_LABEL_CB_S* copy = ContextOf(Standby()).lsps.stickLabelsByLabel.Find(kept);
    ASSERT_TRUE(copy);
    ASSERT_NE(ContextOf(Standby()).lsps.stickLabelsByPlspId.Find(7), copy) << "known by its label alone";

    const auto stacks = [](const ForwardingEngine& each) {
        std::vector<std::pair<uint32_t, uint32_t>> keys;
        each.tables.labelStacks.ForEachEntry([&](const auto& key, const auto&) { keys.push_back(key); });
        return keys;
    };
    const auto before = stacks(engine);
    ASSERT_EQ(before.size(), 1u);
    rsvp.Release(transit);
    Settle();
    const uint64_t deletes = engine.tables.Deletes();
    Failover();
    Advance(200s);
    EXPECT_EQ(stacks(engine), before);
    EXPECT_EQ(stacks(secondEngine), before);
    EXPECT_EQ(engine.tables.Deletes(), deletes);
    EXPECT_EQ(tem.StickLabels().at(7).label, kept);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A transit LSP whose release the standby never heard of is gone from the master after a soft reset, while the
// standby keeps its copy, which the batch that follows only marks. The master gives the LSP's XC and in-segment
// indexes to the next LSP that it sets up: the standby's copy of that one takes them from the stale copy, so that
// once the standby is master it holds the new LSP, and the label agent keeps the new LSP's label.
TEST_F(SoftResetsWithStandby, AnLspGivenTheIndexesOfOneThatASoftResetLostTakesThemOnTheStandby) {
    const std::array olds{rsvp.Connect(Transit(1)), rsvp.Connect(Transit(3))};
    const Lsp& old = olds[0];
    Settle();
    const uint32_t xcIndex = TNQ_GetLspCbByKey(old.key, ContextOf(Master()))->LspXcIndex;
    bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, SIZE_MAX);
    rsvp.Release(olds);
    Settle();
    bus.Calm();
    SoftReset();
    Advance(200s);
    ASSERT_TRUE(TNQ_GetLspCbByKey(old.key, ContextOf(Standby())));

    const Lsp lsp = rsvp.Connect(Transit(2));
    Settle();
    ASSERT_EQ(TNQ_GetLspCbByKey(lsp.key, ContextOf(Master()))->LspXcIndex, xcIndex);
    const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(lsp.key, ContextOf(Standby()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->inSegs.Size(), 1u);
    EXPECT_FALSE(TNQ_GetLspCbByKey(old.key, ContextOf(Standby())));

    Switchover();
    Advance(200s);
    EXPECT_TRUE(labelAgent.Holds(lsp.inLabel));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The same LSP, asked for again after the label agent has restarted, is granted its old label under the agent's
// next version, and takes the indexes of the copy (another LSP takes the first that the restarted master hands
// out), which so has the key of the new in-segment too. The copy takes
// the version of the new grant: once the standby is master, the engines' ILM and the label that it lists to the
// agent and later frees carry the version that the agent gave.
TEST_F(SoftResetsWithStandby, AnLspGrantedItsOldLabelUnderANewVersionHasItOnTheStandby) {
    const Lsp lost = ConnectTheLspToLose();
    const uint32_t inSegIndex = TNQ_GetLspCbByKey(lost.key, ContextOf(Master()))->inSegs.First()->InSegIndex;
    const uint8_t oldVersion = labelAgent.Grants().at(lost.inLabel).second;
    SoftReset();
    Advance(200s);
    ASSERT_THAT(std::exchange(rsvp.errors, {}), testing::ElementsAre(lost.key));
    rsvp.Release(lost);
    RestartLabelAgent();
    ASSERT_TRUE(TNQ_GetLspCbByKey(lost.key, ContextOf(Standby()))) << "the copy that the batch only marked";

    rsvp.Connect(Transit(3));
    labelAgent.GrantNext(lost.inLabel);
    const Lsp again = rsvp.Connect(Transit(1));
    Settle();
    ASSERT_EQ(again.inLabel, lost.inLabel);
    const uint8_t version = labelAgent.Grants().at(again.inLabel).second;
    ASSERT_NE(version, oldVersion);
    ASSERT_EQ(TNQ_GetLspCbByKey(again.key, ContextOf(Master()))->inSegs.First()->InSegIndex, inSegIndex);
    const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(again.key, ContextOf(Standby()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->inSegs.First()->InLabelVer, version);

    Switchover();
    Advance(200s);
    const auto ilms = engine.tables.IlmsOfLabel(again.inLabel);
    ASSERT_EQ(ilms.size(), 1U);
    EXPECT_EQ(ilms.front().ucInLabelVer, version);
    EXPECT_EQ(labelAgent.olderListings, 0U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    rsvp.Release(again);
    Settle();
    EXPECT_FALSE(labelAgent.Holds(again.inLabel));
    EXPECT_EQ(labelAgent.wrongVersions, 0U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The same with a P2MP LSP's copy holding the index, which the master gives to an LSP of another kind: the copy
// goes all the same, with its session. Kept, it left the new LSP without a copy here, so that once this board was
// master the engines, the label agent and the resource manager lost what they held for it.
TEST_F(SoftResetsWithStandby, AnLspGivenTheXcIndexOfAP2mpLspThatASoftResetLostTakesItOnTheStandby) {
    tunnelAgent.scopes.push_back({TNLMI_CLASS_P2MP, tnlmi::kIpv4});
    const std::vector<Lsp> branches{P2mpBranch(1, 1), P2mpBranch(1, 2)};
    rsvp.AskToConnect(branches);
    Settle();
    // Another, so that the soft-reset master's first backup, whose numbers start again, is not taken for a copy.
    const Lsp other = rsvp.Connect(Transit(3));
    const uint32_t xcIndex = TNQ_GetLspCbByKey(branches[0].key, ContextOf(Master()))->LspXcIndex;
    bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, SIZE_MAX);
    rsvp.Release(branches);
    rsvp.Release(other);
    Settle();
    bus.Calm();
    SoftReset();
    Advance(200s);
    ASSERT_TRUE(TNQ_GetLspCbByKey(branches[0].key, ContextOf(Standby())));

    const Lsp lsp = rsvp.Connect(Transit(2));
    Settle();
    ASSERT_EQ(TNQ_GetLspCbByKey(lsp.key, ContextOf(Master()))->LspXcIndex, xcIndex);
    EXPECT_TRUE(TNQ_GetLspCbByKey(lsp.key, ContextOf(Standby())));
    EXPECT_FALSE(TNQ_GetLspCbByKey(branches[0].key, ContextOf(Standby())));
    EXPECT_FALSE(TNQ_GetSessionCbByLspKey(branches[0].key, ContextOf(Standby())));

    Switchover();
    Advance(200s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The same with a stick label that the master gives the index: the stale copy goes too. Kept, it made the standby
// refuse the stick label's backup, so that once this board was master TEM's smoothing made the stick label anew
// under another index, and the engines' stack and ILM of it moved.
TEST_F(SoftResetsWithStandby, AStickLabelGivenTheXcIndexOfAnLspThatASoftResetLostTakesItOnTheStandby) {
    const std::array olds{rsvp.Connect(Transit(1)), rsvp.Connect(Transit(3))};
    Settle();
    const uint32_t xcIndex = TNQ_GetLspCbByKey(olds[0].key, ContextOf(Master()))->LspXcIndex;
    bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, SIZE_MAX);
    rsvp.Release(olds);
    Settle();
    bus.Calm();
    SoftReset();
    Advance(200s);
    ASSERT_TRUE(TNQ_GetLspCbByKey(olds[0].key, ContextOf(Standby())));

    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    ASSERT_TRUE(ContextOf(Master()).lsps.stickLabelsByXcIndex.Find(xcIndex));
    EXPECT_TRUE(ContextOf(Standby()).lsps.stickLabelsByXcIndex.Find(xcIndex));
    EXPECT_FALSE(TNQ_GetLspCbByKey(olds[0].key, ContextOf(Standby())));

    const auto stacks = [&] {
        std::vector<std::pair<uint32_t, uint32_t>> indexes;
        for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All()) {
            indexes.emplace_back(stack.uiLspXcIndex, stack.uiNhlfeID);
        }
        return indexes;
    };
    const auto before = stacks();
    ASSERT_EQ(before.size(), 1U);
    EXPECT_EQ(before[0].first, xcIndex);
    Switchover();
    Advance(200s);
    EXPECT_EQ(stacks(), before);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// And the other way round: a stick label whose record never reached the disk and whose delete the standby never
// heard of is lost to a soft reset, and the master gives its XC index to an SR-TE LSP. The stale copy goes, as an
// LSP that holds a stick label's index does. Kept, it made the standby refuse the LSP's backup, so that once this
// board was master TEM's smoothing made the LSP anew under other indexes, and the engines' stack of it moved.
TEST_F(SoftResetsWithStandby, AnSrTeLspGivenTheXcIndexOfAStickLabelThatASoftResetLostTakesItOnTheStandby) {
    Service(Master()).faults.refuseWrites = true;
    tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
    Settle();
    const TNQ_STICK_LABEL_CB_S* stickLabel =
        ContextOf(Master()).lsps.stickLabelsByLabel.Find(tem.StickLabels().at(7).label);
    ASSERT_TRUE(stickLabel);
    const uint32_t xcIndex = stickLabel->LspXcIndex;
    bus.Drop({.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}, SIZE_MAX);
    tem.DeleteStickLabel(7);
    Settle();
    SoftReset();
    bus.Calm();
    Service(Master()).faults.refuseWrites = false;
    Advance(200s);
    ASSERT_TRUE(ContextOf(Standby()).lsps.stickLabelsByXcIndex.Find(xcIndex));

    const Tunnel tunnel = tem.Add(SrTeTunnel(2));
    const TNQ_TUNNEL_KEY_S& key = tunnel.key;
    const TNQ_LSP_KEY_S lsp =
        MakeLspKey(LspKeyType::P2p, key.tunnelId, 1, {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
    tem.AddSrLsp({.key = lsp, .labels = {16001, 16002}});
    Settle();
    tem.Update(tunnel.Up(1));
    Settle();
    ASSERT_EQ(TNQ_GetLspCbByKey(lsp, ContextOf(Master()))->LspXcIndex, xcIndex);
    const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(lsp, ContextOf(Standby()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->LspXcIndex, xcIndex);

    const auto stacks = [&] {
        std::vector<std::pair<uint32_t, uint32_t>> indexes;
        for (const fesi::SrTeLabelStack& stack : engine.tables.labelStacks.All()) {
            indexes.emplace_back(stack.uiLspXcIndex, stack.uiNhlfeID);
        }
        return indexes;
    };
    const auto before = stacks();
    ASSERT_EQ(before.size(), 1U);
    Switchover();
    Advance(200s);
    EXPECT_EQ(stacks(), before);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A record of an SR-TE LSP outlives its tunnel's delete, and a soft reset reads the LSP back without a tunnel: the
// master backs it up to its standby as it reads it, and lets it go at the end of TEM's aging. The standby lets its
// copy go too. Kept, the copy of a down LSP (written down by the switchover's batch) outlived the promoted
// standby's smoothing once TEM had added the tunnel again, and the new master put its stack back into the engines.
TEST_F(SoftResetsWithStandby, AnSrTeLspReadBackWithoutItsTunnelLeavesTheStandbyWithIt) {
    const Tunnel tunnel = tem.Add(SrTeTunnel(2));
    const TNQ_TUNNEL_KEY_S& key = tunnel.key;
    const TNQ_LSP_KEY_S lsp =
        MakeLspKey(LspKeyType::P2p, key.tunnelId, 3, {key.ipv4.egress, key.ipv4.extTunnelId, key.ipv4.extTunnelId, 0});
    tem.AddSrLsp({.key = lsp, .labels = {18750}});
    Settle();
    tem.DownSrTeLsp(lsp);
    Settle();
    Switchover();
    Advance(200s);
    ASSERT_EQ(Records(Master(), "TNQ_SRLSP").size(), 1U);
    const std::pair<Record, Record> stored = *Records(Master(), "TNQ_SRLSP").begin();
    tem.Delete(tunnel);
    Settle();
    ASSERT_TRUE(Records(Master(), "TNQ_SRLSP").empty());
    Records(Master(), "TNQ_SRLSP").insert(stored);

    SoftReset();
    Advance(200s);
    ASSERT_FALSE(TNQ_GetLspCbByKey(lsp, ContextOf(Master())));
    EXPECT_FALSE(TNQ_GetLspCbByKey(lsp, ContextOf(Standby()))) << "the standby's copy of the read-back LSP";

    tem.Add(SrTeTunnel(2));
    Settle();
    Switchover();
    Advance(200s);
    EXPECT_THAT(engine.tables.labelStacks.All(), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The standby has taken a single update when its master restarts in place and numbers its updates from 1
// again. The restarted master's first update is no copy of that one, and the standby comes to hold it.
TEST_F(SoftResetsWithStandby, TheFirstUpdateOfARestartedMasterIsNoCopyOfTheOnlyOneBefore) {
    tem.Add(P2pTunnel(1));
    Settle();
    uint32_t expected = 0;
    QWIXT_GetCurrSN(ContextOf(Standby()).peers.partner.channel, TNQHAI_SEQ_REAL_TIME_RECEIVED, expected);
    ASSERT_EQ(expected, 2U) << "the standby has taken update 1";

    SoftReset();
    const Tunnel tunnel = tem.Add(P2pTunnel(2));
    Advance(200s);
    EXPECT_TRUE(ContextOf(Standby()).tunnels.byKey.Find(tunnel.key));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Failover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The standby has taken a batch and updates when its master restarts in place and numbers both streams from 1
// again. The standby takes the restarted master's first message of each as the start of its stream, not as a gap:
// it reports none, and one batch fills it.
TEST_F(SoftResetsWithStandby, ARestartedMastersFirstMessagesLeaveNoGapAtTheStandby) {
    for (uint32_t n = 1; n <= 3; ++n) tem.Add(P2pTunnel(n));
    Settle();
    LoseStandby();
    StartStandby();
    tem.Add(P2pTunnel(4));
    Settle();
    TNQ_LOCAL_S& standby = ContextOf(Standby());
    const auto expected = [&](uint16_t space) {
        uint32_t number = 0;
        QWIXT_GetCurrSN(standby.peers.partner.channel, space, number);
        return number;
    };
    ASSERT_GT(expected(TNQHAI_SEQ_BATCH_RECEIVED), 1U);
    ASSERT_GT(expected(TNQHAI_SEQ_REAL_TIME_RECEIVED), 1U);
    const uint32_t version = standby.ha.backupVersion;
    const uint32_t gaps = QWIXT_GetInstanceInfo(standby.peers.partner.channel).receivedOutOfOrder;

    SoftReset();
    const Tunnel tunnel = tem.Add(P2pTunnel(5));
    Advance(200s);
    EXPECT_EQ(QWIXT_GetInstanceInfo(standby.peers.partner.channel).receivedOutOfOrder, gaps);
    EXPECT_EQ(standby.ha.backupVersion, version + 1) << "one batch";
    EXPECT_TRUE(standby.tunnels.byKey.Find(tunnel.key));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A transit LSP that checks CRC errors on a link that has them is lost to a soft reset, while the standby keeps its
// copy, which the batch that follows marks. RSVP signals the LSP again under a new label, and the standby's copy
// takes the new in-segment beside the marked one. Promoted, the standby lets the marked in-segment go: the LSP
// still comes in by the link and keeps its CRC session, also once BFD is turned off and on again.
TEST_F(SoftResetsWithStandby, AMarkedInSegmentThatAPromotedStandbyLetsGoLeavesItsLspCheckingCrcErrors) {
    StartCrcChecking(*this, 1, 7);
    Ifm::Port port = ifm.At(kCrcLink);
    port.crc = {1, 5, 8};
    ifm.Change(kCrcLink, port);
    // The restarted master gives the LSP its old XC index and another in-segment index: an ingress LSP, which has
    // no in-segment, takes the XC index that the first LSP let go.
    const Lsp first = rsvp.Connect(Transit(2));
    const Lsp lost = rsvp.Connect(OnCrcLink(Transit(1)));
    rsvp.Release(first);
    LoseStandby();
    StartStandby();
    Settle();
    ASSERT_EQ(CrcSessions(), 1u);

    SoftReset();
    Advance(200s);
    ASSERT_THAT(rsvp.errors, testing::ElementsAre(lost.key));
    rsvp.errors.clear();
    rsvp.Release(lost);
    rsvp.Connect(Ingress(3));
    const Lsp again = rsvp.Connect(OnCrcLink(Transit(1)));
    Settle();
    ASSERT_NE(again.inLabel, lost.inLabel);
    const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(again.key, ContextOf(Standby()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->inSegs.Size(), 2u) << "the marked in-segment and the new one";
    ASSERT_EQ(CrcSessions(), 1u);

    Switchover();
    Advance(60s);
    EXPECT_EQ(ContextOf(Master()).tunnels.crcInterfaces.Find(kCrcLink)->lsps.Size(), 1u);
    EXPECT_EQ(CrcSessions(), 1u);
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, QOB_OP_DELETE);
    Advance(10s);
    ASSERT_EQ(CrcSessions(), 0u);
    config.ChangeGlobalBfd({.GlobalBfdEnable = 1}, QOB_OP_ADD);
    Advance(10s);
    EXPECT_EQ(CrcSessions(), 1u);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The backup database keeps no LSP that RSVP signals. After a soft reset RSVP's smoothing names a transit LSP
// that the component no longer holds: RSVP is told of the error, while the forwarding entry, the label and the
// bandwidth are given back as the engines', the agent's and the resource manager's smoothing ends. Once RSVP
// signals the LSP again, every peer and the standby hold it anew.
TEST_F(SoftResetsWithStandby, ATransitLspThatASoftResetLostIsReportedToRsvpAndSignalledAgain) {
    const Lsp lsp = rsvp.Connect(Transit(1));
    Settle();
    ASSERT_TRUE(labelAgent.Holds(lsp.inLabel));
    SoftReset();
    Advance(200s);
    EXPECT_FALSE(TNQ_GetLspCbByKey(lsp.key, ContextOf(Master())));
    EXPECT_THAT(rsvp.errors, testing::ElementsAre(lsp.key));
    EXPECT_THAT(engine.tables.ilms.All(), IsEmpty());
    EXPECT_FALSE(labelAgent.Holds(lsp.inLabel));
    EXPECT_FALSE(resm.Holds(lsp));

    rsvp.errors.clear();
    rsvp.Release(lsp);
    const Lsp again = rsvp.Connect(Transit(1));
    Advance(60s);
    EXPECT_TRUE(TNQ_GetLspCbByKey(again.key, ContextOf(Standby())));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Failover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// An ingress LSP has two paths when the master soft-resets. RSVP, told of the error, lets both go and connects one
// again; the standby keeps its copy of the other, marked by the batch that lacked it. As the standby takes over,
// RSVP's smoothing names the path that it holds, and the aging lets the copy go: RSVP hears of no error, for it
// holds nothing of the copy, and keeps the path that the smoothing found.
TEST_F(SoftResetsWithStandby, ACopyOfAPathThatTheLastBatchLackedGoesWithoutAnErrorForTheLspThatRsvpKeeps) {
    const Lsp kept = Ingress(1);
    Lsp other = kept;
    other.outIfIndex = 13;
    other.outLabel = kept.outLabel + 1;
    rsvp.Connect(kept);
    rsvp.Connect(other);
    Settle();
    ASSERT_EQ(engine.tables.nhlfes.size(), 2U);
    SoftReset();
    Advance(200s);
    ASSERT_THAT(rsvp.errors, testing::ElementsAre(kept.key));
    rsvp.errors.clear();
    rsvp.Release(std::vector<Lsp>{kept, other});
    rsvp.Connect(kept);
    Advance(60s);
    const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(kept.key, ContextOf(Standby()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->outSegs.Size(), 2U);
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : copy->outSegs) {
        EXPECT_EQ(outSeg.AgingState, uint8_t{outSeg.key.OutIfIndex == other.outIfIndex}) << outSeg.key.OutIfIndex;
    }
    ASSERT_THAT(Disagreements(*this), IsEmpty());

    Switchover();
    Advance(60s);
    EXPECT_THAT(rsvp.errors, IsEmpty());
    const auto nhlfes = engine.tables.nhlfes.All();
    ASSERT_EQ(nhlfes.size(), 1U);
    EXPECT_EQ(nhlfes.front().outIfIndex, kept.outIfIndex);
    EXPECT_EQ(nhlfes.front().outLabel, kept.outLabel);
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(kept.key, ContextOf(Master()));
    ASSERT_TRUE(lsp);
    EXPECT_EQ(lsp->outSegs.Size(), 1U);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// RSVP gives up the LSPs that a soft reset lost and connects them again at once. A connection that names the
// label that the LSP had before is refused, for that label went back to the agent with the release: every
// connection is answered and no peer keeps any of them. Asked afresh, each gets a new label and comes up.
TEST_F(SoftResetsWithStandby, LspsThatASoftResetLostComeUpAgainWhenAskedAfreshAndNotUnderTheirOldLabels) {
    rsvp.AskToConnect(Many(Transit, 5));
    Settle();
    std::vector<Lsp> lost;
    for (const auto& [id, lsp] : rsvp.Lsps()) lost.push_back(lsp);
    ASSERT_EQ(engine.tables.ilms.size(), lost.size());
    SoftReset();
    Advance(200s);
    ASSERT_EQ(std::exchange(rsvp.errors, {}).size(), lost.size());

    rsvp.answers.clear();
    rsvp.Release(lost);
    rsvp.AskToConnect(lost);
    Settle();
    EXPECT_EQ(rsvp.Unanswered(), 0u);
    ASSERT_EQ(rsvp.answers.size(), lost.size());
    for (const LspAnswer& answer : rsvp.answers) EXPECT_EQ(answer.code, AnswerCode::Unavailable);
    EXPECT_THAT(engine.tables.ilms.All(), IsEmpty());
    for (const Lsp& lsp : lost) {
        EXPECT_FALSE(labelAgent.Holds(lsp.inLabel));
        EXPECT_FALSE(resm.Holds(lsp));
    }

    rsvp.answers.clear();
    std::vector<Lsp> afresh = lost;
    for (Lsp& lsp : afresh) lsp.inLabel = TNQ_INVALID_LABEL;
    rsvp.Release(lost);
    rsvp.AskToConnect(afresh);
    Settle();
    ASSERT_EQ(rsvp.answers.size(), lost.size());
    for (const LspAnswer& answer : rsvp.answers) EXPECT_EQ(answer.code, AnswerCode::Success);
    EXPECT_EQ(engine.tables.ilms.size(), lost.size());
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Failover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A soft reset loses a transit LSP, whose copy the standby keeps, only marked by the batch that follows. RSVP lets
// the LSP go, and the agent grants its old in-label to a stick label.
class SoftResetLosesAnLspThatTheStandbyKeeps : public SoftResetsWithStandby {
protected:
    Link Backups() { return {.from = Master().id, .to = Standby().id, .interface = Interface::Tnqhai}; }

    // Unless the standby hears nothing of the restarted master, the batch marks the copy.
    Lsp LoseTheLsp(bool standbyHearsTheRestart = true) {
        const Lsp lost = ConnectTheLspToLose();
        if (!standbyHearsTheRestart) bus.Drop(Backups(), SIZE_MAX);
        SoftReset();
        Advance(200s);
        EXPECT_THAT(rsvp.errors, testing::ElementsAre(lost.key));
        EXPECT_FALSE(labelAgent.Holds(lost.inLabel));
        const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(lost.key, ContextOf(Standby()));
        EXPECT_TRUE(copy && copy->inSegs.First()->AgingState == uint8_t{standbyHearsTheRestart})
            << "marked by the batch that lacked it";
        rsvp.errors.clear();
        rsvp.Release(lost);
        return lost;
    }

    void GrantItsLabelToAStickLabel(const Lsp& lost, bool standbyHears) {
        if (!standbyHears) bus.Drop(Backups(), SIZE_MAX);
        labelAgent.GrantNext(lost.inLabel);
        tem.AddStickLabel({.label = 0, .plspId = 7, .labels = {100, 200}});
        Settle();
        bus.Calm();
        ASSERT_EQ(tem.StickLabels().at(7).label, lost.inLabel);
        EXPECT_EQ(ContextOf(Standby()).lsps.inSegsByNonNullLabel.Find(lost.inLabel) == nullptr, standbyHears);
    }

    // RSVP asks for the LSP again as the standby takes over, and its request comes in right behind its smoothing,
    // before the aging. The LSP gets a label of its own, and the stick label alone forwards on the old one, until
    // TEM lets it go.
    void ExpectTheLspAskedForAgainToGetALabelOfItsOwn(const Lsp& lost) {
        bus.Drop({.from = rsvp.id, .type = MSG_TNQI_CONNECT_LSP_XC});
        Lsp again = Transit(1);
        rsvp.AskToConnect(again);
        Switchover();
        Advance(60s);
        again = rsvp.Current(again);
        ASSERT_EQ(again.code, AnswerCode::Success);
        EXPECT_NE(again.inLabel, lost.inLabel);
        EXPECT_TRUE(labelAgent.Holds(lost.inLabel));
        EXPECT_TRUE(labelAgent.Holds(again.inLabel));
        EXPECT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty()) << "the stick label's entry is no ILM";
        EXPECT_THAT(Disagreements(*this), IsEmpty());

        tem.DeleteStickLabel(7);
        Advance(60s);
        EXPECT_FALSE(labelAgent.Holds(lost.inLabel));
        EXPECT_TRUE(labelAgent.Holds(again.inLabel));
        EXPECT_THAT(Disagreements(*this), IsEmpty());
    }
};

// The stick label's backup takes the label from the standby's copy.
TEST_F(SoftResetLosesAnLspThatTheStandbyKeeps, AStickLabelTakesTheInLabelOfTheStandbysCopy) {
    const Lsp lost = LoseTheLsp();
    GrantItsLabelToAStickLabel(lost, true);
    ExpectTheLspAskedForAgainToGetALabelOfItsOwn(lost);
}

// The standby takes over before the stick label's backup reaches it, and TEM's smoothing brings the stick label:
// the promoted standby has let the marked copy go as it took over.
TEST_F(SoftResetLosesAnLspThatTheStandbyKeeps, APromotedStandbyLetsTheMarkedCopyGoBeforeTemNamesTheStickLabel) {
    const Lsp lost = LoseTheLsp();
    GrantItsLabelToAStickLabel(lost, false);
    ExpectTheLspAskedForAgainToGetALabelOfItsOwn(lost);
}

// The same when the standby has heard nothing since the soft reset, so that its copy is not marked: the stick label
// that TEM's smoothing names takes the label from the copy.
TEST_F(SoftResetLosesAnLspThatTheStandbyKeeps, TheStickLabelThatTemNamesTakesTheLabelOfAnUnmarkedCopy) {
    const Lsp lost = LoseTheLsp(false);
    GrantItsLabelToAStickLabel(lost, false);
    ExpectTheLspAskedForAgainToGetALabelOfItsOwn(lost);
}

// The stick label that takes the label from the copy goes while the standby has still to confirm the release of
// the copy's in-segment, whose first request was lost: the last of the two to go gives the label back to the agent.
TEST_F(SoftResetLosesAnLspThatTheStandbyKeeps, ALabelTakenFromACopyGoesBackWhenTheStickLabelGoesFirst) {
    const Lsp lost = LoseTheLsp(false);
    GrantItsLabelToAStickLabel(lost, false);
    // From the board that takes over to the one that becomes its standby.
    bus.Drop({.from = Standby().id, .to = Master().id, .type = MSG_TNQHAI_REAL_UPDATE_SYNC});
    Switchover();
    Advance(1s);
    const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(lost.key, ContextOf(Master()));
    ASSERT_TRUE(copy && copy->inSegs.First());
    ASSERT_EQ(copy->inSegs.First()->LabelState, TNQ_INSEG_STATUS_REP_SENT) << "waits for the standby";
    ASSERT_EQ(tem.StickLabels().at(7).label, lost.inLabel);
    tem.DeleteStickLabel(7);
    Settle();
    EXPECT_TRUE(labelAgent.Holds(lost.inLabel)) << "while the in-segment's release waits";
    Advance(60s);
    EXPECT_FALSE(TNQ_GetLspCbByKey(lost.key, ContextOf(Master())));
    EXPECT_FALSE(labelAgent.Holds(lost.inLabel));
    EXPECT_EQ(labelAgent.strayFrees, 0U);
    EXPECT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// Nor do the engines forward on a marked copy's entry again while RSVP's smoothing, whose aging would take the copy
// away, is still to come.
TEST_F(SoftResetLosesAnLspThatTheStandbyKeeps, APromotedStandbyDownloadsNoCopyThatTheLastBatchLacked) {
    const Lsp lost = LoseTheLsp();
    ASSERT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty()) << "swept by the engines' smoothing";
    const Link fromRsvp{.from = rsvp.id};
    bus.Hold(fromRsvp);
    Switchover();
    Advance(10s);
    EXPECT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty());
    EXPECT_FALSE(ContextOf(Master()).lsps.inSegsByNonNullLabel.Find(lost.inLabel));
    EXPECT_FALSE(labelAgent.Holds(lost.inLabel));

    bus.Resume(fromRsvp);
    Advance(60s);
    EXPECT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The promoted standby lets its marked copies go in slices, and with as many copies as RSVP had LSPs the peers'
// smoothing may come before the last slice. Here the job comes to no in-segment until the peers have had their say.
// The engines' resynchronisation passes over the copy meanwhile, and the stick label that TEM names lets it go as
// the job would, so that no peer hears more of the copy than if it had gone as the board took over.
class SoftResetLosesAnLspThatTheJobHasYetToReach : public SoftResetLosesAnLspThatTheStandbyKeeps {
protected:
    // The job's slices visit nothing, and pause in between as on a loaded board.
    void StallTheJob() {
        ContextOf(Standby()).jobs.ausJobSchCount[Raw(JobQuota::StandbyAging)] = 0;
        Standby().Platform().Service<zok::CpuLoad>().percent = 100;
    }

    void LetTheJobGoOn() {
        ContextOf(Master()).jobs.ausJobSchCount[Raw(JobQuota::StandbyAging)] =
            ContextOf(Master()).jobs.ausJobSchCount[Raw(JobQuota::General)];
        Master().Platform().Service<zok::CpuLoad>().percent = 0;
    }

    bool JobRuns() {
        const TNQ_LOCAL_S& ctx = ContextOf(Master());
        return TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_AGING_INSEG_AFTER_PROMOTION, ctx), ctx) != nullptr;
    }

    const TNQ_IN_SEGMENT_CB_S* Copy(const Lsp& lost) {
        const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(lost.key, ContextOf(Master()));
        return lsp ? lsp->inSegs.First() : nullptr;
    }
};

TEST_F(SoftResetLosesAnLspThatTheJobHasYetToReach, TheEnginesResyncWithoutTheCopy) {
    const Lsp lost = LoseTheLsp();
    const Link fromClients[] = {{.from = rsvp.id}, {.from = tem.id}};
    for (const Link& link : fromClients) bus.Hold(link);
    StallTheJob();
    const uint64_t passes = engine.counts.passes;
    Switchover();
    Advance(10s);
    ASSERT_TRUE(JobRuns());
    ASSERT_TRUE(Copy(lost)) << "not reached";
    EXPECT_GT(engine.counts.passes, passes) << "resynchronised with the new master";
    EXPECT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty());
    EXPECT_FALSE(labelAgent.Holds(lost.inLabel));

    LetTheJobGoOn();
    for (const Link& link : fromClients) bus.Resume(link);
    Advance(60s);
    EXPECT_FALSE(JobRuns());
    EXPECT_FALSE(Copy(lost));
    EXPECT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty());
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The copy is of an egress LSP, which has nothing else: the resynchronisation passes over its attribute too, as the
// job lets the LSP go with the copy and tells the engines nothing.
TEST_F(SoftResetLosesAnLspThatTheJobHasYetToReach, TheEnginesResyncWithoutTheAttributeOfAnEgressCopy) {
    const Lsp first = rsvp.Connect(Transit(2));
    const Lsp lost = rsvp.Connect(Egress(1));
    rsvp.Release(first);
    LoseStandby();
    StartStandby();
    Settle();
    SoftReset();
    Advance(200s);
    ASSERT_THAT(rsvp.errors, testing::ElementsAre(lost.key));
    rsvp.errors.clear();
    rsvp.Release(lost);
    const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(lost.key, ContextOf(Standby()));
    ASSERT_TRUE(copy && copy->outSegs.Size() == 0 && copy->inSegs.First()->AgingState != 0) << "marked by the batch";
    const uint32_t xcIndex = copy->LspXcIndex;

    const Link fromRsvp{.from = rsvp.id};
    bus.Hold(fromRsvp);
    StallTheJob();
    const uint64_t passes = engine.counts.passes;
    Switchover();
    Advance(10s);
    ASSERT_TRUE(JobRuns());
    ASSERT_TRUE(Copy(lost)) << "not reached";
    ASSERT_GT(engine.counts.passes, passes) << "resynchronised with the new master";
    EXPECT_FALSE(engine.tables.xcAttrs.Find(xcIndex));

    LetTheJobGoOn();
    bus.Resume(fromRsvp);
    Advance(60s);
    EXPECT_FALSE(JobRuns());
    EXPECT_FALSE(Copy(lost));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The copy is of an egress LSP that checks CRC errors, and the BFD agent restarts before the job comes to it: the
// agent's renewal subscribes the copy's CRC reports, as any such LSP's, and the subscription goes with the copy.
TEST_F(SoftResetLosesAnLspThatTheJobHasYetToReach, AnEgressCopyTakesTheCrcSubscriptionOfTheAgentsRenewalWithIt) {
    StartCrcChecking(*this, 1, 7);
    const Lsp first = rsvp.Connect(Transit(2));
    const Lsp lost = rsvp.Connect(OnCrcLink(Egress(1)));
    rsvp.Release(first);
    LoseStandby();
    StartStandby();
    Settle();
    ASSERT_EQ(CrcSubscriptions(), 1u);
    SoftReset();
    Advance(200s);
    ASSERT_THAT(rsvp.errors, testing::ElementsAre(lost.key));
    rsvp.errors.clear();
    rsvp.Release(lost);

    const Link fromRsvp{.from = rsvp.id};
    bus.Hold(fromRsvp);
    StallTheJob();
    Switchover();
    Advance(10s);
    bfdAgent.Restart();
    bfdAgent.SendInfoComplete();
    Advance(10s);
    ASSERT_TRUE(JobRuns());
    ASSERT_TRUE(Copy(lost)) << "not reached";
    ASSERT_EQ(CrcSubscriptions(), 1u) << "the renewal's";

    LetTheJobGoOn();
    bus.Resume(fromRsvp);
    Advance(60s);
    EXPECT_FALSE(Copy(lost));
    EXPECT_EQ(CrcSubscriptions(), 0u);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(SoftResetLosesAnLspThatTheJobHasYetToReach, TheStickLabelThatTemNamesLetsTheCopyGo) {
    const Lsp lost = LoseTheLsp();
    GrantItsLabelToAStickLabel(lost, false);
    const Link fromRsvp{.from = rsvp.id};
    bus.Hold(fromRsvp);
    StallTheJob();
    const uint64_t deletes = engine.tables.Deletes();
    Switchover();
    ASSERT_TRUE(Copy(lost));
    Advance(10s);
    ASSERT_EQ(tem.StickLabels().at(7).label, lost.inLabel);
    EXPECT_FALSE(Copy(lost)) << "let go although the job visits nothing";
    EXPECT_EQ(engine.tables.Deletes(), deletes) << "the engines were never given the copy";
    EXPECT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty());

    LetTheJobGoOn();
    bus.Resume(fromRsvp);
    Advance(60s);
    EXPECT_FALSE(JobRuns());
    EXPECT_TRUE(labelAgent.Holds(lost.inLabel));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The engines still forward on the entries of a transit LSP that a soft reset lost while their smoothing waits.
// Its XC and NHLFE indexes, which the master's pools hold free again, go to a new LSP there: to the one that comes
// next, or to an ingress LSP before it. Were its label aged by then, the agent might grant it at once to the next
// LSP, whose entry the engines would hold beside the lost one's, which forwards into the ingress LSP. The agent's
// smoothing waits for the engines' instead, and the new LSP's entries stand alone from the start; the lost LSP's
// entry goes with the engines' smoothing.
class SoftResetLosesAnLsp : public SoftResetsWithStandby, public testing::WithParamInterface<bool> {
protected:
    bool IndexesGoToAnIngress() const { return GetParam(); }

    void ExpectAlone(const Lsp& lsp) {
        const std::vector<fesi::Ilm> ilms = engine.tables.IlmsOfLabel(lsp.inLabel);
        ASSERT_EQ(ilms.size(), 1u);
        EXPECT_EQ(ilms[0].lspXcIndex.value(), TNQ_GetLspCbByKey(lsp.key, ContextOf(Master()))->LspXcIndex);
        EXPECT_EQ(engine.tables.ForwardLabel(lsp.inLabel),
                  Forwarding::Sent(lsp.outIfIndex, lsp.nextHop, {lsp.outLabel}));
    }
};

TEST_P(SoftResetLosesAnLsp, ItsLabelAndIndexesGoToNoNewLspBesideItsEntries) {
    const Lsp lost = rsvp.Connect(Transit(1));
    const TNQ_LSP_CB_S* old = TNQ_GetLspCbByKey(lost.key, ContextOf(Master()));
    ASSERT_TRUE(old);
    const uint32_t xcIndex = old->LspXcIndex;
    ASSERT_EQ(engine.tables.NhlfesOfXc(xcIndex).size(), 1u);
    const uint32_t nhlfeId = engine.tables.NhlfesOfXc(xcIndex)[0].nhlfeId.value();

    const Link smoothRequest{.from = engine.id, .type = MSG_FESI_SMOOTH_REQUEST};
    bus.Hold(smoothRequest);
    SoftReset();
    Advance(60s);
    ASSERT_THAT(rsvp.errors, testing::ElementsAre(lost.key));
    ASSERT_EQ(engine.tables.ForwardLabel(lost.inLabel),
              Forwarding::Sent(lost.outIfIndex, lost.nextHop, {lost.outLabel}));
    rsvp.errors.clear();
    rsvp.Release(lost);

    const std::optional<Lsp> ingress = IndexesGoToAnIngress() ? std::optional(rsvp.Connect(Ingress(3))) : std::nullopt;
    // The agent hands out a label that it has aged to the next request.
    if (!labelAgent.Holds(lost.inLabel)) labelAgent.GrantNext(lost.inLabel);
    const Lsp lsp = rsvp.Connect(Transit(2));
    const TNQ_LSP_CB_S* taker = TNQ_GetLspCbByKey((ingress ? *ingress : lsp).key, ContextOf(Master()));
    ASSERT_TRUE(taker);
    ASSERT_EQ(taker->LspXcIndex, xcIndex);
    ASSERT_EQ(engine.tables.NhlfesOfXc(xcIndex).size(), 1u);
    ASSERT_EQ(engine.tables.NhlfesOfXc(xcIndex)[0].nhlfeId.value(), nhlfeId);
    ExpectAlone(lsp);

    bus.Resume(smoothRequest);
    Advance(60s);
    ExpectAlone(lsp);
    if (ingress) {
        ASSERT_EQ(engine.tables.NhlfesOfXc(xcIndex).size(), 1u);
        EXPECT_EQ(engine.tables.NhlfesOfXc(xcIndex)[0].outLabel.value(), ingress->outLabel);
    }
    if (lost.inLabel != lsp.inLabel) {
        EXPECT_THAT(engine.tables.IlmsOfLabel(lost.inLabel), IsEmpty()) << "swept";
    }
    EXPECT_EQ(labelAgent.Holds(lost.inLabel), lost.inLabel == lsp.inLabel) << "aged once the engines swept";
    EXPECT_TRUE(labelAgent.Holds(lsp.inLabel));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
    Failover();
    Advance(60s);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(, SoftResetLosesAnLsp, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "IndexesToAnIngressLsp" : "AllToTheNextLsp";
});

// A soft reset loses a transit LSP, and RSVP's smoothing with the restarted master is lost, so that RSVP is never
// told: it still holds the LSP, and confirms it to whichever master smooths with it next. The batch that would have
// marked the standby's copy never ends, and the agent ages the label. Another RSVP instance's P2MP LSP is then
// granted that label, by the restarted master or by the standby once it has taken over, and the copy taken over
// would forward on the label beside it. The copy lets the label go: the standby drops it when the P2MP LSP's
// backup names the label, and the new master, as for two P2P LSPs, keeps the label for neither and refuses the
// P2MP LSP. RSVP hears that its transit LSP has gone, and both come up again when asked afresh.
class ALabelThatASoftResetLostGoesToAP2mpLsp : public SoftResetsWithStandby, public testing::WithParamInterface<bool> {
protected:
    ALabelThatASoftResetLostGoesToAP2mpLsp() {
        for (ForwardingEngine* each : {&engine, &secondEngine}) {
            each->subscriptions.push_back(FESI_TABLE_P2MP);
            each->Restart();
        }
        StartClient(p2mpOwner);
        Settle();
    }

    bool GrantedByTheNewMaster() const { return GetParam(); }

    void ConnectP2mpUnder(uint32_t label) {
        ASSERT_FALSE(labelAgent.Holds(label));
        labelAgent.GrantNext(label);
        p2mpOwner.AskToConnect(std::vector{branch});
        Settle();
    }

    RsvpClient& p2mpOwner = AddRsvp();
    const Lsp branch = P2mpBranch(1, 1);
};

TEST_P(ALabelThatASoftResetLostGoesToAP2mpLsp, AndTheStandbysCopyOfTheLostLspLetsItGo) {
    const Lsp lost = ConnectTheLspToLose();
    bus.Drop({.from = rsvp.id, .type = MSG_TNQI_BATCH_UPDATE_BEGIN}, SIZE_MAX);
    bus.Drop({.from = Master().id, .to = Standby().id, .type = MSG_TNQHAI_BATCH_UPDATE_END}, SIZE_MAX);
    SoftReset();
    Advance(200s);
    ASSERT_TRUE(rsvp.errors.empty());
    ASSERT_FALSE(labelAgent.Holds(lost.inLabel));
    const TNQ_LSP_CB_S* copy = TNQ_GetLspCbByKey(lost.key, ContextOf(Standby()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->inSegs.First()->AgingState, 0u) << "not marked: the batch that lacks it has not ended";

    if (!GrantedByTheNewMaster()) {
        ConnectP2mpUnder(lost.inLabel);
        ASSERT_EQ(p2mpOwner.Current(branch).code, AnswerCode::Success);
    }
    bus.Calm();
    // The new master lists its labels to the agent only once TEM's smoothing is through.
    const Link temSmoothing{.from = tem.id, .type = MSG_TNQI_BATCH_UPDATE_BEGIN};
    bus.Hold(temSmoothing);
    Switchover();
    Advance(10s);
    if (GrantedByTheNewMaster()) {
        ASSERT_EQ(rsvp.Current(lost).code, AnswerCode::Success) << "confirmed by RSVP's smoothing";
        ConnectP2mpUnder(lost.inLabel);
        EXPECT_EQ(p2mpOwner.Current(branch).code, AnswerCode::Unavailable) << "refused";
    }
    bus.Resume(temSmoothing);
    Advance(60s);
    EXPECT_THAT(rsvp.errors, testing::Contains(lost.key));
    const auto p2mpIlms = std::ranges::count_if(engine.tables.p2mpIlms.All(),
                                                [&](const fesi::P2mpIlm& ilm) { return ilm.inLabel == lost.inLabel; });
    EXPECT_LE(engine.tables.IlmsOfLabel(lost.inLabel).size() + p2mpIlms, 1u) << "one label for two LSPs";

    // Each RSVP instance lets go of what it has heard is gone, and asks for it again.
    rsvp.errors.clear();
    rsvp.Release(lost);
    if (GrantedByTheNewMaster()) p2mpOwner.Release(branch);
    Settle();
    Lsp again = Transit(1);
    again.inLabel = TNQ_INVALID_LABEL;
    rsvp.AskToConnect(again);
    if (GrantedByTheNewMaster()) p2mpOwner.AskToConnect(std::vector{branch});
    Settle();
    EXPECT_EQ(rsvp.Current(again).code, AnswerCode::Success);
    EXPECT_EQ(p2mpOwner.Current(branch).code, AnswerCode::Success);
    EXPECT_NE(rsvp.Current(again).inLabel, p2mpOwner.Current(branch).inLabel);
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(, ALabelThatASoftResetLostGoesToAP2mpLsp, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "ByTheNewMaster" : "ByTheRestartedMaster";
                         });

}  // namespace
