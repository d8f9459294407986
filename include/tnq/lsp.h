// An LSP at this router is a cross-connect: in-segments on which labelled packets arrive, out-segments
// on which they leave, and the client requests that are still pending on pairs of them.
//
// Most LSPs have one segment on each side. There are several in-segments while the path upstream is
// being rerouted, of which one is active, and several out-segments on a P2MP branch or a detour.
// Segment-routed LSPs have no segments at all, only a stack. Whatever few LSPs need hangs on a pointer.
#pragma once

#include "tnq/keys.h"
#include "tnq/oam.h"
#include "tnq/request_fields.h"
#include "zok/avl.h"
#include "zok/hozun.h"

// ---- In-segments ----

enum InSegState : uint8_t {
    TNQ_INSEG_STATUS_INIT = 0,
    TNQ_INSEG_STATUS_NO_NEED_LABEL = 1,  // a special label, or one shared with another in-segment
    TNQ_INSEG_STATUS_APPLY = 2,          // asked of the label agent
    TNQ_INSEG_STATUS_REP_SENT = 3,       // its release waits for the standby
    TNQ_INSEG_STATUS_READY = 4,
};

struct TNQ_IN_SEGMENT_CB_S {
    TreeLink byIndex;
    TreeLink inLsp;
    TreeLink byNonNullLabel;  // linked by whoever gets the label from the agent or from the master
    TreeLink byLabel;
    TNQ_LSP_CB_S* lsp;     // never null
    TNQ_IN_SEG_KEY_S key;  // three trees order by its label: change that only with TNQ_SetInSegLabel
    uint32_t InSegIndex;
    uint32_t BackupVerNum;
    uint32_t SmoothVerNum;
    // Its LSP's, which never changes. A walk over every in-segment that asks which pool a label is from then
    // need not visit every LSP too.
    LspKeyType lspKeyType;
    InSegState LabelState;
    bool RelFlag;         // to be freed at the end of the state machine's step
    bool RvsFlag;         // the reverse direction of a bidirectional GMPLS LSP
    bool ActiveFlag;      // the one whose key the LSP mirrors
    bool NoNeedRelLabel;  // the label is shared, and stays when this segment goes
    bool labelCounted;    // see TNQ_CountInSegLabel
    bool awaitsDownload;  // its label came when no request waited for it any more
    bool heldBackGrant;   // a late grant of its label to a closed request was kept for its own answer
    uint8_t FirmDuctEnable;
    uint8_t AgingState;
    uint8_t InLabelVer;
};

inline uint32_t InLabelOf(const TNQ_IN_SEGMENT_CB_S& inSeg) { return inSeg.key.InLabel; }

// Several in-segments can have the same label; the lowest index comes first.
constexpr uint64_t LabelThenIndex(uint32_t label, uint32_t inSegIndex) { return uint64_t{label} << 32 | inSegIndex; }
inline uint64_t LabelThenIndexOf(const TNQ_IN_SEGMENT_CB_S& inSeg) {
    return LabelThenIndex(inSeg.key.InLabel, inSeg.InSegIndex);
}

// Indexes and labels are handed out in turn, so the latest ones fall into distinct slots of a remembering tree.
constexpr uint32_t TNQ_HashNumber(uint32_t number) { return number; }

// The machines and answers seek a segment or an LSP by its index or its label several times while it is set up,
// and a label is sought in vain just before it is taken.
inline constexpr size_t TNQ_REMEMBERED_SEGMENTS = 4096;

using InSegsByIndex = RememberingTree<Tree<&TNQ_IN_SEGMENT_CB_S::byIndex, &TNQ_IN_SEGMENT_CB_S::InSegIndex>,
                                      TNQ_HashNumber, TNQ_REMEMBERED_SEGMENTS>;
using InSegsByKey = Tree<&TNQ_IN_SEGMENT_CB_S::inLsp, &TNQ_IN_SEGMENT_CB_S::key, TNQ_CompareInSegmentKey>;
using InSegsByNonNullLabel =
    RememberingTree<Tree<&TNQ_IN_SEGMENT_CB_S::byNonNullLabel, InLabelOf, TNQ_CompareNoneNullLabelInSegmentKey>,
                    TNQ_HashNumber, TNQ_REMEMBERED_SEGMENTS>;
