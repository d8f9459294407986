// Subscriptions with the fault-detection peers.
#pragma once

#include "liveness/bfdi_entry.h"
#include "liveness/gfdi_codec.h"
#include "tnq/context.h"

Result TNQ_RecvGfdMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
// Whether a tunnel's reports from fault detection are its BFD state, not TP OAM's: it subscribes BFD for tunnel,
// or it has gone and the report comes from the BFD agent.
bool TNQ_TunnelAsksForBfdState(uint32_t ftId, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdBatchSubsJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// ---- Channels (gfdi_channel.cpp) ----

// Each keeps a channel that exists. Creation failures are recorded, and give TNQ_OK all the same.
Result TNQ_CreateGfdiMmgrInstForBfdComp(GfdPeer& gfd, TNQ_LOCAL_S& ctx);
Result TNQ_CreateGfdiMmgrInstForGtpoamComp(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);
Result TNQ_CreateGfdiMmgrInst(Channel& instance, const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
Channel TNQ_GetGfdiMmgrInstBySendPid(uint32_t pid, TNQ_LOCAL_S& ctx);

// ---- Senders (gfdi_send.cpp). They answer TNQ_OK once queued, and also when the channel refused. ----

inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_TE_LSP = 0x00020008;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_TE_LSP = 0x00030008;
inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_TUNNEL = 0x00020009;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_TUNNEL = 0x00030009;
inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_IPV6_TUNNEL = 0x0002000a;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_IPV6_TUNNEL = 0x0003000a;
inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_CRC = 0x0002000f;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_CRC = 0x0003000f;
inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_RING = 0x00020011;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_RING = 0x00030011;
inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_EGRESS_OAM = 0x00020015;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_EGRESS_OAM = 0x00030015;
inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_IPV6_EGRESS_OAM = 0x00020021;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_IPV6_EGRESS_OAM = 0x00030021;
inline constexpr uint32_t TNQ_GFD_SUBSCRIBE_STATIC_CR_LSP = 0x00020005;
inline constexpr uint32_t TNQ_GFD_UNSUBSCRIBE_STATIC_CR_LSP = 0x00030005;

Result TNQ_SendGfdiRegisterMsg(Channel channel, TNQ_LOCAL_S& ctx);
// The message goes back to its sender, as received.
Result TNQ_SendGfdiNotifyAckMsg(uint32_t sender, Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_SendGfdiInfoCompleteMsg(Channel channel, Bytes message, TNQ_LOCAL_S& ctx);
// At the BFD agent.
Result TNQ_SendGfdiSubsMsg(const TNQ_BFD_SESSION_REQ_S& request, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendGfdiForTnlSubsMsg(uint32_t ftId, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendGfdiCrcBfdSubsMsg(uint32_t inLabel, uint32_t inIfIndex, uint32_t oper, TNQ_LOCAL_S& ctx);
// At GTPOAM. Rings and egress OAM give TNQ_ERR while it is unavailable.
Result TNQ_SendGfdiTnlSubsMsg(uint32_t stId, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendGfdiRingSubsMsg(uint32_t ringId, uint8_t direction, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendGfdiEgressOamSubsMsg(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx);

// The phases of the renewal: TNQ_JOB_CONTINUE while the phase has more, else TNQ_JOB_DONE.
Result TNQ_ProcTeBfdBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTeBfdBatchSubsForBfd(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdEgressOamBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// Subscribes the BFD state of one LSP of the tunnel, by the slot that holds it.
Result TNQ_ProcGfdSubsByLspCb(const TNQ_TUNNEL_CB_S& tunnel, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// Tells the client anew about all that it has subscribed to.
void TNQ_BatNotifySubsState(TNQ_COMP_INFO_S& client, TNQ_LOCAL_S& ctx);

// ---- What the peers' answers and notifications come to, by the object they name ----

// The registration is answered (its resubscription follows INFO_COMPLETE).
Result TNQ_ProcGfdRegAck(Bytes message, TNQ_LOCAL_S& ctx);
// Starts the renewal of every subscription at the peer whose message is in hand.
Result TNQ_SubscirbeDataWithGfd(TNQ_LOCAL_S& ctx);

// The notification message, whose TLVs it walks itself.
Result TNQ_ProcGfdNotify(Bytes message, TNQ_LOCAL_S& ctx);

// TE LSPs.
Result TNQ_ProcGfdSubscribeAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdUnsubscribeAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
// The LSP in the slot that a report names, by the tunnel's FTID; none for a flag that names no slot.
TNQ_LSP_CB_S* TNQ_GetLspCbByGfdMsg(const gfdi::TeLspValue& record, TNQ_LOCAL_S& ctx);
// Whether a report of `wireState` must be ignored: a down that finds the LSP neither up nor init-down,
// or an unknown notice before the slot's subscription was answered.
bool TNQ_IgnoreSpecialGfdState(const TNQ_LSP_CB_S& lsp, uint32_t wireState, uint8_t primaryFlag, bool isNotify,
                               TNQ_LOCAL_S& ctx);
// The init-down bookkeeping once a new state is stored.
void TNQ_RenewGfdStateForGfdNotify(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_RenewGfdStateForAdmin(TNQ_LSP_CB_S& lsp, FaultState oldState, uint8_t oldSubState, TNQ_LOCAL_S& ctx);
void TNQ_ProcessSrTeBfdUnknownFreshFes(const TNQ_LSP_CB_S& lsp, FaultState oldState, TNQ_LOCAL_S& ctx);
// Re-downloads the LSP's tunnel when the agent counted changes that it never reported.
void TNQ_ProcGFDTransNum(TNQ_LSP_CB_S& lsp, const gfdi::TeLspValue& record, TNQ_LOCAL_S& ctx);
void TNQ_RBGfdInfoforTeLsp(TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LOCAL_S& ctx);
Result TNQ_SendTnqiNotifyLspBfdStatusMsg(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

// BFD for tunnels. A tunnel notification that is not about BFD for tunnel is one of TP OAM.
Result TNQ_ProcIpv4TunnelGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcIpv6TunnelGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx);
// A state that the BFD agent reports or answers with; a tunnel that is gone is unsubscribed.
Result TNQ_ProcGfdForTnlNotify(const GfdiKeyRecord<gfdi::TunnelValue>& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdForTnlIpv6Notify(const GfdiKeyRecord<gfdi::TunnelIpv6Value>& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProNoTnlCbWhenGfdForTnlNotify(const GfdiKeyRecord<gfdi::TunnelValue>& record, TNQ_LOCAL_S& ctx);
Result TNQ_CheckGfdMsgIsValidForTnlIpv6(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdForTnlSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdForTnlIpv6SubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdForTnlUnsubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdForTnlIpv6UnsubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);

// TP OAM of tunnels, from the decoded records.
Result TNQ_ProcGfdTpOamNotify(const GfdiKeyRecord<gfdi::TunnelValue>& record, const GfdiLinkAlarm& alarm,
                              TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdTpOamIpv6Notify(const GfdiKeyRecord<gfdi::TunnelIpv6Value>& record, const GfdiLinkAlarm& alarm,
                                  TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdTpOamSubsAck(const GfdiKeyRecord<gfdi::TunnelValue>& record, const GfdiLinkAlarm& alarm,
                               TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdTpOamIpv6SubsAck(const GfdiKeyRecord<gfdi::TunnelIpv6Value>& record, const GfdiLinkAlarm& alarm,
                                   TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx);
void TNQ_UpdateTnlOamNotifyInfo(TNQ_TUNNEL_CB_S& tunnel, const GfdiKeyRecord<gfdi::TunnelValue>& record,
                                const GfdiLinkAlarm& alarm, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_SendOamNotifyInfoToTem(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Unsubscribes the TP OAM of an IPv6 tunnel that is not here.
Result TNQ_ProcGfdiTnlSubs(uint32_t stId, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdTpOamUnsubsAck(const GfdiKeyRecord<gfdi::TunnelValue>& record, const GfdiLinkAlarm& alarm,
                                 TNQ_LOCAL_S& ctx);
Result TNQ_ProcGfdTpOamIpv6UnsubsAck(const GfdiKeyRecord<gfdi::TunnelIpv6Value>& record, const GfdiLinkAlarm& alarm,
                                     TNQ_LOCAL_S& ctx);

// Egress OAM of TE LSPs. A report for a key without a node unsubscribes the key.
Result TNQ_ProcIpv4EgressGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcIpv6EgressGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcEgressOamGfdNotify(const TNQ_LSP_KEY_S& key, uint32_t wireState, const GfdiLinkAlarm& alarm,
                                  TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGFDEgressOamTtsiSubsAck(const GfdiKeyRecord<gfdi::TeLspEgressValue>& record, const GfdiLinkAlarm& alarm,
                                       TNQ_ALARM_MISMATCH_S& mismatch, const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGFDEgressOamTtsiIpv6SubsAck(const GfdiKeyRecord<gfdi::TeLspEgressIpv6Value>& record,
                                           const GfdiLinkAlarm& alarm, TNQ_ALARM_MISMATCH_S& mismatch,
                                           const GfdiIfInfo& ifInfo, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGFDEgressOamTtsiUnSubsAck(const Tlv& tlv, const GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGFDEgressOamTtsiIpv6UnSubsAck(const Tlv& tlv, const GfdiLinkAlarm& alarm, TNQ_LOCAL_S& ctx);

// CRC errors of in-segments, rings and static LSPs: each decodes its own TLV.
Result TNQ_ProcTeLspCrcErrorGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTeLspCrcErrorGfdUnSubsAck(Bytes message, const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRingGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcRingGfdUnSubsAck(Bytes message, const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSLspGfdSubsAck(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSLspGfdUnSubsAck(Bytes message, const Tlv& tlv, TNQ_LOCAL_S& ctx);
