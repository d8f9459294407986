// The adapter to the interface manager, and the callbacks for its events.
#pragma once

#include "tnq/context.h"

enum class IfmNotice : uint32_t { ManagerDown = 1, Crc = 2, GroupId = 7 };
using IfmCallback = Result (*)(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);

void TNQ_IfmInitCallBackInfo(TNQ_LOCAL_S& ctx);
void TNQ_DestroyIfmRegCallbackInfo(TNQ_LOCAL_S& ctx);
Result TNQ_IfmRegCallBackInfo(IfmNotice notice, IfmCallback callback, TNQ_LOCAL_S& ctx);
Result TNQ_ProIfmIfGroupIdNotify(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);
Result TNQ_ProcIfmMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGlobalIfmSubScribeJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
