// A client's reservation or connection. A reservation only checks bandwidth and leaves nothing behind; a
// connection reserves it and gets a label. The request is turned into blocks, the judgement says which
// state machines have work to do, and those answer the client when they are done.
#include "client/encode.h"
#include "frame/key_text.h"
#include "liveness/crc.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "store/gmpls.h"
#include "store/in_segment.h"
#include "store/out_segment.h"
#include "store/tunnel.h"
#include "tnq/log.h"

namespace {

// A GMPLS tunnel bound to an interface of this physical type may be signalled over any TE link.
constexpr uint8_t kAnyTeLinkPhyType = 63;

bool IsConnect(const TNQ_COMMON_LSP_MSG_S& request) { return request.ucMsgType == MSG_TNQI_CONNECT_LSP_XC; }

// Gives the interface of the last link that the request names, or none when a link is missing.
std::optional<uint32_t> ResolveTeLinks(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    struct Side {
        LspPart part;
        uint32_t ifIndex;
        uint32_t& dataLink;
        uint32_t* teLinkId;
        const char* failure;
    };
    uint32_t& inLink = request.gmpls.DataLinkInIfIndex;
    uint32_t& outLink = request.gmpls.DataLinkOutIfIndex;
    const Side sides[] = {
        {TNQ_TLV_FLAG_RVS_IN_SEG, request.reverseIn.uiInIfIndex, inLink, &request.reverseIn.teLinkId,
         "Rvs in info get Telink failed"},
        {TNQ_TLV_FLAG_RVS_OUT_SEG, request.reverseOut.uiOutIfIndex, outLink, nullptr, "Rvs out info get Telink failed"},
        {TNQ_TLV_FLAG_OUT_SEG, request.out.uiOutIfIndex, outLink, nullptr, "Out info get Telink failed"},
        {TNQ_TLV_FLAG_IN_SEG, request.in.uiInIfIndex, inLink, &request.in.teLinkId, "In info get Telink failed"},
    };

    uint32_t last = TNQ_INVALID_IFINDEX;
    for (const Side& side : sides) {
        if (!request.Has(side.part)) continue;
        const TNQ_GMPLS_TE_LINK_S* teLink = TNQ_GMPLS_GetTeLink(side.ifIndex, ctx);
        if (!teLink) {
            TNQ_ERROR(ctx, "%s", side.failure);
            return std::nullopt;
        }
        side.dataLink = teLink->DataLinkIfIndex;
        if (side.teLinkId) *side.teLinkId = teLink->stLocalId.id;
        last = side.ifIndex;
    }
    return last;
}

AnswerCode CheckGmplsRequest(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const std::optional<uint32_t> teLink = ResolveTeLinks(request, ctx);
    if (!teLink) return AnswerCode::Failed;

    const TNQ_LSP_KEY_S& key = request.stLspKey;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByTnlKey(
        MakeTunnelKey(TunnelKeyType::Gmpls, key.ipv4.egress, key.tunnelId, key.ipv4.extTunnelId), ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "get TunnelCb failed");
        return AnswerCode::NoTunnel;
    }
    if (tunnel->GmplsBindIfPhyType != kAnyTeLinkPhyType && *teLink != tunnel->GmplsBindIfIndex) {
        TNQ_ERROR(ctx, "Pre proc gmpls lsp lsp IfIndex(IfIndex:0x%x) != uiBindIfIndex (IfIndex:0x%x)", *teLink,
                  tunnel->GmplsBindIfIndex);
        return AnswerCode::WrongBindIf;
    }
    return AnswerCode::Success;
}

bool CollidesWithPendingRelease(const TNQ_COMMON_LSP_MSG_S& request, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) {
        if (inSeg.LabelState != TNQ_INSEG_STATUS_REP_SENT) continue;
        const TNQ_IN_SEG_KEY_S& key = inSeg.key;
        if (!lsp.Is(TNQ_LSP_TYPE_P2MP)) {
            TNQ_ERROR(ctx, "There is in-segment(in-lable: %u) waiting release ha rsp for p2p lsp.", key.InLabel);
            return true;
        }
        if (key.InIfIndex == request.in.uiInIfIndex && key.PrevHopAddr == request.in.stPrevHopAddr) {
            TNQ_ERROR(ctx, "There is in-segment(in-lable: %u) waiting release ha rsp for p2mp lsp.", key.InLabel);
            return true;
        }
    }
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (outSeg.key.OutIfIndex != request.out.uiOutIfIndex || outSeg.BwState != TNQ_OUT_BW_STATUS_REP_SENT) continue;
        TNQ_ERROR(ctx, "out-segment(OutIfIndex: 0x%x) bw waiting release ha rsp.", outSeg.key.OutIfIndex);
        return true;
    }
    return false;
}

