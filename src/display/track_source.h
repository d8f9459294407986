// Tracking down the source of dropped labelled packets.
#pragma once

#include "client/pack.h"
#include "tnq/context.h"
#include "tnq/wire/config.h"

// An agent's channel has entered or left flow control. The times are in seconds.
void TNQ_RecordFesFlowCtrl(bool on, uint32_t beginTime, uint32_t totalTime, uint32_t pid, TNQ_LOCAL_S& ctx);

void TNQ_EncodeTlvTnqiTrackSource(const TnqiEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_ProcDelayTrackSourceTimer(const TNQ_TIMER_PARA_S& parameter, TNQ_LOCAL_S& ctx);

Result TNQ_TrackDropSourceInfo(const cfgi::TrackDropSourceAction& action, TNQ_LOCAL_S& ctx);

// The exchange with RSVP.
TnqiPacker TNQ_PackTnqiTrackSourceMsg;
Result TNQ_DecTnqiMsgNotifyTrackSource(Bytes message, TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx);
Result TNQ_DecTnqiMsgNotifyTrackSourceAck(TNQ_COMP_INFO_S& client, const Tlv& tlv, TNQ_LOCAL_S& ctx);
