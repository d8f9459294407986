// The BFD that TEM configures for a tunnel: per slot a session of the slot's LSP, a subscription of its state
// and, at the ingress, a CRC session; and the tunnel's own session and subscription. Each update sends only
// the difference between the slot's previous and new LSP and mode.
//
// A slot whose LSP is replaced while its mode stays keeps the old LSP's session: the agent keys TE LSP
// sessions by the tunnel and the slot, so the new LSP's add takes it over.
#include "client/send.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "liveness/gfd.h"
#include "lspc/srte.h"
#include "resource/tunnel_agent.h"
#include "store/tools.h"
#include "tnlc/group.h"
#include "tnlc/oam.h"
#include "tnlc/slots.h"

namespace {

constexpr uint32_t kAddLspSession = 0x0002000E;
constexpr uint32_t kDelLspSession = 0x00030016;
constexpr uint32_t kAddCrcSession = 0x00020023;
constexpr uint32_t kDelCrcSession = 0x00030024;
constexpr uint32_t kTeLspProtocol = 3;
// The mode bits whose change makes a session one-arm or not.
constexpr uint8_t kOneArmBits = TNQ_BFD_MODE_ONE_ARM | TNQ_BFD_MODE_SEAMLESS | TNQ_BFD_MODE_CRC_FLAG;

bool Has(uint8_t mode, uint8_t bits) { return (mode & bits) != 0; }

int8_t PrimaryFlagOf(SlotRole role) {
    switch (role) {
        case IF_TNQI_LSP_ROLE_PRIMARY:
        case IF_TNQI_LSP_ROLE_PRIMARY_MBB: return bfdi::kPrimarySlot;
        case IF_TNQI_LSP_ROLE_SECONDARY:
        case IF_TNQI_LSP_ROLE_SECONDARY_MBB: return bfdi::kSecondarySlot;
        default: return bfdi::kNeitherSlot;
    }
}

TNQ_BFD_SESSION_REQ_S RequestOf(const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, int8_t primaryFlag) {
    return {.StId = tunnel.StId,
            .FTID = tunnel.FTunnelId,
            .ProtocolType = kTeLspProtocol,
            .SendXCID = xcIndex,
            .PrimaryFlag = primaryFlag};
}

void CountRequestWithoutLsp(TNQ_LOCAL_S& ctx) { ++ctx.tnlc.bfdRequestsWithoutLsp; }

// Unless the hot-standby delay holds it back.
void AddLspSession(const TNQ_BFD_SESSION_REQ_S& request, SlotRole role, uint8_t mode, bool oneArm, TNQ_LOCAL_S& ctx) {
    if (TNQ_StandbyLspBfdDelayTimerStart(request, role, kAddLspSession, mode, ctx) == TNQ_OK) return;
    if (oneArm) {
        TNQ_SendBfdTeLspOneArmSessionMsg(request, kAddLspSession, mode, ctx);
    } else {
        TNQ_SendBfdSessionMsg(request, kAddLspSession, mode, TNQ_GetLspTypeByXcIndex(request.SendXCID, ctx), ctx);
    }
}

bfdi::CrcSessionKey CrcRequestOf(const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint32_t oldXcIndex) {
    bfdi::CrcSessionKey key{};
    key.TunnelNameIndex = tunnel.StId;
    key.FTID = tunnel.FTunnelId;
    key.ProtocolType = kTeLspProtocol;
    key.SendXCID = xcIndex;
    key.OldSendXCID = oldXcIndex;
    return key;
}

void LogCrc(const char* verb, const TNQ_TUNNEL_CB_S& tunnel, const bfdi::CrcSessionKey& key, TNQ_LOCAL_S& ctx) {
    const Ipv4Session ends = tunnel.TunnelKey.Ipv4();
    if (verb[0] == 'c') {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel,
                  "TNQ_DEBUG Ingress send lsp session create crc bfd message to bfd:\r\n TunnelNameIndex=%u, FTID=%u, "
                  "ProtocolType=%u, \r\n IngressLsrId=0x%x, TunnelId=%u, \r\n SendXCID=0x%x, OldSendXCID=0x%x.",
                  key.TunnelNameIndex.value(), key.FTID.value(), key.ProtocolType.value(), ends.extTunnelId,
                  tunnel.TunnelKey.tunnelId, key.SendXCID.value(), key.OldSendXCID.value());
    } else {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel,
                  "TNQ_DEBUG Ingress send lsp session delete crc bfd message to bfd:\r\n TunnelNameIndex=%u, FTID=%u, "
                  "ProtocolType=%u, \r\n IngressLsrId=0x%x, TunnelId=%u, \r\n SendXCID=0x%x, OldSendXCID=0x%x.",
                  key.TunnelNameIndex.value(), key.FTID.value(), key.ProtocolType.value(), ends.extTunnelId,
                  tunnel.TunnelKey.tunnelId, key.SendXCID.value(), key.OldSendXCID.value());
    }
}

