// The restore jobs of the static LSP views, slice by slice, and what a stored record becomes.
#include "slspm/recovery.h"

#include <gmock/gmock.h>

#include "frame/jobs.h"
#include "slspm/slsp_data.h"
#include "slspm/static_lsp.h"
#include "tests/support/component_test.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsNull;

// Runs the restore jobs that turn stored configuration records into static LSP entries, and checks
// both the results and how the work is divided into slices. Some tests start the restore functions
// and let Settle run the jobs; others build a job by hand, open its select and call the slice
// function themselves, so that they can look at the state between slices. For CR-LSPs the stored
// names are read first, into blocks held in the context, and the entries are made afterwards with
// those names. The blocks are freed when the view ends. The fixture requires that no select is
// left open after a test.
constexpr uint32_t kUnset = TNQ_SLSP_UNSET;

class StaticLspRecovery : public MasterComponentTest {
protected:
    // The store behind the configuration helper. Tests reach into it to clear a table, make a
    // fetch fail, or see which selects are open.
    zok::ConfigFramework& framework = firstBoard.Platform().Service<zok::ConfigFramework>();

    // Applies to every test here, including those with a failed fetch or an interrupted restore:
    // whatever path a job takes, its selects must be closed. The check comes before the base class
    // tears down, so it sees what the test itself left.
    void TearDown() override {
        EXPECT_THAT(framework.selects, IsEmpty());
        MasterComponentTest::TearDown();
    }

    // A job of the interface-protocol view, run by hand.
    TNQ_JOB_CB_S IfProtocolJob() {
        // The job lives on the caller's stack and is driven only by direct calls. Its select has
        // to be opened here, because the slice function continues from the handle in the cursor.
        TNQ_JOB_CB_S job{};
        job.stJobKey = TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_SLSPM_RECOVER_IFPROT, ctx);
        job.ucPhase = TNQ_JOB_OPER_RECOVER_IF_PROT;
        TNQ_SLSPM_GetSelHdlForRecoverIfProtCfg(job.cursor.uiSelectHandle, ctx);
        return job;
    }

    void StoreSectionAis(uint32_t count, uint8_t protocol = 1) {
        // Interface indexes start at 1 and are distinct, so the number of entries made can be
        // compared directly with the number of records stored.
        for (uint32_t ifIndex = 1; ifIndex <= count; ++ifIndex) {
            config.Store(cfgi::IfProtocolRecord{.ifIndex = ifIndex, .mainProtocolType = 12, .protocolId = protocol});
        }
    }

    // Each slice's result and load until the job ends.
    std::vector<std::pair<Result, uint32_t>> RunToEnd(TNQ_JOB_CB_S& job) {
        std::vector<std::pair<Result, uint32_t>> slices;
        // The empty check lets the first slice run; after that the loop goes on only while the
        // last result was TNQ_JOB_CONTINUE. Slice numbers start at 1.
        for (uint32_t number = 1; slices.empty() || slices.back().first == TNQ_JOB_CONTINUE; ++number) {
            const ZOK_JOB_SLICE_S slice{job.uiJobId, number};
            // The load is set while the slice runs. Because emplace_back takes its arguments by
            // reference, the load is read when the pair is built, after the call, whatever the
            // order in which the arguments are evaluated.
            slices.emplace_back(TNQ_SLSPM_ProcIfProtRecoveryJob(job, slice, ctx), slice.load);
        }
        return slices;
    }
};

TEST_F(StaticLspRecovery, ASliceAppliesAtMostFiveHundredRecordsAndReportsTheirWeight) {
    using Slices = std::vector<std::pair<Result, uint32_t>>;
    // The load comes to one for five records: 20 records give 4 and 45 give 9, while 4 records
    // still give 1. With 600 records the first slice stops at 500 with a load of 100, and the
    // second takes the other 100 with a load of 20.
    const struct {
        uint32_t stored;
        Slices slices;
    } cases[] = {
        {4, {{TNQ_JOB_DONE, 1}}},
        {20, {{TNQ_JOB_DONE, 4}}},  // the second fetch finds the end
        {45, {{TNQ_JOB_DONE, 9}}},
        {600, {{TNQ_JOB_CONTINUE, 100}, {TNQ_JOB_DONE, 20}}},
    };
    for (const auto& [stored, slices] : cases) {
        // All cases share one fixture, so the stored records and the entries made from them are
        // both cleared; otherwise the sizes of the earlier cases would add to this one.
        framework.tables[QOB_TableOfClass(CLASSID_DAMVIEW_TNQVIFPRTCL)].records.clear();
        TNQ_SLSPM_DeInit(ctx);
        StoreSectionAis(stored);
        TNQ_JOB_CB_S job = IfProtocolJob();
        EXPECT_EQ(RunToEnd(job), slices) << stored;
        EXPECT_EQ(ctx.slspm.sectionAis.Size(), stored);
        EXPECT_EQ(job.cursor.uiSelectHandle, TNQ_NO_SELECT_HANDLE);
    }
}

