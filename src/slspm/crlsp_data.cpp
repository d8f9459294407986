// Static CR-LSPs as records: creation from the configuration, its changes, unlinking, the standby's refresh,
// completeness and the records handed to LSP control; and the names of static LSPs.
//
// A CR-LSP is in the tunnel tree only when it was created as the egress of a tunnel. A later change never adds
// it there, but takes it out when it is no longer an egress of a tunnel, and re-keys it when the tunnel changes,
// so that the tree's key always matches the record's.
#include "config/database.h"
#include "slspm/alarm.h"
#include "slspm/ring.h"
#include "slspm/slsp_data.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// The connect and the release request both carry this kind, so that a release names the same sort
// of LSP as the connect did.
constexpr uint16_t kCrLspKind = TNQ_LSP_TYPE_STATIC | TNQ_LSP_TYPE_P2P;
// In RSVP-TE terms 7 is the weakest setup priority and 0 the strongest holding priority: such an
// LSP displaces no other to get its bandwidth, and once set up is not displaced.
constexpr uint8_t kSetupPriority = 7;
// Resource types of a transit release. Any value other than these two releases both segments.
constexpr uint8_t kReleaseInOnly = 1;
constexpr uint8_t kReleaseOutOnly = 2;
constexpr uint16_t kNameRecordSize = 48;
constexpr size_t kNameOffset = 4;

bool IsSet(uint32_t value) { return value != TNQ_SLSP_UNSET; }

// One bit for each class type with bandwidth: non-zero values at indexes 0 and 2 give 1 + 4 = 5,
// and all zeros give 0.
uint8_t BitmapOf(const std::array<uint32_t, TNQ_SLSP_CLASS_TYPES>& bandwidth) {
    uint8_t bitmap = 0;
    for (size_t classType = 0; classType < bandwidth.size(); ++classType) {
        if (bandwidth[classType] != 0) bitmap |= 1u << classType;
    }
    return bitmap;
}

// A zero tunnel id or extended tunnel id means that the LSP has no tunnel to be found by, so all
// three conditions must hold.
bool BelongsInTunnelTree(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
    return crLsp.tunnelKey.tunnelId != 0 && crLsp.tunnelKey.ipv4.extTunnelId != 0 && crLsp.LsrRole == NodeRole::Egress;
}

// The fields that creation and change treat alike. The MTU, the name, the stamp and the type in
// the tunnel key are left to the callers, which handle them differently. It overwrites the tunnel
// key, so a record that is linked in the tunnel tree must be taken out first.
void CopyConfigured(const TNQ_CFG_STATIC_CRLSP_S& data, TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
    crLsp.LsrRole = data.LsrRole;
    crLsp.tunnelKey.tunnelId = data.TunnelId;
    crLsp.tunnelKey.ipv4 = {data.EgressLsrId, data.IngressLsrId};
    crLsp.uiInIfIndex = data.InIfIndex;
    crLsp.uiOutIfIndex = data.OutIfIndex;
    crLsp.uiIPv4Addr = data.NextHop;
    crLsp.Bandwidth[0] = data.Bandwidth;
    crLsp.Cbs = data.Cbs;
    crLsp.Pir = data.Pir;
    crLsp.Pbs = data.Pbs;
    crLsp.uiInLabel = data.InLabel;
    crLsp.uiOutLabel = data.OutLabel;
    crLsp.QuitRingId = data.QuitRingId;
    crLsp.EnterRingId = data.EnterRingId;
    crLsp.EnterSinkNodeId = data.EnterSinkNodeId;
    crLsp.QuitSrcNodeId = data.QuitSrcNodeId;
    crLsp.EnterRingDirect = data.EnterRingDirect;
    crLsp.QuitRingDirect = data.QuitRingDirect;
    crLsp.BackupLabel = data.BackupLabel;
    crLsp.RingBwCt0 = data.RingBwCt0;
    crLsp.bypassFlag = data.bypassFlag;
    // These flags record that the configuration itself gave the value. The standby's refresh fills
    // in an out-interface or a next hop without setting them, and the completeness check relies on
    // the difference.
    crLsp.ucOutIfCfgFlg = data.OutIfIndex != TNQ_SLSP_UNSET ? 1 : 0;
    crLsp.ucNHopCfgFlg = data.NextHop != 0 ? 1 : 0;
    crLsp.BwBitmap |= BitmapOf(crLsp.Bandwidth);
}

