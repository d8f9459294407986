// The P2MP, GMPLS and static-LSP sub-TLVs of requests, and the level-1 TLVs of leaf deletion and request
// nodes, written out by hand.
#include "client/feature_codec.h"
#include "tests/client/codec_test.h"
#include "tnq/memory.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using FeatureDecode = CodecTest;
using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

std::vector<uint32_t> IdsOf(const TNQ_SRLG_LIST_S& slot) {
    if (!slot.ids) return {};
    return {slot.ids, slot.ids + slot.ucSrlgNum};
}

TEST_F(FeatureDecode, P2mpBfdInfoPutsTypeAndFlagsFirstAndMarksTheRequest) {
    Request request{};
    TNQ_DecSubTlvP2mpTeBfdInfo(TlvOf("0073 0012 0000000a 00000014 00000003 00000002 07 01"), request, ctx);
    EXPECT_EQ(
        request.stP2mpTeBfdInfo,
        (P2mpBfdParameters{.ucType = 7, .flags = 1, .uiTx = 10, .uiRx = 20, .uiDetectMulti = 3, .uiDetectMode = 2}));
    EXPECT_EQ(request.ucPresentFlags, TNQ_TNNL_FLAG_P2MP_BFD_INFO);
}

TEST_F(FeatureDecode, GmplsBindingReadsShortValuesAsZeroPadded) {
    Request request{};
    TNQ_DecSubTlvGmplsBindingInfo(TlvOf("007a 0008 00000028 3f ffffff"), request, ctx);
    EXPECT_EQ(request.uiGmplsBindIfIndex, 0x28U);
    EXPECT_EQ(request.ucGmplsBindIfPhyType, 0x3f);

    TNQ_DecSubTlvGmplsBindingInfo(TlvOf("007a 0004 00000029"), request, ctx);
    EXPECT_EQ(request.uiGmplsBindIfIndex, 0x29U);
    EXPECT_EQ(request.ucGmplsBindIfPhyType, 0);
    EXPECT_THAT(firstBoard.TakeFaults(), IsEmpty());

    TNQ_DecSubTlvGmplsBindingInfo(TlvOf("007a 0008 00000000 01 000000"), request, ctx);
    EXPECT_EQ(request.ucGmplsBindIfPhyType, 1) << "a zero ifindex is only reported";
    EXPECT_EQ(firstBoard.TakeFaults().size(), 1U);
}

TEST_F(FeatureDecode, SrlgListsKeepTheIdsThatTheValueHolds) {
    struct Case {
        const char* what;
        std::string value;
        Result result;
        uint8_t count;
        std::vector<uint32_t> ids;
    };
    const Case cases[] = {
        {"count 0", "00 000000", TNQ_OK, 0, {}},
        {"three ids", "03 000000 00000001 00000002 00000003", TNQ_OK, 3, {1, 2, 3}},
        {"a stray byte", "03 000000 00000001 00000002 00000003 ff", TNQ_ERR_FAILED, 0, {}},
        {"one longer entry", "01 000000 00000009 aaaaaaaa", TNQ_OK, 1, {9}},
        {"two longer entries", "02 000000 00000009 aaaaaaaa 0000000a bbbbbbbb", TNQ_OK, 2, {}},
        {"shorter entries", "02 000000 0001 0002", TNQ_OK, 2, {}},
        {"no head", "01 0000", TNQ_ERR_FAILED, 0, {}},
    };
    for (const Case& c : cases) {
        TNQ_SRLG_LIST_S slot{};
        EXPECT_EQ(TNQ_GMPLS_DecSubTlvLspSrlg(TlvOf(TLV_TNQI_LSP_SRLG, c.value), slot, ctx), c.result) << c.what;
        EXPECT_EQ(slot.ucSrlgNum, c.count) << c.what;
        EXPECT_EQ(IdsOf(slot), c.ids) << c.what;
        TNQ_Delete(slot.ids);
    }
}

// A second list for the slot, or an empty one, must not leave the first behind: the fixture counts blocks.
TEST_F(FeatureDecode, ALaterSrlgListReplacesTheEarlierOne) {
    TNQ_SRLG_LIST_S slot{};
    ASSERT_EQ(TNQ_GMPLS_DecSubTlvLspSrlg(TlvOf(TLV_TNQI_LSP_SRLG, "02 000000 00000001 00000002"), slot, ctx), TNQ_OK);
    ASSERT_EQ(TNQ_GMPLS_DecSubTlvLspSrlg(TlvOf(TLV_TNQI_LSP_SRLG, "01 000000 00000007"), slot, ctx), TNQ_OK);
    EXPECT_THAT(IdsOf(slot), ElementsAre(7));
    ASSERT_EQ(TNQ_GMPLS_DecSubTlvLspSrlg(TlvOf(TLV_TNQI_LSP_SRLG, "00 000000"), slot, ctx), TNQ_OK);
    EXPECT_EQ(slot.ucSrlgNum, 0);
    EXPECT_EQ(slot.ids, nullptr);
}

