// Runs of columns that several display records share, laid out as they travel, and their filling.
#pragma once

#include "tnq/lsp.h"
#include "tnq/tunnel.h"
#include "zok/bytes.h"

// An LSP's ids, instance, MTU and state, then its bandwidth's style, priorities and affinities.
struct LspColumns {
    be16 tunnelId;
    be16 lspId;
    be32 zero1;
    be32 rsvpInstance;
    be32 mtu;
    be32 up;
    uint8_t resvStyle;
    uint8_t setupPriority;
    uint8_t holdingPriority;
    be32 excludeAny;
    be32 includeAny;
    be32 includeAll;
};
static_assert(sizeof(LspColumns) == 35);

// Its ids, instance, MTU and state; and the style, priorities and affinities of its bandwidth.
void TNQ_FillLspIdColumns(LspColumns& columns, const TNQ_LSP_CB_S& lsp);
void TNQ_FillLspBandwidthColumns(LspColumns& columns, const TNQ_LSP_BW_INFO_S& bw);

// A tunnel's role, state and ids, the XC indexes of its three LSPs, its traffic lock, MTU and versions.
struct TunnelColumns {
    uint8_t role;
    be32 up;
    be32 stId;
    be32 ftId;
    be32 priLspXcIndex;
    be32 secLspXcIndex;
    be32 workingLspXcIndex;
    be32 trafficLocked;
    be32 mtu;
    be32 backupVersion;
    be32 smoothNumber;
};
static_assert(sizeof(TunnelColumns) == 41);

void TNQ_FillTunnelColumns(TunnelColumns& columns, const TNQ_TUNNEL_CB_S& tunnel);
