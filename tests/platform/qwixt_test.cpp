// The message manager, through a small channel whose messages read as text: "7:add1,add2" is the
// message with number 7 that adds the objects 1 and 2. Each test runs with the index as a tree and as a
// hash table, whose hash puts unequal objects in one bucket as well.
#include "zok/qwixt.h"

#include "host/timers.h"
#include "sim/peers/peer.h"
#include "sim/router/random.h"
#include "tests/support/platform_test.h"

namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

// The order carries meaning: kAdd and kDel come first, so that oper <= kDel picks out the two that
// share messages. kAnswer reads as ask at the peer, because Record keeps just the low byte of the
// operation.
enum Oper : uint32_t { kAdd, kDel, kAsk, kBatch, kEnd, kNull, kUnknown, kAnswer = QWIXT_OPER_ANSWER | kAsk };
constexpr const char* kOperNames[] = {"add", "del", "ask", "batch", "end", "null"};

// The spaces count independently, so 1:add1 and 1:end6 may both arrive. seqType puts additions,
// deletions and nulls in kData, other operations in kControl and the peer's own numbers in
// kReceived.
constexpr uint16_t kData = 1, kControl = 2, kReceived = 3;
constexpr uint32_t kPeerPid = 0x400, kResendTimer = 12, kNullTimer = 10;
// compare calls an item with this key greater than whatever it is compared with, even another of
// the same key.
constexpr uint32_t kMatchesNothing = 999;
// From here on each object has a hash of its own, so that the hash table's chains are many.
constexpr uint32_t kOwnChains = 10'000;

struct Item {
    uint32_t key;
    uint32_t value;  // a version, the number of the request answered, or the stages left of a batch
    uint32_t serial;
};

struct Head {
    be16 length;
    be32 number;
};

struct Record {
    uint8_t oper;
    be32 key;
    be32 value;
};

constexpr size_t kRecordsPerMessage = 3;

// Stands where the component would: it runs the library's job and its timers.
class Owner : public sim::Endpoint {
public:
    Owner(sim::Bus& bus, sim::Id id) : Endpoint(bus, id, "owner") {}

    // A message on the decongest queue reports that the peer takes messages again. Anything else
    // counts as the job's trigger and runs one slice.
    void Receive(const sim::Envelope& message) override {
        if (message.queue == YAX_IID_DECONGEST) {
            if (!ignoresRelease) QWIXT_ProcessFlowctrlRelease(channel);
        } else {
            ++slices;
            ZOK_JOB_Scheduler(QWIXT_GetJobHandle(lib));
        }
    }

    std::optional<uint64_t> NextDeadline() override { return zok::Service<zok::Timers>().NextDeadline(); }

    // Takes the expiry before it looks at losesNextExpiry, so that a lost one is really gone and
    // is not found again at the next deadline.
    void FireTimer() override {
        const auto expiry = zok::Service<zok::Timers>().TakeExpiry(bus.clock.NowMs());
        if (std::exchange(losesNextExpiry, false)) return;
        HOZUN_LibRcvMsg(timerLib, {.data = BytesOf(*expiry)}, 0, nullptr);
    }

    HOZUN_LIB timerLib = nullptr;
    QWIXT_LIB lib = nullptr;
    QWIXT_INSTANCE channel = nullptr;
    bool ignoresRelease = false;
    bool losesNextExpiry = false;
    int slices = 0;
};

enum class Index { Tree, Hash };

// Send queues an Item, and the job later packs it through PackMsg and PackTlv; Received lets the
// bus run and turns what reached the peer back into text. The callbacks get the fixture as their
// context, so a test steers them through the flags and onPack and reads what they saw from events.
class Manager : public PlatformTest, public testing::WithParamInterface<Index> {
protected:
    Manager() {
        owner.timerLib = HOZUN_CreateLib(memory, [](HOZUN_TIMER timer, uint32_t type, void* parameter, void* context) {
            return (type == kResendTimer ? QWIXT_ProcessResendTimer : QWIXT_ProcessNullMsgTimer)(timer, type, parameter,
                                                                                                 context);
        });
        owner.lib = QWIXT_CreateLibEx({.stAppHandle = memory, .uiSendId = kComponentId}, Busy, this);
        channel = QWIXT_CreateInstance(owner.lib, {
                                                      .peerId = kPeerPid,
                                                      .timerInstance = HOZUN_CreateInstance(owner.timerLib, {}),
                                                      .resend = {kResendTimer, 0},
                                                      .keepalive = {kNullTimer, 30'000},
                                                      .bufferSize = sizeof(Head) + kRecordsPerMessage * sizeof(Record),
                                                      .callbacks = Callbacks(GetParam()),
                                                      .spaceCount = 3,
                                                      .spaces = {{{kData, QWIXT_SPACE_SENT},
                                                                  {kControl, QWIXT_SPACE_NO_KEEPALIVE},
                                                                  {kReceived, QWIXT_SPACE_RECEIVED}}},
                                                  });
        QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE);
    }

    // The libraries go before the check, because entries still queued or awaiting an answer are
    // freed with them. Then each serial must stand at 1: 0 would be a leak, 2 a double free. The
    // message library goes before the timer library, as its channel uses one of the latter's
    // instances.
    void TearDown() override {
        QWIXT_DestroyLib(owner.lib);
        HOZUN_DeleteLib(owner.timerLib);
        EXPECT_THAT(timesFreed, Each(1));
        PlatformTest::TearDown();
    }

