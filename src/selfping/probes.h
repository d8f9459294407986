// The probes of self-ping: built, sent, and taken back.
#pragma once

#include "selfping/self_ping.h"

// TNQ_OK when sent; TNQ_SELFPING_DECLINED without a node, a tunnel or memory for the probe; else the send's failure.
Result TNQ_SelfPingSendPacket(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
// TNQ_OK for a length whose low 16 bits are 1 to 4032.
Result TNQ_CheckMbufMallocOverLenth(uint32_t length);
