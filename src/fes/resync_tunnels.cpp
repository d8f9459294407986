// The stages of a resynchronisation that send tunnels, their two kinds of group, and reverse LSPs. Only the
// first has anything for the P2MP table.
#include "fes/feature_encode.h"
#include "fes/resync.h"
#include "slspm/ring.h"
#include "store/lsp_lookup.h"
#include "store/tunnel.h"
#include "tnlc/group.h"

namespace {

// ---- Tunnels ----

bool TNQ_IsNeedSkipThisTunnel(const FesiPass& pass, const TNQ_TUNNEL_CB_S& tunnel) {
    // When IsTable says false of the pass's table id, nothing is skipped here; otherwise a tunnel
    // goes only into the table that its own key maps to.
    return fesi::IsTable(pass.usTableId) && TNQ_FesiTableOfTunnelKey(tunnel.TunnelKey) != pass.usTableId;
}

// A working XC index that names no LSP, an LSP that is not up, or a tunnel with no bound interface
// each keep the entry out.
bool HasUniEntry(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel.WorkingLspXcIndex, ctx);
    return lsp && lsp->LspState == TNQ_LSP_UP && tunnel.GmplsBindIfIndex != TNQ_INVALID_IFINDEX;
}

// The IPv4 tunnels and then the IPv6 ones. The type of the resume key says how far the walk is.
bool TNQ_PackFesiSmoothMsgTnnl(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // One walk object serves both trees, so its limits hold for the message and not for each tree:
    // after 300 admitted IPv4 tunnels, at most 200 IPv6 ones may follow in the same message.
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothTnnlBufFullNum);
    const auto packTunnel = [&](const TNQ_TUNNEL_CB_S& tunnel) {
        if (tunnel.TunnelKey.type == TunnelKeyType::Gmpls) {
            // A GMPLS tunnel is settled here and never reaches the table test below. Returning
            // true moves the walk past it, while false would keep it as the place to resume.
            if (pass.usTableId != FESI_TABLE_P2P || !HasUniEntry(tunnel, ctx)) return true;
            if (!walk.Admit(fesi::kGmplsUniTlvSize)) return false;
            TNQ_EncodeTlvFesiUpdGmplsUni(tunnel, FESI_OPER_UPDATE, out, ctx);
        } else if (!TNQ_IsNeedSkipThisTunnel(pass, tunnel)) {
            // Room is asked for once, before the first encoder, and nothing is checked between the
            // two below. The size must therefore cover the IPv6 TLV as well.
            if (!walk.Admit(TNQ_FesiTunnelTlvsSize(tunnel))) return false;
            TNQ_EncodeTlvFesiUpdTnnlL1(tunnel, FESI_OPER_UPDATE, out, ctx);
            if (tunnel.Is(TNQ_TNNL_TYPE_IPV6)) TNQ_EncodeTlvFesiUpdIpv6Tnnl(tunnel, FESI_OPER_UPDATE, out, ctx);
        }
        return true;
    };

    // An IPv6 key means that an earlier message has finished the IPv4 tree, which must not be
    // walked again.
    if (!pass.tunnelKey.IsIpv6()) {
        if (!walk.Over(ctx.tunnels.byKey, pass.tunnelKey, packTunnel)) return false;
        // The IPv6 walk must begin at the front of its own tree, not at the place where the IPv4
        // walk ended.
        pass.tunnelKey = {};
    }
    return walk.Over(ctx.tunnels.byIpv6Key, pass.tunnelKey, packTunnel);
}

// ---- Groups ----

