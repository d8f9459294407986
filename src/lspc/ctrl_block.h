// The ctrl blocks of an LSP: one for each pair of segments on which a request waits for its answer.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

TNQ_LSP_CTRL_CB_S* TNQ_CreateCtrlCb(TNQ_LSP_CB_S& lsp, const TNQ_CTRL_CB_KEY_S& key, TNQ_LOCAL_S& ctx);
inline TNQ_LSP_CTRL_CB_S* TNQ_FindCtrlCb(const TNQ_LSP_CB_S& lsp, const TNQ_CTRL_CB_KEY_S& key) {
    return lsp.ctrlCbs.Find(key);
}

// A null segment keeps the one that the block has. Null while a request of another type waits on the key.
TNQ_LSP_CTRL_CB_S* TNQ_CreateOrUpdateCtrlCb(TNQ_LSP_CB_S& lsp, const TNQ_CTRL_CB_KEY_S& key,
                                            const TNQ_COMMON_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S* outSeg,
                                            TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_LOCAL_S& ctx);

TNQ_LSP_CTRL_CB_S* TNQ_FindFirstCtrlByOutSeg(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& outSeg);
TNQ_LSP_CTRL_CB_S* TNQ_FindNextCtrlByOutSeg(const TNQ_LSP_CTRL_CB_S& ctrl, const TNQ_OUT_SEG_KEY_S& outSeg);

// The requests that wait on an out-segment follow it to its new out-label, or its result would answer none of
// them. One that meets a request already waiting under the new label stays where it is.
void TNQ_MoveCtrlCbsToOutLabel(TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEG_KEY_S& from, uint32_t outLabel, TNQ_LOCAL_S& ctx);

// The in-label takes no part in the match.
TNQ_LSP_CTRL_CB_S* TNQ_FindFirstCtrlByInSeg(const TNQ_LSP_CB_S& lsp, const TNQ_IN_SEG_KEY_S& inSeg);
TNQ_LSP_CTRL_CB_S* TNQ_FindNextCtrlByInSeg(const TNQ_LSP_CTRL_CB_S& ctrl, const TNQ_IN_SEG_KEY_S& inSeg);

// What is left to do for a request. With neither side to run, the caller answers with `code`, which is
// Failed when a segment's release still waits for the standby.
struct Judgement {
    bool runOut = false;
    bool runIn = false;
    AnswerCode code = AnswerCode::Success;
};

Judgement TNQ_JudgeProcCommon(const TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx);
Judgement TNQ_JudgeProcGmplsCommon(const TNQ_LSP_CTRL_CB_S& ctrl, TNQ_LOCAL_S& ctx);
