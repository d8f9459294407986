// The loopback of a bidirectional static LSP, an action of the configuration: both directions are looped back
// at the engines, whose static-LSP entry carries the flag, and the loopback alarm is raised, to be cleared
// by the action again, by its clear timer or by a switchover.
//
// Also the fault-detection agent's messages about the egress OAM of static LSPs: acknowledgements are checked
// against the outstanding subscription, and the state goes to the egress OAM of the LSP's key.
#include "slspm/loopback.h"

#include "display/black_box.h"
#include "fes/feature_download.h"
#include "frame/timers.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "liveness/gfd.h"
#include "liveness/gfdi_codec.h"
#include "liveness/gfdi_entry.h"
#include "slspm/alarm.h"
#include "store/lsp_lookup.h"
#include "store/oam.h"

namespace {

constexpr uint8_t kLoopbackOn = 1;
constexpr uint32_t kSecondsPerMinute = 60;

TNQ_LSP_KEY_S EgressOamKey(const GfdiSlspRecord& record) { return MakeStaticCrLspKey(record.value.SLspNameIndex); }

EgressOamSubject SubjectOf(const GfdiSlspRecord& record) { return {false, 0, 0, record.value.SLspNameIndex}; }

void BackUp(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbBiSlspInfo(entry.LspNameId, TNQ_RB_UPDATE_BISLSP, ctx);
    TNQ_COR_KOT_BackupBiSlspInfo(entry, ctx);
}

}  // namespace

void TNQ_SLSPM_DownloadBiSlspToAllFes(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    for (SlspDirection direction : kBothSlspDirections) {
        if (TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, direction), ctx)) {
            TNQ_DownloadToAllFESForSlsp(*lsp, FESI_OPER_UPDATE, ctx);
        }
    }
}

Result TNQ_ProcBiLspLoopback(const cfgi::LoopbackAction& action, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = action.LspNameIndex;
    TNQ_INFO(ctx, "Receive Bi lsp loopback command by Dom.loopback is %u, lspNameindex is %u", action.loopback, nameId);
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Can not find bi lsp entry.");
        return TNQ_OK;
    }
    if (!TNQ_GetLspCbByKey(MakeBiStaticLspKey(nameId, SlspDirection::Forward), ctx)) {
        TNQ_ERROR(ctx, "Can not find bi forward xc.");
        return TNQ_OK;
    }
    if (!TNQ_GetLspCbByKey(MakeBiStaticLspKey(nameId, SlspDirection::Backward), ctx)) {
        TNQ_ERROR(ctx, "Can not find bi backward xc.");
        return TNQ_OK;
    }
    const TNQ_SLSPM_ALARM_KEY_S alarm = TNQ_SLSPM_LoopbackAlarmKey(nameId);
    if (action.loopback == kLoopbackOn) {
        entry->ucLoopbackFlag = kLoopbackOn;
        TNQ_SLSPM_AddAlarm(alarm, 0, 0, 0, ctx);
        TNQ_SLSPM_CreateLoopbackAlarmClearTimer(nameId, ctx.config.uiLoopbackClTime, ctx);
        entry->loopbackStartTime = static_cast<uint32_t>(ZOK_SystimeMs() / 1000);
        entry->loopbackAutoClearTime = ctx.config.uiLoopbackClTime;
    } else {
        entry->ucLoopbackFlag = 0;
        TNQ_SLSPM_RecoverDelAlarm(alarm, ctx);
        if (entry->loopbackAlarmTimer) {
            TNQ_INFO(ctx, "delete loopback alarm clear timer.");
            TNQ_DeleteTimer(entry->loopbackAlarmTimer, ctx);
        }
    }
    TNQ_SLSPM_DownloadBiSlspToAllFes(nameId, ctx);
    BackUp(*entry, ctx);
    return TNQ_OK;
}

// The engines had the flag from the old master; they are told that it is off. Their object of the LSP names both
// directions and is withdrawn only while both are there, so a direction left alone (its other was released since
// the loopback began) downloads nothing: the LSP's next whole install sends the object without the loopback.
void TNQ_SLSPM_ProcessBiLoopbackForSmooth(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (entry.ucLoopbackFlag != kLoopbackOn) return;
    entry.ucLoopbackFlag = 0;
    TNQ_INFO(ctx, "Clear loopback flag and clear alarm.");
    TNQ_SLSPM_ClearLoopbackAlarmForSmooth(TNQ_SLSPM_LoopbackAlarmKey(entry.LspNameId), ctx);
    const uint32_t nameId = entry.LspNameId;
    if (TNQ_GetLspCbByKey(MakeBiStaticLspKey(nameId, SlspDirection::Forward), ctx) &&
        TNQ_GetLspCbByKey(MakeBiStaticLspKey(nameId, SlspDirection::Backward), ctx)) {
        TNQ_SLSPM_DownloadBiSlspToAllFes(nameId, ctx);
    }
    BackUp(entry, ctx);
}

