// What is queued on the channels to the route managers: a bare entry for the apply service, and an entry
// with the route request for everything else.
#pragma once

#include "channels/route.h"
#include "tnq/channel.h"

enum class RmiEntryKind : uint32_t { Control = 0, Route = 1 };

struct RmiEntry {
    RmiEntryKind kind;
};

struct TNQ_RM4_USER_DATA_S : RmiEntry {
    TNQ_RM4_ROUTE_REQ_S request;
};

struct TNQ_RM6_USER_DATA_S : RmiEntry {
    TNQ_RM6_ROUTE_REQ_S request;
};

inline constexpr uint16_t RMI_SPACE = 1;
