// What is kept for the operator: last errors, health records, suppressed logs and alarms.
#pragma once

#include <cstdint>

struct DiagnosticsState {};
