// The atoms that a configuration framework's request names, read back from its bytes.
#pragma once

#include <vector>

#include "zok/bytes.h"

namespace sim {

struct ConfigAtomHead {
    uint32_t classId;
    uint16_t opCode;
};

// The message type of a request or a response.
uint8_t ConfigMessageTypeOf(Bytes message);
std::vector<ConfigAtomHead> ConfigAtomsOf(Bytes message);

}  // namespace sim
