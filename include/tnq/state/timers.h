// The timer library and the slots of the timers that belong to no object.
#pragma once

#include <cstdint>

struct TimerState {};
