// What all of the component's message interfaces share. Each interface's own layouts are in wire/.
#pragma once

#include "zok/bytes.h"
#include "zok/tlv.h"
#include "zok/yax.h"

using TNQ_TLV_HEADER_S = TlvHeader;

// A message's key: interface << 8 | sub-interface.
enum class Interface : uint16_t {
    HaControl = 32,
    Support = 36,
    BackupDb = 44,
    Config = 256,
    Rmi = 768,
    Tnlmi = 770,
    Tnqi = 771,
    Socket = 776,
    Ifm = 777,
    Zobani = 778,
    Gfdi = 779,
    Bfdi = 780,
    Fesi = 782,
    Tebwi = 789,
    Arpi = 806,
    Feii = 807,
    Tnqhai = 819,
    SocketData = 835,
    Job = 845,
    TimerLibrary = 870,
    Gtpoami = 910,
};

// The most that a peer may send in one platform message.
inline constexpr size_t TNQ_MAX_MSG_LEN = 5000;

// In the flags byte of a message header: this answers the message of the same type and number.
inline constexpr uint8_t TNQ_MSG_FLAG_ANSWER = 0x80;
