// Fills a tunnel's LSP slots from an update, and tells whoever follows a slot.
//
// The tunnel manager names an LSP by its id, or by its key if it is a static or GMPLS one. Only the
// primary and the secondary slot are ever filled here: make-before-break is an update that names
// another LSP for the same slot.
#include "tnlc/slots.h"

#include "fes/feature_download.h"
#include "ha/backup_send.h"
#include "lspc/lsp_control.h"
#include "lspc/srh.h"
#include "lspc/srte.h"
#include "store/lsp_lookup.h"
#include "store/slot_indexes.h"
#include "store/static_lsp.h"
#include "tnlc/gmpls.h"
#include "tnlc/oam.h"
#include "tnlc/tunnel_control.h"
#include "tnq/log.h"

namespace {

using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

// With this uiDownloadXcType the slots are filled whatever the protection state.
constexpr uint32_t kDownloadXcAlways = 1;
constexpr uint8_t kSet = 1;

// The sub-states with which fault detection says that a session was taken down on purpose.
constexpr std::array<uint8_t, 4> kAdminDownSubStates = {1, 2, 10, 11};

bool NamesSlot(SlotRole role) { return TNQ_SLOT_ROLES[SlotOfRole(role)] == role; }

uint32_t XcIndexOfRole(const TNQ_TUNNEL_CB_S& tunnel, SlotRole role) {
    return NamesSlot(role) ? tunnel.*kSlotFields[SlotOfRole(role)].xcIndex : tunnel.WorkingLspXcIndex;
}

// ---- What comes with the slots ----

bool UpdateLspBfdParameters(TNQ_TUNNEL_CB_S& tunnel, const Request& request, TNQ_LOCAL_S& ctx) {
    const BfdParameters& old = tunnel.LspBfdPara;
    const BfdParameters& now = request.stBfdInfo;
    if (now == old) return false;
    TNQ_INFO(
        ctx,
        "The bfd config changed"
        "The old config:(uiDetectMode:%d, uiDetectMulti:%d, uiRx:%d, uiTx:%d, OneArm:%u, BFDOption:%u,Sem:%u, Crcflag:%u)"
        "The new config:(uiDetectMode:%d, uiDetectMulti:%d, uiRx:%d, uiTx:%d, OneArm:%u, BFDOption:%u,Sem:%u, Crcflag:%u)",
        old.uiDetectMode, old.uiDetectMulti, old.uiRx, old.uiTx, old.OneArm, old.BFDOption, old.Sem, old.Crcflag,
        now.uiDetectMode, now.uiDetectMulti, now.uiRx, now.uiTx, now.OneArm, now.BFDOption, now.Sem, now.Crcflag);
    tunnel.LspBfdPara = now;
    TNQ_ProcBfdUpToUnknow(tunnel, request, ctx);
    return true;
}

// Says for the primary and the secondary slot whether the reverse LSP's error rate has changed.
std::array<bool, 2> TNQ_UpdateTunnelCbLspCrcInfo(TNQ_TUNNEL_CB_S& tunnel, const Request& request) {
    const auto take = [](const LspCrcInfo& info, uint8_t& state, uint8_t& coefficient, uint8_t& power) {
        const bool changed = coefficient != info.ReverseLspCrcCoe || power != info.ReverseLspCrcPow;
        state = info.LspCrcState;
        coefficient = info.ReverseLspCrcCoe;
        power = info.ReverseLspCrcPow;
        return changed;
    };
    const auto& [primary, standby] = request.astLspCrcInfo;
    return {take(primary, tunnel.PriCrcState, tunnel.PriTemRvsLspCrcCoe, tunnel.PriTemRvsLspCrcPow),
            take(standby, tunnel.HsbCrcState, tunnel.HsbTemRvsLspCrcCoe, tunnel.HsbTemRvsLspCrcPow)};
}

bool IsAdminDown(const TNQ_LSP_CB_S& lsp) {
    return lsp.GfdLspState == FaultState::Unknown && std::ranges::count(kAdminDownSubStates, lsp.GfdLspSubState) != 0;
}

// An LSP of which BFD knows nothing yet may be asked to count as down until it does.
void TNQ_UpdateLspInfoByInitDown(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_HSB_LSP_INFO_S& entry, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByLspIdOrLspKey(tunnel.TunnelKey, entry.usLspId, nullptr, ctx);
    if (!lsp) {
        TNQ_INFO(ctx, "Proc initDown info, not find(lspid:0x%x, ucLspRole:%d, initDownParamNew:%u).", entry.usLspId,
                 entry.ucLspRole, entry.ucInitDown);
        return;
    }
    if (lsp->GfdLspState != FaultState::Unknown) {
        TNQ_INFO(ctx, "Proc initDown info, old is not unknown(lspid:0x%x, ucLspRole:%d, initDownParamNew:%u).",
                 entry.usLspId, entry.ucLspRole, entry.ucInitDown);
        return;
    }

    constexpr uint8_t kGivenBits = TNQ_LSP_INIT_DOWN | TNQ_LSP_HAS_INIT_DOWN;
    const bool wasInitDown = lsp->initDownFlag & TNQ_LSP_INIT_DOWN;
    lsp->initDownFlag = (lsp->initDownFlag & ~kGivenBits) | (entry.ucInitDown & kGivenBits);
    if (entry.ucInitDown & TNQ_LSP_INIT_DOWN) {
        // If BFD was switched off for the LSP that this one replaces, it will never call this one up.
        const TNQ_LSP_CB_S* replaced = TNQ_GetLspCbByXcIndex(XcIndexOfRole(tunnel, entry.ucLspRole), ctx);
        if (replaced && replaced != lsp && IsAdminDown(*replaced)) {
            TNQ_INFO(ctx, "Proc initDown to false for mainLsp AdminDown (lspid:0x%x, gfdState:%u, gfdSubState:%u).",
                     replaced->key.lspId, Raw(replaced->GfdLspState), replaced->GfdLspSubState);
            lsp->initDownFlag &= ~TNQ_LSP_INIT_DOWN;
        } else {
            lsp->GfdLspState = FaultState::Down;
        }
    }

    const bool isInitDown = lsp->initDownFlag & TNQ_LSP_INIT_DOWN;
    TNQ_INFO(ctx, "Proc initDown info (lspid:0x%x, ucLspRole:%d, initDownOld:%d, initDownNew:%u, hasInitDown:%u).",
             entry.usLspId, entry.ucLspRole, wasInitDown, isInitDown, (lsp->initDownFlag & TNQ_LSP_HAS_INIT_DOWN) != 0);
    if (isInitDown != wasInitDown && ctx.ha.BacksUpChanges()) {
        TNQ_SendRBLsp(lsp, nullptr, nullptr, nullptr, TNQ_RB_UPDATE_LSP, ctx);
    }
}

// ---- Static LSPs ----

// The tunnel manager does not know which direction of a bidirectional LSP starts here.
void TNQ_FillBiSlspIngressLspKey(TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    for (SlspDirection direction : kBothSlspDirections) {
        const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(MakeBiStaticLspKey(key.slsp.LspNameId, direction), ctx);
        if (lsp && lsp->LsrRole == NodeRole::Ingress) {
            key.slsp.direction = direction;
            return;
        }
    }
}

void BindStaticLsp(TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_KEY_S* key, TNQ_LOCAL_S& ctx) {
    if (!key || !key->IsStatic()) return TNQ_UnbindStaticLsp(tunnel, ctx);

    const uint32_t nameId = key->slsp.LspNameId;
    TNQ_INFO(ctx, "SlspNameid:%u, usKeyType:%u", nameId, Raw(key->type));
    // Another tunnel that named the LSP after this one, and then let it go, took the LSP's node with it.
    if (tunnel.PriSLspNameId == nameId) {
        if (!ctx.tunnels.slspNodes.Find(nameId)) TNQ_AddSlspNode(nameId, tunnel.StId, ctx);
        return;
    }
    TNQ_UnbindStaticLsp(tunnel, ctx);
    if (nameId == 0) return;
    TNQ_AddSlspNode(nameId, tunnel.StId, ctx);
    tunnel.PriSLspNameId = nameId;
    TNQ_UpdateTpoamTnlSessionForStaticLsp(tunnel.OamInfo, tunnel, ctx);
}

// ---- One slot ----

uint8_t BfdModeOf(const TNQ_HSB_LSP_INFO_S& entry, const BfdParameters& bfd, TNQ_LOCAL_S& ctx) {
    uint8_t mode = entry.ucCurBfdMode;
    if (bfd.OneArm == kSet) mode |= TNQ_BFD_MODE_ONE_ARM;
    if (bfd.BFDOption == kSet) {
        mode |= TNQ_BFD_MODE_OPTION;
        TNQ_INFO(ctx, "Set ucCurBfdMode = %u", mode);
    }
    if (bfd.Sem == kSet) mode |= TNQ_BFD_MODE_SEAMLESS;
    if (bfd.Crcflag == kSet) mode |= TNQ_BFD_MODE_CRC_FLAG;
    return mode;
}

// The remote label and the peak rate are downloaded with an SR-TE LSP's stack. The peak rate is the slot's LSP's
// own, but the remote label is the tunnel's, and every stack of its LSPs carries it: the first slot that meets a
// new one sends them all, the other slot's and those of LSPs that no slot holds, since no later slot sees a change.
void RefreshLabelStack(TNQ_TUNNEL_CB_S& tunnel, TNQ_LSP_CB_S& lsp, const Request& request, TNQ_LOCAL_S& ctx) {
    if (!lsp.SrteLabeStack) return;
    TNQ_LSP_BW_INFO_S& bandwidth = lsp.bandwidth;
    const bool pirChanged = bandwidth.auiBwStart[0] == request.uiCt0Bandwidth && bandwidth.uiPir != request.uiSrTePir;
    const bool labelChanged = tunnel.RemoteLabel != request.uiRemoteLabel;
    if (!labelChanged && !pirChanged) return;

    TNQ_INFO(ctx, "update remote label(%u -> %u) pir(%u -> %u)when update lspinfo by role.", tunnel.RemoteLabel,
             request.uiRemoteLabel, bandwidth.uiPir, request.uiSrTePir);
    tunnel.RemoteLabel = request.uiRemoteLabel;
    bandwidth.uiPir = request.uiSrTePir;
    if (!labelChanged) return TNQ_DownloadToAllFESForSrTeLsp(*lsp.SrteLabeStack, FESI_OPER_UPDATE, ctx);
    TNQ_DownloadStacksOfTunnelLsps(tunnel, ctx);
}

}  // namespace

