// The trees and index pools of LSPs, their segments and what hangs on them.
#pragma once

#include <cstdint>

struct LspStore {};
