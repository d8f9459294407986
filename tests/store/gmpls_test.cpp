// The labels of GMPLS data links, and an LSP's GMPLS information.
#include "store/gmpls.h"

#include "tests/store/tunnel_fixture.h"
#include "tnq/wire/tnqi.h"

namespace {

using enum GmplsSwitching;

class Gmpls : public TunnelFixture {
protected:
    static constexpr uint32_t kLink = 7;
    static constexpr uint32_t kNone = TNQ_INVALID_LABEL;

    Gmpls() {
        link.ucDeleteFlag = 0;
        lsp.key = MakeLspKey(LspKeyType::Gmpls, 1, 1, {kEgress, kIngress, kIngress, 0});
        TNQ_GMPLS_CreateGmplsLspInfo({}, lsp, ctx);
        Info().DataLinkInIfIndex = kLink;
    }

    void TearDown() override {
        TNQ_GMPLS_DeleteGmplsLspInfo(lsp, ctx);
        if (LinkExists()) TNQ_GMPLS_DeleteDataLinkRes(link, ctx);
        EXPECT_EQ(Blocks(MemClass::Gmpls), 0U);
        TunnelFixture::TearDown();
    }

    TNQ_GMPLS_LSP_INFO_S& Info() { return *lsp.GmplsLspInfo; }
    bool LinkExists() { return TNQ_GMPLS_GetDataLinkRes(kLink, ctx) != nullptr; }

    uint32_t Alloc(GmplsSwitching switching, uint32_t given = kNone, uint32_t suggested = kNone) {
        Info().SwitchingType = switching;
        Info().SuggestLabel = suggested;
        InSegRequest inSeg{.uiInLabel = given};
        const Result result = TNQ_ProcAllocGmplsLspLabel(inSeg, lsp, ctx);
        EXPECT_EQ(result, inSeg.uiInLabel == kNone ? TNQ_ERR : TNQ_OK);
        return inSeg.uiInLabel;
    }

    void Free(GmplsSwitching switching, uint32_t label) {
        TNQ_GMPLS_FreeDataLinkLabel(link, {.SwitchingType = switching}, label, ctx);
    }

    TNQ_GMPLS_DATALINK_RES_S& link = *TNQ_GMPLS_CreateDataLinkRes(kLink, ctx);
    TNQ_LSP_CB_S lsp{};
};

TEST_F(Gmpls, PooledLabelsAndTheWholeLinkExcludeEachOther) {
    const uint32_t first = Alloc(Evpl);
    const uint32_t second = Alloc(Evpl);
    EXPECT_NE(first, second);
    Free(Evpl, first);
    uint32_t label = kNone;
    EXPECT_EQ(TNQ_GMPLS_GetDataLinkLabel(link, {.SwitchingType = Dcsc}, label, ctx), TNQ_GMPLS_LINK_IN_USE);

    Free(Evpl, second);
    EXPECT_EQ(Alloc(Dcsc), 1U);
    EXPECT_EQ(TNQ_GMPLS_GetDataLinkLabel(link, {.SwitchingType = Evpl}, label, ctx), TNQ_GMPLS_NO_LABEL);
    EXPECT_EQ(Alloc(Evpl, 9), kNone);
}

TEST_F(Gmpls, ASuggestedLabelGivesWayButAGivenOneDoesNot) {
    EXPECT_EQ(Alloc(Evpl, kNone, 100), 100U);
    EXPECT_THAT(Alloc(Evpl, kNone, 100), testing::AllOf(testing::Ne(100U), testing::Ne(kNone)));
    EXPECT_EQ(Info().SuggestLabel, kNone);

    EXPECT_EQ(Alloc(Evpl, 100), kNone);
    const uint32_t alternative = Info().SuggestLabel;
    ASSERT_NE(alternative, kNone);
    EXPECT_EQ(Alloc(Evpl, alternative), alternative);
}

TEST_F(Gmpls, ATunnelsNextLspSharesTheWholeLink) {
    Alloc(Dcsc);
    TNQ_TUNNEL_CB_S& tunnel = *Create(Request(1, TunnelKeyType::Gmpls));
    EXPECT_EQ(Alloc(Dcsc), kNone);
    tunnel.WorkingLspXcIndex = 5;
    EXPECT_EQ(Alloc(Dcsc), 1U);
}

TEST_F(Gmpls, ADeletedLinkGivesNoMoreLabelsAndGoesWithItsLast) {
    const uint32_t label = Alloc(Evpl);
    link.ucActiveFlag = link.ucDeleteFlag = 1;
    EXPECT_EQ(Alloc(Evpl), kNone);
    EXPECT_EQ(Alloc(Evpl, 200), kNone);
    Free(Evpl, label);
    EXPECT_FALSE(LinkExists());
}

TEST_F(Gmpls, GivingBackAnAlternativeMayDeleteAnUnboundLink) {
    link.ucDeleteFlag = 1;
    EXPECT_EQ(Alloc(Dcsc, 5), kNone);
    EXPECT_EQ(TakeFaults(), 1U);
    EXPECT_FALSE(LinkExists());
}

TEST_F(Gmpls, TheStandbyTakesTheMastersLabelsAndChoosesNone) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    link.ucActiveFlag = link.ucDeleteFlag = 1;
    EXPECT_EQ(Alloc(Evpl, 200), 200U);
    EXPECT_EQ(Alloc(Evpl, 200), kNone);
    EXPECT_EQ(Alloc(Evpl), kNone);
    EXPECT_EQ(TakeFaults(), 1U);
    Free(Evpl, 200);
    EXPECT_TRUE(LinkExists());
}

