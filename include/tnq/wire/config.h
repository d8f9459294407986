// The configuration interface: the classes of views and actions, and their records. A record has the
// same layout in an update and in the configuration database, and names its class in `kClassId`.
#pragma once

#include <array>
#include <cstddef>

#include "tnq/wire/display_classes.h"
#include "zok/bytes.h"

// Gives the byte layouts of configuration views, database rows and actions, and the 32-bit ids
// that tell them apart. A view or action record carries its id as kClassId, so code written for a
// record type gets the layout and the id together, while rows that are only read from the database
// carry kTable instead. The structs mirror the bytes exactly, without padding, so the order and
// width of the fields are the format itself, and unread bytes must stay as reserved fields. The
// size assertions stop the build when an edit shifts a layout.
enum TNQ_VIEW_CLASS_E : uint32_t {
    PIDTABLE = 0x0D30A2DB,
    PIDTABLEBYLR = 0x0D30A02E,
    PIDTABLEBYVR = 0x0D30A02F,
    PIDTABLEBYLOC = 0x0D30A030,
    PIDTABLEBYIFGRP = 0x0D30A6B7,

    QDVVERIFICATION = 0x0D34B181,
    VBFDVRENABLE = 0x0975A113,
    VMPLSLSRID = 0x0904A3D2,
    VStbCarSpec = 0x1872AD30,
    VSYSVRFC = 0x0D34A57C,
    VTAVUAPPSWITCH = 0x1C25A0DA,
    VTAVUSWITCH = 0x0C25BFA0,

    CLASSID_DAMVIEW_COMVMPLSCOMMDEF = 0x0973B1D5,
    CLASSID_DAMVIEW_COMVSTATICLSP = 0x0973B1CD,
    CLASSID_DAMVIEW_TNQVBISCRLSP = 0x0909A1CA,
    CLASSID_DAMVIEW_TNQVIFPRTCL = 0x0909A1C8,
    CLASSID_DAMVIEW_TNQVSTATICCRLSP = 0x0909AF54,
    CLASSID_DAMVIEW_TNQVUNIBISCRLSP = 0x0909A1C9,
    CLASSID_DAMVIEW_VMPLS = 0x0973A757,
    CLASSID_DAMVIEW_VRINGBASIC = 0x0909AF4F,
    CLASSID_DAMVIEW_VRINGMAP = 0x0909AF50,
    CLASSID_DAMVIEW_VRINGMAPHOP = 0x0909AF51,
    CLASSID_DAMVIEW_VRINGSINKNODE = 0x0909AF53,
    CLASSID_DAMVIEW_VRINGVITUALHOP = 0x0909AF52,
    CLASSID_DAMVIEW_VSRTPEGRMTLBL = 0x1906A0BB,
    CLASSID_DAMVIEW_VTEIPV6GLOBAL = 0x0904B24A,
    CLASSID_DAMVIEW_VTELINK = 0x0904A31E,
    CLASSID_DAMVIEW_VTNQTESITE = 0x0904B0E6,
    CLASSID_DAMVIEW_VTPMERINGPUB = 0x09C9B146,
};

// Unscoped like the view classes, so that an enumerator converts without a cast to the uint32_t
// kClassId of its action record. Views and actions share one number space in the records, since
// kClassId does not say which of the two it holds.
enum TNQ_ACTION_CLASS_E : uint32_t {
    CLASSID_ACTION_BLACKOUT_PERIOD = 0x09046000,
    CLASSID_ACTION_DEBUG_SWITCH = 0x0904631B,
    CLASSID_ACTION_RESET_LAST_ERR = 0x0904631D,
    CLASSID_ACTION_VERIFY = 0x0904631E,
    CLASSID_ACTION_CLEAR_STATISTICS = 0x09046320,
    CLASSID_ACTION_SRTP_FAST_SWITCH = 0x09046326,
    CLASSID_ACTION_PERF_FLAG = 0x09066355,
    CLASSID_ACTION_TRACK_DROP_SOURCE = 0x09066358,
    CLASSID_ACTION_BILSP_LOOPBACK = 0x09096602,
    CLASSID_ACTION_UNDO_DEBUG_ALL = 0x09576188,
    CLASSID_ACTION_UNDO_DEBUG_SWITCH = 0x09576194,
    CLASSID_ACTION_PATCH = 0x0D166100,
};

