// The static-LSP entries of the forwarding engines: queued when a static LSP is installed, changed, bound,
// looped back or released, and packed from the LSP as it is when the channel sends. The send entry holds only
// the LSP's key; a delete needs nothing else and so always goes out.
//
// A resynchronisation sends a bidirectional static LSP once, from its forward direction, and only while both
// directions are installed: a lone direction is not yet a static LSP to the engines.
//
// The install of a bidirectional LSP fills the empty primary slot of the tunnel that TEM bound it to, outside TEM's
// updates, only as TEM's next update would fill it: where the slot names the LSP, and outside direct mode only while
// the tunnel is up, and tells the slot's subscribers as such an update would. The slot lets the LSP go outside those
// updates too, once the LSP leaves that tunnel.
//
// The engines' tunnel names both directions of the LSP in its primary slot, the slot's and the reverse one. TEM's
// binding and its slot are apart: the binding may be gone while the slot still holds a direction, so a direction
// that comes or goes is told to the tunnel whose slot names the LSP as well as to the bound one.
#include "fes/download.h"
#include "fes/feature_download.h"
#include "fes/feature_encode.h"
#include "fes/pack_steps.h"
#include "fes/queue.h"
#include "lspc/lsp_control.h"
#include "slspm/lspci.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/slot_indexes.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "tnlc/oam.h"
#include "tnlc/slots.h"
#include "tnlc/tunnel_control.h"

