// GMPLS LSPs and their data-link resources.
#pragma once

#include "tnq/context.h"
#include "tnq/requests.h"

Result TNQ_ProcGmplsDelDataLinkResJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// After an RSVP instance's smoothing: its LSPs still over a withdrawn data link are preempted again.
void TNQ_PreemptAgainOverWithdrawnDataLinks(uint32_t rsvpPid, TNQ_LOCAL_S& ctx);

// Up only with the segments that its role needs, in both directions.
void TNQ_UpdateGmplsLspState(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
LspStatus TNQ_CalcGmplsLspState(const TNQ_LSP_CB_S& lsp, bool forwardIn, bool forwardOut, bool reverseIn,
                                bool reverseOut);

void TNQ_ProcCommonGmplsLspMsg(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRelGmplsLspMsg(const TNQ_REL_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// What a request has made rather than found.
enum GmplsCreatedBit : uint8_t {
    TNQ_GMPLS_CREATED_IN_SEG = 0x01,
    TNQ_GMPLS_CREATED_OUT_SEG = 0x02,
    TNQ_GMPLS_CREATED_LSP = 0x04,
    TNQ_GMPLS_CREATED_RVS_IN_SEG = 0x08,
    TNQ_GMPLS_CREATED_RVS_OUT_SEG = 0x10,
};

// The data link behind the in-interface has no label to give; the request carries the suggested one.
inline constexpr Result TNQ_GMPLS_ERR_NO_LABEL = 14;

// Each gives TNQ_OK, TNQ_GMPLS_ERR_NO_LABEL or TNQ_ERR_FAILED, and on failure frees what it made.
Result TNQ_CreateLocalResGmplsLsp(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S*& lsp, TNQ_LSP_CTRL_CB_S*& ctrl,
                                  TNQ_LOCAL_S& ctx);
// The segments of one direction, found or made; `created` gains a GmplsCreatedBit for each that was made,
// which the caller frees on failure. A segment whose part the request lacks is handed out as null.
Result TNQ_GMPLS_CreateSegmentInfo(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_IN_SEGMENT_CB_S*& inSeg,
                                   TNQ_OUT_SEGMENT_CB_S*& outSeg, TNQ_CTRL_CB_KEY_S& key, uint8_t& created,
                                   TNQ_LOCAL_S& ctx);
Result TNQ_GMPLS_CreateRvsSegmentInfo(TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_IN_SEGMENT_CB_S*& inSeg,
                                      TNQ_OUT_SEGMENT_CB_S*& outSeg, TNQ_CTRL_CB_KEY_S& key, uint8_t& created,
                                      TNQ_LOCAL_S& ctx);

// Each says whether it released the segment. The LSP stays, even if it is empty.
bool TNQ_GMPLS_DelSegmentInfo(const TNQ_REL_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
bool TNQ_GMPLS_DelOutSegMent(const TNQ_REL_LSP_MSG_S& request, TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
bool TNQ_GMPLS_DelInSegMent(const TNQ_REL_LSP_MSG_S& request, TNQ_IN_SEGMENT_CB_S& inSeg, TNQ_LOCAL_S& ctx);
