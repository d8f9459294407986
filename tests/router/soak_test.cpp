// The demonstration and the soak run, and that their check can fail. `tnq-sim --faults --seed S --trace`
// replays a seed.
#include "sim/soak/soak.h"

#include <random>
#include <span>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/demo/demo.h"
#include "sim/soak/workload.h"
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

// A trace prints its lines between the demonstration's, and never inside one: what a line of the demonstration
// reports may run the router after the line has begun.
TEST(Demo, ItsLinesStayWholeBesideATrace) {
    const auto run = [](bool traced) {
        Router router;
        if (traced) {
            router.bus.observers.push_back(
                [&](const Envelope& message) { std::cout << Describe(message, router.bus) << '\n'; });
        }
        testing::internal::CaptureStdout();
        EXPECT_TRUE(RunDemo(router, 40, 1));
        std::istringstream output(testing::internal::GetCapturedStdout());
        std::vector<std::string> lines;
        for (std::string line; std::getline(output, line);) {
            if (line.find(" -> ") == std::string::npos) lines.push_back(line);
        }
        return lines;
    };
    const std::vector<std::string> plain = run(false);
    EXPECT_THAT(plain, testing::Contains(testing::HasSubstr("| self-ping on an LSP of tunnel 60001: forwards")));
    EXPECT_EQ(run(true), plain);
}

TEST(Demo, FailsWhenAnEngineNeverComesIntoService) {
    Router router;
    router.bus.Drop({.to = router.secondEngine.id}, SIZE_MAX);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunDemo(router, 4, 1));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("! engine-2 is not in step"));
}

// The BFD agent's word of a router on the CRC-aware LSP's path is lost, so that no display lists one.
TEST(Demo, FailsWhenADisplayShowsNothing) {
    Router router;
    router.bus.Drop({.from = router.bfdAgent.id, .interface = Interface::Gfdi, .type = gfdi::MSG_GFDI_TYPE_NOTIFY},
                    SIZE_MAX);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunDemo(router, 40, 1));
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                HasSubstr("! nothing shown: CRC-error LSPs (0x9062365): 0 records in 1 page"));
}

TEST(Demo, FailsWhenAnEngineSilentlyDropsAnEntry) {
    Router router;
    bool dropped = false;
    router.bus.observers.push_back([&](const Envelope&) {
        auto& ilms = router.engine.tables.ilms;
        if (dropped || ilms.size() < 20) return;
        const fesi::Ilm victim = ilms.All().front();
        ilms.Delete({victim.inLabel, victim.lspXcIndex});
        dropped = true;
    });
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunDemo(router, 40, 1));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr("the peers DISAGREE before the failover"));
    EXPECT_THAT(output, HasSubstr("! engine-1 lacks the cross-connect [ILM"));
}

// The BFD agent's log shows that the new master deleted one of its sessions and added it again as it was: what
// the agent holds is unchanged, but the demonstration counts the two requests.
TEST(Demo, FailsWhenASessionIsMadeAgainAtTheFailover) {
    Router router;
    bool remade = false;
    router.bus.observers.push_back([&](const Envelope&) {
        std::vector<Payload>& received = router.bfdAgent.bfdiReceived;
        if (remade || &router.Master() != &router.secondBoard) return;
        const auto add = std::ranges::find_if(received, [](const Payload& message) {
            const auto header = Load<bfdi::BFDI_MSG_HEADER_S>(message);
            return (header.ucFlags & TNQ_MSG_FLAG_ANSWER) == 0 && header.ucMsgType == bfdi::MSG_BFDI_TYPE_ADD;
        });
        if (add == received.end()) return;
        Payload again = *add, deletion = *add;
        deletion[offsetof(bfdi::BFDI_MSG_HEADER_S, ucMsgType)] = bfdi::MSG_BFDI_TYPE_DELETE;
        received.push_back(std::move(deletion));
        received.push_back(std::move(again));
        remade = true;
    });
    testing::internal::CaptureStdout();
    EXPECT_FALSE(RunDemo(router, 4, 1));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr(" 1 sessions re-created"));
    EXPECT_THAT(output, HasSubstr("the tables of 18 peers unchanged"));
    EXPECT_THAT(output, HasSubstr("! sessions were deleted and made again"));
}

