// The least host of the component, built against the installed package alone: it constructs the component on a
// board, starts it as master, runs its timers for two hours of virtual time and destructs it. It fails if the
// component did not answer the start of work, logged no event for it, had no timer expire, wrote no hourly
// picture of itself, asserted, or left a block behind: so a host whose view of the board's services is not the
// library's, as one built with other visibility settings could have, fails here rather than running idle.
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "host/board.h"
#include "host/reports.h"
#include "host/timers.h"
#include "tnq/entry.h"
#include "tnq/wire.h"
#include "zok/beq.h"
#include "zok/hozun.h"

namespace {

constexpr uint32_t kPid = 0x100;
constexpr uint32_t kComponentId = 0x00010100;
constexpr uint32_t kMaster = 0;
constexpr uint64_t kStartMs = 1'800'000'000'000;
constexpr uint64_t kRunMs = 2 * 3600 * 1000;
// What the component sends itself (job slices) is delivered at once; a start of work or an expiry takes few.
constexpr int kMostOwnMessages = 10'000;

struct Message {
    uint32_t sender;
    uint32_t receiver;
    uint16_t key;
    std::vector<uint8_t> data;
    YAX_RECV_IID_E queue = YAX_IID_NORMAL;
};

class Clock final : public zok::Clock {
public:
    uint64_t NowMs() const override { return now; }

    uint64_t now = kStartMs;
};

class Transport final : public zok::Transport {
public:
    bool Send(uint32_t sender, uint32_t receiver, uint16_t key, Bytes data) override {
        sent.push_back({sender, receiver, key, {data.begin(), data.end()}});
        return true;
    }

    std::deque<Message> sent;
};

struct Seen {
    bool started = false;
    size_t expiries = 0;
    size_t peerMessages = 0;  // to peers that this host does not play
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
    const YAX_MSG_S received{message.queue, message.key, message.sender, message.data};
    TNQ_ReceiveMsg(&received, board.ComponentContext());
}

// Hands the component what it sent itself, and reads the answers to the HA agent.
void Settle(zok::Board& board, Transport& transport, Seen& seen) {
    for (int delivered = 0; !transport.sent.empty() && delivered < kMostOwnMessages; ++delivered) {
        const Message message = std::move(transport.sent.front());
        transport.sent.pop_front();
        if (message.receiver == kComponentId || message.receiver == kPid) {
            Deliver(board, message);
        } else if (message.receiver == BEQ_AGENT_ID && message.data.size() >= sizeof(BEQ_RESULT_MSG_S)) {
            const auto answer = Load<BEQ_RESULT_MSG_S>(message.data);
            if (answer.header.ucMsgType == MSG_HA_START_WORK) seen.started = answer.result == 0;
        } else {
            ++seen.peerMessages;
        }
    }
}

void StartWork(zok::Board& board, Transport& transport, Seen& seen) {
    BEQ_START_WORK_MSG_S order{};
    order.header = {sizeof(order), 0, MSG_HA_START_WORK};
    order.role = kMaster;
    const Bytes bytes = BytesOf(order);
    Deliver(board,
            {BEQ_AGENT_ID, kComponentId, static_cast<uint16_t>(Interface::HaControl), {bytes.begin(), bytes.end()}});
    Settle(board, transport, seen);
}

// Moves the clock from deadline to deadline and delivers each expiry on the timer queue, as a host's loop would.
void RunTimers(zok::Board& board, Clock& clock, Transport& transport, Seen& seen) {
    auto& timers = board.Service<zok::Timers>();
    const uint64_t end = clock.now + kRunMs;
    while (const auto deadline = timers.NextDeadline()) {
        if (*deadline > end) break;
        if (*deadline > clock.now) clock.now = *deadline;
        while (const auto expiry = timers.TakeExpiry(clock.now)) {
            ++seen.expiries;
            const Bytes bytes = BytesOf(*expiry);
            Deliver(board, {kComponentId, kComponentId, 0, {bytes.begin(), bytes.end()}, YAX_IID_TIMER});
            Settle(board, transport, seen);
        }
    }
    clock.now = end;
}

template <class Record>
bool AnyContains(const zok::Log<Record>& log, const std::string& text) {
    for (const Record& record : log)
        if (record.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

int main() {
    Clock clock;
    Transport transport;
    zok::Board board(kComponentId, clock, transport);
    const zok::Board::Scope scope(board);
    Seen seen;

    if (!Construct(board)) return 1;
    StartWork(board, transport, seen);
    RunTimers(board, clock, transport, seen);
    TNQ_Destruct(board.ComponentContext());

    const auto& reports = board.Service<zok::Reports>();
    const bool startLogged = AnyContains(reports.events, "start work");
    const bool pictured = !reports.diagnostics.empty();
    const size_t left = board.memory.LiveBlocks();
    for (const zok::Assertion& assertion : reports.assertions)
        std::fprintf(stderr, "host: asserted at %s:%u %s\n", assertion.file.c_str(), assertion.line,
                     assertion.text.c_str());
    if (left != 0) std::fprintf(stderr, "host: %zu blocks left\n", left);
    if (!seen.started) std::fprintf(stderr, "host: no successful answer to START_WORK\n");
    if (!startLogged) std::fprintf(stderr, "host: no event logged for the start of work\n");
    if (seen.expiries == 0) std::fprintf(stderr, "host: no timer expired in two hours\n");
    if (!pictured) std::fprintf(stderr, "host: nothing in the diagnostic log after two hours\n");
    if (!seen.started || !startLogged || seen.expiries == 0 || !pictured || left != 0 || !reports.assertions.empty())
        return 1;
    std::printf(
        "host: constructed, started as master, ran %zu timer expiries in two hours (%zu events, %zu "
        "diagnostic records, %zu messages to peers) and destructed\n",
        seen.expiries, reports.events.size(), reports.diagnostics.size(), seen.peerMessages);
    return 0;
}
