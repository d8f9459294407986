// What the resource manager says: its answers become events of the out-segment that asked, and its
// preemptions go on to the clients. An answer may find its segment gone; a reservation is then handed
// back, granted or not, so that the manager never holds bandwidth that nobody knows of.
#include "client/feature_codec.h"
#include "client/preempt.h"
#include "client/send.h"
#include "frame/jobs.h"
#include "frame/key_text.h"
#include "lspc/lsp_control.h"
#include "lspc/static_lsp.h"
#include "store/counters.h"
#include "store/out_segment.h"
#include "tnq/log.h"

#define PREEMPT_DECODE_ERROR(ctx, ...) \
    TNQ_PEER_ERROR(ctx, ErrorType::Decode, Interface::Tebwi, MSG_TEBWI_PREEMTP_LSP_IND, __VA_ARGS__)

namespace {

struct Asker {
    const TNQ_LSP_CB_S* lsp = nullptr;
    TNQ_OUT_SEGMENT_CB_S* outSeg = nullptr;
};

Asker FindAsker(const BandwidthAnswer& answer, LookupMisses& misses, const TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = ctx.lsps.byKey.Find(answer.lspKey);
    if (!lsp) {
        ++misses.lsp;
        return {};
    }
    TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByKey(*lsp, answer.outSegKey);
    if (!outSeg) ++misses.outSeg;
    return {lsp, outSeg};
}

TNQ_OUT_SEGMENT_CB_S* FindChecker(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    const auto [lsp, outSeg] = FindAsker(answer, ctx.lspc.counts.checkAnswer, ctx);
    const TNQ_OUT_SEG_KEY_S& key = answer.outSegKey;
    if (!lsp) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Cannot find lsp cb when proc check bw ack msg(%s).",
                       LspKeyText(answer.lspKey).c_str());
    } else if (!outSeg) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                       "Cannot find out seg cb when proc check bw ack msg."
                       "[uiOutIfIndex = 0x%x], [uiNextHop = 0x%x], [uiOutLabel = 0x%x]",
                       key.OutIfIndex, key.NextHopAddr, key.OutLabel);
    }
    return outSeg;
}

TNQ_OUT_SEGMENT_CB_S* FindReserver(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    const auto [lsp, outSeg] = FindAsker(answer, ctx.lspc.counts.reserveAnswer, ctx);
    const TNQ_OUT_SEG_KEY_S& key = answer.outSegKey;
    if (!lsp) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Cannot find lsp cb when proc reserve bw ack msg(%s).",
                       LspKeyText(answer.lspKey).c_str());
    } else if (!outSeg) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                       "Cannot find out seg cb when proc reserve bw ack msg."
                       "[uiOutIfIndex = 0x%x], [uiNextHop = 0x%x], [uiOutLabel = 0x%x]",
                       key.OutIfIndex, key.NextHopAddr, key.OutLabel);
    }
    return outSeg;
}

void TNQ_ProcReserveBwFail(const TNQ_LSP_CB_S& lsp, uint8_t result, TNQ_LOCAL_S& ctx) {
    if (result == tebwi::kFailedQuietly) return TNQ_INFO(ctx, "Process RESM Reserve BW Fail No Need Alarm.");
    TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::ResourceRefused, SlspResource::OutSegment, ctx);
}

// Tells the static LSP manager, which heeds only its own LSPs, and gives the answer's event.
OutEvent TakeReservation(const BandwidthAnswer& answer, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    if (answer.result != tebwi::kGranted && answer.result != tebwi::kPreempted) {
        TNQ_ProcReserveBwFail(lsp, answer.result, ctx);
        return TNQ_OUT_SEG_EVENT_RESV_FAIL;
    }

    OutEvent event = answer.result == tebwi::kGranted ? TNQ_OUT_SEG_EVENT_RESV_OK : TNQ_OUT_SEG_EVENT_RESV_PREEMPT;
    if (answer.result == tebwi::kGranted && lsp.key.IsStatic()) {
        // A static LSP's bandwidth is what was granted, and can change while the LSP is up.
        lsp.bandwidth.ucBwBitmap = answer.bandwidth.ucBwBitmap;
        lsp.bandwidth.auiBwStart[0] = answer.bandwidth.auiBwStart[0];
        TNQ_RecountLspForDisplays(lsp, ctx);
        if (outSeg.BwState == TNQ_OUT_BW_STATUS_RESERVED) event = TNQ_OUT_SEG_EVENT_BW_UP_REPORT;
    }
    TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::ResourceGranted, SlspResource::OutSegment, ctx);
    return event;
}

bool LengthsAddUp(TlvReader tlvs) {
    while (tlvs.Next()) continue;
    return tlvs.AtEnd();
}

