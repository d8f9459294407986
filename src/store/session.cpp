// P2MP sessions. A session records four of its LSPs, which is ample for make-before-break. Any more,
// and any that are older than the session, wait in the LSP-key tree, where a tunnel's LSPs lie together.
// One of them moves up whenever an LSP leaves, so the session lasts as long as any of them.
#include "store/session.h"

#include "frame/key_text.h"
#include "store/ftid.h"
#include "store/index_pool.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Groups the P2MP LSPs of a tunnel under a session, which holds the FtId they share. LSP creation
// and deletion enter through the two Proc functions, which derive the session's key from the LSP's
// and fill or clear a slot; clearing also brings in a waiting LSP, or deletes the session when no
// slot is left in use. On the slave the FtId is given by the master and may have another holder,
// so a session records whether it owns its FtId, and sessionsSharingFtId counts those that do not.
// An egress tunnel record takes its FtId from the session.
constexpr uint32_t kFreeSlot = 0;
constexpr uint32_t kEgressTunnelMtu = 1500;

// Leaves out the LSP id, so LSPs 4 and 5 of one tunnel give the same key and meet in one session.
// The egress field carries the P2MP id.
TNQ_TUNNEL_KEY_S SessionKeyOf(const TNQ_LSP_KEY_S& key) {
    const TunnelKeyType type = key.type == LspKeyType::P2mp ? TunnelKeyType::P2mp : TunnelKeyType::None;
    return MakeTunnelKey(type, key.Ipv4().egress, key.tunnelId, key.Ipv4().extTunnelId);
}

// Gives the first match in key order. It starts at the tunnel's lowest key, with LSP id 0, and
// stops at the first LSP of another tunnel, which is enough because a tunnel's LSPs are adjacent
// in the tree.
template <class Predicate>
TNQ_LSP_CB_S* FindLspOfSession(const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx, Predicate matches) {
    const auto first = MakeLspKey(LspKeyType::P2mp, key.tunnelId, 0, {key.ipv4.egress, key.ipv4.extTunnelId, 0, 0});
    for (TNQ_LSP_CB_S& lsp : ctx.lsps.byKey.From(first)) {
        if (lsp.key.type != LspKeyType::P2mp || SessionKeyOf(lsp.key) != key) break;
        if (matches(lsp)) return &lsp;
    }
    return nullptr;
}

// A free slot equals index 0, so the answer has a meaning only for an LSP that has an XC index.
bool HasSlotWith(const TNQ_SESSION_CB_S& session, uint32_t xcIndex) {
    return std::ranges::count(session.lspXcIndexes, xcIndex) != 0;
}

// For a session that has left its tree, or that takes another FtId.
void GiveUpFtId(TNQ_SESSION_CB_S& session, TNQ_LOCAL_S& ctx) {
    // The session loses the FtId before anything else happens, so a second call finds
    // TNQ_INVALID_INDEX and does nothing.
    const uint32_t ftId = std::exchange(session.egressFtId, TNQ_INVALID_INDEX);
    if (ftId == TNQ_INVALID_INDEX) return;
    if (session.ownsFtId) {
        TNQ_ReturnFtId(ftId, ctx);
    } else {
        // A lent FtId is not returned to the pool here; there is just one session fewer that
        // shares.
        --ctx.lsps.sessionsSharingFtId;
    }
    session.ownsFtId = false;
}

void DeleteSession(TNQ_SESSION_CB_S& session, TNQ_LOCAL_S& ctx) {
    // Erased first, so that no lookup finds this session as the holder of the FtId while that is
    // given up. The key is still needed for the log, so the memory goes last.
    ctx.lsps.sessions.Erase(session);
    GiveUpFtId(session, ctx);
    TNQ_INFO(ctx, "TNQ_DEBUG delete session[ingress=0x%x, tunnelid=%u, p2mpid=0x%x]", session.key.ipv4.extTunnelId,
             session.key.tunnelId, session.key.ipv4.egress);
    TNQ_Delete(&session);
}

}  // namespace

TNQ_SESSION_CB_S* TNQ_GetSessionCb(const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.sessions.Find(key);
}

TNQ_SESSION_CB_S* TNQ_GetSessionCbByLspKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    return TNQ_GetSessionCb(SessionKeyOf(key), ctx);
}

uint32_t TNQ_GetFtIdForEgressTunnelByLspKey(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    const TNQ_SESSION_CB_S* session = TNQ_GetSessionCbByLspKey(key, ctx);
    return session ? session->egressFtId : TNQ_INVALID_INDEX;
}

