// The reception of the clients' messages.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvTnqiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

// Whether the forwarding engines are ready for new cross-connects.
bool TNQ_EnginesAllowRequests(const TNQ_LOCAL_S& ctx);
