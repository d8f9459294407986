// Rings in backups, written out by hand: a direction's APS and OAM state, a ring's bandwidth, a ring LSP's key
// and protection, with their readers against cut and lying TLVs, the batch's ring stage, and what the standby
// makes of them.
#include <tuple>

#include "ha/feature_backup.h"
#include "kot/control_block.h"
#include "slspm/ring.h"
#include "slspm/ring_data.h"
#include "store/oam.h"
#include "tests/ha/backup_test.h"
#include "tnq/memory.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The ring and its APS entry have different numbers, so a message keyed by the wrong one shows up
// in the expected bytes.
constexpr uint32_t kRing = 7;
constexpr uint32_t kAps = 3;

std::string Written(const std::function<void(TlvWriter&)>& write) { return HexText(sim::Compose(write)); }

// Sets up ring 7 and APS entry 3 in ctx, with different values for east and west so that taking
// the wrong direction shows. The members ring and aps point into the tables of ctx and are valid
// only while their entries exist.
class RingBackup : public BackupTest {
protected:
    RingBackup() {
        ring = &AddRing(kRing, kAps);
        TNQ_SLSPM_RING_APS_S* created = nullptr;
        TNQ_SLSPM_CreateRingApsEntry(kAps, created, ctx);
        aps = created;
        aps->RingId = kRing;
        aps->EastSwitchResult = 1;
        aps->EastApsState = 2;
        // Uses both bytes, so the byte order shows on the wire: 0x0105 is written as 01 05.
        aps->EastAlarmEvent = 0x0105;
        aps->WestSwitchResult = 0;
        aps->WestApsState = 4;
        aps->WestAlarmEvent = 0x8;
    }

    // Takes the first entry of each table and deletes it by its key until the table is empty, so
    // the loops rely on each delete removing its entry. This also covers what tests and handlers
    // created, such as the bandwidth spans.
    ~RingBackup() override {
        while (const auto* entry = ctx.slspm.ring.rings.First()) TNQ_SLSPM_DeleteRingEntry(entry->RingId, ctx);
        while (const auto* entry = ctx.slspm.ring.aps.First()) TNQ_SLSPM_DeleteRingApsEntry(entry->ApsIndex, ctx);
        while (const auto* entry = ctx.slspm.ring.bandwidth.First()) TNQ_SLSPM_DeleteRingBwEntry(entry->key, ctx);
    }

    // Creates no APS entry; a caller whose ring is to go into a batch creates the one that
    // apsIndex names. Interfaces 11 and 12 and the bandwidth of 1000 come back in the spans that
    // the standby builds.
    TNQ_SLSPM_RING_ENTRY_S& AddRing(uint32_t ringId, uint32_t apsIndex) {
        TNQ_SLSPM_RING_ENTRY_S* created = nullptr;
        TNQ_SLSPM_CreateRingEntry(ringId, created, ctx);
        created->ApsIndex = apsIndex;
        created->ucBwState = TNQ_RING_BW_STATUS_RESERVED;
        created->ucResAlarmFlag = TNQ_RING_RES_ALARM_BW;
        created->east.OamState = 1;
        created->east.OamAlarmType = 0x10;
        created->west.OamState = 0;
        created->east.OutIfIndex = 11;
        created->west.OutIfIndex = 12;
        created->RingBandwidth = 1000;
        return *created;
    }

    Y1711Mismatch* Y1711(uint32_t alarmType) {
        auto* record = TNQ_New<Y1711Mismatch>(MemClass::Oam, ctx);
        *record = {alarmType, 2, 0x0A000001, 9};
        return record;
    }

    std::vector<std::string> LastErrors() const {
        std::vector<std::string> texts;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) texts.emplace_back(error.text.c_str());
        }
        return texts;
    }

    TNQ_SLSPM_RING_ENTRY_S* ring;
    TNQ_SLSPM_RING_APS_S* aps;
};

