// The reception of the clients' messages.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvTnqiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
