// What is queued on a forwarding agent's channel: never bytes, but an entry that names an object, and an
// operation word that says what to do with it. The object is looked up again when the entry is packed.
// A delete is packed from the entry alone, so an entry also holds whatever its delete must say.
#pragma once

#include "tnq/channel.h"
#include "tnq/keys.h"
#include "tnq/wire/fesi.h"

// Stands in the operation word of a download where a control message has its message type.
enum FESI_OBJ_KIND_E : uint16_t {
    FESI_OBJ_ILM = 101,
    FESI_OBJ_NHLFE = 102,
    FESI_OBJ_TUNNEL = 103,
    FESI_OBJ_TUNNEL_GROUP = 104,
    FESI_OBJ_KEEPALIVE = 105,
    FESI_OBJ_RING = 106,
    FESI_OBJ_RING_LSP = 107,
    FESI_OBJ_RING_VIRTUAL_NODE = 108,
    FESI_OBJ_RING_NEXT_NODE = 109,
    FESI_OBJ_STATIC_LSP = 110,
    FESI_OBJ_XC_ATTR = 111,
    FESI_OBJ_REVERSE_LSP = 112,
    FESI_OBJ_GMPLS_UNI = 113,
    FESI_OBJ_SRTE_LABEL_STACK = 114,
    FESI_OBJ_SRTE_ILM = 115,
    FESI_OBJ_UNUSED = 116,
    FESI_OBJ_SRH_IID = 117,
    FESI_OBJ_SRH_SID_STACK = 118,
    FESI_OBJ_ASSOCI_TNL_GRP = 119,
    FESI_OBJ_SRTP_REMOTE_LABEL = 120,
    FESI_OBJ_BINDING_SID = 121,
};

enum FESI_SEQ_TYPE_E : uint16_t {
    FESI_SEQ_DOWNLOAD = 0x0E01,
    FESI_SEQ_BATCH = 0x0E02,  // resynchronisation data
    FESI_SEQ_CONTROL = 0x0E03,
};

