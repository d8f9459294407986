// Between ZOBANI's messages and the entries and records on TNQ's side of them.
#pragma once

#include "resource/label.h"
#include "resource/label_entry.h"

// ---- Packers. They answer with the message library's results. ----

template <class Entry>
using ZobaniPacker = Result(const TNQ_PACK_MSG_PARA_S& pack, Entry& entry, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx);

// Whole messages (label_encode.cpp).
ZobaniPacker<const ZobaniLabelEntry> TNQ_PackZobaniMsgLabel;
ZobaniPacker<const ZobaniEntry> TNQ_PackZobaniWithdrawMsg, TNQ_EncodeMsgZobaniSmooth, TNQ_EncodeMsgZobaniNull;
ZobaniPacker<ZobaniAnswerEntry> TNQ_PackZobaniBodyMsg;

// A further request or release of the same message.
Result TNQ_PackZobaniTlvReqLabel(const ZobaniLabelEntry& entry, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx);
Result TNQ_PackZobaniTlvFreeLabel(const ZobaniLabelEntry& entry, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx);

// The heads of the messages that list a pool's labels.
Result TNQ_EncZobanSmoothDataHeader(LabelPool pool, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx);
Result TNQ_EncZobanCheckDataHeader(LabelPool pool, uint32_t transNum, ZOBAN_MSG_S message, TNQ_LOCAL_S& ctx);

// Those messages (label_walk.cpp). The first answers as TNQ_PackMsgProc does.
ZobaniPacker<ZobaniWalkEntry> TNQ_PackZobaniMsgSmoothLabel, TNQ_PackZobaniMsgVerifyLabel;

// ---- Decoders (label_decode.cpp) ----

// A received message whose head is whole. Nothing else about it has been checked.
struct ZobaniMessage {
    ZOBAN_MSG_HEAD_S head;
    Bytes bytes;  // as received

    LabelPool Pool() const { return LabelPool{head.poolId}; }
    bool IsWhole() const {
        const size_t length = ZOBAN_GetMsgLength(bytes);
        return length >= ZOBAN_HEAD_LENGTH && length <= bytes.size();
    }
};

// A smooth request, the answer to a begin or an end, or a verification request.
struct ZobaniControl {
    LabelPool ResPooID;
    uint32_t TransNum;
    uint32_t result;       // of a begin
    uint32_t verifyCount;  // the most labels in the answer

    // Where a verification goes on; zeros at its start.
    zobani::Phase BbOnGoingMask;
    uint32_t SegmentIndex;
};

Result TNQ_TlvDecodeZobanSmoothOrCheckMsg(const ZobaniMessage& message, ZobaniControl& control, TNQ_LOCAL_S& ctx);

// The reader at the first TLV; none when an extended head runs past the message.
std::optional<TlvReader> TNQ_ParseZobanExtMsgHead(const ZobaniMessage& message, TNQ_LOCAL_S& ctx);
// TNQ_OK when the message is whole and its TLVs end exactly where it does.
Result TNQ_CheckZobanMsgLen(const ZobaniMessage& message, TlvReader tlvs);

// A TLV of an unknown type is recorded, and leaves the answer as it is.
Result TNQ_TlvDecodeLabelRspMsg(const Tlv& tlv, TNQ_LABEL_RSP_S& answer, TNQ_LOCAL_S& ctx);
