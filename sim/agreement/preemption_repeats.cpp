/*
 * Checks that an RSVP instance is not told of a GMPLS LSP's preemption more often than events on
 * the bus can account for. An observer on the router's bus records the moments of new masters, of
 * IFM's words on TE links and of the ends of RSVP smoothing, each by posted count and clock.
 * Examine then walks the tellings that the instances have recorded since its last call, counts
 * them per request of an LSP, and adds a finding where they outnumber the causes.
 */
#include "sim/agreement/preemption_repeats.h"

#include <algorithm>
#include <sstream>

#include "tnq/wire/tnqi.h"
#include "zok/ifm.h"

namespace sim {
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
    // The slot is emptied, not erased, so that the indices of observers added later still hold.
    router_.bus.observers[observer_] = [](const Envelope&) {};
}

void PreemptionWatch::Observe(const Envelope& message) {
    const uint64_t posted = router_.bus.Posted();
    const ControlBoard& master = router_.Master();
    // This comes before the filters below, so a message of any kind can reveal a new master; the
    // moment kept is that of the first message seen after the change.
    if (master.id != masterId_ || master.Lives() != masterLives_) {
        masterId_ = master.id;
        masterLives_ = master.Lives();
        newMasters_.push_back({posted, router_.bus.clock.NowMs()});
    }
    if (!router_.bus.IsBoard(message.to)) return;
    if (message.interface == Interface::Ifm && message.from == router_.ifm.id &&
        message.data.size() >= sizeof(IFM_MSG_HEAD_S)) {
        const auto head = Load<IFM_MSG_HEAD_S>(message.data);
        if ((head.flags & IFM_ANSWER_FLAG) != 0) return;
        if (const std::optional<uint32_t> teLink = router_.ifm.TeLinkToldBy(head.transNum)) {
            teLinkNews_.push_back({{posted, router_.bus.clock.NowMs()}, *teLink});
        }
        return;
    }
    if (message.interface != Interface::Tnqi || message.data.size() < sizeof(TNQI_MSG_HEADER_S)) return;
    const auto header = Load<TNQI_MSG_HEADER_S>(message.data);
    if (header.ucMsgType != MSG_TNQI_BATCH_UPDATE_END || header.IsAnswer()) return;
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        if (rsvp->id == message.from) smoothingEnds_[rsvp->id].push_back({posted, router_.bus.clock.NowMs()});
    }
}

size_t PreemptionWatch::Causes(Id rsvp, const Incarnation& lsp, const HeardGmplsPreemption& heard) const {
    const auto counts = [&](const Moment& when) {
        // A cause must be posted before the telling it explains, and not before the request. It
        // may precede the first telling by up to kAgingMs: were that 1000, with the first telling
        // at 5000 ms, a moment at 4000 would count and one at 3999 would not.
        if (when.posted < heard.requestedPosted || when.posted >= heard.posted) return false;
        return when.posted >= lsp.first.posted || when.atMs + kAgingMs >= lsp.first.atMs;
    };
    // Each cause but the word of one TE link walks the data link of each of the LSP's TE links apart.
    const size_t teLinks = heard.upIf != 0 && heard.downIf != 0 && heard.upIf != heard.downIf ? 2 : 1;
    size_t causes = teLinks * static_cast<size_t>(std::ranges::count_if(newMasters_, counts));
    for (const TeLinkNews& news : teLinkNews_) {
        if (!counts(news.when)) continue;
        if (news.teLink == Ifm::kAllTeLinks) {
            causes += teLinks;
        } else if (news.teLink == heard.upIf || news.teLink == heard.downIf) {
            ++causes;
        }
    }
    // The aging of an end shortly before the request may still ask for the LSP.
    if (const auto ends = smoothingEnds_.find(rsvp); ends != smoothingEnds_.end()) {
        causes += teLinks * static_cast<size_t>(std::ranges::count_if(ends->second, [&](const Moment& end) {
                      return end.posted < heard.posted &&
                             end.atMs + kAgingMs >= std::max(heard.requestedAtMs, lsp.first.atMs);
                  }));
    }
    return causes;
}

void PreemptionWatch::Examine(std::vector<std::string>& findings) {
    for (const RsvpClient* rsvp : router_.RsvpInstances()) {
        // An instance that appeared after the watch began starts at zero here, so its whole record
        // is examined.
        size_t& examined = examined_[rsvp->id];
        for (; examined < rsvp->gmplsPreemptionsHeard.size(); ++examined) {
            const HeardGmplsPreemption& heard = rsvp->gmplsPreemptionsHeard[examined];
            Incarnation& lsp = lsps_.try_emplace({rsvp->id, heard.key}, Incarnation{heard.requestsOfKey}).first->second;
            // Another request count under the same key means a new request, so the tellings start
            // again from none.
            if (lsp.requests != heard.requestsOfKey) lsp = {heard.requestsOfKey};
            if (heard.awaitingMisorder) continue;
            if (++lsp.tellings == 1) lsp.first = {heard.posted, heard.atMs};
            if (lsp.tellings < 2) continue;
            const size_t causes = Causes(rsvp->id, lsp, heard);
            // The first telling needs a cause as well: two tellings with one cause make a finding,
            // two with two do not.
            if (lsp.tellings <= causes) continue;
            std::ostringstream line;
            line << rsvp->name << " was told " << lsp.tellings << " times of the preemption of GMPLS LSP "
                 << heard.key.lspId << " of tunnel " << heard.key.tunnelId << " since its request at "
                 << heard.requestedAtMs << " ms, the last at " << heard.atMs << " ms, with " << causes
                 << " words of TE links from IFM, new masters or ends of its own smoothing that may ask for it";
            findings.push_back(line.str());
        }
    }
}

}  // namespace sim
