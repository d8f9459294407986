// Awareness of CRC errors on the interfaces of LSPs.
#pragma once

#include <span>

#include "channels/ifm.h"
#include "tnq/context.h"
#include "tnq/crc.h"
#include "tnq/wire/gfdi.h"

// ---- Interfaces and their LSPs (crc_config.cpp) ----

// What the interface manager's report comes to when the interface is unknown or its data cannot be used.
inline constexpr Result TNQ_CRC_REPORT_DROPPED = 1;
Result TNQ_ProIfmCrcNotify(uint32_t ifIndex, IfmNotice notice, TNQ_LOCAL_S& ctx);
bool TNQ_IsIfCbCrcInfoValid(const TNQ_IF_CB_S& ifCb, TNQ_LOCAL_S& ctx);
// The trigger type that the configuration database holds for the interface.
Result TNQ_GetCrcErrIfFromDB(uint32_t mainIfIndex, uint8_t& triggerType, TNQ_LOCAL_S& ctx);
Result TNQ_InsertCrcLspToCrcIfCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// May free the record of a deleted TE link with its last LSP.
void TNQ_RemoveCrcLspFromCrcIfCb(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
bool TNQ_IsCrcIfCbNeedDelete(const TNQ_CRC_IF_CB_S& crcIf, TNQ_LOCAL_S& ctx);

// The CRC block of a TE interface, from the threshold of its configuration.
struct TNQ_CFG_TELINK_S;
Result TNQ_ProCreateCfgCrc(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProUpdateCfgCrc(const TNQ_CFG_TELINK_S& teLink, TNQ_LOCAL_S& ctx);
Result TNQ_ProDeleteCfgCrc(uint32_t ifIndex, TNQ_LOCAL_S& ctx);

// ---- CRC sessions of transit LSPs (crc_sessions.cpp) ----

// Jobs 12 and 13, for one interface or, with key word TNQ_JOB_KEY_ANY, all of them.
Result TNQ_ProcCrcBfdJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// ---- Subscriptions of egress LSPs, and what the clients are told (crc_subscriptions.cpp) ----

bool TNQ_IsCrcBfdNeedSubscribe(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
bool TNQ_IsCrcBfdNeedUnSubscribe(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_ProcSubGfdCrcLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
Result TNQ_ProcUnsubGfdCrcLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Job 24: every egress LSP's rates to the clients, after a new subscription.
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
struct TNQ_BFD_ANSWER_S;
Result TNQ_ProcCrcBfdNotifyBatchUpdFail(const TNQ_BFD_ANSWER_S& record, TNQ_LOCAL_S& ctx);

// The CRC step of the resubscription at the BFD agent: TNQ_JOB_CONTINUE or TNQ_JOB_DONE.
Result TNQ_ProcCrcBfdBatchSubs(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
// The agent's report of the rates along an egress LSP's path (GFDI TLV 15).
Result TNQ_ProcCrcGfdNotify(const Tlv& tlv, TNQ_LOCAL_S& ctx);
// ---- The rates of an egress LSP (crc_rates.cpp) ----

// A report with coefficient 0 is stored, and changed in `report`, as 255. The aggregates wait for a refresh.
void TNQ_UpdateCrcRateRecord(TNQ_LSP_CB_S& lsp, TNQ_CRC_ROUTER_INFO_S& report, TNQ_LOCAL_S& ctx);
void TNQ_DeleteCrcRateRecord(TNQ_LSP_CB_S& lsp, const TNQ_CRC_ROUTER_INFO_S& report, TNQ_LOCAL_S& ctx);
// Forgets every rate but the local router's.
void TNQ_DeleteAllGfdCrcRateInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// Whether the aggregate changed.
bool TNQ_RefreshCrcLspInfoByType(TNQ_LSP_CB_S& lsp, CrcErrorSource type, TNQ_LOCAL_S& ctx);
bool TNQ_RefreshCrcLspInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// The rate of the interface that an egress LSP comes in on, as the local router's; clients hear of a change.
enum class CrcLocalEvent : uint8_t { Record = 1, Remove = 2 };
void TNQ_UpdateLocalIfmCrcInfo(TNQ_LSP_CB_S& lsp, const TNQ_CRC_IF_CB_S& crcIf, CrcLocalEvent event, TNQ_LOCAL_S& ctx);
// The BFD agent's reports for the LSP; clients hear of a change.
void TNQ_UpdateLspGfdCrcInfo(TNQ_LSP_CB_S& lsp, std::span<const gfdi::CrcRecord> entries, TNQ_LOCAL_S& ctx);

Result TNQ_ProcTnqiNotifyLspCrcErrAckMsg(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx);

Result TNQ_SlaveProcUpdateLspCrcRate(const TNQ_COMMON_LSP_MSG_S& backup, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_SlaveStaleLspDataForCrcRouterInfo(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