TNQ_SESSION_CB_S* TNQ_FindSessionCbByFtId(uint32_t ftId, const TNQ_LOCAL_S& ctx) {
    // The tree is ordered by key, not by FtId, so this walks the sessions one by one.
    for (TNQ_SESSION_CB_S& session : ctx.lsps.sessions) {
        if (session.egressFtId == ftId) return &session;
    }
    return nullptr;
}

TNQ_LSP_CB_S* TNQ_GetFirstUpLspInSession(const TNQ_TUNNEL_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    // Searches the LSP-key tree and not the slots, so an LSP that waits without a slot is found as
    // well.
    return FindLspOfSession(key, ctx, [](const TNQ_LSP_CB_S& lsp) { return lsp.LspState == TNQ_LSP_UP; });
}

// The LSP stands even if no session can be made. It then lies in the LSP-key tree like one that
// waits, and a session made for a later LSP of the tunnel can take it in.
void TNQ_ProcSessionCbWhenCreateLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_P2MP)) return;
    const Ipv4LspId id = lsp.key.Ipv4();
    if (lsp.LsrRole == NodeRole::Ingress) {
        TNQ_INFO(ctx, "No need create session as it is ingress.[ingress=0x%x, p2mpid=0x%x, tunnelid=%u]",
                 id.extTunnelId, id.egress, lsp.key.tunnelId);
    } else if (TNQ_SESSION_CB_S* session = TNQ_CreateSessionCbByLspKey(lsp.key, ctx)) {
        TNQ_AddLspToSession(lsp, *session, ctx);
    } else {
        TNQ_ERROR(ctx, "Fail to create session.[ingress=0x%x, p2mpid=0x%x, tunnelid=%u]", id.extTunnelId, id.egress,
                  lsp.key.tunnelId);
    }
}

void TNQ_ProcSessionCbWhenDelLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const Ipv4LspId id = lsp.key.Ipv4();
    if (!lsp.Is(TNQ_LSP_TYPE_P2MP)) {
        TNQ_INFO(ctx, "No need del session as it is not p2mp lsp.[ingress=0x%x, p2mpid=0x%x, tunnelid=%u]",
                 id.extTunnelId, id.egress, lsp.key.tunnelId);
        return;
    }
    // An LSP that has lost all its leaves looks like an ingress, but must still leave its session.
    TNQ_SESSION_CB_S* session = TNQ_GetSessionCbByLspKey(lsp.key, ctx);
    // The slot decides for an LSP with the ingress role. If its index, say 12, is in a slot, it
    // goes on to be removed; otherwise the 12 would stay behind and the session would never become
    // empty.
    if (lsp.LsrRole == NodeRole::Ingress && !(session && HasSlotWith(*session, lsp.LspXcIndex))) {
        TNQ_INFO(ctx, "No need del session as it is ingress.[ingress=0x%x, p2mpid=0x%x, tunnelid=%u]", id.extTunnelId,
                 id.egress, lsp.key.tunnelId);
    } else if (session) {
        TNQ_DelLspInSession(lsp, *session, ctx);
    } else {
        TNQ_INFO(ctx, "Can not find session.[ingress=0x%x, p2mpid=0x%x, tunnelid=%u], no need delete", id.extTunnelId,
                 id.egress, lsp.key.tunnelId);
    }
}

TNQ_SESSION_CB_S* TNQ_AddSessionCb(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_SESSION_CB_S> session(TNQ_New<TNQ_SESSION_CB_S>(MemClass::Session, ctx));
    if (!session) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for session cb failed");
        return nullptr;
    }
    session->key = key;
    // Marks that there is no FtId yet, so that deleting the session at this point gives nothing
    // back.
    session->egressFtId = TNQ_INVALID_INDEX;
    // If the tree refuses the session, Owned frees it and the caller gets null.
    return TNQ_EXPECT(ctx.lsps.sessions.Insert(*session)) ? session.release() : nullptr;
}

