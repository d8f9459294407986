// Out-segments and their FRR parts: making, finding and freeing them, and the delay of a switch to the bypass.
#pragma once

#include "store/index_pool.h"
#include "tnq/requests.h"
#include "tnq/timer.h"

// The affinities are those of `bandwidth`. With IndexMode::Given the segment keeps the request's index.
// Another out-segment that holds the index, of whichever LSP, is stale and is released.
TNQ_OUT_SEGMENT_CB_S* TNQ_CreateOutSegCb(const OutSegRequest& request, const TNQ_LSP_BW_INFO_S& bandwidth,
                                         TNQ_LSP_CB_S& lsp, IndexMode mode, TNQ_LOCAL_S& ctx);
// Also recomputes the LSP's MTU.
void TNQ_ReleaseOutSeg(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
// A segment is forward unless it is made reverse, once created.
void TNQ_SetOutSegReverse(TNQ_OUT_SEGMENT_CB_S& outSeg, bool reverse, TNQ_LOCAL_S& ctx);
void TNQ_SetOutPtrNullInCtrlCb(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);

// Gives the segment the state that it has on the master.
void TNQ_SlaveRefreshOutCb(const OutSegBackup& backup, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);

inline TNQ_OUT_SEGMENT_CB_S* TNQ_FindOutSegCbByKey(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& key) {
    return lsp.outSegs.Find(key);
}
inline TNQ_OUT_SEGMENT_CB_S* TNQ_FindOutSegCbByIndex(uint32_t index, const TNQ_LOCAL_S& ctx) {
    return ctx.lsps.outSegsByIndex.Find(index);
}

// By the two keys that the bandwidth manager echoes. A miss is kept as a last error.
TNQ_OUT_SEGMENT_CB_S* TNQ_FindOutSegByUserData(const TNQ_LSP_KEY_S& lspKey, const TNQ_OUT_SEG_KEY_S& key,
                                               TNQ_LOCAL_S& ctx);

// Attaches an FRR part, with an index of its own, to a segment that has none.
TNQ_FRR_OUT_SEG_S* TNQ_CreateFrrOutSegCb(TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
// Accepts null, and leaves null.
void TNQ_ReleaseFrrOutSeg(TNQ_FRR_OUT_SEG_S*& frr, TNQ_LOCAL_S& ctx);

// Whether the download of a switch is to wait, because the tunnel's secondary LSP may take over instead.
bool TNQ_IsNeedDelayDownLoadFrr(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
// The parameter's id is the out-segment's index.
Result TNQ_ProcFRRDelayDownLoadTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
