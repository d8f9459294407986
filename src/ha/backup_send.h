// What the master queues for its standby.
#pragma once

#include "tnq/context.h"

void TNQ_StartBatchBackup(TNQ_LOCAL_S& ctx);
