#include "display/record_columns.h"

void TNQ_FillLspIdColumns(LspColumns& columns, const TNQ_LSP_CB_S& lsp) {
    columns.tunnelId = lsp.key.tunnelId;
    columns.lspId = lsp.key.lspId;
    columns.rsvpInstance = lsp.RsvpInstanceID;
    columns.mtu = lsp.Mtu;
    columns.up = lsp.LspState == TNQ_LSP_UP ? 1 : 0;
}

void TNQ_FillLspBandwidthColumns(LspColumns& columns, const TNQ_LSP_BW_INFO_S& bw) {
    columns.resvStyle = Raw(bw.ucResvStyle);
    columns.setupPriority = bw.ucLspSetupPriority;
    columns.holdingPriority = bw.ucLspHoldingPriority;
    columns.excludeAny = bw.uiExcludeAny;
    columns.includeAny = bw.uiIncludeAny;
    columns.includeAll = bw.uiIncludeAll;
}

void TNQ_FillTunnelColumns(TunnelColumns& columns, const TNQ_TUNNEL_CB_S& tunnel) {
    columns.role = Raw(tunnel.LsrRole);
    columns.up = tunnel.IsUp() ? 1 : 0;
    columns.stId = tunnel.StId;
    columns.ftId = tunnel.FTunnelId;
    columns.priLspXcIndex = tunnel.PriLspXcIndex;
    columns.secLspXcIndex = tunnel.SecLspXcIndex;
    columns.workingLspXcIndex = tunnel.WorkingLspXcIndex;
    columns.trafficLocked = tunnel.TrafficLockFlag == 1 ? 1 : 0;
    columns.mtu = tunnel.TnnlMtu;
    columns.backupVersion = tunnel.BackupVerNum;
    columns.smoothNumber = tunnel.TnnlSmoothNumber;
}
