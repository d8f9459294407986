// The cross-connects of one direction of a bidirectional static LSP, asked of LSP control, and what LSP
// control reports back about them. The manager never builds a cross-connect itself: it fills LSP control's
// records for a direction and hands them over. Only the master asks; a release on the standby still sets the
// entry down and records it.
#include "slspm/bi_xc.h"

#include "client/send.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "slspm/bi_lsp.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "tnq/log.h"

namespace {

const char* DirectionName(SlspDirection direction) {
    return direction == SlspDirection::Forward ? "Forward" : "Backward";
}

// The request record of one direction, or of a static CR-LSP, made where it is used.
struct RequestOf : TNQ_COMMON_LSP_MSG_S {
    // The base is zeroed before it is filled, which the filler depends on. A temporary made in a
    // call's argument list lives until that call returns, so LSP control can read it for the whole
    // call but must not keep a reference to it.
    RequestOf(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx)
        : TNQ_COMMON_LSP_MSG_S{} {
        TNQ_SLSPM_FillCommonBisLspXc(*this, entry, direction, ctx);
    }
    RequestOf(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) : TNQ_COMMON_LSP_MSG_S{} {
        TNQ_SLSPM_FillCommonStaticCrLspXc(*this, crLsp, ctx);
    }
};

TNQ_REL_LSP_MSG_S ReleaseOf(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    TNQ_REL_LSP_MSG_S release{};
    TNQ_SLSPM_FillReleaseBiSlspXc(release, entry, direction, ctx);
    return release;
}

// Sets only the entry's own state. The state of a direction is set down in
// TNQ_SLSPM_UniSlspReleaseXc, and only on the master.
void SetDownAndRecord(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    entry.ucLspState = 0;
    TNQ_SLSPM_BackUpBiSlsp(entry, ctx);
}

// The configured segments of the notice's direction, against those the notice is about.
bool RunsOnConfiguredSegments(const TNQ_NOTIFY_SLSP_INFO_S& notify, const TNQ_SLSPM_BISTATICLSP_S& entry,
                              TNQ_LOCAL_S& ctx) {
    const SlspDirection direction = notify.stLspKey.slsp.direction;
    const TNQ_SLSPM_UNISTATICLSP_S& own = direction == SlspDirection::Forward ? entry.forward : entry.backward;
    // The direction that runs the other way, whose out-interface is the one this direction arrives
    // on.
    const TNQ_SLSPM_UNISTATICLSP_S& other = direction == SlspDirection::Backward ? entry.forward : entry.backward;
    const TNQ_IN_SEG_KEY_S& in = notify.inSeg;
    const TNQ_OUT_SEG_KEY_S& out = notify.outSeg;
    // All five values have to agree. If forward is configured to leave by 12 and backward by 9, a
    // forward notice must name in-interface 9 and out-interface 12, with forward's labels and next
    // hop. One value left from before a change is enough to make the result false.
    const bool same = in.InLabel == own.InLabel && in.InIfIndex == other.OutIfIndex && out.OutLabel == own.OutLabel &&
                      out.OutIfIndex == own.OutIfIndex && out.NextHopAddr == own.NextHopIpAddr;
    if (same) return true;
    TNQ_DEBUG(ctx, DebugLevel::Error,
              "Inseg/outseg's key is defferent from cfg![inseg: InLabel:%d,InIfIndex:%d][outseg: OutLabel:%d,"
              "OutIfIndex:%d,IP4Addr:0x%x][CfgInseg: InLabel:%d,InIfIndex:%d][CfgOutseg: OutLabel:%d,OutIfIndex:%d,"
              "IP4Addr:0x%x]",
              in.InLabel, in.InIfIndex, out.OutLabel, out.OutIfIndex, out.NextHopAddr, own.InLabel, other.OutIfIndex,
              own.OutLabel, own.OutIfIndex, own.NextHopIpAddr);
    return false;
}

}  // namespace

void TNQ_SLSPM_BackUpBiSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BackUpBiSlsp(entry, true, ctx);
}

