// The backup of what not every router uses: the sub-TLVs that such a feature adds to a tunnel or an LSP, and
// the packers of its own objects.
#pragma once

#include "ha/backup_pack.h"
#include "selfping/backup.h"
#include "slspm/static_lsp.h"
#include "tnq/srh.h"

// ---- Tunnel groups and associated groups ----

HaiPacker TNQ_PackMsgRbUpdTnlGrp, TNQ_PackTlvRbUpdTnlGrp, TNQ_PackMsgRbDelTnlGrp;
HaiPacker TNQ_PackMsgRbUpdAssociTnlGrp, TNQ_PackTlvRbUpdAssociTnlGrp, TNQ_PackMsgRbDelAssociTnlGrp;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdTnlGrp;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdAssociTnlGrp;
// The backup database keeps its tunnel-group records in the form of TLV 33.
void TNQ_EncodeHaiUpdTnlGrpInfo(const TNQ_TUNNEL_GROUP_CB_S& group, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiDelTnlGrpInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiUpdAssociTnlGrpInfo(const AssociTunnelGroupCb& member, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiDelAssociTnlGrpInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
// The bytes of the membership's TLV 105, with the group's state for the original's own.
size_t TNQ_GetHaiAssociTnlGrpWithOriginLen(const AssociTunnelGroupCb& member, TNQ_LOCAL_S& ctx);

// ---- OAM ----

void TNQ_EncodeOamTlv(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_Encode1711MismatchTlv(const Y1711Mismatch& record, uint16_t tlvType, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_Encode1731MismatchTlv(const Y1731Mismatch& record, TlvWriter& out, TNQ_LOCAL_S& ctx);
// Each mismatch that the set holds, in the order of its slots.
void TNQ_EncodeHaiUpdTTSIAlarmTlv(const TNQ_ALARM_MISMATCH_S& mismatch, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvOamInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDec1711MismatchInfo(const Tlv& tlv, TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDec1731MismatchInfo(const Tlv& tlv, TNQ_ALARM_MISMATCH_S& mismatch, TNQ_LOCAL_S& ctx);
// An egress OAM node as the master backed it up; the mismatch records are the image's own.
using TNQ_HAI_EGRESS_OAM_INFO_S = TNQ_EGRESS_OAM_NODE_S;
// `mode` 1 writes the mismatch details too; the backup database stores none.
void TNQ_EncodeHaiUpdEgressOam(const TNQ_EGRESS_OAM_NODE_S& node, TlvWriter& out, uint8_t mode, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiDelEgressOam(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupEgressOam(const Tlv& tlv, TNQ_HAI_EGRESS_OAM_INFO_S& image, TNQ_LOCAL_S& ctx);
// Puts a record of sub-TLV 93, 94 or 95 into its slot and frees what the slot held; any other is freed.
void TNQ_SlaveSetAlarmMismatchInfo(TNQ_ALARM_MISMATCH_S& mismatch, uint16_t tlvType, Y1711Mismatch* record,
                                   TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackMsgRBUpdEgressOam, TNQ_PackTlvRBUpdEgressOam;
HaiPacker TNQ_PackMsgRBDelEgressOam, TNQ_PackTlvRBDelEgressOam;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdEgressOam;

// ---- CRC errors. The batch form adds nothing for an LSP without rates ----

void TNQ_EncodeHaiLspCrcRateInfoTlvForRB(const TNQ_CRC_ROUTER_INFO_S& router, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiLspCrcRateInfoTlvForBB(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBatchLspCrcRateInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTnqHaiLspCrcRouterTlv(const TNQ_CRC_ROUTER_INFO_S& router, TlvWriter& out, TNQ_LOCAL_S& ctx);
// Of both kinds; 0 for an LSP without rates.
uint32_t TNQ_GetLspCrcRouterInfoCount(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// One router of a batch's sub-TLV into the request's tree of its kind.
Result TNQ_SlaveDecTlvBatchLspCrcRouter(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx);

// ---- P2MP ----

void TNQ_EncodeP2mpBfdTlv(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvP2mpBfdInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackMsgDelLeaf, TNQ_PackTnqHaiTlvRBDelLeaf;

// ---- GMPLS ----

void TNQ_EncodeTlvGmplsLspSrlgInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvGmplsLspDataLinkInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvGmplsLspLabelRequestInfo(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvGmplsLspSrlg(const Tlv& tlv, GmplsRequest& gmpls, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvGmplsLspDataLink(const Tlv& tlv, GmplsRequest& gmpls, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvGmplsLspLabelRequest(const Tlv& tlv, GmplsRequest& gmpls, TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackMsgRbUpdGmplsDataLinkRes, TNQ_PackTlvRbUpdGmplsDataLinkRes;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdGmplsRes;
// A resource that is gone is written by its key alone.
void TNQ_EncodeGmplsDataLinkResTlv(uint32_t ifIndex, const TNQ_GMPLS_DATALINK_RES_S* dataLink, TlvWriter& out,
                                   uint16_t tlvType, TNQ_LOCAL_S& ctx);
size_t TNQ_EncodeHaiGmplsDataLinkResTlvForBB(const TNQ_GMPLS_DATALINK_RES_S& dataLink, TlvWriter& out,
                                             TNQ_LOCAL_S& ctx);
Result TNQ_EncodeRBUpdGmplsDataLinkResMsg(uint32_t ifIndex, const TNQ_GMPLS_DATALINK_RES_S* dataLink,
                                          const TNQHAI_PACK_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);

// ---- Static LSPs ----

void TNQ_EncodeBiSlspUniLspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeCrStaticLspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvReverseSlspLspInfo(const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiBiSLspReqNodeTlvForBB(const TNQ_SLSPM_REQ_NODE_S& node, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiBiSLspInfoTlvForBB(const TNQ_SLSPM_BISTATICLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiBiSLspInfoTlvForRB(const TNQ_SLSPM_BISTATICLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiStaticCrLspInfoTlvForRB(const TNQ_SLSPM_STATIC_CRLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_HAI_DecTlvBiSlspUniLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_HAI_DecTlvStaticCrLspLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecSubTlvReverseSlspInfo(const Tlv& tlv, TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackMsgRbUpdBiSLspReqNode, TNQ_PackTnqHaiTlvRBBiSLspReqNode;
HaiPacker TNQ_PackMsgRbUpdBiSLsp, TNQ_PackMsgRbUpdStaticCrLsp;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdBiSlspReqNode;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdBiSlsp;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdStaticCrLsp;
// TEM's binding of a static LSP to a tunnel, as TLVs 35 and 36 carry it.
struct SlspReqBinding {
    uint32_t lspNameId;
    uint32_t tnlNameId;
};
// The images are the caller's, zeroed; each decoder fills in what its sub-TLVs carry.
Result TNQ_SlaveDecTlvBackupUpdBiSLspReq(const Tlv& tlv, SlspReqBinding& binding, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupUpdBiSLspInfo(const Tlv& tlv, TNQ_SLSPM_BISTATICLSP_S& slsp, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupUpdStaticCrLspInfo(const Tlv& tlv, TNQ_SLSPM_STATIC_CRLSP_S& slsp, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiStaticCrLspInfoTlvForBB(const TNQ_SLSPM_STATIC_CRLSP_S& slsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
// The sizes of the TLVs, headers included.
size_t TNQ_CalcHaiBiSLspReqNodeTlvSizeForRB(TNQ_LOCAL_S& ctx);
size_t TNQ_CalcHaiBiSLspInfoTlvSize(TNQ_LOCAL_S& ctx);
size_t TNQ_CalcHaiStaticCrLspInfoTlvSize(TNQ_LOCAL_S& ctx);

// ---- Rings ----

void TNQ_EncodeRingLspKeyTlv(const TNQ_LSP_KEY_S& key, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTnqHaiRingProtectionInfoTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvRingLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveTlvDecodeBatchRingProtectionInfo(const Tlv& tlv, TNQ_LSP_RING_INFO_S& ring, TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackMsgRbUpdRingApsInfo, TNQ_PackTlvRbUpdRingApsInfo;
HaiPacker TNQ_PackMsgRbUpdRingOAMInfo, TNQ_PackTlvRbUpdRingOAMInfo, TNQ_PackMsgRbUpdRingBw;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdRingInfo;
Result TNQ_EncodeRBUpdRingBwMsg(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQHAI_PACK_PARA_S& pack, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
// One message's worth of rings from `resume` on: the ring at which the next message resumes, or null at the end.
const TNQ_SLSPM_RING_ENTRY_S* TNQ_PackTnqHaiBBMsgRingInfo(TlvWriter& out, uint32_t resume, TNQ_LOCAL_S& ctx);

// A direction is east (1) or west (2); the encoders write a TLV of another direction without its values.
void TNQ_EncodeRingAPSKey(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeRingAPSState(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeRingAPSAlarm(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiUpdRingApsInfo(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S& ctx);
// The batch forms give the size written.
size_t TNQ_EncodeHaiUpdRingApsInfoForBB(const TNQ_SLSPM_RING_APS_S& aps, uint8_t direction, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx);
void TNQ_EncodeRingKey(uint32_t ringId, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeRingOAMState(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiUpdRingOAMInfo(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
size_t TNQ_EncodeHaiUpdRingOAMInfoForBB(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiUpdRingBwInfo(const TNQ_SLSPM_RING_ENTRY_S& ring, TlvWriter& out, TNQ_LOCAL_S& ctx);
size_t TNQ_CalcHaiRingApsInfoTlvSize(TNQ_LOCAL_S& ctx);
size_t TNQ_CalcHaiRingOAMInfoTlvSize(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, TNQ_LOCAL_S& ctx);

// What TLVs 45 and 49 carry of a direction. The holder frees the mismatch records.
struct RingApsStatePair {
    uint8_t switchResult;
    uint8_t apsState;
};
struct RingOamImage {
    uint8_t OamState;
    uint32_t OamAlarmType;
    TNQ_ALARM_MISMATCH_S mismatch;
};
// Outputs that a TLV does not carry keep what the caller put into them. -1 for a sub-TLV of no type or no length.
Result TNQ_SlaveDecTlvRingAPSInfo(const Tlv& tlv, uint32_t& apsIndex, uint8_t& direction, RingApsStatePair& state,
                                  uint16_t& alarmEvent, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecSubTlvRingAPSInfo(const Tlv& tlv, uint32_t& apsIndex, uint8_t& direction, RingApsStatePair& state,
                                     uint16_t& alarmEvent, uint16_t subTlvType, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvRingAPSKey(const Tlv& tlv, uint32_t& apsIndex, uint8_t& direction, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvRingAPSState(const Tlv& tlv, RingApsStatePair& state, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvRingAPSAlarm(const Tlv& tlv, uint16_t& alarmEvent, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvRingOAMInfo(const Tlv& tlv, uint32_t& ringId, uint8_t& direction, RingOamImage& image,
                                  TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecSubTlvRingOAMInfo(const Tlv& tlv, uint32_t& ringId, uint8_t& direction, RingOamImage& image,
                                     uint16_t subTlvType, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvRingKey(const Tlv& tlv, uint32_t& ringId, uint8_t& direction, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvRingOAMState(const Tlv& tlv, RingOamImage& image, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvRingBwInfo(const Tlv& tlv, uint32_t& ringId, uint8_t& bwState, uint8_t& alarmFlag,
                                 TNQ_LOCAL_S& ctx);

// ---- SR-TE, stick labels and binding SIDs ----

void TNQ_EncodeHaiSrTeLabelStackTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgRBDelStickLabelAck(const LabelReleaseRecord& answer, const TNQHAI_PACK_PARA_S& pack, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgRBDelBindingSidAck(const LabelReleaseRecord& answer, const TNQHAI_PACK_PARA_S& pack, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvSrTeLabelStack(const Tlv& tlv, TNQ_SRTE_LABEL_STACK_S& stack, TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackMsgRbUpdSrTeLspDown, TNQ_PackTnqHaiTlvRBSrTeLspDownInfo;
HaiPacker TNQ_PackMsgRbUpdStickLabel, TNQ_PackTlvRbUpdStickLabel;
HaiPacker TNQ_EncodeRBDelStickLabelMsg, TNQ_PackTlvRbDelStickLabelInfo;
HaiPacker TNQ_PackMsgRbUpdBindingSid, TNQ_PackTlvRbUpdBindingSidInfo;
HaiPacker TNQ_EncodeRBDelBindingSidMsg, TNQ_PackTlvRbDelBindingSidInfo;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdStickLabel;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdBindingSid;
// A stick label without a stack is written with no labels.
void TNQ_EncodeHaiUpdStickLabel(const TNQ_STICK_LABEL_CB_S& stickLabel, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiDelStickLabelInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvRBDelStickLabelAckL1(const LabelReleaseRecord& answer, const TNQHAI_PACK_PARA_S& pack, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx);
// The fixed part of an SR-TE LSP's down; its key follows.
void TNQ_EncHaiUpdL1LspInfoForLabelDown(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
// The image takes the stick label's own fields, the request its stack.
Result TNQ_SlaveDecTlvBackupStickLabel(const Tlv& tlv, TNQ_STICK_LABEL_CB_S& image, TNQ_COMMON_LSP_MSG_S& request,
                                       TNQ_LOCAL_S& ctx);
// These fill in the label; the transaction number is the caller's.
Result TNQ_SlaveDecTlvBackupDelStickLabelInfo(const Tlv& tlv, LabelReleaseRecord& release, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupDelBindingSid(const Tlv& tlv, LabelReleaseRecord& release, TNQ_LOCAL_S& ctx);

struct BindingSidPair {
    uint32_t BindingSid;
    uint32_t TunnelNameIndex;
};

void TNQ_EncodeHaiUpdBindingSidInfo(const TNQ_BINDING_SID_CB_S& cb, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiDelBindingSidInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncodeRBUpdBindingSidMsg(const TNQ_BINDING_SID_CB_S& cb, TlvWriter& out, const TNQHAI_PACK_PARA_S& pack,
                                    TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvRBDelBindingSidAckL1(const LabelReleaseRecord& answer, const TNQHAI_PACK_PARA_S& pack, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupUpdBindingSid(const Tlv& tlv, BindingSidPair& pair, TNQ_LOCAL_S& ctx);

// ---- SRv6 ----

void TNQ_EncodeHaiSrhSidStackTlv(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvSrhSidStack(const Tlv& tlv, TNQ_SID_STACK_S& stack, TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackMsgRbUpdSrhIidInfo, TNQ_PackTlvRbUpdSrhIidInfo;
HaiPacker TNQ_PackMsgRbDelSrhIidInfo, TNQ_PackTlvRbDelSrhIidInfo;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdSrhIidInfo;
Result TNQ_SlaveDecSubTlvSrhSid(const Tlv& tlv, TNQ_SID_STACK_S& stack, size_t index, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiUpdSrhIidInfo(const SidRoute& record, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiDelSrhIidInfo(const Ipv6Addr& sid, TlvWriter& out, TNQ_LOCAL_S& ctx);
// The record reads as unsubscribed. The second fills in only its SID.
Result TNQ_SlaveDecTlvBackupUpdSrhIidInfo(const Tlv& tlv, SidRoute& record, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupDelSrhIidInfo(const Tlv& tlv, SidRoute& record, TNQ_LOCAL_S& ctx);

// ---- Sockets ----

void TNQ_EncodeMsgRBSocketDetachAck(const SocketDetachRecord& answer, const TNQHAI_PACK_PARA_S& pack, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx);
HaiPacker TNQ_PackMsgRBSocketAttach, TNQ_PackTlvSocketAttachMsg;
HaiPacker TNQ_EncodeRBSocketDetachMsg, TNQ_PackTlvSocketDetachMsg;
HaiStagePacker TNQ_PackTnqHaiMsgBBUpdSocket;
Result TNQ_HA_DecTlv_SocketAttach(const Tlv& tlv, SocketAttachPair& pair, TNQ_LOCAL_S& ctx);
// Fills in the handle and the socket id; the transaction number is the caller's.
Result TNQ_HA_DecTlv_SocketDetach(const Tlv& tlv, SocketDetachRecord& detach, TNQ_LOCAL_S& ctx);
// TNQ_ERR for a value that is not 16 bytes.
Result TNQ_HA_DecTlv_SocketDetachAck(const Tlv& tlv, SocketDetachAnswer& answer, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiSocketAttachInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeHaiSocketDetachInfo(const HaiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

Result TNQ_SlaveDecTlvBackupUpdTnlGrp(const Tlv& tlv, TunnelGroupInfo& group, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupDelTnlGrp(const Tlv& tlv, uint32_t& groupIndex, TNQ_LOCAL_S& ctx);
// These two fill in the FtIds, the third the backup type and the time to restore.
Result TNQ_SlaveDecTlvBackupUpdAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& group, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupDelAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& group, TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvBackupUpdOriginAssociTnlGrp(const Tlv& tlv, TNQ_ASSO_TNLGRP_MSG_S& group, uint32_t& activeFtId,
                                                  TNQ_LOCAL_S& ctx);
Result TNQ_SlaveDecTlvGmplsDataLinkRes(const Tlv& tlv, TNQ_GMPLS_DATALINK_RES_S& image, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvHaiRealDelBindingSidAck(const Tlv& tlv, LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx);
Result TNQ_DecTlvHaiRealDelStickLabelAck(const Tlv& tlv, LabelReleaseRecord& answer, TNQ_LOCAL_S& ctx);
