// Stick labels: a local in-label that TEM binds to an SR-TE path, so that packets arriving with it are
// switched onto the path's label stack. TEM names each by a PLSP id, and brings the label or leaves it
// to us; then the label machine asks the label agent for one.
//
// While an old label's release waits for the standby, its block keeps the label but no longer answers
// to the PLSP id: a re-add for the id makes a block of its own, and the dying block is left to finish.
#include "client/send.h"
#include "client/srte.h"
#include "fes/feature_download.h"
#include "frame/event_log.h"
#include "frame/health.h"
#include "ha/backup_channel.h"
#include "ha/backup_codec.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "ha/standby.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "store/lsp_lookup.h"
#include "store/next_hop_index.h"
#include "store/srte.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/walk.h"

namespace {

bool IsReleasing(const TNQ_STICK_LABEL_CB_S& stick) { return stick.StickLabelStatus == TNQ_LABEL_STATUS_REP_SENT; }

// The block that a request of TEM's names, leaving out one whose release waits for the standby.
TNQ_STICK_LABEL_CB_S* FindNamedBlock(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_STICK_LABEL_CB_S* stick = request.uiPlspId != 0 ? ctx.lsps.stickLabelsByPlspId.Find(request.uiPlspId)
                                                        : TNQ_GetSrTeStickLabelCb(request.uiStickLabel, ctx);
    return stick && !IsReleasing(*stick) ? stick : nullptr;
}

// The new block takes the id's place in the tree; the old one is then found by its label alone.
void StepAsideForNewBlock(uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_STICK_LABEL_CB_S* old = ctx.lsps.stickLabelsByPlspId.Find(plspId);
    if (old && IsReleasing(*old)) ctx.lsps.stickLabelsByPlspId.Erase(*old);
}

void InsertUnderPlspId(TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.stickLabelsByPlspId.Insert(stick)) return;
    TNQ_ERROR(
        ctx,
        "[STICK-LABEL] Failed to add sr te stick label to SrTeStickLabelByPLspIdTree.[uiPLspId=%u,uiStickLabel=%u].",
        stick.PLspId, stick.StickLabel);
}

// A standby gives a block's place under its PLSP id to the block that a later backup brings for that id, and
// finds the older one by its label alone until the master's delete comes for it. Promoted before that, it
// holds a block that TEM may name by its label and id, and that no walk by PLSP id finds: the label agent's
// smoothing would leave its label out, and TEM's delete by id would miss it. Named, it takes its place back.
void TakeBackPlspId(TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.stickLabelsByPlspId.Find(stick.PLspId) == &stick) return;
    TNQ_INFO(ctx, "[STICK-LABEL] Stick label %u takes back its place under PLspId %u.", stick.StickLabel, stick.PLspId);
    StepAsideForNewBlock(stick.PLspId, ctx);
    InsertUnderPlspId(stick, ctx);
}

// TEM binds its label to the PLSP id that it names. A block of that label under another id is left from
// TEM's view before: a delete that was lost, or a record that a soft reset read back after the label went
// to another id. The block takes the named id, or TEM could never name it again; its record is keyed by
// both, so the old one goes first.
//
// When TEM has named the old id since its last smoothing began, it was told of our label for that id, and
// would go on holding it beside the new id: it is told that the old id has none now, and asks again.
void TakeNamedPlspId(const TNQ_COMMON_LSP_MSG_S& request, TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    if (request.uiPlspId == 0) return;
    if (request.uiPlspId == stick.PLspId) return TakeBackPlspId(stick, ctx);
    TNQ_INFO(ctx, "[STICK-LABEL] Stick label %u passes from PLspId %u to PLspId %u.", stick.StickLabel, stick.PLspId,
             request.uiPlspId);
    const uint32_t left = stick.PLspId;
    const bool temHoldsIt = stick.LocalAllocFlag && left != 0 && stick.SrteLabeStack &&
                            stick.SrteLabeStack->SmthVerNum == ctx.peers.tem.uiSmoothNum;
    TNQ_COR_KOT_DeleteStickLabel(stick, ctx);
    ctx.lsps.stickLabelsByPlspId.Erase(stick);
    stick.PLspId = request.uiPlspId;
    StepAsideForNewBlock(stick.PLspId, ctx);
    InsertUnderPlspId(stick, ctx);
    if (temHoldsIt && !ctx.lsps.stickLabelsByPlspId.Find(left)) TNQ_SendStickLabelFailure(left, ctx);
}