// From the failover on, a peer loses one thing that it held: an engine an ILM, GTPOAM a session. The line of the
// failover names the peer and its table.
TEST(Demo, FailsWhenAPeerHoldsOtherwiseAfterTheFailover) {
    const struct {
        const char* changed;
        std::function<std::function<void()>(Router&)> loser;  // of the thing chosen when the master has died
    } cases[] = {
        {"engine-2's tables changed",
         [](Router& router) -> std::function<void()> {
             auto& ilms = router.secondEngine.tables.ilms;
             const fesi::Ilm victim = ilms.All().front();
             return
                 [&ilms, key = std::pair<uint32_t, uint32_t>(victim.inLabel, victim.lspXcIndex)] { ilms.Delete(key); };
         }},
        {"tp-oam-agent's sessions changed",
         [](Router& router) -> std::function<void()> {
             auto& sessions = router.tpOamAgent.sessions;
             return [&sessions, key = sessions.begin()->first] { sessions.erase(key); };
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.changed);
        Router router;
        std::function<void()> lose;
        router.bus.observers.push_back([&](const Envelope&) {
            if (&router.Master() != &router.secondBoard) return;
            if (!lose) lose = each.loser(router);
            lose();
        });
        testing::internal::CaptureStdout();
        EXPECT_FALSE(RunDemo(router, 4, 1));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_THAT(output, HasSubstr("the tables of 18 peers CHANGED"));
        EXPECT_THAT(output, HasSubstr(std::string("! ") + each.changed));
    }
}

// A seed names its run only together with the most LSPs that it holds at one time, whether it draws static LSPs,
// whether it draws every peer's restarts and refusals, whether the operator configures TE links on the
// interfaces of the tunnels of an outer layer, and whether it draws the changes of the values that the forwarding
// and the detection act on: those found before the soak drew any of these by default draw none of it.
struct SoakCase {
    uint32_t lsps;
    uint64_t seed;
    bool staticLsps = false;
    bool everyPeer = false;
    bool sharedTeLinks = false;
    bool fieldDraws = false;
};

std::string NameOf(const testing::TestParamInfo<SoakCase>& info) {
    return "lsps" + std::to_string(info.param.lsps) + "_seed" + std::to_string(info.param.seed) +
           (info.param.staticLsps ? "_static" : "") + (info.param.everyPeer ? "_everypeer" : "") +
           (info.param.sharedTeLinks ? "_shared" : "") + (info.param.fieldDraws ? "_fields" : "");
}

// The command line that runs a case as the test does.
std::string ReplayOf(const SoakCase& run) {
    return "tnq-sim --faults --lsps " + std::to_string(run.lsps) + " --seed " + std::to_string(run.seed) +
           (run.staticLsps ? "" : " --without-static-lsps") + (run.everyPeer ? "" : " --without-every-peer") +
           (run.sharedTeLinks ? "" : " --without-shared-te-links") + (run.fieldDraws ? "" : " --without-field-draws");
}

class Soak : public testing::TestWithParam<SoakCase> {};

TEST_P(Soak, ThePeersAgreeOnceTheFaultsStop) {
    Router router;
    EXPECT_THAT(RunSoak(router, {.seed = GetParam().seed,
                                 .lsps = GetParam().lsps,
                                 .staticLsps = GetParam().staticLsps,
                                 .everyPeer = GetParam().everyPeer,
                                 .sharedTeLinks = GetParam().sharedTeLinks,
                                 .fieldDraws = GetParam().fieldDraws}),
                IsEmpty())
        << "replay with: " << ReplayOf(GetParam());
}

std::vector<SoakCase> Among(uint32_t lsps, std::span<const uint64_t> seeds, bool staticLsps = false,
                            bool everyPeer = false, bool sharedTeLinks = false, bool fieldDraws = false) {
    std::vector<SoakCase> cases;
    for (uint64_t seed : seeds) cases.push_back({lsps, seed, staticLsps, everyPeer, sharedTeLinks, fieldDraws});
    return cases;
}

constexpr uint64_t kFixed[] = {1, 2, 3, 4, 5};
INSTANTIATE_TEST_SUITE_P(Fixed, Soak, testing::ValuesIn(Among(24, kFixed)), NameOf);

// Seeds that once failed, each under the number of LSPs with which it failed.
constexpr uint64_t kOnceFailed[] = {
    6,    7,    11,   12,   18,   32,   45,   55,   72,   73,   84,   95,   97,   100,  114,  128,  133,  135,
    137,  144,  147,  155,  166,  167,  170,  176,  178,  182,  184,  201,  206,  207,  214,  222,  223,  230,
    232,  240,  248,  250,  256,  258,  270,  276,  280,  286,  289,  293,  304,  311,  323,  327,  335,  355,
    366,  378,  384,  386,  389,  414,  415,  435,  460,  462,  501,  532,  547,  552,  561,  562,  567,  583,
    584,  611,  618,  628,  641,  643,  652,  673,  677,  679,  698,  745,  846,  854,  934,  935,  938,  945,
    950,  952,  965,  975,  982,  988,  990,  1017, 1053, 1059, 1067, 1080, 1110, 1116, 1123, 1131, 1145, 1146,
    1187, 1194, 1197, 1199, 1207, 1208, 1219, 1237, 1259, 1306, 1342, 1351, 1361, 1393, 1417, 1432, 1455, 1464,
    1512, 1520, 1534, 1546, 1585, 1603, 1625, 1639, 1642, 1651, 1653, 1656, 1678, 1685, 1690, 1701, 1716, 1736,
    1747, 1755, 1757, 1769, 1782, 1787, 1815, 1852, 1858, 1894, 1899, 1903, 1922, 1934, 1937, 1964, 1993, 1999};

INSTANTIATE_TEST_SUITE_P(OnceFailed, Soak, testing::ValuesIn(Among(24, kOnceFailed)), NameOf);

constexpr uint64_t kOnceFailedAmong300[] = {
    12564105,   70854174,   70854497,   157390294,  442205439,  465610655,  484772994,  703237807,  785363492,
    849222794,  905087560,  1003403617, 1023189621, 1331219909, 1376963738, 1451857920, 1470531680, 1548510617,
    1594473834, 1766428463, 1826511840, 1871669904, 1924498886, 1940869437, 2026277755, 2531847130, 2632784646,
    2830125367, 2972161537, 2994140507, 3089488189, 3225793956, 3296774278, 3308374689, 3396604706, 3772676128,
    3822382213, 4005097781, 4045834373, 4117637549, 713130060,  1056471200, 2131658354, 3088494217, 2033161829,
    893402929,  4045188801, 757025745,  4225988379, 1373557055, 405045056,  3196084954, 1673097402, 1982136362,
    1315990288, 734205882,  2799666419, 677192514,  700686489,  3871735137, 3212588384, 2575686724, 1124494532,
    1579333350, 3147392334, 3915375065, 3003970194, 526584357,  2672954611, 6767298,    3305633565, 827237771,
    2169141255, 3320620416, 2922598717, 551667744,  1332974064, 528126196,  1926041671, 245673501,  3444850222,
    1550670998, 3884208953, 2942482969, 2293592269, 2729276350, 839056622,  58241603,   1707123981, 3129372534,
    3985735927, 1849528039, 1152163164, 2933138543, 1859699495, 4017432659, 1007144269, 437568561,  166631707,
    3105683742, 271323621,  2800138,    2801831,    2866412066, 2804015586, 3516158550, 437131699,  1731022178,
    2741397385, 1050707555, 423118677};
INSTANTIATE_TEST_SUITE_P(OnceFailed300, Soak, testing::ValuesIn(Among(300, kOnceFailedAmong300)), NameOf);

constexpr uint64_t kOnceFailedAmong1000[] = {
    5,          118019424,  457323474,  628657003,  1660860833, 1941042196, 1988894104, 3093278185, 3103427681,
    3169623848, 3310113222, 3447604859, 3572339640, 118864087,  3232961436, 3430520032, 3660621463, 1542379396,
    3792715061, 2340580085, 673147547,  1205116422, 605520141,  2026412963, 3307477498, 3685897346, 3658385964,
    2883680401, 3207461430, 1626402423, 2947096450, 496097225,  4018746960, 1384797557, 3404911375, 581905923,
    3887925102, 3940498378, 3088838007, 760101641,  2500164169, 72605180,   2900224,    157842216,  1990413052};
INSTANTIATE_TEST_SUITE_P(OnceFailed1000, Soak, testing::ValuesIn(Among(1000, kOnceFailedAmong1000)), NameOf);

// Seeds that once failed while drawing static LSPs.
constexpr uint64_t kOnceFailedWithStaticLspsAmong300[] = {
    272777766,  364169506,  2803037991, 3992222633, 3408494946, 2633321380, 668615332,  760902671,  3108730215,
    653312171,  1084751446, 1256738639, 3971271871, 1099101865, 1118343173, 4071699496, 4088986128, 1730820124,
    3147650710, 3307513247, 2394483423, 2942935609, 2196798910, 375321507,  3229427303, 2871684398, 3094432139,
    396341431,  542096356,  1822588108, 286905130,  2528661278, 2522010923, 233766916,  1399219169, 2086934086,
    3423523948, 10171766,   1947120183, 2272644380, 2293721829, 2747840884, 1633891116, 645624993,  3887527772,
    1341726596, 625421472,  2357259605, 1139336321, 1843070327, 2194311969, 3028963423, 3273986056, 3020660005,
    2026212275, 2017476496, 1981739178, 3566974489, 58146493,   928485467,  3123558455, 2101702685, 1577474723,
    3680520378, 4239338048, 1827886907, 3673593520, 2058907702, 3944681363, 2645274575, 3827794349, 3,
    3144685913, 103910719,  2686001184};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithStaticLsps300, Soak,
                         testing::ValuesIn(Among(300, kOnceFailedWithStaticLspsAmong300, true)), NameOf);

