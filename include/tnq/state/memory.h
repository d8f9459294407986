// The classes of objects that the component allocates. Each has a memory handle of its own.
#pragma once

#include <array>

#include "zok/zok.h"

enum class MemClass : uint8_t {
    Peer = 1,             // peer and verification records
    Job = 2,              // job control blocks
    OutSegment = 3,       // also ctrl blocks, log buffers, history alarms, continued verification
    Scratch = 4,          // temporary decode and log buffers
    TunnelCompanion = 5,  // groups, associated groups, original tunnels, binding SIDs, reverse-LSP data
    InSegment = 6,        // also FRR out-segments, LSP subscriptions, reverse associations, stick labels
    Subscription = 7,     // tunnel, route and ring subscriptions, subscriber lists, SRv6 SIDs
    BlockedRequest = 8,   // blocked BFD requests, CRC interfaces read back from the database
    ClientSend = 9,
    TimerPara = 10,
    MessageManager = 11,
    IndexPool = 12,
    Debug = 13,  // debug queries and conditions, event-log records
    Config = 14,
    Interface = 15,  // also next hops and configuration nodes of static LSPs
    Crc = 16,
    IfmCallback = 17,
    SlspmNode = 18,
    StaticLsp = 19,
    SectionAis = 20,
    Diagnostics = 21,  // health timers, drop-source tracking, the black box
    SlspmInterface = 22,
    RingEntry = 23,
    StaticCrLsp = 24,  // also alarms of static LSPs
    Ring = 25,         // ring control blocks, backup labels, an LSP's ring information
    Oam = 26,
    Session = 27,  // also egress tunnels of P2MP LSPs
    Gmpls = 28,
    LspAndTunnel = 29,
    BackupDb = 30,
    ConfigRestore = 31,
    Performance = 32,
    SrTp = 33,
    DataSync = 34,
    FesAnswer = 35,
    IfmTlv = 36,
    Spare = 37,
    Pipe = 38,
    Socket = 39,
    SelfPing = 40,
};

inline constexpr size_t TNQ_MEM_HANDLE_COUNT = 40;

// The id under which the platform knows a class's handle.
constexpr uint32_t TNQ_MemHandleId(MemClass memClass) { return 0x180000 + static_cast<uint32_t>(memClass); }

struct MemoryState {
    std::array<ZOK_MEM_HANDLE, TNQ_MEM_HANDLE_COUNT> handles;
    ZOK_MEM_HANDLE appHandle;
    uint8_t partition;
};
