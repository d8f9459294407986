// SRv6 in backups, written out by hand: an LSP's SID stack and the SID records of the route manager, and how
// the standby applies both.
#include "ha/feature_backup.h"
#include "ha/feature_standby.h"
#include "store/index_pool.h"
#include "store/srh.h"
#include "tests/ha/backup_test.h"

namespace {

using testing::HasSubstr;

// Runs an encoder against a scratch writer and gives its bytes as hex text. The expected strings
// go through HexText too, so that both sides of a comparison have the same form.
std::string Written(const std::function<void(TlvWriter&)>& write) { return HexText(sim::Compose(write)); }

const Ipv6Addr kSid{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
const std::string kSidHex = "20010db8 00000000 00000000 00000005 ";
// The sub-TLV of one SID: type 0x65 and length 0x14, which is 20 bytes: 16 of address, the byte 07
// and three of zero. With its header it takes 24 bytes, the unit in which the stack lengths below
// grow.
const std::string kSidTlv = "0065 0014 " + kSidHex + "07 000000 ";

// A backup of the LSP whose stack has `count` SIDs under `index`.
struct SidBackup : TNQ_COMMON_LSP_MSG_S {
    // The count goes into the message as given, even where it is larger than the array; only the
    // copying is bounded. Each SID differs from the others in its last byte, which is its position
    // plus one, so sids[2] ends in 3.
    SidBackup(const TNQ_LSP_CB_S& lsp, size_t count, uint32_t index) : TNQ_COMMON_LSP_MSG_S{} {
        stLspKey = lsp.key;
        stSidStack.ucSidNum = static_cast<uint8_t>(count);
        stSidStack.stackIndex = index;
        for (size_t i = 0; i < std::min(count, TNQ_MAX_SIDS); ++i) {
            stSidStack.sids[i] = {kSid, static_cast<uint8_t>(i + 1)};
            stSidStack.sids[i].sid[15] = static_cast<uint8_t>(i + 1);
        }
    }
};

class SrhBackup : public BackupTest {
protected:
    // The loop ends only because the delete also unlinks the record from the table. It runs before
    // the base fixture is torn down, while ctx can still be used.
    ~SrhBackup() override {
        while (TNQ_SRH_SID_INFO_S* record = ctx.tunnels.sids.First()) TNQ_SRH_DeleteSidInfo(*record, ctx);
    }

    // Walks all the slots and keeps the text of the last one in use; a slot whose line is 0 counts
    // as unused. Without an error the text is empty.
    std::string LastErrorText() const {
        std::string text;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) text = error.text.c_str();
        }
        return text;
    }

    uint32_t FreshIndex() {
        uint32_t index = 0;
        EXPECT_EQ(TNQ_AllocOutsegIndex(index, IndexMode::Fresh, ctx), TNQ_INDEX_OK);
        return index;
    }

    // Finds out by claiming exactly this index. A successful claim is given back at once, so that
    // asking changes nothing for a later check of the same index.
    bool IndexIsFree(uint32_t index) {
        if (TNQ_AllocOutsegIndex(index, IndexMode::Given, ctx) != TNQ_INDEX_OK) return false;
        TNQ_FreeIndex(index, IndexType::OutSeg, ctx);
        return true;
    }

    TNQ_LSP_CB_S& AddSrhLsp() {
        TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::Srh, 7), NodeRole::Ingress);
        // The type is set by hand besides the SRH key, as the standby refuses a SID stack for an
        // LSP of another sort.
        lsp.LspType = TNQ_LSP_TYPE_SRH;
        return lsp;
    }
};

TEST_F(SrhBackup, AnLspsSidStackIsWrittenWithItsIndexAndItsSidsInOrder) {
    TNQ_LSP_CB_S& lsp = AddSrhLsp();
    // The standby's own update builds the stack, which gives the LSP a stack block with an index
    // from the pool. The SID it stores ends in 1, so the next line puts in the one that kSidTlv
    // spells out.
    ASSERT_EQ(TNQ_SlaveUpdateSrhLsp(lsp, SidBackup(lsp, 1, FreshIndex()), ctx), TNQ_OK);
    lsp.Ipv6SIDLsp->sids[0] = {kSid, 7};
    const std::string index = HexText(BytesOf(be32{lsp.Ipv6SIDLsp->SIDStackIndex}));
    // Length 0x20 is 32 bytes: 8 of fixed part (count, padding, index) and 24 for the one SID.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiSrhSidStackTlv(lsp, out, ctx); }),
              HexText("0066 0020 01 000000" + index + kSidTlv));

    TNQ_SID_STACK_S read{};
    ASSERT_EQ(TNQ_SlaveDecTlvSrhSidStack(TlvAt(Hex("0066 0020 01 000000 00000042" + kSidTlv)), read, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(read.ucSidNum, read.stackIndex), std::tuple(1, 0x42u));
    EXPECT_EQ(read.sids[0], (Srv6Sid{kSid, 7}));

    // An empty stack goes as its fixed part alone, which reads.
    lsp.Ipv6SIDLsp->SIDNum = 0;
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiSrhSidStackTlv(lsp, out, ctx); }),
              HexText("0066 0008 00 000000" + index));
    EXPECT_EQ(TNQ_SlaveDecTlvSrhSidStack(TlvAt(Hex("0066 0008 00 000000" + index)), read, ctx), TNQ_OK);
    // A stack of no SID raises an assertion although its result is TNQ_OK, so the assertion is
    // expected here.
    EXPECT_TRUE(Asserted());
    TNQ_ReleaseIpv6SIDLspCb(lsp.Ipv6SIDLsp, ctx);
}

