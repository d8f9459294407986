// The blocks that hold an index of the out-segments' pool. An out-segment, the FRR part that protects it,
// and the label or SID stack that stands in for the segments of a segment-routed LSP or of a stick label are
// each one next-hop entry to a forwarding engine, so they take their indexes from one pool. Out-segments have
// a tree by index of their own; the others are linked here once they have an index, so that whichever block
// holds an index can be found.
#pragma once

#include "tnq/context.h"

// Linking a block whose index is 0 does nothing, as does unlinking one that is not linked.
void TNQ_LinkByIndex(TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx);
void TNQ_LinkByIndex(TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx);
void TNQ_LinkByIndex(TNQ_SRH_SID_STACK_S& stack, TNQ_LOCAL_S& ctx);
void TNQ_UnlinkByIndex(TNQ_FRR_OUT_SEG_S& frr, TNQ_LOCAL_S& ctx);
void TNQ_UnlinkByIndex(TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx);
void TNQ_UnlinkByIndex(TNQ_SRH_SID_STACK_S& stack, TNQ_LOCAL_S& ctx);

enum class NextHopHolderKind : uint8_t { None, OutSegment, FrrPart, LabelStack, SidStack };

struct NextHopHolder {
    NextHopHolderKind kind;
    TNQ_OUT_SEGMENT_CB_S* outSeg;  // the segment itself, or the one that the FRR part protects
    TNQ_SRTE_STACK_CB_S* labelStack;
    TNQ_SRH_SID_STACK_S* sidStack;
};

NextHopHolder TNQ_FindNextHopHolder(uint32_t index, const TNQ_LOCAL_S& ctx);
// Whether a master reading back its records meets an index of the other board's half that a block read back
// before holds. Such an index is taken without the pool, which therefore cannot tell.
bool TNQ_IsHeldRestoredPartnerIndex(uint32_t index, const TNQ_LOCAL_S& ctx);
const char* TNQ_NextHopHolderName(NextHopHolderKind kind);
