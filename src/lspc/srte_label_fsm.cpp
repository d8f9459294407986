// The label machine of binding SIDs and stick labels. Both are labels held for a whole tunnel or path,
// asked of the label agent, and given back only once the standby has let go of them.
//
// The caller hands in the state, and the machine writes the next one back, but only to the block that
// the step ran on: an action may free its block, and a newer block may by then answer to the same PLSP
// id. The release of a binding SID reports back, so that a tunnel's claim that waited for the value is
// taken up in the same schedule.
#include "client/send.h"
#include "fes/feature_download.h"
#include "fes/send_entry.h"
#include "frame/event_log.h"
#include "frame/health.h"
#include "frame/timers.h"
#include "ha/backup_entry.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/fsm_step.h"
#include "lspc/srte.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/channel.h"
#include "tnq/memory.h"

namespace {

constexpr LabelInput kNoInput = static_cast<LabelInput>(5);

constexpr LabelStatus Init = TNQ_LABEL_STATUS_INIT;
constexpr LabelStatus Apply = TNQ_LABEL_STATUS_APPLY;
constexpr LabelStatus RepSent = TNQ_LABEL_STATUS_REP_SENT;
constexpr LabelStatus Ready = TNQ_LABEL_STATUS_READY;

enum LabelAction : uint8_t {
    None = 0,
    Request = 1,
    Allocated = 2,
    Refused = 3,
    TellStandby = 4,
    Drop = 5,  // nothing has been granted yet
    Release = 6,
    RefuseAdd = 7,  // the value is still being released
};

// clang-format off
constexpr FsmCell<LabelStatus, LabelAction> g_astTnqLabelFsmTable[][TNQ_LABEL_INPUT_BACKUP_ACK + 1] = {
//              add                  label granted         label refused       release                standby's answer
/* Init    */ {{Apply,   Request},   {Init,    None},      {Init,  None},      {Init,    Drop},       {Init,    None}},
/* Apply   */ {{Apply,   None},      {Ready,   Allocated}, {Apply, Refused},   {Init,    Drop},       {RepSent, None}},
/* RepSent */ {{RepSent, RefuseAdd}, {RepSent, None},      {RepSent, None},    {RepSent, None},       {Init,    Release}},
/* Ready   */ {{Ready,   None},      {Ready,   None},      {Ready, None},      {RepSent, TellStandby},{Ready,   None}},
};
// clang-format on

constexpr const char* g_apcTNQLabelFsmStatus[] = {"TNQ_LABEL_STATUS_INIT", "TNQ_LABEL_STATUS_APPLY",
                                                  "TNQ_LABEL_STATUS_REP_SENT", "TNQ_LABEL_STATUS_READY"};
constexpr const char* g_apcTNQLabelFsmEvent[] = {"TNQ_LABEL_INPUT_LABEL_ADD", "TNQ_LABEL_INPUT_LABEL_OK",
                                                 "TNQ_LABEL_INPUT_LABEL_FAIL", "TNQ_LABEL_INPUT_LABEL_RELEASE",
                                                 "TNQ_LABEL_INPUT_BACKUP_ACK"};

// What an action tells the scheduler: go on with nothing, or with a claim that waited for the label.
enum LabelReport : uint32_t { TNQ_LABEL_REPORT_DONE = 0, TNQ_LABEL_REPORT_TAKE_UP_CLAIM = 1 };
constexpr LabelInput g_astTnqLabelReportMap[] = {kNoInput, TNQ_LABEL_INPUT_LABEL_ADD};

constexpr uint32_t kBindingSidUpdate = MakeOper(FESI_OBJ_BINDING_SID, FESI_OPER_UPDATE);
constexpr uint32_t kBindingSidDelete = MakeOper(FESI_OBJ_BINDING_SID, FESI_OPER_DELETE);
constexpr uint32_t kBindingSidRetryMs = 1000;
constexpr uint8_t kBindingSidRetries = 128;
constexpr uint32_t kFailedStickLabel = 0xFFFFFFFF;
constexpr uint32_t kMaxLabel = 0xFFFFF;

// ---- Binding SIDs ----

void FreeBindingSid(TNQ_BINDING_SID_CB_S& sid, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteTimer(sid.retryTimer, ctx);
    ctx.lsps.bindingSids.Erase(sid);
    TNQ_Delete(&sid);
}

uint32_t TNQ_ProcBindingSidSendLabelApply(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx) {
    if (TNQ_SendZobaniAllocSpecifyLabelMsg(bindingSid, tunnelNameIndex, LabelUse::BindingSid, ctx) != TNQ_OK) {
        TNQ_ProcBindingSidAllocFail(bindingSid, tunnelNameIndex, ctx);
    }
    return TNQ_LABEL_REPORT_DONE;
}

uint32_t TNQ_ProcBindingSidAllocSuccess(uint32_t bindingSid, uint32_t, TNQ_LOCAL_S& ctx) {
    TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(bindingSid, ctx);
    if (!TNQ_EXPECT(sid)) return TNQ_LABEL_REPORT_DONE;
    sid->retryCount = 0;
    // The backup reads the state when it is packed, which may be at once.
    sid->LabelState = Ready;
    TNQ_DownloadToAllFESForBindingSid(*sid, kBindingSidUpdate, ctx);
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real update binding-sid message to standby.");
        TNQ_SendRBBindingSid(*sid, TNQ_RB_UPDATE_BINDING_SID, ctx);
    }
    TNQ_ProcLspChangeByBindingSid(bindingSid, ctx);
    return TNQ_LABEL_REPORT_DONE;
}