Result Refuse(const TNQ_COMMON_LSP_MSG_S& request, AnswerCode code, TNQ_LOCAL_S& ctx) {
    TNQ_RspRsvpLspMsgWithCommonLspXc(request, code, ctx);
    return TNQ_ERR_FAILED;
}

// A tunnel that has changed from segment routing to RSVP may have left an LSP under the same key.
void DeleteLeftOverSrTeLsp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_LAST_ERROR(ctx, ErrorType::Smooth, "SRTE lsp cb is not delete.(%s)", LspKeyText(key).c_str());
    TNQ_COMMON_LSP_MSG_S deletion{};
    deletion.stLspKey = key;
    TNQ_ProcessDelSrTeLsp(deletion, false, ctx);
}

void StartMachines(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    const Judgement judgement = TNQ_JudgeProcCommon(ctrl, ctx);
    const bool labelIsHeld = judgement.code == AnswerCode::Success && ctrl.inSeg && !judgement.runIn;
    if (labelIsHeld && ctrl.inSeg->awaitsDownload) TNQ_ActiveInSegmentUpdate(*ctrl.inSeg, ctx);

    if (!judgement.runOut && !judgement.runIn) {
        TNQ_ProcCommonLspRspMsg(request, ctrl, judgement.code, ctx);
        TNQ_RollbackCommLspProcess(ctrl, ctx);
        return TNQ_ReleaseCtrlCb(ctrl, ctx);
    }

    const auto lsp = ctx.lsps.byXcIndex.Track(*ctrl.lsp);
    const TNQ_CTRL_CB_KEY_S key = ctrl.key;
    if (judgement.runOut) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ process common lsp msg and call out-segment fsm.");
        const bool check = request.ucMsgType == MSG_TNQI_RESERVE_LSP_XC;
        TNQ_TriggerOutEvent(check ? TNQ_OUT_SEG_EVENT_CHECK_REQ : TNQ_OUT_SEG_EVENT_RESERVE_REQ, *ctrl.outSeg, ctx);
    }
    if (!judgement.runIn || !lsp.Get()) return;

    // The out-side run may have answered the request and freed it, so look it up again.
    const TNQ_LSP_CTRL_CB_S* pending = TNQ_FindCtrlCb(*lsp.Get(), key);
    if (!pending || !pending->inSeg) return;
    TNQ_EXPECT(IsConnect(request));
    TNQ_InFsm(TNQ_LABEL_INPUT_LABEL_ADD, pending->inSeg, ctx);
}

// The client asks for CRC checking of an LSP in each of its cross-connects. An LSP that the one that made it left
// without its checking, as a release of its in-segment does, takes it back from one that joins it: at once if it is
// up, else once it is up, as a new master's smoothing would give it.
void JoinWithCrc(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (request.ucLspSupportCrc != TNQ_LSP_SUPPORTS_CRC || lsp.LspSupportCrc == TNQ_LSP_SUPPORTS_CRC) return;
    if (lsp.LspState != TNQ_LSP_UP) {
        lsp.CrcAwaitsUp = true;
        return;
    }
    lsp.LspSupportCrc = TNQ_LSP_SUPPORTS_CRC;
    TNQ_INFO(ctx, "TNQ recv update crc msg,[uiLspXcIndex = 0x%x, ucCrcLspChange = 0x%x]", lsp.LspXcIndex,
             Raw(CrcLspChange::Starts));
    TNQ_ProCrcLspChange(lsp, CrcLspChange::Starts, ctx);
}

}  // namespace

