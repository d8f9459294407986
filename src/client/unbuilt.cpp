// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "client/feature_codec.h"
#include "client/send.h"
#include "client/srte.h"
#include "client/subscription.h"
#include "tnq/segment_routing.h"

// Subscriptions to ring, SR-TE, SR-TP and static LSPs, and to the CRC state.
Result TNQ_DecSubTlvRingLspKey(const Tlv&, TNQ_SUBS_RING_KEY_S&, TNQ_LOCAL_S&) { return TNQ_OK; }
void TNQ_EncodeTlvTnqiRingLspKey(TlvWriter&, const TNQ_SUBS_RING_KEY_S&, TNQ_LOCAL_S&) {}
void TNQ_EncTlvFindSubsRingLsp(TlvWriter&, const TNQ_PACK_MSG_PARA_S&, const TNQI_SUBS_UPDATE_ENTRY_S&,
                               const TNQ_SUBS_LSP_KEY_S&, const TNQ_RING_CB_S&, const TNQ_LSP_CB_S&, TNQ_LOCAL_S&) {}
