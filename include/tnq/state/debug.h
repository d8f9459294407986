// Debug switches and conditions, the object in hand, and the buffers of the debug output.
#pragma once

#include <span>

#include "tnq/keys.h"
#include "tnq/text.h"
#include "zok/kew.h"
#include "zok/list.h"

// Which fields of the debug object are known.
enum DebugField : uint32_t {
    TNQ_DBG_INGRESS = 1,
    TNQ_DBG_EGRESS = 2,
    TNQ_DBG_SESSION = 4,
    TNQ_DBG_LSP_ID = 8,
    TNQ_DBG_S2L_DESTINATION = 16,
};

// The tunnel or LSP that the message in hand is about.
struct DebugObject {
    uint16_t session;  // the tunnel id
    uint16_t lspId;
    Ipv4Addr ingress;
    Ipv4Addr egress;
    Ipv4Addr s2lDestination;
};

// 0 stands for any LSP id, ingress or egress.
struct DebugConditionKey {
    uint32_t level;
    uint16_t session;
    uint16_t lspId;
    Ipv4Addr ingress;
    Ipv4Addr egress;
};

inline int TNQ_CompareDebugSwtKey(const DebugConditionKey& a, const DebugConditionKey& b) {
    return CompareInOrder(a.level, b.level, a.session, b.session, a.lspId, b.lspId, a.egress, b.egress, a.ingress,
                          b.ingress);
}

struct DebugCondition {
    TreeLink link;
    DebugConditionKey key;
    bool sessionGiven;  // 0 is a valid tunnel id, so it cannot stand for any
};

struct DebugTunnelCondition {
    ListLink link;
    Ipv4Addr ingress;
    Ipv4Addr egress;
    uint16_t session;
    uint16_t lspId;
};

inline constexpr size_t TNQ_DEBUG_BUFFER_SIZE = 512;
inline constexpr size_t TNQ_TRACE_BUFFER_SIZE = 0x20000;

using DebugText = FixedText<TNQ_DEBUG_BUFFER_SIZE>;

struct DebugState {
    uint32_t TnqDbgSwitch;
    uint32_t DbgCondBitMap;  // of DebugField
    DebugObject object;
    Tree<&DebugCondition::link, &DebugCondition::key, TNQ_CompareDebugSwtKey> conditions;
    List<&DebugTunnelCondition::link> tunnelConditions;

    DebugText buffer;
    FixedText<64> conditionText;

    std::span<char> trace;  // allocated by the first trace line
    size_t traceOffset;
    bool IsTraceBufferFull;

    uint32_t addressTextCount;
    std::array<std::array<char, KEW_ADDR_TEXT_SIZE>, 5> addressTexts;

    struct QORDA_LIB_S* qordaHandle;
};
