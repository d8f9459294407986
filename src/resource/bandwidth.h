// Bandwidth, from the resource manager.
//
// Until the manager has answered the registration, what is asked of it is dropped, and the senders still
// give TNQ_OK: a caller learns of it only by the missing answer.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/tebwi.h"

Result TNQ_ProcRecvTebwiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_CreateMmgrResmInstance(TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendResmRegisterMsg(TNQ_LOCAL_S& ctx);

// ---- Checks, reservations and releases ----

// The answer to one check or reservation.
struct BandwidthAnswer {
    TEBWI_MSG_TYPE_E msgType;
    uint8_t result;            // tebwi::Outcome
    TEBWI_TLV_TYPE_E keyType;  // says which of the two keys it had; 0: neither
    TNQ_OUT_SEG_KEY_S outSegKey;
    TNQ_LSP_KEY_S lspKey;
    TNQ_SUBS_RING_KEY_S ringKey;
    TNQ_LSP_BW_INFO_S bandwidth;  // only the class types
    uint32_t transNum;
};

// These three carry the LSP's bandwidth as it is when they are sent, and are repeated until answered.
Result TNQ_ReliableSendBWCheckMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendBWReserveMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
// Only for a static LSP.
Result TNQ_ReliableSendBWUpdateMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);

// A release is not answered, and the segment may be freed at once. It withdraws a request that is still open.
Result TNQ_ReliableSendBWReleaseMsg(const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
// For what was granted to a segment that is no longer there.
Result TNQ_ReliableSendBWReleaseMsg(const BandwidthAnswer& answer, TNQ_LOCAL_S& ctx);

// Whether the manager holds the segment's bandwidth under its key: what a smoothing tells it of.
bool TNQ_IsBwHeldByResm(const TNQ_OUT_SEGMENT_CB_S& outSeg);

// `oper` is tebwi::kOperReserve or tebwi::kOperRelease. A direction without an interface is passed over.
Result TNQ_ReliableSendRingBwMsg(const TNQ_SUBS_RING_KEY_S& key, uint32_t outIfIndex, uint32_t bandwidth, uint32_t oper,
                                 TNQ_LOCAL_S& ctx);

// ---- Smoothing. Its data entry is in bandwidth_entry.h. ----

Result TNQ_ReliableSendResmSmoothBeginMsg(TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendResmSmoothEndMsg(TNQ_LOCAL_S& ctx);
// `event` is the type of the messages that came out of order.
Result TNQ_ReliableSendResmNotifyEventAckMsg(uint32_t transNum, uint32_t value, uint16_t event, uint16_t tlvType,
                                             TNQ_LOCAL_S& ctx);
// Cancels what is still queued of a pass.
void TNQ_ClearResmSmthMsgAndTimer(TNQ_COMP_INFO_S& resm, TNQ_LOCAL_S& ctx);

// ---- The key sub-TLVs of the manager's messages. A short value reads as zero-padded. ----

void TNQ_DecTlvTebwiP2pLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecTlvTebwiP2mpLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecTlvTebwiSlspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecTlvTebwiBiSlspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecTlvTebwiRingKey(const Tlv& tlv, TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx);
