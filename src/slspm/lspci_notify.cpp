// What LSP control tells the static LSP manager, and TEM's bindings of static LSPs to its tunnels. Only the
// master acts on an outcome; the standby learns the resulting states from the master's backups.
//
// An outcome may arrive inside the very call that asked for it, so whoever asks looks its entries up again.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "client/send.h"
#include "frame/key_text.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/bi_xc.h"
#include "slspm/crlsp.h"
#include "slspm/lspci.h"
#include "slspm/req_node.h"
#include "slspm/ring.h"
#include "slspm/walk.h"
#include "tnq/log.h"

namespace {

// Keeps outcomes away from LSPs that have been deleted in the meantime. Key types other than the
// three listed pass as present, and IsKnownKind then keeps them out of the alarm and failure
// handling.
bool HasEntry(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (key.type) {
        case LspKeyType::BiStatic:
            if (TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx)) return true;
            TNQ_ERROR(ctx, "Donot find the slspm cb");
            return false;
        case LspKeyType::StaticCr:
            if (TNQ_SLSPM_GetCrSlspCb(key.slsp.LspNameId, ctx)) return true;
            TNQ_ERROR(ctx, "Donot find the static-cr-lsp cb");
            return false;
        case LspKeyType::Ring:
            // A ring that goes once its release in slices ends is gone already for what its LSPs tell.
            if (TNQ_SLSPM_HasRing(key.ring.RingId, ctx) && !TNQ_SLSPM_IsRingGoing(key.ring.RingId, ctx)) return true;
            TNQ_ERROR(ctx, "Cannot find ring node.(RingId = %u)", key.ring.RingId);
            return false;
        default: return true;
    }
}

// Must name the same key types that HasEntry looks up, because a true result here is taken to mean
// that the entry was found.
bool IsKnownKind(LspKeyType type) {
    return type == LspKeyType::BiStatic || type == LspKeyType::StaticCr || type == LspKeyType::Ring;
}

// Only bidirectional LSPs are reported to TEM from here. The role comes from the entry, as the
// notification does not carry it.
void ReportDownloaded(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.type != LspKeyType::BiStatic) return;
    if (const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx)) {
        TNQ_SLSPM_SendTemSlspReportMsg(entry->LspNameId, LspKeyType::BiStatic, entry->LsrRole, ctx);
    }
}

// Each handler gets the whole notification, since the key alone does not say which segments the
// outcome concerned.
void SetUpAgain(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx) {
    switch (notify.stLspKey.type) {
        case LspKeyType::StaticCr: return TNQ_SLSPM_ReSetupStaticCrLsp(notify, ctx);
        case LspKeyType::BiStatic: return TNQ_SLSPM_ReSetupBiSlsp(notify, ctx);
        case LspKeyType::Ring: TNQ_SLSPM_ReSetupRing(notify, ctx); return;
        default: return;
    }
}

// Gives whether the LSP is up now.
bool ActOnResult(const TNQ_NOTIFY_SLSP_INFO_S& notify, bool known, TNQ_LOCAL_S& ctx) {
    const uint32_t code = Raw(notify.RetCode);
    const uint32_t resource = Raw(notify.ResourceType);
    switch (notify.RetCode) {
        case AnswerCode::Success:
            TNQ_INFO(ctx, "[Alarm] RetCode is %u, Resource type is %u.", code, resource);
            // Success clears resource alarms only when it concerns the out-segment; success for
            // another resource still counts as up but leaves the alarms alone.
            if (known && notify.ResourceType == SlspResource::OutSegment) {
                TNQ_SLSPM_RecoveryResAlarmForLspUp(notify.stLspKey, ctx);
            }
            // Returned for unknown key types too. The caller then finds no up handler for them and
            // ends with TNQ_OK.
            return true;
        case AnswerCode::Failed:
        case AnswerCode::Unavailable:
            if (known) TNQ_ProcTnqiNotifySlspFailure(notify, ctx);
            return false;
        // Does not bring the LSP up or down: TEM gets its report and the LSP's state stays as it
        // was.
        case AnswerCode::InvalidLsp: ReportDownloaded(notify.stLspKey, ctx); return false;
        // Refused and granted differ only in the alarm mode, raise or clear. Neither changes the
        // LSP's state, hence the false below.
        case AnswerCode::ResourceRefused:
        case AnswerCode::ResourceGranted:
            TNQ_INFO(ctx, "[Alarm] RetCode is %u, Resource type is %u.", code, resource);
            if (known) {
                const SlspAlarmMode mode =
                    notify.RetCode == AnswerCode::ResourceRefused ? SlspAlarmMode::Raise : SlspAlarmMode::Clear;
                TNQ_SLSPM_ProcResourceAlarm(notify.stLspKey, notify.ResourceType, mode, ctx);
            }
            return false;
        default: return false;
    }
}

}  // namespace

