// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "liveness/bfd.h"
#include "liveness/crc.h"
#include "liveness/gfd.h"

// gfd.h
Result TNQ_ProcGfdForTnlSubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGfdForTnlIpv6SubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGfdForTnlUnsubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcGfdForTnlIpv6UnsubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTeLspCrcErrorGfdSubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcTeLspCrcErrorGfdUnSubsAck(Bytes, const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRingGfdSubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcRingGfdUnSubsAck(Bytes, const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSLspGfdSubsAck(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcSLspGfdUnSubsAck(Bytes, const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_ProcIpv4TunnelGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcIpv6TunnelGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }

// crc.h
bool TNQ_IsCrcBfdNeedDelete(TNQ_CRC_IF_CB_S&, const TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return true; }
Result TNQ_ProcCrcBfdNotifyBatchUpdFail(const TNQ_BFD_ACK_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCrcBfdBatchSubs(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcCrcGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_DeleteAllGfdCrcRateInfo(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProcCrcBfdAddAckTlv(const Tlv&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCrcBfdDelAckTlv(const Tlv&, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
bool TNQ_IsCrcBfdNeedCreate(TNQ_CRC_IF_CB_S&, const TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return false; }
void TNQ_SlaveUpdateIngressLspCrcInfo(TNQ_TUNNEL_CB_S&, const TNQ_HAI_TNL_INFO_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProIfmCrcNotify(uint32_t, IfmNotice, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcCrcBfdJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }
Result TNQ_ProcSendCrcSubscribeJob(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

Result TNQ_ProCrcLspChange(TNQ_LSP_CB_S&, CrcLspChange, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_ProcTnqiNotifyLspCrcErrAckMsg(TNQ_COMP_INFO_S&, const Tlv&, TNQ_LOCAL_S&) { return TNQ_ERR; }

void TNQ_BatNotifySubsState(TNQ_COMP_INFO_S&, TNQ_LOCAL_S&) {}

// crc.h
Result TNQ_SlaveProcUpdateLspCrcRate(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_SlaveStaleLspDataForCrcRouterInfo(TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
Result TNQ_ProCreateCfgCrc(const TNQ_CFG_TELINK_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProUpdateCfgCrc(const TNQ_CFG_TELINK_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProDeleteCfgCrc(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
