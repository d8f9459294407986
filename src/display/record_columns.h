// The filling of the runs of columns that several display records share.
#pragma once

#include "tnq/lsp.h"
#include "tnq/tunnel.h"
#include "tnq/wire/te_displays.h"

using ted::LspColumns;
using ted::TunnelColumns;
static_assert(ted::kClassTypes == TNQ_CLASS_TYPE_COUNT);

// Its ids, instance, MTU and state; and the style, priorities and affinities of its bandwidth.
void TNQ_FillLspIdColumns(LspColumns& columns, const TNQ_LSP_CB_S& lsp);
void TNQ_FillLspBandwidthColumns(LspColumns& columns, const TNQ_LSP_BW_INFO_S& bw);

void TNQ_FillTunnelColumns(TunnelColumns& columns, const TNQ_TUNNEL_CB_S& tunnel);
