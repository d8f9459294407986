// TNQI, the interface to the clients. One platform message carries TNQI messages back to back; each is
// a header and then one level-1 TLV for every object that it speaks of. A value is a fixed part, one
// of the layouts below, and may be followed by sub-TLVs. TLV types are one flat space for all levels.
//
// In every IPv4 LSP key the LSP id comes before the tunnel id, and no key carries its type: the TLV's
// type says it.
#pragma once

#include <array>

#include "tnq/keys.h"
#include "tnq/wire.h"

struct TNQI_MSG_HEADER_S {
    be16 usMsgLen;  // with the header
    uint8_t ucFlags;
    uint8_t ucMsgType;
    be32 uiTransNum;  // an answer echoes that of its request
    be16 usSeqNum;    // only in the begin and end of a batch to TEM
    be16 usReserved;

    bool IsAnswer() const { return (ucFlags & TNQ_MSG_FLAG_ANSWER) != 0; }
};
static_assert(sizeof(TNQI_MSG_HEADER_S) == 12);

enum TNQI_MSG_TYPE_E : uint8_t {
    MSG_TNQI_HEADER = 1,
    MSG_TNQI_REGISTER = 2,
    MSG_TNQI_RESERVE_LSP_XC = 3,
    MSG_TNQI_CONNECT_LSP_XC = 4,
    MSG_TNQI_RELEASE_LSP_XC = 5,
    MSG_TNQI_FRR_LSP_XC = 6,
    MSG_TNQI_PREEMPT_LSP_XC = 7,
    MSG_TNQI_ADD = 8,
    MSG_TNQI_UPDATE = 9,
    MSG_TNQI_DELETE = 10,
    MSG_TNQI_SMOOTH_REQUEST = 11,
    MSG_TNQI_VERIFICATION_REQUEST = 12,
    MSG_TNQI_BATCH_UPDATE_BEGIN = 13,
    MSG_TNQI_BATCH_UPDATE_END = 14,
    MSG_TNQI_BATCH_UPDATE = 15,
    MSG_TNQI_SUBSRIBE = 16,
    MSG_TNQI_UNSUBSCRIBE = 17,
    MSG_TNQI_QUERY = 18,
    MSG_TNQI_NOTIFY_EVENT = 19,
    MSG_TNQI_NULL = 20,
    MSG_TNQI_OVER_LSP_XC = 21,
    MSG_TNQI_SLSP_REPORT = 22,
};
inline constexpr size_t TNQI_MSG_TYPE_COUNT = MSG_TNQI_SLSP_REPORT + 1;

