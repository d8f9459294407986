// The dump of a tunnel control block: its key in the form of its type, then the block's fields under the
// names they have in the block.
//
// The block is one layout for every tunnel; an IPv4 tunnel's size leaves out the room that only an IPv6
// key takes.
#include "display/inspect_walk.h"
#include "frame/key_text.h"

namespace {

// These four types share one key layout and so one set of lines in the key dump. A new type of
// this form has to be added here, or its key would not be shown under these names.
bool IsP2pForm(TunnelKeyType type) {
    return type == TunnelKeyType::P2p || type == TunnelKeyType::Gmpls || type == TunnelKeyType::P2pVc ||
           type == TunnelKeyType::P2pNv;
}

bool IsP2mpForm(TunnelKeyType type) { return type == TunnelKeyType::P2mp || type == TunnelKeyType::P2mpNv; }

// It takes the raw number, not the enum, since it tests a bit and a range. The key dump asks it
// last, after the two IPv4 forms have been ruled out.
bool HasIpv6Key(uint16_t type) { return (type & Raw(TunnelKeyType::Ipv6)) != 0 || type >= Raw(TunnelKeyType::Srh); }

size_t SizeOfBlock(const TNQ_TUNNEL_CB_S& tunnel) {
    // One bit shared with either of the two IPv6 types is enough to count the block as IPv6.
    const bool ipv6 = (Raw(tunnel.TunnelKey.type) & (Raw(TunnelKeyType::Ipv6) | Raw(TunnelKeyType::Srh))) != 0;
    // The key's room is as large as its larger form, so the difference between the two forms is
    // taken off for IPv4. If the IPv6 ends took 32 bytes and the IPv4 session 12, a block of 1000
    // bytes would be shown as 980.
    return ipv6 ? sizeof(TNQ_TUNNEL_CB_S) : sizeof(TNQ_TUNNEL_CB_S) - (sizeof(Ipv6Ends) - sizeof(Ipv4Session));
}

// The label-download record and the tunnel entry.
void FillEntry(InspectLines& out, const TNQ_TUNNEL_CB_S& tunnel) {
    // This record has fields with the same names as fields of the block, such as PriLspXcIndex and
    // TunnelStatus. The two are stored separately and can differ, so each must be read from its
    // own place.
    const TunnelLabelDownInfo& down = tunnel.LabelDownInfo;
    out.Below("LabelDownInfo");
    out.Two("PriLspXcIndex", down.PriLspXcIndex, "SecLspXcIndex", down.SecLspXcIndex);
    out.Two("WorkingLspXcIndex", down.WorkingLspXcIndex, "PriLspFlag", down.PriLspFlag);
    out.Two("TunnelStatus", down.TunnelStatus, "IsLabelDown", down.IsLabelDown);

    // The values under this heading come straight from the block and its OamInfo. The heading is
    // what separates them from the equally named lines of the label-download record above.
    out.Below("TnnlEntry");
    out.Two("PriLspXcIndex", tunnel.PriLspXcIndex, "SecLspXcIndex", tunnel.SecLspXcIndex);
    out.Two("PriMbbLspXcIndex", tunnel.PriMbbLspXcIndex, "SecMbbLspXcIndex", tunnel.SecMbbLspXcIndex);
    out.Two("WorkingLspXcIndex", tunnel.WorkingLspXcIndex, "TnnlType", tunnel.TnnlType);
    out.Two("LspProtectType", tunnel.LspProtectType, "LspProtectStatus", tunnel.LspProtectStatus);
    out.Two("TrafficLockFlag", tunnel.TrafficLockFlag, "LsrRole", tunnel.LsrRole);
    out.Two("TunnelStatusChg", tunnel.TunnelStatusChg, "TunnelStatus", tunnel.TunnelStatus);
    out.Two("PriLspBfdMode", tunnel.PriLspBfdMode, "SecLspBfdMode", tunnel.SecLspBfdMode);
    out.Two("PriMbbLspBfdMode", tunnel.PriMbbLspBfdMode, "SecMbbLspBfdMode", tunnel.SecMbbLspBfdMode);
    out.Two("PriTemRvsLspCrcCoe", tunnel.PriTemRvsLspCrcCoe, "PriTemRvsLspCrcPow", tunnel.PriTemRvsLspCrcPow);
    out.Two("HsbTemRvsLspCrcCoe", tunnel.HsbTemRvsLspCrcCoe, "HsbTemRvsLspCrcPow", tunnel.HsbTemRvsLspCrcPow);
    out.Two("TunnelCrcState", tunnel.TunnelCrcState, "PriCrcState", tunnel.PriCrcState);
    out.Two("HsbCrcState", tunnel.HsbCrcState, "TunnelWeight", tunnel.TunnelWeight);
    out.Two("CrcEnableFlag", tunnel.CrcEnableFlag, "TunnelProtState", tunnel.TunnelProtState);
    out.Two("TunnelFlag", tunnel.TunnelFlag, "TpoamGfdState", tunnel.TpoamGfdState);
    out.Two("TnlOamLmTaps", tunnel.TnlOamLmTaps, "Bfd4TunnelReqMode", tunnel.Bfd4TunnelReqMode);
    // The aging of the entry is the one after the tunnel manager's smoothing.
    out.Two("TnlOutLayerFlag", tunnel.TnlOutLayerFlag, "AgingState", tunnel.temAgingState);
    out.Two("TnlSigProt", tunnel.TnlSigProt, "PriLspFlag", tunnel.PriLspFlag);
    out.Two("Bfd4TunnelState", tunnel.Bfd4TunnelState, "Bfd4TeLspStatus", tunnel.Bfd4TeLspStatus);
    out.Two("TpoamAlarmType", tunnel.TpoamAlarmType, "AlarmIfIndex", tunnel.AlarmIfIndex);
    out.Two("FeNodeId", tunnel.FeNodeId, "TnnlMtu", tunnel.TnnlMtu);
    out.Two("WtrTimeValue", tunnel.WtrTimeValue, "OamType", tunnel.OamInfo.OamType);
    out.Two("OamReqMode", tunnel.OamInfo.OamReqMode, "OamAisEnable", tunnel.OamInfo.OamAisEnable);
    out.Two("OamServiceType", tunnel.OamInfo.OamServiceType, "OamBackwardTnlNameID",
            tunnel.OamInfo.OamBackwardTnlNameID);
    out.Two("TrafficPeriod", tunnel.TrafficPeriod, "PriSLspNameId", tunnel.PriSLspNameId);
}

}  // namespace

