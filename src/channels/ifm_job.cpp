// The walks over all interfaces that follow the interface manager's life: once TNQ is registered every
// interface subscribes afresh, and once the manager is lost every interface's subscriptions are set back
// to nothing, so that the next registration starts from there. One handler serves both jobs.
//
// The job type says what a slice does, not the manager's state at the time of the slice: a withdrawal
// that met the manager's return half-way still clears the interfaces it has left, and the subscribing
// job, which waits for it, then subscribes them all. Were it to check them instead, they would keep
// slots that the new manager never heard of, and the subscribing job would then leave them alone.
#include "channels/ifm_codec.h"
#include "frame/jobs.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

constexpr uint32_t kInterfacesPerSlice = 500;

}  // namespace

// An instance that stops being the master forgets what it had subscribed: the manager may lose it while
// this one is the standby, which hears nothing of that, and once promoted it must subscribe everything
// afresh, which the subscribing job does only for what is not subscribed.
void TNQ_IfmForgetSubscriptions(TNQ_LOCAL_S& ctx) {
    for (TNQ_IF_CB_S& ifCb : ctx.lsps.interfaces) {
        for (size_t slot = 0; slot < TNQ_IFM_SLOT_COUNT; ++slot) {
            TNQ_IfmSlotState(ifCb, slot) = TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED;
        }
    }
}

void TNQ_ProcIfmCompStateUnavail(TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc Global Ifm State Unavail,ifindex:%u.", ifCb.IfIndex);
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to proc ifm info.");
        return;
    }
    for (size_t slot = 0; slot < TNQ_IFM_SLOT_COUNT; ++slot) {
        TNQ_IfmSlotState(ifCb, slot) = TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED;
    }
    TNQ_INFO(ctx, "Proc Global Ifm State Unavail ok.");
}

Result TNQ_ProcGlobalIfmSubScribeJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const auto type = job.stJobKey.uiJobType;
    const bool subscribes = type == TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO;
    if (!subscribes && type != TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO) {
        TNQ_REPORT_FAULT("Global IFM job of type %u.", Raw(type));
        return TNQ_JOB_DONE;
    }
    uint32_t quota = kInterfacesPerSlice;
    const bool finished = TNQ_WalkSlice(ctx.lsps.interfaces, job.cursor.ifIndex, quota, [&](TNQ_IF_CB_S& ifCb) {
        TNQ_INFO(ctx, "Global IFM subscribe job:\r\n Process if:0x%x. ", ifCb.IfIndex);
        if (subscribes) {
            // An interface that a batch delete has marked is withdrawn when its turn comes, not before.
            if (!ifCb.IsDeleting) TNQ_IfmCheckCfgUpdateFsmState(ifCb.IfIndex, ctx);
        } else {
            TNQ_ProcIfmCompStateUnavail(ifCb, ctx);
        }
    });
    if (!finished) return TNQ_JOB_CONTINUE;

    job.ucPhase = TNQ_JOB_OPER_NONE;
    if (!subscribes && std::exchange(ctx.peers.ifmSubscribeDeferred, false)) {
        TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO, ctx), ctx);
    }
    return TNQ_JOB_DONE;
}
