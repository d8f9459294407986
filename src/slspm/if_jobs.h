// The interface events of the static LSP manager and the jobs that walk an interface's static LSPs.
#pragma once

#include "slspm/slsp_data.h"

Result TNQ_SLSPM_ProcIfDown(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcIfUp(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
// Deletes the interface's jobs that this type supersedes, and its own, then starts it afresh.
Result TNQ_SLSPM_CreateIfChgJob(uint32_t ifIndex, TNQ_JOB_TYPE_E type, TNQ_LOCAL_S& ctx);

// What a job of that type does to one complete LSP in direct-download mode.
void TNQ_SLSPM_ProcBiSLspByIfChgForPtn(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, uint32_t jobType,
                                       TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_ProcBiSLspByIfChgForPtnWhenIfMtuChg(TNQ_SLSPM_UNISTATICLSP_S& direction, TNQ_SLSPM_BISTATICLSP_S& entry,
                                                   SlspDirection which, TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_ProcStaticCrLspByIfChgForPtn(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint32_t jobType, TNQ_LOCAL_S& ctx);