uint32_t TNQ_ProcBindingSidAllocFailAction(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx) {
    TNQ_ProcBindingSidAllocFail(bindingSid, tunnelNameIndex, ctx);
    return TNQ_LABEL_REPORT_DONE;
}

// Also with the standby only just told of the batch: its answer is what frees the value.
uint32_t TNQ_ProcBindingSidSendReleaseBackup(uint32_t bindingSid, uint32_t, TNQ_LOCAL_S& ctx) {
    TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(bindingSid, ctx);
    if (!TNQ_EXPECT(sid)) return TNQ_LABEL_REPORT_DONE;
    if (ctx.ha.ReleasesWait()) {
        TNQ_INFO(ctx, "Send real update binding-sid message to standby.");
        TNQ_SendRBBindingSid(*sid, TNQ_RB_REL_BINDING_SID, ctx);
    }
    return TNQ_LABEL_REPORT_DONE;
}

// An answer that comes later finds no block and gives the value back.
uint32_t TNQ_ProcBindingSidSendRelease(uint32_t bindingSid, uint32_t, TNQ_LOCAL_S& ctx) {
    if (TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(bindingSid, ctx)) FreeBindingSid(*sid, ctx);
    return TNQ_LABEL_REPORT_TAKE_UP_CLAIM;
}

uint32_t TNQ_ProcBindingSidRelease(uint32_t bindingSid, uint32_t, TNQ_LOCAL_S& ctx) {
    TNQ_SendZobaniFreeLabelMsg(bindingSid, LabelPool::Static, ctx);
    TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(bindingSid, ctx);
    if (!sid) return TNQ_LABEL_REPORT_DONE;
    TNQ_DownloadToAllFESForBindingSid(*sid, kBindingSidDelete, ctx);
    FreeBindingSid(*sid, ctx);
    TNQ_ProcLspChangeByBindingSid(bindingSid, ctx);
    return TNQ_LABEL_REPORT_TAKE_UP_CLAIM;
}

// ---- Stick labels ----

