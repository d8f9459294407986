// Labels, from the label agent. A sender gives TNQ_ERR when nothing could be queued, but TNQ_OK when the
// channel refuses the entry.
#pragma once

#include <optional>

#include "tnq/context.h"
#include "tnq/wire/zobani.h"

// One answer of the agent's, as LSP control is handed it.
struct TNQ_LABEL_RSP_S {
    uint32_t label;  // without its version
    uint8_t result;  // 0 is success
    uint8_t labelVer;
    uint16_t tlvType;  // ZOBAN_TLV_ALLOC or ZOBAN_TLV_SPECIFY_ALLOC
    LabelPool pool;    // where a label that is not wanted goes back to
    uint32_t SegmentIndex;
    LabelUse LabelType;
    uint32_t transNum;  // of the request that the answer is to

    bool Granted() const { return result == ZOBAN_ALLOC_OK; }
};

Result TNQ_CreateZobaniMmgrInst(TNQ_LOCAL_S& ctx);
Result TNQ_RecvZobaniMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

// `index` comes back with the answer and leads to the label's owner.
Result TNQ_SendZobaniAllocLabelMsg(uint32_t index, LabelUse use, TNQ_LOCAL_S& ctx);
Result TNQ_SendZobaniAllocSpecifyLabelMsg(uint32_t label, uint32_t index, LabelUse use, TNQ_LOCAL_S& ctx);
Result TNQ_SendZobaniAllocSpecifyRingBackupLabelMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
// A release that finds no memory still gives TNQ_ERR, and is owed: it goes before the next label request or
// release.
Result TNQ_SendZobaniFreeLabelMsg(uint32_t label, LabelPool pool, TNQ_LOCAL_S& ctx);
// Drops the owed releases of a pool that the agent is to be told all of again, or of both pools when it is gone.
void TNQ_ForgetOwedZobaniReleases(std::optional<LabelPool> pool, TNQ_LOCAL_S& ctx);
// Drops the releases of a label, queued or owed, that the agent has since granted again and TNQ keeps.
void TNQ_CancelZobaniFreeLabelMsg(uint32_t label, uint8_t version, LabelPool pool, TNQ_LOCAL_S& ctx);

// Whether an answer belongs to an outstanding request, which is then settled: TNQ_OK or TNQ_ERR. The request
// is the one sent under `transNum`: a late answer to an earlier request for the same index is not one to it.
Result TNQ_VerifyZobaniLabelReqMsg(uint32_t index, LabelUse use, uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyZobaniSpecifyLabelReqMsg(uint32_t index, uint32_t label, LabelUse use, uint32_t transNum,
                                          TNQ_LOCAL_S& ctx);
// Whether a request for this label is queued, or sent and not yet answered; true when that cannot be looked up.
bool TNQ_HoldsZobaniSpecifyLabelReqMsg(uint32_t index, uint32_t label, LabelUse use, TNQ_LOCAL_S& ctx);
