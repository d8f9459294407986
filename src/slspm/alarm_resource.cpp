// The resource alarms: a static LSP or a ring that LSP control could not give a label or bandwidth. Each
// alarm has its bit in the entry's resource-alarm flags, which the backups carry; the standby only mirrors
// the bits, as nodes that it does not send. A recovery is not always taken at its word: a transit
// bidirectional LSP waits for its other direction, and a ring for the labels of all its ring LSPs.
#include "ha/backup_send.h"
#include "kot/kot.h"
#include "slspm/alarm.h"
#include "slspm/ring_data.h"
#include "slspm/static_lsp.h"
#include "store/in_segment.h"
#include "store/lsp_lookup.h"

namespace {

// The numbers matter outside this file: TNQ_ProAllocResourceFailAlarmForRing takes the event as a
// plain byte from its callers.
enum ResourceEvent : uint8_t {
    TNQ_RES_EVENT_LABEL_OK = 1,
    TNQ_RES_EVENT_LABEL_FAIL = 2,
    TNQ_RES_EVENT_BW_FAIL = 5,
    TNQ_RES_EVENT_BW_OK = 6,
};

// The third bit of a static CR-LSP's ResAlarmFlag, beside the label and bandwidth bits.
// TNQ_SLSPM_SendAlarm sets and clears it through a constant of its own, which must keep the same
// value.
constexpr uint8_t kCrLspDownBit = 0x4;

bool Raises(ResourceEvent event) { return event == TNQ_RES_EVENT_LABEL_FAIL || event == TNQ_RES_EVENT_BW_FAIL; }

// Each event touches its own bit alone, so a label failure stays flagged while bandwidth comes
// back, and the other way round.
void TNQ_SetAllocResourceFailAlarmFlagForStaticLsp(ResourceEvent event, uint8_t& flag) {
    switch (event) {
        case TNQ_RES_EVENT_LABEL_FAIL: flag |= TNQ_SLSP_RES_ALARM_LABEL; break;
        case TNQ_RES_EVENT_BW_FAIL: flag |= TNQ_SLSP_RES_ALARM_BW; break;
        case TNQ_RES_EVENT_LABEL_OK: flag &= ~TNQ_SLSP_RES_ALARM_LABEL; break;
        case TNQ_RES_EVENT_BW_OK: flag &= ~TNQ_SLSP_RES_ALARM_BW; break;
    }
}

// Changes the entry's bit and then its alarm. A key that is not BiStatic is taken as a static
// CR-LSP, so callers must have sorted out ring keys before. When the entry is gone, neither the
// bit nor the alarm changes.
void TNQ_ProAllocResourceFailAlarmForStaticLsp(const TNQ_LSP_KEY_S& lspKey, ResourceEvent event, uint32_t alarmId,
                                               TNQ_LOCAL_S& ctx) {
    const uint32_t nameId = lspKey.slsp.LspNameId;
    uint8_t* flag = nullptr;
    // Starts as the key of a bidirectional LSP; the other branch replaces the key type. The ring
    // id stays 0, and the LSP is named by the last field. TNQ_SLSPM_RecoveryBiResAlarm and the
    // standby's mirroring build the same keys, which is how they find the same alarm.
    TNQ_SLSPM_ALARM_KEY_S key{0, alarmId, TNQ_SLSPM_ALARM_KEY_BI_SLSP, nameId};
    if (lspKey.type == LspKeyType::BiStatic) {
        TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(nameId, ctx);
        if (!entry) return TNQ_ERROR(ctx, "Donot find the bi cb");
        flag = &entry->ResAlarmFlag;
    } else {
        key.KeyType = TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP;
        TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(nameId, ctx);
        if (!crLsp) return TNQ_ERROR(ctx, "Donot find the static-cr-lsp cb");
        flag = &crLsp->ResAlarmFlag;
    }
    TNQ_SetAllocResourceFailAlarmFlagForStaticLsp(event, *flag);
    TNQ_INFO(ctx, "Bi lsp set label alarm, ucInput %u, flag %u", event, *flag);
    if (Raises(event)) {
        TNQ_INFO(ctx, "Trigger alarm");
        TNQ_SLSPM_AddStaticLspAlarm(key, ctx);
    } else {
        TNQ_INFO(ctx, "Recovery alarm");
        // The answer is not needed: the bit is already off, and a clear that the alarm service
        // refuses is sent again by a later pass.
        TNQ_SLSPM_RecoverDelAlarm(key, ctx);
    }
}

bool IsStaticLspKey(const TNQ_LSP_KEY_S& key) {
    return key.type == LspKeyType::BiStatic || key.type == LspKeyType::StaticCr;
}

void TNQ_SLSPM_TriggerResourceFailAlarm(const TNQ_LSP_KEY_S& key, SlspResource resource, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_INFO(ctx, "It's not Priamry board, can not process alarm.");
    // A failure reported with a ring key ends here without a change. Ring alarms are raised
    // through TNQ_ProAllocResourceFailAlarmForRing.
    if (!IsStaticLspKey(key)) return;
    if (resource == SlspResource::InSegment) {
        TNQ_ProAllocResourceFailAlarmForStaticLsp(key, TNQ_RES_EVENT_LABEL_FAIL, TNQ_SLSPM_ALARM_LABEL_FAIL, ctx);
    } else if (resource == SlspResource::OutSegment) {
        TNQ_ProAllocResourceFailAlarmForStaticLsp(key, TNQ_RES_EVENT_BW_FAIL, TNQ_SLSPM_ALARM_BW_FAIL, ctx);
    }
}

// A transit LSP's other direction must have what this one got back; the ends clear at once.
bool TNQ_CheckRecoveryForBiLsp(const TNQ_LSP_KEY_S& key, SlspResource resource, TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx);
    const bool label = resource == SlspResource::InSegment;
    if (label) {
        TNQ_INFO(ctx, "Check bi static label lsp recovery.");
    } else {
        TNQ_INFO(ctx, "Check bi static BW lsp recovery.");
    }
    // An entry that is gone gets the role None, which fits none of the cases below, so its alarm
    // is not cleared here.
    const NodeRole role = entry ? entry->LsrRole : NodeRole::None;
    bool ready = false;
    // Without the reverse LSP, or without its segment, ready stays false. That holds back a
    // transit LSP but makes no difference to an ingress or egress.
    if (const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(key, ctx); !reverse) {
        TNQ_INFO(ctx, "Get lsp cb is NULL.");
    } else if (label) {
        if (const TNQ_IN_SEGMENT_CB_S* in = TNQ_GetInsegCbByLspCb(*reverse, ctx)) {
            TNQ_INFO(ctx, "Rvs label state is %ulsrRole %u", in->LabelState, Raw(role));
            ready = in->LabelState == TNQ_INSEG_STATUS_READY;
        }
    } else if (const TNQ_OUT_SEGMENT_CB_S* out = reverse->outSegs.First()) {
        TNQ_INFO(ctx, "Forward bw state is %u.lsrRole %u", out->BwState, Raw(role));
        // Bandwidth is judged by the first out segment of the reverse LSP.
        ready = out->BwState == TNQ_OUT_BW_STATUS_RESERVED;
    }
    // Example: a transit LSP lost the labels of both directions and gets one back. The reverse in
    // segment is not READY, so the alarm stays until a later report passes this check. On an
    // ingress the same report clears the alarm whatever the reverse state is.
    const bool clears = role == NodeRole::Ingress || role == NodeRole::Egress || (role == NodeRole::Transit && ready);
    // The answer is settled by now; this chain only picks the words of the log.
    if (label && clears) {
        TNQ_INFO(ctx, "return TRUE.");
    } else if (label) {
        TNQ_INFO(ctx, "final return FALSE.");
    } else if (clears) {
        TNQ_INFO(ctx, "return trues.");
    } else {
        TNQ_INFO(ctx, "return false.");
    }
    return clears;
}

