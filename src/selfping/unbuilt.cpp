// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "selfping/backup.h"
#include "selfping/self_ping.h"
#include "selfping/socket.h"
#include "selfping/white_list.h"

// socket.h
void TNQ_CheckIsNeedCreateSocket(TNQ_LOCAL_S&) {}
Result TNQ_StartDelayStopSocketTimer(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSocketMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RunSockCmptFsm(SockCompInput, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RunMasterSocketFsm(TNQ_SOCKET_CB_S&, MasterSocketInput, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RunSlaverSocketFsm(TNQ_SOCKET_CB_S&, StandbySocketInput, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSocketRegisterTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSocketCreateTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcDelayStopSocketTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

TNQ_UNBUILT_DISPLAY(TNQ_ShowSelfPingInfo)

Result TNQ_ProcSockPidByLoc(const cfgi::PidByLocRecord&, QOB_OP_E, TNQ_LOCAL_S&) { return TNQ_OK; }
TNQ_UNBUILT_DISPLAY(TNQ_ShowTnqSockInfo)
TNQ_UNBUILT_DISPLAY(TNQ_ShowTnqSockStat)

// socket.h
Result TNQ_RecvTlvRbSocketDetachAckMsg(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_ProcBackupGoneForSocket(TNQ_LOCAL_S&) {}