// The low half of an operation word holds the TLV type of a control message, or the operation code of a download.
namespace fesi {

// Whether the type is that of a forwarding object; the keepalive is none.
constexpr bool IsObject(uint16_t type) {
    return type >= FESI_OBJ_ILM && type <= FESI_OBJ_BINDING_SID && type != FESI_OBJ_KEEPALIVE &&
           type != FESI_OBJ_UNUSED;
}

inline constexpr uint32_t kOperTableStateBegin =
    MakeOper(MSG_FESI_BATCH_UPDATE_TABLE_STATE_BEGIN, TLV_FESI_SUBSCRIBE_TABLE_STATE);
inline constexpr uint32_t kOperTableState = MakeOper(MSG_FESI_BATCH_UPDATE_TABLE_STATE, TLV_FESI_BATCH_TABLE_STATE);
inline constexpr uint32_t kOperTableStateEnd =
    MakeOper(MSG_FESI_BATCH_UPDATE_TABLE_STATE_END, TLV_FESI_SUBSCRIBE_TABLE_STATE);
inline constexpr uint32_t kOperSmoothBegin = MakeOper(MSG_FESI_BATCH_UPDATE_BEGIN, TLV_FESI_SMOOTH_TABLE);
inline constexpr uint32_t kOperSmoothData = MakeOper(MSG_FESI_BATCH_UPDATE_TABLE, FESI_OPER_UPDATE);
inline constexpr uint32_t kOperSmoothEnd = MakeOper(MSG_FESI_BATCH_UPDATE_END, TLV_FESI_SMOOTH_TABLE);
inline constexpr uint32_t kOperVerifyDataStop = MakeOper(MSG_FESI_VERIFICATION_DATA_STOP, TLV_FESI_SUBSCRIBE_TABLE_ALL);
inline constexpr uint32_t kOperQuickDelete = MakeOper(MSG_FESI_TABLE_QUICK_DEL, TLV_FESI_TABLE_QUICK_DEL);
inline constexpr uint32_t kOperKeepalive = MakeOper(FESI_OBJ_KEEPALIVE, 0);

inline constexpr uint32_t kAnswerTableState =
    MakeAnswerOper(MSG_FESI_SUBSCRIBE_TABLE_STATE, TLV_FESI_SUBSCRIBE_TABLE_STATE);
inline constexpr uint32_t kAnswerSubscribe = MakeAnswerOper(MSG_FESI_SUBSCRIBE_TABLE, TLV_FESI_SUBSCRIBE_TABLE);
inline constexpr uint32_t kAnswerUnsubscribe = MakeAnswerOper(MSG_FESI_UNSUBSCRIBE_TABLE, TLV_FESI_SUBSCRIBE_TABLE);
inline constexpr uint32_t kAnswerVerify = MakeAnswerOper(MSG_FESI_VERIFICATION_REQUEST, TLV_FESI_SUBSCRIBE_TABLE);
inline constexpr uint32_t kAnswerSmooth = MakeAnswerOper(MSG_FESI_SMOOTH_REQUEST, TLV_FESI_SUBSCRIBE_TABLE);
inline constexpr uint32_t kAnswerSequenceError =
    MakeAnswerOper(MSG_FESI_NOTIFY_SEQUENCE_ERROR, TLV_FESI_NOTIFY_SEQUENCE_ERROR);
inline constexpr uint32_t kAnswerServiceState =
    MakeAnswerOper(MSG_FESI_SERVICE_STATE_NOTIFY_ERROR, TLV_FESI_SERVICE_STATE);
inline constexpr uint32_t kAnswerVerifyStop =
    MakeAnswerOper(MSG_FESI_VERIFICATION_STOP_REQUEST, TLV_FESI_SUBSCRIBE_TABLE_ALL);

// These answers have no TLV of their own; the low half shows only in logs.
inline constexpr uint32_t kAnswerOverrun = MakeAnswerOper(MSG_FESI_RES_OVERRUN_NOTIFY, 0x0028);
inline constexpr uint32_t kAnswerQuickDeleteEnd = MakeAnswerOper(MSG_FESI_QUICK_DEL_END, 0x0028);
inline constexpr uint32_t kAnswerBlackout = MakeAnswerOper(MSG_FESI_BLACKOUT_PERIOD, 0x0033);

}  // namespace fesi

// One decoded request or answer of a forwarding agent.
struct TNQ_FES_REQ_INFO_S {
    uint16_t usTableId;  // of a request on all tables: the type of its TLV
    uint16_t usMsgType;  // the message's own type, or the one that its TLV names
    uint32_t uiSeqNum;
    uint32_t uiReturnCode;
    uint32_t uiSequenceNo;  // from the TLV of a request on all tables
    Bytes pucPayload;       // the whole message, where the answer echoes it
};

enum class FesiEntryKind : uint32_t {
    Tunnel = 1,
    Ilm = 2,
    Nhlfe = 3,
    Smooth = 4,
    Control = 5,
    Answer = 6,
    TunnelGroup = 7,
    Ring = 8,
    RingLsp = 9,
    RingVirtualNode = 10,
    RingNextNode = 11,
    StaticLsp = 12,
    XcAttr = 13,
    ReverseLsp = 14,
    GmplsUni = 15,
    SrTeLabelStack = 16,
    SrTeIlm = 17,
    SrhIid = 18,
    SrhSidStack = 19,
    AssociatedGroup = 20,
    SrTpRemoteLabel = 21,
    BindingSid = 22,
};

// How every entry begins. The kind says which of the types below it is.
struct TNQ_FESI_USER_DATA_S {
    FesiEntryKind uiKind;
    uint16_t usTableId;
};

template <FesiEntryKind Kind>
struct FesiEntry : TNQ_FESI_USER_DATA_S {
    static constexpr FesiEntryKind kKind = Kind;

    FesiEntry() : TNQ_FESI_USER_DATA_S{Kind, 0} {}
};

