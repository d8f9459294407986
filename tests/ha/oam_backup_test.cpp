// OAM in backups, written out by hand: a tunnel's OAM and P2MP BFD sub-TLVs, and the egress OAM nodes in real
// time and in the batch.
#include "ha/backup_codec.h"
#include "ha/feature_backup.h"
#include "store/oam.h"
#include "tests/ha/backup_test.h"

namespace {

using testing::HasSubstr;

// Tunnel 7 from 2.2.2.2 as an egress knows it, without an egress or an LSP id.
std::string Written(const std::function<void(TlvWriter&)>& write) { return HexText(sim::Compose(write)); }

const TNQ_LSP_KEY_S kEgressKey = MakeLspKey(LspKeyType::P2p, 7, 0, {0, 0x02020202, 0, 0});

// Each constant is one sub-TLV: a two-byte type, a two-byte length that leaves out these four
// header bytes, then the value. Here 0x14 is 20 bytes, so the whole sub-TLV takes 24. The trailing
// space keeps the strings readable when they are joined.
const std::string kKey = "000a 0014 00000000 0000 0007 02020202 00000000 00000000 ";
// The value is 0x18 = 24 bytes: four single bytes, two words, one byte followed by three zero
// bytes, and two more words.
const std::string kOamInfo = "002b 0018 01 03 01 02 00000005 00000009 00 000000 00000021 00000031 ";
const std::string kOamExt = "004a 0004 00000063 ";
const std::string kFdi = "005e 0010 00000001 00000002 03030303 00000004 ";
// "00*45" stands for 45 zero bytes. After the two words and the three letters of "meg" they bring
// the value to 4 + 4 + 3 + 45 = 56 = 0x38 bytes, so the length has to change with the count.
const std::string kY1731 = "0060 0038 00000006 00000007 6d6567 00*45 ";

// The node that AddNode builds and the hex constants above describe the same data, so a value
// changed in one must be changed in the other.
class OamBackup : public BackupTest {
protected:
    // Takes the first node afresh on each pass, as the deletion removes the one just found. It
    // runs before the base class is destroyed, while ctx is still usable.
    ~OamBackup() override {
        while (TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.First()) TNQ_DelNodeFromEgressOamTree(node->key, ctx);
    }

    // The texts in the last-error ring, oldest first.
    std::vector<std::string> LastErrors() const {
        std::vector<std::string> texts;
        // A slot whose line is 0 counts as empty and is skipped, so the size of the result is the
        // number of errors recorded.
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) texts.emplace_back(error.text.c_str());
        }
        return texts;
    }
    std::string LastErrorText() const { return LastErrors().empty() ? "" : LastErrors().back(); }

    // A node that is down, with an FDI and a Y.1731 mismatch.
    TNQ_EGRESS_OAM_NODE_S& AddNode(const TNQ_LSP_KEY_S& key = kEgressKey) {
        TNQ_EGRESS_OAM_NODE_S record{};
        record.key = key;
        record.OamInfo = {1, 3, 1, 0, 0x63};
        record.OamState = {FaultState::Down, 0, 2, 5, 9, 0x21, 0x31, 0};
        // The mismatch records come from ctx's allocator and nothing here frees them after the
        // add: they go with the node, which the destructor deletes.
        record.mismatch.y1711[TNQ_ALARM_MISMATCH_S::Fdi] = TNQ_New<Y1711Mismatch>(MemClass::Oam, ctx);
        *record.mismatch.y1711[TNQ_ALARM_MISMATCH_S::Fdi] = {1, 2, 0x03030303, 4};
        record.mismatch.y1731 = TNQ_New<Y1731Mismatch>(MemClass::Oam, ctx);
        *record.mismatch.y1731 = {6, 7, {'m', 'e', 'g'}};
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return void and cannot be used in
        // a function that returns a value.
        EXPECT_EQ(TNQ_AddNodeToEgressOamTree(record, ctx), TNQ_OK);
        return *ctx.lsps.egressOam.Find(key);
    }

    // Names the node by its key alone. The packers look the node up when they run, so an entry
    // made before the node exists finds it once it has been added.
    static HaiLspKeyEntry EntryOf(const TNQ_LSP_KEY_S& key) {
        HaiLspKeyEntry entry{};
        entry.kind = HaiKind::EgressOam;
        entry.key = key;
        return entry;
    }
};