// A copy of the name up to its first NUL, or null when the allocation fails.
char* CopyName(std::string_view name, TNQ_LOCAL_S& ctx) {
    // The caller owns the copy. In a record it is a separate allocation, freed by
    // TNQ_SLSPM_FreeStaticCrLsp or when the name is replaced.
    std::span<char> copy = TNQ_NewArray<char>(name.size() + 1, MemClass::StaticCrLsp, ctx);
    if (copy.empty()) return nullptr;
    name.copy(copy.data(), name.size());
    return copy.data();
}

std::string_view NameIn(const std::array<char, TNQ_SLSP_NAME_SIZE>& buffer) {
    // The length is bounded by the buffer, so a name that fills it without a NUL is still read
    // within it. The view points into the buffer and must not outlive it.
    return {buffer.data(), strnlen(buffer.data(), buffer.size())};
}

}  // namespace

// Builds the whole record before linking it, so that a failed allocation leaves nothing in the
// trees. `created` stays null on every failure; on success it points at the record, already
// linked. `data` is not const because a missing name is read into it.
Result TNQ_SLSPM_CreateStaticCrLsp(TNQ_CFG_STATIC_CRLSP_S& data, TNQ_SLSPM_STATIC_CRLSP_S*& created, TNQ_LOCAL_S& ctx) {
    created = nullptr;
    TNQ_INFO(ctx, "create Static Cr-Lsp: [uiLspNameId:%d], bypassFlag:%u.", data.uiLspNameIndex, data.bypassFlag);
    Owned<TNQ_SLSPM_STATIC_CRLSP_S> crLsp(TNQ_New<TNQ_SLSPM_STATIC_CRLSP_S>(MemClass::StaticCrLsp, ctx));
    if (!crLsp) {
        TNQ_ERROR(ctx, "Memory alloc failed for Static Cr-Lsp item.\r\n");
        TNQ_REPORT_FAULT("no memory for static CR-LSP %u", data.uiLspNameIndex);
        return TNQ_ERR_FAILED;
    }
    crLsp->uiLspNameId = data.uiLspNameIndex;
    CopyConfigured(data, *crLsp);
    crLsp->downReason = CrLspDownReason::None;
    crLsp->uiMtu = crLsp->configuredMtu = data.Mtu;
    crLsp->stamp = TNQ_SLSPM_CurrentConfigurationStamp(ctx);
    // The request node may know of a tunnel shutdown before the LSP exists, so the new record
    // takes the state over from it.
    if (const TNQ_SLSPM_REQ_NODE_S* node = TNQ_SLSPM_GetSlspReqNode(crLsp->uiLspNameId, ctx)) {
        crLsp->bShutdownState = node->tunnelShutdown;
    }

    // The decoder has read the name already; a record restored without one is read here.
    if (data.name[0] == '\0') TNQ_GetLspName(data.uiLspNameIndex & 0xFFFF, data.name, ctx);
    // An LSP without a name is accepted, and its name pointer is then left unset. Only a failed
    // copy ends the creation, and at this point the record is in no tree.
    if (const std::string_view name = NameIn(data.name); !name.empty()) {
        crLsp->name = CopyName(name, ctx);
        if (!crLsp->name) {
            TNQ_ERROR(ctx, "Memory alloc failed for Static Cr-Lsp lsp name.\r\n");
            return TNQ_ERR_FAILED;
        }
    }

    if (!ctx.slspm.crLsps.Insert(*crLsp)) {
        TNQ_REPORT_FAULT("static CR-LSP %u is in the tree already", data.uiLspNameIndex);
        // Ownership leaves the holder here, so that the record is freed just once and its name
        // goes with it.
        TNQ_SLSPM_FreeStaticCrLsp(crLsp.release());
        return TNQ_ERR_FAILED;
    }
    if (BelongsInTunnelTree(*crLsp)) {
        // The type is part of the key, so it is set before the insertion. A refused insertion is
        // only reported: the LSP is still created and can be found by its name id, but not by its
        // tunnel.
        crLsp->tunnelKey.type = TunnelKeyType::P2p;
        if (!ctx.slspm.crLspsByTunnel.Insert(*crLsp)) {
            TNQ_REPORT_FAULT("the tunnel of static CR-LSP %u has another already", data.uiLspNameIndex);
        }
    }
    created = crLsp.release();
    return TNQ_OK;
}

