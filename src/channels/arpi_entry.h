// What is queued on the channel to an ARP agent, and the operation words under which it is queued.
#pragma once

#include "tnq/channel.h"
#include "tnq/wire/arpi.h"

enum class ArpiEntryKind : uint32_t { None = 0, Control = 1, SmoothData = 2, NextHop = 3, Response = 4 };

// Every entry begins so. ARPI's senders leave the number 0.
struct ArpiEntry {
    ArpiEntryKind kind;
    uint32_t transNum;
};

// The register, the begin and the end of a push, and their probes.
struct ArpiControlEntry : ArpiEntry {
    uint32_t msgType;  // 0 in the register
};

enum ArpStage : uint8_t { ARP_STAGE_DONE = 0, ARP_STAGE_NEXT_HOPS = 1 };

// The whole push to one agent: a cursor that is packed again for as long as it is ongoing.
struct ArpiSmoothEntry : ArpiEntry {
    TNQ_NHP_KEY_S cursor;
    uint32_t ifGroupId;
    uint32_t pid;
    ArpStage stage;  // ARP_STAGE_NEXT_HOPS while there are more to pack
    bool ongoing;    // packed again for the next batch
};

// One next hop pushed as it changes, or the probe that matches its acknowledgement.
struct ArpiNextHopEntry : ArpiEntry {
    uint32_t msgType;
    uint32_t outIfIndex;
    Ipv4Addr nextHop;
    uint32_t pid;
    uint16_t tlvType;  // TLV_ARPPI_ADD_NHP or TLV_ARPPI_DEL_NHP
};

inline constexpr uint32_t ARPI_OPER_REGISTER = MakeOper(MSG_ARPPI_REGISTER);
inline constexpr uint32_t ARPI_OPER_PUSH_BEGIN = MakeOper(MSG_ARPPI_PUSH_DATA_BEGIN);
inline constexpr uint32_t ARPI_OPER_PUSH_DATA = MakeOper(MSG_ARPPI_PUSH_DATA, TLV_ARPI_NEXT_HOP);
inline constexpr uint32_t ARPI_OPER_PUSH_END = MakeOper(MSG_ARPPI_PUSH_DATA_END);
inline constexpr uint32_t ARPI_OPER_REAL_PUSH = MakeOper(MSG_ARPPI_REAL_PUSH_DATA);

inline constexpr uint16_t ARPI_SPACE_UNUSED = 0x2601;
inline constexpr uint16_t ARPI_SPACE_DATA = 0x2602;
inline constexpr uint16_t ARPI_SPACE_CONTROL = 0x2603;  // and the next hops pushed as they change
