// The record of a peer component. Every peer has the common part, TNQ_COMP_INFO_S; some kinds extend it.
//
// A record has two states that are easy to confuse. `partnerState` is whether the HA framework says the
// peer is alive; `commState` is how far the peer and TNQ have come in registering with each other.
#pragma once

#include <array>

#include "tnq/result.h"
#include "zok/beq.h"
#include "zok/hozun.h"
#include "zok/kew.h"
#include "zok/list.h"

// A reliable channel (tnq/channel.h); null is none.
using Channel = struct QWIXT_INSTANCE_S*;

enum class CompType : uint32_t {
    Tem = 0x700,
    Rsvp = 0x701,
    Fes = 0x702,
    Zoban = 0x703,
    Resm = 0x704,
    Tnlm = 0x705,
    Sem = 0x706,
    BackupTnq = 0x707,  // the partner instance, seen from the master
    MasterTnq = 0x708,  // and from the standby
    Sla = 0x709,
    Bfd = 0x70A,
    Gfd = 0x70B,
    Vtem = 0x70C,
    Vtnlm = 0x70D,
    Rm4 = 0x70E,
    Gtpoam = 0x70F,
    Ifm = 0x710,
    Slspm = 0x711,
    Fei = 0x712,
    VtemAp = 0x713,
    Arp = 0x714,
    Rm6 = 0x715,
    Sock = 0x716,
};

enum class CommState : uint32_t {
    None = 0,
    TNQ_COMP_STATE_UNAVAILABLE = 1,
    TNQ_COMP_STATE_REGISTERING = 2,
    TNQ_COMP_STATE_NORMAL = 3,  // registered
};

// TNQ re-sends its objects to a server.
enum ACTIVE_SMOOTH_STATE_E : uint8_t {
    ACTIVE_SMOOTH_STATE_INIT = 0,
    ACTIVE_SMOOTH_STATE_START = 1,
    ACTIVE_SMOOTH_STATE_DOING = 2,
    ACTIVE_SMOOTH_STATE_END = 3,
    ACTIVE_SMOOTH_STATE_FINISHED = 4,
};

// A client re-sends its objects to TNQ.
enum PASSIVE_SMOOTH_STATE_E : uint8_t {
    PASSIVE_SMOOTH_STATE_NONE = 0,
    PASSIVE_SMOOTH_STATE_REQUEST = 17,
    PASSIVE_SMOOTH_STATE_START = 18,
    PASSIVE_SMOOTH_STATE_DOING = 19,
    PASSIVE_SMOOTH_STATE_AGING = 20,
    PASSIVE_SMOOTH_STATE_END = 21,
};

// Why objects are being re-sent. Only the standby's record of its master knows Aging.
enum class SmoothReason : uint8_t { None = 0, Smooth = 1, Verification = 2, Aging = 3 };

// For logs, of the P2P table and of the P2MP table.
constexpr const char* TNQ_P2pReasonText(SmoothReason reason) {
    if (reason == SmoothReason::Smooth) return "P2P smooth";
    return reason == SmoothReason::Verification ? "P2P verification" : "P2P NONE";
}
constexpr const char* TNQ_P2mpReasonText(SmoothReason reason) {
    if (reason == SmoothReason::Smooth) return "P2MP smooth";
    return reason == SmoothReason::Verification ? "P2MP verification" : "P2MP NONE";
}

enum class FlowCtrlState : uint8_t { Never = 0, On = 1, Released = 2 };

// What one verification with a client found, for one kind of object.
struct VerifyCounts {
    uint32_t verified;
    uint32_t added;
    uint32_t modified;
    uint32_t deleted;
    uint32_t refused;  // tunnels with another FtId, LSPs that were not up
};

// One smoothing or verification with a client. It is finished once its end has a month.
struct TNQ_PEER_SMOOTH_RECORD_S {
    ZOK_SYSTIME_S begin;
    ZOK_SYSTIME_S end;
    VerifyCounts tunnels;
    VerifyCounts tunnelGroups;
    VerifyCounts egressOam;
    VerifyCounts inSegments;
    VerifyCounts outSegments;
    VerifyCounts leaves;
    VerifyCounts lsps;
    VerifyCounts associatedGroups;
};

