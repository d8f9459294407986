#include "sim/router/control_board.h"

#include <ctime>
#include <sstream>
#include <sys/resource.h>
#include <utility>

#include "host/backup_db.h"
#include "host/board_capability.h"
#include "host/config.h"
#include "host/pipes.h"
#include "host/timers.h"
#include "sim/router/ids.h"
#include "tnq/entry.h"
#include "zok/yax.h"

namespace sim {

namespace {

// A channel's message and a backup database's record have 16-bit lengths, and a page of the configuration
// framework fits the room of a spare response.
constexpr size_t kLongestUsualMessage = 64 * 1024;
// Blocks for some 600 records, more than the calls that log most write.
constexpr size_t kLogBlocksAhead = 64;

}  // namespace

ControlBoard::ControlBoard(Bus& bus, Id componentId, std::string name) : Endpoint(bus, componentId, std::move(name)) {
    PowerOn();
}

ControlBoard::~ControlBoard() {
    mute_ = true;
    Destruct();
}

void ControlBoard::PowerOn() {
    platform_ = std::make_unique<zok::Board>(id, bus.clock, static_cast<zok::Transport&>(*this));
    platform_->life = lives_++;
    // Its first region too is there before the component's first call, and so are its spare responses and
    // message buffers.
    KeepAhead();
    mute_ = false;
}

// What the heap would give inside the component's next call is taken between calls: a region ahead, spare
// responses, a message buffer of each room, blocks for the logs' records. The heap, shared with the simulated peers,
// may be left in pieces by what they freed, and the first request after that which it cannot meet from a list of its
// own size pays for sorting them.
void ControlBoard::KeepAhead() {
    platform_->memory.MapRegionAhead();
    platform_->Service<zok::ConfigFramework>().spareResponses.Keep();
    zok::KeepMessageBuffers(kLongestUsualMessage);
    zok::KeepLogBlocks(kLogBlocksAhead);
}

namespace {

// The thread's own faults and switches so far; taken outside the timed span, as the call itself would not
// ask for them.
rusage ThreadUsage() {
    rusage now{};
    getrusage(RUSAGE_THREAD, &now);
    return now;
}

void Count(ControlBoard::Usage& usage, const ControlBoard::Usage::Call& call) {
    usage.total += call.wall;
    usage.totalOnCpu += call.onCpu;
    usage.longestCall = std::max(usage.longestCall, call.wall);
    usage.longestCallOnCpu = std::max(usage.longestCallOnCpu, call.onCpu);
    if (call.wall > usage.slowest.wall) usage.slowest = call;
    if (call.wall <= ControlBoard::kSlowCall) return;
    ++usage.slowCalls;
    ControlBoard::Usage::Call& together = usage.slowCallsTogether;
    together.wall += call.wall;
    together.onCpu += call.onCpu;
    together.minorFaults += call.minorFaults;
    together.majorFaults += call.majorFaults;
    together.involuntarySwitches += call.involuntarySwitches;
}

}  // namespace

template <class Entry>
int32_t ControlBoard::Enter(Entry entry) {
    const zok::Board::Scope scope(*platform_);
    const auto onCpu = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const rusage before = ThreadUsage();
    const auto start = std::chrono::steady_clock::now();
    const auto startOnCpu = onCpu();
    const int32_t result = entry(platform_->ComponentContext());
    const std::chrono::nanoseconds spentOnCpu = onCpu() - startOnCpu;
    const std::chrono::nanoseconds spent = std::chrono::steady_clock::now() - start;
    const rusage after = ThreadUsage();
    Count(usage, {.wall = spent,
                  .onCpu = spentOnCpu,
                  .minorFaults = after.ru_minflt - before.ru_minflt,
                  .majorFaults = after.ru_majflt - before.ru_majflt,
                  .involuntarySwitches = after.ru_nivcsw - before.ru_nivcsw});
    lastCallOnCpu_ = spentOnCpu;
    KeepAhead();
    if (onDebugPrint) {
        for (const zok::DebugPrint& print : std::exchange(Reports().debug, {})) onDebugPrint(print);
    }
    return result;
}

int32_t ControlBoard::Construct() {
    for (uint32_t stage : {TNQ_STAGE_INITIALIZE, TNQ_STAGE_IDLE, TNQ_STAGE_REGISTER}) {
        const int32_t result = Enter([&](void* context) { return TNQ_Construct(stage, kTnqPid, id, context); });
        if (result != 0) return result;
        constructed_ = true;  // a first stage that fails has torn itself down
    }
    return 0;
}

void ControlBoard::Destruct() {
    if (std::exchange(constructed_, false)) Enter(TNQ_Destruct);
    if (platform_->memory.LiveBlocks() != 0) faults_.push_back(name + " leaks " + platform_->memory.DescribeLive());
}

// A real board would lose its memory with its power. Here the component is destructed unheard, which
// also shows that it can be torn down in any state. What the board keeps on its disk, its backup
// databases, and what it is, survive.
void ControlBoard::Crash() {
    mute_ = true;
    const Usage alive = usage;
    Destruct();
    usage = alive;
    faults_ = TakeFaults();
    PowerOnKeepingDisk();
}

// The component's memory goes with the component: nothing of it is released one by one.
void ControlBoard::SoftReset() {
    mute_ = true;
    constructed_ = false;
    faults_ = TakeFaults();
    zok::GiveBackMessageBuffersOf(*platform_);
    PowerOnKeepingDisk();
}

void ControlBoard::PowerOnKeepingDisk() {
    auto& database = platform_->Service<zok::BackupDatabase>();
    auto disk = std::exchange(database.databases, {});
    const uint32_t lastDbId = database.lastDbId;
    const zok::BoardCapability capability = platform_->Service<zok::BoardCapability>();
    PowerOn();
    platform_->Service<zok::BackupDatabase>().databases = std::move(disk);
    platform_->Service<zok::BackupDatabase>().lastDbId = lastDbId;
    platform_->Service<zok::BoardCapability>() = capability;
    if (afterCrash) afterCrash(*platform_);
}

int32_t ControlBoard::Deliver(const Envelope& message) {
    const YAX_MSG_S received{message.queue, Raw(message.interface), message.from, message.data};
    const int32_t result = Enter([&](void* context) { return TNQ_ReceiveMsg(&received, context); });
    if (message.interface == Interface::Config && result != 0) {
        failedConfigurations.push_back({bus.clock.NowMs(), result, message.data});
    }
    if (message.interface == Interface::HaControl && message.data.size() >= sizeof(ZOK_CTRL_HEADER_S)) {
        auto& longest = usage.longestOrderOnCpu[Load<ZOK_CTRL_HEADER_S>(message.data).ucMsgType];
        longest = std::max(longest, lastCallOnCpu_);
    }
    return result;
}

void ControlBoard::PipeData(uint32_t pipeId) {
    if (!constructed_) return;
    Enter([&](void* context) {
        const WUN_PIPE_FUNC receive = platform_->Service<zok::Pipes>().receive;
        if (receive) receive(pipeId, 0, ZOK_PIPE_DATA, context);
        return 0;
    });
}

std::vector<std::string> ControlBoard::TakeFaults() {
    for (const zok::Assertion& assertion : std::exchange(Reports().assertions, {})) {
        faults_.push_back((std::ostringstream() << name << " asserts at " << assertion).str());
    }
    return std::exchange(faults_, {});
}

void ControlBoard::Receive(const Envelope& message) {
    if (constructed_) Deliver(message);
}

std::optional<uint64_t> ControlBoard::NextDeadline() { return platform_->Service<zok::Timers>().NextDeadline(); }

void ControlBoard::FireTimer() {
    const auto expiry = platform_->Service<zok::Timers>().TakeExpiry(bus.clock.NowMs());
    if (!expiry) return;
    const Bytes bytes = BytesOf(*expiry);
    Receive({id, id, Interface{}, Payload(bytes.begin(), bytes.end()), YAX_IID_TIMER});
}

// A service of the board's own platform hands its messages to the component on the board, never over a way of
// the bus that could be congested.
bool ControlBoard::Send(Id from, Id to, uint16_t key, Bytes data) {
    if (mute_) return true;
    if (to != id) return bus.Send(from, to, key, data);
    bus.Post({from, to, Interface{key}, bus.CopyOf(data)});
    return true;
}

}  // namespace sim
