// The records of stick labels: their layout, the writer's refusals, the rebuild after a soft reset and
// smoothing.
#include "kot/stick_records.h"

#include "ha/feature_standby.h"
#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/batch_walk.h"
#include "kot/kot.h"
#include "store/index_pool.h"
#include "store/srte.h"
#include "tests/support/component_test.h"
#include "tests/support/hex.h"
#include "tests/support/hex_word.h"
#include "tnq/memory.h"
#include "tnq/requests.h"
#include "tnq/segment_routing.h"

namespace {

using zok::BackupDatabase;
using Record = std::vector<uint8_t>;

// Runs the stick label writer, batch, recovery and smoothing on one master board and compares the
// bytes in that board's backup database. Live puts a stick label into ctx by the standby's update
// path, the writer turns it into a record, and the tests read the record through Stored or hand it
// back through RecordOf. A test's steps share ctx and the database, so each works on what the one
// before left there. The board's soft reset capability is set before the master starts.
class KotStickRecords : public ComponentTest {
protected:
    KotStickRecords() {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        StartMaster();
        Settle();
    }

    // Returns the database's own map, not a copy, so a call that writes or deletes records changes
    // it under a loop. It is ordered by the key's bytes; at() throws if the table is not there.
    std::map<Record, Record>& Stored() {
        return service.Open()->tables.at(ctx.kot->Table(KotTable::TNQ_STICKLABEL).uiTableID).records;
    }

    // Allocating and freeing at once gives an index that the pool offers but nobody holds, so the
    // update from the standby image can take it. Whatever type is not LspXc is drawn from the
    // out-segment pool.
    uint32_t FreshIndex(IndexType type) {
        uint32_t index = 0;
        const IndexResult result = type == IndexType::LspXc ? TNQ_AllocLspXcIndex(index, IndexMode::Fresh, ctx)
                                                            : TNQ_AllocOutsegIndex(index, IndexMode::Fresh, ctx);
        EXPECT_EQ(result, TNQ_INDEX_OK);
        TNQ_FreeIndex(index, type, ctx);
        return index;
    }

    // A live stick label as the standby builds one, with a stack of `labels` unless it is empty.
    TNQ_STICK_LABEL_CB_S& Live(uint32_t label, uint32_t plspId, std::initializer_list<uint32_t> labels) {
        TNQ_STICK_LABEL_CB_S image{};
        image.StickLabel = label;
        image.PLspId = plspId;
        image.LspXcIndex = FreshIndex(IndexType::LspXc);
        image.LocalAllocFlag = true;
        image.StickLabelStatus = TNQ_LABEL_STATUS_READY;
        TNQ_COMMON_LSP_MSG_S request{};
        request.stSrTeLabelStack.ucLabelNum = static_cast<uint8_t>(labels.size());
        request.stSrTeLabelStack.stackIndex = labels.size() ? FreshIndex(IndexType::OutSeg) : 0;
        size_t i = 0;
        for (uint32_t value : labels) request.stSrTeLabelStack.labels[i++] = {value, 2};
        TNQ_SlaveProcUpdStickLabel(image, request, ctx);
        // Looked up again because the image is a local; the tests need the block that the store
        // holds.
        TNQ_STICK_LABEL_CB_S* stick = TNQ_GetSrTeStickLabelCb(label, ctx);
        EXPECT_NE(stick, nullptr);
        return *stick;
    }

    // The result points into key and value and copies nothing, so both must outlive the call that
    // reads it. The cast is there because the record's key pointer is not const.
    static TNQ_KOT_SELECT_REC_S RecordOf(const Record& key, Record& value) {
        return {static_cast<uint16_t>(key.size()), static_cast<uint16_t>(value.size()),
                const_cast<uint8_t*>(key.data()), value.data()};
    }