void TNQ_DownloadStacksOfTunnelLsps(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_ForEachLspOfTunnel(
        tunnel,
        [&](TNQ_LSP_CB_S& each) {
            if (TNQ_SRTE_STACK_CB_S* stack = TNQ_SrTeStackAtEngines(each)) {
                TNQ_DownloadToAllFESForSrTeLsp(*stack, FESI_OPER_UPDATE, ctx);
            }
        },
        ctx);
}

namespace {

void ReportMissingLsp(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_HSB_LSP_INFO_S& entry, const TNQ_LSP_KEY_S* key,
                      TNQ_TNL_ERR_INFO_S& error, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Lsp CB is NULL.");
    // Id 0 is how a slot is emptied, and how a static LSP is named before it is up.
    if (entry.usLspId == 0 && (!key || key->IsStatic())) return;

    if (entry.usLspId != 0 && tunnel.IsUp()) {
        TNQ_LAST_ERROR(ctx, ErrorType::NotFound,
                       "TNQ get lsp cb fail when proc update tunnel. (usLspId:%d, ucLspRole:%d, ucTunnelStatus:%d,"
                       "TnnID:%d, OamReqMode:0x%x)",
                       entry.usLspId, entry.ucLspRole, Raw(tunnel.TunnelStatus), tunnel.TunnelKey.tunnelId,
                       tunnel.OamInfo.OamReqMode);
    }
    ++ctx.tnlc.unknownSlotLsps;
    TNQ_ERROR(ctx, "Donot find lsp cb by lsp id(lspid:0x%x, ucLspRole:%d)", entry.usLspId, entry.ucLspRole);
    TNQ_INFO(ctx, "Donot find lsp cb by lsp id(lspid:0x%x, ucLspRole:%d). Send notify tunnel error(invalid lsp) to tem",
             entry.usLspId, entry.ucLspRole);
    error.errorCode = AnswerCode::InvalidLsp;
    error.lspIds[SlotOfRole(entry.ucLspRole)] = entry.usLspId;
}

void TNQ_UpdateLspInfoForSubscribe(TNQ_TUNNEL_CB_S& tunnel, SlotRole role, uint32_t oldXcIndex, TNQ_LOCAL_S& ctx) {
    if (XcIndexOfRole(tunnel, role) == oldXcIndex && tunnel.TunnelStatusChg == TunnelStateChange::None) {
        TNQ_INFO(ctx, "return for TNNL NO CHANGE");
        return;
    }
    TNQ_ProcLspChangeByRole(tunnel, role, ctx);
}

// `key` is null for an LSP that goes by its id.
void TNQ_UpdateLspInfoByRole(TNQ_TUNNEL_CB_S& tunnel, const TNQ_HSB_LSP_INFO_S& entry, const Request& request,
                             BfdInputChanges changes, TNQ_TNL_ERR_INFO_S& error, TNQ_LSP_KEY_S* key, TNQ_LOCAL_S& ctx) {
    if (entry.ucLspRole == IF_TNQI_LSP_ROLE_SECONDARY && key) return;
    TNQ_EXPECT(NamesSlot(entry.ucLspRole));
    const SlotIndex index = SlotOfRole(entry.ucLspRole);
    const SlotRole role = TNQ_SLOT_ROLES[index];
    const SlotFields& fields = kSlotFields[index];

    LspSlotChange slot{.oldXcIndex = tunnel.*fields.xcIndex, .oldBfdMode = tunnel.*fields.bfdMode};
    tunnel.FrrInUseFlag.*fields.frrInUse = entry.ucLspSlotFlag;
    if (key && key->type == LspKeyType::BiStatic) TNQ_FillBiSlspIngressLspKey(*key, ctx);
    BindStaticLsp(tunnel, key, ctx);

    TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByLspIdOrLspKey(tunnel.TunnelKey, entry.usLspId, key, ctx);
    if (lsp) {
        slot.newXcIndex = lsp->LspXcIndex;
        slot.newBfdMode = BfdModeOf(entry, request.stBfdInfo, ctx);
        RefreshLabelStack(tunnel, *lsp, request, ctx);
    } else {
        ReportMissingLsp(tunnel, entry, key, error, ctx);
        // The install of a bidirectional LSP fills the empty primary slot of its tunnel without TEM, and takes
        // the slot's BFD by this mode: so the slot keeps the mode asked for until the LSP is there.
        if (key && key->type == LspKeyType::BiStatic) slot.newBfdMode = BfdModeOf(entry, request.stBfdInfo, ctx);
    }
    if (ctx.config.uiDownloadXcType != kDownloadXcAlways && tunnel.TunnelProtState != TNQ_TUNNEL_PROT_STATE_UP) {
        slot.newXcIndex = 0;
        TNQ_INFO(ctx, "Tunnel port state is down.");
    }
    TNQ_INFO(ctx,
             "TNQ proc update tunnel msg. The lsp info in msg: ucLspRole=%d, ucCurBfdMode=%d, ucOldBfdMode=%d, "
             "ucWorkingFlag=%d, usLspId=%d, uiCurLspXcIndex=0x%x, uiOldLspXcIndex=0x%x, uiPriSLspNameId=%d.",
             entry.ucLspRole, slot.newBfdMode, slot.oldBfdMode, entry.ucWorkingFlag, entry.usLspId, slot.newXcIndex,
             slot.oldXcIndex, tunnel.PriSLspNameId);

    tunnel.*fields.xcIndex = slot.newXcIndex;
    tunnel.*fields.bfdMode = slot.newBfdMode;
    const uint32_t oldWorking = tunnel.WorkingLspXcIndex;
    if (entry.ucWorkingFlag == kSet) {
        tunnel.WorkingLspXcIndex = slot.newXcIndex;
    } else if (tunnel.PriLspXcIndex == 0 && tunnel.SecLspXcIndex == 0) {
        tunnel.WorkingLspXcIndex = 0;
    }

    TNQ_UpdateLspInfoForSubscribe(tunnel, role, slot.oldXcIndex, ctx);
    TNQ_UpdateLspInfoForSubscribe(tunnel, IF_TNQI_LSP_ROLE_WORKING, oldWorking, ctx);
    TNQ_UpdateLspInfoForBfd(tunnel, request, slot, changes, role, ctx);
    TNQ_ProcLspChangeByRole(tunnel, IF_TNQI_LSP_ROLE_STANDBY, ctx);
    if (lsp && lsp->key.type == LspKeyType::Srh && lsp->Ipv6SIDLsp) {
        TNQ_ProcIpv6SIDSubOrUnsub(*lsp->Ipv6SIDLsp, true, ctx);
    }
}

}  // namespace