TEST_F(SrhBackup, ASidStackIsReadOnlyWhereItsCountAndLengthsAgree) {
    struct Case {
        const char* what;
        std::string tlv;
        Result result;
        const char* error;
    };
    // The lengths decide which error is met. The fixed part is 8 bytes and each SID 24: 0x38 is
    // 56, room for two SIDs, which is too long for a count of 1; 0x20 is 32, room for one, too few
    // for a count of 2. Too much is a length error and too little a count error. A foreign sub-TLV
    // fills a place of the count, so the stack is still read.
    const Case cases[] = {
        {"eleven SIDs", "0066 0008 0b 000000 00000000", TNQ_ERR, "label count exceeds maxium value"},
        {"a foreign sub-TLV takes a place", "0066 0038 02 000000 00000000" + kSidTlv + "0007 0014 00*20", TNQ_OK,
         "Get unknown TLV type[7] when decode TLV_TNQHAI_SRH_SIDSTACK_S"},
        {"a SID beyond the count", "0066 0038 01 000000 00000000" + kSidTlv + kSidTlv, TNQ_ERR,
         "check tlv length failed when decode TLV_TNQHAI_SRH_SIDSTACK_S"},
        {"fewer SIDs than the count", "0066 0020 02 000000 00000000" + kSidTlv, TNQ_ERR,
         "check label count failed when decode TLV_TNQHAI_SRH_SIDSTACK_S"},
        {"a sub-TLV of no length", "0066 000c 01 000000 00000000 0065 0000", TNQ_ERR,
         "the tlv type or length is invalid when decode TLV_TNQHAI_SRH_SIDSTACK_S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNQ_SID_STACK_S read{};
        EXPECT_EQ(TNQ_SlaveDecTlvSrhSidStack(TlvAt(Hex(c.tlv)), read, ctx), c.result);
        // Errors of earlier rows stay in the context, but no two rows expect the same text, so an
        // old error can't stand in for a missing one.
        EXPECT_THAT(LastErrorText(), HasSubstr(c.error));
        if (c.result == TNQ_OK) {
            EXPECT_EQ(read.sids[1], Srv6Sid{}) << "the foreign place stays empty";
        }
    }
}

TEST_F(SrhBackup, ASidRecordGoesOverUnsubscribedAndShortValuesReadZeroPadded) {
    const SidRoute route{kSid, 0x11, 0x22, 1, 1, 64, 0x33};
    const std::string update = "0067 0020 " + kSidHex + "00000011 00000022 01 01 40 00 00000033";
    // SubState is 1 in the route and 01 on the wire. It is the reader that turns it into 0, as the
    // check after the decoding shows.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiUpdSrhIidInfo(route, out, ctx); }), HexText(update));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiDelSrhIidInfo(kSid, out, ctx); }),
              HexText("0068 0010 " + kSidHex));

    SidRoute read{};
    ASSERT_EQ(TNQ_SlaveDecTlvBackupUpdSrhIidInfo(TlvAt(Hex(update)), read, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(read.IID, read.IIDG, read.Flag, read.SubState, read.MaskLen, read.OutIfIndex),
              std::tuple(0x11u, 0x22u, 1, 0, 64, 0x33u));
    // Cleared so that nothing from the full record can show up in the short one. That one has
    // 0x14, or 20, bytes: the SID and the IID, and all later fields read as 0.
    read = {};
    ASSERT_EQ(TNQ_SlaveDecTlvBackupUpdSrhIidInfo(TlvAt(Hex("0067 0014 " + kSidHex + "00000011")), read, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(read.Sid, read.IID, read.IIDG, read.Flag, read.MaskLen, read.OutIfIndex),
              std::tuple(kSid, 0x11u, 0u, 0, 0, 0u));
}

TEST_F(SrhBackup, ASidRecordPackerAsksForItsRoomAndDropsARecordThatIsGone) {
    HaiKeyEntry<Ipv6Addr> entry{};
    entry.kind = HaiKind::SrhIid;
    entry.key = kSid;
    const auto pack = [&](HaiPacker* packer, size_t room) {
        // The buffer has exactly the room under test, so that one byte too few is enough to make
        // the packer refuse.
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        const Result result = packer(entry, {.usMsgType = 1, .uiMsgSn = 5}, out, ctx);
        return std::pair(result, HexText(out.Written()));
    };
    // No record exists yet, so the packer fails on the lookup although 100 bytes would be plenty.
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdSrhIidInfo, 100).first, TNQ_ERR_CANNOT_PACK);
    Made(TNQ_SRH_CreateSidInfo(kSid, ctx));
    TNQ_SRH_UpdateSidInfo({kSid, 0x11, 0x22, 1, 1, 64, 0x33}, ctx);
    // The whole message needs 48 bytes: 12 of message header, 4 of TLV header and 32 of value. The
    // error names both sizes, 0x30 needed and 0x2f given.
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdSrhIidInfo, 47).first, TNQ_ERR_NO_ROOM);
    EXPECT_THAT(LastErrorText(), HasSubstr("[usMsgLen = 0x30], [usBufferLen = 0x2f]"));
    EXPECT_EQ(pack(TNQ_PackMsgRbUpdSrhIidInfo, 48).second,
              HexText("0030 00 01 00000005 00000000 0067 0020 " + kSidHex + "00000011 00000022 01 01 40 00 00000033"));
    EXPECT_EQ(pack(TNQ_PackTlvRbUpdSrhIidInfo, 35).first, TNQ_ERR_NO_ROOM);
    // A delete carries only the address: 12 + 4 + 16 = 32 bytes as a message, and 20 as a bare
    // TLV.
    EXPECT_EQ(pack(TNQ_PackMsgRbDelSrhIidInfo, 31).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(pack(TNQ_PackMsgRbDelSrhIidInfo, 32).second,
              HexText("0020 00 01 00000005 00000000 0068 0010 " + kSidHex));
    EXPECT_EQ(pack(TNQ_PackTlvRbDelSrhIidInfo, 20).second, HexText("0068 0010 " + kSidHex));
}

