#include "liveness/gfdi_entry.h"
#include "tests/support/component_test.h"
#include "tnq/channel.h"

namespace {

using Subscription = TNQ_GFD_SUBS_ENTRY_S;
constexpr uint32_t kSubscribeCrc = MakeOper(2, 15);

// Only as much of a channel as it takes to have a request outstanding.
constexpr ChannelCallbacks<Subscription> kCallbacks{
    .compare = [](const Subscription& a, const Subscription& b) { return CompareValues(a.InLabel, b.InLabel); },
    .packMsg =
        [](Channel, uint32_t, Subscription&, uint32_t, TlvWriter& out, TNQ_LOCAL_S&) {
            out.Add<be16>() = sizeof(be16);
            return TNQ_OK;
        },
    .needResend = [](Channel, uint32_t, Subscription&, TNQ_LOCAL_S&) { return Resend::UntilAnswered; },
    .seqType = [](uint32_t, const Subscription*, TNQ_LOCAL_S&) { return std::optional<uint16_t>(1); },
};

using GfdiVerification = ComponentTest;

TEST_F(GfdiVerification, AnAnswerPassesOnceAndNeverForWantOfMemory) {
    auto verify = [&](uint32_t label) { return TNQ_VerifyGfdiCrcSubsMsg(1, label, kSubscribeCrc, ctx); };
    EXPECT_EQ(verify(100), TNQ_OK) << "no channel, so nothing to verify";

    const Channel channel = ctx.peers.gfd.gfdi = TNQ_CreateChannel<kCallbacks>(
        {.peerId = 0x900, .interface = Interface::Gfdi, .spaces = {{{1, QWIXT_SPACE_NO_KEEPALIVE}}}}, ctx);
    QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE);
    auto* request = TNQ_AllocSendEntry<Subscription>(channel, ctx);
    request->InLabel = 100;
    QWIXT_Send(channel, kSubscribeCrc, request, QWIXT_NORMAL);
    Settle();

    EXPECT_EQ(verify(101), TNQ_ERR);
    firstBoard.Platform().memory.FailAllocation(1);
    EXPECT_EQ(verify(100), TNQ_ERR);
    EXPECT_EQ(verify(100), TNQ_OK);
    EXPECT_EQ(verify(100), TNQ_ERR);
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::Verify)], 2u);
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::AllocEntry)], 1u);
}

}  // namespace
