// Static LSPs in backups, written out by hand: TEM's bindings, bidirectional static LSPs, static CR-LSPs and
// their keys, with their readers against reordered, cut and lying TLVs, and the batch's stages.
#include "frame/debug.h"
#include "ha/feature_backup.h"
#include "tests/ha/backup_test.h"

namespace {

std::string Written(const std::function<void(TlvWriter&)>& write) { return HexText(sim::Compose(write)); }

// The value is 0x18 = 24 bytes: twelve of time, then state 1, loopback 1 and resource alarm 2,
// five zero bytes, and the shutdown state 3 in four bytes. The time reads 07ea = 2026, 0c = 12, 1d
// = 29, then 10:11:12, weekday 2 and 0x1f4 = 500 ms.
const std::string kState = "0027 0018 07ea 0c 1d 0a 0b 0c 02 000001f4 01 01 02 0000000000 00000003";
const std::string kKey = "0028 0004 00000011";
// The first byte of the value tells the direction, 1 for forward and 2 for backward, and three
// zero bytes bring the interface index to a four-byte boundary. 0x5dc is the MTU of 1500; the
// backward one, 0x5d0, is 1488.
const std::string kForward = "0029 0010 01 000000 00000008 0a000002 000005dc";
const std::string kBackward = "0029 0010 02 000000 00000009 0a000003 000005d0";
// 0x24 = 36 bytes: four zero bytes, interface 8, next hop and MTU make 16; state 1, alarm 2, down
// reason 7 (InIfDown) and a zero byte make 20; the time brings it to 32 and the shutdown state to
// 36.
const std::string kCrInfo =
    "0037 0024 00000000 00000008 0a000002 000005dc 01 02 07 00 07ea 0c 1d 0a 0b 0c 02 000001f4 00000001";

class StaticLspBackup : public BackupTest {
protected:
    // The two directions differ in interface, next hop and MTU, so a writer or reader that mixed
    // them up would fail the comparisons. The values must stay in step with the hex strings above,
    // which spell out the same LSPs byte by byte.
    StaticLspBackup() {
        bi.LspNameId = 0x11;
        bi.ucLspState = 1;
        bi.ucLoopbackFlag = 1;
        bi.ResAlarmFlag = 2;
        bi.bShutdownState = 3;
        bi.upTime = kUpTime;
        bi.forward.OutIfIndex = 8;
        bi.forward.NextHopIpAddr = 0x0A000002;
        bi.forward.Mtu = 1500;
        bi.backward.OutIfIndex = 9;
        bi.backward.NextHopIpAddr = 0x0A000003;
        bi.backward.Mtu = 1488;

        cr.uiLspNameId = 0x22;
        cr.uiOutIfIndex = 8;
        cr.uiIPv4Addr = 0x0A000002;
        cr.uiMtu = 1500;
        cr.ucLspState = 1;
        cr.ResAlarmFlag = 2;
        cr.downReason = CrLspDownReason::InIfDown;
        cr.upTime = kUpTime;
        cr.bShutdownState = 1;
    }

    // The tables refer to the objects inserted and do not own them. bi and cr are members of the
    // fixture and still alive here, so a test may leave them inserted; a local of a test must be
    // erased before the test returns.
    void TearDown() override {
        while (auto* node = ctx.slspm.reqNodes.First()) ctx.slspm.reqNodes.Erase(*node);
        while (auto* slsp = ctx.slspm.biSlsps.First()) ctx.slspm.biSlsps.Erase(*slsp);
        while (auto* slsp = ctx.slspm.crLsps.First()) ctx.slspm.crLsps.Erase(*slsp);
        BackupTest::TearDown();
    }

    static constexpr ZOK_SYSTIME_S kUpTime{2026, 12, 29, 10, 11, 12, 2, 500};