uint8_t TNQ_GetRingLspInsegLabelState(const TNQ_LSP_KEY_S& key, const TNQ_LSP_CB_S& notified, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByKey(key, ctx);
    // Compared by address, as both come from TNQ_GetLspCbByKey. The reported LSP passes whatever
    // its in segment says at this moment.
    if (lsp == &notified) return TNQ_INSEG_STATUS_READY;
    const TNQ_IN_SEGMENT_CB_S* in = lsp ? TNQ_GetInsegCbByLspCb(*lsp, ctx) : nullptr;
    // A ring LSP or in segment that does not exist reads as INIT, which is not READY and so keeps
    // the alarm.
    return in ? in->LabelState : TNQ_INSEG_STATUS_INIT;
}

// Every ring LSP of every sink node has its label, the one just reported counting as ready.
bool TNQ_CheckLabelFailAlarmRecoveryForRing(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_LSP_KEY_S& key,
                                            TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Check ring lsp label recovery.");
    const TNQ_LSP_CB_S* notified = TNQ_GetLspCbByKey(key, ctx);
    // Without sink nodes the loop would find nothing missing and clear the alarm, so an empty ring
    // is refused here. A reported LSP that cannot be found is refused too, which is what allows
    // the loop to dereference it.
    bool clears = notified && !ring.sinkNodes.Empty();
    for (const TNQ_SLSPM_RING_SINK_NODE_S& sink : ring.sinkNodes) {
        if (!clears) break;
        for (auto type : {RingLspType::EastWorking, RingLspType::EastProtection, RingLspType::WestWorking,
                          RingLspType::WestProtection}) {
            const auto lspKey = MakeRingLspKey(ring.RingId, sink.SinkNodeId, type);
            // The test of clears comes first, so no further LSP is looked up after the first
            // missing label. A ring with three sink nodes has at most 3 * 4 = 12 lookups.
            clears = clears && TNQ_GetRingLspInsegLabelState(lspKey, *notified, ctx) == TNQ_INSEG_STATUS_READY;
        }
        if (clears) {
            TNQ_INFO(ctx, "[noteid %u]label alloc ok.", sink.SinkNodeId);
        } else {
            TNQ_INFO(ctx, "[noteid %u]label alloc fail.", sink.SinkNodeId);
        }
    }
    TNQ_INFO(ctx, "TNQ_CheckLabelFailAlarmRecoveryForRing:%u", unsigned{clears});
    return clears;
}