// Changes the record in place and returns TNQ_OK in every case. It replaces the interface indexes
// and the next hop without moving the record in the interface trees or the route subscriptions;
// those are searched by the record's current values, so the caller has to keep them in step.
Result TNQ_SLSPM_UpdateStaticCrLsp(const TNQ_CFG_STATIC_CRLSP_S& data, TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                   TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Update StaticCrLsp: [uiLspNameId:%d], bypassFlag:%u.", crLsp.uiLspNameId, data.bypassFlag);
    // The tunnel tree is ordered by the key that this changes: out first, in again once it is in place.
    const bool byTunnel = crLsp.tunnelLink.IsLinked();
    ctx.slspm.crLspsByTunnel.Erase(crLsp);
    CopyConfigured(data, crLsp);
    // A set carries the whole record, so one without an MTU takes the LSP's own away, as an add without one has
    // none and a board that reads the configuration back has none: the LSP then takes its interface's.
    crLsp.configuredMtu = data.Mtu;
    // Without a configured MTU the one in use stays for now: going from 1400 to 0 leaves
    // configuredMtu at 0 and uiMtu at 1400 here.
    if (data.Mtu != 0) crLsp.uiMtu = data.Mtu;
    crLsp.stamp = TNQ_SLSPM_CurrentConfigurationStamp(ctx);
    // The copy above leaves the key's type alone, so a record that goes back in still has the one
    // from its creation.
    if (byTunnel && BelongsInTunnelTree(crLsp) && ctx.slspm.crLspsByTunnel.Insert(crLsp)) return TNQ_OK;
    // Reached when the record was not in the tree, no longer belongs there, or was refused because
    // of its new key. It is outside the tree now, so its key carries no type.
    crLsp.tunnelKey.type = TunnelKeyType{};
    return TNQ_OK;
}