    BackupDatabase& service = firstBoard.Platform().Service<BackupDatabase>();
};

TEST_F(KotStickRecords, AStickLabelIsStoredUnderItsLabelAndPlspId) {
    TNQ_STICK_LABEL_CB_S& stick = Live(20001, 77, {16001, 16002});
    ASSERT_EQ(TNQ_COR_KOT_BackupStickLabel(stick, false, ctx), TNQ_OK);
    EXPECT_TRUE(stick.IsBackup);
    // After the head, whose 0008 is the length of the two words behind it, come label 20001 (4e21)
    // and PLSP id 77 (4d).
    const Record key = Hex("00740008 00004e21 0000004d");
    ASSERT_EQ(Stored().count(key), 1u);
    // The length 1c is 28 bytes: 12 fixed ones, then 8 for each of the two labels. The first byte
    // after the head is the label count, and 16001 is 3e81.
    EXPECT_EQ(HexText(Stored().at(key)), HexText("0075001c 02010000" + HexWord(stick.SrteLabeStack->LabelStackIndex) +
                                                 HexWord(stick.LspXcIndex) + "00003e81 02000000 00003e82 02000000"));

    ASSERT_EQ(TNQ_COR_KOT_DeleteStickLabel(stick, ctx), TNQ_OK);
    EXPECT_FALSE(stick.IsBackup);
    EXPECT_TRUE(Stored().empty());
    // One never written, or whose record has gone, is not deleted again.
    const uint64_t deletes = service.deletes;
    // The cleared IsBackup is what makes this call succeed without reaching the database.
    EXPECT_EQ(TNQ_COR_KOT_DeleteStickLabel(stick, ctx), TNQ_OK);
    EXPECT_EQ(service.deletes, deletes);
}

// A stick label without a stack is declined rather than refused, so the batch passes it over and does not
// try it again for ever.
TEST_F(KotStickRecords, TheBatchPassesOverAStickLabelWithoutAStack) {
    Live(20001, 77, {});
    TNQ_STICK_LABEL_CB_S& stacked = Live(20002, 78, {16001});
    TNQ_KOT_BATCH_NODE_S node{};
    node.type = KotTable::TNQ_STICKLABEL;
    KotRunCount count;
    const ZOK_JOB_SLICE_S slice{};
    EXPECT_EQ(TNQ_COR_KOT_ProcBatchBackupStickLabel(node, count, slice, ctx), TNQ_OK);
    // One label is written and one passed over, and the run as a whole still returns TNQ_OK.
    EXPECT_EQ(std::pair(count.written, count.passed), std::pair(1u, 1u));
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_TRUE(stacked.IsBackup);
    EXPECT_EQ(firstBoard.TakeFaults().size(), 1u);
}

TEST_F(KotStickRecords, AWriterWithoutBuffersSaysSo) {
    TNQ_STICK_LABEL_CB_S& stick = Live(20001, 77, {16001});
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::BackupDb));
    EXPECT_EQ(TNQ_COR_KOT_BackupStickLabel(stick, false, ctx), TNQ_ERR_FAILED);
    // The flag must stay clear after a failed write, since a delete goes by it to know whether
    // there is a record.
    EXPECT_FALSE(stick.IsBackup);
    EXPECT_EQ(service.writes, 0u);
}

// The record wins over a live stick label of its label: that one is freed, and the record's is built
// with the record's XC index, stack and NHLFE id.
TEST_F(KotStickRecords, ARecordReplacesTheLiveStickLabelOfItsLabel) {
    TNQ_STICK_LABEL_CB_S& stored = Live(20001, 77, {16001, 16002});
    ASSERT_EQ(TNQ_COR_KOT_BackupStickLabel(stored, false, ctx), TNQ_OK);
    // Both indexes are read before the stick label is deleted, as its block is gone afterwards.
    // The record stays in the database.
    const uint32_t xcIndex = stored.LspXcIndex;
    const uint32_t nhlfe = stored.SrteLabeStack->LabelStackIndex;
    TNQ_DeleteLocalResSrTeStickLabel(stored, ctx);
    const uint32_t otherXc = Live(20001, 90, {16009}).LspXcIndex;
    // With equal XC indexes the checks below could not tell the record's stick label from the live
    // one.
    ASSERT_NE(otherXc, xcIndex);

    auto& [key, value] = *Stored().begin();
    ASSERT_EQ(TNQ_COR_KOT_RecoverStickLabel(RecordOf(key, value), ctx), TNQ_OK);
    const TNQ_STICK_LABEL_CB_S* rebuilt = TNQ_GetSrTeStickLabelCb(20001, ctx);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->LspXcIndex, xcIndex);
    EXPECT_EQ(rebuilt->PLspId, 77u);
    EXPECT_EQ(rebuilt->StickLabelStatus, TNQ_LABEL_STATUS_READY);
    EXPECT_TRUE(rebuilt->LocalAllocFlag);
    ASSERT_NE(rebuilt->SrteLabeStack, nullptr);
    EXPECT_EQ(rebuilt->SrteLabeStack->LabelStackIndex, nhlfe);
    EXPECT_THAT(rebuilt->SrteLabeStack->Labels(), testing::ElementsAre(SrTeLabel{16001, 2}, SrTeLabel{16002, 2}));
    // The replaced stick label must leave the XC index too, or a lookup there would still find the
    // freed block.
    EXPECT_EQ(ctx.lsps.stickLabelsByXcIndex.Find(otherXc), nullptr);
}

