// Bidirectional static LSPs from their configuration to a pair of cross-connects, and their state after.
//
// Each change of a direction ends in one decision, taken only on the master: in direct mode a complete entry
// is connected at once; otherwise the walk timer connects it. LSP control answers later, or before the
// request returns, through the notifications, which set a direction's cross-connect state; the entry is up
// only while both directions are. The delete-alls spare what was configured after they were asked for.
#include "slspm/bi_lsp.h"

#include <utility>

#include "channels/route.h"
#include "client/send.h"
#include "fes/feature_download.h"
#include "frame/jobs.h"
#include "frame/timers.h"
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/lsp_control.h"
#include "slspm/alarm.h"
#include "slspm/bi_xc.h"
#include "slspm/lspci.h"
#include "slspm/recovery.h"
#include "slspm/ring.h"
#include "slspm/walk.h"
#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "tnq/wire/tnqhai.h"

namespace {

// A slice that passes over what it leaves visits at most this many times its quota.
constexpr uint32_t kVisitsPerQuota = 10;
// Each deleted entry releases two cross-connects: a slice of the delete-all deletes no more than this many, so
// that it stays within a few milliseconds however many there are.
constexpr uint32_t kBiDeletionsPerSlice = 64;

bool IsDirectMode(const TNQ_LOCAL_S& ctx) { return ctx.config.uiDownloadXcType == 1; }

void BackUp(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbBiSlspInfo(entry.LspNameId, TNQ_RB_UPDATE_BISLSP, ctx);
    TNQ_COR_KOT_BackupBiSlspInfo(entry, ctx);
}

void Report(uint32_t lspNameId, NodeRole role, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_SendTemSlspReportMsg(lspNameId, LspKeyType::BiStatic, role, ctx);
}

// Whether the LSP was in loopback.
bool StopLoopback(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const bool looped = std::exchange(entry.ucLoopbackFlag, 0) == 1;
    if (entry.loopbackAlarmTimer != 0) {
        TNQ_INFO(ctx, "delete loopback alarm clear timer.");
        TNQ_DeleteTimer(entry.loopbackAlarmTimer, ctx);
    }
    return looped;
}

TNQ_JOB_KEY_S BiSlspDeleteAllKey(const TNQ_LOCAL_S& ctx) {
    return {TNQ_JOB_TYPE_BATCH_DELETE_BISLSP, 0, ctx.self.TnqCid};
}

// Whether the delete-all job that runs on this board will delete an entry of this stamp.
bool IsLeftToDeleteAll(const SlspConfigurationStamp& stamp, TNQ_LOCAL_S& ctx) {
    const TNQ_JOB_CB_S* job = TNQ_FindJobCb(BiSlspDeleteAllKey(ctx), ctx);
    return job && !TNQ_SLSPM_IsCfgSeqNewer(stamp, {job->uiCfgSeqHigh, job->uiCfgSeqLow});
}

enum class Install { Direct, DirectRing, ByTimer };

Install Decide(const TNQ_SLSPM_BISTATICLSP_S& entry, uint32_t shutdown, TNQ_LOCAL_S& ctx) {
    if (!IsDirectMode(ctx) || shutdown == 1) return Install::ByTimer;
    if (TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Forward, ctx) &&
        TNQ_SLSPM_CheckIsAllCfgForBiSlsp(entry, SlspDirection::Backward, ctx)) {
        return Install::Direct;
    }
    return TNQ_SLSPM_CheckIsAllCfgForBiSlspEntryRing(entry, ctx) ? Install::DirectRing : Install::ByTimer;
}

void Connect(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_ProcBiSlspMtu(entry, direction, ctx);
    TNQ_SLSPM_UniSlspConnectXc(entry, direction, ctx);
}

// The TE-link check of the directions to connect, or of both.
bool TeLinksPass(const TNQ_SLSPM_BISTATICLSP_S& entry, std::span<const SlspDirection> directions, TNQ_LOCAL_S& ctx) {
    for (SlspDirection direction : directions) {
        if (TNQ_SLSPM_checkOutIfTeLinkForUniSlsp(entry, direction, ctx) != TNQ_OK) return false;
    }
    return true;
}