TEST_F(StaticLspRecovery, OnlySectionAisInterfacesAreSelected) {
    // Interfaces 1 to 3 differ from interface 9 only in their protocol id, so that field alone
    // must keep them out.
    StoreSectionAis(3, 2);
    config.Store(cfgi::IfProtocolRecord{.ifIndex = 9, .mainProtocolType = 12, .protocolId = 1});
    TNQ_JOB_CB_S job = IfProtocolJob();
    RunToEnd(job);
    ASSERT_EQ(ctx.slspm.sectionAis.Size(), 1u);
    EXPECT_EQ(ctx.slspm.sectionAis.First()->ifIndex, 9u);
}

TEST_F(StaticLspRecovery, StoredRecordsBecomeWhatLiveConfigurationMakes) {
    // Two records for LSP 5 with different roles and MTUs; the entry must keep the role and MTU of
    // the first.
    config.Store(
        cfgi::BiSlspRecord{.lspNameIndex = 5, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress), .mtu = 1400});
    config.Store(
        cfgi::BiSlspRecord{.lspNameIndex = 5, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit), .mtu = 900});
    const auto direction = [](uint32_t flag, uint32_t inLabel, uint32_t ringDirection) {
        return cfgi::UniSlspRecord{.lspNameIndex = 5,
                                   .direction = flag,
                                   .outIfIndex = kUnset,
                                   .inLabel = inLabel,
                                   .outLabel = kUnset,
                                   .enterRingDirect = ringDirection,
                                   .tnlIfIndex = kUnset};
    };
    // Three cases of stored values: ring direction 2 is kept, 7 becomes 1, and a record with
    // direction flag 3 creates no node.
    config.Store(direction(1, 3001, 2));
    config.Store(direction(2, 3002, 7));
    config.Store(direction(3, 3003, 0));
    // The low half of 0x10007 is 7, which finds the name "west". LSP 8 has no stored name, and
    // name 9 belongs to no CR-LSP.
    for (const auto& [lspNameIndex, inLabel] : {std::pair{0x10007u, 4001u}, std::pair{8u, 4002u}}) {
        config.Store(cfgi::StaticCrLspRecord{.lspNameIndex = lspNameIndex,
                                             .lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress),
                                             .inIfIndex = kUnset,
                                             .outIfIndex = kUnset,
                                             .inLabel = inLabel,
                                             .outLabel = kUnset});
    }
    for (const auto& [id, name] : {std::pair{7u, "west"}, std::pair{9u, "other"}}) {
        cfgi::StaticLspNameRecord record{.lspNameId = id};
        // strncpy fills the rest of the array with zeros, so these short names end properly.
        std::strncpy(record.name.data(), name, record.name.size());
        config.Store(record);
    }

    TNQ_SLSPM_RetoreBiSlspView(ctx);
    TNQ_SLSPM_RetoreStaticCrLspView(ctx);
    Settle();
    // The directions are restored only after the first two views have settled, so that the entry
    // of LSP 5 exists when its directions are applied to it.
    TNQ_SLSPM_RetoreUniBiSlspView(ctx);
    Settle();

    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(5, ctx);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->LsrRole, NodeRole::Egress);
    EXPECT_EQ(entry->Mtu, 1400u) << "the second record of the LSP changes nothing";
    EXPECT_EQ(entry->forward.InLabel, 3001u);
    EXPECT_EQ(entry->forward.EnterRingDirect, 2u);
    EXPECT_EQ(entry->backward.InLabel, 3002u);
    EXPECT_EQ(entry->backward.EnterRingDirect, 1u) << "a stored ring direction that is not west is east";
    EXPECT_EQ(ctx.slspm.uniNodes.Size(), 2u) << "direction 3 is neither";

    const TNQ_SLSPM_STATIC_CRLSP_S* named = TNQ_SLSPM_GetCrSlspCb(0x10007, ctx);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(named->name, nullptr);
    EXPECT_STREQ(named->name, "west") << "by the low half of its name id";
    const TNQ_SLSPM_STATIC_CRLSP_S* nameless = TNQ_SLSPM_GetCrSlspCb(8, ctx);
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->name, nullptr);
    EXPECT_THAT(ctx.slspm.restoredNames.blocks, Each(IsNull())) << "freed with the end of the view";
}

