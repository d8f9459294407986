// The renewal of every subscription at a fault-detection peer once it says that it is ready for them: a job per
// peer, in phases (TE BFD and the tunnels' OAM, CRC, rings, egress OAM), each run taking a bounded slice.
//
// The BFD agent gets the LSPs' and tunnels' BFD states, GTPOAM the tunnels' TP OAM and the egress OAM. A run
// looks at a bounded number of tunnels whoever the peer is: GTPOAM's job, which subscribes few of them, would
// otherwise walk them all in one run.
#include "client/send.h"
#include "client/subscription.h"
#include "frame/jobs.h"
#include "liveness/bfdi_codec.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"
#include "slspm/ring.h"
#include "store/tunnel.h"
#include "tnlc/group.h"
#include "tnq/walk.h"

namespace {

constexpr uint32_t kTunnelsPerRun = 500;
constexpr uint32_t kEgressOamPerRun = 500;

bool IsBfdPeer(const TNQ_JOB_CB_S& job, const TNQ_LOCAL_S& ctx) { return job.stJobKey.uiKey2 == ctx.peers.gfd.pid; }

bool IsGtpoamPeer(const TNQ_JOB_CB_S& job, const TNQ_LOCAL_S& ctx) {
    return job.stJobKey.uiKey2 == ctx.peers.gtpoam.pid;
}

bool HasSlotBfd(const TNQ_TUNNEL_CB_S& tunnel) {
    return (tunnel.PriLspBfdMode | tunnel.SecLspBfdMode | tunnel.PriMbbLspBfdMode | tunnel.SecMbbLspBfdMode) != 0;
}

// The IPv4 tree first, then the tree of IPv6 and SRH keys.
TNQ_TUNNEL_CB_S* TunnelAtOrAfter(const TNQ_TUNNEL_KEY_S& cursor, TNQ_LOCAL_S& ctx) {
    return TNQ_FindOrNextOfBoth(ctx.tunnels.byKey, ctx.tunnels.byIpv6Key, cursor);
}

TNQ_TUNNEL_CB_S* TunnelAfter(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return TNQ_NextOfBoth(ctx.tunnels.byKey, ctx.tunnels.byIpv6Key, tunnel);
}

void SubscribeTunnel(const TNQ_JOB_CB_S& job, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.OamInfo.OamReqMode != 0 && IsGtpoamPeer(job, ctx)) {
        const uint32_t oper = tunnel.TunnelKey.IsIpv6() ? TNQ_GFD_SUBSCRIBE_IPV6_TUNNEL : TNQ_GFD_SUBSCRIBE_TUNNEL;
        TNQ_SendGfdiTnlSubsMsg(tunnel.StId, oper, ctx);
    }
    // What a member gave up to its group is not renewed.
    if ((tunnel.Bfd4TunnelReqMode & TNQ_BFD_MODE_SUBSCRIBE) != 0 && !TNQ_IsTunnelInLoadBalanceAssoTnlGrp(tunnel, ctx)) {
        TNQ_SendGfdiForTnlSubsMsg(tunnel.FTunnelId, TNQ_GFD_SUBSCRIBE_TUNNEL, ctx);
        TNQ_INFO(ctx, "The bfd for tunnel send subscribe.");
    }
    if (HasSlotBfd(tunnel) && IsBfdPeer(job, ctx) && !TNQ_IsTunnelInBackupModeAssoTnlGrp(tunnel, ctx)) {
        TNQ_ProcTeBfdBatchSubsForBfd(tunnel, ctx);
    }
}

uint32_t EgressOamOper(const TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::StaticCr) return TNQ_GFD_SUBSCRIBE_STATIC_CR_LSP;
    return key.IsIpv6() ? TNQ_GFD_SUBSCRIBE_IPV6_EGRESS_OAM : TNQ_GFD_SUBSCRIBE_EGRESS_OAM;
}

}  // namespace

Result TNQ_SubscirbeDataWithGfd(TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_StartJob(TNQ_PeerJobKey(TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD, ctx.peers.gfdiSender), ctx);
    if (result != TNQ_OK) {
        ++ctx.liveness.gfdJobFailures;
        TNQ_LAST_ERROR(ctx, ErrorType::Job, "Create job cb failed, [job_type = TNQ_JOB_TYPE_BATCH_SUBS_WITH_GFD]");
    }
    return result;
}

Result TNQ_ProcTeBfdBatchSubsForBfd(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const std::pair<uint32_t, uint8_t> slots[] = {{tunnel.PriLspXcIndex, tunnel.PriLspBfdMode},
                                                  {tunnel.SecLspXcIndex, tunnel.SecLspBfdMode},
                                                  {tunnel.PriMbbLspXcIndex, tunnel.PriMbbLspBfdMode},
                                                  {tunnel.SecMbbLspXcIndex, tunnel.SecMbbLspBfdMode}};
    for (const auto& [xcIndex, mode] : slots) {
        const TNQ_LSP_CB_S* lsp = ctx.lsps.byXcIndex.Find(xcIndex);
        if (!lsp) continue;
        // A session that TNQ adds is subscribed once its add is answered, whether or not its state was asked for;
        // the smoothing adds it again without an answer per session, so its state is renewed here, as long as the
        // LSP is the slot's own and the smoothing sends its session.
        const bool ownSession = (mode & TNQ_BFD_MODE_SESSION) != 0 && TNQ_FindBfdTnnlCbOfLsp(*lsp, ctx) == &tunnel;
        if ((mode & TNQ_BFD_MODE_SUBSCRIBE) != 0 || ownSession) TNQ_ProcGfdSubsByLspCb(tunnel, *lsp, ctx);
    }
    return TNQ_OK;
}

