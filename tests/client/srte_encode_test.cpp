// What TEM and the subscribers are told about SR-TE LSPs and stick labels, against hex written out by hand.
#include "client/feature_codec.h"
#include "client/send.h"
#include "client/srte.h"
#include "client/subs_codec.h"
#include "store/tunnel.h"
#include "tests/client/codec_test.h"
#include "tests/support/client_by_hand.h"
#include "tnq/segment_routing.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using SrTeEncode = CodecTest;

// Begins with the length, so a test can put a different type code in front: 0x24 is 36 bytes, two
// addresses of 16 plus two 16-bit words. "00*13" stands for thirteen zero bytes, which with 2001
// and the last byte make 16.
const std::string kIpv6LspKeyValue = " 0024 2001 00*13 01 2001 00*13 03 0005 0007 ";

// Sets the result and the key and leaves the rest zero. The key's form is what changes the size of
// the packed answer, 48 bytes against 64 in the packer test.
TNQ_RSP_TEM_DATA_S LspAnswer(const TNQ_LSP_KEY_S& key) {
    TNQ_RSP_TEM_DATA_S answer{};
    answer.result = AnswerCode::Success;
    answer.lspKey = key;
    return answer;
}

TEST_F(SrTeEncode, SrTeLspAnswerCarriesTheKeyOfItsForm) {
    const std::string head = " 00000042 01 000000 ";
    // The transaction number 0x42, the result byte and three bytes of padding. With these 8 bytes
    // the outer length is 8 + 4 + 20 = 0x20 for the IPv4 key and 8 + 4 + 36 = 0x30 for an IPv6
    // one. Ipv6 and Srh keys have the same value and differ in the type code alone, 00b0 against
    // 0097.
    const std::pair<TNQ_LSP_KEY_S, std::string> cases[] = {
        {LspKey(), "008a 0020" + head + "0004" + kLspKey},
        {MakeIpv6LspKey(LspKeyType::Ipv6, 7, 5, kIpv6Ends), "008a 0030" + head + "00b0" + kIpv6LspKeyValue},
        {MakeIpv6LspKey(LspKeyType::Srh, 7, 5, kIpv6Ends), "008a 0030" + head + "0097" + kIpv6LspKeyValue},
    };
    for (const auto& [key, expected] : cases) {
        TNQ_LSP_CB_S lsp{};
        lsp.key = key;
        TNQ_RSP_TEM_DATA_S answer{};
        // There is no request here, so the key can come from the block alone. The transaction
        // number is not part of the filled answer; the encoder gets it as an argument.
        TNQ_FillRspTemSrTeLspData(answer, &lsp, nullptr, AnswerCode::Success, ctx);
        EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvAddSrTeLsp(out, answer, 0x42, ctx); }), HexText(expected));
    }
}

TEST_F(SrTeEncode, AnswersWithoutABlockComeFromTheRequest) {
    TNQ_COMMON_LSP_MSG_S request{};
    request.stLspKey = LspKey();
    request.uiStickLabel = 0x123;
    request.uiPlspId = 7;
    TNQ_RSP_TEM_DATA_S lspAnswer{};
    // With a null block the key is copied from the request, so a refused LSP can still be named to
    // TEM. Failed is written as 02.
    TNQ_FillRspTemSrTeLspData(lspAnswer, nullptr, &request, AnswerCode::Failed, ctx);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvAddSrTeLsp(out, lspAnswer, 1, ctx); }),
              HexText("008a 0020 00000001 02 000000 0004" + kLspKey));

    TNQ_RSP_TEM_DATA_S stickAnswer{};
    TNQ_FillRspTemSrTeStickLabelData(stickAnswer, nullptr, &request, AnswerCode::Failed, ctx);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvAddSrTeStickLabel(out, stickAnswer, 2); }),
              HexText("008d 001c 00000002 02 000000 008b 0010 00000123 00000000 00000007 00000000"));

    // When both sources are given the block wins: 0x456 and 8 are written, not the 0x123 and 7 of
    // the request. The answer is the one filled before, so this also shows that a second fill
    // replaces the label and the PLSP id.
    TNQ_STICK_LABEL_CB_S block{};
    block.StickLabel = 0x456;
    block.PLspId = 8;
    TNQ_FillRspTemSrTeStickLabelData(stickAnswer, &block, &request, AnswerCode::Success, ctx);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeTlvAddSrTeStickLabel(out, stickAnswer, 3); }),
              HexText("008d 001c 00000003 01 000000 008b 0010 00000456 00000000 00000008 00000000"));

    // With neither a block nor a request the fill returns without touching the answer. Even the
    // Failed passed in is not stored, so a result of None tells a caller that there is nothing to
    // send.
    TNQ_RSP_TEM_DATA_S untouched{};
    TNQ_FillRspTemSrTeLspData(untouched, nullptr, nullptr, AnswerCode::Failed, ctx);
    EXPECT_EQ(untouched.result, AnswerCode::None);
}