void InstallAndBackUp(TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    TNQ_DownloadToAllFESForSrTeStickLabel(stick, FESI_OPER_UPDATE, ctx);
    TNQ_COR_KOT_BackupStickLabel(stick, false, ctx);
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "[STICK-LABEL] Realbackup stick label to slave.");
        TNQ_SendRBStickLabel(stick, TNQ_RB_UPDATE_STICK_LABEL, ctx);
    }
}

TNQ_SRTE_STACK_CB_S* NewStickLabelStack(const TNQ_COMMON_LSP_MSG_S& request, TNQ_STICK_LABEL_CB_S& stick,
                                        TNQ_LOCAL_S& ctx) {
    auto* stack = TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
    if (!TNQ_EXPECT(stack)) return nullptr;
    const TNQ_SRTE_LABEL_STACK_S& labels = request.stSrTeLabelStack;
    stack->LabelNum = labels.ucLabelNum;
    std::copy_n(labels.labels.begin(), labels.ucLabelNum, stack->labels.begin());
    stack->LabelStackIndex = 0;
    stack->Flag = TNQ_STACK_OF_STICK_LABEL;
    stack->stickLabel = &stick;
    stack->SmthVerNum = ctx.peers.tem.uiSmoothNum;
    stick.SrteLabeStack = stack;
    stick.LabelNum = labels.ucLabelNum;
    TNQ_INFO(ctx, "[STICK-LABEL] create sr te stick label cb. (label=%u, uiLspXcIndex=%u, ucLabelNum=%u, ucFlag=%u)",
             stick.StickLabel, stick.LspXcIndex, stick.LabelNum, stack->Flag);
    return stack;
}

// A block that TEM names by its label with the labels that its stack holds keeps the stack, and the index that the
// engines hold it by. Made anew, the stack would be deleted at the engines and added again under another index,
// though nothing changed: as when a new master finds by its label alone a block that its standby's copy kept out
// of the tree by PLSP id. It counts as named in this smoothing of TEM's, as a new stack would.
void KeepStack(TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx) {
    stack.AgingState = 0;
    stack.SmthVerNum = ctx.peers.tem.uiSmoothNum;
}

// A second copy of the grant that a block took gives it nothing new: the label is that block's.
bool IsHeldGrant(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    const TNQ_STICK_LABEL_CB_S* holder = answer.Granted() ? TNQ_GetSrTeStickLabelCb(answer.label, ctx) : nullptr;
    return holder && holder->LocalAllocFlag;
}

bool AsksForLabel(const TNQ_STICK_LABEL_CB_S& stick) {
    return stick.StickLabelStatus == TNQ_LABEL_STATUS_APPLY && stick.StickLabel == 0;
}

// A release of the label that still waits to be sent, the answer to a withdrawal of its last grant say, would go
// out behind the grant and free the label at the agent while the block that asked holds it.
void TakeBackQueuedRelease(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    const TNQ_STICK_LABEL_CB_S* holder = TNQ_GetSrTeStickLabelCb(answer.label, ctx);
    if (!holder || holder->PLspId != answer.SegmentIndex || holder->StickLabelStatus != TNQ_LABEL_STATUS_READY) return;
    TNQ_CancelZobaniFreeLabelMsg(answer.label, answer.labelVer, answer.pool, ctx);
}

// An answer that could not be checked leaves its request outstanding, which the agent answers again with the same
// grant: while the block still asks, that grant is its own, and given back it would be taken from a copy of the
// answer while the agent thinks it free.
bool IsAwaited(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    const TNQ_STICK_LABEL_CB_S* stick = ctx.lsps.stickLabelsByPlspId.Find(answer.SegmentIndex);
    return stick && AsksForLabel(*stick);
}