using InSegsByLabel = Tree<&TNQ_IN_SEGMENT_CB_S::byLabel, LabelThenIndexOf>;

// ---- Out-segments ----

enum OutSegState : uint8_t {
    TNQ_OUT_SEG_STATUS_INIT = 0,
    TNQ_OUT_SEG_STATUS_WAIT_BW = 1,   // for a check, a reservation or a release
    TNQ_OUT_SEG_STATUS_REP_SENT = 2,  // its release waits for the standby
    TNQ_OUT_SEG_STATUS_UP = 3,
};

enum OutBwState : uint8_t {
    TNQ_OUT_BW_STATUS_INIT = 0,
    TNQ_OUT_BW_STATUS_NO_NEED_BW = 1,  // neither bandwidth nor a colour check
    TNQ_OUT_BW_STATUS_CHECKING = 2,
    TNQ_OUT_BW_STATUS_CHECKED = 3,
    TNQ_OUT_BW_STATUS_RESERVING = 4,
    TNQ_OUT_BW_STATUS_REP_SENT = 5,  // the bandwidth's release waits for the standby
    TNQ_OUT_BW_STATUS_RESERVED = 6,
};

// Bits of an out-segment's RelFlag.
enum OutSegRelBit : uint8_t {
    TNQ_OUT_SEG_REL_UNDER_WAY = 0x1,  // a delete download takes the FRR entry with it
    TNQ_OUT_SEG_REL_FREE = 0x2,       // to be freed at the end of the state machine's step
};

// Values of ResCheckResult. Any other failure is one of resources.
enum ResCheckCode : uint16_t { TNQ_RES_CHECK_NONE = 0, TNQ_RES_CHECK_COLOR_FAILED = 2, TNQ_RES_CHECK_STYLE_FAILED = 3 };

// The way round a failure of an out-segment: through a bypass tunnel to the merge point.
struct TNQ_FRR_OUT_SEG_S {
    uint32_t FRROutSegIndex;   // the backup forwarding entry has an out-segment index of its own
    uint32_t MainOutSegIndex;  // of the protected out-segment
    uint32_t ByPassTnnlFtId;
    uint32_t MpLabel;  // what the merge point expects
    bool FrrSwitched;  // traffic runs over the bypass
    bool IsNeedDelayDownLoad;
    HOZUN_TIMER delayTimer;
    TreeLink byIndex;
};

using FrrPartsByIndex = Tree<&TNQ_FRR_OUT_SEG_S::byIndex, &TNQ_FRR_OUT_SEG_S::FRROutSegIndex>;

struct TNQ_OUT_SEGMENT_CB_S {
    TreeLink byIndex;
    TreeLink inLsp;
    TreeLink byLabel;
    TNQ_LSP_CB_S* lsp;       // never null
    TNQ_FRR_OUT_SEG_S* frr;  // null without protection
    TNQ_OUT_SEG_KEY_S key;   // take the segment out of its LSP's tree and the label tree to change it
    uint32_t OutSegIndex;
    uint32_t BackupVerNum;
    uint32_t SmoothVerNum;
    uint32_t Mtu;
    uint32_t CfgOutSegId;  // of a static LSP
    uint32_t ExcludeAny;
    uint32_t IncludeAny;
    uint32_t IncludeAll;
    uint16_t ResCheckResult;
    OutSegState SegmentState;
    OutBwState BwState;
    uint8_t RelFlag;     // OutSegRelBit
    uint8_t DetourFlag;  // DetourFlagBit
    bool RvsFlag;        // the reverse direction of a bidirectional GMPLS LSP
    uint8_t softPreemptFlag;
    uint8_t FirmDuctEnable;
    uint8_t Ttl;
    uint8_t AgingState;
};

using OutSegsByIndex = RememberingTree<Tree<&TNQ_OUT_SEGMENT_CB_S::byIndex, &TNQ_OUT_SEGMENT_CB_S::OutSegIndex>,
                                       TNQ_HashNumber, TNQ_REMEMBERED_SEGMENTS>;