// The changed flag governs only the message to the standby; the stored record is written on each
// call, whether something changed or not.
void TNQ_SLSPM_BackUpBiSlsp(const TNQ_SLSPM_BISTATICLSP_S& entry, bool changed, TNQ_LOCAL_S& ctx) {
    if (changed && ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbBiSlspInfo(entry.LspNameId, TNQ_RB_UPDATE_BISLSP, ctx);
    TNQ_COR_KOT_BackupBiSlspInfo(entry, ctx);
}

void TNQ_SLSPM_BiSlspReleaseAndSetDown(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    // The release may free the entry in the tree.
    const uint32_t nameId = entry.LspNameId;
    // The id and the role are copied before the release, so that the report at the end can be sent
    // even when the entry is gone by then.
    const NodeRole role = entry.LsrRole;
    TNQ_SLSPM_BiSlspReleaseXc(entry, ctx);
    // The entry is looked up again by its id, because the reference passed in may no longer be
    // valid.
    if (TNQ_SLSPM_BISTATICLSP_S* still = TNQ_SLSPM_GetBiSlspCb(nameId, ctx)) {
        // The directions are set down here as well, since on the standby the release returns
        // before it touches them.
        still->forward.ucLspState = still->backward.ucLspState = still->ucLspState = 0;
        still->upTime = {};
        TNQ_SLSPM_BackUpBiSlsp(*still, ctx);
    }
    TNQ_SLSPM_SendTemSlspReportMsg(nameId, LspKeyType::BiStatic, role, ctx);
}

// On the standby this returns TNQ_OK without asking, so success does not prove that a connect was
// requested. The other requests below follow the same rule.
Result TNQ_SLSPM_UniSlspConnectXc(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    RequestOf request(entry, direction, ctx);
    // Counts the requests made, before their result is known, so refused ones are included.
    ++ctx.slspm.connectsAsked;
    return TNQ_LSPCI_ProcCommonLspXcResv(request, ctx);
}

Result TNQ_SLSPM_UniSlspGetSlspXcInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, SlspXcInfo& info,
                                      TNQ_LOCAL_S& ctx) {
    // On the standby info is left as the caller passed it, so it needs initial values that make
    // sense without an answer.
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    return TNQ_LSPCI_ProcGetSlspXcInfo(RequestOf(entry, direction, ctx), &info.ready, &info.bandwidth, &info.inLabel,
                                       ctx);
}

Result TNQ_SLSPM_UniSlspGetXcBackupLabelInfo(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction,
                                             RingBackupLabelState& state, uint32_t& backupLabel, TNQ_LOCAL_S& ctx) {
    // As above, state and backupLabel keep the caller's values on the standby.
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    return TNQ_LSPCI_ProcGetSlspXcBackupLabelInfo(RequestOf(entry, direction, ctx), state, backupLabel, ctx);
}

Result TNQ_SLSPM_SendAllocSpecifyRingBackupLabelMsg(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction,
                                                    uint32_t backupLabel, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    return TNQ_LSPCI_ProcSendAllocSpecifyRingBackupLabelMsg(RequestOf(entry, direction, ctx), backupLabel, ctx);
}

Result TNQ_SLSPM_UniSlspUpdateXc(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    return TNQ_LSPCI_ProcCommonLspXcUpdate(RequestOf(entry, direction, ctx), ctx);
}

Result TNQ_SLSPM_UniSlspReleaseXc(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "SLSPM release uni-slsp xc: LspNameId: 0x%x, Direct: %s.", entry.LspNameId, DirectionName(direction));
    (direction == SlspDirection::Forward ? entry.forward : entry.backward).ucLspState = 0;
    return TNQ_LSPCI_ProcCommonLspXcRelease(ReleaseOf(entry, direction, ctx), ctx);
}

// Unlike a plain release this leaves the states alone and takes the entry as const: the LSP stays
// in service on its new segments while the former ones are let go.
Result TNQ_SLSPM_UniSlspRelXcForUpd(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "SLSPM release uni-slsp xc for update: LspNameId: 0x%x, Direct: %s.", entry.LspNameId,
             DirectionName(direction));
    return TNQ_LSPCI_ProcCommonLspXcRelForUpd(ReleaseOf(entry, direction, ctx), ctx);
}

Result TNQ_SLSPM_BiSlspReleaseXc(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "SLSPM release bi-slsp xc(LspNameId: 0x%x)", entry.LspNameId);
    // Adding the results makes sure that both directions are released, where a short-circuit would
    // skip the second after a failure. C++ does not fix which operand runs first, so neither
    // release may depend on the other.
    const Result result = TNQ_SLSPM_UniSlspReleaseXc(entry, SlspDirection::Forward, ctx) +
                          TNQ_SLSPM_UniSlspReleaseXc(entry, SlspDirection::Backward, ctx);
    SetDownAndRecord(entry, ctx);
    return result;
}

