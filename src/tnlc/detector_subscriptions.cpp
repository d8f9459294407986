// The subscriptions that a fault-detection or TP OAM peer held as a client, dropped after the peer went away or
// changed its PID. They go in slices, first those of LSPs and then those of tunnels, with one quota for both; a
// subscription that other clients still hold only loses the peer from its list.
#include "frame/jobs.h"
#include "store/lsp_subscription.h"
#include "store/tunnel_subscription.h"
#include "tnlc/oam.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

constexpr uint32_t kSubscriptionsPerSlice = 200;

uint32_t PeerOf(const TNQ_JOB_CB_S& job) { return job.stJobKey.uiKey2; }

// Takes the peer off the subscriptions from the cursor on, while `count` is below the slice's quota; deletes
// those that have no subscriber left. True at the tree's end.
template <class Tree, class Delete>
bool DropPeer(const Tree& tree, typename Tree::Key& cursor, uint32_t pid, uint32_t& count, Delete remove,
              TNQ_LOCAL_S& ctx) {
    uint32_t quota = count < kSubscriptionsPerSlice ? kSubscriptionsPerSlice - count : 0;
    const uint32_t before = quota;
    const bool done = TNQ_WalkSlice(tree, cursor, quota, [&](auto& subscription) {
        TNQ_DelCompInfoFromSubsInfoList(subscription.subscribers, pid, ctx);
        if (subscription.subscribers.Empty()) remove(subscription);
    });
    count += before - quota;
    return done;
}

}  // namespace

Result TNQ_CreateDeleteSubscribeDataJob(uint32_t pid, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    const TNQ_JOB_KEY_S key = TNQ_PeerJobKey(TNQ_JOB_TYPE_DEL_SUBSCRIBLE_DATA, pid);
    // A walk under way starts again from the first subscription.
    if (TNQ_FindJobCb(key, ctx)) TNQ_DelJobByKey(key, ctx);
    TNQ_StartJob(key, ctx);
    TNQ_INFO(ctx, "tnq start delete Subscribe data job");
    return TNQ_OK;
}

Result TNQ_ProcDeleteSubscribeTnlJob(TNQ_JOB_CB_S& job, uint32_t& count, TNQ_LOCAL_S& ctx) {
    const auto remove = [&](TNQ_SUBSCRIBE_TNNL_CB_S& subscription) { TNQ_DeleteSubsTnnlCb(subscription, ctx); };
    const bool done =
        DropPeer(ctx.lsps.tunnelSubscriptions, job.cursor.tunnelSubscription, PeerOf(job), count, remove, ctx);
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

Result TNQ_ProcDeleteSubscribeDataJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Process delete all subscribe data job.");
    uint32_t count = 0;
    if (job.ucPhase == TNQ_JOB_OPER_DEL_SUBS_LSP) {
        const auto remove = [&](TNQ_SUBSCRIBE_LSP_CB_S& subscription) {
            auto* emptied = &subscription;
            TNQ_DeleteSubsLspCb(emptied, ctx);
        };
        if (!DropPeer(ctx.lsps.lspSubscriptions, job.cursor.lspSubscription, PeerOf(job), count, remove, ctx)) {
            return TNQ_JOB_CONTINUE;
        }
        const TNQ_SUBSCRIBE_TNNL_CB_S* first = ctx.lsps.tunnelSubscriptions.First();
        if (!first) return TNQ_JOB_DONE;
        job.ucPhase = TNQ_JOB_OPER_DEL_SUBS_TNNL;
        job.cursor.tunnelSubscription = first->key;
    }
    if (job.ucPhase != TNQ_JOB_OPER_DEL_SUBS_TNNL) return TNQ_JOB_DONE;
    return TNQ_ProcDeleteSubscribeTnlJob(job, count, ctx);
}
