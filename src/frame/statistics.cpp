// Reports to the platform's two statistics libraries. Neither is needed for forwarding: their failures
// are logged, and the caller goes on.
#include "frame/statistics.h"

#include "display/display.h"
#include "store/rsvp.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "zok/ds.h"
#include "zok/safe_string.h"

namespace {

// Feeds two libraries whose handles are kept in ctx.peers. The data-sync functions stamp the begin
// and end of a synchronisation and count its changes, each under a text key built from object and
// index, and pass over the whole report while IsSwitchingOver holds. The performance functions
// register one class with four attributes, and the library then fetches the figures through
// TNQ_CollectKpiData. Each library must be initialised before its other functions are used, and
// its handle serves until the matching de-initialisation.
class SyncKeyText {
public:
    explicit SyncKeyText(SyncKey key) {
        // In-segment 12 becomes "TNQ(3-12)". Two numbers of ten digits give 26 characters, so the
        // buffer has room for every key.
        snprintf_truncated_s(text_, sizeof(text_), "TNQ(%u-%u)", Raw(key.object), key.index);
    }
    // The view points into this object. The calls below pass a temporary SyncKeyText, which lives
    // until the call has returned, so a callee must copy the key if it keeps it.
    operator std::string_view() const { return text_; }

private:
    char text_[64];
};

constexpr std::array kTemObjects{SyncObject::Tunnel, SyncObject::TunnelGroup, SyncObject::EgressOam,
                                 SyncObject::AssociatedGroup};
constexpr std::array kRsvpObjects{SyncObject::InSegment, SyncObject::OutSegment, SyncObject::Leaf, SyncObject::Lsp};

// False only when every RSVP instance has finished smoothing and the TNQ_SMOOTH_AFTER_SWITCHOVER
// bit is clear. One unfinished instance is enough to suppress statistics, even with the bit clear.
bool IsSwitchingOver(TNQ_LOCAL_S& ctx) {
    if (TNQ_CheckIsAllRsvpInstSmoothFinished(ctx) && !(ctx.ha.DateSmoothState & TNQ_SMOOTH_AFTER_SWITCHOVER)) {
        return false;
    }
    TNQ_INFO(ctx, "Slave switch, no need statistics.");
    return true;
}

constexpr uint32_t kKpiClass = 8012;
constexpr uint32_t kKpiPeriodSeconds = 86'400;
// The order must stay that of kFigures in TNQ_CollectKpiData, because values are matched to these
// names by position alone.
constexpr std::array kKpiAttributes{"Total Count", "Ingress Count", "Transit Count", "Egress count"};

// The class must exist before the object and attributes are added to it, and it is enabled last,
// when it is complete. The first failure ends the registration and leaves what was already added,
// with the class not enabled here.
Result TNQ_RegisterKpiBusiness(PM_CLASS_KEY_S key, TNQ_LOCAL_S& ctx) {
    const PM_LIB lib = ctx.peers.performanceLib;
    if (PM_METRY_RegisterClassFunc(lib, key, "TNQ", kKpiPeriodSeconds, TNQ_CollectKpiData) != ZOK_OK ||
        PM_METRY_AddObjectFuncEx(lib, key, PM_NAMED_BY_TEXT, "STATIC-CRLSP") != ZOK_OK) {
        return TNQ_ERR;
    }
    for (const char* attribute : kKpiAttributes) {
        if (PM_METRY_AddAttributeFuncEx(lib, key, PM_NAMED_BY_TEXT, attribute) != ZOK_OK) return TNQ_ERR;
    }
    return PM_METRY_SetClassOption(lib, key, PM_OPTION_ENABLED, 1) == ZOK_OK ? TNQ_OK : TNQ_ERR;
}

void TNQ_UnRegisterKpiBusiness(PM_CLASS_KEY_S key, TNQ_LOCAL_S& ctx) {
    PM_METRY_UnRegisterClassFunc(ctx.peers.performanceLib, key);
}

}  // namespace

