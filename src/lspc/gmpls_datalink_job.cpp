// When a data link goes, the RSVP instances that own GMPLS LSPs over it are asked to preempt them. Each
// slice keeps one message per owning instance, so that every instance hears of exactly its own LSPs,
// and sends only those that hold a key. A slice visits a bounded number of LSPs of any type.
//
// A preemption is told once and answered by nothing but the release. One that was lost would leave the LSP
// behind its withdrawn data link until the next batch of TE links, so the end of an RSVP instance's smoothing,
// which confirmed the LSP, asks for it again. That job is keyed by the instance and asks for its LSPs alone: the
// others did not smooth, and were told over a channel that loses nothing.
#include "client/preempt.h"
#include "client/send.h"
#include "frame/jobs.h"
#include "lspc/gmpls.h"
#include "store/gmpls.h"
#include "tnq/job.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

constexpr uint32_t kLspsPerSlice = 500;

// Adds the key to the instance's message, made when needed. A full message goes at once and a fresh one
// follows, so that a slice ends only at its quota. False without memory.
bool AddKey(const TNQ_LSP_CB_S& lsp, PreemptList& messages, TNQ_LOCAL_S& ctx) {
    TNQ_PREEMPT_SEND_CB_S* send = nullptr;
    for (TNQ_PREEMPT_SEND_CB_S& held : messages) {
        if (held.clientPid == lsp.RsvpInstanceID) send = &held;
    }
    if (send && TNQ_EncodeP2pTnqiLspKey(*send, lsp.key, ctx) == TNQ_OK) return true;
    if (send) {
        TNQ_SendTnqiPreemptlspMsg(*send, ctx);
        messages.Erase(*send);
        TNQ_FreePreemptSendCb(*send);
    }
    send = TNQ_CreateSendCbAndPreemptTnqiMsg(LspKeyType::Gmpls, ctx);
    if (!send) return false;
    send->clientPid = lsp.RsvpInstanceID;
    messages.PushFront(*send);
    return TNQ_EncodeP2pTnqiLspKey(*send, lsp.key, ctx) == TNQ_OK;
}

// An LSP that passes through has a label of each of its two incoming data links.
bool UsesDataLink(const TNQ_LSP_CB_S& lsp, uint32_t dataLinkIfIndex, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::Gmpls || !lsp.GmplsLspInfo) return false;
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        const TNQ_GMPLS_DATALINK_RES_S* dataLink = TNQ_GMPLS_InSegDataLink(*lsp.GmplsLspInfo, inSeg.key.InIfIndex, ctx);
        if (dataLink && dataLink->IfIndex == dataLinkIfIndex) return true;
    }
    return false;
}

}  // namespace

Result TNQ_ProcGmplsDelDataLinkResJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const uint32_t dataLinkIfIndex = job.stJobKey.uiKey1;
    const uint32_t owner = job.stJobKey.uiKey2;
    const bool everyOwner = owner == ctx.self.TnqCid;
    PreemptList messages;
    uint32_t quota = kLspsPerSlice;
    bool stopped = false;
    const bool done = TNQ_WalkWhile(ctx.lsps.byKey, job.cursor.lsp, [&](TNQ_LSP_CB_S& lsp) {
        if (quota == 0) return false;
        if ((!everyOwner && lsp.RsvpInstanceID != owner) || !UsesDataLink(lsp, dataLinkIfIndex, ctx)) {
            --quota;
            return true;
        }
        // Without memory the LSP waits for the next slice, where the cursor now stands.
        if (!AddKey(lsp, messages, ctx)) {
            stopped = true;
            return false;
        }
        --quota;
        return true;
    });
    for (const TNQ_PREEMPT_SEND_CB_S& send : messages) TNQ_SendTnqiPreemptlspMsg(send, ctx);
    TNQ_ReleaseSendCbInPreemptList(messages);
    if (stopped) TNQ_ERROR(ctx, "Gmpls del datalink res job waits for memory, [IfIndex = 0x%x]", dataLinkIfIndex);
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}

void TNQ_PreemptAgainOverWithdrawnDataLinks(uint32_t rsvpPid, TNQ_LOCAL_S& ctx) {
    for (const TNQ_GMPLS_DATALINK_RES_S& dataLink : ctx.tunnels.dataLinks) {
        // The withdrawal waits for the labels as long as the flag that the master backs up stays on, whether the
        // data link has been reported again or not: it gives none until they are back, and its next report asks for
        // the preemption anew. The mark of a withdrawn data link does not tell: a promoted board's copies carry it
        // until the first batch of TE links.
        if (dataLink.ucActiveFlag != 1 || !dataLink.InUse()) continue;
        TNQ_INFO(ctx, "Preempt again the lsps over the withdrawn datalink, [IfIndex = 0x%x], [RsvpPid = 0x%x]",
                 dataLink.IfIndex, rsvpPid);
        TNQ_StartJob({TNQ_JOB_TYPE_GMPLS_DEL_DATALINKRES, dataLink.IfIndex, rsvpPid}, ctx);
    }
}
