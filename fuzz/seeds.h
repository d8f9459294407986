// The inputs that the fuzzer starts from.
#pragma once

#include "fuzz/input.h"

namespace fuzz {

// By a name that is fit for a file.
std::map<std::string, Input> Seeds();

}  // namespace fuzz
