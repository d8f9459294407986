// The records of rings, their APS and OAM directions, and the ring fields of a cross-connect record.
#include "kot/ring_records.h"

#include "host/backup_db.h"
#include "host/board_capability.h"
#include "kot/batch_walk.h"
#include "kot/kot.h"
#include "slspm/ring_data.h"
#include "tests/support/component_test.h"
#include "tests/support/hex.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/static_ring.h"

namespace {

using zok::BackupDatabase;
using Record = std::vector<uint8_t>;

// Checks how rings and their APS and OAM directions are stored, recovered and smoothed, and how a
// cross-connect node is compared with its LSP. The fixture starts a master on a board that
// supports soft reset, and its helpers build live rings and expose the stored maps. Tests put
// rings in place with Ring, let the batch or a single writer store them, and then compare raw
// record bytes or counts of writes. The smoothing test depends on order: back up first, change the
// live objects next, and only then smooth.
class KotRingRecords : public ComponentTest {
protected:
    KotRingRecords() {
        firstBoard.Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        StartMaster();
        Settle();
    }

    // Returns the database's own map, not a copy, so a test can plant a record by assigning to it
    // and sees at once what the code under test writes or deletes. The lookup throws if the table
    // was never created.
    std::map<Record, Record>& Stored(KotTable type) {
        return service.Open()->tables.at(ctx.kot->Table(type).uiTableID).records;
    }

    // A ring with its APS entry and OAM in both directions.
    TNQ_SLSPM_RING_ENTRY_S& Ring(uint32_t ringId, uint32_t apsIndex) {
        TNQ_SLSPM_RING_ENTRY_S* ring = nullptr;
        EXPECT_EQ(TNQ_SLSPM_CreateRingEntry(ringId, ring, ctx), TNQ_OK);
        ring->ApsIndex = apsIndex;
        ring->ucBwState = TNQ_RING_BW_STATUS_IDLE;
        TNQ_SLSPM_RING_APS_S* aps = nullptr;
        EXPECT_EQ(TNQ_SLSPM_CreateRingApsEntry(apsIndex, aps, ctx), TNQ_OK);
        // The link runs both ways: the ring names its APS entry by index and the entry names its
        // ring by id.
        aps->RingId = ringId;
        // Only one side gets each value, so a mix-up of directions shows: the east record expected
        // by the batch test holds the 1 and has no trace of the west 2.
        aps->EastApsState = 1;
        aps->WestSwitchResult = 2;
        for (RingDirection direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
            EXPECT_EQ(TNQ_SLSPM_CreateRingOamEntry({ringId, direction}, ctx), TNQ_OK);
        }
        return *ring;
    }

    template <class Smooth>
    void SmoothAll(KotTable type, Smooth smooth) {
        // Works on a copy because smoothing may delete or rewrite records, which would upset a
        // loop over the live map. The copy also gives the record writable key and value pointers.
        std::vector<std::pair<Record, Record>> records(Stored(type).begin(), Stored(type).end());
        for (auto& [key, value] : records) {
            const TNQ_KOT_SELECT_REC_S record{static_cast<uint16_t>(key.size()), static_cast<uint16_t>(value.size()),
                                              key.data(), value.data()};
            EXPECT_EQ(smooth(record, ctx), TNQ_OK);
        }
    }

