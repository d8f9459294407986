// Subscriptions with the fault-detection peers.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvGfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdBatchSubsJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

Result TNQ_CreateGfdiMmgrInstForBfdComp(GfdPeer& gfd, TNQ_LOCAL_S& ctx);
Result TNQ_CreateGfdiMmgrInstForGtpoamComp(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);
Channel TNQ_GetGfdiMmgrInstBySendPid(uint32_t pid, TNQ_LOCAL_S& ctx);
Result TNQ_SendGfdiRegisterMsg(Channel channel, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_TUNNEL = 0x00020009;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_TUNNEL = 0x00030009;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_STATIC_CR_LSP = 0x00030005;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_EGRESS_OAM = 0x00030015;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_IPV6_EGRESS_OAM = 0x00030021;
Result TNQ_SendGfdiForTnlSubsMsg(uint32_t ftId, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendGfdiEgressOamSubsMsg(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx);

// Tells the client anew about all that it has subscribed to.
void TNQ_BatNotifySubsState(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
