// How the tunnel agent, the standby and the backup database hear of a tunnel's start, change and end.
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "lspc/fsm.h"
#include "resource/tunnel_agent.h"
#include "tnlc/tunnel_control.h"
#include "tnq/log.h"

namespace {

// Each call uses only one of the two codes: a P2P tunnel passes event to the metric state machine
// and ignores download, any other type sends download and ignores event. Callers must pass a
// matching pair.
void TellTunnelAgent(TNQ_TUNNEL_CB_S& tunnel, TunnelMetricEvent event, TnlmDownload download, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_P2P)) {
        TNQ_ScheduleTnlMetricFsm(event, tunnel, ctx);
    } else {
        TNQ_ReliableSendTnlmDownloadTnl(tunnel, download, ctx);
    }
}

}  // namespace

void TNQ_ProcSendAddTnlToTNLM(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TellTunnelAgent(tunnel, ENUM_TNQ_TNL_METRIC_FSM_EVENT_ADD_TUNNEL, TnlmDownload::Update, ctx);
}

void TNQ_ProcSendUpdateTnlToTNLM(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // The state is read here, so it must be set before the call. A tunnel that is not P2P sends
    // Update either way.
    const TunnelMetricEvent event = tunnel.IsUp() ? ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_UP
                                                  : ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_DOWN;
    TellTunnelAgent(tunnel, event, TnlmDownload::Update, ctx);
}

void TNQ_ProcSendDelTnlToTNLM(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TellTunnelAgent(tunnel, ENUM_TNQ_TNL_METRIC_FSM_EVENT_DEL_TUNNEL, TnlmDownload::Delete, ctx);
}

void TNQ_BackupTunnel(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx, const char* report) {
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "%s", report);
        TNQ_SendRBTnnl(tunnel, TNQ_RB_UPDATE_TUNNEL, ctx);
    }
    // Outside the condition: the KOT backup is called even when ctx.ha backs up no changes.
    TNQ_COR_KOT_BackupTunnelCb(tunnel, ctx);
}

// Must run while the control block still exists, since both the standby message and the KOT
// delete, which takes only the key, read from it.
void TNQ_BackupTunnelDelete(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (ctx.ha.BacksUpChanges()) {
        TNQ_INFO(ctx, "Send real delete tunnel message to standby.");
        TNQ_SendRBTnnl(tunnel, TNQ_RB_DEL_TUNNEL, ctx);
    }
    TNQ_COR_KOT_DeleteTunnelCb(tunnel.TunnelKey, ctx);
}