    BackupDatabase& service = firstBoard.Platform().Service<BackupDatabase>();
};

TEST_F(KotRingRecords, TheBatchWritesEveryRecordOfARingAndCountsItOnce) {
    Ring(5, 9);
    TNQ_KOT_BATCH_NODE_S node{};
    node.type = KotTable::TNQ_RING;
    KotRunCount count;
    const ZOK_JOB_SLICE_S slice{};
    ASSERT_EQ(TNQ_COR_KOT_ProcBatchBackupRingCb(node, count, slice, ctx), TNQ_OK);
    // One ring makes five records here (one for the ring, two APS, two OAM), yet the count goes up
    // by one, since it counts rings and not records.
    EXPECT_EQ(count.written, 1u);
    EXPECT_EQ(HexText(Stored(KotTable::TNQ_RING).at(Hex("00320008 00000005 01000000"))),
              HexText("00340008 00000005 01000000"));
    // The outer TLV 002d wraps the others: its length 0x1c is 28, made of 12 bytes for the
    // repeated key TLV and 8 bytes for each of the two that follow.
    EXPECT_EQ(HexText(Stored(KotTable::TNQ_RINGAPS).at(Hex("002e0008 00000009 01000000"))),
              HexText("002d001c 002e0008 00000009 01000000 002f0004 00010000 00300004 00000000"));
    EXPECT_EQ(Stored(KotTable::TNQ_RINGAPS).count(Hex("002e0008 00000009 02000000")), 1u);
    EXPECT_EQ(Stored(KotTable::TNQ_RINGOAM).size(), 2u);
    // OAM records use the same key TLV 0032 as the ring table, but here the byte after the ring id
    // is the direction, 02 for west.
    EXPECT_EQ(HexText(Stored(KotTable::TNQ_RINGOAM).at(Hex("00320008 00000005 02000000"))),
              HexText("00330008 00000000 00000000"));
}

TEST_F(KotRingRecords, AWriterWithoutBuffersSaysSo) {
    TNQ_SLSPM_RING_ENTRY_S& ring = Ring(5, 9);
    const TNQ_SLSPM_RING_APS_S& aps = *TNQ_SLSPM_FindRingAps(9, ctx);
    for (const auto& write : std::initializer_list<std::function<Result()>>{
             [&] { return TNQ_COR_KOT_BackupRingInfo(ring, 0, ctx); },
             [&] { return TNQ_COR_KOT_BackupRingAps(aps, TNQ_RING_DIRECTION_EAST, false, ctx); },
             [&] { return TNQ_COR_KOT_BackupRingOam(ring, TNQ_RING_DIRECTION_WEST, 0, ctx); },
         }) {
        // Armed anew in each pass, so that every writer meets its own failed allocation.
        firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::BackupDb));
        EXPECT_EQ(write(), TNQ_ERR_FAILED);
    }
    EXPECT_EQ(service.writes, 0u);
}