// A ring: the cycle in progress and the ten before it.
struct TNQ_VFY_INFO_S {
    std::array<TNQ_PEER_SMOOTH_RECORD_S, 11> slots;
};

// Cleared together. Displays know them by position, counted from 1.
struct PeerCounters {
    uint32_t refusedRequests;  // of clients, because this server was unavailable
    uint32_t decodeErrors;     // TNQ_ERR_MSG_LENGTH
    uint32_t refusals;         // TNQ_ERR_REFUSED
    uint32_t sequenceErrors;   // TNQ_ERR_SEQUENCE
    uint32_t batchMsgsSent;
    uint32_t batchTlvsReceived;
    uint32_t agedObjects;
    uint32_t unknownTlvs;
    uint32_t unhandledBatchTlvs;
};

struct TNQ_COMP_INFO_S {
    uint32_t pid;     // 0 until it is known
    uint32_t cid;     // of the partner instance, which shares this instance's PID
    Channel channel;  // for GFD and GTPOAM the client channel
    HA_PARTNER_STATE_E partnerState;
    CompType type;
    CommState commState;
    uint32_t receivedMsgs;  // counted before any check
    PeerCounters counters;
    uint64_t lastChangeTick;  // of availability or of a smooth state

    ACTIVE_SMOOTH_STATE_E ucSmoothState;             // of the P2P table, where a peer has two
    ACTIVE_SMOOTH_STATE_E ucP2mpSmoothState;         // FES and TNLM
    ACTIVE_SMOOTH_STATE_E ucStaticLabelSmoothState;  // ZOBAN
    PASSIVE_SMOOTH_STATE_E ucPassiveSmoothState;
    SmoothReason ucProcState;  // goes with ucSmoothState, or for a client with ucPassiveSmoothState
    SmoothReason ucProcP2mpState;
    SmoothReason ucStaticLabelProcState;
    SmoothReason ucActiveProcState;                    // TEM: goes with ucSmoothState
    std::array<SmoothReason, 2> aucProducerProcState;  // TNLM: of producer kinds 1 and 2
    uint32_t uiSmoothNum;  // smoothings begun; objects that a client confirms are stamped with it
    uint32_t uiLastVerifyTransNum;

    // When the last two verifications with a server began and ended.
    std::array<ZOK_SYSTIME_S, 2> astVeriBeginTime;
    std::array<ZOK_SYSTIME_S, 2> astVeriEndTime;
    uint8_t ucVeriSlot;
    bool ucVeriBeginMarked;

    TNQ_VFY_INFO_S* verifyLog;  // TEM and RSVP; may be null
    uint8_t verifyLogSlot;
    uint8_t ucSubVerifyFlag;  // TNQ_SUB_VERIFY_ON or TNQ_SUB_VERIFY_ALL; the standby takes part when not 0

    FlowCtrlState ucFlowCtrlState;
    uint32_t uiFlowCtrlBeginTime;  // seconds; 0 while there is none
    uint32_t uiFlowCtrlTotalTime;  // seconds in this sampling period
    HOZUN_TIMER flowCtrlLogTimer;
    HOZUN_TIMER flowCtrlSampleTimer;
};

// A client in the first state takes part in continued verification, one client at a time; in the second it
// is asked at each start of a whole verification.
inline constexpr uint8_t TNQ_SUB_VERIFY_ON = 1;
inline constexpr uint8_t TNQ_SUB_VERIFY_ALL = 2;

inline bool TNQ_IsAvailable(const TNQ_COMP_INFO_S& peer) { return peer.partnerState == HA_PARTNER_STATE_AVAILABLE; }

// The two clients that signal tunnels and LSPs, and have to register before they are heard.
inline bool TNQ_IsTemOrRsvp(const TNQ_COMP_INFO_S& peer) {
    return peer.type == CompType::Tem || peer.type == CompType::Rsvp;
}

inline void TNQ_SetSmoothState(TNQ_COMP_INFO_S& peer, ACTIVE_SMOOTH_STATE_E state) {
    peer.ucSmoothState = state;
    peer.lastChangeTick = KEW_GetCpuTick();
}

inline void TNQ_SetPassiveSmoothState(TNQ_COMP_INFO_S& peer, PASSIVE_SMOOTH_STATE_E state) {
    peer.ucPassiveSmoothState = state;
    peer.lastChangeTick = KEW_GetCpuTick();
}

