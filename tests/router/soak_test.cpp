// The demonstration and the soak run, and that their check can fail. `tnq-sim --faults --seed S --trace`
// replays a seed.
#include "sim/soak.h"

#include "sim/agreement.h"
#include "sim/demo.h"
#include "tests/support/router_test.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(Demo, ThePeersAgreeThroughout) {
    Router router;
    EXPECT_TRUE(RunDemo(router, 40, 1));
}

class Soak : public testing::TestWithParam<uint64_t> {};

TEST_P(Soak, ThePeersAgreeOnceTheFaultsStop) {
    Router router;
    EXPECT_THAT(RunSoak(router, {.seed = GetParam()}), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Fixed, Soak, testing::Range<uint64_t>(1, 6), testing::PrintToStringParamName());

constexpr uint64_t kOnceFailed[] = {
    6,    7,    12,   18,   32,   45,   55,   72,   95,   97,   114,  128,  133,  135,  137,  144,  147,  155,  166,
    167,  170,  176,  182,  184,  201,  207,  214,  222,  223,  230,  232,  240,  250,  256,  258,  276,  280,  286,
    293,  304,  323,  327,  355,  366,  378,  386,  389,  414,  435,  501,  532,  547,  552,  561,  562,  567,  583,
    584,  611,  618,  628,  643,  652,  698,  745,  935,  938,  945,  952,  965,  982,  988,  1017, 1059, 1067, 1080,
    1110, 1116, 1187, 1194, 1197, 1199, 1207, 1237, 1259, 1342, 1361, 1417, 1432, 1464, 1512, 1520, 1534, 1546, 1603,
    1625, 1639, 1651, 1678, 1685, 1701, 1716, 1736, 1747, 1757, 1769, 1782, 1815, 1852, 1894, 1903, 1993};
INSTANTIATE_TEST_SUITE_P(OnceFailed, Soak, testing::ValuesIn(kOnceFailed), testing::PrintToStringParamName());

TEST(SoakRun, ASeedReplaysMessageForMessage) {
    const auto messagesOf = [](uint64_t seed) {
        std::vector<Payload> messages;
        Router router;
        router.bus.observers.push_back([&](const Envelope& message) { messages.push_back(message.data); });
        RunSoak(router, {.seed = seed});
        return messages;
    };
    EXPECT_TRUE(messagesOf(1) == messagesOf(1));
    EXPECT_FALSE(messagesOf(1) == messagesOf(2));
}

TEST(SoakRun, FailsWhenAnEngineSilentlyDropsAnEntry) {
    Router router;
    router.bus.observers.push_back([&](const Envelope&) {
        auto& ilms = router.secondEngine.tables.ilms;
        if (ilms.size() < 2) return;
        const fesi::Ilm victim = ilms.All().front();
        ilms.Delete({victim.inLabel, victim.lspXcIndex});
    });
    const std::vector<std::string> findings = RunSoak(router, {});
    EXPECT_THAT(findings, testing::Contains(HasSubstr("engine-2 lacks the cross-connect [ILM")));
    EXPECT_THAT(findings, testing::Each(testing::StartsWith("engine-2")));
}

using Agreement = WorkingRouterTest;

TEST_F(Agreement, BandwidthThatASwitchGaveBackStaysGivenBack) {
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.Bind(lsp, tem.Add(P2pTunnel()), 777);
    rsvp.Switch(lsp);
    rsvp.Unbind(lsp);
    Settle();
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

TEST_F(Agreement, NamesWhatOneServerLacks) {
    Lsp popped = Egress();
    popped.inLabel = 3;
    rsvp.Connect(popped);
    const Lsp lsp = rsvp.Connect(Transit());
    EXPECT_THAT(Disagreements(*this), IsEmpty());

    resm.Preempt(lsp);
    EXPECT_THAT(Disagreements(*this), ElementsAre(HasSubstr("resm lacks the reservation")));
    resm.AskToBeSmoothed();
    Settle();
    labelAgent.Restart();
    EXPECT_THAT(Disagreements(*this), ElementsAre(HasSubstr("label-agent lacks the label")));
}

}  // namespace
