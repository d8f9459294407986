// The standby's egress OAM nodes, and two steps of an LSP's backup: the P2MP session that the LSP belongs to,
// and its self-ping state. An egress OAM node is kept without the egress address of a P2P or IPv6 key, as
// the master keeps it, so that the master's OAM agent finds it under the same key after a switchover.
#include "frame/key_text.h"
#include "ha/feature_backup.h"
#include "ha/feature_standby.h"
#include "selfping/self_ping.h"
#include "store/oam.h"
#include "store/session.h"
#include "store/tunnel.h"
#include "tnq/memory.h"

namespace {

void ClearEgress(TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::P2p) key.ipv4.egress = 0;
    if (key.type == LspKeyType::Ipv6) key.ipv6.egress = {};
}

// Takes the image's mismatch details over; the image keeps none.
Result UpdateEgressOam(TNQ_HAI_EGRESS_OAM_INFO_S& image, TNQ_LOCAL_S& ctx) {
    ClearEgress(image.key);
    TNQ_EGRESS_OAM_NODE_S* node = ctx.lsps.egressOam.Find(image.key);
    if (!node) return TNQ_AddNodeToEgressOamTree(image, ctx);
    node->AgingState = 0;
    node->BackupVerNum = ctx.ha.backupVersion;
    const Result result = TNQ_UpdateEgressOamValue(image, ctx);
    TNQ_ProcEgressOamAlarmMismatch(*node, image.mismatch);
    return result;
}

}  // namespace

Result TNQ_SlaveProcUpdEgressOam(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_HAI_EGRESS_OAM_INFO_S image{};
    Result result = TNQ_ERR_MSG_LENGTH;
    if (TNQ_SlaveDecTlvBackupEgressOam(tlv, image, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "Failed to decode the backup update egress oam msg");
    } else {
        result = UpdateEgressOam(image, ctx);
    }
    TNQ_FreeAlarmMismatchMem(image.mismatch);
    return result;
}

// The node goes under the key as the master wrote it.
Result TNQ_SlaveProcDelEgressOam(const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_HAI_EGRESS_OAM_INFO_S image{};
    const bool decoded = TNQ_SlaveDecTlvBackupEgressOam(tlv, image, ctx) == TNQ_OK;
    TNQ_FreeAlarmMismatchMem(image.mismatch);
    if (!decoded) {
        TNQ_ERROR(ctx, "Failed to decode the backup update egress oam msg");
        return TNQ_ERR_MSG_LENGTH;
    }
    TNQ_DelNodeFromEgressOamTree(image.key, ctx);
    return TNQ_OK;
}

// ---- Steps of an LSP's backup ----

namespace {

// The master keeps no session of an LSP whose backup names none: it holds the LSP as the router's own, as when
// RSVP gave it the branches of a transit LSP alone after its soft reset. A copy still in the session here would
// have the LSP announced to the tunnel agent as an egress tunnel once promoted, and never withdrawn.
void LeaveSessionOfMaster(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.key.type != LspKeyType::P2mp) return;
    TNQ_SESSION_CB_S* session = TNQ_GetSessionCbByLspKey(lsp.key, ctx);
    if (session && std::ranges::count(session->lspXcIndexes, lsp.LspXcIndex) != 0) {
        TNQ_DelLspInSession(lsp, *session, ctx);
    }
}

// The master gives an FtId to one block at a time. A tunnel here that holds the FtId of the master's session,
// and that neither the last batch nor a backup since has brought, is one whose delete this board missed: it
// goes now rather than with the next batch. Promoted before that, this board would take TEM's add of a tunnel
// of the same key, made anew across the switchover, for that tunnel, and announce both it and the session's
// egress tunnel under the one FtId.
void TakeFtIdFromStaleTunnel(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) return;
    TNQ_TUNNEL_CB_S* stale = TNQ_GetTunnelCBByFtid(ftId, ctx);
    if (!stale || stale->BackupVerNum == ctx.ha.backupVersion) return;
    ++ctx.ha.staleTunnelsDeleted;
    TNQ_INFO(ctx, "Slave delete the stale tunnel(%s) that holds the session ftid %u",
             TunnelKeyText(stale->TunnelKey).c_str(), ftId);
    TNQ_SlaveDeleteTunnel(*stale, ctx);
}

}  // namespace

namespace {

// A session other than `spared` that holds the FtId, and that neither the last batch nor a backup since has brought.
TNQ_SESSION_CB_S* FindStaleSession(uint32_t ftId, const TNQ_SESSION_CB_S* spared, const TNQ_LOCAL_S& ctx) {
    if (TNQ_IsMaster(ctx)) return nullptr;
    for (TNQ_SESSION_CB_S& session : ctx.lsps.sessions) {
        const bool stale = session.egressFtId == ftId && session.BackupVerNum != ctx.ha.backupVersion;
        if (stale && &session != spared) return &session;
    }
    return nullptr;
}

void DeleteStaleSession(TNQ_SESSION_CB_S& stale, const char* taker, TNQ_LOCAL_S& ctx) {
    ++ctx.ha.staleSessionsDeleted;
    const TNQ_TUNNEL_KEY_S key = stale.key;
    TNQ_INFO(ctx, "Slave delete the stale session(%s) that holds the %s ftid %u", TunnelKeyText(key).c_str(), taker,
             stale.egressFtId);
    // The session goes with the last of them; an LSP of its key that moves up into a slot meanwhile stays, without it.
    const auto slots = stale.lspXcIndexes;
    for (const uint32_t xcIndex : slots) {
        TNQ_LSP_CB_S* lsp = xcIndex != 0 ? ctx.lsps.byXcIndex.Find(xcIndex) : nullptr;
        if (!lsp || lsp->key.type != LspKeyType::P2mp) continue;
        const TNQ_SESSION_CB_S* own = TNQ_GetSessionCbByLspKey(lsp->key, ctx);
        if (own && own->key == key) TNQ_SlaveDeleteLsp(*lsp, ctx);
    }
    TNQ_DeleteSessionCbByTnlKey(key, ctx);
}

}  // namespace