// The install decision after a creation: false when the TE-link check stopped it.
bool InstallCreated(TNQ_SLSPM_BISTATICLSP_S& entry, std::span<const SlspDirection> directions, TNQ_LOCAL_S& ctx) {
    switch (Decide(entry, TNQ_GetBiTnlShutdownState(entry, ctx), ctx)) {
        case Install::Direct:
            TNQ_INFO(ctx, "PTN,download XC directly(LspNameId: 0x%x).", entry.LspNameId);
            if (!TeLinksPass(entry, directions, ctx)) return false;
            break;
        case Install::DirectRing:
            TNQ_INFO(ctx, "PTN slsp enter ring,download XC directly(LspNameId: 0x%x).", entry.LspNameId);
            break;
        case Install::ByTimer:
            TNQ_DEBUG(ctx, DebugLevel::Timer, "Download XC with timer(LspNameId: 0x%x).", entry.LspNameId);
            return true;
    }
    // LSP control may answer inside the request and release the entry's other side: find it again by key.
    const uint32_t lspNameId = entry.LspNameId;
    for (SlspDirection direction : directions) {
        TNQ_SLSPM_BISTATICLSP_S* current = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
        if (!current) break;
        Connect(*current, direction, ctx);
    }
    return true;
}

// The engines hold an LSP's object while both its cross-connects are there, and the object carries the entry's
// loopback and session. A delete whose release waits for the standby leaves the cross-connects, and with them the
// object, looped still, and an LSP configured again meanwhile takes them over without downloading an object of its
// own. So a delete that ends a loopback, of a direction or of the whole, and an entry configured in place of a
// deleted one, send the object again; the release's delete, when it comes, takes its place.
void ResendLeftObject(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_LSP_CB_S* forward = TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), ctx);
    if (!forward || !TNQ_GetBiSlspRvsLspCb(forward->key, ctx) || TNQ_IsUncarriedStaticIngress(*forward, ctx)) return;
    TNQ_DownloadToAllFESForSlsp(*forward, FESI_OPER_UPDATE, ctx);
}

}  // namespace

void TNQ_ProcLspLoopBackAlm(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (entry.ucLoopbackFlag != 1) return;
    TNQ_INFO(ctx, "LoopbackFlag is TRUE,trigger alarm. [uiLspNameId:%d]", entry.LspNameId);
    TNQ_SLSPM_AddStaticLspAlarm(TNQ_SLSPM_LoopbackAlarmKey(entry.LspNameId), ctx);
}

// The common start of every creation of a direction: its configured values and its indexes.
Result TNQ_SLSPM_CreateUniSlsp(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& side, TNQ_LOCAL_S& ctx) {
    const StaticLspId key{data.uiLspNameIndex, data.enDirectFlag};
    TNQ_SLSPM_ConvertUniSlspCfg2Data(data, side, ctx);
    // The ring node is referenced only once the direction has its node: one without labels gets none, and its
    // reference would never be given back.
    if (Result result = TNQ_SLSPM_CreateUniSlspNode(side, key, ctx); result != TNQ_OK) return result;
    if (side.EnterRingId != 0 && side.EnterSinkNodeId != 0) {
        TNQ_SLSPM_RingNodeRefCountAdd(side.EnterRingId, side.EnterSinkNodeId, ctx);
    }
    if (Result result = TNQ_SLSPM_AddUniSlspNode2IfTree(key, side.OutIfIndex, ctx); result != TNQ_OK) return result;
    if (side.OutIfIndex == 0 || side.OutIfIndex == TNQ_SLSP_UNSET) {
        return TNQ_ProcRm4SubscribeRoute({RouteUserType::BiSlspDirection, key.LspNameId, Raw(key.direction)},
                                         side.NextHopIpAddr, ctx);
    }
    return TNQ_OK;
}

uint32_t TNQ_GetBiTnlShutdownState(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    if (const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(entry.LspNameId, ctx)) {
        TNQ_INFO(ctx, "ReqNode exist. [TnlNameId:%d,slspNameId:%d,ShutdownState:%u]", node->TnlNameId, entry.LspNameId,
                 entry.bShutdownState);
        return entry.bShutdownState;
    }
    TNQ_INFO(ctx, "Can not find pstReqNode, [LspNameId:%d]", entry.LspNameId);
    entry.bShutdownState = 0;
    return 0;
}

