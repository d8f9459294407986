// Whether an RSVP instance is told of the preemption of one GMPLS LSP more often than anything asked for it.
//
// The withdrawal of a data link asks every owner of an LSP over it to preempt the LSP, once, over a channel that
// loses nothing; the release is the only answer. Each telling of an LSP, under one key with no request of its
// instance's in between, follows something that makes the component walk its LSPs over withdrawn data links, and
// each of these asks for the LSP once at most:
// - IFM's word of one of the LSP's TE links reaching a board (a withdrawal, the TE link told again while its data link
//   is still in use), or of all TE links (the batch after either side came back): each may start the withdrawal's
//   walk;
// - a new master, or a board come back, which learns the data links anew;
// - the end of the instance's own smoothing: the aging that follows it asks again for the instance's LSPs over a
//   withdrawn data link, in case a preemption was lost before the smoothing confirmed the LSP. The aging runs in
//   slices, at most 300 ms apart, so an end shortly before the LSP's request may still ask for it.
// Each walks one data link, so a cause that is not the word of one TE link counts for each of the LSP's two TE links
// where it has two, whose data links may both be withdrawn. These are counted from the LSP's last request on, but for
// those that came more than the aging's time before its first telling, which asked nothing of it: its data link was not
// yet withdrawn. A walk may be held up behind a congested channel, so that two causes before the first telling give two
// tellings. A telling that the client read while it waited for the answer to its notice of a gap in the numbering, when
// it takes every update, a copy that the bus made included, is not counted. Another instance's smoothing is none of
// these: it confirmed nothing of this instance's.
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
    struct Moment {
        uint64_t posted;
        uint64_t atMs;
    };
    struct Incarnation {
        size_t requests;
        size_t tellings = 0;
        Moment first{};  // the first telling
    };
    struct ByInstanceAndKey {
        bool operator()(const std::pair<Id, TNQ_LSP_KEY_S>& a, const std::pair<Id, TNQ_LSP_KEY_S>& b) const {
            if (a.first != b.first) return a.first < b.first;
            return TNQ_CompareLspKey(a.second, b.second) < 0;
        }
    };

    void Observe(const Envelope& message);
    // How many tellings of the LSP the causes since its last request may give by the time of this one.
    size_t Causes(Id rsvp, const Incarnation& lsp, const HeardGmplsPreemption& heard) const;

    Router& router_;
    size_t observer_;
    struct TeLinkNews {
        Moment when;
        uint32_t teLink;  // or Ifm::kAllTeLinks
    };
    std::vector<TeLinkNews> teLinkNews_;               // as IFM's word of TE links reached a board
    std::vector<Moment> newMasters_;                   // as a new master, or one come back, was seen
    std::map<Id, std::vector<Moment>> smoothingEnds_;  // of each instance, as they reached a board
    Id masterId_ = 0;
    uint32_t masterLives_ = 0;
    std::map<Id, size_t> examined_;  // of each instance's preemptions heard
    std::map<std::pair<Id, TNQ_LSP_KEY_S>, Incarnation, ByInstanceAndKey> lsps_;
};

}  // namespace sim
