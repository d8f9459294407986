// SR-TE in backups, written out by hand: label stacks, stick labels, the down of an SR-TE LSP, binding SIDs,
// their releases and answers, and their stages of the batch.
#include "ha/feature_backup.h"
#include "ha/feature_standby.h"
#include "store/srte.h"
#include "tests/ha/backup_test.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Gives the output of an encoder in the same text form that HexText makes of the expected strings.
std::string Written(const std::function<void(TlvWriter&)>& write) { return HexText(sim::Compose(write)); }

// The value of a TLV, in a buffer of its own so that a read past its end is seen.
struct CutTlv {
    // Copies only the first valueLength bytes behind the header and ignores the length that the
    // header states. The caller must keep valueLength within what follows the header, as it isn't
    // checked here.
    CutTlv(Bytes whole, size_t valueLength)
        : type(Load<TlvHeader>(whole).usTlvType),
          value(whole.begin() + sizeof(TlvHeader), whole.begin() + sizeof(TlvHeader) + valueLength) {}
    Tlv Get() const { return {type, value}; }
    uint16_t type;
    std::vector<uint8_t> value;
};

// The labels of a stack TLV behind the fixed part of a stick label: label 300, XC index 9, PLSP id 4, the
// agent's label, ready, code 0. A stack's fixed part that is cut short leaves the stick label's so too.
std::vector<uint8_t> AsStickLabel(Bytes stackTlv) {
    // Turns a stack TLV into the stick label TLV with the same count and labels, so that one table
    // of cases serves both decoders.
    const Tlv tlv = TlvAt(stackTlv);
    std::vector<uint8_t> bytes = Hex("0059 0000 0000012c 00 000000 00000000 00000009 00000004 01 03 00 00");
    // Byte 8 is the label count: it follows 4 bytes of header and 4 of label. It takes the count
    // from the first byte of the stack's value.
    bytes[8] = tlv.value.empty() ? 0 : tlv.value[0];
    // A stack's fixed part is 8 bytes. If it is shorter, one byte is dropped here as well, which
    // leaves 23 of the 24 bytes of a stick label's fixed part.
    if (tlv.value.size() < 8) bytes.pop_back();
    if (tlv.value.size() > 8) bytes.insert(bytes.end(), tlv.value.begin() + 8, tlv.value.end());
    // The length is filled in last, high byte first, once the labels are in place. With two labels
    // of 12 bytes each it is 24 + 24 = 48, or 0x30.
    const size_t length = bytes.size() - sizeof(TlvHeader);
    bytes[2] = static_cast<uint8_t>(length >> 8);
    bytes[3] = static_cast<uint8_t>(length);
    return bytes;
}

// The labels 100 and 200 with the second values 1 and 2, just as NewStack(2, ...) fills them. Each
// sub-TLV is 12 bytes with its header.
const std::string kTwoLabels = "0057 0008 00000064 01 000000 0057 0008 000000c8 02 000000 ";

class SrTeBackup : public BackupTest {
protected:
    // Deleting a stick label must also unlink it, or the first loop would not end. Binding SIDs
    // are unlinked by PopFirst and then only need to be freed.
    ~SrTeBackup() override {
        while (TNQ_STICK_LABEL_CB_S* stick = ctx.lsps.stickLabelsByXcIndex.First()) {
            TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
        }
        while (TNQ_BINDING_SID_CB_S* sid = ctx.lsps.bindingSids.PopFirst()) TNQ_Delete(sid);
    }

    // Collects the used slots in their order; a line of 0 marks an unused one. The number of texts
    // lets a test see that a call has added no error.
    std::vector<std::string> LastErrors() const {
        std::vector<std::string> texts;
        for (const LastError& error : ctx.diag.lastErrors) {
            if (error.line != 0) texts.emplace_back(error.text.c_str());
        }
        return texts;
    }
    std::string LastErrorText() const { return LastErrors().empty() ? "" : LastErrors().back(); }

