// Starting, finding and stopping background jobs. A handler takes (job, ctx), does at most its quota
// of objects from the job's cursor on, and answers TNQ_JOB_CONTINUE or TNQ_JOB_DONE. It may start and
// delete jobs, its own included: its block stays valid until it returns.
#pragma once

#include "tnq/context.h"
#include "tnq/job.h"

// The key of a job that exists once in the component.
inline TNQ_JOB_KEY_S TNQ_OwnJobKey(TNQ_JOB_TYPE_E type, const TNQ_LOCAL_S& ctx) {
    return {type, TNQ_JOB_KEY_ANY, ctx.self.TnqCid};
}

// The key of a job that exists once for each peer.
inline TNQ_JOB_KEY_S TNQ_PeerJobKey(TNQ_JOB_TYPE_E type, uint32_t pid) { return {type, TNQ_JOB_KEY_ANY, pid}; }

inline uint32_t TNQ_JobQuota(JobQuota quota, const TNQ_LOCAL_S& ctx) { return ctx.jobs.ausJobSchCount[Raw(quota)]; }

// TNQ_OK when the job was started or already runs, TNQ_JOB_NO_DATA when there is nothing to process, else TNQ_ERR.
Result TNQ_StartJob(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx);
TNQ_JOB_CB_S* TNQ_FindJobCb(const TNQ_JOB_KEY_S& key, const TNQ_LOCAL_S& ctx);
void TNQ_DelJobByKey(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DelAllJobCb(TNQ_LOCAL_S& ctx);
// The jobs of the configuration restore go on across a change of role: until their views have been read,
// the restore is not finished and a standby takes no batch backup.
void TNQ_DelAllJobCbButConfigRestore(TNQ_LOCAL_S& ctx);

// The phase in which the job would start, with the key of its first object in `cursor`;
// TNQ_JOB_OPER_NONE when there is nothing to process.
TNQ_JOB_OPER_TYPE_E TNQ_GetJobData(const TNQ_JOB_KEY_S& key, JobCursor& cursor, TNQ_LOCAL_S& ctx);
void TNQ_InitJobCb(TNQ_JOB_OPER_TYPE_E phase, const TNQ_JOB_KEY_S& key, const JobCursor& cursor, TNQ_JOB_CB_S& job,
                   TNQ_LOCAL_S& ctx);

// For the jobs that age TEM's objects, after a walk of the tree in hand. While that tree has more, the
// walk has left the cursor where it belongs; otherwise the job moves on to the first object of the next
// tree (the IPv6 tunnels after the IPv4 ones) or phase. TNQ_JOB_DONE after the last.
Result TNQ_UpdateTemSmoothAgingJobData(TNQ_JOB_CB_S& job, bool treeHasMore, TNQ_LOCAL_S& ctx);

void TNQ_InitJobSchCount(TNQ_LOCAL_S& ctx);
Result TNQ_JobInit(TNQ_LOCAL_S& ctx);

// Of the messages by which a job library has itself scheduled.
inline constexpr uint32_t TNQ_TRIGGER_PRIORITY = 6;

// The job library's callbacks.
int32_t TNQ_ProcJob(uint32_t type, void* jobBlock, void* context, const ZOK_JOB_SLICE_S* slice);
int32_t TNQ_SendMsgToInvocateJob(void* context);
void TNQ_JobUpdateProtectTimer(void* context, bool busy);
int32_t TNQ_CheckCpuRegion(void* context);
