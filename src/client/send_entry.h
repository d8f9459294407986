// What is queued on a client's channel. An answer holds all that it will say, because the request or
// the LSP may be gone by the time it is packed. A notification holds its object's key: by that it is
// merged with a newer one and matched with its acknowledgement, and the state is read when it is packed.
#pragma once

#include "tnq/channel.h"
#include "tnq/requests.h"
#include "tnq/wire/tnqi.h"

// What a few handlers and senders answer where they turn something down. Nothing counts it.
inline constexpr Result TNQI_DECLINED = 1;

// Records an error that is about no one type of message.
#define TNQI_ERROR(ctx, type, ...) TNQ_PEER_ERROR(ctx, type, Interface::Tnqi, TNQ_NO_MSG_TYPE, __VA_ARGS__)

constexpr uint32_t NotifyOper(TNQI_TLV_TYPE_E tlvType) { return MakeOper(MSG_TNQI_NOTIFY_EVENT, tlvType); }
inline constexpr uint32_t TNQI_OPER_MISORDER = NotifyOper(TLV_TNQI_NOTIFY_MISORDER);

// Says which of the types below an entry has, and so what makes two entries equal.
enum class TnqiGroup : uint32_t {
    None = 0,
    Control = 1,    // the bare head
    LspNotify = 2,  // TNQI_LSP_NOTIFY_ENTRY_S
    TunnelError = 3,
    LspUpdate = 4,  // to a subscriber, as is the next
    TunnelUpdate = 5,
    LspState = 6,
    Misorder = 7,  // TNQI_CODE_ENTRY_S
    Preempt = 8,   // TnqiMessageEntry
    Answer = 9,    // the operation word says the type
    SlspReport = 10,
    TunnelNotify = 11,
    LspSubscriptionAnswer = 12,
    EgressOam = 13,
    SmoothData = 14,
    StickLabel = 15,
    PatchLoad = 16,  // TNQI_CODE_ENTRY_S
    SelfPing = 17,
    TrackSource = 18,
};

// The head of every entry.
struct TnqiEntry {
    TnqiGroup uiMsgGroup;
    uint32_t uiTransNum;  // of the request that an answer answers

    template <class Entry>
    const Entry& As() const {
        return static_cast<const Entry&>(*this);
    }
    template <class Entry>
    Entry& As() {
        return static_cast<Entry&>(*this);
    }
};

// uiTransNum holds the code: the type of the misordered message, or the patch-load state.
using TNQI_CODE_ENTRY_S = TnqiEntry;

// Followed by a whole message: a preemption, or a client's misorder event that is to be echoed.
struct TnqiMessageEntry : TnqiEntry {
    uint16_t length;

    Bytes Message() const { return {reinterpret_cast<const uint8_t*>(this + 1), length}; }
};

// ---- Answers ----

struct TnqiNsrStateEntry : TnqiEntry {
    tnqi::NsrState state;
};

struct TNQ_RSP_TEM_DATA_S : TnqiEntry {
    AnswerCode result;
    uint16_t tunnelType;
    uint32_t uiFTunnelId;  // 0 when no tunnel was created
    TNQ_TUNNEL_KEY_S tunnelKey;
    TNQ_LSP_KEY_S lspKey;  // of an SR-TE or SRv6 LSP
    uint32_t stickLabel;
    uint32_t plspId;
};

struct TNQ_RSP_RSVP_DATA_S : TnqiEntry {
    struct InSegment {
        TNQ_IN_SEG_KEY_S key;
        uint32_t teLinkId;  // GMPLS
    };

    AnswerCode code;
    NodeRole role;
    uint16_t lspKind;  // LspTypeBit
    uint32_t parts;    // LspPart: the segments and the sub-LSP key that the answer carries
    uint32_t rsvpInstance;
    uint32_t lspXcIndex;
    TNQ_LSP_KEY_S lspKey;
    TNQ_P2MP_SUB_LSP_KEY_S subLspKey;
    InSegment in;
    InSegment reverseIn;
    TNQ_OUT_SEG_KEY_S out;
    TNQ_OUT_SEG_KEY_S reverseOut;
    uint32_t suggestedLabel;

    bool Has(LspPart part) const { return (parts & part) != 0; }
    bool Is(LspTypeBit kind) const { return (lspKind & kind) != 0; }
};

// ---- Notifications ----

// What the entries of the groups LspNotify, LspState, EgressOam and SelfPing begin with.
struct TnqiLspEntry : TnqiEntry {
    TNQ_LSP_KEY_S lspKey;
};
using TNQI_EGRESS_OAM_ENTRY_S = TnqiLspEntry;

struct TNQI_LSP_NOTIFY_ENTRY_S : TnqiLspEntry {
    TNQ_P2MP_SUB_LSP_KEY_S subLspKey;
};

// The status is read from the LSP when the message is packed; a result code other than 0 reports a failure.
struct TnqiSelfPingEntry : TnqiLspEntry {
    uint8_t resultCode;
};

struct TnqiLspStateEntry : TnqiLspEntry {
    uint8_t state;
    uint8_t subState;
    uint8_t initDown;
    uint8_t vcKeyTail;  // the last byte of a P2PVC LSP's key
};