TEST_F(SrhBackup, TheBatchSendsFifteenSidRecordsAMessageThenMovesToAssociatedGroups) {
    // The SIDs differ only in their last byte, 0 to 39, so that byte tells which record the batch
    // has reached.
    for (uint8_t n = 0; n < 40; ++n) {
        Ipv6Addr sid = kSid;
        sid[15] = n;
        Made(TNQ_SRH_CreateSidInfo(sid, ctx));
    }
    HaiBatchEntry batch{};
    batch.stage = BatchStage::SrhIids;
    std::vector<size_t> perMessage;
    std::vector<uint8_t> resumes;
    // The limit of five messages ends the loop if the stage should never move on.
    while (batch.stage == BatchStage::SrhIids && perMessage.size() < 5) {
        std::vector<uint8_t> buffer(TNQ_MAX_MSG_LEN);
        TlvWriter out(buffer);
        TNQ_PackTnqHaiMsgBBUpdSrhIidInfo(batch, out, ctx);
        size_t count = 0;
        for (TlvReader tlvs(out.Written()); auto tlv = tlvs.Next();) count += tlv->type == TLV_TNQHAI_SRH_IID_INFO;
        perMessage.push_back(count);
        // Between messages the batch holds the SID to go on from: after records 0 to 14 that is
        // 15, then 30. When the stage is done it is back at zero.
        resumes.push_back(batch.srhSid[15]);
    }
    EXPECT_THAT(perMessage, testing::ElementsAre(15, 15, 10));
    EXPECT_THAT(resumes, testing::ElementsAre(15, 30, 0));
    EXPECT_EQ(batch.stage, BatchStage::AssociatedGroups);
}

TEST_F(SrhBackup, ACutSidStackOrRecordReadsNothingBeyondItsEnd) {
    const std::vector<uint8_t> stack = Hex("0066 0020 01 000000 00000042" + kSidTlv);
    // Runs through the lengths 0 to 31 of a value of 32 bytes; the full length is left out, as it
    // would be read.
    for (size_t length = 0; length < stack.size() - sizeof(TlvHeader); ++length) {
        SCOPED_TRACE(length);
        // The cut value is copied into a vector of its own size, so that nothing valid lies behind
        // its end.
        const std::vector<uint8_t> value(stack.begin() + 4, stack.begin() + 4 + static_cast<ptrdiff_t>(length));
        TNQ_SID_STACK_S read{};
        EXPECT_EQ(TNQ_SlaveDecTlvSrhSidStack({TLV_TNQHAI_SRH_SIDSTACK_S, value}, read, ctx), TNQ_ERR);
        Asserted();  // cut before its count, it reads as a stack of no SID
        SidRoute route{};
        // Unlike the stack, a SID record may be of any length, even 0, since missing fields are
        // taken as zero.
        EXPECT_EQ(TNQ_SlaveDecTlvBackupUpdSrhIidInfo({TLV_TNQHAI_SRH_IID_INFO, value}, route, ctx), TNQ_OK);
    }
}