// A control request or the keepalive: the table is all there is to it.
struct FesiControlEntry : FesiEntry<FesiEntryKind::Control> {};

struct FesiAnswerEntry : FesiEntry<FesiEntryKind::Answer> {
    TNQ_FES_REQ_INFO_S request;  // its payload, if any, is `payloadCopy`
    uint8_t* payloadCopy;        // from TNQ_NewArray; the channel frees it with the entry, packed or not
};

struct FesiTunnelEntry : FesiEntry<FesiEntryKind::Tunnel> {
    uint32_t tunnelID;    // the forwarding tunnel id
    uint16_t tunnelType;  // the tunnel's TnnlType
};

struct FesiIlmEntry : FesiEntry<FesiEntryKind::Ilm> {
    uint32_t LspXcIndex;
    uint32_t InLabel;
    uint32_t InIfIndex;
    uint16_t LspType;
    NodeRole LsrRole;
    bool ActiveFlag;
    bool withoutLsp;  // a ring's backup label, whose XC index names no LSP
    bool FirmDuctEnable;
    uint8_t InLabelVer;
};

struct FesiNhlfeEntry : FesiEntry<FesiEntryKind::Nhlfe> {
    uint32_t LspXcIndex;
    uint32_t uiNhlfeID;
    uint32_t frrNhlfeId;  // TNQ_INVALID_INDEX without a bypass
    uint16_t LspType;
    uint8_t RelFlag;  // the out-segment's when the entry was queued: which parts a delete removes

    bool DeletesMain() const { return RelFlag & TNQ_OUT_SEG_REL_FREE; }
    bool DeletesFrr() const { return (RelFlag & TNQ_OUT_SEG_REL_UNDER_WAY) && frrNhlfeId != TNQ_INVALID_INDEX; }
};

struct FesiXcAttrEntry : FesiEntry<FesiEntryKind::XcAttr> {
    uint32_t uiLspXcIndex;
    fesi::XcType ucLspXcType;
    TNQ_LSP_KEY_S lspKey;  // for the black box
};

struct FesiReverseLspEntry : FesiEntry<FesiEntryKind::ReverseLsp> {
    uint32_t uiRvsLspXcIndex;
    uint32_t uiFTunnelId;  // of the forward tunnel; 0 when not known
};

struct FesiTunnelGroupEntry : FesiEntry<FesiEntryKind::TunnelGroup> {
    uint32_t groupIndex;
};

struct FesiAssociatedGroupEntry : FesiEntry<FesiEntryKind::AssociatedGroup> {
    TNQ_ASSOCI_TNL_GRP_KEY_S key;  // the preference plays no part
};

struct FesiRingEntry : FesiEntry<FesiEntryKind::Ring> {
    uint32_t ringId;
};

struct FesiRingLspEntry : FesiEntry<FesiEntryKind::RingLsp> {
    uint32_t ringId;
    uint8_t sinkNodeId;
};

struct FesiRingVirtualNodeEntry : FesiEntry<FesiEntryKind::RingVirtualNode> {
    uint32_t ringId;
    uint32_t destRingId;
    uint8_t virtualNodeId;
    uint8_t jointNodeId1;
    uint8_t jointNodeId2;
    uint8_t localNodeId;
};

struct FesiRingNextNodeEntry : FesiEntry<FesiEntryKind::RingNextNode> {
    uint32_t ringId;
    RingDirection direction;
};

struct FesiStaticLspEntry : FesiEntry<FesiEntryKind::StaticLsp> {
    LspKeyType keyType;
    StaticLspId id;
};

struct FesiGmplsUniEntry : FesiEntry<FesiEntryKind::GmplsUni> {
    uint32_t uniIfIndex;
};

struct FesiLabelStackEntry : FesiEntry<FesiEntryKind::SrTeLabelStack> {
    uint32_t uiLspXcIndex;
    uint32_t uiLabelStackIndex;
    uint32_t uiStickLabel;
    uint8_t ucFlag;  // the stack's: whether an LSP or a stick label owns it
};

