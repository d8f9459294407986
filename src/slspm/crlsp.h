// Static CR-LSPs from their configuration to a cross-connect, and their delete-all.
#pragma once

#include "slspm/bi_xc.h"
#include "slspm/lspci.h"
#include "slspm/slsp_data.h"

Result TNQ_SLSPM_ProcCreateStaticCrLsp(TNQ_CFG_STATIC_CRLSP_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcUpdateStaticCrLsp(const TNQ_CFG_STATIC_CRLSP_S& data, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcDeleteStaticCrLsp(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_CreateBatchDelStaticCrLspJob(TNQ_LOCAL_S& ctx);
// Starts the delete-all again after a switchover, sparing what was configured after it was asked for.
Result TNQ_SLSPM_RestartBatchDelStaticCrLspJob(TNQ_LOCAL_S& ctx);

// What a creation or a direct reservation gives when it has asked LSP control for the cross-connect at once.
inline constexpr Result TNQ_SLSPM_CONNECTED = 2;

// The requests to LSP control. All but the readiness query do nothing on a board that is not master.
Result TNQ_SLSPM_StaticCrLspConnectXc(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// TNQ_SLSPM_CONNECTED, or TNQ_OK when an interface it needs is missing and the walk is left to it.
Result TNQ_SLSPM_StaticCrLspConnectXcWithoutTimer(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StaticCrLspUpdateXc(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// Sets it down and backs it up; raises its down alarm when it was up.
Result TNQ_SLSPM_StaticCrLspReleaseXc(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StaticCrLspRelXcForUpd(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, const TNQ_NOTIFY_SLSP_INFO_S& notify,
                                        TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StaticCrLspGetSlspXcInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, SlspXcInfo& info, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_StaticCrLSPGetXcBackupLabelInfo(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, RingBackupLabelState& state,
                                                 uint32_t& backupLabel, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_SendAllocSpecifyStaticCrLspRingBackupLabelMsg(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                                               uint32_t backupLabel, TNQ_LOCAL_S& ctx);

// Whether the CR-LSP's interfaces let a ready cross-connect take it up: it enters a ring, or the interfaces that
// its role needs are there and up. Asked without `log`, it says nothing of why not.
bool TNQ_SLSPM_CheckStaticCrLspInterfacesUp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, bool log, TNQ_LOCAL_S& ctx);
// The CR-LSP's state from a cross-connect state and its interfaces, with what follows a change.
void TNQ_SLSPM_ProcStaticCrLspState(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, uint8_t xcState, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcTnqNotifyStaticCrLspInfo(const TNQ_NOTIFY_SLSP_INFO_S& notify, uint8_t xcState, TNQ_LOCAL_S& ctx);
// The cross-connect's share of an update, from the CR-LSP as it was.
Result TNQ_SLSPM_ProcDownloadStaticCrLspXcForUpdate(const TNQ_SLSPM_STATIC_CRLSP_S& old,
                                                    TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
Result TNQ_SLSPM_ProcUpdateStaticCrLspEntryRing(const TNQ_SLSPM_STATIC_CRLSP_S& old, TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                                TNQ_LOCAL_S& ctx);
void TNQ_SLSPM_ProcStaticCrLspMtu(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx);
// Deletes every static CR-LSP that was configured before it was asked for.
Result TNQ_SLSPM_CreateBatchDelStaticCrLspJob(TNQ_LOCAL_S& ctx);
