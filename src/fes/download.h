// What is queued for the forwarding engines.
#pragma once

#include "fes/send_entry.h"

// At least one segment is given.
void TNQ_DownloadToAllFESForLsp(TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_IN_SEGMENT_CB_S* inSeg, FESI_OPER_E operation,
                                TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFESForTnnl(TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, TNQ_LOCAL_S& ctx);
// Sends again the FRR entries of the out-segments that the tunnel protects as their bypass, which carry its
// bandwidth.
void TNQ_DownloadFrrEntriesOfBypass(uint32_t ftId, TNQ_LOCAL_S& ctx);
void TNQ_DownloadReverseAssocToFES(const TNQ_LSP_KEY_S& reverseLsp, const TNQ_TUNNEL_CB_S& tunnel,
                                   FESI_OPER_E operation, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFesForTnlGrp(const TNQ_TUNNEL_GROUP_CB_S& group, uint32_t oper, TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFesForAssociTnlGrp(const AssociTunnelGroupCb& member, uint32_t oper, TNQ_LOCAL_S& ctx);
void TNQ_BatchSendFesRvsAssociateMsg(const TNQ_LSP_CB_S& reverseLsp, FESI_OPER_E operation, uint32_t forwardFtId,
                                     TNQ_LOCAL_S& ctx);
Result TNQ_SendFesiReverseAssociateMsg(Channel channel, uint32_t reverseXcIndex, uint32_t forwardFtId, uint32_t oper,
                                       TNQ_LOCAL_S& ctx);

// Leaves a diagnostic record for every other out-segment of a signalled LSP whose out-segment has come up.
void TNQ_CheckHasRedundanceOutSeg(const TNQ_OUT_SEGMENT_CB_S& outSeg, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

Result TNQ_SendFesiMsg(Channel channel, uint32_t oper, uint16_t tableId, TNQ_LOCAL_S& ctx);
// A payload in the request is copied into the entry's `payloadCopy`.
Result TNQ_SendFesAckMsg(Channel channel, const TNQ_FES_REQ_INFO_S& request, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendFesiFastDelMsg(Channel channel, TNQ_LOCAL_S& ctx);
Result TNQ_SendFesiFastDelEndAckMsg(const FESI_MSG_HEADER_S& request, Channel channel, TNQ_LOCAL_S& ctx);
