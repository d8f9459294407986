// Answers, control messages and notifications to the clients. A sender only queues an entry; TNQ_ERR
// means that it could have none. An entry that the channel refuses is recorded, and is still TNQ_OK.
#pragma once

#include "client/send_entry.h"

// On the master, a report of a static LSP's state to TEM (type 22), packed when it is sent; none for a transit
// LSP or one that TEM has not bound.
Result TNQ_SLSPM_SendTemSlspReportMsg(uint32_t lspNameId, LspKeyType keyType, NodeRole role, TNQ_LOCAL_S& ctx);
// Reports a bound LSP that is not configured down, so that a lost report of its delete is told again.
Result TNQ_SLSPM_SendTemUnconfiguredSlspReportMsg(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
// The answer to TEM's binding of a static LSP, once its request node is there.
Result TNQ_SLSPM_SendSlspReqNodeRspMsg(const TNQ_SLSPM_REQ_NODE_IMAGE_S& request, TNQ_LOCAL_S& ctx);

// Answers and control messages (send.cpp).

Result TNQ_SendTnqiHeaderMsg(Channel channel, TnqiGroup group, uint32_t transNum, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiRspNsrStateMsg(Channel channel, tnqi::NsrState state, uint32_t transNum, TNQ_LOCAL_S& ctx);

// There is no control block where none was created.
Result TNQ_RspTemTunnelMsg(const TNQ_TUNNEL_CB_S* tunnel, const TNQ_COMMON_LSP_TUNNEL_MSG_S& request, AnswerCode result,
                           TNQ_COMP_INFO_S& tem, TNQ_LOCAL_S& ctx);
Result TNQ_RspTemIpv6SIDLspMsg(const TNQ_LSP_CB_S* lsp, const TNQ_COMMON_LSP_MSG_S& request, AnswerCode result,
                               uint32_t transNum, TNQ_LOCAL_S& ctx);

// Echoes `message`, the client's whole misorder event.
Result TNQ_RspTnqiMisorderMsg(Bytes message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
// Echoes RSVP's drop-source notify as its answer.
Result TNQ_RspTnqiTrackSourceMsg(Bytes message, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

struct TNQ_PREEMPT_SEND_CB_S;
void TNQ_SendTnqiPreemptlspMsg(const TNQ_PREEMPT_SEND_CB_S& send, TNQ_LOCAL_S& ctx);

// TNQI_DECLINED while the client has no PID or is being smoothed.
Result TNQ_SendTnqiVerifyReqMsg(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

// `msgType` is MSG_TNQI_BATCH_UPDATE_BEGIN or MSG_TNQI_BATCH_UPDATE_END.
Result TNQ_SendTnqiBatchUpdateCtrlMsg(TNQ_COMP_INFO_S& tem, uint16_t msgType, TNQ_LOCAL_S& ctx);

// Notifications (notify.cpp). Each is resent until the client acknowledges it.

Result TNQ_SendTnqiNotifyMisorderMsg(Channel channel, TNQI_MSG_TYPE_E misordered, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiServiceMsg(const TNQ_LSP_KEY_S& key, uint8_t bfdState, uint8_t subState, uint8_t initDown,
                              TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiNotifyTokenExceedMsg(const TNQ_LSP_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiNotifyLspErrorMsg(const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLspKey,
                                     TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiNotifyEgressOamMsg(const TNQ_LSP_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiNotifyTnnlMsg(const TNQ_TUNNEL_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiNotifyTnnlBfdMsg(const TNQ_TUNNEL_KEY_S& key, TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

// These two always go to TEM.
Result TNQ_SendTnqiNotifyTnnlErrMsg(const TNQ_TUNNEL_KEY_S& key, const TNQ_TNNL_UPD_ERR_S& error, TNQ_LOCAL_S& ctx);
// Drops the tunnel's errors that are still queued or unanswered, once TEM has been told the tunnel anew.
void TNQ_CancelTnqiNotifyTnnlErrMsg(const TNQ_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiNotifyStickLabelMsg(const TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx);

// A patch-load notification says the state of the moment but is matched by the state that it was queued
// with. So whoever changes the state sends a new one, which cancels the old, or at least cancels.
Result TNQ_SendTnqiNotifyPatchLoadMsg(Channel channel, TNQ_LOCAL_S& ctx);
void TNQ_CancelTnqiPatchLoadMsg(Channel channel, TNQ_LOCAL_S& ctx);

// The room that the notification's TLV asks for, with its header; 0 for a type that is no notification.
size_t TNQ_CalcNotifyTlvLen(uint16_t tlvType, const TnqiEntry& entry, TNQ_LOCAL_S& ctx);

// Updates to subscribers (notify_subscribers.cpp). A subscriber that fails does not stop the others.

// The answer to a client's subscription to the CRC information of LSPs.
Result TNQ_SendSubsLspCrcAckToSingleComp(const TNQ_SUBSCRIBE_INFO_S& request, const TNQ_SUBS_LSP_CRC_INFO_S& record,
                                         TNQ_LOCAL_S& ctx);

void TNQ_SendNotifyTnnlInfoToAllComp(const TNQ_SUBSCRIBE_TNNL_CB_S& subscription, uint32_t change, TNQ_LOCAL_S& ctx);
void TNQ_SendNotifyLspInfoToAllComp(const TNQ_SUBSCRIBE_LSP_CB_S& subscription, TNQ_LOCAL_S& ctx);
Result TNQ_SendNotifySubsLspInfo(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_SUBS_COMP_INFO_S& subscriber,
                                 TNQ_LOCAL_S& ctx);

// `second` counts only with TNQ_OUT_SEG_OPER_SECOND_KEY. The first gives the last subscriber's result.
Result TNQ_SendNotifyOutSegmentToALLComp(const TNQ_SUBSCRIBE_LSP_CB_S& subscription, const TNQ_OUT_SEG_KEY_S& outSeg,
                                         const TNQ_OUT_SEG_KEY_S& second, uint32_t operCode, TNQ_LOCAL_S& ctx);
Result TNQ_SendNotifySubsOutSegment(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_OUT_SEG_KEY_S& outSeg,
                                    const TNQ_OUT_SEG_KEY_S& second, uint32_t operCode,
                                    const TNQ_SUBS_COMP_INFO_S& subscriber, TNQ_LOCAL_S& ctx);