// A record that does not decode would build a stick label from zeros; it is counted failed and touches nothing.
TEST_F(KotStickRecords, ARecordThatDoesNotDecodeTouchesNothing) {
    TNQ_STICK_LABEL_CB_S& live = Live(20001, 77, {16001});
    const Record key = Hex("00740008 00004e21 0000004d");
    const Record twelve = Hex("0075006c 0c000000 00000001 00000002 00*96");
    // Each value breaks one rule. The first has 8 bytes where 12 are fixed; the second has the
    // right length for twelve labels (12 + 96 = 108, 6c) but too many of them; the third counts
    // three labels, which need 36 bytes, and has 20.
    struct Case {
        const char* name;
        Record value;
    } cases[] = {
        {"short value", Hex("00750008 01000000 00000001")},
        {"more labels than a stack holds", twelve},
        {"shorter than its count", Hex("00750014 03000000 00000001 00000002 00003e81 02000000")},
    };
    for (Case& c : cases) {
        EXPECT_EQ(TNQ_COR_KOT_RecoverStickLabel(RecordOf(key, c.value), ctx), TNQ_ERR_FAILED) << c.name;
        // Comparing addresses shows that the live block was left alone, not freed and built again.
        EXPECT_EQ(TNQ_GetSrTeStickLabelCb(20001, ctx), &live) << c.name;
    }
    firstBoard.TakeFaults();
}

TEST_F(KotStickRecords, SmoothingRewritesWhatDiffersAndAgesWhatHasGone) {
    TNQ_STICK_LABEL_CB_S& kept = Live(20001, 77, {16001});
    TNQ_STICK_LABEL_CB_S& moved = Live(20002, 78, {16001});
    TNQ_STICK_LABEL_CB_S& gone = Live(20003, 79, {16001});
    for (TNQ_STICK_LABEL_CB_S* stick : {&kept, &moved, &gone}) {
        ASSERT_EQ(TNQ_COR_KOT_BackupStickLabel(*stick, false, ctx), TNQ_OK);
    }
    TNQ_DeleteLocalResSrTeStickLabel(gone, ctx);
    // The index is ordered by PLSP id, so the block is taken out before the id changes and put
    // back after; changing it in place would leave the block where no lookup finds it.
    ctx.lsps.stickLabelsByPlspId.Erase(moved);
    moved.PLspId = 88;
    ctx.lsps.stickLabelsByPlspId.Insert(moved);

    // Smoothing adds and removes records, so the loop walks a copy instead of the map itself.
    std::vector<std::pair<Record, Record>> records(Stored().begin(), Stored().end());
    for (auto& [key, value] : records) EXPECT_EQ(TNQ_COR_KOT_SmoothStickLabel(RecordOf(key, value), ctx), TNQ_OK);
    std::vector<Record> keys;
    for (const auto& [key, value] : Stored()) keys.push_back(key);
    // Label 20002 now has its record under PLSP id 88 (58) and no longer under 78, and the record
    // of 20003 has gone with its stick label.
    EXPECT_THAT(keys, testing::ElementsAre(Hex("00740008 00004e21 0000004d"), Hex("00740008 00004e22 00000058")));
}

}  // namespace
