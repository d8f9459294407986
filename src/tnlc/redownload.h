// Whether a changed tunnel or tunnel group has to go to the forwarding engines again.
#pragma once

#include "tnlc/association.h"
#include "tnq/context.h"
#include "tnq/requests.h"

// After an update.
bool TNQ_CheckNeedDownLoadFesTnlInfo(const TNQ_TUNNEL_CB_S& tunnel, const TnnlEntry& old,
                                     const SavedReverseLspInfo& oldReverse, TNQ_LOCAL_S& ctx);

// A smoothing also compares what the tunnel's entry takes from other objects.
struct TunnelBeforeSmoothing {
    TnnlEntry entry;
    SavedReverseLspInfo reverse;
    uint32_t reverseXcIndex;             // of a bidirectional static primary LSP's other direction
    TNQ_TUNNEL_KEY_S reverseSlspTunnel;  // the tunnel of the reverse static LSP
};

TunnelBeforeSmoothing TNQ_SaveTunneInfoBeforeUpdateByTem(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
bool TNQ_IsNeedDownloadFesForTnnl(const TunnelBeforeSmoothing& saved, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

// Ask before the group takes the request's values.
bool TNQ_IsNeedDownloadFesForTnlGrp(const TNQ_TUNNEL_GROUP_CB_S& group, const TNQ_TNLGRP_MSG_S& request, bool smoothing,
                                    TNQ_LOCAL_S& ctx);