// A stick label whose label TEM names as one of the agent's takes it from an in-segment here that still holds it:
// a copy that this board took over from a master that had let the in-segment go, or lost it to a soft reset,
// before the agent granted the label again. Left, both would forward on the label, and a client asking for the
// LSP again would be given it. The in-segment goes as an aging takes one, its client is told, and asks for a
// label of its own. The label goes back to the agent with the last of the two: the in-segment keeps it while the
// stick label lives, and the stick label while the in-segment's release waits for the standby.
void TakeLabelFromInSegs(const TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    if (!stick.LocalAllocFlag || IsSpecialLabel(stick.StickLabel)) return;
    const uint32_t label = stick.StickLabel;
    auto cursor = LabelThenIndex(label, 0);
    TNQ_WalkWhile(ctx.lsps.inSegsByLabel, cursor, [&](TNQ_IN_SEGMENT_CB_S& inSeg) {
        if (inSeg.key.InLabel != label) return false;
        if (!TNQ_HasLabelFromAgent(inSeg) || TNQ_GiveUpIfMarkedCopyLeft(inSeg, ctx)) return true;
        if (inSeg.LabelState == TNQ_INSEG_STATUS_REP_SENT) return true;
        TNQ_LSP_CB_S& lsp = *inSeg.lsp;
        TNQ_INFO(ctx, "[STICK-LABEL] Stick label %u takes its label from the in-segment of lsp %u.", label,
                 lsp.LspXcIndex);
        const TNQ_LSP_KEY_S key = lsp.key;
        TNQ_SendNotifyRsvpLspErrorMsg(lsp, ctx);
        TNQ_ProcRelInseg(inSeg, ctx);
        TNQ_ReleaseXcIfEmpty(TNQ_GetLspCbByKey(key, ctx), ctx);
        return true;
    });
}

}  // namespace

void TNQ_ReleaseStickLabelSrTeLsp(TNQ_STICK_LABEL_CB_S* stick, TNQ_SRTE_STACK_CB_S* stack, TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(stack)) return;
    TNQ_ReleaseSrTeLspCb(nullptr, stick, *stack, ctx);
}

bool TNQ_IsStickLabelStackChanged(const TNQ_COMMON_LSP_MSG_S& request, const TNQ_STICK_LABEL_CB_S& stick,
                                  TNQ_LOCAL_S& ctx) {
    const TNQ_SRTE_LABEL_STACK_S& wanted = request.stSrTeLabelStack;
    // A block made from a request without labels has no stack, and is as valid as one with.
    if (!stick.SrteLabeStack) return wanted.ucLabelNum != 0;
    const TNQ_SRTE_STACK_CB_S& stack = *stick.SrteLabeStack;
    TNQ_INFO(ctx,
             "[STICK-LABEL] Judge need update stick label stack.[uiPLspId=%u,StickLabelCbLabelNum=%u, MsgLabelNum=%u]",
             stick.PLspId, stack.LabelNum, wanted.ucLabelNum);
    if (stack.LabelNum != wanted.ucLabelNum) {
        TNQ_INFO(ctx, "[STICK-LABEL] the label num is different.[uiPLspId=%u,StickLabelCbLabelNum=%u, MsgLabelNum=%u]",
                 stick.PLspId, stack.LabelNum, wanted.ucLabelNum);
        return true;
    }
    if (std::equal(stack.labels.begin(), stack.labels.begin() + stack.LabelNum, wanted.labels.begin())) return false;
    TNQ_INFO(ctx, "[STICK-LABEL] the label stack is different.[uiPLspId=%u,StickLabelCbLabelNum=%u, MsgLabelNum=%u]",
             stick.PLspId, stack.LabelNum, wanted.ucLabelNum);
    return true;
}

void TNQ_UpdateStickLabelStack(const TNQ_COMMON_LSP_MSG_S& request, TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL]Start to update tnq stickLabelCb when recevie stick label msg.[uiPLspId=%u]",
             stick.PLspId);
    const uint8_t count = request.stSrTeLabelStack.ucLabelNum;
    if (count > TNQ_MAX_SRTE_LABELS) {
        TNQ_ERROR(ctx, "[STICK-LABEL] TNQ_UpdateStickLabelStackFromTem ucLabelNum is error.(ucLabelNum = %u)", count);
        TNQ_REPORT_FAULT("%u labels", count);
        return;
    }
    if (stick.SrteLabeStack) {
        TNQ_DownloadToAllFESForSrTeStickLabel(stick, FESI_OPER_DELETE, ctx);
        TNQ_ReleaseStickLabelSrTeLsp(&stick, stick.SrteLabeStack, ctx);
    }
    TNQ_SRTE_STACK_CB_S* stack = NewStickLabelStack(request, stick, ctx);
    if (!stack) return;
    if (!TNQ_EXPECT(TNQ_AllocOutsegIndex(stack->LabelStackIndex, IndexMode::Fresh, ctx) == TNQ_INDEX_OK)) {
        stack->LabelStackIndex = 0;
        return;
    }
    TNQ_LinkByIndex(*stack, ctx);
    InstallAndBackUp(stick, ctx);
}

