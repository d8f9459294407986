// The records of the displays of tunnels' and LSPs' TE details, as the configuration framework reads them,
// with the field ids of their conditions and the cursors by which their pages go on. Each topic has a namespace
// of its own, as their names were chosen apart.
#pragma once

#include <array>

#include "tnq/keys.h"
#include "tnq/mpls.h"
#include "tnq/wire/diagnostics.h"
#include "zok/bytes.h"

// Runs of columns that several records share, and the cursors that several displays share.
namespace ted {

// The bandwidth of each class type.
inline constexpr size_t kClassTypes = 8;

// An LSP's ids, instance, MTU and state, then its bandwidth's style, priorities and affinities.
struct LspColumns {
    be16 tunnelId;
    be16 lspId;
    be32 zero1;
    be32 rsvpInstance;
    be32 mtu;
    be32 up;
    uint8_t resvStyle;
    uint8_t setupPriority;
    uint8_t holdingPriority;
    be32 excludeAny;
    be32 includeAny;
    be32 includeAll;
};
static_assert(sizeof(LspColumns) == 35);

// A tunnel's role, state and ids, the XC indexes of its three LSPs, its traffic lock, MTU and versions.
struct TunnelColumns {
    uint8_t role;
    be32 up;
    be32 stId;
    be32 ftId;
    be32 priLspXcIndex;
    be32 secLspXcIndex;
    be32 workingLspXcIndex;
    be32 trafficLocked;
    be32 mtu;
    be32 backupVersion;
    be32 smoothNumber;
};
static_assert(sizeof(TunnelColumns) == 41);

// The cursors that several displays share. A display that takes one of them as its cursor hands it back in the
// option data of a page that goes on, and the next request carries it unchanged.

// The 52-byte image of a tunnel key, which the tunnel displays also take as the key of one tunnel: the IPv4 key in
// its first 16 bytes, the IPv6 key in the rest, and the type of the key in use always in its first two bytes
// (CLASSID_DIMDYN_TNQTUNNELINFO, CLASSID_DIMDYN_TETUNNELINFO).
struct TunnelDisplayKey {
    be16 type;
    be16 zero1;
    be32 egress;
    be16 tunnelId;
    be16 zero2;
    be32 ingress;
    be16 ipv6Type;
    be16 ipv6TunnelId;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;

    bool IsIpv6() const { return IsIpv6TunnelType(type); }
    TNQ_TUNNEL_KEY_S Key() const {
        if (IsIpv6()) {
            return MakeIpv6TunnelKey(static_cast<TunnelKeyType>(ipv6Type.value()), ipv6TunnelId,
                                     {ipv6Ingress, ipv6Egress});
        }
        return MakeTunnelKey(static_cast<TunnelKeyType>(type.value()), egress, tunnelId, ingress);
    }
};
static_assert(sizeof(TunnelDisplayKey) == 52);

// The IPv4 form of an LSP key's image.
struct Ipv4LspKeyImage {
    be16 type;
    be16 zero;
    be32 word4;  // egress, P2MP id, name id or ring id
    be32 word8;  // LSP id then tunnel id; a static LSP's direction; a ring LSP's sink node
    be32 extTunnelId;
    be32 sender;
    be32 word20;  // the RSVP XC index; a ring LSP's type
};
static_assert(sizeof(Ipv4LspKeyImage) == 24);

// The 64-byte image of an LSP key that the TE LSP displays build from their conditions as a lookup key and take
// as their cursor: the IPv4 form in its first 24 bytes and the IPv6 form in the rest, the type of the key in use
// always in its first two bytes. CLASSID_DIMDYN_TELSPINFO's cursor is the whole image, that of
// CLASSID_DIMDYN_TESHWLSPSINGL's listing its IPv4 form alone; CLASSID_DIMDYN_TESHWTELSP has none.
struct LspKeyImage {
    Ipv4LspKeyImage ipv4;
    be16 ipv6Type;
    be16 ipv6TunnelId;
    be16 ipv6LspId;
    be16 zero;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
};
static_assert(sizeof(LspKeyImage) == 64);

// Where a page of the static LSP displays resumes: the key of its first LSP.
struct LspKeyCursor {
    be16 type;
    be16 tunnelId;
    be16 lspId;
    be16 zero;
    be32 words[4];  // the key's identity of its type
};
static_assert(sizeof(LspKeyCursor) == 24);

// Where a page of the static tunnel displays resumes. A page may end between the two directions of a
// bidirectional static LSP, and then the next one begins with the tunnel's reverse LSP.
struct TunnelKeyCursor {
    be16 type;
    be16 tunnelId;
    be32 egress;
    be32 extTunnelId;
    uint8_t reverseNext;
    uint8_t zero[3];
};
static_assert(sizeof(TunnelKeyCursor) == 16);

}  // namespace ted

// The binding SIDs of tunnels (CLASSID_DIMDYN_DBINDINGSIDINFO).
namespace ted::bindingsid {

enum BindingSidField : uint8_t { kNameIndexField = 1, kBindingSidField = 3 };

struct BindingSidRecord {
    be32 nameIndex;
    uint8_t reserved;
    be32 bindingSid;
    be32 reverseBindingSid;
};
static_assert(sizeof(BindingSidRecord) == 13);

}  // namespace ted::bindingsid

