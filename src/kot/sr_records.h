// The records of SR-TE LSPs (tables of IPv4 and IPv6 keys): an LSP's XC indexes, its label stack with
// its NHLFE id, and its bandwidth, from which a soft-reset instance rebuilds the LSP.
#pragma once

#include "kot/core_records.h"
#include "tnq/request_fields.h"
#include "zok/resource_pool.h"
#include "zok/tlv.h"

enum KotSrTlvType : uint16_t {
    TLV_TNQ_KOT_SRLSP_LABEL_STACK = 0x73,
};

// The record's XC indexes; the label-stack image is zeroed before it is decoded.
Result TNQ_COR_KOT_DecodeSrLspInfo(const Tlv& tlv, KotXcIndexes& info, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DecodeSrlspLabelStack(const Tlv& tlv, TNQ_SRTE_LABEL_STACK_S& stack, TNQ_LSP_BW_INFO_S& bandwidth,
                                         TNQ_LOCAL_S& ctx);
void TNQ_COR_KOT_EncodeSrlspLabelStack(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);

Result TNQ_COR_KOT_ProcSrLspInfo(const TNQ_LSP_KEY_S& key, const KotXcIndexes& info,
                                 const TNQ_SRTE_LABEL_STACK_S& stack, const TNQ_LSP_BW_INFO_S& bandwidth,
                                 TNQ_LOCAL_S& ctx);
// The block of an SR-TE LSP with its XC index, linked by its key and that index; none when either is taken.
TNQ_LSP_CB_S* TNQ_COR_KOT_SrLspCreate(const TNQ_LSP_KEY_S& key, uint32_t xcIndex, TNQ_LOCAL_S& ctx);
// Unlinks what the creation linked and frees the block.
void TNQ_COR_KOT_SrLspCreateAfter(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
struct TNQ_SRTE_STACK_CB_S;
TNQ_SRTE_STACK_CB_S* TNQ_COR_KOT_SrLabelStackCreate(const TNQ_SRTE_LABEL_STACK_S& image, TNQ_LSP_CB_S& lsp,
                                                    TNQ_LOCAL_S& ctx);
// Reports who holds an NHLFE id that could not be reserved.
void TNQ_CheckOutSegmentByOutSegIndex(ZOBAN_POOL_RESULT result, const TNQ_LSP_KEY_S& key, uint32_t nhlfeId,
                                      TNQ_LOCAL_S& ctx);

// Recovery and smoothing of one stored record of either table.
Result TNQ_COR_KOT_RecoverSrLsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothSrLsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
