// What the FESI channel asks about two queued entries.
#pragma once

#include "fes/send_entry.h"

// Entries that name the same object are equal. An answer is equal to nothing, not even itself.
int TNQ_MmgrFesiCompare(const TNQ_FESI_USER_DATA_S& a, const TNQ_FESI_USER_DATA_S& b);
uint32_t TNQ_MmgrFesiHash(const TNQ_FESI_USER_DATA_S& entry);

// Whether the newer of two equal entries makes the older one needless.
Merge TNQ_MmgrFesiMsgMerge(uint32_t newOper, TNQ_FESI_USER_DATA_S& newer, uint32_t oldOper, TNQ_FESI_USER_DATA_S& older,
                           TNQ_LOCAL_S& ctx);

// Whether `next` may join the message that `first` began.
Verdict TNQ_MmgrFesiIsNeedPackTlv(uint32_t nextOper, const TNQ_FESI_USER_DATA_S& next, uint32_t firstOper,
                                  const TNQ_FESI_USER_DATA_S& first, TNQ_LOCAL_S& ctx);
