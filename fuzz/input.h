// What the fuzzer feeds the router: a scene, and a few steps to be played in it.
//
//     input  u8 scene, steps
//     step   u8 kind, u8 options, u16 length, data
//
// Any bytes at all are an input. Inputs that once failed are kept in the tests, so no number here may change.
#pragma once

#include "sim/router/bus.h"

namespace fuzz {

// How the router stands before the first step. Its master works, with every peer in step.
enum Scene : uint8_t {
    kEmpty = 0,
    kWithObjects = 1,
    kWithStandby = 2,
    kWithOutput = 4,   // all debug switches are on, so that every text is formatted
    kWithOptions = 8,  // the product has quick deletes, a watch on the CPU and a limit on egress LSPs, and its
                       // boards restart in place and so keep a backup database
    kSceneBits = 15,
};

enum class Kind : uint8_t {
    // A message, whose bytes are the data. Each kind has a line in the harness's table of roads.
    HaControl,
    Support,
    Config,
    Timer,
    TimerLibrary,
    Pipe,
    Decongestion,
    Job,
    Tem,
    Rsvp,
    Engine,
    LabelAgent,
    ResourceManager,
    TunnelAgent,
    Partner,
    Rm4,
    Rm6,
    Arp,
    Ifm,
    Sla,
    BfdAgent,
    BfdAgentGfdi,
    TpOamAgentGfdi,
    TpOamAgentGtpoami,
    Fei,
    BackupDb,
    SocketService,
    MessagesEnd,

    // Something that happens around the component. The first byte of the data says how much, or to whom.
    Wait = 0x80,     // so many seconds, squared
    Mute,            // a bit for each peer whose own messages are lost from now on, so that the input speaks for it
    Congest,         // a bit for each peer that cannot be sent to from now on
    FailAllocation,  // the n-th from now
    StartStandby,
    LoseStandby,
    Failover,
    Switchover,
    StoreRow,  // u8 table type, u8 key length, the key, the value: a row written into the board's open database
    // A datagram on each pipe that the socket service offered the board: the addresses and ports of its sender
    // and its receiver (be32, be32, be16, be16), then its bytes.
    PipeDatagram,
    SoftReset,  // of the master, which keeps its backup database and so recovers from it
    EventsEnd,
};

inline constexpr uint8_t kEveryPeer = 0xFF;
inline constexpr uint8_t kPartnerOnly = 0x80;

enum Option : uint8_t {
    kSecondBoard = 1,  // the standby, until the roles change
    kOwnLength = 2,    // otherwise the header's length is made that of the data
    kOwnNumber = 4,    // otherwise the header's number is made the one that the board expects
    kHurried = 8,      // the next step follows before the router has settled
    kSenderShift = 4,  // above these: 0 for the proper sender, or the kind whose sender it is, plus 1
};

struct Step {
    Kind kind{};
    uint8_t options = 0;
    sim::Payload data;

    bool IsMessage() const { return kind < Kind::MessagesEnd; }
};

struct Input {
    static constexpr size_t kMaxSteps = 48;
    // The longest input that scripts/fuzz lets libFuzzer make or load: a longer seed would lose its end.
    static constexpr size_t kMaxBytes = 6000;

    static Input Decode(Bytes bytes);
    sim::Payload Encode() const;

    uint8_t scene = kEmpty;
    std::vector<Step> steps;
};

}  // namespace fuzz