using OutSegsByKey = Tree<&TNQ_OUT_SEGMENT_CB_S::inLsp, &TNQ_OUT_SEGMENT_CB_S::key, TNQ_CompareOutSegmentKey>;
// Several out-segments can send the same label; the lowest index comes first.
inline uint64_t OutLabelThenIndexOf(const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    return LabelThenIndex(outSeg.key.OutLabel, outSeg.OutSegIndex);
}
using OutSegsByLabel = Tree<&TNQ_OUT_SEGMENT_CB_S::byLabel, OutLabelThenIndexOf>;

// ---- Pending requests ----

// One client request on a pair of segments, from its arrival until it is answered.
struct TNQ_LSP_CTRL_CB_S {
    TreeLink inLsp;
    TNQ_LSP_CB_S* lsp;             // never null
    TNQ_OUT_SEGMENT_CB_S* outSeg;  // both borrowed: releasing a segment clears the pointer
    TNQ_IN_SEGMENT_CB_S* inSeg;
    TNQ_CTRL_CB_KEY_S key;
    TNQ_P2MP_SUB_LSP_KEY_S subLspKey;
    TNQ_LSP_KEY_S lspKey;  // as the request gave it
    uint16_t msgType;      // of the request that created the block
    uint32_t transNum;     // of the latest request
};

using CtrlCbsByKey = Tree<&TNQ_LSP_CTRL_CB_S::inLsp, &TNQ_LSP_CTRL_CB_S::key, TNQ_CompareCtrlCbKey>;

// ---- The LSP ----

enum LspStatus : uint8_t { TNQ_LSP_DOWN = 0, TNQ_LSP_UP = 1 };

// Bits of initDownFlag.
enum InitDownBit : uint8_t {
    TNQ_LSP_INIT_DOWN = 0x1,  // counts as down until BFD says otherwise
    TNQ_LSP_HAS_INIT_DOWN = 0x2,
    TNQ_LSP_PRI_GFD_PENDING = 0x4,  // a fault-detection subscription has not been answered yet
    TNQ_LSP_SEC_GFD_PENDING = 0x8,
};

// The one value of LspSupportCrc that switches CRC-error awareness on.
inline constexpr uint8_t TNQ_LSP_SUPPORTS_CRC = 1;

// GfdLspSubState holds the peer's code unchanged.
inline constexpr uint8_t TNQ_GFD_SUB_STATE_TIMEOUT = 7;

// Bits of TnqLspTraceFlag: the paths that an LSP has taken, for whoever inspects it.
enum LspTraceBit : uint32_t {
    TNQ_LSP_TRACE_BFD_ADDED = 0x1,
    TNQ_LSP_TRACE_SRTE_ADDED = 0x2,
    TNQ_LSP_TRACE_UPDATED = 0x8,
    TNQ_LSP_TRACE_SRTE_DELETED = 0x10,
    TNQ_LSP_TRACE_STACK_RELEASED = 0x20,
    TNQ_LSP_TRACE_SLAVE_UPDATED = 0x40,
    TNQ_LSP_TRACE_STICK_LABEL_REFRESHED = 0x80,  // on the standby, from the backup database
    TNQ_LSP_TRACE_STICK_LABEL_DELETED = 0x100,   // on the standby
    TNQ_LSP_TRACE_SMOOTHED = 0x200,
    TNQ_LSP_TRACE_ILM_QUEUED = 0x400,
    TNQ_LSP_TRACE_NHLFE_QUEUED = 0x800,
    TNQ_LSP_TRACE_STACK_QUEUED = 0x1000,
    TNQ_LSP_TRACE_STICK_STACK_QUEUED = 0x2000,
    TNQ_LSP_TRACE_SRH_ADDED = 0x10000,
    TNQ_LSP_TRACE_SRH_DELETED = 0x20000,
};

inline constexpr size_t TNQ_HOLDING_PRIORITY_COUNT = 8;

// The slots of the LSPs that are up past the ingress, as the tunnel statistics show them.
enum class NonIngressSlot : uint8_t {
    None,
    Transit,
    Egress,
    GmplsTransit,
    GmplsEgress,
    Ipv6Transit,
    Ipv6Egress,
    Count
};

