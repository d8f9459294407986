// The standby's tunnels. The first backup of a tunnel creates its block, under the master's FtId, and
// every backup, the first too, then refreshes it. The master's word is final: a name index or an
// interface that a stale tunnel still holds is reported, but the block stays, and an FtId that a P2MP
// session still holds is only lent to the new tunnel.
#include "liveness/bfd.h"
#include "liveness/crc.h"
#include "selfping/self_ping.h"
#include "store/counters.h"
#include "store/index_pool.h"
#include "store/p2mp.h"
#include "store/reverse_association.h"
#include "store/session.h"
#include "store/slot_indexes.h"
#include "store/srtp.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"
#include "tnlc/association.h"
#include "tnlc/group.h"
#include "tnlc/metric.h"
#include "tnq/log.h"
#include "tnq/memory.h"
#include "tnq/wire/tnqhai.h"

namespace {

// Turns a tunnel image from the master into the state of a local block. Creation first clears away
// the tunnel that has the FtId, then claims the number, and only then fills, links and counts a
// new block. Refresh overwrites an existing block in an order that keeps trees, counters and
// cross-connect indexes in step with its fields; StId and the bound interface change through
// helpers that unlink the block first. Refresh also takes the reverse key table and the alarm
// mismatch details out of the image, so one image serves one refresh.
void EvictHolderOfFtId(uint32_t ftId, TNQ_LOCAL_S& ctx) {
    TNQ_TUNNEL_CB_S* stale = TNQ_GetTunnelCBByFtid(ftId, ctx);
    if (!stale) return;
    // Done while the block is still linked and whole. TNQ_DeleteTunnelCb does not call
    // TNQ_UnbindStaticLsp itself, so without this call the static LSP's node would go on naming a
    // tunnel that is gone.
    TNQ_UnbindStaticLsp(*stale, ctx);
    TNQ_ProcessDelReverseAssociation(*stale, ctx);
    TNQ_ProcessDeleteSrTpReverseAssociation(*stale, ctx);
    // If the stale block owned the FtId, the deletion hands it to ReturnFtId, so that the
    // allocation by TNQ_SlaveCreateTunnelCb can then succeed.
    TNQ_DeleteTunnelCb(stale, ctx);
}

void SetStId(TNQ_TUNNEL_CB_S& tunnel, uint32_t stId, TNQ_LOCAL_S& ctx) {
    // Has to run while the tunnel still has its former StId: the unlinking uses it to find the
    // subscription that points at this tunnel.
    TNQ_UnlinkTunnelStId(tunnel, ctx);
    tunnel.StId = stId;
    // An StId of 0 means that the tunnel has none, and such a tunnel stays out of the tree.
    if (stId != 0) TNQ_EXPECT(ctx.tunnels.byStId.Insert(tunnel));
}

void SetBindInterface(TNQ_TUNNEL_CB_S& tunnel, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    // The tunnel leaves the tree before its key changes. A new block, which is not in the tree
    // yet, comes through here too, so Erase has to accept that.
    ctx.tunnels.byBindIf.Erase(tunnel);
    tunnel.GmplsBindIfIndex = ifIndex;
    // An invalid index is reported and kept out of the tree, where tunnels without an interface
    // would compete for one key.
    if (TNQ_EXPECT(ifIndex != TNQ_INVALID_IFINDEX)) TNQ_EXPECT(ctx.tunnels.byBindIf.Insert(tunnel));
}

// What a new block needs at once, and every refresh brings again. The caller sees to the counts.
void CopyAttributes(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel) {
    // Both callers copy the type before they test it with Is(), so the steps for GMPLS, P2P and
    // SR-TE tunnels follow the image and not what the block held before.
    tunnel.TnnlType = image.TnnlType;
    tunnel.TunnelFlag = image.TunnelFlag;
    tunnel.TunnelWeight = image.TunnelWeight;
    tunnel.uiAttributeFlag = image.uiAttributeFlag;
    tunnel.TnlIfIndex = image.TnlIfIndex;
    tunnel.TnnlMtu = image.TnnlMtu;
    tunnel.TrafficPeriod = image.TrafficPeriod;
    tunnel.TunnelProtState = image.TunnelProtState;
    tunnel.WtrTimeValue = image.WtrTimeValue;
    tunnel.PriLspFlag = image.PriLspFlag;
    tunnel.TnlOamLmTaps = image.TnlOamLmTaps;
}

// Separate from CopyAttributes because refresh has to note the slots before they change. Creation
// leaves them alone, and the first refresh fills them.
void CopySlots(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel) {
    tunnel.PriLspXcIndex = image.PriLspXcIndex;
    tunnel.SecLspXcIndex = image.SecLspXcIndex;
    tunnel.PriMbbLspXcIndex = image.PriMbbLspXcIndex;
    tunnel.SecMbbLspXcIndex = image.SecMbbLspXcIndex;
    tunnel.WorkingLspXcIndex = image.WorkingLspXcIndex;
    tunnel.PriSLspNameId = image.PriSLspNameId;
    tunnel.FrrInUseFlag = image.FrrInUseFlag;
    tunnel.LspProtectType = image.LspProtectType;
    tunnel.TrafficLockFlag = image.TrafficLockFlag;
}

void TNQ_SlaveRefreshTnnlCbLabelDownInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        TNQ_INFO(ctx, "Is not srte, no need refresh label down.)");
        return;
    }
    // The assignment yields the tunnel's own copy, so the log shows what was stored.
    const TunnelLabelDownInfo& info = tunnel.LabelDownInfo = image.LabelDownInfo;
    TNQ_INFO(ctx,
             "Slave refresh label down info.(IsLabelDown=%u, PriLspFlag=%u, TunnelStatus=%u, PriLspXcIndex=%u, "
             "SecLspXcIndex=%u, WorkingLspXcIndex=%u)",
             info.IsLabelDown, info.PriLspFlag, Raw(info.TunnelStatus), info.PriLspXcIndex, info.SecLspXcIndex,
             info.WorkingLspXcIndex);
}

