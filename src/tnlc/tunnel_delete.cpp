// A tunnel's end: it is taken out of every peer while it can still be looked up, and freed last.
// Its RSVP LSPs are their client's to release; its segment-routed LSPs go with it.
#include "fes/download.h"
#include "fes/feature_download.h"
#include "frame/debug.h"
#include "frame/key_text.h"
#include "frame/timers.h"
#include "kot/kot.h"
#include "liveness/bfd.h"
#include "liveness/gfd.h"
#include "lspc/lsp_control.h"
#include "lspc/srte.h"
#include "store/lsp.h"
#include "store/reverse_association.h"
#include "store/srte.h"
#include "store/srtp.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "tnlc/gmpls.h"
#include "tnlc/oam.h"
#include "tnlc/slots.h"
#include "tnlc/tunnel_control.h"
#include "tnq/log.h"

namespace {

void UndoBfd(TNQ_TUNNEL_CB_S& tunnel, const SlotFields& slot, TNQ_LOCAL_S& ctx) {
    TNQ_UndoBfdSessionByBfdMode(tunnel, tunnel.*slot.xcIndex, tunnel.*slot.bfdMode, slot.side, ctx);
}

void UndoCrcBfd(TNQ_TUNNEL_CB_S& tunnel, const SlotFields& slot, TNQ_LOCAL_S& ctx) {
    TNQ_IngressDeleteCBfdSessionByBfdMode(tunnel, tunnel.*slot.xcIndex, tunnel.*slot.bfdMode, ctx);
}

// Make-before-break LSPs have no CRC session.
constexpr std::span<const SlotFields> kCrcSlots = std::span(kSlotFields).first(TNQ_SLOT_PRIMARY_MBB);
constexpr std::span<const SlotFields> kMbbSlots = std::span(kSlotFields).subspan(TNQ_SLOT_PRIMARY_MBB);

// The lowest key that an LSP of the tunnel can have.
TNQ_LSP_KEY_S FirstLspKeyOf(const TNQ_TUNNEL_KEY_S& key) {
    const auto ipv4 = [&](LspKeyType type) {
        return MakeLspKey(type, key.tunnelId, 0, {key.ipv4.egress, key.ipv4.extTunnelId, 0, 0});
    };
    switch (key.type) {
        case TunnelKeyType::P2p: return ipv4(LspKeyType::P2p);
        case TunnelKeyType::P2mp: return ipv4(LspKeyType::P2mp);
        case TunnelKeyType::Gmpls: return ipv4(LspKeyType::Gmpls);
        case TunnelKeyType::Srh: return MakeIpv6LspKey(LspKeyType::Srh, key.tunnelId, 0, key.ipv6);
        case TunnelKeyType::Ipv6: return MakeIpv6LspKey(LspKeyType::Ipv6, key.tunnelId, 0, key.ipv6);
        default: return {};
    }
}

bool OfSameTunnel(const TNQ_LSP_KEY_S& a, const TNQ_LSP_KEY_S& b) {
    if (a.type != b.type) return false;
    return a.IsIpv6() ? a.tunnelId == b.tunnelId && CompareIpv6Ends(a.ipv6, b.ipv6) == 0 : IsOfSameTunnel(a, b);
}

}  // namespace

