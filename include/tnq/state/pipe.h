// The component's pipes, their buffers, and the sockets whose packets they carry. The socket service's
// PID and availability are with the other peers'.
#pragma once

#include <array>

#include "zok/hozun.h"
#include "zok/list.h"
#include "zok/mbuf.h"

enum TNQ_SOCKET_HANDLE_E : uint32_t { TNQ_SEND_SOCKET = 0x10101010, TNQ_RECV_SOCKET = 0xA0A0A0A0 };

inline constexpr uint32_t TNQ_SOCKET_STATE_PIPE_FAILED = 5;

// The last events of a state machine, each (code << 16) + value.
struct TNQ_SOCK_TRACE_INFO_S {
    uint32_t next;
    std::array<uint32_t, 32> entries;
};

enum TNQ_SOCKET_TYPE_E : uint32_t { TNQ_SOCKET_TYPE_UDP = 2, TNQ_SOCKET_TYPE_RAW_IP = 3 };

struct TNQ_SOCKET_CB_S {
    TNQ_SOCKET_HANDLE_E handle;
    uint32_t socketId;  // also the service id with which its pipe is opened
    uint32_t pipeId;
    uint32_t state;
    bool congested;
    uint8_t AgingState;
    uint32_t BackupVerNum;
    uint32_t detachTransNum;  // on the standby, of the master's detach that waits for its answer
    TNQ_SOCKET_TYPE_E type;
    uint32_t localAddr;  // the LSR id when the block was last initialised
    uint16_t localPort;
    uint16_t remotePort;
    uint32_t congestionCount;
    HOZUN_TIMER createTimer;
    bool pipeReopened;  // on the standby, since its last attach: a refused pipe was opened again
    TNQ_SOCK_TRACE_INFO_S trace;
};

// A pipe that a peer opened towards the component; a socket's receive pipe has its socket id as service id.
struct TNQ_PASSIVE_PIPE_CB_S {
    ListLink link;
    uint32_t peerCid;
    uint32_t serviceId;
    uint32_t pipeId;
};

// From this state of the socket-service machine on, the component is registered.
inline constexpr uint32_t TNQ_SOCK_COMP_REGISTERED = 2;

struct SocketStatistics {
    uint32_t sendMsgCount;
    uint32_t sendMsgErrCount;
    uint32_t recvMsgCount;
    uint32_t recvMsgErrCount;
    uint32_t sendPipeCount;
    uint32_t recvPipeCount;
    uint32_t recvPipeDropCount;
    uint32_t recvInvalidPipeCount;
    uint32_t mallocMbufErrCount;
    uint32_t copyMbufErrCount;
};

struct PipeState {
    Buffer receiveBuffer;
    SOCK_SEND_AREA sendArea;
    SOCK_RECV_AREA receiveArea;
    uint8_t packetsPerCall = 20;
    uint32_t receiveListLimit = 8000;  // of self-ping packets that wait for their job

    uint32_t sockCompState;
    SocketStatistics statistics;

    TNQ_SOCKET_CB_S sendSocket;
    TNQ_SOCKET_CB_S receiveSocket;
    List<&TNQ_PASSIVE_PIPE_CB_S::link> passivePipes;
    uint32_t sockCid;  // the socket service's component id, 0 until registration found it
    TNQ_SOCK_TRACE_INFO_S compTrace;
    HOZUN_TIMER registerTimer;
    HOZUN_TIMER delayStopTimer;
    uint32_t errorAnswers;      // of the socket service
    uint32_t unknownHandles;    // messages naming a socket that has no block
    uint32_t unparsedMessages;  // and the next two, of the socket service's messages
    uint32_t unverifiedMessages;
    uint32_t unsupportedMessages;

    uint32_t failedOpens;
    uint32_t reopens;
    uint32_t failedCloses;
    uint32_t unknownMessages;
};
