// The records of the peer components, and the reliable-message library that serves their channels.
#pragma once

#include "tnq/peer.h"

// A client's turn in continued verification.
struct VerifyTurn {
    ListLink link;
    uint32_t pid;
};

// The socket service has no record, only these.
struct SocketPeer {
    uint32_t pid;
    Channel channel;
    HA_PARTNER_STATE_E partnerState;
    uint64_t lastChangeTick;
};

// When the end of a pass was last sent to each kind of peer.
struct PassEndTicks {
    uint64_t fes;
    uint64_t zoban;
    uint64_t resm;
    uint64_t tnlm;
    uint64_t standby;
    uint64_t bfd;
    uint64_t arp;
};

// What the receiver of the ARP agents' messages did not act on.
struct ArpiRefusals {
    uint32_t whileUnavailable;
    uint32_t untimelyBeginAnswers;  // outside ACTIVE_SMOOTH_STATE_START
    uint32_t untimelyEndAnswers;    // outside ACTIVE_SMOOTH_STATE_END
};

struct PeerState {
    struct QWIXT_LIB_S* mmgrLib;
    Channel supportChannel;

    TNQ_COMP_INFO_S tem;
    TNQ_COMP_INFO_S resm;
    TNQ_COMP_INFO_S zoban;
    TNQ_COMP_INFO_S tnlm;
    TNQ_COMP_INFO_S rm4;
    TNQ_COMP_INFO_S rm6;
    TNQ_COMP_INFO_S slspm;
    TNQ_COMP_INFO_S partner;  // the instance on the other board
    GfdPeer gfd;
    GtpoamPeer gtpoam;
    IfmPeer ifm;
    SocketPeer socket;

    // The lists have the newest first.
    List<&TNQ_RSVP_INFO_S::link> rsvp;
    List<&TNQ_FES_INFO_S::link> fes;
    List<&TNQ_SLA_COMP_INFO_S::link> sla;
    Tree<&TNQ_FEI_COMP_NODE_S::byPid, &TNQ_FEI_COMP_NODE_S::pid> fei;
    Tree<&TNQ_ARP_COMP_NODE_S::byPid, &TNQ_ARP_COMP_NODE_S::pid> arp;

    // A job that builds waits for the end of the job that is tearing the same things down.
    bool ifmSubscribeDeferred;
    bool crcBfdCreateDeferred;

    uint32_t gfdiSender;  // of the fault-detection message in hand, else 0
    bool GfdCollectComplete;
    uint32_t bfdiDrops;  // received while the BFD agent or the TP OAM agent was unavailable
    uint32_t gfdiDrops;  // likewise, from either fault-detection peer
    uint32_t feiiDrops;  // likewise, from a forwarding-engine instance
    uint32_t gfdInfoCompletes;
    uint32_t bfdBatchStops;            // BFD and TP OAM batch packs that ended because the next object did not fit
    uint32_t crcBfdAnswerFaults;       // malformed answers about CRC sessions
    uint32_t crcBfdAddRefusals;        // CRC sessions that the BFD agent failed to create
    uint32_t crcBfdAnswerOrphans;      // answers about CRC sessions of tunnels or LSPs that are gone
    uint32_t gfdUnknownTunnels;        // fault-detection reports about tunnels that are gone
    uint32_t gtpoamHeldDeleteAnswers;  // session deletes acknowledged while the tunnel still subscribes
    // Cancellations of a GTPOAM batch's queued begin, data and end that the channel refused.
    struct {
        uint32_t begin, data, end;
    } gtpoamFailedCancels;
    bool zobanStateNotified;
    PassEndTicks passEndTicks;

    List<&VerifyTurn::link> verifyTurns;  // the next client to be asked comes first

    struct DS_LIB_S* dataSyncLib;
    struct PM_LIB_S* performanceLib;

    ArpiRefusals arpi;

    uint32_t unknownPids;
    uint32_t rsvpMisses;
    uint32_t unreadableStatuses;
    uint32_t statusesIgnoredOnStandby;
};
