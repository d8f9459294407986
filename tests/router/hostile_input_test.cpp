// Replays the fuzzer's seeds, and the inputs that once failed. fuzz/input.h says how to read one.
#include "fuzz/arena.h"
#include "fuzz/seeds.h"
#include "host/backup_db.h"
#include "selfping/socket.h"
#include "tests/support/router_test.h"
#include "tnq/wire/config.h"
#include "tnq/wire/display_classes.h"
#include "tnq/wire/feii.h"
#include "tnq/wire/tnqhai.h"
#include "zok/beq.h"
#include "zok/cpu_load.h"
#include "zok/hozun.h"
#include "zok/job.h"
#include "zok/qob.h"
#include "zok/sock.h"
#include "zok/yax.h"
#include "zok/zoban.h"

namespace {

using fuzz::Kind;
using testing::IsEmpty;

// One input to replay. The fault is only the label of a failed expectation, while the input is hex
// text that Hex turns into the bytes that fuzz::Play reads.
struct Finding {
    const char* fault;
    const char* input;
};

// Adding a row is enough to have its input replayed. The compiler joins neighbouring literals
// without a separator, so a literal that continues an input begins with spaces: without them the
// "00*16" that ends one line and the "87" that begins the next would run together as "00*1687".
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
    {"a grant of the bystander's in-label with its version was not taken to name the bystander",
     "01  85 00 0001 03  81 00 0001 00"
     "    09 00 007c 00780004 00000012 00000000 0016006c 00000011 01000000 00040028 03030303 00020006 01010101"
     "               01010101 00000000 00000010 0010802a 0000000b 000a0000 00000000 00180008 00000000 000005dc"
     "               00090028 07070000 00*24 00410008 01000000 000003e8"
     "    09 00 0084 00780004 00000010 00000000 00160074 0000000f 01000000 00040014 03030303 00010006 01010101"
     "               01010101 00000000 00180018 00000000 000005dc 0000000c 0a000c02 000003ee 00000000 00090034"
     "               07070000 00*12 00000007 00000000 00000000 00410008 01000000 000003e8 00410008 01000000"
     "               000003e8"
     "    0c 00 0051 004c8002 00000008 00000000 00020041 00000000 7ff26d30 802a000c 0a000c02 000003ef 000d0014"
     "               00070001 03030303 02020202 02020202 00000000 00000001 80000c00 0c000000 01000003 e8000000 00"
     "    0b 00 000c 000c0000 00170003 00000500"
     "    08 00 005c 00540008 00000007 00000000 0023004c 00000000 00010200 00000006 00000000 10000006 00000000"
     "               00020014 03030303 00000006 01010101 00000004 00000000 009d0004 00000000 00a40008 00000000"
     "               00000000 00560004 00000000"
     "    0b 00 0024 00248000 00000009 00000000 000b0014 00000000 00010008 01008003 00000005 00000000"
     "    0c 00 004c 004c8002 00000009 00000000 0002003c 00000009 00000000 0000000c 0a000c02 00018a91 000d0014"
     "               00060002 03030303 01010101 01010101 00000000 000c000c 00000001 000003e8 00000000"
     "    08 00 008c 00780009 00000002 00000000 0026007c 00010100 01000000 000005dc 00*12 00000006 00000000"
     "               0002000c 03430303 00000006 01010101 009d0004 00000000 00a40008 00000000 00000000 00740008"
     "               01010100 10000006 0028001c 00000000 01000001 00120010 00*12 00450000 00280008 00000000"
     "               00010002"},
    {"under Clang's address sanitizer, a soft reset lost the blocks that the component held, not known to be one",
     "08  8a 00 0000"},
    {"a period verification of no seconds re-armed its timer to fall due at once, and verified without end",
     "0e  85 00 0001 09  85 00 0001 09"
     "    02 89 0048 00000000 00000040 00130000 00560000 00000000 0001001c 0d34b181 00000001 00000000 0002000c"
     "               01010101 00000001 00000000 00150026 01010101 e0"},
};

// A seed's steps, with those of the seeds after it that it was split into.
std::vector<fuzz::Step> StepsOf(const std::map<std::string, fuzz::Input>& seeds, const std::string& name) {
    // The map is walked in the order of its keys as strings, so a part "-10" is appended before a
    // part "-2". The tests below gather sets, counts or a flag from the steps, or look for one
    // match, and do not depend on that order. A test that replays the joined steps would need the
    // parts in their true order. A name that no seed has gives no steps and no error, so a caller
    // must expect something to be found.
    std::vector<fuzz::Step> steps;
    for (const auto& [each, seed] : seeds) {
        // The digit after the dash tells a part from another seed whose name merely begins alike:
        // for "peers-by-hand", "peers-by-hand-2" is a part and "peers-by-hand-whole" would not be.
        // The prefix is tested first, so the index is at most the string's size, where a const
        // string gives a null character, which is no digit. The cast is needed because
        // std::isdigit is undefined for a negative char.
        const bool isPart =
            each.starts_with(name + "-") && std::isdigit(static_cast<unsigned char>(each[name.size() + 1]));
        // The exact name is taken as well as the parts, so the callers need not know whether a
        // seed was split.
        if (each == name || isPart) std::ranges::copy(seed.steps, std::back_inserter(steps));
    }
    return steps;
}

// Play returns the list of what it found wrong, so an empty list is a pass. EXPECT rather than
// ASSERT lets the rows after a failed one be played too, each named by its fault.
TEST(HostileInput, WhatOnceFailedStaysMended) {
    for (const Finding& finding : kFindings) EXPECT_THAT(fuzz::Play(Hex(finding.input)), IsEmpty()) << finding.fault;
}

// The seeds are played from their encoded bytes, as an input of the fuzzer would be, so this goes
// through the encoding and its reading as well as through the component.
TEST(HostileInput, SeedsCoverEveryKindOfMessageAndPlayCleanly) {
    std::set<Kind> kinds;
    for (const auto& [name, seed] : fuzz::Seeds()) {
        EXPECT_THAT(fuzz::Play(seed.Encode()), IsEmpty()) << name;
        for (const fuzz::Step& step : seed.steps) {
            if (step.IsMessage()) kinds.insert(step.kind);
        }
    }
    // The count stands for a comparison with the whole list of kinds. It takes the message kinds
    // to be numbered from 0 without a gap up to MessagesEnd, so a kind added before that raises
    // the number wanted, and the test fails until a seed holds a message of it.
    EXPECT_EQ(kinds.size(), Raw(Kind::MessagesEnd));
}

// The self-ping story's seed, replayed with every peer muted, still finds the board's socket service: the
// component registers and makes its two sockets, so that what comes back on their pipes is read.
TEST(HostileInput, TheSelfPingSeedReachesTheSocketService) {
    // The lookup with at() throws when no seed has the name, so renaming the seed fails the test
    // instead of letting it pass on an empty input.
    const fuzz::Input seed = fuzz::Seeds().at("self-ping-whole");
    // The arena is built and stepped by hand, not through fuzz::Play, because the test has to look
    // at the socket service while the arena still exists. It must be built for the seed's own
    // scene, since the steps are meant for the objects of that scene.
    fuzz::Arena arena(seed.scene);
    for (const fuzz::Step& step : seed.steps) arena.Play(step);
    EXPECT_FALSE(arena.socketService.registered.empty());
    // At least two creations are asked for, not exactly two, so a repeated request does not fail
    // the test.
    EXPECT_GE(arena.socketService.Requests(SOCK_REQ_CREATE), 2u);
    EXPECT_THAT(arena.Finish(), IsEmpty());
}

// The seed in which the self-ping session ends takes the standby's copies of the two sockets through their detach:
// the master's request to let them go reaches the standby, the socket service answers the standby's detach, and
// the standby's copies are idle again.
TEST(HostileInput, TheSeedThatEndsTheSelfPingSessionDetachesTheStandbysSockets) {
    const fuzz::Input seed = fuzz::Seeds().at("self-ping-end-whole");
    fuzz::Arena arena(seed.scene);
    // No message reports the state of the standby's sockets, so the test reads it from the
    // component's own memory on the second board. The platform hands that out untyped, and the
    // cast has to name the type that the component keeps there. The reference and the two pointers
    // taken from it are used until the last step has been played, so the context must stay in its
    // place that long.
    auto& standby = *static_cast<TNQ_LOCAL_S*>(arena.secondBoard.Platform().ComponentContext());
    const std::array<const TNQ_SOCKET_CB_S*, 2> copies{&standby.pipe.sendSocket, &standby.pipe.receiveSocket};
    // Both copies must be in use before the first step. If they began at state 0, the check for 0
    // at the end would hold without any detach.
    for (const TNQ_SOCKET_CB_S* copy : copies) EXPECT_NE(copy->state, 0u) << "attached at the start";
    for (const fuzz::Step& step : seed.steps) arena.Play(step);
    // The seed's last step may leave messages under way between the master, the standby and the
    // socket service. The further wait gives them time to arrive before the copies are judged.
    arena.Play({Kind::Wait, 0, {4}});
    for (const TNQ_SOCKET_CB_S* copy : copies) EXPECT_EQ(copy->state, 0u) << "detached";
    EXPECT_THAT(arena.Finish(), IsEmpty());
}

// An input holds only so many steps, and a seed that is longer would be played cut short: its end would
// never reach the decoders.
TEST(HostileInput, EverySeedIsPlayedWhole) {
    // There are two limits, on the number of steps and on the encoded bytes, and a seed can pass
    // one while it exceeds the other. The check between them decodes what was encoded and compares
    // the number of steps, which also notices a step lost for some other reason than the limits.
    for (const auto& [name, seed] : fuzz::Seeds()) {
        EXPECT_LE(seed.steps.size(), fuzz::Input::kMaxSteps) << name;
        EXPECT_EQ(fuzz::Input::Decode(seed.Encode()).steps.size(), seed.steps.size()) << name;
        EXPECT_LE(seed.Encode().size(), fuzz::Input::kMaxBytes) << name;
    }
}

// Every message type that the interface manager, a route manager or an ARP agent may send is in a seed, whole.
TEST(HostileInput, SeedsHoldEveryTypeOfTheInterfaceRouteAndArpChannels) {
    // The types are kept by kind because the same number means different messages on different
    // channels: 9 is looked for from both the ARP agent and the interface manager, and a seed with
    // one must not count for the other.
    std::map<Kind, std::set<uint8_t>> types;
    for (const auto& [name, seed] : fuzz::Seeds()) {
        for (const fuzz::Step& step : seed.steps) {
            // The range test relies on the order of the enumerators: Rm4, Rm6, Arp and Ifm must
            // lie from Rm4 to Ifm. The message type is the byte at offset 3, hence the demand for
            // four bytes.
            if (step.kind >= Kind::Rm4 && step.kind <= Kind::Ifm && step.data.size() >= 4)
                types[step.kind].insert(step.data[3]);
        }
    }
    // std::ranges::includes asks for a subset, so types beyond these are allowed, and it needs
    // both ranges sorted, which a std::set is. A kind that no seed holds gets an empty set from
    // operator[], and the expectation fails rather than throws.
    const std::set<uint8_t> rmi{12, 14, 15, 19};
    EXPECT_TRUE(std::ranges::includes(types[Kind::Rm4], rmi));
    EXPECT_TRUE(std::ranges::includes(types[Kind::Rm6], rmi));
    EXPECT_TRUE(std::ranges::includes(types[Kind::Arp], std::set<uint8_t>{9, 10, 11, 12, 13, 14, 15}));
    // The set holds uint8_t, which would be printed as characters. The copy into a vector of int
    // makes the failure message list plain numbers.
    EXPECT_TRUE(std::ranges::includes(types[Kind::Ifm], std::set<uint8_t>{1, 3, 4, 7, 8, 9, 10, 11, 13}))
        << testing::PrintToString(std::vector<int>(types[Kind::Ifm].begin(), types[Kind::Ifm].end()));
}

