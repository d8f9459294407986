// Message buffers: the packets that a socket's pipe delivers.
#pragma once

#include <array>

#include "zok/bytes.h"
#include "zok/zok.h"

struct MBUF_S;

struct MBUF_IP_INFO_S {
    uint32_t sourceAddress;
    uint32_t destinationAddress;
    uint16_t sourcePort;
    uint16_t destinationPort;
};

// Room that the caller lends the socket calls.
struct SOCK_SEND_SLOT_S {
    uint32_t words[3];
};
using SOCK_SEND_AREA = std::span<SOCK_SEND_SLOT_S>;
using SOCK_RECV_AREA = std::span<uint32_t>;

inline constexpr int32_t SOCK_RECEIVED = -3840;
inline constexpr int32_t SOCK_ERROR = -1;
inline constexpr int32_t SOCK_NO_DATA = 0;

// Takes the pipe's oldest packet, which the caller then destroys.
int32_t SOCK_RecvMbuf_fl(uint32_t pipeId, uint32_t flags, MBUF_S*& packet, uint32_t& handle, SOCK_RECV_AREA area);

enum MBUF_INFO_E : uint32_t { MBUF_INFO_IP = 2 };
// Null when the packet has none.
const MBUF_IP_INFO_S* MBUF_GetControlInfo(const MBUF_S& packet, MBUF_INFO_E kind);
size_t MBUF_GetTotalDataLength(const MBUF_S& packet);

// That piece of the packet; empty when it is longer than MBUF_MAX_CONTINUOUS or does not lie within.
inline constexpr size_t MBUF_MAX_CONTINUOUS = 1024;
Bytes MBUF_MakeMemoryContinuous_fl(MBUF_S& packet, size_t offset, size_t length, ZOK_MEM_HANDLE memory);

// Accepts null.
void MBUF_Destroy_fl(MBUF_S* packet);

// ---- Sending on a socket's pipe ----

// A socket as the socket service names it.
struct SOCK_ID_PAIR_S {
    uint32_t socketId;
    uint32_t pipeId;
};

inline constexpr int32_t SOCK_NO_MBUF = -3834;
inline constexpr int32_t MBUF_PIPE_CONGESTED = 0x224C1082;

// What the socket service needs to send a packet: for a raw-IP socket, the LSP that it goes into.
inline constexpr size_t SOCK_CTL_INFO_LEN = 72;
using SOCK_CTL_INFO_S = std::array<uint8_t, SOCK_CTL_INFO_LEN>;

// An empty buffer of `length` bytes for the socket; SOCK_NO_MBUF when none is left.
int32_t SOCK_MBufAlloc_fl(const SOCK_ID_PAIR_S& socket, uint32_t length, MBUF_S*& packet, ZOK_MEM_HANDLE memory);
ZOK_RESULT MBUF_CopyDataFromBufferToMBuf(MBUF_S& packet, uint32_t offset, uint32_t length, const uint8_t* data,
                                         ZOK_MEM_HANDLE memory);
// 0, or MBUF_PIPE_CONGESTED while the pipe has no room.
int32_t MBUF_TokenAlloc_fl(uint32_t pipeId, MBUF_S& packet, ZOK_MEM_HANDLE memory);
ZOK_RESULT SOCK_SetMbufCtlInfo_fl(MBUF_S& packet, const SOCK_CTL_INFO_S& control);
// The packet is the platform's once this succeeds.
ZOK_RESULT MBUF_Send_fl(uint32_t pipeId, MBUF_S* packet, SOCK_SEND_AREA area);
