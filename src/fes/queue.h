// The steps that every sender to the forwarding agents takes: who is sent an object, and how its entry is queued.
#pragma once

#include "fes/send_entry.h"

// A download to an agent that is not in service is skipped, not kept: its resynchronisation makes up for it.
bool TNQ_FesIsInService(const TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);

// For tunnels and the objects that go with them. An agent that has not subscribed is counted.
bool TNQ_FesWantsTunnelTable(const TNQ_FES_INFO_S& fes, FESI_TABLE_ID_E tableId, TNQ_LOCAL_S& ctx);

inline bool TNQ_FesHasSubscribed(const TNQ_FES_INFO_S& fes, FESI_TABLE_ID_E tableId) {
    return tableId == FESI_TABLE_P2MP ? fes.ucP2mpSubState : fes.ucP2pSubState;
}

// For the static-LSP and GMPLS UNI objects of the point-to-point table. An agent that has not subscribed is passed
// over without a count.
bool TNQ_FesTakesP2pObjects(const TNQ_FES_INFO_S& fes, TNQ_LOCAL_S& ctx);

// A failure is kept as a last error.
template <class Entry>
Entry* TNQ_AllocFesiEntry(Channel channel, uint16_t tableId, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_AllocSendEntry<Entry>(channel, ctx);
    if (entry) {
        entry->usTableId = tableId;
    } else {
        TNQ_FESI_ERROR(ctx, ErrorType::AllocEntry, "Alloc use data failed for fes msg.");
    }
    return entry;
}

// False when the channel refuses the entry. That is kept as a last error, and is no failure of the sender.
bool TNQ_QueueFesiEntry(Channel channel, uint32_t oper, TNQ_FESI_USER_DATA_S& entry, QWIXT_URGENCY_E urgency,
                        TNQ_LOCAL_S& ctx);