// The associations follow the image by the same comparison as on the master, which takes a request.
void TNQ_SlaveRefreshReverseLspInfo(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // Skipped only when neither side has anything. If the tunnel still has an association and the
    // image has none, the work goes on, so that the comparison can see the difference.
    if (!tunnel.ReverseLspInfo && tunnel.ReverseSlspNameId == 0 && !image.Has(TNQ_TNNL_FLAG_REVERSE_LSP_INFO)) {
        TNQ_INFO(ctx, "Slave reverse lsp: can not proc backup reverse tlv.");
        return;
    }
    TNQ_COMMON_LSP_TUNNEL_MSG_S request{};
    request.reverse = image.ReverseLspInfo;
    request.pReverseLspEntry = image.ReverseLspKeyTbl.data();  // only lent
    request.uiSlspNameId = image.slspNameId;
    request.uiReverseSlspNameId = image.ReverseSlspNameId;
    request.usSlspTnnlType = image.slspTnnlType;
    // The tunnel still has its former ReverseSlspNameId and key table here. RefreshReverseLsps
    // overwrites them after this function has returned.
    TNQ_ProcessReverseAssociation(request, tunnel, ctx);

    TNQ_INFO(ctx, "old remote label=%u, new remote label=%u.", tunnel.RemoteLabel, image.RemoteLabel);
    tunnel.RemoteLabel = image.RemoteLabel;
    TNQ_ProcessUpdateSrTpReverseAssociation(request.reverse, tunnel, ctx);
}

void RefreshReverseLsps(TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // Comes before the key table moves, because the request built in there borrows the image's
    // table.
    TNQ_SlaveRefreshReverseLspInfo(image, tunnel, ctx);
    TNQ_SlaveProcTunnelCbReverseLspInfo(tunnel, image, ctx);
    tunnel.ReverseSlspNameId = image.ReverseSlspNameId;
    TNQ_Delete(tunnel.ReverseLspKeyTbl.data());
    // The table changes owner without a copy. The image is left with an empty one, so the array is
    // not freed a second time with the image.
    tunnel.ReverseLspKeyTbl = std::exchange(image.ReverseLspKeyTbl, {});
}

void TNQ_SlaveRefreshTnnlCbEx(const TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_SlaveRefreshTnlBindingSidInfo(image, tunnel, ctx);
    tunnel.isDegradedDown = image.isDegradedDown;
    tunnel.ReverseLabel = image.ReverseLabel;
    tunnel.ColorEnable = image.ColorEnable;
    tunnel.Color = image.Color;
    TNQ_INFO(ctx, "Slave refresh tnl color info:(colorEnable=%u, color=%u)", tunnel.ColorEnable, tunnel.Color);
    tunnel.IfitFlag = image.IfitFlag;
}

}  // namespace