// The CRC-error LSPs, the routers that report rates on an LSP, and the CRC faults of a cross-connect
// (CLASSID_DIMDYN_TNQCRCERRLSP, CLASSID_DIMDYN_TNQCRCLSPFAULT).
namespace ted::crc {

enum CrcErrField : uint8_t { kIngressField = 1, kEgressField = 2, kTunnelField = 3, kLspField = 4 };

inline constexpr uint8_t kXcIndexField = 1;  // of the CRC faults' one condition

struct RouterRecord {
    uint8_t zero[14];
    be32 routerId;
    uint8_t coefficient;
    uint8_t power;
};
static_assert(sizeof(RouterRecord) == 20);

struct RouterCursor {
    be16 keyType;
    be16 zero1;
    be32 egress;
    be16 lspId;
    be16 tunnelId;
    be32 extTunnelId;
    be32 sender;
    be32 zero2;
    be32 routerId;  // where the LSP's routers resume; 0 at its first
    be32 oneLsp;    // 1 when the query named the LSP by conditions
};
static_assert(sizeof(RouterCursor) == 32);

struct FaultRecord {
    be32 zero;
    be32 interfaceFault;
    be32 transitFault;
    be32 remoteFault;
};
static_assert(sizeof(FaultRecord) == 16);

}  // namespace ted::crc

// The egress LSPs, the reverse LSPs' in-interfaces, the P2MP tunnels' forwarding ids and the GMPLS data
// links (CLASSID_DIMDYN_TNQEGRLSPINFO, CLASSID_DIMDYN_TNQRVSLSPINIF, CLASSID_DIMDYN_P2MPTNQFTID,
// CLASSID_DIMDYN_TNQDATALINK).
namespace ted::egress {

enum EgressField : uint8_t { kNameId = 1, kIngress = 2, kTunnelId = 3 };

// The reverse LSPs' in-interfaces: the forward LSP's XC index.
inline constexpr uint8_t kReverseXcIndexField = 1;
// The P2MP tunnel of a forwarding tunnel id.
enum P2mpFtIdField : uint8_t { kFtIdIngress = 1, kFtIdTunnelId = 2, kFtIdP2mpId = 3 };
// The GMPLS LSP of a data link.
enum DataLinkField : uint8_t { kLinkIngress = 1, kLinkEgress = 2, kLinkTunnelId = 3, kLinkLspId = 4 };

// States of the egress record.
inline constexpr uint32_t kEgressUp = 1;
inline constexpr uint32_t kEgressDown = 2;

struct EgressLspRecord {
    be32 nameId;
    be32 ingress;
    be16 tunnelId;
    be32 state;
    be32 staticKind;
    be32 inLabel;
    be32 inIfIndex;
    be16 lspId;
};
static_assert(sizeof(EgressLspRecord) == 28);

struct ReverseInIfRecord {
    be32 zero;
    be32 inIfIndex;
};
static_assert(sizeof(ReverseInIfRecord) == 8);

struct P2mpFtIdRecord {
    be32 ingress;
    be16 tunnelId;
    be32 p2mpId;
    be32 ftId;
    be32 lsrType;
};
static_assert(sizeof(P2mpFtIdRecord) == 18);

struct DataLinkRecord {
    be32 ingress;
    be32 egress;
    be16 tunnelId;
    be16 lspId;
    be32 dataLink;
};
static_assert(sizeof(DataLinkRecord) == 16);

}  // namespace ted::egress

// The route subscriptions and the tunnels on each route (CLASSID_DIMDYN_DTEROUTEINFO,
// CLASSID_DIMDYN_DTEROUTETNLINFO); the second pages by the key of the next tunnel.
namespace ted::routes {

inline constexpr uint8_t kDestinationField = 1;

struct RouteSubscriptionRecord {
    be32 destination;
    uint8_t subState;
    be32 cost;
    be32 reserved;
};
static_assert(sizeof(RouteSubscriptionRecord) == 13);

struct RouteSubscriptionTunnelRecord {
    be32 destination;
    be32 ingressLsrId;
    be32 egressLsrId;
    be16 tunnelId;
    be32 reserved;
};
static_assert(sizeof(RouteSubscriptionTunnelRecord) == 18);

// The key of the next tunnel of a destination.
struct TunnelCursor {
    be16 type;
    be16 tunnelId;
    be32 egress;
    be32 extTunnelId;
    be32 reserved;
};
static_assert(sizeof(TunnelCursor) == 16);

}  // namespace ted::routes