// ---- The LSP as a whole ----

Result TNQ_SLSPM_ProcCreateBiSlsp(const TNQ_CFG_BI_SLSP_S& data, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Create BiSlsp [uiLspNameid:%d].", data.uiLspNameIndex);
    // An LSP that a running delete-all has still to delete is added anew, not kept as it was: the delete-all
    // came first, and would otherwise take the LSP just added with it.
    if (const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(data.uiLspNameIndex, ctx);
        entry && IsLeftToDeleteAll(entry->stamp, ctx)) {
        TNQ_SLSPM_ProcDeleteBiSlsp(data.uiLspNameIndex, ctx);
    }
    TNQ_SLSPM_BISTATICLSP_S* created = nullptr;
    const Result result = TNQ_SLSPM_CreateBiSlspEntry(TNQ_SLSPM_BiSlspSourceOf(data), created, ctx);
    if (result != TNQ_OK || !created) return result;
    ResendLeftObject(data.uiLspNameIndex, ctx);
    return TNQ_SLSPM_ProcCfgUniSlspWithBiSlsp(data.uiLspNameIndex, ctx);
}

Result TNQ_SLSPM_ProcUpdateBiSlsp(const TNQ_CFG_BI_SLSP_S& data, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Update BiSlsp [LspNameid:%d,Mtu:%d].", data.uiLspNameIndex, data.uiMtu);
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(data.uiLspNameIndex, ctx);
    if (!entry) {
        TNQ_ERROR(ctx, "Can not find BiSlspEntry. [uiLspNameId:%d]", data.uiLspNameIndex);
        return TNQ_ERR_FAILED;
    }
    entry->stamp = TNQ_SLSPM_CurrentConfigurationStamp(ctx);
    if (entry->TunnelId != data.usTunnelId || entry->IngressLsrId != data.stIngressLsrId ||
        entry->EgressLsrId != data.stEgressLsrId) {
        entry->TunnelId = data.usTunnelId;
        entry->IngressLsrId = data.stIngressLsrId;
        entry->EgressLsrId = data.stEgressLsrId;
        const TNQ_LSP_KEY_S forwardKey = MakeBiStaticLspKey(entry->LspNameId, SlspDirection::Forward);
        if (TNQ_LSP_CB_S* lsp = TNQ_FindLspCbForFrr(forwardKey, ctx); lsp && TNQ_GetBiSlspRvsLspCb(lsp->key, ctx)) {
            TNQ_DownloadToAllFESForSlsp(*lsp, FESI_OPER_UPDATE, ctx);
        }
    }
    const bool firmDuctChanged = entry->ucFirmDuctEnable != data.ucFirmDuctEnable;
    const bool mtuChanged = entry->Mtu != data.uiMtu;
    entry->LsrRole = data.enLspLsrRole;
    entry->Mtu = data.uiMtu;
    entry->ucFirmDuctEnable = data.ucFirmDuctEnable;

    const bool installable = IsDirectMode(ctx) && TNQ_SLSPM_IsBiSlspComplete(*entry, ctx);
    if ((firmDuctChanged && entry->ucLspState == 1) || installable) {
        const uint32_t lspNameId = entry->LspNameId;
        for (SlspDirection direction : kBothSlspDirections) {
            TNQ_SLSPM_BISTATICLSP_S* current = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
            if (!current) return TNQ_OK;
            TNQ_SLSPM_ProcBiSlspMtu(*current, direction, ctx);
            TNQ_SLSPM_UniSlspUpdateXc(*current, direction, ctx);
        }
        entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
        if (!entry) return TNQ_OK;
    }
    if (mtuChanged && (entry->LsrRole == NodeRole::Ingress || entry->LsrRole == NodeRole::Egress) &&
        entry->ucLspState == 1) {
        Report(entry->LspNameId, entry->LsrRole, ctx);
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcDeleteBiSlsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (lspNameId == 0) {
        TNQ_ERROR(ctx, "Delete BiScrLsp: uiLspNameID[%d] is invalid.", lspNameId);
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Delete BiScrLsp: uiLspNameID[%d].", lspNameId);
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) {
        TNQ_INFO(ctx, "Delete BiScrLsp: don not find BiSlspEntry uiLspNameId[%d].\r\n", lspNameId);
        return TNQ_OK;
    }
    const bool looped = StopLoopback(*entry, ctx);
    for (SlspDirection direction : kBothSlspDirections) TNQ_SLSPM_ProcDeleteUniSLsp({lspNameId, direction}, ctx);
    if (looped) ResendLeftObject(lspNameId, ctx);
    entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) return TNQ_OK;
    TNQ_COR_KOT_DeleteBiSlspInfo(*entry, ctx);
    TNQ_SLSPM_DeleteBiSlspEntry(*entry, ctx);
    return TNQ_OK;
}

