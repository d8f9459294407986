// Answers and notifications to the clients.
#pragma once

#include "tnq/context.h"

// Not TNQ_OK when the request was not queued.
Result TNQ_SendTnqiVerifyReqMsg(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

Result TNQ_SendTnqiNotifyPatchLoadMsg(Channel channel, TNQ_LOCAL_S& ctx);
