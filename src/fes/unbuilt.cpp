// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "fes/fei.h"

// fei.h
Result TNQ_ProcFEIIMsg(const YAX_MSG_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
