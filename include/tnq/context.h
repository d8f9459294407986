// The component's context: all of its state, handed to nearly every operation as the last argument.
// It is made of one small struct for each owner, so a field's path says whose it is.
#pragma once

#include "tnq/result.h"
#include "tnq/state/aging.h"
#include "tnq/state/bandwidth.h"
#include "tnq/state/client.h"
#include "tnq/state/config.h"
#include "tnq/state/counters.h"
#include "tnq/state/debug.h"
#include "tnq/state/diagnostics.h"
#include "tnq/state/fes.h"
#include "tnq/state/ha.h"
#include "tnq/state/identity.h"
#include "tnq/state/ifm_events.h"
#include "tnq/state/jobs.h"
#include "tnq/state/labels.h"
#include "tnq/state/liveness.h"
#include "tnq/state/lsp_control.h"
#include "tnq/state/lsp_store.h"
#include "tnq/state/memory.h"
#include "tnq/state/overload.h"
#include "tnq/state/patch.h"
#include "tnq/state/peers.h"
#include "tnq/state/pipe.h"
#include "tnq/state/self_ping.h"
#include "tnq/state/slspm.h"
#include "tnq/state/timers.h"
#include "tnq/state/tunnel_agent.h"
#include "tnq/state/tunnel_control.h"
#include "tnq/state/tunnel_store.h"
#include "tnq/state/work.h"
#include "zok/bytes.h"

struct TNQ_KOT_CB_S;

struct TNQ_LOCAL_S {
    IdentityState self;
    WorkState work;
    MemoryState memory;
    JobState jobs;
    TimerState timers;
    PipeState pipe;
    PatchState patch;
    PeerState peers;
    DebugState debug;
    DiagnosticsState diag;
    ConfigState config;

    LspStore lsps;
    TunnelStore tunnels;
    SlspmState slspm;
    ObjectCounters counts;
    TunnelControlState tnlc;
    LspControlState lspc;

    ClientState client;
    SmoothingMismatches aging;
    FesState fes;
    LabelAgentState labelAgent;
    BandwidthState bandwidth;
    TnlmState tunnelAgent;
    BackupState ha;
    OverloadState overload;
    IfmEventState ifmEvents;
    LivenessState liveness;
    SelfPingState selfPing;
    TNQ_KOT_CB_S* kot;  // null without a backup database
};

// Until work starts an instance is neither.
inline bool TNQ_IsMaster(const TNQ_LOCAL_S& ctx) { return ctx.work.CompWorkMode == TNQ_HA_ROLE_MASTER; }
inline bool TNQ_IsStandby(const TNQ_LOCAL_S& ctx) { return ctx.work.CompWorkMode == TNQ_HA_ROLE_STANDBY; }