constexpr uint64_t kOnceFailedWithStaticLspsAmong1000[] = {2214292418, 50409899,   1565516792, 2338088293,
                                                           4087746099, 3277011038, 35605568};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithStaticLsps1000, Soak,
                         testing::ValuesIn(Among(1000, kOnceFailedWithStaticLspsAmong1000, true)), NameOf);

// Seeds that once failed while drawing every peer's restarts and refusals but no static LSPs.
constexpr uint64_t kOnceFailedWithEveryPeerButNoStaticLspsAmong100[] = {3502747721};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithEveryPeerButNoStaticLsps100, Soak,
                         testing::ValuesIn(Among(100, kOnceFailedWithEveryPeerButNoStaticLspsAmong100, false, true)),
                         NameOf);

// Seeds that once failed while drawing static LSPs and every peer's restarts and refusals, as a run does by default.
constexpr uint64_t kOnceFailedWithEveryPeerAmong300[] = {
    236869508,  1830519139, 2260522119, 3720689592, 4210903106, 2215546327, 3,          1154236074, 2626159446,
    2368998486, 3992023062, 5,          2103085083, 280382256,  4254483277, 69839735,   1318642829, 438051006,
    1206972517, 3186258783, 891396783,  668781183,  2844415997, 3655378101, 4146023152, 3621662185, 1847252418,
    1938776049, 2415006147, 1900900953, 1777017436, 2376116142, 333549702,  4060316522, 3448166367, 3008115499,
    912704970,  3003,       3015,       3313716908, 2307866165, 3299127286, 316703452,  1981295113, 2575917429,
    2892104658, 3821430712, 4243407556, 717760856,  2225109965, 4209600872, 3925320079, 651615913,  1565169842,
    3479285694, 2589621924, 2168441781, 2317314737, 175750106,  166396976,  442055567,  632220014,  3291309431,
    496085690,  4207584407, 1589558341, 4064676830, 2101667300, 2933492587, 1439812240, 1621773297, 399081548,
    80872811,   2744442157, 3694321624, 99586005,   4193529557, 831187291,  77290554,   2355212712, 1270100392,
    3551619191, 3017803537, 2381747497, 1623710931, 1479655279, 653426705,  351371284,  2996010858, 78339020,
    1454411347, 841092,     841273,     1634910034, 1731578369};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithEveryPeer300, Soak,
                         testing::ValuesIn(Among(300, kOnceFailedWithEveryPeerAmong300, true, true)), NameOf);