TEST_F(KotRingRecords, RecoverySetsTheOamStateOfRingsThatAreThere) {
    TNQ_SLSPM_RING_ENTRY_S& ring = Ring(5, 9);
    // An alarm is set beforehand so that its clearing can be seen: recovery is expected to reset
    // the alarm type to 0.
    ring.west.OamAlarmType = 0x4;
    Record known = Hex("00320008 00000005 02000000");
    Record unknown = Hex("00320008 00000006 02000000");
    Record value = Hex("00330008 00000007 02000000");
    // Ring 6 does not exist, so its record is refused; the same value under the key of ring 5 is
    // accepted.
    EXPECT_EQ(TNQ_COR_KOT_RecoverRingOam({12, 12, unknown.data(), value.data()}, ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(TNQ_COR_KOT_RecoverRingOam({12, 12, known.data(), value.data()}, ctx), TNQ_OK);
    EXPECT_EQ(ring.west.OamState, 2);
    EXPECT_EQ(ring.west.OamAlarmType, 0u);
    // The key names west only, so the east state must stay untouched.
    EXPECT_EQ(ring.east.OamState, 0);
}

// Smoothing keeps what is current, rewrites what differs and deletes what no ring confirms. The OAM
// record stores no alarm type, so a direction with alarms is rewritten; an APS direction that is neither
// east nor west counts as current.
TEST_F(KotRingRecords, SmoothingHoldsEachRecordAgainstItsRing) {
    TNQ_SLSPM_RING_ENTRY_S& ring = Ring(5, 9);
    Ring(6, 10);
    TNQ_KOT_BATCH_NODE_S node{};
    node.type = KotTable::TNQ_RING;
    KotRunCount count;
    const ZOK_JOB_SLICE_S slice{};
    ASSERT_EQ(TNQ_COR_KOT_ProcBatchBackupRingCb(node, count, slice, ctx), TNQ_OK);
    // Planted by hand, with direction 3 under APS index 9, which still has its entry. It must
    // survive smoothing without a rewrite.
    Stored(KotTable::TNQ_RINGAPS)[Hex("002e0008 00000009 03000000")] =
        Hex("002d001c 002e0008 00000009 03000000 002f0004 00070000 00300004 00000000");
    // Ring 6 goes after its records were written, which leaves five without an owner: one ring,
    // two APS and two OAM records.
    TNQ_SLSPM_DeleteRingApsEntry(10, ctx);
    TNQ_SLSPM_DeleteRingEntry(6, ctx);
    // From here one live object per table is made to differ from its record, so each smoothing
    // function has exactly one rewrite to do.
    ring.ucResAlarmFlag = TNQ_RING_RES_ALARM_BW;
    ring.east.OamAlarmType = 0x1;
    TNQ_SLSPM_FindRingAps(9, ctx)->WestAlarmEvent = 0x8;
    // Taken after the batch, so that only the writes of smoothing are counted.
    const uint64_t writes = service.writes;

    SmoothAll(KotTable::TNQ_RING, TNQ_COR_KOT_SmoothRingInfo);
    SmoothAll(KotTable::TNQ_RINGAPS, TNQ_COR_KOT_SmoothRingAps);
    SmoothAll(KotTable::TNQ_RINGOAM, TNQ_COR_KOT_SmoothRingOam);
    // The ring, its west APS direction and its east OAM direction.
    EXPECT_EQ(service.writes, writes + 3);
    // The second byte after the ring id went from 00 to 02, which is the alarm flag set above.
    EXPECT_EQ(HexText(Stored(KotTable::TNQ_RING).at(Hex("00320008 00000005 01000000"))),
              HexText("00340008 00000005 01020000"));
    EXPECT_EQ(Stored(KotTable::TNQ_RING).size(), 1u);
    // East, west and the planted direction of index 9 remain; both records of index 10 are gone.
    EXPECT_EQ(Stored(KotTable::TNQ_RINGAPS).size(), 3u);
    EXPECT_EQ(Stored(KotTable::TNQ_RINGOAM).size(), 2u);
}

TEST_F(KotRingRecords, ACrossConnectNodeMatchesOnlyItsLspsRingAndExtendedFields) {
    TNQ_LSP_CB_S lsp{};
    TNQ_LSP_RING_INFO_S ringInfo{};
    ringInfo.BackupLabelState = RingBackupLabelState::Granted;
    lsp.RingInfo = &ringInfo;
    lsp.BackupLabelLspXcIndex = 33;
    lsp.TnlBwCt0 = 100;
    TNQ_KOT_LSPXC_NODE_S node{};
    node.ucBkpLabelState = Raw(RingBackupLabelState::Granted);
    node.BackupLabelLspXcIndex = 33;
    node.TnlBwCt0 = 100;
    EXPECT_EQ(TNQ_COR_KotSmoothRingAndExtendInfo(node, lsp, ctx), TNQ_OK);
    node.TnlBwCt0 = 101;
    EXPECT_EQ(TNQ_COR_KotSmoothRingAndExtendInfo(node, lsp, ctx), TNQ_ERR_FAILED);
    // The bandwidth is put back to 100 first, so the label state is the only difference left and
    // must cause the mismatch by itself.
    node.TnlBwCt0 = 100;
    node.ucBkpLabelState = Raw(RingBackupLabelState::Requested);
    EXPECT_EQ(TNQ_COR_KotSmoothRingAndExtendInfo(node, lsp, ctx), TNQ_ERR_FAILED);

    // Starts at 9, a value not in the record, so a decoder that left it alone would be noticed.
    // The TLV holds a single byte, without padding.
    uint8_t state = 9;
    const Record shortValue = Hex("00500001 02");
    EXPECT_EQ(TNQ_COR_KOT_DecodeRingProtectionInfo(TlvReader(shortValue).Next().value(), state, ctx), TNQ_OK);
    EXPECT_EQ(state, 2);
}

}  // namespace