    // The stack isn't tied to an owner here. The caller has to attach it to an LSP or a stick
    // label, through which it is released later. The count must fit the label array.
    TNQ_SRTE_STACK_CB_S& NewStack(size_t labels, uint32_t index) {
        auto& stack = Made(TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx));
        stack.LabelStackIndex = index;
        stack.LabelNum = static_cast<uint8_t>(labels);
        for (size_t i = 0; i < labels; ++i) {
            stack.labels[i] = {static_cast<uint32_t>(100 * (i + 1)), static_cast<uint8_t>(i + 1)};
        }
        return stack;
    }

    TNQ_STICK_LABEL_CB_S& AddStickLabel(uint32_t label, uint32_t plspId, size_t labels) {
        auto& stick =
            Made(TNQ_CreateSrTeStickLabelCb({.uiStickLabel = label, .uiPlspId = plspId}, IndexMode::Fresh, ctx));
        // Zero labels means no stack at all, not an empty one, and the pointer to it stays as
        // creation left it.
        if (labels > 0) {
            stick.SrteLabeStack = &NewStack(labels, 0);
            // The link goes both ways, and the flag marks the stack as that of a stick label.
            // LabelNum on the stick label repeats the count of the stack and must agree with it.
            stick.SrteLabeStack->stickLabel = &stick;
            stick.SrteLabeStack->Flag = TNQ_STACK_OF_STICK_LABEL;
            stick.LabelNum = static_cast<uint8_t>(labels);
        }
        return stick;
    }

    static HaiIdEntry IdEntry(HaiKind kind, uint32_t key) {
        HaiIdEntry entry{};
        entry.kind = kind;
        entry.key = key;
        return entry;
    }

    // Packs into a buffer of the given size; gives the result and what was written.
    std::pair<Result, std::string> Pack(HaiPacker* packer, const HaiEntry& entry, size_t room) {
        std::vector<uint8_t> buffer(room);
        TlvWriter out(buffer);
        // The message type 1 and the number 5 are fixed, which is why the expected messages begin
        // with their length and then 00 01 00000005.
        const Result result = packer(entry, TNQHAI_PACK_PARA_S{.usMsgType = 1, .uiMsgSn = 5}, out, ctx);
        return {result, HexText(out.Written())};
    }

    // The types of the TLVs of each message of a stage, until it moves on.
    std::vector<std::vector<uint16_t>> Stage(HaiStagePacker* packer, HaiBatchEntry& batch) {
        std::vector<std::vector<uint16_t>> messages;
        const BatchStage stage = batch.stage;
        // Ends when the packer moves the stage on, or after five messages if it never does.
        while (batch.stage == stage && messages.size() < 5) {
            std::vector<uint8_t> buffer(TNQ_MAX_MSG_LEN);
            TlvWriter out(buffer);
            packer(batch, out, ctx);
            auto& types = messages.emplace_back();
            for (TlvReader tlvs(out.Written()); auto tlv = tlvs.Next();) types.push_back(tlv->type);
        }
        return messages;
    }
};

TEST_F(SrTeBackup, AnLspsStackIsWrittenWithItsIndexAndItsLabelsInOrder) {
    TNQ_LSP_CB_S& lsp = AddLsp(P2pKeyOf(7));
    TNQ_SRTE_STACK_CB_S& stack = NewStack(2, 0);
    stack.IsLabelDown = true;
    // From here on the stack belongs to the LSP; the release at the end of the test takes it off
    // again.
    TNQ_AttachSrTeLspStack(lsp, stack, ctx);
    // The value is 0x20 bytes: count 02, the label-down mark 01, two zero bytes, an index of 0,
    // and 24 bytes of labels.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiSrTeLabelStackTlv(lsp, out, ctx); }),
              HexText("0058 0020 02 01 0000 00000000" + kTwoLabels));

    TNQ_SRTE_LABEL_STACK_S read{};
    ASSERT_EQ(TNQ_SlaveDecTlvSrTeLabelStack(TlvAt(Hex("0058 0020 02 01 0000 00000033" + kTwoLabels)), read, ctx),
              TNQ_OK);
    EXPECT_EQ(std::tuple(read.ucLabelNum, read.isLabelDown, read.stackIndex), std::tuple(2, 1, 0x33u));
    EXPECT_THAT(std::span(read.labels).first(2), ElementsAre(SrTeLabel{100, 1}, SrTeLabel{200, 2}));
    TNQ_ReleaseSrTeLspCb(&lsp, nullptr, stack, ctx);
}