namespace cfgi {

// The platform's numbering of components, which is not that of the peer records.
enum CompType : uint32_t {
    // These numbers are what the compType fields of the PID records and of PidNotice hold. They
    // belong to the wire format, so an entry can be added but not renumbered.
    kTem = 23,
    kTnq = 24,
    kResm = 25,
    kRsvp = 26,
    kTnlm = 32,
    kRm6 = 35,
    kSocket = 101,
    kWobex = 105,
    kFes = 106,
    kRm4 = 113,
    kGfd = 116,
    kArp = 119,
    kZoban = 121,
    kIfm = 122,
    kFei = 127,
    kGtpoam = 155,
};

// PID tables.

struct PidRecord {
    // As a static constexpr member, kClassId takes no room in the object, so the struct remains
    // exactly the bytes of the record.
    static constexpr uint32_t kClassId = PIDTABLE;
    be32 compType;
    be32 reserved1;
    be32 lrId;
    be32 vrId;
    be32 pid;
    be32 reserved2[2];
};
// Seven words of 4 bytes. Here the pid is the fifth word, at offset 16, whereas in the scoped
// tables below it is the second, at offset 4, so one layout cannot be read as the other.
static_assert(sizeof(PidRecord) == 28);

// Three tables share this layout and differ in class alone. Taking the class as a template
// parameter makes each a distinct type, so overloads and templates can tell a by-VR row from a
// by-location row although the bytes look alike.
template <uint32_t ClassId>
struct ScopedPidRecord {
    static constexpr uint32_t kClassId = ClassId;
    be32 compType;
    be32 pid;
    be32 group;
    be32 lrId;
    be32 vrId;
    be32 locationIndex;
    be32 reserved[3];
};
using PidByLrRecord = ScopedPidRecord<PIDTABLEBYLR>;
using PidByVrRecord = ScopedPidRecord<PIDTABLEBYVR>;
using PidByLocRecord = ScopedPidRecord<PIDTABLEBYLOC>;
// Checking one instantiation covers all three, because ClassId affects the constant and not the
// fields: nine words of 4 bytes.
static_assert(sizeof(PidByLrRecord) == 36);

struct PidByIfGroupRecord {
    static constexpr uint32_t kClassId = PIDTABLEBYIFGRP;
    be32 compType;
    be32 pid;
    be32 reserved[3];
    be32 ifGroupId;
};
static_assert(sizeof(PidByIfGroupRecord) == 24);

// What the host passes when it announces a PID by a direct call.
struct PidNotice {
    // The two fields stand in the same order and encoding as at the start of the scoped PID
    // records, but not as in PidRecord, where three words lie between them. There is no kClassId,
    // as the notice does not come as a classed record.
    be32 compType;
    be32 pid;
};

// The MPLS site and the TE links.

struct MplsSiteRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VMPLS;
    uint8_t reserved1[12];
    be32 lsrId;
    uint8_t mtuIndependent;
    uint8_t reserved2;
};
// 12 + 4 + 1 + 1 = 18, which is no multiple of 4. The assertion thus also proves that be32 brings
// no 4-byte alignment, which would have rounded the size up to 20.
static_assert(sizeof(MplsSiteRecord) == 18);

struct TeIpv6GlobalRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VTEIPV6GLOBAL;
    uint8_t reserved[8];
    std::array<uint8_t, 16> routerId;
};
static_assert(sizeof(TeIpv6GlobalRecord) == 24);

// An attribute and value pair: enAttribute says which default the record sets, so uiDefaultValue
// means nothing until that has been looked at.
struct MplsDefaultRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_COMVMPLSCOMMDEF;
    be32 enAttribute;
    be32 uiDefaultValue;
};

struct TeLinkRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VTELINK;
    be32 ifIndex;
    be32 mainIfIndex;
    uint8_t crcCoefficient;
    uint8_t crcPower;
    uint8_t mplsTeEnable;
    uint8_t reserved[4];
};
// Two words and seven single bytes. The odd size means that in a run of such records every second
// one starts at an odd address, which works because the fields need no alignment.
static_assert(sizeof(TeLinkRecord) == 15);