struct TNQI_TNNL_NOTIFY_ENTRY_S : TnqiEntry {
    TNQ_TUNNEL_KEY_S tunnelKey;
};

struct TNQI_TNNL_ERR_ENTRY_S : TNQI_TNNL_NOTIFY_ENTRY_S {
    TNQ_TNNL_UPD_ERR_S error;
};

// uiTransNum holds the PLSP id.
struct TNQI_STICK_LABEL_ENTRY_S : TnqiEntry {
    uint32_t stickLabel;
    bool allocFailed;
};

// ---- Subscriptions ----

// Bits of the operation code of an out-segment's change: the branch went, came up or changed, or the
// change names a second out-segment, the bypass of a branch that went while switched.
inline constexpr uint32_t TNQ_OUT_SEG_OPER_DELETED = 0x1;
inline constexpr uint32_t TNQ_OUT_SEG_OPER_UPDATED = 0x2;
inline constexpr uint32_t TNQ_OUT_SEG_OPER_CHANGED = 0x4;
inline constexpr uint32_t TNQ_OUT_SEG_OPER_SECOND_KEY = 0x8;

// An answer's main TLV goes out first; the branches of a P2MP LSP that do not fit follow in messages of
// their own, each with a new head.
enum class SubscriptionPackState : uint16_t { First = 1, Continued = 2, Done = 255 };

// How far an answer has been cut: not at all, the first and the middle messages, the last.
enum class FragStage : uint16_t { Whole = 0, First = 1, Middle = 2, Last = 3 };

// Of the groups LspUpdate and LspSubscriptionAnswer, and of the answers to an LSP's unsubscription.
// Followed by the subscriber's user data, a whole TLV.
struct TNQI_SUBS_UPDATE_ENTRY_S : TnqiEntry {
    TNQ_SUBS_LSP_KEY_S key;
    uint32_t options;  // SubscriptionOptionBit
    Ipv4Addr filterEgress;
    bool moreFragments;  // set by the packer of an answer that takes several messages
    SubscriptionPackState packState;
    FragStage fragStage;
    uint16_t fragNumber;
    // The branch from which a cut answer goes on: at it, or at the next one if it has gone meanwhile.
    bool walkStarted;
    TNQ_OUT_SEG_KEY_S walkNext;
    TNQ_OUT_SEG_KEY_S outSeg;
    TNQ_OUT_SEG_KEY_S secondOutSeg;
    uint32_t operCode;
    Channel channel;
    uint16_t userDataLength;

    Bytes UserData() const { return {reinterpret_cast<const uint8_t*>(this + 1), userDataLength}; }
};

// What the entries of the group TunnelUpdate begin with.
struct TnqiTunnelSubscriptionEntry : TnqiEntry {
    TNQ_SUBS_TNNL_KEY_S key;
};

// A tunnel's answer or update. The tunnel is found again by its key, which is zero without a tunnel.
// Followed by the subscriber's user data, a whole TLV.
struct TNQI_SUBS_TNNL_ENTRY_S : TnqiTunnelSubscriptionEntry {
    TNQ_TUNNEL_KEY_S tunnelKey;
    uint32_t options;
    uint32_t pid;         // of the subscriber, in an update only
    uint32_t updateFlag;  // passed on from whoever sends the update
    uint16_t userDataLength;

    Bytes UserData() const { return {reinterpret_cast<const uint8_t*>(this + 1), userDataLength}; }
};

// ---- Static LSPs and diagnostics ----

// The state of a static LSP, as TEM is told of it. Its TLV is filled from the LSP when it is packed.
struct TNQ_SLSP_REPORT_ENTRY_S : TnqiEntry {
    uint32_t lspNameId;
    uint8_t status;
    LspKeyType keyType;  // BiStatic or StaticCr
    uint32_t mtu;        // of a bidirectional LSP's direction that leaves this node
};

// The answer to TEM's binding of a static LSP; uiTransNum is the number the request gave.
struct TNQ_SLSP_REQ_ANSWER_ENTRY_S : TnqiEntry {
    uint32_t tnlNameId;
    uint32_t lspNameId;
};

// The bound LSPs that are not configured come after the static CR-LSPs, so that a lost report of a delete is told.
enum TemStage : uint8_t {
    TEM_STAGE_DONE = 0,
    TEM_STAGE_BI_SLSP = 8,
    TEM_STAGE_SLSP = 10,
    TEM_STAGE_UNCONFIGURED_SLSP = 11,
    TEM_STAGE_EGRESS_OAM = 33
};

// The whole batch to TEM: a cursor that is packed again for as long as it is ongoing.
struct TNQI_SMOOTH_DATA_ENTRY_S : TnqiEntry {
    TemStage stage;
    bool ongoing;
    uint32_t nameIdCursor;
    TNQ_LSP_KEY_S egressOamCursor;
};

// A drop-source tracking's key to RSVP, known by its in-label.
struct TnqiTrackSourceEntry : TnqiEntry {
    uint32_t id;  // the in-label
    TNQ_LSP_KEY_S key;
    TrackSourceKey track;
    Ipv4Addr nextHop;
    Ipv4Addr prevHop;
};