// The message types that no simulated peer sends are in seeds, made by hand: of the clients, the
// configuration, the label agent, the socket service and the forwarding-engine instance.
TEST(HostileInput, SeedsHoldTheTypesThatNoSimulatedPeerSends) {
    // The values are int here, not uint8_t, so that a failure prints them as numbers without a
    // copy.
    std::map<Kind, std::set<int>> types;
    for (const auto& [name, seed] : fuzz::Seeds()) {
        for (const fuzz::Step& step : seed.steps) {
            if (step.IsMessage() && step.data.size() >= 4) types[step.kind].insert(step.data[3]);
        }
    }
    // What is wanted is listed by kind, since a type counts only on the channel where it was
    // found: a verification request from TEM does not stand in for the one from RSVP, and so it is
    // named under both.
    const std::map<Kind, std::set<int>> wanted{
        {Kind::Tem, {MSG_TNQI_VERIFICATION_REQUEST, MSG_TNQI_OVER_LSP_XC, MSG_TNQI_NOTIFY_EVENT}},
        {Kind::Rsvp, {MSG_TNQI_VERIFICATION_REQUEST, MSG_TNQI_OVER_LSP_XC}},
        {Kind::Config, {ENUM_MSG_APPCFGI_INNERCFG_RSP}},
        {Kind::LabelAgent, {ENUM_MSG_ZOBANI_NOTIFY_STATE}},
        {Kind::SocketService, {9, 12, 13, SOCK_MSG_QUERY}},
        {Kind::Fei, {feii::MSG_FEII_IGNORED, feii::MSG_FEII_BATCH_UPDATE, feii::MSG_FEII_VERIFY_REQUEST}},
    };
    // Each kind is judged by itself, and a failure prints its number with the types that the seeds
    // do hold for it, so the missing one can be read off.
    for (const auto& [kind, each] : wanted) {
        EXPECT_TRUE(std::ranges::includes(types[kind], each))
            << Raw(kind) << ": " << testing::PrintToString(types[kind]);
    }
    // The clients' notices that only a client in trouble sends, and the acknowledgements of those that no
    // simulated client acknowledges.
    std::set<int> notices;
    // The notices of both clients go into one set, so a notice from either TEM or RSVP is enough.
    for (const fuzz::Step& step : StepsOf(fuzz::Seeds(), "peers-by-hand")) {
        if (step.kind != Kind::Tem && step.kind != Kind::Rsvp) continue;
        // The type is read from the first TLV, directly after the message header, and so the data
        // must be long enough for both headers. What follows that TLV is not looked at: a seed has
        // to give each of these notices a step of its own with the notice's TLV in front.
        if (step.data.size() >= sizeof(TNQI_MSG_HEADER_S) + sizeof(TlvHeader) && step.data[3] == MSG_TNQI_NOTIFY_EVENT)
            notices.insert(Load<TlvHeader>(step.data, sizeof(TNQI_MSG_HEADER_S)).usTlvType);
    }
    EXPECT_TRUE(std::ranges::includes(
        notices, std::set<int>{TLV_TNQI_NOTIFY_LSP_STATE, TLV_TNQI_NOTIFY_P2MP_LSP_STATE, TLV_TNQI_NOTIFY_STOP_SERVICE,
                               TLV_TNQI_NOTIFY_START_SERVICE, TLV_TNQI_NOTIFY_TUNNEL, TLV_TNQI_NOTIFY_EGRESS_OAM,
                               TLV_TNQI_NOTIFY_TUNNEL_BFD}))
        << testing::PrintToString(notices);
}

// The backup database service's four messages are in a seed, as are rows of every table, whole and cut short,
// and a soft reset that recovers from them.
TEST(HostileInput, SeedsHoldTheBackupDatabaseMessagesAndRowsOfEveryTable) {
    // The message type is the byte at offset 3 of a service message, and the table is the first
    // byte of a stored row. The two kinds of step have different layouts, so each is read only
    // after its kind is known and its data is long enough.
    std::set<uint8_t> types;
    std::set<uint8_t> tables;
    for (const auto& [name, seed] : fuzz::Seeds()) {
        for (const fuzz::Step& step : seed.steps) {
            if (step.kind == Kind::BackupDb && step.data.size() >= 4) types.insert(step.data[3]);
            if (step.kind == Kind::StoreRow && !step.data.empty()) tables.insert(step.data[0]);
        }
    }
    // ElementsAre compares the whole set in ascending order, unlike the subset checks in the other
    // tests: a seed with a service message of any further type fails it until the list is changed.
    EXPECT_THAT(types, testing::ElementsAre(2, 3, 4, 6));
    // The number of different first bytes must be exactly 16, so a new table, or a row whose first
    // byte names no table, changes the count and fails here.
    EXPECT_EQ(tables.size(), 16u);
    // A soft reset recovers from rows of every table, the damaged ones among them.
    const auto recovers = [](const auto& named) {
        // One seed must do it alone. Only rows in front of its first soft reset count, since later
        // ones are not there to be recovered: a seed with 15 tables before the reset and the
        // sixteenth after it does not qualify.
        const std::vector<fuzz::Step>& steps = named.second.steps;
        const auto reset = std::ranges::find(steps, Kind::SoftReset, &fuzz::Step::kind);
        std::set<uint8_t> stored;
        for (auto step = steps.begin(); step != reset; ++step) {
            if (step->kind == Kind::StoreRow && !step->data.empty()) stored.insert(step->data[0]);
        }
        // Without a soft reset the search gives the end of the steps and the loop has counted
        // every row, so the first condition is what turns such a seed away.
        return reset != steps.end() && stored.size() == 16;
    };
    EXPECT_TRUE(std::ranges::any_of(fuzz::Seeds(), recovers));
}

// Every message that the BFD agent and GTPOAM send is in a seed, with every level-1 TLV that TNQ reads in it.
TEST(HostileInput, SeedsHoldEveryMessageAndTlvOfTheFaultAgents) {
    using Sent = std::tuple<int, int, int>;  // the kind, the message type, and a TLV type or 0 for the message
    // Each message leaves an entry with TLV type 0 and one more for each TLV in it. A message
    // without TLVs is thereby seen too, while a TLV whose own type is 0 could not be told from the
    // message.
    std::set<Sent> held;
    for (const auto& [name, seed] : fuzz::Seeds()) {
        for (const fuzz::Step& step : seed.steps) {
            // As with the other ranges of kinds, this depends on the order of the enumerators: the
            // BFD agent's and the TP OAM agent's channels must lie between these two, with no
            // other kind among them that has a different header.
            if (step.kind < Kind::BfdAgent || step.kind > Kind::TpOamAgentGtpoami || step.data.size() < 4) continue;
            const int kind = Raw(step.kind);
            held.insert({kind, step.data[3], 0});
            // The TLVs begin after a header whose length differs by protocol: 12 bytes from the
            // BFD agent, 20 on GTPOAM's own channel and 8 on the two GFDI channels. With a wrong
            // length the reader would start in the middle of a field and report types that are not
            // there.
            const size_t header = step.kind == Kind::BfdAgent ? 12 : step.kind == Kind::TpOamAgentGtpoami ? 20 : 8;
            TlvReader tlvs(step.data, header);
            while (auto tlv = tlvs.Next()) held.insert({kind, step.data[3], tlv->type});
        }
    }
    std::set<Sent> wanted;
    // Writes one line of the table below as entries of the same form as those in the held set. For
    // example, message 7 of the BFD agent with TLV 25 gives {kind, 7, 0} and {kind, 7, 25}, so a
    // seed with a bare message 7 meets the first and not the second.
    const auto want = [&](Kind kind, int msgType, const std::vector<int>& tlvTypes) {
        wanted.insert({Raw(kind), msgType, 0});
        for (int tlvType : tlvTypes) wanted.insert({Raw(kind), msgType, tlvType});
    };
    want(Kind::BfdAgent, 1, {});                // COLLECT
    want(Kind::BfdAgent, 2, {22, 23, 36, 42});  // the answers to ADD and DELETE
    want(Kind::BfdAgent, 3, {22, 23, 36, 42});
    want(Kind::BfdAgent, 4, {3, 4, 5, 7, 37});  // NOTIFY
    want(Kind::BfdAgent, 5, {});                // SMOOTH_REQUEST, VERIFICATION_REQUEST
    want(Kind::BfdAgent, 6, {});
    want(Kind::BfdAgent, 7, {25});  // the answers to BATCH_UPDATE_BEGIN and END
    want(Kind::BfdAgent, 9, {25});
    // Both agents use the same message types on this channel, but the TLVs that name what is
    // followed differ, so the list of keys is chosen by the kind.
    for (Kind gfdi : {Kind::BfdAgentGfdi, Kind::TpOamAgentGfdi}) {
        const std::vector<int> keys =
            gfdi == Kind::BfdAgentGfdi ? std::vector{8, 9, 10, 15} : std::vector{5, 9, 10, 17, 21, 33};
        want(gfdi, 1, {});  // the answer to REGISTER
        // Each of the three message types must be seen with each key. With the entry for the
        // message itself that makes 3 times 5, or 15 entries, for the BFD agent and 3 times 7, or
        // 21, for the TP OAM agent.
        for (int msgType : {2, 3, 4}) want(gfdi, msgType, keys);
        want(gfdi, 6, {});  // INFO_COMPLETE
    }
    want(Kind::TpOamAgentGtpoami, 1, {});                // COLLECT
    want(Kind::TpOamAgentGtpoami, 2, {4, 6, 7, 8, 13});  // the answers of ADD and DELETE
    want(Kind::TpOamAgentGtpoami, 3, {4, 6, 7, 8, 13});
    want(Kind::TpOamAgentGtpoami, 4, {1, 2});  // NOTIFY
    want(Kind::TpOamAgentGtpoami, 5, {});      // SMOOTH_REQUEST
    want(Kind::TpOamAgentGtpoami, 6, {5});     // the answers to BATCH_UPDATE_BEGIN and END
    want(Kind::TpOamAgentGtpoami, 8, {5});
    std::vector<Sent> missing;
    // The difference is used rather than a subset check so that a failure lists exactly the
    // entries that no seed holds. Both sides are sets, and so sorted as the algorithm requires.
    // Entries that are held but not wanted are ignored.
    std::ranges::set_difference(wanted, held, std::back_inserter(missing));
    EXPECT_THAT(missing, IsEmpty());
}

