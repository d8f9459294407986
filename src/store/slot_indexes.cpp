// Held XC indexes. An LSP and the tunnel that it works for find each other by the LSP's key, or for a
// bidirectional static LSP also by TEM's binding or by the note of a primary slot that its install filled, so an
// index is held only for the tunnels of the LSP that had it, and only their slots are looked at again.
#include "store/slot_indexes.h"

#include <algorithm>

#include "slspm/static_lsp.h"
#include "store/index_pool.h"
#include "store/lsp_lookup.h"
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

uint64_t FilledSlotKeyOf(uint32_t index, uint32_t ftId) { return uint64_t{index} << 32 | ftId; }

// The notes of the slots that the index filled go with the LSP that had it. True when one of their tunnels
// still names it.
bool ForgetFilledSlots(uint32_t index, TNQ_LOCAL_S& ctx) {
    FilledSlotTree& notes = ctx.lsps.filledSlots;
    bool named = false;
    TNQ_FILLED_SLOT_S* note = notes.FindOrNext(FilledSlotKeyOf(index, 0));
    while (note && note->LspXcIndex == index) {
        TNQ_FILLED_SLOT_S* next = notes.Next(*note);
        named = named || NamedBy(TNQ_GetTunnelCBByFtid(note->FTunnelId, ctx), index);
        notes.Erase(*note);
        TNQ_Delete(note);
        note = next;
    }
    return named;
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
    const bool noted = index != 0 && !ctx.lsps.filledSlots.Empty() && ForgetFilledSlots(index, ctx);
    const bool filled = noted && lsp.key.type == LspKeyType::BiStatic;
    const bool named = filled || (mayWork && (NamedBy(TNQ_FindTnnlCbByLspKey(lsp.key, ctx), index) ||
                                              NamedBy(BoundTunnel(lsp.key, ctx), index)));
    if (named && (ctx.lsps.heldXcIndexes.Find(index) || Hold(index, ctx))) return;
    TNQ_FreeIndex(index, IndexType::LspXc, ctx);
}

void TNQ_NoteBiSlspInPrimarySlot(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const uint32_t index = tunnel.PriLspXcIndex;
    if (index == 0) return;
    // A held index is taken over by the LSP that a backup brings later, which may be such an LSP.
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(index, ctx);
    if (lsp ? lsp->key.type != LspKeyType::BiStatic : !ctx.lsps.heldXcIndexes.Find(index)) return;
    if (ctx.lsps.filledSlots.Find(FilledSlotKeyOf(index, tunnel.FTunnelId))) return;
    auto* note = TNQ_New<TNQ_FILLED_SLOT_S>(MemClass::IndexPool, ctx);
    if (!note) {
        TNQ_ERROR(ctx, "Alloc filled slot note failed, [uiLspXcIndex = 0x%x, uiFTunnelId = 0x%x]", index,
                  tunnel.FTunnelId);
        return;
    }
    note->LspXcIndex = index;
    note->FTunnelId = tunnel.FTunnelId;
    TNQ_EXPECT(ctx.lsps.filledSlots.Insert(*note));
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

bool TNQ_TakeOverHeldXcIndex(uint32_t index, LspKeyType type, TNQ_LOCAL_S& ctx) {
    TNQ_HELD_XC_INDEX_S* held = ctx.lsps.heldXcIndexes.Find(index);
    if (!held) return false;
    ctx.lsps.heldXcIndexes.Erase(*held);
    TNQ_Delete(held);
    // The primary slot that named it was noted in case a bidirectional static LSP came with it.
    if (type != LspKeyType::BiStatic && !ctx.lsps.filledSlots.Empty()) ForgetFilledSlots(index, ctx);
    return true;
}