namespace {

constexpr size_t kUpdateTlvSize = fesi::kObjectTlvSize<fesi::StaticLsp>;
constexpr size_t kDeleteTlvSize = fesi::kObjectTlvSize<be32>;
constexpr size_t kUpdateMsgSize = fesi::kObjectsOffset + kUpdateTlvSize;
constexpr size_t kDeleteMsgSize = fesi::kObjectsOffset + kDeleteTlvSize;
static_assert(kUpdateMsgSize == 60 && kDeleteMsgSize == 40 && kUpdateTlvSize == 32 && kDeleteTlvSize == 12);

constexpr const char* kNoRoom =
    "The buffer is not enough to pack update static lsp msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]";

TNQ_LSP_KEY_S KeyOf(const FesiStaticLspEntry& entry) {
    switch (entry.keyType) {
        case LspKeyType::BiStatic: return MakeBiStaticLspKey(entry.id.LspNameId, entry.id.direction);
        case LspKeyType::StaticCr: return MakeStaticCrLspKey(entry.id.LspNameId);
        default: {
            TNQ_LSP_KEY_S key{};
            key.type = entry.keyType;
            return key;
        }
    }
}

// A bidirectional LSP's entry names its forward direction, and the backward one stands in for it when it has gone.
const TNQ_LSP_CB_S* QueuedLsp(const FesiStaticLspEntry& entry, TNQ_LOCAL_S& ctx) {
    TNQ_EXPECT(entry.keyType == LspKeyType::BiStatic || entry.keyType == LspKeyType::StaticCr);
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(KeyOf(entry), ctx);
    if (!lsp && entry.keyType == LspKeyType::BiStatic) {
        lsp = TNQ_GetLspCbByKey(MakeBiStaticLspKey(entry.id.LspNameId, SlspDirection::Backward), ctx);
    }
    if (!lsp) {
        TNQ_FESI_ERROR(ctx, ErrorType::NotFound, "Do not find the lsp cb by [uiLspNameId = 0x%x]", entry.id.LspNameId);
    }
    return lsp;
}

Result TNQ_PackFesiMsgUpdStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiStaticLspEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = QueuedLsp(entry, ctx);
    if (!lsp) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(pack, kUpdateMsgSize, kNoRoom, ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncodeMsgFesiUpdStaticLsp(pack, *lsp, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiMsgDelStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiStaticLspEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kDeleteMsgSize, kNoRoom, ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncodeMsgFesiDelStaticLsp(pack, entry.id.LspNameId, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvUpdStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiStaticLspEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = QueuedLsp(entry, ctx);
    if (!lsp) return TNQ_ERR_CANNOT_PACK;
    if (!TNQ_FESI_FITS(pack, kUpdateTlvSize, kNoRoom, ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncodeTlvFesiUpdStaticLsp(*lsp, pack.usOper, out, ctx);
    return TNQ_OK;
}

Result TNQ_PackFesiTlvDelStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiStaticLspEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx) {
    if (!TNQ_FESI_FITS(pack, kDeleteTlvSize, kNoRoom, ctx)) return TNQ_ERR_NO_ROOM;
    TNQ_EncodeTlvFesiDelStaticLsp(entry.id.LspNameId, pack.usOper, out, ctx);
    return TNQ_OK;
}

// Whether a resynchronisation sends this LSP's entry; it counts what it passes over for a reason.
bool IsResent(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type == LspKeyType::StaticCr) return true;
    if (lsp.key.type != LspKeyType::BiStatic) return false;
    if (lsp.key.slsp.direction != SlspDirection::Forward) {
        ++ctx.fes.uiFesSmoothSlspBackwardNum;
        return false;
    }
    if (!TNQ_GetBiSlspRvsLspCb(lsp.key, ctx)) {
        ++ctx.fes.uiFesSmoothSlspNoRvsNum;
        return false;
    }
    return !TNQ_IsUncarriedStaticIngress(lsp, ctx);
}

// The static keys lie together in the LSP tree, from the first bidirectional one to the last CR one, so the
// walk begins at the first and ends behind the last.
bool TNQ_PackFesiSmoothMsgSLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (pass.lspKey.type < LspKeyType::BiStatic) pass.lspKey = MakeBiStaticLspKey(0, SlspDirection::None);
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothTnnlBufFullNum);
    bool pastStatic = false;
    const bool atEnd = walk.Over(ctx.lsps.byKey, pass.lspKey, [&](const TNQ_LSP_CB_S& lsp) {
        if (lsp.key.type > LspKeyType::StaticCr) {
            pastStatic = true;
            return false;
        }
        if (!IsResent(lsp, ctx)) return true;
        if (!walk.Admit(kUpdateTlvSize)) return false;
        TNQ_EncodeTlvFesiUpdStaticLsp(lsp, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
    return atEnd || pastStatic;
}

// The LSP whose object stands for the configured static LSP of the name: a bidirectional one's forward direction
// once both directions are installed.
TNQ_LSP_CB_S* ConfiguredObjectLsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    if (TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)) {
        TNQ_LSP_CB_S* forward = TNQ_GetLspCbByKey(MakeBiStaticLspKey(lspNameId, SlspDirection::Forward), ctx);
        return forward && TNQ_GetBiSlspRvsLspCb(forward->key, ctx) ? forward : nullptr;
    }
    return TNQ_SLSPM_GetCrSlspCb(lspNameId, ctx) ? TNQ_GetLspCbByKey(MakeStaticCrLspKey(lspNameId), ctx) : nullptr;
}

}  // namespace

void TNQ_SendFesSlspMsg(Channel channel, const TNQ_LSP_CB_S& lsp, uint32_t oper, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocFesiEntry<FesiStaticLspEntry>(channel, FESI_TABLE_P2P, ctx);
    if (!entry) return;
    entry->keyType = lsp.key.type;
    entry->id.LspNameId = lsp.key.slsp.LspNameId;
    // The engines hold one object for both directions of a bidirectional LSP, so the entries of either stand for
    // it alike: a newer update merges into the older one of the object only, never past a delete queued between.
    if (lsp.key.type == LspKeyType::BiStatic) entry->id.direction = SlspDirection::Forward;
    TNQ_QueueFesiEntry(channel, oper, *entry, QWIXT_NORMAL, ctx);
}

// An LSP whose configuration has gone is on its way out, and its forward direction still tells its role.
bool TNQ_IsUncarriedStaticIngress(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::BiStatic) return false;
    const uint32_t lspNameId = lsp.key.slsp.LspNameId;
    NodeRole role = NodeRole::None;
    if (const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)) {
        role = entry->LsrRole;
    } else if (lsp.key.slsp.direction == SlspDirection::Forward) {
        role = lsp.LsrRole;
    } else if (const TNQ_LSP_CB_S* forward = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx)) {
        role = forward->LsrRole;
    }
    return role == NodeRole::Ingress && !TNQ_FindStaticTnnlCbByLspNameId(lspNameId, ctx);
}

