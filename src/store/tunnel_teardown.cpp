// The release of all tunnels when the component is destructed.
#include "store/counters.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "tnq/log.h"

// Drains both key trees from the front; the loop ends because each deletion unlinks the first
// tunnel. A tunnel is recounted as down and loses its static-LSP node before it is freed.
void TNQ_ReleaseTnnlRes(TNQ_LOCAL_S& ctx) {
    for (const TunnelsByKey* tunnels : {&ctx.tunnels.byKey, &ctx.tunnels.byIpv6Key}) {
        while (TNQ_TUNNEL_CB_S* tunnel = tunnels->First()) {
            TNQ_UncountTunnel(*tunnel, ctx);
            tunnel->TunnelStatus = TunnelState::Down;
            TNQ_CountTunnel(*tunnel, ctx);
            TNQ_UnbindStaticLsp(*tunnel, ctx);
            TNQ_DeleteTunnelCb(tunnel, ctx);
            TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Free tunnel cb in local");
        }
    }
}
