// The records of SR-TE LSPs: their layout, the rebuild of an LSP from one after a soft reset, and smoothing.
#include "kot/sr_records.h"

#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/batch_walk.h"
#include "kot/kot.h"
#include "store/index_pool.h"
#include "store/lsp.h"
#include "store/srte.h"
#include "tests/support/component_test.h"
#include "tests/support/hex.h"
#include "tests/support/hex_word.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/segment_routing.h"

namespace {

using zok::BackupDatabase;
using Record = std::vector<uint8_t>;

// Checks the stored form of SR-TE LSPs and the way back from a record to a live LSP. LiveLsp
// builds an LSP with a label stack and bandwidth through the creation functions that are
// themselves under test, and the writer turns it into one record. Recovery tests then release the
// LSP and rebuild it from that record, or feed in records composed by hand, while smoothing
// compares records with LSPs still live. Index pools are shared state throughout: an XC index or
// NHLFE id must be free before a record can claim it again.
class KotSrRecords : public ComponentTest {
protected:
    KotSrRecords() {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        StartMaster();
        Settle();
    }
    // Gives the live map of the table, so edits made through it change what recovery reads next.
    // The table must exist, or the lookup throws.
    std::map<Record, Record>& Stored(KotTable type) {
        return service.Open()->tables.at(ctx.kot->Table(type).uiTableID).records;
    }

    // A live SR-TE LSP of the given labels, made as LSP control makes one.
    TNQ_LSP_CB_S& LiveLsp(uint16_t lspId, std::initializer_list<uint32_t> labels) {
        const TNQ_LSP_KEY_S key = MakeLspKey(LspKeyType::P2p, 7, lspId, {0x0a000002, 0x0a000001, 0x0a000001, 0});
        TNQ_SRTE_LABEL_STACK_S image{};
        image.ucLabelNum = static_cast<uint8_t>(labels.size());
        image.stackIndex = 0;
        size_t i = 0;
        for (uint32_t label : labels) image.labels[i++] = {label, 1};
        uint32_t nhlfe = 0;
        // The NHLFE id is reserved here and stays reserved, whereas the XC index is handed to
        // SrLspCreate as a free number.
        EXPECT_EQ(TNQ_AllocOutsegIndex(nhlfe, IndexMode::Fresh, ctx), TNQ_INDEX_OK);
        image.stackIndex = nhlfe;
        TNQ_LSP_CB_S* lsp = TNQ_COR_KOT_SrLspCreate(key, FreshXcIndex(), ctx);
        EXPECT_NE(lsp, nullptr);
        EXPECT_NE(TNQ_COR_KOT_SrLabelStackCreate(image, *lsp, ctx), nullptr);
        // In the record these become the last eight bytes: 1000 is 000003e8 and 2000 is 000007d0.
        lsp->bandwidth.auiBwStart[0] = 1000;
        lsp->bandwidth.uiPir = 2000;
        return *lsp;
    }

    // Finds a free XC index by allocating one and giving it straight back. Nothing holds the
    // number afterwards, so it must be used before another allocation can take it.
    uint32_t FreshXcIndex() {
        uint32_t index = 0;
        EXPECT_EQ(TNQ_AllocLspXcIndex(index, IndexMode::Fresh, ctx), TNQ_INDEX_OK);
        TNQ_FreeIndex(index, IndexType::LspXc, ctx);
        return index;
    }

    // The returned record points into the stored pair and copies nothing, so the pair must outlive
    // it. Map keys are const while the record wants a plain pointer, hence the cast; writing
    // through it would break the map's order.
    static TNQ_KOT_SELECT_REC_S RecordOf(std::pair<const Record, Record>& stored) {
        return {static_cast<uint16_t>(stored.first.size()), static_cast<uint16_t>(stored.second.size()),
                const_cast<uint8_t*>(stored.first.data()), stored.second.data()};
    }

