// The component's pipe and its buffers.
#pragma once

#include <cstdint>

struct PipeState {};