Result TNQ_DSYNC_InitLib(TNQ_LOCAL_S& ctx) {
    ctx.peers.dataSyncLib = DS_InitLib({ctx.self.TnqCid, ctx.self.TnqPid, TNQ_MemHandle(MemClass::DataSync, ctx)});
    if (!ctx.peers.dataSyncLib) {
        TNQ_ERROR(ctx, "Failed to init DYNC lib handle.");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Init DYNC lib handle.");
    return TNQ_OK;
}

Result TNQ_DSYNC_DeInitLib(TNQ_LOCAL_S& ctx) {
    DS_DestroyLib(ctx.peers.dataSyncLib);
    TNQ_INFO(ctx, "Deinit DYNC lib handle.");
    return TNQ_OK;
}

Result TNQ_DSYNC_AddBeginTimeStamp(const TNQ_COMP_INFO_S& peer, SyncKey key, TNQ_LOCAL_S& ctx) {
    // TNQ_OK covers a stamp that was left out as well as one that was made, so a caller cannot
    // tell them apart.
    if (IsSwitchingOver(ctx)) return TNQ_OK;
    if (DS_AddBeginTimeStamp(ctx.peers.dataSyncLib, peer.pid, SyncKeyText(key)) != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add DYNC begin time.");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Add DYNC begin time: Pid(0x%x), Key(%u-%u)", peer.pid, Raw(key.object), key.index);
    return TNQ_OK;
}

Result TNQ_DSYNC_AddEndTimeStamp(const TNQ_COMP_INFO_S& peer, SyncKey key, TNQ_LOCAL_S& ctx) {
    if (IsSwitchingOver(ctx)) return TNQ_OK;
    if (DS_AddEndTimeStamp(ctx.peers.dataSyncLib, peer.pid, SyncKeyText(key)) != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to add DYNC end time.");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Add DYNC end time: Pid(0x%x), Key(%u-%u)", peer.pid, Raw(key.object), key.index);
    return TNQ_OK;
}

Result TNQ_DSYNC_AddDataStatistics(const TNQ_COMP_INFO_S& peer, SyncKey key, SyncChange change, uint32_t count,
                                   TNQ_LOCAL_S& ctx) {
    if (IsSwitchingOver(ctx)) return TNQ_OK;
    // The library gets the bare number of the change: 1 for created, 2 for updated, 3 for deleted.
    if (DS_AddDataStatistics(ctx.peers.dataSyncLib, peer.pid, SyncKeyText(key), Raw(change), count) != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to DYNC data statistics.");
        return TNQ_ERR_FAILED;
    }
    TNQ_INFO(ctx, "Add DYNC data statistics: Pid(0x%x), Key(%u-%u), Type(%u), Num(%u)", peer.pid, Raw(key.object),
             key.index, Raw(change), count);
    return TNQ_OK;
}

// Closes the synchronisation of every kind of object listed for the peer's type. The keys carry
// index 0, so a TEM peer gets "TNQ(0-0)", "TNQ(1-0)", "TNQ(2-0)" and "TNQ(7-0)". One failed stamp
// does not hold back the rest, and a peer of another type gets none.
Result TNQ_DSYNC_AddAllEndTimeStamp(const TNQ_COMP_INFO_S& peer, TNQ_LOCAL_S& ctx) {
    if (IsSwitchingOver(ctx)) return TNQ_OK;
    if (peer.type == CompType::Tem) {
        TNQ_INFO(ctx, "Add all DYNC end time for TEM.");
        for (SyncObject object : kTemObjects) TNQ_DSYNC_AddEndTimeStamp(peer, {object}, ctx);
    } else if (peer.type == CompType::Rsvp) {
        TNQ_INFO(ctx, "Add all DYNC end time for RSVP.");
        for (SyncObject object : kRsvpObjects) TNQ_DSYNC_AddEndTimeStamp(peer, {object}, ctx);
    }
    return TNQ_OK;
}

Result TNQ_DSYNC_UpdateTunnelGroupStatistics(SyncObject object, const TNQ_COMP_INFO_S& peer, uint32_t changes,
                                             TNQ_LOCAL_S& ctx) {
    if (IsSwitchingOver(ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "Update tunnel group DYNC begin time.");
    TNQ_DSYNC_AddBeginTimeStamp(peer, {object}, ctx);
    // The two bits are independent: changes of 3 counts one creation and one update, while 0
    // leaves only the begin time.
    if (changes & TNQ_SYNC_GROUP_CREATED) TNQ_DSYNC_AddDataStatistics(peer, {object}, SyncChange::Created, 1, ctx);
    if (changes & TNQ_SYNC_GROUP_UPDATED) TNQ_DSYNC_AddDataStatistics(peer, {object}, SyncChange::Updated, 1, ctx);
    return TNQ_OK;
}

Result TNQ_InitPmLib(TNQ_LOCAL_S& ctx) {
    // The handle is stored before the checks below, so it stays in ctx even when one of them
    // fails. The context given here must outlive the library, since TNQ_CollectKpiData casts its
    // context back to TNQ_LOCAL_S.
    const PM_LIB lib = ctx.peers.performanceLib = PM_InitLib({
        .pid = ctx.self.TnqPid,
        .componentId = ctx.self.TnqCid,
        .memory = TNQ_MemHandle(MemClass::Performance, ctx),
        .timerOwner = HOZUN_OWNER_PM,
        .context = &ctx,
    });
    uint32_t virtualRouterId = 0;
    if (!lib) {
        TNQ_ERROR(ctx, "Failed to init PM lib handle.");
    } else if (!(PM_METRY_GetSupportFlag(lib) & PM_SUPPORT_METRY)) {
        TNQ_ERROR(ctx, "Failed to support pm.");
    } else if (PM_HAStateNotify(TNQ_IsMaster(ctx) ? PM_HA_MASTER : PM_HA_STANDBY, lib) != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to notify pm with the component ha state.");
    } else if (ZOK_GetEnvValue(ZOK_ENV_VR_ID, virtualRouterId) != ZOK_OK) {
        TNQ_ERROR(ctx, "Failed to get env vrid.");
    } else {
        TNQ_RegisterKpiBusiness({virtualRouterId, kKpiClass}, ctx);
        return TNQ_OK;
    }
    return TNQ_ERR;
}

void TNQ_DeInitPmLib(TNQ_LOCAL_S& ctx) {
    // The class is unregistered first, while the library handle is still valid.
    TNQ_UnRegisterKpiBusiness({ctx.self.VrIndex, kKpiClass}, ctx);
    PM_DestroyLib(ctx.peers.performanceLib);
}

PM_COLLECT_RESULT_E TNQ_CollectKpiData(uint32_t, uint32_t classId, const char* object, PM_VALUE_S* values,
                                       uint32_t attributeCount, void* context) {
    if (!TNQ_EXPECT(object && values && context)) return PM_BAD_ARGUMENT;
    auto& ctx = *static_cast<TNQ_LOCAL_S*>(context);
    if (classId != kKpiClass) {
        TNQ_ERROR(ctx, "Kpi classid is invalid.");
        return PM_UNKNOWN_CLASS;
    }
    if (attributeCount == 0) {
        TNQ_ERROR(ctx, "Kpi attribute num is invalid.");
        return PM_BAD_ARGUMENT;
    }

    const StaticLspStatistics& lsps = TNQ_TallyMplsLspStatis(ctx);
    using Counts = StaticLspStatistics::Counts;
    // Pointers to members let one loop read the same figure from both tallies.
    constexpr std::array kFigures{&Counts::total, &Counts::ingress, &Counts::transit, &Counts::egress};
    // The caller's array is never overrun: an attributeCount of 2 fills total and ingress only.
    // With 6, four values are written and the last two are left as they were.
    for (size_t i = 0; i < std::min<size_t>(attributeCount, kFigures.size()); ++i) {
        // Each figure is the sum over both kinds of LSP: 3 bidirectional and 5 constrained ingress
        // LSPs are reported as 8.
        values[i] = {PM_DATA_UINT32, lsps.bidirectional.*kFigures[i] + lsps.constrained.*kFigures[i]};
    }
    return PM_COLLECTED;
}