// TLV 45 holds 28 bytes: sub-TLV 46 with the APS index and direction takes 12, 47 with the switch
// result and state 8, and 48 with the alarm event 8. With its own header the whole is 32 bytes.
const std::string kEastAps = "002d 001c 002e 0008 00000003 01 000000 002f 0004 01 02 0000 0030 0004 0105 0000";

TEST_F(RingBackup, ApsInfoIsWrittenPerDirectionAndReadLeniently) {
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiUpdRingApsInfo(*aps, 1, out, ctx); }), HexText(kEastAps));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiUpdRingApsInfo(*aps, 2, out, ctx); }),
              HexText("002d 001c 002e 0008 00000003 02 000000 002f 0004 00 04 0000 0030 0004 0008 0000"));

    struct Case {
        std::string tlv;
        Result result;
        uint32_t apsIndex;
        uint8_t direction, switchResult, apsState;
        uint16_t alarmEvent;
    };
    // An empty TLV leaves all outputs as the caller set them. A key sub-TLV of 4 bytes does not:
    // its missing direction is taken as 0 and replaces the caller's east. Sub-TLV type 0 fails the
    // call at once, so the well-formed 47 behind it is not applied.
    const Case cases[] = {
        {kEastAps, TNQ_OK, 3, 1, 1, 2, 0x0105},
        // Sub-TLV 48 runs past a length field of 24: the alarm event keeps what the caller put there.
        {"002d 0018 002e 0008 00000003 02 000000 002f 0004 01 02 0000 0030 0004 0105 0000", TNQ_OK, 3, 2, 1, 2, 0xEEEE},
        // A sub-TLV 47 of one byte: the APS state reads as 0.
        {"002d 0011 002e 0008 00000003 01 000000 002f 0001 07", TNQ_OK, 3, 1, 7, 0, 0xEEEE},
        // A cut key reads as padded with zeros.
        {"002d 0008 002e 0004 00000009", TNQ_OK, 9, 0, 0, 0, 0xEEEE},
        {"002d 0000", TNQ_OK, 0, 1, 0, 0, 0xEEEE},
        {"002d 0014 0000 0008 00000003 01 000000 002f 0004 01 02 0000", TNQ_ERR, 0, 1, 0, 0, 0xEEEE},
        // An unknown sub-TLV is passed over.
        {"002d 0010 0063 0004 00000000 0030 0004 0002 0000", TNQ_OK, 0, 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const auto bytes = Hex(c.tlv);
        uint32_t apsIndex = 0;
        uint8_t direction = TNQ_RING_DIRECTION_EAST;
        RingApsStatePair state{};
        uint16_t alarmEvent = 0xEEEE;
        EXPECT_EQ(TNQ_SlaveDecTlvRingAPSInfo(TlvAt(bytes), apsIndex, direction, state, alarmEvent, ctx), c.result)
            << c.tlv;
        EXPECT_EQ(std::tuple(apsIndex, direction, state.switchResult, state.apsState, alarmEvent),
                  std::tuple(c.apsIndex, c.direction, c.switchResult, c.apsState, c.alarmEvent))
            << c.tlv;
    }
}