// The working labels of an LSP (CLASSID_DIMDYN_LSPOUTLABEL).
namespace ted::labels {

enum WorkingLabelField : uint8_t { FID_P2PTE_LSPOUTLABEL_TUNNELNAMEID = 1, FID_P2PTE_LSPOUTLABEL_TUNNELTYPE = 5 };

// The tunnel type that asks for the label stack.
inline constexpr uint32_t kLabelStackType = 3;
inline constexpr size_t kStackSlots = 10;

struct LabelSlot {
    be32 label;
    uint8_t type;
};
static_assert(sizeof(LabelSlot) == 5);

struct WorkingLabelRecord {
    be32 zero;
    be32 lspXcIndex;
    be32 ingress;
    be32 egress;
    be32 keyType;
    be16 tunnelId;
    uint8_t labelCount;
    be32 outLabel;
    std::array<LabelSlot, kStackSlots> slots;
    uint8_t lastType;
    be32 lastLabel;
};
static_assert(sizeof(WorkingLabelRecord) == 82);

}  // namespace ted::labels

// The finished verifications with TEM and each RSVP instance (CLASSID_DIMDYN_TNQVEFINFO).
namespace ted::verify {

inline constexpr size_t kRoleNameSize = 50;
inline constexpr uint32_t kVerifyRecordMark = 2;
inline constexpr uint32_t kVerifyQuery = 2;  // the one condition value that asks for the records

enum VerifyPeerKind : uint32_t { kTem = 0, kRsvp = 1 };

struct VerifyCountBlock {
    be32 verified;
    be32 added;
    be32 modified;
    be32 deleted;
};
static_assert(sizeof(VerifyCountBlock) == 16);

struct VerifyRecord {
    be32 mark;
    be32 peerKind;
    char ownRole[kRoleNameSize];
    be32 ownPid;
    char peerRole[kRoleNameSize];
    be32 peerPid;
    diag::Time begin;
    diag::Time end;
    VerifyCountBlock tunnels;
    VerifyCountBlock tunnelGroups;
    VerifyCountBlock egressOam;
    VerifyCountBlock associatedGroups;
    VerifyCountBlock inSegments;
    VerifyCountBlock outSegments;
    VerifyCountBlock leaves;
    VerifyCountBlock lsps;
};
static_assert(sizeof(VerifyRecord) == 258);

}  // namespace ted::verify

// The counts of the static LSPs, a static LSP's state and in-label, and its cross-connects
// (CLASSID_DIMDYN_OMSLSPSTATIS, CLASSID_DIMDYN_TNQSLSPINFO, CLASSID_DIMDYN_SLSPXCINFO).
namespace ted::staticcounts {

struct StatisticsRecord {
    be32 biTotal;
    be32 biIngress;
    be32 biTransit;
    be32 biEgress;
    be32 crTotal;
    be32 crIngress;
    be32 crTransit;
    be32 crEgress;
    uint8_t zero[16];
};
static_assert(sizeof(StatisticsRecord) == 48);

struct SLspInfoRecord {
    be32 lspNameId;
    be32 tnlNameId;
    be32 state;
    be32 inLabel;
};
static_assert(sizeof(SLspInfoRecord) == 16);

struct SlspXcRecord {
    be32 lspNameId;
    be32 direction;
    be32 lspXcIndex;
};
static_assert(sizeof(SlspXcRecord) == 12);

enum SLspInfoField : uint8_t { kLspNameIdField = 1, kTnlNameIdField = 2 };
enum SlspXcField : uint8_t { kXcNameIdField = 1, kXcDirectionField = 2 };
enum SLspInfoState : uint32_t { kStateUp = 1, kStateDown = 2 };

inline constexpr uint32_t kNoLabel = 0xFFFFFFFF;

}  // namespace ted::staticcounts

// The component's own state and the counts of its LSPs (CLASSID_DIMDYN_TETNQLOCALINFO,
// CLASSID_DIMDYN_TUNNELSTATISTIC).
namespace ted::local {

enum StatisticsField : uint8_t { kGmplsSelector = 24, kIpv6Selector = 26 };

struct TNQ_LOCALINFO_REC_S {
    be32 pid;
    be32 cid;
    be32 location;
    be32 standby;
    be32 lsrId;
    be32 zero;
    be32 overloaded;
    be32 demoting;
    be32 verifyRunning;
    be32 verifyPeriod;
};
static_assert(sizeof(TNQ_LOCALINFO_REC_S) == 40);

struct TNQ_TUNNELSTAT_REC_S {
    uint8_t zero1[24];
    be32 transit;
    be32 egress;
    uint8_t zero2[48];
    be32 gmplsTransit;
    be32 gmplsEgress;
    uint8_t zero3[4];
    be32 gmplsSelector;
    uint8_t zero4[4];
    uint8_t ipv6Selector;
    uint8_t zero5[24];
    be32 ipv6Transit;
    be32 ipv6Egress;
};
static_assert(sizeof(TNQ_TUNNELSTAT_REC_S) == 133);

}  // namespace ted::local

