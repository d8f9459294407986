// The XC indexes that the slots of tunnels still name after their LSPs went.
//
// The tunnel manager owns a tunnel's slots: a slot keeps naming a released LSP until the manager's next
// update says what takes its place. An LSP that got the index meanwhile would take the tunnel's traffic, so
// the index is held, taken from its pool, until no slot of that tunnel names it any more. A standby holds
// the same indexes, since its pools are what a new master hands out from.
#pragma once

#include "tnq/context.h"

// A tunnel's five slots, the working one last.
using SlotXcIndexes = std::array<uint32_t, 5>;
SlotXcIndexes TNQ_SlotXcIndexesOf(const TNQ_TUNNEL_CB_S& tunnel);

// For an LSP that goes: its XC index goes back to its pool, unless its tunnel's slot names it.
void TNQ_FreeOrHoldLspXcIndex(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// After a tunnel's slots changed from `former`: what it held and names no more goes back to its pool.
void TNQ_FreeXcIndexesLeftBySlots(const TNQ_TUNNEL_CB_S& tunnel, const SlotXcIndexes& former, TNQ_LOCAL_S& ctx);
// For a tunnel that goes.
void TNQ_FreeXcIndexesHeldBy(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// The install of a bidirectional static LSP may put its index into the empty primary slot of the tunnel that TEM
// bound it to, and the slot lets the LSP go when the LSP leaves that tunnel, unless the tunnel names it. Neither
// TEM's binding nor the LSP's node need lead from one to the other then, so the slot is noted, with the index,
// until the LSP that has that index goes. A standby cannot tell such a slot from one that TEM filled, and notes
// every primary slot that names a bidirectional static LSP, or an index held for it, whose note stays only if such
// an LSP takes the index over.
void TNQ_NoteBiSlspInPrimarySlot(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// A backed-up tunnel may name the index of an LSP that went before this board heard of it: that is held too.
void TNQ_HoldXcIndexesOfSlots(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// A backed-up LSP whose index is held takes it over, already taken from its pool. True when it did.
bool TNQ_TakeOverHeldXcIndex(uint32_t index, LspKeyType type, TNQ_LOCAL_S& ctx);