void SendCrcAdd(const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint32_t oldXcIndex, bool mayPark, TNQ_LOCAL_S& ctx) {
    const bfdi::CrcSessionKey key = CrcRequestOf(tunnel, xcIndex, oldXcIndex);
    LogCrc("create", tunnel, key, ctx);
    if (mayPark && ctx.peers.gfd.blockedCrcSessions.fullFlag == bfdi::kTableFull) {
        TNQ_BFD_ANSWER_S parked{};
        parked.tlvType = bfdi::TLV_BFDI_TYPE_ADD_CRC;
        parked.crc = key;
        const Result result = TNQ_AddBfdReqToBlkList(parked, bfdi::TLV_BFDI_TYPE_ADD_CRC, ctx);
        TNQ_INFO(ctx, "Ingress add crc lsp to wait list retCode=%u", static_cast<unsigned>(result));
        return;
    }
    const Result result = TNQ_SendCrcBfdSessionMsg(key, kAddCrcSession, ctx);
    TNQ_INFO(ctx, "Ingress sent add crc lsp crc bfd session retCode=%u", static_cast<unsigned>(result));
}

void TNQ_IngressCreateCBfdSessionByBfdMode(const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint32_t oldXcIndex,
                                           uint8_t mode, TNQ_LOCAL_S& ctx) {
    if (xcIndex == 0 || !Has(mode, TNQ_BFD_MODE_CRC)) return;
    SendCrcAdd(tunnel, xcIndex, oldXcIndex, true, ctx);
}

void TNQ_IngressUpdateCBfdSessionByBfdMode(const TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint32_t oldXcIndex,
                                           uint8_t mode, TNQ_LOCAL_S& ctx) {
    if (xcIndex == 0 || !Has(mode, TNQ_BFD_MODE_CRC)) return;
    SendCrcAdd(tunnel, xcIndex, oldXcIndex, false, ctx);
}

void TNQ_UpdateWtrTimerForLspCb(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, uint32_t xcIndex, SlotRole role,
                                TNQ_LOCAL_S& ctx) {
    TNQ_LSP_CB_S* lsp = xcIndex != 0 ? ctx.lsps.byXcIndex.Find(xcIndex) : nullptr;
    if (!lsp) {
        TNQ_INFO(ctx, "Failed to get lspCb with lspXcIndex %d", static_cast<int>(xcIndex));
        return;
    }
    const int8_t side = PrimaryFlagOf(role);
    lsp->bfdWtrMinutes = side == bfdi::kPrimarySlot     ? request.aucBfdWtr[TNQ_SLOT_PRIMARY]
                         : side == bfdi::kSecondarySlot ? request.aucBfdWtr[TNQ_SLOT_SECONDARY]
                                                        : 0;
}

void TNQ_UpdateBfdSessionByOneArmMode(TNQ_TUNNEL_CB_S& tunnel, uint32_t oldXcIndex, uint32_t xcIndex, uint8_t oldMode,
                                      uint8_t mode, SlotRole role, TNQ_LOCAL_S& ctx) {
    if ((oldMode & kOneArmBits) == (mode & kOneArmBits)) return;
    if (!Has(oldMode, TNQ_BFD_MODE_SESSION) || !Has(mode, TNQ_BFD_MODE_SESSION)) return;
    TNQ_INFO(ctx,
             "TNQ_DEBUG Proc bfd session for one arm configuration change.[TunnelNameIndex=%u, LspXcIndex=0x%x, "
             "CurBfdMode=0x%x, OldBfdMode=0x%x]",
             tunnel.StId, xcIndex, mode, oldMode);
    if (xcIndex == 0) return CountRequestWithoutLsp(ctx);
    const TNQ_BFD_SESSION_REQ_S request = RequestOf(tunnel, xcIndex, static_cast<int8_t>(role));

    TNQ_INFO(ctx,
             "Delete old bfd session for one arm configuration change.[TunnelNameIndex=%u, LspXcIndex=0x%x, "
             "CurBfdMode=0x%x, OldBfdMode=0x%x]",
             tunnel.StId, xcIndex, mode, oldMode);
    TNQ_StandbyLspBfdDelayTimerStop(oldXcIndex, ctx);
    TNQ_SendBfdTeLspOneArmSessionMsg(request, kDelLspSession, oldMode, ctx);
    if (Has(oldMode, TNQ_BFD_MODE_SUBSCRIBE)) TNQ_SendGfdiSubsMsg(request, TNQ_GFD_UNSUBSCRIBE_TE_LSP, ctx);

    TNQ_INFO(ctx,
             "Create new bfd session for one arm configuration change.[TunnelNameIndex=%u, LspXcIndex=0x%x, "
             "CurBfdMode=0x%x, OldBfdMode=0x%x]",
             tunnel.StId, xcIndex, mode, oldMode);
    AddLspSession(request, role, mode, true, ctx);
    if (Has(mode, TNQ_BFD_MODE_SUBSCRIBE)) TNQ_SendGfdiSubsMsg(request, TNQ_GFD_SUBSCRIBE_TE_LSP, ctx);
}