TEST_F(SrTeBackup, AStackIsReadOnlyWhereItsCountAndLengthsAgree) {
    struct Case {
        const char* what;
        std::string stackTlv;  // TLV 88, and the same labels in a TLV 89
        Result result;
        const char* error;
    };
    const std::string label = "0057 0008 00000064 01 000000 ";
    // A label takes 12 bytes after a fixed part of 8. With 0x14, or 20, there is room for one: too
    // much for a count of 0 and too little for a count of 2. 0x2c is 44, room for three. As with
    // SIDs, surplus bytes give a length error and missing labels a count error. A count of 0x0c,
    // or 12, is refused for the count itself.
    const Case cases[] = {
        {"no label in no room", "0058 0008 00 00 0000 00000000", TNQ_OK, nullptr},
        {"no label with room for one", "0058 0014 00 00 0000 00000000" + label, TNQ_ERR, "check tlv length failed"},
        {"a count without labels", "0058 0008 01 00 0000 00000000", TNQ_ERR, "check label count failed"},
        {"a fixed part cut short", "0058 0004 01 00 0000", TNQ_ERR, "check tlv length failed"},
        {"a label beyond the count", "0058 002c 02 00 0000 00000000" + kTwoLabels + label, TNQ_ERR,
         "check tlv length failed"},
        {"fewer labels than the count", "0058 0014 02 00 0000 00000000" + label, TNQ_ERR, "check label count failed"},
        {"more than eleven", "0058 0008 0c 00 0000 00000000", TNQ_ERR, "label count exceeds maxium value"},
        {"a sub-TLV of no length", "0058 000c 01 00 0000 00000000 0057 0000", TNQ_ERR,
         "the tlv type or length is invalid"},
        {"a sub-TLV of no type that overruns", "0058 000c 01 00 0000 00000000 0000 0040", TNQ_ERR,
         "the tlv type or length is invalid"},
        {"a foreign sub-TLV takes a place", "0058 0020 02 00 0000 00000000" + label + "005a 0008 00000001 00000000",
         TNQ_OK, "Get unknown TLV type[90]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> stackBytes = Hex(c.stackTlv);
        // Counted before the decoding, so that a row without an error text can prove that nothing
        // was reported. For such a row the substring check gets an empty text, which matches
        // anything.
        const size_t errors = LastErrors().size();
        TNQ_SRTE_LABEL_STACK_S stack{};
        EXPECT_EQ(TNQ_SlaveDecTlvSrTeLabelStack(TlvAt(stackBytes), stack, ctx), c.result);
        EXPECT_THAT(LastErrorText(), HasSubstr(c.error ? c.error : ""));
        if (!c.error) {
            EXPECT_EQ(LastErrors().size(), errors);
        }

        TNQ_STICK_LABEL_CB_S image{};
        TNQ_COMMON_LSP_MSG_S request{};
        // The stick label decoder must come to the same result for the same labels. It splits what
        // it reads: the stick label's own fields go to the image and the labels to the request.
        EXPECT_EQ(TNQ_SlaveDecTlvBackupStickLabel(TlvAt(AsStickLabel(stackBytes)), image, request, ctx), c.result);
        Asserted();  // a stack of no label is reported, and read
        if (c.result == TNQ_OK) {
            EXPECT_EQ(std::tuple(image.StickLabel, image.LspXcIndex, image.PLspId, image.StickLabelStatus),
                      std::tuple(300u, 9u, 4u, TNQ_LABEL_STATUS_READY));
            EXPECT_TRUE(image.LocalAllocFlag);
            // For the stack of no label both sides are 0; for the one with a foreign sub-TLV both
            // are label 100.
            EXPECT_EQ(request.stSrTeLabelStack.labels[0].uiLabel, stack.labels[0].uiLabel);
            EXPECT_EQ(request.stSrTeLabelStack.labels[1], SrTeLabel{}) << "a foreign place stays empty";
        }
    }
}

TEST_F(SrTeBackup, AStickLabelGoesOverWithItsOwnPartAndTheLabelsOfItsStack) {
    TNQ_STICK_LABEL_CB_S& stick = AddStickLabel(300, 4, 2);
    stick.LocalAllocFlag = true;
    stick.StickLabelStatus = TNQ_LABEL_STATUS_READY;
    stick.SrteLabeStack->LabelStackIndex = 0;
    // The cross-connect index comes from the pool, so the expected text is put together from the
    // value actually given.
    const std::string xc = HexText(BytesOf(be32{stick.LspXcIndex}));
    // Length 0x30 is 24 bytes of fixed part and two labels. The bytes 01 03 are the local
    // allocation flag and the ready status set above.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiUpdStickLabel(stick, out, ctx); }),
              HexText("0059 0030 0000012c 02 000000 00000000" + xc + "00000004 01 03 00 00" + kTwoLabels));

    // One without a stack goes with no labels, which the standby reads as a stick label without a stack.
    TNQ_STICK_LABEL_CB_S& bare = AddStickLabel(301, 5, 0);
    const std::string bareXc = HexText(BytesOf(be32{bare.LspXcIndex}));
    // Only the fixed part is left, 0x18 or 24 bytes. The status is 03 although the test sets none
    // on this stick label.
    const std::string bareTlv = "0059 0018 0000012d 00 000000 00000000" + bareXc + "00000005 00 03 00 00";
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeHaiUpdStickLabel(bare, out, ctx); }), HexText(bareTlv));
    TNQ_STICK_LABEL_CB_S image{};
    TNQ_COMMON_LSP_MSG_S request{};
    EXPECT_EQ(TNQ_SlaveDecTlvBackupStickLabel(TlvAt(Hex(bareTlv)), image, request, ctx), TNQ_OK);
    EXPECT_EQ(request.stSrTeLabelStack.ucLabelNum, 0);
}

