// The component's pipes, their buffers, and the sockets whose packets they carry. The socket service's
// PID and availability are with the other peers'.
#pragma once

#include <array>

#include "zok/mbuf.h"

enum TNQ_SOCKET_HANDLE_E : uint32_t { TNQ_SEND_SOCKET = 0x10101010, TNQ_RECV_SOCKET = 0xA0A0A0A0 };

inline constexpr uint32_t TNQ_SOCKET_STATE_PIPE_FAILED = 5;
inline constexpr uint8_t TNQ_STANDBY_SOCKET_INITIAL = 0;

struct TNQ_SOCKET_CB_S {
    TNQ_SOCKET_HANDLE_E handle;
    uint32_t socketId;  // also the service id with which its pipe is opened
    uint32_t pipeId;
    uint32_t state;
    bool congested;
    uint8_t standbyState;
    uint8_t AgingState;
    uint32_t BackupVerNum;
    uint32_t detachTransNum;  // on the standby, of the master's detach that waits for its answer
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

    uint32_t failedOpens;
    uint32_t reopens;
    uint32_t failedCloses;
    uint32_t unknownMessages;
};