// One cell of the DS-TE class-type map: static LSPs (bidirectional and CR-LSPs), then RSVP LSPs, each a total
// and its ingress, transit and egress LSPs.
enum ClassTypeCounter : uint8_t {
    kStaticTotal,
    kStaticIngress,
    kStaticTransit,
    kStaticEgress,
    kRsvpTotal,
    kRsvpIngress,
    kRsvpTransit,
    kRsvpEgress,
    kClassTypeCounters,
};
using ClassTypeCell = std::array<uint32_t, kClassTypeCounters>;
using ClassTypeCells = std::array<std::array<ClassTypeCell, TNQ_HOLDING_PRIORITY_COUNT>, TNQ_CLASS_TYPE_COUNT>;

// What an LSP adds to the counts of its key type (LspTypeCounts) and to those of the tunnel statistics and the
// class-type map (ObjectCounters), so that exactly that is taken out again when it changes or goes.
struct TNQ_LSP_COUNTED_S {
    bool inTree;  // in LspTypeCounts
    NonIngressSlot nonIngress;
    uint8_t classTypes;  // bit k: counted in class type k
    uint8_t priority;
    ClassTypeCounter counter;

    bool operator==(const TNQ_LSP_COUNTED_S&) const = default;
};

struct TNQ_CRC_RATE_RECORD_S;
struct TNQ_GMPLS_LSP_INFO_S;
struct TNQ_SELFPING_NODE_S;
struct TNQ_SRH_SID_STACK_S;
struct TNQ_SRTE_STACK_CB_S;

struct TNQ_LSP_CB_S {
    // A search touches only the link and the key, so they lie side by side.
    CountedTreeLink byKey;
    TNQ_LSP_KEY_S key;
    TreeLink byXcIndex;
    uint32_t LspXcIndex;
    uint32_t RvsXcIndex;      // of the other direction of a bidirectional static LSP
    uint32_t RsvpInstanceID;  // the PID of the client that asked for it
    uint16_t LspType;         // LspTypeBit
    NodeRole LsrRole;
    LspStatus LspState;  // kept by TNQ_RefreshLspState
    TNQ_LSP_COUNTED_S counted;

    InSegsByKey inSegs;
    OutSegsByKey outSegs;
    CtrlCbsByKey ctrlCbs;
    LeafTree leaves;
    TNQ_IN_SEG_KEY_S activeInSeg;  // zeros when there is none
    uint32_t P2mpInSegCbCount;     // both are kept for every kind of LSP
    uint32_t P2mpOutSegCbCount;

    TNQ_LSP_BW_INFO_S bandwidth;
    uint32_t TnlBwCt0;
    uint32_t Mtu;
    uint32_t AtrributeFlags;
    bool FinalEntropyLabelCap;  // the LSP and its tunnel both have the capability
    uint8_t StaticBypassFlag;
    uint8_t LspDirection;
    NodeRole OldLsrRole;  // before the last change of leaves
    bool ResetFlag;       // a static or ring LSP comes up again once its segments are released

    // Liveness.
    FaultState GfdLspState;
    uint8_t GfdLspSubState;
    uint8_t initDownFlag;  // InitDownBit
    uint16_t GfdTransNum;
    uint8_t bfdWtrMinutes;
    uint8_t LspSupportCrc;  // 1: the client asked for CRC-error awareness
    bool AddCrcBfdState;    // the BFD agent has confirmed the CRC session
    bool CrcAwaitsUp;       // the awareness that going down took away comes back with the LSP
    uint8_t selfPingCap;
    HOZUN_TIMER waitBfdStateTimer;
    HOZUN_TIMER standbyBfdDelayTimer;

    // An IPv6 or SRH LSP is smoothed and aged as a whole, the others by their segments or stack.
    uint32_t SmoothVerNum;
    uint8_t AgingState;

    uint32_t TnqLspTraceFlag;        // LspTraceBit
    uint32_t LspCbCreateTime;        // KEW_SecondNow when it was created or last came up
    uint32_t BackupLabelLspXcIndex;  // a ring's backup label has a cross-connect of its own; 0 without

