// The handlers of the messages that forwarding agents send, for the dispatch in receive.cpp.
#pragma once

#include "fes/send_entry.h"

// A received message. Its bytes end at usMsgLen, which was checked against what arrived.
struct FesMessage {
    FESI_MSG_HEADER_S header;
    Bytes bytes;

    bool HasTlvs() const { return bytes.size() > sizeof(header); }
    TlvReader Tlvs() const { return TlvReader(bytes, sizeof(header)); }

    // None unless it lies inside the message and its value is at least `needed` bytes long.
    std::optional<Tlv> FirstTlv(size_t needed = 0) const {
        const auto tlv = Tlvs().Next();
        return tlv && tlv->value.size() >= needed ? tlv : std::nullopt;
    }

    // As much of a request as its header tells.
    TNQ_FES_REQ_INFO_S Request() const {
        return {.usTableId = header.usTableId, .usMsgType = header.ucMsgType, .uiSeqNum = header.uiSeqNum};
    }
};

// TNQ_ERR_MSG_LENGTH for a message that lacks what the handler reads, which is then not answered.
using FesHandler = Result(const FesMessage& message, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);

// receive_subscription.cpp
FesHandler TNQ_RecvSubscribeTableState, TNQ_RecvSubscribeTable, TNQ_RecvUnsubscribeTable;
FesHandler TNQ_RecvBatchUpdTabStatBgnAck, TNQ_RecvBatchUpdTabStatAck, TNQ_RecvBatchUpdTabStatEndAck;

// receive_smoothing.cpp
FesHandler TNQ_RecvFesSmoothReq, TNQ_RecvFesSmoothBgnAck, TNQ_RecvFesSmoothEndAck, TNQ_RecvFesSeqErr;
FesHandler TNQ_RecvFesVerifyReq, TNQ_RecvFesVerificationStopReq, TNQ_RecvFesVerificationDataStopAck;

// receive_service.cpp
FesHandler TNQ_RecvFesServiceState, TNQ_RecvFesFastDelAck, TNQ_RecvFesFastDelEnd, TNQ_RecvFesBlackoutPeriodOverNotify;

// receive_overrun.cpp
FesHandler TNQ_RecvFesResOverrunNotify;