// Every message of the platform's own channels is in a seed, in each form that its decoder tells apart: each
// type that the HA agent sends, its support channel's notices and their acknowledgements (the CPU's with its
// level, in a scene that watches the CPU), each trigger on the job interface and one of no such type, a
// release of the flow to the socket service, to a known peer and to an unknown one and a notice of another
// type, and a timer's expiry whole and cut short.
TEST(HostileInput, SeedsHoldEveryMessageOfThePlatformsOwnChannels) {
    using Sent = std::tuple<int, int, int>;  // the kind, the message type, and what the decoder tells apart
    // These values fill the third place of an entry, and their meaning depends on the kind in the
    // first place: kNotice and kWhole are both 0 but belong to different kinds, and so do not
    // meet.
    constexpr int kNotice = 0, kAnswer = 1;
    constexpr int kWhole = 0, kCutShort = 1;
    constexpr int kVerifyTrigger = 249;  // a trigger of a verification, beside the libraries'
    // The numbering starts at 1 because 0 is used below for a notice that releases no flow.
    enum Releasing { kSocketService = 1, kKnownPeer, kUnknownPeer };
    std::set<Sent> held;
    for (const auto& [name, seed] : fuzz::Seeds()) {
        for (const fuzz::Step& step : seed.steps) {
            // A step whose options name a sender is passed over, so a message counts only if it
            // comes in the ordinary way of its kind.
            if (!step.IsMessage() || step.options >> fuzz::kSenderShift) continue;
            const int kind = Raw(step.kind);
            const auto header = Load<ZOK_CTRL_HEADER_S>(step.data);
            // Each channel has its own mark to be told apart by: the type alone for the HA agent
            // and the job interface, the acknowledgement flag for the support channel, the peer
            // named for a released flow, and the length for a timer's expiry. Message kinds of
            // other channels fall to the default and leave no entry.
            switch (step.kind) {
                case Kind::HaControl:
                case Kind::Job: held.insert({kind, header.ucMsgType, 0}); break;
                case Kind::Support: {
                    const bool answer = header.ucFlags & ZOK_MSG_FLAG_ACK;
                    held.insert({kind, header.ucMsgType, answer ? kAnswer : kNotice});
                    // The break leaves the switch, so the TLVs below are read only from a CPU
                    // notice that is no acknowledgement, and only in a scene with kWithOptions. A
                    // level in a scene without it is not counted, though the notice itself has
                    // already been.
                    if (answer || header.ucMsgType != MSG_DRU_CPU_OVERLOAD || !(seed.scene & fuzz::kWithOptions)) break;
                    // The 0x100 keeps a TLV type apart from the forms kNotice and kAnswer, which
                    // share the third place: a TLV of type 1 becomes 0x101 and is not taken for an
                    // acknowledgement.
                    TlvReader tlvs(step.data, sizeof(DRU_CPU_OVERLOAD_MSG_S));
                    while (auto tlv = tlvs.Next()) held.insert({kind, header.ucMsgType, 0x100 | tlv->type});
                    break;
                }
                case Kind::Decongestion: {
                    const auto notice = Load<YAX_DECONGEST_MSG_S>(step.data);
                    // These four stand for the peers that the component knows. The socket service
                    // is not among them because it has a form of its own, and the selection below
                    // tests for it first.
                    const bool known = notice.pid == sim::kEnginePid || notice.pid == sim::kTemPid ||
                                       notice.pid == sim::kLabelAgentPid || notice.pid == sim::kFeiPid;
                    const int whose = notice.pid == sim::kSocketServicePid ? kSocketService
                                      : known                              ? kKnownPeer
                                                                           : kUnknownPeer;
                    // The peer matters only when a flow is released. For another type the form is
                    // 0 whatever PID the notice holds, which is how the entry {Decongestion, 0, 0}
                    // among the wanted ones can match.
                    held.insert({kind, notice.ucMsgType, notice.ucMsgType == YAX_MSG_FLOW_RELEASE ? whose : 0});
                    break;
                }
                case Kind::TimerLibrary:
                    // The entry is filed under the expiry's type without regard to the type in the
                    // data. Whether the data is long enough for a whole timer message is all that
                    // decides between the two forms.
                    held.insert({kind, HOZUN_MSG_EXPIRY, Holds<HOZUN_TIMER_MSG_S>(step.data) ? kWhole : kCutShort});
                    break;
                default: break;
            }
        }
    }
    std::set<Sent> wanted;
    for (int type : {MSG_HA_START_WORK, MSG_HA_PROMPT_PRIMARY, MSG_HA_STOP_PRIMARY, MSG_HA_NEW_BACKUP,
                     MSG_HA_BACKUP_READY, MSG_HA_BACKUP_GONE, MSG_HA_PARTNER_STATUS, MSG_HA_STOP_WORK,
                     MSG_HA_NOTIFYOVLOAD, MSG_HA_MEMRELI_NOTIFY_STATUS, MSG_HA_OBJECT_FAILURE}) {
        wanted.insert({Raw(Kind::HaControl), type, 0});
    }
    // Two types in two forms make four entries: each of the overload notices both as a notice and
    // as its acknowledgement.
    for (int type : {MSG_HA_OVERLOAD, MSG_DRU_CPU_OVERLOAD}) {
        for (int form : {kNotice, kAnswer}) wanted.insert({Raw(Kind::Support), type, form});
    }
    wanted.insert({Raw(Kind::Support), MSG_DRU_CPU_OVERLOAD, 0x100 | DRU_TLV_CPU_LEVEL});
    // The braces turn the platform's constants into int, since all elements of a braced list in a
    // range-for must have one type. The 0 at the end is the trigger of no known type.
    for (int type : {int{ZOK_JOB_MSG_COMPONENT}, int{ZOK_JOB_MSG_MMGR}, kVerifyTrigger, 0})
        wanted.insert({Raw(Kind::Job), type, 0});
    for (int whose : {kSocketService, kKnownPeer, kUnknownPeer})
        wanted.insert({Raw(Kind::Decongestion), YAX_MSG_FLOW_RELEASE, whose});
    wanted.insert({Raw(Kind::Decongestion), 0, 0});
    for (int form : {kWhole, kCutShort}) wanted.insert({Raw(Kind::TimerLibrary), HOZUN_MSG_EXPIRY, form});
    std::vector<Sent> missing;
    std::ranges::set_difference(wanted, held, std::back_inserter(missing));
    EXPECT_THAT(missing, IsEmpty());
}

// A client's acknowledgement of an LSP's CRC rates is in a seed, as the client sends it.
TEST(HostileInput, SeedsHoldTheAcknowledgementOfAnLspsCrcRates) {
    const auto seeds = fuzz::Seeds();
    bool held = false;
    for (const fuzz::Step& step : StepsOf(seeds, "crc-rates-whole")) {
        if (step.kind != Kind::Sla) continue;
        // One step may carry several client messages one behind the other, so the walk goes from
        // header to header by the length in each. The other walks over client messages below work
        // in the same way.
        for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
            const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
            // The length comes from the seed and is checked before use. A length of 0 would leave
            // the position unchanged and the loop without end, and a length beyond the data would
            // make the subspan reach past it. Either ends the walk through this step, and the
            // messages before it still count.
            if (header.usMsgLen < sizeof(header) || at + header.usMsgLen > step.data.size()) break;
            TlvReader tlvs(Bytes(step.data).subspan(at, header.usMsgLen), sizeof(header));
            while (auto tlv = tlvs.Next()) {
                // The notice and its acknowledgement have the same message type and TLV, so
                // IsAnswer is what tells them apart. Without it, a notice that the client itself
                // sent would satisfy the test.
                held |= header.ucMsgType == MSG_TNQI_NOTIFY_EVENT && header.IsAnswer() &&
                        tlv->type == TLV_TNQI_NOTIFY_LSP_CRC_ERROR;
            }
            at += header.usMsgLen;
        }
    }
    EXPECT_TRUE(held);
}

// The socket service's answers and reports of every type that TNQ takes, the probes handed back on the pipe,
// TEM's self-ping TLVs and the standby's are in seeds.
TEST(HostileInput, SeedsHoldTheSocketServiceTheProbesAndTheSelfPingTlvs) {
    const auto seeds = fuzz::Seeds();
    // The three sets are kept apart because their numbers belong to different protocols: the
    // socket service's message types, the TLVs of TEM's requests, and the TLVs of the backups to
    // the standby.
    std::set<int> types, tem, backups;
    size_t datagrams = 0;
    for (const fuzz::Step& step : StepsOf(seeds, "self-ping-whole")) {
        // The socket service's messages begin with a head of their own, so the type is read
        // through that structure and not from the byte at offset 3.
        if (step.kind == Kind::SocketService) types.insert(Load<SOCK_WIRE_HEAD_S>(step.data).type);
        if (step.kind == Kind::PipeDatagram) ++datagrams;
        if (step.kind != Kind::Tem) continue;
        for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
            const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
            if (header.usMsgLen < sizeof(header)) break;
            TlvReader tlvs(Slice(step.data, at, header.usMsgLen), sizeof(header));
            while (auto tlv = tlvs.Next()) tem.insert(tlv->type);
            at += header.usMsgLen;
        }
    }
    // The backups come from a second seed, in which the messages from the other board appear as
    // Partner steps. The TLVs begin directly after the HA message's header there, and a step holds
    // one message, so no walk from header to header is needed.
    for (const fuzz::Step& step : StepsOf(seeds, "self-ping-backup")) {
        if (step.kind != Kind::Partner) continue;
        TlvReader tlvs(step.data, sizeof(TNQHAI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) backups.insert(tlv->type);
    }
    EXPECT_TRUE(std::ranges::includes(types, std::set<int>{0, 1, 2, 7, 15, 17, 18, 20, 21, 24}))
        << testing::PrintToString(std::vector<int>(types.begin(), types.end()));
    EXPECT_GT(datagrams, 0U);
    EXPECT_TRUE(std::ranges::includes(tem, std::set<int>{TLV_TNQI_SELFPING, TLV_TNQI_SELFPING_SMOOTH}))
        << testing::PrintToString(std::vector<int>(tem.begin(), tem.end()));
    EXPECT_TRUE(std::ranges::includes(backups, std::set<int>{121, 122, 123, 125, 130, 133}))
        << testing::PrintToString(std::vector<int>(backups.begin(), backups.end()));
}

// A seed walks the MIB tables with first and next, takes the four actions and brings RSVP's track-source notify
// with values of every length.
TEST(HostileInput, SeedsHoldTheMibWalksTheActionsAndTrackSourceNotifies) {
    const auto seeds = fuzz::Seeds();
    // Looks for the four bytes of the word, in network order, at any offset of the step and
    // without reading the message's structure. It is enough for class ids, but it would also find
    // the same bytes inside another field. A search that fails gives an empty range, hence the
    // comparison of its size with 0.
    const auto holds = [](const fuzz::Step& step, uint32_t word) {
        const be32 pattern{word};
        return std::ranges::search(step.data, BytesOf(pattern)).size() != 0;
    };
    std::set<uint32_t> classes;
    std::set<size_t> lengths;
    for (const fuzz::Step& step : StepsOf(seeds, "mib-actions-and-tracking-whole")) {
        if (step.kind == Kind::Config) {
            // The list states its element type so that all the class ids are converted to
            // uint32_t, whatever the type of each constant.
            for (const uint32_t classId : std::initializer_list<uint32_t>{
                     CLASSID_DIMDYN_LDPMIBXC, CLASSID_DIMDYN_LDPMIBINSEG, CLASSID_DIMDYN_LDPMIBOUTSEG,
                     CLASSID_DIMDYN_LDPMIBFTN, CLASSID_ACTION_PERF_FLAG, CLASSID_ACTION_CLEAR_STATISTICS,
                     CLASSID_ACTION_PATCH, CLASSID_ACTION_TRACK_DROP_SOURCE}) {
                if (holds(step, classId)) classes.insert(classId);
            }
        }
        if (step.kind != Kind::Rsvp) continue;
        for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
            const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
            if (header.usMsgLen < sizeof(header) || at + header.usMsgLen > step.data.size()) break;
            TlvReader tlvs(Bytes(step.data).subspan(at, header.usMsgLen), sizeof(header));
            while (auto tlv = tlvs.Next()) {
                // Here the client's own notice is wanted and not an acknowledgement, so the
                // condition on IsAnswer is the reverse of the one for the CRC rates. The length
                // recorded is that of the TLV's value, without its header.
                if (header.ucMsgType == MSG_TNQI_NOTIFY_EVENT && !header.IsAnswer() &&
                    tlv->type == TLV_TNQI_TRACK_SOURCE) {
                    lengths.insert(tlv->value.size());
                }
            }
            at += header.usMsgLen;
        }
    }
    // The inner list names eight different classes, so a count of 8 means that each was found in
    // some configuration step. A class added to that list needs this number raised too.
    EXPECT_EQ(classes.size(), 8u);
    // The lengths wanted lie around the edges of the structure: an empty value, a single byte, one
    // byte too few, the exact size and four bytes too many. A decoder that compares lengths
    // wrongly by one would treat the third or the fourth case differently.
    const size_t whole = sizeof(tnqi::TrackSource);
    EXPECT_TRUE(std::ranges::includes(lengths, std::set<size_t>{0, 1, whole - 1, whole, whole + 4}))
        << testing::PrintToString(std::vector<size_t>(lengths.begin(), lengths.end()));
}