    // Owned, and null unless the feature is in use.
    ZOK_SYSTIME_S* createTimeStamp;  // P2MP
    TNQ_SRTE_STACK_CB_S* SrteLabeStack;
    TNQ_SRH_SID_STACK_S* Ipv6SIDLsp;
    TNQ_CRC_RATE_RECORD_S* CrcRateRecord;
    TNQ_LSP_RING_INFO_S* RingInfo;
    TNQ_GMPLS_LSP_INFO_S* GmplsLspInfo;
    TNQ_SELFPING_NODE_S* selfPingNode;
    TNQ_SELFPING_INFO_S* selfPingInfo;
    TreeLink withSelfPingInfo;  // linked while selfPingInfo is there
    // While in a key tree, in the indexes of that tree by the LSP's ends.
    TreeLink byIngress;
    TreeLink byEgress;
    // While in a key tree with a SegmentLackBit set, in the index of such LSPs.
    TreeLink bySegmentLack;
    uint8_t segmentLack;  // SegmentLackBit, as it was when the LSP last entered that index

    bool Is(LspTypeBit bit) const { return (LspType & bit) != 0; }
};

// A walk over LSPs usually reads their segments too, which lie elsewhere.
inline void PrefetchBeside(const TNQ_LSP_CB_S& lsp) {
    if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First()) PrefetchBlock(*inSeg);
    if (const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp.outSegs.First()) PrefetchBlock(*outSeg);
}

// Answers and packers seek an LSP by its key several times while it is being set up. A client keeps a thousand
// or so set-ups in flight, whose keys hash anywhere: the table is large enough that few of them share a slot
// with another before their answers come. Indexes are handed out in turn and share a slot far less often.
inline constexpr size_t TNQ_REMEMBERED_LSP_KEYS = 16384;
inline constexpr size_t TNQ_REMEMBERED_LSPS = 4096;
using LspsByKey = RememberingTree<Tree<&TNQ_LSP_CB_S::byKey, &TNQ_LSP_CB_S::key, TNQ_CompareLspKey>, TNQ_HashLspKey,
                                  TNQ_REMEMBERED_LSP_KEYS>;
// The LSPs of a key tree by one end of their keys, and among those of one end in the order of the key tree: a walk
// for the LSPs of one end passes over none of another. The IPv4 tree's indexes read the IPv4 fields of every key it
// holds, as the display's filter does.
template <class Address>
struct LspEndKey {
    Address end;
    TNQ_LSP_KEY_S key;
};
inline int CompareLspEnd(Ipv4Addr a, Ipv4Addr b) { return CompareValues(a, b); }
inline int CompareLspEnd(const Ipv6Addr& a, const Ipv6Addr& b) { return CompareIpv6(a, b); }
template <class Address>
int TNQ_CompareLspEndKey(const LspEndKey<Address>& a, const LspEndKey<Address>& b) {
    if (int order = CompareLspEnd(a.end, b.end)) return order;
    return TNQ_CompareLspKey(a.key, b.key);
}
inline LspEndKey<Ipv4Addr> IngressKeyOf(const TNQ_LSP_CB_S& lsp) { return {lsp.key.Ipv4().extTunnelId, lsp.key}; }
inline LspEndKey<Ipv4Addr> EgressKeyOf(const TNQ_LSP_CB_S& lsp) { return {lsp.key.Ipv4().egress, lsp.key}; }
inline LspEndKey<Ipv6Addr> Ipv6IngressKeyOf(const TNQ_LSP_CB_S& lsp) { return {lsp.key.ipv6.ingress, lsp.key}; }
inline LspEndKey<Ipv6Addr> Ipv6EgressKeyOf(const TNQ_LSP_CB_S& lsp) { return {lsp.key.ipv6.egress, lsp.key}; }
using LspsByIngress = Tree<&TNQ_LSP_CB_S::byIngress, IngressKeyOf, TNQ_CompareLspEndKey<Ipv4Addr>>;
using LspsByEgress = Tree<&TNQ_LSP_CB_S::byEgress, EgressKeyOf, TNQ_CompareLspEndKey<Ipv4Addr>>;
// The IPv6 tree's LSPs are in none of the above, so that they take the same links.
using Ipv6LspsByIngress = Tree<&TNQ_LSP_CB_S::byIngress, Ipv6IngressKeyOf, TNQ_CompareLspEndKey<Ipv6Addr>>;
using Ipv6LspsByEgress = Tree<&TNQ_LSP_CB_S::byEgress, Ipv6EgressKeyOf, TNQ_CompareLspEndKey<Ipv6Addr>>;