// Only a block still waiting for its label takes a grant or a refusal, and a block that has a label is
// found by it: a newer block may have taken the PLSP id from one whose release waits for the standby.
TNQ_STICK_LABEL_CB_S* StickLabelOfStep(bool answer, uint32_t label, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    if (answer) {
        TNQ_STICK_LABEL_CB_S* asker = plspId != 0 ? ctx.lsps.stickLabelsByPlspId.Find(plspId) : nullptr;
        return asker && asker->StickLabel == 0 ? asker : nullptr;
    }
    if (label != 0) return TNQ_GetSrTeStickLabelCb(label, ctx);
    return plspId != 0 ? ctx.lsps.stickLabelsByPlspId.Find(plspId) : nullptr;
}

bool IsAnswer(LabelInput input) { return input == TNQ_LABEL_INPUT_LABEL_OK || input == TNQ_LABEL_INPUT_LABEL_FAIL; }

uint32_t TNQ_ProcSrTeStickLspSendLabelApply(uint32_t, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Start SR-TE stick lsp send label apply to zoban.[uiIndex = %u]", plspId);
    TNQ_SendZobaniAllocLabelMsg(plspId, LabelUse::StickLabel, ctx);
    return TNQ_LABEL_REPORT_DONE;
}

// Ends with the block installed and TEM told, or with the label given back and TEM told it failed.
bool TakeStickLabel(TNQ_STICK_LABEL_CB_S* stick, uint32_t label, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    if (!stick) {
        TNQ_REPORT_FAULT("no stick label waits for PLSP id %u", plspId);
        TNQ_ERROR(ctx, "[STICK-LABEL] Failed to add stick label to stSrTeStickLabelByPLspIdTree.[uiIndex = %u]",
                  plspId);
        TNQ_SendZobaniFreeLabelMsg(label, LabelPool::Dynamic, ctx);
        return false;
    }
    // Another block has the label: it stays with that one, and this block cannot be installed.
    if (TNQ_GetSrTeStickLabelCb(label, ctx)) {
        TNQ_ERROR(ctx, "[STICK-LABEL] StickLabelCb is already in stSrTeStickLabelByPLspIdTree.[uiIndex = %u]", plspId);
        TNQ_SendZobaniFreeLabelMsg(label, LabelPool::Dynamic, ctx);
        TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
        return false;
    }
    stick->StickLabel = label;
    stick->ReturnCode = 0;
    if (!ctx.lsps.stickLabelsByLabel.Insert(*stick)) {
        TNQ_ERROR(ctx, "[STICK-LABEL] Failed to add stick label to stSrTeStickLabelTree.[uiIndex = %u]", plspId);
        TNQ_REPORT_FAULT("stick label %u cannot be linked", label);
        TNQ_SendZobaniFreeLabelMsg(label, LabelPool::Dynamic, ctx);
        TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
        TNQ_ERROR(ctx, "[STICK-LABEL] Failed to process Stick Lsp when Alloc label Success.[uiIndex = %u]", plspId);
        return false;
    }
    // The backup reads the state when it is packed, which may be at once.
    stick->StickLabelStatus = Ready;
    TNQ_DownloadToAllFESForSrTeStickLabel(*stick, FESI_OPER_UPDATE, ctx);
    TNQ_COR_KOT_BackupStickLabel(*stick, false, ctx);
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "[STICK-LABEL] Realbackup stick label to slave.[uiIndex = %u]", plspId);
        TNQ_SendRBStickLabel(*stick, TNQ_RB_UPDATE_STICK_LABEL, ctx);
    }
    TNQ_SendTnqiNotifyStickLabelMsg(*stick, ctx);
    TNQ_INFO(ctx, "[STICK-LABEL] End SR-TE stick lsp alloc label success.[uiIndex = %u]", plspId);
    return true;
}

uint32_t TNQ_ProcSrTeStickLspAllocSuccess(uint32_t label, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Start SR-TE stick lsp alloc label success.[uiIndex = %u]", plspId);
    if (TakeStickLabel(StickLabelOfStep(true, label, plspId, ctx), label, plspId, ctx)) return TNQ_LABEL_REPORT_DONE;
    TNQ_SendStickLabelFailure(plspId, ctx);
    TNQ_ERROR(ctx, "[STICK-LABEL] SR-TE stick lsp alloc label success but proc fail[uiIndex = %u]", plspId);
    return TNQ_LABEL_REPORT_DONE;
}