    TNQ_SLSPM_BISTATICLSP_S bi{};
    TNQ_SLSPM_STATIC_CRLSP_S cr{};
};

// Compares field by field, so a field that is added to the time must be added to both tuples, or a
// difference in it would go unnoticed.
bool SameTime(const ZOK_SYSTIME_S& a, const ZOK_SYSTIME_S& b) {
    return std::tuple(a.year, a.month, a.day, a.hour, a.minute, a.second, a.weekday, a.millisecond) ==
           std::tuple(b.year, b.month, b.day, b.hour, b.minute, b.second, b.weekday, b.millisecond);
}

TEST_F(StaticLspBackup, WritesABidirectionalLspAndReadsItInAnyOrder) {
    // The outer length is the sum of the four sub-TLVs with their headers: 28 + 8 + 20 + 20 = 76 =
    // 0x4c.
    const std::string tlv = "0026 004c " + kState + kKey + kForward + kBackward;
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiBiSLspInfoTlvForBB(bi, out, ctx); }), HexText(tlv));

    // The second order puts the key first and the state last, so the reader must choose by type
    // and not by position. The length stays 0x4c because the same sub-TLVs are only moved.
    for (const std::string& order : {tlv, "0026 004c " + kKey + kForward + kBackward + kState}) {
        // A fresh target for each order: values left from the first pass would otherwise hide a
        // sub-TLV that the second pass missed.
        TNQ_SLSPM_BISTATICLSP_S read{};
        ASSERT_EQ(TNQ_SlaveDecTlvBackupUpdBiSLspInfo(TlvAt(Hex(order)), read, ctx), TNQ_OK);
        EXPECT_EQ(
            std::tuple(read.LspNameId, read.ucLspState, read.ucLoopbackFlag, read.ResAlarmFlag, read.bShutdownState),
            std::tuple(0x11u, 1, 1, 2, 3u));
        EXPECT_TRUE(SameTime(read.upTime, kUpTime));
        EXPECT_EQ(std::tuple(read.forward.OutIfIndex, read.forward.NextHopIpAddr, read.forward.Mtu),
                  std::tuple(8u, 0x0A000002u, 1500u));
        EXPECT_EQ(std::tuple(read.backward.OutIfIndex, read.backward.NextHopIpAddr, read.backward.Mtu),
                  std::tuple(9u, 0x0A000003u, 1488u));
    }
}

TEST_F(StaticLspBackup, WritesAStaticCrLspAndReadsWhatACutValueHolds) {
    // 0x30 = 48 bytes: the key sub-TLV takes 8 and the info sub-TLV 4 + 36 = 40.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiStaticCrLspInfoTlvForBB(cr, out, ctx); }),
              HexText("002c 0030 0038 0004 00000022 " + kCrInfo));

    TNQ_SLSPM_STATIC_CRLSP_S read{};
    ASSERT_EQ(TNQ_SlaveDecTlvBackupUpdStaticCrLspInfo(TlvAt(Hex("002c 0030 0038 0004 00000022 " + kCrInfo)), read, ctx),
              TNQ_OK);
    EXPECT_EQ(std::tuple(read.uiLspNameId, read.uiOutIfIndex, read.uiIPv4Addr, read.uiMtu, read.ucLspState,
                         read.ResAlarmFlag, read.downReason, read.bShutdownState),
              std::tuple(0x22u, 8u, 0x0A000002u, 1500u, 1, 2, CrLspDownReason::InIfDown, 1u));
    EXPECT_TRUE(SameTime(read.upTime, kUpTime));

    // Cleared so that the zeros expected below come from the cut value, not from fields the full
    // record happened to fill.
    read = {};
    // The info sub-TLV is cut to 8 of its 36 bytes, which hold the four zero bytes and the
    // out-interface 8. The record is still accepted; address, MTU and state read as zero.
    ASSERT_EQ(TNQ_SlaveDecTlvBackupUpdStaticCrLspInfo(TlvAt(Hex("002c 000c 0037 0008 00000000 00000008")), read, ctx),
              TNQ_OK);
    EXPECT_EQ(std::tuple(read.uiOutIfIndex, read.uiIPv4Addr, read.uiMtu, read.ucLspState), std::tuple(8u, 0u, 0u, 0));
}

TEST_F(StaticLspBackup, ASubTlvOfNoTypeOrPastItsEndRefusesTheWhole) {
    const std::string body = kState + kKey + kForward + kBackward;
    // The whole body is 76 = 0x4c bytes. 0x4e leaves two bytes over, too few for a sub-TLV header,
    // and 0x46 = 70 ends 6 bytes early. The last two cases show the other side: an empty value and
    // an unknown type are no errors.
    struct Case {
        std::string tlv;
        Result result;
    } cases[] = {
        {"0026 004e " + body + "0000", TNQ_ERR},    // two bytes beyond the four sub-TLVs
        {"0026 0046 " + body, TNQ_ERR},             // the last direction reaches past the end
        {"0026 0008 0000 0004 00000011", TNQ_ERR},  // a sub-TLV of type 0
        {"0026 0000", TNQ_OK},                      // nothing to read
        {"0026 0008 0063 0004 00000000", TNQ_OK},   // an unknown sub-TLV is passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tlv);
        std::vector<uint8_t> bytes = Hex(c.tlv);
        TNQ_SLSPM_BISTATICLSP_S read{};
        // The cut case is built by hand: the slice skips the 4-byte header and takes 70 bytes,
        // while the buffer goes on behind it. The last direction starts at 28 + 8 + 20 = 56 and
        // needs 20 bytes, but only 14 are left, so the reader has to check against the end of the
        // value, not of the buffer.
        const Tlv tlv =
            c.tlv.starts_with("0026 0046") ? Tlv{TLV_TNQHAI_BISLSP_INFO, Slice(bytes, 4, 0x46)} : TlvAt(bytes);
        EXPECT_EQ(TNQ_SlaveDecTlvBackupUpdBiSLspInfo(tlv, read, ctx), c.result);
    }
}

