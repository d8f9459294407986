// What is queued on the channel to an ARP agent.
#pragma once

#include "tnq/channel.h"
#include "tnq/wire/arpi.h"

enum class ArpiEntryKind : uint32_t { None = 0, Control = 1, SmoothData = 2 };

struct ArpiEntry {
    ArpiEntryKind kind;
};

enum ArpStage : uint8_t { ARP_STAGE_DONE = 0, ARP_STAGE_NEXT_HOPS = 1 };

// The whole push to one agent: a cursor that is packed again for as long as it is ongoing.
struct ArpiSmoothEntry : ArpiEntry {
    TNQ_NHP_KEY_S cursor;
    uint32_t ifGroupId;
    uint32_t pid;
    ArpStage stage;
    bool ongoing;
};

inline constexpr uint32_t ARPI_OPER_PUSH_BEGIN = MakeOper(MSG_ARPPI_PUSH_DATA_BEGIN);
inline constexpr uint32_t ARPI_OPER_PUSH_DATA = MakeOper(MSG_ARPPI_PUSH_DATA, TLV_ARPI_NEXT_HOP);
inline constexpr uint32_t ARPI_OPER_PUSH_END = MakeOper(MSG_ARPPI_PUSH_DATA_END);
