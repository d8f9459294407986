// Rings as LSP control sees them. Each direction has a working LSP to every sink node, protected by an
// LSP that runs the other way round: east working by west protection, and west working by east protection.
#include "store/ring.h"

#include "client/feature_codec.h"
#include "store/lsp.h"
#include "store/oam.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Maintains the ring control blocks, the subscribers under each of them, and the ring part of an
// LSP. A block is made by the first update for its ring id, and subscribers are only added under a
// block that exists. Finding a ring LSP reads the switch result kept in the block to choose
// between the working LSP and its protection. Creating an LSP's ring information can also take an
// XC index for a backup label, and the index mode decides whether a later request may replace that
// index.
Result TNQ_FillRingCbSubsNodeKey(RingSubscriberKey& nodeKey, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (key.usLspKeyType != SubscriptionLspKeyType::Ipv4User && key.usLspKeyType != SubscriptionLspKeyType::XcIndex) {
        TNQ_ERROR(ctx, "Error ring cb subs key type.");
        return TNQ_ERR_FAILED;
    }
    nodeKey.subscription = key;
    return TNQ_OK;
}

// The ring that the subscription belongs to, and its key there. Null when it belongs to none.
TNQ_RING_CB_S* LocateSubscriber(const TNQ_LSP_RING_INFO_S& info, const TNQ_SUBS_LSP_KEY_S& key,
                                RingSubscriberKey& nodeKey, TNQ_LOCAL_S& ctx) {
    TNQ_RING_CB_S* ring = ctx.tunnels.rings.Find(info.EnterRingId);
    nodeKey.direction = RingDirection{static_cast<uint8_t>(info.EnterRingDirect)};
    // The ring is tested first, so a wrong key type is logged only for a ring that exists.
    return ring && TNQ_FillRingCbSubsNodeKey(nodeKey, key, ctx) == TNQ_OK ? ring : nullptr;
}

// An LSP holds one such index at a time. If it has 40, a Fresh request changes nothing, nor does a
// Given request for 40, while a Given request for 55 goes on to take 55.
void AllocBackupLabelXcIndex(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, IndexMode mode, TNQ_LOCAL_S& ctx) {
    uint32_t xcIndex = request.BackupLabelLspXcIndex;
    if (lsp.BackupLabelLspXcIndex != 0) {
        // The forwarding engines know the label by this index, so only the master's word replaces it.
        if (mode == IndexMode::Fresh || xcIndex == lsp.BackupLabelLspXcIndex) return;
        TNQ_ReleaseLspXcIndex(lsp, ctx);
    }
    if (IndexResult result = TNQ_AllocLspXcIndex(xcIndex, mode, ctx); result != TNQ_INDEX_OK) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                       "Fail to allocate ring_backup_label_lspxcindex, [ucIsBackup = 0x%x], [uiAllocRet = 0x%x]",
                       Raw(mode), result);
        TNQ_TAVU_AllocXcindexFail(request.stLspKey, &request.stSubLspKey, ctx);
        return;
    }
    // Has to be set before the next call, which gets the label's index from nothing but the LSP.
    lsp.BackupLabelLspXcIndex = xcIndex;
    TNQ_CreateBackupLabelNodeByLspCb(lsp, ctx);
    TNQ_INFO(ctx, "Allocate ring_backup_label_lspxcindex ok,[BackupLabelLspXcIndex = %d]", xcIndex);
}

}  // namespace

Result TNQ_CreateRingCbEntry(uint32_t ringId, TNQ_RING_CB_S*& ring, TNQ_LOCAL_S& ctx) {
    if (ringId == 0) {
        TNQ_ERROR(ctx, "CreateOrSet Ring cb: uiRingId[%d] is invalid.\r\n", ringId);
        return TNQ_ERR_FAILED;
    }
    // Owned frees the block if the tree refuses it. Once it is inserted, release() leaves it to
    // the tree, until TNQ_DeleteRingCbEntry frees it.
    Owned<TNQ_RING_CB_S> created(TNQ_New<TNQ_RING_CB_S>(MemClass::Ring, ctx));
    if (!created) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring cb item.\r\n");
        return TNQ_ERR_FAILED;
    }
    created->RingId = ringId;
    if (!ctx.tunnels.rings.Insert(*created)) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Create RingCb node: create RingCbEntry [uiRingId:%u].\r\n", ringId);
    ring = created.release();
    return TNQ_OK;
}

void TNQ_ProcUpdateRingCb(uint32_t ringId, uint8_t state, TNQ_LOCAL_S& ctx) {
    TNQ_RING_CB_S* ring = ctx.tunnels.rings.Find(ringId);
    if (!ring) {
        TNQ_INFO(ctx, "Can not find ring cb Entry, create a new one. [uiRingId:%d]", ringId);
        if (TNQ_CreateRingCbEntry(ringId, ring, ctx) != TNQ_OK) {
            TNQ_ERROR(ctx, "Failed to create ring cb Entry. [uiRingId:%d]", ringId);
            return;
        }
    }
    // Reached with a block that was found or has just been made. Ring id 0 does not get here
    // without a block, because creation refuses it.
    ring->state = state;
}

