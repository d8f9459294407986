// The end of a subscription to an LSP, and its key in the log.
#pragma once

#include "store/subscription.h"

// With all its subscribers. Accepts null, and clears the pointer.
void TNQ_DeleteSubsLspCb(TNQ_SUBSCRIBE_LSP_CB_S*& subscription, TNQ_LOCAL_S& ctx);

void TNQ_PrintSubsLspKey(const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
