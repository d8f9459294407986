// Message buffers: the packets that a socket's pipe delivers.
#pragma once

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