TEST_F(FeatureDecode, StaticKeysTakeTheTypeThatTheTunnelTypeGives) {
    TNQ_LSP_KEY_S key{};
    TNQ_DecSubTlvP2pSlspKey(TlvOf("0066 0004 000001f4"), key, LspKeyType::StaticCr, ctx);
    EXPECT_EQ(key.type, LspKeyType::StaticCr);
    EXPECT_EQ(key.slsp.LspNameId, 500U);

    Request bidirectional{};
    TNQ_DecSubTlvSlspNameIdInfo(TlvOf("006d 000c 00000064 000000c8 0002 ffff"), bidirectional, ctx);
    EXPECT_EQ(bidirectional.uiSlspNameId, 100U);
    EXPECT_EQ(bidirectional.uiReverseSlspNameId, 200U);
    EXPECT_EQ(bidirectional.usSlspTnnlType, 2);
    EXPECT_EQ(bidirectional.astHsbLspKey[0].type, LspKeyType::BiStatic);
    EXPECT_EQ(bidirectional.astHsbLspKey[0].slsp.LspNameId, 100U);

    Request oneWay{};
    TNQ_DecSubTlvSlspNameIdInfo(TlvOf("006d 000c 00000064 000000c8 0001 0000"), oneWay, ctx);
    EXPECT_EQ(oneWay.astHsbLspKey[0].type, LspKeyType::StaticCr);
}

TEST_F(FeatureDecode, LeafDeletionGathersTheKeyAndTheLeaves) {
    TNQ_DEL_P2MP_LSP_INFO_S record{};
    const Tlv tlv = TlvOf("0042 0034  0005" + kP2mpLspKey +
                          " 0024 0008 04 000000 0a000001  0024 0008 02 000000 0a000002"
                          "  0004 0004 00000000");
    EXPECT_EQ(TNQ_DecTlvDelP2MPLspInfo(tlv, record, ctx), TNQ_OK);
    EXPECT_EQ(record.stLspKey, LspKey(LspKeyType::P2mp));
    std::vector<std::pair<NodeRole, Ipv4Addr>> leaves;
    for (const TNQ_LEAF_CB_S& leaf : record.stLeafTree) leaves.emplace_back(leaf.key.role, leaf.key.address);
    EXPECT_THAT(leaves,
                ElementsAre(std::pair{NodeRole::Transit, 0x0a000002U}, std::pair{NodeRole::Egress, 0x0a000001U}));
    EXPECT_THAT(LastErrorText(), HasSubstr("TNQ receive unknown [usSubTlvType = 0x4]"));

    TNQ_DEL_P2MP_LSP_INFO_S cut{};
    EXPECT_EQ(TNQ_DecTlvDelP2MPLspInfo(TlvOf(TLV_TNQI_DEL_P2MP_LSP_INFO, "0024 0008 04 000000 0a000001 00"), cut, ctx),
              TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("Check tlv length failed when decode TLV_TNQI_DEL_P2MP_LSP_INFO"));
    for (LeafTree* tree : {&record.stLeafTree, &cut.stLeafTree}) {
        while (TNQ_LEAF_CB_S* leaf = tree->PopFirst()) TNQ_Delete(leaf);
    }
}

TEST_F(FeatureDecode, RequestNodesCarryKeyNumberAndShutdownState) {
    TNQ_SLSPM_REQ_NODE_IMAGE_S add{.requestNumber = 77};
    ASSERT_EQ(TNQ_SLSPM_DecSlspReqNodeTlv(TlvOf("005b 0018 00000005  005f 0008 0000000b 0000000c  006c 0004 00000001"),
                                          add, ctx),
              TNQ_OK);
    EXPECT_EQ(add.requestNumber, 5U) << "the TLV's number replaces the transaction number";
    EXPECT_EQ(add.tnlNameId, 11U);
    EXPECT_EQ(add.lspNameId, 12U);
    EXPECT_EQ(add.shutdownState, 1U);

    TNQ_SLSPM_REQ_NODE_IMAGE_S bare{};
    EXPECT_EQ(TNQ_SLSPM_DecSlspReqNodeTlv(TlvOf("005b 0004 00000006"), bare, ctx), TNQ_OK);
    EXPECT_EQ(bare.requestNumber, 6U);

    TNQ_SLSPM_REQ_NODE_IMAGE_S trailing{};
    EXPECT_EQ(TNQ_SLSPM_DecSlspReqNodeTlv(
                  TlvOf("005b 001a 00000005  005f 0008 0000000b 0000000c  006c 0004 00000001 0000"), trailing, ctx),
              TNQ_ERR);
    EXPECT_THAT(LastErrorText(), HasSubstr("Check tlv length failed when decode slsp request tlv."));
    TNQ_SLSPM_REQ_NODE_IMAGE_S numberless{};
    EXPECT_EQ(TNQ_SLSPM_DecSlspReqNodeTlv(TlvOf("005b 0002 0000"), numberless, ctx), TNQ_ERR);

    TNQ_SLSPM_REQ_NODE_IMAGE_S deletion{};
    EXPECT_EQ(TNQ_SLSPM_DecDelSlspReqNodeTlv(TlvOf("0060 0014  005f 0008 0000000b 0000000c  00c8 0004 00000000"),
                                             deletion, ctx),
              TNQ_OK);
    EXPECT_THAT(LastErrorText(), HasSubstr("TNQ receive unknown [usSubTlvType = 0xc8]"));
    EXPECT_EQ(deletion.lspNameId, 12U);
    EXPECT_EQ(deletion.requestNumber, 0U);

    TNQ_SLSPM_BATCH_REQ_NODE_IMAGE_S batch{};
    EXPECT_EQ(TNQ_SLSPM_DecBatchUpdSlspReqNodeTlv(TlvOf("0063 0008  006c 0004 00000001"), batch, ctx), TNQ_OK);
    EXPECT_EQ(batch.shutdownState, 1U);
    EXPECT_EQ(TNQ_SLSPM_DecBatchUpdSlspReqNodeTlv(TlvOf("0063 0003 006c 00"), batch, ctx), TNQ_ERR);
}

}  // namespace