    BackupDatabase& service = firstBoard.Platform().Service<BackupDatabase>();
};

TEST_F(KotSrRecords, AnLspIsStoredWithItsStackAndBandwidth) {
    TNQ_LSP_CB_S& lsp = LiveLsp(3, {16001, 16002, 16003});
    ASSERT_EQ(TNQ_COR_KOT_BackupSrLsp(lsp, false, ctx), TNQ_OK);
    ASSERT_EQ(Stored(KotTable::TNQ_SRLSP).size(), 1u);
    const auto& [key, value] = *Stored(KotTable::TNQ_SRLSP).begin();
    // Four bytes of TLV header plus the length 0x14, which is 20.
    EXPECT_EQ(key.size(), 24u);
    EXPECT_EQ(HexText(Bytes(key).first(4)), "000a0014");
    // The first TLV takes 12 bytes, the second a 4-byte header and 0x68 = 104 bytes of content: 12
    // + 4 + 104 = 120.
    ASSERT_EQ(value.size(), 120u);
    const uint32_t nhlfe = lsp.SrteLabeStack->LabelStackIndex;
    // After the header come the label count 3, padded to four bytes, the NHLFE id and the first
    // label, 16001 = 0x3e81. Each label takes eight bytes, its number and then a padded flag.
    EXPECT_EQ(HexText(Bytes(value).subspan(12, 16)), HexText("00730068 03000000" + HexWord(nhlfe) + "00003e81"));
    EXPECT_EQ(HexText(Bytes(value).subspan(28, 16)), HexText("01000000 00003e82 01000000 00003e83"));
    EXPECT_EQ(HexText(Bytes(value).subspan(44, 4)), "01000000");
    // Three labels end at offset 24 + 3 * 8 = 48. The next 64 bytes, the size of eight more
    // labels, must be zero, so the bandwidth stays at a fixed offset however many labels there
    // are.
    EXPECT_EQ(HexText(Bytes(value).subspan(48, 64)), HexText(Record(64, 0)));
    EXPECT_EQ(HexText(Bytes(value).last(8)), HexText("000003e8 000007d0"));

    ASSERT_EQ(TNQ_COR_KOT_DeleteSrLsp(lsp.key, ctx), TNQ_OK);
    EXPECT_TRUE(Stored(KotTable::TNQ_SRLSP).empty());
}

TEST_F(KotSrRecords, WhatIsNoSrTeLspIsNeitherWrittenNorWalked) {
    TNQ_LSP_CB_S& lsp = LiveLsp(3, {16001});
    // Only the type changes; the LSP stays linked and keeps its label stack, so the type alone
    // must keep it out of the table.
    lsp.LspType = TNQ_LSP_TYPE_P2P;
    TNQ_LSP_CB_S ipv6{};
    ipv6.LspType = TNQ_LSP_TYPE_SRTE | TNQ_LSP_TYPE_IPV6;
    ipv6.key.type = LspKeyType::Ipv6;
    // Skipping an LSP that does not belong in this table counts as success, not as an error.
    EXPECT_EQ(TNQ_COR_KOT_BackupSrLsp(lsp, false, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_COR_KOT_BackupSrLsp(ipv6, false, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_COR_KOT_DeleteSrLsp(ipv6.key, ctx), TNQ_OK);
    TNQ_KOT_BATCH_NODE_S node{};
    node.type = KotTable::TNQ_SRLSP;
    KotRunCount count;
    const ZOK_JOB_SLICE_S slice{};
    EXPECT_EQ(TNQ_COR_KOT_ProcBatchBackupSrLsp(node, count, slice, ctx), TNQ_OK);
    // The walk passes one LSP, the live one. The IPv6 one is a local object that was never linked,
    // so the walk cannot meet it.
    EXPECT_EQ(std::pair(count.written, count.passed), std::pair(0u, 1u));
    EXPECT_EQ(service.writes + service.deletes, 0u);
}

// A writer that could not make its buffers wrote nothing, so it must not answer as if it had.
TEST_F(KotSrRecords, AWriterWithoutBuffersSaysSo) {
    TNQ_LSP_CB_S& lsp = LiveLsp(3, {16001});
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::BackupDb));
    EXPECT_EQ(TNQ_COR_KOT_BackupSrLsp(lsp, false, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(service.writes, 0u);
}

// The record of an LSP that has gone builds it again with its XC index, NHLFE id, labels and bandwidth.
TEST_F(KotSrRecords, ARecordRebuildsItsLspWithItsIndexes) {
    TNQ_LSP_CB_S& lsp = LiveLsp(3, {16001, 16002});
    // Set before the backup so that the record carries it and the rebuilt stack has to show it
    // again.
    lsp.SrteLabeStack->IsLabelDown = true;
    ASSERT_EQ(TNQ_COR_KOT_BackupSrLsp(lsp, false, ctx), TNQ_OK);
    // Key and indexes are copied out now because the release below ends the LSP, and the reference
    // may not be used after it.
    const TNQ_LSP_KEY_S key = lsp.key;
    const uint32_t xcIndex = lsp.LspXcIndex;
    const uint32_t nhlfe = lsp.SrteLabeStack->LabelStackIndex;
    TNQ_ReleaseAllLspCb(lsp, ctx);

    auto& stored = *Stored(KotTable::TNQ_SRLSP).begin();
    ASSERT_EQ(TNQ_COR_KOT_RecoverSrLsp(RecordOf(stored), ctx), TNQ_OK);
    TNQ_LSP_CB_S* rebuilt = ctx.lsps.byKey.Find(key);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->LspXcIndex, xcIndex);
    EXPECT_EQ(rebuilt->LsrRole, NodeRole::Ingress);
    EXPECT_EQ(rebuilt->LspType, TNQ_LSP_TYPE_SRTE);
    EXPECT_EQ(std::pair(rebuilt->bandwidth.auiBwStart[0], rebuilt->bandwidth.uiPir), std::pair(1000u, 2000u));
    ASSERT_NE(rebuilt->SrteLabeStack, nullptr);
    EXPECT_EQ(rebuilt->SrteLabeStack->LabelStackIndex, nhlfe);
    EXPECT_TRUE(rebuilt->SrteLabeStack->IsLabelDown);
    EXPECT_THAT(rebuilt->SrteLabeStack->Labels(), testing::ElementsAre(SrTeLabel{16001, 1}, SrTeLabel{16002, 1}));
    // Both indexes are taken again from this board's pools.
    uint32_t taken = xcIndex;
    // Given mode asks for this very number, so a refusal proves that the rebuilt LSP holds it.
    EXPECT_NE(TNQ_AllocLspXcIndex(taken, IndexMode::Given, ctx), TNQ_INDEX_OK);
    taken = nhlfe;
    EXPECT_NE(TNQ_AllocOutsegIndex(taken, IndexMode::Given, ctx), TNQ_INDEX_OK);
    firstBoard.TakeFaults();

    // The record never replaces a live LSP.
    rebuilt->SrteLabeStack->IsLabelDown = false;
    EXPECT_NE(TNQ_COR_KOT_RecoverSrLsp(RecordOf(stored), ctx), TNQ_OK);
    EXPECT_EQ(ctx.lsps.byKey.Find(key), rebuilt);
    EXPECT_FALSE(rebuilt->SrteLabeStack->IsLabelDown);
}

TEST_F(KotSrRecords, AnNhlfeIdOfTheOtherHalfIsTakenOverUnreserved) {
    TNQ_LSP_CB_S& lsp = LiveLsp(3, {16001});
    ASSERT_EQ(TNQ_COR_KOT_BackupSrLsp(lsp, false, ctx), TNQ_OK);
    const TNQ_LSP_KEY_S key = lsp.key;
    TNQ_ReleaseAllLspCb(lsp, ctx);
    auto& stored = *Stored(KotTable::TNQ_SRLSP).begin();
    // Picks an id outside the board's own half: 1,500,000 if it owns the lower half, otherwise
    // 500,000.
    const uint32_t otherHalf = ctx.lsps.pools.ucSelfIndexRange == IndexHalf::Lower ? 1'500'000 : 500'000;
    const Record nhlfe = Hex(HexWord(otherHalf));
    // Offset 20 is where the NHLFE id lies: 12 bytes of first TLV, 4 of header and 4 of label
    // count. The edit goes straight into the stored record.
    std::copy(nhlfe.begin(), nhlfe.end(), stored.second.begin() + 20);

    ASSERT_EQ(TNQ_COR_KOT_RecoverSrLsp(RecordOf(stored), ctx), TNQ_OK);
    const TNQ_LSP_CB_S* rebuilt = ctx.lsps.byKey.Find(key);
    ASSERT_TRUE(rebuilt && rebuilt->SrteLabeStack);
    EXPECT_EQ(rebuilt->SrteLabeStack->LabelStackIndex, otherHalf);
}

// A record is read only as far as it goes: a label stack that runs past the value fails the record, and a
// value cut short within its TLV reads as zero-padded.
TEST_F(KotSrRecords, ARecordIsReadOnlyAsFarAsItGoes) {
    // Hand-made key in the stored layout: after the 4-byte header and the first address come LSP
    // id 3 and tunnel id 7, two bytes each.
    const Record key = Hex("000a0014 0a000002 00030007 0a000001 0a000001 00000000");
    const uint32_t xcIndex = FreshXcIndex();
    uint32_t nhlfe = 0;
    ASSERT_EQ(TNQ_AllocOutsegIndex(nhlfe, IndexMode::Fresh, ctx), TNQ_INDEX_OK);
    // Given back at once, so that the rebuild can claim the same id.
    TNQ_FreeIndex(nhlfe, IndexType::OutSeg, ctx);
    const std::string info = "004d0008" + HexWord(xcIndex) + "00000000";
    const std::string labels = "00003e81 01000000";
    // Every stack has 16 bytes of content after its header: count, NHLFE id and one label. A
    // length of 0x68 promises 104 and overruns the record, while 0x10 fits exactly and only leaves
    // out the later labels and the bandwidth.
    struct Case {
        const char* name;
        std::string stack;
        bool rebuilt;
    } cases[] = {
        {"runs past the record", "00730068 01000000" + HexWord(nhlfe) + labels, false},
        {"no label stack", "00000000", false},
        {"cut within its TLV", "00730010 01000000" + HexWord(nhlfe) + labels, true},
    };
    for (Case& c : cases) {
        Record value = Hex(info + c.stack);
        Record keyCopy = key;
        const TNQ_KOT_SELECT_REC_S record{static_cast<uint16_t>(keyCopy.size()), static_cast<uint16_t>(value.size()),
                                          keyCopy.data(), value.data()};
        const Result result = TNQ_COR_KOT_RecoverSrLsp(record, ctx);
        // The tree was empty before, so any LSP found here comes from this record. A refused
        // record must not leave a half-built LSP behind.
        TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.First();
        EXPECT_EQ(result == TNQ_OK, c.rebuilt) << c.name;
        ASSERT_EQ(lsp != nullptr, c.rebuilt) << c.name;
        if (!lsp) continue;
        ASSERT_NE(lsp->SrteLabeStack, nullptr);
        EXPECT_THAT(lsp->SrteLabeStack->Labels(), testing::ElementsAre(SrTeLabel{16001, 1})) << c.name;
        // The bandwidth lies beyond the 16 bytes present, so it reads as zero.
        EXPECT_EQ(lsp->bandwidth.uiPir, 0u) << c.name;
        // Frees the key and both indexes, so the tree is empty again for the next pass.
        TNQ_ReleaseAllLspCb(*lsp, ctx);
    }
    // A key that begins with another TLV type, 0037 instead of 000a, is refused.
    const Record other = Hex("00370004 00000001");
    Record value = Hex(info);
    const TNQ_KOT_SELECT_REC_S record{static_cast<uint16_t>(other.size()), static_cast<uint16_t>(value.size()),
                                      const_cast<uint8_t*>(other.data()), value.data()};
    EXPECT_EQ(TNQ_COR_KOT_RecoverSrLsp(record, ctx), TNQ_ERR_FAILED);
    firstBoard.TakeFaults();
}

// A failed creation leaves what was there before linked: here the key is taken, the XC index is not.
TEST_F(KotSrRecords, AFailedCreationUnlinksOnlyWhatItLinked) {
    TNQ_LSP_CB_S& live = LiveLsp(3, {16001});
    // A different, free index, so that the taken key is the only reason for the creation to fail.
    const uint32_t xcIndex = FreshXcIndex();
    EXPECT_EQ(TNQ_COR_KOT_SrLspCreate(live.key, xcIndex, ctx), nullptr);
    EXPECT_EQ(ctx.lsps.byKey.Find(live.key), &live);
    EXPECT_EQ(ctx.lsps.byXcIndex.Find(live.LspXcIndex), &live);
    EXPECT_EQ(ctx.lsps.byXcIndex.Find(xcIndex), nullptr);
    uint32_t again = xcIndex;
    // The number can still be allocated, so the failed creation kept no reservation. It is freed
    // again right after.
    EXPECT_EQ(TNQ_AllocLspXcIndex(again, IndexMode::Given, ctx), TNQ_INDEX_OK);
    TNQ_FreeIndex(again, IndexType::LspXc, ctx);
    firstBoard.TakeFaults();
}

TEST_F(KotSrRecords, SmoothingRewritesWhatDiffersAndAgesWhatHasGone) {
    TNQ_LSP_CB_S& kept = LiveLsp(3, {16001});
    TNQ_LSP_CB_S& changed = LiveLsp(4, {16001});
    TNQ_LSP_CB_S& gone = LiveLsp(5, {16001});
    for (TNQ_LSP_CB_S* lsp : {&kept, &changed, &gone}) ASSERT_EQ(TNQ_COR_KOT_BackupSrLsp(*lsp, false, ctx), TNQ_OK);
    // Changed after the backup, so this record is now out of date while that of the first LSP
    // still agrees.
    changed.SrteLabeStack->IsLabelDown = true;
    TNQ_ReleaseAllLspCb(gone, ctx);
    const uint64_t writes = service.writes;

    // Smoothing deletes the record of the LSP that has gone, so the loop runs over copies;
    // RecordOf points into these and not into the map.
    std::vector<std::pair<const Record, Record>> records(Stored(KotTable::TNQ_SRLSP).begin(),
                                                         Stored(KotTable::TNQ_SRLSP).end());
    for (auto& stored : records) EXPECT_EQ(TNQ_COR_KOT_SmoothSrLsp(RecordOf(stored), ctx), TNQ_OK);
    // One write, for the changed LSP: the matching record is left alone, and removing the third
    // shows in the table size instead.
    EXPECT_EQ(service.writes, writes + 1);
    ASSERT_EQ(Stored(KotTable::TNQ_SRLSP).size(), 2u);
    for (auto& [key, value] : Stored(KotTable::TNQ_SRLSP)) {
        TNQ_SRTE_LABEL_STACK_S stack{};
        TNQ_LSP_BW_INFO_S bandwidth{};
        // Reading starts at offset 12 to step over the first TLV and land on the label stack.
        TNQ_COR_KOT_DecodeSrlspLabelStack(TlvReader(value, 12).Next().value(), stack, bandwidth, ctx);
        // The LSP id is stored high byte first at offset 8, after the 4-byte header and a 4-byte
        // address: 00 04 gives 4, the changed LSP.
        const uint16_t lspId = static_cast<uint16_t>(key[8] << 8 | key[9]);
        EXPECT_EQ(stack.isLabelDown, lspId == changed.key.lspId ? 1 : 0) << lspId;
    }
}

}  // namespace
