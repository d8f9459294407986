// The counters whose moves take more than a line: a tunnel's by its status, an LSP's by its role, and
// the segments of each interface.
#include "store/counters.h"

#include <bit>

#include "store/lsp_lookup.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

uint32_t& GmplsStatusCount(const TnnlEntry& tunnel, ObjectCounters& counts) {
    return tunnel.IsUp() ? counts.UpGmplsTunnelCount : counts.DownGmplsTunnelCount;
}

// Null for the ingress, which an LSP neither becomes nor stops being.
uint32_t* ChangeableRoleCount(NodeRole role, ObjectCounters& counts) {
    switch (role) {
        case NodeRole::Transit: return &counts.TransitLspCount;
        case NodeRole::Egress: return &counts.EgressLspCount;
        case NodeRole::Bud: return &counts.BudLspCount;
        default: return nullptr;
    }
}

uint32_t* UpGmplsRoleCount(NodeRole role, ObjectCounters& counts) {
    switch (role) {
        case NodeRole::Ingress: return &counts.UpGmplsIngressLspCount;
        case NodeRole::Transit: return &counts.UpGmplsTransitLspCount;
        case NodeRole::Egress: return &counts.UpGmplsEgressLspCount;
        default: return nullptr;
    }
}

using SegmentSide = uint32_t TNQ_IF_SEG_STAT_NODE_S::*;

void CountOnInterface(uint32_t ifIndex, SegmentSide side, TNQ_LOCAL_S& ctx) {
    TNQ_IF_SEG_STAT_NODE_S* node = ctx.counts.interfaces.Find(ifIndex);
    if (!node) {
        node = TNQ_New<TNQ_IF_SEG_STAT_NODE_S>(MemClass::Interface, ctx);
        if (!node) {
            TNQ_ERROR(ctx, "interface in/out segment stat node alloc failed");
            return;
        }
        node->ifIndex = ifIndex;
        ctx.counts.interfaces.Insert(*node);
        ctx.counts.interfaceList.PushFront(*node);
    }
    ++(node->*side);
}

void UncountOnInterface(uint32_t ifIndex, SegmentSide side, TNQ_LOCAL_S& ctx) {
    TNQ_IF_SEG_STAT_NODE_S* node = ctx.counts.interfaces.Find(ifIndex);
    if (!node) return;
    // This segment may have gone uncounted for want of memory, before another one made the node.
    DecreaseToZero(node->*side);
    if (node->inSegments != 0 || node->outSegments != 0) return;
    ctx.counts.interfaces.Erase(*node);
    ctx.counts.interfaceList.Erase(*node);
    TNQ_Delete(node);
}

bool IsUpForCount(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    if (!lsp.byKey.IsLinked() || lsp.LspState != TNQ_LSP_UP) return false;
    if (lsp.key.type != LspKeyType::BiStatic) return true;
    const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx);
    return reverse && reverse->LspState == TNQ_LSP_UP;
}

NonIngressSlot NonIngressSlotOf(const TNQ_LSP_CB_S& lsp) {
    const bool transit = lsp.LsrRole == NodeRole::Transit;
    if (!transit && lsp.LsrRole != NodeRole::Egress) return NonIngressSlot::None;
    switch (lsp.key.type) {
        case LspKeyType::Gmpls: return transit ? NonIngressSlot::GmplsTransit : NonIngressSlot::GmplsEgress;
        case LspKeyType::Ipv6: return transit ? NonIngressSlot::Ipv6Transit : NonIngressSlot::Ipv6Egress;
        case LspKeyType::P2p:
        case LspKeyType::BiStatic:
        case LspKeyType::StaticCr: return transit ? NonIngressSlot::Transit : NonIngressSlot::Egress;
        default: return NonIngressSlot::None;
    }
}

// The counter of the LSP's kind and role within a cell, or the total of its kind when neither counts.
ClassTypeCounter ClassTypeCounterOf(const TNQ_LSP_CB_S& lsp) {
    ClassTypeCounter total;
    switch (lsp.key.type) {
        case LspKeyType::BiStatic:
        case LspKeyType::StaticCr: total = kStaticTotal; break;
        case LspKeyType::P2p: total = kRsvpTotal; break;
        default: return kStaticTotal;
    }
    switch (lsp.LsrRole) {
        case NodeRole::Ingress: return static_cast<ClassTypeCounter>(total + 1);
        case NodeRole::Transit: return static_cast<ClassTypeCounter>(total + 2);
        case NodeRole::Egress: return static_cast<ClassTypeCounter>(total + 3);
        default: return total;
    }
}

