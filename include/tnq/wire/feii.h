// FEII, the interface to the forwarding-engine instances. It is small: TNQ asks an instance to smooth and
// tells it of gaps in its numbering; the instance answers, sends its smoothing batch, and reports the APS
// state of the protection rings. Every message travels alone in one platform message, in network order.
#pragma once

#include "tnq/wire.h"

namespace feii {

enum FEII_MSG_TYPE_E : uint8_t {
    MSG_FEII_IGNORED = 9,  // never sent; accepted and ignored
    MSG_FEII_SMOOTH_REQUEST = 11,
    MSG_FEII_SMOOTH_BEGIN = 12,
    MSG_FEII_SMOOTH_END = 13,
    MSG_FEII_NOTIFY_ERROR = 14,
    MSG_FEII_FWD_REPORT_INFO = 15,
    MSG_FEII_BATCH_UPDATE = 16,
    MSG_FEII_VERIFY_REQUEST = 19,
};

enum FEII_TLV_TYPE_E : uint16_t {
    TLV_FEII_SEQUENCE_ERROR = 3,
    TLV_FEII_SMOOTH_INFO = 4,
    TLV_FEII_RING_APS_REPORT_STATE = 86,
    TLV_FEII_RING_APS_KEY = 87,
    TLV_FEII_RING_APS_STATE = 88,
    TLV_FEII_RING_APS_ALARM = 89,
};

// The flags byte: TNQ sets exactly one of them; a receiver looks only at the answer bit.
inline constexpr uint8_t FEII_FLAG_REQUEST = 0x01;
inline constexpr uint8_t FEII_FLAG_ANSWER = TNQ_MSG_FLAG_ANSWER;

struct FEII_MSG_HEADER_S {
    be16 MsgLength;  // header included
    uint8_t flags;
    uint8_t MsgType;
    be32 TransNum;  // in an answer, that of the message answered
    be32 fixedOne;  // kHeaderFixedOne in all that TNQ sends; never read
    be32 reserved;
    be32 SeqNum;  // of the instance's numbered messages; 0 in all that TNQ sends
};
static_assert(sizeof(FEII_MSG_HEADER_S) == 20);
inline constexpr uint32_t kHeaderFixedOne = 1;

struct SequenceError {
    be32 SequenceNo;
    be16 MsgType;
    be16 reserved;
};
static_assert(sizeof(SequenceError) == 8);

struct SmoothInfo {
    be32 SmoothType;
    be32 SmoothId;
};
static_assert(sizeof(SmoothInfo) == 8);
inline constexpr uint32_t kSmoothType = 3;
inline constexpr uint32_t kSmoothId = 5;

// The sub-TLVs of a ring APS report. A shorter one reads as zero-padded, a longer one from its first bytes.
struct ApsKey {
    be32 APSIndex;
    uint8_t RingDirect;  // 1 east, 2 west
    uint8_t reserved[3];
};
static_assert(sizeof(ApsKey) == 8);

struct ApsState {
    uint8_t SwitchResult;
    uint8_t State;
    be16 reserved;
};
static_assert(sizeof(ApsState) == 4);

struct ApsAlarm {
    be16 AlarmEvent;
    be16 reserved;
};
static_assert(sizeof(ApsAlarm) == 4);

// The sequence spaces of the channel.
enum FEII_SEQ_TYPE_E : uint16_t {
    FEII_SEQ_DATA = 0x2701,     // the instance's reports, batch updates and batch end
    FEII_SEQ_BATCH = 0x2702,    // no message maps to it
    FEII_SEQ_CONTROL = 0x2703,  // TNQ's own
};

}  // namespace feii