// Takes the record out of each index that may hold it, but does not free it. The interfaces and
// the subscription are found through the record's own indexes and next hop, so this must run while
// they are still the ones it was linked under. A record that is only partly linked is fine, as
// each step checks first.
void TNQ_SLSPM_DeleteStaticCrLspFromTree(TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Delete StaticCrLsp from STATICCRLSP tree: [uiLspNameId:%d].", crLsp.uiLspNameId);
    // Being linked does not say in whose tree, so the lookup must return this very record before
    // it is erased. The control block may be freed right after, and must not be used beyond that
    // point.
    if (TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(crLsp.uiOutIfIndex, ctx);
        ifCb && crLsp.outIfLink.IsLinked() && ifCb->crLspsOut.Find(crLsp.uiLspNameId) == &crLsp) {
        TNQ_INFO(ctx, "Delete StaticCrlsp from SlspmIfCb:uiLspNameID[%d].", crLsp.uiLspNameId);
        ifCb->crLspsOut.Erase(crLsp);
        TNQ_SLSPM_FreeIfCbIfUnused(*ifCb, ctx);
    }
    if (TNQ_SLSPM_IF_CB_S* ifCb = TNQ_SLSPM_FindIfCb(crLsp.uiInIfIndex, ctx);
        ifCb && crLsp.inIfLink.IsLinked() && ifCb->crLspsIn.Find(crLsp.uiLspNameId) == &crLsp) {
        TNQ_INFO(ctx, "Delete StaticCrlsp from SlspmIfCb:uiLspNameID[%d].", crLsp.uiLspNameId);
        ifCb->crLspsIn.Erase(crLsp);
        TNQ_SLSPM_FreeIfCbIfUnused(*ifCb, ctx);
    }
    // Subscriptions are kept by host route, hence the prefix length of 32 with the next hop.
    if (TNQ_SLSPM_ROUTE_SUBS_NODE_S* node = ctx.lsps.slspRouteSubscriptions.Find({crLsp.uiIPv4Addr, 32})) {
        if (SlspRouteUser* user = node->crLsps.Find({crLsp.uiLspNameId, 0})) {
            TNQ_INFO(ctx, "Delete UniSlspNode from Slsp tree in SlspmRtSubsNode:uiLspNameID[%d].", crLsp.uiLspNameId);
            node->crLsps.Erase(*user);
            TNQ_Delete(user);
            // Bidirectional LSP directions share the node with CR-LSPs, so it goes only when
            // neither uses it.
            if (node->directions.Empty() && node->crLsps.Empty()) {
                TNQ_INFO(ctx, "Slsp tree in SlspmRtSubsNode is empty, delete SlspmRtSubsNode: uiIP4Addr[0x%x].",
                         node->key.first);
                ctx.lsps.slspRouteSubscriptions.Erase(*node);
                TNQ_Delete(node);
            }
        }
    }
    if (crLsp.link.IsLinked()) {
        TNQ_INFO(ctx, "Delete Static Cr-lsp from Static cr-lsptree in Slspm:uiLspNameID[%d].", crLsp.uiLspNameId);
        ctx.slspm.crLsps.Erase(crLsp);
    }
    if (crLsp.tunnelLink.IsLinked()) {
        TNQ_INFO(ctx, "Delete Static Cr-lsp from Static cr-lsptree in Slspm:s_uiTunnP2pExtID[%d],s_usTunnP2pTnnID[%d].",
                 crLsp.tunnelKey.ipv4.extTunnelId, crLsp.tunnelKey.tunnelId);
        ctx.slspm.crLspsByTunnel.Erase(crLsp);
    }
}

// Frees the name and then the record; null is accepted. The record must be out of all trees by
// now, since the links are part of it.
void TNQ_SLSPM_FreeStaticCrLsp(TNQ_SLSPM_STATIC_CRLSP_S* crLsp) {
    if (!crLsp) return;
    TNQ_Delete(crLsp->name);
    TNQ_Delete(crLsp);
}

// Brings the standby's record up to the master's backup. It takes over running state such as the
// LSP state, the MTU in use and the up time, and leaves configuredMtu and the configured flags as
// they are.
void TNQ_SLSPM_RefreshStaticCrLspInfo(const TNQ_SLSPM_STATIC_CRLSP_S& backup, TNQ_SLSPM_STATIC_CRLSP_S& stored,
                                      TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Refresh static cr-lsp info.");
    // The configuration reaches this board on its own, and may come before a backup that the master packed from
    // the LSP as it was: an out-interface or a next hop that the configuration gives stays the configuration's.
    if (stored.ucOutIfCfgFlg != 1 && stored.uiOutIfIndex != backup.uiOutIfIndex) {
        // The record leaves the old interface's tree while uiOutIfIndex still names that
        // interface, and joins the new one after the change.
        TNQ_SLSPM_DelStaticCrLspNodeFromIfTree(stored, stored.uiOutIfIndex, ctx);
        stored.uiOutIfIndex = backup.uiOutIfIndex;
        TNQ_SLSPM_AddStaticCrLspNode2IfTree(stored, stored.uiOutIfIndex, ctx);
    }
    stored.ucLspState = backup.ucLspState;
    if (stored.ucNHopCfgFlg != 1) stored.uiIPv4Addr = backup.uiIPv4Addr;
    stored.uiMtu = backup.uiMtu;
    stored.upTime = backup.upTime;
    stored.bShutdownState = backup.bShutdownState;
    // A promoted board reports why the LSP is down from what the master last knew.
    stored.downReason = backup.downReason;
    // The alarm handling runs only when the flag differs, so that repeated backups of the same
    // state do not trigger it again.
    if (stored.ResAlarmFlag != backup.ResAlarmFlag) {
        stored.ResAlarmFlag = backup.ResAlarmFlag;
        TNQ_SlaveProStaticlspResAlarm(stored, ctx);
    }
}

