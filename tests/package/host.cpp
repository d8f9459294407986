// The least host of the component, built against the installed package alone: it constructs the component on a
// board, starts it as master and destructs it, and fails if the component did not answer the start of work, if
// it asserted, or if it left a block behind.
#include <cstdio>
#include <deque>
#include <vector>

#include "host/board.h"
#include "host/reports.h"
#include "tnq/entry.h"
#include "tnq/wire.h"
#include "zok/beq.h"

namespace {

constexpr uint32_t kPid = 0x100;
constexpr uint32_t kComponentId = 0x00010100;
constexpr uint32_t kMaster = 0;
// What the component sends itself (job slices) is delivered at once; a start of work takes few.
constexpr int kMostOwnMessages = 10'000;

struct Message {
    uint32_t sender;
    uint32_t receiver;
    uint16_t key;
    std::vector<uint8_t> data;
};

class Clock final : public zok::Clock {
public:
    uint64_t NowMs() const override { return 1'800'000'000'000; }
};

class Transport final : public zok::Transport {
public:
    bool Send(uint32_t sender, uint32_t receiver, uint16_t key, Bytes data) override {
        sent.push_back({sender, receiver, key, {data.begin(), data.end()}});
        return true;
    }

    std::deque<Message> sent;
};

bool Construct(zok::Board& board) {
    for (uint32_t stage : {TNQ_STAGE_INITIALIZE, TNQ_STAGE_IDLE, TNQ_STAGE_REGISTER}) {
        if (TNQ_Construct(stage, kPid, kComponentId, board.ComponentContext()) == 0) continue;
        if (stage != TNQ_STAGE_INITIALIZE) TNQ_Destruct(board.ComponentContext());
        std::fprintf(stderr, "host: construction failed at stage %u\n", stage);
        return false;
    }
    return true;
}

void Deliver(zok::Board& board, const Message& message) {
    const YAX_MSG_S received{YAX_IID_NORMAL, message.key, message.sender, message.data};
    TNQ_ReceiveMsg(&received, board.ComponentContext());
}

// Hands the component what it sent itself; true if it answered START_WORK with success.
bool StartWork(zok::Board& board, Transport& transport) {
    BEQ_START_WORK_MSG_S order{};
    order.header = {sizeof(order), 0, MSG_HA_START_WORK};
    order.role = kMaster;
    const Bytes bytes = BytesOf(order);
    Deliver(board,
            {BEQ_AGENT_ID, kComponentId, static_cast<uint16_t>(Interface::HaControl), {bytes.begin(), bytes.end()}});

    bool started = false;
    for (int delivered = 0; !transport.sent.empty() && delivered < kMostOwnMessages; ++delivered) {
        const Message message = std::move(transport.sent.front());
        transport.sent.pop_front();
        if (message.receiver == kComponentId) {
            Deliver(board, message);
        } else if (message.receiver == BEQ_AGENT_ID && message.data.size() >= sizeof(BEQ_RESULT_MSG_S)) {
            const auto answer = Load<BEQ_RESULT_MSG_S>(message.data);
            if (answer.header.ucMsgType == MSG_HA_START_WORK) started = answer.result == 0;
        }
    }
    return started;
}

}  // namespace

int main() {
    Clock clock;
    Transport transport;
    zok::Board board(kComponentId, clock, transport);
    const zok::Board::Scope scope(board);

    if (!Construct(board)) return 1;
    const bool started = StartWork(board, transport);
    TNQ_Destruct(board.ComponentContext());

    const auto& reports = board.Service<zok::Reports>();
    for (const zok::Assertion& assertion : reports.assertions)
        std::fprintf(stderr, "host: asserted at %s:%u %s\n", assertion.file.c_str(), assertion.line,
                     assertion.text.c_str());
    const size_t left = board.memory.LiveBlocks();
    if (left != 0) std::fprintf(stderr, "host: %zu blocks left\n", left);
    if (!started) std::fprintf(stderr, "host: no successful answer to START_WORK\n");
    if (!started || left != 0 || !reports.assertions.empty()) return 1;
    std::puts("host: constructed, started as master and destructed");
    return 0;
}