TEST_F(Gmpls, AReservationNamesTheReverseLinksAndAConnectionTheForwardOnes) {
    TNQ_COMMON_LSP_MSG_S request{};
    request.uiPresentFlags = TNQ_TLV_FLAG_IN_SEG | TNQ_TLV_FLAG_RVS_OUT_SEG;
    request.gmpls = {.DataLinkOutIfIndex = 11, .DataLinkInIfIndex = 12};
    request.ucMsgType = MSG_TNQI_RESERVE_LSP_XC;
    TNQ_GMPLS_FillGmplsLspInfo(request, lsp, ctx);
    EXPECT_THAT(std::pair(Info().DataLinkOutIfIndex, Info().DataLinkInIfIndex), testing::Pair(11, kLink));
    EXPECT_EQ(Info().SuggestLabel, kNone);

    request.gmpls.DataLinkOutIfIndex = 13;
    request.ucMsgType = MSG_TNQI_CONNECT_LSP_XC;
    TNQ_GMPLS_FillGmplsLspInfo(request, lsp, ctx);
    EXPECT_THAT(std::pair(Info().DataLinkOutIfIndex, Info().DataLinkInIfIndex), testing::Pair(11, 12));
}

TEST_F(Gmpls, RiskGroupsChangeWithTheirOrder) {
    const auto update = [&](std::vector<uint32_t> ids) {
        return TNQ_GMPLS_UpdateLspSrlg(lsp, {static_cast<uint8_t>(ids.size()), ids.data()}, ctx);
    };
    EXPECT_EQ(update({1, 2, 3}), TNQ_SRLG_CHANGED);
    EXPECT_EQ(update({1, 2, 3}), TNQ_OK);
    EXPECT_EQ(update({1, 3, 2}), TNQ_SRLG_CHANGED);
    EXPECT_TRUE(std::ranges::equal(Info().LspSrlgID, std::array{1U, 3U, 2U}));
    FailNext(MemClass::Gmpls);
    EXPECT_EQ(update({4}), TNQ_SRLG_CHANGED);
    EXPECT_EQ(Info().LspSrlgCount(), 0);
}

TEST_F(Gmpls, AnInterfaceHasOneRecordOfEachKind) {
    TNQ_GMPLS_TE_LINK_S* teLink = TNQ_GMPLS_CreateTeLink(3, ctx);
    EXPECT_EQ(TNQ_GMPLS_CreateTeLink(3, ctx), nullptr);
    EXPECT_EQ(TNQ_GMPLS_CreateDataLinkRes(kLink, ctx), nullptr);
    EXPECT_EQ(TakeFaults(), 2U);
    EXPECT_EQ(TNQ_GMPLS_GetTeLink(3, ctx), teLink);
    TNQ_GMPLS_DeleteTeLink(*teLink, ctx);
}

}  // namespace