// The argument after the writer, 1 or 0, decides whether the mismatches are written. With them the
// length is 24 + 28 + 8 + 20 + 60 = 140 = 0x8c; without them it is 24 + 28 + 8 = 60 = 0x3c. A
// deletion carries the key sub-TLV alone, 24 = 0x18.
TEST_F(OamBackup, AnEgressNodeIsWrittenWithItsMismatchesOnlyForTheStandby) {
    const TNQ_EGRESS_OAM_NODE_S& node = AddNode();
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiUpdEgressOam(node, out, 1, ctx); }),
              HexText("003e 008c" + kKey + kOamInfo + kOamExt + kFdi + kY1731));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiUpdEgressOam(node, out, 0, ctx); }),
              HexText("003e 003c" + kKey + kOamInfo + kOamExt));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiDelEgressOam(node.key, out, ctx); }),
              HexText("003f 0018" + kKey));
}

TEST_F(OamBackup, TheStandbyReadsAnEgressNodeWhole) {
    TNQ_HAI_EGRESS_OAM_INFO_S image{};
    ASSERT_EQ(
        TNQ_SlaveDecTlvBackupEgressOam(TlvAt(Hex("003e 008c" + kKey + kOamInfo + kOamExt + kFdi + kY1731)), image, ctx),
        TNQ_OK);
    EXPECT_EQ(image.key, kEgressKey);
    EXPECT_EQ(image.OamInfo, (OamParameters{1, 3, 1, 0, 0x63}));
    // The single word of the 004a sub-TLV arrives in two places: here and as the last field of
    // OamInfo.
    EXPECT_EQ(image.BackwardTnlNameID, 0x63u);
    const OamReport& state = image.OamState;
    EXPECT_EQ(std::tuple(state.OamState, state.AlarmType, state.FeNodeId, state.IfIndex, state.OAMLspXcIndex),
              std::tuple(FaultState::Down, 5u, 9u, 0x21u, 0x31u));
    ASSERT_NE(image.mismatch.y1711[TNQ_ALARM_MISMATCH_S::Fdi], nullptr);
    EXPECT_EQ(image.mismatch.y1711[TNQ_ALARM_MISMATCH_S::Fdi]->lsrId, 0x03030303u);
    ASSERT_NE(image.mismatch.y1731, nullptr);
    EXPECT_STREQ(image.mismatch.y1731->megId.data(), "meg");
    // The decoded image owns its mismatch records and never enters the tree, so the fixture's
    // destructor would not reach them.
    TNQ_FreeAlarmMismatchMem(image.mismatch);
}

