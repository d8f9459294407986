// The fixture of the tests that follow RSVP's LSPs from outside: a working router, and the question
// whether its peers all tell the same story.
#pragma once

#include "sim/agreement/agreement.h"
#include "tests/support/router_test.h"
#include "tnq/state/memory.h"

class LspTest : public WorkingRouterTest {
protected:
    using Lsp = sim::Lsp;
    using Forwarding = sim::Forwarding;

    static Forwarding OverOwnPath(const Lsp& lsp) {
        return lsp.HasOut() ? Forwarding::Sent(lsp.outIfIndex, lsp.nextHop, {lsp.outLabel}) : Forwarding::Delivered();
    }

    Forwarding Trace(const Lsp& lsp) const { return engine.tables.ForwardLabel(rsvp.Current(lsp).inLabel); }

    std::vector<AnswerCode> AnswersTo(const Lsp& lsp) const {
        std::vector<AnswerCode> codes;
        for (const sim::LspAnswer& answer : rsvp.answers) {
            if (answer.key == lsp.key) codes.push_back(answer.code);
        }
        return codes;
    }

    void Release(const Lsp& lsp) {
        rsvp.Release(lsp);
        Settle();
    }

    // The engines, the label agent and the resource manager hold what the client has, and nothing else.
    void ExpectAllAgree() {
        EXPECT_THAT(sim::Disagreements(*this), testing::IsEmpty());
        size_t egresses = 0;
        for (const auto& [id, lsp] : rsvp.Lsps()) {
            ASSERT_EQ(lsp.code, AnswerCode::Success);
            if (lsp.HasIn()) {
                EXPECT_EQ(Trace(lsp), OverOwnPath(lsp));
            }
            egresses += !lsp.HasOut();
        }
        EXPECT_EQ(engine.tables.xcAttrs.size(), egresses);
    }

    // The LSPs, segments and waiting requests in a board's memory.
    static size_t LspBlocks(sim::ControlBoard& board) {
        size_t blocks = 0;
        for (const MemClass memClass : {MemClass::LspAndTunnel, MemClass::InSegment, MemClass::OutSegment}) {
            blocks += board.Platform().memory.LiveBlocks(TNQ_MemHandleId(memClass));
        }
        return blocks;
    }

    void ExpectNothingHeld() {
        ASSERT_THAT(rsvp.Lsps(), testing::IsEmpty());
        ExpectAllAgree();
        EXPECT_EQ(LspBlocks(Master()), idleBlocks);
    }

    const sim::Link bandwidthAnswers{.from = resm.id};
    const sim::Link labelAnswers{.from = labelAgent.id};
    size_t idleBlocks = LspBlocks(Master());
};

class LspWithStandbyTest : public LspTest {
protected:
    LspWithStandbyTest() {
        StartStandby();
        Advance(10s);
        idleBlocks = LspBlocks(Master());
    }

    const sim::Link standbyAnswers{.from = Standby().id, .interface = Interface::Tnqhai};
};
