// The room that an LSP's answer asks for before it is written, against what its writers fill.
#include "client/subscription.h"
#include "store/srte.h"
#include "tests/store/lsp_store_test.h"

namespace {

class SubscriptionPack : public LspStoreTest {
protected:
    // The TLV of the answer to a subscription by the LSP's XC index, packed into `room` bytes.
    Result Pack(const TNQ_LSP_CB_S& lsp, size_t room, std::vector<uint8_t>& buffer) {
        return Pack(lsp.LspXcIndex, room, buffer);
    }
    Result Pack(uint32_t xcIndex, size_t room, std::vector<uint8_t>& buffer) {
        entry = {};
        entry.key.usLspKeyType = SubscriptionLspKeyType::XcIndex;
        entry.key.unLspKey.xc.uiLspXcIndex = xcIndex;
        entry.packState = SubscriptionPackState::First;
        buffer.assign(room, 0);
        TlvWriter out(buffer);
        const TNQ_PACK_MSG_PARA_S pack{MSG_TNQI_SUBSRIBE, TLV_TNQI_SUBS_LSP_INFO_RSP, 0, true, 0x21};
        const Result result = TNQ_PackTlvTnqiSubscribe(entry, pack, out, ctx);
        EXPECT_FALSE(out.Overflowed()) << "refused before it is written, else written whole";
        written = out.Length();
        return result;
    }

    TNQI_SUBS_UPDATE_ENTRY_S entry{};
    size_t written = 0;
};

// A bidirectional static LSP is no P2P key, but its kind has the P2P bit: its answer holds a TLV 19 for
// each out-segment that is up, and it asks for their room before it writes them.
TEST_F(SubscriptionPack, AStaticLspAsksForTheRoomOfEachOfItsDownstreams) {
    TNQ_LSP_CB_S& lsp = AddLsp(LspKeyOf(LspKeyType::BiStatic, 1), NodeRole::Ingress);
    ASSERT_TRUE(lsp.Is(TNQ_LSP_TYPE_P2P));
    for (uint32_t ifIndex = 11; ifIndex <= 13; ++ifIndex) AddOutSeg(lsp, ifIndex).SegmentState = TNQ_OUT_SEG_STATUS_UP;

    std::vector<uint8_t> buffer;
    ASSERT_EQ(Pack(lsp, TNQ_MAX_MSG_LEN, buffer), TNQ_OK);
    const size_t whole = written;
    TlvReader tlvs({buffer.data(), whole});
    const Tlv answer = tlvs.Next().value();
    EXPECT_EQ(answer.type, TLV_TNQI_SUBS_LSP_INFO_RSP);
    TlvReader parts = answer.SubTlvs(24);
    size_t downstreams = 0;
    while (auto part = parts.Next()) downstreams += part->type == TLV_TNQI_DOWNSTREAM;
    EXPECT_EQ(downstreams, 3U);

    EXPECT_EQ(Pack(lsp, whole - 1, buffer), TNQ_ERR_NO_ROOM);
    EXPECT_EQ(written, 0U);
    EXPECT_EQ(entry.packState, SubscriptionPackState::First);
}

// A stick label is no LSP, but a subscriber finds it by its XC index: its answer holds the label stack.
TEST_F(SubscriptionPack, AStickLabelAsksForTheRoomOfWhatItsAnswerHolds) {
    LspRequest request(P2pKeyOf(1), NodeRole::Transit);
    request.uiStickLabel = 40000;
    request.uiPlspId = 1;
    auto& stickLabel = Made(TNQ_CreateSrTeStickLabelCb(request, IndexMode::Fresh, ctx));
    auto& stack = NewStack();
    stack.Flag = TNQ_STACK_OF_STICK_LABEL;
    stack.stickLabel = &stickLabel;
    for (const uint8_t labels : {0, 1, 11}) {
        SCOPED_TRACE(testing::Message() << int{labels} << " labels");
        stack.LabelNum = labels;
        stickLabel.SrteLabeStack = labels == 0 ? nullptr : &stack;
        std::vector<uint8_t> buffer;
        ASSERT_EQ(Pack(stickLabel.LspXcIndex, TNQ_MAX_MSG_LEN, buffer), TNQ_OK);
        const size_t whole = written;
        EXPECT_EQ(whole, 44U + (labels == 0 ? 0 : 8U + 16U * labels));
        EXPECT_EQ(Pack(stickLabel.LspXcIndex, whole - 1, buffer), TNQ_ERR_NO_ROOM);
        EXPECT_EQ(written, 0U);
    }
    stickLabel.SrteLabeStack = &stack;
    TNQ_DeleteLocalResSrTeStickLabel(stickLabel, ctx);
}

}  // namespace