void TNQ_UpdateLspBfdInfoForLspChange(TNQ_TUNNEL_CB_S& tunnel, uint32_t oldXc, uint32_t newXc, uint8_t oldMode,
                                      uint8_t mode, SlotRole role, TNQ_LOCAL_S& ctx) {
    if (oldXc == 0 && newXc == 0) return;
    const bool oldCrc = Has(oldMode, TNQ_BFD_MODE_CRC), newCrc = Has(mode, TNQ_BFD_MODE_CRC);
    if (oldXc == 0) {
        TNQ_CreateBfdSessionByBfdMode(tunnel, newXc, mode, role, ctx);
        if (newCrc && oldCrc) {
            TNQ_IngressUpdateCBfdSessionByBfdMode(tunnel, newXc, 0, mode, ctx);
        } else if (newCrc) {
            TNQ_IngressCreateCBfdSessionByBfdMode(tunnel, newXc, 0, mode, ctx);
        }
        TNQ_StartWaitBfdStateTimerUsingXcIndex(newXc, mode, ctx);
        return;
    }
    if (newXc == 0) {
        TNQ_UndoBfdSessionByBfdMode(tunnel, oldXc, oldMode, role, ctx);
        if (oldCrc) TNQ_IngressDeleteCBfdSessionByBfdMode(tunnel, oldXc, oldMode, ctx);
        return;
    }
    if (oldMode != mode) {
        TNQ_UndoBfdSessionByBfdMode(tunnel, oldXc, oldMode, role, ctx);
        TNQ_StandbyLspBfdDelayTimerStop(oldXc, ctx);
        if (oldCrc && !newCrc) TNQ_IngressDeleteCBfdSessionByBfdMode(tunnel, oldXc, oldMode, ctx);
        TNQ_CreateBfdSessionByBfdMode(tunnel, newXc, mode, role, ctx);
        if (oldCrc && newCrc) {
            TNQ_IngressUpdateCBfdSessionByBfdMode(tunnel, newXc, oldXc, mode, ctx);
        } else if (newCrc) {
            TNQ_IngressCreateCBfdSessionByBfdMode(tunnel, newXc, 0, mode, ctx);
        }
        TNQ_StartWaitBfdStateTimerUsingXcIndex(newXc, mode, ctx);
        return;
    }
    TNQ_StandbyLspBfdDelayTimerStop(oldXc, ctx);
    TNQ_CreateBfdSessionByBfdMode(tunnel, newXc, mode, role, ctx);
    if (newCrc) TNQ_IngressUpdateCBfdSessionByBfdMode(tunnel, newXc, oldXc, mode, ctx);
    TNQ_StartWaitBfdStateTimerUsingXcIndex(newXc, mode, ctx);
}

void TNQ_UpdateLspBfdInfoForSameLspxc(TNQ_TUNNEL_CB_S& tunnel, const LspSlotChange& slot, SlotRole role,
                                      TNQ_LOCAL_S& ctx) {
    uint8_t dropped = slot.oldBfdMode & ~slot.newBfdMode;
    const uint8_t added = slot.newBfdMode & ~slot.oldBfdMode;
    // The agent's answer to the session's add subscribed its state whatever the mode said, and a new master renews
    // that subscription for every session it sends: a session that stays keeps it.
    if (Has(slot.oldBfdMode & slot.newBfdMode, TNQ_BFD_MODE_SESSION)) dropped &= ~TNQ_BFD_MODE_SUBSCRIBE;
    TNQ_UndoBfdSessionByBfdMode(tunnel, slot.newXcIndex, dropped, role, ctx);
    TNQ_CreateBfdSessionByBfdMode(tunnel, slot.newXcIndex, added, role, ctx);
    if (Has(dropped, TNQ_BFD_MODE_CRC)) {
        TNQ_IngressDeleteCBfdSessionByBfdMode(tunnel, slot.newXcIndex, slot.oldBfdMode, ctx);
    }
    if (Has(added, TNQ_BFD_MODE_CRC)) {
        TNQ_IngressCreateCBfdSessionByBfdMode(tunnel, slot.newXcIndex, 0, slot.newBfdMode, ctx);
    }
}

