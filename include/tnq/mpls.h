// The words that every subsystem shares: addresses, labels, indexes, the role of this router on an
// LSP, and the bits that tell the kinds of tunnels and LSPs apart.
//
// IPv4 addresses and LSR ids are plain numbers in host order; IPv6 addresses and SIDs are bytes in
// network order. The enumerations have the width of their wire fields and carry whatever value a
// peer sent, so a switch over one still needs its default.
#pragma once

#include <array>
#include <cstdint>

using Ipv4Addr = uint32_t;
using Ipv6Addr = std::array<uint8_t, 16>;

inline constexpr uint32_t TNQ_INVALID_INDEX = 0xFFFFFFFF;  // FtIds and segment indexes
inline constexpr uint32_t TNQ_INVALID_IFINDEX = 0xFFFFFFFF;
inline constexpr uint32_t TNQ_INVALID_LABEL = 0xFFFFFFFF;

inline constexpr uint32_t TNQ_EXPLICIT_NULL_LABEL = 0;
inline constexpr uint32_t TNQ_IMPLICIT_NULL_LABEL = 3;
inline constexpr uint32_t TNQ_MAX_SPECIAL_LABEL = 15;

// Special labels are never allocated or counted.
constexpr bool IsSpecialLabel(uint32_t label) { return label <= TNQ_MAX_SPECIAL_LABEL; }

// For optional labels and ids, which peers leave either zero or all ones.
constexpr bool IsGiven(uint32_t value) { return value != 0 && value != 0xFFFFFFFF; }

// The LSR role: where this router lies on an LSP. A bud is transit and egress of one P2MP LSP.
enum class NodeRole : uint8_t { None = 0, Ingress = 1, Transit = 2, Egress = 4, Bud = 8 };

// Which LSP of a tunnel is meant. Four roles name a slot; the other two are looked up.
enum SlotRole : uint8_t {
    IF_TNQI_LSP_ROLE_PRIMARY = 0,
    IF_TNQI_LSP_ROLE_SECONDARY = 1,  // hot standby
    IF_TNQI_LSP_ROLE_WORKING = 3,    // the one that carries the traffic
    IF_TNQI_LSP_ROLE_PRIMARY_MBB = 4,
    IF_TNQI_LSP_ROLE_SECONDARY_MBB = 5,
    IF_TNQI_LSP_ROLE_STANDBY = 6,  // the one that does not
};

// What a reverse LSP is to its tunnel, in TEM's own codes, which are not the slot roles. Another value is
// carried as it came.
enum class ReverseLspRole : uint8_t { Other = 0, Primary = 1, HotStandby = 2 };

// Bits of a tunnel's TnnlType. They are not its key type: an SR-TE tunnel has a P2P key.
enum TunnelTypeBit : uint16_t {
    TNQ_TNNL_TYPE_P2P = 0x0001,
    TNQ_TNNL_TYPE_BIDIRECTIONAL = 0x0002,
    TNQ_TNNL_TYPE_P2MP = 0x0004,
    TNQ_TNNL_TYPE_GMPLS = 0x0008,
    TNQ_TNNL_TYPE_BYPASS = 0x0010,
    TNQ_TNNL_TYPE_AUTO_BYPASS = 0x0020,
    TNQ_TNNL_TYPE_RESERVED = 0x0040,  // only passed on to the tunnel agent
    TNQ_TNNL_TYPE_IPV6 = 0x0200,
    TNQ_TNNL_TYPE_AUTO_PRIMARY = 0x0800,
    TNQ_TNNL_TYPE_SRTE = 0x2000,
    TNQ_TNNL_TYPE_SRH = 0x8000,
};

// Bits of a tunnel's TunnelFlag.
enum TunnelFlagBit : uint8_t {
    TNQ_TUNNEL_FLAG_ORIGINAL = 0x08,  // the original tunnel of an associated group
    TNQ_TUNNEL_FLAG_SPLIT = 0x10,     // one of its split tunnels
    TNQ_TUNNEL_FLAG_SHUT_DOWN = 0x20,
};

// Bits of an LSP's LspType. Those of a static or ring LSP add up to its key type.
enum LspTypeBit : uint16_t {
    TNQ_LSP_TYPE_P2P = 0x0001,
    TNQ_LSP_TYPE_BIDIRECTIONAL = 0x0002,
    TNQ_LSP_TYPE_P2MP = 0x0004,
    TNQ_LSP_TYPE_GMPLS = 0x0008,
    TNQ_LSP_TYPE_STATIC = 0x0010,
    TNQ_LSP_TYPE_STATIC_CR = 0x0080,
    TNQ_LSP_TYPE_RING = 0x0100,
    TNQ_LSP_TYPE_SRTE = 0x0400,
    TNQ_LSP_TYPE_SRH = 0x1000,
    TNQ_LSP_TYPE_IPV6 = 0x2000,
};

constexpr bool IsIpv6TunnelType(uint16_t tnnlType) {
    return (tnnlType & (TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRH)) != 0;
}
constexpr bool IsIpv6LspType(uint16_t lspType) { return (lspType & (TNQ_LSP_TYPE_IPV6 | TNQ_LSP_TYPE_SRH)) != 0; }

// In the attribute flags of a tunnel and of an LSP.
inline constexpr uint32_t TNQ_ATTRIBUTE_ENTROPY_LABEL = 1U << 22;