constexpr uint64_t kOnceFailedWithEveryPeerAmong100[] = {2970030429};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithEveryPeer100, Soak,
                         testing::ValuesIn(Among(100, kOnceFailedWithEveryPeerAmong100, true, true)), NameOf);

constexpr uint64_t kOnceFailedWithEveryPeerAmong1000[] = {2786405025, 3242663915, 1472119210, 53780002};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithEveryPeer1000, Soak,
                         testing::ValuesIn(Among(1000, kOnceFailedWithEveryPeerAmong1000, true, true)), NameOf);

constexpr uint64_t kOnceFailedWithEveryPeerAmong2000[] = {4138742582};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithEveryPeer2000, Soak,
                         testing::ValuesIn(Among(2000, kOnceFailedWithEveryPeerAmong2000, true, true)), NameOf);

// A seed that took minutes while every lost message on a link restarted the whole resynchronisation of the engines,
// the standby and TEM, for as long as the faults lasted.
constexpr uint64_t kOnceSlowWithEveryPeerAmong5000[] = {1112859424};
INSTANTIATE_TEST_SUITE_P(OnceSlowWithEveryPeer5000, Soak,
                         testing::ValuesIn(Among(5000, kOnceSlowWithEveryPeerAmong5000, true, true)), NameOf);

// Seeds that passed while a lost label free kept a static LSP's label refused and its directions connected and
// released each second for minutes; in the second, a tunnel that TEM had bound it to went on naming an index
// that it had let go.
constexpr uint64_t kOnceChurnedWithEveryPeerAmong300[] = {3201556731, 62977182};
INSTANTIATE_TEST_SUITE_P(OnceChurnedWithEveryPeer300, Soak,
                         testing::ValuesIn(Among(300, kOnceChurnedWithEveryPeerAmong300, true, true)), NameOf);

// Seeds that once failed while drawing static LSPs, every peer's restarts and refusals, and the operator's TE links
// on the interfaces of the outer tunnels, as a run does by default.
constexpr uint64_t kOnceFailedWithSharedTeLinksAmong300[] = {
    1780000712, 1781002594, 1782002194, 1783003585, 1784016643, 1784319361, 1784702335, 1784518905,
    1784510573, 1784717630, 1785104789, 1795002034, 1800006806, 1800012926, 1805000281};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithSharedTeLinks300, Soak,
                         testing::ValuesIn(Among(300, kOnceFailedWithSharedTeLinksAmong300, true, true, true)), NameOf);

