// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "tnlc/gmpls.h"
#include "tnlc/group.h"

void TNQ_ProcAddTnlGmplsBindIf(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_ProcDelTnlGmplsBindIf(TNQ_TUNNEL_CB_S&, TNQ_LOCAL_S&) {}
void TNQ_UpdateGmplsTunnelInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S&, TNQ_TUNNEL_CB_S&, TunnelStateChange, TNQ_LOCAL_S&) {}
Result TNQ_GMPLS_ProcLspSrlg(TNQ_TUNNEL_CB_S&, const TNQ_LSP_KEY_S*, const TNQ_SRLG_LIST_S*, TNQ_LOCAL_S&) {
    return TNQ_OK;
}
