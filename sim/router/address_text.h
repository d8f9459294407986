// An IPv4 address as the simulator prints it in its findings, traces and help: dotted, most significant byte
// first.
#pragma once

#include <string>

#include "tnq/mpls.h"

namespace sim {

inline std::string Ipv4Text(Ipv4Addr address) {
    return std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xFF) + '.' +
           std::to_string(address >> 8 & 0xFF) + '.' + std::to_string(address & 0xFF);
}

}  // namespace sim