    // Makes an entry that serves as the key of a lookup. Its serial stays 0, so a probe that
    // reached the free callback would count against the first entry sent and fail the check in
    // TearDown.
    Item* Probe(uint32_t key) { return new (QWIXT_AllocSendEntry(channel, sizeof(Item))) Item{key}; }

    QWIXT_RESULT Send(Oper oper, uint32_t key, uint32_t value = 0, QWIXT_URGENCY_E urgency = QWIXT_NORMAL) {
        Item* item = Probe(key);
        *item = {key, value, static_cast<uint32_t>(timesFreed.size())};
        // The count must exist before QWIXT_Send, because a free callback that runs inside the
        // call looks it up with at(), which throws for an unknown serial.
        timesFreed.push_back(0);
        if (packerSends) QWIXT_SetSendEntryFlags(channel, item, QWIXT_ENTRY_PACKER_SENDS);
        return QWIXT_Send(channel, oper, item, urgency);
    }

    // What the peer has received since this was last asked.
    Texts Received() {
        bus.Settle();
        Texts texts;
        for (const auto& message : std::exchange(peer.received, {})) {
            const auto head = Load<Head>(message.data);
            EXPECT_EQ(head.length, message.data.size());
            std::string text = std::to_string(head.number);
            for (size_t at = sizeof(Head); at < message.data.size(); at += sizeof(Record)) {
                const auto record = Load<Record>(message.data, at);
                text += (at == sizeof(Head) ? ":" : ",") + (kOperNames[record.oper] + std::to_string(record.key));
                // A value of 0 is left out: key 1 with value 2 reads add1=2, key 2 with value 0
                // reads add2.
                if (record.value != 0) text += "=" + std::to_string(record.value);
            }
            texts.push_back(text);
        }
        return texts;
    }

    Texts ReceivedAfter(sim::Duration time) {
        bus.Advance(time);
        return Received();
    }

    Owner owner{bus, kComponentId};
    sim::Probe peer{bus, kPeerPid, "peer", Interface{}};
    // A reference to the owner's handle, so that both see the null that QWIXT_DestroyInstance
    // leaves.
    QWIXT_INSTANCE& channel = owner.channel;

    std::vector<int> timesFreed;  // by serial
    Texts events;
    std::string busyReports;
    // Marks the entries as ones that their packer sends itself. PackMsg then returns what onPack
    // says, so onPack must be set and must give a result.
    bool packerSends = false;
    bool asksJoin = false;
    bool keepsBoth = false;  // two requests of one object and operation may be under way
    // Runs ahead of the packing: a result ends it there and goes back to the channel, nullopt lets
    // PackTlv write the record.
    std::function<std::optional<QWIXT_RESULT>(uint32_t oper, Item&)> onPack;
    std::function<void()> onFree;

private:
    static Manager& Self(void* context) { return *static_cast<Manager*>(context); }
    static Item& Of(const void* entry) { return *static_cast<Item*>(const_cast<void*>(entry)); }
    static void Busy(void* context, bool busy) { Self(context).busyReports += busy ? '+' : '-'; }

    static QWIXT_RESULT PackTlv(QWIXT_INSTANCE, uint32_t oper, void* entry, uint8_t*, uint8_t* position, uint16_t room,
                                uint16_t* length, void* context) {
        Manager& test = Self(context);
        Item& item = Of(entry);
        EXPECT_EQ(*length, 0);
        if (auto result = test.onPack ? test.onPack(oper, item) : std::nullopt) return *result;
        if (!Store({position, room}, 0, Record{static_cast<uint8_t>(oper), item.key, item.value})) {
            return QWIXT_PACK_NO_ROOM;
        }
        *length = sizeof(Record);
        // The record is already stored with the old value, so a batch of 3 sends 3, 2 and 1, and
        // on reaching 0 queues its end under the next key. A batch has to start with at least 1,
        // or the count would wrap.
        if (oper == kBatch && --item.value == 0) test.Send(kEnd, item.key + 1, 0, QWIXT_URGENT);
        return QWIXT_OK;
    }

    static QWIXT_RESULT PackMsg(QWIXT_INSTANCE channel, uint32_t oper, void* entry, uint32_t number, uint8_t* buffer,
                                uint16_t room, uint16_t* length, void* context) {
        if (Manager& test = Self(context); test.packerSends) {
            test.events.push_back("call " + std::to_string(number));
            return test.onPack(oper, Of(entry)).value();
        }
        // The first record goes behind the head, so the head's size comes off the room here and is
        // added to the length afterwards.
        const auto result =
            PackTlv(channel, oper, entry, buffer, buffer + sizeof(Head), room - sizeof(Head), length, context);
        if (result != QWIXT_OK) return result;
        *length += sizeof(Head);
        // Written for one record. Those that join come through PackTlv, which leaves the head
        // alone, yet Received expects the length to cover them too.
        Store({buffer, room}, 0, Head{*length, number});
        return QWIXT_OK;
    }

