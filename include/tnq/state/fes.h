// The state towards the forwarding engines that belongs to no single engine.
#pragma once

#include <cstdint>

struct FesState {};
