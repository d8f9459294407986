// The receivers of the platform's own interfaces. TNQ_ReceiveMsg, which picks one, is in tnq/entry.h.
#pragma once

#include "tnq/context.h"

Result TNQ_RecvDruMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_RecvDruDbgMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_RecvDruKotMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_RecvAppCfgiMsg(uint32_t sender, const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);
Result TNQ_ProcessJobMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

// Tells the platform that the standby is ready.
void TNQ_SendBackupReadyToSEM(Result result, TNQ_LOCAL_S& ctx);

// Writes a step of the component's life to the platform's event log.
void TNQ_LogHaEvent(const char* event, const TNQ_LOCAL_S& ctx);