bool TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S&) {
    // The out side is judged by the flags and not by the values, so an out-interface or next hop
    // that came only from a backup does not count as configured.
    const bool out = crLsp.ucOutIfCfgFlg == 1 && crLsp.ucNHopCfgFlg == 1 && IsSet(crLsp.uiOutLabel);
    const bool in = IsSet(crLsp.uiInLabel) && IsSet(crLsp.uiInIfIndex);
    switch (crLsp.LsrRole) {
        case NodeRole::Ingress: return out;
        case NodeRole::Transit: return out && in;
        case NodeRole::Egress: return in;
        default: return false;
    }
}

// An LSP that enters a ring passes even when its role's own settings are not all there.
bool TNQ_SLSPM_IsStaticCrLspComplete(const TNQ_SLSPM_STATIC_CRLSP_S& crLsp, TNQ_LOCAL_S& ctx) {
    return TNQ_SLSPM_CheckIsAllCfgForStaticCrLsp(crLsp, ctx) || TNQ_SLSPM_CheckIsStaticCrLspEntryRing(crLsp, ctx);
}

// Turns a record into a connect request. It does not clear the request first, and fields whose
// condition fails stay as they came, so the caller should hand in an empty one. The present flags
// tell the receiver which parts were filled.
void TNQ_SLSPM_FillCommonStaticCrLspXc(TNQ_COMMON_LSP_MSG_S& request, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                       TNQ_LOCAL_S& ctx) {
    request.ucMsgType = MSG_TNQI_CONNECT_LSP_XC;
    request.usLspKind = kCrLspKind;
    request.stLspKey = MakeStaticCrLspKey(crLsp.uiLspNameId);
    request.uiPresentFlags = TNQ_TLV_FLAG_LSP_KEY;
    TNQ_LSP_BW_INFO_S& bw = request.stBwInfo;
    // Bandwidth on the ring alone is enough to send the bandwidth part, even with an empty bitmap.
    if (crLsp.BwBitmap != 0 || crLsp.RingBwCt0 != 0) {
        bw.ucResvStyle = ResvStyle::FixedFilter;
        bw.ucLspSetupPriority = kSetupPriority;
        bw.ucLspHoldingPriority = 0;
        bw.ucBwBitmap = crLsp.BwBitmap;
        for (size_t classType = 0; classType < TNQ_SLSP_CLASS_TYPES; ++classType) {
            bw.auiBwStart[classType] = crLsp.Bandwidth[classType];
        }
        bw.uiCbs = crLsp.Cbs;
        bw.uiPbs = crLsp.Pbs;
        request.uiPresentFlags |= TNQ_TLV_FLAG_BW_INFO;
    }
    bw.uiPir = crLsp.Pir;
    // Unset unless the ring to enter exists. The ring part is flagged as present either way, so
    // this value is what shows that there is no backup label.
    request.ring.BackupLabel = TNQ_SLSP_UNSET;
    request.bypassFlag = crLsp.bypassFlag;
    TNQ_INFO(ctx, "Fill static cr-lsp common xc info, bypassFlag = %u.", request.bypassFlag);
    if (TNQ_SLSPM_HasRing(crLsp.EnterRingId, ctx)) {
        request.ring.EnterRingDirect = crLsp.EnterRingDirect;
        request.ring.EnterSinkNodeId = crLsp.EnterSinkNodeId;
        request.ring.EnterRingId = crLsp.EnterRingId;
        request.ring.BackupLabel = crLsp.BackupLabel;
        request.ring.RingBwCt0 = crLsp.RingBwCt0;
    }
    request.uiPresentFlags |= TNQ_TLV_FLAG_RING_INFO;

    // A transit node fills both segments, an ingress only the out one and an egress only the in
    // one. Any other role gets neither.
    const bool out = crLsp.LsrRole == NodeRole::Ingress || crLsp.LsrRole == NodeRole::Transit;
    const bool in = crLsp.LsrRole == NodeRole::Egress || crLsp.LsrRole == NodeRole::Transit;
    request.ucLsrRole = crLsp.LsrRole;
    if (out) {
        request.out.ucOutDirection = SegDirection::Forward;
        request.out.uiOutIfIndex = crLsp.uiOutIfIndex;
        request.out.uiMtu = crLsp.uiMtu;
        request.out.uiOutLabel = crLsp.uiOutLabel;
        request.out.stNextHop = crLsp.uiIPv4Addr;
        request.uiPresentFlags |= TNQ_TLV_FLAG_OUT_SEG;
    }
    if (in) {
        request.in.ucInDirection = SegDirection::Forward;
        request.in.uiInIfIndex = crLsp.uiInIfIndex;
        request.in.stPrevHopAddr = 0;
        request.in.uiInLabel = crLsp.uiInLabel;
        request.uiPresentFlags |= TNQ_TLV_FLAG_IN_SEG;
        // Leaving a ring concerns arriving traffic, so it is filled only for roles with an in
        // segment, and only for a ring that exists.
        if (crLsp.QuitRingId != 0 && TNQ_SLSPM_HasRing(crLsp.QuitRingId, ctx)) {
            request.ring.QuitRingId = crLsp.QuitRingId;
            request.ring.QuitSrcNodeId = crLsp.QuitSrcNodeId;
            request.ring.QuitRingDirect = crLsp.QuitRingDirect;
        }
    }
}