Result TNQ_FillOneTunnelKey(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                            const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // This writer works on the caller's lines but keeps a status of its own, so the status must be
    // returned or the caller would not learn that the page is full.
    InspectLines out(response, parameters, lines);
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    const uint16_t type = Raw(key.type);
    out.One("TnnlType", type);
    // The type decides which member of the key may be read: ipv4 in the first two branches and
    // ipv6 in the third. The order matters, as the IPv6 test is a loose one on bits and range.
    if (IsP2pForm(key.type)) {
        out.One("P2pTnnID", key.tunnelId);
        out.Two("P2pExtID", key.ipv4.extTunnelId, "P2pEgress", key.ipv4.egress);
    } else if (IsP2mpForm(key.type)) {
        out.One("P2mpExtID", key.ipv4.extTunnelId);
        // The P2MP id is held in the field that the point-to-point forms use for the egress
        // address, so the same field appears under another name here.
        out.Two("P2mpID", key.ipv4.egress, "P2mpTnnID", key.tunnelId);
    } else if (HasIpv6Key(type)) {
        out.One("TunnelType", type);
        out.One("TunnelID", key.tunnelId);
        out.Text("Ipv6IngressLsrId", TNQ_Ipv6ToStr(key.ipv6.ingress, ctx));
        out.Text("Ipv6EgressLsrId", TNQ_Ipv6ToStr(key.ipv6.egress, ctx));
    } else {
        // An unknown type is reported and gets no key lines beyond its number. The status is not
        // changed by this, so the rest of the block is still dumped.
        TNQ_REPORT_FAULT("Invalid tunlType(tunlType = 0x%x).", type);
    }
    return out.status;
}

