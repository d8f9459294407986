// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "fes/feature_download.h"
#include "fes/fei.h"

// fei.h
TNQ_FEI_COMP_NODE_S* TNQ_CreateFeiCompNode(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
Result TNQ_CreateFeiiMmgrInst(TNQ_FEI_COMP_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SendFeiSmoothRequest(uint32_t, TNQ_FEI_COMP_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcFEIIMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

// feature_download.h
void TNQ_DownloadToAllFESForSlsp(TNQ_LSP_CB_S&, FESI_OPER_E, TNQ_LOCAL_S&) {}
void TNQ_SendFesIlmMsgForBackupLabel(uint32_t, uint32_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_DownloadToAllFESForSrTpRemoteLabel(const TNQ_SRTP_REMOTE_LABEL_CB_S&, FESI_OPER_E, TNQ_LOCAL_S&) {}