TEST_F(StaticLspRecovery, ANewLspTakesItsStoredDirectionsAndFailsWhenTheyCannotBeRead) {
    // LSP 6 has only a backward direction stored, and LSP 61 only a forward one. If the selection
    // took in 61 as well, label 3200 would show up in the forward side of LSP 6.
    config.Store(cfgi::UniSlspRecord{.lspNameIndex = 6,
                                     .direction = 2,
                                     .outIfIndex = kUnset,
                                     .inLabel = 3100,
                                     .outLabel = kUnset,
                                     .tnlIfIndex = kUnset});
    config.Store(cfgi::UniSlspRecord{.lspNameIndex = 61,
                                     .direction = 1,
                                     .outIfIndex = kUnset,
                                     .inLabel = 3200,
                                     .outLabel = kUnset,
                                     .tnlIfIndex = kUnset});
    EXPECT_EQ(TNQ_SLSPM_ProcCfgUniSlspWithBiSlsp(6, ctx), TNQ_ERR_FAILED) << "no entry yet";

    TNQ_SLSPM_BISTATICLSP_S source{.LspNameId = 6, .LsrRole = NodeRole::Egress};
    TNQ_SLSPM_BISTATICLSP_S* created = nullptr;
    ASSERT_EQ(TNQ_SLSPM_CreateBiSlspEntry(source, created, ctx), TNQ_OK);
    // A direction that is not stored is no error: the call succeeds with the backward side alone.
    EXPECT_EQ(TNQ_SLSPM_ProcCfgUniSlspWithBiSlsp(6, ctx), TNQ_OK);
    EXPECT_EQ(created->backward.InLabel, 3100u);
    EXPECT_FALSE(created->forward.IsConfigured()) << "only its own, and the missing one applies as nothing";

    // The fault strikes at the fetch, after the select has been opened. The call must report the
    // failure and still close the select, which TearDown checks.
    framework.tables[QOB_TableOfClass(CLASSID_DAMVIEW_TNQVUNIBISCRLSP)].fault = zok::ConfigTable::Fault::FailFetch;
    EXPECT_EQ(TNQ_SLSPM_ProcCfgUniSlspWithBiSlsp(6, ctx), TNQ_ERR_FAILED);
}

TEST_F(StaticLspRecovery, TheNamesAreReadOnceForAllTheCrLsps) {
    for (uint32_t id = 1; id <= 30; ++id) {
        config.Store(cfgi::StaticCrLspRecord{.lspNameIndex = id,
                                             .lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress),
                                             .inIfIndex = kUnset,
                                             .outIfIndex = kUnset,
                                             .inLabel = 5000 + id,
                                             .outLabel = kUnset});
        cfgi::StaticLspNameRecord name{.lspNameId = id};
        std::snprintf(name.name.data(), name.name.size(), "lsp-%u", id);
        config.Store(name);
    }
    // Select handles are numbered in sequence, so the difference counts the selects opened by the
    // restore. A separate select for the name of each CR-LSP would bring it to 31 instead of 2.
    const QOB_DB_SELECT before = framework.lastSelect;
    TNQ_SLSPM_RetoreStaticCrLspView(ctx);
    Settle();
    EXPECT_EQ(framework.lastSelect - before, 2u) << "the CR-LSPs' view and the names'";
    ASSERT_NE(TNQ_SLSPM_GetCrSlspCb(30, ctx), nullptr);
    EXPECT_STREQ(TNQ_SLSPM_GetCrSlspCb(30, ctx)->name, "lsp-30");
}

