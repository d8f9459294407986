// The outcomes of the static LSP manager's requests. The manager lives in this component, so an outcome is
// no message: a record on the stack is handed to the callback it registered, which acts on it at once.
#include "client/feature_codec.h"
#include "frame/key_text.h"
#include "lspc/ctrl_block.h"
#include "slspm/lspci.h"
#include "tnq/log.h"

namespace {

// Fills in what every outcome shares. The segments stay as the value-initialised record has them,
// so a caller that holds a block goes on to PresetNoSegments or FillSegments, while one that has
// only a key delivers the record as it is.
TNQ_NOTIFY_SLSP_INFO_S Outcome(const TNQ_LSP_KEY_S& key, SlspNotifyType type, SlspResource resource, AnswerCode code) {
    TNQ_NOTIFY_SLSP_INFO_S notice{};
    notice.stLspKey = key;
    notice.ucMsgType = type;
    notice.ResourceType = resource;
    notice.RetCode = code;
    return notice;
}

// A reporter that knows the blocks says so when a cross-connect lacks a side.
void PresetNoSegments(TNQ_NOTIFY_SLSP_INFO_S& notice) {
    notice.outSeg.OutLabel = notice.outSeg.OutIfIndex = TNQ_INVALID_LABEL;
    notice.inSeg.InLabel = notice.inSeg.InIfIndex = TNQ_INVALID_LABEL;
}

// Presets both sides first, so that a side without a segment keeps TNQ_INVALID_LABEL. A
// cross-connect with only an out-segment gives that segment's key in outSeg, and the invalid value
// as both label and interface in inSeg.
void FillSegments(TNQ_NOTIFY_SLSP_INFO_S& notice, const TNQ_LSP_CTRL_CB_S& ctrl) {
    PresetNoSegments(notice);
    if (ctrl.inSeg) notice.inSeg = ctrl.inSeg->key;
    if (ctrl.outSeg) notice.outSeg = ctrl.outSeg->key;
}

// Chooses nothing but the wording of the error in Deliver.
enum class Reporter : uint8_t { Block, Key };

// Runs the callback before it returns, with a record that lives on the caller's stack, so the
// callback must copy whatever it wants to keep. A failure is recorded and handed back; nothing is
// queued or tried again here.
Result Deliver(const TNQ_NOTIFY_SLSP_INFO_S& notice, Reporter reporter, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_LSPCI_Notify(notice, ctx);
    if (result == TNQ_OK) return result;
    if (reporter == Reporter::Block) {
        TNQ_PEER_ERROR(ctx, ErrorType::Send, Interface::Tnqi, TNQ_NO_MSG_TYPE,
                       "Tnqi Notify SlspMsg faild, [uiRet = 0x%x]", result);
    } else {
        TNQ_PEER_ERROR(ctx, ErrorType::Send, Interface::Tnqi, TNQ_NO_MSG_TYPE,
                       "Tnqi Notify Slsp Msg faild, [uiRet = 0x%x]", result);
    }
    return result;
}

// Asked only for resets and releases, which can concern an LSP of another kind. The senders of
// results do not ask.
bool ManagerKnowsKind(LspKeyType type) {
    return type == LspKeyType::BiStatic || type == LspKeyType::StaticCr || type == LspKeyType::Ring;
}

}  // namespace

// With no callback registered the outcome is dropped and counts as delivered, so Deliver records
// no error for it.
Result TNQ_LSPCI_Notify(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx) {
    return ctx.lspc.slspmNotify ? ctx.lspc.slspmNotify(notify, ctx) : TNQ_OK;
}

Result TNQ_RspSlspmLspMsgWithCtrlCb(const TNQ_LSP_CTRL_CB_S& ctrl, SlspResource resource, AnswerCode code,
                                    TNQ_LOCAL_S& ctx) {
    // Tells the caller that no notice was built, as opposed to one that the callback refused.
    constexpr Result kNoReport = 1;
    // The out-segment's owner is taken over the in-segment's.
    const TNQ_LSP_CB_S* owner = ctrl.outSeg ? ctrl.outSeg->lsp : ctrl.inSeg ? ctrl.inSeg->lsp : nullptr;
    // The notice is keyed by the LSP, so without an owner there is nothing to report. An
    // out-segment that has no LSP ends here too, even if the in-segment has one.
    if (!owner) return kNoReport;
    TNQ_INFO(ctx, "tnq notity slspm resource info. type is %u, result is %u", Raw(resource), Raw(code));
    TNQ_INFO(ctx, "lspKeyType = 0x%x.", Raw(owner->key.type));
    TNQ_NOTIFY_SLSP_INFO_S notice = Outcome(owner->key, SlspNotifyType::Result, resource, code);
    FillSegments(notice, ctrl);
    return Deliver(notice, Reporter::Block, ctx);
}