// The reverse of the above: the session's LSPs are ones whose deletes this board missed, or that the master lost
// to a soft reset. Promoted with them, the board would announce the session's egress tunnel and the tunnel under
// one FtId. A session that the last batch brought stays, and only lends the tunnel the FtId: this board cannot
// tell it from the master's.
void TNQ_SlaveTakeFtIdFromStaleSession(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    if (TNQ_SESSION_CB_S* stale = FindStaleSession(ftId, nullptr, ctx)) DeleteStaleSession(*stale, "tunnel", ctx);
}

Result TNQ_SlaveProcSessionInfo(TNQ_LSP_CB_S& lsp, uint32_t sessionFtId, TNQ_LOCAL_S& ctx) {
    if (sessionFtId == 0) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "No session id, no need process");
        LeaveSessionOfMaster(lsp, ctx);
        return TNQ_OK;
    }
    TakeFtIdFromStaleTunnel(sessionFtId, ctx);
    // So for a stale session of another key: promoted with it, the board would announce both egress tunnels under
    // the one FtId, and withdraw the FtId when the smoothing with RSVP ages the stale one.
    TNQ_SESSION_CB_S* session = TNQ_GetSessionCbByLspKey(lsp.key, ctx);
    if (TNQ_SESSION_CB_S* stale = FindStaleSession(sessionFtId, session, ctx)) {
        DeleteStaleSession(*stale, "session", ctx);
    }
    Result result = TNQ_OK;
    if (session) {
        result = TNQ_SlaveSetSessionCbId(*session, sessionFtId, ctx);
        TNQ_AddLspToSession(lsp, *session, ctx);
    } else {
        if (Result made = TNQ_SlaveCreateSessionCbByLspCb(lsp.key, sessionFtId, ctx); made != TNQ_OK) {
            TNQ_DeleteSessionCbByLspKey(lsp.key, ctx);
            return made;
        }
        session = TNQ_GetSessionCbByLspKey(lsp.key, ctx);
        if (!session) return TNQ_OK;
        TNQ_AddLspToSession(lsp, *session, ctx);
    }
    TNQ_INFO(ctx, "Decode HAI Backup session info(%s): ftid=%u, ret=%u", TunnelKeyText(session->key).c_str(),
             session->egressFtId, static_cast<unsigned>(result));
    session->BackupVerNum = ctx.ha.backupVersion;
    if (result == TNQ_OK) return TNQ_OK;
    TNQ_DeleteSessionCbByLspKey(lsp.key, ctx);
    return result;
}

Result TNQ_SlaveProcUpdateLspSelfping(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    lsp.selfPingCap = backup.selfPing.ucSelfPingCap;
    if (lsp.selfPingCap != 1) {
        if (lsp.selfPingNode || lsp.selfPingInfo) {
            TNQ_ReleaseSelfPingNode(lsp, ctx);
            TNQ_DeleteSelfPingInfo(lsp, ctx);
        }
        return TNQ_OK;
    }
    TNQ_UpdateSelfPingResult(lsp, backup.selfPingInfo, ctx);
    if (backup.selfPingInfo.status != TNQ_SELFPING_STATUS_CHECKING || lsp.selfPingNode) return TNQ_OK;
    const TNQ_SELFPING_SESSION_ID_S& id = backup.selfPingSession;
    TNQ_SELFPING_NODE_S* node = TNQ_CreateSelfPingNode(id, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Self-ping:Create self-ping node fail,sessionID:0x%08x%08x.",
                  static_cast<uint32_t>(id.lspId) << 16 | id.tunnelId, id.random);
        if (lsp.key.type == LspKeyType::P2p) {
            const Ipv4LspId& ends = lsp.key.ipv4;
            TNQ_ERROR(ctx,
                      "lsp info:type:%u, lspid:%u, tunnelid:%u, egress addr:0x%x,ext id:%u, send addr:%u, rsvp "
                      "xcindex:%u",
                      Raw(lsp.key.type), lsp.key.lspId, lsp.key.tunnelId, ends.egress, ends.extTunnelId, ends.sender,
                      ends.rsvpXcIndex);
        }
        return TNQ_OK;
    }
    TNQ_AttachSelfPingNode(lsp, *node);
    TNQ_AddSelfPingNodeToWlNodeTree(lsp, *node, ctx);
    return TNQ_OK;
}