// Whether the ring's label alarm is flagged or kept, so that a clear would change anything.
bool HasLabelFailToClear(const TNQ_SLSPM_RING_ENTRY_S& ring, const TNQ_LOCAL_S& ctx) {
    // Must be the same key that TNQ_ProAllocResourceFailAlarmForRing builds, or a kept alarm would
    // not be found.
    const TNQ_SLSPM_ALARM_KEY_S alarm{ring.RingId, TNQ_SLSPM_ALARM_RING_LABEL_FAIL, TNQ_SLSPM_ALARM_KEY_RING, 0};
    return (ring.ucResAlarmFlag & TNQ_RING_RES_ALARM_LABEL) != 0 || TNQ_SLSPM_HasAlarm(alarm, ctx);
}

// Decides whether a recovery report may clear its alarm. A static CR-LSP clears at once, a
// bidirectional LSP after the check of its other direction, and a ring after the check of all its
// ring LSPs. The standby leaves before this, and its alarms follow the backed-up bits instead.
void TNQ_SLSPM_RecoveryResourceFailAlarm(const TNQ_LSP_KEY_S& key, SlspResource resource, TNQ_LOCAL_S& ctx) {
    if (!TNQ_IsMaster(ctx)) return TNQ_INFO(ctx, "It's not Priamry board, can not process alarm.");
    const bool label = resource == SlspResource::InSegment;
    if (!label && resource != SlspResource::OutSegment) return;
    const ResourceEvent event = label ? TNQ_RES_EVENT_LABEL_OK : TNQ_RES_EVENT_BW_OK;
    const uint32_t alarmId = label ? TNQ_SLSPM_ALARM_LABEL_FAIL : TNQ_SLSPM_ALARM_BW_FAIL;
    switch (key.type) {
        case LspKeyType::BiStatic:
            if (TNQ_CheckRecoveryForBiLsp(key, resource, ctx)) {
                TNQ_ProAllocResourceFailAlarmForStaticLsp(key, event, alarmId, ctx);
            }
            return;
        case LspKeyType::StaticCr: return TNQ_ProAllocResourceFailAlarmForStaticLsp(key, event, alarmId, ctx);
        case LspKeyType::Ring: {
            // A bandwidth recovery reported with a ring key changes nothing here, because the
            // condition below asks for a label.
            TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(key.ring.RingId, ctx);
            // The check reads every ring LSP of the ring, for each label granted: only a clear that has something
            // to clear is worth it.
            if (label && ring && HasLabelFailToClear(*ring, ctx) &&
                TNQ_CheckLabelFailAlarmRecoveryForRing(*ring, key, ctx)) {
                TNQ_ProAllocResourceFailAlarmForRing(*ring, TNQ_RES_EVENT_LABEL_OK, TNQ_SLSPM_ALARM_RING_LABEL_FAIL,
                                                     ctx);
            }
            return;
        }
        default: return;
    }
}

