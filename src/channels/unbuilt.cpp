// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "channels/arp.h"
#include "channels/gtpoam.h"
#include "channels/ifm.h"
#include "channels/route.h"

// ifm.h
void TNQ_IfmInitCallBackInfo(TNQ_LOCAL_S&) {}
void TNQ_DestroyIfmRegCallbackInfo(TNQ_LOCAL_S&) {}
Result TNQ_IfmRegCallBackInfo(IfmNotice, IfmCallback, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProIfmIfGroupIdNotify(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcIfmMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGlobalIfmSubScribeJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

// arp.h
Result TNQ_ProcARPIMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// route.h
Result TNQ_ProcRecvRmiMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRm4ApplyServTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRm6ApplyServTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// gtpoam.h
Result TNQ_RecvGtpoamiMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