// TEM's segment-routed objects are in a seed with every level-1 TLV that carries them, the SR-TE tunnel too.
TEST(HostileInput, SeedsHoldTemsSegmentRoutingRequests) {
    const auto seeds = fuzz::Seeds();
    // Only level-1 types are gathered. A TLV from the list that lies inside another one does not
    // count, as it would take another path through the decoder.
    std::set<int> held;
    for (const fuzz::Step& step : StepsOf(seeds, "segment-routing-requests")) {
        if (step.kind != Kind::Tem) continue;
        for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
            const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
            if (header.usMsgLen < sizeof(header) || at + header.usMsgLen > step.data.size()) break;
            TlvReader tlvs(Bytes(step.data).subspan(at, header.usMsgLen), sizeof(header));
            while (auto tlv = tlvs.Next()) held.insert(tlv->type);
            at += header.usMsgLen;
        }
    }
    EXPECT_TRUE(std::ranges::includes(held, std::set<int>{35, 131, 132, 134, 135, 152, 154, 160}))
        << testing::PrintToString(std::vector<int>(held.begin(), held.end()));
}

// The master's segment-routed backups reach the standby in a seed: every such TLV, the label stack inside an
// LSP's too.
TEST(HostileInput, SeedsHoldTheSegmentRoutingBackups) {
    const auto seeds = fuzz::Seeds();
    // Level-1 types are stored as they are and those inside an LSP's backup with 1000 added, so
    // one set serves for both. TLV 88 at level 1 is 88, while the same type within an LSP is 1088,
    // and only the latter meets the expectation.
    std::set<int> held;
    for (const fuzz::Step& step : StepsOf(seeds, "segment-routing-backup-backup")) {
        if (step.kind != Kind::Partner) continue;
        TlvReader tlvs(step.data, sizeof(TNQHAI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) {
            held.insert(tlv->type);
            if (tlv->type != TLV_TNQHAI_LSP_INFO) continue;
            // The sub-TLVs begin after the LSP's fixed head, whose size must be given. Starting at
            // the beginning of the value would read the head's fields as TLVs.
            TlvReader subTlvs = tlv->SubTlvs(sizeof(tnqhai::LspHead));
            while (auto sub = subTlvs.Next()) held.insert(1000 + sub->type);
        }
    }
    EXPECT_TRUE(std::ranges::includes(held, std::set<int>{89, 103, 104, 107, 110, 111, 113, 1000 + 88}))
        << testing::PrintToString(std::vector<int>(held.begin(), held.end()));
}

// The standby's seed holds the leaf deletion, the data links and a GMPLS LSP with its SRLGs and its routers' rates.
TEST(HostileInput, SeedsHoldTheGmplsAndP2mpBackups) {
    const auto seeds = fuzz::Seeds();
    std::set<int> held;
    for (const fuzz::Step& step : StepsOf(seeds, "gmpls-p2mp-backup-backup")) {
        if (step.kind != Kind::Partner) continue;
        TlvReader tlvs(step.data, sizeof(TNQHAI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) {
            held.insert(tlv->type);
            if (tlv->type != TLV_TNQHAI_LSP_INFO) continue;
            TlvReader subTlvs = tlv->SubTlvs(sizeof(tnqhai::LspHead));
            while (auto sub = subTlvs.Next()) {
                held.insert(1000 + sub->type);
                if (sub->type != TLV_TNQHAI_LSP_CRC_RATE_INFO) continue;
                // The routers' rates lie one level deeper, within the CRC rate TLV, but are stored
                // with the same 1000. The numbers expected below therefore do not say at which of
                // the two inner levels a TLV was found.
                for (TlvReader routers = sub->SubTlvs(); auto router = routers.Next();)
                    held.insert(1000 + router->type);
            }
        }
    }
    EXPECT_TRUE(std::ranges::includes(held, std::set<int>{22, 72, 73, 1026, 1027, 1069, 1070, 1071}))
        << testing::PrintToString(std::vector<int>(held.begin(), held.end()));
}

// P2MP leaves and GMPLS LSPs reach the component in seeds from every side: RSVP's deletion of leaves (TLV 66,
// with the P2MP LSP's key and a leaf) and its GMPLS reservations, connections and releases; TEM's P2MP BFD,
// GMPLS binding and SRLG sub-TLVs; and at the standby the CRC state and rates of a tunnel's LSPs.
TEST(HostileInput, SeedsHoldTheP2mpLeavesAndGmplsLspsFromEverySide) {
    using Held = std::tuple<int, int, int>;  // the message type, the parent TLV or 0, and the TLV
    std::set<Held> client, backups;
    // Records the TLVs inside another one together with the parent's type. The head is the size of
    // the fixed fields in front of them, which differs by parent and is 0 where the TLVs begin at
    // once, so each caller must give the one that belongs to the TLV.
    const auto within = [](const Tlv& tlv, size_t head, int type, int msgType, std::set<Held>& held) {
        for (TlvReader subTlvs = tlv.SubTlvs(head); auto sub = subTlvs.Next();) held.insert({msgType, type, sub->type});
    };
    for (const auto& [name, seed] : fuzz::Seeds()) {
        for (const fuzz::Step& step : seed.steps) {
            if (step.kind == Kind::Rsvp || step.kind == Kind::Tem) {
                for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
                    const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
                    if (header.usMsgLen < sizeof(header) || at + header.usMsgLen > step.data.size()) break;
                    TlvReader tlvs(Bytes(step.data).subspan(at, header.usMsgLen), sizeof(header));
                    while (auto tlv = tlvs.Next()) {
                        const int type = header.ucMsgType;
                        // A parent of 0 marks a TLV that stands at level 1. Every TLV is entered
                        // in this way first, and then some types are opened.
                        client.insert({type, 0, tlv->type});
                        // A connect message carries the reserve TLV too. The message type is part
                        // of an entry for that reason: among the wanted ones, the GMPLS key within
                        // the reserve TLV is listed once for each of the two messages.
                        if (tlv->type == TLV_TNQI_RESERVE_LSP_XC)
                            within(*tlv, sizeof(tnqi::ReserveHead), tlv->type, type, client);
                        if (tlv->type == TLV_TNQI_RELEASE_LSP_XC || tlv->type == TLV_TNQI_DEL_P2MP_LSP_INFO) {
                            within(*tlv, 0, tlv->type, type, client);
                        }
                        if (tlv->type == ENUM_TLV_TNQI_P2P_ADD_LSP_TUNNEL) {
                            within(*tlv, sizeof(tnqi::AddTunnelHead), tlv->type, type, client);
                        }
                        // Nothing after this line concerns other types, so the walk goes on to the
                        // next TLV. For an update the sub-TLVs are then read twice, once to record
                        // them and once to open the LSPs among them.
                        if (tlv->type != ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL) continue;
                        within(*tlv, sizeof(tnqi::UpdateTunnelHead), tlv->type, type, client);
                        for (TlvReader subTlvs = tlv->SubTlvs(sizeof(tnqi::UpdateTunnelHead));
                             auto sub = subTlvs.Next();) {
                            // The SRLGs lie at the third level, in an LSP within the update. They
                            // are recorded with the LSP's TLV as their parent and not the update,
                            // which is why the wanted entry names ENUM_TLV_TNQI_HSB_LSP_INFO.
                            if (sub->type == ENUM_TLV_TNQI_HSB_LSP_INFO)
                                within(*sub, sizeof(tnqi::HsbLspHead), sub->type, type, client);
                        }
                    }
                    at += header.usMsgLen;
                }
            } else if (step.kind == Kind::Partner) {
                TlvReader tlvs(step.data, sizeof(TNQHAI_MSG_HEADER_S));
                while (auto tlv = tlvs.Next()) {
                    // The message type is entered as 0, since a backup is told here by its parent
                    // and its own type alone. The wanted entries for the standby begin with 0 to
                    // match.
                    if (tlv->type == TLV_TNQ_HAI_TNL_INFO)
                        within(*tlv, sizeof(TLV_TNQHAI_TNL_INFO_S), tlv->type, 0, backups);
                }
            }
        }
    }
    const int reserve = TLV_TNQI_RESERVE_LSP_XC, release = TLV_TNQI_RELEASE_LSP_XC, leaves = TLV_TNQI_DEL_P2MP_LSP_INFO;
    const int add = ENUM_TLV_TNQI_P2P_ADD_LSP_TUNNEL, update = ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL;
    // An entry reads from the outside in: {MSG_TNQI_DELETE, leaves, TLV_TNQI_P2MP_LEAF} is a
    // delete message with a leaf-deletion TLV that has a leaf inside.
    const std::set<Held> fromClients{
        {MSG_TNQI_DELETE, 0, leaves},
        {MSG_TNQI_DELETE, leaves, TLV_TNQI_P2MP_IPV4_LSPKEY},
        {MSG_TNQI_DELETE, leaves, TLV_TNQI_P2MP_LEAF},
        {MSG_TNQI_RESERVE_LSP_XC, reserve, TLV_TNQI_GMPLS_LSPKEY},
        {MSG_TNQI_CONNECT_LSP_XC, reserve, TLV_TNQI_GMPLS_LSPKEY},
        {MSG_TNQI_RELEASE_LSP_XC, release, TLV_TNQI_GMPLS_LSPKEY},
        {MSG_TNQI_ADD, add, TLV_TNQI_P2MP_TE_BFD_INFO},
        {MSG_TNQI_ADD, add, TLV_TNQI_GMPLS_BINDING_INFO},
        {MSG_TNQI_UPDATE, update, TLV_TNQI_P2MP_TE_BFD_INFO},
        {MSG_TNQI_UPDATE, update, TLV_TNQI_GMPLS_BINDING_INFO},
        {MSG_TNQI_UPDATE, ENUM_TLV_TNQI_HSB_LSP_INFO, TLV_TNQI_LSP_SRLG},
    };
    std::vector<Held> missing;
    std::ranges::set_difference(fromClients, client, std::back_inserter(missing));
    EXPECT_THAT(missing, IsEmpty());
    // The rest of the backups are in the standby's GMPLS and P2MP seed, above.
    const std::set<Held> atStandby{{0, TLV_TNQ_HAI_TNL_INFO, TLV_TNQHAI_TNL_CRC_INFO},
                                   {0, TLV_TNQ_HAI_TNL_INFO, TLV_TNQHAI_INGRESS_LSP_CRC_INFO}};
    // The vector is used a second time, and the back inserter only appends. Without the clear, an
    // entry that was missing from the clients would be reported again for the standby.
    missing.clear();
    std::ranges::set_difference(atStandby, backups, std::back_inserter(missing));
    EXPECT_THAT(missing, IsEmpty());
}

// What TEM asks of a tunnel's liveness reaches the component in seeds, in its adds and updates, with its
// egress OAM; and the standby hears of it in the tunnel's backup.
TEST(HostileInput, SeedsHoldTheLivenessOfTunnelsFromTemAndAtTheStandby) {
    const auto seeds = fuzz::Seeds();
    std::set<int> tem, backups;
    for (const fuzz::Step& step : StepsOf(seeds, "tunnel-liveness-requests")) {
        if (step.kind != Kind::Tem) continue;
        for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
            const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
            if (header.usMsgLen < sizeof(header) || at + header.usMsgLen > step.data.size()) break;
            TlvReader tlvs(Bytes(step.data).subspan(at, header.usMsgLen), sizeof(header));
            while (auto tlv = tlvs.Next()) {
                tem.insert(tlv->type);
                // Only an update is opened, so a sub-TLV expected below has to come in an update:
                // one that lies in an add alone is not gathered. Level-1 types and sub-TLV types
                // share the set without a mark.
                if (tlv->type != ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL) continue;
                for (TlvReader subTlvs = tlv->SubTlvs(sizeof(tnqi::UpdateTunnelHead)); auto sub = subTlvs.Next();)
                    tem.insert(sub->type);
            }
            at += header.usMsgLen;
        }
    }
    for (const fuzz::Step& step : StepsOf(seeds, "tunnel-liveness-backup")) {
        if (step.kind != Kind::Partner) continue;
        TlvReader tlvs(step.data, sizeof(TNQHAI_MSG_HEADER_S));
        while (auto tlv = tlvs.Next()) {
            // Of the backups only the tunnel's own TLV is of interest, and it is what is inside it
            // that is gathered. The types expected below do not count when they stand at level 1.
            if (tlv->type != TLV_TNQ_HAI_TNL_INFO) continue;
            for (TlvReader subTlvs = tlv->SubTlvs(sizeof(TLV_TNQHAI_TNL_INFO_S)); auto sub = subTlvs.Next();)
                backups.insert(sub->type);
        }
    }
    EXPECT_TRUE(std::ranges::includes(
        tem, std::set<int>{TLV_TNQI_EGRESS_OAM, TLV_TNQI_BFD_INFO, TLV_TNQI_TUNNEL_BFD_INFO,
                           TLV_TNQI_TUNNEL_BFD_REQ_INFO, TLV_TNQI_OAM_INFO, TLV_TNQI_REVERSE_LSP_INFO}))
        << testing::PrintToString(tem);
    EXPECT_TRUE(std::ranges::includes(backups, std::set<int>{TLV_TNQHAI_BFD_INFO, TLV_TNQHAI_TNL_BFD_STATE,
                                                             TLV_TNQHAI_BFD_FOR_TNL_REQ, TLV_TNQHAI_OAM_INFO}))
        << testing::PrintToString(backups);
}