// Releases one direction but sets the whole entry down, as a bidirectional LSP with one direction
// gone is not up. The other direction keeps its cross-connect and its state.
Result TNQ_SLSPM_UnilspReleaseXc(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "SLSPM release uni-slsp xc(LspNameId: 0x%x, direct: %u)", entry.LspNameId, Raw(direction));
    const Result result = TNQ_SLSPM_UniSlspReleaseXc(entry, direction, ctx);
    SetDownAndRecord(entry, ctx);
    return result;
}

Result TNQ_SLSPM_StaticCrLSPGetXcBackupLabelInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, RingBackupLabelState& state,
                                                 uint32_t& backupLabel, TNQ_LOCAL_S& ctx) {
    // A static CR-LSP has no direction to choose, but the rule for the standby is the same: both
    // outputs stay untouched.
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    return TNQ_LSPCI_ProcGetSlspXcBackupLabelInfo(RequestOf(crLsp, ctx), state, backupLabel, ctx);
}

Result TNQ_SLSPM_SendAllocSpecifyStaticCrLspRingBackupLabelMsg(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                                               uint32_t backupLabel, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_OK;
    return TNQ_LSPCI_ProcSendAllocSpecifyRingBackupLabelMsg(RequestOf(crLsp, ctx), backupLabel, ctx);
}

Result TNQ_SLSPM_ProcTnqNotifyBiSlspInfo(const TNQ_NOTIFY_SLSP_INFO_S& notify, uint8_t xcState, TNQ_LOCAL_S& ctx) {
    const StaticLspId& key = notify.stLspKey.slsp;
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Can not find BiSlspEntry when notify.[LspNameId:%u, Direct:%u]", key.LspNameId,
                  Raw(key.direction));
        return TNQ_OK;
    }
    // The old state has to be read before the notice is applied, because the next call may
    // overwrite it and the comparison after it needs both values.
    const uint8_t oldState = entry->ucLspState;
    TNQ_SLSPM_ProcBiSlspState(*entry, key.direction, xcState, ctx);
    const uint32_t change = TNQ_SLSPM_ProcBiSLspStateChange(oldState, *entry, ctx);
    // An LSP that was up and still is up has no change to act on, yet it is reported to TEM again
    // and sent to the standby. One that stays down gets neither from here.
    const bool stayedUp = change == 0 && oldState == 1 && entry->ucLspState == 1;
    if (stayedUp) TNQ_SLSPM_SendTemSlspReportMsg(entry->LspNameId, LspKeyType::BiStatic, entry->LsrRole, ctx);
    if ((change != 0 || stayedUp) && ctx.ha.BacksUpChanges()) {
        TNQ_SLSPM_SendRbBiSlspInfo(entry->LspNameId, TNQ_RB_UPDATE_BISLSP, ctx);
    }
    // Stored on each notice, even when the entry's state is the same, as a single direction may
    // have changed beneath it.
    TNQ_COR_KOT_BackupBiSlspInfo(*entry, ctx);

    // Until the configuration is complete there are no full configured segments to compare the
    // notice with, so nothing may be released on its account.
    if (!TNQ_SLSPM_IsBiSlspComplete(*entry, ctx)) return TNQ_OK;
    // The cross-connect now runs on the configured segments: those it had before a change can go. Only direct
    // mode keeps them until then, but the walks may have taken over since, so they go whatever the mode is now.
    if (RunsOnConfiguredSegments(notify, *entry, ctx) && xcState == 1) {
        TNQ_SLSPM_UniSlspRelXcForUpd(*entry, key.direction, ctx);
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcTnqNotifyRingDown(const TNQ_NOTIFY_SLSP_INFO_S& notify, uint8_t, TNQ_LOCAL_S& ctx) {
    // The key is read as a ring key here, not as an LSP key, so this handler fits only notices
    // about rings.
    const uint32_t ringId = notify.stLspKey.ring.RingId;
    if (!TNQ_SLSPM_HasRing(ringId, ctx)) {
        TNQ_ERROR(ctx, "Can not find ring Entry. [uiRingId:%u]", ringId);
        return TNQ_OK;
    }
    // The failure is passed on as an input to the ring's bandwidth state machine, which decides
    // what follows; no LSP entry is changed directly here.
    TNQ_SLSPM_RingBwFsm(ringId, TNQ_RING_BW_INPUT_FAIL, ctx);
    return TNQ_OK;
}
