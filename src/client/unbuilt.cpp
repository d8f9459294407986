// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "client/feature_codec.h"

Result TNQ_RspSlspmLspMsgWithLspCb(const TNQ_LSP_CB_S&, AnswerCode, SlspResource, TNQ_LOCAL_S&) { return TNQ_OK; }
