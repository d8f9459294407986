// The records of SR-TE LSPs (tables of IPv4 and IPv6 keys): an LSP's XC indexes, its label stack with
// its NHLFE id, and its bandwidth, from which a soft-reset instance rebuilds the LSP.
#pragma once

#include "kot/core_records.h"
#include "tnq/request_fields.h"
#include "zok/tlv.h"

enum KotSrTlvType : uint16_t {
    TLV_TNQ_KOT_SRLSP_LABEL_STACK = 0x73,
};

// The record's XC indexes; the label-stack image is zeroed before it is decoded.
Result TNQ_COR_KOT_DecodeSrLspInfo(const Tlv& tlv, KotXcIndexes& info, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DecodeSrlspLabelStack(const Tlv& tlv, TNQ_SRTE_LABEL_STACK_S& stack, TNQ_LSP_BW_INFO_S& bandwidth,
                                         TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_EncodeSrlspLabelStack(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);

// Recovery and smoothing of one stored record of either table.
Result TNQ_COR_KOT_RecoverSrLsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothSrLsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