TEST_F(StaticLspBackup, ABindingReadsPastAnUnknownSubTlvAndFromACutKey) {
    SlspReqBinding read{};
    // 0x14 = 20 bytes: 8 for the unknown sub-TLV 0x63, then 12 for the binding key, LSP name first
    // and tunnel name second.
    ASSERT_EQ(TNQ_SlaveDecTlvBackupUpdBiSLspReq(TlvAt(Hex("0023 0014 0063 0004 00000000 0025 0008 00000011 00000055")),
                                                read, ctx),
              TNQ_OK);
    EXPECT_EQ(std::pair(read.lspNameId, read.tnlNameId), std::pair(0x11u, 0x55u));

    read = {};
    // The key holds only its first four bytes, so the LSP name is read and the tunnel name is
    // zero. The reset above matters here, as 0x55 from the first read would otherwise still stand.
    ASSERT_EQ(TNQ_SlaveDecTlvBackupUpdBiSLspReq(TlvAt(Hex("0023 0008 0025 0004 00000011")), read, ctx), TNQ_OK);
    EXPECT_EQ(std::pair(read.lspNameId, read.tnlNameId), std::pair(0x11u, 0u));
}

TEST_F(StaticLspBackup, KeysNameTheirDirectionAndTheDebugObject) {
    TNQ_LSP_KEY_S read{};
    // The direction byte 7 is neither 1 nor 2, and it is read as backward.
    ASSERT_EQ(TNQ_HAI_DecTlvBiSlspUniLspKey(TlvAt(Hex("002a 0008 00000011 07 000000")), read, ctx), TNQ_OK);
    EXPECT_EQ(read, MakeBiStaticLspKey(0x11, SlspDirection::Backward));
    EXPECT_EQ(Written([&](TlvWriter& out) {
                  // The writer folds in the same way: direction 3 goes out as 2, so the odd value
                  // itself never reaches the record.
                  TNQ_EncodeBiSlspUniLspKeyTlv(MakeBiStaticLspKey(0x11, SlspDirection{3}), out, ctx);
              }),
              HexText("002a 0008 00000011 02 000000"));

    // Emptied first, so that the LSP id checked at the end can only come from the decoding of this
    // key.
    ctx.debug.object = {};
    ASSERT_EQ(TNQ_HAI_DecTlvStaticCrLspLspKey(TlvAt(Hex("0038 0004 00011170")), read, ctx), TNQ_OK);
    EXPECT_EQ(read, MakeStaticCrLspKey(70000));
    // The debug object keeps just the low 16 bits of the name: 70000 = 0x11170, and 0x1170 = 4464.
    // The key itself keeps the full value.
    EXPECT_EQ(ctx.debug.object.lspId, 4464);
}

// ---- Packers ----

TEST_F(StaticLspBackup, ABindingsDeleteIsPackedFromItsEntryAndItsUpdateOnlyWhileItIsThere) {
    HaiPairEntry entry{};
    entry.kind = HaiKind::BiSlspReqNode;
    entry.key = 0x11;
    entry.second = 0x55;
    // The buffer is exactly as large as the room given, so a test can set the smallest size that
    // fits and then one byte less.
    const auto pack = [&](HaiPacker* packer, uint16_t tlvType, size_t room) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const Result result = packer(entry, {.usMsgType = 1, .usTlvType = tlvType, .uiMsgSn = 5}, out, ctx);
        return std::pair(result, HexText(out.Written()));
    };
    // With 100 bytes there is ample room, so the refusal comes from the missing request node and
    // not from the size.
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdBiSLspReqNode, TLV_TNQHAI_BISLSP_REQ_NODE, 100).first, TNQ_ERR_CANNOT_PACK);
    // 28 bytes: a 12-byte message header (length 0x1c, type 1, sequence number 5, four zero
    // bytes), the 4-byte header of the delete TLV and the 12-byte key. No node is in the table, so
    // both names come from the entry.
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdBiSLspReqNode, TLV_TNQHAI_DEL_BISLSP_REQ_NODE, 28),
              std::pair(TNQ_OK, HexText("001c 00 01 00000005 00000000 0024 000c 0025 0008 00000011 00000055")));
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdBiSLspReqNode, TLV_TNQHAI_DEL_BISLSP_REQ_NODE, 27).first, TNQ_ERR_NO_ROOM);

    // The node names tunnel 0x66 and the entry 0x55. The record below carries 0x55, which shows
    // that the node only has to exist and that its tunnel is not what gets packed.
    TNQ_SLSPM_REQ_NODE_S node{.LspNameId = 0x11, .TnlNameId = 0x66};
    ctx.slspm.reqNodes.Insert(node);
    // This packer writes the TLV without a message header, so 4 + 12 = 16 bytes are enough and 15
    // are not.
    EXPECT_EQ(pack(TNQ_PackTnqHaiTlvRBBiSLspReqNode, TLV_TNQHAI_BISLSP_REQ_NODE, 16),
              std::pair(TNQ_OK, HexText("0023 000c 0025 0008 00000011 00000055")));
    EXPECT_EQ(pack(TNQ_PackTnqHaiTlvRBBiSLspReqNode, TLV_TNQHAI_BISLSP_REQ_NODE, 15).first, TNQ_ERR_NO_ROOM);
    ctx.slspm.reqNodes.Erase(node);
}

