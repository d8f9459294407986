// The types of the component's timers, and what a timer carries back to its callback.
#pragma once

#include "tnq/keys.h"
#include "zok/hozun.h"

enum class TimerType : uint32_t {
    // The reliable message manager starts these itself, under the types that a channel gives it.
    TemResend = 4,
    TemNullMsg1 = 5,
    TemNullMsg2 = 6,
    RsvpResend = 7,
    RsvpNullMsg1 = 8,
    RsvpNullMsg2 = 9,
    NullMsg1 = 10,
    NullMsg2 = 11,
    Resend = 12,

    Verify = 21,
    BatchBackup = 22,
    EventLogRestrain = 23,
    FlowRelease = 24,
    BiSlspWalk = 25,
    TnlmDelay = 26,
    Rm4ApplyService = 27,
    StaticCrLspWalk = 28,
    SlspmSendAlarm = 29,
    RingWalk = 30,
    LoopbackAlarm = 31,
    LogStatistic = 32,
    SendAlarm = 33,
    PatchOnce = 34,
    PatchPeriod = 35,
    KotOpenDb = 37,
    KotReBackup = 38,
    KotDisplay = 39,
    KotBatchBackup = 40,
    KotTableWaiting = 41,
    KotTableRetry = 42,
    KotRecoverMonitor = 43,
    WaitBfdState = 44,
    TunnelWaitBfdState = 45,
    FesFastDel = 46,
    ObjAgingLog = 47,
    PatchResv = 48,
    VerifyDelay = 49,
    Rm6ApplyService = 50,
    FrrDelayDownload = 51,
    BindingSidRetry = 52,
    HealthLog = 53,
    FlowCtrlLog = 54,
    FlowCtrlSampling = 55,
    StandbyLspBfdDelay = 56,
    PatchLoadState = 57,
    SocketRegister = 58,
    SocketCreate = 59,
    SelfPingWlDelayDel = 60,
    SelfPingDiscrete = 61,
    SelfPingDuration = 62,
    SelfPingSendPkt = 63,
    AssociatedGroupSwitch = 64,
    SelfPingDelayRelease = 65,
    DelayStopSocket = 66,
    DelayTrackSource = 67,
    FesTableState = 68,
    ProducersCompState = 69,
    DelayDelRing = 70,
    HealthBatchBackup = 71,
    BfdReplay = 72,
};
inline constexpr uint32_t TNQ_TIMER_TYPE_COUNT = 73;

// The session request that a hot-standby LSP's delay holds back.
struct BfdDelayedRequest {
    uint32_t ftId;
    uint32_t stId;
    int8_t primaryFlag;
    uint8_t oldMode;
};

// The key by which a callback finds the timer's owner again; never a pointer, for the owner may be gone.
struct TNQ_TIMER_PARA_S {
    uint32_t id;    // a PID, an index, a label or a code
    uint32_t kind;  // where the id alone is not enough
    union {
        TNQ_LSP_KEY_S lsp;
        TNQ_TUNNEL_KEY_S tunnel;
        BfdDelayedRequest bfdRequest;
    };
};
