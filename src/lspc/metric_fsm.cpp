// The metric machine holds a P2P tunnel's announcement to the tunnel agent back until its cost is known.
// Each action says what should follow, and that is fed back as the next event. The state itself matters
// only to a repeated add, which does nothing for a tunnel that has been announced.
#include "frame/key_text.h"
#include "lspc/fsm_step.h"
#include "tnlc/metric.h"

namespace {

constexpr TunnelMetricState Init = ENUM_TNQ_TNL_METRIC_FSM_STATE_INIT;
constexpr TunnelMetricState Wait = ENUM_TNQ_TNL_METRIC_FSM_STATE_WAIT;
constexpr TunnelMetricState Send = ENUM_TNQ_TNL_METRIC_FSM_STATE_SEND;

enum Action : uint8_t { None = 0, Add = 1, Up = 2, Down = 3, Delete = 4, SetCost = 5, Announce = 6 };

// clang-format off
constexpr FsmCell<TunnelMetricState, Action> g_astTNQTnlMetricFsmTbl[][ENUM_TNQ_TNL_METRIC_FSM_EVENT_NONE] = {
//           add           up          down          delete          cost known       metric up
/* Init */ {{Wait, Add},  {Wait, Up}, {Wait, Down}, {Init, Delete}, {Wait, SetCost}, {Send, Announce}},
/* Wait */ {{Wait, Add},  {Wait, Up}, {Wait, Down}, {Init, Delete}, {Wait, SetCost}, {Send, Announce}},
/* Send */ {{Send, None}, {Wait, Up}, {Wait, Down}, {Init, Delete}, {Wait, SetCost}, {Send, Announce}},
};
// clang-format on

constexpr const char* g_apcTNQTnlMetricFsmStatus[] = {
    "ENUM_TNQ_TNL_METRIC_FSM_STATE_INIT",
    "ENUM_TNQ_TNL_METRIC_FSM_STATE_WAIT",
    "ENUM_TNQ_TNL_METRIC_FSM_STATE_SEND",
};

constexpr const char* g_apcTNQTnlMetricFsmEvent[] = {
    "ENUM_TNQ_TNL_METRIC_FSM_EVENT_ADD_TUNNEL",         "ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_UP",
    "ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_DOWN", "ENUM_TNQ_TNL_METRIC_FSM_EVENT_DEL_TUNNEL",
    "ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_COST", "ENUM_TNQ_TNL_METRIC_FSM_EVENT_METRIC_UP",
};

MetricReport Run(Action action, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    switch (action) {
        case Add: return TNQ_TnlMetricProcTnlAdd(tunnel, ctx);
        case Up: return TNQ_TnlMetricProcTnlUp(tunnel, ctx);
        case Down: return TNQ_TnlMetricProcTnlDown(tunnel, ctx);
        case Delete: return TNQ_TnlMetricProcTnlDelete(tunnel, ctx);
        case SetCost: return TNQ_TnlMetricProcUpdateTnlCost(tunnel, ctx);
        case Announce: return TNQ_TnlMetricProcMetricUp(tunnel, ctx);
        case None: break;
    }
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "Tnl metric fsm do nothing.");
    return MetricReport::None;
}

MetricReport TNQ_RunTnlMetricFsm(TunnelMetricEvent event, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const auto [next, action] = g_astTNQTnlMetricFsmTbl[tunnel.MetricStatus][event];
    TNQ_DEBUG(ctx, DebugLevel::Fsm,
              "TNQ tnl metric fsm receive %s event at %s state, nextState %s, action %u, tunnelkey (%s)",
              g_apcTNQTnlMetricFsmEvent[event], g_apcTNQTnlMetricFsmStatus[tunnel.MetricStatus],
              g_apcTNQTnlMetricFsmStatus[next], action, TunnelKeyText(tunnel.TunnelKey).c_str());
    const MetricReport report = Run(action, tunnel, ctx);
    tunnel.MetricStatus = next;
    return report;
}

TunnelMetricEvent TNQ_GetNextEventByReport(MetricReport report, TNQ_LOCAL_S& ctx) {
    TunnelMetricEvent event = ENUM_TNQ_TNL_METRIC_FSM_EVENT_NONE;
    if (report == MetricReport::UpdateCost) event = ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_COST;
    if (report == MetricReport::MetricUp) event = ENUM_TNQ_TNL_METRIC_FSM_EVENT_METRIC_UP;
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "TNQ get next event by report. [enInputNext = 0x%x, Report = 0x%x]", event,
              Raw(report));
    return event;
}

}  // namespace

void TNQ_ScheduleTnlMetricFsm(TunnelMetricEvent event, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "TNQ start schedule tnl metric fsm. [Input = 0x%x]", event);
    // On a standby the state comes from a backup, and it indexes the table.
    if (!TNQ_EXPECT(tunnel.MetricStatus <= Send)) tunnel.MetricStatus = Init;

    uint32_t steps = 0;
    for (; event < ENUM_TNQ_TNL_METRIC_FSM_EVENT_NONE; ++steps) {
        event = TNQ_GetNextEventByReport(TNQ_RunTnlMetricFsm(event, tunnel, ctx), ctx);
    }
    TNQ_DEBUG(ctx, DebugLevel::Fsm, "TNQ tnl metric fsm finished. [ScheduleConut = 0x%x]", steps);
}