// ---- Directions ----

Result TNQ_SLSPM_ProcCreateOrSetUniSlsp(const TNQ_CFG_UNI_SLSP_S& data, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc unislsp cfg: [uiLspNameId:%d],[enDirectFlag:%d]", data.uiLspNameIndex, Raw(data.enDirectFlag));
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(data.uiLspNameIndex, ctx);
    if (!entry) {
        TNQ_INFO(ctx, "Can not find BiSlspEntry, no need process. [uiLspNameId:%d]", data.uiLspNameIndex);
        return TNQ_OK;
    }
    TNQ_SLSPM_UNISTATICLSP_S& side = data.enDirectFlag == SlspDirection::Forward ? entry->forward : entry->backward;
    if (!side.IsConfigured()) return TNQ_SLSPM_ProcCreateUniSlsp(data, side, ctx);
    return TNQ_SLSPM_ProcUpdateUniSlsp(data, side, ctx);
}

namespace {

// The entry of a direction just configured, with both MTUs set again, on the master only; its loopback
// alarm follows it.
TNQ_SLSPM_BISTATICLSP_S* EntryOfNewDirection(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) {
        TNQ_INFO(ctx, "Can not find BiSlspEntry, no need process. [uiLspNameId:%d]", lspNameId);
        return nullptr;
    }
    for (SlspDirection direction : kBothSlspDirections) TNQ_SLSPM_ProcBiSlspMtu(*entry, direction, ctx);
    if (!TNQ_IsMaster(ctx)) return nullptr;
    TNQ_ProcLspLoopBackAlm(*entry, ctx);
    return entry;
}

}  // namespace

