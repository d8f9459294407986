// The channel to the ARP components.
#pragma once

#include "tnq/channel.h"
#include "tnq/context.h"

Result TNQ_ProcARPIMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

TNQ_ARP_COMP_NODE_S* TNQ_CreateArpCompNode(uint32_t pid, TNQ_LOCAL_S& ctx);
Result TNQ_CreateArpiMmgrInst(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx);
Result TNQ_SendRegisterArpMsg(TNQ_ARP_COMP_NODE_S& arp, TNQ_LOCAL_S& ctx);

// The begin or the end of the data that is pushed to the peer.
Result TNQ_SendArpSmoothMsg(uint32_t oper, TNQ_COMP_INFO_S& arp, TNQ_LOCAL_S& ctx);