// ---- The standby ----

TEST_F(SrhBackup, TheStandbyRebuildsAStackUnderTheMastersIndexAndFreesTheOldOne) {
    TNQ_LSP_CB_S& lsp = AddSrhLsp();
    const uint32_t oldIndex = FreshIndex();
    ASSERT_EQ(TNQ_SlaveUpdateSrhLsp(lsp, SidBackup(lsp, 5, oldIndex), ctx), TNQ_OK);
    ASSERT_EQ(lsp.Ipv6SIDLsp->SIDNum, 5);

    // The master's new index is one that this board holds already.
    const uint32_t newIndex = FreshIndex();
    ASSERT_EQ(TNQ_SlaveUpdateSrhLsp(lsp, SidBackup(lsp, 3, newIndex), ctx), TNQ_OK);
    ASSERT_NE(lsp.Ipv6SIDLsp, nullptr);
    EXPECT_EQ(lsp.Ipv6SIDLsp->SIDNum, 3);
    EXPECT_EQ(lsp.Ipv6SIDLsp->SIDStackIndex, newIndex);
    EXPECT_EQ(lsp.Ipv6SIDLsp->lsp, &lsp);
    EXPECT_EQ(lsp.Ipv6SIDLsp->sids[2].sid[15], 3);
    // The old index must be back in the pool, or each change of a stack would use one up.
    EXPECT_TRUE(IndexIsFree(oldIndex));
    EXPECT_FALSE(IndexIsFree(newIndex));

    // An empty stack leaves the LSP without one.
    EXPECT_EQ(TNQ_SlaveUpdateSrhLsp(lsp, SidBackup(lsp, 0, 0), ctx), TNQ_OK);
    EXPECT_TRUE(Asserted());
    EXPECT_EQ(lsp.Ipv6SIDLsp, nullptr);
    EXPECT_TRUE(IndexIsFree(newIndex));
}

TEST_F(SrhBackup, TheStandbyTakesASidStackOnlyForAnSrhLsp) {
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::Ipv6, 7), NodeRole::Ingress);
    // The LSP has an IPv6 key and no SRH type. The update is refused, and no stack may be left
    // hanging on the LSP.
    EXPECT_EQ(TNQ_SlaveUpdateSrhLsp(lsp, SidBackup(lsp, 2, FreshIndex()), ctx), TNQ_ERR_FAILED);
    EXPECT_EQ(lsp.Ipv6SIDLsp, nullptr);
}

TEST_F(SrhBackup, TheStandbyKeepsSidRecordsUntilTheirDelete) {
    const auto update = [&](uint32_t iid) {
        return Hex("0067 0020 " + kSidHex + HexText(BytesOf(be32{iid})) + "00000022 01 01 40 00 00000033");
    };
    EXPECT_EQ(TNQ_SlaveProcUpdSrhIidInfoMsg(TlvAt(update(0x11)), ctx), TNQ_OK);
    const TNQ_SRH_SID_INFO_S* record = TNQ_SRH_GetSidInfo(kSid, ctx);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::tuple(record->IID, record->SubState), std::tuple(0x11u, 0));
    EXPECT_EQ(TNQ_SlaveProcUpdSrhIidInfoMsg(TlvAt(update(0x12)), ctx), TNQ_OK);
    // The second update changes the record in place: the pointer taken before stays valid and
    // shows the new IID.
    EXPECT_EQ(TNQ_SRH_GetSidInfo(kSid, ctx), record);
    EXPECT_EQ(record->IID, 0x12u);

    // This address starts with 3001, not 2001, and has no record. Deleting it is answered with
    // TNQ_OK and must leave the record of kSid alone.
    EXPECT_EQ(TNQ_SlaveProcDelSrhIidInfoMsg(TlvAt(Hex("0068 0010 30010db8 00000000 00000000 00000005")), ctx), TNQ_OK);
    EXPECT_NE(TNQ_SRH_GetSidInfo(kSid, ctx), nullptr);
    EXPECT_EQ(TNQ_SlaveProcDelSrhIidInfoMsg(TlvAt(Hex("0068 0010 " + kSidHex)), ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SRH_GetSidInfo(kSid, ctx), nullptr);
}

}  // namespace