bool TNQ_PackFesiSmoothMsgTnlGrp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothTnnlBufFullNum);
    // A group that is refused stays the resume key, so the next message begins with it.
    return walk.Over(ctx.tunnels.groups, pass.tunnelGroupIndex, [&](const TNQ_TUNNEL_GROUP_CB_S& group) {
        if (!walk.Admit(fesi::kObjectTlvSize<fesi::TunnelGroup>)) return false;
        TNQ_EncodeTlvFesiUpdTnlGrpL1(group, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

// Of an active/backup group the engines know only the active member.
bool IsForwardedMember(const TNQ_ASSOCI_TNL_GRP_KEY_S& member, TNQ_LOCAL_S& ctx) {
    // A member whose group block is not found is not dropped for that; the last test alone
    // decides. In an active/backup group with ActiveFtid 7, the member with SplitFtid 9 is left
    // out and the one with 7 goes on.
    const OriginalTnlCb* group = TNQ_FindOriginalTnlCb(member.OriginalFtid, ctx);
    if (group && group->BackupType == AssociatedGroupBackupType::ActiveBackup &&
        group->ActiveFtid != member.SplitFtid) {
        return false;
    }
    // Two different ids are enough. Where both are the same, the id must also be a given one.
    return member.OriginalFtid != member.SplitFtid || IsGiven(member.OriginalFtid);
}

// The resume key keeps its preference, which could not be worked out again once the split tunnel is gone.
bool TNQ_PackFesiSmoothMsgAssociTnlGrp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothTnnlBufFullNum);
    return walk.Over(ctx.tunnels.associatedMembers, pass.associatedGroupKey, [&](const AssociTunnelGroupCb& member) {
        // Asked before Admit, so that a member that is not sent takes none of the message's object
        // count.
        if (!IsForwardedMember(member.key, ctx)) return true;
        if (!walk.Admit(fesi::kObjectTlvSize<fesi::AssociatedTunnel>)) return false;
        TNQ_EncodeTlvFesiUpdAssociTnlGrpL1(member, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

// ---- Reverse LSPs ----

// Null unless both halves are there and the LSP is up.
const TNQ_LSP_CB_S* UsableReverseLsp(const TNQ_REVERSE_ASSOC_NODE_S& association, TNQ_LOCAL_S& ctx) {
    // Both lookups are made before anything is reported; if both fail, the log names the tunnel.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(association.key, ctx);
    if (!TNQ_GetTunnelCBByFtid(association.FTunnelId, ctx)) {
        TNQ_INFO(ctx, "ReverselspInfo smooth fes: tunnel cb is invalid.\r\n");
    } else if (!lsp) {
        TNQ_INFO(ctx, "ReverselspInfo smooth fes: can not find reverse lspcb.\r\n");
    } else if (lsp->LspState != TNQ_LSP_UP) {
        TNQ_INFO(ctx, "The reverse lsp is not up, return");
    } else {
        return lsp;
    }
    return nullptr;
}

bool TNQ_PackFesiSmoothMsgReverseLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    FesiStageWalk walk(pass, out, ctx.fes.uiFesSmoothTnnlBufFullNum);
    // pass.lspKey holds a key of the association tree during this stage. The LSP stages use the
    // same field for another tree, so it has to be seeded anew when this stage ends.
    return walk.Over(ctx.lsps.reverseAssociations, pass.lspKey, [&](const TNQ_REVERSE_ASSOC_NODE_S& association) {
        const TNQ_LSP_CB_S* lsp = UsableReverseLsp(association, ctx);
        if (!lsp) return true;
        // Logged for want of room only. When the walk's own limits on objects or visits end the
        // message, the visitor is not called.
        if (!walk.Admit(fesi::kObjectTlvSize<fesi::ReverseLsp>)) {
            TNQ_INFO(ctx, "ReverselspInfo smooth fes: more than max limit.\r\n");
            return false;
        }
        TNQ_EncodeTlvFesiUpdReverseLspL1({{}, lsp->LspXcIndex, association.FTunnelId}, FESI_OPER_UPDATE, out, ctx);
        return true;
    });
}

}  // namespace

void TNQ_PackProcFesiSmoothMsgTnnl(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // There is no table test around the walk, since packTunnel filters tunnel by tunnel. An
    // unfinished turn leaves stage and key alone, so that the next message goes on here.
    if (!TNQ_PackFesiSmoothMsgTnnl(pass, out, ctx)) {
        ++ctx.fes.unfinishedTunnelTurns;
        return;
    }
    TNQ_INFO(ctx, "Finish smooth fes tunnel data[ClassID=0x%x]!", pass.usTableId);
    pass.tunnelKey = {};
    pass.stage = FESI_STAGE_TUNNEL_GROUP;
    TNQ_SeedResumeKey(pass.tunnelGroupIndex, ctx.tunnels.groups);
}

void TNQ_PackProcFesiSmoothMsgTnlGrp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    // For another table the walk is skipped and the stage ends at once, having written nothing.
    if (pass.usTableId == FESI_TABLE_P2P && !TNQ_PackFesiSmoothMsgTnlGrp(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes tunnel group data[ClassID=0x%x]!", pass.usTableId);
    pass.tunnelGroupIndex = 0;
    pass.stage = FESI_STAGE_RING;
    // Without a ring, pass.ringId keeps its old value; the ring stage looks for the first ring at
    // or after it.
    if (const std::optional<uint32_t> ringId = TNQ_SLSPM_FirstRing(ctx)) {
        pass.ringId = *ringId;
        TNQ_INFO(ctx, "Find Ring data, go on  smooth fes ring date data[RingId=0x%x]!", *ringId);
    }
}

void TNQ_PackProcFesiSmoothMsgReverseLsp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (pass.usTableId == FESI_TABLE_P2P && !TNQ_PackFesiSmoothMsgReverseLsp(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish smooth fes reverse lsp data[ClassID=0x%x]!", pass.usTableId);
    pass.stage = FESI_STAGE_SRTE_LSP;
    // This replaces the last association key, or clears it when there are no LSPs.
    if (TNQ_SeedResumeKey(pass.lspKey, ctx.lsps.byKey)) {
        TNQ_INFO(ctx, "Find srte lsp data, go on  smooth fes srte lsp data[ClassId=0x%x]!", pass.usTableId);
    }
}

void TNQ_PackProcFesiSmoothMsgAssociTnlGrp(FesiPass& pass, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (pass.usTableId == FESI_TABLE_P2P && !TNQ_PackFesiSmoothMsgAssociTnlGrp(pass, out, ctx)) return;

    TNQ_INFO(ctx, "Finish batch backup associate tunnel group data!");
    pass.associatedGroupKey = {};
    // The remote label stage runs for both tables, so its key is seeded whatever table this pass
    // serves.
    pass.stage = FESI_STAGE_REMOTE_LABEL;
    TNQ_SeedResumeKey(pass.remoteLabel, ctx.lsps.remoteLabelsByLabel);
}