Result TNQ_SLSPM_ProcCreateUniSlsp(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& side, TNQ_LOCAL_S& ctx) {
    const StaticLspId key{data.uiLspNameIndex, data.enDirectFlag};
    TNQ_INFO(ctx, "Create UniSlsp [uiLspNameid:%d,enDirect:%d].", key.LspNameId, Raw(key.direction));
    if (Result result = TNQ_SLSPM_CreateUniSlsp(data, side, ctx); result != TNQ_OK) return result;
    TNQ_INFO(ctx,
             "pstUniSlspCfg->ucOutIfIsTunnel [OutIfIsTunnel:%u], OutifIndex [%u], nexthopaddr [0x%x], outIfType [%u].",
             data.OutIfIsTunnel, data.OutIfIndex, data.NHopCfg, data.OutIfType);
    bool newNextHop = false;
    if (const auto nhp = TNQ_SLSPM_NhpKeyOfConfiguration(data))
        newNextHop = TNQ_SLSPM_EnterNhpTree(side, key, *nhp, ctx);

    TNQ_SLSPM_BISTATICLSP_S* entry = EntryOfNewDirection(key.LspNameId, ctx);
    if (!entry) return TNQ_OK;
    InstallCreated(*entry, kBothSlspDirections, ctx);
    TNQ_SLSPM_ProcUpdateTtsiToTpoam(key.LspNameId, key.direction, ctx);
    // ARP hears of a next hop once, when its node is made: also when a missing TE link leaves the direction to the
    // walk, which installs it later without a word to ARP.
    if (newNextHop) TNQ_ProcAddNextHop(data.OutIfIndex, data.NHopCfg, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcCreateUniSlspXC(const TNQ_CFG_UNI_SLSP_S& data, TNQ_SLSPM_UNISTATICLSP_S& side, TNQ_LOCAL_S& ctx) {
    const StaticLspId key{data.uiLspNameIndex, data.enDirectFlag};
    TNQ_INFO(ctx, "Create UniSlsp only one cx [uiLspNameid:%d,enDirect:%d].", key.LspNameId, Raw(key.direction));
    if (Result result = TNQ_SLSPM_CreateUniSlsp(data, side, ctx); result != TNQ_OK) return result;
    TNQ_SLSPM_BISTATICLSP_S* entry = EntryOfNewDirection(key.LspNameId, ctx);
    if (!entry) return TNQ_OK;
    const SlspDirection only[] = {key.direction};
    const Install install = Decide(*entry, TNQ_GetBiTnlShutdownState(*entry, ctx), ctx);
    if (install == Install::ByTimer) {
        TNQ_DEBUG(ctx, DebugLevel::Timer, "Download XC with timer(LspNameId: 0x%x).", entry->LspNameId);
        TNQ_SLSPM_TimerRefreshBiSlsp(*entry, ctx);
    } else if (!InstallCreated(*entry, only, ctx)) {
        return TNQ_OK;
    }
    TNQ_SLSPM_ProcUpdateTtsiToTpoam(key.LspNameId, key.direction, ctx);
    return TNQ_OK;
}

namespace {

// What the delete of a direction and the delete of its cross-connect alone share.
TNQ_SLSPM_BISTATICLSP_S* UnlinkDirection(const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Delete UniSLsp: uiLspNameID[%d],enDirect[%u].", key.LspNameId, Raw(key.direction));
    TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
    if (!entry) {
        TNQ_INFO(ctx, "Do not find BiSlspEntry: uiLspNameId[%d].\r\n", key.LspNameId);
        return nullptr;
    }
    TNQ_SLSPM_RecoveryBiResAlarm(entry, ctx);
    TNQ_SLSPM_ProcUpdateTtsiToTpoam(key.LspNameId, key.direction, ctx);
    TNQ_INFO(ctx, "clear loopback alarm when delete bi configure[%d].\r\n", key.LspNameId);
    TNQ_SLSPM_RecoverDelAlarm(TNQ_SLSPM_LoopbackAlarmKey(key.LspNameId), ctx);
    entry = TNQ_SLSPM_GetBiSlspCb(key.LspNameId, ctx);
    if (!entry) return nullptr;
    const TNQ_SLSPM_UNISTATICLSP_S& side = entry->Side(key.direction);
    if (side.EnterRingId != 0 && side.EnterSinkNodeId != 0 && TNQ_SLSPM_GetUniSlspNode(key, ctx)) {
        TNQ_SLSPM_RingNodeRefCountSub(side.EnterRingId, side.EnterSinkNodeId, ctx);
    }
    if (TNQ_SLSPM_UNI_NODE_S* node = TNQ_SLSPM_GetUniSlspNode(key, ctx)) {
        TNQ_SLSPM_DeleteUniSlspNode(*node, ctx);
    } else {
        TNQ_INFO(ctx, "Do not find UniSlspNode: uiLspNameId[%d] enDirect[%d].\r\n", key.LspNameId, Raw(key.direction));
    }
    return entry;
}

}  // namespace

Result TNQ_SLSPM_ProcDeleteUniSLsp(const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BISTATICLSP_S* entry = UnlinkDirection(key, ctx);
    if (!entry) return TNQ_OK;
    TNQ_SLSPM_UNISTATICLSP_S& side = entry->Side(key.direction);
    const TNQ_NHP_KEY_S left = side.nhpKey;
    if (TNQ_SLSPM_LeaveNhpTree(side, key, ctx) && TNQ_IsMaster(ctx)) {
        TNQ_ProcDelNextHop(left.OutIfIndex, left.NextHopAddr, ctx);
    }
    const uint32_t lspNameId = key.LspNameId;
    TNQ_SLSPM_BiSlspReleaseXc(*entry, ctx);
    entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) return TNQ_OK;
    Report(lspNameId, entry->LsrRole, ctx);
    TNQ_SLSPM_ResetUniSlsp(entry->Side(key.direction));
    if (StopLoopback(*entry, ctx)) ResendLeftObject(lspNameId, ctx);
    BackUp(*entry, ctx);
    return TNQ_OK;
}

Result TNQ_SLSPM_ProcDeleteUniSLspXC(const StaticLspId& key, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_BISTATICLSP_S* entry = UnlinkDirection(key, ctx);
    if (!entry) return TNQ_OK;
    const uint32_t lspNameId = key.LspNameId;
    TNQ_SLSPM_UnilspReleaseXc(*entry, key.direction, ctx);
    entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) return TNQ_OK;
    Report(lspNameId, entry->LsrRole, ctx);
    // The direction keeps its place in the next-hop tree: it is configured again at once.
    TNQ_SLSPM_UNISTATICLSP_S& side = entry->Side(key.direction);
    const bool inNhpTree = side.inNhpTree;
    const TNQ_NHP_KEY_S nhpKey = side.nhpKey;
    TNQ_SLSPM_ResetUniSlsp(side);
    side.inNhpTree = inNhpTree;
    side.nhpKey = nhpKey;
    return TNQ_OK;
}