void TNQ_UpdateLspInfo(const Request& request, TNQ_TUNNEL_CB_S& tunnel, TNQ_TNL_ERR_INFO_S& error,
                       bool reversePathChanged, TNQ_LOCAL_S& ctx) {
    const SlotXcIndexes former = TNQ_SlotXcIndexesOf(tunnel);
    const bool parametersChanged = UpdateLspBfdParameters(tunnel, request, ctx);
    const std::array<bool, 2> crcChanged = TNQ_UpdateTunnelCbLspCrcInfo(tunnel, request);
    error.lspIds[TNQ_SLOT_PRIMARY] = error.lspIds[TNQ_SLOT_SECONDARY] = 0;

    // An entry's init-down bits are judged against the LSP that its slot held before.
    const auto& entries = request.astHsbLspInfo;
    TNQ_UpdateLspInfoByInitDown(tunnel, entries[TNQ_SLOT_PRIMARY], ctx);
    for (SlotIndex slot : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY}) {
        const BfdInputChanges changes{parametersChanged, crcChanged[slot], reversePathChanged};
        TNQ_LSP_KEY_S key = request.astHsbLspKey[slot];
        const bool isGmpls = key.type == LspKeyType::Gmpls;
        if (isGmpls || key.IsStatic()) {
            // Such a tunnel has just the one LSP.
            TNQ_UpdateLspInfoByRole(tunnel, entries[slot], request, changes, error, &key, ctx);
            if (isGmpls) TNQ_GMPLS_ProcLspSrlg(tunnel, &key, &request.astSrlg[slot], ctx);
            break;
        }
        TNQ_UpdateLspInfoByRole(tunnel, entries[slot], request, changes, error, nullptr, ctx);
        TNQ_UpdateLspInfoByInitDown(tunnel, entries[slot + 1], ctx);
    }
    TNQ_FreeXcIndexesLeftBySlots(tunnel, former, ctx);
}

