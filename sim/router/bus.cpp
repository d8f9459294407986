#include "sim/router/bus.h"

#include <algorithm>
#include <stdexcept>

#include "tnq/wire/names.h"
#include "zok/kot.h"
#include "zok/safe_string.h"

namespace sim {
namespace {

// The rooms of the buffers that a board's sends are copied into, and how many of each are kept ready: short
// messages; the packets of the OAM agents' channel, up to 8 KiB, the longest that a peer's channel carries; and
// the pages of the configuration framework, which a board sends one to a request and which fill the 64 KiB of a
// spare response. A message takes the least room that holds it. A longer one, as a check's page of every record,
// has a buffer of its own.
struct SpareRoom {
    size_t room;
    size_t ready;
};
constexpr SpareRoom kSpareRooms[] = {{1024, 64}, {std::max<size_t>(TNQ_MAX_MSG_LEN, 8192), 64}, {64 * 1024, 4}};
static_assert(std::size(kSpareRooms) == Bus::kSpareKinds);
// Room in the ready queue for more messages than one call of a board sends.
constexpr size_t kReadyRoom = 8192;
constexpr Duration kLongestSettleUnderFaults = 120s;

// The platform's services on each board, which reach its component through the board's transport under ids of
// their own and have no endpoint on the bus.
constexpr std::pair<Id, std::string_view> kBoardServices[] = {{KOT_SERVICE_PID, "backup-db"}};

}  // namespace

Endpoint::Endpoint(Bus& bus, Id id, std::string name, std::optional<Interface> only)
    : bus(bus), id(id), name(std::move(name)), only_(only) {
    const bool added =
        only ? bus.parts_.emplace(std::pair(id, *only), this).second : bus.endpoints_.emplace(id, this).second;
    if (!added) throw std::logic_error(this->name + ": its id is taken");
}

Endpoint::~Endpoint() {
    if (only_) {
        bus.parts_.erase({id, *only_});
    } else {
        bus.endpoints_.erase(id);
    }
}

bool Link::Carries(const Envelope& message) const {
    if (message.from == message.to || message.queue == YAX_IID_DECONGEST) return false;
    return (!from || *from == message.from) && (!to || *to == message.to) &&
           (!interface || *interface == message.interface) && (!type || *type == message.Type());
}

Bus::Bus() : ready_(2 * kReadyRoom) { KeepSpares(); }

// A board's message service copies a message into a buffer of its own pool; the heap, which the peers here
// share with the boards, would make the boards' calls pay for what the peers have freed. A large message gets a
// buffer that needs no growing: a large block taken from that heap was seen to cost a channel's slice
// milliseconds for each message.
bool Bus::Send(Id from, Id to, uint16_t key, Bytes data) {
    Envelope message{from, Resolve(to), Interface{key}, CopyOf(data)};
    if (Refuses(message)) return false;
    Post(std::move(message));
    return true;
}

Payload Bus::CopyOf(Bytes data) {
    const auto fits =
        std::ranges::find_if(kSpareRooms, [&](const SpareRoom& kind) { return data.size() <= kind.room; });
    if (fits == std::end(kSpareRooms)) return Payload(data.begin(), data.end());
    std::vector<Payload>& spares = spares_[fits - std::begin(kSpareRooms)];
    Payload copy;
    if (!spares.empty()) {
        copy = std::move(spares.back());
        spares.pop_back();
    } else {
        copy.reserve(fits->room);
    }
    copy.assign(data.begin(), data.end());
    return copy;
}

void Bus::Post(Envelope message) {
    ++posted_;
    message.to = Resolve(message.to);
    const Fault fault = FaultFor(message);
    if (fault.kind == Fault::Drop) return;
    if (fault.kind == Fault::Duplicate) Enqueue(message, 0ms);
    Enqueue(std::move(message), fault.delay);
}

Id Bus::Resolve(Id id) const {
    const auto route = routes_.find(id);
    return route == routes_.end() ? id : route->second;
}

std::string Bus::NameOf(Id id, std::optional<Interface> interface) const {
    if (const auto part = interface ? parts_.find({id, *interface}) : parts_.end(); part != parts_.end()) {
        return part->second->name;
    }
    if (const auto found = endpoints_.find(id); found != endpoints_.end()) return found->second->name;
    const auto service = std::ranges::find(kBoardServices, id, &std::pair<Id, std::string_view>::first);
    return service == std::end(kBoardServices) ? std::to_string(id) : std::string(service->second);
}

bool Bus::IsBoard(Id id) const {
    const auto found = endpoints_.find(id);
    return found != endpoints_.end() && found->second->IsBoard();
}

bool Bus::Refuses(const Envelope& message) {
    if (message.from == message.to) return false;
    if (auto left = sendsBeforeCongestion_.find(message.to);
        left != sendsBeforeCongestion_.end() && left->second-- == 0) {
        sendsBeforeCongestion_.erase(left);
        congested_[message.to];
    }
    for (Disturbance& disturbance : disturbances_) {
        if (congested_.contains(message.to) || disturbance.rates.messages == 0 || !disturbance.link.Carries(message)) {
            continue;
        }
        if (!disturbance.random.Percent(disturbance.rates.congest)) continue;
        congested_[message.to];
        later_.emplace(clock.NowMs() + disturbance.DrawDuration().count(), [this, to = message.to] { Decongest(to); });
    }

    const auto congestion = congested_.find(message.to);
    if (congestion == congested_.end()) return false;
    congestion->second.insert(message.from);
    return true;
}

void Bus::Decongest(Id receiver) {
    const auto congestion = congested_.extract(receiver);
    if (!congestion) return;
    const YAX_DECONGEST_MSG_S notice{.ucMsgType = YAX_MSG_FLOW_RELEASE, .pid = receiver};
    const Bytes bytes = BytesOf(notice);
    for (Id sender : congestion.mapped()) {
        Post({receiver, sender, Interface{}, Payload(bytes.begin(), bytes.end()), YAX_IID_DECONGEST});
    }
}

Bus::Fault Bus::FaultFor(const Envelope& message) {
    for (Fault& fault : faults_) {
        if (fault.count == 0 || !fault.link.Carries(message)) continue;
        if (fault.passing != 0) {
            --fault.passing;
            continue;
        }
        --fault.count;
        return fault;
    }
    // One that has seen its last message ends before the next, so that its own draws stay as they were.
    std::erase_if(disturbances_, [](const Disturbance& disturbance) { return disturbance.rates.messages == 0; });
    for (Disturbance& disturbance : disturbances_) {
        if (!disturbance.link.Carries(message)) continue;
        --disturbance.rates.messages;
        if (disturbance.random.Percent(disturbance.rates.drop)) return {.kind = Fault::Drop};
        if (disturbance.random.Percent(disturbance.rates.duplicate)) return {.kind = Fault::Duplicate};
        if (disturbance.random.Percent(disturbance.rates.delay)) {
            return {.kind = Fault::Delay, .delay = disturbance.DrawDuration()};
        }
    }
    return {};
}

void Bus::Enqueue(Envelope message, Duration delay) {
    const std::pair ends(message.from, message.to);
    if (delay == 0ms && !delayedLinks_.contains(ends)) {
        if (ready_.full()) ready_.set_capacity(2 * ready_.capacity());
        ready_.push_back(std::move(message));
        return;
    }

    // Nothing overtakes a delayed message on its own link.
    DelayedLink& link = delayedLinks_[ends];
    link.lastDueMs = std::max<uint64_t>(link.lastDueMs, clock.NowMs() + delay.count());
    ++link.waiting;
    later_.emplace(link.lastDueMs, [this, ends, message = std::move(message)]() mutable {
        DelayedLink& due = delayedLinks_[ends];
        if (due.lost != 0) {
            --due.lost;
        } else {
            if (ready_.full()) ready_.set_capacity(2 * ready_.capacity());
            ready_.push_back(std::move(message));
        }
        if (--due.waiting == 0) delayedLinks_.erase(ends);
    });
}

void Bus::LoseDelayed(const Endpoint& sender) {
    for (auto& [ends, link] : delayedLinks_) {
        if (ends.first == sender.id) link.lost = link.waiting;
    }
}

void Bus::Resume(const Link& link) {
    std::erase(holds_, link);
    // Those that another hold covers are caught again on their way out.
    ready_.set_capacity(std::max(ready_.capacity(), ready_.size() + held_.size() + kReadyRoom));
    ready_.insert(ready_.begin(), std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()));
    held_.clear();
}