uint32_t TNQ_ProcSrTeStickLspAllocFail(uint32_t label, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Start SR-TE Stick Lsp Alloc fail Success.[uiIndex = %u]", plspId);
    if (!TNQ_IsMaster(ctx)) {
        TNQ_INFO(ctx, "[STICK-LABEL] It's Backup board,return.");
        return TNQ_LABEL_REPORT_DONE;
    }
    TNQ_SendStickLabelFailure(plspId, ctx);
    if (TNQ_STICK_LABEL_CB_S* stick = StickLabelOfStep(true, label, plspId, ctx)) {
        TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
    } else {
        TNQ_REPORT_FAULT("no stick label waits for PLSP id %u", plspId);
        TNQ_ERROR(ctx, "[STICK-LABEL] Not find stick label from tree for label alloc failed(PLspId=%u, Label=%u).",
                  plspId, label);
    }
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocStickLabelFail,
                                 TNQ_FormTavuHealthErrorInfoForAllocBindingLabeFail(plspId), ctx);
    TNQ_INFO(ctx, "[STICK-LABEL] End SR-TE Stick Lsp Alloc fail Success.[uiIndex = %u]", plspId);
    return TNQ_LABEL_REPORT_DONE;
}

uint32_t TNQ_ProcSrTeStickLspLabelSendReleaseBackup(uint32_t label, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Start SR-TE stick lsp SendReleaseBackup .[uiIndex = %u]", plspId);
    TNQ_STICK_LABEL_CB_S* stick = StickLabelOfStep(false, label, plspId, ctx);
    if (!stick) {
        TNQ_ERROR(ctx, "[STICK-LABEL] Failed to find stick label to stSrTeStickLabelByPLspIdTree.[uiIndex = %u]",
                  plspId);
        return TNQ_LABEL_REPORT_DONE;
    }
    TNQ_COR_KOT_DeleteStickLabel(*stick, ctx);
    if (ctx.ha.ReleasesWait()) {
        TNQ_INFO(ctx, "[STICK-LABEL] Send stick label release message to standby.");
        TNQ_SendRBRelStickLspLabel(*stick, TNQ_RB_REL_STICK_LABEL, ctx);
    }
    return TNQ_LABEL_REPORT_DONE;
}

uint32_t TNQ_ProcSrTeStickLspLabelSendRelease(uint32_t label, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Start SR-TE stick lsp SendRelease .[uiIndex = %u]", plspId);
    TNQ_STICK_LABEL_CB_S* stick = StickLabelOfStep(false, label, plspId, ctx);
    if (!stick) {
        TNQ_ERROR(
            ctx,
            "[STICK-LABEL] Failed to find stick label to stSrTeStickLabelByPLspIdTree.[uiIndex = %u labelValue=%u]",
            plspId, label);
        return TNQ_LABEL_REPORT_DONE;
    }
    TNQ_COR_KOT_DeleteStickLabel(*stick, ctx);
    TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
    return TNQ_LABEL_REPORT_DONE;
}

// A stick label that a soft reset read back from a record whose delete was lost names a label that the agent
// took back, and may since have granted to an in-segment here: the label is that one's now.
bool IsHeldByInSegment(uint32_t label, const TNQ_LOCAL_S& ctx) {
    for (const TNQ_IN_SEGMENT_CB_S& inSeg : ctx.lsps.inSegsByLabel.From(LabelThenIndex(label, 0))) {
        if (inSeg.key.InLabel != label) return false;
        if (inSeg.LabelState == TNQ_INSEG_STATUS_READY || inSeg.LabelState == TNQ_INSEG_STATUS_REP_SENT) return true;
    }
    return false;
}