TNQ_SESSION_CB_S* TNQ_CreateSessionCbByLspKey(const TNQ_LSP_KEY_S& lspKey, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S key = SessionKeyOf(lspKey);
    // A further LSP of the tunnel gets the session that is there, and so uses its FtId instead of
    // taking another.
    if (TNQ_SESSION_CB_S* existing = TNQ_GetSessionCb(key, ctx)) return existing;

    TNQ_SESSION_CB_S* session = TNQ_AddSessionCb(key, ctx);
    if (!session) {
        TNQ_ERROR(ctx, "Add sessioncb failed for session (%s)", TunnelKeyText(key).c_str());
        return nullptr;
    }
    if (TNQ_AllocFtId(session->egressFtId, IndexMode::Fresh, ctx) != TNQ_INDEX_OK) {
        TNQ_ERROR(ctx, "alloc ftid for egress session cb(%s) failed", TunnelKeyText(key).c_str());
        TNQ_StoreFtIdHealthError(key, ctx);
        // Whatever the failed allocation left here must not count as an FtId: ownsFtId is not set
        // yet, so DeleteSession would take it for a lent one and lower sessionsSharingFtId.
        session->egressFtId = TNQ_INVALID_INDEX;
        DeleteSession(*session, ctx);
        return nullptr;
    }
    session->ownsFtId = true;
    TNQ_INFO(ctx, "TNQ_DEBUG Add session [extId=0x%x, p2mpid=0x%x, tulId=%u], ftid=0x%x", key.ipv4.extTunnelId,
             key.ipv4.egress, key.tunnelId, session->egressFtId);
    return session;
}

void TNQ_DeleteSessionCbByTnlKey(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (TNQ_SESSION_CB_S* session = TNQ_GetSessionCb(key, ctx)) DeleteSession(*session, ctx);
}

void TNQ_DeleteSessionCbByLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_DeleteSessionCbByTnlKey(SessionKeyOf(key), ctx);
}

void TNQ_AddLspToSession(const TNQ_LSP_CB_S& lsp, TNQ_SESSION_CB_S& session, TNQ_LOCAL_S& ctx) {
    auto& slots = session.lspXcIndexes;
    const auto slot = std::ranges::find(slots, kFreeSlot);
    // With no free slot the LSP is not recorded, and is found again through the LSP-key tree when
    // another leaves. An index that is already in a slot is not entered twice.
    if (slot == slots.end() || HasSlotWith(session, lsp.LspXcIndex)) return;
    *slot = lsp.LspXcIndex;
    TNQ_INFO(ctx, "Add lsp[xcindex=%u] to session, session [extId=0x%x, p2mpid=0x%x, tulId=%u], pos=%u", *slot,
             session.key.ipv4.extTunnelId, session.key.ipv4.egress, session.key.tunnelId,
             static_cast<uint32_t>(slot - slots.begin()));
}

void TNQ_DelLspInSession(const TNQ_LSP_CB_S& lsp, TNQ_SESSION_CB_S& session, TNQ_LOCAL_S& ctx) {
    auto& slots = session.lspXcIndexes;
    for (uint32_t pos = 0; pos < slots.size(); ++pos) {
        if (slots[pos] != lsp.LspXcIndex) continue;
        slots[pos] = kFreeSlot;
        TNQ_INFO(ctx, "del lsp[xcindex=%u] in session [extId=0x%x, p2mpid=0x%x, tulId=%u], pos=%u", lsp.LspXcIndex,
                 session.key.ipv4.extTunnelId, session.key.ipv4.egress, session.key.tunnelId, pos);
    }

    // The leaving LSP may still be in the tree, and its slot has just been cleared, so it would
    // pass for a waiting one; it is therefore excluded by address. With slots 11, 12, 13, 14 and
    // LSP 15 waiting, the departure of 12 puts 15 in position 1.
    const TNQ_LSP_CB_S* waiting = FindLspOfSession(session.key, ctx, [&](const TNQ_LSP_CB_S& other) {
        return &other != &lsp && !HasSlotWith(session, other.LspXcIndex);
    });
    if (waiting) TNQ_AddLspToSession(*waiting, session, ctx);
    // Tested after the refill, so the session goes only when no other LSP was there to move up.
    // The caller must not use `session` after this call, since it may have been freed.
    if (std::ranges::all_of(slots, [](uint32_t slot) { return slot == kFreeSlot; })) DeleteSession(session, ctx);
}

Result TNQ_SlaveCreateSessionCbByLspCb(const TNQ_LSP_KEY_S& key, uint32_t ftId, TNQ_LOCAL_S& ctx) {
    return TNQ_SlaveCreateSessionCb(SessionKeyOf(key), ftId, ctx);
}

