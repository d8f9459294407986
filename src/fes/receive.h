// What the forwarding agents send.
#pragma once

#include "tnq/context.h"

// A message of an unknown or unavailable agent is dropped with TNQ_OK.
Result TNQ_RecvFesMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
