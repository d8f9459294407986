// A board that starts work on stored static LSPs: it reads them back from the configuration database in
// the background, sets them up once its peers are there, and finishes the restore however a view ends.
#include <gmock/gmock.h>

#include "frame/jobs.h"
#include "tests/support/component_test.h"
#include "tnq/wire/config.h"

namespace {

using testing::Contains;
using testing::HasSubstr;

constexpr uint32_t kInIf = 11;
constexpr uint32_t kOutIf = 12;
constexpr Ipv4Addr kNextHop = 0x0A000C02;
// Label ranges follow from this count: CR-LSPs take in-labels 20001 to 21000 and out-labels 21001
// to 22000, while the bidirectional LSPs start above 40000. The ranges stay apart, so an in-label
// found in a test points to exactly one stored LSP and direction. A much larger count would make
// them overlap.
constexpr uint32_t kCrLsps = 1000;
constexpr uint32_t kBiSlsps = 10;
constexpr uint32_t kCrInLabel = 20000;
constexpr uint32_t kBiInLabel = 40000;

// Fixture for a restore from stored records. The records must be in the database before the board
// begins work, and the interfaces come up only after the restore, so each test can check the two
// stages apart.
class StaticLspRestore : public RouterTest {
protected:
    static cfgi::StaticCrLspRecord Transit(uint32_t lspNameId) {
        cfgi::StaticCrLspRecord record{};
        record.lspNameIndex = lspNameId;
        record.lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit);
        record.inIfIndex = kInIf;
        record.outIfIndex = kOutIf;
        record.nextHop = kNextHop;
        record.inLabel = kCrInLabel + lspNameId;
        record.outLabel = kCrInLabel + kCrLsps + lspNameId;
        return record;
    }

    static cfgi::UniSlspRecord Direction(uint32_t lspNameId, SlspDirection direction, uint32_t outIf) {
        // Each name id owns two adjacent labels, the even one for forward and the odd one for
        // backward: id 3 gives 40006 and 40007, with out-labels 41006 and 41007.
        const uint32_t label = kBiInLabel + 2 * lspNameId + (direction == SlspDirection::Backward ? 1 : 0);
        return {.lspNameIndex = lspNameId,
                .direction = Raw(direction),
                .outIfIndex = outIf,
                .nextHop = kNextHop,
                .inLabel = label,
                .outLabel = label + 1000,
                .tnlIfIndex = 0xFFFFFFFF};
    }

    // Named CR-LSPs and bidirectional LSPs, each direction stored before its LSP as the database may hold them.
    void StoreLsps() {
        for (uint32_t id = 1; id <= kCrLsps; ++id) {
            config.Store(Transit(id));
            cfgi::StaticLspNameRecord name{.lspNameId = id};
            std::snprintf(name.name.data(), name.name.size(), "transit-%u", id);
            config.Store(name);
        }
        for (uint32_t id = 1; id <= kBiSlsps; ++id) {
            config.Store(Direction(id, SlspDirection::Forward, kOutIf));
            // The backward direction leaves through the interface by which the forward one would
            // enter, hence kInIf as its out-interface.
            config.Store(Direction(id, SlspDirection::Backward, kInIf));
            config.Store(cfgi::BiSlspRecord{.lspNameIndex = id, .lsrRole = Raw(cfgi::ConfigurationLsrRole::Transit)});
        }
    }

    void BringUpInterfaces() {
        StartIfm();
        config.ChangeTeLink(kInIf, QOB_OP_ADD);
        config.ChangeTeLink(kOutIf, QOB_OP_ADD);
        Settle();
    }

    // The in-labels of everything StoreLsps stores, 1000 + 2 * 10 = 1020 in all. The out-interface
    // passed to Direction is 0 because it has no part in the label.
    std::vector<uint32_t> InLabels() const {
        std::vector<uint32_t> labels;
        for (uint32_t id = 1; id <= kCrLsps; ++id) labels.push_back(kCrInLabel + id);
        for (uint32_t id = 1; id <= kBiSlsps; ++id) {
            for (SlspDirection direction : {SlspDirection::Forward, SlspDirection::Backward}) {
                labels.push_back(Direction(id, direction, 0).inLabel);
            }
        }
        return labels;
    }

    // Counts the matching diagnostics instead of only looking for one, so a restore that finished
    // twice would fail the tests as well.
    size_t Finished(sim::ControlBoard& board) const {
        return std::ranges::count_if(board.Reports().diagnostics, [](const auto& record) {
            return record.text.find("Cfg recover finished") != std::string::npos;
        });
    }

    // Returns a reference into the board's own framework, so a fault set through it acts on that
    // board's later selects. The tests set it between Construct and the start of work.
    zok::ConfigTable& BoardTable(sim::ControlBoard& board, uint32_t classId) {
        return board.Platform().Service<zok::ConfigFramework>().tables[QOB_TableOfClass(classId)];
    }
};