// ---- State ----

void TNQ_SLSPM_ProcBiSlspState(TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, uint8_t xcState,
                               TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_UNISTATICLSP_S& side = direction == SlspDirection::Forward ? entry.forward : entry.backward;
    side.ucLspState = 0;
    bool outIfFailed = false;
    if (TNQ_SLSPM_CheckRequestNode(entry, ctx) != TNQ_OK) {
        TNQ_INFO(ctx, "Check Request Node failed! uiLspNameId:%d,enDirect:%u", entry.LspNameId, Raw(direction));
    } else if (TNQ_SLSPM_CheckUniSlspOutIf(entry, direction, ctx) != TNQ_OK &&
               !TNQ_SLSPM_CheckIsUniSlspEntryRing(entry, direction, ctx)) {
        TNQ_INFO(ctx, "Check Out If failed! uiLspNameId:%d,enDirect:%u", entry.LspNameId, Raw(direction));
        outIfFailed = true;
    } else {
        side.ucLspState = xcState;
    }
    const bool bothUp = entry.forward.ucLspState == 1 && entry.backward.ucLspState == 1;
    if (bothUp && entry.ucLspState == 0) {
        TNQ_INFO(ctx, "lsp state change to up");
        entry.ucLspState = 1;
    } else if (!bothUp && entry.ucLspState == 1) {
        TNQ_INFO(ctx, "lsp state change to down");
        entry.ucLspState = 0;
    }
    if (outIfFailed && !bothUp && entry.ucLspState == 0) {
        entry.upTime = {};
        Report(entry.LspNameId, entry.LsrRole, ctx);
    }
    TNQ_INFO(ctx, "Proc UniSlsp State: LspNameId:%d,Direct:%u,LspState:%u,XcState:%u", entry.LspNameId, Raw(direction),
             entry.ucLspState, xcState);
}

uint32_t TNQ_SLSPM_ProcBiSLspStateChange(uint8_t oldState, TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    constexpr uint32_t kCameUp = 1;
    constexpr uint32_t kWentDown = 2;
    if (entry.ucLspState == oldState) return 0;
    if (oldState != 0) {
        entry.upTime = {};
        TNQ_INFO(ctx, "get up time 0000");
    } else {
        ZOK_GMT_SystimeGet(entry.upTime);
        TNQ_INFO(ctx, "get up time, [%u-%u-%u %u:%u:%u]", entry.upTime.year, entry.upTime.month, entry.upTime.day,
                 entry.upTime.hour, entry.upTime.minute, entry.upTime.second);
    }
    Report(entry.LspNameId, entry.LsrRole, ctx);
    return oldState != 0 ? kWentDown : kCameUp;
}