// TEM's groups and memberships are in a seed in each message that carries them, and so are their backups at
// the standby. A membership's sub-TLVs are counted as well.
TEST(HostileInput, SeedsHoldTemsGroupsAndTheirBackups) {
    using Held = std::pair<int, int>;  // the message type, and a TLV or sub-TLV type
    const auto seeds = fuzz::Seeds();
    // Gathers what one seed holds for one peer, with the message type in which each TLV came. The
    // last argument names the TLV whose sub-TLVs are to be counted too. It serves for TEM's
    // requests and for the backups alike, reading both through the client header and the same
    // member head, and so depends on the two protocols agreeing in these.
    const auto collect = [&](const char* seed, Kind kind, int withSubTlvs) {
        std::set<Held> held;
        // The seed is looked up by its exact name, so parts that it might be split into are not
        // joined here as StepsOf does, and a missing seed throws.
        for (const fuzz::Step& step : seeds.at(seed).steps) {
            if (step.kind != kind) continue;
            for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
                const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
                if (header.usMsgLen < sizeof(header) || at + header.usMsgLen > step.data.size()) break;
                TlvReader tlvs(Bytes(step.data).subspan(at, header.usMsgLen), sizeof(header));
                while (auto tlv = tlvs.Next()) {
                    // Level-1 TLVs and sub-TLVs are entered alike under the message's type, so the
                    // wanted pairs do not tell the two levels apart.
                    held.insert({header.ucMsgType, tlv->type});
                    if (tlv->type != withSubTlvs) continue;
                    TlvReader subTlvs = tlv->SubTlvs(sizeof(tnqi::AssociatedMember));
                    while (auto sub = subTlvs.Next()) held.insert({header.ucMsgType, sub->type});
                }
                at += header.usMsgLen;
            }
        }
        return held;
    };
    const std::set<Held> tem = collect("groups-requests", Kind::Tem, TLV_TNQI_UPDATE_ASSOCIATETUNNELGROUP_INFO);
    // An update and a batch must each hold the same three types, while a delete names its objects
    // by types of its own, 94 and 159 in place of 93 and 158.
    const std::set<Held> wanted{{MSG_TNQI_UPDATE, 93},       {MSG_TNQI_UPDATE, 158},       {MSG_TNQI_UPDATE, 187},
                                {MSG_TNQI_BATCH_UPDATE, 93}, {MSG_TNQI_BATCH_UPDATE, 158}, {MSG_TNQI_BATCH_UPDATE, 187},
                                {MSG_TNQI_DELETE, 94},       {MSG_TNQI_DELETE, 159}};
    EXPECT_TRUE(std::ranges::includes(tem, wanted)) << testing::PrintToString(tem);

    std::set<int> backups;
    // For the standby only the TLV types matter, so the message type of each pair is dropped.
    for (const auto& [type, tlv] : collect("groups-backup", Kind::Partner, TLV_TNQHAI_ASSOCI_TNLGRP_INFO)) {
        backups.insert(tlv);
    }
    EXPECT_TRUE(std::ranges::includes(backups, std::set<int>{33, 34, 105, 106, 127}))
        << testing::PrintToString(backups);
}

// Static LSPs reach the component in seeds from every side: TEM's bindings (TLVs 91 and 96) and its smoothing
// of them (99); their backups at the standby, with every TLV nested in them; and the configuration's views of
// types 3 to 12 and its loopback action.
TEST(HostileInput, SeedsHoldTheStaticLspsFromEverySide) {
    const auto seeds = fuzz::Seeds();
    std::set<int> tem, backups;
    std::set<uint32_t> classes;
    for (const auto& [name, seed] : seeds) {
        // The seeds are chosen by their prefix, so a new seed counts as soon as its name begins
        // with "static-". What is wanted may be spread over any number of them.
        if (!name.starts_with("static-")) continue;
        for (const fuzz::Step& step : seed.steps) {
            if (step.kind == Kind::Tem) {
                for (size_t at = 0; Holds<TNQI_MSG_HEADER_S>(step.data, at);) {
                    const auto header = Load<TNQI_MSG_HEADER_S>(step.data, at);
                    if (header.usMsgLen < sizeof(header) || at + header.usMsgLen > step.data.size()) break;
                    TlvReader tlvs(Bytes(step.data).subspan(at, header.usMsgLen), sizeof(header));
                    while (auto tlv = tlvs.Next()) tem.insert(tlv->type);
                    at += header.usMsgLen;
                }
            } else if (step.kind == Kind::Partner) {
                TlvReader tlvs(step.data, sizeof(TNQHAI_MSG_HEADER_S));
                while (auto tlv = tlvs.Next()) backups.insert(tlv->type);
            } else if (step.kind == Kind::Config && Holds<qob::Header>(step.data, 0)) {
                const auto header = Load<qob::Header>(step.data);
                // The atoms begin after the header and its options, whose length the header gives.
                // An offset of the header alone would hold only for a request without options.
                TlvReader atoms(step.data, sizeof(header) + header.optionSize);
                while (auto atom = atoms.Next()) {
                    // The class id is read only from an atom that is long enough for its head,
                    // since a seed may well hold one that was cut short.
                    if (atom->type == qob::kAtom && atom->Holds<qob::AtomHead>())
                        classes.insert(atom->As<qob::AtomHead>().classId);
                }
            }
        }
    }
    EXPECT_TRUE(std::ranges::includes(tem, std::set<int>{91, 96, 99})) << testing::PrintToString(tem);
    EXPECT_TRUE(std::ranges::includes(backups, std::set<int>{35, 36, 38, 44})) << testing::PrintToString(backups);
    const std::set<uint32_t> views{
        cfgi::BiSlspRecord::kClassId,      cfgi::UniSlspRecord::kClassId,       cfgi::IfProtocolRecord::kClassId,
        cfgi::StaticCrLspRecord::kClassId, cfgi::StaticLspNameRecord::kClassId, CLASSID_DAMVIEW_VRINGBASIC,
        CLASSID_DAMVIEW_VRINGSINKNODE,     CLASSID_DAMVIEW_VRINGVITUALHOP,      CLASSID_DAMVIEW_VRINGMAP,
        CLASSID_DAMVIEW_VTPMERINGPUB,      cfgi::LoopbackAction::kClassId};
    EXPECT_TRUE(std::ranges::includes(classes, views)) << testing::PrintToString(classes);
}

// The static LSPs' displays are asked in a seed with every condition field that each reads, the verifications'
// display with a value narrower than four bytes, and the cross-connect display with one and with two conditions.
TEST(HostileInput, SeedsAskTheStaticLspDisplaysUnderEveryCondition) {
    // For each display class this keeps the fields that conditions name. The two maps after it
    // keep how many conditions an atom had and how many bytes their values took.
    std::map<uint32_t, std::set<int>> fields;
    std::map<uint32_t, std::set<size_t>> counts, widths;
    for (const auto& [name, seed] : fuzz::Seeds()) {
        if (!name.starts_with("static-")) continue;
        for (const fuzz::Step& step : seed.steps) {
            if (step.kind != Kind::Config || !Holds<qob::Header>(step.data, 0)) continue;
            const auto header = Load<qob::Header>(step.data);
            TlvReader atoms(step.data, sizeof(header) + header.optionSize);
            while (auto atom = atoms.Next()) {
                if (atom->type != qob::kAtom || !atom->Holds<qob::AtomHead>()) continue;
                const uint32_t classId = atom->As<qob::AtomHead>().classId;
                size_t count = 0;
                TlvReader parts = atom->SubTlvs(sizeof(qob::AtomHead));
                while (auto part = parts.Next()) {
                    // The first byte of a condition is the field's id and the rest is the value,
                    // so an empty condition has no id to read and is passed over. A condition of
                    // three bytes has a value two bytes wide.
                    if (part->type != qob::kCondition || part->value.empty()) continue;
                    fields[classId].insert(part->value[0]);
                    widths[classId].insert(part->value.size() - 1);
                    ++count;
                }
                // The count is entered for every atom, also as 0 for a display asked without
                // conditions. It counts the conditions of one atom, so two requests with one
                // condition each do not pass for one with two.
                counts[classId].insert(count);
            }
        }
    }
    const std::map<uint32_t, std::set<int>> wanted{
        {CLASSID_DIMDYN_SHWSTATICTNL, {2, 3, 4, 5, 6, 7, 8, 9, 32, 33}},
        {CLASSID_DIMDYN_OMSLSPSTU, {3, 4, 5, 6, 7, 8, 12, 16, 17, 18, 19, 20}},
        {CLASSID_DIMDYN_TNQSLSPINFO, {1, 2}},
        {CLASSID_DIMDYN_SLSPXCINFO, {1, 2}},
        {CLASSID_DIMDYN_BISCRLSPSTU, {1}},
        {CLASSID_DIMDYN_CRSLSPSTU, {1, 4, 13, 14}},
        {CLASSID_DIMDYN_SLSPSTATIS, {10, 11, 12, 13}},
        {CLASSID_DIMDYN_BICRLSPLOOPBACK, {1}},
    };
    // Each display must have been asked at least once with each of its fields, though not with all
    // of them in one request.
    for (const auto& [classId, ids] : wanted) {
        EXPECT_TRUE(std::ranges::includes(fields[classId], ids))
            << std::hex << classId << ": " << testing::PrintToString(fields[classId]);
    }
    // Both numbers are asked for on their own because the loop above would be content with a
    // single request that has both conditions, or with two requests of one each.
    EXPECT_TRUE(std::ranges::includes(counts[CLASSID_DIMDYN_SLSPXCINFO], std::set<size_t>{1, 2}));
    EXPECT_TRUE(counts[CLASSID_DIMDYN_TNQVEFINFO].contains(1));
    // The width is the condition's length without the field's id. At least one value must take
    // fewer than four bytes, so that the display is seen to read a value that does not fill a
    // word.
    EXPECT_TRUE(std::ranges::any_of(widths[CLASSID_DIMDYN_TNQVEFINFO], [](size_t width) { return width < 4; }));
}