// One LSP's in-label and reverse binding SID, the interfaces that the component knows, and the out-interface
// and shared risk link groups of the tunnel bound to an interface (CLASSID_DIMDYN_TNQBASICLSPINFO,
// CLASSID_DIMDYN_TETNQINTERFACE, CLASSID_DIMDYN_TETNQOUTIFINFO, CLASSID_DIMDYN_TELINKSRLGDYN).
namespace ted::interfaces {

enum BasicLspField : uint8_t {
    kIngress = 1,
    kEgress = 2,
    kTunnelId = 3,
    kLspId = 4,
    kLspKind = 8,
    kTunnelNameIndex = 10,
};

// Field 1 of this length holds an IPv4 address, an IPv6 address and whether the second is meant.
struct IngressCondition {
    be32 ipv4;
    std::array<uint8_t, 16> ipv6;
    uint8_t isIpv6;
};
static_assert(sizeof(IngressCondition) == 21);

inline constexpr uint32_t kSrTpLspKind = 6;
inline constexpr uint32_t kRsvpLspKind = 2;
inline constexpr uint8_t kBoundIfField = 1;

struct BasicLspRecord {
    uint8_t zero1[48];
    be32 inLabel;
    be32 inIfIndex;
    uint8_t zero2[8];
    be32 reverseBindingSid;
    uint8_t zero3[4];
};
static_assert(sizeof(BasicLspRecord) == 72);

struct InterfaceRecord {
    uint8_t zero[64];
    be32 ifIndex;
    uint8_t crcConfigured;
    uint8_t crcPower;
    uint8_t crcCoefficient;
    uint8_t crcFlag;
    be32 outLayerFlag;
    be32 state;
    be32 address;
};
static_assert(sizeof(InterfaceRecord) == 84);

struct OutIfRecord {
    be32 ifIndex;
    be32 dataLinkOutIfIndex;
    be32 outLabel;
    uint8_t switchingType;
};
static_assert(sizeof(OutIfRecord) == 13);

struct SrlgRecord {
    be32 ifIndex;
    be32 srlg;
};
static_assert(sizeof(SrlgRecord) == 8);

}  // namespace ted::interfaces

// The tunnels, one record each, by the key that the conditions build or a page at a time
// (CLASSID_DIMDYN_TNQTUNNELINFO).
namespace ted::tunnels {

enum TunnelField : uint8_t {
    kIngress = 1,
    kEgress = 2,
    kTunnelId = 3,
    kTunnelType = 22,
    kIpv6Ingress = 28,
    kIpv6Egress = 29,
};

// Both LSR ids at this address set the black box's capacity by the tunnel id: 1 the large one.
inline constexpr Ipv4Addr kBlackBoxCapacityAddr = 0x7F7F7F7F;
inline constexpr uint16_t kLargeBlackBoxTunnelId = 1;

struct TunnelRecord {
    be32 ingress;
    be32 egress;
    be16 tunnelId;
    be32 zero1;
    TunnelColumns tunnel;
    uint8_t priLspBfdMode;
    uint8_t secLspBfdMode;
    std::array<be32, 4> bfdParameters;
    be16 keyType;
    be32 trafficPeriod;
    uint8_t tunnelFlag;
    uint8_t lspProtectType;
    be32 wtrTime;
    be32 zero2;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
};
static_assert(sizeof(TunnelRecord) == 121);

}  // namespace ted::tunnels

// The LSPs with their segments in both directions, their FRR bypass, bandwidth and next hops
// (CLASSID_DIMDYN_TNQLSPINFO).
namespace ted::lsps {

enum LspField : uint8_t {
    kIngress = 1,
    kEgress = 2,
    kTunnelId = 3,
    kInSegIndex = 16,
    kOutSegIndex = 25,
    kXcIndex = 43,
    kKeyType = 66,
    kIpv6Ingress = 68,
    kIpv6Egress = 69,
};

inline constexpr size_t kNextHopTextSize = 300;

struct InSegColumns {
    be32 index;
    be32 label;
    be32 ifIndex;
    be32 prevHop;
};
static_assert(sizeof(InSegColumns) == 16);

struct LspRecord {
    be32 ingress;
    be32 egress;
    LspColumns lsp;
    be32 zero2;
    InSegColumns in;
    be32 inBackupVersion;
    be32 inSmoothVersion;
    be32 inRelFlag;
    uint8_t inLabelState;
    be32 zero3;
    be32 outSegIndex;
    be32 outLabel;
    be32 outNextHop;
    be32 outRelFlag;
    uint8_t outBwState;
    be32 frrOutSegIndex;
    be32 frrMainOutSegIndex;
    be32 frrBypassFtId;
    be32 frrMpLabel;
    be32 frrSwitched;
    std::array<be32, kClassTypes> bandwidth;
    be32 lspXcIndex;
    be32 outIfIndex;
    be32 zero4[3];
    InSegColumns reverseIn;
    be32 rvsInRelFlag;
    uint8_t rvsInLabelState;
    be32 rvsOutSegIndex;
    be32 rvsOutLabel;
    be32 rvsOutIfIndex;
    be32 rvsOutNextHop;
    be32 rvsOutRelFlag;
    uint8_t rvsOutBwState;
    be16 lspType;
    uint8_t role;
    be32 bypassIngress;
    be32 bypassEgress;
    be16 bypassTunnelId;
    be32 bypassWorkingXcIndex;
    be16 keyType;
    be32 zero5;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
    std::array<char, kNextHopTextSize> nextHops;
};
static_assert(sizeof(LspRecord) == 566);

}  // namespace ted::lsps