// ---- BFD for tunnel ----

void SendTunnelSession(TNQ_TUNNEL_CB_S& tunnel, bool add, uint8_t mode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, add ? "Create bfd for tunnel session" : "Delete bfd for tunnel session");
    TNQ_SendBfdForTunnelSessionMsg(tunnel, add ? TNQ_BFD_ADD_TUNNEL_SESSION : TNQ_BFD_DEL_TUNNEL_SESSION, mode, ctx);
}

void SendTunnelSubscription(const TNQ_TUNNEL_CB_S& tunnel, bool subscribe, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, subscribe ? "The bfd for tunnel send subscribe." : "The bfd for tunnel send unsubscribe.");
    TNQ_SendGfdiForTnlSubsMsg(tunnel.FTunnelId, subscribe ? TNQ_GFD_SUBSCRIBE_TUNNEL : TNQ_GFD_UNSUBSCRIBE_TUNNEL, ctx);
}

Result TNQ_UpdateBfdForTnlModeChange(TNQ_TUNNEL_CB_S& tunnel, uint8_t mode, uint8_t oldMode, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "UpdateBfdForTnlModeChange %u, NewBfdReqMode %u", oldMode, mode);
    if (!Has(mode, TNQ_BFD_MODE_SESSION) || !Has(oldMode, TNQ_BFD_MODE_SESSION)) return TNQ_OK;
    if ((mode & kOneArmBits) == (oldMode & kOneArmBits)) return TNQ_OK;
    SendTunnelSession(tunnel, false, oldMode, ctx);
    if (Has(oldMode, TNQ_BFD_MODE_SUBSCRIBE)) SendTunnelSubscription(tunnel, false, ctx);
    SendTunnelSession(tunnel, true, mode, ctx);
    if (Has(mode, TNQ_BFD_MODE_SUBSCRIBE)) SendTunnelSubscription(tunnel, true, ctx);
    return TNQ_OK;
}

Result TNQ_UpdateBfdForTnlBfdModeChange(TNQ_TUNNEL_CB_S& tunnel, uint8_t oldMode, uint8_t mode, TNQ_LOCAL_S& ctx) {
    const bool hadSession = Has(oldMode, TNQ_BFD_MODE_SESSION), hasSession = Has(mode, TNQ_BFD_MODE_SESSION);
    if (hadSession && !hasSession) SendTunnelSession(tunnel, false, mode, ctx);
    if (hasSession && !hadSession) SendTunnelSession(tunnel, true, mode, ctx);
    if (hasSession && hadSession) TNQ_UpdateBfdForTnlModeChange(tunnel, mode, oldMode, ctx);

    const bool hadSubscription = Has(oldMode, TNQ_BFD_MODE_SUBSCRIBE);
    const bool hasSubscription = Has(mode, TNQ_BFD_MODE_SUBSCRIBE);
    if (hasSubscription != hadSubscription) SendTunnelSubscription(tunnel, hasSubscription, ctx);
    if (tunnel.Is(TNQ_TNNL_TYPE_SRTE) && tunnel.IsUp()) TNQ_ReliableSendTnlmUpdateTnl(tunnel, ctx);
    return TNQ_OK;
}

Result TNQ_UpdateBfdForTnlUpdtMode(TNQ_TUNNEL_CB_S& tunnel, uint8_t mode, bool changed, TNQ_LOCAL_S& ctx) {
    const uint8_t oldMode = std::exchange(tunnel.Bfd4TunnelReqMode, mode);
    TNQ_INFO(ctx, "OldBfdReqMode[%u], NewBfdReqMode[%u], OriginalFTID[%u]", oldMode, mode, tunnel.OriginalFtid);
    // A member of a load-balance group gets its own BFD back, as the mode now says, when it leaves.
    if (TNQ_IsTunnelInLoadBalanceAssoTnlGrp(tunnel, ctx)) return TNQ_OK;
    // A session that stays what it was, while only the subscription comes or goes, has not been sent again by the
    // mode change: new parameters that came with it still have to go.
    const bool keptAsItWas = Has(oldMode, TNQ_BFD_MODE_SESSION) && (oldMode & kOneArmBits) == (mode & kOneArmBits);
    if (oldMode != mode) {
        TNQ_UpdateBfdForTnlBfdModeChange(tunnel, oldMode, mode, ctx);
        TNQ_INFO(ctx, "The bfd for tunnel mode changed");
    }
    if (Has(mode, TNQ_BFD_MODE_SESSION) && changed && (oldMode == mode || keptAsItWas)) {
        TNQ_SendBfdForTunnelSessionMsg(tunnel, TNQ_BFD_ADD_TUNNEL_SESSION, mode, ctx);
        TNQ_INFO(ctx, "The bfd for tunnel config changed");
    }
    return TNQ_OK;
}

