// Between FEII's messages and the entries and records on TNQ's side of them.
#pragma once

#include "fes/fei.h"
#include "tnq/channel.h"
#include "tnq/wire/feii.h"

// Every entry queued on an instance's channel. All are of one kind, so any two compare equal.
struct TNQ_FEII_USER_DATA_S {
    static constexpr uint32_t kKind = 1;

    uint32_t uiKind = kKind;
    uint32_t reserved[2] = {};
    uint32_t uiTransNum = 0;    // of the message answered; kNotifyErrorTag in a sequence-error notification
    uint32_t uiSequenceNo = 0;  // a sequence-error notification's last number taken in order
    uint32_t uiMsgType = 0;     // and the type it names
};
inline constexpr uint32_t kNotifyErrorTag = feii::MSG_FEII_NOTIFY_ERROR;

using TNQ_FEII_PACK_INFO_S = TNQ_PACK_MSG_PARA_S;

// The operation words of what is queued, and of what a received answer or numbered message is checked as.
inline constexpr uint32_t TNQ_FEII_OPER_SMOOTH_BEGIN_ACK =
    MakeAnswerOper(feii::MSG_FEII_SMOOTH_BEGIN, feii::TLV_FEII_SMOOTH_INFO);
inline constexpr uint32_t TNQ_FEII_OPER_SMOOTH_END_ACK =
    MakeAnswerOper(feii::MSG_FEII_SMOOTH_END, feii::TLV_FEII_SMOOTH_INFO);
inline constexpr uint32_t TNQ_FEII_OPER_NOTIFY_ERROR =
    MakeOper(feii::MSG_FEII_NOTIFY_ERROR, feii::TLV_FEII_SEQUENCE_ERROR);
inline constexpr uint32_t TNQ_FEII_OPER_VERIFY_REQUEST =
    MakeOper(feii::MSG_FEII_VERIFY_REQUEST, feii::TLV_FEII_SMOOTH_INFO);
// The batch end is numbered among the instance's reports.
inline constexpr uint32_t TNQ_FEII_OPER_SMOOTH_END_SEQ =
    MakeOper(feii::MSG_FEII_FWD_REPORT_INFO, feii::TLV_FEII_SMOOTH_INFO);
static_assert(TNQ_FEII_OPER_SMOOTH_BEGIN_ACK == 0x800C0004 && TNQ_FEII_OPER_SMOOTH_END_ACK == 0x800D0004);
static_assert(TNQ_FEII_OPER_NOTIFY_ERROR == 0x000E0003 && TNQ_FEII_OPER_SMOOTH_END_SEQ == 0x000F0004);

// ---- Encoders (fei_encode.cpp). `answerFlag` is the bit of the flags byte to set, 32 or more for none. ----

inline constexpr uint32_t kFeiiAnswerBit = 7;
inline constexpr uint32_t kFeiiRequestBit = 0;

Result TNQ_CalcMsgFeiSmthCtrlMsgLen(uint16_t tlvType, uint16_t& length, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFeiSmoothInfo(TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_PackMsgFeiSmthCtrlMsg(const TNQ_FEII_PACK_INFO_S& pack, TlvWriter& out, const TNQ_FEII_USER_DATA_S& entry,
                                 uint32_t answerFlag, TNQ_LOCAL_S& ctx);
Result TNQ_CalcMsgFeiNotifyError(uint16_t tlvType, uint16_t& length, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFeiNotifyError(TlvWriter& out, const TNQ_FEII_USER_DATA_S& entry, TNQ_LOCAL_S& ctx);
Result TNQ_PackMsgFeiNotifyError(const TNQ_FEII_PACK_INFO_S& pack, TlvWriter& out, const TNQ_FEII_USER_DATA_S& entry,
                                 uint32_t answerFlag, TNQ_LOCAL_S& ctx);
// The answer to a report has no body: nothing is written.
Result TNQ_PackMsgFeiReportInfoAck(const TNQ_FEII_PACK_INFO_S& pack, TlvWriter& out, const TNQ_FEII_USER_DATA_S& entry,
                                   TNQ_LOCAL_S& ctx);

// ---- Reception (fei_receive.cpp, fei_report.cpp, fei_smooth.cpp) ----

// A received message whose header and MsgLength were checked against what arrived; `bytes` ends at MsgLength.
struct FeiMessage {
    feii::FEII_MSG_HEADER_S header;
    Bytes bytes;
    uint32_t sender;

    bool IsAnswer() const { return (header.flags & feii::FEII_FLAG_ANSWER) != 0; }
    // The type of the first TLV, 0 when there is none.
    uint16_t FirstTlvType() const { return Load<be16>(bytes, sizeof(header)); }
};

using FeiHandler = Result(const FeiMessage& message, TNQ_LOCAL_S& ctx);

Result TNQ_VerifyMmgrForFeiMsg(const FeiMessage& message, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx);
Result TNQ_VerifySeqNumForFeiMsg(const FeiMessage& message, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx);
Result TNQ_VerifyTransNumForFeiMsg(const FeiMessage& message, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx);
Result TNQ_ParseFeiBatchEndMsg(const FeiMessage& message, uint32_t& seqNum, TNQ_LOCAL_S& ctx);
Result TNQ_VerifySeqNumForFeiBatchEndMsg(const FeiMessage& message, TNQ_FEI_COMP_NODE_S& fei, TNQ_LOCAL_S& ctx);

// The ring APS reports of types 15 and 16. Both answer 0 whatever the reports gave.
FeiHandler TNQ_RecvFEIReport, TNQ_ProcFeiBatchUpdateMsg;
Result TNQ_ProcFEINotify(const FeiMessage& message, TNQ_LOCAL_S& ctx);

// What one report TLV says, zeros where a sub-TLV is missing.
struct TNQ_FEI_APS_KEY_S {
    uint16_t usTlvType;
    uint16_t usTlvLen;
    uint32_t APSIndex;
    uint8_t RingDirect;
};
struct TNQ_FEI_APS_STATE_S {
    uint16_t usTlvType;
    uint16_t usTlvLen;
    uint8_t SwitchResult;
    uint8_t State;
};
struct TNQ_FEI_APS_ALARM_S {
    uint16_t usTlvType;
    uint16_t usTlvLen;
    uint16_t AlarmEvent;
};
struct FeiApsReport {
    TNQ_FEI_APS_KEY_S key;
    TNQ_FEI_APS_STATE_S state;
    TNQ_FEI_APS_ALARM_S alarm;
};

Result TNQ_ProcFeiApsStatusRepMsg(const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_DecodeFeiTlvApsRepState(const Tlv& tlv, FeiApsReport& report, TNQ_LOCAL_S& ctx);
Result TNQ_ProcFeiApsMsg(const FeiApsReport& report, TNQ_LOCAL_S& ctx);

// The smoothing handshake.
FeiHandler TNQ_ProcFeiNotifyErrorMsg, TNQ_ProcFeiSmoothRequestAckMsg, TNQ_ProcFeiSmoothBeginMsg,
    TNQ_ProcFeiSmoothEndMsg;
Result TNQ_PassSmthFsmProcFeiNotifyErrorAckMsg(const FeiMessage& message, TNQ_LOCAL_S& ctx);
Result TNQ_PassSmthFsmActProcFeiDisorderAck(const FeiMessage& message, uint32_t feiPid, TNQ_LOCAL_S& ctx);