// Null when the key already has a block, when the FtId cannot be had, or without memory. The
// eviction is not undone in any of these cases.
TNQ_TUNNEL_CB_S* TNQ_SlaveCreateTunnelCb(const TNQ_HAI_TNL_INFO_S& image, TNQ_LOCAL_S& ctx) {
    uint32_t ftId = image.FTunnelId;
    // Comes before the key check: a stale block with the same key and the same FtId is gone by
    // then and does not stand in the way. A block with the same key under another FtId still makes
    // the creation fail.
    EvictHolderOfFtId(ftId, ctx);
    if (!TNQ_EXPECT(!TNQ_FindTunnelCb(image.TunnelKey, ctx))) return nullptr;
    const IndexResult result = TNQ_AllocFtId(ftId, IndexMode::Given, ctx);
    // A session here that still has the FtId lends it, and the last of the two gives it back to the pool.
    const bool lent = result == ZOBAN_RES_TAKEN && TNQ_FindSessionCbByFtId(ftId, ctx);
    // Say the image brings FtId 500. If the pool grants it, the tunnel will own it; if it is taken
    // and a session has it, it is lent; if it is taken and no session has it, the creation ends
    // here.
    if (result != TNQ_INDEX_OK && !lent) {
        // Not freed: if it is taken, it is somebody else's.
        TNQ_PEER_ERROR(ctx, ErrorType::AllocIndex, Interface::Tnqhai, MSG_TNQHAI_REAL_UPDATE,
                       "Slave fail to allocate FtID! [Ftid = 0x%x] [Errcode = %u]", ftId, result);
        TNQ_StoreFtIdHealthError(image.TunnelKey, ctx);
        return nullptr;
    }

    TNQ_INFO(ctx, "TNQ_DEBUG TNQ Slave Create Tunnel Cb.(uiFTId=%u)", ftId);
    TNQ_TUNNEL_CB_S* created = TNQ_NewTunnelCb(image.TunnelKey, ctx);
    if (!created) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocBlock, Interface::Tnqhai, TNQ_NO_MSG_TYPE,
                       "Alloc memory for backup tunnel cb failed! ");
        // A lent number stays with its session. Only one that was allocated above goes back.
        if (!lent) {
            TNQ_INFO(ctx, "Free the ftid index");
            TNQ_FreeIndex(ftId, IndexType::FtId, ctx);
        }
        return nullptr;
    }

    TNQ_TUNNEL_CB_S& tunnel = *created;
    tunnel.FTunnelId = ftId;
    // ReturnFtId reads this when the block is deleted, and leaves the number alone while it is
    // false.
    tunnel.ownsFtId = !lent;
    tunnel.TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_SLAVE_CREATED;
    CopyAttributes(image, tunnel);
    tunnel.TnlOutLayerFlag = image.TnlOutLayerFlag;
    tunnel.SelfPingCap = image.SelfPingCap;
    tunnel.SelfPingDuration = image.SelfPingDuration;
    tunnel.RemoteLabel = image.RemoteLabel;
    TNQ_INFO(ctx, "Tnq slave create tunnel cb Info: RemoteLabel: %u.", tunnel.RemoteLabel);

    // The results are not checked: the key was found free above, and the holder of the FtId was
    // evicted.
    ctx.tunnels.TreeOf(tunnel.TunnelKey).Insert(tunnel);
    ctx.tunnels.byFtId.Insert(tunnel);
    SetStId(tunnel, image.StId, ctx);
    if (tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) {
        SetBindInterface(tunnel, image.GmplsBindIfIndex, ctx);
        tunnel.GmplsBindIfPhyType = image.GmplsBindIfPhyType;
    }
    // Only reported here, whereas on the master the same failure ends the creation.
    TNQ_EXPECT(TNQ_AddTunnelCbToSelfPingTnlTree(tunnel, ctx) == TNQ_OK);

    // The attributes are complete by now. The next refresh takes this count back before it changes
    // any of them.
    TNQ_CountTunnel(tunnel, ctx);
    // TnlOutLayerFlag is already set, so a refresh with the same flag finds no change in
    // TNQ_SetTunnelOutLayer and makes no second interface block.
    if (tunnel.IsOutLayer()) TNQ_CreateIfCbForOutLayerTunnel(tunnel, ctx);
    TNQ_SlaveRefreshTnnlCbLabelDownInfo(image, tunnel, ctx);
    if (tunnel.Is(TNQ_TNNL_TYPE_P2P)) TNQ_ScheduleTnlMetricFsm(ENUM_TNQ_TNL_METRIC_FSM_EVENT_ADD_TUNNEL, tunnel, ctx);
    return created;
}