void TNQ_UpdateTunnelReverseLabel(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                  TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc update reverse-label, old: %u, new: %u.", tunnel.ReverseLabel, request.uiReverseLabel);
    tunnel.ReverseLabel = request.uiReverseLabel;
}

}  // namespace

// ---- One slot ----

void TNQ_CreateBfdSessionByBfdMode(TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint8_t bfdMode, SlotRole side,
                                   TNQ_LOCAL_S& ctx) {
    if (xcIndex == 0) return;
    const TNQ_BFD_SESSION_REQ_S request = RequestOf(tunnel, xcIndex, PrimaryFlagOf(side));
    TNQ_INFO(ctx, "TNQ Create Bfd Session By Bfd Mode.(uiTunnelNameIndex=%u, uiFTID=%u, uiSendXCID=0x%x, keyType=%u.)",
             tunnel.StId, tunnel.FTunnelId, xcIndex, Raw(tunnel.TunnelKey.type));
    if (Has(bfdMode, TNQ_BFD_MODE_SESSION)) {
        TNQ_INFO(ctx, "Send lsp session create dynamic message to bfd.");
        AddLspSession(request, side, 0, false, ctx);
    }
    if (Has(bfdMode, TNQ_BFD_MODE_SUBSCRIBE)) {
        TNQ_INFO(ctx, " Subcribe lsp session to gfd.");
        TNQ_SendGfdiSubsMsg(request, TNQ_GFD_SUBSCRIBE_TE_LSP, ctx);
    }
}

void TNQ_UndoBfdSessionByBfdMode(TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint8_t bfdMode, SlotRole side,
                                 TNQ_LOCAL_S& ctx) {
    if (xcIndex == 0) return CountRequestWithoutLsp(ctx);
    TNQ_INFO(ctx, "TNQ Undo Bfd Session By Bfd Mode.(uiTunnelNameIndex=%u, uiFTID=%u, uiSendXCID=0x%x)", tunnel.StId,
             tunnel.FTunnelId, xcIndex);
    const TNQ_BFD_SESSION_REQ_S request = RequestOf(tunnel, xcIndex, PrimaryFlagOf(side));
    if (Has(bfdMode, TNQ_BFD_MODE_SESSION)) {
        TNQ_StandbyLspBfdDelayTimerStop(xcIndex, ctx);
        TNQ_SendBfdSessionMsg(request, kDelLspSession, 0, TNQ_GetLspTypeByXcIndex(xcIndex, ctx), ctx);
    }
    if (Has(bfdMode, TNQ_BFD_MODE_SUBSCRIBE)) TNQ_SendGfdiSubsMsg(request, TNQ_GFD_UNSUBSCRIBE_TE_LSP, ctx);
}

void TNQ_IngressDeleteCBfdSessionByBfdMode(TNQ_TUNNEL_CB_S& tunnel, uint32_t xcIndex, uint8_t bfdMode,
                                           TNQ_LOCAL_S& ctx) {
    if (xcIndex == 0) return CountRequestWithoutLsp(ctx);
    if (!Has(bfdMode, TNQ_BFD_MODE_CRC)) return;
    const bfdi::CrcSessionKey key = CrcRequestOf(tunnel, xcIndex, 0);
    LogCrc("delete", tunnel, key, ctx);
    TNQ_SendCrcBfdSessionMsg(key, kDelCrcSession, ctx);
}

