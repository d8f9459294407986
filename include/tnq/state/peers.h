// The records of the peer components, and the reliable-message library that serves their channels.
#pragma once

#include <cstdint>

struct PeerState {};
