// Held XC indexes. An LSP and the tunnel that it works for find each other by the LSP's key, or for a
// bidirectional static LSP also by TEM's binding, so an index is held only for the tunnel of the LSP that had
// it, and only that tunnel's slots are looked at again.
#include "store/slot_indexes.h"

#include <algorithm>

#include "slspm/static_lsp.h"
#include "store/index_pool.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

bool Names(const SlotXcIndexes& slots, uint32_t index) { return std::ranges::count(slots, index) != 0; }

bool Hold(uint32_t index, TNQ_LOCAL_S& ctx) {
    auto* held = TNQ_New<TNQ_HELD_XC_INDEX_S>(MemClass::IndexPool, ctx);
    if (!held) {
        TNQ_ERROR(ctx, "Alloc held xc index failed, [uiLspXcIndex = 0x%x]", index);
        return false;
    }
    held->LspXcIndex = index;
    TNQ_EXPECT(ctx.lsps.heldXcIndexes.Insert(*held));
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Hold xc index 0x%x for a tunnel slot", index);
    return true;
}

void LetGo(uint32_t index, TNQ_LOCAL_S& ctx) {
    TNQ_HELD_XC_INDEX_S* held = index != 0 ? ctx.lsps.heldXcIndexes.Find(index) : nullptr;
    if (!held) return;
    ctx.lsps.heldXcIndexes.Erase(*held);
    TNQ_Delete(held);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Free xc index 0x%x that a tunnel slot held", index);
    TNQ_FreeIndex(index, IndexType::LspXc, ctx);
}

bool NamedBy(const TNQ_TUNNEL_CB_S* tunnel, uint32_t index) {
    return tunnel && index != 0 && Names(TNQ_SlotXcIndexesOf(*tunnel), index);
}

// A bidirectional static LSP may lead a tunnel that TEM bound it to without naming it in a slot: its install
// put its index into the tunnel's empty primary slot.
const TNQ_TUNNEL_CB_S* BoundTunnel(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.type != LspKeyType::BiStatic) return nullptr;
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(key.slsp.LspNameId, ctx);
    return binding ? TNQ_GetTunnelCBByStid(binding->TnlNameId, ctx) : nullptr;
}

}  // namespace

SlotXcIndexes TNQ_SlotXcIndexesOf(const TNQ_TUNNEL_CB_S& tunnel) {
    return {tunnel.PriLspXcIndex, tunnel.SecLspXcIndex, tunnel.PriMbbLspXcIndex, tunnel.SecMbbLspXcIndex,
            tunnel.WorkingLspXcIndex};
}

void TNQ_FreeOrHoldLspXcIndex(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint32_t index = lsp.LspXcIndex;
    // Most LSPs pass through or end here, and no slot names those.
    const bool mayWork = lsp.key.type != LspKeyType::P2p || lsp.LsrRole == NodeRole::Ingress;
    const bool named =
        mayWork && (NamedBy(TNQ_FindTnnlCbByLspKey(lsp.key, ctx), index) || NamedBy(BoundTunnel(lsp.key, ctx), index));
    if (named && (ctx.lsps.heldXcIndexes.Find(index) || Hold(index, ctx))) return;
    TNQ_FreeIndex(index, IndexType::LspXc, ctx);
}

void TNQ_FreeXcIndexesLeftBySlots(const TNQ_TUNNEL_CB_S& tunnel, const SlotXcIndexes& former, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.heldXcIndexes.Empty()) return;
    const SlotXcIndexes now = TNQ_SlotXcIndexesOf(tunnel);
    for (const uint32_t index : former) {
        if (!Names(now, index)) LetGo(index, ctx);
    }
}

void TNQ_FreeXcIndexesHeldBy(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (ctx.lsps.heldXcIndexes.Empty()) return;
    for (const uint32_t index : TNQ_SlotXcIndexesOf(tunnel)) LetGo(index, ctx);
}

void TNQ_HoldXcIndexesOfSlots(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    for (const uint32_t index : TNQ_SlotXcIndexesOf(tunnel)) {
        if (index == 0 || ctx.lsps.byXcIndex.Find(index) || ctx.lsps.heldXcIndexes.Find(index)) continue;
        // A master does not reserve the indexes of the other board that it restores.
        if (TNQ_IsRestoredPartnerIndex(index, IndexMode::Given, ctx)) continue;
        // Taken already, it is somebody else's.
        if (TNQ_SetSpecialIndex(index, IndexType::LspXc, ctx) != TNQ_INDEX_OK) continue;
        if (!Hold(index, ctx)) TNQ_FreeIndex(index, IndexType::LspXc, ctx);
    }
}

bool TNQ_TakeOverHeldXcIndex(uint32_t index, TNQ_LOCAL_S& ctx) {
    TNQ_HELD_XC_INDEX_S* held = ctx.lsps.heldXcIndexes.Find(index);
    if (!held) return false;
    ctx.lsps.heldXcIndexes.Erase(*held);
    TNQ_Delete(held);
    return true;
}
