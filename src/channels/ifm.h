// The adapter to the interface manager, and the callbacks for its events.
#pragma once

#include "tnq/context.h"

void TNQ_IfmInitCallBackInfo(TNQ_LOCAL_S& ctx);
void TNQ_DestroyIfmRegCallbackInfo(TNQ_LOCAL_S& ctx);
Result TNQ_IfmRegCallBackInfo(IfmNotice notice, IfmCallback callback, TNQ_LOCAL_S& ctx);
Result TNQ_ProIfmIfGroupIdNotify(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);
Result TNQ_ProcIfmMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGlobalIfmSubScribeJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// The registry answers this for a kind out of range, a missing callback or no memory.
inline constexpr Result TNQ_IFM_REFUSED_CALLBACK = 1;

inline constexpr uint32_t TNQ_IFM_ALL_INTERFACES = 0xFFFFFFFF;
// The one physical type whose interfaces are subscribed to as a whole.
inline constexpr uint32_t TNQ_IFM_SUBSCRIBED_PHY_TYPE = 58;

Result TNQ_CreateIfmMmgrInst(TNQ_LOCAL_S& ctx);
Result TNQ_IfmSendRegisterMsg(uint32_t sequenceNumber, bool isAnswer, TNQ_LOCAL_S& ctx);
Result TNQ_IfmSendUnSubscribeMsgByPhyType(uint32_t physicalType, TNQ_LOCAL_S& ctx);
Result TNQ_IfmRunCallBackFun(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);

// Tunnel control publishes the services and the service data of the GMPLS tunnels bound to interfaces.
// The update types and actions are those of the IFM codec; the LSP key may be null.
Result TNQ_IfmSendChangeServiceMsg(uint32_t ifIndex, uint32_t phyType, uint8_t action, uint8_t updateType,
                                   uint32_t stId, const TNQ_LSP_KEY_S* lspKey, TNQ_LOCAL_S& ctx);
Result TNQ_IfmSendRealUpdateMsg(uint32_t ifIndex, uint32_t phyType, uint8_t updateType, uint32_t stId,
                                const TNQ_LSP_KEY_S* lspKey, TNQ_LOCAL_S& ctx);

// Unregisters the first registration of the callback for the notice.
Result TNQ_IfmUnRegCallBackInfo(IfmNotice notice, IfmCallback callback, TNQ_LOCAL_S& ctx);
// Sets every interface's subscriptions back to none: whatever they were belongs to a registration that
// this instance has given up.
void TNQ_IfmForgetSubscriptions(TNQ_LOCAL_S& ctx);
// Brings an interface's subscriptions at the interface manager in line with its configuration.
void TNQ_IfmCheckCfgUpdateFsmState(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