// What CRC errors on an interface act on: 1 the LSPs, 0 nothing. Only the low byte of the word counts.
struct CrcTriggerRecord {
    // The id is written out here, as TNQ_VIEW_CLASS_E has no enumerator for this class. A search
    // through the enum alone will not find it.
    static constexpr uint32_t kClassId = 0x0904A1D3;
    be32 ifIndex;
    be32 triggerType;
};
static_assert(sizeof(CrcTriggerRecord) == 8);

struct TeSiteRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VTNQTESITE;
    be32 reserved;
    be32 loopbackClTime;
    be32 FrrSwitchDelayTime;
};

// Global switches.

struct TavuSwitchRecord {
    static constexpr uint32_t kClassId = VTAVUSWITCH;
    be32 on;
};

struct TavuAppSwitchRecord {
    static constexpr uint32_t kClassId = VTAVUAPPSWITCH;
    be32 applicationId;
    be32 on;
};

struct CarSpecRecord {
    static constexpr uint32_t kClassId = VStbCarSpec;
    be16 type;
    uint8_t reserved1[34];
    be16 packetLength;
    be16 reserved2;
    be32 cir;
    be32 cbs;
    be32 pir;
    be32 pbs;
    uint8_t reserved3[8];
};
// 2 + 34 + 2 + 2 + 4 * 4 + 8 = 64. The rates and burst sizes start at offset 40, so the 34
// reserved bytes cannot be trimmed without moving them.
static_assert(sizeof(CarSpecRecord) == 64);

struct PeriodVerifyRecord {
    static constexpr uint32_t kClassId = QDVVERIFICATION;
    be32 reserved;
    be32 enable;
    be32 periodSeconds;
};

struct GlobalBfdRecord {
    static constexpr uint32_t kClassId = VBFDVRENABLE;
    be32 GlobalBfdEnable;
    uint8_t reserved[5];
};
static_assert(sizeof(GlobalBfdRecord) == 9);

struct SysVerifyRecord {
    static constexpr uint32_t kClassId = VSYSVRFC;
    be32 ProducerType;
    be32 ConsumerType;
    uint8_t CurrentState;
    uint8_t furtherState;
    uint8_t reserved;
};
static_assert(sizeof(SysVerifyRecord) == 11);

struct SrTpRemoteLabelRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VSRTPEGRMTLBL;
    be32 RemoteLabel;
    be32 ingressLsrId;
    be32 RemoteTnlId;
    // Read this before either ingress address, since the record has room for both and only one of
    // them applies: with 1 it is ipv6IngressLsrId, otherwise ingressLsrId.
    uint8_t tnltype;  // 1: the ingress is the IPv6 one
    std::array<uint8_t, 16> ipv6IngressLsrId;
};
static_assert(sizeof(SrTpRemoteLabelRecord) == 29);

// Tables that are only read from the database, and are known by their table id alone.

struct MplsIfRecord {
    // A 16-bit table id in place of a class id. Having no kClassId, this type cannot be passed to
    // a template that uses that member, so a mix-up with the classed records fails to compile.
    static constexpr uint16_t kTable = 1059;
    be32 ifIndex;
    be32 mplsMtu;
};

// One value of the product specification.
struct QebRecord {
    static constexpr uint16_t kTable = 1283;
    be32 id;
    be32 value;
};

// Ids to compare with QebRecord::id, which says what the value in the same row is about.
enum QebId : uint32_t {
    kQebFesFastDelete = 0x0871001F,
    kQebCpuOverload = 0x08968001,
    kQebLspSpec = 0x09040001,
    kQebEgressLspLimit = 0x09040006,
    kQebSrtpPathEternity = 0x0904000C,
};

// Actions.

struct DebugSwitchAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_DEBUG_SWITCH;
    // The six switches are the bits 1, 2, 4, 8, 16 and 32, whose sum is 63, so the value for all
    // of them is simply every bit set.
    be32 switchValue;  // one switch's bit, or 63 for all six
    be32 undo;
    be32 ingress;  // 0 in a filter field matches anything
    be32 egress;
    be16 session;
    be16 lspId;
    uint8_t sessionGiven;
};
static_assert(sizeof(DebugSwitchAction) == 21);

struct UndoDebugSwitchAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_UNDO_DEBUG_SWITCH;
    be32 switchId;
    // Zero is the value that acts, so a record whose bytes were merely cleared is a request to
    // undo and not an empty one.
    be32 keep;  // only 0 undoes
};

