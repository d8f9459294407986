// What the standby is told of self-ping.
#pragma once

#include "ha/backup_pack.h"
#include "selfping/backup_tlvs.h"

void TNQ_EncodeHaiUpdTnnlSelfPingInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvTnlSelfPingInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackRbUpdSelfPingCapMsg, TNQ_PackTlvRbUpdSelfPingCap;
HaiPacker TNQ_PackRbUpdSelfPingResultMsg, TNQ_PackTlvRbUpdSelfPingResult;
HaiPacker TNQ_PackRbUpdSelfPingDelWlMsg, TNQ_PackTlvRbUpdSelfPingDelWl;

// Real-time backups; TNQ_OK also when there is no standby to back up to, TNQI_DECLINED without an entry.
Result TNQ_SendRbSelfPingCap(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_SendRbSelfPingResult(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_SendRbSelfPingDelWl(const TNQ_SELFPING_WL_KEY_S& key, TNQ_LOCAL_S& ctx);

// What a capability backup carries besides the LSP's key.
struct SelfPingCapRecord {
    uint8_t cap;
    uint32_t duration;
    TNQ_SELFPING_SESSION_ID_S sessionId;
};

// TLV 124 of a P2P LSP in the batch, and its reading into the LSP's record on the standby.
void TNQ_EncodeTnqHaiSelfPingTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcBBUpdSelfPing(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecodeHaSelfpingTlv(const Tlv& tlv, SelfPingCapRecord& record, TNQ_SELFPING_INFO_S& info, TNQ_LOCAL_S& ctx);
size_t TNQ_CalcHaiTnnlInfoTlvSizeForSelfPing(const TNQ_TUNNEL_CB_S& tunnel);

Result TNQ_EncodeSelfPingCapTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncodeSelfPingResultTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupSelfPingCap(const Tlv& tlv, SelfPingCapRecord& record, TNQ_LSP_KEY_S& key,
                                        TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupSelfPingResult(const Tlv& tlv, TNQ_SELFPING_INFO_S& info, TNQ_LSP_KEY_S& key,
                                           TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupSelfPingDelWl(const Tlv& tlv, TNQ_SELFPING_WL_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveProcRBUpdSelfPingCap(TNQ_LSP_CB_S& lsp, const SelfPingCapRecord& record, TNQ_LOCAL_S& ctx);