TEST_F(StaticLspBackup, AnLspThatIsGoneIsNotPacked) {
    HaiIdEntry entry{};
    entry.key = 0x11;
    const auto pack = [&](HaiPacker* packer, size_t room) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const Result result = packer(entry, {.usMsgType = 1, .uiMsgSn = 5}, out, ctx);
        return std::pair(result, out.Written().size());
    };
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdBiSLsp, 200).first, TNQ_ERR_CANNOT_PACK);
    ctx.slspm.biSlsps.Insert(bi);
    // 12 bytes of message header, 4 of TLV header and the 76 bytes of the record make 92.
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdBiSLsp, 92), std::pair(TNQ_OK, size_t{92}));
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdBiSLsp, 91).first, TNQ_ERR_NO_ROOM);

    entry.key = 0x22;
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdStaticCrLsp, 200).first, TNQ_ERR_CANNOT_PACK);
    ctx.slspm.crLsps.Insert(cr);
    // The same sum for the CR-LSP: 12 + 4 + 48 = 64.
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdStaticCrLsp, 64), std::pair(TNQ_OK, size_t{64}));
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdStaticCrLsp, 63).first, TNQ_ERR_NO_ROOM);
}

TEST_F(StaticLspBackup, TheCrLspStageSendsFifteenAMessageThenMovesToRings) {
    // Sized once, before anything is inserted: the table refers to the elements, and a vector that
    // grew would move them.
    std::vector<TNQ_SLSPM_STATIC_CRLSP_S> crLsps(20);
    for (uint32_t n = 0; n < crLsps.size(); ++n) {
        crLsps[n].uiLspNameId = n + 1;
        ctx.slspm.crLsps.Insert(crLsps[n]);
    }
    HaiBatchEntry batch{};
    batch.stage = BatchStage::StaticCrLsps;
    std::vector<size_t> perMessage;
    // The limit of five messages ends the loop if the stage never moves on, so a mistake shows as
    // a failed comparison instead of a hang.
    while (batch.stage == BatchStage::StaticCrLsps && perMessage.size() < 5) {
        std::vector<uint8_t> buffer(TNQ_MAX_MSG_LEN);
        TlvWriter out(buffer);
        TNQ_PackTnqHaiMsgBBUpdStaticCrLsp(batch, out, ctx);
        // One record takes 4 + 48 = 52 bytes and the stage writes no message header into this
        // buffer, so the division gives the number of records.
        perMessage.push_back(out.Length() / 52);
    }
    EXPECT_THAT(perMessage, testing::ElementsAre(15, 5));
    EXPECT_EQ(batch.stage, BatchStage::Rings);

    // Three to a message where only three fit; the fourth begins the next.
    batch = {};
    batch.stage = BatchStage::StaticCrLsps;
    // 207 bytes, one short of the 208 that four records need.
    std::vector<uint8_t> buffer(3 * 52 + 51);
    TlvWriter out(buffer);
    TNQ_PackTnqHaiMsgBBUpdStaticCrLsp(batch, out, ctx);
    EXPECT_EQ(out.Length(), 3 * 52U);
    // The batch remembers the name of the first CR-LSP that was not sent, here 4 after 1, 2 and 3,
    // and goes on from there.
    EXPECT_EQ(batch.crLspNameId, 4U);
    while (auto* slsp = ctx.slspm.crLsps.First()) ctx.slspm.crLsps.Erase(*slsp);
}

}  // namespace