void AddCounted(const TNQ_LSP_KEY_S& key, const TNQ_LSP_COUNTED_S& counted, int step, TNQ_LOCAL_S& ctx) {
    if (counted.inTree) {
        LspTypeCounts& types = ctx.lsps.typeCounts;
        const auto slot = static_cast<size_t>(TNQ_LspTypeSlotOf(key.type));
        types.lsps[slot] += static_cast<uint32_t>(step);
        types.byTunnelIdRun[slot][key.tunnelId / TNQ_TUNNEL_ID_RUN] += static_cast<uint32_t>(step);
    }
    ObjectCounters& counts = ctx.counts;
    if (counted.nonIngress != NonIngressSlot::None) {
        counts.upNonIngressLsps[static_cast<size_t>(counted.nonIngress)] += static_cast<uint32_t>(step);
    }
    const ClassTypeCounter total = counted.counter < kRsvpTotal ? kStaticTotal : kRsvpTotal;
    // Only the class types of its bitmap, lowest first.
    for (auto bits = static_cast<unsigned>(counted.classTypes); bits != 0; bits &= bits - 1) {
        const auto classType = static_cast<size_t>(std::countr_zero(bits));
        if (classType >= TNQ_CLASS_TYPE_COUNT) break;
        ClassTypeCell& cell = counts.classTypeCells[classType][counted.priority];
        cell[counted.counter] += static_cast<uint32_t>(step);
        cell[total] += static_cast<uint32_t>(step);
    }
}

TNQ_LSP_COUNTED_S CountedAs(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    TNQ_LSP_COUNTED_S counted{};
    counted.inTree = lsp.byKey.IsLinked();
    if (!IsUpForCount(lsp, ctx)) return counted;
    counted.nonIngress = NonIngressSlotOf(lsp);
    const ClassTypeCounter counter = ClassTypeCounterOf(lsp);
    const uint8_t priority = lsp.bandwidth.ucLspHoldingPriority;
    // A holding priority past the map's is left out, as the display leaves it out.
    if (counter != kStaticTotal && counter != kRsvpTotal && priority < TNQ_HOLDING_PRIORITY_COUNT) {
        counted.classTypes = lsp.bandwidth.ucBwBitmap;
        counted.priority = priority;
        counted.counter = counter;
    }
    return counted;
}

void Recount(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_COUNTED_S now = CountedAs(lsp, ctx);
    if (now == lsp.counted) return;
    AddCounted(lsp.key, lsp.counted, -1, ctx);
    AddCounted(lsp.key, now, 1, ctx);
    lsp.counted = now;
}

// A bidirectional LSP is counted up only while its reverse is, so each change recounts the other directions of
// its name too. They lie beside it in the key tree: from an LSP in the tree its neighbours are found without a
// search from the root, which in a large tree costs a wait for each level.
[[gnu::noinline]] void RecountOtherDirections(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = lsp.key.slsp.LspNameId;
    const auto sameName = [nameId](const TNQ_LSP_CB_S* other) {
        return other && other->key.type == LspKeyType::BiStatic && other->key.slsp.LspNameId == nameId;
    };
    const LspsByKey& tree = ctx.lsps.byKey;
    if (lsp.byKey.IsLinked()) {
        for (TNQ_LSP_CB_S* other = tree.Prev(lsp); sameName(other); other = tree.Prev(*other)) Recount(*other, ctx);
        for (TNQ_LSP_CB_S* other = tree.Next(lsp); sameName(other); other = tree.Next(*other)) Recount(*other, ctx);
        return;
    }
    for (TNQ_LSP_CB_S& other : tree.From(MakeBiStaticLspKey(nameId, SlspDirection::None))) {
        if (!sameName(&other)) break;
        Recount(other, ctx);
    }
}

}  // namespace

// Every change of an LSP's state comes here, and few LSPs are bidirectional.
void TNQ_RecountLspForDisplays(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    Recount(lsp, ctx);
    if (lsp.key.type == LspKeyType::BiStatic) RecountOtherDirections(lsp, ctx);
}

void TNQ_IncreseTunnelCount(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.IsUp()) {
        TNQ_IncreaseUpTnlCount(tunnel.TnnlType, ctx);
    } else {
        TNQ_IncreaseDownTnlCount(tunnel.TnnlType, ctx);
    }
}

void TNQ_CountTunnel(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_IncreaseTunnelCount(tunnel.TnnlType, ctx);
    TNQ_IncreseTunnelCount(tunnel, ctx);
    if (!tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) return;
    ++ctx.counts.GmplsTunnelCount;
    ++GmplsStatusCount(tunnel, ctx.counts);
}