// A subscription may send at once; the walk goes on from the key.
Result TNQ_ProcTeBfdBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_KEY_S& cursor = job.cursor.tunnel;
    uint32_t visited = 0;
    TNQ_TUNNEL_CB_S* tunnel = TunnelAtOrAfter(cursor, ctx);
    while (tunnel) {
        if (visited == kTunnelsPerRun) {
            cursor = tunnel->TunnelKey;
            return TNQ_JOB_CONTINUE;
        }
        ++visited;
        const TNQ_TUNNEL_KEY_S key = tunnel->TunnelKey;
        SubscribeTunnel(job, *tunnel, ctx);
        const TNQ_TUNNEL_CB_S* same = TNQ_FindTunnelCb(key, ctx);
        tunnel = same ? TunnelAfter(*same, ctx) : TunnelAtOrAfter(key, ctx);
    }
    cursor = {};
    return TNQ_JOB_DONE;
}

Result TNQ_ProcGfdEgressOamBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    if (IsBfdPeer(job, ctx)) {
        TNQ_INFO(ctx, "No need sub egress oam for bfd");
        return TNQ_JOB_DONE;
    }
    EgressOamByKey& nodes = ctx.lsps.egressOam;
    TNQ_LSP_KEY_S& cursor = job.cursor.lsp;
    uint32_t visited = 0;
    TNQ_EGRESS_OAM_NODE_S* node = nodes.FindOrNext(cursor);
    while (node) {
        if (visited == kEgressOamPerRun) {
            cursor = node->key;
            return TNQ_JOB_CONTINUE;
        }
        ++visited;
        const TNQ_LSP_KEY_S key = node->key;
        // Only an egress OAM that asks for its state is subscribed, as its own updates do: one that asks for its
        // session alone, or for nothing, would otherwise be reported on until its request mode next changes.
        if (node->OamInfo.OamReqMode & TNQ_OAM_REQ_SUBSCRIBE)
            TNQ_SendGfdiEgressOamSubsMsg(key, EgressOamOper(key), ctx);
        TNQ_EGRESS_OAM_NODE_S* same = nodes.Find(key);
        node = same ? nodes.Next(*same) : nodes.FindOrNext(key);
    }
    cursor = {};
    return TNQ_JOB_DONE;
}

Result TNQ_ProcGfdBatchSubsJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    switch (job.ucPhase) {
        case TNQ_JOB_OPER_TUNNEL:
            if (TNQ_ProcTeBfdBatchSubs(job, ctx) == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
            job.ucPhase = TNQ_JOB_OPER_LSP;
            job.cursor = {};
            return TNQ_JOB_CONTINUE;
        case TNQ_JOB_OPER_LSP:
            if (TNQ_ProcCrcBfdBatchSubs(job, ctx) == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
            job.ucPhase = TNQ_JOB_OPER_RING;
            job.cursor = {};
            return TNQ_JOB_CONTINUE;
        case TNQ_JOB_OPER_RING:
            TNQ_INFO(ctx, "Ring gfd susb job.");
            if (TNQ_ProcGfdRingBatchSubs(job, ctx) == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
            job.ucPhase = TNQ_JOB_OPER_EGRESS_OAM;
            job.cursor = {};
            return TNQ_JOB_CONTINUE;
        case TNQ_JOB_OPER_EGRESS_OAM: {
            TNQ_INFO(ctx, "Egress oam gfd susb job.");
            const Result result = TNQ_ProcGfdEgressOamBatchSubs(job, ctx);
            if (result == TNQ_JOB_CONTINUE) return TNQ_JOB_CONTINUE;
            job.ucPhase = TNQ_JOB_OPER_NONE;
            job.cursor = {};
            return result;
        }
        // No phase leads here; a job that finds itself here has nothing left to do.
        default: return TNQ_JOB_DONE;
    }
}

// After a sequence misorder with a client, all that it subscribed to is told again. Telling only queues.
void TNQ_BatNotifySubsState(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx) {
    for (const TNQ_SUBSCRIBE_LSP_CB_S& subscription : ctx.lsps.lspSubscriptions) {
        for (const TNQ_SUBS_COMP_INFO_S& subscriber : subscription.subscribers) {
            if (subscriber.pid == client.pid) TNQ_SendNotifySubsLspInfo(subscription.key, subscriber, ctx);
        }
    }
    constexpr uint32_t kNotDeleted = 0;
    for (const TNQ_SUBSCRIBE_TNNL_CB_S& subscription : ctx.lsps.tunnelSubscriptions) {
        for (const TNQ_SUBS_COMP_INFO_S& subscriber : subscription.subscribers) {
            if (subscriber.pid != client.pid) continue;
            const TNQ_SUBSCRIBE_INFO_S subject{.stSubsTnnlKey = subscription.key};
            TNQ_SendNotifySubsTnnlInfo(subject, client, subscription.tunnel, subscriber.userData, kNotDeleted, ctx);
        }
    }
}
