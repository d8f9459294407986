// The TLVs of single features, to which the decoders and writers of the client interface hand on.
#pragma once

#include "client/pack.h"
#include "client/preempt.h"
#include "client/send_entry.h"

struct StaticLspSummary;

// Which side of a static LSP a report to its manager is about.
enum class SlspResource : uint32_t { None = 0, InSegment = 1, OutSegment = 2 };

// BFD, OAM and reverse LSPs.
void TNQ_DecSubTlvBfdInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvTunnelBfdInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvBfdForTnlReqInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvBfdWtr(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, SlotIndex slot, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvOamInfo(const Tlv& tlv, OamParameters& oam, TNQ_LOCAL_S& ctx);
Result TNQ_DecSubTlvReverseLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecIPv6ReverseLspInfoTlv(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);

// Subscriptions.
void TNQ_DecSubTlvFTnnlKeyForVCTunnl(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
struct TNQ_RING_CB_S;
struct TNQ_SRTP_REVERSE_ASSOC_S;
struct TNQ_SRTE_STACK_CB_S;
struct TNQI_SUBS_UPDATE_ENTRY_S;
Result TNQ_DecSubTlvRingLspKey(const Tlv& tlv, TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiRingLspKey(TlvWriter& out, const TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvFindSubsRingLsp(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_UPDATE_ENTRY_S& entry,
                               const TNQ_SUBS_LSP_KEY_S& key, const TNQ_RING_CB_S& ring, const TNQ_LSP_CB_S& lsp,
                               TNQ_LOCAL_S& ctx);
// The fault-detection agent's answers to the subscription of a ring's span: TNQ_ERR, with a record, for a TLV
// whose type or length the ring does not expect.
struct TNQ_ALARM_MISMATCH_S;
Result TNQ_CheckMsgGfdiRingSubsAck(const Tlv& ring, const Tlv& alarm, const TNQ_ALARM_MISMATCH_S& mismatch,
                                   TNQ_LOCAL_S& ctx);
Result TNQ_CheckMsgGfdiRingUnSubsAck(const Tlv& ring, TNQ_LOCAL_S& ctx);
Result TNQ_DecSubTlvSlaSrTpRemoteLabel(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_DecSubTlvSlaBindingSid(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsSrTpRemoteLabel(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsBindingSid(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsLspLabelStack(TlvWriter& out, const TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsReverseBindingSid(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// The room that the reverse binding SID takes in an answer to a subscription by `key`.
size_t TNQ_ProcCheckLenForReverseBindingSid(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSrTpReverseTtsi(TlvWriter& out, const TNQ_SRTP_REVERSE_ASSOC_S& node, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvFindSubsStickLabel(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Bytes userData,
                                  const TNQ_SUBS_LSP_KEY_S& key, const TNQ_STICK_LABEL_CB_S& stickLabel,
                                  TNQ_LOCAL_S& ctx);
TnqiPacker TNQ_PackTnqiSubsLspCrcAckMsg;

// P2MP.
void TNQ_DecSubTlvP2mpTeBfdInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);

// Static LSPs.
Result TNQ_RspSlspmLspMsgWithLspCb(const TNQ_LSP_CB_S& lsp, AnswerCode code, SlspResource resource, TNQ_LOCAL_S& ctx);
Result TNQ_RspSlspmLspMsgWithCtrlCb(const TNQ_LSP_CTRL_CB_S& ctrl, SlspResource resource, AnswerCode code,
                                    TNQ_LOCAL_S& ctx);
Result TNQ_RspSlspmLspMsgWithCtrlCbForBWUpdate(const TNQ_LSP_CTRL_CB_S& ctrl, const TNQ_LSP_CB_S& lsp,
                                               SlspResource resource, AnswerCode code, TNQ_LOCAL_S& ctx);
Result TNQ_RspSlspmLspMsgWithCommonLspXc(const TNQ_COMMON_LSP_MSG_S& request, AnswerCode code, TNQ_LOCAL_S& ctx);
Result TNQ_RspSlspmLspMsgWithResetLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// That the LSP's bandwidth is gone.
Result TNQ_RspSlspmLspMsgWithLspKey(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_OutBwFsmBwUpdate(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);

// Makes `lspKey` that of the direction's working LSP. For any other direction it must name a ring LSP type already.
Result TNQ_RING_DecSubsKeyToRingLspKey(const TNQ_SUBS_RING_KEY_S& key, TNQ_LSP_KEY_S& lspKey);
void TNQ_DecSubTlvSlspNameIdInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvP2pSlspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, LspKeyType type, TNQ_LOCAL_S& ctx);
// TLV 4 made from the carrying tunnel; all zero for an LSP that is not an ingress or has no tunnel.
void TNQ_EncodeTlvTnqiSlspP2pLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiSlspP2pLspKeyFill(tnqi::P2pLspKey& value, const TNQ_TUNNEL_CB_S& tunnel,
                                        const TNQ_LSP_KEY_S& key);
void TNQ_EncodeSubsSlspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiSlspP2pLspKeyInCompatibleMode(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiStaticLspInfo(const StaticLspSummary& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiStaticLspName(const StaticLspSummary& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_CheckStaticLspExist(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_AddOneStaticLspKey(const TNQ_PREEMPT_SEND_CB_S& send, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DelOneStaticLspKey(TNQ_PREEMPT_SLSP_KEY_NODE_S& node, TNQ_LOCAL_S& ctx);

// Segment routing.
void TNQ_DecSubTlvSrTeExtInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvTnlBindingSidInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvTnlReverseLabelInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvTnlColorInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiNotifyStickLabel(const TNQI_STICK_LABEL_ENTRY_S& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

// CRC errors.
void TNQ_DecSubTlvTunnelCrcInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvLspCrcInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_DecSubTlvCrcLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiNotifyLspCrcErr(const TnqiLspEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

// GMPLS.
void TNQ_DecSubTlvGmplsBindingInfo(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_GMPLS_DecSubTlvLspSrlg(const Tlv& tlv, TNQ_SRLG_LIST_S& srlg, TNQ_LOCAL_S& ctx);

// Groups of tunnels in a smoothing batch.
// The smoothing decoders mark their records as coming from a batch.
inline constexpr uint8_t TNQ_SMOOTH_TNLGRP_MSG = 19;
inline constexpr uint8_t TNQ_SMOOTH_ASSOCI_TNLGRP_MSG = 20;
Result TNQ_DecTlvSmoothTnlGrp(const Tlv& tlv, TNQ_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvSmoothAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx);

// The level-1 TLVs of the features.
Result TNQ_DecMsgUpdSrTeLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvDelSrTeLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvSrTeLspDown(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgUpdSrTeStickLabel(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvDelSrTeStickLabel(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgAddIpv6SIDLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvDelIpv6SIDLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// What TEM re-sends of its SR-TE LSPs, stick labels and SRv6 LSPs while it smooths.
Result TNQ_DecMsgBatchUpdateSrTeLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgBatchUpdateStickLabel(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgBatchUpdateSrhLsp(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
// A label of the standby's stacks, whose TLV is shorter than a client's; into entry `index`.
Result TNQ_DecHaiSubTlvSrTeLabel(const Tlv& tlv, TNQ_SRTE_LABEL_STACK_S& stack, size_t index, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgUpdTnlGrp(const Tlv& tlv, TNQ_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvDelTnlGrp(const Tlv& tlv, uint32_t& groupIndex, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgUpdAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& request, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvDelAssociTnlGrp(const Tlv& tlv, TNQ_ASSOCI_TNL_GRP_KEY_S& member, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgEgressOam(const Tlv& tlv, TNQ_EGRESS_OAM_NODE_S& image, TNQ_LOCAL_S& ctx);
// The key of an echoed egress OAM notification; its other sub-TLVs are passed over.
Result TNQ_DecEgressOamAckKey(const Tlv& tlv, TNQ_EGRESS_OAM_NODE_S& image, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgSubscribeInfo(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, uint32_t transNum, uint32_t pid,
                               uint8_t msgType, TNQ_LOCAL_S& ctx);
void TNQ_DecTnqiTlvNotifyStickLabel(const Tlv& tlv, uint32_t& stickLabel, uint32_t& plspId, TNQ_LOCAL_S& ctx);

// Answers and reports about static LSPs, to TEM.
TnqiPacker TNQ_SLSPM_PackAddSlspReqNodeAckMsg;
TnqiPacker TNQ_PackTlvAddSlspReqNodeAck;
TnqiPacker TNQ_SLSPM_PackTnqiSlspReportMsg;
TnqiPacker TNQ_SLSPM_PackTlvTnqiSlspReport;

// TEM's answer to a binding, and the report TLV of a static LSP; the report encoder gives TNQ_ERR_FAILED for an
// LSP that is gone.
Result TNQ_SLSPM_EncTnqiSlspReqKeyTlv(TlvWriter& out, uint32_t tnlNameId, uint32_t lspNameId);
Result TNQ_SLSPM_EncTnqiSlspReqAddRspTlv(TlvWriter& out, const TNQ_SLSP_REQ_ANSWER_ENTRY_S& answer, uint32_t transNum);
Result TNQ_SLSPM_EncTnqiSlspReportTlv(TlvWriter& out, const TNQ_SLSP_REPORT_ENTRY_S& report,
                                      const TNQ_SLSPM_REQ_NODE_S& binding, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_EncTnqiBiSlspInfoTlv(TlvWriter& out, const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_EncTnqiStaticCrLspInfoTlv(TlvWriter& out, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// The report TLV of one bound static LSP in TEM's smoothing: its length, 0 when nothing was written.
size_t TNQ_EncTnqiSmoothTlvSlspInfo(TlvWriter& out, uint32_t lspNameId, LspKeyType keyType, TNQ_LOCAL_S& ctx);

// Each appends what fits of its stage, and moves on to the next stage after the last object.
void TNQ_PackTnqiMsgSmoothBiSLsp(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_PackTnqiMsgSmoothSLsp(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_PackTnqiMsgSmoothUnconfiguredSlsp(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_PackTnqiMsgSmoothEgressOamAlarm(TNQI_SMOOTH_DATA_ENTRY_S& pass, TlvWriter& out, TNQ_LOCAL_S& ctx);