    static QWIXT_CALLBACKS_S Callbacks(Index index) {
        return {
            .compare =
                [](QWIXT_INSTANCE, const void* a, const void* b) {
                    return Of(a).key == kMatchesNothing ? 1 : static_cast<int>(Of(a).key - Of(b).key);
                },
            .hash = index == Index::Tree ? nullptr : +[](QWIXT_INSTANCE, const void* entry) -> uint32_t {
                const uint32_t key = Of(entry).key;
                // Keys 1, 4 and 7 share a chain though they are unequal, so compare has to tell
                // them apart.
                return key < kOwnChains ? key % 3 : key;
            },
            .merge =
                [](QWIXT_INSTANCE, uint32_t newOper, void*, uint32_t oldOper, void*, void* context) {
                    // A newer entry replaces one of its own operation, and a deletion replaces
                    // whatever came before it. An addition after a deletion is kept beside it, so
                    // that the peer sees both in that order.
                    const bool merges = (newOper == oldOper && !Self(context).keepsBoth) || newOper == kDel;
                    return merges ? QWIXT_MERGE : QWIXT_KEEP_BOTH;
                },
            .free =
                [](QWIXT_INSTANCE, uint32_t, void* entry, void* context) {
                    ++Self(context).timesFreed.at(Of(entry).serial);
                    // Emptied before the call, since the action may free entries itself and would
                    // otherwise start again from within. It may also set itself anew.
                    if (auto action = std::exchange(Self(context).onFree, {})) action();
                },
            .getSn =
                [](QWIXT_INSTANCE, uint32_t, void* entry, uint32_t* number, void*) {
                    *number = Of(entry).value;
                    // An answer travels under the number of the request it answers, held in its
                    // value: 77 arrives as 77:ask1=77 and uses up no number of a space.
                    return QWIXT_OK;
                },
            .packMsg = PackMsg,
            .packTlv = PackTlv,
            .needPackTlv =
                [](QWIXT_INSTANCE, void*, uint32_t next, void*, uint32_t first, void* context) {
                    const bool joins = (next <= kDel && first <= kDel) || (Self(context).asksJoin && next == first);
                    return joins ? QWIXT_OK : QWIXT_NO;
                },
            .needResend =
                [](QWIXT_INSTANCE, uint32_t oper, void* entry, uint32_t*, void*) {
                    // A batch with stages left is packed again, a request stays until it is
                    // answered, and the rest are done once sent.
                    if (oper == kBatch && Of(entry).value != 0) return QWIXT_PACK_AGAIN;
                    return oper == kAsk ? QWIXT_OK : QWIXT_NO;
                },
            .seqType =
                [](QWIXT_INSTANCE, uint32_t oper, const void* entry, uint16_t* space, bool*, void*) {
                    // An answer has its number from getSn, so its space must not be asked for. A
                    // null entry stands for a received message.
                    EXPECT_NE(oper, kAnswer);
                    *space = !entry ? kReceived : oper <= kDel || oper == kNull ? kData : kControl;
                    return oper == kUnknown ? QWIXT_NO : QWIXT_OK;
                },
            .keepalive = [](QWIXT_INSTANCE, uint16_t space, void* context) { Self(context).Send(kNull, space); },
            .snError = [](QWIXT_INSTANCE, uint16_t, uint32_t received,
                          void* context) { Self(context).events.push_back("gap " + std::to_string(received)); },
            .exceedResend =
                [](QWIXT_INSTANCE channel, uint32_t, uint32_t, void* entry, void* context) {
                    Manager& test = Self(context);
                    test.events.push_back(std::to_string(QWIXT_GetResendTimesByUserData(channel, entry)) + " at " +
                                          std::to_string(test.bus.clock.Elapsed() / 1s));
                },
            .flowCtrl = [](QWIXT_INSTANCE, bool on,
                           void* context) { Self(context).events.push_back(on ? "on" : "off"); },
        };
    }
};

TEST_P(Manager, MergingKeepsTheNewerEntryAndTheOrderOfDeleteThenAdd) {
    Send(kAdd, 1, 1);
    Send(kAdd, 2);
    Send(kAdd, 1, 2);  // takes the first one's place
    EXPECT_THAT(Received(), ElementsAre("1:add1=2,add2"));

    Send(kAdd, 1, 3);
    Send(kAdd, 2);
    Send(kDel, 1);     // replaces the addition, from the tail
    Send(kAdd, 1, 4);  // stays behind the deletion
    Send(kAdd, 1, 5);
    // del1 has removed add1=3 and stands behind add2; add1=5 has replaced add1=4 but not the
    // deletion.
    EXPECT_THAT(Received(), ElementsAre("2:add2,del1,add1=5"));
    EXPECT_EQ(busyReports, "+-+-");
}

TEST_P(Manager, AMergeAlsoEndsTheResendsOfWhatItReplaces) {
    Send(kAsk, 1);
    EXPECT_THAT(Received(), ElementsAre("1:ask1"));
    Send(kDel, 1);
    // ask1 would have been sent again at 5 s and 15 s. The deletion is number 1 as well, because
    // it counts in kData and the request in kControl.
    EXPECT_THAT(ReceivedAfter(20s), ElementsAre("1:del1"));
}

TEST_P(Manager, EntriesJoinUntilTheMessageIsFullAndUrgentOnesOvertake) {
    for (uint32_t key = 1; key <= 5; ++key) Send(kAdd, key);
    Send(kEnd, 6);
    Send(kAdd, 7);
    Send(kAnswer, 1, 77, QWIXT_URGENT);
    // The merge callback would agree to merge these two, yet both must arrive, each under its own
    // number.
    Send(kAnswer, 1, 78, QWIXT_URGENT);
    // Message 2 has room for a third record, but end6 may not join and add7 stands behind it, so
    // add7 opens message 3.
    EXPECT_THAT(Received(),
                ElementsAre("77:ask1=77", "78:ask1=78", "1:add1,add2,add3", "2:add4,add5", "1:end6", "3:add7"));
}