Result TNQ_CreateLocalResSrTeStickLabel(const TNQ_COMMON_LSP_MSG_S& request, TNQ_STICK_LABEL_CB_S*& stick,
                                        TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "create sr te stick label cb. (label=%u, uiLspXcIndex=%u)", request.uiStickLabel,
             stick ? stick->LspXcIndex : 0);
    const bool createdHere = !stick;
    if (createdHere) {
        stick = TNQ_CreateSrTeStickLabelCb(request, IndexMode::Fresh, ctx);
        if (!stick) {
            TNQ_ERROR(ctx, "Receive srte lsp msg create stick label cb failed.");
            return TNQ_ERR_FAILED;
        }
    }
    const auto fail = [&] {
        if (createdHere) {
            TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
            stick = nullptr;
        }
        return TNQ_ERR_FAILED;
    };

    const uint8_t count = request.stSrTeLabelStack.ucLabelNum;
    if (request.Has(TNQ_TLV_FLAG_STICK_LABEL) && count > 0) {
        if (count > TNQ_MAX_SRTE_LABELS) {
            TNQ_ERROR(ctx, "TNQ_CreateLocalResSrTeStickLabel ucLabelNum is error.(ucLabelNum = %u)", count);
            TNQ_REPORT_FAULT("%u labels", count);
            return fail();
        }
        if (stick->SrteLabeStack && !TNQ_IsStickLabelStackChanged(request, *stick, ctx)) {
            KeepStack(*stick->SrteLabeStack, ctx);
        } else {
            if (stick->SrteLabeStack) {
                TNQ_DownloadToAllFESForSrTeStickLabel(*stick, FESI_OPER_DELETE, ctx);
                TNQ_ReleaseSrTeLspCb(nullptr, stick, *stick->SrteLabeStack, ctx);
            }
            if (!NewStickLabelStack(request, *stick, ctx)) return fail();
        }
    }
    if (request.Has(TNQ_TLV_FLAG_OUT_SEG)) {
        if (stick->SrteLabeStack) {
            if (!TNQ_AllocStackIndex(stick->SrteLabeStack->LabelStackIndex, request.stLspKey, ctx)) return fail();
            TNQ_LinkByIndex(*stick->SrteLabeStack, ctx);
        }
        stick->Mtu = request.out.uiMtu;
    }
    if (request.Has(TNQ_TLV_FLAG_BW_INFO)) stick->bandwidth = request.stBwInfo;
    return TNQ_OK;
}

Result TNQ_ProcessUpdSrTeStickLabel(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_STICK_LABEL_CB_S* stick = TNQ_GetSrTeStickLabelCb(request.uiStickLabel, ctx);
    if (stick) TNQ_INFO(ctx, "The sr te stick label cb existed (label:%u).", request.uiStickLabel);
    // The label is on its way back; it cannot be bound anew until the standby has let go of it.
    if (stick && IsReleasing(*stick)) {
        return TNQ_RspTemSrTeStickLabelMsg(nullptr, request, AnswerCode::Failed, request.uiTransNum, ctx);
    }
    if (stick) TakeNamedPlspId(request, *stick, ctx);
    const Result made = TNQ_CreateLocalResSrTeStickLabel(request, stick, ctx);
    if (made == TNQ_OK) {
        InstallAndBackUp(*stick, ctx);
        TakeLabelFromInSegs(*stick, ctx);
    }
    return TNQ_RspTemSrTeStickLabelMsg(made == TNQ_OK ? stick : nullptr, request,
                                       made == TNQ_OK ? AnswerCode::Success : AnswerCode::Failed, request.uiTransNum,
                                       ctx);
}