// A label summary of the first LSPs, the attributes of one LSP or of all a page at a time, and the LSP that
// RSVP asks about (CLASSID_DIMDYN_TESHWTELSPINF, CLASSID_DIMDYN_TESHWLSPSINGL, CLASSID_DIMDYN_TESHWTELSP).
namespace ted::telsps {

// The conditions of the single LSP display, which build its LspKeyImage.
enum SingleLspField : uint8_t {
    kSingleTunnelId = 1,
    kSingleLspId = 2,
    kSingleIngress = 3,
    kSingleEgress = 4,
    kSingleTunnelType = 7,  // kSrhTunnelType names an SRH LSP
    kSingleRsvpXcIndex = 34,
    kSingleIpv6Ingress = 36,
    kSingleIpv6Egress = 37,
};

// The conditions of the display that RSVP asks.
enum RsvpLspField : uint8_t {
    kAskedIngress = 1,
    kAskedTunnelId = 2,
    kAskedLspId = 3,
    kAskedEgress = 4,
    kAskedXcIndex = 9,
    kAskedSrhIngress = 11,
    kAskedSrhEgress = 12,
    kAskedIpv6 = 14,
};

// The tunnel type that names an SRH LSP, which the single record shows for one.
inline constexpr uint8_t kSrhTunnelType = 9;

struct LspSummaryRecord {
    be32 egress;
    be32 inLabel;
    be32 outLabel;
    be32 inIfIndex;
    be32 outIfIndex;
};
static_assert(sizeof(LspSummaryRecord) == 20);

struct TeLspSingleRecord {
    be16 tunnelId;
    be16 lspId;
    be32 sender;
    be32 egress;
    be32 rsvpInstance;
    uint8_t state;
    be16 tunnelType;
    be16 lspType;
    be32 lspXcIndex;
    uint8_t zero1[13];
    be32 mtu;
    uint8_t zero2;
    uint8_t gfdState;
    uint8_t resvStyle;
    uint8_t setupPriority;
    uint8_t holdingPriority;
    uint8_t bwBitmap;
    std::array<be32, kClassTypes> bandwidth;
    be32 excludeAny;
    be32 includeAny;
    be32 includeAll;
    be32 nextHop;
    be32 outIfIndex;
    be32 zero3;
    uint8_t entropyLabelCap;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
};
static_assert(sizeof(TeLspSingleRecord) == 137);

struct RsvpLspRecord {
    be32 sender;
    be16 tunnelId;
    be16 lspId;
    be32 egress;
    be32 lspXcIndex;
    be32 egressAgain;
    be32 addressBits;
    be32 mtu;
    be32 zero;
    Ipv6Addr ipv6Egress1;
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress2;
    uint8_t entropyLabelCap;
    uint8_t ipv6;
};
static_assert(sizeof(RsvpLspRecord) == 82);

}  // namespace ted::telsps

// The cross-connects, mostly of P2MP LSPs: an LSP's base record, and its in-segments, out-segments and leaves
// (CLASSID_DIMDYN_TNQXCBASEINFO, CLASSID_DIMDYN_TNQINSEGMENT, CLASSID_DIMDYN_TNQOUTSEGMENT, CLASSID_DIMDYN_TNQXCLEAF).
namespace ted::xc {

// The field ids that filter the in-segments and out-segments by interface.
inline constexpr uint8_t kInIfFilterField = 14;
inline constexpr uint8_t kOutIfFilterField = 15;

struct XcBaseRecord {
    be16 tunnelId;
    be32 ingress;
    be16 lspId;
    uint8_t zero1[256];
    be32 p2mpId;
    be32 lspXcIndex;
    be32 mtu;
    be16 year;
    uint8_t month, day, hour, minute, second, weekday;
    be32 millisecond;
    be32 leafCount;
    be32 zero2;
    be32 lsrType;
    be32 inSegCount;
    be32 outSegCount;
    uint8_t zero3[8];
    uint8_t setupPriority;
    uint8_t holdingPriority;
    std::array<be32, kClassTypes> bandwidth;
};
static_assert(sizeof(XcBaseRecord) == 350);

struct XcPartHead {
    be16 tunnelId;
    be32 ingress;
    be16 lspId;
    be32 p2mpId;
};
static_assert(sizeof(XcPartHead) == 12);

struct InSegmentRecord {
    XcPartHead head;
    be32 inIfIndex;
    be32 inLabel;
    be32 active;
    be32 inSegIndex;
    be32 prevHop;
    be32 labelState;
};
static_assert(sizeof(InSegmentRecord) == 36);

struct OutSegmentRecord {
    XcPartHead head;
    be32 outIfIndex;
    be32 outLabel;
    be32 nextHop;
    be32 outSegIndex;
    be32 mtu;
};
static_assert(sizeof(OutSegmentRecord) == 32);

inline constexpr size_t kAgeTextSize = 20;

struct LeafRecord {
    XcPartHead head;
    be32 address;
    std::array<char, kAgeTextSize> age;
};
static_assert(sizeof(LeafRecord) == 36);

}  // namespace ted::xc