TEST_F(StaticLspRestore, ABoardStartedOnStoredNamedLspsRestoresThemAllAndTheWalkSetsThemUp) {
    StoreLsps();
    StartAll();
    EXPECT_EQ(Finished(firstBoard), 1u);
    EXPECT_TRUE(firstBoard.Platform().Service<zok::ConfigFramework>().selects.empty());
    size_t named = 0;
    for (const TNQ_SLSPM_STATIC_CRLSP_S& crLsp : ContextOf(firstBoard).slspm.crLsps) {
        const std::string wanted = "transit-" + std::to_string(crLsp.uiLspNameId);
        EXPECT_STREQ(crLsp.name, wanted.c_str());
        named += crLsp.name != nullptr;
    }
    // The loop above passes trivially on an empty or short list; this total is what shows that all
    // of them were restored.
    EXPECT_EQ(named, kCrLsps) << "each restored CR-LSP has the name stored with it";

    BringUpInterfaces();
    Advance(10s);
    for (uint32_t label : InLabels()) {
        EXPECT_TRUE(labelAgent.Holds(label)) << label;
        EXPECT_FALSE(engine.tables.IlmsOfLabel(label).empty()) << label;
    }
}

TEST_F(StaticLspRestore, AViewThatCannotBeSelectedStillEndsTheRestore) {
    StoreLsps();
    firstBoard.Construct();
    // The fault has to be in place before StartAll, which sets the restore going.
    BoardTable(firstBoard, CLASSID_DAMVIEW_TNQVBISCRLSP).fault = zok::ConfigTable::Fault::RefuseSelect;
    StartAll();
    EXPECT_EQ(Finished(firstBoard), 1u) << "the directions are read once their LSPs' view has ended";

    BringUpInterfaces();
    Advance(10s);
    // Label 21000 belongs to the last CR-LSP, id 1000, so its view was read to the end despite the
    // refused one.
    EXPECT_TRUE(labelAgent.Holds(kCrInLabel + kCrLsps));
    EXPECT_FALSE(labelAgent.Holds(Direction(1, SlspDirection::Forward, 0).inLabel)) << "no LSP for the direction";
}

// The bidirectional LSPs' view is selected, but no buffer can be had to read it into: the view ends, and with it the
// restore, without its LSPs. The other views cannot be selected, so that the buffer is the next thing that the
// restore allocates.
TEST_F(StaticLspRestore, AViewWithoutAReadBufferStillEndsTheRestore) {
    StoreLsps();
    firstBoard.Construct();
    for (uint32_t view :
         {CLASSID_DAMVIEW_TNQVUNIBISCRLSP, CLASSID_DAMVIEW_TNQVSTATICCRLSP, CLASSID_DAMVIEW_TNQVIFPRTCL}) {
        BoardTable(firstBoard, view).fault = zok::ConfigTable::Fault::RefuseSelect;
    }
    // Posted by hand, ahead of StartAll, so that the bus can be stepped one message at a time and
    // halted as soon as the select is open.
    bus.Post(haAgent.Encode(firstBoard.id, MSG_HA_START_WORK, {Raw(sim::Role::Master)}));
    const auto selected = [&] {
        TNQ_LOCAL_S& ctx = ContextOf(firstBoard);
        // Looked up again on every step, since the job may not exist yet; a null job counts as not
        // selected.
        const TNQ_JOB_CB_S* job = TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_BISLSP, ctx), ctx);
        return job && job->cursor.uiSelectHandle != TNQ_NO_SELECT_HANDLE;
    };
    while (!selected()) ASSERT_TRUE(bus.Step()) << "the view is never selected";
    // Armed only now, with the select open, so that no earlier allocation of this memory class
    // uses up the failure.
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::Config));
    StartAll();
    // Shows that the failure was really met; without this the test could pass with the buffer
    // allocated as usual.
    EXPECT_FALSE(firstBoard.Platform().memory.FailurePending());
    EXPECT_EQ(Finished(firstBoard), 1u);
    EXPECT_TRUE(firstBoard.Platform().Service<zok::ConfigFramework>().selects.empty()) << "the select is closed";
    EXPECT_TRUE(ContextOf(firstBoard).slspm.biSlsps.Empty());
}

TEST_F(StaticLspRestore, AMasterDemotedHalfWayFinishesTheRestoreAndThenTakesItsBatchBackup) {
    StoreLsps();
    firstBoard.Construct();
    bus.Post(haAgent.Encode(firstBoard.id, MSG_HA_START_WORK, {Raw(sim::Role::Master)}));
    while (haAgent.Results(MSG_HA_START_WORK).empty()) ASSERT_TRUE(bus.Step());
    ASSERT_TRUE(bus.Step()) << "a first slice of the restore";
    // Guards the premise: had the restore already ended here, the demotion below would not
    // interrupt anything.
    ASSERT_EQ(Finished(firstBoard), 0u);

    bus.Post(haAgent.Encode(firstBoard.id, MSG_HA_STOP_PRIMARY));
    Settle();
    EXPECT_THAT(haAgent.Results(MSG_HA_STOP_PRIMARY), Contains(0));
    EXPECT_EQ(Finished(firstBoard), 1u);

    // The second board starts as master only after the first has settled in its demotion, and the
    // first is then announced to it as the backup.
    ASSERT_EQ(secondBoard.Construct(), 0);
    ASSERT_EQ(haAgent.StartWork(secondBoard, sim::Role::Master), 0);
    haAgent.NewBackup(secondBoard, firstBoard);
    Settle();
    EXPECT_THAT(haAgent.Results(MSG_HA_BACKUP_READY), testing::SizeIs(1));
}

}  // namespace