// The mismatch records follow the fixed part, one sub-TLV for each filled slot of the chosen
// direction: BDI as 93, FDI as 94, CV as 95 and the Y.1731 record as 96.
TEST_F(RingBackup, OamInfoCarriesTheMismatchRecordsOfItsDirectionAndNoAlarmType) {
    ring->mismatch.east.y1711[TNQ_ALARM_MISMATCH_S::Bdi] = Y1711(0x200000);
    ring->mismatch.east.y1731 = TNQ_New<Y1731Mismatch>(MemClass::Oam, ctx);
    *ring->mismatch.east.y1731 = {0x2, 5, {'M', 'E', 'G'}};
    ring->mismatch.west.y1711[TNQ_ALARM_MISMATCH_S::Fdi] = Y1711(0x100000);

    HaiPairEntry entry{};
    entry.kind = HaiKind::RingOam;
    entry.key = kRing;
    const auto pack = [&](uint8_t direction, size_t room) {
        entry.second = direction;
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const Result result = TNQ_PackMsgRbUpdRingOAMInfo(entry, {.usMsgType = 1, .uiMsgSn = 5}, out, ctx);
        return std::pair(result, std::vector<uint8_t>(out.Written().begin(), out.Written().end()));
    };
    const auto [eastResult, east] = pack(1, 200);
    ASSERT_EQ(eastResult, TNQ_OK);
    // 12 for the message header, 4 for the TLV header, 12 each for sub-TLVs 50 and 51, 20 for the
    // BDI record and 60 for the Y.1731 one make 120. A buffer of 119 is refused below.
    ASSERT_EQ(east.size(), 120U);
    const Tlv tlv = TlvAt(east, sizeof(TNQHAI_MSG_HEADER_S));
    EXPECT_EQ(tlv.type, ENUM_TLV_T_TNQ_HAI_RING_OAM_INFO);
    EXPECT_EQ(tlv.value.size(), 104U);
    EXPECT_EQ(BackupTest::Outline(east), "1: 49");
    std::vector<uint16_t> subTypes;
    TlvReader subs = tlv.SubTlvs();
    while (auto sub = subs.Next()) subTypes.push_back(sub->type);
    EXPECT_THAT(subTypes, ElementsAre(50, 51, 93, 96));
    EXPECT_EQ(HexText(Slice(east, 12, 28)),
              HexText("0031 0068 0032 0008 00000007 01 000000 0033 0008 00000000 01 000000"))
        << "the alarm type is written as 0";
    EXPECT_EQ(pack(1, 119).first, TNQ_ERR_NO_ROOM);

    const auto [westResult, west] = pack(2, 60);
    ASSERT_EQ(westResult, TNQ_OK);
    ASSERT_EQ(west.size(), 60U);
    // Offset 40 is 12 + 4 + 12 + 12, the place right behind sub-TLV 51. West has only the FDI
    // record, and its empty slots leave no gap.
    EXPECT_EQ(Load<TlvHeader>(west, 40).usTlvType, TLV_TNQHAI_FDI_MISMATCH) << "94 follows 51 directly";

    // Read back, with a Y.1711 record that the caller's image already held in another slot.
    uint32_t ringId = 0;
    uint8_t direction = 0;
    RingOamImage image{};
    EXPECT_EQ(TNQ_SlaveDecTlvRingOAMInfo(tlv, ringId, direction, image, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(ringId, direction, image.OamState, image.OamAlarmType), std::tuple(kRing, 1, 1, 0U));
    ASSERT_TRUE(image.mismatch.y1711[TNQ_ALARM_MISMATCH_S::Bdi]);
    EXPECT_EQ(image.mismatch.y1711[TNQ_ALARM_MISMATCH_S::Bdi]->alarmType, 0x200000U);
    ASSERT_TRUE(image.mismatch.y1731);
    EXPECT_STREQ(image.mismatch.y1731->megId.data(), "MEG");
    // The decoder allocates the records that it puts in the image, and the caller has to release
    // them.
    TNQ_FreeAlarmMismatchMem(image.mismatch);

    entry.key = 99;
    EXPECT_EQ(pack(1, 200).first, TNQ_ERR_CANNOT_PACK);
}

TEST_F(RingBackup, AFailingOamSubTlvDoesNotStopTheWalkNorRefuseTheTlv) {
    // A Y.1711 record that cannot be kept, for want of memory, then a good Y.1731 one.
    const auto bytes =
        Hex("0031 0068 0032 0008 00000007 02 000000 0033 0008 00000010 01 000000 "
            "005f 0010 00000001 00000002 0a000001 00000009 0060 0038 00000002 00000005 41 00*47");
    uint32_t ringId = 0;
    uint8_t direction = 0;
    RingOamImage image{};
    const size_t errors = LastErrors().size();
    // Fails one allocation only: the Y.1711 record of sub-TLV 95 is lost, while the Y.1731 record
    // behind it still gets its memory. The loss shows in the last errors, since the call returns
    // OK.
    FailNextAllocation(MemClass::Oam);
    EXPECT_EQ(TNQ_SlaveDecTlvRingOAMInfo(TlvAt(bytes), ringId, direction, image, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(ringId, direction, image.OamState, image.OamAlarmType), std::tuple(kRing, 2, 1, 0x10U));
    EXPECT_FALSE(image.mismatch.y1711[TNQ_ALARM_MISMATCH_S::Cv]);
    ASSERT_TRUE(image.mismatch.y1731);
    ASSERT_EQ(LastErrors().size(), errors + 1);
    EXPECT_THAT(LastErrors().back(), HasSubstr("Decode ring oam subtlv failed."));
    TNQ_FreeAlarmMismatchMem(image.mismatch);

    // A sub-TLV of type 0 refuses the whole TLV, unlike one whose record cannot be kept. The
    // length of 16 covers the 12 bytes of sub-TLV 50 and the 4 of the empty header.
    const auto zero = Hex("0031 0010 0032 0008 00000007 02 000000 0000 0000");
    EXPECT_EQ(TNQ_SlaveDecTlvRingOAMInfo(TlvAt(zero), ringId, direction, image, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrors().back(), HasSubstr("get wrong TLV type or length"));
}

// The 24 bytes are a 12-byte message header, a 4-byte TLV header and 8 bytes of value: ring id,
// bandwidth state, alarm flag and two zero bytes. A buffer one byte short is refused and leaves
// one last error.
TEST_F(RingBackup, TheBandwidthMessageNeedsTwentyFourBytes) {
    HaiIdEntry entry{};
    entry.kind = HaiKind::RingBw;
    entry.key = kRing;
    const auto pack = [&](size_t room) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const Result result = TNQ_PackMsgRbUpdRingBw(entry, {.usMsgType = 1, .uiMsgSn = 5}, out, ctx);
        return std::pair(result, HexText(out.Written()));
    };
    EXPECT_EQ(pack(24), std::pair(TNQ_OK, HexText("0018 00 01 00000005 00000000 0034 0008 00000007 02 02 0000")));
    const size_t errors = LastErrors().size();
    EXPECT_EQ(pack(23).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(LastErrors().size(), errors + 1);
    entry.key = 8;
    EXPECT_EQ(pack(24).first, TNQ_ERR_CANNOT_PACK);
}

TEST_F(RingBackup, TheApsMessageIsFortyFourBytesOfItsDirection) {
    HaiPairEntry entry{};
    entry.kind = HaiKind::RingAps;
    // The key is the APS index here, not the ring id as in the OAM and bandwidth entries; second
    // picks the direction.
    entry.key = kAps;
    entry.second = 1;
    std::vector<uint8_t> buffer(44);
    TlvWriter out(buffer);
    EXPECT_EQ(TNQ_PackMsgRbUpdRingApsInfo(entry, {.usMsgType = 1, .uiMsgSn = 5}, out, ctx), TNQ_OK);
    EXPECT_EQ(HexText(out.Written()), HexText("002c 00 01 00000005 00000000 " + kEastAps));
    std::vector<uint8_t> shorter(43);
    TlvWriter cut(shorter);
    EXPECT_EQ(TNQ_PackMsgRbUpdRingApsInfo(entry, {.usMsgType = 1, .uiMsgSn = 5}, cut, ctx), TNQ_ERR_NO_ROOM);
    // This packer writes the TLV without a message header, so 44 - 12 = 32 bytes are enough.
    std::vector<uint8_t> room(32);
    TlvWriter join(room);
    EXPECT_EQ(TNQ_PackTlvRbUpdRingApsInfo(entry, {}, join, ctx), TNQ_OK);
    EXPECT_EQ(HexText(join.Written()), HexText(kEastAps));
    // The buffer is full by now, yet the answer is CANNOT_PACK: an unknown APS index is reported
    // ahead of missing room.
    entry.key = 4;
    EXPECT_EQ(TNQ_PackTlvRbUpdRingApsInfo(entry, {}, join, ctx), TNQ_ERR_CANNOT_PACK);
}

TEST_F(RingBackup, ARingLspKeyAndItsProtectionGoBothWays) {
    const TNQ_LSP_KEY_S key = MakeRingLspKey(7, 3, RingLspType{2});
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeRingLspKeyTlv(key, out, ctx); }),
              HexText("0036 000c 00000007 03 000000 00000002"));
    const auto keyBytes = Hex("0036 000c 00000007 03 000000 00000002");
    TNQ_LSP_KEY_S decoded{};
    EXPECT_EQ(TNQ_SlaveDecTlvRingLspKey(TlvAt(keyBytes), decoded, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_CompareLspKey(decoded, key), 0);
    EXPECT_EQ(decoded.type, LspKeyType::Ring);

    TNQ_LSP_CB_S lsp{};
    TNQ_LSP_RING_INFO_S info{7, 3, RingBackupLabelState::Granted, 2, 1, 0xFFFFFFF0, 500, 9, 2};
    lsp.RingInfo = &info;
    const std::string text = Written([&](TlvWriter& out) { TNQ_EncodeTnqHaiRingProtectionInfoTlv(lsp, out, ctx); });
    // The bytes 03 01 02 00 are the sink node, the label state, the quit source node and a filler
    // byte; the bandwidth of 500 follows the label as 000001f4.
    EXPECT_EQ(text, HexText("0035 001c 00000007 03 01 02 00 00000001 fffffff0 000001f4 00000009 00000002"));
    const auto bytes = Hex(text);
    TNQ_LSP_RING_INFO_S back{};
    EXPECT_EQ(TNQ_SlaveTlvDecodeBatchRingProtectionInfo(TlvAt(bytes), back, ctx), TNQ_OK);
    // Field by field: the struct has a padding byte that nothing sets.
    const auto fields = [](const TNQ_LSP_RING_INFO_S& ring) {
        return std::tuple(ring.EnterRingId, ring.EnterSinkNodeId, ring.BackupLabelState, ring.QuitSrcNodeId,
                          ring.EnterRingDirect, ring.BackupLabel, ring.RingBwCt0, ring.QuitRingId, ring.QuitRingDirect);
    };
    EXPECT_EQ(fields(back), fields(info));
}

// Twenty rings of equal size make the split into messages easy to compute. The packer keeps its
// place in the batch entry, so repeated PackOnce calls must pass the same entry to carry on.
class RingBatch : public RingBackup {
protected:
    // Rings 7 and 11 to 29, each with its own APS entry.
    RingBatch() {
        for (uint32_t ringId = 11; ringId < 30; ++ringId) {
            AddRing(ringId, ringId);
            TNQ_SLSPM_RING_APS_S* created = nullptr;
            TNQ_SLSPM_CreateRingApsEntry(ringId, created, ctx);
        }
    }

    // The number of TLVs of each type in one message's worth, behind the message's header.
    std::map<uint16_t, size_t> PackOnce(HaiBatchEntry& batch, size_t room) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        out.AddZeros(sizeof(TNQHAI_MSG_HEADER_S));
        TNQ_PackTnqHaiMsgBBUpdRingInfo(batch, out, ctx);
        EXPECT_FALSE(out.Overflowed());
        std::map<uint16_t, size_t> counts;
        TlvReader tlvs(out.Written(), sizeof(TNQHAI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) ++counts[tlv->type];
        EXPECT_TRUE(tlvs.AtEnd());
        used = out.Length();
        return counts;
    }

    size_t used = 0;
};

// A ring takes 2 * 32 bytes for APS, 2 * 28 for OAM and 12 for bandwidth, 132 in all. The twenty
// rings split into 15 and 5; once the last is packed the stage moves on and the ring cursor goes
// back to 0.
TEST_F(RingBatch, FifteenRingsAMessageThenTheEgressOamStage) {
    HaiBatchEntry batch{};
    batch.stage = BatchStage::Rings;
    EXPECT_EQ(PackOnce(batch, TNQ_MAX_MSG_LEN), (std::map<uint16_t, size_t>{{45, 30}, {49, 30}, {52, 15}}));
    EXPECT_EQ(used, 12 + 15 * 132U) << "a ring without mismatch records takes 132 bytes";
    EXPECT_EQ(batch.stage, BatchStage::Rings);
    EXPECT_EQ(PackOnce(batch, TNQ_MAX_MSG_LEN), (std::map<uint16_t, size_t>{{45, 10}, {49, 10}, {52, 5}}));
    EXPECT_EQ(batch.stage, BatchStage::EgressOam);
    EXPECT_EQ(batch.ringId, 0U);
}

// Room is checked against a ring of 372 bytes: 132 plus, for each direction, three Y.1711 records
// of 20 and a Y.1731 record of 60. After five rings 672 + 372 = 1044 still fits in 1128, so a
// sixth is packed; then 804 + 372 = 1176 does not. The cursor names the next ring, 16.
TEST_F(RingBatch, RoomForTheLargestRingDecidesAndARingWithoutApsEndsTheMessage) {
    HaiBatchEntry batch{};
    batch.stage = BatchStage::Rings;
    PackOnce(batch, 1128);
    EXPECT_EQ(used, 804U) << "six rings: 804 + 372 would pass 1128";
    EXPECT_EQ(batch.ringId, 16U);

    // Deleted while the batch is between two messages. The next message stops there with two
    // rings, and the cursor is already past 18, so a later call goes on with 19.
    TNQ_SLSPM_DeleteRingApsEntry(18, ctx);
    EXPECT_EQ(PackOnce(batch, TNQ_MAX_MSG_LEN)[52], 2U) << "rings 16 and 17";
    EXPECT_EQ(batch.ringId, 19U) << "ring 18 is passed over in this pass";
}

// ---- The standby ----

class RingStandby : public RingBackup {
protected:
    // Every test here runs as standby. The entries of RingBackup are what the standby already
    // holds: the handlers update a ring or APS entry that exists and fail for an unknown one.
    RingStandby() { ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY; }

    Result Apply(Result (*handler)(const Tlv&, TNQ_LOCAL_S&), const std::string& text) {
        const auto bytes = Hex(text);
        return handler(TlvAt(bytes), ctx);
    }
};

// State 5 is turned down with the length error and leaves the ring as it was; a ring that is not
// there gives TNQ_ERR_FAILED.
TEST_F(RingStandby, ABandwidthStateTheMachineDoesNotHaveIsRefused) {
    EXPECT_EQ(Apply(TNQ_SlaveProcRingBwInfo, "0034 0008 00000007 05 02 0000"), TNQ_ERR_MSG_LENGTH);
    EXPECT_EQ(ring->ucBwState, TNQ_RING_BW_STATUS_RESERVED);
    EXPECT_EQ(Apply(TNQ_SlaveProcRingBwInfo, "0034 0008 00000008 02 02 0000"), TNQ_ERR_FAILED) << "no ring 8";
}

// The TLV carries just the ring id, the state and the alarm flag; interfaces and bandwidth come
// from the standby's own ring entry. So the same bytes build two spans at bandwidth 1000 and clear
// them at 0.
TEST_F(RingStandby, ReservedWithBandwidthRebuildsBothSpansAndAnythingElseRemovesThem) {
    EXPECT_EQ(Apply(TNQ_SlaveProcRingBwInfo, "0034 0008 00000007 02 02 0000"), TNQ_OK);
    for (RingDirection direction : {TNQ_RING_DIRECTION_EAST, TNQ_RING_DIRECTION_WEST}) {
        const TNQ_SLSPM_RING_BW_S* bw = TNQ_SLSPM_FindRingBw({kRing, direction}, ctx);
        ASSERT_TRUE(bw);
        EXPECT_EQ(std::tuple(bw->OutIfIndex, bw->Bandwidth, bw->ResvFlag),
                  std::tuple(direction == TNQ_RING_DIRECTION_EAST ? 11U : 12U, 1000U, uint8_t{1}));
    }
    ring->RingBandwidth = 0;
    EXPECT_EQ(Apply(TNQ_SlaveProcRingBwInfo, "0034 0008 00000007 02 02 0000"), TNQ_OK);
    EXPECT_TRUE(ctx.slspm.ring.bandwidth.Empty()) << "reserved without bandwidth";
}

// Direction 3 is neither east nor west, and nothing may be half applied: the old BDI record stays,
// and neither the FDI record nor alarm type 0x20 arrives.
TEST_F(RingStandby, AnOamTlvOfNoRingDirectionChangesNothing) {
    ring->mismatch.west.y1711[TNQ_ALARM_MISMATCH_S::Bdi] = Y1711(0x200000);
    EXPECT_EQ(Apply(TNQ_SlaveProcRingOAMInfo,
                    "0031 002c 0032 0008 00000007 03 000000 0033 0008 00000020 01 000000 "
                    "005e 0010 00000001 00000002 0a000001 00000009"),
              TNQ_ERR_MSG_LENGTH);
    EXPECT_TRUE(ring->mismatch.west.y1711[TNQ_ALARM_MISMATCH_S::Bdi]) << "west keeps its record";
    EXPECT_FALSE(ring->mismatch.west.y1711[TNQ_ALARM_MISMATCH_S::Fdi]);
    EXPECT_EQ(ring->west.OamAlarmType, 0U);

    // With direction 2 the same content is taken. The received set replaces the span's records as
    // a whole, so the BDI record goes although the TLV does not mention it.
    EXPECT_EQ(Apply(TNQ_SlaveProcRingOAMInfo,
                    "0031 002c 0032 0008 00000007 02 000000 0033 0008 00000020 01 000000 "
                    "005e 0010 00000001 00000002 0a000001 00000009"),
              TNQ_OK);
    EXPECT_EQ(std::tuple(ring->west.OamState, ring->west.OamAlarmType), std::tuple(uint8_t{1}, 0x20U));
    EXPECT_FALSE(ring->mismatch.west.y1711[TNQ_ALARM_MISMATCH_S::Bdi]) << "the span's records are the backup's";
    EXPECT_TRUE(ring->mismatch.west.y1711[TNQ_ALARM_MISMATCH_S::Fdi]);
}

TEST_F(RingStandby, ApsEventsReadBackFromTheDatabaseWaitForTheEngines) {
    const std::string west = "002d 001c 002e 0008 00000003 02 000000 002f 0004 01 03 0000 0030 0004 0004 0000";
    EXPECT_EQ(Apply(TNQ_SlaveProcRingApsInfo, west), TNQ_OK);
    EXPECT_EQ(std::tuple(aps->WestSwitchResult, aps->WestApsState, aps->WestAlarmEvent),
              std::tuple(uint8_t{1}, uint8_t{3}, uint16_t{4}));

    // While the RINGAPS table is being read back, the switch result and state are taken but the
    // alarm event is stored as 0. The event is set to 0xFF beforehand so that this 0 must come
    // from the handler.
    TNQ_KOT_CB_S kot{};
    kot.Table(KotTable::TNQ_RINGAPS).recovery = TNQ_KOT_RECOVERY_STATE_E::Reading;
    TNQ_KOT_CB_S* const own = std::exchange(ctx.kot, &kot);
    aps->WestAlarmEvent = 0xFF;
    EXPECT_EQ(Apply(TNQ_SlaveProcRingApsInfo, west), TNQ_OK);
    EXPECT_EQ(std::tuple(aps->WestSwitchResult, aps->WestApsState, aps->WestAlarmEvent),
              std::tuple(uint8_t{1}, uint8_t{3}, uint16_t{0}));
    // The control block is a local of this test, so ctx must get its own back before the local
    // goes out of scope.
    ctx.kot = own;
    EXPECT_EQ(Apply(TNQ_SlaveProcRingApsInfo, "002d 000c 002e 0008 00000009 01 000000"), TNQ_ERR_FAILED);
}

}  // namespace
