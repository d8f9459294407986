// The records of the RSVP-TE instances. There are only ever a few, so they are a list.
#include "store/rsvp.h"

#include "frame/jobs.h"
#include "frame/peers.h"
#include "frame/verification.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/qwixt.h"

// Keeps a record for each RSVP-TE instance, found by its PID, and tracks which instances are still
// to finish smoothing after a switchover. Creating a record lists it and registers it for
// verification. Clearing withdraws it from verification and drops its aging jobs but leaves it
// listed, and freeing clears it before unlinking it.
TNQ_RSVP_INFO_S* TNQ_CreateRsvpInfo(uint32_t pid, TNQ_LOCAL_S& ctx) {
    auto* rsvp = TNQ_New<TNQ_RSVP_INFO_S>(MemClass::Peer, ctx);
    if (!rsvp) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc rsvp info failed!");
        return nullptr;
    }
    rsvp->pid = pid;
    rsvp->type = CompType::Rsvp;
    TNQ_InitCompInfo(*rsvp, ctx);
    ctx.peers.rsvp.PushFront(*rsvp);
    TNQ_AddConVerifyComp(*rsvp, ctx);
    return rsvp;
}

TNQ_RSVP_INFO_S* TNQ_GetRsvpInfo(uint32_t pid, TNQ_LOCAL_S& ctx) {
    TNQ_RSVP_INFO_S* found = ctx.peers.rsvp.FindIf([&](const TNQ_RSVP_INFO_S& rsvp) { return rsvp.pid == pid; });
    if (!found) ++ctx.peers.rsvpMisses;
    return found;
}

void TNQ_ClearRsvpInfo(TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteConVerifyComp(rsvp, ctx);
    // The jobs are found by the PID, not through the record, so they would outlive it if they were
    // not deleted here.
    TNQ_DelJobByKey(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_SMOOTH_WITH_RSVP, rsvp.pid), ctx);
    TNQ_DelJobByKey(TNQ_PeerJobKey(TNQ_JOB_TYPE_AGING_AFTER_RSVP_PID_DEL, rsvp.pid), ctx);
    TNQ_InitCompInfo(rsvp, ctx);
    QWIXT_ResetInstance(rsvp.channel);
    TNQ_FreeVfyInfo(rsvp);
}

void TNQ_FreeRsvpInfo(TNQ_RSVP_INFO_S& rsvp, TNQ_LOCAL_S& ctx) {
    // Must come first, as it works on the record's PID and channel, which are gone after the steps
    // below.
    TNQ_ClearRsvpInfo(rsvp, ctx);
    ctx.peers.rsvp.Erase(rsvp);
    TNQ_INFO(ctx, "Destroy rsvp instance");
    if (rsvp.channel) QWIXT_DestroyInstance(rsvp.channel);
    TNQ_Delete(&rsvp);
}

void TNQ_SetSmoothStateForAllRsvpInst(TNQ_LOCAL_S& ctx) {
    for (TNQ_RSVP_INFO_S& rsvp : ctx.peers.rsvp) {
        // Sets one bit and keeps the other flags.
        rsvp.RsvpSmoothFlag |= TNQ_RSVP_SMOOTH_PENDING;
        TNQ_INFO(ctx, "set RSVP smooth state, PID=0x%x", rsvp.pid);
    }
}

void TNQ_SetTemAndRsvpSmoothState(TNQ_LOCAL_S& ctx) {
    TNQ_SetSmoothStateForAllRsvpInst(ctx);
    ctx.ha.DateSmoothState |= TNQ_SMOOTH_AFTER_SWITCHOVER;
    ctx.labelAgent.awaitedTem |= TNQ_SMOOTH_AFTER_SWITCHOVER;
}

bool TNQ_CheckIsAllRsvpInstSmoothFinished(TNQ_LOCAL_S& ctx) {
    // The first marked instance settles the answer; with no instances at all, smoothing counts as
    // finished.
    for (const TNQ_RSVP_INFO_S& rsvp : ctx.peers.rsvp) {
        if ((rsvp.RsvpSmoothFlag & TNQ_RSVP_SMOOTH_PENDING) == 0) continue;
        TNQ_INFO(ctx, "RSVP smooth state is still set, PID=0x%x", rsvp.pid);
        return false;
    }
    return true;
}