// The notice is sent again until acknowledged; the block of a refused label is gone by then.
TEST_F(SrTeEncode, StickLabelNoticeSaysWhatItWasQueuedWith) {
    const TNQI_STICK_LABEL_ENTRY_S granted{{TnqiGroup::StickLabel, 7}, 0x123, false};
    // The stored label is 0, but a refused entry is written as ffffffff with the last flag 01, so
    // the receiver can't take it for label 0. The 8 of the entry's key is what identifies the
    // request in the notice.
    const TNQI_STICK_LABEL_ENTRY_S refused{{TnqiGroup::StickLabel, 8}, 0, true};
    const auto notice = [&](const TNQI_STICK_LABEL_ENTRY_S& entry) {
        return Written([&](TlvWriter& out) {
            EXPECT_EQ(TNQ_EncodeTlvTnqiServieNotify(out, {.usTlvType = TLV_TNQI_NOTIFY_STICK_LABEL}, entry, ctx),
                      TNQ_OK);
        });
    };
    EXPECT_EQ(notice(granted), HexText("00aa 0010 00ab 000c 00000123 00000007 00 000000"));
    EXPECT_EQ(notice(refused), HexText("00aa 0010 00ab 000c ffffffff 00000008 01 000000"));
    // The calculated length includes the outer header: 4 + 4 + 12 = 20, while the outer length
    // field says 0x10 for what follows it. The two must stay in step, or the room reserved for a
    // notice would not match its bytes.
    EXPECT_EQ(TNQ_CalcNotifyTlvLen(TLV_TNQI_NOTIFY_STICK_LABEL, granted, ctx), 20U);
}

TEST_F(SrTeEncode, LabelStackOfASubscriptionAnswer) {
    // An empty stack is still written, as a TLV with a count of 0 and three bytes of padding.
    TNQ_SRTE_STACK_CB_S stack{};
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeSubsLspLabelStack(out, stack, ctx); }),
              HexText("0085 0004 00 000000"));

    // Each label takes 16 bytes, a 4-byte header and a value of 12, so two labels give 4 + 2 * 16
    // = 0x24.
    stack.LabelNum = 2;
    stack.labels[0] = {0x11111, 1};
    stack.labels[1] = {0x123456, 2};
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeSubsLspLabelStack(out, stack, ctx); }),
              HexText("0085 0024 02 000000  0089 000c 00011111 00000000 01 000000  "
                      "0089 000c 00123456 00000000 02 000000"));

    // A count above the limit is cut down, not refused. The size is 4 + 4 + 11 * 16 = 184, and the
    // count byte, at offset 4 just behind the TLV header, is cut to 11 as well, so a reader never
    // looks for a twelfth label.
    stack.LabelNum = 12;
    const auto full = sim::Compose([&](TlvWriter& out) { TNQ_EncodeSubsLspLabelStack(out, stack, ctx); });
    EXPECT_EQ(full.size(), 184U) << "no more than eleven labels";
    EXPECT_EQ(full[4], 11);
}

