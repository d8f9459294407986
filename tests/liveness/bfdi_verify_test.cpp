#include "liveness/bfdi_entry.h"
#include "tests/liveness/bare_channel.h"
#include "tests/support/component_test.h"

namespace {

using Session = TNQ_BFD_SESSION_ENTRY_S;
constexpr uint32_t kAdd = MakeOper(2, 41);
constexpr uint32_t kDelete = MakeOper(3, 42);

int CompareSessions(const Session& a, const Session& b) {
    return CompareInOrder(Raw(a.uiKind), Raw(b.uiKind), a.uiFtId, b.uiFtId);
}

using BfdiVerification = ComponentTest;

TEST_F(BfdiVerification, AP2mpAnswerPassesOnceAndNeverUnchecked) {
    auto verify = [&](uint32_t ftId, uint32_t oper) {
        return TNQ_VerifyBfdiP2mpTeSessionMsg({.FTID = ftId}, oper, ctx);
    };
    EXPECT_EQ(verify(100, kAdd), TNQ_ERR) << "no channel, so no probe";

    Session request{};
    request.uiKind = bfdi::EntryKind::P2mpTe;
    request.uiFtId = 100;
    ctx.peers.gfd.bfdi = ChannelAwaiting<CompareSessions>(Interface::Bfdi, kAdd, request, ctx);
    Settle();

    EXPECT_EQ(verify(101, kAdd), TNQ_ERR);
    EXPECT_EQ(verify(100, kDelete), TNQ_ERR);
    firstBoard.Platform().memory.FailAllocation(1);
    EXPECT_EQ(verify(100, kAdd), TNQ_ERR);
    EXPECT_EQ(verify(100, kAdd), TNQ_OK);
    EXPECT_EQ(verify(100, kAdd), TNQ_ERR);
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::Verify)], 3u);
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::AllocEntry)], 2u);
}

}  // namespace
