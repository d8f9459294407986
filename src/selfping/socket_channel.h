// The reliable channel to the socket service. A request is queued as an entry that names its socket; when the
// channel sends it, the platform call that carries it is made, with the entry's number as the verify code
// that the socket service's answer echoes.
#pragma once

#include "selfping/socket_entry.h"
#include "zok/sock.h"

// Creates the channel when there is none. 4396 when it cannot be had.
Result TNQ_CreateMmgrSockInstance(TNQ_LOCAL_S& ctx);
void TNQ_DestroyMmgrSockInstance(TNQ_LOCAL_S& ctx);
// `socket` names the socket of kinds 1 to 4; the others take none.
Result TNQ_SendMsgToSock(TNQ_SOCK_MSG_KIND_E kind, const TNQ_SOCKET_CB_S* socket, TNQ_LOCAL_S& ctx);
// Closes a socket that the socket service reported and that has no block.
Result TNQ_SendCloseSockMsgUsingSockInfo(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx);
// 4396 for a message that answers nothing the channel sent.
Result TNQ_VerifyRecvSockMsg(const SOCK_PARSED_MSG_S& message, TNQ_LOCAL_S& ctx);
TNQ_SOCK_MSG_KIND_E TNQ_GetOperBySockInfo(const SOCK_PARSED_MSG_S& message);

// The inet-session options of the receive socket, built when the channel sends their entry.
size_t TNQ_CalOptSize(uint32_t flags);
void TNQ_SetSockInetSessionOpt(const SOCK_ID_PAIR_S& socket, const TNQ_SELFPING_WL_KEY_S& key, InetSessionAction action,
                               uint32_t verifyCode, uint32_t flags, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSockInetSession(const SOCK_ID_PAIR_S& socket, const TNQ_INET_SESSION_OPT_ENTRY_S& entry,
                               TNQ_LOCAL_S& ctx);