void TNQ_RefreshTunnelInfoWhenLabelDown(TNQ_TUNNEL_CB_S& tunnel, const TnnlEntry& old, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "is not srte, no need record.");
        return;
    }
    if (old.TunnelStatus == TunnelState::Down && tunnel.IsUp()) {
        tunnel.LabelDownInfo = {};
        TNQ_INFO(ctx, "The tunnel change up, clear label down info.");
        return;
    }
    if (!old.IsUp() || tunnel.TunnelStatus != TunnelState::Down) {
        TNQ_INFO(ctx, "State is not change from up to down, no need record.");
        return;
    }

    const TNQ_LSP_CB_S* working = TNQ_GetLspCbByXcIndex(old.WorkingLspXcIndex, ctx);
    if (!working) {
        TNQ_INFO(ctx, "The srte lsp cb is NULL.");
        return;
    }
    if (!working->SrteLabeStack || !working->SrteLabeStack->IsLabelDown) return;
    tunnel.LabelDownInfo = {old.PriLspXcIndex, old.SecLspXcIndex, old.WorkingLspXcIndex,
                            old.PriLspFlag,    old.TunnelStatus,  kSet};
    TNQ_INFO(
        ctx,
        "Record old tunnel cb.(PriLspXcIndex=%u, SecLspXcIndex=%u, WorkingLspXcIndex=%u, TunnelStatus=%u, PriLspFlag=%u)",
        old.PriLspXcIndex, old.SecLspXcIndex, old.WorkingLspXcIndex, Raw(old.TunnelStatus), old.PriLspFlag);
}