// The resource-alarm flags of the entry that the key names, if any.
uint8_t* FlagsOf(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The pointer leads into the entry itself, so it shows later changes but must not be used once
    // the entry may have been removed. It is null for an entry that is not found and for other key
    // types.
    switch (key.type) {
        case LspKeyType::BiStatic: {
            TNQ_SLSPM_BISTATICLSP_S* entry = TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx);
            return entry ? &entry->ResAlarmFlag : nullptr;
        }
        case LspKeyType::StaticCr: {
            TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(key.slsp.LspNameId, ctx);
            return crLsp ? &crLsp->ResAlarmFlag : nullptr;
        }
        case LspKeyType::Ring: {
            TNQ_SLSPM_RING_ENTRY_S* ring = TNQ_SLSPM_FindRing(key.ring.RingId, ctx);
            return ring ? &ring->ucResAlarmFlag : nullptr;
        }
        default: return nullptr;
    }
}

// Two separate backups. The HA message goes out only while changes are being backed up, but the
// KOT copy is written whenever the entry exists.
void BackUp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (key.type) {
        case LspKeyType::BiStatic:
            if (ctx.ha.BacksUpChanges()) TNQ_SLSPM_SendRbBiSlspInfo(key.slsp.LspNameId, TNQ_RB_UPDATE_BISLSP, ctx);
            if (const auto* entry = TNQ_SLSPM_GetBiSlspCb(key.slsp.LspNameId, ctx)) {
                TNQ_COR_KOT_BackupBiSlspInfo(*entry, ctx);
            }
            return;
        case LspKeyType::StaticCr:
            if (ctx.ha.BacksUpChanges())
                TNQ_SLSPM_SendRbStaticCrLspInfo(key.slsp.LspNameId, TNQ_RB_UPDATE_STATIC_CRLSP, ctx);
            if (const auto* crLsp = TNQ_SLSPM_GetCrSlspCb(key.slsp.LspNameId, ctx)) {
                TNQ_COR_KOT_BackupStaticCrLspInfo(*crLsp, ctx);
            }
            return;
        case LspKeyType::Ring:
            if (ctx.ha.BacksUpChanges()) TNQ_SendRBRingBwInfo(key.ring.RingId, TNQ_RB_UPDATE_RING_BW, ctx);
            if (const auto* ring = TNQ_SLSPM_FindRing(key.ring.RingId, ctx)) TNQ_COR_KOT_BackupRingInfo(*ring, 0, ctx);
            return;
        default: return;
    }
}

void ClearStaticLspAlarms(uint8_t keyType, uint32_t lspNameId, std::initializer_list<uint32_t> alarmIds,
                          TNQ_LOCAL_S& ctx) {
    // The list may name alarms that are not raised, since clearing one of those is answered with
    // TNQ_OK.
    for (uint32_t alarmId : alarmIds) TNQ_SLSPM_RecoverDelAlarm({0, alarmId, keyType, lspNameId}, ctx);
}

// Raised for a set bit, cleared for a clear one.
void Mirror(const TNQ_SLSPM_ALARM_KEY_S& key, bool raised, TNQ_LOCAL_S& ctx) {
    if (!raised) {
        TNQ_SLSPM_RecoverDelAlarm(key, ctx);
    } else if (key.KeyType == TNQ_SLSPM_ALARM_KEY_RING) {
        // The same direction, node and detect type as TNQ_ProAllocResourceFailAlarmForRing uses on
        // the master, so that the standby's node carries the same values if this board becomes
        // master.
        TNQ_SLSPM_AddAlarm(key, TNQ_RING_DIRECTION_EAST, 0, TNQ_SLSPM_DETECT_RESOURCE, ctx);
    } else {
        TNQ_SLSPM_AddStaticLspAlarm(key, ctx);
    }
}

}  // namespace

