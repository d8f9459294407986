// The job library and the background jobs that are running.
#pragma once

#include <cstdint>

struct JobState {};