uint32_t TNQ_ProcSrTeStickLspLabelRelease(uint32_t label, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Start SR-TE stick lsp StickLspLabelRelease .[uiIndex = %u]", plspId);
    TNQ_STICK_LABEL_CB_S* stick = TNQ_GetSrTeStickLabelCb(label, ctx);
    if (!stick) {
        TNQ_ERROR(ctx, "[STICK-LABEL] Failed to find stick label to stSrTeStickLabelByPLspIdTree.[uiIndex=%u Label=%u]",
                  plspId, label);
        TNQ_REPORT_FAULT("no stick label %u to release", label);
        return TNQ_LABEL_REPORT_DONE;
    }
    if (stick->PLspId != plspId) {
        TNQ_REPORT_FAULT("StickLabelCb's PlspId:%u, argument's PlspId:%u\n", stick->PLspId, plspId);
    }
    if (stick->LocalAllocFlag && !IsHeldByInSegment(label, ctx)) {
        TNQ_SendZobaniFreeLabelMsg(label, LabelPool::Dynamic, ctx);
    }
    TNQ_COR_KOT_DeleteStickLabel(*stick, ctx);
    TNQ_DownloadToAllFESForSrTeStickLabel(*stick, FESI_OPER_DELETE, ctx);
    TNQ_DeleteLocalResSrTeStickLabel(*stick, ctx);
    return TNQ_LABEL_REPORT_DONE;
}

uint32_t TNQ_ProcSrTeStickLspLabelRejectService(uint32_t, uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(
        ctx,
        "[STICK-LABEL] SR-TE stick lsp StickLspLabelRejectService,now is waiting for the del acc from slave,can not "
        "accecpt the alloc stick label msg.[uiIndex = %u]",
        plspId);
    return TNQ_LABEL_REPORT_DONE;
}

// ---- The machine ----

using LabelActionFn = uint32_t (*)(uint32_t label, uint32_t index, TNQ_LOCAL_S& ctx);

// By action and label type; the types before the binding SID have no actions.
// clang-format off
constexpr LabelActionFn g_astTnqLabelActionMapTable[][4] = {
/* None        */ {nullptr, nullptr, nullptr,                              nullptr},
/* Request     */ {nullptr, nullptr, TNQ_ProcBindingSidSendLabelApply,     TNQ_ProcSrTeStickLspSendLabelApply},
/* Allocated   */ {nullptr, nullptr, TNQ_ProcBindingSidAllocSuccess,       TNQ_ProcSrTeStickLspAllocSuccess},
/* Refused     */ {nullptr, nullptr, TNQ_ProcBindingSidAllocFailAction,    TNQ_ProcSrTeStickLspAllocFail},
/* TellStandby */ {nullptr, nullptr, TNQ_ProcBindingSidSendReleaseBackup,  TNQ_ProcSrTeStickLspLabelSendReleaseBackup},
/* Drop        */ {nullptr, nullptr, TNQ_ProcBindingSidSendRelease,        TNQ_ProcSrTeStickLspLabelSendRelease},
/* Release     */ {nullptr, nullptr, TNQ_ProcBindingSidRelease,            TNQ_ProcSrTeStickLspLabelRelease},
/* RefuseAdd   */ {nullptr, nullptr, TNQ_ProcBindingSidRejectService,      TNQ_ProcSrTeStickLspLabelRejectService},
};
// clang-format on

void WriteStickLabelState(TNQ_STICK_LABEL_CB_S& stick, LabelStatus state, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[STICK-LABEL] Update label state[uiLabelValue = %u], [uiPlspId = %u], [ucNewState = 0x%x]",
             stick.StickLabel, stick.PLspId, state);
    stick.StickLabelStatus = state;
}

// The block of a stick label's step as it was before the action, so that the state goes to no other.
struct StickLabelOfStepRef {
    TNQ_STICK_LABEL_CB_S* block;
    uint32_t xcIndex;

