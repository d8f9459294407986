// The one BFD session of a P2MP tunnel: there while the tunnel is up with BFD enabled. An add with new
// parameters replaces a running session; the agent needs no delete first.
#include "liveness/bfd.h"
#include "tnlc/oam.h"

using namespace bfdi;

namespace {

bool Enabled(uint8_t flags) { return (flags & TNQ_P2MP_BFD_ENABLED) != 0; }

// Compares only the timers, the multiplier and the detect mode. The flags are left out because
// Decide handles switching BFD on or off by itself.
bool SameConfig(const P2mpBfdParameters& a, const P2mpBfdParameters& b) {
    return a.uiTx == b.uiTx && a.uiRx == b.uiRx && a.uiDetectMulti == b.uiDetectMulti &&
           a.uiDetectMode == b.uiDetectMode;
}

// Add and delete both build their key here from the tunnel's stored fields, so P2mpBfdInfo must be
// set before the call. The extended tunnel id also fills the ingress LSR id.
P2mpTeSessionKey SessionOf(const TNQ_TUNNEL_CB_S& tunnel) {
    const Ipv4Session ends = tunnel.TunnelKey.Ipv4();
    P2mpTeSessionKey key{};
    key.FTID = tunnel.FTunnelId;
    key.P2mpId = ends.egress;
    key.TunnelId = tunnel.TunnelKey.tunnelId;
    key.extTunnelId = ends.extTunnelId;
    key.ingressLsrId = ends.extTunnelId;
    key.P2mpFlag = tunnel.P2mpBfdInfo.ucType;
    return key;
}

enum class Decision { None, Add, Delete };

// Expects the new parameters to be in the tunnel already; the old flags come separately because
// that store overwrites them.
Decision Decide(TunnelStateChange change, uint8_t oldFlags, bool configChanged, const TNQ_TUNNEL_CB_S& tunnel,
                TNQ_LOCAL_S& ctx) {
    const uint8_t newFlags = tunnel.P2mpBfdInfo.flags;
    if (change == TunnelStateChange::CameUp && Enabled(newFlags)) {
        TNQ_INFO(ctx, "tunnel change to up and send add session msg to bfd.");
        return Decision::Add;
    }
    // The old flags tell whether a session was running, so a request that takes the tunnel down
    // and disables BFD at once still deletes it.
    if (change == TunnelStateChange::WentDown && Enabled(oldFlags)) {
        TNQ_INFO(ctx, "tunnel change to down and send delete session msg to bfd.");
        return Decision::Delete;
    }
    // While the tunnel stays down, new parameters are only stored; the add follows when it comes
    // up.
    if (!tunnel.IsUp()) return Decision::None;
    if (configChanged) {
        TNQ_INFO(ctx, "ADD->ADD, BFD config change so send add session msg to bfd.");
        return Decision::Add;
    }
    if (Enabled(oldFlags) && !Enabled(newFlags)) {
        TNQ_INFO(ctx, "BFD config change so send delete session msg to bfd.");
        return Decision::Delete;
    }
    if (!Enabled(oldFlags) && Enabled(newFlags)) {
        TNQ_INFO(ctx, "BFD config change so send add session msg to bfd.");
        return Decision::Add;
    }
    return Decision::None;
}

}  // namespace

void TNQ_UpdateP2mpTeTnlBfdInfo(TunnelStateChange change, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request,
                                TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // A copy, not a reference, since the store below overwrites the tunnel's parameters.
    const P2mpBfdParameters old = tunnel.P2mpBfdInfo;
    const P2mpBfdParameters& asked = request.stP2mpTeBfdInfo;
    bool configChanged = false;
    if (!SameConfig(old, asked)) {
        TNQ_INFO(ctx,
                 "The bfd config changedThe old config:(uiDetectMode:%d, uiDetectMulti:%d, uiRx:%d, uiTx:%d, "
                 "ucType:%d)The new config:(uiDetectMode:%d, uiDetectMulti:%d, uiRx:%d, uiTx:%d, ucType:%d)",
                 old.uiDetectMode, old.uiDetectMulti, old.uiRx, old.uiTx, old.ucType, asked.uiDetectMode,
                 asked.uiDetectMulti, asked.uiRx, asked.uiTx, asked.ucType);
        // Counts only when BFD stays enabled. If uiTx goes from 10 to 50 with BFD on throughout,
        // an add follows; if the same request disables BFD, this stays false and Decide reaches
        // the delete.
        configChanged = Enabled(asked.flags) && Enabled(old.flags);
    }
    tunnel.P2mpBfdInfo = asked;
    switch (Decide(change, old.flags, configChanged, tunnel, ctx)) {
        case Decision::Add: TNQ_SendBfdP2mpTeSessionMsg(SessionOf(tunnel), kOperAddP2mpTe, ctx); break;
        case Decision::Delete: TNQ_SendBfdP2mpTeSessionMsg(SessionOf(tunnel), kOperDelP2mpTe, ctx); break;
        case Decision::None: break;
    }
}

void TNQ_UndoP2mpBfdSession(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Undo p2mp bfd session.");
    // Leaves the stored flags as they are, so a second call while the tunnel is up sends the
    // delete again.
    if (tunnel.IsUp() && Enabled(tunnel.P2mpBfdInfo.flags)) {
        TNQ_SendBfdP2mpTeSessionMsg(SessionOf(tunnel), kOperDelP2mpTe, ctx);
    }
}