// What the display's filter takes for an LSP's forward in- and out-segment index: that of the first forward
// segment in its tree's order, or the invalid index without one. The first segment nearly always is one, so these
// step from it by hand rather than set up a walk, whose look-ahead serves long trees.
template <class Segments>
uint32_t ForwardSegIndexOf(const Segments& segments, uint32_t Segments::Element::*index) {
    for (const auto* segment = segments.First(); segment; segment = segments.Next(*segment)) {
        if (!segment->RvsFlag) return segment->*index;
    }
    return TNQ_INVALID_INDEX;
}
inline uint32_t TNQ_ForwardInSegIndex(const TNQ_LSP_CB_S& lsp) {
    return ForwardSegIndexOf(lsp.inSegs, &TNQ_IN_SEGMENT_CB_S::InSegIndex);
}
inline uint32_t TNQ_ForwardOutSegIndex(const TNQ_LSP_CB_S& lsp) {
    return ForwardSegIndexOf(lsp.outSegs, &TNQ_OUT_SEGMENT_CB_S::OutSegIndex);
}

// Which of those indexes is the invalid one. An ingress LSP has no in-segment and an egress LSP no out-segment,
// but one that lacks both, or lacks one at a transit, is seldom: while it is being set up or torn down, or
// segment-routed.
enum SegmentLackBit : uint8_t {
    TNQ_LACKS_FORWARD_IN_SEG = 0x1,
    TNQ_LACKS_FORWARD_OUT_SEG = 0x2,
    TNQ_LACKS_FORWARD_SEGS = TNQ_LACKS_FORWARD_IN_SEG | TNQ_LACKS_FORWARD_OUT_SEG,
};
inline uint8_t TNQ_SegmentLackOf(const TNQ_LSP_CB_S& lsp) {
    return (TNQ_ForwardInSegIndex(lsp) == TNQ_INVALID_INDEX ? TNQ_LACKS_FORWARD_IN_SEG : 0) |
           (TNQ_ForwardOutSegIndex(lsp) == TNQ_INVALID_INDEX ? TNQ_LACKS_FORWARD_OUT_SEG : 0);
}

// The LSPs of both key trees that lack a forward segment, by what they lack and then in the order of the key trees:
// a page of those that lack one passes over none that has it.
struct LspLackKey {
    uint8_t lack;
    TNQ_LSP_KEY_S key;
};
inline int TNQ_CompareLspLackKey(const LspLackKey& a, const LspLackKey& b) {
    if (int order = CompareValues(a.lack, b.lack)) return order;
    return TNQ_CompareLspKey(a.key, b.key);
}
inline LspLackKey SegmentLackKeyOf(const TNQ_LSP_CB_S& lsp) { return {lsp.segmentLack, lsp.key}; }
using LspsBySegmentLack = Tree<&TNQ_LSP_CB_S::bySegmentLack, SegmentLackKeyOf, TNQ_CompareLspLackKey>;

using LspsByXcIndex =
    RememberingTree<Tree<&TNQ_LSP_CB_S::byXcIndex, &TNQ_LSP_CB_S::LspXcIndex>, TNQ_HashNumber, TNQ_REMEMBERED_LSPS>;

// The key types of LSPs, in the order of their trees; an LSP of a type unknown here is Other.
enum class LspTypeSlot : uint8_t { P2p, P2mp, Gmpls, BiStatic, StaticCr, Ring, SrTe, Srh, Ipv6, Other };
inline constexpr size_t TNQ_LSP_TYPE_SLOTS = static_cast<size_t>(LspTypeSlot::Other) + 1;
inline constexpr std::array<LspKeyType, TNQ_LSP_TYPE_SLOTS - 1> TNQ_LSP_KEY_TYPES_IN_ORDER = {
    LspKeyType::P2p,  LspKeyType::P2mp, LspKeyType::Gmpls, LspKeyType::BiStatic, LspKeyType::StaticCr,
    LspKeyType::Ring, LspKeyType::SrTe, LspKeyType::Srh,   LspKeyType::Ipv6,
};