    TNQ_STICK_LABEL_CB_S* StillThere(const TNQ_LOCAL_S& ctx) const {
        return block && ctx.lsps.stickLabelsByXcIndex.Find(xcIndex) == block ? block : nullptr;
    }
};

}  // namespace

void TNQ_SendStickLabelFailure(uint32_t plspId, TNQ_LOCAL_S& ctx) {
    TNQ_STICK_LABEL_CB_S image{};
    image.StickLabel = kFailedStickLabel;
    image.PLspId = plspId;
    image.ReturnCode = 1;
    TNQ_SendTnqiNotifyStickLabelMsg(image, ctx);
}

// Each tunnel's claim waits for itself: were a later claim to take the place of an earlier one, the tunnel of
// the earlier would never have the value, though it came free.
uint32_t TNQ_ProcBindingSidRejectService(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.bindingSidRequests.Find(TNQ_BindingSidClaimKey(bindingSid, tunnelNameIndex))) {
        return TNQ_LABEL_REPORT_DONE;
    }
    auto* request = TNQ_New<BindingSidRequest>(MemClass::Scratch, ctx);
    if (!request) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Donot alloc the binding-sid add request(%u %u)", bindingSid,
                       tunnelNameIndex);
        return TNQ_LABEL_REPORT_DONE;
    }
    request->BindingSid = bindingSid;
    request->TunnelNameIndex = tunnelNameIndex;
    if (!TNQ_EXPECT(ctx.lsps.bindingSidRequests.Insert(*request))) {
        TNQ_Delete(request);
        return TNQ_LABEL_REPORT_DONE;
    }
    TNQ_INFO(ctx, "Create binding-sid add request success: [binding-sid=%u, TunnelNameIndex=%u].", bindingSid,
             tunnelNameIndex);
    return TNQ_LABEL_REPORT_DONE;
}

// A binding SID whose retry timer runs asks again when it fires; a stick label with TEM's own label asked
// for nothing. A request that is still on its way is harmless: the agent refuses the second ask of a
// specified label, and a second dynamic grant finds its block holding a label and is given back.
void TNQ_AskAgainForWaitingSrLabels(LabelPool pool, TNQ_LOCAL_S& ctx) {
    if (pool == LabelPool::Static) {
        for (TNQ_BINDING_SID_CB_S* sid = ctx.lsps.bindingSids.First(); sid; sid = ctx.lsps.bindingSids.Next(*sid)) {
            if (sid->LabelState != Apply || sid->retryTimer != 0) continue;
            TNQ_INFO(ctx, "Ask again for binding-sid %u of tunnel %u.", sid->BindingSid, sid->TunnelNameIndex);
            TNQ_ProcBindingSidSendLabelApply(sid->BindingSid, sid->TunnelNameIndex, ctx);
        }
        return;
    }
    for (TNQ_STICK_LABEL_CB_S* stick = ctx.lsps.stickLabelsByPlspId.First(); stick;
         stick = ctx.lsps.stickLabelsByPlspId.Next(*stick)) {
        if (stick->StickLabelStatus == Apply && stick->StickLabel == 0) {
            TNQ_ProcSrTeStickLspSendLabelApply(0, stick->PLspId, ctx);
        }
    }
}

LabelInput TNQ_LabelInputOfAnswer(const TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx) {
    if (!answer.Granted()) {
        if (TNQ_IsOutputLog(SuppressedLog::LabelAllocFail)) {
            TNQ_DiagLog_Label_Alloc_Fail({answer.tlvType, Raw(answer.LabelType), answer.label, answer.result}, nullptr,
                                         ctx);
        }
        return TNQ_LABEL_INPUT_LABEL_FAIL;
    }
    // Kept though it is beyond the label space.
    if (answer.label > kMaxLabel) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex, "The label that zoban alloc exceed the max value(label:%d)",
                       answer.label);
        TNQ_REPORT_FAULT("label %u is beyond the label space", answer.label);
    }
    return TNQ_LABEL_INPUT_LABEL_OK;
}

