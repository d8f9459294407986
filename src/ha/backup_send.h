// What the master queues for its standby, and the standby's answers. Whether a change is to be backed up
// at all is for the caller to say (ctx.ha). A sender fails only when it gets no entry; a send that the
// channel refuses is recorded and counts as done.
#pragma once

#include "ha/backup_entry.h"

// ---- Batch and verification ----

inline void TNQ_SetHaState(HaState state, TNQ_LOCAL_S& ctx) {
    ctx.ha.HaState = state;
    ctx.ha.haStateTick = KEW_GetCpuTick();
}

void TNQ_StartBatchBackup(TNQ_LOCAL_S& ctx);
// Queues the batch itself, once the standby has answered its start.
Result TNQ_SendTnqhaiBBMsg(TNQ_LOCAL_S& ctx);
void TNQ_SendHaiVerifyReqMsg(TNQ_COMP_INFO_S& partner, TNQ_LOCAL_S& ctx);
// Answers the request whose number is in the partner record's uiLastVerifyTransNum.
Result TNQ_SendHaiVerifyReqAck(TNQ_LOCAL_S& ctx);

Result TNQ_SendTnqHaiHeaderMsg(Channel channel, uint32_t value, HaiKind kind, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_HA_SendBatchTaskEndMsgTommgr(const BatchTask& task, bool isAnswer, uint32_t transNum, TNQ_LOCAL_S& ctx);
// The end of a task over the whole configuration: owed while the master knows of a standby that it cannot reach
// yet, and told once the standby has taken the batch's start. A newly announced standby is owed none.
Result TNQ_HA_SendOrOweBatchTaskEnd(const BatchTask& task, TNQ_LOCAL_S& ctx);
void TNQ_HA_SendBatchTaskEndsOwed(TNQ_LOCAL_S& ctx);
void TNQ_HA_ForgetBatchTaskEndsOwed(TNQ_LOCAL_S& ctx);

// ---- Changes. `oper` is a BackupOper; a block that is not const is stamped with the backup version. ----

Result TNQ_SendRBTnnl(TNQ_TUNNEL_CB_S& tunnel, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBTnlGrp(TNQ_TUNNEL_GROUP_CB_S& group, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBAssociTnlGrp(AssociTunnelGroupCb& member, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBIfCb(TNQ_IF_CB_S& ifCb, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBBindingSid(TNQ_BINDING_SID_CB_S& bindingSid, uint32_t oper, TNQ_LOCAL_S& ctx);

// Backs up what is given; a segment or a leaf names its LSP itself. The release of an LSP that has a label
// or SID stack marks the stack as waiting for the standby.
Result TNQ_SendRBLsp(TNQ_LSP_CB_S* lsp, TNQ_IN_SEGMENT_CB_S* inSeg, TNQ_OUT_SEGMENT_CB_S* outSeg, TNQ_LEAF_CB_S* leaf,
                     uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBSrTeLsp(const TNQ_LSP_CB_S& lsp, uint32_t oper, TNQ_LOCAL_S& ctx);
inline Result TNQ_SendRBRelSrTeLspNoReply(const TNQ_LSP_CB_S& lsp, uint32_t oper, TNQ_LOCAL_S& ctx) {
    return TNQ_SendRBSrTeLsp(lsp, oper, ctx);
}
Result TNQ_SendRBRouterCrcInfo(const TNQ_LSP_CB_S& lsp, const TNQ_CRC_ROUTER_INFO_S& router, uint32_t oper,
                               TNQ_LOCAL_S& ctx);
Result TNQ_SendRBSession(const TNQ_SESSION_CB_S& session, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBEgressOam(const TNQ_LSP_KEY_S& key, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBGmplsDataLinkRes(const TNQ_GMPLS_DATALINK_RES_S& dataLink, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBStickLabel(const TNQ_STICK_LABEL_CB_S& stickLabel, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBRelStickLspLabel(const TNQ_STICK_LABEL_CB_S& stickLabel, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBSrhIidInfo(const Ipv6Addr& sid, uint32_t oper, TNQ_LOCAL_S& ctx);

Result TNQ_SLSPM_SendRbBiSlspReqNode(const TNQ_SLSPM_REQ_NODE_S& node, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendRbBiSlspInfo(uint32_t lspNameId, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendRbStaticCrLspInfo(uint32_t lspNameId, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRingAPSInfo(uint32_t apsIndex, uint8_t keyByte, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRingOAMInfo(uint32_t index, uint8_t keyByte, uint32_t oper, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBRingBwInfo(uint32_t ringId, uint32_t oper, TNQ_LOCAL_S& ctx);

// These two look at the state of the backup themselves.
Result TNQ_SendSocketCreateMsgToSlave(const TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);
Result TNQ_SendSocketCloseMsgToSlave(const TNQ_SOCKET_CB_S& socket, TNQ_LOCAL_S& ctx);

// ---- The standby's answers to releases ----

Result TNQ_SendRBDelLspAck(const TNQ_REL_LSP_MSG_S& release, TNQ_LOCAL_S& ctx);
// Names the request's first out-segment, and fails without one.
Result TNQ_SendRBSyncLspAck(const TNQ_COMMON_LSP_MSG_S& request, uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBDelBindingSidAck(const LabelReleaseRecord& release, TNQ_LOCAL_S& ctx);
Result TNQ_SendRBDelStickLabelAck(const LabelReleaseRecord& release, TNQ_LOCAL_S& ctx);
Result TNQ_SendSocketDetachAckMsgToMaster(const SocketDetachRecord& detach, TNQ_LOCAL_S& ctx);
