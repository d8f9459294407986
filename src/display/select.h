// Opens a select of one view of the configuration database.
#pragma once

#include "tnq/context.h"

// The caller fetches from the select and ends it. After a failure it is QOB_DB_NO_SELECT.
Result TNQ_GetSelectHandleByCond(uint32_t classId, QOB_DB_SELECT& select, const QOB_DB_COND_S& conditions);