struct UndoDebugAllAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_UNDO_DEBUG_ALL;
    be32 keep;  // only 0 undoes
};

struct BlackoutAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_BLACKOUT_PERIOD;
    static constexpr uint32_t kStart = 1;
    be32 flag;
};

struct SrtpFastSwitchAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_SRTP_FAST_SWITCH;
    uint8_t flag;
};

struct PerfFlagAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_PERF_FLAG;
    be32 on;
};

struct PatchAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_PATCH;
    // Zero is neither of the two actions, so unlike the undo records a cleared one asks for
    // nothing that is defined here.
    be32 action;  // 1 activates, 2 deactivates
};

// ---- Static LSPs ----

// LSR roles of the static-LSP views; the component's are 1, 2 and 4.
enum class ConfigurationLsrRole : uint32_t { Ingress = 1, Transit = 2, Egress = 3 };

// Holds what both directions of the LSP have in common. The labels, next hops and bandwidths come
// in UniSlspRecord, which is tied to this one by lspNameIndex.
struct BiSlspRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_TNQVBISCRLSP;
    be32 lspNameIndex;
    be32 lsrRole;  // ConfigurationLsrRole
    be16 tunnelId;
    be32 ingressLsrId;
    be32 egressLsrId;
    be32 mtu;
    uint8_t reserved[129];
    uint8_t firmDuctEnable;
};
static_assert(sizeof(BiSlspRecord) == 152);

// One direction of a bidirectional static LSP. Unset labels and out-interface are all ones.
struct UniSlspRecord {
    // An LSP can have two of these with the same lspNameIndex, so direction is needed to tell them
    // apart. All ones rather than 0 marks an unset label because 0 is a real MPLS label, IPv4
    // explicit null; a test against 0 would take a configured label for a missing one.
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_TNQVUNIBISCRLSP;
    be32 lspNameIndex;
    be32 direction;  // 1 forward, 2 backward
    be32 outIfIndex;
    be32 nextHop;
    be32 bandwidth;
    be32 inLabel;
    be32 outLabel;
    be32 cbs;
    be32 pir;
    be32 pbs;
    be32 enterRingId;
    be32 enterRingDirect;
    uint8_t enterSinkNodeId;
    be32 ringBwCt0;
    be32 backupLabel;
    be16 tunnelId;
    be32 tnlIngressLsrId;
    be32 tnlEgressLsrId;
    be32 cfgOutSegId;
    be32 tnlNameId;
    be32 tnlIfIndex;
    uint8_t outIfIsTunnel;
    be32 tnlBwCt0;
    uint8_t bypassFlag;
    uint8_t outIfType;
};
static_assert(sizeof(UniSlspRecord) == 86);

struct IfProtocolRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_TNQVIFPRTCL;
    be32 ifIndex;
    uint8_t mainProtocolType;
    uint8_t protocolId;
};
static_assert(sizeof(IfProtocolRecord) == 6);

struct StaticCrLspRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_TNQVSTATICCRLSP;
    be32 lspNameIndex;
    // The value has to be translated and not cast: ingress 1 and transit 2 are the same in the
    // component, but an egress arrives as 3 and must become 4.
    be32 lsrRole;  // ConfigurationLsrRole
    uint8_t reserved1[4];
    be32 ingressLsrId;
    be32 egressLsrId;
    be32 inIfIndex;
    be32 outIfIndex;
    be32 nextHop;
    be32 bandwidth;
    be32 cbs;
    be32 pir;
    be32 pbs;
    be32 inLabel;
    be32 outLabel;
    be32 quitRingId;
    be32 enterRingId;
    be32 quitRingDirect;
    be32 enterRingDirect;
    uint8_t quitSrcNodeId;
    uint8_t enterSinkNodeId;
    be16 tunnelId;
    uint8_t reserved2[129];
    be32 mtu;
    be32 ringBwCt0;
    be32 backupLabel;
    uint8_t bypassFlag;
};
// This one record has the incoming and outgoing sides together, with no direction field. Its order
// differs from that of UniSlspRecord, for example in having the labels after pbs, so code that
// fills an LSP from either must go by field names and not by offsets.
static_assert(sizeof(StaticCrLspRecord) == 218);

// ---- Protection rings. Bytes not named are not read. ----

