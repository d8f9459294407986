// The making of an LSP's control block, for a client's request or from a backup.
//
// Everything that can refuse the LSP comes first: its index, its memory, its two keys. Only then is
// anything else touched, so a refusal has next to nothing to undo. A side record that cannot be
// allocated after that point is done without.
#include "frame/health.h"
#include "store/counters.h"
#include "store/crc.h"
#include "store/gmpls.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/ring.h"
#include "store/slot_indexes.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/memory.h"

namespace {

// Both trees take the block or neither does. Until the last line Owned holds it, so each early
// return frees it; the XC index stays the caller's to give back.
TNQ_LSP_CB_S* NewLinkedLsp(const TNQ_LSP_KEY_S& key, uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    Owned<TNQ_LSP_CB_S> lsp(TNQ_New<TNQ_LSP_CB_S>(MemClass::LspAndTunnel, ctx));
    if (!lsp) {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for lsp cb failed");
        return nullptr;
    }
    lsp->key = key;
    lsp->LspXcIndex = xcIndex;

    // If the key tree refuses, the XC-index tree is not tried. If only the latter refuses, the key
    // link is undone before Owned frees the block, or the key tree would still lead to freed
    // memory.
    if (!TNQ_EXPECT(ctx.lsps.LinkByKey(*lsp) && ctx.lsps.byXcIndex.Insert(*lsp))) {
        ctx.lsps.UnlinkByKey(*lsp);
        return nullptr;
    }
    // Counted only once both links hold. TNQ_ReleaseAllLspCb takes one off by the same test on the
    // key, so the two tests have to stay alike.
    if (key.HasStaticLabels()) ++ctx.lsps.staticLabelLsps;
    return lsp.release();
}

// Comes before the rest of the set-up, because CountLsp, CollectsCrcRates and
// TNQ_CreateLspAttributeTlvInfo read the type and role stored here.
void CopyAttributes(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    lsp.RsvpInstanceID = request.uiClientPid;
    lsp.LspType = request.usLspKind;
    lsp.LsrRole = request.ucLsrRole;
    lsp.GfdLspState = FaultState{request.GfdLspState};
    lsp.LspSupportCrc = request.ucLspSupportCrc;
    lsp.Mtu = request.out.uiMtu;

    // Without this flag the block's bandwidth stays as it was, except for uiPir, which is taken
    // below in either case.
    if (request.Has(TNQ_TLV_FLAG_BW_INFO)) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "SubTlvFlag is TNQ_TLV_FLAG_BW_INFO.");
        lsp.bandwidth = request.stBwInfo;
        // A static LSP's bandwidth is set when it is reserved.
        if (lsp.key.IsStatic()) {
            lsp.bandwidth.auiBwStart = {};
            lsp.bandwidth.ucBwBitmap = 0;
        }
    }
    lsp.bandwidth.uiPir = request.stBwInfo.uiPir;

    lsp.TnlBwCt0 = request.TnlBwCt0;
    lsp.StaticBypassFlag = request.bypassFlag;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TnlBwCt0 = %x, bypassFlag = %u", lsp.TnlBwCt0, lsp.StaticBypassFlag);
}

// The direction made first finds no partner; the second sets both sides. With forward at index 10
// and backward made later at 11, backward gets RvsXcIndex 10 and forward gets 11.
void PairWithReverse(TNQ_LSP_CB_S& lsp, const TNQ_LOCAL_S& ctx) {
    if (TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(lsp.key, ctx)) {
        lsp.RvsXcIndex = reverse->LspXcIndex;
        reverse->RvsXcIndex = lsp.LspXcIndex;
    }
}

// UncountLsp undoes this on release from the type and role the block has by then, so code that
// changes either in between has to move the counts along.
void CountLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    ObjectCounters& counts = ctx.counts;
    const bool gmpls = lsp.Is(TNQ_LSP_TYPE_GMPLS);
    if (lsp.Is(TNQ_LSP_TYPE_P2P)) {
        TNQ_IncreaseP2pLspCountAndLspCount(ctx);
    } else if (lsp.Is(TNQ_LSP_TYPE_P2MP)) {
        TNQ_IncreaseP2mpLspCountAndLspCount(ctx);
    } else if (gmpls) {
        ++counts.GmplsLspCount;
    }

    switch (lsp.LsrRole) {
        case NodeRole::Ingress:
            TNQ_IncreaseIngressLspCount(lsp.LspType, ctx);
            if (gmpls) ++counts.GmplsIngressLspCount;
            break;
        case NodeRole::Transit:
            TNQ_IncreaseTransitLspCount(lsp.LspType, ctx);
            if (gmpls) ++counts.GmplsTransitLspCouint;
            break;
        case NodeRole::Egress:
            TNQ_IncreaseEgressLspCount(lsp.LspType, ctx);
            if (gmpls) ++counts.GmplsEgressLspCount;
            break;
        case NodeRole::Bud: ++counts.BudLspCount; break;
        default: break;
    }
}

