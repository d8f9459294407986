// The records of protection rings: each ring's bandwidth state, each APS direction and each OAM
// direction. Their bodies are the standby backup's ring TLVs. Also the ring fields of a static LSP's
// cross-connect record.
#pragma once

#include "kot/database.h"
#include "zok/tlv.h"

Result TNQ_COR_KOT_RecoverRingInfo(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverRingAps(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_RecoverRingOam(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcRingRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcRingApsRecoverQueryEnd(TNQ_LOCAL_S& ctx);
Result TNQ_KOT_ProcRingOamRecoverQueryEnd(TNQ_LOCAL_S& ctx);

Result TNQ_COR_KOT_SmoothRingInfo(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothRingAps(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_COR_KOT_SmoothRingOam(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx);

// The ring-protection TLV of a cross-connect record: the backup-label state of the LSP's ring information.
struct TNQ_LSP_RING_INFO_S;
void TNQ_COR_KOT_EncodeRingProtectionInfo(const TNQ_LSP_RING_INFO_S& ringInfo, TlvWriter& out, TNQ_LOCAL_S& ctx);
// A short value reads as zero-padded.
Result TNQ_COR_KOT_DecodeRingProtectionInfo(const Tlv& tlv, uint8_t& bkpLabelState, TNQ_LOCAL_S& ctx);
// TNQ_OK when the node's ring and extended fields are the LSP's, else TNQ_ERR_FAILED.
Result TNQ_COR_KotSmoothRingAndExtendInfo(const TNQ_KOT_LSPXC_NODE_S& node, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
