// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "fes/fei.h"

// fei.h
TNQ_FEI_COMP_NODE_S* TNQ_CreateFeiCompNode(uint32_t, TNQ_LOCAL_S&) { return nullptr; }
Result TNQ_CreateFeiiMmgrInst(TNQ_FEI_COMP_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SendFeiSmoothRequest(uint32_t, TNQ_FEI_COMP_NODE_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcFEIIMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
