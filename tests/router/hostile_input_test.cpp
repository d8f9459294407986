// Replays the fuzzer's seeds, and the inputs that once failed. fuzz/input.h says how to read one.
#include "fuzz/arena.h"
#include "fuzz/seeds.h"
#include "tests/support/router_test.h"

namespace {

using fuzz::Kind;
using testing::IsEmpty;

struct Finding {
    const char* fault;
    const char* input;
};

constexpr Finding kFindings[] = {
    {"a configuration response was answered as if it were a request",
     "00  02 80 0014 00000002 00000000 00000001 00000000 00000000"},
};

TEST(HostileInput, WhatOnceFailedStaysMended) {
    for (const Finding& finding : kFindings) EXPECT_THAT(fuzz::Play(Hex(finding.input)), IsEmpty()) << finding.fault;
}

TEST(HostileInput, SeedsCoverEveryKindOfMessageAndPlayCleanly) {
    std::set<Kind> kinds;
    for (const auto& [name, seed] : fuzz::Seeds()) {
        EXPECT_THAT(fuzz::Play(seed.Encode()), IsEmpty()) << name;
        for (const fuzz::Step& step : seed.steps) {
            if (step.IsMessage()) kinds.insert(step.kind);
        }
    }
    EXPECT_EQ(kinds.size(), Raw(Kind::MessagesEnd));
}

TEST(HostileInput, GetsPastTheSequenceChecksUnlessItKeepsItsOwnNumber) {
    fuzz::Step release = fuzz::Seeds().at("release-requests").steps.at(1);
    release.data.at(offsetof(TNQI_MSG_HEADER_S, uiTransNum)) = 0x55;
    for (uint8_t options : {uint8_t{0}, uint8_t{fuzz::kOwnNumber}}) {
        fuzz::Arena arena(fuzz::kWithObjects);
        release.options = options;
        arena.Play(release);
        EXPECT_EQ(arena.labelAgent.Holds(arena.egress.inLabel), options == fuzz::kOwnNumber);
    }
}

TEST(HostileInput, ALeakIsAFinding) {
    fuzz::Arena arena(fuzz::kEmpty);
    ++arena.Master().Platform().memory.NewHandle(1)->liveBlocks;
    EXPECT_THAT(arena.Finish(), testing::ElementsAre(testing::HasSubstr("leaks")));
}

}  // namespace