enum TNQI_TLV_TYPE_E : uint16_t {
    TLV_TNQI_P2P_IPV4_SESSION = 2,
    TLV_TNQI_P2MP_IPV4_SESSION = 3,
    TLV_TNQI_P2P_IPV4_LSPKEY = 4,
    TLV_TNQI_P2MP_IPV4_LSPKEY = 5,
    TLV_TNQI_P2MP_SUB_LSPKEY = 6,
    TLV_TNQI_FTUNNEL_KEY = 7,
    TLV_TNQI_IPV4_USERLSPKEY = 13,
    TLV_TNQI_IPV4_FWDLSPKEY = 15,
    TLV_TNQI_STUNNEL_KEY = 16,
    TLV_TNQI_LSP_XC_INDEX = 17,
    TLV_TNQI_DOWNSTREAM = 19,
    TLV_TNQI_BFD_INFO = 8,
    ENUM_TLV_TNQI_DSTE_BW = 9,
    TLV_TNQI_FRR_INFO = 12,
    TLV_TNQI_RESERVE_LSP_XC = 22,  // also in a connect
    TLV_TNQI_MPLS_IN_LSP_INFO = 23,
    TLV_TNQI_MPLS_OUT_LSP_INFO = 24,
    TLV_TNQI_RESERVE_LSP_XC_RSP = 29,
    TLV_TNQI_RELEASE_LSP_XC = 30,
    TLV_TNQI_FRR_LSP_XC = 31,
    TLV_TNQI_PREEMPT_LSP_XC = 32,
    TLV_TNQI_NOTIFY_LSP_STATE = 33,
    TLV_TNQI_NOTIFY_P2MP_LSP_STATE = 34,
    ENUM_TLV_TNQI_P2P_ADD_LSP_TUNNEL = 35,
    TLV_TNQI_P2MP_LEAF = 36,
    TLV_TNQI_ADD_LSP_TUNNEL_RSP = 37,
    ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL = 38,
    TLV_TNQI_UPDATE_LSP_XC = 39,
    ENUM_TLV_TNQI_HSB_LSP_INFO = 40,
    ENUM_TLV_TNQI_DEL_LSP_TUNNEL = 41,
    TLV_TNQI_BATCH_UPDATE_LSP = 43,
    TLV_TNQI_BATCH_UPDATE_TUNNEL = 44,
    TLV_TNQI_NOTIFY_LSP_ERROR = 45,
    TLV_TNQI_NOTIFY_TUNNEL_ERROR = 46,
    TLV_TNQI_SUBS_TUNNEL_INFO = 47,
    TLV_TNQI_SUBS_TUNNEL_INFO_RSP = 48,
    TLV_TNQI_SUBS_TUNNEL_UPDATE = 49,
    TLV_TNQI_UNSUBS_TUNNEL_INFO = 50,
    TLV_TNQI_UNSUBS_TUNNEL_INFO_RSP = 51,
    TLV_TNQI_SUBS_LSP_INFO = 52,
    TLV_TNQI_SUBS_LSP_INFO_RSP = 53,
    TLV_TNQI_SUBS_LSP_UPDATE = 54,
    TLV_TNQI_SUB_USER_DATA = 55,
    TLV_TNQI_UNSUBS_LSP_INFO = 56,
    TLV_TNQI_UNSUBS_LSP_INFO_RSP = 57,
    TLV_TNQI_NULL = 58,
    TLV_TNQI_NOTIFY_MISORDER = 59,
    TLV_TNQI_NOTIFY_STOP_SERVICE = 61,
    TLV_TNQI_NOTIFY_START_SERVICE = 62,
    TLV_TNQI_BW_INFO = 65,
    TLV_TNQI_P2MP_FILTER_EGRESS_ADDR = 67,
    TLV_TNQI_P2MP_LEAF_LIST = 68,
    TLV_TNQI_P2MP_LOCAL_LEAF_LIST = 69,
    TLV_TNQI_DEL_P2MP_LSP_INFO = 66,
    TLV_TNQI_HSB_LSP_ERROR = 70,
    TLV_TNQI_GMPLS_SESSION = 71,
    TLV_TNQI_GMPLS_LSPKEY = 72,
    TLV_TNQI_PREEMPT_P2MP_LSP_XC = 73,
    TLV_TNQI_NOTIFY_P2PVC_LSP_STATE = 78,
    TLV_TNQI_NOTIFY_LSP_CRC_ERROR = 79,
    TLV_TNQI_LSP_CRC_SUPPORT = 82,
    TLV_TNQI_REVERSE_LSP_INFO = 83,
    TLV_TNQI_TUNNEL_CRC_INFO = 84,
    TLV_TNQI_LSP_CRC_INFO = 85,
    TLV_TNQI_TNNL_WEIGHT_INFO = 86,
    TLV_TNQI_SUBS_LSP_CRC_INFO = 87,
    TLV_TNQI_SUBS_LSP_CRC_INFO_RSP = 88,
    TLV_TNQI_ADD_SLSP_REQ_NODE = 91,
    TLV_TNQI_ADD_SLSP_REQ_NODE_RSP = 92,
    TLV_TNQI_UPDATE_TUNNELGROUP_INFO = 93,
    TLV_TNQI_DEL_TUNNELGROUP_INFO = 94,
    TLV_TNQI_SLSP_REQ_KEY = 95,
    TLV_TNQI_DEL_SLSP_REQ_NODE = 96,
    TLV_TNQI_SLSP_REPORT = 97,
    TLV_TNQI_SLSP_INFO_REPORT = 98,
    TLV_TNQI_BATCH_UPDATE_SLSP_REQ_NODE = 99,
    TLV_TNQI_OAM_INFO = 100,
    TLV_TNQI_NOTIFY_OAM_INFO = 101,
    TLV_TNQI_P2P_IPV4_SLSP_KEY = 102,
    TLV_TNQI_NOTIFY_TUNNEL = 103,
    TLV_TNQI_UPDATE_LSP_XC_ALT = 104,  // decoded as 39 is
    TLV_TNQI_NSR_STATE = 106,
    TLV_TNQI_RING_LSP_KEY = 107,
    TLV_TNQI_TUNNEL_SHUTDOWN = 108,
    TLV_TNQI_SLSP_MAMEID_INFO = 109,
    TLV_TNQI_P2MP_FRAG_INFO = 110,
    TLV_TNQI_P2MP_UPDATE_DOWNSTREAM = 112,
    TLV_TNQI_P2MP_DEL_DOWNSTREAM = 114,
    TLV_TNQI_P2MP_TE_BFD_INFO = 115,
    TLV_TNQI_TNL_EXT_INFO = 116,
    TLV_TNQI_NOTIFY_EGRESS_OAM = 117,
    TLV_TNQI_OAM_LSP_INFO = 118,
    TLV_TNQI_STATIC_LSP_NAME = 119,
    TLV_TNQI_EGRESS_OAM = 120,
    TLV_TNQI_BATCH_UPDATE_EGRESS_OAM = 121,
    TLV_TNQI_GMPLS_BINDING_INFO = 122,
    TLV_TNQI_LSP_SRLG = 123,
    TLV_TNQI_TTSI = 124,
    TLV_TNQI_SRTP_REVERSE_TTSI = 124,  // the same layout, of the far end's tunnel
    TLV_TNQI_LABEL_REQUEST_INFO = 125,
    TLV_TNQI_SUGGEST_LABEL = 126,
    TLV_TNQI_BANDWIDTH_EXT = 127,
    TLV_TNQI_NOTIFY_TUNNEL_BFD = 128,
    TLV_TNQI_NOTIFY_TUNNEL_BFD_STATUS = 129,
    TLV_TNQI_TUNNEL_BFD_INFO = 130,
    TLV_TNQI_ADD_SRTE_LSP = 131,
    TLV_TNQI_DEL_SRTE_LSP = 132,
    TLV_TNQI_SRTE_LABELSTACK = 133,
    TLV_TNQI_ADD_SRTE_STICKLABELSTACK = 134,
    TLV_TNQI_DEL_SRTE_STICKLABELSTACK = 135,
    TLV_TNQI_SRTE_LABEL = 137,
    TLV_TNQI_ADD_SRTE_LSP_RSP = 138,
    TLV_TNQI_SRTE_STICKLABEL = 139,  // also the key of a stick label's answer
    TLV_TNQI_DEL_SRTE_STICKLABEL = 140,
    TLV_TNQI_ADD_SRTE_STICKLABEL_RSP = 141,
    TLV_TNQI_TUNNEL_BFD_REQ_INFO = 143,
    TLV_TNQI_NOTIFY_1711_MISMATCH = 144,  // and the next two types, one for each record
    TLV_TNQI_NOTIFY_1731_MISMATCH = 147,
    TLV_TNQI_NOTIFY_TOKEN_EXCEED = 149,
    TLV_TNQI_SRH_SESSION = 150,
    TLV_TNQI_IPV6_SID_LSPKEY = 151,
    TLV_TNQI_ADD_IPV6_SID_LSP = 152,
    TLV_TNQI_ADD_IPV6_SID_LSP_RSP = 153,
    TLV_TNQI_DEL_IPV6_SID_LSP = 154,
    TLV_TNQI_IPV6_SIDSTACK = 155,
    TLV_TNQI_IPV6_SID = 156,
    TLV_TNQI_ATTRIUBTE_FLAG = 157,
    TLV_TNQI_UPDATE_ASSOCIATETUNNELGROUP_INFO = 158,
    TLV_TNQI_DEL_ASSOCIATETUNNELGROUP_INFO = 159,
    TLV_TNQI_SRTE_LSP_DOWN = 160,
    TLV_TNQI_SRTE_EXT_INFO = 161,
    TLV_TNQI_SRTP_REMOTE_LABEL = 162,
    TLV_TNQI_BATCH_UPDATE_SRTELSP = 163,
    TLV_TNQI_TNL_METRIC_INFO = 164,
    TLV_TNQI_BATCH_UPDATE_SRHLSP = 165,
    TLV_TNQI_TNL_BINDINGSID_INFO = 166,
    TLV_TNQI_REVERSE_BINDING_SID = 167,
    TLV_TNQI_BINDING_SID = 168,
    TLV_TNQI_SRTP_ASSIGN_REMOTE_LABEL = 169,
    TLV_TNQI_NOTIFY_STICK_LABEL = 170,
    TLV_TNQI_NOTIFY_STICK_LABEL_INFO = 171,
    TLV_TNQI_BATCH_UPDATE_STICK_LABEL = 172,
    TLV_TNQI_PATCH_LOAD_STATE = 173,
    TLV_TNQI_BATCH_UPDATE_SRTELSP_INFO = 174,
    TLV_TNQI_IPV6_SESSION = 175,
    TLV_TNQI_IPV6_LSPKEY = 176,
    TLV_TNQI_USERLSPKEY = 177,
    TLV_TNQI_IPV6_REVERSE_LSP_INFO = 179,
    TLV_TNQI_SRTP6_TTSI = 180,
    TLV_TNQI_SELFPING = 181,
    TLV_TNQI_SELFPING_INFO = 182,
    TNQ_SELFPING_RESULT_TLV = 183,
    TNQ_SELFPING_STATUS_TLV = 184,
    TLV_TNQI_SELFPING_SMOOTH = 185,
    TLV_TNQI_SELFPING_SMOOTH_INFO = 186,
    TLV_TNQI_ASSOCIATETUNNELGROUP_EXT_INFO = 187,
    TLV_TNQI_TRACK_SOURCE = 188,
    TLV_TNQI_TNL_REVERSELABEL = 189,
    TLV_TNQI_TUNNEL_STATUS = 190,
    TLV_TNQI_BFD_WTR = 191,
    TLV_TNQI_TNL_COLOR_INFO = 192,
    TLV_TNQI_TNL_IFIT = 193,
};