namespace {

// The flag is added and not assigned, so that a transit release can carry both segments. The
// values mirror those of the connect request.
void ReleaseOut(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
    release.ucReleaseFlag |= TNQ_REL_FLAG_OUT_SEG;
    release.stRelOutSeg.uiOutIfIndex = crLsp.uiOutIfIndex;
    release.stRelOutSeg.uiMtu = crLsp.uiMtu;
    release.stRelOutSeg.uiOutLabel = crLsp.uiOutLabel;
    release.stRelOutSeg.stNextHop = crLsp.uiIPv4Addr;
    release.stRelOutSeg.ucOutDirection = SegDirection::Forward;
}

void ReleaseIn(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp) {
    release.ucReleaseFlag |= TNQ_REL_FLAG_IN_SEG;
    release.stRelInSeg.uiInIfIndex = crLsp.uiInIfIndex;
    release.stRelInSeg.stPrevHopAddr = 0;
    release.stRelInSeg.uiInLabel = crLsp.uiInLabel;
    release.stRelInSeg.ucInDirection = SegDirection::Forward;
}

}  // namespace

void TNQ_SLSPM_FillReleaseSLspXcWhenRoleIsTransit(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                                  uint8_t resourceType) {
    // Type 1 skips the out segment and type 2 the in segment; with any other value, such as 0,
    // both lines apply.
    if (resourceType != kReleaseOutOnly) ReleaseIn(release, crLsp);
    if (resourceType != kReleaseInOnly) ReleaseOut(release, crLsp);
}

