// The channel to the TP OAM component.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvGtpoamiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_CreateGtpoamiMmgrInst(GtpoamPeer& gtpoam, TNQ_LOCAL_S& ctx);
