// After a batch, what still has an older backup version was not in it. Such an object is only marked the
// first time, and goes when the next batch lacks it too; a backup in between clears the mark. Only this
// board's copies are removed, and no peer hears of it.
#include "frame/jobs.h"
#include "frame/key_text.h"
#include "ha/master.h"
#include "ha/standby.h"
#include "liveness/crc.h"
#include "selfping/socket.h"
#include "slspm/static_lsp.h"
#include "store/aging_log.h"
#include "store/lsp.h"
#include "store/oam.h"
#include "store/out_segment.h"
#include "store/srte.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/walk.h"

namespace {

using Description = FixedText<128>;

template <class Block>
bool WasInBatch(const Block& block, const TNQ_LOCAL_S& ctx) {
    return block.BackupVerNum == ctx.ha.backupVersion;
}

// Marks an object that the batch did not bring. Says whether it was marked already, and counts it then.
template <class Block>
bool HasAgedOut(Block& block, TNQ_LOCAL_S& ctx) {
    if (std::exchange(block.AgingState, 1) == 0) return false;
    ++ctx.peers.partner.counters.agedObjects;
    return true;
}

void Record(AgedKind kind, uint32_t version, const char* description, TNQ_LOCAL_S& ctx) {
    TNQ_RecordObjAgingLog(kind, ctx.ha.backupVersion, version, description, "verification", ctx);
}

// ---- One object ----

// An interface is the configuration's to remove.
void TNQ_SlaveAgingIfCb(TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx) {
    if (WasInBatch(ifCb, ctx)) return;
    TNQ_INFO(ctx, "the interafce verion after smooth with main, agingState=%u", ifCb.AgingState);
    HasAgedOut(ifCb, ctx);
}

void TNQ_AgingTunnelCb(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (WasInBatch(tunnel, ctx)) return;
    TNQ_INFO(ctx, "the tunnel verion after smooth with main, agingState=%u", tunnel.AgingState);
    if (!HasAgedOut(tunnel, ctx)) return;

    ++ctx.counts.NsrTunnelAgingCount;
    KeyText text;
    TNQ_FormTunnelCbString(text.chars, tunnel);
    Record(AgedKind::Tunnel, tunnel.BackupVerNum, text.c_str(), ctx);
    TNQ_SlaveDeleteTunnel(tunnel, ctx);
}

void TNQ_AgingInSegment(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx) {
    if (WasInBatch(inSeg, ctx)) return;
    TNQ_INFO(ctx, "the insegment verion after smooth with main, agingState=%u", inSeg.AgingState);
    if (!HasAgedOut(inSeg, ctx)) return;

    ++ctx.counts.NsrInSegmentAgingCount;
    Description text;
    text.Append("InSegmentCb: InLabel:%u, InIfIndex:%u, PrevHopAddr:0x%x;", inSeg.key.InLabel, inSeg.key.InIfIndex,
                inSeg.key.PrevHopAddr);
    Record(AgedKind::InSegment, inSeg.BackupVerNum, text.c_str(), ctx);
    TNQ_SlaveDeleteInSeg(inSeg, ctx);
}

void TNQ_AgingOutSegment(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    if (WasInBatch(outSeg, ctx)) return;
    TNQ_INFO(ctx, "the outsegment verion after smooth with main, agingState=%u", outSeg.AgingState);
    if (!HasAgedOut(outSeg, ctx)) return;

    ++ctx.counts.NsrOutSegmentAgingCount;
    Description text;
    text.Append("OutSegmentCb: OutLabel:%u, OutIfIndex:%u, NextHopAddr:0x%x;", outSeg.key.OutLabel,
                outSeg.key.OutIfIndex, outSeg.key.NextHopAddr);
    Record(AgedKind::OutSegment, outSeg.BackupVerNum, text.c_str(), ctx);
    TNQ_ReleaseOutSeg(outSeg, ctx);
}

void TNQ_AgingLeafNode(TNQ_LEAF_CB_S& leaf, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (WasInBatch(leaf, ctx)) return;
    TNQ_INFO(ctx, "the leaf verion after smooth with main, agingState=%u", leaf.AgingState);
    if (!HasAgedOut(leaf, ctx)) return;

    Description text;
    text.Append("LeafNode: leafaddr:0x%x, lsrRole:%u;", leaf.key.address, Raw(leaf.key.role));
    Record(AgedKind::Leaf, leaf.BackupVerNum, text.c_str(), ctx);
    lsp.leaves.Erase(leaf);
    TNQ_Delete(&leaf);
}

// Gives the number of segments and leaves that it looked at.
uint32_t TNQ_SlaveStaleLspData(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t visited = lsp.inSegs.Size() + lsp.outSegs.Size() + lsp.leaves.Size();
    for (TNQ_IN_SEGMENT_CB_S& inSeg : lsp.inSegs) TNQ_AgingInSegment(inSeg, ctx);
    for (TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) TNQ_AgingOutSegment(outSeg, ctx);
    for (TNQ_LEAF_CB_S& leaf : lsp.leaves) TNQ_AgingLeafNode(leaf, lsp, ctx);
    if (lsp.CrcRateRecord) TNQ_SlaveStaleLspDataForCrcRouterInfo(lsp, ctx);
    // A label stack is not marked first.
    if (lsp.SrteLabeStack && !WasInBatch(*lsp.SrteLabeStack, ctx)) {
        TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    }

    if (TNQ_SegmentTreeIsEmptyInLspTree(lsp)) {
        ++ctx.counts.NsrLspAgingCount;
        TNQ_INFO(ctx, "Slave : No cb remaining, release LSP CB.");
        TNQ_ReleaseXC(lsp, ctx);
    } else {
        TNQ_SlaveRefreshLspState(lsp, ctx);
    }
    return visited;
}

void TNQ_ProEgressOamDateMismatchVer(TNQ_EGRESS_OAM_NODE_S& node, TNQ_LOCAL_S& ctx) {
    if (WasInBatch(node, ctx)) return;
    TNQ_INFO(ctx, "the egress oam verion after smooth with main, agingState=%u", node.AgingState);
    if (!HasAgedOut(node, ctx)) return;

    const TNQ_LSP_KEY_S key = node.key;
    Record(AgedKind::EgressOam, node.BackupVerNum, LspKeyText(key).c_str(), ctx);
    TNQ_DelNodeFromEgressOamTree(key, ctx);
}

void TNQ_AgingBindingSidCb(TNQ_BINDING_SID_CB_S& sid, TNQ_LOCAL_S& ctx) {
    if (WasInBatch(sid, ctx)) return;
    TNQ_INFO(ctx, "the binding-sid verion after smooth with main, agingState=%u", sid.AgingState);
    if (!HasAgedOut(sid, ctx)) return;

    Description text;
    text.Append("BindingSid: BindingSid:%u, TunnelNameIndex:%u;", sid.BindingSid, sid.TunnelNameIndex);
    Record(AgedKind::BindingSid, sid.BackupVerNum, text.c_str(), ctx);
    ctx.lsps.bindingSids.Erase(sid);
    TNQ_Delete(&sid);
}

// A stick label that the master no longer has would come back with a failover, holding a label that the agent
// may have given to another LSP since.
void TNQ_AgingStickLabelCb(TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx) {
    if (WasInBatch(stickLabel, ctx)) return;
    TNQ_INFO(ctx, "the stick label verion after smooth with main, agingState=%u", stickLabel.AgingState);
    if (!HasAgedOut(stickLabel, ctx)) return;

    TNQ_INFO(ctx, "[STICK-LABEL] Slave ages stick label.[PLspId %u, StickLabel %u]", stickLabel.PLspId,
             stickLabel.StickLabel);
    TNQ_DeleteLocalResSrTeStickLabel(stickLabel, ctx);
}

void TNQ_SlaveAgingSocket(TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx) {
    if (socket.state == 0) return;
    if (WasInBatch(socket, ctx)) return;
    TNQ_INFO(ctx, "socket verion after smooth with main, agingState=%u", socket.AgingState);
    if (!HasAgedOut(socket, ctx)) return;

    Record(AgedKind::Socket, socket.BackupVerNum, Description().Append("socket: handle:0x%x;", socket.handle).c_str(),
           ctx);
    TNQ_RunSlaverSocketFsm(socket, StandbySocketInput::Detach, ctx);
}

// ---- The phases. Each has a quota of its own, and says whether it has come to its end. ----

uint32_t Quota(const TNQ_LOCAL_S& ctx) { return TNQ_JobQuota(JobQuota::StandbyAging, ctx); }

template <class Tree, class Age>
bool AgeSlice(const Tree& tree, typename Tree::Key& cursor, Age age, TNQ_LOCAL_S& ctx) {
    uint32_t quota = Quota(ctx);
    return TNQ_WalkSlice(tree, cursor, quota, [&](auto& block) { age(block, ctx); });
}

bool TNQ_SlaveProcStalingIfCbData(JobCursor& at, TNQ_LOCAL_S& ctx) {
    return AgeSlice(ctx.lsps.interfaces, at.ifIndex, TNQ_SlaveAgingIfCb, ctx);
}

bool TNQ_SlaveProcStalingTnnlData(JobCursor& at, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start to stale the tunnel cb");
    uint32_t count = 0;
    return TNQ_WalkBothWhile(ctx.tunnels.byKey, ctx.tunnels.byIpv6Key, at.tunnel, [&](TNQ_TUNNEL_CB_S& tunnel) {
        if (count++ == Quota(ctx)) return false;
        TNQ_AgingTunnelCb(tunnel, ctx);
        return true;
    });
}

bool TNQ_SlaveProcStalingLspData(JobCursor& at, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start to stale the lsp cb");
    uint32_t count = 0;
    return TNQ_WalkBothWhile(ctx.lsps.byKey, ctx.lsps.ipv6ByKey, at.lsp, [&](TNQ_LSP_CB_S& lsp) {
        if (count >= Quota(ctx)) return false;
        // Segment-routed LSPs have no segments, but are work all the same.
        count += std::max(TNQ_SlaveStaleLspData(lsp, ctx), uint32_t{1});
        return true;
    });
}

bool TNQ_SlaveProcStalingEgressOamData(JobCursor& at, TNQ_LOCAL_S& ctx) {
    return AgeSlice(ctx.lsps.egressOam, at.lsp, TNQ_ProEgressOamDateMismatchVer, ctx);
}

bool TNQ_SlaveProcStalingBindingSidData(JobCursor& at, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start to stale the binding-sid cb");
    return AgeSlice(ctx.lsps.bindingSids, at.bindingSid, TNQ_AgingBindingSidCb, ctx);
}

bool TNQ_SlaveProcStalingStickLabelData(JobCursor& at, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start to stale the stick label cb");
    return AgeSlice(ctx.lsps.stickLabelsByLabel, at.uiStickLabelCursor, TNQ_AgingStickLabelCb, ctx);
}

bool TNQ_SlaveProcStalingSocket(JobCursor&, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ start to stale the socket cb");
    for (TNQ_SOCKET_HANDLE_E handle : {TNQ_SEND_SOCKET, TNQ_RECV_SOCKET}) {
        TNQ_SOCKET_CB_S* socket = TNQ_GetSockCbByHandle(handle, ctx);
        if (!socket) {
            TNQ_ERROR(ctx, "Pack TnqHai BB Msg socket: invalid handle 0x%x.", handle);
            break;
        }
        TNQ_SlaveAgingSocket(*socket, ctx);
    }
    TNQ_SLSPM_SlaveAgeSlspReqNodes(ctx);
    return true;
}

struct Phase {
    TNQ_JOB_OPER_TYPE_E type;
    bool (*run)(JobCursor& at, TNQ_LOCAL_S& ctx);
    TNQ_JOB_OPER_TYPE_E next;
};

constexpr Phase kPhases[] = {
    {TNQ_JOB_OPER_IFCB, TNQ_SlaveProcStalingIfCbData, TNQ_JOB_OPER_TUNNEL},
    {TNQ_JOB_OPER_TUNNEL, TNQ_SlaveProcStalingTnnlData, TNQ_JOB_OPER_LSP},
    {TNQ_JOB_OPER_LSP, TNQ_SlaveProcStalingLspData, TNQ_JOB_OPER_EGRESS_OAM},
    {TNQ_JOB_OPER_EGRESS_OAM, TNQ_SlaveProcStalingEgressOamData, TNQ_JOB_OPER_BINDING_SID},
    {TNQ_JOB_OPER_BINDING_SID, TNQ_SlaveProcStalingBindingSidData, TNQ_JOB_OPER_STICK_LABEL},
    {TNQ_JOB_OPER_STICK_LABEL, TNQ_SlaveProcStalingStickLabelData, TNQ_JOB_OPER_SOCKET},
    {TNQ_JOB_OPER_SOCKET, TNQ_SlaveProcStalingSocket, TNQ_JOB_OPER_NONE},
};

Result TNQ_SlaveStaleJobEndByOperType(const TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    if (job.ucPhase == TNQ_JOB_OPER_NONE) {
        TNQ_INFO(ctx, "Slave finsh stale the data");
        TNQ_ChangeHaSmoothState(ctx.peers.partner.ucProcState, SmoothReason::None, ctx);
    } else {
        TNQ_ERROR(ctx, "Invalid CurrentOperType = %u, end this job.", job.ucPhase);
    }
    return TNQ_JOB_DONE;
}

}  // namespace

Result TNQ_SlaveProcHaStaleJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx) {
    for (const Phase& phase : kPhases) {
        if (job.ucPhase != phase.type) continue;
        if (!phase.run(job.cursor, ctx)) return TNQ_JOB_CONTINUE;
        job.ucPhase = phase.next;
        job.cursor = {};
    }
    return TNQ_SlaveStaleJobEndByOperType(job, ctx);
}
