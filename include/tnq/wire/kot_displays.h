// The records of the displays of the backup database's tables, as the configuration framework reads them, with
// the field ids of their conditions and the cursor that ties the pages of one display together.
//
// A display shows what the database holds, not what the component holds: each record is decoded from one stored
// row. Bytes that a row does not hold show as 0. The displays answer nothing where the board does not support
// soft reset.
#pragma once

#include "tnq/mpls.h"
#include "zok/bytes.h"

namespace kotd {

// The option data of a page that goes on: the table and the select that the display began. The next request
// hands it back unchanged; a display that nobody pages on for a while is given up.
struct TNQ_KOT_DISPLAY_CURSOR_S {
    be32 tableType;
    be32 select;
};
static_assert(sizeof(TNQ_KOT_DISPLAY_CURSOR_S) == 8);

// The field ids of the conditions. A condition on a field that its class does not take fails the query, and so
// does a value of the tunnels', SR LSPs' or stick labels' fields shorter than the width that the field has.

// The interfaces, the egress OAMs, the static LSPs' requests, the bidirectional static LSPs and the static
// CR-LSPs take field 1 alone: an ifindex or an LSP's name id, which names one record unless it is
// kAllInterfaces for the interfaces or 0 for the others. The rings take it as a ring id in the same way, and
// the ring OAMs as a ring id that filters the page (0: all). The values are numbers of 1, 2 or 4 bytes.
inline constexpr uint8_t kKeyField = 1;
inline constexpr uint32_t kAllInterfaces = 0xFFFFFFFF;

// The ring APS entries: field 6, a ring id that filters the page (0: all). The tunnel groups take field 6 too,
// and the cross-connects fields 2 and 4, and read no value of them.
inline constexpr uint8_t kApsRingField = 6;
inline constexpr uint8_t kTunnelGroupField = 6;
enum XcField : uint8_t { kXcField1 = 2, kXcField2 = 4 };

// The tunnels: one tunnel once its tunnel id is given, else the whole table. A type with 0x200 or 0x8000 reads
// the IPv6 tunnels' table, by the IPv6 addresses.
enum TunnelField : uint8_t {
    kTunnelIngress = 1,       // be32
    kTunnelEgress = 2,        // be32
    kTunnelId = 3,            // be16
    kTunnelType = 5,          // be16
    kTunnelIpv6Ingress = 46,  // 16 bytes
    kTunnelIpv6Egress = 47,   // 16 bytes
};

// The SR LSPs: one LSP once a tunnel id other than 0 is given, else the whole table; field 36, of any value,
// reads the IPv6 LSPs' table.
enum SrLspField : uint8_t {
    kSrLspIngress = 1,   // be32
    kSrLspTunnelId = 2,  // be16
    kSrLspEgress = 3,    // be32
    kSrLspIpv6 = 36,
};

// The stick labels: field 1, a be32 stick label (0: all).
inline constexpr uint8_t kStickLabelField = 1;

// CLASSID_DIMDYN_KOTIFINFO: the head of the stored interface, as it is stored.
struct IfRecord {
    be32 ifIndex;
    be32 mainIfIndex;
    uint8_t crcErrFlag;
    uint8_t coefficient;
    uint8_t power;
    uint8_t ifState;
    be32 mtu;
    be32 mplsMtu;
    be32 ipv4Address;
};
static_assert(sizeof(IfRecord) == 24);

// CLASSID_DIMDYN_KOTTUNNELCB. The IPv4 addresses are those of an IPv4 tunnel, the IPv6 ones those of an IPv6 or
// SRH tunnel.
struct TunnelRecord {
    be32 ingress;  // the extended tunnel id
    be32 egress;
    be16 tunnelId;
    uint8_t role;
    be16 tunnelType;
    uint8_t lspProtectStatus;
    uint8_t lspProtectType;
    uint8_t tunnelStatus;
    uint8_t priLspBfdMode;
    uint8_t secLspBfdMode;
    be32 ftId;
    be32 stId;
    be32 priLspXcIndex;
    be32 secLspXcIndex;
    be32 workingLspXcIndex;
    be32 mtu;
    be32 wtrTime;
    uint8_t weight;
    uint8_t protState;
    uint8_t zero1;
    be32 trafficPeriod;
    uint8_t priMbbLspBfdMode;
    uint8_t secMbbLspBfdMode;
    uint8_t oamLmTaps;
    be32 priMbbLspXcIndex;
    be32 secMbbLspXcIndex;
    be32 priSlspNameId;
    be32 groupIndex;
    be32 ifIndex;
    uint8_t oamType;
    uint8_t oamReqMode;
    uint8_t oamAisEnable;
    uint8_t oamState;
    be32 oamAlarmType;
    be32 zero2;
    uint8_t oamServiceType;
    uint8_t reverseLspCount;  // its low byte
    be32 slspNameId;
    be32 reverseSlspNameId;
    be32 reverseEgress;
    be16 reverseTunnelId;
    be32 reverseExtTunnelId;
    uint8_t zero3[4];
    be16 reverseSlspTunnelType;
    be32 stIdAgain;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
    uint8_t zero4[32];
    uint8_t ifitFlag;
};
static_assert(sizeof(TunnelRecord) == 183);

// CLASSID_DIMDYN_KOTTNLGRPINFO.
struct TunnelGroupRecord {
    be32 groupIndex;
    be32 apsInstIndex;
    be32 workingFtId;
    be32 protectionFtId;
    uint8_t switchResult;
    uint8_t zero[132];
};
static_assert(sizeof(TunnelGroupRecord) == 149);

// CLASSID_DIMDYN_KOTLSPXCINFO: the cross-connects of static and ring LSPs. The fields of the other key types are
// 0; the segments are those of the last stored segment of each side.
struct XcRecord {
    be32 keyType;      // 0x13 bidirectional static, 0x91 static CR, 0x111 ring
    be32 lspNameId;    // 0x13, 0x91
    be32 direction;    // 0x13: 1 or 2
    be32 ringId;       // 0x111
    be32 sinkNodeId;   // 0x111
    be32 ringLspType;  // 0x111
    be32 xcIndex;
    be32 rvsXcIndex;
    be32 inSegIndex;
    be32 outSegIndex;
    uint8_t bwState;
};
static_assert(sizeof(XcRecord) == 41);

// CLASSID_DIMDYN_KOTEGRESSOAM. The name id is a static CR-LSP's (key type 0x91), the ids after the gap a
// point-to-point LSP's (key type 1).
struct EgressOamRecord {
    be32 lspNameId;
    uint8_t oamType;
    uint8_t oamReqMode;
    uint8_t aisEnable;
    uint8_t oamState;
    be32 alarmType;
    be32 feNodeId;  // not stored: 0
    uint8_t zero1;
    be32 backwardTnlNameId;
    uint8_t zero2[36];
    be32 sender;
    be32 extTunnelId;
    be16 tunnelId;
    be16 lspId;
    uint8_t keyType;  // 0x91 or 1; 0 for another
};
static_assert(sizeof(EgressOamRecord) == 70);

// CLASSID_DIMDYN_KOTSLSPREQ.
struct SlspReqRecord {
    be32 lspNameId;
    be32 tnlNameId;
    uint8_t zero[36];
};
static_assert(sizeof(SlspReqRecord) == 44);

// CLASSID_DIMDYN_KOTBISLSPINFO.
struct BiSlspRecord {
    be32 lspNameId;
    uint8_t lspState;
    uint8_t loopbackFlag;
    uint8_t shutdownState;
    be32 forwardMtu;
    be32 reverseMtu;
    uint8_t zero[36];
};
static_assert(sizeof(BiSlspRecord) == 51);

// CLASSID_DIMDYN_KOTSLSPINFO.
struct StaticCrLspRecord {
    be32 lspNameId;
    be32 mtu;
    uint8_t lspState;
    uint8_t shutdownState;
    uint8_t zero[36];
};
static_assert(sizeof(StaticCrLspRecord) == 46);

// CLASSID_DIMDYN_KOTRINGINFO.
struct RingRecord {
    be16 ringId;  // its low 16 bits
    uint8_t one;  // always 1
    uint8_t bwState;
    uint8_t alarmFlag;
};
static_assert(sizeof(RingRecord) == 5);

// CLASSID_DIMDYN_KOTRINGAPS. The ring id is that of the live APS entry of the index; a stored entry without one
// cannot be shown.
struct RingApsRecord {
    be32 apsIndex;
    uint8_t direction;  // 1 east, 2 west
    uint8_t switchResult;
    uint8_t state;
    be16 alarmEvent;
    be16 ringId;
};
static_assert(sizeof(RingApsRecord) == 11);

// CLASSID_DIMDYN_KOTRINGOAM.
struct RingOamRecord {
    be16 ringId;
    uint8_t direction;
    be32 oamState;
};
static_assert(sizeof(RingOamRecord) == 7);

inline constexpr size_t kShownLabels = 11;

struct LabelSlot {
    be32 label;
    uint8_t type;
};
static_assert(sizeof(LabelSlot) == 5);

// An address of an SR LSP's key in either family: an IPv4 LSP's fills the word, an IPv6 LSP's the address and
// the family, 1.
struct AddressSlot {
    be32 ipv4;
    Ipv6Addr ipv6;
    uint8_t family;
};
static_assert(sizeof(AddressSlot) == 21);

inline constexpr uint8_t kIpv6Family = 1;

// CLASSID_DIMDYN_TNQKOTSRLSPINFO.
struct SrLspRecord {
    AddressSlot ingress;
    be16 tunnelId;
    AddressSlot egress;
    be16 lspId;
    AddressSlot sender;  // the ingress again
    be32 rsvpXcIndex;    // of an IPv4 key
    be32 xcIndex;
    be32 rvsXcIndex;
    uint8_t labelCount;
    uint8_t labelsDown;
    be32 labelStackIndex;
    LabelSlot labels[kShownLabels];
    be32 ct0Bandwidth;
    be32 pir;
    uint8_t zero;
};
static_assert(sizeof(SrLspRecord) == 149);

// CLASSID_DIMDYN_TNQKOTSTILABEL.
struct StickLabelRecord {
    be32 stickLabel;
    be32 plspId;
    uint8_t labelCount;
    uint8_t localAllocFlag;
    be32 labelStackIndex;
    be32 lspXcIndex;
    LabelSlot labels[kShownLabels];
};
static_assert(sizeof(StickLabelRecord) == 73);

}  // namespace kotd