void TNQ_ProcessUpdSrTeEmptyStickLabel(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const uint32_t plspId = request.uiPlspId;
    TNQ_INFO(ctx, "[STICK-LABEL] Start to process empty stick label by PLspId:%u.", plspId);
    TNQ_STICK_LABEL_CB_S* stick = nullptr;
    AnswerCode code = AnswerCode::Success;
    bool ask = false;
    if (plspId == 0) {
        // Neither a label nor an id: nothing could find the block again.
        code = AnswerCode::Failed;
    } else if (TNQ_STICK_LABEL_CB_S* known = ctx.lsps.stickLabelsByPlspId.Find(plspId); known && !IsReleasing(*known)) {
        TNQ_INFO(ctx, "[STICK-LABEL] Find the sr te stick label cb existed by PLspId:%u.", plspId);
        stick = known;
    } else {
        StepAsideForNewBlock(plspId, ctx);
        if (TNQ_CreateLocalResSrTeStickLabel(request, stick, ctx) == TNQ_OK) {
            ask = true;
        } else {
            if (stick) TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
            stick = nullptr;
            TNQ_ERROR(ctx, "[STICK-LABEL] Failed to create sr te stick label cb by PLspId:%u.", plspId);
            code = AnswerCode::Failed;
        }
    }
    TNQ_RspTemSrTeStickLabelMsg(stick, request, code, request.uiTransNum, ctx);
    if (ask) {
        TNQ_ScheduleLabelFsm(TNQ_LABEL_INPUT_LABEL_ADD, 0, plspId, TNQ_LABEL_STATUS_INIT, SrLabelType::StickLabel, ctx);
    }
    TNQ_INFO(ctx, "[STICK-LABEL] End to process empty stick label by PLspId:%u [ucReturnCode = %u].", plspId,
             Raw(code));
}

void TNQ_ProcUpdateStickLabelInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_STICK_LABEL_CB_S& stick, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "[STICK-LABEL] Start to process TNQ_ProcUpdateStickLabelInfo.[TEM PLspId=%u,StickLabel=%u, TNQ "
             "uiStickLabel=%u,ucLocalAllocFlag=%u]",
             request.uiPlspId, request.uiStickLabel, stick.StickLabel, stick.LocalAllocFlag);
    const uint32_t wanted = request.uiStickLabel;
    if (wanted != stick.StickLabel) {
        // TEM names a label of its own for a PLSP id whose block still waits for one from the label agent: TEM
        // gave that block up and its delete was lost. The block goes as a delete by PLSP id takes it, and its
        // grant, when it comes, is given back; the request then makes a block of TEM's label.
        if (stick.StickLabel == 0) {
            TNQ_INFO(ctx, "[STICK-LABEL] Stick label %u given while one is asked for PLSP id %u, ask no longer.",
                     wanted, stick.PLspId);
            TNQ_DeleteLocalResSrTeStickLabel(stick, ctx);
            TNQ_ProcessUpdSrTeStickLabel(request, ctx);
            return;
        }
        const bool keepOurs = stick.LocalAllocFlag && (wanted == 0 || request.ucLocalAllocFlag == 1);
        if (!keepOurs) {
            TNQ_ProcessDelSrTeStickLabel(stick.StickLabel, ctx);
            if (wanted == 0) return TNQ_ProcessUpdSrTeEmptyStickLabel(request, ctx);
            TNQ_ProcessUpdSrTeStickLabel(request, ctx);
            return;
        }
        TNQ_SendTnqiNotifyStickLabelMsg(stick, ctx);
    }
    // A request without labels leaves the stack as it is.
    if (request.Has(TNQ_TLV_FLAG_STICK_LABEL) && request.stSrTeLabelStack.ucLabelNum != 0 &&
        TNQ_IsStickLabelStackChanged(request, stick, ctx)) {
        TNQ_UpdateStickLabelStack(request, stick, ctx);
    }
}

void TNQ_ProcUpdStickLabel(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Start to process TNQ_ProcUpdStickLabel. [uiPLspId=%u,uiStickLabel=%u]",
             request.uiPlspId, request.uiStickLabel);
    if (TNQ_STICK_LABEL_CB_S* stick = FindNamedBlock(request, ctx)) {
        TNQ_INFO(ctx, "[STICK-LABEL] Have find the stick label cb, and try to update it.[PLspId:%u, StickLabel:%u]",
                 request.uiPlspId, request.uiStickLabel);
        TNQ_ProcUpdateStickLabelInfo(request, *stick, ctx);
        if (TNQ_STICK_LABEL_CB_S* still = FindNamedBlock(request, ctx); still && still->SrteLabeStack) {
            still->SrteLabeStack->SmthVerNum = ctx.peers.tem.uiSmoothNum;
        }
        return;
    }
    TNQ_INFO(ctx, "[STICK-LABEL] Can't find the sr te stick label cb.[PLspId:%u, StickLabel:%u]", request.uiPlspId,
             request.uiStickLabel);
    if (request.uiStickLabel != 0) {
        TNQ_ProcessUpdSrTeStickLabel(request, ctx);
    } else {
        TNQ_ProcessUpdSrTeEmptyStickLabel(request, ctx);
    }
}

