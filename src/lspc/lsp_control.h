// The control of LSP cross-connects.
#pragma once

#include "tnq/context.h"

// Tells the client that owns the LSP that a forwarding engine has no room for it.
void TNQ_ProcNotifyLspResOverrun(uint32_t xcIndex, TNQ_LOCAL_S& ctx);