TEST_P(Manager, AnEntryThatCannotBePackedCostsNeitherANumberNorItsNeighbours) {
    onPack = [](uint32_t, Item& item) -> std::optional<QWIXT_RESULT> {
        if (item.key == 2) return QWIXT_NO;
        if (item.key == 3) return QWIXT_PACK_NO_ROOM;
        return std::nullopt;
    };
    for (uint32_t key = 1; key <= 4; ++key) Send(kAdd, key);
    EXPECT_EQ(Send(kUnknown, 5), QWIXT_NO);
    // Item 3 finds no room even in a message of its own, so it is dropped like item 2, and add4
    // gets number 2 without a gap.
    EXPECT_THAT(Received(), ElementsAre("1:add1", "2:add4"));
    EXPECT_EQ(QWIXT_GetInstanceInfo(channel).droppedEntries, 2u);
}

TEST_P(Manager, ALostRequestIsResentUnderItsNumberUntilVerified) {
    Send(kAsk, 1);
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(1)), QWIXT_NO) << "not yet sent";
    bus.Drop({.to = kPeerPid});
    EXPECT_THAT(ReceivedAfter(4999ms), IsEmpty());
    EXPECT_THAT(ReceivedAfter(1ms), ElementsAre("1:ask1"));

    QWIXT_RefreshOneResendTimer(channel);
    // The waits grow in steps of 5 s from 5 to 30 and then stay there. After the resend at 5 s
    // come those at 15, 30, 50, 75 and 105, then 17 more up to 615: 22 in all.
    EXPECT_EQ(ReceivedAfter(610s).size(), 22u);
    EXPECT_THAT(Texts(events.begin(), events.begin() + 7),
                ElementsAre("1 at 5", "2 at 15", "3 at 30", "4 at 50", "5 at 75", "6 at 105", "7 at 135"));
    EXPECT_EQ(events.back(), "23 at 615");

    // The request exists, but under number 1, hence a wrong number; where the operation or the key
    // differs, the result is a plain no. None of these four calls may end the request.
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, 2, Probe(1)), QWIXT_WRONG_NUMBER);
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, 0, Probe(1)), QWIXT_WRONG_NUMBER);
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAdd, 1, Probe(1)), QWIXT_NO);
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, 1, Probe(2)), QWIXT_NO);
    Item* probe = Probe(1);
    EXPECT_NE(QWIXT_GetUserData(channel, kAsk, probe), nullptr);
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, 1, probe), QWIXT_OK);
    EXPECT_THAT(ReceivedAfter(1h), IsEmpty());
}

TEST_P(Manager, AnAnswerCompletesTheOldestEqualRequestAlsoOnceThatOneWasResent) {
    keepsBoth = true;
    Send(kAsk, 1);
    EXPECT_THAT(Received(), ElementsAre("1:ask1"));
    EXPECT_THAT(ReceivedAfter(5s), ElementsAre("1:ask1"));
    Send(kAsk, 1, 7);
    EXPECT_THAT(Received(), ElementsAre("2:ask1=7"));

    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(1)), QWIXT_OK);
    // Number 1 is gone. The result is a wrong number and not a no, because number 2 of the same
    // object still waits.
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, 1, Probe(1)), QWIXT_WRONG_NUMBER);
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, 2, Probe(1)), QWIXT_OK);
    EXPECT_THAT(ReceivedAfter(1h), IsEmpty());
}

// The sent and unanswered entries of an oper and a key are walked from the oldest to the newest; one not yet
// sent, one of another oper and one of another key are passed over.
TEST_P(Manager, TheSentEntriesOfAKeyAreWalkedOldestFirst) {
    keepsBoth = true;
    Send(kAsk, 1, 1);
    Send(kAdd, 1);
    Send(kAsk, 2);
    Send(kAsk, 1, 2);
    EXPECT_THAT(Received(), ElementsAre("1:ask1=1", "1:add1", "2:ask2", "3:ask1=2"));
    Send(kAsk, 1, 3);
    Item* probe = Probe(1);
    auto* first = static_cast<Item*>(QWIXT_GetUserData(channel, kAsk, probe));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1u);
    // The entry returned last is the cursor for the next step.
    auto* second = static_cast<Item*>(QWIXT_GetNextUserData(channel, kAsk, probe, first));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, 2u);
    EXPECT_EQ(QWIXT_GetNextUserData(channel, kAsk, probe, second), nullptr);
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, probe), QWIXT_OK);
}