TEST_F(OamBackup, AnEgressTlvIsReadOnlyWhereItsLengthsAddUp) {
    struct Case {
        const char* what;
        std::string tlv;
        Result result;
        const char* error;  // the text of the last error, if any
    };
    // The outer length bounds what may be read. In the overrunning case it is 10, which leaves 6
    // bytes after the sub-TLV's header, while that header claims 8. An unknown type is logged but
    // does not fail the decoding, and the sub-TLV after it is still within the outer 16 bytes.
    const Case cases[] = {
        {"empty", "003e 0000", TNQ_OK, nullptr},
        {"a sub-TLV of no length", "003e 0004 002b 0000", TNQ_ERR, "get wrong TLV type or length"},
        {"a sub-TLV of no type", "003e 0008 0000 0004 00000001", TNQ_ERR, "get wrong TLV type or length"},
        {"one that overruns", "003e 000a 004a 0008 00000063 0000", TNQ_ERR, "check tlv length"},
        {"an unknown one is skipped", "003e 0010 0099 0004 00000000" + kOamExt, TNQ_OK, "unknown"},
        {"a short value reads as zero-padded", "003e 0008 002b 0004 01 02 01 02", TNQ_OK, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ring keeps the errors of earlier cases, so a case that expects none compares the
        // count with the one taken here.
        const size_t errors = LastErrors().size();
        TNQ_HAI_EGRESS_OAM_INFO_S image{};
        EXPECT_EQ(TNQ_SlaveDecTlvBackupEgressOam(TlvAt(Hex(c.tlv)), image, ctx), c.result);
        if (c.error) {
            EXPECT_THAT(LastErrorText(), HasSubstr(c.error));
        } else {
            EXPECT_EQ(LastErrors().size(), errors);
        }
        TNQ_FreeAlarmMismatchMem(image.mismatch);
    }
}

TEST_F(OamBackup, ASecondMismatchOfAKindReplacesTheFirst) {
    TNQ_HAI_EGRESS_OAM_INFO_S image{};
    const std::string second = "005e 0010 00000009 00000002 03030303 00000004 ";
    const std::string y1731 = "0060 0038 00000008 00000007 6f7468 00*45 ";
    // 0x00a0 is 160 bytes: two FDI sub-TLVs of 20 and two Y.1731 ones of 60. The second of each
    // pair differs in its alarm type, 9 against 1 and 8 against 6, which shows which one was kept.
    ASSERT_EQ(TNQ_SlaveDecTlvBackupEgressOam(TlvAt(Hex("003e 00a0" + kFdi + second + kY1731 + y1731)), image, ctx),
              TNQ_OK);
    EXPECT_EQ(image.mismatch.y1711[TNQ_ALARM_MISMATCH_S::Fdi]->alarmType, 9u);
    EXPECT_EQ(image.mismatch.y1731->alarmType, 8u);
    TNQ_FreeAlarmMismatchMem(image.mismatch);  // the fixture fails on a first record left behind
}

TEST_F(OamBackup, RealTimePackersDropAGoneNodeAndNeedTheirRoom) {
    const TNQHAI_PACK_PARA_S pack{};
    const HaiLspKeyEntry update = EntryOf(kEgressKey);
    // More than the 204 bytes that the largest packer asks for, so the refusal below comes from
    // the absent node and not from lack of room.
    std::vector<uint8_t> buffer(300);
    {
        TlvWriter out(buffer);
        EXPECT_EQ(TNQ_PackMsgRBUpdEgressOam(update, pack, out, ctx), TNQ_ERR_CANNOT_PACK);
        EXPECT_EQ(TNQ_PackTlvRBUpdEgressOam(update, pack, out, ctx), TNQ_OK);
        // Both calls share one writer, so a length of 0 also shows that the refused message left
        // nothing behind.
        EXPECT_EQ(out.Length(), 0u) << "a merged message gets nothing of a gone node";
    }
    AddNode();
    // The least room each packer accepts. A whole message needs 12 bytes more than the bare TLV,
    // for updates and deletions alike. The limit is not the size written: the node's update TLV
    // takes 4 + 140 = 144 bytes, yet 192 are required.
    const std::pair<HaiPacker*, size_t> packers[] = {{TNQ_PackMsgRBUpdEgressOam, 204},
                                                     {TNQ_PackTlvRBUpdEgressOam, 192},
                                                     {TNQ_PackMsgRBDelEgressOam, 48},
                                                     {TNQ_PackTlvRBDelEgressOam, 36}};
    for (const auto& [packer, room] : packers) {
        // One byte below the limit must be refused, and exactly the limit must be enough.
        std::vector<uint8_t> shortBuffer(room - 1), enough(room);
        TlvWriter cramped(shortBuffer), roomy(enough);
        EXPECT_EQ(packer(update, pack, cramped, ctx), TNQ_ERR_NO_ROOM) << room;
        EXPECT_EQ(packer(update, pack, roomy, ctx), TNQ_OK) << room;
        EXPECT_FALSE(roomy.Overflowed());
    }
}

TEST_F(OamBackup, TheBatchCarriesFifteenNodesAMessage) {
    for (uint16_t n = 1; n <= 40; ++n) {
        TNQ_EGRESS_OAM_NODE_S record{};
        record.key = MakeLspKey(LspKeyType::P2p, n, 0, {0, 0x02020202, 0, 0});
        ASSERT_EQ(TNQ_AddNodeToEgressOamTree(record, ctx), TNQ_OK);
    }
    // Lives outside the loop because it carries the position in the walk from one message to the
    // next; the buffer and writer are new each time.
    HaiBatchEntry batch{};
    batch.stage = BatchStage::EgressOam;
    std::vector<size_t> perMessage;
    // The limit of five messages ends the loop even if the stage never moves on.
    while (batch.stage == BatchStage::EgressOam && perMessage.size() < 5) {
        std::vector<uint8_t> buffer(TNQ_MAX_MSG_LEN);
        TlvWriter out(buffer);
        TNQ_PackTnqHaiMsgBBUpdEgressOam(batch, out, ctx);
        size_t count = 0;
        for (TlvReader tlvs(out.Written()); auto tlv = tlvs.Next();) count += tlv->type == TLV_TNQHAI_EGRESS_OAM;
        perMessage.push_back(count);
    }
    EXPECT_THAT(perMessage, testing::ElementsAre(15, 15, 10));
    // The message with the last 10 nodes also moves the stage on; otherwise a fourth message with
    // a count of 0 would follow.
    EXPECT_EQ(batch.stage, BatchStage::StickLabels);
}

TEST_F(OamBackup, ATunnelsOamAndP2mpBfdGoOverWhole) {
    TNQ_TUNNEL_CB_S tunnel{};
    tunnel.OamInfo = {1, 3, 1, 2, 0};
    tunnel.TpoamGfdState = 2;
    tunnel.TpoamAlarmType = 5;
    tunnel.FeNodeId = 9;
    tunnel.AlarmIfIndex = 0x21;
    tunnel.OAMLspXcIndex = 0x31;
    tunnel.P2mpBfdInfo = {1, TNQ_P2MP_BFD_ENABLED, 10, 20, 3, 1};
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeOamTlv(tunnel, out, ctx); }),
              HexText("002b 0018 01 03 01 02 00000005 00000009 02 000000 00000021 00000031"));
    // The four words come first and the two single bytes after them, padded to 4 * 4 + 2 + 2 = 20
    // = 0x14 bytes.
    const std::string p2mp = "003a 0014 0000000a 00000014 00000003 00000001 01 01 0000";
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeP2mpBfdTlv(tunnel, out, ctx); }), HexText(p2mp));

    TNQ_HAI_TNL_INFO_S image{};
    ASSERT_EQ(TNQ_SlaveDecTlvOamInfo(TlvAt(Hex("002b 0018 01 03 01 02 00000005 00000009 02 000000 00000021 00000031")),
                                     image, ctx),
              TNQ_OK);
    ASSERT_EQ(TNQ_SlaveDecTlvP2mpBfdInfo(TlvAt(Hex(p2mp)), image, ctx), TNQ_OK);
    // Both decoders fill the same image, and each adds its own flag without clearing the other's.
    EXPECT_EQ(image.presentFlags, TNQ_TNNL_FLAG_OAM_INFO | TNQ_TNNL_FLAG_P2MP_BFD_INFO);
    EXPECT_EQ(image.OamInfo, tunnel.OamInfo);
    EXPECT_EQ(
        std::tuple(image.TpoamGfdState, image.TpoamAlarmType, image.FeNodeId, image.AlarmIfIndex, image.OAMLspXcIndex),
        std::tuple(2, 5u, 9u, 0x21u, 0x31u));
    EXPECT_EQ(image.P2mpBfdInfo, tunnel.P2mpBfdInfo);

    // A fresh image, so that the zero alarm type comes from this decoding. Only 4 of the 24 bytes
    // are present: the second gives the request mode 3, the fourth the state 2, and the fields
    // beyond them read as 0.
    TNQ_HAI_TNL_INFO_S shortImage{};
    ASSERT_EQ(TNQ_SlaveDecTlvOamInfo(TlvAt(Hex("002b 0004 01 03 01 02")), shortImage, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(shortImage.OamInfo.OamReqMode, shortImage.TpoamGfdState, shortImage.TpoamAlarmType),
              std::tuple(3, 2, 0u));
}

}  // namespace