void TNQ_UpdateLspInfoForBfd(TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request,
                             const LspSlotChange& slot, BfdInputChanges changes, SlotRole role, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx)) return;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ_DEBUG Update Lsp info for bfd, CurXcIdx=0x%x, OldXcIdx=0x%x, CurBfdMode=0x%x, OldBfdMode=0x%x, "
              "BfdConfChange=0x%x, LspRole=%u.",
              slot.newXcIndex, slot.oldXcIndex, slot.newBfdMode, slot.oldBfdMode, changes.parameters ? 1u : 0u, role);
    TNQ_UpdateWtrTimerForLspCb(request, slot.newXcIndex, role, ctx);

    if (slot.newXcIndex != slot.oldXcIndex) {
        TNQ_UpdateLspBfdInfoForLspChange(tunnel, slot.oldXcIndex, slot.newXcIndex, slot.oldBfdMode, slot.newBfdMode,
                                         role, ctx);
    } else if (slot.newXcIndex != 0) {
        if (slot.oldBfdMode != slot.newBfdMode) TNQ_UpdateLspBfdInfoForSameLspxc(tunnel, slot, role, ctx);
        if (Has(slot.oldBfdMode, TNQ_BFD_MODE_CRC) && Has(slot.newBfdMode, TNQ_BFD_MODE_CRC) && changes.crc) {
            TNQ_IngressUpdateCBfdSessionByBfdMode(tunnel, slot.newXcIndex, 0, slot.newBfdMode, ctx);
        }
    }

    const bool announced = Has(slot.oldBfdMode, TNQ_BFD_MODE_SESSION) && Has(slot.newBfdMode, TNQ_BFD_MODE_SESSION);
    if (slot.newXcIndex == 0 || !announced || !(changes.parameters || changes.reversePath)) return;
    if ((slot.oldBfdMode & kOneArmBits) == (slot.newBfdMode & kOneArmBits)) {
        TNQ_INFO(ctx, "BFD config change so send add session msg to bfd.");
        // The role itself stands as the primary flag, so that the packer sends this only in a batch update.
        TNQ_SendBfdSessionMsg(RequestOf(tunnel, slot.newXcIndex, static_cast<int8_t>(role)), kAddLspSession, 0,
                              TNQ_GetLspTypeByXcIndex(slot.newXcIndex, ctx), ctx);
        return;
    }
    TNQ_UpdateBfdSessionByOneArmMode(tunnel, slot.oldXcIndex, slot.newXcIndex, slot.oldBfdMode, slot.newBfdMode, role,
                                     ctx);
}

// RSVP may move an LSP to another path under the same key, connecting the new out-segment and releasing the
// old; TEM's slot stays as it was, so nothing else would tell the agent. The packer checks the slot again.
void TNQ_UpdateLspBfdForOutSegChange(const TNQ_LSP_CB_S& lsp, const std::optional<TNQ_OUT_SEG_KEY_S>& oldFirst,
                                     TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEGMENT_CB_S* first = lsp.outSegs.First();
    if (!oldFirst || !first || !TNQ_IsMaster(ctx) || !lsp.Is(TNQ_LSP_TYPE_P2P) || lsp.LspXcIndex == 0) return;
    if (first->key.OutIfIndex == oldFirst->OutIfIndex && first->key.NextHopAddr == oldFirst->NextHopAddr) return;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindBfdTnnlCbOfLsp(lsp, ctx);
    if (!tunnel || TNQ_IsTunnelInBackupModeAssoTnlGrp(*tunnel, ctx)) return;
    for (const SlotFields& slot : kSlotFields) {
        if (tunnel->*slot.xcIndex != lsp.LspXcIndex || !Has(tunnel->*slot.bfdMode, TNQ_BFD_MODE_SESSION)) continue;
        TNQ_INFO(ctx,
                 "The lsp leaves by another path, so send add session msg to bfd.(uiTunnelNameIndex=%u, "
                 "uiSendXCID=0x%x, OldOutIfIndex=%u, OutIfIndex=%u)",
                 tunnel->StId, lsp.LspXcIndex, oldFirst->OutIfIndex, first->key.OutIfIndex);
        TNQ_SendBfdSessionMsg(RequestOf(*tunnel, lsp.LspXcIndex, PrimaryFlagOf(slot.side)), kAddLspSession, 0,
                              lsp.LspType, ctx);
    }
}

// An LSP that RSVP releases leaves its XC index in the slots that named it until TEM fills them anew, and TEM's
// updates of a tunnel that names a static LSP never reach the hot-standby slot. A session of an LSP that has gone
// tests no path, and a new master, which knows no such LSP, neither sends it nor subscribes its state: the
// slot's session and subscription go with the LSP, as the slot's emptying would take them.
void TNQ_UndoLspBfdForReleasedLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx) || !lsp.Is(TNQ_LSP_TYPE_P2P) || lsp.LspXcIndex == 0) return;
    TNQ_TUNNEL_CB_S* tunnel = TNQ_FindBfdTnnlCbOfLsp(lsp, ctx);
    if (!tunnel || TNQ_IsTunnelInBackupModeAssoTnlGrp(*tunnel, ctx)) return;
    for (const SlotFields& slot : kSlotFields) {
        const uint8_t mode = tunnel->*slot.bfdMode & (TNQ_BFD_MODE_SESSION | TNQ_BFD_MODE_SUBSCRIBE);
        if (tunnel->*slot.xcIndex != lsp.LspXcIndex || mode == 0) continue;
        TNQ_INFO(ctx,
                 "The lsp of the slot is released, so undo its bfd session.(uiTunnelNameIndex=%u, uiSendXCID=0x%x)",
                 tunnel->StId, lsp.LspXcIndex);
        TNQ_UndoBfdSessionByBfdMode(*tunnel, lsp.LspXcIndex, mode, slot.side, ctx);
    }
}

