// The loopback of bidirectional static LSPs.
#pragma once

#include "slspm/slsp_data.h"

// Sends the engines the static-LSP entry of each direction that is installed.
void TNQ_SLSPM_DownloadBiSlspToAllFes(uint32_t lspNameId, TNQ_LOCAL_S& ctx);
// Takes the LSP out of loopback at smoothing, as a switchover ends any loopback.
void TNQ_SLSPM_ProcessBiLoopbackForSmooth(TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx);
// What the loopback display shows as its time left; it wraps once that is past.
uint32_t TNQ_SLSPM_LoopbackSecondsLeft(const TNQ_SLSPM_BISTATICLSP_S& entry);
