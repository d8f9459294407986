// Whether an RSVP instance is told twice of the preemption of one GMPLS LSP with nothing in between that may ask
// again.
//
// The withdrawal of a data link asks every owner of an LSP over it to preempt the LSP, once, over a channel that
// loses nothing; the release is the only answer. The instance that owns the LSP may be asked again for it, under
// the same key with no request of its own in between, only where something makes the component walk its LSPs over
// withdrawn data links anew:
// - IFM tells a board of TE links (a withdrawal, a TE link told again while its data link is still in use, the batch
//   after either side came back): each may start the withdrawal's walk again;
// - the instance's own smoothing: the aging that follows its end asks again, once, for the instance's LSPs over a
//   withdrawn data link, in case a preemption was lost before the smoothing confirmed the LSP. The aging runs in
//   slices, at most 300 ms apart, so it may still ask a while after the smoothing's end;
// - a new master, or a board come back, which learns the data links anew;
// - a copy that the bus made of the message, which the client reads while it waits for the answer to its notice of
//   a gap in the numbering.
// Another instance's smoothing is none of these: it confirmed nothing of this instance's.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/router/router.h"

namespace sim {

class PreemptionWatch {
public:
    // How long after an instance's smoothing has ended its aging may still ask: 500 LSPs a slice at most 300 ms
    // apart walk the soak's largest router, 20,000 LSPs, in 12 s.
    static constexpr uint64_t kAgingMs = 15'000;

    explicit PreemptionWatch(Router& router);
    ~PreemptionWatch();
    PreemptionWatch(const PreemptionWatch&) = delete;
    PreemptionWatch& operator=(const PreemptionWatch&) = delete;

    // Hands over a line for each preemption told again since it was last asked without a cause.
    void Examine(std::vector<std::string>& findings);

private:
    struct Told {
        uint64_t posted;
        uint64_t atMs;
        size_t requests;
        uint64_t smoothingEnd = 0;  // bus.Posted() as the smoothing's end reached a board whose aging asked for it
    };
    struct Moment {
        uint64_t posted;
        uint64_t atMs;
    };

    void Observe(const Envelope& message);
    // Whether something may have asked again since the telling before; a smoothing's end that did so is noted in
    // `now`, as its aging asks once.
    bool MayAskAgain(Id rsvp, const Told& before, const HeardGmplsPreemption& heard, Told& now) const;

    Router& router_;
    size_t observer_;
    std::vector<uint64_t> teLinkNews_;                 // bus.Posted() as IFM's word of TE links reached a board
    std::vector<uint64_t> newMasters_;                 // bus.Posted() as a new master, or one come back, was seen
    std::map<Id, std::vector<Moment>> smoothingEnds_;  // of each instance, as they reached a board
    Id masterId_ = 0;
    uint32_t masterLives_ = 0;
    std::map<Id, size_t> examined_;  // of each instance's preemptions heard
    struct ByInstanceAndKey {
        bool operator()(const std::pair<Id, TNQ_LSP_KEY_S>& a, const std::pair<Id, TNQ_LSP_KEY_S>& b) const {
            if (a.first != b.first) return a.first < b.first;
            return TNQ_CompareLspKey(a.second, b.second) < 0;
        }
    };
    std::map<std::pair<Id, TNQ_LSP_KEY_S>, Told, ByInstanceAndKey> last_;  // the last telling of each
};

}  // namespace sim