namespace tnqi {

// ---- Control ----

// The sequence spaces of a client's channel. Each numbers its messages in uiTransNum, from 1.
enum Space : uint16_t {
    SPACE_REQUESTS = 0x301,      // a client's updates, deletes, releases, FRR requests and keepalives
    SPACE_UPDATES = 0x302,       // preemptions, subscription updates and keepalives to a client
    SPACE_CLIENT_BATCH = 0x303,  // a client's smoothing data
    SPACE_CONTROL = 0x304,       // smoothing control and notifications to a client
    SPACE_TEM_BATCH = 0x305,     // smoothing data to TEM
};

enum class NsrState : uint32_t { Ready = 0, NotReady = 1 };

// A client's BATCH_UPDATE_END, whole.
struct BatchEndMsg {
    TNQI_MSG_HEADER_S header;
    be32 reserved;
    be32 seqNum;  // the number that the next BATCH_UPDATE would have had
};
static_assert(sizeof(BatchEndMsg) == 20);

struct Misorder {
    be16 msgType;  // MSG_TNQI_BATCH_UPDATE for smoothing data, MSG_TNQI_NULL for anything else
    be16 reserved;
};
static_assert(sizeof(Misorder) == 4);

// The value of the TLVs that carry a single byte.
struct OneByte {
    uint8_t value;
    uint8_t reserved[3];
};
static_assert(sizeof(OneByte) == 4);

// ---- Keys ----

// The body of RSVP's SESSION object, for P2P, P2MP and GMPLS tunnels.
struct Session {
    be32 egress;  // or the P2MP id
    be16 reserved;
    be16 tunnelId;
    be32 extTunnelId;