void TNQ_ProcTavuAllocBindingSidFailed(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(tunnelNameIndex, ctx);
    if (!tunnel) return;
    HealthText text;
    text.Append("TNQ Alloc binding SID failed.(Ingress=0x%x, Egress=0x%x, TunnelId=%u, BindingSID=%u).",
                tunnel->TunnelKey.Ipv4().extTunnelId, tunnel->TunnelKey.Ipv4().egress, tunnel->TunnelKey.tunnelId,
                bindingSid);
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocBindingSidFail, text, ctx);
}

// The state stays APPLY while the timer runs, and after the last try until the SID is asked for anew.
void TNQ_ProcBindingSidAllocFail(uint32_t bindingSid, uint32_t tunnelNameIndex, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_INFO(ctx, "It's Backup board,return.");
    TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(bindingSid, ctx);
    if (!sid || sid->retryTimer != 0) return;

    if (sid->retryCount >= kBindingSidRetries) {
        sid->retryCount = 0;
        TNQ_ProcTavuAllocBindingSidFailed(bindingSid, tunnelNameIndex, ctx);
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex, "Fail to allocate binding-sid, [ucBindingSid = %u]", bindingSid);
        return;
    }
    TNQ_TIMER_PARA_S parameter{};
    parameter.id = bindingSid;
    parameter.kind = tunnelNameIndex;
    switch (TNQ_StartOnceTimer(sid->retryTimer, TimerType::BindingSidRetry, kBindingSidRetryMs, parameter, ctx)) {
        case TimerStart::Started:
            TNQ_INFO(ctx, "[BindingSidLabelRetry]Create timer Success.");
            ++sid->retryCount;
            return;
        case TimerStart::NoMemory: return TNQ_ERROR(ctx, "Malloc memory for alarm send timer param fail.\r\n");
        default: return TNQ_ERROR(ctx, "[BindingSidLabelRetry]Fail to create timer\r\n");
    }
}

void TNQ_UpdateBindingSidLabelState(uint32_t bindingSid, uint32_t tunnelNameIndex, LabelStatus state,
                                    TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Update label state [uiLabelValue = %u], [uiIndex = %u], [ucNewState = 0x%x]", bindingSid,
             tunnelNameIndex, state);
    if (TNQ_BINDING_SID_CB_S* sid = TNQ_FindBindingSidCbByKey(bindingSid, ctx)) sid->LabelState = state;
}

void TNQ_UpdateSrTeStickLspLabelState(uint32_t label, uint32_t plspId, LabelStatus state, TNQ_LOCAL_S& ctx) {
    TNQ_STICK_LABEL_CB_S* stick = StickLabelOfStep(false, label, plspId, ctx);
    if (!stick) return TNQ_ERROR(ctx, "Sr te stick label cb not existed by PLspId:%u.", plspId);
    WriteStickLabelState(*stick, state, ctx);
}

void TNQ_FsmUpdateLabelState(uint32_t label, uint32_t index, LabelStatus state, SrLabelType type, TNQ_LOCAL_S& ctx) {
    switch (type) {
        case SrLabelType::BindingSid: return TNQ_UpdateBindingSidLabelState(label, index, state, ctx);
        case SrLabelType::StickLabel: return TNQ_UpdateSrTeStickLspLabelState(label, index, state, ctx);
    }
}

