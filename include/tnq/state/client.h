// The state of the client interface that belongs to no single client.
#pragma once

#include <cstdint>

struct ClientState {};
