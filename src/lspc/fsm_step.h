// What the segments' state machines have in common.
#pragma once

#include "lspc/lsp_control.h"
#include "tnq/log.h"

// One cell of a table. The action runs first, so it still sees the old state.
template <class State, class Action>
struct FsmCell {
    State next;
    Action action;
};

// Hands `act` the ctrl blocks from `first` on. Acting may free any of them, and even the LSP.
template <class Next, class Act>
void ForEachCtrl(TNQ_LSP_CTRL_CB_S& first, Next next, Act act, TNQ_LOCAL_S& ctx) {
    const auto lsp = ctx.lsps.byXcIndex.Track(*first.lsp);
    for (TNQ_LSP_CTRL_CB_S* ctrl = &first; ctrl;) {
        const TNQ_LSP_CTRL_CB_S* successor = next(*ctrl);
        if (!successor) return act(*ctrl);

        const TNQ_CTRL_CB_KEY_S key = successor->key;
        act(*ctrl);
        ctrl = lsp.Get() ? TNQ_FindCtrlCb(*lsp.Get(), key) : nullptr;
    }
}

// A static LSP that was asked for while its old segments were still being released is set up again now.
void TNQ_ResumeDeferredStaticLsp(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