Result TNQ_ProcessDelTunnel(const TNQ_DEL_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S& key = request.stTunnelKey;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ_DEBUG TNQ recv del tunnel msg(%s)", TunnelKeyText(key).c_str());
    TNQ_TRACE(ctx, "TNQ Process Del Tunnel(%s).", TunnelKeyText(key).c_str());
    TNQ_TUNNEL_CB_S* found = TNQ_FindTunnelCb(key, ctx);
    if (!found) {
        ++ctx.tnlc.deletesOfAbsent;
        TNQ_TRACE(ctx, "TNQ Process Del Tunnel, TunnelCb is NULL.");
        return TNQ_ERR_NO_SUCH_OBJECT;
    }
    TNQ_TUNNEL_CB_S& tunnel = *found;
    tunnel.TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_DELETED;
    TNQ_UnbindStaticLsp(tunnel, ctx);

    for (const SlotFields& slot : kCrcSlots) {
        UndoBfd(tunnel, slot, ctx);
        UndoCrcBfd(tunnel, slot, ctx);
    }
    for (const SlotFields& slot : kMbbSlots) UndoBfd(tunnel, slot, ctx);
    TNQ_UndoP2mpBfdSession(tunnel, ctx);

    TNQ_ProcessDelReverseAssociation(tunnel, ctx);
    TNQ_ProcessDeleteSrTpReverseAssociation(tunnel, ctx);
    TNQ_ProcTnnlChange(TunnelState::Down, tunnel, true, ctx);
    TNQ_ProcDelTnlGmplsBindIf(tunnel, ctx);
    TNQ_BackupTunnelDelete(tunnel, ctx);

    TNQ_DownloadToAllFesForGmplsUni(tunnel.GmplsBindIfIndex, FESI_OPER_DELETE, ctx);
    TNQ_DownloadToAllFESForTnnl(tunnel, MakeOper(FESI_OBJ_TUNNEL, FESI_OPER_DELETE), ctx);
    TNQ_DeleteTimer(tunnel.DelayUpTimer, ctx);
    TNQ_ProcSendDelTnlToTNLM(tunnel, ctx);
    TNQ_StopBfdForTunnel(tunnel, ctx);
    // Its TP-OAM session and subscription are keyed by the name index, which goes with the block.
    TNQ_ProcDelTnlTpoamReqMode(tunnel, ctx);
    TNQ_ProcessDelSRTELspByDelTunnel(tunnel, ctx);

    for (const SlotFields& slot : kSlotFields) tunnel.*slot.xcIndex = 0;
    for (SlotRole role : TNQ_SLOT_ROLES) TNQ_ProcLspChangeByRole(tunnel, role, ctx);

    const uint32_t stId = tunnel.StId;
    TNQ_DeleteTunnelCb(found, ctx);
    // The egress OAMs whose backward tunnel this was go to GTPOAM without it, as a new master would send them.
    if (stId != 0) TNQ_UpdateEgressOamInfoByBackWardStid(stId, ctx);
    TNQ_DownloadSlspsBoundToStId(stId, ctx);
    TNQ_TRACE(ctx, "TNQ Process Del Tunnel OK.");
    return TNQ_OK;
}

void TNQ_DelTnnlCbBfd(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    for (const SlotFields& slot : kSlotFields) UndoBfd(tunnel, slot, ctx);
    for (const SlotFields& slot : kCrcSlots) UndoCrcBfd(tunnel, slot, ctx);
}

void TNQ_StopBfdForTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SUBSCRIBE) {
        TNQ_SendGfdiForTnlSubsMsg(tunnel.FTunnelId, TNQ_GFD_UNSUBSCRIBE_TUNNEL, ctx);
        TNQ_INFO(ctx, "The bfd for tunnel send unsubscribe.");
    }
    if (tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SESSION) {
        TNQ_SendBfdForTunnelSessionMsg(tunnel, TNQ_BFD_DEL_TUNNEL_SESSION, tunnel.Bfd4TunnelReqMode, ctx);
    }
}

void TNQ_DelSrLspByTnlKey(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S first = FirstLspKeyOf(key);
    for (TNQ_LSP_CB_S& lsp : ctx.lsps.TreeFor(first).From(first)) {
        if (!OfSameTunnel(lsp.key, first)) break;
        TNQ_ReportSrLsp(lsp.key, "the srte lsp need Ageing.", ctx);
        TNQ_DelSrLsp(lsp, ctx);
    }
}

// An LSP whose delete from TEM waits for the standby is left to its answer. Its release is packed by its
// cross-connect index, which freed here could go to TEM's next LSP: the release, sent again, would then take
// that LSP off both boards and leave its stack on the engines.
void TNQ_DelSrLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_SRTE_STACK_CB_S* stack = lsp.SrteLabeStack;
    if (stack && stack->IsWaitintSlaveDelRsp) {
        return TNQ_INFO(ctx, "Wait the slave ack, no need to delete the srte lsp again.");
    }
    if (stack) TNQ_DownloadToAllFESForSrTeLsp(*stack, FESI_OPER_DELETE, ctx);
    TNQ_COR_KOT_DeleteSrLsp(lsp.key, ctx);
    if (stack) TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *stack, ctx);
    TNQ_ReleaseXC(lsp, ctx);
}

void TNQ_ReportSrLsp(const TNQ_LSP_KEY_S& key, const char* event, TNQ_LOCAL_S& ctx) {
    if (key.IsIpv6()) {
        TNQ_INFO(ctx, "[TNQ][LspKey: IngressLsrId=%s,EgressLsrId=%s,TunnelId=%u,LspType=%u,LspId=%u]%s",
                 Ipv6Text(key.ipv6.ingress).c_str(), Ipv6Text(key.ipv6.egress).c_str(), key.tunnelId, Raw(key.type),
                 key.lspId, event);
    } else {
        TNQ_INFO(ctx, "[TNQ][LspKey: IngressLsrId=%s,EgressLsrId=%s,TunnelId=%u,KeyType=%u,LspId=%u]%s",
                 Ipv4Text(key.ipv4.extTunnelId).c_str(), Ipv4Text(key.ipv4.egress).c_str(), key.tunnelId, Raw(key.type),
                 key.lspId, event);
    }
}
