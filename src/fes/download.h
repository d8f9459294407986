// What is queued for the forwarding engines.
#pragma once

#include "fes/send_entry.h"

// At least one segment is given.
void TNQ_DownloadToAllFESForLsp(TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_IN_SEGMENT_CB_S* inSeg, FESI_OPER_E operation,
                                TNQ_LOCAL_S& ctx);
void TNQ_DownloadToAllFESForTnnl(TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, TNQ_LOCAL_S& ctx);
void TNQ_DownloadReverseAssocToFES(const TNQ_LSP_KEY_S& reverseLsp, const TNQ_TUNNEL_CB_S& tunnel,
                                   FESI_OPER_E operation, TNQ_LOCAL_S& ctx);

Result TNQ_SendFesiMsg(Channel channel, uint32_t oper, uint16_t tableId, TNQ_LOCAL_S& ctx);
// A payload in the request is copied into the entry's `payloadCopy`.
Result TNQ_SendFesAckMsg(Channel channel, const TNQ_FES_REQ_INFO_S& request, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendFesiFastDelMsg(Channel channel, TNQ_LOCAL_S& ctx);
Result TNQ_SendFesiFastDelEndAckMsg(const FESI_MSG_HEADER_S& request, Channel channel, TNQ_LOCAL_S& ctx);
