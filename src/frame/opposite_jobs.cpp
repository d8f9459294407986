// Pairs of jobs of which one builds what the other tears down: the subscriptions with the interface
// manager, and the CRC-BFD sessions. Tearing down cancels building; building waits for the tearing down,
// whose handler starts it at its end.
#include "frame/jobs.h"
#include "frame/peers.h"
#include "tnq/log.h"

namespace {

struct JobPair {
    TNQ_JOB_TYPE_E build;
    TNQ_JOB_TYPE_E tearDown;
    bool PeerState::*buildDeferred;
};

constexpr JobPair kIfmJobs{TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO, TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO,
                           &PeerState::ifmSubscribeDeferred};
constexpr JobPair kCrcBfdJobs{TNQ_JOB_TYPE_CREATE_CRC_BFD, TNQ_JOB_TYPE_DELETE_CRC_BFD,
                              &PeerState::crcBfdCreateDeferred};

Result Start(const JobPair& pair, const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    if (JobCursor cursor{}; TNQ_GetJobData(key, cursor, ctx) == TNQ_JOB_OPER_NONE) {
        TNQ_ERROR(ctx, "There is not data need to be processed,[enJobType = %d], [hCompPid = %x]", key.uiJobType,
                  key.uiKey2);
        return TNQ_JOB_NO_DATA;
    }

    bool& deferred = ctx.peers.*pair.buildDeferred;
    if (key.uiJobType == pair.build) {
        if (TNQ_FindJobCb(TNQ_OwnJobKey(pair.tearDown, ctx), ctx)) deferred = true;
        if (deferred) return TNQ_OK;
    } else if (key.uiJobType == pair.tearDown) {
        TNQ_DelJobByKey(TNQ_OwnJobKey(pair.build, ctx), ctx);
        deferred = false;
        if (key.uiJobType == TNQ_JOB_TYPE_DELETE_CRC_BFD) {
            TNQ_DelJobByKey(TNQ_PeerJobKey(TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD, ctx.peers.gfd.pid), ctx);
        }
    }
    return TNQ_StartJob(key, ctx);
}

}  // namespace

Result TNQ_ProcIfJobStart(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx) { return Start(kIfmJobs, key, ctx); }
Result TNQ_ProcBfdJobStart(const TNQ_JOB_KEY_S& key, TNQ_LOCAL_S& ctx) { return Start(kCrcBfdJobs, key, ctx); }
