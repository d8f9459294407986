// The FtIds that blocks share. Tunnels are found by their FtIds; a session that shares one is found by a walk,
// which is needed only while some session does.
#include "store/ftid.h"

#include "store/index_pool.h"

namespace {

bool PassToTunnel(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* heir = ctx.tunnels.byFtId.Find(ftId);
    if (!heir) heir = ctx.tunnels.displaced.FindOrNext({ftId, 0});
    if (!heir || heir->FTunnelId != ftId) return false;
    heir->ownsFtId = true;
    return true;
}

bool PassToSession(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.sessionsSharingFtId == 0) return false;
    for (TNQ_SESSION_CB_S& session : ctx.lsps.sessions) {
        if (session.egressFtId != ftId || session.ownsFtId) continue;
        session.ownsFtId = true;
        --ctx.lsps.sessionsSharingFtId;
        return true;
    }
    return false;
}

}  // namespace

void TNQ_ReturnFtId(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    if (PassToTunnel(ftId, ctx) || PassToSession(ftId, ctx)) return;
    TNQ_FreeIndex(ftId, IndexType::FtId, ctx);
}