    static Session Of(const TNQ_TUNNEL_KEY_S& key) {
        const Ipv4Session ipv4 = key.Ipv4();
        return {ipv4.egress, 0, key.tunnelId, ipv4.extTunnelId};
    }
    TNQ_TUNNEL_KEY_S Key(TunnelKeyType type) const { return MakeTunnelKey(type, egress, tunnelId, extTunnelId); }
};
static_assert(sizeof(Session) == 12);

struct Ipv6Session {
    Ipv6Ends ends;
    be16 tunnelId;
    be16 reserved;

    static Ipv6Session Of(const TNQ_TUNNEL_KEY_S& key) {
        return {key.IsIpv6() ? key.ipv6 : Ipv6Ends{}, key.tunnelId, 0};
    }
    TNQ_TUNNEL_KEY_S Key(TunnelKeyType type) const { return MakeIpv6TunnelKey(type, tunnelId, ends); }
};
static_assert(sizeof(Ipv6Session) == 36);

struct FtunnelKey {
    be32 vrfId;
    be32 tunnelType;
    be32 ftId;
};
static_assert(sizeof(FtunnelKey) == 12);

// Also of a GMPLS LSP.
struct P2pLspKey {
    be32 egress;
    be16 lspId;
    be16 tunnelId;
    be32 extTunnelId;
    be32 sender;
    be32 rsvpXcIndex;

