// Bidirectional GMPLS LSPs from outside: the interface manager reports the TE links and their data links,
// TEM adds the tunnel, and RSVP reserves the reverse direction and connects the forward one. Labels are
// VLAN ids of the data link behind the TE link that a direction comes in over.
#include "store/gmpls.h"
#include "tests/support/component_test.h"
#include "zok/resource_pool.h"

using namespace sim;

namespace {

constexpr uint32_t kUpLink = 31;  // behind the TE link towards the ingress
constexpr uint32_t kDownLink = 32;

class GmplsRoad : public WorkingRouterTest {
protected:
    GmplsRoad() {
        StartIfm();
        StartStandby();
        const GmplsLsp lsp = GmplsTransit(1);
        ifm.ReportTeLink(lsp.upIf, {kUpLink, 1, 2});
        ifm.ReportTeLink(lsp.downIf, {kDownLink, 3, 4});
        Settle();
        for (uint32_t n = 1; n <= 3; ++n) tem.AskToAdd(GmplsTunnel(n));
        Settle();
    }

    // The labels that a data link has given out, on a board; nullopt without the data link.
    std::optional<uint32_t> Taken(ControlBoard& board, uint32_t dataLink) {
        const zok::Board::Scope scope{board.Platform()};
        const TNQ_GMPLS_DATALINK_RES_S* link = ContextOf(board).tunnels.dataLinks.Find(dataLink);
        if (!link) return std::nullopt;
        return TNQ_DATALINK_LABEL_COUNT - ZOBAN_GetFreeResNum(link->uiIfResPoolId);
    }
    using Counts = std::array<std::optional<uint32_t>, 4>;  // {master up, master down, standby up, standby down}
    Counts Taken() {
        return {Taken(Master(), kUpLink), Taken(Master(), kDownLink), Taken(Standby(), kUpLink),
                Taken(Standby(), kDownLink)};
    }
};

TEST_F(GmplsRoad, ATransitLspGivesTheLabelsOfBothDirectionsBackToTheirOwnDataLinks) {
    const auto reserved = rsvp.ReserveGmpls(GmplsTransit(1));
    ASSERT_TRUE(reserved && reserved->inLabel);
    EXPECT_EQ(reserved->code, AnswerCode::Success);
    const auto connected = rsvp.ConnectGmpls(GmplsTransit(1));
    ASSERT_TRUE(connected && connected->inLabel);
    EXPECT_EQ(connected->code, AnswerCode::Success);
    EXPECT_EQ(Taken(), (Counts{1, 1, 1, 1}));

    rsvp.ReleaseGmpls(GmplsTransit(1));
    Settle();
    EXPECT_EQ(Taken(), (Counts{0, 0, 0, 0}));

    // The reverse label is free to be asked for by name.
    GmplsLsp other = GmplsTransit(2);
    other.rvsInLabel = *reserved->inLabel;
    const auto again = rsvp.ReserveGmpls(other);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, AnswerCode::Success);
    EXPECT_EQ(again->inLabel, reserved->inLabel);
}

TEST_F(GmplsRoad, AStandbyThatJoinsLaterTakesEachLabelFromItsOwnDataLink) {
    LoseStandby();
    ASSERT_EQ(rsvp.ReserveGmpls(GmplsTransit(1))->code, AnswerCode::Success);
    ASSERT_EQ(rsvp.ConnectGmpls(GmplsTransit(1))->code, AnswerCode::Success);
    StartStandby();
    EXPECT_EQ(Taken(), (Counts{1, 1, 1, 1}));

    // And it gives them back there once it has taken over.
    Switchover();
    Advance(60s);
    ASSERT_FALSE(rsvp.IsSmoothing());
    EXPECT_EQ(Taken(), (Counts{1, 1, 1, 1})) << "the smoothing kept the LSP";
    rsvp.ReleaseGmpls(GmplsTransit(1));
    Settle();
    EXPECT_EQ(Taken(), (Counts{0, 0, 0, 0}));
}

TEST_F(GmplsRoad, AnLspThatPassesIsPreemptedWhenEitherOfItsDataLinksGoes) {
    for (const auto& [teLink, dataLink] : {std::pair{GmplsTransit(1).downIf, kDownLink},
                                          std::pair{GmplsTransit(1).upIf, kUpLink}}) {
        SCOPED_TRACE(dataLink);
        ASSERT_EQ(rsvp.ReserveGmpls(GmplsTransit(1))->code, AnswerCode::Success);
        ASSERT_EQ(rsvp.ConnectGmpls(GmplsTransit(1))->code, AnswerCode::Success);
        rsvp.preemptions.clear();
        ifm.WithdrawTeLink(teLink);
        Settle();
        ASSERT_EQ(rsvp.preemptions.size(), 1U);
        EXPECT_EQ(rsvp.preemptions[0].key, GmplsTransit(1).key);

        // The data link goes with the last label that it gave.
        rsvp.ReleaseGmpls(GmplsTransit(1));
        Settle();
        EXPECT_FALSE(Taken(Master(), dataLink));
        EXPECT_FALSE(Taken(Standby(), dataLink));
        ifm.ReportTeLink(teLink, {dataLink, 5, 6});
        Settle();
    }
}

}  // namespace
