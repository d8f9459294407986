// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "config/unbuilt.h"

#include "config/action.h"
#include "display/display.h"
#include "display/track_source.h"
#include "display/verification.h"

// track_source.h
void TNQ_RecordFesFlowCtrl(bool, uint32_t, uint32_t, uint32_t, TNQ_LOCAL_S&) {}
void TNQ_EncodeTlvTnqiTrackSource(const TnqiEntry&, TlvWriter&, TNQ_LOCAL_S&) {}
Result TNQ_ProcDelayTrackSourceTimer(const TNQ_TIMER_PARA_S&, TNQ_LOCAL_S&) { return TNQ_OK; }

Result TNQ_TrackDropSourceInfo(const cfgi::TrackDropSourceAction&, TNQ_LOCAL_S& ctx) {
    return TNQ_RefuseActionClass(CLASSID_ACTION_TRACK_DROP_SOURCE, ctx);
}

Result TNQ_PackTnqiTrackSourceMsg(TnqiEntry&, const TNQ_PACK_MSG_PARA_S&, TlvWriter&, TNQ_LOCAL_S&) {
    return TNQ_ERR_CANNOT_PACK;
}
Result TNQ_DecTnqiMsgNotifyTrackSource(Bytes, TNQ_COMP_INFO_S&, const Tlv&, TNQ_LOCAL_S&) { return TNQ_OK; }
Result TNQ_DecTnqiMsgNotifyTrackSourceAck(TNQ_COMP_INFO_S&, const Tlv&, TNQ_LOCAL_S&) { return TNQ_ERR; }