TEST_F(SrTeBackup, AStickLabelPackerAsksForTheRoomOfItsLabels) {
    TNQ_STICK_LABEL_CB_S& stick = AddStickLabel(300, 4, TNQ_MAX_SRTE_LABELS);
    const HaiIdEntry entry = IdEntry(HaiKind::StickLabel, stick.StickLabel);
    // With eleven labels the message takes 12 + 4 + 24 + 11 * 12 = 172 bytes, so 171 is the
    // largest room that must be refused. The error text gives the same numbers as 0xac and 0xab.
    EXPECT_EQ(Pack(TNQ_PackMsgRbUpdStickLabel, entry, 171).first, TNQ_ERR_NO_ROOM);
    EXPECT_THAT(LastErrorText(), HasSubstr("to pack the rb Stick Label msg[usMsgLen = 0xac], [usBufferLen = 0xab]"));
    const auto [result, message] = Pack(TNQ_PackMsgRbUpdStickLabel, entry, 172);
    EXPECT_EQ(result, TNQ_OK);
    EXPECT_EQ(message.substr(0, HexText("00ac 00 01 00000005 00000000").size()),
              HexText("00ac 00 01 00000005 00000000"));
    // The bare TLV lacks the 12 bytes of message header and so needs 160.
    EXPECT_EQ(Pack(TNQ_PackTlvRbUpdStickLabel, entry, 159).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackTlvRbUpdStickLabel, entry, 160).first, TNQ_OK);
    // No stick label 999 exists. The room is ample, so the failure can only come from the lookup.
    EXPECT_EQ(Pack(TNQ_PackMsgRbUpdStickLabel, IdEntry(HaiKind::StickLabel, 999), 400).first, TNQ_ERR_CANNOT_PACK);
}