// Rings reach the component in seeds from every side: the forwarding-engine instance's reports (TLV 86), a
// subscriber's ring key (TLV 107), the ring objects of an engine (0x01A3 to 0x01A6), and the standby's ring
// backups (TLVs 45, 49, 52, 53 and 54).
TEST(HostileInput, SeedsHoldTheRingsFromEverySide) {
    std::set<int> fei, engine, backups, subscriptions;
    // Adds the types of one message's TLVs to the set, and with nested also those one level
    // further in. The header's size is passed in because it differs among the four channels that
    // share this walk.
    const auto walk = [](Bytes data, size_t headerSize, std::set<int>& types, bool nested) {
        TlvReader tlvs(data, headerSize);
        while (auto tlv = tlvs.Next()) {
            types.insert(tlv->type);
            if (!nested) continue;
            TlvReader inner = tlv->SubTlvs();
            while (auto sub = inner.Next()) types.insert(sub->type);
        }
    };
    for (const auto& [name, seed] : fuzz::Seeds()) {
        if (!name.starts_with("rings")) continue;
        for (const fuzz::Step& step : seed.steps) {
            switch (step.kind) {
                case Kind::Fei: walk(step.data, 20, fei, false); break;
                case Kind::Engine: walk(step.data, 16, engine, false); break;
                case Kind::Partner: walk(step.data, sizeof(TNQHAI_MSG_HEADER_S), backups, false); break;
                // Only the subscriber's messages are opened a level deeper, since the ring key may
                // stand inside another TLV there. For the other three the types at level 1 are
                // what is asked for.
                case Kind::Sla: walk(step.data, sizeof(TNQI_MSG_HEADER_S), subscriptions, true); break;
                default: break;
            }
        }
    }
    // 0x56 is the TLV 86 of the forwarding-engine instance's reports.
    EXPECT_TRUE(fei.contains(0x56)) << testing::PrintToString(fei);
    EXPECT_TRUE(std::ranges::includes(engine, std::set<int>{0x01A3, 0x01A4, 0x01A5, 0x01A6}))
        << testing::PrintToString(engine);
    EXPECT_TRUE(std::ranges::includes(backups, std::set<int>{45, 49, 52, 53, 54})) << testing::PrintToString(backups);
    EXPECT_TRUE(subscriptions.contains(107)) << testing::PrintToString(subscriptions);
}

// What no simulated peer sends of routes, bandwidth, tunnels and backups is in seeds, each TLV with its length:
// RM4's and RM6's extended IIDs and RM6's active route, the resource manager's notice, an engine's notice of a
// sequence out of order, a tunnel's sub-TLVs of a VC tunnel's FtId, a static LSP's name ids, an IPv6 reverse
// LSP, self-ping, a static LSP in a slot with its CRC state and a P2MP session, and the standby's ring LSP,
// release without an answer, white-list end, socket detach, and a tunnel's IPv6 reverse LSP, reverse static
// LSP and OAM mismatches; and the configuration's and a timer's of performance management, which the component
// hands to that library.
TEST(HostileInput, SeedsHoldTheRouteBandwidthTunnelAndBackupFormsThatNoSimulatedPeerSends) {
    const auto seeds = fuzz::Seeds();
    // Each row names a seed, the peer that sends and bytes that must occur in one of its steps.
    // For most rows these are a TLV's type and length, both two bytes: "0049 0038" is type 73 with
    // a length of 56. Giving the length as well as the type pins down the form of the TLV and not
    // just its presence.
    const struct {
        const char* seed;
        Kind kind;
        const char* tlv;  // its type and length
    } kCases[] = {
        {"peers-by-hand", Kind::Rm4, "0049 0038"},         {"peers-by-hand", Kind::Rm6, "0049 0050"},
        {"peers-by-hand", Kind::Rm6, "0009 0048"},         {"peers-by-hand", Kind::ResourceManager, "000b 0008"},
        {"tunnel-sub-tlvs-whole", Kind::Tem, "0007 000c"}, {"tunnel-sub-tlvs-whole", Kind::Tem, "006d 000c"},
        {"tunnel-sub-tlvs-whole", Kind::Tem, "00b3 0028"}, {"tunnel-sub-tlvs-whole", Kind::Tem, "00b6 0008"},
        {"tunnel-sub-tlvs-whole", Kind::Tem, "0066 0004"}, {"tunnel-sub-tlvs-whole", Kind::Tem, "0055 0004"},
        {"tunnel-sub-tlvs-whole", Kind::Tem, "0003 000c"}, {"standby-by-hand", Kind::Partner, "0035 001c"},
        {"standby-by-hand", Kind::Partner, "0004 0020"},   {"standby-by-hand", Kind::Partner, "0085 0010"},
        {"standby-by-hand", Kind::Partner, "007a 0010"},   {"standby-by-hand", Kind::Partner, "0078 0028"},
        {"standby-by-hand", Kind::Partner, "0040 0010"},   {"standby-by-hand", Kind::Partner, "005f 000c"},
        {"standby-by-hand", Kind::Partner, "0060 000c"},   {"peers-by-hand", Kind::Engine, "0000 00 16"},
        {"platform", Kind::Timer, "00000001 000000ff"},    {"configure-whole", Kind::Config, "0ff03000"},
        {"command-whole", Kind::Config, "0ff03000"},       {"query-whole", Kind::Config, "0ff030ff"},
    };
    for (const auto& [seed, kind, tlv] : kCases) {
        const sim::Payload head = Hex(tlv);
        const std::vector<fuzz::Step> steps = StepsOf(seeds, seed);
        // The bytes are looked for at any offset, so the row does not depend on what stands before
        // them in the message. They must all lie within one step, and that step must be of the
        // row's kind. A seed that does not exist has no steps, and so fails with the row's text.
        EXPECT_TRUE(std::ranges::any_of(
            steps,
            [&](const fuzz::Step& step) { return step.kind == kind && !std::ranges::search(step.data, head).empty(); }))
            << seed << ": " << tlv;
    }
}

// The same release is played twice, each time in a new arena. With options of 0 the arena puts in
// the number that the component expects, the release is taken, and the label agent no longer holds
// the in-label. With kOwnNumber the number stays as it is in the step, the release is turned away,
// and the label is still held.
TEST(HostileInput, GetsPastTheSequenceChecksUnlessItKeepsItsOwnNumber) {
    fuzz::Step release = fuzz::Seeds().at("release-requests").steps.at(1);
    // Changing the first byte of the transaction number puts it far from the sequence. If it
    // happened to be the next number, both runs would release the label and the comparison would
    // say nothing.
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
    // The field judged says whether the loss must be reported. It must when the input has nothing
    // to do with the LSP, and must not when the input could itself have caused the loss, by naming
    // the label or by misleading the platform.
    const struct {
        const char* input;
        bool namesIt;
        uint8_t version;
        uint8_t options;
        bool judged;
    } kCases[] = {
        {"names nothing", false, 0, 0, true},
        {"names the LSP by its label", true, 0, 0, false},
        {"names the label with a version, as the agent grants it", true, 1, 0, false},
        {"reaches a board that the platform does not know", false, 0, fuzz::kSecondBoard, false},
    };
    for (const auto& [input, namesIt, version, options, judged] : kCases) {
        fuzz::Arena arena(fuzz::kWithObjects);
        ASSERT_NE(arena.bystander, nullptr);
        // The search goes by the role of each listed LSP. That its answer was a success is
        // asserted as well, because an LSP that was refused has no entry at the engine to lose.
        const auto egress = std::ranges::find(arena.bystander->Lsps(), NodeRole::Egress,
                                              [](const auto& listed) { return listed.second.role; });
        ASSERT_NE(egress, arena.bystander->Lsps().end());
        ASSERT_EQ(egress->second.code, AnswerCode::Success);
        const uint32_t label = egress->second.inLabel;
        // The observer runs for each message on the bus, so the entry goes when the first message
        // passes, and goes again if something should put it back before the arena is judged.
        arena.bus.observers.push_back([&](const sim::Envelope&) {
            for (const fesi::Ilm& ilm : arena.engine.tables.ilms.All()) {
                if (ilm.inLabel == label) arena.engine.tables.ilms.Delete({ilm.inLabel, ilm.lspXcIndex});
            }
        });
        sim::Payload words(sizeof(ZOK_CTRL_HEADER_S) + sizeof(be32));
        // After a header of zeros comes one word, which is either the label with its version or a
        // 1 that names none of the bystander's objects. Both messages are equally long, so the
        // word is all that differs between the cases.
        std::ranges::copy(BytesOf(be32{namesIt ? TNQ_GetExtLabel(label, version) : 1}), std::back_inserter(words));
        arena.Play({Kind::LabelAgent, options, words});
        // The matcher names this one finding. In the cases that are not judged only its absence is
        // asked for, and other findings do not fail the test.
        const auto lacks = testing::Contains(testing::HasSubstr("of the bystander's LSPs, engine-1 lacks"));
        if (judged) {
            EXPECT_THAT(arena.Finish(), lacks) << input;
        } else {
            EXPECT_THAT(arena.Finish(), testing::Not(lacks)) << input;
        }
    }
}

