// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/action.h"
#include "frame/jobs.h"
#include "ha/config_restore.h"
#include "slspm/alarm.h"
#include "slspm/bi_lsp.h"
#include "slspm/bi_xc.h"
#include "slspm/crlsp.h"
#include "slspm/lspci.h"
#include "slspm/ring.h"
#include "slspm/static_lsp.h"
#include "slspm/walk.h"

// static_lsp.h
std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLspOfTunnel(const TNQ_TUNNEL_KEY_S&, const TNQ_LOCAL_S&) {
    return {};
}
std::optional<StaticLspSummary> TNQ_SLSPM_DescribeLsp(const TNQ_LSP_KEY_S&, const TNQ_LOCAL_S&) { return {}; }
void TNQ_SLPPM_HA_StartRecoverAlarmJob(TNQ_LOCAL_S&) {}
Result TNQ_SLSPM_ProcAlarmRecoverJob(TNQ_JOB_CB_S&, const ZOK_JOB_SLICE_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

// ring.h

// alarm.h
std::optional<uint32_t> TNQ_SLSPM_FirstAlarm(const TNQ_LOCAL_S&) { return std::nullopt; }
void TNQ_SLSPM_ClearLoopbackAlarmForSmooth(const TNQ_SLSPM_ALARM_KEY_S&, TNQ_LOCAL_S&) {}

// static_lsp.h

// ring.h
Result TNQ_ProcGfdRingBatchSubs(TNQ_JOB_CB_S&, TNQ_LOCAL_S&) { return TNQ_JOB_DONE; }

// static_lsp.h

// ring.h
Result TNQ_SLSPM_SendRingGfdiSubsMsg(uint32_t, uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveCreateRingBwNode(TNQ_SLSPM_RING_ENTRY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_DeleteRingBwNode(TNQ_SLSPM_RING_ENTRY_S&, TNQ_LOCAL_S&) {}
Result TNQ_SlaveProcRingApsInfo(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveProcRingOAMInfo(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveProcRingBwInfo(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_SlaveProcUpdRingProtInfo(const TNQ_COMMON_LSP_MSG_S&, TNQ_LSP_CB_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_ProcIpv4RingGfdNotify(const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }

// slsp_data.h

// bi_lsp.h

// ring.h

// walk.h

// ring.h
Result TNQ_SLSPM_SmoothRingLsp(uint32_t, TNQ_LOCAL_S&) { return TNQ_OK; }
// alarm.h
