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
    {"the acknowledgement of an overload notice was acknowledged", "00  01 40 000c 00000017 00000001 00000001"},
    {"a backup's unknown bandwidth state was used as an index after the promotion",
     "02  0e 01 00e0 00e00001 00000001 00000000 000300d0 00000002 00000000 00000300 00010100 00000000"
     "    000a0014 03030303 00010001 01010101 01010101 00000000"
     "    0008005c 00000300 00000c00 0c001000 00030000 0000010e 02001500 0c800400 00000006 00000000 000003e9 00*52"
     "    0087002c 07071200 00*12 003d000c 00*12 00130008 01000000 000003e8 003b0010 00*16"
     "    87 00 0001 06"},
    {"a standby kept a master's channel, and asked for one batch after the other",
     "00  0e 01 0014 00140005 00000004 00000000 00120004 00000003  86 00 0001 1e"
     "    00 00 000c 000c000b 00008102 00000000  84 00 0001 0c"},
    {"a standby that was told it is its own backup did the same",
     "02  87 00 0000  86 00 0000  00 01 000c 000c000b 00008102 00000000"},
    {"the log of a P2MP egress tunnel was kept after the tunnel, once the tunnel agent had been sent it",
     "02  0e 59 0024 008c0001 faff34fe feffbff5 00030014 00000010 00070006 00030000 00f40400 003f0000  86 00 0000"},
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

// The engine forgets the bystander's egress LSP behind the component's back.
TEST(HostileInput, WhatTheBystanderLosesIsAFindingUnlessTheInputNamesItOrMisleadsThePlatform) {
    const struct {
        const char* input;
        bool namesIt;
        uint8_t options;
        bool judged;
    } kCases[] = {
        {"names nothing", false, 0, true},
        {"names the LSP by its label", true, 0, false},
        {"reaches a board that the platform does not know", false, fuzz::kSecondBoard, false},
    };
    for (const auto& [input, namesIt, options, judged] : kCases) {
        fuzz::Arena arena(fuzz::kWithObjects);
        ASSERT_NE(arena.bystander, nullptr);
        const auto egress = std::ranges::find(arena.bystander->Lsps(), NodeRole::Egress,
                                              [](const auto& listed) { return listed.second.role; });
        ASSERT_NE(egress, arena.bystander->Lsps().end());
        ASSERT_EQ(egress->second.code, AnswerCode::Success);
        const uint32_t label = egress->second.inLabel;
        arena.bus.observers.push_back([&](const sim::Envelope&) {
            for (const fesi::Ilm& ilm : arena.engine.tables.ilms.All()) {
                if (ilm.inLabel == label) arena.engine.tables.ilms.Delete({ilm.inLabel, ilm.lspXcIndex});
            }
        });
        sim::Payload words(sizeof(ZOK_CTRL_HEADER_S) + sizeof(be32));
        std::ranges::copy(BytesOf(be32{namesIt ? label : 1}), std::back_inserter(words));
        arena.Play({Kind::LabelAgent, options, words});
        const auto lacks = testing::Contains(testing::HasSubstr("of the bystander's LSPs, engine-1 lacks"));
        if (judged) {
            EXPECT_THAT(arena.Finish(), lacks) << input;
        } else {
            EXPECT_THAT(arena.Finish(), testing::Not(lacks)) << input;
        }
    }
}

TEST(HostileInput, ALeakIsAFinding) {
    fuzz::Arena arena(fuzz::kEmpty);
    ++arena.Master().Platform().memory.NewHandle(1)->liveBlocks;
    EXPECT_THAT(arena.Finish(), testing::ElementsAre(testing::HasSubstr("leaks")));
}

}  // namespace
