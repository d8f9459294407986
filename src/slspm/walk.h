// The walk timers of static LSPs, which install what is complete and retry what LSP control did not do.
#pragma once

#include "slspm/slsp_data.h"

// One pass of the bidirectional walk over a single entry.
Result TNQ_SLSPM_TimerRefreshBiSlsp(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_TimerRefreshStaticCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);

// Whether TEM's binding of an ingress or egress entry names a tunnel that fits it; entries of other roles pass.
Result TNQ_SLSPM_CheckRequestNode(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
// Whether the state processing would take the down direction up on a ready cross-connect: the entry's tunnel takes
// it, and it enters a ring or leaves by an interface that is up. It logs and writes nothing.
bool TNQ_SLSPM_UniSlspWouldComeUp(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
// Whether the direction has the labels that the entry's role needs.
Result TNQ_SLSPM_CheckUniSlspConfig(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);

// The same for a static CR-LSP: only an ingress is checked against its binding.
Result TNQ_SLSPM_CheckRequestNode4StaticCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CheckStaticCrLspConfig(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);

// Asks LSP control again for what the configuration wants and the cross-connect lacks: the number of requests.
uint32_t TNQ_SLSPM_TimerReSetupBiSlsp(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_TimerReSetupStaticCrLsp(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// LSP control has reset the LSP of the notice.
struct TNQ_NOTIFY_SLSP_INFO_S;
void TNQ_SLSPM_ReSetupBiSlsp(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_ReSetupStaticCrLsp(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx);
