// TEBWI, the interface to the resource manager. Messages lie back to back, each a header and TLVs.
//
// A reservation is named by its LSP's key and its out-segment. Mind the order of both: here the tunnel id
// comes before the LSP id, and the label after the interface and the next hop. Bandwidths are carried as the
// clients gave them.
#pragma once

#include "tnq/wire.h"

enum TEBWI_MSG_TYPE_E : uint8_t {
    MSG_TEBWI_REGISTER = 1,
    MSG_TEBWI_RESERVE_BANDWIDTH = 2,
    MSG_TEBWI_CHECK_BANDWIDTH = 3,
    MSG_TEBWI_RELEASE_BANDWIDTH = 4,  // never answered
    MSG_TEBWI_PREEMTP_LSP_IND = 5,
    MSG_TEBWI_BATCH_UPDATE_REQUEST = 6,
    MSG_TEBWI_BATCH_UPDATE_BEGIN = 7,
    MSG_TEBWI_BATCH_UPDATE = 8,
    MSG_TEBWI_BATCH_UPDATE_END = 9,
    MSG_TEBWI_NULL = 10,
    MSG_TEBWI_NOTIFY_EVENT = 11,
    MSG_TEBWI_VERIFICATION_REQUEST = 12,
    MSG_TEBWI_UPDATE_BANDWIDTH = 13,
};

enum TEBWI_TLV_TYPE_E : uint16_t {
    TLV_TEBWI_RESERVE_BANDWIDTH = 1,      // Request, a key, a bandwidth
    TLV_TEBWI_RESERVE_BANDWIDTH_RSP = 2,  // Answer, a key, a bandwidth
    TLV_TEBWI_CHECK_BANDWIDTH = 3,
    TLV_TEBWI_CHECK_BANDWIDTH_RSP = 4,
    TLV_TEBWI_RELEASE_BANDWIDTH = 5,  // Release, a key
    TLV_TEBWI_BATCH_BEGIN_ACK = 7,
    TLV_TEBWI_BATCH_UPDATE = 8,  // Reservation, a key, a bandwidth
    TLV_TEBWI_BATCH_END = 9,     // the number that the next data message would have had
    TLV_TEBWI_BATCH_END_ACK = 10,
    TLV_TEBWI_NOTIFY_EVENT = 11,
    TLV_TEBWI_DSTE_BANDWIDTH = 12,  // words: the class types' bitmap, a bandwidth for each of them, 0
    TLV_TEBWI_P2P_LSP_KEY = 13,
    TLV_TEBWI_P2MP_LSP_KEY = 14,
    TLV_TEBWI_STATIC_CRLSP_KEY = 15,
    ENUM_TLV_TEBWI_PREEMPT_LSP_IND = 16,  // keys
    TLV_TEBWI_BATCH_REQUEST_ACK = 18,
    TLV_TEBWI_OUT_IFINDEX = 19,  // of the P2MP keys that follow
    TLV_TEBWI_BI_SLSP_KEY = 20,
    TLV_TEBWI_RING_KEY = 21,
    TLV_TEBWI_UPDATE_BANDWIDTH = 22,
};

struct TEBWI_MSG_HEADER_S {
    be16 usMsgLen;
    uint8_t ucFlag;
    uint8_t ucMsgType;
    be32 uiTransNum;  // counted in the message's sequence space; an answer has its request's
    be32 reserved;
};
static_assert(sizeof(TEBWI_MSG_HEADER_S) == 12);

namespace tebwi {

struct P2pLspKey {
    be16 tunnelId;
    be16 lspId;
    be32 egress;
    be32 extTunnelId;
    be32 sender;
    be32 rsvpXcIndex;
};
static_assert(sizeof(P2pLspKey) == 20);

struct P2mpLspKey {
    be16 tunnelId;
    be16 lspId;
    be32 p2mpId;
    be32 extTunnelId;
    be32 sender;
};
static_assert(sizeof(P2mpLspKey) == 16);

// Of a static LSP or a ring. A static CR-LSP has no direction.
struct NamedKey {
    be32 id;
    uint8_t direction;
    uint8_t reserved[3];
};
static_assert(sizeof(NamedKey) == 8);

struct OutSegment {
    be32 outIfIndex;
    be32 nextHop;
    be32 outLabel;
};

struct Reservation {
    uint8_t style;
    uint8_t setupPriority;
    uint8_t holdingPriority;
    uint8_t reserved;
    OutSegment outSegment;
};
static_assert(sizeof(Reservation) == 16);

struct Request {
    be32 transNum;  // the message's in its first request, 0 in those behind it
    Reservation reservation;
    be32 excludeAny;
    be32 includeAny;
    be32 includeAll;
};
static_assert(sizeof(Request) == 32);

struct Release {
    uint8_t style;
    uint8_t reserved[3];
    OutSegment outSegment;
};
static_assert(sizeof(Release) == 16);

// An LSP's release has room for the longest key, whichever it holds.
inline constexpr size_t kLspReleaseSize = sizeof(Release) + sizeof(TlvHeader) + sizeof(P2pLspKey);

// Any other result is a failure of the manager's own naming.
enum Outcome : uint8_t { kGranted = 0, kFailedQuietly = 16, kPreempted = 255 };

struct Answer {
    be32 transNum;  // as the request had it
    be16 result;    // its low byte is the Outcome
    be16 reserved;
    OutSegment outSegment;
};
static_assert(sizeof(Answer) == 20);

// Messages of one type have come out of order.
struct Event {
    be16 reserved;
    be16 msgType;
    be32 value;
};
static_assert(sizeof(Event) == 8);

}  // namespace tebwi
