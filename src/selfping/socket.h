// The sockets of self-ping, and the client of the platform's socket service.
#pragma once

#include "config/query.h"
#include "tnq/context.h"
#include "zok/pipe.h"

// The inputs of the three machines, by what raises them.
enum class SockCompInput : uint32_t {
    Available = 0,
    Unavailable = 1,
    Registered = 2,
    NewBackup = 3,
    StandbyGone = 4,
    BatchStartAnswered = 5,
    BatchEndAnswered = 6,
    Promoted = 7,
    SwitchEndAnswered = 9,
};
enum class MasterSocketInput : uint32_t {
    Start = 0,
    Created = 1,
    PipeOpened = 2,
    Stop = 3,
    Closed = 4,
    StopWithStandby = 5,
    StandbyLetGo = 6,
    CloseAll = 7,
    PipeOpenFailed = Stop,
};
enum class StandbySocketInput : uint32_t {
    Attach = 0,
    Attached = 1,
    Detach = 2,
    DetachDone = 3,
    PipeOpened = 4,
    CloseAll = 5,
};

void TNQ_InitSocket(TNQ_LOCAL_S& ctx);
// Starts the sockets that are idle while sessions exist, on the master.
void TNQ_CheckIsNeedCreateSocket(TNQ_LOCAL_S& ctx);
// The sockets stop some time after the last session, unless another comes first.
Result TNQ_StartDelayStopSocketTimer(TNQ_LOCAL_S& ctx);
// Each writes the whole block anew.
void TNQ_InitSendSockCb(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
void TNQ_InitRecvSockCb(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
void TNQ_InitSockCbCommInfo(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
void TNQ_AddSockTraceInfo(TNQ_SOCK_TRACE_INFO_S& ring, uint32_t code, uint32_t value, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSocketMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_RunSockCmptFsm(SockCompInput input, TNQ_LOCAL_S& ctx);
Result TNQ_RunMasterSocketFsm(TNQ_SOCKET_CB_S& socket, MasterSocketInput input, TNQ_LOCAL_S& ctx);
Result TNQ_RunSlaverSocketFsm(TNQ_SOCKET_CB_S& socket, StandbySocketInput input, TNQ_LOCAL_S& ctx);
// A stop goes through the standby while one is backed up.
MasterSocketInput TNQ_SocketStopInput(const TNQ_LOCAL_S& ctx);
TNQ_SOCKET_CB_S* TNQ_GetSockCbBySockFd(uint32_t socketId, TNQ_LOCAL_S& ctx);
TNQ_SOCKET_CB_S* TNQ_GetSockCbBySockId(uint32_t socketId, uint32_t pipeId, TNQ_LOCAL_S& ctx);
Result TNQ_AddPassivePipe(const ZOK_PIPE_REQUEST_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DelPassivePipe(uint32_t pipeId, TNQ_LOCAL_S& ctx);
void TNQ_CloseAllSocketPipeLocal(TNQ_LOCAL_S& ctx);
Result TNQ_ProcSocketRegisterTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSocketCreateTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
Result TNQ_ProcDelayStopSocketTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

// Whether any self-ping session needs the sockets.
bool TNQ_IsSocketActive(TNQ_LOCAL_S& ctx);
void TNQ_StartCreateSocket(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
// A new master's block, still in the standby's state, in the master's.
void TNQ_SwitchSocketState(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
void TNQ_CloseAllSocket(TNQ_LOCAL_S& ctx);
void TNQ_StartDestroySocket(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
// Stops the block's create-retry timer.
void TNQ_DeleteSocketCb(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSocketRegister(TNQ_LOCAL_S& ctx);
Result TNQ_StartSocketRegisterTimer(TNQ_LOCAL_S& ctx);
Result TNQ_StartSocketCreateTimer(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
void TNQ_StopSocketCreateTimer(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);

Result TNQ_ProcSockPidByLoc(const cfgi::PidByLocRecord& record, QOB_OP_E opCode, TNQ_LOCAL_S& ctx);
DisplayHandler TNQ_ShowTnqSockInfo;
DisplayHandler TNQ_ShowTnqSockStat;

Result TNQ_RecvTlvRbSocketDetachAckMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_ProcBackupGoneForSocket(TNQ_LOCAL_S& ctx);
TNQ_SOCKET_CB_S* TNQ_GetSockCbByHandle(uint32_t handle, TNQ_LOCAL_S& ctx);

// The socket service's record of the communication display, in its layout (display/comm_info.h), role
// "Socket Agent"; with no socket channel it only logs. TNQ_OK, or the failure of the add.
Result TNQ_FillSocketCommInfo(QOB_RESPONSE_S& response, TNQ_LOCAL_S& ctx);
