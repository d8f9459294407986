// What the master queues for its standby.
#pragma once

#include "tnq/context.h"

void TNQ_StartBatchBackup(TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_RB_UPDATE_LSP = 0x00010003;

// Backs up what is given; a segment or a leaf names its LSP itself.
Result TNQ_SendRBLsp(TNQ_LSP_CB_S* lsp, TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LEAF_CB_S* leaf,
                     uint32_t oper, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_RB_UPDATE_DATALINK_RES = 0x00010048;
inline constexpr uint32_t TNQ_RB_DEL_DATALINK_RES = 0x00010049;
Result TNQ_SendRBGmplsDataLinkRes(const TNQ_GMPLS_DATALINK_RES_S& dataLink, uint32_t oper, TNQ_LOCAL_S& ctx);