struct RingBasicRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VRINGBASIC;
    be16 ringId;
    // The array type does not promise a terminating zero, so a reader has to stop at 64 characters
    // by itself. The same goes for ringDesc.
    std::array<char, 64> ringName;
    uint8_t reserved1;
    be32 apsIndex;
    uint8_t localNodeId;
    be32 eastOutIfIndex;
    be32 eastIp;
    be32 westOutIfIndex;
    be32 westIp;
    uint8_t reserved2[3];
    uint8_t protectMode;
    be32 ringBandwidth;
    be32 ringPir;
    be32 ringCbs;
    be32 ringPbs;
    be32 ringMtu;
    uint8_t reserved3[3];
    uint8_t workingExp;
    uint8_t reserved4[3];
    uint8_t protectionExp;
    be32 eastBwAvailable;
    be32 westBwAvailable;
    std::array<char, 64> ringDesc;
    uint8_t reserved5;
};
// The size alone would not notice a single byte that changed places with its reserved neighbours,
// so the offsets of such fields are checked too. For protectMode: 2 + 64 + 1 + 4 + 1 + 4 * 4 + 3 =
// 91.
static_assert(sizeof(RingBasicRecord) == 193 && offsetof(RingBasicRecord, protectMode) == 91 &&
              offsetof(RingBasicRecord, workingExp) == 115 && offsetof(RingBasicRecord, ringDesc) == 128);

// A map switch of 0 undoes the map; its hops are records of their own.
struct RingMapRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VRINGMAP;
    be16 ringId;
    be32 mapSwitch;
    uint8_t localNodeId;
};
static_assert(sizeof(RingMapRecord) == 7);

struct RingMapHopRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VRINGMAPHOP;
    be16 ringId;
    // Part of what identifies a hop, since each hop of a ring's map is a record of its own and
    // carries the ring id again.
    be32 hopIndex;
    uint8_t nodeId;
    be32 nodeLsrId;
};
static_assert(sizeof(RingMapHopRecord) == 11);

struct RingSinkNodeRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VRINGSINKNODE;
    be16 ringId;
    uint8_t sinkNodeId;
    // The index is 4 for west, plus 2 for protection, plus 1 for out. West protection in is
    // therefore 4 + 2 + 0 = 6, and east working out is 1.
    std::array<be32, 8> labels;  // east working in and out, east protection in and out, then the same west
};
static_assert(sizeof(RingSinkNodeRecord) == 35);

struct RingVirtualHopRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VRINGVITUALHOP;
    be16 ringId;
    uint8_t virtualNodeId;
    be16 destRingId;
    uint8_t jointNodeId1;
    uint8_t jointNodeId2;
};
static_assert(sizeof(RingVirtualHopRecord) == 7);

struct RingOamRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_VTPMERINGPUB;
    uint8_t reserved[4];
    be16 ringId;
    // Counts from 0, unlike the direction of UniSlspRecord, which counts from 1, so the two values
    // cannot be exchanged.
    be32 direction;  // 0 east, 1 west
};
static_assert(sizeof(RingOamRecord) == 10);

// The name of a static LSP, of up to 35 characters.
struct StaticLspNameRecord {
    static constexpr uint32_t kClassId = CLASSID_DAMVIEW_COMVSTATICLSP;
    be32 lspNameId;
    // One byte longer than the longest name, which leaves room for a terminating zero after 35
    // characters.
    std::array<char, 36> name;
    be32 value1;
    be32 value2;
};
static_assert(sizeof(StaticLspNameRecord) == 48);

struct LoopbackAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_BILSP_LOOPBACK;
    be32 LspNameIndex;
    uint8_t loopback;
};

struct TrackDropSourceAction {
    static constexpr uint32_t kClassId = CLASSID_ACTION_TRACK_DROP_SOURCE;
    be32 inIfIndex;
    be32 inLabel;
    uint8_t reserved[32];
    std::array<uint8_t, 6> sourceMac;
    std::array<uint8_t, 6> destinationMac;
    be32 feiPid;
    be32 sequence;
};
// 4 + 4 + 32 + 6 + 6 + 4 + 4 = 60. The MAC addresses are plain byte arrays and need no conversion,
// unlike the be32 fields around them.
static_assert(sizeof(TrackDropSourceAction) == 60);

}  // namespace cfgi
