// The records of stick labels: the label with its PCE LSP id as key, and its XC index and label stack,
// from which a soft-reset instance rebuilds the stick label through the standby's path.
#pragma once

#include "kot/database.h"
#include "tnq/request_fields.h"
#include "zok/tlv.h"

struct TNQ_STICK_LABEL_CB_S;

enum KotStickTlvType : uint16_t {
    TLV_TNQ_KOT_STICKLABEL_KEY = 0x74,
    TLV_TNQ_KOT_STICKLABEL_INFO = 0x75,
};

struct KotStickLabelKey {
    uint32_t stickLabel;
    uint32_t plspId;
};

// The decoded value; what the record does not hold stays zero.
struct KotStickLabelInfo {
    uint8_t labelNum;
    uint8_t localAllocFlag;
    uint32_t labelStackIndex;
    uint32_t lspXcIndex;
    std::array<SrTeLabel, TNQ_MAX_SRTE_LABELS> labels;
};

void TNQ_COR_KOT_EncodeStickLabelKey(const TNQ_STICK_LABEL_CB_S& stickLabel, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_EncodeStickLabelInfo(const TNQ_STICK_LABEL_CB_S& stickLabel, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_DecodeStickLabelKey(const Tlv& tlv, KotStickLabelKey& key, TNQ_LOCAL_S& ctx);
// `valueLength` is the record's value length.
Result TNQ_COR_KOT_DecodeStickLabelInfo(const Tlv& tlv, uint16_t valueLength, KotStickLabelInfo& info,
                                        TNQ_LOCAL_S& ctx);

// The standby's image of the stick label and the request that carries its label stack.
struct TNQ_COMMON_LSP_MSG_S;
Result TNQ_COR_KOT_StickLabelKotToSlave(const KotStickLabelKey& key, const KotStickLabelInfo& info,
                                        TNQ_STICK_LABEL_CB_S& image, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

Result TNQ_COR_KOT_RecoverStickLabel(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothStickLabel(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