void Bus::Disturb(const Link& link, const FaultRates& rates, uint64_t seed) {
    disturbances_.push_back({link, rates, Random(seed)});
}

void Bus::Calm() {
    faults_.clear();
    disturbances_.clear();
}

void Bus::Deliver(Envelope message) {
    if (std::ranges::any_of(holds_, [&](const Link& link) { return link.Carries(message); })) {
        held_.push_back(std::move(message));
        return;
    }
    Endpoint* receiver = nullptr;
    if (const auto part = parts_.find({message.to, message.interface}); part != parts_.end()) {
        receiver = part->second;
    } else if (const auto whole = endpoints_.find(message.to); whole != endpoints_.end()) {
        receiver = whole->second;
    }
    if (receiver == nullptr) return;
    for (const auto& observer : observers) observer(message);
    receiver->Receive(message);
    // Kept with the largest room that it holds; one that a peer made itself may be too small to be kept. Up to
    // twice as many as are made ready are kept, so that the buffer of a message sent after the last top-up is
    // not lost for one made anew.
    const size_t capacity = message.data.capacity();
    for (size_t kind = std::size(kSpareRooms); kind-- > 0;) {
        if (capacity < kSpareRooms[kind].room) continue;
        if (spares_[kind].size() < 2 * kSpareRooms[kind].ready) spares_[kind].push_back(std::move(message.data));
        return;
    }
}

