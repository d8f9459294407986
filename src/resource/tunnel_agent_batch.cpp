// The data of a smoothing or verification with the tunnel agent: the tunnels of one class and address family,
// and for the P2MP class then the sessions that pass through or end here.
#include "frame/key_text.h"
#include "ha/server_smoothing.h"
#include "resource/tunnel_agent_codec.h"
#include "store/session.h"
#include "tnq/memory.h"
#include "tnq/walk.h"

using namespace tnlmi;

namespace {

constexpr uint32_t kVisitsPerMessage = 500;
constexpr size_t kHeadersSize = sizeof(TNLMI_MSG_HEADER_S) + sizeof(TlvHeader) + sizeof(Scope);

bool BelongsToClass(const TNQ_TUNNEL_CB_S& tunnel, uint16_t classId) {
    if (TNQ_IsAutoBypassTunnel(tunnel)) return false;
    if (classId == TNLMI_CLASS_P2MP) return tunnel.Is(TNQ_TNNL_TYPE_P2MP);
    return tunnel.Is(TNQ_TNNL_TYPE_P2P) || IsIpv6TunnelType(tunnel.TnnlType);
}

// False if the tunnel must open the next message. One that no message can hold must not hold up the pass.
bool AddTunnel(TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const size_t before = out.Length();
    TNQ_EncodeTlvSmoothTnlm(out, tunnel, ctx);
    if (!out.Overflowed()) return true;
    out.Rewind(before);
    if (before > kHeadersSize) return false;
    TNQ_PEER_ERROR(ctx, ErrorType::Encode, Interface::Tnlmi, MSG_TNLMI_BATCH_UPDATE,
                   "The buffer is not enough for the tunnel(%s)", TunnelKeyText(tunnel.TunnelKey).c_str());
    return true;
}

bool AddSession(const TNQ_SESSION_CB_S& session, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (session.key.type != TunnelKeyType::P2mp) return true;
    const TNQ_LSP_CB_S* lsp = TNQ_GetFirstUpLspInSession(session.key, ctx);
    const EgressTunnel tunnel(lsp ? TNQ_CreateEgressTunnelCbByLspCb(*lsp, ctx) : nullptr, {&ctx});
    return !tunnel || AddTunnel(*tunnel, out, ctx);
}

// The next two move the cursor on, and say whether it has come to the end.

bool TNQ_PackTnlmiSmoothMsgTnnl(SmoothEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const TunnelsByKey& tunnels = batch.pass.family == kIpv6 ? ctx.tunnels.byIpv6Key : ctx.tunnels.byKey;
    uint32_t visits = 0;
    return TNQ_WalkWhile(tunnels, batch.cursor, [&](TNQ_TUNNEL_CB_S& tunnel) {
        if (++visits > kVisitsPerMessage) return false;
        return !BelongsToClass(tunnel, batch.pass.classId) || AddTunnel(tunnel, out, ctx);
    });
}

bool TNQ_PackTnlmiSmoothMsgSessionCb(SmoothEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (batch.pass.classId != TNLMI_CLASS_P2MP) return true;
    uint32_t visits = 0;
    return TNQ_WalkWhile(ctx.lsps.sessions, batch.cursor, [&](const TNQ_SESSION_CB_S& session) {
        return ++visits <= kVisitsPerMessage && AddSession(session, out, ctx);
    });
}

void TNQ_PackTnlmiSmoothMsgSession(SmoothEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Smooth tnlm session data!");
    if (!TNQ_PackTnlmiSmoothMsgSessionCb(batch, out, ctx)) return;
    TNQ_INFO(ctx, "Finish smooth tnlm session data!");
    batch.stage = kStageDone;
}

}  // namespace

Result TNQ_PackTnlmiMsgSmthData(SmoothEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (batch.stage == kStageTunnels) {
        TNQ_INFO(ctx, "Smooth %s tunnel data!", "tnlm");
        if (TNQ_PackTnlmiSmoothMsgTnnl(batch, out, ctx)) {
            TNQ_INFO(ctx, "Finish smooth %s tunnel data!", "tnlm");
            batch.cursor = {};
            batch.stage = batch.pass.family == kIpv6 ? kStageDone : kStageSessions;
        }
    }
    if (batch.stage == kStageSessions) TNQ_PackTnlmiSmoothMsgSession(batch, out, ctx);
    return TNQ_PackMsgProc(batch.stage, batch.ongoing, ctx.peers.tnlm, out.Length() > kHeadersSize,
                           PassKey(batch.pass.classId, batch.pass.family), ctx);
}