// Answers are matched by key alone, so one to a state that a newer one replaced cannot tell the newer from the
// older send: the newer stays to be sent again until an answer comes that can only be its own.
TEST_P(Manager, AnAnswerToAReplacedStateDoesNotCompleteTheStateThatReplacedIt) {
    Send(kAsk, 1, 1);
    EXPECT_THAT(Received(), ElementsAre("1:ask1=1"));
    Send(kAsk, 1, 2);
    bus.Drop({.to = kPeerPid});
    EXPECT_THAT(Received(), IsEmpty()) << "the newer state is lost";
    // Accepted, but it settles the answer owed for the older state, so number 2 stays and is sent
    // again.
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(1)), QWIXT_OK) << "the answer to the older state";
    EXPECT_THAT(ReceivedAfter(5s), ElementsAre("2:ask1=2"));
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(1)), QWIXT_OK);
    EXPECT_THAT(ReceivedAfter(1h), IsEmpty());

    // Answered before the newer state is sent, the older one is not owed an answer any more.
    Send(kAsk, 2, 1);
    EXPECT_THAT(Received(), ElementsAre("3:ask2=1"));
    Send(kAsk, 2, 2);
    // This answer still settles what was owed for value 1, so the first one after number 4
    // completes value 2.
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(2)), QWIXT_NO) << "the newer state is not yet sent";
    EXPECT_THAT(Received(), ElementsAre("4:ask2=2"));
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(2)), QWIXT_OK);
    EXPECT_THAT(ReceivedAfter(1h), IsEmpty());

    // Every send of the older state may be answered: one that was sent twice is owed two answers.
    Send(kAsk, 3, 1);
    EXPECT_THAT(Received(), ElementsAre("5:ask3=1"));
    EXPECT_THAT(ReceivedAfter(5s), ElementsAre("5:ask3=1"));
    Send(kAsk, 3, 2);
    EXPECT_THAT(Received(), ElementsAre("6:ask3=2"));
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(3)), QWIXT_OK);
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(3)), QWIXT_OK);
    // Two answers have met the two sendings of number 5, so number 6 is still open and takes a
    // third.
    EXPECT_THAT(ReceivedAfter(5s), ElementsAre("6:ask3=2"));
    EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(3)), QWIXT_OK);
    EXPECT_THAT(ReceivedAfter(1h), IsEmpty());
}

// As many requests as fill the index's first table several times over, each object asked twice: first objects
// each in a chain of its own, of which the last growth of the table has moved only some chains when the answers
// come, then objects that share three chains.
TEST_P(Manager, AnAnswerCompletesTheOldestEqualRequestAlsoAmongMany) {
    keepsBoth = true;
    uint32_t numbered = 0;
    // 130 objects with a chain each make 260 requests; 300 objects in three chains make 600, or
    // 200 to a chain.
    for (const auto& [firstKey, objects] : {std::pair<uint32_t, uint32_t>{kOwnChains, 130}, {1, 300}}) {
        for (uint32_t round = 0; round < 2; ++round) {
            for (uint32_t n = 1; n <= objects; ++n) Send(kAsk, firstKey + n - 1);
        }
        EXPECT_EQ(Received().size(), 2 * objects);
        for (uint32_t n = 1; n <= objects; ++n) {
            const uint32_t key = firstKey + n - 1;
            EXPECT_EQ(QWIXT_VerifyMsg(channel, kAsk, Probe(key)), QWIXT_OK);
            // Object n went out as numbered + n in the first round and as numbered + objects + n
            // in the second: the very first as 1 and 131. Had VerifyMsg taken the newer one, the
            // older number would still be accepted here.
            EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, numbered + n, Probe(key)), QWIXT_WRONG_NUMBER) << key;
            EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, numbered + objects + n, Probe(key)), QWIXT_OK) << key;
        }
        EXPECT_THAT(ReceivedAfter(1h), IsEmpty());
        // The space goes on counting, so the second pass starts at number 261.
        numbered += 2 * objects;
    }
}

TEST_P(Manager, JoinedRequestsAnswerToTheirMessagesNumberOrZeroAndAreResentAlone) {
    asksJoin = true;
    for (uint32_t key = 1; key <= 3; ++key) Send(kAsk, key);
    EXPECT_THAT(Received(), ElementsAre("1:ask1,ask2,ask3"));
    // For a request that shared its message 0 is accepted; for one sent alone it is a wrong
    // number.
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, 0, Probe(2)), QWIXT_OK);
    // Each unanswered request now has a message to itself but keeps number 1, so an answer to
    // either sending fits.
    EXPECT_THAT(ReceivedAfter(5s), ElementsAre("1:ask1", "1:ask3"));
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kAsk, 1, Probe(3)), QWIXT_OK);
}

TEST_P(Manager, ABatchLetsOthersInAndItsEndFollowsItsLastData) {
    onPack = [](uint32_t oper, Item& item) -> std::optional<QWIXT_RESULT> {
        if (oper != kBatch || item.value != 2) return std::nullopt;
        // PackTlv does not get to its own countdown when onPack gives a result, so the stage is
        // counted here: 2 becomes 1.
        --item.value;
        return QWIXT_PACK_NO_ROOM;  // an empty stage
    };
    Send(kBatch, 1, 3);
    Send(kAdd, 5);
    // The empty stage costs no number, and lack of room does not drop the batch as it does an
    // addition. add5 gets in between the stages, and the last stage queues end2.
    EXPECT_THAT(Received(), ElementsAre("1:batch1=3", "1:add5", "2:batch1=1", "3:end2"));
    EXPECT_EQ(bus.clock.Elapsed(), 0s);
}

