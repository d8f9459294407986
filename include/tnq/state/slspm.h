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

    // The stored names while the static CR-LSPs are restored. They are read, a heap by name id, over the
    // restore's first slices; then sorted by name id, the heap giving up its largest one at a time.
    struct RestoredNames {
        std::span<SlspStoredName> room;
        size_t read;
        size_t heap;  // the first `heap` of those read are a heap, the rest sorted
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
