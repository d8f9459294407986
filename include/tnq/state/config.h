// The global switches and limits that configuration sets.
#pragma once

#include <cstdint>

struct ConfigState {};