struct FesiSrTeIlmEntry : FesiEntry<FesiEntryKind::SrTeIlm> {
    uint32_t uiLspXcIndex;
    uint32_t uiStickLabel;
};

struct FesiSrhIidEntry : FesiEntry<FesiEntryKind::SrhIid> {
    Ipv6Addr sid;
};

struct FesiSidStackEntry : FesiEntry<FesiEntryKind::SrhSidStack> {
    uint32_t uiLspXcIndex;
    uint32_t uiSidStackIndex;
    uint32_t stickSidKey;
    uint8_t ucFlag;  // the stack's: whether an LSP or a stick SID owns it
};

struct FesiRemoteLabelEntry : FesiEntry<FesiEntryKind::SrTpRemoteLabel> {
    uint32_t uiRemoteLabel;
};

struct FesiBindingSidEntry : FesiEntry<FesiEntryKind::BindingSid> {
    uint32_t uiBindingSid;
};

// The stages of a resynchronisation, in the order in which they run. Each LSP goes through the four
// from ILM to backup label before the next one begins.
enum FESI_SMOOTH_STAGE_E : uint8_t {
    FESI_STAGE_TUNNEL = 3,
    FESI_STAGE_TUNNEL_GROUP = 9,
    FESI_STAGE_RING = 11,
    FESI_STAGE_ILM = 5,
    FESI_STAGE_NHLFE = 6,
    FESI_STAGE_XC_ATTR = 12,
    FESI_STAGE_BACKUP_LABEL = 14,
    FESI_STAGE_STATIC_LSP = 8,
    FESI_STAGE_REVERSE_LSP = 16,
    FESI_STAGE_SRTE_LSP = 17,
    FESI_STAGE_SRTE_ILM = 18,
    FESI_STAGE_STICK_LABEL = 19,
    FESI_STAGE_SRH_SID_STACK = 20,
    FESI_STAGE_SRH_IID = 21,
    FESI_STAGE_ASSOCI_TNL_GRP = 22,
    FESI_STAGE_REMOTE_LABEL = 23,
    FESI_STAGE_BINDING_SID = 24,
    FESI_STAGE_IPV6_SRTE_LSP = 25,
    FESI_STAGE_DONE = 0,
};

// The resynchronisation of one table. The channel packs it again and again while `ongoing` is set.
// Each resume key is that of the first object still to be packed.
struct TNQ_FESI_SMOOTH_USER_DATA_S : FesiEntry<FesiEntryKind::Smooth> {
    uint32_t fesPid;
    FESI_SMOOTH_STAGE_E stage;
    bool ongoing;

    TNQ_TUNNEL_KEY_S tunnelKey;  // its type says in which of the two tunnel trees
    uint32_t tunnelGroupIndex;
    uint32_t ringId;
    TNQ_LSP_KEY_S lspKey;
    TNQ_IN_SEG_KEY_S inSegKey;
    TNQ_OUT_SEG_KEY_S outSegKey;
    TNQ_IPV6_LSP_KEY_S ipv6LspKey;
    uint32_t stickLabel;
    Ipv6Addr srhSid;
    TNQ_ASSOCI_TNL_GRP_KEY_S associatedGroupKey;
    uint32_t remoteLabel;
    uint32_t bindingSid;

    uint32_t walkedObjects;  // for the message being packed, which the channel counts towards its slice
};

// An entry for a control message or for the probe that matches its answer. A failure is kept as a last error.
FesiControlEntry* TNQ_CreateFesiUserData(Channel channel, uint16_t tableId, TNQ_LOCAL_S& ctx);

// Whether `answer` answers the outstanding request `oper` of its table, which is then no longer resent.
Result TNQ_VerifyFesiTransNum(Channel channel, const TNQ_FES_REQ_INFO_S& answer, uint32_t oper, TNQ_LOCAL_S& ctx);

// An error that is kept in the last-error ring under FESI, and is about no particular message.
#define TNQ_FESI_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Fesi, TNQ_NO_MSG_TYPE, __VA_ARGS__)
