// The static LSP manager's trees. Its walk timers are with the other timers, its switches (the download-XC
// type, the pending delete-alls, the configuration sequence) with the configuration's.
#pragma once

#include <span>

#include "tnq/slspm_alarm.h"
#include "tnq/static_lsp.h"
#include "tnq/static_ring.h"

struct SlspmState {
    BiSlspTree biSlsps;
    SlspReqNodeTree reqNodes;
    SlspmIfTree interfaces;
    UniSlspTree uniNodes;
    SectionAisTree sectionAis;
    CrLspTree crLsps;
    CrLspTunnelTree crLspsByTunnel;
    SlspmRingState ring;
    SlspmAlarmState alarm;

    // The stored names, sorted by name id, while the static CR-LSPs are restored.
    std::span<SlspStoredName> restoredNames;

    // Where the next run of each walk begins.
    uint32_t biWalkCursor;
    uint32_t crLspWalkCursor;
    uint32_t ringWalkCursor;

    // The smoothing with LSP control has come to the rings while a soft reset's recovery still reads their records.
    bool ringSmoothingWaits;
};