TEST_F(SrTeBackup, TheReleaseOfAStickLabelAndItsAnswer) {
    const HaiIdEntry entry = IdEntry(HaiKind::StickLabel, 300);
    // No stick label 300 exists in this test: the release is packed from the key in the entry
    // alone. It takes 12 + 4 + 4 = 20 bytes.
    EXPECT_EQ(Pack(TNQ_EncodeRBDelStickLabelMsg, entry, 19).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_EncodeRBDelStickLabelMsg, entry, 20).second,
              HexText("0014 00 01 00000005 00000000 0071 0004 0000012c"));
    EXPECT_EQ(Pack(TNQ_PackTlvRbDelStickLabelInfo, entry, 8).second, HexText("0071 0004 0000012c"));

    // The release TLV holds only the label, so the transaction number has to be in the record
    // already for the answer to carry it back.
    LabelReleaseRecord release{.transNum = 5};
    ASSERT_EQ(TNQ_SlaveDecTlvBackupDelStickLabelInfo(TlvAt(Hex("0071 0004 0000012c")), release, ctx), TNQ_OK);
    EXPECT_EQ(release.label, 300u);
    release.retCode = AnswerCode::InvalidData;
    const TNQHAI_PACK_PARA_S answerPack{.usMsgType = 3, .ucRspFlag = true, .uiMsgSn = 5};
    // The response flag shows as 80 in front of the message type 03. The value has 12 bytes:
    // transaction number 5, code 4 and label 300.
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeMsgRBDelStickLabelAck(release, answerPack, out, ctx); }),
              HexText("001c 80 03 00000005 00000000 0072 000c 00000005 00000004 0000012c"));

    // An answer of code 4 is still an answer; one of another length is none.
    LabelReleaseRecord answer{};
    ASSERT_EQ(TNQ_DecTlvHaiRealDelStickLabelAck(TlvAt(Hex("0072 000c 00000005 00000004 0000012c")), answer, ctx),
              TNQ_OK);
    EXPECT_EQ(std::tuple(answer.transNum, answer.retCode, answer.label), std::tuple(5u, AnswerCode::InvalidData, 300u));
    // A value of 8 bytes ends before the label, and an answer that doesn't name its label is
    // refused, not padded with zeros.
    EXPECT_EQ(TNQ_DecTlvHaiRealDelStickLabelAck(TlvAt(Hex("0072 0008 00000005 00000004")), answer, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("check msg length failed when decode rb release  stick label rsp msg"));
}

// One whose release is with the standby is passed over.
TEST_F(SrTeBackup, TheBatchSendsFifteenStickLabelsAMessageThenMovesToSrhSids) {
    for (uint32_t n = 0; n < 16; ++n) AddStickLabel(300 + n, 10 + n, 2);
    // One stick label sorts before the sixteen and one behind them, so the batch has to pass over
    // such an entry at the start as well as at the end. They take no place in a message: the split
    // is still 15 and 1.
    AddStickLabel(299, 9, 2).StickLabelStatus = TNQ_LABEL_STATUS_REP_SENT;
    AddStickLabel(320, 30, 2).StickLabelStatus = TNQ_LABEL_STATUS_REP_SENT;
    HaiBatchEntry batch{};
    batch.stage = BatchStage::StickLabels;
    const auto messages = Stage(TNQ_PackTnqHaiMsgBBUpdStickLabel, batch);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::vector<uint16_t>(15, TLV_TNQHAI_SRTE_STICKLABELSTACK));
    EXPECT_EQ(messages[1], std::vector<uint16_t>(1, TLV_TNQHAI_SRTE_STICKLABELSTACK));
    EXPECT_EQ(batch.stage, BatchStage::SrhIids);
    // The place to go on from is cleared when the stage is done.
    EXPECT_EQ(batch.stickLabel, 0u);
}

