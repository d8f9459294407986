// A master whose board restarts its component in place: the component reads back what its backup database
// holds, and every peer keeps what it had, under the same indexes.
#include <gmock/gmock.h>

#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/control_block.h"
#include "kot/kot.h"
#include "slspm/slsp_data.h"
#include "store/lsp.h"
#include "tests/support/component_test.h"
#include "tnq/lsp.h"
#include "tnq/wire/config.h"

namespace {

constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr uint32_t kGroup = 3;
constexpr uint32_t kOutIf = 12;
constexpr Ipv4Addr kNextHop = 0x0A000C02;
constexpr uint32_t kOutLabel = 1002;
constexpr uint32_t kInLabel = 1003;
constexpr uint32_t kLspNameId = 7;
constexpr uint32_t kDownloadXcType = 2;

// What the component holds of one LSP, by which the peers know it.
struct Indexes {
    uint32_t xc = 0;
    uint32_t inSeg = 0;
    uint32_t outSeg = 0;
    bool operator==(const Indexes&) const = default;
};

class SoftResets : public RouterTest {
protected:
    SoftResets() {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        StartAll();
        ifm.At(kOutIf).groupId = kGroup;
        ifm.At(kOutIf).address = 0x0A000C01;
        StartIfm();
        JoinArpAgent(arpAgent, kGroup);
        StartRouteManagers();
        config.ChangeTeLink(kOutIf, QOB_OP_ADD);
        config.ChangeMplsDefault({kDownloadXcType, 1});
        Settle();
    }

    TNQ_LOCAL_S& ctx() { return ContextOf(Master()); }
    zok::BackupDatabase::Table& Stored(const char* name) {
        return *Master().Platform().Service<zok::BackupDatabase>().Open()->Find(name);
    }

    void ConfigureStaticLsp() {
        config.ChangeBiSlsp({.lspNameIndex = kLspNameId,
                             .lsrRole = 1,
                             .tunnelId = 1,
                             .ingressLsrId = 0x01010101,
                             .egressLsrId = 0x02020202});
        config.ChangeUniSlsp({.lspNameIndex = kLspNameId,
                              .direction = 1,
                              .outIfIndex = kOutIf,
                              .nextHop = kNextHop,
                              .bandwidth = 100,
                              .inLabel = kUnset,
                              .outLabel = kOutLabel,
                              .tnlIfIndex = kUnset});
        config.ChangeUniSlsp({.lspNameIndex = kLspNameId,
                              .direction = 2,
                              .outIfIndex = kUnset,
                              .bandwidth = 100,
                              .inLabel = kInLabel,
                              .outLabel = kUnset,
                              .tnlIfIndex = kUnset});
        Settle();
    }

    std::optional<Indexes> IndexesOf(SlspDirection direction) {
        const TNQ_LSP_CB_S* lsp = ctx().lsps.byKey.Find(MakeBiStaticLspKey(kLspNameId, direction));
        if (!lsp) return std::nullopt;
        Indexes indexes{.xc = lsp->LspXcIndex};
        if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp->inSegs.First()) indexes.inSeg = inSeg->InSegIndex;
        if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.First()) indexes.outSeg = outSeg->OutSegIndex;
        return indexes;
    }
};

TEST_F(SoftResets, AStaticLspKeepsItsIndexesAndNoPeerSeesItGoOrComeAgain) {
    ConfigureStaticLsp();
    const std::optional<Indexes> forward = IndexesOf(SlspDirection::Forward);
    const std::optional<Indexes> backward = IndexesOf(SlspDirection::Backward);
    ASSERT_TRUE(forward && backward);
    ASSERT_EQ(Stored("TNQ_LSPXC").records.size(), 2u);
    ASSERT_EQ(Stored("TNQ_BISLSP").records.size(), 1u);
    const sim::ForwardingTables before = engine.tables;
    ASSERT_FALSE(before.nhlfes.empty());
    const size_t frees = labelAgent.frees;
    const auto reservations = resm.counts.reservations;
    const auto releases = resm.counts.releases;
    const auto quickDeletes = engine.counts.quickDeletes;

    SoftReset();
    Advance(10s);
    EXPECT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx()));
    EXPECT_EQ(IndexesOf(SlspDirection::Forward), forward);
    EXPECT_EQ(IndexesOf(SlspDirection::Backward), backward);
    EXPECT_EQ(ctx().kot->warmReset[Raw(KotTable::TNQ_LSPXC)].recovered, 2u);
    EXPECT_EQ(ctx().kot->warmReset[Raw(KotTable::TNQ_BISLSP)].recovered, 1u);
    EXPECT_TRUE(ctx().kot->lspXcNodes.Empty());
    EXPECT_EQ(ctx().kot->rebuildFailures, 0u);
    // An unbound LSP's static entry comes with the engines' resynchronisation, as after a switchover.
    EXPECT_TRUE(engine.tables.ilms == before.ilms);
    EXPECT_TRUE(engine.tables.nhlfes == before.nhlfes) << "the entry as it was, with the request's own flags";
    EXPECT_EQ(engine.tables.Deletes(), before.Deletes());
    EXPECT_EQ(engine.counts.quickDeletes, quickDeletes);
    EXPECT_EQ(labelAgent.frees, frees);
    EXPECT_EQ(resm.counts.reservations, reservations);
    EXPECT_EQ(resm.counts.releases, releases);
    EXPECT_TRUE(labelAgent.Holds(kInLabel));
    EXPECT_EQ(Stored("TNQ_LSPXC").records.size(), 2u);
}

}  // namespace