// The caller must pair the event with its alarm id, because the event picks the bit and the id
// picks the alarm, and nothing compares the two. An event outside the four leaves both untouched.
void TNQ_ProAllocResourceFailAlarmForRing(TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t event, uint32_t alarmId,
                                          TNQ_LOCAL_S& ctx) {
    const TNQ_SLSPM_ALARM_KEY_S key{ring.RingId, alarmId, TNQ_SLSPM_ALARM_KEY_RING, 0};
    TNQ_INFO(ctx, "[RING alarm type]Ring id %u.", ring.RingId);
    switch (event) {
        case TNQ_RES_EVENT_LABEL_FAIL:
        case TNQ_RES_EVENT_BW_FAIL:
            ring.ucResAlarmFlag |= event == TNQ_RES_EVENT_LABEL_FAIL ? TNQ_RING_RES_ALARM_LABEL : TNQ_RING_RES_ALARM_BW;
            TNQ_INFO(ctx, "Trigger ring label fail alarm. input %u", event);
            // A resource alarm belongs to no side, but TNQ_SLSPM_SendAlarm looks up the ring's
            // data by direction and drops an alarm whose direction is neither east nor west.
            return TNQ_SLSPM_AddAlarm(key, TNQ_RING_DIRECTION_EAST, 0, TNQ_SLSPM_DETECT_RESOURCE, ctx);
        case TNQ_RES_EVENT_LABEL_OK:
        case TNQ_RES_EVENT_BW_OK:
            ring.ucResAlarmFlag &= event == TNQ_RES_EVENT_LABEL_OK ? ~TNQ_RING_RES_ALARM_LABEL : ~TNQ_RING_RES_ALARM_BW;
            TNQ_INFO(ctx, "Recovery ring label fail alarm, input %u", event);
            TNQ_SLSPM_RecoverDelAlarm(key, ctx);
            return;
        default: return TNQ_ERROR(ctx, "Invalid Input: %u", event);
    }
}

// The way in for the reports of LSP control. It runs the raise or the clear and sends a backup
// only if the entry's flags came out different.
void TNQ_SLSPM_ProcResourceAlarm(const TNQ_LSP_KEY_S& key, SlspResource resource, SlspAlarmMode mode,
                                 TNQ_LOCAL_S& ctx) {
    if (resource != SlspResource::InSegment && resource != SlspResource::OutSegment) return;
    const uint8_t* flag = FlagsOf(key, ctx);
    if (!IsStaticLspKey(key) && key.type != LspKeyType::Ring) {
        return TNQ_INFO(ctx, "Need to do nothing for not static lsp.");
    }
    // The value is copied before the handlers run, because they write to the very byte that the
    // pointer leads to.
    const uint8_t before = flag ? *flag : 0;
    if (mode == SlspAlarmMode::Raise) {
        TNQ_SLSPM_TriggerResourceFailAlarm(key, resource, ctx);
    } else {
        TNQ_SLSPM_RecoveryResourceFailAlarm(key, resource, ctx);
    }
    // A clear may have freed nothing, but look the entry up again all the same.
    const uint8_t* after = FlagsOf(key, ctx);
    // A failure reported twice finds its bit already set the second time, so before and after are
    // equal and nothing is backed up. The same holds on the standby, where the handlers return
    // early, and for a clear that its check turned down.
    if (after && *after != before) BackUp(key, ctx);
}

void TNQ_SLSPM_RecoveryResAlarmForLspUp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // Takes the same path as a reported bandwidth recovery, so a transit bidirectional LSP still
    // has to pass the check of its other direction.
    TNQ_SLSPM_ProcResourceAlarm(key, SlspResource::OutSegment, SlspAlarmMode::Clear, ctx);
}

// The nodes go on every board: a standby that kept them would hand a later LSP of the same name its alarms.
void TNQ_SLSPM_RecoveryBiResAlarm(TNQ_SLSPM_BISTATICLSP_S* entry, TNQ_LOCAL_S& ctx) {
    if (!entry) return TNQ_INFO(ctx, "NO need to clear bi static crlsp alarm");
    // Both bits go without a look at the other direction, since the LSP is being deleted. This
    // function does not call BackUp itself.
    entry->ResAlarmFlag &= ~(TNQ_SLSP_RES_ALARM_LABEL | TNQ_SLSP_RES_ALARM_BW);
    TNQ_INFO(ctx, "Clear BW, label alarm falg. %u", entry->ResAlarmFlag);
    TNQ_INFO(ctx, "Recovery bi label, BW fail alarm: [uiLspNameId:%d].", entry->LspNameId);
    ClearStaticLspAlarms(TNQ_SLSPM_ALARM_KEY_BI_SLSP, entry->LspNameId,
                         {TNQ_SLSPM_ALARM_LABEL_FAIL, TNQ_SLSPM_ALARM_BW_FAIL}, ctx);
}

