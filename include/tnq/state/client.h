// The state of the client interface that belongs to no single client.
#pragma once

#include "tnq/wire/tnqi.h"

struct ClientState {
    std::array<uint32_t, TNQI_MSG_TYPE_COUNT> unknownTlvs;  // of level 1, by the type of their message
};