uint32_t TNQ_SLSPM_LoopbackSecondsLeft(const TNQ_SLSPM_BISTATICLSP_S& entry) {
    const auto now = static_cast<uint32_t>(ZOK_SystimeMs() / 1000);
    return entry.loopbackAutoClearTime * kSecondsPerMinute - (now - entry.loopbackStartTime);
}

// ---- Egress OAM ----

Result TNQ_ProcGFDEgressOamSlspSubsAck(const GfdiSlspRecord& record, const GfdiLinkAlarm& alarm,
                                       TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiEgressOamSlspSubsAck(record, alarm, mismatch, ctx) != TNQ_OK) return TNQ_ERR;
    const TNQ_LSP_KEY_S key = EgressOamKey(record);
    if (TNQ_VerifyGfdiEgressOamSubsMsg(key, TNQ_GFD_SUBSCRIBE_STATIC_CR_LSP, ctx) != TNQ_OK) return TNQ_OK;
    TNQ_INFO(ctx, "Process gfd egress oam subs ack msg OK.[LspNameIndex=0x%x]", record.value.SLspNameIndex.value());
    TNQ_ProcEgressOamGfdNotify(key, record.value.State, alarm, mismatch, ifInfo, ctx);
    return TNQ_OK;
}

Result TNQ_ProcGFDEgressOamSlspUnSubsAck(const Tlv& tlv, const GfdiSlspRecord& record, TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckMsgGfdiEgressOamSlspUnSubsAck(tlv, ctx) != TNQ_OK) return TNQ_ERR;
    if (TNQ_VerifyGfdiEgressOamSubsMsg(EgressOamKey(record), TNQ_GFD_UNSUBSCRIBE_STATIC_CR_LSP, ctx) == TNQ_OK) {
        TNQ_INFO(ctx, "Process gfd egress oam subs ack msg OK.[LspNameIndex=0x%x]", record.value.SLspNameIndex.value());
    }
    return TNQ_OK;
}

namespace {

// Decodes the record of a static CR-LSP that GFD sends with its alarm, mismatches and interface, notes it in
// the black box as a subscription's, and hands it on.
template <class Then>
Result WithSubscribedRecord(const Tlv& tlv, TNQ_LOCAL_S& ctx, Then then) {
    GfdiSlspRecord record{};
    GfdiLinkAlarm alarm{};
    GfdiIfInfo ifInfo{};
    MismatchCopies mismatch;
    if (Result result = TNQ_DecTlvGfdSlsp(tlv, record, alarm, &mismatch.records, &ifInfo, ctx); result != TNQ_OK) {
        return result;
    }
    TNQ_RecordNotifyGfdEgressOamInfoBlackBox(SubjectOf(record),
                                             OamAlarm{alarm.AlarmType, alarm.DetectType, alarm.uiFeNodeId},
                                             BlackBoxDirection::Receive, BlackBoxEvent::Subscribe, ctx);
    return then(record, alarm, mismatch.records, ifInfo);
}

}  // namespace

Result TNQ_ProcSLspGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return WithSubscribedRecord(tlv, ctx,
                                [&](const auto& record, const auto& alarm, auto& mismatch, const auto& ifInfo) {
                                    return TNQ_ProcGFDEgressOamSlspSubsAck(record, alarm, mismatch, ifInfo, ctx);
                                });
}

Result TNQ_ProcSLspGfdUnSubsAck(Bytes, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    GfdiSlspRecord record{};
    GfdiLinkAlarm alarm{};
    if (Result result = TNQ_DecTlvGfdSlsp(tlv, record, alarm, nullptr, nullptr, ctx); result != TNQ_OK) {
        return result;
    }
    TNQ_RecordNotifyGfdEgressOamInfoBlackBox(SubjectOf(record), std::nullopt, BlackBoxDirection::Receive,
                                             BlackBoxEvent::Unsubscribe, ctx);
    return TNQ_ProcGFDEgressOamSlspUnSubsAck(tlv, record, ctx);
}

Result TNQ_ProcSlspGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    return WithSubscribedRecord(
        tlv, ctx, [&](const auto& record, const auto& alarm, auto& mismatch, const auto& ifInfo) {
            TNQ_ProcEgressOamGfdNotify(EgressOamKey(record), record.value.State, alarm, mismatch, ifInfo, ctx);
            return TNQ_OK;
        });
}