// Seeds that once failed as a fresh seed runs, drawing the changes of the fields too: the calm after the faults left
// out a path that a new master never heard of; a cross-connect that joined an LSP brought rates of its own, which
// the smoothing gave the LSP; a reservation given up took the in-segment of another cross-connect of its LSP; a
// tunnel's down that TEM missed before it registered anew was followed by an unknown, which TNQ keeps as the down;
// a switchover let go a path that the last batch after a soft reset lacked, and told RSVP that its LSP was in error;
// a down of GTPOAM that TEM missed before it registered anew was followed by the BFD agent's unknown; the late
// answer to an unsubscription was taken for that of a later one, merged past a subscription, that was lost; a report
// of the BFD agent, repeated to a new master, of a tunnel that no longer asked for its BFD state was taken for its
// TP-OAM state; GTPOAM's notice taken for the BFD state of a tunnel whose delete was lost, and that TEM added anew
// without asking, was judged as its TP-OAM state; an LSP moved back onto the interface and next hop of a reservation
// that waited for its answer, whose connection then took the moved cross-connect's place in RSVP's list while the
// component kept the moved out-segment.
constexpr uint64_t kOnceFailedWithFieldDrawsAmong300[] = {2670001225, 3220001390, 3220001888, 3350000041,
                                                          3500017166, 3230004962, 3760001237, 3760002288,
                                                          3900032115, 3900092466, 4400002299};
INSTANTIATE_TEST_SUITE_P(OnceFailedWithFieldDraws300, Soak,
                         testing::ValuesIn(Among(300, kOnceFailedWithFieldDrawsAmong300, true, true, true, true)),
                         NameOf);

// Seeds whose events at rest once changed what the peers hold, run as a fresh seed is, with the check at rest:
// after the standby had taken an interface's MPLS MTU from the configuration, a backup of the master's change of
// it was kept out, and a switchover gave the static LSPs over the interface another MTU; the calm after the
// switchover asked a softly preempted path for again, which reserved its bandwidth anew; the smoothing after it gave
// an LSP the rates that a cross-connect joining it had brought; a refusal of bandwidth drawn late in the rounds
// and never used came upon the calm's asking again after the switchover, and RSVP released the path; a CR-LSP
// configured again while its release waited left the engines the object of its old configuration; and a report of
// CRC errors that the interface manager sent with a link's old threshold stayed the master's last word.
TEST(SoakAtRest, TheEventsAtRestChangeNothingOnSeedsWhereTheyOnceDid) {
    for (const uint64_t seed : {2660000038u, 2660000059u, 3100000800u, 2600000438u, 3100000567u, 3130000071u,
                                3240004865u, 3170000753u, 3170000376u}) {
        Router router;
        EXPECT_THAT(RunSoak(router, {.seed = seed, .lsps = 300}), IsEmpty())
            << "replay with: tnq-sim --faults --lsps 300 --seed " << seed;
    }
}

// Fresh seeds on every run, so that each run looks where no run has looked before; a failure names its seed.
TEST(SoakRun, ThePeersAgreeOnFreshSeedsAmong300Lsps) {
    constexpr int kFreshSeeds = 5;
    std::random_device device;
    for (int i = 0; i < kFreshSeeds; ++i) {
        const uint64_t seed = device();
        Router router;
        EXPECT_THAT(RunSoak(router, {.seed = seed, .lsps = 300}), IsEmpty())
            << "replay with: tnq-sim --faults --lsps 300 --seed " << seed;
    }
}

// A few at the size of a large router too, each its own test so that they run side by side; each names its seed.
class FreshSoakAmong5000Lsps : public testing::TestWithParam<int> {};

TEST_P(FreshSoakAmong5000Lsps, ThePeersAgree) {
    const uint64_t seed = std::random_device()();
    std::cout << "seed " << seed << ": replay with tnq-sim --faults --lsps 5000 --seed " << seed << '\n';
    Router router;
    EXPECT_THAT(RunSoak(router, {.seed = seed, .lsps = 5000}), IsEmpty())
        << "replay with: tnq-sim --faults --lsps 5000 --seed " << seed;
}
INSTANTIATE_TEST_SUITE_P(Draws, FreshSoakAmong5000Lsps, testing::Range(0, 3));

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

// Static LSPs are drawn unless they are left out, as the seeds kept from before they were drawn ask, so that those
// go on drawing what they drew.
TEST(SoakRun, DrawsStaticLspsUnlessLeftOut) {
    const auto reportOf = [](SoakOptions options) {
        std::ostringstream report;
        options.report = &report;
        Router router;
        EXPECT_THAT(RunSoak(router, options), IsEmpty());
        return report.str();
    };
    EXPECT_THAT(reportOf({.seed = 1}), HasSubstr(" static LSPs"));
    EXPECT_THAT(reportOf({.seed = 1, .staticLsps = false}), testing::Not(HasSubstr(" static LSPs")));
}

