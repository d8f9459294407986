// Awareness of CRC errors on the interfaces of LSPs.
#pragma once

#include "channels/ifm.h"
#include "tnq/context.h"

Result TNQ_ProIfmCrcNotify(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);

// The CRC block of a TE interface, from the threshold of its configuration.
struct TNQ_CFG_TELINK_S;
Result TNQ_ProCreateCfgCrc(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProUpdateCfgCrc(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProDeleteCfgCrc(uint32_t ifIndex, TNQ_LOCAL_S& ctx);
Result TNQ_ProcCrcBfdJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSendCrcSubscribeJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

void TNQ_SlaveUpdateIngressLspCrcInfo(TNQ_TUNNEL_CB_S& tunnel, const TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx);

enum class CrcLspChange : uint8_t { None = 0, Starts = 1, Stops = 2 };
Result TNQ_ProCrcLspChange(TNQ_LSP_CB_S& lsp, CrcLspChange change, TNQ_LOCAL_S& ctx);

// The agent's answers about CRC sessions.
Result TNQ_ProcCrcBfdAddAckTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_ProcCrcBfdDelAckTlv(const Tlv& tlv, uint32_t transNum, TNQ_LOCAL_S& ctx);
// Whether a transit LSP on the interface must have a CRC session, and whether it must lose it.
bool TNQ_IsCrcBfdNeedCreate(TNQ_CRC_IF_CB_S& crcIf, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
bool TNQ_IsCrcBfdNeedDelete(TNQ_CRC_IF_CB_S& crcIf, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// A CRC entry of the agent's batch-update-failed notification.
struct TNQ_BFD_ACK_S;
Result TNQ_ProcCrcBfdNotifyBatchUpdFail(const TNQ_BFD_ACK_S& record, TNQ_LOCAL_S& ctx);

// The CRC step of the resubscription at the BFD agent: TNQ_JOB_CONTINUE or TNQ_JOB_DONE.
Result TNQ_ProcCrcBfdBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// The agent's report of the rates along an egress LSP's path (GFDI TLV 15).
Result TNQ_ProcCrcGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx);
// Forgets every rate but the local router's.
void TNQ_DeleteAllGfdCrcRateInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);

Result TNQ_ProcTnqiNotifyLspCrcErrAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx);

Result TNQ_SlaveProcUpdateLspCrcRate(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_SlaveStaleLspDataForCrcRouterInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