TEST_F(SrTeEncode, StickLabelAnswersASubscriptionByXcIndex) {
    TNQ_SUBS_LSP_KEY_S key{};
    key.usLspKeyType = SubscriptionLspKeyType::XcIndex;
    // The third word is the index. It comes back both at the front of the answer and in the key
    // TLV at its end, whereas the stick label 0x123 set below appears nowhere in the expected
    // bytes.
    key.unLspKey.xc = {0, 0, 0x99};
    const auto userData = Hex("0037 0004 0000abcd");
    TNQ_STICK_LABEL_CB_S stickLabel{};
    stickLabel.StickLabel = 0x123;
    const std::string head = " 00000099 00*16 11 000000 0037 0004 0000abcd 0011 000c 00000000 00000000 00000099 ";

    // The message type selects the outer TLV, 0035 for a subscription and 0036 for an update; the
    // body is the same for both. Its length is 24 bytes of head, 8 of user data and 16 of key,
    // 0x30 in all.
    const auto answer = [&](uint16_t msgType) {
        return Written([&](TlvWriter& out) {
            TNQ_EncTlvFindSubsStickLabel(out, {.usMsgType = msgType}, userData, key, stickLabel, ctx);
        });
    };
    EXPECT_EQ(answer(MSG_TNQI_SUBSRIBE), HexText("0035 0030" + head));
    EXPECT_EQ(answer(MSG_TNQI_UPDATE), HexText("0036 0030" + head));

    TNQ_SRTE_STACK_CB_S stack{};
    stack.LabelNum = 1;
    stack.labels[0] = {0x11111, 1};
    // The block refers to its stack by pointer, and null means that no stack TLV is written. With
    // one label the answer grows by 4 + 4 + 16 = 24 bytes, from 0x30 to 0x48, and the stack comes
    // after the key.
    stickLabel.SrteLabeStack = &stack;
    EXPECT_EQ(answer(MSG_TNQI_SUBSRIBE),
              HexText("0035 0048" + head + "0085 0014 01 000000 0089 000c 00011111 00000000 01 000000"));
}

TEST_F(SrTeEncode, SrTpAndBindingSidParts) {
    TNQ_SUBS_LSP_KEY_S key{};
    // Both encoders below read this one field of the key union, so the same 0x321 comes out under
    // type 00a2 and under type 00a8.
    key.unLspKey.remoteLabel = 0x321;
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeSubsSrTpRemoteLabel(out, key, ctx); }),
              HexText("00a2 0004 00000321"));
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeSubsBindingSid(out, key, ctx); }), HexText("00a8 0004 00000321"));

    TNQ_SRTP_REVERSE_ASSOC_S node{};
    // The tunnel id takes 16 bits on the wire and is followed by two bytes of padding, which makes
    // the value 8 bytes long.
    node.remote.ipv4Ingress = 0x04040404;
    node.remote.tunnelId = 9;
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeSrTpReverseTtsi(out, node, ctx); }),
              HexText("007c 0008 04040404 0009 0000"));
}