// The object names the session of the tunnel that the binding's StId leads to, looked up as it is packed, so
// nothing else would send it when the StId moves from one tunnel to another, as TEM renames them, or when a tunnel
// takes an StId that a binding named before it came. An ingress bidirectional LSP that the move leaves without a
// tunnel has no object any more. An LSP whose configuration has gone is on its way out, and keeps its object as it
// is until its release deletes it.
void TNQ_DownloadSlspsBoundToStId(uint32_t stId, TNQ_LOCAL_S& ctx) {
    if (stId == 0 || !TNQ_IsMaster(ctx)) return;
    for (const TNQ_SLSPM_REQ_NODE_S& binding : ctx.slspm.reqNodes) {
        if (binding.TnlNameId != stId) continue;
        TNQ_LSP_CB_S* lsp = ConfiguredObjectLsp(binding.LspNameId, ctx);
        if (!lsp) continue;
        TNQ_INFO(ctx, "The tunnel name index %u leads to another tunnel, download the static lsp %u again.", stId,
                 binding.LspNameId);
        const bool uncarried = TNQ_IsUncarriedStaticIngress(*lsp, ctx);
        TNQ_DownloadToAllFESForSlsp(*lsp, uncarried ? FESI_OPER_DELETE : FESI_OPER_UPDATE, ctx);
    }
}

// An ingress LSP that no tunnel carries has no object at the engines, as their resynchronisation leaves it: the
// loopback, its clear timer and a change of the LSP's ids update only what is there.
void TNQ_DownloadToAllFESForSlsp(TNQ_LSP_CB_S& lsp, FESI_OPER_E operation, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Download static lsp to fes.");
    if (operation == FESI_OPER_UPDATE && TNQ_IsUncarriedStaticIngress(lsp, ctx)) return;
    for (const TNQ_FES_INFO_S& fes : ctx.peers.fes) {
        if (!TNQ_FesTakesP2pObjects(fes, ctx)) continue;
        if (operation == FESI_OPER_DELETE) {
            TNQ_DEBUG(ctx, DebugLevel::Lsp, "Delete the Slsp to mmgr, [BiSlspNameId = 0x%x]", lsp.key.slsp.LspNameId);
        } else if (operation == FESI_OPER_UPDATE) {
            TNQ_DEBUG(ctx, DebugLevel::Lsp, "Update the Slsp to mmgr, [BiSlspNameId = 0x%x]", lsp.key.slsp.LspNameId);
        }
        TNQ_SendFesSlspMsg(fes.channel, lsp, MakeOper(FESI_OBJ_STATIC_LSP, operation), ctx);
    }
}

namespace {

// Whether the tunnel's primary slot holds either direction of the LSP.
bool SlotHoldsBiSlsp(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    if (tunnel.PriLspXcIndex == 0) return false;
    const TNQ_LSP_CB_S* other = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx);
    return tunnel.PriLspXcIndex == lsp.LspXcIndex || (other && tunnel.PriLspXcIndex == other->LspXcIndex);
}

// The tunnel whose primary slot TEM made name the LSP, while that slot holds a direction of it.
TNQ_TUNNEL_CB_S* TunnelHoldingBiSlsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTunnelNamingBiSlsp(lsp, ctx);
    return tunnel && SlotHoldsBiSlsp(*tunnel, lsp, ctx) ? tunnel : nullptr;
}

