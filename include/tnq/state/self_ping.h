// Self-ping: the runs that probe LSPs, the white list of the receive socket, and the probes that came back
// and wait for their job. A run is known by its session id, which is also the payload of its probes.
#pragma once

#include "tnq/keys.h"
#include "tnq/lsp.h"
#include "tnq/request_fields.h"
#include "zok/avl.h"
#include "zok/hozun.h"
#include "zok/list.h"

// Ordered as the 8 bytes of the probe's payload: LSP id, tunnel id, then the random word.
inline int TNQ_SelfPingKeyCompare(const TNQ_SELFPING_SESSION_ID_S& a, const TNQ_SELFPING_SESSION_ID_S& b) {
    return CompareInOrder(a.lspId, b.lspId, a.tunnelId, b.tunnelId, a.random, b.random);
}

// What a probe is built from, with the probe itself once built.
struct TNQ_SOCKET_PKT_INFO_S {
    uint32_t lspXcIndex;
    uint32_t fTunnelId;
    uint32_t localAddr;   // the LSP's sender, this router
    uint32_t remoteAddr;  // the LSP's egress
    uint16_t length;
    uint8_t* packet;
};

// An LSP's probing while it is set up or runs; owned by the LSP.
struct TNQ_SELFPING_NODE_S {
    TreeLink bySession;
    TreeLink inWhiteList;
    bool whiteListed;  // linked into its white-list node
    TNQ_SELFPING_SESSION_ID_S sessionId;
    Ipv4Addr ingress;  // the extended tunnel id of the LSP's key
    Ipv4Addr egress;
    HOZUN_TIMER discreteTimer;  // also the delay of the release
    bool releasing;             // the slot above holds the delay of the release
    HOZUN_TIMER durationTimer;
    HOZUN_TIMER sendPacketTimer;
    TNQ_SOCKET_PKT_INFO_S* probe;  // from the first probe on
    // The LSP that holds the node. Its key need not be the one that the session id and the two LSR ids spell: a
    // sender other than the ingress, an XC index, or a session id that the master backed up for another LSP.
    TNQ_LSP_CB_S* owner;
};

struct TNQ_SELFPING_WL_KEY_S {
    uint32_t localAddr;  // the ingress LSR id
    uint32_t remoteAddr;
    uint16_t localPort;
    uint16_t remotePort;
};

inline int TNQ_CompareSelfPingWl(const TNQ_SELFPING_WL_KEY_S& a, const TNQ_SELFPING_WL_KEY_S& b) {
    return CompareInOrder(a.localAddr, b.localAddr, a.remoteAddr, b.remoteAddr, a.localPort, b.localPort, a.remotePort,
                          b.remotePort);
}

using WhiteListSessions =
    Tree<&TNQ_SELFPING_NODE_S::inWhiteList, &TNQ_SELFPING_NODE_S::sessionId, TNQ_SelfPingKeyCompare>;

// One inet session of the receive socket: the pair of LSR ids whose probes it lets in.
struct TNQ_SELFPING_WL_NODE_S {
    TreeLink link;
    WhiteListSessions WLSelfPingTree;
    TNQ_SELFPING_WL_KEY_S key;
    HOZUN_TIMER DelayDelTimer;
    uint32_t MsgSn;  // of the last option message queued for the key
    bool IsDeleting;
    bool AddFlag;          // an add has gone out
    uint32_t addSocketId;  // the receive socket that it went to; a socket made anew has none of the adds
};

// A probe that came back, waiting for its job.
struct TNQ_SELFPING_RECV_NODE_S {
    ListLink link;
    uint32_t localLsrId;
    uint32_t sourceAddress;
    TNQ_SELFPING_SESSION_ID_S sessionId;
};

using SelfPingSessions = Tree<&TNQ_SELFPING_NODE_S::bySession, &TNQ_SELFPING_NODE_S::sessionId, TNQ_SelfPingKeyCompare>;
using SelfPingWhiteList = Tree<&TNQ_SELFPING_WL_NODE_S::link, &TNQ_SELFPING_WL_NODE_S::key, TNQ_CompareSelfPingWl>;

// The LSPs that have a result record, in the order of the LSP trees, so that a display by conditions that fix
// no leading field of the key passes over these alone.
using LspsWithSelfPingInfo = Tree<&TNQ_LSP_CB_S::withSelfPingInfo, &TNQ_LSP_CB_S::key, TNQ_CompareLspKey>;

struct SelfPingState {
    SelfPingSessions sessions;
    LspsWithSelfPingInfo lspsWithInfo;
    SelfPingWhiteList whiteList;
    List<&TNQ_SELFPING_RECV_NODE_S::link> received;

    uint32_t refusedStarts;  // while the socket service was not ready
    uint32_t refusedPackets;
    uint32_t failedPacketAllocations;
};
