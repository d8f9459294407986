// The standby's copy of a tunnel's OAM, metric and binding SIDs.
#include "store/tunnel.h"
#include "tnq/log.h"

// Copies three parts of a tunnel's backup image into the standby's control block, each part
// independent of the others. OAM data is taken only when the image flags it as present, and the
// local backward tunnel index outlives the copy because it is saved before the whole structure is
// overwritten and put back afterwards. Metric and binding SIDs carry no such flag here.
void TNQ_SlaveRefreshOamInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S&) {
    if ((image.presentFlags & TNQ_TNNL_FLAG_OAM_INFO) == 0) return;
    // A tunnel's backup does not carry the backward tunnel.
    const uint32_t backward = tunnel.OamInfo.OamBackwardTnlNameID;
    tunnel.OamInfo = image.OamInfo;
    tunnel.OamInfo.OamBackwardTnlNameID = backward;
    tunnel.TpoamGfdState = image.TpoamGfdState;
    tunnel.TpoamAlarmType = image.TpoamAlarmType;
    tunnel.FeNodeId = image.FeNodeId;
    tunnel.AlarmIfIndex = image.AlarmIfIndex;
    tunnel.OAMLspXcIndex = image.OAMLspXcIndex;
}

// Copied without a presence check, so zeros in the image replace whatever the standby held.
void TNQ_SlaveRefreshTnlMetricInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    tunnel.InheritIgpMetricFlag = image.InheritIgpMetricFlag;
    tunnel.MetricStatus = image.MetricStatus;
    tunnel.MetricCost = image.MetricCost;
    tunnel.AbsoluteMetric = image.AbsoluteMetric;
    TNQ_INFO(ctx,
             "Slave refresh tnl metric info:(InheritIgpMetricFlag=%u, MetricStatus=%u, Cost=%u, AbsoluteMetric=%u)",
             tunnel.InheritIgpMetricFlag, tunnel.MetricStatus, tunnel.MetricCost, tunnel.AbsoluteMetric);
}

// Both SIDs are replaced on each call; a SID that is 0 in the image becomes 0 here too.
void TNQ_SlaveRefreshTnlBindingSidInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    tunnel.BindingSid = image.BindingSid;
    tunnel.ReverseBindingSid = image.ReverseBindingSid;
    TNQ_INFO(ctx, "Slave refresh tnl binding-sid info:(uiBindingSid=%u, uiReverseBindingSid=%u)", tunnel.BindingSid,
             tunnel.ReverseBindingSid);
}
