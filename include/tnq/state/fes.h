// The state towards the forwarding engines that belongs to no single engine.
#pragma once

#include "tnq/wire/fesi.h"

struct FesState {
    fesi::TableState FesTableState;  // what the engines are told: whether the clients have re-sent everything

    uint32_t uiFesUnavailMsgNum;  // messages of an agent that the HA framework calls unavailable
    uint32_t uiFesSmoothReqNum;
    uint32_t uiFesSubTabStateErrNum;  // subscriptions to the state of an unknown table
    uint32_t uiFesSmoothStateErrNum;  // subscriptions to a table that had been sent, or was being sent
};