// The GMPLS LSPs that are up, and their numbers by role (CLASSID_DIMDYN_GMPLSLSPINFO,
// CLASSID_DIMDYN_GMPLSLSPSTATIC).
namespace ted::gmpls {

enum GmplsLspField : uint8_t {
    kRoleField = 10,
    kInLabelField = 13,
    kDataLinkInField = 14,
    kOutLabelField = 16,
    kDataLinkOutField = 17,
};

struct GmplsLspRecord {
    be32 zero1;
    be32 ingress;
    be32 egress;
    be16 tunnelId;
    be16 lspId;
    be32 stId;
    be32 lspXcIndex;
    be32 egressAgain;
    be16 zero2;
    uint8_t role;
    be32 bindIfIndex;
    be32 inIfIndex;
    be32 inLabel;
    be32 dataLinkIn;
    be32 outIfIndex;
    be32 outLabel;
    be32 dataLinkOut;
    be32 age;
    uint8_t zero3[192];
};
static_assert(sizeof(GmplsLspRecord) == 255);

struct GmplsStatistics {
    be32 total;
    be32 ingress;
    be32 transit;
    be32 egress;
};
static_assert(sizeof(GmplsStatistics) == 16);

}  // namespace ted::gmpls

// The P2MP tunnels, their LSPs and the LSPs' out-segments (CLASSID_DIMDYN_P2MPTNQTNL, CLASSID_DIMDYN_P2MPTNQLSP,
// CLASSID_DIMDYN_P2MPTNQOUTSEG); the out-segments page by their cursor.
namespace ted::p2mp {

enum TunnelField : uint8_t { kTunnelIngress = 1, kTunnelTunnelId = 2, kTunnelP2mpId = 17 };

enum LspField : uint8_t { kLspIngress = 1, kLspP2mpId = 2, kLspTunnelId = 3 };

inline constexpr uint8_t kXcIndexField = 14;  // of the out-segments' condition

struct TunnelRecord {
    be32 ingress;
    be16 tunnelId;
    be32 zero;
    TunnelColumns tunnel;
    be16 tunnelType;
    be32 trafficPeriod;
    be32 p2mpId;
};
static_assert(sizeof(TunnelRecord) == 61);

struct LspRecord {
    be32 ingress;
    be32 p2mpId;
    LspColumns lsp;
    uint8_t zero2[8];
    std::array<be32, kClassTypes> bandwidth;
    be32 lspXcIndex;
};
static_assert(sizeof(LspRecord) == 87);

struct OutSegRecord {
    uint8_t zero1[10];
    be32 outSegIndex;
    be32 outLabel;
    be32 outIfIndex;
    be32 nextHop;
    be32 relFlag;
    uint8_t bwState;
    be32 frrOutSegIndex;
    be32 mainOutSegIndex;
    be32 bypassFtId;
    be32 mpLabel;
    be32 bypassWorkingXcIndex;
    be32 bypassIngress;
    be16 bypassTunnelId;
    be32 bypassEgress;
    be32 zero2;
    be32 frrSwitched;
};
static_assert(sizeof(OutSegRecord) == 69);

struct OutSegCursor {
    uint8_t zero[8];
    be32 lspXcIndex;
    be32 firstPage;  // 1 in the cursor of a request that has none
    be32 outLabel;
    be32 outIfIndex;
    be32 nextHop;
};
static_assert(sizeof(OutSegCursor) == 28);

}  // namespace ted::p2mp

// The static LSP manager's own displays: its bidirectional static LSPs and static CR-LSPs, their numbers, and the
// loopback of one bidirectional static LSP (CLASSID_DIMDYN_BISCRLSPSTU, CLASSID_DIMDYN_CRSLSPSTU,
// CLASSID_DIMDYN_SLSPSTATIS, CLASSID_DIMDYN_BICRLSPLOOPBACK).
namespace ted::slspm {

inline constexpr size_t kRingNameSize = 65;
inline constexpr size_t kStateTextSize = 63;
inline constexpr uint8_t kNameIdField = 1;

// The conditions of the static CR-LSPs' display and of their numbers: a name id names one CR-LSP; without one,
// the compare mode keeps those whose egress equals, or differs from, the LSR id.
struct CrSlspFields {
    uint8_t nameId;
    uint8_t lsrId;
    uint8_t compareMode;
    uint8_t extra;  // read, and not used
};
inline constexpr CrSlspFields kCrSlspStatusFields{1, 4, 14, 13};
inline constexpr CrSlspFields kCrSlspStatisFields{10, 11, 13, 12};

enum CompareMode : uint8_t { kEgressDiffers = 0, kEgressEquals = 1 };

// The states as the bidirectional display shows them.
enum ShownState : uint32_t { kShownUp = 1, kShownDown = 2 };

struct BiSCrLspRecord {
    be32 lspNameId;
    be32 zero1;
    be32 role;
    be32 tunnelEgress;
    be32 state;
    be32 fwOutLabel;
    be32 fwInLabel;
    be32 fwInIfIndex;
    be32 fwOutIfIndex;
    be32 fwNextHop;
    be32 bwInLabel;
    be32 bwOutLabel;
    be32 bwInIfIndex;
    be32 bwOutIfIndex;
    be32 bwNextHop;
    uint8_t zero2[252];
    be32 fwRingFound;
    be32 bwRingFound;
    be32 fwRingDirect;
    be32 bwRingDirect;
    be32 fwRingId;
    be32 bwRingId;
    char fwRingName[kRingNameSize];
    char bwRingName[kRingNameSize];
    uint8_t fwSinkNodeId;
    uint8_t bwSinkNodeId;
    be16 tunnelId;
    be32 ingress;
    uint8_t loopback;
    be32 loopbackSecondsLeft;
    char stateText[kStateTextSize];
    uint8_t bypass;
};
static_assert(sizeof(BiSCrLspRecord) == 543);

struct CrSLspRecord {
    be32 lspNameId;
    be32 zero1;
    be32 role;
    be32 egress;
    be32 state;
    be32 outLabel;
    be32 inLabel;
    be32 inIfIndex;
    be32 outIfIndex;
    be32 nextHop;
    uint8_t zero2[59];
    be32 ringId;
    char ringName[kRingNameSize];
    uint8_t sinkNodeId;
    be32 ringDirect;
    uint8_t bypass;
};
static_assert(sizeof(CrSLspRecord) == 174);

struct SLspStatisRecord {
    be32 biCount;
    be32 biUp;
    be32 biOther;
    be32 crCount;
    be32 crUp;
    be32 crOther;
    uint8_t zero[23];
};
static_assert(sizeof(SLspStatisRecord) == 47);

struct LoopbackRecord {
    be32 lspNameId;
    uint8_t loopback;
    be32 secondsLeft;
};
static_assert(sizeof(LoopbackRecord) == 9);

}  // namespace ted::slspm

