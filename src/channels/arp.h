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

struct TNQ_ARP_NHP_S {
    uint32_t uiOutIfIndex;
    Ipv4Addr uiIP4Addr;
};

// The agent that serves the next hop's out-interface, or null. `groupId` is the interface's group, and is left
// alone when the interface is unknown.
TNQ_ARP_COMP_NODE_S* TNQ_GetArpCompByNhp(const TNQ_ARP_NHP_S& nextHop, uint32_t& groupId, TNQ_LOCAL_S& ctx);

// Tells the agent of the out-interface at once: TLV_ARPPI_ADD_NHP or TLV_ARPPI_DEL_NHP. -1 when no agent
// serves it or nothing could be queued.
Result TNQ_ReliableSendArpProcNhp(const TNQ_ARP_NHP_S& nextHop, uint16_t tlvType, TNQ_LOCAL_S& ctx);
