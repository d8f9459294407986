// Verification of data with the standby and the clients: its switch and its display.
#pragma once

#include "tnq/context.h"

void TNQ_StartVerification(TNQ_LOCAL_S& ctx);
