// A tunnel's cost and metric.
#pragma once

#include "lspc/fsm.h"
#include "tnq/context.h"

Result TNQ_ProcSubscribeTnlCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
Result TNQ_ProcUpdateTnlCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);

// What an action of the machine says should follow.
enum class MetricReport : uint8_t { None = 0, UpdateCost = 1, MetricUp = 2 };

using TunnelMetricAction = MetricReport(TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
TunnelMetricAction TNQ_TnlMetricProcTnlAdd, TNQ_TnlMetricProcTnlUp, TNQ_TnlMetricProcTnlDown;
TunnelMetricAction TNQ_TnlMetricProcTnlDelete, TNQ_TnlMetricProcUpdateTnlCost, TNQ_TnlMetricProcMetricUp;

// The tunnels to one egress share one subscription to its route. A standby keeps the nodes and sends nothing.
Result TNQ_ProcTnlCostSubscribe(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_ProcTnlCostUnSubscribe(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
// Subscribes for every tunnel that inherits the IGP metric. No job type has it as its handler.
Result TNQ_ProcSubscribeRouteCostJob(TNQ_JOB_CB_S& job, TNQ_LOCAL_S& ctx);
