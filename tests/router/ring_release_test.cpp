// A ring of many sink nodes releases its ring LSPs a few whole sink nodes at a time. The peers must see what
// a release in one piece would have shown them, in the same order: each engine the same objects, the label
// agent the same frees, every other peer the same messages; and what follows the release waits for its end.
#include "frame/jobs.h"
#include "slspm/ring.h"
#include "tests/router/ring_fixture.h"
#include "tnq/wire/fesi.h"
#include "zok/zoban.h"

namespace {

constexpr uint8_t kSinkNodes = 70;
constexpr uint32_t kPerSlice = 8;
constexpr uint32_t kWhole = UINT8_MAX;

// What a peer was sent, message by message; for the engines and the label agent, object by object, as the
// packers may cut a slice's objects into other messages than one piece's.
using Items = std::vector<std::string>;

std::string Hex(Bytes bytes) {
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        text += digits;
    }
    return text;
}

class Bed : public RingRouterTest {
public:
    using RingRouterTest::Basic;
    using RingRouterTest::ExpectNothingLeft;
    using RingRouterTest::RingObjectsIn;

    explicit Bed(uint32_t perSlice) {
        ContextOf(Master()).slspm.ring.sinkNodesPerReleaseSlice = perSlice;
        StartFei();
        StartFaultAgent(tpOamAgent);
        Configure();
        for (uint8_t id = 2; id <= kSinkNodes; ++id) {
            if (id != 3) config.ChangeRingSinkNode(SinkNode(id));
        }
        Settle();
        alarmsBefore = Master().Reports().alarms.size();
        bus.observers.push_back([this](const sim::Envelope& message) { Record(message); });
    }

    void TestBody() override {}

    bool Releasing() { return TNQ_SLSPM_IsRingReleasing(kRing, ContextOf(Master())); }

    // What the master told the alarm service since the bed was set up.
    Items AlarmsTold() {
        Items told;
        const auto& alarms = Master().Reports().alarms;
        for (size_t at = alarmsBefore; at < alarms.size(); ++at) {
            told.push_back(std::to_string(alarms[at].alarmId) + " " + std::to_string(alarms[at].state));
        }
        return told;
    }

    std::map<sim::Id, Items> sent;
    // Every message from the master, in the order the bus delivered them: its receiver and what it held.
    std::vector<std::pair<sim::Id, std::string>> order;
    // Whether the ring was still being released when the configuration had its answer.
    std::vector<bool> releasingAtAnswer;
    // Sent once, as the next answer reaches the configuration.
    std::function<void()> atAnswer;

private:
    size_t alarmsBefore = 0;

    void Record(const sim::Envelope& message) {
        if (message.from != Master().id || message.to == Master().id) return;
        if (message.to == config.id) {
            releasingAtAnswer.push_back(Releasing());
            if (atAnswer) std::exchange(atAnswer, {})();
        }
        Items& items = sent[message.to];
        const size_t before = items.size();
        if (message.to == engine.id || message.to == secondEngine.id) {
            RecordObjects(message, items);
        } else if (message.to == labelAgent.id) {
            RecordLabels(message, items);
        } else {
            items.push_back(std::to_string(Raw(message.interface)) + " " + Hex(message.data));
        }
        for (size_t at = before; at < items.size(); ++at) order.emplace_back(message.to, items[at]);
    }

    static void RecordObjects(const sim::Envelope& message, Items& items) {
        const auto header = Load<FESI_MSG_HEADER_S>(message.data);
        if (header.ucMsgType != MSG_FESI_UPDATE_TABLE || message.IsAnswer()) {
            return items.push_back("fesi " + std::to_string(header.ucMsgType));
        }
        TlvReader tlvs(message.data, sizeof(header));
        tlvs.Next();  // the instance
        while (const auto object = tlvs.Next())
            items.push_back(std::to_string(object->type) + " " + Hex(object->value));
    }

    static void RecordLabels(const sim::Envelope& message, Items& items) {
        const auto head = ZOBAN_ParseZobanMsgHead(message.data);
        ASSERT_TRUE(head);
        TlvReader position = ZOBAN_AfterHead(message.data);
        for (uint16_t i = 0; i < head->extHeadCount; ++i) ZOBAN_ParseExtMsgHead(position);
        while (const auto tlv = ZOBAN_ParseMsgTLV(position)) {
            const auto body = ZOBAN_ParseResMsgBody(tlv->value);
            ASSERT_TRUE(body);
            std::string labels = std::to_string(head->type);
            for (size_t at = 0; at < body->LabelCount(); ++at) labels += " " + std::to_string(body->Label(at));
            items.push_back(labels);
        }
    }
};

