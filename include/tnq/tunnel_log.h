// What a tunnel remembers of its last exchanges with BFD, fault detection and the tunnel agent, for
// the displays. Each log is a short list with the oldest record first, and owns its records.
#pragma once

#include "tnq/mpls.h"
#include "zok/list.h"

enum class LogDirection : uint8_t { None = 0, Sent = 1, Received = 2 };

struct TNQ_LOG_BFD_INFO_S {
    ListLink link;
    uint64_t timeMs;
    uint16_t msgType;
    LogDirection direction;
    uint8_t pst;
    uint8_t sessType;
    uint32_t tx;
    uint32_t rx;
    uint32_t mult;
    uint32_t mode;
    uint32_t exp;
    uint32_t retCode;
    uint32_t stId;
    uint32_t ftId;
    uint32_t prtlType;
    uint32_t reserved;  // as BFD's answer had it
    uint32_t vrId;
    uint32_t revBsid;

    // A session of the tunnel itself.
    Ipv4Addr dstAddr;
    Ipv4Addr srcAddr;
    uint8_t maskLen;

    // A session of one of its LSPs.
    uint8_t primaryFlag;
    uint8_t receivedPrimaryFlag;  // an add names the session twice
    uint8_t xcType;
    uint32_t xcId;
    uint32_t rcvXcId;
    uint32_t lspId;
    Ipv4Addr extTnlId;
    Ipv4Addr nextHop;
    uint32_t outIndex;
};

struct TNQ_LOG_GFD_INFO_S {
    ListLink link;
    uint64_t timeMs;
    uint8_t msgType;
    LogDirection direction;
    uint8_t state;
    uint32_t subState;
    uint32_t retCode;
    uint32_t xcId;
};

struct TNQ_LOG_TNLM_INFO_S {
    ListLink link;
    uint64_t timeMs;
    uint8_t operState;
    uint8_t crcState;
    uint8_t ifState;
    uint8_t colorEnable;
    uint32_t color;
};

using BfdLog = List<&TNQ_LOG_BFD_INFO_S::link>;
using GfdLog = List<&TNQ_LOG_GFD_INFO_S::link>;
using TnlmLog = List<&TNQ_LOG_TNLM_INFO_S::link>;
