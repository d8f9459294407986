// Tunnel groups: creation, deletion, and which of a group's two tunnels carries its traffic.
#pragma once

#include "tnq/context.h"

// Null without memory, and when the index is taken.
TNQ_TUNNEL_GROUP_CB_S* TNQ_CreateTunnelGroupCb(uint32_t groupIndex, TNQ_LOCAL_S& ctx);
TNQ_TUNNEL_GROUP_CB_S* TNQ_SlaveCreateTnlGrpCb(const TunnelGroupInfo& backup, TNQ_LOCAL_S& ctx);
void TNQ_SlaveRefreshTnlGrpCb(const TunnelGroupInfo& backup, TNQ_TUNNEL_GROUP_CB_S& group, TNQ_LOCAL_S& ctx);
void TNQ_DeleteTunnelGroupCb(TNQ_TUNNEL_GROUP_CB_S*& group, TNQ_LOCAL_S& ctx);

TNQ_TUNNEL_CB_S* TNQ_FindWorkingTunnel(uint32_t groupIndex, TNQ_LOCAL_S& ctx);

// The other one; but for a group of static tunnels always the protection tunnel.
TNQ_TUNNEL_CB_S* TNQ_FindNotWorkingTunnelInTnlGrp(uint32_t groupIndex, TNQ_LOCAL_S& ctx);