TEST_F(SrTeBackup, AnLspsDownCarriesItsKeyInTheFormOfItsType) {
    // This LSP isn't in any table; the two encoders called below work from the structure alone.
    // The packers further down look theirs up by its cross-connect index and so need one that is
    // held.
    TNQ_LSP_CB_S lsp{};
    lsp.LspXcIndex = 0x21;
    lsp.RsvpInstanceID = 3;
    lsp.LspType = TNQ_LSP_TYPE_SRTE;
    lsp.LsrRole = NodeRole::Ingress;
    lsp.GfdLspState = FaultState::Down;
    // The value of 0x2c, or 44, bytes is 20 of fixed part and 24 for the key TLV that follows.
    // 0400 is the SR-TE type, 01 the ingress role and 02 the down state.
    const std::string head = "006b 002c 00000021 00000000 00000003 0400 01 000000 02 00 ";
    lsp.key = P2pKeyOf(7);
    EXPECT_EQ(Written([&](TlvWriter& out) {
                  // Held until the key is written too, because the length of the outer TLV covers
                  // both the fixed part and the key.
                  const auto tlv = out.Open(TLV_TNQHAI_SRTE_LSP_DOWN);
                  TNQ_EncHaiUpdL1LspInfoForLabelDown(lsp, out, ctx);
                  TNQ_EncodeTlvLspKey(lsp.key, out, ctx);
              }),
              HexText(head + "000a 0014 09090909 0001 0007 01010101 01010101 00000000"));

    TNQ_LSP_CB_S& held = AddLsp(LspKeyOf(LspKeyType::Ipv6, 7));
    // Both type bits go over, which gives 2400 on the wire in place of 0400.
    held.LspType = TNQ_LSP_TYPE_SRTE | TNQ_LSP_TYPE_IPV6;
    HaiLspEntry entry{};
    entry.kind = HaiKind::SrTeLsp;
    entry.xcIndex = held.LspXcIndex;
    // An IPv6 key TLV takes 40 bytes where the other form takes 24. The value is therefore 20 + 40
    // = 60 bytes, the TLV 64 and the message 76.
    EXPECT_EQ(Pack(TNQ_PackMsgRbUpdSrTeLspDown, entry, 75).first, TNQ_ERR_NO_ROOM);
    const auto [result, message] = Pack(TNQ_PackMsgRbUpdSrTeLspDown, entry, 76);
    ASSERT_EQ(result, TNQ_OK);
    const std::string xc = HexText(BytesOf(be32{held.LspXcIndex}));
    EXPECT_EQ(message,
              HexText("004c 00 01 00000005 00000000 006b 003c" + xc + "00000000 00000000 2400 02 000000 00 00" +
                      "0064 0024 2001 0900 00*12 0001 0007 2001 0100 00*12"));
    EXPECT_EQ(Pack(TNQ_PackTnqHaiTlvRBSrTeLspDownInfo, entry, 63).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackTnqHaiTlvRBSrTeLspDownInfo, entry, 64).first, TNQ_OK);
    // No LSP has this index, so the same room that was enough a moment ago now ends in a failed
    // lookup.
    entry.xcIndex = 0x7777;
    EXPECT_EQ(Pack(TNQ_PackTnqHaiTlvRBSrTeLspDownInfo, entry, 64).first, TNQ_ERR_CANNOT_PACK);
}

TEST_F(SrTeBackup, ACutStackReadsNothingBeyondItsEnd) {
    const std::vector<uint8_t> stick =
        Hex("0059 0030 0000012c 02 000000 00000000 00000009 00000004 01 03 00 00" + kTwoLabels);
    const std::vector<uint8_t> stack = Hex("0058 0020 02 01 0000 00000033" + kTwoLabels);
    // Covers the lengths 0 to 47 of the stick label's 48 bytes. Even a cut that falls exactly
    // between two labels is an error, because the count still says two.
    for (size_t length = 0; length < stick.size() - sizeof(TlvHeader); ++length) {
        SCOPED_TRACE(length);
        const CutTlv cut(stick, length);
        TNQ_STICK_LABEL_CB_S image{};
        TNQ_COMMON_LSP_MSG_S request{};
        EXPECT_EQ(TNQ_SlaveDecTlvBackupStickLabel(cut.Get(), image, request, ctx), TNQ_ERR);
        // The stack's value is only 32 bytes long. From that length on it would be whole, or the
        // copy would reach past its end, so only the stick label is cut further.
        if (length >= stack.size() - sizeof(TlvHeader)) continue;
        TNQ_SRTE_LABEL_STACK_S read{};
        // The temporary CutTlv lives until the end of the full expression, so its buffer is still
        // there while the decoder reads.
        EXPECT_EQ(TNQ_SlaveDecTlvSrTeLabelStack(CutTlv(stack, length).Get(), read, ctx), TNQ_ERR);
        Asserted();  // a stack cut before its count reads as one of no label
    }
}

