// What TNQ tells the platform's statistics libraries: how the synchronisation with each client went,
// and how many static LSPs there are.
#pragma once

#include "tnq/context.h"
#include "zok/pm.h"

enum class SyncObject : uint32_t {
    Tunnel = 0,
    TunnelGroup = 1,
    EgressOam = 2,
    InSegment = 3,
    OutSegment = 4,
    Leaf = 5,
    Lsp = 6,
    AssociatedGroup = 7,
};

struct SyncKey {
    SyncObject object;
    uint32_t index = 0;
};

enum class SyncChange : uint32_t { Created = 1, Updated = 2, Deleted = 3 };

// Bits of TNQ_DSYNC_UpdateTunnelGroupStatistics.
inline constexpr uint32_t TNQ_SYNC_GROUP_CREATED = 1;
inline constexpr uint32_t TNQ_SYNC_GROUP_UPDATED = 2;

Result TNQ_DSYNC_InitLib(TNQ_LOCAL_S& ctx);
Result TNQ_DSYNC_DeInitLib(TNQ_LOCAL_S& ctx);

// The smoothing that follows a switchover is left out of the statistics: these then do nothing.
Result TNQ_DSYNC_AddBeginTimeStamp(const TNQ_COMP_INFO_S& peer, SyncKey key, TNQ_LOCAL_S& ctx);
Result TNQ_DSYNC_AddEndTimeStamp(const TNQ_COMP_INFO_S& peer, SyncKey key, TNQ_LOCAL_S& ctx);
Result TNQ_DSYNC_AddDataStatistics(const TNQ_COMP_INFO_S& peer, SyncKey key, SyncChange change, uint32_t count,
                                   TNQ_LOCAL_S& ctx);
Result TNQ_DSYNC_AddAllEndTimeStamp(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx);
Result TNQ_DSYNC_UpdateTunnelGroupStatistics(SyncObject object, const TNQ_COMP_INFO_S& peer, uint32_t changes,
                                             TNQ_LOCAL_S& ctx);

Result TNQ_InitPmLib(TNQ_LOCAL_S& ctx);
void TNQ_DeInitPmLib(TNQ_LOCAL_S& ctx);
// The performance library's callback.
PM_COLLECT_RESULT_E TNQ_CollectKpiData(uint32_t virtualRouterId, uint32_t classId, const char* object,
                                       PM_VALUE_S* values, uint32_t attributeCount, void* context);