// A batch whose every message walks over half the objects that a slice may walk: two messages a slice, and
// the end in a slice of its own.
TEST_P(Manager, ASliceEndsOnceItsPackersHaveWalkedFarHoweverLittleTheySent) {
    for (const uint32_t walked : {0u, 2048u}) {
        onPack = [&](uint32_t oper, Item&) -> std::optional<QWIXT_RESULT> {
            if (oper == kBatch) QWIXT_CountWalkedObjects(channel, walked);
            return std::nullopt;
        };
        owner.slices = 0;
        Send(kBatch, 1, 6);
        EXPECT_THAT(Received(), ElementsAre("1:batch1=6", "2:batch1=5", "3:batch1=4", "4:batch1=3", "5:batch1=2",
                                            "6:batch1=1", "7:end2"));
        EXPECT_EQ(owner.slices, walked == 0 ? 1 : 4) << walked << " walked for each message";
        // Starts the numbers anew, so that both rounds can expect 1 to 7.
        QWIXT_ResetInstance(channel);
    }
}

TEST_P(Manager, CancellingStopsQueuedAndSentEntriesOfThatOperationOnly) {
    Send(kAsk, 1);
    Send(kAsk, 2);
    Received();
    Send(kEnd, 1);
    // compare finds these two unequal to each other and to the probe with their key, yet
    // cancelling that key must stop both.
    Send(kBatch, kMatchesNothing, 5);
    Send(kBatch, kMatchesNothing, 5);
    EXPECT_EQ(QWIXT_CancelMsg(channel, kAsk, Probe(1)), QWIXT_OK);
    EXPECT_EQ(QWIXT_CancelMsg(channel, kBatch, Probe(kMatchesNothing)), QWIXT_OK);
    EXPECT_EQ(QWIXT_CancelMsg(channel, kAsk, Probe(7)), QWIXT_OK);
    // The cancelled batches have used up no number: after the requests' 1 and 2, end1 is 3.
    EXPECT_THAT(ReceivedAfter(5s), ElementsAre("3:end1", "2:ask2"));
}

TEST_P(Manager, AGapIsReportedOnceUntilTheSpaceIsSet) {
    auto receive = [&](uint32_t number) { return QWIXT_VerifySeqMsg(channel, kAdd, nullptr, number); };
    EXPECT_EQ(receive(1), QWIXT_OK);
    EXPECT_EQ(receive(3), QWIXT_OUT_OF_ORDER);
    EXPECT_EQ(receive(4), QWIXT_OUT_OF_ORDER);
    EXPECT_EQ(QWIXT_VerifySeqMsg(channel, kUnknown, nullptr, 2), QWIXT_NO);

    QWIXT_SetSeqEntryNum(channel, kReceived, UINT32_MAX);
    EXPECT_EQ(receive(UINT32_MAX), QWIXT_OK);
    // After UINT32_MAX the count goes on at 1, so 0 is a gap. It is reported again because the
    // space was set in between.
    EXPECT_EQ(receive(0), QWIXT_OUT_OF_ORDER);
    EXPECT_EQ(receive(1), QWIXT_OK);
    EXPECT_THAT(events, ElementsAre("gap 3", "gap 0"));
}

TEST_P(Manager, OnlyASentStreamIsKeptAliveAndOnlyAfterItsFirstMessage) {
    Send(kEnd, 1);
    // kControl has no keepalive and kData has not sent anything yet, so the hour passes in
    // silence.
    EXPECT_THAT(ReceivedAfter(1h), ElementsAre("1:end1"));
    Send(kAdd, 2);
    EXPECT_THAT(ReceivedAfter(20s), ElementsAre("1:add2"));
    Send(kAdd, 3);
    EXPECT_THAT(ReceivedAfter(29s), ElementsAre("2:add3"));
    // add3 has restarted the wait of 30 s: nothing comes for 29 s, then nulls follow 30 s and 60 s
    // after it. Their key is the space, kData.
    EXPECT_THAT(ReceivedAfter(31s), ElementsAre("3:null1", "4:null1"));
}

TEST_P(Manager, CongestionLosesAndReordersNothing) {
    bus.Congest(peer);
    for (uint32_t key = 1; key <= 4; ++key) EXPECT_EQ(Send(kAdd, key), QWIXT_OK);
    EXPECT_THAT(ReceivedAfter(12s), IsEmpty());
    Send(kAdd, 1, 2);
    Send(kEnd, 9, 0, QWIXT_URGENT);
    EXPECT_EQ(QWIXT_GetInstanceInfo(channel).flowControl, 1u);

    bus.Decongest(peer);
    // add1 to add3 were packed as number 1 before the change, so add1=2 cannot replace add1 there
    // and joins add4. end9 overtakes what is not yet packed, but not the message held back.
    EXPECT_THAT(Received(), ElementsAre("1:add1,add2,add3", "1:end9", "2:add4,add1=2"));
    EXPECT_THAT(events, ElementsAre("on", "off"));
    EXPECT_EQ(QWIXT_GetInstanceInfo(channel).flowControls, 1u);
    // The first try and the retries at 5 s and 10 s, all within the 12 s above.
    EXPECT_EQ(QWIXT_GetInstanceInfo(channel).failedSends, 3u);
}

// On a link slower than the resends fall due, resends alone would hold back for ever the new message that
// the peer may wait for before it answers them.
TEST_P(Manager, ResendsAndNewMessagesTakeTurns) {
    for (uint32_t key = 1; key <= 3; ++key) Send(kAsk, key);
    EXPECT_THAT(Received(), ElementsAre("1:ask1", "2:ask2", "3:ask3"));
    bus.Congest(peer);
    bus.Advance(5s);
    Send(kAdd, 7);
    Send(kBatch, 8, 2);
    bus.Decongest(peer);
    // The three overdue resends alternate with new messages; once they are through, the rest of
    // the batch and its end follow.
    EXPECT_THAT(Received(), ElementsAre("1:ask1", "1:add7", "2:ask2", "4:batch8=2", "3:ask3", "5:batch8=1", "6:end9"));
}

