// The state towards the forwarding engines that belongs to no single engine.
#pragma once

#include "tnq/wire/fesi.h"

struct FesState {
    fesi::TableState FesTableState;  // what the engines are told: whether the clients have re-sent everything

    uint32_t uiFesUnavailMsgNum;  // messages of an agent that the HA framework calls unavailable
    uint32_t uiFesSmoothReqNum;
    uint32_t uiFesSubTabStateErrNum;  // subscriptions to the state of an unknown table
    uint32_t uiFesSmoothStateErrNum;  // subscriptions to a table that had been sent, or was being sent

    // Downloads that an agent was not sent because it had not subscribed.
    uint32_t uiFesLspNotSubsNum;
    uint32_t uiFesTnnlNotSubsNum;

    // Control messages and answers for which the buffer was too short.
    uint32_t uiFesTblStateBufShortNum;
    uint32_t uiFesBatchTblStateBufShortNum;
    uint32_t uiFesSubsTblBufShortNum;
    uint32_t uiFesSmoothTblBufShortNum;

    // Resynchronisation.
    uint32_t uiFesSmoothTnnlBufFullNum;  // messages that were closed because they were full
    uint32_t uiFesSmoothLspBufFullNum;
    uint32_t uiFesSmoothSlspBackwardNum;  // bidirectional static LSPs passed over as the backward direction
    uint32_t uiFesSmoothSlspNoRvsNum;     // forward directions passed over for want of the backward one
    uint32_t unfinishedTunnelTurns;       // turns of the tunnel stage that ended before the last tunnel
    uint32_t passesWithoutAgent;
    uint32_t unmatchedBeginAnswers;
    uint32_t unmatchedDataStopAnswers;
    uint32_t refusedVerifications;
    uint32_t failedCancels;
    uint64_t batchStartTick;  // of the latest pass
};
