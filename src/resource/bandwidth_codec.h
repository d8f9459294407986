// The writers and readers of the resource manager's messages, for the channel and the receiver.
#pragma once

#include "resource/bandwidth.h"
#include "resource/bandwidth_entry.h"

// ---- TLVs (bandwidth_encode.cpp) ----

// False, with nothing written, for an LSP of a kind that the manager has no key for.
// What a static LSP of key type 0x13 or 0x91 asks for: its configured bandwidth, not what it holds.
TNQ_LSP_BW_INFO_S TNQ_GetStaticLspCfgBw(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
bool TNQ_EncResmiTlvBwComm(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t tlvType, uint32_t transNum,
                           TNQ_LOCAL_S& ctx);
void TNQ_EncResmiTlvReleaseBw(TlvWriter& out, const tebwi::LspEntry& release, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSmoothBwTlv(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);

void TNQ_EncResmiTlvRingBwComm(TlvWriter& out, const tebwi::RingEntry& ring, uint32_t transNum, TNQ_LOCAL_S& ctx);
void TNQ_EncResmiTlvReleaseRingBw(TlvWriter& out, const tebwi::RingEntry& ring, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSmoothRingBwTlv(TlvWriter& out, const tebwi::RingEntry& ring, TNQ_LOCAL_S& ctx);

// ---- Entries, when their turn comes (bandwidth_pack.cpp, bandwidth_batch.cpp) ----

Result TNQ_ResmPackMsgCallBack(Channel channel, uint32_t oper, tebwi::Entry& entry, uint32_t number, TlvWriter& out,
                               TNQ_LOCAL_S& ctx);
Result TNQ_ResmPackTlvCallBack(Channel channel, uint32_t oper, tebwi::Entry& entry, Buffer messageSoFar, TlvWriter& out,
                               TNQ_LOCAL_S& ctx);
// Adds the next records of a pass behind the header.
Result TNQ_PackResmiSmthMsgData(tebwi::SmoothEntry& pass, TlvWriter& out, TNQ_LOCAL_S& ctx);

// ---- What the manager sends (bandwidth_decode.cpp). Failures are reported, and give TNQ_ERR. ----

using TebwiMessage = MessageWalk<TEBWI_MSG_HEADER_S>::Message;

constexpr bool TNQ_IsTebwiAnswerTlv(uint16_t type) {
    return type == TLV_TEBWI_RESERVE_BANDWIDTH_RSP || type == TLV_TEBWI_CHECK_BANDWIDTH_RSP;
}

// A TLV that is no answer is counted under the record's message type, and is no failure.
Result TNQ_DecMsgResmRsp(const Tlv& tlv, BandwidthAnswer& answer, TNQ_LOCAL_S& ctx);

Result TNQ_DecMsgResmRegisterAck(const TebwiMessage& message, TNQ_LOCAL_S& ctx);
// Nothing in these two answers is of any use, so only their form is checked.
Result TNQ_DecMsgResmSmoothBeginAck(const TebwiMessage& message, TNQ_LOCAL_S& ctx);
Result TNQ_DecMsgResmSmoothEndAck(const TebwiMessage& message, TNQ_LOCAL_S& ctx);
// `event` means something only if `tlvType` is TLV_TEBWI_NOTIFY_EVENT.
Result TNQ_DecMsgResmNotifyEvent(const TebwiMessage& message, tebwi::Event& event, uint16_t& tlvType, TNQ_LOCAL_S& ctx);

// ---- The answers to its requests (bandwidth_send.cpp) ----

Result TNQ_ReliableSendResmSmoothReqAckMsg(uint32_t transNum, TNQ_LOCAL_S& ctx);
Result TNQ_ReliableSendResmVerifyReqAckMsg(uint32_t transNum, TNQ_LOCAL_S& ctx);