TEST_P(Manager, TheResendTimerRetriesWhatNobodyReleases) {
    owner.ignoresRelease = true;
    bus.Congest(peer);
    Send(kAdd, 1);
    // The send has to fail before the congestion ends. As the owner ignores the release, the timer
    // alone can then bring add1 through.
    bus.Settle();
    bus.Decongest(peer);
    EXPECT_THAT(ReceivedAfter(5s), ElementsAre("1:add1"));

    board.messagesExhausted = true;  // not even the job's trigger can be sent
    Send(kAdd, 2);
    EXPECT_THAT(ReceivedAfter(7s), IsEmpty());
    board.messagesExhausted = false;
    // Retries that fail for want of messages do not end the retrying.
    EXPECT_THAT(ReceivedAfter(5s), ElementsAre("2:add2"));
}

TEST_P(Manager, ARefreshPostponesNothingAndMakesUpForALostExpiry) {
    Send(kAsk, 1);
    EXPECT_THAT(ReceivedAfter(4s), ElementsAre("1:ask1"));
    QWIXT_RefreshOneResendTimer(channel);
    EXPECT_THAT(Received(), IsEmpty());
    EXPECT_THAT(ReceivedAfter(1s), ElementsAre("1:ask1"));

    owner.losesNextExpiry = true;
    EXPECT_THAT(ReceivedAfter(60s), IsEmpty());
    // The expiry at 15 s was lost and nothing followed it; the refresh finds the resend overdue
    // and sends it at once.
    QWIXT_RefreshOneResendTimer(channel);
    EXPECT_THAT(Received(), ElementsAre("1:ask1"));
    // The waits run 5, 10, 15 s by the resends made, so the lost expiry has not counted as one.
    EXPECT_THAT(ReceivedAfter(15s), ElementsAre("1:ask1"));
}

TEST_P(Manager, AnUnavailablePeerHoldsPackingResendsAndKeepalives) {
    Send(kAsk, 1);
    Send(kAdd, 2);
    Received();
    Send(kAdd, 3);
    QWIXT_SetPeerStatus(channel, QWIXT_PEER_UNAVAILABLE);
    Send(kAdd, 4);
    // The hour covers the resends of ask1 and the keepalive that add2 would otherwise bring after
    // 30 s.
    EXPECT_THAT(ReceivedAfter(1h), IsEmpty());
    QWIXT_SetPeerStatus(channel, QWIXT_PEER_AVAILABLE);
    EXPECT_THAT(ReceivedAfter(1s), ElementsAre("2:add3,add4", "1:ask1"));
}

TEST_P(Manager, AResetSendsTheUrgentAnswersAndStartsAnew) {
    Send(kAsk, 1);
    Send(kAdd, 2);
    Received();
    Send(kAdd, 3);
    Send(kEnd, 4, 0, QWIXT_URGENT);
    Send(kAnswer, 5, 50, QWIXT_URGENT);
    Item* abandoned = Probe(6);
    QWIXT_ResetInstance(channel);
    abandoned->key = 7;  // still the caller's to fill
    // end4 is urgent too, but the answer alone survives the reset.
    EXPECT_THAT(ReceivedAfter(1h), ElementsAre("50:ask5=50"));

    const size_t blocks = board.memory.LiveBlocks();
    Send(kEnd, 8);
    EXPECT_THAT(Received(), ElementsAre("1:end8"));
    // Measured after the reset: nothing of end8 may remain, and one block from before it has to go
    // as well.
    EXPECT_EQ(board.memory.LiveBlocks(), blocks - 1);
}

TEST_P(Manager, AnAnswerThatCongestionHoldsBackOutlastsTheReset) {
    Send(kAdd, 1);
    Received();
    bus.Congest(peer);
    Send(kAdd, 2);
    Send(kAnswer, 3, 50, QWIXT_URGENT);
    bus.Settle();
    QWIXT_ResetInstance(channel);
    Send(kAdd, 4);
    EXPECT_THAT(ReceivedAfter(1h), IsEmpty());

    bus.Decongest(peer);
    // add2 went with the reset, and the numbers of kData begin at 1 again.
    EXPECT_THAT(Received(), ElementsAre("50:ask3=50", "1:add4"));
}

TEST_P(Manager, OnlyTheLastResetKeepsItsAnswers) {
    bus.Congest(peer);
    Send(kAnswer, 1, 50, QWIXT_URGENT);
    Send(kAnswer, 2, 51, QWIXT_URGENT);
    bus.Settle();
    QWIXT_ResetInstance(channel);
    Send(kAnswer, 3, 52, QWIXT_URGENT);
    // Drops 50 and 51, which the first reset had kept, and keeps 52.
    QWIXT_ResetInstance(channel);
    Send(kAdd, 4);

    bus.Decongest(peer);
    EXPECT_THAT(Received(), ElementsAre("52:ask3=52", "1:add4"));
}

