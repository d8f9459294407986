// The resynchronisation and verification of a forwarding agent's two tables.
#pragma once

#include "fes/send_entry.h"
#include "ha/active_smoothing.h"

constexpr SmoothSide TNQ_SideOfFesTable(uint16_t tableId) {
    return tableId == FESI_TABLE_P2MP ? SmoothSide::P2mp : SmoothSide::P2p;
}

// What follows from one of the agent's requests or answers.
using FesSmoothingStep = void(const TNQ_FES_REQ_INFO_S& request, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);

FesSmoothingStep TNQ_ProcFesSmoothReq, TNQ_ProcFesSmoothBgnAck, TNQ_ProcFesSmoothEndAck;
FesSmoothingStep TNQ_ProcFesVerifyReq, TNQ_ProcFesVerifyStopReq, TNQ_ProcFesVerificationDataStopAck;

// `state` is the byte that the agent sent, which need not be a fesi::ServiceState.
void TNQ_ProcFesServiceState(const TNQ_FES_REQ_INFO_S& request, uint32_t state, TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);

// Cancels the table's queued begin, data and end messages.
void TNQ_ClearFesSmthMsgAndTimer(TNQ_FES_INFO_S& fes, uint16_t tableId, TNQ_LOCAL_S& ctx);
