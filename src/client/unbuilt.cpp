// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
#include "client/feature_codec.h"
#include "client/send.h"
#include "client/srte.h"
#include "client/subscription.h"
#include "tnq/segment_routing.h"

// Subscriptions to ring, SR-TE, SR-TP and static LSPs, and to the CRC state.