TEST_F(SrTeEncode, ReverseBindingSidIsCountedAsItIsWritten) {
    StartMaster();
    TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
    request.stTunnelKey = TunnelKey();
    request.usTunnelType = TNQ_TNNL_TYPE_P2P | TNQ_TNNL_TYPE_SRTE;
    request.uiStId = 1007;
    // The length check is handed the LSP and not the tunnel, and has to find the tunnel itself.
    // That is why a real one is created in the context, with a key that goes with the LSP's.
    TNQ_TUNNEL_CB_S* tunnel = TNQ_CreateTunnelCb(request, ctx);
    ASSERT_TRUE(tunnel);
    TNQ_LSP_CB_S lsp{};
    lsp.key = LspKey();
    lsp.LspType = TNQ_LSP_TYPE_SRTE;

    TNQ_SUBS_LSP_KEY_S byUser{};
    byUser.usLspKeyType = SubscriptionLspKeyType::User;
    TNQ_SUBS_LSP_KEY_S byIpv4User{};
    byIpv4User.usLspKeyType = SubscriptionLspKeyType::Ipv4User;
    TNQ_SUBS_LSP_KEY_S byXc{};
    byXc.usLspKeyType = SubscriptionLspKeyType::XcIndex;

    EXPECT_EQ(TNQ_ProcCheckLenForReverseBindingSid(byUser, lsp, ctx), 0U) << "the tunnel has none";
    // A binding SID of 0 counts as none. Once it is set, the two user key types ask for 8 bytes, a
    // 4-byte header and the label, which is what the encoder writes below. An XcIndex key still
    // asks for 0.
    tunnel->ReverseBindingSid = 0x4e21;
    EXPECT_EQ(TNQ_ProcCheckLenForReverseBindingSid(byUser, lsp, ctx), 8U);
    EXPECT_EQ(TNQ_ProcCheckLenForReverseBindingSid(byIpv4User, lsp, ctx), 8U);
    EXPECT_EQ(TNQ_ProcCheckLenForReverseBindingSid(byXc, lsp, ctx), 0U);
    EXPECT_EQ(Written([&](TlvWriter& out) { TNQ_EncodeSubsReverseBindingSid(out, *tunnel, ctx); }),
              HexText("00a7 0004 00004e21"));
    TNQ_DeleteTunnelCb(tunnel, ctx);
}

// ---- Packers ----