// Thousands of names are read over slices of their own before the first CR-LSP is applied.
TEST_F(StaticLspRecovery, ManyNamesAreReadOverSeveralSlicesAndStillFound) {
    constexpr uint32_t kNames = 9000;
    // Names are stored from the highest id down, so the test does not lean on rising ids. The loop
    // ends when the unsigned id reaches 0.
    for (uint32_t id = kNames; id >= 1; --id) {
        cfgi::StaticLspNameRecord name{.lspNameId = id};
        std::snprintf(name.name.data(), name.name.size(), "lsp-%u", id);
        config.Store(name);
    }
    // Takes the lowest and highest named ids, two neighbours in the middle, and 9001, which has no
    // name.
    for (uint32_t id : {1u, 4000u, 4001u, kNames, kNames + 1}) {
        config.Store(cfgi::StaticCrLspRecord{.lspNameIndex = id,
                                             .lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress),
                                             .inIfIndex = kUnset,
                                             .outIfIndex = kUnset,
                                             .inLabel = 5000 + id,
                                             .outLabel = kUnset});
    }
    // Built by hand instead of being started through the restore function, so that the test can
    // look at the CR-LSP tree after each slice.
    TNQ_JOB_CB_S job{};
    job.stJobKey = TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP, ctx);
    job.ucPhase = TNQ_JOB_OPER_RECOVER_STATIC_CR_LSP;
    TNQ_SLSPM_GetSelHdlForRecoverStaticCrLspCfg(job.cursor.uiSelectHandle, ctx);
    uint32_t slices = 0;
    for (Result result = TNQ_JOB_CONTINUE; result == TNQ_JOB_CONTINUE;) {
        const ZOK_JOB_SLICE_S slice{job.uiJobId, ++slices};
        result = TNQ_SLSPM_ProcStaticCrLspCfgRecovery(job, slice, ctx);
        if (result == TNQ_JOB_CONTINUE) {
            // Holds for every slice but the last, because the five CR-LSPs are few enough to be
            // applied in the slice that ends the job. With many more of them, some would already
            // exist while the job still continues.
            EXPECT_EQ(ctx.slspm.crLsps.Size(), 0u) << slice.number;
        }
    }
    EXPECT_GT(slices, 2u);
    for (uint32_t id : {1u, 4000u, 4001u, kNames}) {
        const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(id, ctx);
        ASSERT_NE(crLsp, nullptr) << id;
        ASSERT_NE(crLsp->name, nullptr) << id;
        EXPECT_EQ(std::string(crLsp->name), "lsp-" + std::to_string(id));
    }
    ASSERT_NE(TNQ_SLSPM_GetCrSlspCb(kNames + 1, ctx), nullptr);
    // A missing name does not hold back the CR-LSP: the entry is made and its name pointer stays
    // null.
    EXPECT_EQ(TNQ_SLSPM_GetCrSlspCb(kNames + 1, ctx)->name, nullptr);
    EXPECT_EQ(job.cursor.uiSelectHandle, TNQ_NO_SELECT_HANDLE);
    EXPECT_THAT(ctx.slspm.restoredNames.blocks, Each(IsNull()));
}

// Names spread over every block of ids: a slice makes only a few blocks, so that none makes them all, and
// the first name stored for a name id is the one found.
TEST_F(StaticLspRecovery, NamesOfEveryBlockAreMadeAFewBlocksASlice) {
    constexpr uint32_t kBlocks = SlspStoredNames::kBlocks;
    constexpr uint32_t kStride = SlspStoredNames::kCount;
    for (uint32_t block = 0; block < kBlocks; ++block) {
        // Puts one name into each block, at offset 3: block 0 holds id 3, and block 20 holds 20 *
        // kStride + 3.
        cfgi::StaticLspNameRecord name{.lspNameId = block * kStride + 3};
        std::snprintf(name.name.data(), name.name.size(), "lsp-%u", block);
        config.Store(name);
    }
    // Its low half is 3, the same as the id stored for block 0, so both compete for one place. The
    // lookup below must still give "lsp-0", not "later".
    cfgi::StaticLspNameRecord later{.lspNameId = 0x10003};  // the low half of the first one's id
    std::snprintf(later.name.data(), later.name.size(), "later");
    config.Store(later);
    // One CR-LSP each for the first block, one in the middle and the last.
    for (uint32_t id : {3u, 20 * kStride + 3, (kBlocks - 1) * kStride + 3}) {
        config.Store(cfgi::StaticCrLspRecord{.lspNameIndex = id,
                                             .lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress),
                                             .inIfIndex = kUnset,
                                             .outIfIndex = kUnset,
                                             .inLabel = 5000 + id,
                                             .outLabel = kUnset});
    }
    TNQ_JOB_CB_S job{};
    job.stJobKey = TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP, ctx);
    job.ucPhase = TNQ_JOB_OPER_RECOVER_STATIC_CR_LSP;
    TNQ_SLSPM_GetSelHdlForRecoverStaticCrLspCfg(job.cursor.uiSelectHandle, ctx);
    // Counts the blocks that exist: identity passes each pointer on, and a non-null one counts as
    // true.
    const auto made = [&] { return std::ranges::count_if(ctx.slspm.restoredNames.blocks, std::identity{}); };
    uint32_t slices = 0;
    for (Result result = TNQ_JOB_CONTINUE; result == TNQ_JOB_CONTINUE;) {
        const auto before = made();
        const ZOK_JOB_SLICE_S slice{job.uiJobId, ++slices};
        result = TNQ_SLSPM_ProcStaticCrLspCfgRecovery(job, slice, ctx);
        // The limit is checked only while the job continues, since the last slice frees the blocks
        // and the difference would then be negative.
        if (result == TNQ_JOB_CONTINUE) {
            EXPECT_LE(made() - before, 4) << slice.number;
        }
    }
    // With at most four blocks made in a slice, 64 blocks need at least 16 slices.
    EXPECT_GE(slices, kBlocks / 4);
    EXPECT_STREQ(TNQ_SLSPM_GetCrSlspCb(3, ctx)->name, "lsp-0");
    EXPECT_STREQ(TNQ_SLSPM_GetCrSlspCb(20 * kStride + 3, ctx)->name, "lsp-20");
    EXPECT_STREQ(TNQ_SLSPM_GetCrSlspCb((kBlocks - 1) * kStride + 3, ctx)->name, "lsp-63");
    EXPECT_THAT(ctx.slspm.restoredNames.blocks, Each(IsNull()));
}

