// When a data link goes, the RSVP instances that own GMPLS LSPs over it are asked to preempt them. Each
// slice keeps one message per owning instance, so that every instance hears of exactly its own LSPs,
// and sends only those that hold a key. A slice visits a bounded number of LSPs of any type.
#include "client/preempt.h"
#include "client/send.h"
#include "lspc/gmpls.h"
#include "tnq/job.h"
#include "tnq/log.h"
#include "tnq/walk.h"

namespace {

constexpr uint32_t kLspsPerSlice = 500;

// Gives the instance's message, made when needed; null without memory.
TNQ_PREEMPT_SEND_CB_S* MessageFor(uint32_t pid, PreemptList& messages, TNQ_LOCAL_S& ctx) {
    for (TNQ_PREEMPT_SEND_CB_S& send : messages) {
        if (send.clientPid == pid) return &send;
    }
    TNQ_PREEMPT_SEND_CB_S* send = TNQ_CreateSendCbAndPreemptTnqiMsg(LspKeyType::Gmpls, ctx);
    if (!send) return nullptr;
    send->clientPid = pid;
    messages.PushFront(*send);
    return send;
}

bool UsesDataLink(const TNQ_LSP_CB_S& lsp, uint32_t dataLinkIfIndex) {
    return lsp.key.type == LspKeyType::Gmpls && !lsp.inSegs.Empty() && lsp.GmplsLspInfo &&
           lsp.GmplsLspInfo->DataLinkInIfIndex == dataLinkIfIndex;
}

}  // namespace

Result TNQ_ProcGmplsDelDataLinkResJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const uint32_t dataLinkIfIndex = job.stJobKey.uiKey1;
    PreemptList messages;
    uint32_t quota = kLspsPerSlice;
    bool stopped = false;
    const bool done = TNQ_WalkWhile(ctx.lsps.byKey, job.cursor.lsp, [&](TNQ_LSP_CB_S& lsp) {
        if (quota == 0) return false;
        if (!UsesDataLink(lsp, dataLinkIfIndex)) {
            --quota;
            return true;
        }
        // Without room or memory the LSP waits for the next slice, where the cursor now stands.
        TNQ_PREEMPT_SEND_CB_S* send = MessageFor(lsp.RsvpInstanceID, messages, ctx);
        if (!send || TNQ_EncodeP2pTnqiLspKey(*send, lsp.key, ctx) != TNQ_OK) {
            stopped = true;
            return false;
        }
        --quota;
        return true;
    });
    for (const TNQ_PREEMPT_SEND_CB_S& send : messages) TNQ_SendTnqiPreemptlspMsg(send, ctx);
    TNQ_ReleaseSendCbInPreemptList(messages);
    if (stopped) TNQ_INFO(ctx, "Gmpls del datalink res job stops at a full message, [IfIndex = 0x%x]", dataLinkIfIndex);
    return done ? TNQ_JOB_DONE : TNQ_JOB_CONTINUE;
}