void StampCreation(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    lsp.LspCbCreateTime = KEW_SecondNow();
    if (lsp.key.type != LspKeyType::P2mp) return;
    // Only a P2MP LSP gets this record. If memory runs out the pointer is null and the LSP lives
    // on, so a reader has to test it.
    lsp.createTimeStamp = TNQ_New<ZOK_SYSTIME_S>(MemClass::LspAndTunnel, ctx);
    if (lsp.createTimeStamp) {
        ZOK_GMT_SystimeGet(*lsp.createTimeStamp);
    } else {
        TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for lsp cb CreateTimeStamp failed");
    }
}

bool CollectsCrcRates(const TNQ_LSP_CB_S& lsp) {
    return lsp.LspSupportCrc == 1 && lsp.LspType == TNQ_LSP_TYPE_P2P && lsp.LsrRole == NodeRole::Egress;
}

// A static LSP has a tunnel too, but takes no capability from it.
uint32_t TunnelAttributesOf(const TNQ_LSP_KEY_S& key, const TNQ_LOCAL_S& ctx) {
    const auto flagsOf = [&](TunnelKeyType type) {
        uint32_t flags = 0;
        TNQ_GetTunnelAttributeFlagByTnlKey(MakeTunnelKey(type, key.ipv4.egress, key.tunnelId, key.ipv4.extTunnelId),
                                           flags, ctx);
        return flags;
    };
    switch (key.type) {
        case LspKeyType::P2p: return flagsOf(TunnelKeyType::P2p);
        case LspKeyType::P2mp: return flagsOf(TunnelKeyType::P2mp);
        case LspKeyType::Gmpls: return flagsOf(TunnelKeyType::Gmpls);
        default: return 0;
    }
}

}  // namespace

TNQ_LSP_CB_S* TNQ_CreateLspCb(const TNQ_COMMON_LSP_MSG_S& request, IndexMode mode, TNQ_LOCAL_S& ctx) {
    uint32_t xcIndex = request.LspXcIndex;
    // A borrowed index is used as it stands: nothing is allocated for it here, so nothing is freed
    // for it when the block cannot be made.
    const bool borrowed = TNQ_IsRestoredPartnerIndex(xcIndex, mode, ctx);
    if (borrowed) {
        // The allocator is not asked about a borrowed index, so the tree has to say whether
        // another LSP already has it.
        if (ctx.lsps.byXcIndex.Find(xcIndex)) return nullptr;
    } else if (!TNQ_AllocXcIndexFor(request, xcIndex, mode, ctx)) {
        return nullptr;
    }

    TNQ_LSP_CB_S* lsp = NewLinkedLsp(request.stLspKey, xcIndex, ctx);
    if (!lsp) {
        if (!borrowed) TNQ_FreeIndex(xcIndex, IndexType::LspXc, ctx);
        return nullptr;
    }

    CopyAttributes(request, *lsp, ctx);
    if (request.Has(TNQ_TLV_FLAG_RING_INFO)) TNQ_CreateLspRingInfo(request, *lsp, mode, ctx);
    PairWithReverse(*lsp, ctx);
    CountLsp(*lsp, ctx);
    // The LSP is in its trees by now; UncountLsp makes the same call once it has left them.
    TNQ_RecountLspForDisplays(*lsp, ctx);
    StampCreation(*lsp, ctx);

    if (CollectsCrcRates(*lsp) && TNQ_CreateLspCrcRateRecord(*lsp, ctx) != TNQ_OK) {
        TNQ_ERROR(ctx, "create LspCrcRateRecord for lsp cb failed");
        return lsp;
    }
    if (lsp->LspType == TNQ_LSP_TYPE_GMPLS) TNQ_GMPLS_CreateGmplsLspInfo(request, *lsp, ctx);
    TNQ_CreateLspAttributeTlvInfo(request, *lsp, ctx);
    return lsp;
}

