// Starting a verification with the standby and with the clients, by the period-verification timer, the
// verification switch or a started verification's job message. A client takes part here only in the state
// that asks for whole verifications; a client that takes part in the one-at-a-time continued verification
// is asked by that ring instead (frame/verification.cpp).
#include "display/verification.h"

#include "client/send.h"
#include "ha/backup_send.h"
#include "tnq/log.h"

void TNQ_StartVerification(TNQ_LOCAL_S& ctx) {
    if (TNQ_IsStandby(ctx)) {
        TNQ_INFO(ctx, "I am slave,no need to trigger verification");
        return;
    }
    TNQ_COMP_INFO_S& partner = ctx.peers.partner;
    if (partner.ucSubVerifyFlag != 0) {
        TNQ_INFO(ctx, "TNQ send verify request to SLAVE TNQ");
        TNQ_SendHaiVerifyReqMsg(partner, ctx);
    }
    // The sender passes over a client that is smoothing.
    for (TNQ_RSVP_INFO_S& rsvp : ctx.peers.rsvp) {
        if (rsvp.ucSubVerifyFlag == TNQ_SUB_VERIFY_ALL) TNQ_SendTnqiVerifyReqMsg(rsvp, ctx);
    }
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    if (tem.ucSubVerifyFlag == TNQ_SUB_VERIFY_ALL) TNQ_SendTnqiVerifyReqMsg(tem, ctx);
}

// Accepted at any load; only a loaded component starts nothing.
Result TNQ_ProcTeVerifySwitch(TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Receive Verify req triger by Dom.");
    if (ctx.work.CPUOverload < TNQ_CPU_OVERLOAD_NO_VERIFY) TNQ_StartVerification(ctx);
    return TNQ_OK;
}