// The down bit stays: it goes with the down alarm's own sending.
void TNQ_SLSPM_RecoverySlspResAlarm(TNQ_SLSPM_STATIC_CRLSP_S* crLsp, TNQ_LOCAL_S& ctx) {
    if (!crLsp) return TNQ_INFO(ctx, "NO need to clear static crlsp alarm");
    crLsp->ResAlarmFlag &= ~(TNQ_SLSP_RES_ALARM_LABEL | TNQ_SLSP_RES_ALARM_BW);
    TNQ_INFO(ctx, "Clear BW, label alarm falg. %u", crLsp->ResAlarmFlag);
    TNQ_INFO(ctx, "Recovery slspm label&BW fail alarm: [uiLspNameId:%d].", crLsp->uiLspNameId);
    // The down alarm is cleared with the two resource alarms, although its bit was left alone
    // above. On the master, TNQ_SLSPM_SendAlarm takes that bit off when it sends the clear.
    ClearStaticLspAlarms(TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP, crLsp->uiLspNameId,
                         {TNQ_SLSPM_ALARM_LABEL_FAIL, TNQ_SLSPM_ALARM_BW_FAIL, TNQ_SLSPM_ALARM_STATICCRLSP_DOWN}, ctx);
}

// Goes through both alarms whether their bits are set or not, so that an alarm whose bit the
// master has cleared disappears here as well.
void TNQ_SlaveProBiSlspResAlarm(const TNQ_SLSPM_BISTATICLSP_S& entry, TNQ_LOCAL_S& ctx) {
    const auto key = [&](uint32_t alarmId) {
        return TNQ_SLSPM_ALARM_KEY_S{0, alarmId, TNQ_SLSPM_ALARM_KEY_BI_SLSP, entry.LspNameId};
    };
    Mirror(key(TNQ_SLSPM_ALARM_BW_FAIL), entry.ResAlarmFlag & TNQ_SLSP_RES_ALARM_BW, ctx);
    Mirror(key(TNQ_SLSPM_ALARM_LABEL_FAIL), entry.ResAlarmFlag & TNQ_SLSP_RES_ALARM_LABEL, ctx);
}

void TNQ_SlaveProStaticlspResAlarm(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    const auto key = [&](uint32_t alarmId) {
        return TNQ_SLSPM_ALARM_KEY_S{0, alarmId, TNQ_SLSPM_ALARM_KEY_STATIC_CRLSP, crLsp.uiLspNameId};
    };
    Mirror(key(TNQ_SLSPM_ALARM_BW_FAIL), crLsp.ResAlarmFlag & TNQ_SLSP_RES_ALARM_BW, ctx);
    Mirror(key(TNQ_SLSPM_ALARM_LABEL_FAIL), crLsp.ResAlarmFlag & TNQ_SLSP_RES_ALARM_LABEL, ctx);
    // The master sets this bit when it sends the down alarm, and through it the standby learns
    // that the alarm is raised.
    Mirror(key(TNQ_SLSPM_ALARM_STATICCRLSP_DOWN), crLsp.ResAlarmFlag & kCrLspDownBit, ctx);
}

// Ring alarms have ids of their own and are keyed by ring id, with the LSP field 0. The APS and
// OAM alarms have no bit in these flags and are not mirrored here.
void TNQ_SlaveProRingResAlarm(const TNQ_SLSPM_RING_ENTRY_S& ring, TNQ_LOCAL_S& ctx) {
    const auto key = [&](uint32_t alarmId) {
        return TNQ_SLSPM_ALARM_KEY_S{ring.RingId, alarmId, TNQ_SLSPM_ALARM_KEY_RING, 0};
    };
    Mirror(key(TNQ_SLSPM_ALARM_RING_BW_FAIL), ring.ucResAlarmFlag & TNQ_RING_RES_ALARM_BW, ctx);
    Mirror(key(TNQ_SLSPM_ALARM_RING_LABEL_FAIL), ring.ucResAlarmFlag & TNQ_RING_RES_ALARM_LABEL, ctx);
}
