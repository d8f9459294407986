// The receive socket's white list: one inet session for each pair of LSR ids that has self-ping nodes.
#pragma once

#include "selfping/socket_entry.h"

void TNQ_DelSelfPingNodeFromWlNodeTree(TNQ_SELFPING_NODE_S& node, TNQ_LOCAL_S& ctx);
// Removes the node at once, without asking the socket service; the master backs the removal up.
void TNQ_DeleteSelfPingWlNode(const TNQ_SELFPING_WL_KEY_S& key, TNQ_LOCAL_S& ctx);
TNQ_SELFPING_WL_NODE_S* TNQ_CreateSelfpingWlNode(const TNQ_SELFPING_WL_KEY_S& key, TNQ_LOCAL_S& ctx);

// The gate of every option request: nothing off the master, and an add or delete only where it changes something.
Result TNQ_SendInetSessOptMsgToSock(const TNQ_SELFPING_WL_KEY_S& key, bool force, InetSessionAction action,
                                    TNQ_LOCAL_S& ctx);
Result TNQ_SendInetSessOptMsg(const TNQ_SOCKET_CB_S& socket, const TNQ_SELFPING_WL_KEY_S& key, InetSessionAction action,
                              uint32_t flags, TNQ_LOCAL_S& ctx);
void TNQ_SetSelfpingSessionCarFlag(uint32_t& flags, const TNQ_LOCAL_S& ctx);
// Sees every answer of the socket service before the channel verifies it; acts on a confirmed delete.
void TNQ_ProcVerifyInetSessionMsg(const TNQ_SEND_SOCK_ENTRY_S& answer, uint32_t returnCode, TNQ_LOCAL_S& ctx);

// When a socket of the master becomes ready, and when this instance becomes master.
void TNQ_StartSelfPingAddWlJob(TNQ_LOCAL_S& ctx);
void TNQ_StartSelfPingDelWlJob(TNQ_LOCAL_S& ctx);

SelfPingWhiteListKey TNQ_SelfPingWhiteListCursor(const TNQ_SELFPING_WL_KEY_S& key);