void TNQ_ProcessDelSrTeStickLabel(uint32_t label, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] TNQ recv delete sr te sr te stick label msg. (label:%u)", label);
    TNQ_STICK_LABEL_CB_S* stick = TNQ_GetSrTeStickLabelCb(label, ctx);
    if (!stick) return TNQ_ERROR(ctx, "[STICK-LABEL] Can't find the sr te stick label cb when recv msg of del leaf.");
    if (!TNQ_IsMaster(ctx)) return TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);

    LabelInput input = TNQ_LABEL_INPUT_LABEL_RELEASE;
    if (stick->StickLabelStatus > TNQ_LABEL_STATUS_APPLY && !ctx.ha.ReleasesWait()) {
        // There is no standby to wait for, so its answer is taken as given.
        TNQ_INFO(ctx, "Release stick lsp, LabelState=%d, HaState=%d.\r\n", stick->StickLabelStatus,
                 Raw(ctx.ha.HaState));
        stick->StickLabelStatus = TNQ_LABEL_STATUS_REP_SENT;
        TNQ_COR_KOT_DeleteStickLabel(*stick, ctx);
        input = TNQ_LABEL_INPUT_BACKUP_ACK;
    }
    TNQ_ScheduleLabelFsm(input, stick->StickLabel, stick->PLspId, stick->StickLabelStatus, SrLabelType::StickLabel,
                         ctx);
}

void TNQ_ProcSrTeStickLspRspMsg(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    const uint32_t plspId = answer.SegmentIndex;
    const Result checked = TNQ_VerifyZobaniLabelReqMsg(plspId, LabelUse::StickLabel, answer.transNum, ctx);
    if (checked != TNQ_OK) {
        TNQ_ERROR(ctx, "[STICK-LABEL] Sr te stick label failed to verify by PLspId:%u.", plspId);
        if (checked == TNQ_ERR_NO_PROBE && IsAwaited(answer, ctx)) return;
    } else {
        TNQ_INFO(
            ctx,
            "[STICK-LABEL] TNQ recv stick label request response msg.[uiLabel = %u, PLspId = %u, ucReturnCode = %u]",
            answer.label, plspId, answer.result);
        if (TNQ_STICK_LABEL_CB_S* stick = ctx.lsps.stickLabelsByPlspId.Find(plspId)) {
            const LabelInput input = TNQ_LabelInputOfAnswer(answer, ctx);
            const bool asks = AsksForLabel(*stick);
            // Only a block that asked takes the label; for any other the grant would stay with the agent.
            if (answer.Granted() && !asks && !IsHeldGrant(answer, ctx)) {
                TNQ_SendZobaniFreeLabelMsg(TNQ_GetExtLabel(answer.label, answer.labelVer), answer.pool, ctx);
            }
            TNQ_ScheduleLabelFsm(input, answer.label, plspId, stick->StickLabelStatus, SrLabelType::StickLabel, ctx);
            if (answer.Granted() && asks) TakeBackQueuedRelease(answer, ctx);
            return;
        }
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                       "Cannot find stick label cb when proc request label ack msg [uiLabel = %u][uiPlspId = %u]",
                       answer.label, plspId);
    }
    if (!answer.Granted() || IsHeldGrant(answer, ctx)) return;
    TNQ_INFO(ctx, "[STICK-LABEL] tnq send zoban free label.[PLspId:%u]", plspId);
    TNQ_SendZobaniFreeLabelMsg(TNQ_GetExtLabel(answer.label, answer.labelVer), answer.pool, ctx);
}

void TNQ_ProcHaiRealDelStickLabelRspMsg(const LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ recv hai real del stick label rsp msg[uiStickLabel=%u].", answer.label);
    if (TNQ_VerifyTnqHaiRelStickLabeAckMsg(answer, ctx) != TNQ_OK) {
        return TNQ_ERROR(ctx, "[STICK-LABEL] Verify tnqhai del stick label ack msg fail");
    }
    const TNQ_STICK_LABEL_CB_S* stick = TNQ_GetSrTeStickLabelCb(answer.label, ctx);
    if (!stick) {
        TNQ_ERROR(ctx, "[STICK-LABEL] Not find the sr te stick label  by StickLabel:%u.", answer.label);
        TNQ_REPORT_FAULT("no stick label %u waits for the standby", answer.label);
        return;
    }
    TNQ_ScheduleLabelFsm(TNQ_LABEL_INPUT_BACKUP_ACK, stick->StickLabel, stick->PLspId, stick->StickLabelStatus,
                         SrLabelType::StickLabel, ctx);
}
