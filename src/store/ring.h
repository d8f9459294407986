// Ring control blocks with their subscribers, and the ring information of an LSP.
#pragma once

#include "store/index_pool.h"
#include "tnq/context.h"
#include "tnq/requests.h"

Result TNQ_CreateRingCbEntry(uint32_t ringId, TNQ_RING_CB_S*& ring, TNQ_LOCAL_S& ctx);
void TNQ_ProcUpdateRingCb(uint32_t ringId, uint8_t state, TNQ_LOCAL_S& ctx);
void TNQ_DeleteRingCbEntry(uint32_t ringId, TNQ_LOCAL_S& ctx);

// A subscriber belongs to the ring and direction by which its LSP enters.
void TNQ_AddRingCbSubsNode(const TNQ_LSP_RING_INFO_S& info, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DeleteRingCbSubsNode(const TNQ_LSP_RING_INFO_S& info, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// Creates or refreshes the information if the request has any, and gives a backup label its XC index.
void TNQ_CreateLspRingInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, IndexMode mode, TNQ_LOCAL_S& ctx);

RingSwitch TNQ_RING_GetSwitchResultByRingLsp(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx);

// The working LSP of the direction or, when that is switched or missing, the one that protects it.
TNQ_LSP_CB_S* TNQ_FindRingLspCbBySubsRingKey(const TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx);

// The direction's mismatch alarms become those of `reported`, which is left empty.
void TNQ_ProcRingAlarmMismatch(RingAlarmMismatch& ring, RingDirection direction, TNQ_ALARM_MISMATCH_S& reported,
                               TNQ_LOCAL_S& ctx);