void TNQ_SLSPM_ProcUpdateTtsiToTpoam(uint32_t lspNameId, SlspDirection direction, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_INFO(ctx, "Proc Update Ttsi To Tpoam: [LspNameId:%d,DirectFlag:%d]", lspNameId, Raw(direction));
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx);
    if (!entry) {
        TNQ_INFO(ctx, "Can not find BiSlspEntry, no need process.[LspNameId:%d]", lspNameId);
        return;
    }
    if (TNQ_SLSPM_CheckUniSlspConfig(*entry, SlspDirection::Forward, ctx) != TNQ_OK ||
        TNQ_SLSPM_CheckUniSlspConfig(*entry, SlspDirection::Backward, ctx) != TNQ_OK) {
        return;
    }
    const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(lspNameId, ctx);
    if (!node) {
        TNQ_INFO(ctx, "Can not find pstReqNode, no need process.[LspNameId:%d]", lspNameId);
        return;
    }
    TNQ_LSPCI_ProcUpdateTtsiToTpoam(node->TnlNameId, lspNameId, ctx);
}

// ---- Delete-alls ----

namespace {

void StampJobWith(const TNQ_JOB_KEY_S& key, const ConfigurationSequence& sequence, TNQ_LOCAL_S& ctx) {
    if (TNQ_JOB_CB_S* job = TNQ_FindJobCb(key, ctx)) {
        job->uiCfgSeqHigh = sequence.high;
        job->uiCfgSeqLow = sequence.low;
    }
}

}  // namespace

Result TNQ_SLSPM_CreateDelAllBiSlspJob(TNQ_LOCAL_S& ctx) {
    ctx.config.slspBatchDeletes |= TNQ_BATCH_DELETE_BISLSP;
    ctx.config.biSlspDeleteAllSequence = ctx.config.localSequence;
    const TNQ_JOB_KEY_S key = BiSlspDeleteAllKey(ctx);
    // A delete-all asked for while one runs takes what was configured since as well, behind the walk too.
    if (TNQ_JOB_CB_S* running = TNQ_FindJobCb(key, ctx)) {
        StampJobWith(key, ctx.config.biSlspDeleteAllSequence, ctx);
        running->cursor.uiSlspCursor = 0;
        return TNQ_OK;
    }
    const Result result = TNQ_StartJob(key, ctx);
    // With nothing to delete no job runs, and none must be left pending to run after a switchover.
    if (result == TNQ_JOB_NO_DATA) ctx.config.slspBatchDeletes &= ~TNQ_BATCH_DELETE_BISLSP;
    return result;
}

Result TNQ_SLSPM_RestartDelAllBiSlspJob(TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_StartJob(BiSlspDeleteAllKey(ctx), ctx);
    if (result == TNQ_JOB_NO_DATA) ctx.config.slspBatchDeletes &= ~TNQ_BATCH_DELETE_BISLSP;
    // What was configured after the delete-all was asked for, before the switchover too, stays.
    if (result == TNQ_OK) StampJobWith(BiSlspDeleteAllKey(ctx), ctx.config.biSlspDeleteAllSequence, ctx);
    return result;
}

Result TNQ_SLSPM_ProcDelBatchBiSlspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const SlspConfigurationStamp asked{job.uiCfgSeqHigh, job.uiCfgSeqLow};
    uint32_t budget = std::min<uint32_t>(TNQ_JobQuota(JobQuota::General, ctx), kBiDeletionsPerSlice);
    // What was configured after the delete-all is passed over without using the budget, but not without end.
    uint32_t visits = kVisitsPerQuota * budget;
    std::optional<uint32_t> at = TNQ_SLSPM_BiSlspFrom(job.cursor.uiSlspCursor, ctx);
    while (at) {
        if (budget == 0 || visits-- == 0) {
            job.cursor.uiSlspCursor = *at;
            TNQ_INFO(ctx, "Job delete BiSLSPEntry continue!");
            return TNQ_JOB_CONTINUE;
        }
        const std::optional<uint32_t> next = TNQ_SLSPM_NextBiSlsp(*at, ctx);
        const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(*at, ctx);
        if (entry && !TNQ_SLSPM_IsCfgSeqNewer(entry->stamp, asked)) {
            TNQ_INFO(ctx, "Bkdg Proc Batch Del BiSlsp: uiLspNameID[%d].", *at);
            TNQ_SLSPM_ProcDeleteBiSlsp(*at, ctx);
            --budget;
        }
        at = next;
    }
    TNQ_INFO(ctx, "Job delete BiSLSP finished!");
    if (TNQ_IsMaster(ctx)) {
        ctx.config.slspBatchDeletes &= ~TNQ_BATCH_DELETE_BISLSP;
        TNQ_HA_SendBatchTaskEndMsgTommgr({TNQ_HAI_BATCHTASK_CLEANUP_BISLSP, 0}, false, 0, ctx);
    }
    return TNQ_JOB_DONE;
}

