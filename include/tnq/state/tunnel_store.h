// The trees of tunnels, their groups and the feature blocks.
#pragma once

#include <cstdint>

struct TunnelStore {};