Result TNQ_FillOneTunnelCb(QOB_RESPONSE_S& response, const QOB_INSPECT_PARAM_S& parameters, QOB_INSPECT_LINES_S& lines,
                           const TNQ_TUNNEL_CB_S* tunnel, TNQ_LOCAL_S& ctx) {
    // A null tunnel writes nothing, not even the separator, and is no error.
    if (!tunnel) return TNQ_OK;
    InspectLines out(response, parameters, lines);
    out.Separator();
    // The key is written through a second writer on the same lines. Taking over its status here
    // keeps a page that filled up during the key from looking like a success.
    out.status = TNQ_FillOneTunnelKey(response, parameters, lines, *tunnel, ctx);

    out.Two("StId", tunnel->StId, "FTunnelId", tunnel->FTunnelId);
    out.Two("BackupVerNum", tunnel->BackupVerNum, "TnnlSmoothNumber", tunnel->TnnlSmoothNumber);
    out.Two("TnlGrpIndex", tunnel->TnlGrpIndex, "TnqTunnelTraceFlag", tunnel->TnqTunnelTraceFlag);
    // This AgingState is the block's own field. The line of the same name that FillEntry writes
    // comes from temAgingState, so a dump can show two different values.
    out.Two("OriginalFtid", tunnel->OriginalFtid, "AgingState", tunnel->AgingState);
    out.One("isDegradedDown", tunnel->isDegradedDown);
    FillEntry(out, *tunnel);

    // The reverse LSP record is optional. Without it these lines are left out altogether, so a
    // reader of the dump cannot count on a fixed number of lines.
    if (const ReverseLspParameters* reverse = tunnel->ReverseLspInfo) {
        // The reverse tunnel's key is read in its IPv4 form whatever the type of this tunnel, and
        // its extended tunnel id is shown as the ingress address.
        const Ipv4Session ends = reverse->stReverseTunnelKey.Ipv4();
        out.Two("RverseIngressAddr", ends.extTunnelId, "RverseEgressAddr", ends.egress);
        out.Two("RverseTunnelID", reverse->stReverseTunnelKey.tunnelId, "ReverseLspCount", reverse->usReverseLspCount);
    }
    out.Two("ReverseSlspNameId", tunnel->ReverseSlspNameId, "GmplsBindIfIndex", tunnel->GmplsBindIfIndex);
    out.Two("GmplsBindIfPhyType", tunnel->GmplsBindIfPhyType, "InheritIgpMetricFlag", tunnel->InheritIgpMetricFlag);
    out.Two("MetricStatus", tunnel->MetricStatus, "MetricCost", tunnel->MetricCost);
    out.Two("AbsoluteMetric", tunnel->AbsoluteMetric, "Bfd4TunnelSubState", tunnel->Bfd4TunnelSubState);
    out.Two("RemoteLabel", tunnel->RemoteLabel, "OAMLspXcIndex", tunnel->OAMLspXcIndex);
    out.Two("BindingSid", tunnel->BindingSid, "ReverseBindingSid", tunnel->ReverseBindingSid);
    out.Two("ColorEnable", tunnel->ColorEnable, "Color", tunnel->Color);
    out.One("IfitFlag", tunnel->IfitFlag);
    // The size depends on the key type, so it is worked out for this tunnel and not taken from
    // sizeof alone.
    out.Size(SizeOfBlock(*tunnel));
    return out.status;
}