// The tunnel whose slot names the LSP learns of the direction just installed, unless it was sent already.
void TellTunnelNamingBiSlsp(const TNQ_LSP_CB_S& lsp, const TNQ_TUNNEL_CB_S* sent, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* tunnel = TunnelHoldingBiSlsp(lsp, ctx);
    if (!tunnel || tunnel == sent) return;
    TNQ_INFO(ctx, "The primary slot of the tunnel names the static lsp, download the tunnel.(LspNameId:%u, FtId=%u)",
             lsp.key.slsp.LspNameId, tunnel->FTunnelId);
    TNQ_DownloadToAllFESForTnnl(*tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
}

}  // namespace

void TNQ_SendFesiTnnlMsgForBiSlspXc(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = lsp.key.slsp.LspNameId;
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(nameId, ctx);
    if (!binding) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Not find the slsp request node, LspNameId:%u.", nameId);
        return TellTunnelNamingBiSlsp(lsp, nullptr, ctx);
    }
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(binding->TnlNameId, ctx);
    if (!tunnel) {
        TNQ_ERROR(ctx, "Not find the tunnel cb, TnlNameId:%u.", binding->TnlNameId);
        return TellTunnelNamingBiSlsp(lsp, nullptr, ctx);
    }
    uint32_t& primary = tunnel->PriLspXcIndex;
    // TEM's updates lead the slot into the LSP only while the slot names it, and outside direct mode only while the
    // tunnel is up. Filled otherwise, the slot would hold the LSP only until TEM next sends the tunnel, as its
    // smoothing after a switchover does, and the engines' tunnel, its bypassed FRR entries and its BFD would change.
    const bool named = tunnel->PriSLspNameId == nameId;
    const bool leadsNowhere = !TNQ_SLSPM_IsDirectMode(ctx) && tunnel->TunnelProtState != TNQ_TUNNEL_PROT_STATE_UP;
    if (primary == 0 && named && !leadsNowhere) {
        if (lsp.LsrRole == NodeRole::Ingress) primary = lsp.LspXcIndex;
        if (lsp.LsrRole == NodeRole::Egress) primary = lsp.RvsXcIndex;
        // Such a tunnel has just the one LSP, which carries its traffic once it is in the slot, as TEM's update
        // naming it would make it: the egress OAMs that use the tunnel backward name it from now on.
        const bool becomesWorking = primary != 0 && tunnel->WorkingLspXcIndex == 0 && tunnel->SecLspXcIndex == 0;
        if (becomesWorking) tunnel->WorkingLspXcIndex = primary;
        // The slot's BFD is packed with the tunnel that the LSP's node leads to. Another tunnel that named the LSP
        // later, and let it go, took the node with it, though this one still names the LSP.
        if (!ctx.tunnels.slspNodes.Find(nameId)) TNQ_AddSlspNode(nameId, tunnel->StId, ctx);
        TNQ_NoteBiSlspInPrimarySlot(*tunnel, ctx);
        TNQ_UpdateBfdForPrimarySlotChangedBySlsp(*tunnel, 0, ctx);
        // The standby's tunnel takes the slot too: a new master would otherwise send the engines an empty slot
        // until TEM's next update.
        TNQ_BackupTunnel(*tunnel, ctx);
        // The slot's subscribers hear of the LSP now, as they would of a TEM update that filled the slot.
        TNQ_ProcLspChangeByRole(*tunnel, IF_TNQI_LSP_ROLE_PRIMARY, ctx);
        if (becomesWorking) {
            TNQ_ProcLspChangeByRole(*tunnel, IF_TNQI_LSP_ROLE_WORKING, ctx);
            TNQ_UpdateEgressOamInfoByBackWardStid(tunnel->StId, ctx);
        }
    }
    TNQ_DownloadToAllFESForTnnl(*tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
    TellTunnelNamingBiSlsp(lsp, tunnel, ctx);
}

