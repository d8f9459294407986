// The master gains and loses its standby, takes over, and stops.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcHaNewBackup(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
void TNQ_ProcHaBackupGone(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
void TNQ_StartInnerSmoothSession(TNQ_LOCAL_S& ctx);
void TNQ_StartInnerSmoothBindingSid(TNQ_LOCAL_S& ctx);
void TNQ_StartInnerSmoothAssociGrp(TNQ_LOCAL_S& ctx);
Result TNQ_ProcStopPrimaryJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBkGoneRelLspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBkGoneRelBindingSidJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcBkGoneRelStickLabelJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcInnerSmoothSession(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcInnerSmoothBindingSidJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcInnerSmoothAssociGrpJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