// Each case changes ring 1 in service; the same change is made once released in one piece, once in slices.
struct Case {
    const char* name;
    void (*change)(Bed&);
    size_t engineObjectsAfter;  // of the ring in each engine, at rest
};

void DeleteTheRing(Bed& bed) { bed.config.ChangeRingBasic(Bed::Basic(), QOB_OP_DELETE); }

// An east switch that comes while the slices run finds the ring gone first.
void DeleteTheRingAndSwitch(Bed& bed) {
    bed.atAnswer = [&] {
        bed.fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    };
    DeleteTheRing(bed);
}

// Without a map the ring is not ready, and a switch finds it released; with its map again it comes back whole.
void TakeTheMapAwaySwitchAndSetItAgain(Bed& bed) {
    const cfgi::RingMapRecord map{.ringId = kRing, .mapSwitch = 1, .localNodeId = 1};
    std::vector<cfgi::RingMapHopRecord> hops;
    for (uint8_t node = 2; node <= 6; ++node) {
        hops.push_back({.ringId = kRing, .hopIndex = node - 1u, .nodeId = node, .nodeLsrId = 0x0A0A0A00u + node});
    }
    bed.atAnswer = [&] {
        bed.fei.Report(1, TNQ_RING_DIRECTION_EAST, {.switchResult = 1, .state = 1, .alarmEvent = 1});
    };
    bed.config.ChangeRingMap(map, hops, QOB_OP_DELETE);
    bed.config.ChangeRingMap(map, hops);
}

constexpr size_t kInstalled = 1 + kSinkNodes + 1 + 2;  // the ring, its sink nodes, a virtual node, two next nodes

const Case kCases[] = {
    {"the ring's delete", DeleteTheRing, 0},
    {"a delete and a switch while it runs", DeleteTheRingAndSwitch, 0},
    {"a map taken away and a switch while it runs", TakeTheMapAwaySwitchAndSetItAgain, kInstalled},
};

TEST(RingReleases, ALargeRingReleasedInSlicesShowsEveryPeerWhatOnePieceWould) {
    for (const Case& change : kCases) {
        SCOPED_TRACE(change.name);
        Bed whole(kWhole);
        Bed sliced(kPerSlice);
        for (Bed* bed : {&whole, &sliced}) {
            change.change(*bed);
            bed->Settle();
            EXPECT_FALSE(bed->Releasing());
            EXPECT_THAT(sim::Disagreements(*bed), testing::IsEmpty());
            EXPECT_EQ(bed->RingObjectsIn(bed->engine), change.engineObjectsAfter);
            EXPECT_EQ(bed->RingObjectsIn(bed->secondEngine), change.engineObjectsAfter);
            EXPECT_EQ(bed->labelAgent.strayFrees, 0U);
        }
        // The one piece ends in the call that the configuration is answered from; the slices go on after it.
        EXPECT_THAT(whole.releasingAtAnswer, testing::Each(false));
        EXPECT_THAT(sliced.releasingAtAnswer, testing::Contains(true));
        EXPECT_EQ(sliced.AlarmsTold(), whole.AlarmsTold());
        ASSERT_EQ(sliced.sent.size(), whole.sent.size());
        for (const auto& [peer, items] : whole.sent) {
            SCOPED_TRACE(sliced.bus.NameOf(peer));
            EXPECT_EQ(sliced.sent[peer], items);
        }
    }
}

// The spans' unsubscription and the ring's alarms and records go after the last sink node's objects.
TEST(RingReleases, TheRingGoesOnlyOnceItsLastSinkNodeIsReleased) {
    Bed sliced(kPerSlice);
    DeleteTheRing(sliced);
    sliced.Settle();
    const auto& order = sliced.order;
    const auto lastObject = std::find_if(order.rbegin(), order.rend(), [&](const auto& item) {
        return item.first == sliced.engine.id && item.second.rfind(std::to_string(TLV_FESI_RING_LSP) + " ", 0) == 0;
    });
    ASSERT_NE(lastObject, order.rend());
    const auto unsubscription =
        std::find_if(order.begin(), order.end(), [&](const auto& item) { return item.first == sliced.tpOamAgent.id; });
    ASSERT_NE(unsubscription, order.end());
    EXPECT_GT(unsubscription - order.begin(), order.rend() - lastObject - 1);
    sliced.ExpectNothingLeft();
}

}  // namespace