// Neither TEM's binding nor its slot leads from the tunnel to the LSP any more, and TEM has no reason to send the
// slot again: kept, it would carry the tunnel's traffic into another tunnel's LSP, or hold the XC index of one
// that went. A board on its way out leaves the slot to the master that follows, whose TEM smooths it anew.
void TNQ_ReleaseBiSlspFromPrimarySlot(uint32_t tnlNameId, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    const bool leaving = ctx.work.DoingMaster2Slave || ctx.work.StopWorkState != StopWork::Working;
    if (!TNQ_IsMaster(ctx) || leaving) return;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(tnlNameId, ctx);
    if (!tunnel || tunnel->PriLspXcIndex == 0 || tunnel->PriSLspNameId == lspNameId) return;
    const uint32_t index = tunnel->PriLspXcIndex;
    const TNQ_LSP_CB_S* filling = TNQ_GetLspCbByXcIndex(index, ctx);
    if (!filling || filling->key.type != LspKeyType::BiStatic || filling->key.slsp.LspNameId != lspNameId) return;

    TNQ_INFO(ctx, "The static lsp leaves the primary slot of the tunnel.(LspNameId:%u, TnlNameId:%u, LspXcIndex=0x%x)",
             lspNameId, tnlNameId, index);
    tunnel->PriLspXcIndex = 0;
    TNQ_UpdateBfdForPrimarySlotChangedBySlsp(*tunnel, index, ctx);
    TNQ_BackupTunnel(*tunnel, ctx);
    TNQ_DownloadToAllFESForTnnl(*tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
}

void TNQ_ReleaseBiSlspFromPrimarySlot(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::BiStatic || lsp.LspXcIndex == 0) return;
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(lsp.key.slsp.LspNameId, ctx);
    const TNQ_TUNNEL_CB_S* tunnel = binding ? TNQ_GetTunnelCBByStid(binding->TnlNameId, ctx) : nullptr;
    if (tunnel && tunnel->PriLspXcIndex == lsp.LspXcIndex) {
        TNQ_ReleaseBiSlspFromPrimarySlot(binding->TnlNameId, lsp.key.slsp.LspNameId, ctx);
    }
}

uint32_t TNQ_TunnelToldOfBiSlsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const bool leaving = ctx.work.DoingMaster2Slave || ctx.work.StopWorkState != StopWork::Working;
    if (lsp.key.type != LspKeyType::BiStatic || !TNQ_IsMaster(ctx) || leaving) return 0;
    if (const TNQ_TUNNEL_CB_S* bound = TNQ_FindStaticTnnlCbByLspNameId(lsp.key.slsp.LspNameId, ctx);
        bound && SlotHoldsBiSlsp(*bound, lsp, ctx)) {
        return bound->FTunnelId;
    }
    const TNQ_TUNNEL_CB_S* naming = TunnelHoldingBiSlsp(lsp, ctx);
    return naming ? naming->FTunnelId : 0;
}

void TNQ_DownloadTunnelLeftByBiSlsp(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    if (ftId == 0) return;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByFtid(ftId, ctx);
    if (!tunnel) return;
    TNQ_INFO(ctx, "A direction of the static lsp in the primary slot is gone, download the tunnel again.(FtId=%u)",
             ftId);
    TNQ_DownloadToAllFESForTnnl(*tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_UPDATE), ctx);
}

Result TNQ_PackFesiMsgStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiStaticLspEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiMsgUpdStaticLsp, TNQ_PackFesiMsgDelStaticLsp>(pack, entry, out, ctx);
}

Result TNQ_PackFesiTlvStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiStaticLspEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    return TNQ_PackFesiObjectMsg<TNQ_PackFesiTlvUpdStaticLsp, TNQ_PackFesiTlvDelStaticLsp>(pack, entry, out, ctx);
}

void TNQ_PackProcFesiSmoothMsgSLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (pass.usTableId == FESI_TABLE_P2P && !TNQ_PackFesiSmoothMsgSLsp(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes Static lsp data[ClassID=0x%x]!", pass.usTableId);
    pass.stage = FESI_STAGE_REVERSE_LSP;
    if (TNQ_SeedResumeKey(pass.lspKey, ctx.lsps.reverseAssociations)) {
        TNQ_INFO(ctx, "Find reverse asso node data, go on  smooth fes reverse data[ClassId=0x%x]!", pass.usTableId);
    }
}