// The engine forgets the bystander's P2MP LSP, one of TEM's bystanders or a static LSP or its object, the BFD
// agent its session, or the bystander its P2MP LSP's local leaf, behind the component's back.
TEST(HostileInput, WhatThePeersForgetOfEveryKindOfBystanderIsAFindingUnlessTheInputNamesIt) {
    enum Forgotten { P2mpLsp, P2mpEgress, Tunnel, Group, BfdSession, StaticLsp, StaticObject };
    // kStaticName is 90 in decimal, which is how it appears in the finding "the object of the one
    // named 90".
    constexpr uint32_t kBudTree = 0x1005E, kStaticName = 0x5A;
    // Makes a message of a client header with only its type set, followed by one word. It is not
    // meant as a valid request: what matters is which peer speaks, the type, and the id that the
    // word may name.
    const auto tnqi = [](uint8_t type, uint32_t word) {
        sim::Payload data = sim::PayloadOf(TNQI_MSG_HEADER_S{.ucMsgType = type});
        std::ranges::copy(BytesOf(be32{word}), std::back_inserter(data));
        return data;
    };
    // Most losses come in a pair of cases: once with an unrelated message, where the finding must
    // appear, and once with a message that could account for the loss, where nothing may be
    // reported. A new kind of bystander needs both, since the first shows that it is watched and
    // the second that an input is not blamed on the component.
    const struct {
        const char* input;
        Forgotten forgotten;
        Kind kind;
        uint8_t type;
        bool namesTheTunnel;
        const char* finding;  // none if the loss is not judged
    } kCases[] = {
        {"the P2MP LSP, naming nothing", P2mpLsp, Kind::LabelAgent, 0, false,
         "of the bystander's LSPs, engine-1 lacks"},
        {"the tunnel, naming nothing", Tunnel, Kind::LabelAgent, 0, false, "is not at engine-1"},
        {"the tunnel, with TEM naming it", Tunnel, Kind::Tem, MSG_TNQI_UPDATE, true, nullptr},
        {"the tunnel, with TEM registering again", Tunnel, Kind::Tem, MSG_TNQI_REGISTER, false, nullptr},
        {"the protection pair, naming nothing", Group, Kind::LabelAgent, 0, false,
         "protection pair is not at engine-1"},
        {"the protection pair, with the engine naming a tunnel", Group, Kind::Engine, 0, true, nullptr},
        {"the BFD session, naming nothing", BfdSession, Kind::LabelAgent, 0, false, "BFD session of the first"},
        {"the BFD session, with the agent speaking", BfdSession, Kind::BfdAgent, 0, false, nullptr},
        {"a static LSP, naming nothing", StaticLsp, Kind::LabelAgent, 0, false, "static LSPs, the one with in-label"},
        {"a static LSP, with the interface manager speaking", StaticLsp, Kind::Ifm, 0, false, nullptr},
        {"a static LSP's object, naming nothing", StaticObject, Kind::LabelAgent, 0, false,
         "the object of the one named 90 is not at engine-1"},
        {"a static LSP's object, with the ARP agent speaking", StaticObject, Kind::Arp, 0, false, nullptr},
        {"the P2MP egress tunnel, naming nothing", P2mpEgress, Kind::LabelAgent, 0, false,
         "tnlm lacks the P2MP egress tunnel"},
        {"the P2MP egress tunnel, with the tunnel agent naming the P2MP id", P2mpEgress, Kind::TunnelAgent, 0, false,
         nullptr},
    };
    for (const auto& [input, forgotten, kind, type, namesTheTunnel, finding] : kCases) {
        fuzz::Arena arena(fuzz::kWithObjects);
        ASSERT_NE(arena.bystander, nullptr);
        ASSERT_EQ(arena.bystanderTunnel.code, AnswerCode::Success);
        // The indexes and labels are taken before anything is lost, as the tables no longer hold
        // them afterwards.
        const uint32_t ftId = arena.bystanderTunnel.ftId;
        // This and the assertions below make sure that what is to be lost is there at the start.
        // Otherwise a case that expects no finding could pass without any loss having happened.
        ASSERT_NE(arena.engine.tables.tunnels.Find(ftId), nullptr);
        const auto session = sim::BfdAgent::TunnelSession(ftId);
        ASSERT_TRUE(arena.bfdAgent.sessions.contains(session));
        // The list is kept in a variable because the search below returns an iterator into it.
        const std::vector<fesi::TunnelGroup> groups = arena.engine.tables.tunnelGroups.All();
        const auto group =
            std::ranges::find(groups, ftId, [](const auto& each) { return uint32_t{each.workingFTunnelId}; });
        ASSERT_NE(group, groups.end());
        const uint32_t groupIndex = group->uiTunnelGroupIndex;
        const auto p2mp = std::ranges::find(arena.bystander->Lsps(), LspKeyType::P2mp,
                                            [](const auto& listed) { return listed.second.key.type; });
        ASSERT_NE(p2mp, arena.bystander->Lsps().end());
        ASSERT_EQ(p2mp->second.code, AnswerCode::Success);
        const uint32_t label = p2mp->second.inLabel;
        ASSERT_TRUE(std::ranges::any_of(arena.engine.tables.p2mpIlms.All(),
                                        [&](const fesi::P2mpIlm& ilm) { return ilm.inLabel == label; }));
        ASSERT_TRUE(std::ranges::any_of(arena.engine.tables.ilms.All(), [](const fesi::Ilm& ilm) {
            return ilm.inLabel == fuzz::Arena::kStaticLabel + 1;
        }));
        ASSERT_TRUE(arena.engine.tables.staticLsps.Find(kStaticName));
        // The other P2MP LSP has a leaf here, and so its egress tunnel at the tunnel agent.
        const auto bud = std::ranges::find_if(arena.bystander->Lsps(), [&](const auto& listed) {
            const TNQ_LSP_KEY_S& key = listed.second.key;
            return key.type == LspKeyType::P2mp &&
                   std::ranges::any_of(arena.tunnelAgent.Tunnels(), [&](const auto& each) {
                       return each.second.classId == TNLMI_CLASS_P2MP && each.second.egress == key.ipv4.egress;
                   });
        });
        ASSERT_NE(bud, arena.bystander->Lsps().end());
        const uint32_t p2mpId = bud->second.key.ipv4.egress;
        // This loss is brought about by the bystander's own request and not by editing a table, so
        // it happens here, before the step is played, and the observer has nothing to do for it.
        if (forgotten == P2mpEgress)
            arena.bystander->DeleteLeaves(bud->second.key, std::vector{sim::P2mpLocalLeaf(kBudTree)});
        // For the other kinds the loss is made directly in the peer's tables, without a message,
        // so the component is not told of it. Deleting by index or key can be repeated, which
        // matters because this runs for every message.
        arena.bus.observers.push_back([&](const sim::Envelope&) {
            switch (forgotten) {
                case P2mpLsp:
                    for (const fesi::P2mpIlm& ilm : arena.engine.tables.p2mpIlms.All()) {
                        if (ilm.inLabel == label) arena.engine.tables.p2mpIlms.Delete({ilm.inLabel, ilm.lspXcIndex});
                    }
                    return;
                case P2mpEgress: return;
                case Tunnel: return arena.engine.tables.tunnels.Delete(ftId);
                case Group: return arena.engine.tables.tunnelGroups.Delete(groupIndex);
                case BfdSession: arena.bfdAgent.sessions.erase(session); return;
                case StaticLsp:
                    // The table is searched by in-label because the key for the deletion also
                    // needs the cross-connect index, which the test does not know beforehand.
                    for (const fesi::Ilm& ilm : arena.engine.tables.ilms.All()) {
                        if (ilm.inLabel == fuzz::Arena::kStaticLabel + 1)
                            arena.engine.tables.ilms.Delete({ilm.inLabel, ilm.lspXcIndex});
                    }
                    return;
                case StaticObject: return arena.engine.tables.staticLsps.Delete(kStaticName);
            }
        });
        // The word is the tunnel's FtId where the case says so, and the tree's P2MP id where the
        // tunnel agent speaks in the egress case. In all the others it is 1, which names nothing
        // that is watched.
        const uint32_t named = forgotten == P2mpEgress && kind == Kind::TunnelAgent ? p2mpId : 1;
        arena.Play({kind, 0, tnqi(type, namesTheTunnel ? ftId : named)});
        const std::vector<std::string> findings = arena.Finish();
        // A case without a finding demands an empty list, which is stricter than the absence of
        // one text: the loss may not show up under another name either.
        if (finding) {
            EXPECT_THAT(findings, testing::Contains(testing::HasSubstr(finding))) << input;
        } else {
            EXPECT_THAT(findings, IsEmpty()) << input;
        }
    }
}

// The engine forgets the SR-TE LSP's label stack, the ring or its ring LSP, the TP OAM agent the subscription of
// a span of the ring, TEM stops the self-ping session without a word to the harness, or the master's database
// loses the static LSPs' rows, behind the component's back.
TEST(HostileInput, WhatIsLostOfTheSegmentRoutedRingSelfPingAndStoredBystandersIsAFindingUnlessTheInputNamesIt) {
    enum Forgotten { LabelStack, Ring, RingLsp, RingSpan, RingOam, StaticBandwidth, SelfPing, StoredRows };
    // kStaticName is the name of the static LSPs' rows in the backup database, and kRing is the
    // ring's key at the engine, at the resource manager and at the TP OAM agent.
    constexpr uint32_t kRing = 0x5A5, kStaticName = 0x5A;
    // A case holds its whole step, since the messages differ more than in the test above. A
    // payload of twelve zeros names nothing. Who sends it decides whether the loss is judged: from
    // the label agent it has no bearing on these objects, while from the peer that holds the
    // object it may explain the loss.
    const struct {
        const char* input;
        Forgotten forgotten;
        fuzz::Step step;
        const char* finding;  // none if the loss is not judged
    } kCases[] = {
        {"the label stack, naming nothing",
         LabelStack,
         {Kind::LabelAgent, 0, sim::Payload(12)},
         "the SR-TE LSP's label stack is not at engine-1"},
        {"the label stack, with TEM registering again",
         LabelStack,
         {Kind::Tem, 0, sim::PayloadOf(TNQI_MSG_HEADER_S{.ucMsgType = MSG_TNQI_REGISTER})},
         nullptr},
        {"the ring, naming nothing", Ring, {Kind::LabelAgent, 0, sim::Payload(12)}, "the ring is not at engine-1"},
        {"the ring LSP, naming nothing",
         RingLsp,
         {Kind::LabelAgent, 0, sim::Payload(12)},
         "the ring LSP of sink node 3 is not at engine-1"},
        {"the ring, with the forwarding-engine instance speaking", Ring, {Kind::Fei, 0, sim::Payload(12)}, nullptr},
        {"the ring's bandwidth, naming nothing",
         RingSpan,
         {Kind::LabelAgent, 0, sim::Payload(12)},
         "the bandwidth of its span in direction 1 is not at resm"},
        {"the ring's bandwidth, with the resource manager speaking",
         RingSpan,
         {Kind::ResourceManager, 0, sim::Payload(12)},
         nullptr},
        {"the span's OAM subscription, naming nothing",
         RingOam,
         {Kind::LabelAgent, 0, sim::Payload(12)},
         "the OAM subscription of its span in direction 1 is not at tp-oam-agent"},
        {"the span's OAM subscription, with the agent speaking",
         RingOam,
         {Kind::TpOamAgentGfdi, 0, sim::Payload(12)},
         nullptr},
        {"the CR-LSP's bandwidth, naming nothing",
         StaticBandwidth,
         {Kind::LabelAgent, 0, sim::Payload(12)},
         "the CR-LSP's bandwidth is not at resm"},
        {"the CR-LSP's bandwidth, with the resource manager speaking",
         StaticBandwidth,
         {Kind::ResourceManager, 0, sim::Payload(12)},
         nullptr},
        {"the ring, with the engine naming it",
         Ring,
         {Kind::Engine, 0, sim::Compose([](TlvWriter& out) { out.AddZeros(12), out.Add(be32{kRing}); })},
         nullptr},
        {"the self-ping session, naming nothing",
         SelfPing,
         {Kind::LabelAgent, 0, sim::Payload(12)},
         "of the bystander's self-ping session"},
        {"the self-ping session, with the socket service speaking",
         SelfPing,
         {Kind::SocketService, 0, sim::Payload(8)},
         nullptr},
        {"the stored rows, naming nothing",
         StoredRows,
         {Kind::LabelAgent, 0, sim::Payload(12)},
         "of the bystanders' stored rows"},
        {"the stored rows, with a row stored", StoredRows, {Kind::StoreRow, 0, {0, 1, 0x77, 0x77}}, nullptr},
    };
    for (const auto& [input, forgotten, step, finding] : kCases) {
        fuzz::Arena arena(fuzz::kWithObjects | fuzz::kWithOptions);
        // A row belongs to the static bystanders if its key contains the name as a big-endian
        // word, the bytes 00 00 00 5a, at any offset. The tables place the name differently in
        // their keys, and this spares the test from knowing each layout.
        const auto isStatic = [&](const std::vector<uint8_t>& key) {
            return !std::ranges::search(key, BytesOf(be32{kStaticName})).empty();
        };
        // The rows are counted over all tables of the master's database. The count serves only to
        // assert that there is something to lose.
        const auto rows = [&] {
            size_t count = 0;
            for (auto& [id, table] : arena.Master().Platform().Service<zok::BackupDatabase>().Open()->tables)
                count += std::ranges::count_if(table.records, [&](const auto& row) { return isStatic(row.first); });
            return count;
        };
        ASSERT_TRUE(arena.engine.tables.rings.Find(kRing)) << input;
        ASSERT_TRUE(arena.engine.tables.ringLsps.Find({kRing, 3})) << input;
        const auto eastOam = sim::FaultAgent::RingSubscription(kRing, TNQ_RING_DIRECTION_EAST);
        ASSERT_TRUE(arena.tpOamAgent.subscriptions.contains(eastOam)) << input;
        ASSERT_EQ(arena.tem.SelfPings().size(), 1U) << input;
        ASSERT_EQ(arena.tem.SelfPings().begin()->second.status, TNQ_SELFPING_STATUS_SUCCESS) << input;
        ASSERT_NE(rows(), 0U) << input;
        // The bystander's stack is recognised by its first label, since the table may also hold
        // stacks of other LSPs.
        const auto isSrTe = [](const fesi::SrTeLabelStack& stack) { return stack.labels[0] == 0x5A700U; };
        ASSERT_TRUE(std::ranges::any_of(arena.engine.tables.labelStacks.All(), isSrTe)) << input;
        // The east span's reservation and the CR-LSP's.
        const auto isForgotten = [&](const sim::ResourceManager::Holder& holder) {
            const auto key = Load<tebwi::NamedKey>(holder.key);
            if (forgotten == RingSpan)
                return holder.keyType == TLV_TEBWI_RING_KEY && key.id == kRing && key.direction == 1;
            return forgotten == StaticBandwidth && holder.keyType == TLV_TEBWI_STATIC_CRLSP_KEY;
        };
        // The holders are copied into a list of their own, so that the observer can forget them
        // one by one without changing the container that it walks through.
        const auto reservations = [&] {
            std::vector<sim::ResourceManager::Holder> holders;
            for (const auto& [holder, reservation] : arena.resm.Reservations()) {
                if (isForgotten(holder)) holders.push_back(holder);
            }
            return holders;
        };
        // Exactly one reservation must match in the two bandwidth cases, so the loss is that of a
        // single object. The other cases have no match and are not asserted.
        if (forgotten == RingSpan || forgotten == StaticBandwidth) {
            ASSERT_EQ(reservations().size(), 1U) << input;
        }
        // The session is stopped by TEM itself before the step is played, so the observer does
        // nothing in this case. The harness is not told, and so still expects the session.
        if (forgotten == SelfPing) arena.tem.SelfPing(arena.tem.SelfPings().begin()->first, 0);
        arena.bus.observers.push_back([&](const sim::Envelope&) {
            switch (forgotten) {
                case LabelStack:
                    for (const fesi::SrTeLabelStack& stack : arena.engine.tables.labelStacks.All()) {
                        if (isSrTe(stack))
                            arena.engine.tables.labelStacks.Delete({stack.uiLspXcIndex, stack.uiNhlfeID});
                    }
                    return;
                case Ring: return arena.engine.tables.rings.Delete(kRing);
                case RingLsp: return arena.engine.tables.ringLsps.Delete({kRing, 3});
                case RingOam: arena.tpOamAgent.subscriptions.erase(eastOam); return;
                case RingSpan:
                case StaticBandwidth:
                    for (const sim::ResourceManager::Holder& holder : reservations()) arena.resm.Forget(holder);
                    return;
                case SelfPing: return;
                case StoredRows:
                    // Every row with the name in its key goes, from whichever table. The rows of
                    // other objects stay, so the finding can only concern the static bystanders.
                    for (auto& [id, table] : arena.Master().Platform().Service<zok::BackupDatabase>().Open()->tables)
                        std::erase_if(table.records, [&](const auto& row) { return isStatic(row.first); });
                    return;
            }
        });
        arena.Play(step);
        // Finish compares what the peers hold with what the bystanders should still have, so it
        // must come after the step. The findings are kept in a variable because either branch
        // below needs them.
        const std::vector<std::string> findings = arena.Finish();
        if (finding) {
            EXPECT_THAT(findings, testing::Contains(testing::HasSubstr(finding))) << input;
        } else {
            EXPECT_THAT(findings, IsEmpty()) << input;
        }
    }
}