void TNQ_UncountTunnel(const TnnlEntry& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_DegressionTunnelCount(tunnel.TnnlType, ctx);
    if (tunnel.IsUp()) {
        TNQ_DecreaseUpTnlCount(tunnel.TnnlType, ctx);
    } else {
        TNQ_DecreaseDownTnlCount(tunnel.TnnlType, ctx);
    }
    if (!tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) return;
    DecreaseToZero(ctx.counts.GmplsTunnelCount);
    DecreaseToZero(GmplsStatusCount(tunnel, ctx.counts));
}

void TNQ_DegressionLspCountByLsrRole(NodeRole role, uint16_t lspType, TNQ_LOCAL_S& ctx) {
    const bool gmpls = (lspType & TNQ_LSP_TYPE_GMPLS) != 0;
    switch (role) {
        case NodeRole::Ingress:
            TNQ_DegressionIngressLspCount(lspType, ctx);
            if (gmpls) DecreaseToZero(ctx.counts.GmplsIngressLspCount);
            break;
        case NodeRole::Transit:
            TNQ_DegressionTransitLspCount(lspType, ctx);
            if (gmpls) DecreaseToZero(ctx.counts.GmplsTransitLspCouint);
            break;
        case NodeRole::Egress:
            TNQ_DegressionEgressLspCount(lspType, ctx);
            if (gmpls) DecreaseToZero(ctx.counts.GmplsEgressLspCount);
            break;
        case NodeRole::Bud: --ctx.counts.BudLspCount; break;
        default: break;
    }
}

void TNQ_ChangeLspRoleCount(const TNQ_LSP_CB_S& lsp, NodeRole newRole, TNQ_LOCAL_S& ctx) {
    TNQ_ChangeMplsTeLspRoleCount(lsp.LsrRole, newRole, ctx);
    if (!lsp.Is(TNQ_LSP_TYPE_GMPLS) || lsp.LspState != TNQ_LSP_UP) return;
    if (uint32_t* count = UpGmplsRoleCount(lsp.LsrRole, ctx.counts)) DecreaseToZero(*count);
    if (uint32_t* count = UpGmplsRoleCount(newRole, ctx.counts)) ++*count;
}

void TNQ_FollowGmplsLspState(const TNQ_LSP_CB_S& lsp, LspStatus before, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_GMPLS) || lsp.LspState == before) return;
    uint32_t* count = UpGmplsRoleCount(lsp.LsrRole, ctx.counts);
    if (!count) {
        TNQ_INFO(ctx, "GetGmplsLspStatis unknwon lsrRole, lspNameId is %u", lsp.key.tunnelId);
        return;
    }
    if (lsp.LspState == TNQ_LSP_UP) {
        ++*count;
    } else if (before == TNQ_LSP_UP) {
        DecreaseToZero(*count);
    }
}

void TNQ_UncountUpGmplsLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_GMPLS) || lsp.LspState != TNQ_LSP_UP) return;
    if (uint32_t* count = UpGmplsRoleCount(lsp.LsrRole, ctx.counts)) DecreaseToZero(*count);
}

void TNQ_ChangeMplsTeLspRoleCount(NodeRole oldRole, NodeRole newRole, TNQ_LOCAL_S& ctx) {
    if (uint32_t* count = ChangeableRoleCount(oldRole, ctx.counts)) --*count;
    if (uint32_t* count = ChangeableRoleCount(newRole, ctx.counts)) ++*count;
}

void TNQ_IncreaseInterfaceInSegCount(uint32_t ifIndex, uint16_t, TNQ_LOCAL_S& ctx) {
    CountOnInterface(ifIndex, &TNQ_IF_SEG_STAT_NODE_S::inSegments, ctx);
}

void TNQ_DegressionInterfaceInSegCount(uint32_t ifIndex, uint16_t, TNQ_LOCAL_S& ctx) {
    UncountOnInterface(ifIndex, &TNQ_IF_SEG_STAT_NODE_S::inSegments, ctx);
}

void TNQ_IncreaseInterfaceOutSegCount(uint32_t ifIndex, uint16_t, TNQ_LOCAL_S& ctx) {
    CountOnInterface(ifIndex, &TNQ_IF_SEG_STAT_NODE_S::outSegments, ctx);
}

void TNQ_DegressionInterfaceOutSegCount(uint32_t ifIndex, uint16_t, TNQ_LOCAL_S& ctx) {
    UncountOnInterface(ifIndex, &TNQ_IF_SEG_STAT_NODE_S::outSegments, ctx);
}