// Sorts an outcome in three steps: the entry must exist, the message type decides what is done,
// and only an outcome that leaves up set goes on to the up handlers at the end.
Result TNQ_SLSPM_RecvTnqNotifySlspInfo(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    const TNQ_LSP_KEY_S& key = notify.stLspKey;
    TNQ_INFO(ctx, "SLSPM recv TNQ-LSPC notify lsp-info(LspKey(%s), MsgType: 0x%x, RetCode: 0x%x, ResourceType: %u).",
             LspKeyText(key).c_str(), Raw(notify.ucMsgType), Raw(notify.RetCode), Raw(notify.ResourceType));
    if (!HasEntry(key, ctx)) return TNQ_OK;
    const bool known = IsKnownKind(key.type);

    bool up = false;
    switch (notify.ucMsgType) {
        case SlspNotifyType::Result: up = ActOnResult(notify, known, ctx); break;
        case SlspNotifyType::Reset:
            // A reset with any other code is ignored. Both cases return here, as setting up again
            // brings its own outcome later or within this call.
            if (notify.RetCode == AnswerCode::Success) SetUpAgain(notify, ctx);
            return TNQ_OK;
        // A preemption is reported down inside this call and leaves up false, so the code below
        // does not report it a second time.
        case SlspNotifyType::Released: TNQ_SLSPM_ProcTnqNotifyPreemptLsp(notify.RetCode, notify, up, ctx); break;
        case SlspNotifyType::Ignored: break;
        default: TNQ_ERROR(ctx, "Unknow NotifySlspInfo, ucMsgType=%u", Raw(notify.ucMsgType)); break;
    }
    if (!up) return TNQ_OK;
    // The 1 reports the LSP up, as the 0 in the preemption handling reports it down. Rings have no
    // up handler here and fall through to TNQ_OK.
    if (key.type == LspKeyType::BiStatic) return TNQ_SLSPM_ProcTnqNotifyBiSlspInfo(notify, 1, ctx);
    if (key.type == LspKeyType::StaticCr) return TNQ_SLSPM_ProcTnqNotifyStaticCrLspInfo(notify, 1, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcTnqNotifyPreemptLsp(AnswerCode code, const TNQ_NOTIFY_SLSP_INFO_S& notify, bool& up,
                                         TNQ_LOCAL_S& ctx) {
    // Success means the LSP survives, so this only sets the flag and leaves the reporting to the
    // caller. Codes other than Success and Preempted leave the flag untouched.
    if (code == AnswerCode::Success) {
        up = true;
        return TNQ_OK;
    }
    if (code != AnswerCode::Preempted) return TNQ_OK;
    up = false;
    switch (notify.stLspKey.type) {
        case LspKeyType::BiStatic: return TNQ_SLSPM_ProcTnqNotifyBiSlspInfo(notify, 0, ctx);
        case LspKeyType::StaticCr: return TNQ_SLSPM_ProcTnqNotifyStaticCrLspInfo(notify, 0, ctx);
        case LspKeyType::Ring: return TNQ_SLSPM_ProcTnqNotifyRingDown(notify, 0, ctx);
        default: return TNQ_OK;
    }
}

// Lowers the stored state without sending a down report. Rings and other key types are left as
// they are.
void TNQ_ProcTnqiNotifySlspFailure(const TNQ_NOTIFY_SLSP_INFO_S& notify, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = notify.stLspKey;
    if (key.type == LspKeyType::StaticCr) {
        if (TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(key.slsp.LspNameId, ctx)) crLsp->ucLspState = 0;
        return;
    }
    if (key.type != LspKeyType::BiStatic) return;
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx);
    if (!entry) return;
    // Outside direct mode the cross-connect is released first and then both directions are marked
    // down. In direct mode nothing is released and only the failed direction is lowered.
    if (!TNQ_SLSPM_IsDirectMode(ctx)) {
        TNQ_REL_LSP_MSG_S release{};
        TNQ_SLSPM_FillReleaseBiSlspXc(release, *entry, key.slsp.direction, ctx);
        TNQ_LSPCI_ProcRvsLspXcRelease(release, ctx);
        // The release may have reported back; the entry stays, but look it up again all the same.
        entry = TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx);
        if (!entry) return;
        entry->forward.ucLspState = entry->backward.ucLspState = 0;
    } else {
        // Maps whatever is not Forward to Backward, so Side is asked for one of the two directions
        // it is used with elsewhere in this function.
        const SlspDirection failed =
            key.slsp.direction == SlspDirection::Forward ? SlspDirection::Forward : SlspDirection::Backward;
        entry->Side(failed).ucLspState = 0;
    }
    // The LSP as a whole counts as down as soon as one direction has failed, even if in direct
    // mode the other keeps its state.
    entry->ucLspState = 0;
}

// ---- TEM's bindings ----

Result TNQ_SLSPM_RecvMsgAddSlspReqNode(const Tlv& tlv, uint32_t, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_REQ_NODE_IMAGE_S request{};
    // A TLV that cannot be decoded is the one failure the caller learns of; nothing is bound in
    // that case.
    if (TNQ_SLSPM_DecSlspReqNodeTlv(tlv, request, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode the delete slsp request node failed.");
        return TNQ_ERR_MSG_LENGTH;
    }
    // Its answer, when there is one, says how it went.
    TNQ_SLSPM_ProcAddSlspReqNode(request, ctx);
    return TNQ_OK;
}

// Follows the same pattern as adding a binding: only a decoding failure reaches the caller, and
// what the removal itself finds is not reported through the result.
Result TNQ_SLSPM_RecvMsgDelSlspReqNode(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_REQ_NODE_IMAGE_S request{};
    if (TNQ_SLSPM_DecDelSlspReqNodeTlv(tlv, request, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Decode the delete slsp request node failed.");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_SLSPM_ProcDelSlspReqNode(request, ctx);
    return TNQ_OK;
}