// The engine forgets TEM's SRv6 SID stack, stick label, binding SID or the GMPLS tunnel's UNI entry, the TP OAM
// agent the session or subscription of TEM's tunnel, the BFD agent the CRC session of the bystander's LSP, or the
// OAM agent hears that the LSP that it subscribed to is gone, behind the component's back.
TEST(HostileInput, WhatIsLostOfTheSegmentRoutedOamGmplsAndCrcBystandersIsAFindingUnlessTheInputNamesIt) {
    enum Forgotten { SidStack, StickLabel, BindingSid, GmplsUni, OamSession, OamSubscription, SlaView, CrcSession };
    constexpr uint32_t kStickLabel = 0x5AC00, kStickPlsp = 0x5AC, kBindingSid = 0x5AB00, kUni = 0x5E1;
    constexpr uint32_t kOamStId = 0x1005F;
    // Builds a step of twelve zero bytes followed by the given words in network order. With an
    // empty list it names nothing, and then only the kind of the sender matters.
    const auto words = [](Kind kind, std::initializer_list<uint32_t> values) {
        sim::Payload data(12);
        for (uint32_t value : values) std::ranges::copy(BytesOf(be32{value}), std::back_inserter(data));
        return fuzz::Step{kind, 0, data};
    };
    const fuzz::Step nothing = words(Kind::LabelAgent, {});
    // Three ways of accounting for a loss are tried here: the peer that holds the object speaks,
    // another peer on which the object depends speaks, or the input names the object's id, once in
    // the form of a label with a version.
    const struct {
        const char* input;
        Forgotten forgotten;
        fuzz::Step step;
        const char* finding;  // none if the loss is not judged
    } kCases[] = {
        {"the SID stack, naming nothing", SidStack, nothing, "the SRv6 LSP's SID stack is not at engine-1"},
        {"the SID stack, with RM6 speaking", SidStack, words(Kind::Rm6, {}), nullptr},
        {"the stick label, naming nothing", StickLabel, nothing, "stick label and its stack are not at engine-1"},
        {"the stick label, with TEM naming its PLSP id", StickLabel, words(Kind::Tem, {kStickPlsp}), nullptr},
        {"the binding SID, naming nothing", BindingSid, nothing, "binding SID is not at engine-1"},
        {"the binding SID, with the label agent naming it with a version", BindingSid,
         words(Kind::LabelAgent, {TNQ_GetExtLabel(kBindingSid, 1)}), nullptr},
        {"the UNI entry, naming nothing", GmplsUni, nothing, "UNI entry of its tunnel is not at engine-1"},
        {"the UNI entry, with the interface manager speaking", GmplsUni, words(Kind::Ifm, {}), nullptr},
        {"the TP OAM session, naming nothing", OamSession, nothing, "TP OAM session of the one with StId"},
        {"the TP OAM session, with the agent speaking", OamSession, words(Kind::TpOamAgentGtpoami, {}), nullptr},
        {"the TP OAM subscription, naming nothing", OamSubscription, nothing,
         "TP OAM subscription of the one with StId"},
        {"the TP OAM subscription, with the agent speaking", OamSubscription, words(Kind::TpOamAgentGfdi, {}), nullptr},
        {"the OAM agent's view, naming nothing", SlaView, nothing, "the subscription of sla"},
        {"the OAM agent's view, with the agent speaking", SlaView, words(Kind::Sla, {}), nullptr},
        {"the CRC session, naming nothing", CrcSession, nothing, "the CRC session of the one with in-label"},
        {"the CRC session, with the BFD agent speaking", CrcSession, words(Kind::BfdAgent, {}), nullptr},
    };
    for (const auto& [input, forgotten, step, finding] : kCases) {
        fuzz::Arena arena(fuzz::kWithObjects);
        sim::ForwardingTables& tables = arena.engine.tables;
        // The bystander's stack is taken to be the one with two entries. Another stack of two in
        // the scene would be deleted along with it.
        const auto isSrv6 = [](const fesi::SrhSidStack& stack) { return stack.ucLabelNum == 2; };
        ASSERT_TRUE(std::ranges::any_of(tables.sidStacks.All(), isSrv6)) << input;
        const auto isStick = [](const fesi::SrTeIlm& ilm) { return ilm.uiInLabel == kStickLabel; };
        ASSERT_TRUE(std::ranges::any_of(tables.srTeIlms.All(), isStick)) << input;
        ASSERT_TRUE(tables.bindingSids.Find(kBindingSid)) << input;
        // The binding SID is a label too, so it is held at the label agent as well as at the
        // engine. Only the engine loses it below.
        ASSERT_TRUE(arena.labelAgent.Holds(kBindingSid)) << input;
        ASSERT_TRUE(tables.gmplsUnis.Find(kUni)) << input;
        const auto oamSession = sim::TpOamAgent::TunnelSession(kOamStId);
        const auto oamSubscription = sim::FaultAgent::TunnelSubscription(kOamStId);
        ASSERT_TRUE(arena.tpOamAgent.sessions.contains(oamSession)) << input;
        ASSERT_TRUE(arena.tpOamAgent.subscriptions.contains(oamSubscription)) << input;
        // The single entry is asserted because the next line takes the first one without looking
        // at its key.
        ASSERT_EQ(arena.sla.lsps.size(), 1U) << input;
        auto& view = arena.sla.lsps.begin()->second;
        ASSERT_TRUE(view && view->found) << input;
        // A session's key begins with the type of the TLV that asked for it, and this finds the
        // one that was asked for as a CRC session.
        const auto crc = std::ranges::find(arena.bfdAgent.sessions, uint16_t{bfdi::TLV_BFDI_TYPE_ADD_CRC},
                                           [](const auto& each) { return each.first.first; });
        ASSERT_NE(crc, arena.bfdAgent.sessions.end()) << input;
        // The key is copied, and the iterator is not kept. The first erase would make the iterator
        // invalid, while the observer runs again for later messages, when erasing by key simply
        // finds nothing.
        const sim::BfdAgent::SessionKey crcSession = crc->first;
        arena.bus.observers.push_back([&](const sim::Envelope&) {
            switch (forgotten) {
                case SidStack:
                    for (const fesi::SrhSidStack& stack : tables.sidStacks.All()) {
                        if (isSrv6(stack)) tables.sidStacks.Delete({stack.uiLspXcIndex, stack.uiNhlfeID});
                    }
                    return;
                case StickLabel:
                    for (const fesi::SrTeIlm& ilm : tables.srTeIlms.All()) {
                        if (isStick(ilm)) tables.srTeIlms.Delete({ilm.uiInLabel, ilm.uiLspXcIndex});
                    }
                    return;
                case BindingSid: return tables.bindingSids.Delete(kBindingSid);
                case GmplsUni: return tables.gmplsUnis.Delete(kUni);
                case OamSession: arena.tpOamAgent.sessions.erase(oamSession); return;
                case OamSubscription: arena.tpOamAgent.subscriptions.erase(oamSubscription); return;
                // The entry stays in the map and only its flag is cleared, as if the agent had
                // heard that the LSP is gone. Erasing it would leave the reference to it dangling
                // at the next message.
                case SlaView:
                    if (view) view->found = false;
                    return;
                case CrcSession: arena.bfdAgent.sessions.erase(crcSession); return;
            }
        });
        arena.Play(step);
        const std::vector<std::string> findings = arena.Finish();
        // As in the tests above, a case with a finding allows further ones beside it, while a case
        // without one must end with none at all.
        if (finding) {
            EXPECT_THAT(findings, testing::Contains(testing::HasSubstr(finding))) << input;
        } else {
            EXPECT_THAT(findings, IsEmpty()) << input;
        }
    }
}

// The count of live blocks is raised without any block being allocated, which looks to the arena
// like memory that was not given back. The scene is the empty one and ElementsAre takes exactly
// one finding, so the test also shows that nothing else is reported.
TEST(HostileInput, ALeakIsAFinding) {
    fuzz::Arena arena(fuzz::kEmpty);
    ++arena.Master().Platform().memory.NewHandle(1)->liveBlocks;
    EXPECT_THAT(arena.Finish(), testing::ElementsAre(testing::HasSubstr("leaks")));
}

}  // namespace
