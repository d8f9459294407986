// How many objects of each kind exist, and how many were aged out.
#pragma once

#include <cstdint>

struct ObjectCounters {};
