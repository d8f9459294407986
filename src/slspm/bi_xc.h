// The cross-connects of one direction of a bidirectional static LSP, asked of LSP control. Each request does
// nothing on a board that is not master.
#pragma once

#include "slspm/slsp_data.h"

Result TNQ_SLSPM_UniSlspConnectXc(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
// Whether the segments that the direction's role needs are ready, with the cross-connect's CT0 bandwidth and
// in-label; for a missing cross-connect 0, 0 and all ones.
struct SlspXcInfo {
    uint8_t ready = 0;  // what a board that may not ask LSP control reads
    uint32_t bandwidth = 0;
    uint32_t inLabel = TNQ_SLSP_UNSET;
};
Result TNQ_SLSPM_UniSlspGetSlspXcInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, SlspXcInfo& info,
                                      TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_UniSlspUpdateXc(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_UniSlspReleaseXc(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_UniSlspRelXcForUpd(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_UniSlspGetXcBackupLabelInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction,
                                             RingBackupLabelState& state, uint32_t& backupLabel, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendAllocSpecifyRingBackupLabelMsg(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction,
                                                    uint32_t backupLabel, TNQ_LOCAL_S& ctx);
// Release both directions, or one, set the entry down and back it up.
Result TNQ_SLSPM_BiSlspReleaseXc(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_UnilspReleaseXc(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx);

// To the standby while it takes real-time backups, and to the backup database.
void TNQ_SLSPM_BackUpBiSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
// The same, but to the standby only when the entry has changed; the backup database is written in either case.
void TNQ_SLSPM_BackUpBiSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, bool changed, TNQ_LOCAL_S& ctx);
// Releases what the entry describes, which may be a copy of what was installed before a change, sets the LSP in
// the tree down, backs it up and reports it to TEM.
void TNQ_SLSPM_BiSlspReleaseAndSetDown(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);

// LSP control's outcome for one direction, with the cross-connect state it means.
struct TNQ_NOTIFY_SLSP_INFO_S;
Result TNQ_SLSPM_ProcTnqNotifyBiSlspInfo(const TNQ_NOTIFY_SLSP_INFO_S& notify, uint8_t xcState, TNQ_LOCAL_S& ctx);
// A ring LSP preempted or without bandwidth.
Result TNQ_SLSPM_ProcTnqNotifyRingDown(const TNQ_NOTIFY_SLSP_INFO_S& notify, uint8_t xcState, TNQ_LOCAL_S& ctx);