// An LSP that cannot be found does not stop the others from being told. The first failure is given.
Result ComposePreemptions(TlvReader tlvs, PreemptList& list, TNQ_LOCAL_S& ctx) {
    Result failure = TNQ_OK;
    while (const auto tlv = tlvs.Next()) {
        if (tlv->type != ENUM_TLV_TEBWI_PREEMPT_LSP_IND) {
            PREEMPT_DECODE_ERROR(ctx, "Unknow tlv type when proc preempt msg(usTlvType:%d)", tlv->type);
            ++ctx.peers.resm.counters.decodeErrors;
            continue;
        }
        const Result result = TNQ_ComposePreemptLspIndMsg(*tlv, list, ctx);
        if (failure == TNQ_OK) failure = result;
    }
    return failure;
}

void SendPreemptions(const PreemptList& list, TNQ_LOCAL_S& ctx) {
    bool anyStatic = false;
    for (const TNQ_PREEMPT_SEND_CB_S& send : list) {
        if (TNQ_IsStaticlsp(TNQ_LSP_KEY_S{.type = send.kind})) {
            anyStatic = true;
        } else {
            TNQ_SendTnqiPreemptlspMsg(send, ctx);
        }
    }
    if (!anyStatic) return;
    TNQ_StartJob(TNQ_OwnJobKey(TNQ_JOB_TYPE_PROC_SLSP_PROMPT, ctx), ctx);
    TNQ_INFO(ctx, "TNQ start create slsp prompt job");
}

}  // namespace

void TNQ_ProcCheckBwRspMsg(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv check bw response msg(%s), [Ret=0x%x]", LspKeyText(answer.lspKey).c_str(), answer.result);
    TNQ_OUT_SEGMENT_CB_S* outSeg = FindChecker(answer, ctx);
    if (!outSeg) return;

    const auto lsp = ctx.lsps.byXcIndex.Track(*outSeg->lsp);
    const bool passed = answer.result == tebwi::kGranted;
    if (!passed) outSeg->ResCheckResult = answer.result;
    TNQ_TriggerOutEvent(passed ? TNQ_OUT_SEG_EVENT_CHECK_OK : TNQ_OUT_SEG_EVENT_CHECK_FAIL, *outSeg, ctx);
    TNQ_ReleaseXcIfEmpty(lsp.Get(), ctx);
}

void TNQ_ProcReserveBwRspMsg(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv reserve bw response msg(%s), [Ret=0x%x]", LspKeyText(answer.lspKey).c_str(), answer.result);
    TNQ_OUT_SEGMENT_CB_S* asker = FindReserver(answer, ctx);
    if (!asker) {
        TNQ_ReliableSendBWReleaseMsg(answer, ctx);
        return;
    }

    // A reservation that moved with its segment to a new out-label is answered to a segment that holds it.
    // Refused, it is lost, and only the client can ask for it again.
    if (asker->BwState == TNQ_OUT_BW_STATUS_RESERVED && !asker->lsp->key.IsStatic()) {
        if (answer.result != tebwi::kGranted) TNQ_SendNotifyRsvpLspErrorMsg(*asker->lsp, ctx);
        return;
    }

    const auto lsp = ctx.lsps.byXcIndex.Track(*asker->lsp);
    const auto outSeg = ctx.lsps.outSegsByIndex.Track(*asker);
    const OutEvent event = TakeReservation(answer, *asker, ctx);
    if (outSeg.Get()) TNQ_TriggerOutEvent(event, *outSeg.Get(), ctx);
    TNQ_ReleaseXcIfEmpty(lsp.Get(), ctx);
}

Result TNQ_ProcPreemptLspIndMsg(Bytes message, TNQ_LOCAL_S& ctx) {
    if (message.size() <= sizeof(TEBWI_MSG_HEADER_S)) {
        PREEMPT_DECODE_ERROR(ctx, "There is no content when decode Preempt Lsp Ind msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    // Composing already notes static LSPs as preempted, so nothing is read before all is known to be whole.
    const TlvReader tlvs(message, sizeof(TEBWI_MSG_HEADER_S));
    if (!LengthsAddUp(tlvs)) {
        PREEMPT_DECODE_ERROR(ctx, "check msg length failed when decode Preempt Lsp Ind msg");
        return TNQ_ERR_MSG_LENGTH;
    }

    PreemptList list;
    const Result result = ComposePreemptions(tlvs, list, ctx);
    SendPreemptions(list, ctx);
    TNQ_ReleaseSendCbInPreemptList(list);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "TNQ process preempt lsp indication message failed.");
    return result;
}
