// The component as its host sees it. The host calls these from one thread, one at a time, and the
// context is opaque to it.
#pragma once

#include <cstdint>

#include "zok/yax.h"

enum TNQ_CONSTRUCT_STAGE_E : uint32_t { TNQ_STAGE_INITIALIZE = 0, TNQ_STAGE_IDLE = 1, TNQ_STAGE_REGISTER = 2 };

extern "C" {

// Called for each stage in turn. Given no context, the first stage makes one with ZOK_CompLocalCreate.
int32_t TNQ_Construct(uint32_t stage, uint32_t pid, uint32_t componentId, void* context);
int32_t TNQ_ReceiveMsg(const YAX_MSG_S* message, void* context);
// Registered with the platform at construction, and called when a pipe has data.
void TNQ_PipeRecv(uint32_t pipeId, uint32_t handle, uint32_t state, void* context);
int32_t TNQ_Destruct(void* context);

// Non-zero while the text log is written. One switch serves every context of the process.
extern uint32_t g_uiTNQLogEnable;
}
