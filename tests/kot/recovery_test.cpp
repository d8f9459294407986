// The reading of the backup tables: recovery after a soft reset and smoothing against the live objects, on a
// master whose board can restart it in place.
#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/database.h"
#include "kot/kot.h"
#include "kot/lsp_xc.h"
#include "kot/static_records.h"
#include "slspm/slsp_data.h"
#include "tests/support/component_test.h"
#include "tests/support/hex.h"
#include "tnq/job.h"
#include "tnq/static_lsp.h"

namespace {

using zok::BackupDatabase;

class KotReading : public ComponentTest {
protected:
    KotReading() {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        StartMaster();
        Settle();
    }

    std::map<std::vector<uint8_t>, std::vector<uint8_t>>& Stored(KotTable type) {
        return service.Open()->tables.at(ctx.kot->Table(type).uiTableID).records;
    }

    TNQ_JOB_CB_S Job(TNQ_JOB_TYPE_E type, KotTable table, uint32_t select) {
        TNQ_JOB_CB_S job{};
        job.stJobKey = {type, TNQ_JOB_KEY_ANY, ctx.self.TnqCid, Raw(table), select};
        return job;
    }

    BackupDatabase& service = firstBoard.Platform().Service<BackupDatabase>();
};

// The select stays open while a job reads it, so a run that cannot have its buffers must come again.
TEST_F(KotReading, AReadingJobWithoutBuffersRunsAgain) {
    const ZOK_JOB_SLICE_S slice{};
    for (auto [type, run] : {std::pair{TNQ_JOBTYPE_KOT_RECOVERY, &TNQ_COR_KOT_ProcRecoveryJobExec},
                             std::pair{TNQ_JOBTYPE_KOT_SMOOTHIFCB, &TNQ_COR_KOT_ProcSmoothJobExec}}) {
        TNQ_JOB_CB_S job = Job(type, KotTable::TNQ_IFCB, 1);
        firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::BackupDb));
        EXPECT_EQ(run(job, slice, ctx), TNQ_JOB_CONTINUE) << type;
    }
}

// A binding that TEM moved to another tunnel is stored under another key: the old record must go.
TEST_F(KotReading, SmoothingABindingThatMovedLeavesOnlyTheRecordOfItsTunnel) {
    const std::vector<uint8_t> stored = Hex("0023000c 00250008 00000007 0000000c");
    ASSERT_EQ(stored.size(), 16u);
    Stored(KotTable::TNQ_SLSP_REQ)[stored] = stored;
    ASSERT_EQ(TNQ_SLSPM_AddSlspReqNodeByKey(13, 7, ctx), TNQ_OK);
    std::vector<uint8_t> key = stored;
    std::vector<uint8_t> value = stored;
    const TNQ_KOT_SELECT_REC_S record{16, 16, key.data(), value.data()};
    EXPECT_EQ(TNQ_COR_KOT_SmoothSlspReq(record, ctx), TNQ_OK);
    const std::vector<uint8_t> moved = Hex("0023000c 00250008 00000007 0000000d");
    EXPECT_EQ(Stored(KotTable::TNQ_SLSP_REQ).count(stored), 0u);
    ASSERT_EQ(Stored(KotTable::TNQ_SLSP_REQ).count(moved), 1u);
    EXPECT_EQ(Stored(KotTable::TNQ_SLSP_REQ).at(moved), moved);
}

// A stored value is read within its record: a short fixed part reads zero-padded, an overrun fails.
TEST_F(KotReading, AStoredCrossConnectIsReadOnlyWithinItsRecord) {
    const struct {
        const char* value;
        Result result;
        uint32_t outSegIndex;
        uint8_t bwState;
    } cases[] = {
        {"004d0008 00000005 00000006  004f0008 00000009 03000000", TNQ_OK, 9, 3},
        {"004f0004 00000009", TNQ_OK, 9, 0},
        {"004f0008 00000009", TNQ_ERR_MSG_LENGTH, 0, 0},
        {"004d0008 00000005 00000006  004f", TNQ_ERR_MSG_LENGTH, 0, 0},
    };
    for (const auto& each : cases) {
        const std::vector<uint8_t> value = Hex(each.value);
        TNQ_KOT_LSPXC_NODE_S node{};
        EXPECT_EQ(TNQ_KOT_DecodeTlvLspInfoValue(Bytes(value), node, ctx), each.result) << each.value;
        if (each.result == TNQ_OK) {
            EXPECT_EQ(node.uiOutSegIndex, each.outSegIndex) << each.value;
            EXPECT_EQ(node.ucBwState, each.bwState) << each.value;
        }
    }
}

// A bidirectional static LSP's record: the key TLV 40 and the state with both directions.
TEST_F(KotReading, ABidirectionalStaticLspIsStoredAndReadBack) {
    TNQ_SLSPM_BISTATICLSP_S entry{};
    entry.LspNameId = 7;
    entry.ucLspState = 1;
    entry.ucLoopbackFlag = 0;
    entry.bShutdownState = 1;
    entry.forward.Mtu = 1500;
    entry.backward.Mtu = 1400;
    ASSERT_EQ(TNQ_COR_KOT_BackupBiSlspInfo(entry, ctx), TNQ_OK);
    const std::vector<uint8_t> key = Hex("00280004 00000007");
    ASSERT_EQ(Stored(KotTable::TNQ_BISLSP).count(key), 1u);
    const std::vector<uint8_t>& value = Stored(KotTable::TNQ_BISLSP).at(key);
    EXPECT_EQ(value, Hex("00510004 01000100  00520008 01000000 000005dc  00520008 02000000 00000578"));
    KotBiSlspImage image{};
    EXPECT_EQ(TNQ_KOT_DecSlspmBiSlspInfoValue(Bytes(value), image, ctx), TNQ_OK);
    EXPECT_EQ(image.forwardMtu, 1500u);
    EXPECT_EQ(image.reverseMtu, 1400u);
    EXPECT_EQ(image.shutdownState, 1);
}

}  // namespace