bool TNQ_AllocXcIndexFor(const TNQ_COMMON_LSP_MSG_S& request, uint32_t& xcIndex, IndexMode mode, TNQ_LOCAL_S& ctx) {
    // Only a given index can be taken over from those held. If that does not succeed, the ordinary
    // allocation is tried in the same mode.
    if (mode == IndexMode::Given && TNQ_TakeOverHeldXcIndex(xcIndex, request.stLspKey.type, ctx)) return true;
    const IndexResult result = TNQ_AllocLspXcIndex(xcIndex, mode, ctx);
    if (result == TNQ_INDEX_OK) return true;
    TNQ_LAST_ERROR(ctx, ErrorType::AllocIndex,
                   "Fail to allocate lsp_xc_index, [ucIsBackup = 0x%x], [uiAllocRet = 0x%x]", Raw(mode), result);
    TNQ_TAVU_AllocXcindexFail(request.stLspKey, &request.stSubLspKey, ctx);
    return false;
}

void TNQ_TAVU_AllocXcindexFail(const TNQ_LSP_KEY_S& key, const TNQ_P2MP_SUB_LSP_KEY_S* subLspKey, TNQ_LOCAL_S& ctx) {
    TNQ_StoreTavuHealthErrorInfo(HealthCode::AllocXcIndexFail,
                                 TNQ_FormTavuHealthErrorInfoForAllocXcindexFail(key, subLspKey), ctx);
}

void TNQ_CreateLspAttributeTlvInfo(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The XOR leaves the bit set only where request and LSP differ; other attributes are masked
    // off. Request 1 and LSP 0 give 1, and the flip below makes the LSP 1. With both at 1 nothing
    // happens, and FinalEntropyLabelCap is not recomputed either.
    if (((request.uiAttributeFlag ^ lsp.AtrributeFlags) & TNQ_ATTRIBUTE_ENTROPY_LABEL) == 0) {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Entropy Label information not change.");
        return;
    }
    lsp.AtrributeFlags ^= TNQ_ATTRIBUTE_ENTROPY_LABEL;

    uint32_t tunnelFlags = 0;
    // For another role or an IPv6 type, FinalEntropyLabelCap keeps its value and the log shows
    // tunnel flags of 0.
    if (lsp.LsrRole == NodeRole::Ingress && !IsIpv6LspType(lsp.LspType)) {
        tunnelFlags = TunnelAttributesOf(lsp.key, ctx);
        // The LSP and its tunnel must both have the bit: set on the LSP but clear on the tunnel
        // gives false.
        lsp.FinalEntropyLabelCap = (lsp.AtrributeFlags & tunnelFlags & TNQ_ATTRIBUTE_ENTROPY_LABEL) != 0;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Create lsp attribute tlv, lsp attribute:0x%x, tunnel attribut: 0x%x, final info: 0x%x.",
              lsp.AtrributeFlags, tunnelFlags, lsp.FinalEntropyLabelCap);
}

Result TNQ_CreateBackupLabelNodeByLspCb(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.BackupLabelLspXcIndex != 0) {
        auto* node = TNQ_New<TNQ_BACKUP_LABEL_NODE_S>(MemClass::Ring, ctx);
        if (!node) {
            TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for backup label cb failed");
            // The field is cleared as the index is freed, or TNQ_ReleaseLspXcIndex would free the
            // same index again when the LSP goes.
            TNQ_FreeIndex(std::exchange(lsp.BackupLabelLspXcIndex, 0), IndexType::LspXc, ctx);
            return TNQ_ERR;
        }
        // The node leads from the backup index to the LSP's own index, not to its block.
        // TNQ_FindLspBaseSubXcIndex follows it with a second lookup, and TNQ_ReleaseLspXcIndex
        // removes it.
        node->BackupLabelLspXcIndex = lsp.BackupLabelLspXcIndex;
        node->LspXcIndex = lsp.LspXcIndex;
        if (!TNQ_EXPECT(ctx.lsps.backupLabels.Insert(*node))) TNQ_Delete(node);
    }
    TNQ_INFO(ctx, "Create ring_backup_label_lspxcindex ok,[BackupLabelLspXcIndex = %d]", lsp.BackupLabelLspXcIndex);
    return TNQ_OK;
}