TEST_F(SrTeBackup, TheStandbyReadsAnLspsDownWithEitherKey) {
    const std::string head = "006b 002c 00000021 00000000 00000003 0400 01 000000 02 00 ";
    const std::string p2pKey = "000a 0014 09090909 0001 0007 01010101 01010101 00000000";
    TNQ_COMMON_LSP_MSG_S request{};
    ASSERT_EQ(TNQ_SlaveDecTlvSrTeLspDown(TlvAt(Hex(head + p2pKey)), request, ctx), TNQ_OK);
    // The state arrives as the plain number 2, the value that FaultState::Down has on the wire.
    EXPECT_EQ(std::tuple(request.LspXcIndex, request.usLspKind, request.ucLsrRole, request.GfdLspState),
              std::tuple(0x21u, TNQ_LSP_TYPE_SRTE, NodeRole::Ingress, 2));
    EXPECT_EQ(request.stLspKey, P2pKeyOf(7));

    const std::string ipv6 =
        "006b 003c 00000021 00000000 00000003 2400 01 000000 02 00 "
        "0064 0024 2001 0900 00*12 0001 0007 2001 0100 00*12";
    // A second request, so that the IPv6 key is not read over what the first one left behind.
    TNQ_COMMON_LSP_MSG_S ipv6Request{};
    ASSERT_EQ(TNQ_SlaveDecTlvSrTeLspDown(TlvAt(Hex(ipv6)), ipv6Request, ctx), TNQ_OK);
    EXPECT_EQ(ipv6Request.stLspKey, LspKeyOf(LspKeyType::Ipv6, 7));

    // Cut anywhere, it is refused; without a key too.
    const std::vector<uint8_t> whole = Hex(ipv6);
    for (size_t length = 0; length < whole.size() - sizeof(TlvHeader); ++length) {
        SCOPED_TRACE(length);
        TNQ_COMMON_LSP_MSG_S cutRequest{};
        // A cut at 20 bytes falls exactly behind the fixed part. Everything but the key is there,
        // and its absence alone makes the result an error.
        EXPECT_EQ(TNQ_SlaveDecTlvSrTeLspDown(CutTlv(whole, length).Get(), cutRequest, ctx), TNQ_ERR);
    }
}

// ---- Binding SIDs ----

TEST_F(SrTeBackup, ABindingSidGoesOverWithItsTunnelAndItsReleaseIsAnswered) {
    Made(TNQ_CreateBindingSidCb(0x4e21, 6, ctx));
    const HaiIdEntry entry = IdEntry(HaiKind::BindingSid, 0x4e21);
    // The pair of SID and tunnel takes 8 bytes: 12 as a TLV and 24 as a message. The release holds
    // the SID alone and takes 8 and 20.
    EXPECT_EQ(Pack(TNQ_PackMsgRbUpdBindingSid, entry, 23).first, TNQ_ERR_NO_ROOM);
    EXPECT_EQ(Pack(TNQ_PackMsgRbUpdBindingSid, entry, 24).second,
              HexText("0018 00 01 00000005 00000000 006e 0008 00004e21 00000006"));
    EXPECT_EQ(Pack(TNQ_PackTlvRbUpdBindingSidInfo, entry, 12).second, HexText("006e 0008 00004e21 00000006"));
    EXPECT_EQ(Pack(TNQ_EncodeRBDelBindingSidMsg, entry, 20).second,
              HexText("0014 00 01 00000005 00000000 006f 0004 00004e21"));
    EXPECT_EQ(Pack(TNQ_PackTlvRbDelBindingSidInfo, entry, 7).first, TNQ_ERR_NO_ROOM);

    BindingSidPair pair{};
    // An update cut down to the SID is accepted, with a tunnel index of 0. The answer to a release
    // is stricter: it must have its full 12 bytes, as the last check shows.
    ASSERT_EQ(TNQ_SlaveDecTlvBackupUpdBindingSid(TlvAt(Hex("006e 0004 00004e21")), pair, ctx), TNQ_OK);
    EXPECT_EQ(std::tuple(pair.BindingSid, pair.TunnelNameIndex), std::tuple(0x4e21u, 0u));

    const LabelReleaseRecord release{.transNum = 9, .retCode = AnswerCode::Success, .label = 0x4e21};
    const TNQHAI_PACK_PARA_S answerPack{.usMsgType = 3, .ucRspFlag = true, .uiMsgSn = 9};
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeMsgRBDelBindingSidAck(release, answerPack, out, ctx); }),
              HexText("001c 80 03 00000009 00000000 0070 000c 00000009 00000001 00004e21"));
    LabelReleaseRecord answer{};
    // Code 4 means that the standby refused the data, yet decoding it succeeds: the result tells
    // whether the answer could be read, and retCode what it says.
    EXPECT_EQ(TNQ_DecTlvHaiRealDelBindingSidAck(TlvAt(Hex("0070 000c 00000009 00000004 00004e21")), answer, ctx),
              TNQ_OK);
    EXPECT_EQ(answer.retCode, AnswerCode::InvalidData);
    EXPECT_EQ(TNQ_DecTlvHaiRealDelBindingSidAck(TlvAt(Hex("0070 0008 00000009 00000004")), answer, ctx), TNQ_ERR);
}