TEST_F(SrTeEncode, PackersTakeExactlyTheirRoom) {
    TNQ_RSP_TEM_DATA_S ipv4 = LspAnswer(LspKey());
    TNQ_RSP_TEM_DATA_S ipv6 = LspAnswer(MakeIpv6LspKey(LspKeyType::Ipv6, 7, 5, kIpv6Ends));
    TNQ_RSP_TEM_DATA_S stick{};
    // The answer is held by reference, so the answers above must outlive the table. The needed
    // sizes are all different, which lets the trace in the loop identify the row.
    struct Case {
        TnqiPacker* packer;
        TNQ_RSP_TEM_DATA_S& answer;
        size_t needed;
        const char* shortText;
    };
    // A whole message needs 12 bytes more than its TLV: 48 = 12 + 36, 64 = 12 + 52 and 44 = 12 +
    // 32. The texts give the same sizes in hex, with a buffer that is one byte short.
    const Case cases[] = {
        {TNQ_PackAddSrTeLspAckMsg, ipv4, 48, "the add sr te lsp rsp msg [usMsgLen = 0x30], [usBufferLen = 0x2f]"},
        {TNQ_PackAddSrTeLspAckMsg, ipv6, 64, "the add sr te lsp rsp msg [usMsgLen = 0x40], [usBufferLen = 0x3f]"},
        {TNQ_PackTlvAddSrTeLspAckMsg, ipv4, 36, "the add rsp tlv [usCheckLen = 0x24], [usBufferLen = 0x23]"},
        {TNQ_PackTlvAddSrTeLspAckMsg, ipv6, 52, "the add rsp tlv [usCheckLen = 0x34], [usBufferLen = 0x33]"},
        {TNQ_PackAddSrTeStickLabelAckMsg, stick, 44, "stick label rsp msg[usMsgLen = 0x2c], [usBufferLen = 0x2b]"},
        {TNQ_PackTlvAddSrTeStickLabelAck, stick, 32, "stick label rsp tlv [CheckLen = 0x20], [BufferLen = 0x1f]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needed);
        std::vector<uint8_t> exact(c.needed);
        TlvWriter fits(exact);
        EXPECT_EQ(c.packer(c.answer, {.uiMsgSn = 5}, fits, ctx), TNQ_OK);
        EXPECT_EQ(fits.Length(), c.needed);

        // One byte too few must be noticed before the first write, because a half-written TLV
        // would spoil a message that is being shared with other answers.
        std::vector<uint8_t> tooShort(c.needed - 1);
        TlvWriter over(tooShort);
        EXPECT_EQ(c.packer(c.answer, {.uiMsgSn = 5}, over, ctx), TNQ_ERR_NO_ROOM);
        EXPECT_EQ(over.Length(), 0U) << "nothing is written";
        EXPECT_THAT(LastErrorText(), HasSubstr(c.shortText));
    }
    // Running out of room is reported by the return code and the error text; it raises no fault on
    // the board.
    EXPECT_THAT(firstBoard.TakeFaults(), IsEmpty());
}

TEST_F(SrTeEncode, WholeStickLabelAnswerMessage) {
    TNQ_RSP_TEM_DATA_S answer{};
    answer.result = AnswerCode::Success;
    answer.stickLabel = 0x123;
    answer.plspId = 7;
    // The transaction number 0x42 is written twice, in the message header and at the start of the
    // TLV.
    EXPECT_EQ(Written([&](TlvWriter& out) {
                  EXPECT_EQ(TNQ_PackAddSrTeStickLabelAckMsg(answer, {.uiMsgSn = 0x42}, out, ctx), TNQ_OK);
              }),
              HexText("002c 80 08 00000042 0000 0000  008d 001c 00000042 01 000000 "
                      "008b 0010 00000123 00000000 00000007 00000000"));
}

// ---- Through TEM's channel ----

class SrTeAnswers : public CodecTest {
protected:
    // TEM has to be registered before an answer can be sent to it, and registering needs the
    // servers to be running.
    SrTeAnswers() {
        StartMaster();
        StartServers();
        temSide.emplace(*this, cfgi::kTem, tem);
        temSide->Register();
    }

    // Optional because it can be built only after the servers have started, in the constructor's
    // body.
    std::optional<ClientByHand> temSide;
};

TEST_F(SrTeAnswers, StickLabelAnswersShareOneAddMessage) {
    TNQ_COMMON_LSP_MSG_S request{};
    request.stLspKey = LspKey();
    request.uiStickLabel = 0x123;
    request.uiPlspId = 7;
    // No block and no request leaves nothing to name, so nothing is sent; the call fails and
    // raises one fault.
    EXPECT_EQ(TNQ_RspTemSrTeLspMsg(nullptr, nullptr, AnswerCode::Failed, 1, ctx), TNQ_ERR);
    EXPECT_EQ(firstBoard.TakeFaults().size(), 1U);
    EXPECT_EQ(TNQ_RspTemSrTeLspMsg(nullptr, &request, AnswerCode::Failed, 0x31, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_RspTemSrTeStickLabelMsg(nullptr, request, AnswerCode::Success, 0x32, ctx), TNQ_OK);
    // The second stick label answer joins the message of the first, whose header keeps the number
    // 0x32. Each TLV carries its own number, so TEM can still tell them apart: 12 + 2 * 32 = 0x4c
    // bytes. The LSP answer stays in a message of its own.
    EXPECT_EQ(TNQ_RspTemSrTeStickLabelMsg(nullptr, request, AnswerCode::Success, 0x33, ctx), TNQ_OK);

    const auto stickOf = [](const std::string& number) {
        return " 008d 001c 000000" + number + " 01 000000 008b 0010 00000123 00000000 00000007 00000000 ";
    };
    EXPECT_THAT(temSide->Heard(),
                ElementsAre(HexText("0030 80 08 00000031 0000 0000  008a 0020 00000031 02 000000 0004" + kLspKey),
                            HexText("004c 80 08 00000032 0000 0000" + stickOf("32") + stickOf("33"))));
}

// This fixture registers no TEM, so both senders fail when they ask for send room. They return the
// same code, and the error text shows which of them failed.
TEST_F(SrTeEncode, StickLabelAnswerFailsWithoutTemsChannel) {
    TNQ_COMMON_LSP_MSG_S request{};
    EXPECT_EQ(TNQ_RspTemSrTeStickLabelMsg(nullptr, request, AnswerCode::Success, 1, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("Alloc use data failed for sr te stick label response msg."));
    EXPECT_EQ(TNQ_RspTemSrTeLspMsg(nullptr, &request, AnswerCode::Success, 1, ctx), TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("Alloc use data failed for sr te lsp response msg."));
}

}  // namespace
