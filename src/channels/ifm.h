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

inline constexpr uint32_t TNQ_IFM_ALL_INTERFACES = 0xFFFFFFFF;
// The one physical type whose interfaces are subscribed to as a whole.
inline constexpr uint32_t TNQ_IFM_SUBSCRIBED_PHY_TYPE = 58;

Result TNQ_CreateIfmMmgrInst(TNQ_LOCAL_S& ctx);
Result TNQ_IfmSendRegisterMsg(uint32_t sequenceNumber, bool isAnswer, TNQ_LOCAL_S& ctx);
Result TNQ_IfmSendUnSubscribeMsgByPhyType(uint32_t physicalType, TNQ_LOCAL_S& ctx);
Result TNQ_IfmRunCallBackFun(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);