TEST_P(Manager, ClearingASpaceAlsoDropsItsHeldMessageButKeepsItsNumber) {
    bus.Congest(peer);
    for (uint32_t key = 1; key <= 4; ++key) Send(kAdd, key);
    Send(kEnd, 5);
    bus.Settle();
    // The held message of add1 to add3 has taken number 1, which is not handed out again, so add6
    // becomes 2. end5 counts in kControl and is left alone.
    QWIXT_ClearSendEntryBySeqType(channel, kData);
    Send(kAdd, 6);
    bus.Decongest(peer);
    EXPECT_THAT(Received(), ElementsAre("1:end5", "2:add6"));
}

TEST_P(Manager, AnEntryWhosePackerSendsIsNumberedAtOnceAndKeptThroughCongestion) {
    packerSends = true;
    onPack = [](uint32_t, Item&) { return QWIXT_PACK_NO_ROOM; };
    for (uint32_t key = 1; key <= 3; ++key) Send(kEnd, key);
    uint32_t next = 0;
    QWIXT_GetSN(channel, kControl, next);
    // QWIXT_Send has numbered the entries 1 to 3 before a packer has run.
    EXPECT_EQ(next, 4u);
    EXPECT_EQ(QWIXT_VerifyTransMsg(channel, kEnd, 2, Probe(2)), QWIXT_OK);
    bus.Settle();

    onPack = [](uint32_t, Item&) { return QWIXT_OK; };
    QWIXT_ProcessFlowctrlRelease(channel);
    EXPECT_THAT(Received(), IsEmpty());
    // The refused call is repeated under the same number 1. Entry 2 was answered before its packer
    // ran, so there is no call for it.
    EXPECT_THAT(events, ElementsAre("call 1", "on", "call 1", "off", "call 3"));
}

TEST_P(Manager, AChangeDuringPackingIsSentAfterIt) {
    onPack = [&](uint32_t, Item& item) -> std::optional<QWIXT_RESULT> {
        // An equal entry of the same operation would normally be merged, but this one's
        // predecessor is just being packed. Its value 2 keeps it from sending yet another.
        if (item.value == 1) Send(kEnd, 1, 2);
        return std::nullopt;
    };
    Send(kEnd, 1, 1);
    EXPECT_THAT(Received(), ElementsAre("1:end1=1", "2:end1=2"));
}

TEST_P(Manager, ACallbackMayDestroyTheInstance) {
    onPack = [&](uint32_t, Item& item) -> std::optional<QWIXT_RESULT> {
        // The channel goes away in the middle of its own packing, with add1 already in the
        // message: that message is not sent, and entry 3 is freed unpacked.
        if (item.key == 2) QWIXT_DestroyInstance(channel);
        return std::nullopt;
    };
    for (uint32_t key = 1; key <= 3; ++key) Send(kAdd, key);
    EXPECT_THAT(ReceivedAfter(1h), IsEmpty());
    EXPECT_EQ(channel, nullptr);
    EXPECT_THAT(timesFreed, ElementsAre(1, 1, 1));
}

// The fixture checks the count, and the sanitizers the rest.
TEST_P(Manager, EveryEntryIsFreedOnceWhateverTheCallbacksDo) {
    sim::Random random(1);
    asksJoin = true;
    // Has a named type because the body refers to itself: onFree takes a copy of it.
    std::function<void()> meddle = [&] {
        const uint32_t key = random.Below(6);
        const auto oper = static_cast<Oper>(random.Below(kEnd + 1));
        switch (random.Below(40)) {
            case 0: QWIXT_ResetInstance(channel); break;
            case 1: QWIXT_ClearSendEntryBySeqType(channel, kData + key % 2); break;
            case 2 ... 5: QWIXT_CancelMsg(channel, oper, Probe(key)); break;
            case 6 ... 9: QWIXT_VerifyMsg(channel, kAsk, Probe(key)); break;
            // The value is 1 or 2, as a batch must not start at 0.
            case 10 ... 19: Send(oper, key, 1 + key % 2, key < 2 ? QWIXT_URGENT : QWIXT_NORMAL); break;
            case 20 ... 21: Send(kAnswer, key, 1, QWIXT_URGENT); break;
            case 22 ... 23: onFree = meddle; break;
        }
    };
    onPack = [&](uint32_t, Item&) -> std::optional<QWIXT_RESULT> {
        meddle();
        return std::nullopt;
    };
    bus.Disturb({.to = kPeerPid}, {.congest = 10}, 2);
    for (int round = 0; round < 2'000; ++round) {
        for (int i = 0; i < 10; ++i) meddle();
        bus.Advance(4s);
    }
    // TearDown frees what is left, and the action would then use random and meddle, which end with
    // this function.
    onFree = nullptr;

    const auto info = QWIXT_GetInstanceInfo(channel);
    // What is not yet freed must be just what the channel still holds.
    EXPECT_EQ(std::ranges::count(timesFreed, 0), info.queuedEntries + info.awaitedEntries);
    // Makes sure that the run really went through merging, joining, resending and congestion.
    for (uint32_t count : {info.mergedEntries, info.joinedEntries, info.resentMessages, info.flowControls}) {
        EXPECT_GT(count, 50u);
    }
}

INSTANTIATE_TEST_SUITE_P(EitherIndex, Manager, testing::Values(Index::Tree, Index::Hash),
                         [](const testing::TestParamInfo<Index>& info) {
                             return info.param == Index::Tree ? "Tree" : "Hash";
                         });

}  // namespace