namespace {

TEST_F(SoftResets, TheCrossConnectOfAStaticLspThatIsNoLongerConfiguredLosesItsRecord) {
    ConfigureStaticLsp();
    auto& crossConnects = Stored("TNQ_LSPXC").records;
    ASSERT_FALSE(crossConnects.empty());
    std::vector<uint8_t> key = crossConnects.begin()->first;
    const std::vector<uint8_t> value = crossConnects.begin()->second;
    ASSERT_GE(key.size(), 8u);
    key[7] = kLspNameId + 2;
    crossConnects[key] = value;

    SoftReset();
    Advance(10s);
    EXPECT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx()));
    EXPECT_EQ(ctx().kot->warmReset[Raw(KotTable::TNQ_LSPXC)].recovered, 3u);
    EXPECT_EQ(Stored("TNQ_LSPXC").records.count(key), 0u);
    EXPECT_EQ(Stored("TNQ_LSPXC").records.size(), 2u);
    EXPECT_TRUE(ctx().kot->lspXcNodes.Empty());
}

// The delete of a static LSP's record waited behind writes that the database refused, and the soft reset lost
// it: the record read back names an LSP that is not configured. TEM's smoothing then has nothing to age, and its
// end still starts the batch backup, whose smoothing deletes that record.
TEST_F(SoftResets, TheRecordOfAStaticLspDeletedWhileTheDatabaseRefusedWritesGoesAfterTheNextSmoothing) {
    ConfigureStaticLsp();
    ASSERT_EQ(Stored("TNQ_BISLSP").records.size(), 1u);
    zok::BackupDatabase& service = Master().Platform().Service<zok::BackupDatabase>();
    service.faults.refuseWrites = true;
    config.ChangeBiSlsp({.lspNameIndex = kLspNameId}, QOB_OP_DELETE);
    Settle();
    ASSERT_EQ(ctx().slspm.biSlsps.Find(kLspNameId), nullptr);
    ASSERT_EQ(Stored("TNQ_BISLSP").records.size(), 1u);

    SoftReset();
    // The reset board has a service of its own over the same disk.
    Master().Platform().Service<zok::BackupDatabase>().faults.refuseWrites = false;
    Advance(10s);
    ASSERT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx()));
    ASSERT_TRUE(ctx().tunnels.byKey.Empty());
    tem.Register();
    Advance(30s);
    EXPECT_THAT(Stored("TNQ_BISLSP").records, testing::IsEmpty());
    EXPECT_THAT(Stored("TNQ_LSPXC").records, testing::IsEmpty());
}

}  // namespace

namespace {

// Until every table is read back no engine is subscribed, so RSVP cannot register and its reservation waits;
// once they are read, RSVP registers and its reservation is taken.
TEST_F(SoftResets, AReservationWaitsUntilTheTablesAreReadBack) {
    const sim::Link database{.interface = Interface::BackupDb};
    bus.Hold(database);
    SoftReset();
    Advance(1s);
    ASSERT_FALSE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx()));
    EXPECT_EQ(ctx().peers.fes.FindIf([](const TNQ_FES_INFO_S& fes) { return fes.ucP2pSubState != 0; }), nullptr);
    EXPECT_FALSE(rsvp.IsRegistered());
    rsvp.AskToConnect(sim::Transit());
    Settle();
    EXPECT_THAT(rsvp.answers, testing::IsEmpty());

    bus.Resume(database);
    Advance(10s);
    ASSERT_TRUE(TNQ_BAS_KOT_IsAllTableEndRecovery(ctx()));
    EXPECT_TRUE(rsvp.IsRegistered());
    ASSERT_THAT(rsvp.answers, testing::SizeIs(1));
    EXPECT_EQ(rsvp.answers.back().code, AnswerCode::Success);
}

}  // namespace