void TNQ_SLSPM_FillReleaseStaticCrLspXc(TNQ_REL_LSP_MSG_S& release, const TNQ_SLSPM_STATIC_CRLSP_S& crLsp,
                                        uint8_t resourceType, TNQ_LOCAL_S&) {
    // Cleared first, because the segment helpers add to the release flags and a reused message
    // would otherwise keep old ones. The resource type matters only to a transit node; an unknown
    // role leaves the message without a segment.
    release = {};
    release.ucMsgType = MSG_TNQI_RELEASE_LSP_XC;
    release.usLspKind = kCrLspKind;
    release.ucLsrRole = crLsp.LsrRole;
    release.stLspKey = MakeStaticCrLspKey(crLsp.uiLspNameId);
    switch (crLsp.LsrRole) {
        case NodeRole::Ingress: ReleaseOut(release, crLsp); break;
        case NodeRole::Egress: ReleaseIn(release, crLsp); break;
        case NodeRole::Transit: TNQ_SLSPM_FillReleaseSLspXcWhenRoleIsTransit(release, crLsp, resourceType); break;
        default: break;
    }
}

// ---- Names ----

Result TNQ_GetLspName(uint32_t nameIndex, std::array<char, TNQ_SLSP_NAME_SIZE>& name, TNQ_LOCAL_S& ctx) {
    const DbReader::Match byIndex{0, nameIndex};
    DbReader reader(QOB_TableOfClass(CLASSID_DAMVIEW_COMVSTATICLSP), kNameRecordSize, {&byIndex, 1}, ctx);
    switch (reader.Stage()) {
        case DbReader::State::NoConditions: TNQ_ERROR(ctx, "Malloc memory for pstCond failed."); return TNQ_ERR_FAILED;
        case DbReader::State::NotSelected:
            TNQ_ERROR(ctx, "Fail to get the query handle, return code = 0x%x.", reader.SelectResult());
            // A missing table counts as having no name: the result is TNQ_OK and `name` is
            // untouched, as for a missing record below. Callers must therefore look at the name
            // and not only at the result.
            return reader.SelectResult() == QOB_ERR_NO_TABLE ? TNQ_OK : reader.SelectResult();
        case DbReader::State::NoBuffer: return TNQ_ERR_FAILED;
        case DbReader::State::Open: break;
    }
    const Result fetched = reader.Fetch();
    if (fetched == QOB_ERR_NO_RECORD) return TNQ_OK;
    if (fetched != ZOK_OK) return TNQ_ERR_FAILED;
    const Bytes record = reader.Record();
    // Cleared only once a record has been read, so that a failed lookup keeps what the caller had.
    name = {};
    // The last character of `name` is never written and stays NUL, so a long name is cut short.
    // The second bound keeps to the record: with 48 bytes and the name at offset 4, `at` runs to
    // 43 at most, which reads byte 47.
    for (size_t at = 0; at + 1 < name.size() && kNameOffset + at < record.size(); ++at) {
        const char character = static_cast<char>(record[kNameOffset + at]);
        if (character == '\0') break;
        name[at] = character;
    }
    return TNQ_OK;
}

Result TNQ_SLSPM_CreateStaticLsp(const TNQ_CFG_STATIC_LSP_S& data, TNQ_LOCAL_S& ctx) {
    // Despite its name this creates no LSP; it gives an existing CR-LSP its name. With no such
    // CR-LSP, or with an empty name, nothing changes and the result is TNQ_OK.
    TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(data.LspNameId, ctx);
    const std::string_view name = NameIn(data.name);
    if (!crLsp || name.empty()) return TNQ_OK;
    // The new name lies in the configuration data, so the old one can go first. If the copy fails
    // the pointer becomes null and never refers to freed memory; the LSP then stays, but without a
    // name.
    TNQ_Delete(crLsp->name);
    crLsp->name = CopyName(name, ctx);
    if (!crLsp->name) {
        TNQ_ERROR(ctx, "Memory alloc failed for Static Cr-Lsp lsp name.\r\n");
        return TNQ_ERR_FAILED;
    }
    return TNQ_OK;
}
