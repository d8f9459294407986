// The step that every batch packer takes after a message, and the state in which the end leaves each kind of peer.
#include "ha/server_smoothing.h"
#include "tests/support/component_test.h"
#include "tnq/channel.h"

namespace {

// Each test ends a pass on peers built by Busy, with both the P2P and the P2MP side still under
// way, so a side that ends stands out from one that does not. Log records are judged by how much
// StateRecords grows over a call.
class PassEnd : public ComponentTest {
protected:
    static TNQ_COMP_INFO_S Busy(CompType type, SmoothReason reason) {
        TNQ_COMP_INFO_S peer{.type = type};
        peer.ucSmoothState = peer.ucP2mpSmoothState = ACTIVE_SMOOTH_STATE_DOING;
        peer.ucProcState = peer.ucProcP2mpState = peer.ucActiveProcState = reason;
        return peer;
    }

    // Counts over everything the first board has reported so far, so a caller subtracts the count
    // it took before the call.
    size_t StateRecords() {
        return std::ranges::count_if(firstBoard.Reports().diagnostics, [](const zok::LogRecord& record) {
            return record.text.find("ACTIVE_SMOOTH_STATE_END") != std::string::npos;
        });
    }
};

// A stage that goes on with nothing to send gives NO_ROOM, while an ending one with nothing to
// send gives PASS_OVER. Data to send gives OK either way. Stage 32 goes on although its neighbour
// 31 ends.
TEST_F(PassEnd, APassEndsAtWhateverIsNoStage) {
    const struct {
        uint8_t stage;
        bool hasData;
        Result result;
        bool ends;
    } cases[] = {
        {1, true, TNQ_OK, false},
        {25, false, TNQ_ERR_NO_ROOM, false},
        {32, false, TNQ_ERR_NO_ROOM, false},
        {33, true, TNQ_OK, false},
        {0, true, TNQ_OK, true},
        {0, false, TNQ_PACK_PASS_OVER, true},
        {26, false, TNQ_PACK_PASS_OVER, true},
        {31, true, TNQ_OK, true},
        {34, false, TNQ_PACK_PASS_OVER, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.stage});
        TNQ_COMP_INFO_S peer = Busy(CompType::Resm, SmoothReason::Smooth);
        // Starts as the opposite of the expected answer, so the call has to write it: for stage 0
        // it goes in true and must come out false.
        bool onGoing = c.ends;
        EXPECT_EQ(TNQ_PackMsgProc(c.stage, onGoing, peer, c.hasData, std::nullopt, ctx), c.result);
        EXPECT_EQ(onGoing, !c.ends);
        EXPECT_EQ(peer.ucSmoothState, c.ends ? ACTIVE_SMOOTH_STATE_END : ACTIVE_SMOOTH_STATE_DOING);
        EXPECT_EQ(peer.counters.batchMsgsSent, c.hasData ? 1U : 0U);
    }
}

TEST_F(PassEnd, OnlyThePassesOwnSideEndsAndRoutineVerificationsAreNotRecorded) {
    enum Side { Neither, P2p, P2mp };
    const struct {
        CompType type;
        PassId pass;
        Side side;
        bool recorded;
    } cases[] = {
        {CompType::Tem, {}, P2p, false},
        {CompType::Fes, FESI_TABLE_P2P, P2p, false},
        {CompType::Fes, FESI_TABLE_P2MP, P2mp, false},
        {CompType::Tnlm, PassKey(3, 1), P2p, false},
        {CompType::Tnlm, PassKey(4, 1), P2mp, false},
        {CompType::Gfd, {}, P2p, true},
        {CompType::Gtpoam, {}, P2p, true},
        {CompType::Arp, {}, P2p, true},
        {CompType::Rsvp, {}, Neither, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Raw(c.type));
        TNQ_ARP_COMP_NODE_S peer{Busy(c.type, SmoothReason::Verification)};
        const size_t before = StateRecords();
        TNQ_SendUpdateEndMsg(peer, c.pass, ctx);
        // Comparing truth values also catches the wrong side ending: PassKey(3, 1) ends P2P alone,
        // PassKey(4, 1) P2MP alone, and Rsvp must leave both as they were.
        EXPECT_EQ(peer.ucSmoothState == ACTIVE_SMOOTH_STATE_END, c.side == P2p);
        EXPECT_EQ(peer.ucP2mpSmoothState == ACTIVE_SMOOTH_STATE_END, c.side == P2mp);
        EXPECT_EQ(StateRecords() - before, c.recorded ? 1U : 0U);
    }
}

}  // namespace
