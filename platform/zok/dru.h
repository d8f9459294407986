// The support service: debug output, the diagnostic log and the event log. The board keeps what it is
// given (host/reports.h).
#pragma once

#include "zok/zok.h"

ZOK_RESULT DRU_Debug(uint32_t componentId, uint32_t infoId, const char* condition, uint32_t moduleId, const char* text,
                     uint32_t virtualRouterId);

// The format lists the fields of the record that `logId` names.
[[gnu::format(printf, 3, 4)]] ZOK_RESULT DRU_DiagLog(uint32_t componentId, uint32_t logId, const char* format, ...);
[[gnu::format(printf, 3, 4)]] ZOK_RESULT DRU_EventLog(uint32_t componentId, uint32_t logId, const char* format, ...);
// The same with the alarm service's parameter list, whose "%_T_4" passes the address of a 4-byte value.
ZOK_RESULT DRU_TypedEventLog(uint32_t componentId, uint32_t logId, const char* format, ...);
