// Tracking down the source of dropped labelled packets.
#pragma once

#include "client/pack.h"
#include "tnq/context.h"
#include "tnq/wire/config.h"

struct TnqiTrackSourceEntry;

// An agent's channel has entered or left flow control. The times are in seconds.
void TNQ_RecordFesFlowCtrl(bool on, uint32_t beginTime, uint32_t totalTime, uint32_t pid, TNQ_LOCAL_S& ctx);
void TNQ_RecordFlowCtrlInfo(TNQ_TRACK_SOURCE_INFO_S& record, bool on, uint32_t beginTime, uint32_t totalTime,
                            uint32_t pid, TNQ_LOCAL_S& ctx);

// The operator's action. Each entry declines (1) until the component is constructed.
Result TNQ_TrackDropSourceInfo(const cfgi::TrackDropSourceAction& action, TNQ_LOCAL_S& ctx);
// A pass: direction 1 upstream, any other downstream.
Result TNQ_StartTrackSource(TNQ_TRACK_SOURCE_INFO_S& record, uint8_t direction, TNQ_LOCAL_S& ctx);
// The second downstream pass 30 seconds on; 1 if it cannot be timed.
Result TNQ_CreateDelayTrackSourceTimer(const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_ProcDelayTrackSourceTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);
// Drops a tracking under way, its timer and its records.
void TNQ_EndTrackSource(TNQ_LOCAL_S& ctx);

// The walks that write what this node knows of the LSP to the diagnostic log.
void TNQ_PrintUpStreamTNQInfoByLspKey(TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx);
void TNQ_PrintDownStreamTNQInfoByLabel(TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx);
void TNQ_PrintTrackSourceInfoByLspCb(const TNQ_LSP_CB_S& lsp, TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx);
void TNQ_ReportTrackDropSourceEvent(const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx);

// The exchange with RSVP.
Result TNQ_PrepareSendTrackSourceToRsvp(const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx);
Result TNQ_SendTrackSourceToRsvp(Channel channel, const TNQ_TRACK_SOURCE_INFO_S& record, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvTnqiTrackSource(const TnqiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
TnqiPacker TNQ_PackTnqiTrackSourceMsg;
// A TLV 188 shorter than its value starts nothing and matches nothing; the notify is answered all the same.
Result TNQ_DecTnqiMsgNotifyTrackSource(Bytes message, TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecTnqiMsgTrackSrc(TNQ_TRACK_SOURCE_INFO_S& record, const tnqi::TrackSource& value, size_t length,
                            TNQ_LOCAL_S& ctx);
Result TNQ_DecTnqiMsgNotifyTrackSourceAck(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_DecTrackSourceKey(const tnqi::TrackSource& value, size_t length, TnqiTrackSourceEntry& entry,
                             TNQ_LOCAL_S& ctx);