// The static LSPs as the MPLS display shows them, filtered by its conditions (CLASSID_DIMDYN_OMSLSPSTU).
namespace ted::staticlsp {

enum MplsSLspField : uint8_t {
    kDestinationField = 3,
    kNextHopField = 4,
    kInLabelField = 5,
    kOutLabelField = 6,
    kInIfField = 7,
    kOutIfField = 8,
    kRoleField = 12,
    kIngressField = 16,
    kTunnelIdField = 17,
    kBlockingField = 18,
    kMaskLengthField = 19,
    kQueryModeField = 20,
};

enum QueryMode : uint32_t { kExclude = 0, kInclude = 1 };

struct MplsSLspRecord {
    be32 sequence;
    be32 lspNameId;
    be32 egress;
    be32 nextHop;
    be32 inLabel;
    be32 outLabel;
    be32 inIfIndex;
    be32 outIfIndex;
    uint8_t zero1[128];
    be32 lspXcIndex;
    be32 role;
    be32 mtu;
    be32 age;
    uint8_t gfdState;
    uint8_t zero2[18];
};
static_assert(sizeof(MplsSLspRecord) == 195);

}  // namespace ted::staticlsp

// The static tunnels, bidirectional and constrained, with both directions (CLASSID_DIMDYN_SHWSTATICTNL).
namespace ted::statictunnels {

enum StaticTunnelField : uint8_t {
    kNameIdField = 2,
    kTunnelIdField = 3,
    kRoleField = 4,
    kIngressField = 5,
    kDestinationField = 6,
    kIgnoredField = 7,
    kInIfField = 8,
    kOutIfField = 9,
    kBlockingField = 32,
    kUnreadField = 33,
};

enum StaticTunnelKind : uint32_t { kBidirectional = 1, kConstrained = 2 };

struct StaticTunnelRecord {
    be32 zero1;
    be32 lspNameId;
    be16 tunnelId;
    be32 role;
    be32 ingress;
    be32 egress;
    be32 zero2;
    be32 fwInIfIndex;
    be32 fwOutIfIndex;
    uint8_t zero3[128];
    be32 fwInLabel;
    be32 fwOutLabel;
    be32 fwHasBandwidth;
    diag::Time upTime;
    be32 fwClassType;
    be32 fwBandwidth;
    uint8_t zero4[60];
    be32 bwOutIfIndex;
    uint8_t zero5[64];
    be32 bwInIfIndex;
    uint8_t zero6[64];
    be32 bwClassType;
    be32 bwBandwidth;
    uint8_t zero7[36];
    be32 kind;
    be32 bwInLabel;
    be32 bwOutLabel;
    be32 bwHasBandwidth;
};
static_assert(sizeof(StaticTunnelRecord) == 445);

}  // namespace ted::statictunnels

// The TE statistics (CLASSID_DIMDYN_TETNQSTATISTIC).
namespace ted::statistics {

inline constexpr uint32_t kStatisticsKind = 2;  // in every record's kind
// The text ends the counters with a table of the messages that carried an unknown TLV.
inline constexpr size_t kCountTextSize = 1024;

struct StatisticsRecord {
    be32 kind;
    be32 tunnels;
    be32 lsps;
    be32 ingressLsps;
    be32 transitLsps;
    be32 egressLsps;
    be32 inSegments;
    be32 outSegments;
    be32 downTunnels;
    be32 upTunnels;
    be32 reserved1[2];
    be32 labels;
    be32 reserved2;
    be32 outSegmentAging;
    be32 inSegmentAging;
    be32 tunnelAging;
    be32 nsrTunnelAging;
    be32 nsrInSegmentAging;
    be32 nsrOutSegmentAging;
    be32 nsrLspAging;
    std::array<char, kCountTextSize> text;
    be32 gmplsTunnels;
    be32 gmplsLsps;
    be32 gmplsIngressLsps;
    be32 gmplsTransitLsps;
    be32 gmplsEgressLsps;
    be32 gmplsInSegments;
    be32 gmplsOutSegments;
    be32 upGmplsTunnels;
    be32 downGmplsTunnels;
    be32 gmplsRvsInSegments;
    be32 gmplsRvsOutSegments;
};
static_assert(sizeof(StatisticsRecord) == 1152);

}  // namespace ted::statistics

