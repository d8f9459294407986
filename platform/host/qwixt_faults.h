// Sends that a board's reliable channels are to refuse, as a channel whose buffer is full refuses them
// on the target: `board.Service<QwixtFaults>().refusals[peerId] = n` has the next n sends to that peer fail.
#pragma once

#include <cstdint>
#include <map>

#include "host/service_slot.h"

namespace zok {

struct QwixtFaults {
    static constexpr ServiceSlot kSlot = ServiceSlot::QwixtFaults;

    std::map<uint32_t, uint32_t> refusals;  // by the peer's id

    bool TakeRefusal(uint32_t peerId) {
        auto found = refusals.find(peerId);
        if (found == refusals.end() || found->second == 0) return false;
        if (--found->second == 0) refusals.erase(found);
        return true;
    }
};

}  // namespace zok