// So are the restarts of RM6 and the SLA agent and the tunnel agent's refused passes, which the seeds kept from
// before they were drawn leave out.
TEST(SoakRun, DrawsEveryPeersRestartsUnlessLeftOut) {
    const auto actionsOf = [](bool everyPeer) {
        std::string actions;
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            std::ostringstream trace;
            Router router;
            EXPECT_THAT(RunSoak(router, {.seed = seed, .trace = &trace, .everyPeer = everyPeer}), IsEmpty());
            actions += trace.str();
        }
        return actions;
    };
    const std::string with = actionsOf(true);
    const std::string without = actionsOf(false);
    for (const char* action : {"-- restart RM6\n", "-- restart the SLA agent\n", "-- refuse a tunnel agent's pass\n"}) {
        EXPECT_THAT(with, HasSubstr(action));
        EXPECT_THAT(without, testing::Not(HasSubstr(action)));
    }
}

// So are the operator's TE links on the interfaces of the outer tunnels, which the seeds kept from before they were
// drawn leave out, drawing and sending what they did then.
TEST(SoakRun, DrawsTheOperatorsTeLinksOnOuterTunnelsUnlessLeftOut) {
    const auto runOf = [](bool sharedTeLinks) {
        std::ostringstream trace;
        Router router;
        EXPECT_THAT(RunSoak(router, {.seed = 1, .trace = &trace, .sharedTeLinks = sharedTeLinks}), IsEmpty());
        return trace.str();
    };
    const std::string with = runOf(true);
    const std::string without = runOf(false);
    EXPECT_THAT(with, HasSubstr("   shared TE link: the operator makes 9"));
    EXPECT_THAT(without, testing::Not(HasSubstr("   shared TE link: ")));
}

// So are the changes of the values that the forwarding and the detection act on, which the seeds kept from before
// they were drawn leave out, drawing and sending what they did then.
TEST(SoakRun, DrawsTheChangesOfFieldsUnlessLeftOut) {
    const auto runOf = [](bool fieldDraws) {
        std::ostringstream trace;
        Router router;
        EXPECT_THAT(RunSoak(router, {.seed = 1, .trace = &trace, .fieldDraws = fieldDraws}), IsEmpty());
        return trace.str();
    };
    const std::string with = runOf(true);
    const std::string without = runOf(false);
    for (const char* draw : {"   MTU: the operator gives 9", "   MTU: CR-LSP ", " moves LSP ", "   TEM adds SRv6 LSP ",
                             "   TEM changes the BFD of tunnel ", "   TEM changes the reverse tunnel ",
                             "   TEM changes the StId", "   TEM changes the GMPLS tunnel "}) {
        EXPECT_THAT(with, HasSubstr(draw));
        EXPECT_THAT(without, testing::Not(HasSubstr(draw)));
    }
}