// The first claim whose tunnel still names the binding SID takes it; those before it are dropped, and those
// after it wait for this tunnel to let the value go.
bool TNQ_ProcCreateBindingCbFromRequest(uint32_t bindingSid, TNQ_BINDING_SID_CB_S*& created, TNQ_LOCAL_S& ctx) {
    created = nullptr;
    BindingSidRequestTree& claims = ctx.lsps.bindingSidRequests;
    for (BindingSidRequest* parked = claims.FindOrNext(TNQ_BindingSidClaimKey(bindingSid, 0));
         parked && parked->BindingSid == bindingSid;
         parked = claims.FindOrNext(TNQ_BindingSidClaimKey(bindingSid, 0))) {
        const uint32_t tunnelNameIndex = parked->TunnelNameIndex;
        claims.Erase(*parked);
        TNQ_Delete(parked);

        const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(tunnelNameIndex, ctx);
        if (!tunnel || tunnel->BindingSid != bindingSid) continue;
        created = TNQ_CreateBindingSidCb(bindingSid, tunnelNameIndex, ctx);
        return created != nullptr;
    }
    return false;
}

void TNQ_ProcAddBindingCbAndGetPara(uint32_t label, SrLabelType type, LabelInput& next, uint32_t& index,
                                    LabelStatus& state, TNQ_LOCAL_S& ctx) {
    next = kNoInput;
    if (type != SrLabelType::BindingSid) return;
    TNQ_BINDING_SID_CB_S* sid = nullptr;
    if (!TNQ_ProcCreateBindingCbFromRequest(label, sid, ctx)) return;
    index = sid->TunnelNameIndex;
    state = sid->LabelState;
    next = TNQ_LABEL_INPUT_LABEL_ADD;
}

uint32_t TNQ_LabelFsm(LabelInput input, uint32_t label, uint32_t index, LabelStatus state, SrLabelType type,
                      TNQ_LOCAL_S& ctx) {
    if (!TNQ_EXPECT(state <= Ready && input <= TNQ_LABEL_INPUT_BACKUP_ACK)) return TNQ_LABEL_REPORT_DONE;
    const auto cell = g_astTnqLabelFsmTable[state][input];
    TNQ_INFO(ctx,
             "The label fsm state is:[ucInput = 0x%x],[ucCurrState = 0x%x], [ucAction = 0x%x], [ucNextState = 0x%x]",
             input, state, cell.action, cell.next);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "label fsm: %s in %s", g_apcTNQLabelFsmEvent[input], g_apcTNQLabelFsmStatus[state]);

    StickLabelOfStepRef stick{};
    if (type == SrLabelType::StickLabel) {
        stick.block = StickLabelOfStep(IsAnswer(input), label, index, ctx);
        if (stick.block) stick.xcIndex = stick.block->LspXcIndex;
    }
    uint32_t report = TNQ_LABEL_REPORT_DONE;
    if (const LabelActionFn act = g_astTnqLabelActionMapTable[cell.action][Raw(type)]) report = act(label, index, ctx);

    if (type == SrLabelType::BindingSid) {
        TNQ_FsmUpdateLabelState(label, index, cell.next, type, ctx);
    } else if (TNQ_STICK_LABEL_CB_S* still = stick.StillThere(ctx)) {
        WriteStickLabelState(*still, cell.next, ctx);
    }
    return report;
}

void TNQ_ScheduleLabelFsm(LabelInput input, uint32_t label, uint32_t index, LabelStatus state, SrLabelType type,
                          TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start schedule label fsm. [Input = %u, Label = %u, Index = %u, CurrState = %u, LabelType = %u]",
             input, label, index, state, Raw(type));
    uint32_t steps = 0;
    while (input != kNoInput) {
        ++steps;
        const uint32_t report = TNQ_LabelFsm(input, label, index, state, type, ctx);
        input = report < std::size(g_astTnqLabelReportMap) ? g_astTnqLabelReportMap[report] : kNoInput;
        TNQ_INFO(ctx, "Fsm report: %u, NextInput: %u.", report, input);
        if (input == TNQ_LABEL_INPUT_LABEL_ADD) TNQ_ProcAddBindingCbAndGetPara(label, type, input, index, state, ctx);
    }
    TNQ_INFO(ctx, "TNQ label fsm finished. [ScheduleConut = 0x%x]", steps);
}