// The agent's sessions and the subscriptions of the slots name the tunnel by its StId besides its FtId and slot, and
// the tunnel keeps them when the StId changes; only TEM's changes of a slot or a mode would send them again. They go
// again under the name the tunnel holds now, or with none when another tunnel has taken it, as a new master's
// batch and renewal give them. Each session's answer renews its subscription; a slot that asks for its state
// alone is subscribed again here.
void TNQ_UpdateBfdForTnlStIdChange(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return;
    TNQ_INFO(ctx, "The tunnel's name index is now %u, send its bfd sessions again.(uiFTID=%u)", tunnel.StId,
             tunnel.FTunnelId);
    if (TNQ_WantsTunnelBfdSession(tunnel, ctx)) {
        TNQ_SendBfdForTunnelSessionMsg(tunnel, TNQ_BFD_ADD_TUNNEL_SESSION, tunnel.Bfd4TunnelReqMode, ctx);
    }
    const bool backupMode = TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx);
    for (const SlotIndex index : {TNQ_SLOT_PRIMARY, TNQ_SLOT_SECONDARY, TNQ_SLOT_PRIMARY_MBB, TNQ_SLOT_SECONDARY_MBB}) {
        const SlotFields& slot = kSlotFields[index];
        const uint32_t xcIndex = tunnel.*slot.xcIndex;
        const uint8_t mode = tunnel.*slot.bfdMode;
        const TNQ_LSP_CB_S* lsp = xcIndex != 0 ? ctx.lsps.byXcIndex.Find(xcIndex) : nullptr;
        if (!lsp || TNQ_FindBfdTnnlCbOfLsp(*lsp, ctx) != &tunnel) continue;
        const TNQ_BFD_SESSION_REQ_S request = RequestOf(tunnel, xcIndex, PrimaryFlagOf(slot.side));
        // A member of an active/backup group has given its LSPs' BFD up, their states too.
        if (!backupMode && Has(mode, TNQ_BFD_MODE_SESSION)) {
            TNQ_SendBfdSessionMsg(request, kAddLspSession, 0, lsp->LspType, ctx);
        } else if (!backupMode && Has(mode, TNQ_BFD_MODE_SUBSCRIBE)) {
            TNQ_SendGfdiSubsMsg(request, TNQ_GFD_SUBSCRIBE_TE_LSP, ctx);
        }
        // The main slots alone have CRC sessions, as a batch sends them.
        if (index <= TNQ_SLOT_SECONDARY) TNQ_IngressUpdateCBfdSessionByBfdMode(tunnel, xcIndex, 0, mode, ctx);
    }
}

// The bound static LSP's install fills an empty primary slot outside TEM's updates, and TEM's next update then
// finds the slot as it names it and sends no BFD for it: so the slot takes the BFD its mode asks for now, as an
// update that filled it would. The slot lets the LSP go outside TEM's updates too, and its sessions go with it.
void TNQ_UpdateBfdForPrimarySlotChangedBySlsp(TNQ_TUNNEL_CB_S& tunnel, uint32_t oldXcIndex, TNQ_LOCAL_S& ctx) {
    if (oldXcIndex == tunnel.PriLspXcIndex || TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx)) return;
    TNQ_INFO(ctx,
             "The static lsp changes the primary slot of the tunnel.(uiTunnelNameIndex=%u, OldLspXcIndex=0x%x, "
             "LspXcIndex=0x%x, BfdMode=0x%x)",
             tunnel.StId, oldXcIndex, tunnel.PriLspXcIndex, tunnel.PriLspBfdMode);
    TNQ_UpdateLspBfdInfoForLspChange(tunnel, oldXcIndex, tunnel.PriLspXcIndex, tunnel.PriLspBfdMode,
                                     tunnel.PriLspBfdMode, IF_TNQI_LSP_ROLE_PRIMARY, ctx);
}

// ---- The tunnel ----