    static P2pLspKey Of(const TNQ_LSP_KEY_S& key) {
        const Ipv4LspId ipv4 = key.Ipv4();
        return {ipv4.egress, key.lspId, key.tunnelId, ipv4.extTunnelId, ipv4.sender, ipv4.rsvpXcIndex};
    }
    TNQ_LSP_KEY_S Key(LspKeyType type) const {
        return MakeLspKey(type, tunnelId, lspId, {egress, extTunnelId, sender, rsvpXcIndex});
    }
};
static_assert(sizeof(P2pLspKey) == 20);

// TLV 188: a drop-source tracking's key, carried by RSVP from the node that drops to the node upstream.
struct TrackSource {
    be16 keyType;  // LspKeyType
    be16 reserved;
    P2pLspKey key;  // egress or P2MP id first; the RSVP XC index is 0 for a P2MP key
    be32 inLabel;
    be32 inIfIndex;
    std::array<uint8_t, 6> srcMac;
    std::array<uint8_t, 6> dstMac;
    be32 feiPid;
    be32 sequence;
    be32 lsrId;
    be32 nextHop;
    be32 prevHop;
};
static_assert(sizeof(TrackSource) == 64);

struct P2mpLspKey {
    be32 p2mpId;
    be16 lspId;
    be16 tunnelId;
    be32 extTunnelId;
    be32 sender;

    static P2mpLspKey Of(const TNQ_LSP_KEY_S& key) {
        return {key.ipv4.egress, key.lspId, key.tunnelId, key.ipv4.extTunnelId, key.ipv4.sender};
    }
    TNQ_LSP_KEY_S Key() const {
        return MakeLspKey(LspKeyType::P2mp, tunnelId, lspId, {p2mpId, extTunnelId, sender, 0});
    }
};
static_assert(sizeof(P2mpLspKey) == 16);

struct SubLspKey {
    NodeRole role;
    uint8_t spare;
    be16 subGroupId;
    be32 subGroupOriginator;
    be32 s2lDestination;

    static SubLspKey Of(const TNQ_P2MP_SUB_LSP_KEY_S& key) {
        return {key.role, 0, key.subGroupId, key.subGroupOriginator, key.s2lDestination};
    }
};
static_assert(sizeof(SubLspKey) == 12);

struct Ipv6LspKey {
    Ipv6Ends ends;
    be16 lspId;
    be16 tunnelId;