// Takes the LSP from the caller instead of from the segments, so it reports even a cross-connect
// that has neither side.
Result TNQ_RspSlspmLspMsgWithCtrlCbForBWUpdate(const TNQ_LSP_CTRL_CB_S& ctrl, const TNQ_LSP_CB_S& lsp,
                                               SlspResource resource, AnswerCode code, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "tnq notity slspm resource info for bw update. type is %u, result is %u", Raw(resource), Raw(code));
    TNQ_NOTIFY_SLSP_INFO_S notice = Outcome(lsp.key, SlspNotifyType::Result, resource, code);
    FillSegments(notice, ctrl);
    TNQ_INFO(ctx, "inlabel is %u, inIfIndex is %u, outlabel is %u, outifindex is %u", notice.inSeg.InLabel,
             notice.inSeg.InIfIndex, notice.outSeg.OutLabel, notice.outSeg.OutIfIndex);
    // For the log only: any kind other than the first two is called a ring, and none is turned
    // away.
    TNQ_INFO(ctx, "%s",
             lsp.key.type == LspKeyType::BiStatic   ? "Bi slsp."
             : lsp.key.type == LspKeyType::StaticCr ? "static lsp."
                                                    : "ring.");
    return Deliver(notice, Reporter::Block, ctx);
}

// For an outcome that has an LSP but no cross-connect: both sides are given as invalid.
Result TNQ_RspSlspmLspMsgWithLspCb(const TNQ_LSP_CB_S& lsp, AnswerCode code, SlspResource resource, TNQ_LOCAL_S& ctx) {
    TNQ_NOTIFY_SLSP_INFO_S notice = Outcome(lsp.key, SlspNotifyType::Result, resource, code);
    PresetNoSegments(notice);
    TNQ_INFO(ctx, "Rsp SLSPM TNQ-LSPC notify , MsgType: 0x%x, RetCode: 0x%x).", Raw(notice.ucMsgType), Raw(code));
    return Deliver(notice, Reporter::Block, ctx);
}

// Needs no LSP block, since the key comes from the request. The segments are not preset to invalid
// here, so the receiver must not read them as labels.
Result TNQ_RspSlspmLspMsgWithCommonLspXc(const TNQ_COMMON_LSP_MSG_S& request, AnswerCode code, TNQ_LOCAL_S& ctx) {
    return Deliver(Outcome(request.stLspKey, SlspNotifyType::Result, SlspResource::None, code), Reporter::Key, ctx);
}

// A kind that the manager does not handle is no failure: nothing is sent and the caller sees
// TNQ_OK.
Result TNQ_RspSlspmLspMsgWithResetLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!ManagerKnowsKind(lsp.key.type)) return TNQ_OK;
    const auto notice = Outcome(lsp.key, SlspNotifyType::Reset, SlspResource::None, AnswerCode::Success);
    return Deliver(notice, Reporter::Key, ctx);
}

// Works from the key alone, so the LSP's block need not exist any more. The code is Preempted
// whatever led to the release.
Result TNQ_RspSlspmLspMsgWithLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (!ManagerKnowsKind(key.type)) return TNQ_OK;
    const auto notice = Outcome(key, SlspNotifyType::Released, SlspResource::None, AnswerCode::Preempted);
    return Deliver(notice, Reporter::Key, ctx);
}

// The out-segment must belong to an LSP, as its pointer is followed unchecked. Only the first
// cross-connect that uses the segment is reported; with none, the success still goes out, but with
// resource None and invalid segments.
Result TNQ_OutBwFsmBwUpdate(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S& lsp = *outSeg.lsp;
    if (const TNQ_LSP_CTRL_CB_S* ctrl = TNQ_FindFirstCtrlByOutSeg(lsp, outSeg.key)) {
        return TNQ_RspSlspmLspMsgWithCtrlCbForBWUpdate(*ctrl, lsp, SlspResource::OutSegment, AnswerCode::Success, ctx);
    }
    return TNQ_RspSlspmLspMsgWithLspCb(lsp, AnswerCode::Success, SlspResource::None, ctx);
}