Result TNQ_UpdateBfdForTnlInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                               bool reversePathChanged, TNQ_LOCAL_S& ctx) {
    const BfdParameters& old = tunnel.TnlBfdPara;
    const BfdParameters& now = request.stTunnelBfdInfo;
    TNQ_INFO(ctx,
             "The bfd for tunnel config changed The old config:(uiDetectMode:%d, uiDetectMulti:%d, uiRx:%d, uiTx:%d, "
             "arm:%d, seam:%d)The new config:(uiDetectMode:%d, uiDetectMulti:%d, uiRx:%d, uiTx:%d, arm:%d, seam:%d)",
             old.uiDetectMode, old.uiDetectMulti, old.uiRx, old.uiTx, old.OneArm, old.Sem, now.uiDetectMode,
             now.uiDetectMulti, now.uiRx, now.uiTx, now.OneArm, now.Sem);
    bool changed = reversePathChanged;
    if (!(now == old)) {
        tunnel.TnlBfdPara = now;
        changed = true;
    }
    uint8_t mode = request.ucBfd4TunnelReqMode;
    if (now.OneArm == 1) mode |= TNQ_BFD_MODE_ONE_ARM;
    if (now.Sem == 1) mode |= TNQ_BFD_MODE_SEAMLESS;
    return TNQ_UpdateBfdForTnlUpdtMode(tunnel, mode, changed, ctx);
}

bool TNQ_ProcBfdIsUndoBfd(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const uint8_t primary = tunnel.PriLspBfdMode, secondary = tunnel.SecLspBfdMode;
    const uint8_t newPrimary = request.astHsbLspInfo[TNQ_SLOT_PRIMARY].ucCurBfdMode;
    const uint8_t newSecondary = request.astHsbLspInfo[TNQ_SLOT_SECONDARY].ucCurBfdMode;
    const BfdParameters& bfd = request.stBfdInfo;
    TNQ_INFO(ctx,
             "Judge is undo bfd or not, oldMode:%u,newMode:%u, oldArm:%u,newArm:%u, oPriLspMode:%u,oSecLspMode:%u, "
             "newCrc:%u",
             primary, newPrimary, Has(primary, TNQ_BFD_MODE_ONE_ARM) ? 1u : 0u, bfd.OneArm, primary, secondary,
             bfd.Crcflag);
    const auto both = [&](uint8_t bit) { return Has(primary, bit) && Has(secondary, bit); };
    if (both(TNQ_BFD_MODE_ONE_ARM) && bfd.OneArm == 0) return true;
    if (both(TNQ_BFD_MODE_SEAMLESS) && bfd.Sem == 0) return true;
    if (Has(primary, TNQ_BFD_MODE_SESSION) && !Has(newPrimary, TNQ_BFD_MODE_SESSION) &&
        Has(secondary, TNQ_BFD_MODE_SESSION) && !Has(newSecondary, TNQ_BFD_MODE_SESSION)) {
        return true;
    }
    return both(TNQ_BFD_MODE_CRC_FLAG) && bfd.Crcflag == 0;
}

Result TNQ_ProcBfdUpToUnknow(TNQ_TUNNEL_CB_S& tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Proc bfd Up to Unkonw, tnlType:%u, priXc:%u, secXc:%u, workXc:%u", tunnel.TnnlType,
             tunnel.PriLspXcIndex, tunnel.SecLspXcIndex, tunnel.WorkingLspXcIndex);
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE) || tunnel.WorkingLspXcIndex != tunnel.PriLspXcIndex ||
        tunnel.SecLspXcIndex == 0 || !TNQ_ProcBfdIsUndoBfd(tunnel, request, ctx)) {
        return TNQ_OK;
    }
    const TNQ_LSP_CB_S* primary = ctx.lsps.byXcIndex.Find(tunnel.PriLspXcIndex);
    const TNQ_LSP_CB_S* secondary = ctx.lsps.byXcIndex.Find(tunnel.SecLspXcIndex);
    if (!primary || !secondary) return TNQ_OK;
    TNQ_INFO(ctx, "Proc bfd Up to Unkonw, ucOldPriBfdState:%u,ucOldSecBfdState:%u", Raw(primary->GfdLspState),
             Raw(secondary->GfdLspState));
    if (primary->GfdLspState != FaultState::Up || secondary->GfdLspState != FaultState::Up) return TNQ_OK;
    TNQ_SendTnqiServiceMsg(secondary->key, Raw(FaultState::Unknown), secondary->GfdLspSubState,
                           secondary->initDownFlag & TNQ_LSP_INIT_DOWN, ctx.peers.tem, ctx);
    return TNQ_OK;
}

void TNQ_UpdateTunnelBSidAndReverseLabelInfo(const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_TUNNEL_CB_S& tunnel,
                                             bool& reversePathChanged, TNQ_LOCAL_S& ctx) {
    if (request.uiReverseBindingSid != tunnel.ReverseBindingSid || request.uiReverseLabel != tunnel.ReverseLabel) {
        reversePathChanged = true;
    }
    TNQ_UpdateTunnelBindingSidInfo(request, tunnel, ctx);
    TNQ_UpdateTunnelReverseLabel(request, tunnel, ctx);
}