// The record of the cycle in progress, or null.
inline TNQ_PEER_SMOOTH_RECORD_S* TNQ_CurrentSmoothRecord(const TNQ_COMP_INFO_S& peer) {
    return peer.verifyLog ? &peer.verifyLog->slots[peer.verifyLogSlot] : nullptr;
}

// Counts what a receiver's handler answered, if it is one of the results that are counted.
inline void TNQ_CountMsgResult(TNQ_COMP_INFO_S& peer, Result result) {
    if (result == TNQ_ERR_MSG_LENGTH) ++peer.counters.decodeErrors;
    if (result == TNQ_ERR_REFUSED) ++peer.counters.refusals;
    if (result == TNQ_ERR_SEQUENCE) ++peer.counters.sequenceErrors;
}

enum class FesServiceState : uint8_t { Available = 0, Unavailable = 1 };
enum class FastDelState : uint8_t { None = 0, Running = 1, Finished = 2, TimedOut = 3 };

// A forwarding agent.
struct TNQ_FES_INFO_S : TNQ_COMP_INFO_S {
    ListLink link;
    bool ucP2pSubState;  // it has subscribed to the table
    bool ucP2mpSubState;
    FesServiceState ucServiceState;
    FastDelState ucFastDelState;
    HOZUN_TIMER fastDelTimer;
    HOZUN_TIMER tableStateTimer;
};

inline constexpr uint8_t TNQ_RSVP_SMOOTH_PENDING = 0x01;

// An RSVP-TE instance.
struct TNQ_RSVP_INFO_S : TNQ_COMP_INFO_S {
    ListLink link;
    uint8_t RsvpSmoothFlag;  // TNQ_RSVP_SMOOTH_PENDING from a switchover until it has re-sent its LSPs
};

// An OAM agent.
struct TNQ_SLA_COMP_INFO_S : TNQ_COMP_INFO_S {
    ListLink link;
};

// A forwarding-engine instance.
struct TNQ_FEI_COMP_NODE_S : TNQ_COMP_INFO_S {
    TreeLink byPid;
    uint32_t uiExpReportSn;  // what follows its last data message
    uint32_t uiExpBatchSn;
};

struct TNQ_ARP_COMP_NODE_S : TNQ_COMP_INFO_S {
    TreeLink byPid;
    uint32_t uiIfGroupId;  // the interface group that it serves
};

// How every request begins that waits for room in the BFD agent's session table.
struct BlockedBfdRequest {
    ListLink link;
};

struct BlockedBfdList {
    List<&BlockedBfdRequest::link> requests;
    uint8_t fullFlag;         // as the last notice of a full table gave it: 1 full, anything else room
    HOZUN_TIMER replayTimer;  // runs while a replay has more to send
};

// The fault-detection component, which is also the BFD agent.
struct GfdPeer : TNQ_COMP_INFO_S {
    Channel bfdi;
    Channel gfdi;
    BlockedBfdList blockedLspSessions;
    BlockedBfdList blockedCrcSessions;
    // The sequence numbers that the last BATCH_UPDATE_BEGIN and BATCH_UPDATE_END went out with.
    uint32_t smoothBeginNumber;
    uint32_t smoothEndNumber;
};

struct GtpoamPeer : TNQ_COMP_INFO_S {
    Channel gtpoami;
    Channel gfdi;
};

// A change of PID or status writes one of the first three whole, which clears the registration bits.
enum IfmState : uint32_t {
    IFM_STATE_NO_PID = 0,
    IFM_STATE_PID_KNOWN = 1,
    IFM_STATE_AVAILABLE = 2,
    IFM_STATE_REGISTERED = 0x1000,         // it has acknowledged TNQ's registration
    IFM_STATE_REGISTER_ANSWERED = 0x2000,  // TNQ has answered its registration
};

// The interface manager. Its `state` is what counts; `partnerState` only follows it.
struct IfmPeer : TNQ_COMP_INFO_S {
    uint32_t state;  // IfmState bits
};

inline void TNQ_SetIfmState(IfmPeer& ifm, IfmState state) {
    ifm.state = state;
    ifm.partnerState = state == IFM_STATE_AVAILABLE ? HA_PARTNER_STATE_AVAILABLE : HA_PARTNER_STATE_UNAVAILABLE;
}
