/*
 * Checks that a GFDI answer passes once against the request that awaits it, and that an allocation
 * failure refuses the answer without using the request up.
 */
#include "liveness/gfdi_entry.h"
#include "tests/liveness/bare_channel.h"
#include "tests/support/component_test.h"

namespace {

using Subscription = TNQ_GFD_SUBS_ENTRY_S;
constexpr uint32_t kSubscribeCrc = MakeOper(2, 15);

int CompareLabels(const Subscription& a, const Subscription& b) { return CompareValues(a.InLabel, b.InLabel); }

using GfdiVerification = ComponentTest;

TEST_F(GfdiVerification, AnAnswerPassesOnceAndNeverForWantOfMemory) {
    auto verify = [&](uint32_t label) { return TNQ_VerifyGfdiCrcSubsMsg(1, label, kSubscribeCrc, ctx); };
    EXPECT_EQ(verify(100), TNQ_OK) << "no channel, so nothing to verify";

    Subscription request{};
    request.InLabel = 100;
    // CompareLabels makes label 100 the only match, so an answer for 101 is refused.
    ctx.peers.gfd.gfdi = ChannelAwaiting<CompareLabels>(Interface::Gfdi, kSubscribeCrc, request, ctx);
    Settle();

    EXPECT_EQ(verify(101), TNQ_ERR);
    firstBoard.Platform().memory.FailAllocation(1);
    // The failed allocation leaves the request waiting: the next try passes, and the one after
    // finds nothing.
    EXPECT_EQ(verify(100), TNQ_ERR);
    EXPECT_EQ(verify(100), TNQ_OK);
    EXPECT_EQ(verify(100), TNQ_ERR);
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::Verify)], 2u);
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::AllocEntry)], 1u);
}

}  // namespace
