// Subscriptions with the fault-detection peers.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvGfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdBatchSubsJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

Result TNQ_CreateGfdiMmgrInstForBfdComp(GfdPeer& gfd, TNQ_LOCAL_S& ctx);
Result TNQ_CreateGfdiMmgrInstForGtpoamComp(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);
Channel TNQ_GetGfdiMmgrInstBySendPid(uint32_t pid, TNQ_LOCAL_S& ctx);
Result TNQ_SendGfdiRegisterMsg(Channel channel, TNQ_LOCAL_S& ctx);