TEST_F(SrTeBackup, ABindingSidFreedBeforeItIsPackedIsNotSent) {
    // 0x4e22 is 20002, the number in the error text. No such binding SID is created, which is how
    // one looks that was freed while its entry still waited to be packed.
    const HaiIdEntry entry = IdEntry(HaiKind::BindingSid, 0x4e22);
    EXPECT_EQ(Pack(TNQ_PackMsgRbUpdBindingSid, entry, 100).first, TNQ_ERR_CANNOT_PACK);
    EXPECT_THAT(LastErrorText(), HasSubstr("Do not find the binding-sid by key (20002)"));
    EXPECT_EQ(Pack(TNQ_PackTlvRbUpdBindingSidInfo, entry, 100).first, TNQ_ERR_CANNOT_PACK);
}

// Only granted ones go: one whose release is with the standby, and one not yet or no longer asked for or
// still waiting for its grant, are passed over.
TEST_F(SrTeBackup, TheBatchSendsFifteenBindingSidsAMessageAndHandsTheLastToTheSockets) {
    // Sixteen granted SIDs, 0x4e21 to 0x4e30, are one more than a message takes.
    for (uint32_t n = 0; n < 16; ++n)
        Made(TNQ_CreateBindingSidCb(0x4e21 + n, n + 1, ctx)).LabelState = TNQ_LABEL_STATUS_READY;
    // This one sorts before the granted SIDs and the next three behind them, so that passing over
    // is tried at both ends. The last one, 0x4e42, keeps the state it was created with.
    Made(TNQ_CreateBindingSidCb(0x4e20, 30, ctx)).LabelState = TNQ_LABEL_STATUS_REP_SENT;
    Made(TNQ_CreateBindingSidCb(0x4e40, 31, ctx)).LabelState = TNQ_LABEL_STATUS_REP_SENT;
    Made(TNQ_CreateBindingSidCb(0x4e41, 32, ctx)).LabelState = TNQ_LABEL_STATUS_APPLY;
    Made(TNQ_CreateBindingSidCb(0x4e42, 33, ctx));
    HaiBatchEntry batch{};
    batch.stage = BatchStage::BindingSids;
    const auto messages = Stage(TNQ_PackTnqHaiMsgBBUpdBindingSid, batch);
    // Two messages and no third: the SIDs passed over at the end must not lead to an empty message
    // of their own.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::vector<uint16_t>(15, TLV_TNQHAI_UPD_BINDINGSID_INFO));
    EXPECT_EQ(messages[1], std::vector<uint16_t>(1, TLV_TNQHAI_UPD_BINDINGSID_INFO));
    EXPECT_EQ(batch.stage, BatchStage::Sockets);
    // The batch started zeroed, so this value was put there by the packer as it left the stage;
    // the sockets stage finds it already set.
    EXPECT_EQ(batch.socketHandle, 0x10101010u);
}

}  // namespace
