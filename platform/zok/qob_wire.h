// The messages of the configuration framework. Both directions have one header, then the option data,
// then TLVs: a request's atoms, or a response's outcomes and records.
#pragma once

#include "zok/bytes.h"

namespace qob {

inline constexpr uint16_t kMsgKey = 256;

// The most that a response may hold.
inline constexpr size_t kMaxMsgLen = 1 << 20;

struct Header {
    be16 optionSize;
    uint8_t flags;  // ZOK_MSG_FLAG_ACK in a response
    uint8_t msgType;
    uint8_t transType;
    uint8_t reserved[3];
    be32 transNumber;  // a response repeats its request's
    be32 atomCount;    // of a request
    be32 retCode;      // of a response
};
static_assert(sizeof(Header) == 20);

enum TlvType : uint16_t {
    kAtom = 1,        // AtomHead, then at most one kRecord and any kCondition
    kRecord = 2,      // the record's bytes
    kCondition = 3,   // the field id in one byte, then the value
    kOpInfo = 4,      // OpInfo
    kList = 5,        // empty; the kListRecord that follow belong to it
    kListRecord = 6,  // the class id, then the record's bytes
};

struct AtomHead {
    be32 classId;
    be16 opCode;
    be16 sequence;
    be32 queryNum;
};
static_assert(sizeof(AtomHead) == 12);

struct OpInfo {
    be16 opCode;
    be16 sequence;
    be32 result;
};
static_assert(sizeof(OpInfo) == 8);

// The conditions of an inspection command: its row, up to two addresses and up to seven integers.
enum InspectField : uint8_t { kInspectRow = 1, kInspectAddress = 2, kInspectInteger = 3 };

// The class of the records in which an inspection's lines come back.
inline constexpr uint32_t kTextLineClass = 0;

}  // namespace qob
