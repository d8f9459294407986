// The static LSP manager's trees. Its walk timers are with the other timers, its switches (the download-XC
// type, the pending delete-alls, the configuration sequence) with the configuration's.
#pragma once

#include <array>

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

    // The stored names while the static CR-LSPs are restored, read over the restore's first slices into
    // blocks by name id, each block made when a name of its ids is first read.
    struct RestoredNames {
        std::array<SlspStoredNames*, SlspStoredNames::kBlocks> blocks;
        uint32_t select;
        bool reading;
    } restoredNames;

    // Where the next run of each walk begins.
    uint32_t biWalkCursor;
    uint32_t crLspWalkCursor;
    uint32_t ringWalkCursor;
    // How many connects of a direction or CR-LSP have been asked of LSP control. A walk counts a refresh that
    // asked for one as acted: its answer comes later, so the LSP's state may not have changed yet.
    uint32_t connectsAsked;

    // The smoothing with LSP control has come to the rings while a soft reset's recovery still reads their records.
    bool ringSmoothingWaits;
};