// A restore begun again while the names are half read starts over from the first name, with nothing kept of
// the first reading; the names found are those of the second.
TEST_F(StaticLspRecovery, ARestoreBegunAgainReadsTheNamesAfresh) {
    for (uint32_t id = 1; id <= 9000; ++id) {
        cfgi::StaticLspNameRecord name{.lspNameId = id};
        std::snprintf(name.name.data(), name.name.size(), "lsp-%u", id);
        config.Store(name);
    }
    config.Store(cfgi::StaticCrLspRecord{.lspNameIndex = 8999,
                                         .lsrRole = Raw(cfgi::ConfigurationLsrRole::Egress),
                                         .inIfIndex = kUnset,
                                         .outIfIndex = kUnset,
                                         .inLabel = 5000,
                                         .outLabel = kUnset});
    // Prepares the given job, opens its own select and runs just the first slice, so both jobs
    // begin in the same way.
    const auto runFirstSlice = [&](TNQ_JOB_CB_S& job) {
        job.stJobKey = TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_STATICCRLSP, ctx);
        job.ucPhase = TNQ_JOB_OPER_RECOVER_STATIC_CR_LSP;
        TNQ_SLSPM_GetSelHdlForRecoverStaticCrLspCfg(job.cursor.uiSelectHandle, ctx);
        return TNQ_SLSPM_ProcStaticCrLspCfgRecovery(job, ZOK_JOB_SLICE_S{job.uiJobId, 1}, ctx);
    };
    TNQ_JOB_CB_S first{};
    // The test needs the names to be half read here; 9000 of them are too many for one slice, so
    // the job must ask to continue.
    ASSERT_EQ(runFirstSlice(first), TNQ_JOB_CONTINUE);
    // The first job is stopped as a stop of work stops it: its select goes, the names' select with the restore.
    QOB_DBEndSelect(first.cursor.uiSelectHandle);
    TNQ_JOB_CB_S second{};
    ASSERT_EQ(runFirstSlice(second), TNQ_JOB_CONTINUE);
    // Each job opened one select for its view and one for the names. The first job's view select
    // was ended by hand above, so a count of two shows that its names' select was closed when the
    // second restore began.
    EXPECT_EQ(framework.selects.size(), 2u) << "the second job's two selects and no more";
    for (Result result = TNQ_JOB_CONTINUE; result == TNQ_JOB_CONTINUE;) {
        // The remaining calls all pass slice number 2; the loop is ended by the result alone.
        result = TNQ_SLSPM_ProcStaticCrLspCfgRecovery(second, ZOK_JOB_SLICE_S{second.uiJobId, 2}, ctx);
    }
    ASSERT_NE(TNQ_SLSPM_GetCrSlspCb(8999, ctx), nullptr);
    // The name is next to last of the 9000, so finding it shows that the second reading carried on
    // after its first slice to the far end of the ids.
    EXPECT_STREQ(TNQ_SLSPM_GetCrSlspCb(8999, ctx)->name, "lsp-8999");
}

}  // namespace
