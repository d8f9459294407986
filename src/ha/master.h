// The master gains and loses its standby, takes over, and stops.
#pragma once

#include "tnq/context.h"

// ---- Filling a standby (master_backup.cpp). `message` is a whole answer, header included. ----

Result TNQ_ProcHaNewBackup(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

// An answer that comes in the wrong state is ignored with TNQ_OK; one that matches no request gives TNQ_ERR.
Result TNQ_ProcHaBBStartAck(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcHaBBEndAck(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcHaVerifyRequestAck(Bytes message, TNQ_LOCAL_S& ctx);

// "smooth", "verification" or "NONE".
const char* TNQ_ParseHaSmoothReasonString(SmoothReason reason);

// The reason of the master's batch is also the state in which that batch puts the standby.
using TNQ_HA_SMOOTH_STATE_E = SmoothReason;

// Sets the partner record's ucProcState, on either board, and logs that as a change from `from`.
void TNQ_ChangeHaSmoothState(TNQ_HA_SMOOTH_STATE_E from, TNQ_HA_SMOOTH_STATE_E to, TNQ_LOCAL_S& ctx);

// ---- Losing it (backup_gone.cpp) ----

void TNQ_ProcHaBackupGone(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBkGoneRelLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBkGoneRelBindingSidJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBkGoneRelStickLabelJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// ---- Changes of role (role_change.cpp) ----

void TNQ_StartInnerSmoothSession(TNQ_LOCAL_S& ctx);
void TNQ_StartInnerSmoothBindingSid(TNQ_LOCAL_S& ctx);
void TNQ_StartInnerSmoothAssociGrp(TNQ_LOCAL_S& ctx);
Result TNQ_ProcInnerSmoothSession(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcInnerSmoothBindingSidJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcInnerSmoothAssociGrpJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// Empties the store of a master that is demoted or stopped.
Result TNQ_ProcStopPrimaryJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// What the end of a client's aging would have done for continued verification, when that job was not started.
void TNQ_ProcSidWhenCreateJobFail(TNQ_COMP_INFO_S& client, TNQ_JOB_TYPE_E jobType, TNQ_LOCAL_S& ctx);