constexpr LspTypeSlot TNQ_LspTypeSlotOf(LspKeyType type) {
    for (size_t slot = 0; slot < TNQ_LSP_KEY_TYPES_IN_ORDER.size(); ++slot) {
        if (TNQ_LSP_KEY_TYPES_IN_ORDER[slot] == type) return static_cast<LspTypeSlot>(slot);
    }
    return LspTypeSlot::Other;
}

// Whether the keys of a type order by the tunnel id right after the type.
constexpr bool TNQ_LspKeysBeginWithTunnelId(LspKeyType type) {
    return type == LspKeyType::P2p || type == LspKeyType::Gmpls || type == LspKeyType::SrTe ||
           type == LspKeyType::Srh || type == LspKeyType::Ipv6;
}

// How many LSPs each key type has, and, of the types whose keys begin with the tunnel id, how many of them each
// run of tunnel ids has: where the LSPs of a type, or of one tunnel id, begin in the order of their tree.
inline constexpr uint32_t TNQ_TUNNEL_ID_RUN = 256;
struct LspTypeCounts {
    std::array<uint32_t, TNQ_LSP_TYPE_SLOTS> lsps;
    std::array<std::array<uint32_t, 0x10000 / TNQ_TUNNEL_ID_RUN>, TNQ_LSP_TYPE_SLOTS> byTunnelIdRun;
};

// ---- What leads to an LSP ----

// Leads from the XC index of a ring's backup label to the LSP that owns the label.
struct TNQ_BACKUP_LABEL_NODE_S {
    TreeLink link;
    uint32_t BackupLabelLspXcIndex;
    uint32_t LspXcIndex;
};

using BackupLabelTree = Tree<&TNQ_BACKUP_LABEL_NODE_S::link, &TNQ_BACKUP_LABEL_NODE_S::BackupLabelLspXcIndex>;

// An XC index that a tunnel's slot still names after its LSP went. It stays taken from its pool.
struct TNQ_HELD_XC_INDEX_S {
    TreeLink link;
    uint32_t LspXcIndex;
};

using HeldXcIndexTree = Tree<&TNQ_HELD_XC_INDEX_S::link, &TNQ_HELD_XC_INDEX_S::LspXcIndex>;

// A tunnel's primary slot that names the XC index of a bidirectional static LSP, filled by the LSP's install. TEM
// may bind the LSP to another tunnel after, and nothing else then leads from the LSP to the tunnel.
struct TNQ_FILLED_SLOT_S {
    TreeLink link;
    uint32_t LspXcIndex;
    uint32_t FTunnelId;
};

// By the index, then the tunnel.
inline uint64_t FilledSlotKey(const TNQ_FILLED_SLOT_S& filled) {
    return uint64_t{filled.LspXcIndex} << 32 | filled.FTunnelId;
}
using FilledSlotTree = Tree<&TNQ_FILLED_SLOT_S::link, &FilledSlotKey>;

// Leads from an LSP that ends here to the tunnel that was configured as its way back.
struct TNQ_REVERSE_ASSOC_NODE_S {
    TreeLink link;
    TNQ_LSP_KEY_S key;
    uint32_t FTunnelId;
};

using ReverseAssociationTree = Tree<&TNQ_REVERSE_ASSOC_NODE_S::link, &TNQ_REVERSE_ASSOC_NODE_S::key, TNQ_CompareLspKey>;

// A P2MP tunnel has a control block only at its ingress. Elsewhere its session holds the FtId.
struct TNQ_SESSION_CB_S {
    TreeLink link;
    TNQ_TUNNEL_KEY_S key;
    uint32_t BackupVerNum;
    uint32_t egressFtId;                   // TNQ_INVALID_INDEX while none is held
    std::array<uint32_t, 4> lspXcIndexes;  // 0 is a free slot; further LSPs are found by their keys
    bool ownsFtId;                         // egressFtId was taken from the pool, not lent by another block
};

using SessionTree = Tree<&TNQ_SESSION_CB_S::link, &TNQ_SESSION_CB_S::key, TNQ_CompareTunnelKey>;