Result TNQ_PreProcCommLspMsg(TNQ_COMMON_LSP_MSG_S& request, AnswerCode& code, TNQ_LOCAL_S& ctx) {
    if (request.usLspKind != TNQ_LSP_TYPE_GMPLS) return TNQ_OK;
    const AnswerCode verdict = CheckGmplsRequest(request, ctx);
    if (verdict == AnswerCode::Success) return TNQ_OK;
    code = verdict;
    return TNQ_ERR;
}

Result TNQ_ValidateCommonMsg(TNQ_COMMON_LSP_MSG_S& request, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.IsStatic()) return TNQ_OK;

    if (const uint32_t owner = lsp.RsvpInstanceID; owner != request.uiClientPid) {
        if (owner == 0) {
            TNQ_REPORT_FAULT("assert-info: hRsvpPid=%u,usLspType=%u,ucLsrRole=%u,uiTnqLspTraceFlag=%u.", owner,
                             lsp.LspType, Raw(lsp.LsrRole), lsp.TnqLspTraceFlag);
        }
        TNQ_LAST_ERROR(
            ctx, ErrorType::Smooth,
            "The rsvp instance exist, return the old instance to rsvp[old_instance = 0x%x], [now_instance = 0x%x]",
            owner, request.uiClientPid);
        request.rsvpInstancePid = owner;
        return Refuse(request, AnswerCode::OtherInstance, ctx);
    }

    if (!IsConnect(request) || !(lsp.Is(TNQ_LSP_TYPE_P2P) || lsp.Is(TNQ_LSP_TYPE_P2MP))) return TNQ_OK;
    return CollidesWithPendingRelease(request, lsp, ctx) ? Refuse(request, AnswerCode::Failed, ctx) : TNQ_OK;
}

void TNQ_ProcCommonLspRspMsg(const TNQ_COMMON_LSP_MSG_S& request, const TNQ_LSP_CTRL_CB_S& ctrl, AnswerCode code,
                             TNQ_LOCAL_S& ctx) {
    // A segment whose release waits for the standby gets no answer at all: the client's retry will do.
    if (!ctrl.inSeg && !ctrl.outSeg) {
        TNQ_RspRsvpLspMsgWithCommonLspXc(request, code, ctx);
    } else if (code != AnswerCode::Failed) {
        TNQ_RspRsvpLspMsgWithCtrlCb(ctrl, code, ctx);
    }
}

void TNQ_RollbackCommLspProcess(TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx) {
    if (ctrl.inSeg && ctrl.inSeg->LabelState == TNQ_INSEG_STATUS_INIT) TNQ_ReleaseInSeg(*ctrl.inSeg, ctx);
    if (ctrl.outSeg && ctrl.outSeg->SegmentState == TNQ_OUT_SEG_STATUS_INIT) TNQ_ReleaseOutSeg(*ctrl.outSeg, ctx);
}

void TNQ_ProcCommonLspMsg(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv common xc msg(%s)", LspKeyText(request.stLspKey).c_str());
    TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(request.stLspKey, ctx);
    if (lsp && lsp->Is(TNQ_LSP_TYPE_SRTE)) {
        DeleteLeftOverSrTeLsp(request.stLspKey, ctx);
        lsp = nullptr;
    }
    if (lsp) {
        ++ctx.lspc.counts.requestsOnExistingLsp;
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "The lsp cb existed.");
        if (TNQ_ValidateCommonMsg(request, *lsp, ctx) != TNQ_OK) return TNQ_ReleaseXcIfEmpty(lsp, ctx);
    }

    const bool joins = lsp != nullptr;
    TNQ_LSP_CTRL_CB_S* ctrl = nullptr;
    if (TNQ_CreateLocalRes(request, lsp, ctrl, ctx) != TNQ_OK) {
        Refuse(request, AnswerCode::Failed, ctx);
        return TNQ_ReleaseXcIfEmpty(lsp, ctx);
    }
    if (joins && IsConnect(request)) JoinWithCrc(request, *lsp, ctx);
    const auto tracked = ctx.lsps.byXcIndex.Track(*lsp);
    StartMachines(request, *ctrl, ctx);
    TNQ_ReleaseXcIfEmpty(tracked.Get(), ctx);
}