Result TNQ_SLSPM_CreateDelAllUniSlspJob(uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (!ifCb) return TNQ_OK;
    ifCb->batchDeletePending = true;
    const TNQ_JOB_KEY_S key{TNQ_JOB_TYPE_BATCH_UNISTATIC_LSP_DEL, ifIndex, ctx.self.TnqCid};
    // A delete-all asked for while one runs takes what was configured since as well, behind the walk too.
    if (TNQ_JOB_CB_S* running = TNQ_FindJobCb(key, ctx)) {
        StampJobWith(key, ctx.config.localSequence, ctx);
        running->cursor.uniSlsp = {};
        return TNQ_OK;
    }
    TNQ_StartJob(key, ctx);
    return TNQ_OK;
}

namespace {

// The delete-all deletes the directions whose configuration names the interface, as the configuration's own
// records go. A direction that names only its next hop is among the interface's directions while its route leaves
// by it, but its record stays: deleted here, it would come back with a board that reads the configuration again,
// a restarted standby that is then promoted, say, and the boards would disagree on the LSP until then.
bool IsConfiguredOn(const StaticLspId& key, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_UNISTATICLSP_S* side = TNQ_SLSPM_GetUniSlspByNode(key, ctx);
    return side && side->OutIfCfgFlg == 1 && side->OutIfIndex == ifIndex;
}

}  // namespace

Result TNQ_SLSPM_ProcDelUniStaticLsp(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const uint32_t ifIndex = job.stJobKey.uiKey1;
    const SlspConfigurationStamp asked{job.uiCfgSeqHigh, job.uiCfgSeqLow};
    uint32_t budget = TNQ_JobQuota(JobQuota::General, ctx);
    StaticLspId at = job.cursor.uniSlsp;
    while (true) {
        TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
        if (!ifCb) return TNQ_JOB_DONE;
        TNQ_SLSPM_UNI_NODE_S* node = ifCb->directions.FindOrNext(at);
        // The slice ends where the interface's directions do, also when its budget runs out at the last one.
        if (!node) return TNQ_JOB_DONE;
        if (budget == 0) {
            job.cursor.uniSlsp = node->key;
            TNQ_INFO(ctx, "Job delete UniSLSP continue!");
            return TNQ_JOB_CONTINUE;
        }
        --budget;
        const StaticLspId key = node->key;
        const TNQ_SLSPM_UNI_NODE_S* next = ifCb->directions.Next(*node);
        const bool nextExists = next != nullptr;
        const StaticLspId nextKey = nextExists ? next->key : StaticLspId{};
        if (!TNQ_SLSPM_IsCfgSeqNewer(node->stamp, asked) && IsConfiguredOn(key, ifIndex, ctx)) {
            TNQ_SLSPM_ProcDeleteUniSLsp(key, ctx);
        }
        if (!nextExists) return TNQ_JOB_DONE;
        at = nextKey;
    }
}

Result TNQ_SLSPM_ProcDelBatchUniSlspJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_SLSPM_ProcDelUniStaticLsp(job, ctx);
    if (result != TNQ_JOB_DONE) return result;
    const uint32_t ifIndex = job.stJobKey.uiKey1;
    TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(ifIndex, ctx);
    if (TNQ_IsMaster(ctx) && ifCb) {
        ifCb->batchDeletePending = false;
        TNQ_HA_SendBatchTaskEndMsgTommgr({TNQ_HAI_BATCHTASK_CLEANUP_UNISLSP, ifIndex}, false, 0, ctx);
    }
    return TNQ_JOB_DONE;
}
