// A tunnel's cost and metric.
#pragma once

#include "tnq/context.h"

Result TNQ_ProcSubscribeTnlCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcUpdateTnlCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

enum TunnelMetricEvent : uint8_t {
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_ADD_TUNNEL = 0,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_UP = 1,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_DOWN = 2,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_DEL_TUNNEL = 3,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_UPDATE_TUNNEL_COST = 4,
    ENUM_TNQ_TNL_METRIC_FSM_EVENT_METRIC_UP = 5,
};

// Runs the event and those that follow from it.
void TNQ_ScheduleTnlMetricFsm(TunnelMetricEvent event, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
