// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "channels/gtpoam.h"
#include "channels/ifm.h"

// ifm.h
Result TNQ_CreateIfmMmgrInst(TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_IfmSendRegisterMsg(uint32_t, bool, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_IfmSendUnSubscribeMsgByPhyType(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_IfmRunCallBackFun(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_IfmInitCallBackInfo(TNQ_LOCAL_S&) {}
void TNQ_DestroyIfmRegCallbackInfo(TNQ_LOCAL_S&) {}
Result TNQ_IfmRegCallBackInfo(IfmNotice, IfmCallback, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProIfmIfGroupIdNotify(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcIfmMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGlobalIfmSubScribeJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

// gtpoam.h
Result TNQ_SendGtpoamHeaderMsg(uint32_t, gtpoami::EntryKind, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_CreateGtpoamiMmgrInst(GtpoamPeer&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_RecvGtpoamiMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_SendGtpoamiEgressOamMsg(const TNQ_LSP_KEY_S&, uint32_t, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