void TNQ_SlaveRefreshTnnlCb(TNQ_HAI_TNL_INFO_S& image, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Slave refresh tunnel cb");
    // CopyAttributes overwrites the index, but the interface block to delete is the one under the
    // old index. If an out-layer tunnel on index 5 gets an image with the flag off and index 9, it
    // is 5 that has to go.
    const uint32_t oldIfIndex = tunnel.TnlIfIndex;

    // The tunnel is taken out of the counts as it was counted, and put back with its new status
    // and attributes. A change outside this pair would leave the old count standing.
    TNQ_UncountTunnel(tunnel, ctx);
    tunnel.TunnelStatus = image.TunnelStatus;
    CopyAttributes(image, tunnel);
    TNQ_CountTunnel(tunnel, ctx);

    // Taken before CopySlots, as the old indexes are lost after it. If the slots go from 7 and 9
    // to 9 and 12, then 7 is the one they have left and 12 is new to them.
    const SlotXcIndexes former = TNQ_SlotXcIndexesOf(tunnel);
    CopySlots(image, tunnel);
    TNQ_FreeXcIndexesLeftBySlots(tunnel, former, ctx);
    TNQ_HoldXcIndexesOfSlots(tunnel, ctx);
    TNQ_NoteBiSlspInPrimarySlot(tunnel, ctx);
    // SetStId also clears the subscription's pointer to this tunnel, so it is not called for an
    // StId that stays the same.
    if (image.StId != tunnel.StId) SetStId(tunnel, image.StId, ctx);
    tunnel.AgingState = 0;
    // The stamp sets a tunnel that the master still backs up apart from one left over from an
    // earlier version.
    tunnel.BackupVerNum = ctx.ha.backupVersion;
    tunnel.TnqTunnelTraceFlag |= TNQ_TUNNEL_TRACE_SLAVE_REFRESHED;

    TNQ_SlaveRefreshBfdInfo(image, tunnel, ctx);
    TNQ_SlaveRefreshOamInfo(image, tunnel, ctx);
    TNQ_SlaveRefreshP2mpBfdInfo(image, tunnel, ctx);
    tunnel.TunnelCrcState = image.TunnelCrcState;
    tunnel.CrcEnableFlag = image.CrcEnableFlag;
    // Compares the image's flag with the block's, which is why CopyAttributes leaves
    // TnlOutLayerFlag out. If the flag were copied beforehand, no change would ever be seen.
    TNQ_SetTunnelOutLayer(tunnel, image.TnlOutLayerFlag, oldIfIndex, ctx);
    // Empties the image's reverse key table; later steps must read the tunnel's.
    RefreshReverseLsps(image, tunnel, ctx);
    TNQ_SlaveUpdateIngressLspCrcInfo(tunnel, image, ctx);

    tunnel.TnlGrpIndex = image.TnlGrpIndex;
    tunnel.OriginalFtid = image.OriginalFtid;
    if (tunnel.Is(TNQ_TNNL_TYPE_GMPLS)) {
        // With the comparison, an invalid index or a refused binding is reported once and not
        // again with every backup.
        if (image.GmplsBindIfIndex != tunnel.GmplsBindIfIndex) SetBindInterface(tunnel, image.GmplsBindIfIndex, ctx);
        tunnel.GmplsBindIfPhyType = image.GmplsBindIfPhyType;
    }

    TNQ_INFO(ctx, "Slave refresh tunnel alarm mismatch");
    // Takes the details out of the image, which must not be read for them afterwards.
    TNQ_ProcTunnelAlarmMismatch(tunnel, image.AlarmMismatch, ctx);
    TNQ_SlaveRefreshTnnlCbLabelDownInfo(image, tunnel, ctx);
    TNQ_SlaveRefreshTnlMetricInfo(image, tunnel, ctx);
    TNQ_SlaveProcTunnelSelfPingUpdate(image, tunnel, ctx);
    // Needed although the reverse LSP step writes the label too: that step returns early for a
    // tunnel without reverse LSPs.
    tunnel.RemoteLabel = image.RemoteLabel;
    TNQ_SlaveRefreshTnnlCbEx(image, tunnel, ctx);

    TNQ_INFO(ctx,
             "Slave Refresh TnnlCb:uiFtId:%u,uiPriSLspNameId:%u,protState:%u,TnlIfIndex:%u.uiWorkingLspXcIndex:%u,"
             "uiPriLspXcIndex:%u,uiSecLspXcIndex:%u,uiPriMbbLspXcIndex:%u,uiSecMbbLspXcIndex:%u, uiAttributeFlag: %u, "
             "RemoteLabel: %u.",
             tunnel.FTunnelId, tunnel.PriSLspNameId, tunnel.TunnelProtState, tunnel.TnlIfIndex,
             tunnel.WorkingLspXcIndex, tunnel.PriLspXcIndex, tunnel.SecLspXcIndex, tunnel.PriMbbLspXcIndex,
             tunnel.SecMbbLspXcIndex, tunnel.uiAttributeFlag, tunnel.RemoteLabel);
}