// The OAM agent forgets every answer behind the component's back, so that at rest it still waits for them.
TEST(SoakRun, FailsWhenAnOamAgentIsLeftWithoutAnAnswer) {
    Router router;
    router.bus.observers.push_back([&](const Envelope&) { router.sla.ForgetAnswers(); });
    const std::vector<std::string> findings = RunSoak(router, {});
    EXPECT_THAT(findings, testing::Contains(HasSubstr("still waits for an answer to a subscription")));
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

// A router with an ingress LSP in its tunnel, a transit LSP switched to a bypass, and an egress LSP:
// each way in which a peer can differ from the clients is named.
struct AgreementBreaks : Router {
    AgreementBreaks() {
        StartAll();
        ingress = rsvp.Connect(Ingress(1));
        tunnel = tem.Add(P2pTunnel(1)).Up(ingress.key.lspId);
        tem.Update(tunnel);
        transit = rsvp.Connect(Transit(2));
        egress = rsvp.Connect(Egress(3));
        rsvp.Bind(transit, tunnel, 777);
        rsvp.Switch(transit);
        Settle();
        transit = rsvp.Current(transit);
    }

    fesi::Ilm IlmOf(const Lsp& lsp) const { return engine.tables.IlmsOfLabel(lsp.inLabel).at(0); }

    // Its own NHLFE first, then the bypass NHLFE if one is bound.
    std::vector<fesi::Nhlfe> NhlfesOf(const Lsp& lsp) const {
        for (const fesi::Nhlfe& nhlfe : engine.tables.nhlfes.All()) {
            if (nhlfe.mainNhlfeId == 0 && nhlfe.outLabel == lsp.outLabel)
                return engine.tables.NhlfesOfXc(nhlfe.lspXcIndex);
        }
        return {};
    }

    void Rewrite(const fesi::Ilm& ilm) { engine.tables.ilms.Update({ilm.inLabel, ilm.lspXcIndex}, ilm, 0); }
    void Rewrite(const fesi::Nhlfe& nhlfe) { engine.tables.nhlfes.Update({nhlfe.lspXcIndex, nhlfe.nhlfeId}, nhlfe, 0); }

    Tunnel tunnel;
    Lsp ingress, transit, egress;
};

TEST(AgreementCheck, NamesEachWayInWhichAPeerDiffers) {
    const struct {
        const char* what;
        std::function<void(AgreementBreaks&)> breakIt;
        const char* finding;
    } kCases[] = {
        {"an engine drops an ILM",
         [](AgreementBreaks& t) {
             t.engine.tables.ilms.Delete({t.egress.inLabel, t.IlmOf(t.egress).lspXcIndex});
         },
         "engine-1 lacks the cross-connect [ILM"},
        {"an engine drops a tunnel", [](AgreementBreaks& t) { t.secondEngine.tables.tunnels.Delete(t.tunnel.ftId); },
         "engine-2 lacks the tunnel"},
        {"a tunnel leads into another LSP",
         [](AgreementBreaks& t) {
             fesi::Tunnel astray = *t.engine.tables.tunnels.Find(t.tunnel.ftId);
             astray.lspXcIndex = t.IlmOf(t.transit).lspXcIndex;
             t.engine.tables.tunnels.Update(t.tunnel.ftId, astray, 0);
         },
         "engine-1 leads the tunnel with FtId"},
        {"an engine keeps an ILM of another label",
         [](AgreementBreaks& t) {
             fesi::Ilm stray = t.IlmOf(t.egress);
             stray.inLabel = 99'999;
             stray.lspXcIndex = 99'999;
             t.Rewrite(stray);
         },
         "engine-1 holds the unwanted cross-connect [ILM label 99999"},
        {"an engine keeps an attribute of no cross-connect",
         [](AgreementBreaks& t) {
             fesi::XcAttr stray = t.engine.tables.xcAttrs.All().front();
             stray.uiLspXcIndex = 99'999;
             t.engine.tables.xcAttrs.Update(99'999, stray, 0);
         },
         "engine-1 holds the attribute of the unused XC index 99999"},
        {"two LSPs share an XC index",
         [](AgreementBreaks& t) {
             const fesi::Ilm moved = t.IlmOf(t.egress);
             t.engine.tables.ilms.Delete({moved.inLabel, moved.lspXcIndex});
             fesi::Ilm merged = moved;
             merged.lspXcIndex = t.IlmOf(t.transit).lspXcIndex;
             t.Rewrite(merged);
         },
         "engine-1 holds the unwanted cross-connect"},
        {"two NHLFEs share an id",
         [](AgreementBreaks& t) {
             const fesi::Nhlfe own = t.NhlfesOf(t.ingress).at(0);
             t.engine.tables.nhlfes.Delete({own.lspXcIndex, own.nhlfeId});
             fesi::Nhlfe copy = own;
             copy.nhlfeId = t.NhlfesOf(t.transit).at(0).nhlfeId;
             t.Rewrite(copy);
         },
         "engine-1: two objects share the NHLFE id"},
        {"the bypass is not in use",
         [](AgreementBreaks& t) {
             for (fesi::Nhlfe nhlfe : t.NhlfesOf(t.transit)) {
                 nhlfe.ucRsvpFlag = nhlfe.ucRsvpFlag & ~fesi::kNhlfeInUse;
                 t.Rewrite(nhlfe);
             }
         },
         "engine-1 lacks the cross-connect [ILM label"},
        {"a label is left at the agent",
         [](AgreementBreaks& t) {
             t.bus.Drop({.from = t.Master().id, .to = t.labelAgent.id});
             t.rsvp.Release(t.egress);
             t.Settle();
         },
         "label-agent holds the unwanted label"},
        {"a reservation is left at the resource manager",
         [](AgreementBreaks& t) {
             t.bus.Drop({.from = t.Master().id, .to = t.resm.id}, 10);
             t.rsvp.Release(t.ingress);
             t.Settle();
             t.Advance(1min);
         },
         "resm holds the unwanted reservation"},
        {"two LSPs hold one in-label",
         [](AgreementBreaks& t) {
             Lsp twin = Transit(4);
             twin.inLabel = t.egress.inLabel;
             twin.code = AnswerCode::Success;
             t.rsvp.Remember(twin);
         },
         "the clients: two objects share the in-label"},
        {"two tunnels hold one FtId",
         [](AgreementBreaks& t) {
             Tunnel twin = P2pTunnel(5);
             twin.code = AnswerCode::Success;
             twin.ftId = t.tunnel.ftId;
             t.tem.Remember(twin);
         },
         "the clients: two objects share the FtId"},
    };
    for (const auto& each : kCases) {
        AgreementBreaks fresh;
        ASSERT_THAT(Disagreements(fresh), IsEmpty());
        each.breakIt(fresh);
        EXPECT_THAT(Disagreements(fresh), testing::Contains(HasSubstr(each.finding))) << each.what;
        fresh.ShutDown();
    }
}

// A router that is a bud of a P2MP LSP of two branches, and the ingress of a GMPLS LSP whose tunnel is up
// over a UNI binding. The engines take the P2MP table.
struct P2mpAndGmplsBreaks : Router {
    P2mpAndGmplsBreaks() {
        for (ForwardingEngine* each : {&engine, &secondEngine}) each->subscriptions.push_back(FESI_TABLE_P2MP);
        StartAll();
        StartIfm();
        rsvp.AskToConnect(std::vector{P2mpBranch(1, 1), P2mpBranch(1, 2)});
        Settle();
        rsvp.UpdateLeaves(P2mpBranch(1, 1), {P2mpLocalLeaf(1), P2mpLeaf(1, 1), P2mpLeaf(1, 2)});
        const GmplsLsp lsp = GmplsIngress(1);
        ifm.ReportTeLink(lsp.downIf, {32, 3, 4});
        Settle();
        gmplsTunnel = tem.Add(GmplsTunnel(1)).Up(1);
        rsvp.ReserveGmpls(lsp);
        rsvp.ConnectGmpls(lsp);
        tem.Update(gmplsTunnel);
        Settle();
    }

    Tunnel gmplsTunnel;
};

TEST(AgreementCheck, NamesWhatAPeerHoldsOtherwiseOfP2mpAndGmplsLsps) {
    const struct {
        const char* what;
        std::function<void(P2mpAndGmplsBreaks&)> breakIt;
        const char* finding;
    } kCases[] = {
        {"an engine drops a branch",
         [](P2mpAndGmplsBreaks& t) {
             const fesi::P2mpNhlfe branch = t.engine.tables.p2mpNhlfes.All().front();
             t.engine.tables.p2mpNhlfes.Delete({branch.lspXcIndex, branch.nhlfeId});
         },
         "engine-1 lacks the P2MP cross-connect [ILM"},
        {"the tunnel agent loses the egress tunnel of the bud", [](P2mpAndGmplsBreaks& t) { t.tunnelAgent.Crash(); },
         "tnlm lacks the P2MP egress tunnel of P2MP id"},
        {"TEM took the GMPLS tunnel down without a word",
         [](P2mpAndGmplsBreaks& t) { t.tem.Remember(t.gmplsTunnel.Down()); },
         "engine-2 holds the GMPLS UNI entry of the interface without a tunnel that is up 40"},
    };
    for (const auto& each : kCases) {
        P2mpAndGmplsBreaks fresh;
        ASSERT_EQ(fresh.engine.tables.p2mpNhlfes.size(), 2U);
        ASSERT_EQ(fresh.secondEngine.tables.gmplsUnis.size(), 1U);
        ASSERT_THAT(Disagreements(fresh), IsEmpty());
        each.breakIt(fresh);
        EXPECT_THAT(Disagreements(fresh), testing::Contains(HasSubstr(each.finding))) << each.what;
        fresh.ShutDown();
    }
}

TEST_F(Agreement, BandwidthThatASwitchGaveBackStaysGivenBack) {
    const Lsp lsp = rsvp.Connect(Transit());
    rsvp.Bind(lsp, tem.Add(P2pTunnel()), 777);
    rsvp.Switch(lsp);
    rsvp.Unbind(lsp);
    Settle();
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// The switch is held up on its way, finds its bypass deleted and is refused, and nothing tells the client. So a
// client that sees a bypass go gives back again the bandwidth of what it switched to it.
TEST_F(Agreement, ASwitchThatFindsItsBypassGoneHasItsBandwidthGivenBackAgain) {
    Random random(1);
    Workload workload(*this, random, 1);
    const Lsp lsp = rsvp.Connect(Transit());
    tem.Add(P2pTunnel());
    workload.Bind();
    Settle();
    ASSERT_TRUE(rsvp.Current(lsp).bypass);

    const sim::Link fromRsvp{.from = rsvp.id};
    bus.Hold(fromRsvp);
    workload.Switch();
    workload.Unbind();
    workload.DeleteTunnel();
    Settle();
    ASSERT_TRUE(tem.Tunnels().empty());
    bus.Resume(fromRsvp);
    Settle();
    EXPECT_FALSE(resm.Holds(lsp));
    EXPECT_THAT(Disagreements(*this), IsEmpty());
}

// A reservation holds no in-segment, so the soak's client gives up one that it no longer waits for by its out-segment
// alone: the component releases every in-segment of the interface and previous hop that a release names, and the
// LSP's other cross-connect, which came in by the same hop, would lose the one that it shares.
TEST_F(Agreement, AReservationGivenUpLeavesTheInSegmentOfAnotherCrossConnectOfItsLsp) {
    Random random(1);
    Workload workload(*this, random, 1);
    Lsp moved = Transit();
    moved.outIfIndex += 1;
    moved.outLabel += 1;
    moved = rsvp.Connect(moved);
    ASSERT_EQ(moved.code, AnswerCode::Success);
    workload.Reserve();
    Settle();
    workload.StopWaiting();
    Settle();
    EXPECT_THAT(engine.tables.IlmsOfLabel(moved.inLabel), testing::SizeIs(1));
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
