// The reception of the other instance's messages.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvTnqHaiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
