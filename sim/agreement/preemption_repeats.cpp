#include "sim/agreement/preemption_repeats.h"

#include <algorithm>
#include <sstream>

#include "tnq/wire/tnqi.h"
#include "zok/ifm.h"

namespace sim {
namespace {

bool AnyIn(const std::vector<uint64_t>& moments, uint64_t from, uint64_t before) {
    const auto first = std::ranges::lower_bound(moments, from);
    return first != moments.end() && *first < before;
}

}  // namespace

PreemptionWatch::PreemptionWatch(Router& router)
    : router_(router),
      observer_(router.bus.observers.size()),
      masterId_(router.Master().id),
      masterLives_(router.Master().Lives()) {
    router_.bus.observers.push_back([this](const Envelope& message) { Observe(message); });
    // What the instances heard before the watch began is no telling to compare with.
    for (const RsvpClient* rsvp : router_.RsvpInstances()) examined_[rsvp->id] = rsvp->gmplsPreemptionsHeard.size();
}

// The router may still carry messages once the watch is gone.
PreemptionWatch::~PreemptionWatch() {
    router_.bus.observers[observer_] = [](const Envelope&) {};
}

void PreemptionWatch::Observe(const Envelope& message) {
    const uint64_t posted = router_.bus.Posted();
    const ControlBoard& master = router_.Master();
    if (master.id != masterId_ || master.Lives() != masterLives_) {
        masterId_ = master.id;
        masterLives_ = master.Lives();
        newMasters_.push_back(posted);
    }
    if (!router_.bus.IsBoard(message.to)) return;
    if (message.interface == Interface::Ifm && message.from == router_.ifm.id &&
        message.data.size() >= sizeof(IFM_MSG_HEAD_S) &&
        router_.ifm.ToldTeLinks(Load<IFM_MSG_HEAD_S>(message.data).transNum)) {
        teLinkNews_.push_back(posted);
        return;
    }
    if (message.interface != Interface::Tnqi || message.data.size() < sizeof(TNQI_MSG_HEADER_S)) return;
    const auto header = Load<TNQI_MSG_HEADER_S>(message.data);
    if (header.ucMsgType != MSG_TNQI_BATCH_UPDATE_END || header.IsAnswer()) return;
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        if (rsvp->id == message.from) smoothingEnds_[rsvp->id].push_back({posted, router_.bus.clock.NowMs()});
    }
}

bool PreemptionWatch::MayAskAgain(Id rsvp, const Told& before, const HeardGmplsPreemption& heard, Told& now) const {
    if (heard.awaitingMisorder) return true;
    if (AnyIn(teLinkNews_, before.posted, heard.posted) || AnyIn(newMasters_, before.posted, heard.posted)) return true;
    const auto ends = smoothingEnds_.find(rsvp);
    if (ends == smoothingEnds_.end()) return false;
    // The latest end before this telling that no telling before took; its aging may have been under way at the
    // telling before.
    for (auto end = ends->second.rbegin(); end != ends->second.rend(); ++end) {
        if (end->posted >= heard.posted) continue;
        if (end->posted <= before.smoothingEnd || end->atMs + kAgingMs < before.atMs) return false;
        now.smoothingEnd = end->posted;
        return true;
    }
    return false;
}

void PreemptionWatch::Examine(std::vector<std::string>& findings) {
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        size_t& examined = examined_[rsvp->id];
        for (; examined < rsvp->gmplsPreemptionsHeard.size(); ++examined) {
            const HeardGmplsPreemption& heard = rsvp->gmplsPreemptionsHeard[examined];
            Told now{heard.posted, heard.atMs, heard.requestsOfKey};
            const auto [last, first] = last_.try_emplace({rsvp->id, heard.key}, now);
            if (first) continue;
            const Told before = last->second;
            const bool mayRepeat = before.requests != heard.requestsOfKey || MayAskAgain(rsvp->id, before, heard, now);
            last->second = now;
            if (mayRepeat) continue;
            std::ostringstream line;
            line << rsvp->name << " was told at " << heard.atMs << " ms of the preemption of GMPLS LSP "
                 << heard.key.lspId << " of tunnel " << heard.key.tunnelId << ", which it had heard preempted at "
                 << before.atMs
                 << " ms, with no request of its own, smoothing of its own, word of TE links from IFM or new master "
                    "in between";
            findings.push_back(line.str());
        }
    }
}

}  // namespace sim