Result TNQ_SlaveCreateSessionCb(const TNQ_TUNNEL_KEY_S& key, uint32_t ftId, TNQ_LOCAL_S& ctx) {
    // Unlike TNQ_CreateSessionCbByLspKey, this does not look for an existing session first, so it
    // is for a key that has none.
    TNQ_SESSION_CB_S* session = TNQ_AddSessionCb(key, ctx);
    if (!session) {
        TNQ_ERROR(ctx, "Slave add sessioncb failed for session (%s)", TunnelKeyText(key).c_str());
        return TNQ_ERR_FAILED;
    }
    session->BackupVerNum = ctx.ha.backupVersion;
    const Result result = TNQ_SlaveSetSessionCbId(*session, ftId, ctx);
    // No session stays on the slave without the master's FtId: if that cannot be set, the new
    // session is deleted again.
    if (result != TNQ_OK) DeleteSession(*session, ctx);
    return result;
}

Result TNQ_SlaveSetSessionCbId(TNQ_SESSION_CB_S& session, uint32_t ftId, TNQ_LOCAL_S& ctx) {
    // A repeated backup ends here; otherwise the session would give up its FtId just to take the
    // same one again.
    if (session.egressFtId == ftId) {
        TNQ_INFO(ctx, "slave set the same ftid %u in session(%s)", ftId, TunnelKeyText(session.key).c_str());
        return TNQ_OK;
    }
    if (session.egressFtId != TNQ_INVALID_INDEX) {
        TNQ_INFO(ctx, "slave alloc new ftid(%u) while old ftid(%u) exists in session %s", ftId, session.egressFtId,
                 TunnelKeyText(session.key).c_str());
        // The old FtId goes before the new one is tried, so if that fails, the session is left
        // with TNQ_INVALID_INDEX.
        GiveUpFtId(session, ctx);
    }

    // The master's word holds even if something stale on this board still has the FtId. Then the FtId is
    // only lent to the session, and goes back to the pool with whichever of the two goes last.
    const IndexResult result = TNQ_AllocFtId(ftId, IndexMode::Given, ctx);
    if (result != TNQ_INDEX_OK && result != ZOBAN_RES_TAKEN) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocIndex, Interface::Tnqhai, TNQ_NO_MSG_TYPE,
                       "Slave fail to allocate FtID! [Ftid = 0x%x] [Errcode = %u]", ftId, result);
        TNQ_StoreFtIdHealthError(session.key, ctx);
        return TNQ_ERR;
    }
    session.egressFtId = ftId;
    // If FtId 30 was free, the session owns it and will return it to the pool. If it was taken,
    // the session uses 30 as well but is counted as sharing, and GiveUpFtId later lowers the count
    // instead.
    session.ownsFtId = result == TNQ_INDEX_OK;
    if (!session.ownsFtId) ++ctx.lsps.sessionsSharingFtId;
    return TNQ_OK;
}

void EgressTunnelDeleter::operator()(TNQ_TUNNEL_CB_S* tunnel) const {
    if (!tunnel) return;
    // Works on the tunnel, so it has to precede the delete. It also needs the context, which must
    // therefore outlive each tunnel held with this deleter.
    TNQ_DeleteLogInfo4TunnelCb(*tunnel, *ctx);
    TNQ_Delete(tunnel);
}

// The record is not entered in any tree here; it passes to the caller, who has to free it together
// with its log information, as EgressTunnelDeleter does.
TNQ_TUNNEL_CB_S* TNQ_CreateEgressTunnelCbByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    auto* tunnel = TNQ_New<TNQ_TUNNEL_CB_S>(MemClass::Session, ctx);
    if (!tunnel) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for egress tunnel cb failed");
        return nullptr;
    }
    tunnel->TunnelKey = SessionKeyOf(lsp.key);
    if (lsp.key.type == LspKeyType::P2mp) tunnel->TnnlType = TNQ_TNNL_TYPE_P2MP;
    // Taken from the LSP's session, so that has to exist by now; without one the tunnel gets
    // TNQ_INVALID_INDEX.
    tunnel->FTunnelId = TNQ_GetFtIdForEgressTunnelByLspKey(lsp.key, ctx);
    tunnel->LsrRole = NodeRole::Egress;
    tunnel->TunnelStatus = TunnelState::Up;
    tunnel->TnnlMtu = kEgressTunnelMtu;
    TNQ_INFO(ctx, "Create tunnelcb [p2mpid=0x%x, tunnelid=%u] for TNLM", lsp.key.Ipv4().egress, lsp.key.tunnelId);
    return tunnel;
}
