// TEM's memberships of associated groups in two turns that the other draws seldom or never take, played at random:
//
// - TEM names a member before its split tunnel exists, by the FtId that the component is likely to give the tunnel
//   next, and then asks to add the tunnel. When the tunnel gets that FtId, TEM names the membership again some
//   actions later, once the tunnel has had time to come up and carry the group. When it gets another, or another
//   tunnel gets that FtId, TEM deletes the membership it named in vain. The tunnel has BFD of its own, which a
//   member gives up when it joins. At rest TEM names again, or deletes, all it named ahead.
// - At rest after a round, TEM deletes the membership of the member that carries an active/backup group, and the
//   delete is lost: the component keeps the membership until the aging after TEM's second smoothing takes it.
//   SLA watches the group by the original's FtId meanwhile, and is not smoothed before the round is judged, so
//   that what the aging tells it stands.
//
// The draws come from a random stream of their own, so that a seed keeps the course of the other draws.
#pragma once

#include <ostream>
#include <vector>

#include "sim/router/router.h"

namespace sim {

class MembershipWorkload {
public:
    MembershipWorkload(Router& router, uint64_t seed, uint32_t mostLsps, std::ostream* trace)
        : router_(router), random_(seed ^ 0x3C5D7E9F1A2B4C6D), mostLsps_(mostLsps), trace_(trace) {}

    // Beside an action of the run.
    void Act();
    // At rest after a round, before it is judged: TEM names again the members it named ahead of their tunnels.
    void SettleAtRest();
    // At rest after a round. True when it lost a message of TEM's, which only TEM's smoothing repairs.
    bool LoseDeleteAtRest();

private:
    // A membership named by an FtId that no tunnel held, and the tunnel that was asked for after it.
    struct NamedAhead {
        uint32_t originalFtId;
        uint32_t splitFtId;
        TNQ_TUNNEL_KEY_S split;
        bool taken = false;  // the tunnel got the FtId
    };

    void NameAhead();
    void FollowNamedAhead(bool atRest);

    Router& router_;
    Random random_;
    const uint32_t mostLsps_;
    std::ostream* trace_;
    std::vector<NamedAhead> namedAhead_;
    uint32_t highestFtId_ = 0;  // of those given to TEM's tunnels
};

}  // namespace sim