// The buffers of each size are there before a board's call, each of the size of the longest message of its kind,
// so that a copy never grows one: a small message copied into a buffer taken from the heap, or into a kept one
// that was too short, made that heap sort inside the call what the peers had just freed there, as much as a
// millisecond for one message after a delete-all, and 2 ms for a page of 50 cross-connects, longer than any buffer
// kept then, after the displays before it had freed the copies of their records.
// A spare's pages are touched as it is made, between deliveries: a board's message buffers are there before its
// traffic, and the first copies into fresh spares had the first set-up in a process pay hundreds of page faults
// inside the boards' calls.
void Bus::KeepSpares() {
    for (size_t kind = 0; kind < std::size(kSpareRooms); ++kind) {
        while (spares_[kind].size() < kSpareRooms[kind].ready) {
            Payload& spare = spares_[kind].emplace_back(kSpareRooms[kind].room);
            spare.clear();
        }
    }
}

// Between deliveries, so that a board's call finds the room that its sends need.
void Bus::MakeRoomInReady() {
    if (ready_.reserve() < kReadyRoom) ready_.set_capacity(2 * ready_.capacity());
}

bool Bus::Step() {
    MakeRoomInReady();
    KeepSpares();
    if (!ready_.empty()) {
        Envelope message = std::move(ready_.front());
        ready_.pop_front();
        Deliver(std::move(message));
        return true;
    }
    if (!later_.empty() && later_.begin()->first <= clock.NowMs()) {
        later_.extract(later_.begin()).mapped()();
        return true;
    }
    for (const auto& [id, endpoint] : endpoints_) {
        if (endpoint->NextDeadline().value_or(UINT64_MAX) > clock.NowMs()) continue;
        endpoint->FireTimer();
        return true;
    }
    for (const auto& [where, endpoint] : parts_) {
        if (endpoint->NextDeadline().value_or(UINT64_MAX) > clock.NowMs()) continue;
        endpoint->FireTimer();
        return true;
    }
    return false;
}

void Bus::RunInstant() {
    for (size_t steps = 0; Step(); ++steps) {
        if (steps < stepLimit) continue;
        throw std::runtime_error("the router does not come to rest" +
                                 (ready_.empty() ? "" : "; next: " + Describe(ready_.front(), *this)));
    }
}

std::optional<uint64_t> Bus::NextEventMs() {
    std::optional<uint64_t> next;
    if (!later_.empty()) next = later_.begin()->first;
    for (const auto& [id, endpoint] : endpoints_) {
        const auto deadline = endpoint->NextDeadline();
        if (deadline && (!next || *deadline < *next)) next = deadline;
    }
    for (const auto& [where, endpoint] : parts_) {
        const auto deadline = endpoint->NextDeadline();
        if (deadline && (!next || *deadline < *next)) next = deadline;
    }
    return next;
}

// While random faults lie on links, the keepalives and resynchronisations that go on at all times keep a
// delayed message under way nearly always, and waiting for none to be left could let the clock run on for
// hours of the other peers' traffic. Then the wait ends after a while; what is still under way comes later.
void Bus::Settle() {
    RunInstant();
    const uint64_t endMs = clock.NowMs() + kLongestSettleUnderFaults.count();
    for (size_t instants = 0; !later_.empty(); ++instants) {
        if (instants == stepLimit) throw std::runtime_error("the router does not come to rest: delays never end");
        if (!disturbances_.empty() && *NextEventMs() > endMs) return;
        clock.MoveTo(*NextEventMs());
        RunInstant();
    }
}

void Bus::Advance(Duration time) {
    const uint64_t endMs = clock.NowMs() + time.count();
    RunInstant();
    for (auto next = NextEventMs(); next && *next <= endMs; next = NextEventMs()) {
        clock.MoveTo(*next);
        RunInstant();
    }
    clock.MoveTo(endMs);
}

namespace {

// Two traces whose lines match, digests too, carried the same bytes.
uint64_t DigestOf(const Payload& data) {
    uint64_t hash = 14695981039346656037ull;
    for (const auto byte : data) hash = (hash ^ static_cast<uint8_t>(byte)) * 1099511628211ull;
    return hash;
}

}  // namespace

std::string Describe(const Envelope& message, const Bus& bus) {
    const WireInterfaceName* interface = TNQ_FindWireInterface(Raw(message.interface), message.queue);
    const uint8_t type = interface ? Load<uint8_t>(message.data, interface->typeAt) : message.Type();
    const WireSender sender = bus.IsBoard(message.from) ? WireSender::Component : WireSender::Peer;
    const std::string interfaceName = interface ? std::string(interface->name) : std::to_string(Raw(message.interface));
    const auto named = interface ? interface->TypeName(type, sender) : std::nullopt;
    const std::string typeName = named ? std::string(*named) : std::to_string(type);
    char line[200];
    snprintf_truncated_s(line, sizeof(line), "%10.3f  %-8s -> %-8s  interface %-7s type %-18s%s  %zu bytes  %016llx",
                         bus.clock.Elapsed().count() / 1000.0, bus.NameOf(message.from, message.interface).c_str(),
                         bus.NameOf(message.to, message.interface).c_str(), interfaceName.c_str(), typeName.c_str(),
                         message.IsAnswer() ? " answer" : "       ", message.data.size(),
                         static_cast<unsigned long long>(DigestOf(message.data)));
    return line;
}

}  // namespace sim
