// What a board's host knows of the socket service: `board.Service<SocketHost>()`.
#pragma once

#include <cstdint>

#include "host/service_slot.h"

namespace zok {

struct SocketHost {
    static constexpr ServiceSlot kSlot = ServiceSlot::SocketHost;

    uint32_t servicePid = 0;  // 0: there is none on this board
};

}  // namespace zok