// The TE tunnels and TE LSPs of the kinds that the conditions ask for, a page at a time (CLASSID_DIMDYN_TETUNNELINFO,
// CLASSID_DIMDYN_TELSPINFO). Field 5 must be kQueryValue, or the page is empty. A kind's field asks for that kind
// in place of the point-to-point ones: a tunnel's when it is 1, an LSP's when it is not 0. A tunnel page's cursor
// is a TunnelDisplayKey, an LSP page's an LspKeyImage.
namespace ted::teinfo {

inline constexpr uint32_t kQueryValue = 2;

enum TunnelField : uint8_t {
    kTunnelQuery = 5,
    kGmplsTunnels = 8,
    kP2mpTunnels = 9,
    kSrhTunnels = 15,
    kIpv6Tunnels = 16
};

// The LSP classes read each value at the field's own width, whatever the condition's: 4 bytes for the LSR ids
// and field 5, 2 for the ids, 1 for the kinds. An ingress names one GMPLS LSP by the four ids.
enum LspField : uint8_t {
    kLspIngress = 1,
    kLspEgress = 2,
    kLspTunnelId = 3,
    kLspLspId = 4,
    kLspQuery = 5,
    kGmplsLsps = 8,
    kP2mpLsps = 9,
    kSrhLsps = 15,
    kIpv6Lsps = 16,
};

struct TeTunnelRecord {
    be32 ingress;
    be32 egress;
    be16 tunnelId;
    be16 zero1;
    be32 queryValue;
    be32 up;
    be32 zero2[2];
    be32 p2mp;
    be32 p2mpId;
    uint8_t zero3[8];
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
    uint8_t srh;
    uint8_t ipv6;
};
static_assert(sizeof(TeTunnelRecord) == 78);

struct TeLspRecord {
    be32 ingress;
    be32 egress;
    be16 tunnelId;
    be16 lspId;
    be32 zero1;
    be32 up;
    be32 zero2;
    be32 zero3;
    be32 p2mp;
    be32 p2mpId;
    uint8_t zero4[8];
    Ipv6Addr ipv6Ingress;
    Ipv6Addr ipv6Egress;
    be16 zero5;
    be32 nameId;
    uint8_t direction;
};
static_assert(sizeof(TeLspRecord) == 83);

}  // namespace ted::teinfo

// The DS-TE class-type map: for each class type and holding priority that some LSP that is up uses, how many
// LSPs use it, static and RSVP LSPs apart, by their role here (CLASSID_DIMDYN_TECLASSMAPDYN). It takes no
// condition and answers in one page.
namespace ted::classmap {

// Static LSPs (bidirectional and CR-LSPs), then RSVP LSPs, each a total and its ingress, transit and egress LSPs.
inline constexpr size_t kCounters = 8;

struct ClassMappingRecord {
    uint8_t classType;
    uint8_t priority;
    std::array<be32, kCounters> counters;
};
static_assert(sizeof(ClassMappingRecord) == 34);

}  // namespace ted::classmap

// The tunnel relay display: for each group of conditions, one record per hop element of the LSP, tunnel or
// in-label that the group names, each with a dotted OID that the query gives and that the records number further
// (CLASSID_DIMDYN_TUNNELRELAYINFO). The conditions form groups by position: the k-th value of a field belongs to
// group k, and a field is kept only when it is given in every group. It pages by no cursor.
namespace ted::relay {

enum RelayField : uint8_t {
    kIngress = 2,
    kEgress = 3,
    kTunnelId = 4,
    kLspId = 5,
    kTunnelNameId = 6,
    kIsActive = 7,
    kInLabel = 8,
    kRelayOid = 12,
    kRelayType = 13,
    kUseInputOid = 14,
};

enum RelayType : uint32_t { kRelayTunnel = 2, kRelayLsp = 3, kRelayStandbyTunnel = 13 };

inline constexpr size_t kOidSize = 32;

struct TNQ_TUNNEL_RELAY_INFO_S {
    be32 zero1;
    be32 ingress;
    be32 egress;
    be16 tunnelId;
    be16 lspId;
    be32 tunnelNameId;
    uint8_t status;
    be32 inLabel;
    be32 outLabel;
    be32 outIfIndex;
    be32 nextHop;
    std::array<char, kOidSize> oid;
    be32 relayType;
    uint8_t useInputOid;
    uint8_t zero2[64];
    be32 ftId;
};
static_assert(sizeof(TNQ_TUNNEL_RELAY_INFO_S) == 142);

}  // namespace ted::relay
