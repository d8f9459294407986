// The channel between the boards, and the checks that a received message is one that it expects.
#pragma once

#include "ha/backup_entry.h"

// The real-time and the batch stream are numbered apart, because a batch can be run again on its own.
enum TNQHAI_SEQ_TYPE_E : uint16_t {
    TNQHAI_SEQ_REAL_TIME_SENT = 0x3301,
    TNQHAI_SEQ_REAL_TIME_RECEIVED = 0x3302,
    TNQHAI_SEQ_BATCH_SENT = 0x3303,
    TNQHAI_SEQ_BATCH_RECEIVED = 0x3304,
    TNQHAI_SEQ_REQUESTS = 0x3305,  // whatever is answered
};

// The channel goes to the partner's component id, and sends at once. One that exists is kept.
Result TNQ_CreateTnqHaiMmgrInst(TNQ_COMP_INFO_S& partner, TNQ_LOCAL_S& ctx);
Result TNQ_CreateTnqHaiSlaveMmgrInst(TNQ_COMP_INFO_S& partner, TNQ_LOCAL_S& ctx);

// ---- On the standby. Both report a gap to the master. ----

Result TNQ_VerifyTnqHaiSeqMsg(const TNQHAI_MSG_HEADER_S& header, TNQ_LOCAL_S& ctx);
Result TNQ_CheckTnqhaiSeqNumInEndMsg(TNQ_COMP_INFO_S& partner, Bytes message, TNQ_LOCAL_S& ctx);

// ---- On the master. TNQ_OK says that the answer's request was outstanding, and ends its resends. ----

Result TNQ_VerifyBBHeaderAckMsg(const TNQHAI_MSG_HEADER_S& header, uint32_t value, HaiKind kind, uint32_t oper,
                                TNQ_LOCAL_S& ctx);
Result TNQ_VerifyBatchTaskEndAckMsg(const TNQHAI_MSG_HEADER_S& header, const BatchTask& task, uint32_t oper,
                                    TNQ_LOCAL_S& ctx);
Result TNQ_VerifyTnqHaiRelLspAckMsg(const TNQ_REL_LSP_MSG_S& answer, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyTnqHaiRbSyncLspAckMsg(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& outSeg, uint32_t transNum,
                                       TNQ_LOCAL_S& ctx);
Result TNQ_VerifyTnqHaiRelBindingSidAckMsg(const LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyTnqHaiRelStickLabeAckMsg(const LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx);