    static Ipv6LspKey Of(const TNQ_LSP_KEY_S& key) {
        return {key.IsIpv6() ? key.ipv6 : Ipv6Ends{}, key.lspId, key.tunnelId};
    }
    TNQ_LSP_KEY_S Key(LspKeyType type) const { return MakeIpv6LspKey(type, tunnelId, lspId, ends); }
};
static_assert(sizeof(Ipv6LspKey) == 36);

// The keys by which a subscriber names an LSP: by the tunnel's name index, by its forwarding tunnel, and
// by its cross-connect.
struct UserLspKey {
    be32 tunnelNameId;
    uint8_t primaryFlag;
    uint8_t compatibleMode;
    be16 reserved;
};
static_assert(sizeof(UserLspKey) == 8);

struct FwdLspKey {
    be32 vrfId;
    be32 tunnelType;
    be32 ftId;
    uint8_t primaryFlag;
    uint8_t reserved[3];
};
static_assert(sizeof(FwdLspKey) == 16);

struct XcIndexKey {
    be32 vrId;
    be32 vrfId;
    be32 xcIndex;
};
static_assert(sizeof(XcIndexKey) == 12);

// A subscriber names a tunnel by its static id and tunnel type.
struct StaticTunnelKey {
    be32 stId;
    be16 tunnelType;
    be16 reserved;
};
static_assert(sizeof(StaticTunnelKey) == 8);

// Where a subscribed LSP leaves this router.
struct SubscriptionDownstream {
    uint8_t frrFlag;
    uint8_t ringFlag;
    uint8_t outIfIsTunnel;
    uint8_t reserved1;
    be32 mtu;
    be32 outIfIndex;
    be32 outLabel;
    be32 nextHop;
    be32 mpLabel;
    be32 stId;
    be32 outIfTunnelType;
    be32 reserved2;
};
static_assert(sizeof(SubscriptionDownstream) == 36);

// Where a branch of a subscribed P2MP LSP leaves this router.
struct SubscriptionP2mpDownstream {
    uint8_t frrFlag;
    uint8_t ringFlag;
    be16 reserved;
    be32 mtu;
    be32 outIfIndex;
    be32 outLabel;
    be32 nextHop;
    be32 mpLabel;
};
static_assert(sizeof(SubscriptionP2mpDownstream) == 24);

// A branch of a subscribed P2MP LSP that went.
struct SubscriptionGoneDownstream {
    be32 outIfIndex;
    be32 outLabel;
    be32 nextHop;
};
static_assert(sizeof(SubscriptionGoneDownstream) == 12);

// ---- Tunnels ----

struct AddTunnelHead {
    be32 reserved1;
    be16 tunnelType;
    uint8_t status;
    uint8_t tunnelFlag;
    be32 stId;
    be32 wtrTime;
    be32 ifIndex;
    uint8_t outLayerFlag;
    uint8_t reserved2[3];
};
static_assert(sizeof(AddTunnelHead) == 24);

// Of the answer to any ADD.
struct AddAnswerHead {
    be32 transNum;
    uint8_t result;
    uint8_t reserved[3];
};
static_assert(sizeof(AddAnswerHead) == 8);

struct UpdateTunnelHead {
    be16 tunnelType;
    uint8_t status;
    uint8_t trafficLock;
    NodeRole role;
    uint8_t protectType;
    uint8_t tunnelFlag;
    uint8_t weight;
    be32 mtu;
    be32 wtrTime;
    be32 trafficPeriod;
    uint8_t oamLmTaps;
    uint8_t outLayerFlag;
    be16 reserved1;
    be32 stId;
    uint8_t degradedDown;
    uint8_t reserved2[3];
};
static_assert(sizeof(UpdateTunnelHead) == 32);

struct SmoothTunnelHead {
    be32 stId;
    uint8_t reserved[6];
    be16 tunnelType;
    be32 ftId;
};
static_assert(sizeof(SmoothTunnelHead) == 16);

struct HsbLspHead {
    uint8_t bfdMode;
    uint8_t reserved;
    uint8_t initDown;
    uint8_t slotFlag;
    uint8_t workingFlag;
    SlotRole role;
    be16 lspId;
};
static_assert(sizeof(HsbLspHead) == 8);

struct TunnelExtInfo {
    uint8_t protectionState;
    uint8_t signalling;
    uint8_t primaryLspFlag;
    uint8_t reserved;
    be32 ifIndex;
};
static_assert(sizeof(TunnelExtInfo) == 8);

struct MetricInfo {
    be32 absoluteMetric;
    uint8_t inheritIgp;
    uint8_t reserved[3];
};
static_assert(sizeof(MetricInfo) == 8);

struct HsbLspError {
    be16 lspId;
    SlotRole role;
    uint8_t reserved;
};
static_assert(sizeof(HsbLspError) == 4);

// ---- OAM, BFD and reverse LSPs of a tunnel ----

struct OamRequest {
    uint8_t oamType;
    uint8_t reqMode;
    uint8_t aisEnable;
    uint8_t serviceType;
    be32 backwardTnlNameId;
};
static_assert(sizeof(OamRequest) == 8);

// Of the tunnel's LSPs. The one-byte settings come as words, of which only the low byte counts.
struct BfdInfo {
    be32 tx;
    be32 rx;
    be32 detectMulti;
    be32 detectMode;
    be32 oneArm;
    be32 sem;
    be32 option;
    uint8_t reserved[3];
    uint8_t crcFlag;
};
static_assert(sizeof(BfdInfo) == 32);

// Of the tunnel's own session.
struct TunnelBfdInfo {
    be32 tx;
    be32 rx;
    be32 detectMulti;
    be32 detectMode;
    be32 oneArm;
    be32 seam;
    uint8_t reserved[8];
};
static_assert(sizeof(TunnelBfdInfo) == 32);

// Followed by `count` ReverseLsp.
struct ReverseLspHead {
    be32 egress;
    be16 reserved1;
    be16 tunnelId;
    be32 extTunnelId;
    be16 count;
    be16 reserved2;
};
static_assert(sizeof(ReverseLspHead) == 16);

struct Ipv6ReverseLspHead {
    Ipv6Ends ends;
    be16 tunnelId;
    be16 reserved1;
    be16 count;
    be16 reserved2;
};
static_assert(sizeof(Ipv6ReverseLspHead) == 40);

struct ReverseLsp {
    be16 lspId;
    ReverseLspRole role;
    uint8_t reserved;
};
static_assert(sizeof(ReverseLsp) == 4);

// ---- Cross-connects ----

struct ReserveHead {
    be32 transNum;  // of this cross-connect; its answer carries it back
    NodeRole role;
    uint8_t supportCrc;
    be16 reserved;
};
static_assert(sizeof(ReserveHead) == 8);

struct ReserveAnswerHead {
    be32 transNum;
    be16 code;
    be16 reserved;
    be32 rsvpInstance;
};
static_assert(sizeof(ReserveAnswerHead) == 12);

struct InLspInfo {
    uint8_t direction;  // 1: the reverse side of a bidirectional LSP
    uint8_t flags;
    be16 reserved;
    be32 prevHop;
    be32 inIfIndex;
    be32 inLabel;
    be32 teLinkId;  // in the answer for a GMPLS LSP
};
static_assert(sizeof(InLspInfo) == 20);

inline constexpr uint8_t RELEASE_BANDWIDTH_ONLY = 0x1;

struct OutLspInfo {
    uint8_t direction;
    uint8_t releaseFlags;
    be16 reserved1;
    be32 mtu;
    be32 outIfIndex;
    be32 nextHop;
    be32 outLabel;
    uint8_t flags;
    uint8_t reserved2[3];
};
static_assert(sizeof(OutLspInfo) == 24);

struct TrafficParameters {
    be32 pir;
    be32 cbs;
    be32 pbs;
};
static_assert(sizeof(TrafficParameters) == 12);

inline constexpr uint8_t STYLE_FIXED_FILTER = 1;  // any other value is shared explicit

struct DsTeHead {
    uint8_t setupPriority;
    uint8_t holdingPriority;
    uint8_t style;
    uint8_t reserved;
    be32 excludeAny;
    be32 includeAny;
    be32 includeAll;
    TrafficParameters traffic;
};
static_assert(sizeof(DsTeHead) == 28);

// One be32 follows for each set bit, from class type 0 upwards.
struct ClassTypeHead {
    uint8_t bitmap;
    uint8_t reserved[3];
};
static_assert(sizeof(ClassTypeHead) == 4);

struct Leaf {
    NodeRole role;
    uint8_t reserved[3];
    be32 address;
};
static_assert(sizeof(Leaf) == 8);

struct FrrInfo {
    uint8_t action;
    uint8_t reserved[11];
    be32 mpLabel;
    Session bypass;
};
static_assert(sizeof(FrrInfo) == 28);

// Bare keys follow: P2pLspKey, or P2mpLspKey behind the out-interface of the preempted branch.
struct PreemptHead {
    be32 count;
};

struct PreemptP2mpHead {
    be32 count;
    be32 outIfIndex;
};
static_assert(sizeof(PreemptP2mpHead) == 8);

// ---- Segment routing ----

// Where an LSP or the far end's tunnel begins.
struct Ttsi {
    be32 lsrId;
    be16 tunnelId;
    be16 reserved;
};
static_assert(sizeof(Ttsi) == 8);

// Of an SR-TE LSP's ADD; its re-sent form has none, and says the role in SrTeLspInfo.
struct SrTeLspHead {
    be32 reserved1;
    SlotRole role;
    uint8_t bfdMode;
    be16 reserved2;
};
static_assert(sizeof(SrTeLspHead) == 8);

struct SrTeLspInfo {
    uint8_t workingFlag;
    SlotRole role;
    be16 lspId;
};
static_assert(sizeof(SrTeLspInfo) == 4);

// Of a tunnel; an LSP takes only the remote label from it.
struct SrTeExtInfo {
    be32 remoteLabel;
    be32 ct0Bandwidth;
    be32 pir;
};
static_assert(sizeof(SrTeExtInfo) == 12);

// Of a label stack and of a SID stack: exactly `count` label or SID TLVs follow.
struct StackHead {
    uint8_t count;
    uint8_t reserved[3];
};
static_assert(sizeof(StackHead) == 4);

struct SrTeLabel {
    be32 label;
    be32 reserved1;
    uint8_t type;
    uint8_t reserved2[3];
};
static_assert(sizeof(SrTeLabel) == 12);

struct Ipv6Sid {
    Ipv6Addr sid;
    be32 reserved1;
    uint8_t type;
    uint8_t reserved2[3];
};
static_assert(sizeof(Ipv6Sid) == 24);

// Exactly `count` label TLVs follow. With only the two key words filled, also the key of the answer.
struct StickLabel {
    be32 stickLabel;
    uint8_t count;
    uint8_t reserved1[3];
    be32 plspId;  // 0: none
    uint8_t localAlloc;
    uint8_t reserved2[3];
};
static_assert(sizeof(StickLabel) == 16);

struct StickLabelKey {
    be32 stickLabel;
    be32 plspId;
};
static_assert(sizeof(StickLabelKey) == 8);

inline constexpr uint32_t STICK_LABEL_ALLOC_FAILED = 0xFFFFFFFF;  // in a notification, with return code 1

struct StickLabelInfo {
    be32 stickLabel;
    be32 plspId;
    uint8_t returnCode;  // 0 granted, 1 refused
    uint8_t reserved[3];
};
static_assert(sizeof(StickLabelInfo) == 12);

struct BindingSidInfo {
    be32 bindingSid;
    be32 reverseBindingSid;
};
static_assert(sizeof(BindingSidInfo) == 8);

struct ColorInfo {
    uint8_t enable;
    uint8_t reserved[3];
    be32 color;
};
static_assert(sizeof(ColorInfo) == 8);

// ---- Notifications ----

// The three kinds of LSP state differ only in the key's last word.
struct LspState {
    be32 count;  // always 1
    uint8_t state;
    uint8_t subState;
    uint8_t initDown;
    uint8_t reserved;
    P2pLspKey key;
};
static_assert(sizeof(LspState) == 28);

struct OamInfo {
    be32 alarmType;
    uint8_t state;
    uint8_t oamType;
    be16 reserved1;
    be32 feNodeId;
    be32 ifIndex;
    be16 lspId;
    be16 reserved2;
};
static_assert(sizeof(OamInfo) == 20);

struct Y1711Mismatch {
    be32 alarmType;
    be32 ttsiType;
    be32 lsrId;
    be32 serviceId;
};
static_assert(sizeof(Y1711Mismatch) == 16);

struct Y1731Mismatch {
    be32 alarmType;
    be32 mepId;
    std::array<char, 48> megId;  // not terminated when full
};
static_assert(sizeof(Y1731Mismatch) == 56);

enum class Signalling : uint8_t { Rsvp = 1, Static = 2, SrTpReverse = 3 };

struct OamLspInfo {
    Signalling signalling;
    NodeRole role;
    be16 reserved1;
    be32 inIfIndex;
    be32 ingress;  // of a static LSP, as is the tunnel id
    be16 tunnelId;
    be16 reserved2;
};
static_assert(sizeof(OamLspInfo) == 16);

// ---- Groups of tunnels ----

struct TunnelGroup {
    be32 groupIndex;
    be32 apsInstIndex;
    be32 workingFtId;
    be32 protectionFtId;
    uint8_t switchResult;
    uint8_t reserved[3];
};
static_assert(sizeof(TunnelGroup) == 20);

struct AssociatedMember {
    be32 originalFtId;
    be32 splitFtId;  // the original's own for the record of the group itself
};
static_assert(sizeof(AssociatedMember) == 8);

struct AssociatedGroupExt {
    uint8_t backupType;
    uint8_t reserved[3];
    be32 wtr;  // ms
};
static_assert(sizeof(AssociatedGroupExt) == 8);

// ---- P2MP, GMPLS and static LSPs in tunnel requests ----

struct P2mpTeBfdInfo {
    be32 minTx;
    be32 minRx;
    be32 detectMultiplier;
    be32 detectMode;
    uint8_t type;
    uint8_t flags;  // bit 0: the tunnel runs P2MP BFD
    be16 reserved;
};
static_assert(sizeof(P2mpTeBfdInfo) == 20);

struct GmplsBindingInfo {
    be32 ifIndex;
    uint8_t phyType;
    uint8_t reserved[3];
};
static_assert(sizeof(GmplsBindingInfo) == 8);

// Then `count` SRLG ids of 32 bits each.
struct LspSrlgHead {
    uint8_t count;
    uint8_t reserved[3];
};
static_assert(sizeof(LspSrlgHead) == 4);

struct SlspNameIdInfo {
    be32 lspNameId;
    be32 reverseLspNameId;
    be16 tunnelType;  // bit 0x2: bidirectional
    be16 reserved;
};
static_assert(sizeof(SlspNameIdInfo) == 12);

// The key of a request that binds a static LSP to a TE tunnel.
struct SlspReqKey {
    be32 tunnelNameId;
    be32 lspNameId;
};
static_assert(sizeof(SlspReqKey) == 8);

// Self-ping of an LSP, or of a tunnel's LSPs.
struct SelfPingInfo {
    uint8_t selfPingCap;  // 1 start, 0 stop
    uint8_t reserved[3];
    be32 duration;  // seconds; 0xFFFF for no limit
};
static_assert(sizeof(SelfPingInfo) == 8);

struct SelfPingStatus {
    uint8_t status;
    uint8_t reserved[3];
};
static_assert(sizeof(SelfPingStatus) == 4);

// TEM's view in its smoothing.
struct SelfPingSmoothInfo {
    uint8_t selfPingCap;
    uint8_t selfPingStatus;
    uint8_t reserved[2];
    be32 duration;
};
static_assert(sizeof(SelfPingSmoothInfo) == 8);

}  // namespace tnqi
