// In-segments: making, finding and freeing them, their labels, and which of an LSP's is the active one.
#pragma once

#include "store/index_pool.h"
#include "tnq/requests.h"

// Null leaves nothing behind. With IndexMode::Given the segment keeps the request's index.
TNQ_IN_SEGMENT_CB_S* TNQ_CreateInSegCb(const InSegRequest& request, TNQ_LSP_CB_S& lsp, IndexMode mode,
                                       TNQ_LOCAL_S& ctx);
void TNQ_ReleaseInSeg(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);
void TNQ_SetInPtrNullInCtrlCb(const TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);

// Leaves a diagnostic record when a P2MP LSP still has several out-segments.
void TNQ_JudgeOutSegLspCnt(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// The only way to change a segment's label. It leaves the non-null-label tree, and the LSP's active key
// follows. Refused, with nothing changed, when another in-segment of the LSP has the new key.
bool TNQ_SetInSegLabel(TNQ_IN_SEGMENT_CB_S& inSeg, uint32_t label, TNQ_LOCAL_S& ctx);

// Raises LabelCount for a label that came from the label agent or the master: once for a segment, and
// not for a special label. The release lowers the count only for a segment that was counted here.
// A segment is forward unless it is made reverse, once created.
void TNQ_SetInSegReverse(TNQ_IN_SEGMENT_CB_S& inSeg, bool reverse, TNQ_LOCAL_S& ctx);
void TNQ_CountInSegLabel(TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);

bool TNQ_NeedApplyLabel(const TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);

// Activates and backs up the first other in-segment that is ready. Null when there is none.
TNQ_IN_SEGMENT_CB_S* TNQ_SetAnotherActiveInSeg(const TNQ_IN_SEGMENT_CB_S& leaving, TNQ_LOCAL_S& ctx);
// Backs up and downloads both the old active in-segment and the new.
void TNQ_ReplaceActiveInSeg(TNQ_LSP_CB_S& lsp, TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);

inline TNQ_IN_SEGMENT_CB_S* TNQ_FindInSegCbByKey(const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEG_KEY_S& key) {
    return lsp.inSegs.Find(key);
}
inline TNQ_IN_SEGMENT_CB_S* TNQ_FindInSegCbByIndex(uint32_t index, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.inSegsByIndex.Find(index);
}

// Of all in-segments with that label, the one of the lowest index.
TNQ_IN_SEGMENT_CB_S* TNQ_FindInSegCbByLabel(uint32_t label, const TNQ_LOCAL_S& ctx);
// The one that holds the label from the label agent.
TNQ_IN_SEGMENT_CB_S* TNQ_FindInSegCbByNoneNullLabel(uint32_t label, TNQ_LOCAL_S& ctx);
// An in-segment of another P2P or P2MP LSP that holds the label that this one, of either kind, has from the
// agent's dynamic pool. The agent grants a label only once, so such a holder was granted it before the agent
// aged it, and keeps it no longer.
TNQ_IN_SEGMENT_CB_S* TNQ_FindOtherHolderOfPoolLabel(const TNQ_IN_SEGMENT_CB_S& inSeg, const TNQ_LOCAL_S& ctx);

// For a request without a label: the next in-segment in key order, if its previous hop or its interface matches.
TNQ_IN_SEGMENT_CB_S* TNQ_FindInSegCbWithNonNullLabelByKey(const TNQ_LSP_CB_S& lsp, uint32_t inIfIndex,
                                                          Ipv4Addr prevHop);
// The LSP's first.
TNQ_IN_SEGMENT_CB_S* TNQ_GetInsegCbByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
