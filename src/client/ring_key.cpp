// A client names a ring LSP by ring, direction and sink node; the store knows it by its ring LSP type.
#include "client/feature_codec.h"

Result TNQ_RING_DecSubsKeyToRingLspKey(const TNQ_SUBS_RING_KEY_S& key, TNQ_LSP_KEY_S& lspKey) {
    RingLspId& ring = lspKey.ring;
    ring.RingId = key.RingId;
    ring.SinkNodeId = key.SinkNodeId;
    if (key.direction == TNQ_RING_DIRECTION_EAST) ring.lspType = RingLspType::EastWorking;
    if (key.direction == TNQ_RING_DIRECTION_WEST) ring.lspType = RingLspType::WestWorking;
    return ring.lspType != RingLspType::None && ring.lspType <= RingLspType::WestProtection ? TNQ_OK : TNQ_ERR_FAILED;
}
