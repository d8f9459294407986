// The end of every kind of pass, and smoothing with the resource manager. The label agent's is in label_smoothing.h.
#pragma once

#include <optional>

#include "tnq/context.h"

// ---- The end of a pass (pass_end.cpp) ----

// Which of a peer's passes is meant.
struct PassKey {
    PassKey(uint32_t id, uint32_t family = 0) : id(id), family(family) {}

    uint32_t id;      // an engine's table, the label agent's pool or the tunnel agent's class
    uint32_t family;  // the tunnel agent's
};

// None for the peers that have only one kind of pass.
using PassId = std::optional<PassKey>;

// What every batch packer does after a message. `stage` is where its walk now stands, 0 after the last;
// at that point the end message is queued. TNQ_OK if `hasData`, else TNQ_ERR_NO_ROOM while stages remain
// and TNQ_PACK_PASS_OVER at the end: just what the packer answers its channel.
Result TNQ_PackMsgProc(uint8_t stage, bool& onGoing, TNQ_COMP_INFO_S& peer, bool hasData, PassId pass,
                       TNQ_LOCAL_S& ctx);
void TNQ_SendUpdateEndMsg(TNQ_COMP_INFO_S& peer, PassId pass, TNQ_LOCAL_S& ctx);

// ---- The resource manager (bandwidth_smoothing.cpp) ----

Result TNQ_SmoothWithResm(TNQ_LOCAL_S& ctx);
Result TNQ_ProcResmNotifySmoothMisorder(uint32_t transNum, uint32_t notifiedValue, uint32_t seqType, uint32_t tlvType,
                                        TNQ_LOCAL_S& ctx);

// ---- The TP OAM agent: its collect, smooth request and the answers to a batch's begin and end ----

Result TNQ_ProcGtpoamCollect(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGtpoamSmoothReq(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGtpoamSmoothBgnAck(Bytes message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcGtpoamSmoothEndAck(Bytes message, TNQ_LOCAL_S& ctx);
// Cancels the batch's begin, data and end still queued.
void TNQ_ClearGtpoamSmthMsgAndTimer(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);