void TNQ_DeleteRingCbEntry(uint32_t ringId, TNQ_LOCAL_S& ctx) {
    TNQ_RING_CB_S* ring = ctx.tunnels.rings.Find(ringId);
    if (!ring) return;
    // The ring leaves the tree before its subscribers are freed, so no lookup can find it half
    // emptied. The subscribers belong to the ring and must go before it does.
    ctx.tunnels.rings.Erase(*ring);
    while (auto* subscriber = ring->subscribers.PopFirst()) TNQ_Delete(subscriber);
    TNQ_Delete(ring);
}

void TNQ_AddRingCbSubsNode(const TNQ_LSP_RING_INFO_S& info, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    RingSubscriberKey nodeKey{};
    TNQ_RING_CB_S* ring = LocateSubscriber(info, key, nodeKey, ctx);
    // Adding the same subscription again in the same direction changes nothing. In the other
    // direction it has another key, and so gets a node of its own.
    if (!ring || ring->subscribers.Find(nodeKey)) return;
    auto* node = TNQ_New<TNQ_RING_SUBS_NODE_S>(MemClass::Subscription, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Memory alloc failed for Ring cb subs item.\r\n");
        return;
    }
    node->key = nodeKey;
    ring->subscribers.Insert(*node);
}

void TNQ_DeleteRingCbSubsNode(const TNQ_LSP_RING_INFO_S& info, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    RingSubscriberKey nodeKey{};
    TNQ_RING_CB_S* ring = LocateSubscriber(info, key, nodeKey, ctx);
    TNQ_RING_SUBS_NODE_S* node = ring ? ring->subscribers.Find(nodeKey) : nullptr;
    if (!node) return;
    ring->subscribers.Erase(*node);
    TNQ_Delete(node);
}

void TNQ_CreateLspRingInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, IndexMode mode, TNQ_LOCAL_S& ctx) {
    // One ring id is enough: entering ring 3 with quit ring 0 is stored. When both are 0,
    // information that the LSP already has stays untouched.
    if (!request.Has(TNQ_TLV_FLAG_RING_INFO) || (request.ring.EnterRingId == 0 && request.ring.QuitRingId == 0)) return;
    // A refresh reuses the block and overwrites its content, so memory is needed only the first
    // time.
    if (!lsp.RingInfo) lsp.RingInfo = TNQ_New<TNQ_LSP_RING_INFO_S>(MemClass::Ring, ctx);
    if (!lsp.RingInfo) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for lsp-ring cb failed");
        return;
    }
    *lsp.RingInfo = request.ring;
    if (IsGiven(request.ring.BackupLabel)) AllocBackupLabelXcIndex(request, lsp, mode, ctx);
}

RingSwitch TNQ_RING_GetSwitchResultByRingLsp(const TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    const TNQ_RING_CB_S* ring = ctx.tunnels.rings.Find(lsp.key.ring.RingId);
    // Normal is also the answer for a ring without a block and for protection LSPs, since switch
    // results are kept for the two working directions alone.
    if (!ring) return RingSwitch::Normal;
    switch (lsp.key.ring.lspType) {
        case RingLspType::EastWorking: return ring->eastSwitchResult;
        case RingLspType::WestWorking: return ring->westSwitchResult;
        default: return RingSwitch::Normal;
    }
}

TNQ_LSP_CB_S* TNQ_FindRingLspCbBySubsRingKey(const TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S lspKey = MakeRingLspKey(0, 0, RingLspType::None);
    if (TNQ_RING_DecSubsKeyToRingLspKey(key, lspKey) != TNQ_OK) return nullptr;
    TNQ_LSP_CB_S* working = ctx.lsps.byKey.Find(lspKey);
    if (working && TNQ_RING_GetSwitchResultByRingLsp(*working, ctx) != RingSwitch::Switched) return working;

    // The protection LSP differs from the working one in nothing but its type, so the rest of the
    // decoded key is kept: east working on ring 5 becomes west protection on ring 5. The result is
    // null if that LSP is missing too.
    const bool east = lspKey.ring.lspType == RingLspType::EastWorking;
    lspKey.ring.lspType = east ? RingLspType::WestProtection : RingLspType::EastProtection;
    return ctx.lsps.byKey.Find(lspKey);
}

void TNQ_ProcRingAlarmMismatch(RingAlarmMismatch& ring, RingDirection direction, TNQ_ALARM_MISMATCH_S& reported,
                               TNQ_LOCAL_S&) {
    // The swap puts the new alarms in place and the old ones into `reported`, so the call below
    // frees the old ones. Freeing first would lose the new ones.
    std::swap(direction == TNQ_RING_DIRECTION_EAST ? ring.east : ring.west, reported);
    TNQ_FreeAlarmMismatchMem(reported);
}
