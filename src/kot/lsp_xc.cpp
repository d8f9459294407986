// The stored cross-connects of static LSPs after a soft reset. Recovery keeps each record as a node by LSP
// key. When the table's query ends, the static LSP manager smooths its LSPs with LSP control, and each
// smoothing request first takes its node's stored indexes: the LSP is rebuilt as the standby would build it
// from a backup, under the indexes it had before, and then smoothed as usual. When the manager's smoothing
// ends, the records of the nodes that no request claimed are deleted.
#include "kot/lsp_xc.h"

#include "frame/key_text.h"
#include "ha/backup_codec.h"
#include "ha/standby.h"
#include "kot/core_records.h"
#include "kot/kot.h"
#include "slspm/static_lsp.h"
#include "store/in_segment.h"
#include "store/out_segment.h"
#include "tnq/log.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/requests.h"
#include "tnq/wire/tnqhai.h"
#include "tnq/wire/tnqi.h"

void TNQ_KOT_FillExtendLspInfoAfterDecode(TNQ_KOT_LSPXC_NODE_S& node, const TNQ_COMMON_LSP_MSG_S& decoded) {
    node.BackupLabelLspXcIndex = decoded.BackupLabelLspXcIndex;
    node.AttributeFlag = decoded.uiAttributeFlag;
    node.FinalEntropyLabelCap = decoded.FinalEntropyLabelCap;
    node.bypassFlag = decoded.bypassFlag;
    node.TnlBwCt0 = decoded.TnlBwCt0;
}

namespace {

// Of an out-segment whose bandwidth is released or on its way to be.
bool Leaves(uint8_t bwState) { return bwState == TNQ_OUT_BW_STATUS_INIT || bwState == TNQ_OUT_BW_STATUS_REP_SENT; }

}  // namespace

// A record holds every out-segment of the LSP, and so both while a static LSP moves to another: the one that the
// LSP leaves stays until the standby has confirmed its release. The node takes the one that stays.
Result TNQ_KOT_DecodeTlvLspInfoValue(Bytes value, TNQ_KOT_LSPXC_NODE_S& node, TNQ_LOCAL_S& ctx) {
    TlvReader reader(value);
    bool outSegSeen = false;
    while (const std::optional<Tlv> tlv = reader.Next()) {
        Result result = TNQ_OK;
        switch (tlv->type) {
            case TLV_TNQHAI_EXTEND_LSP_INFO: {
                TNQ_COMMON_LSP_MSG_S decoded{};
                TNQ_SlaveTlvDecodeExtendLspInfo(*tlv, decoded, ctx);
                TNQ_KOT_FillExtendLspInfoAfterDecode(node, decoded);
                break;
            }
            case TLV_TNQ_KOT_LSP_INFO: {
                KotXcIndexes indexes{};
                result = TNQ_COR_KOT_DecodeLspInfo(*tlv, indexes);
                node.uiLspXcIndex = indexes.lspXcIndex;
                node.uiRvsLspXcIndex = indexes.rvsLspXcIndex;
                break;
            }
            case TLV_TNQ_KOT_INSEG_INFO: result = TNQ_COR_KOT_DecodeInSegInfo(*tlv, node.uiInSegIndex); break;
            case TLV_TNQ_KOT_OUTSEG_INFO: {
                KotOutSegImage outSeg{};
                result = TNQ_COR_KOT_DecodeOutSegInfo(*tlv, outSeg);
                if (!outSegSeen || Leaves(node.ucBwState) || !Leaves(outSeg.bwState)) {
                    node.uiOutSegIndex = outSeg.outSegIndex;
                    node.ucBwState = outSeg.bwState;
                }
                outSegSeen = true;
                break;
            }
            // The node has no ring information of its own to decode into: the stored state is kept as it is.
            case TLV_TNQ_KOT_RING_PROTECT_INFO:
                node.ucBkpLabelState = tlv->As<KotRingProtectInfo>().ucBkpLabelState;
                break;
            default: break;
        }
        if (result != TNQ_OK) return result;
    }
    return reader.AtEnd() ? TNQ_OK : TNQ_ERR_MSG_LENGTH;
}

Result TNQ_COR_KOT_RecoverLspXc(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    constexpr KotTable kType = KotTable::TNQ_LSPXC;
    TNQ_KOT_CountRecoverRead(kType, ctx);
    TNQ_KOT_LSPXC_NODE_S image{};
    const std::optional<Tlv> key = TlvReader(Bytes(record.key, record.keyLength)).Next();
    Result result = key ? TNQ_COR_KOT_DecodeTlvLspKey(*key, image.key, ctx) : TNQ_ERR_MSG_LENGTH;
    if (result == TNQ_OK) result = TNQ_KOT_DecodeTlvLspInfoValue(Bytes(record.value, record.valueLength), image, ctx);
    if (result != TNQ_OK) return TNQ_KOT_CountRecoverResult(kType, result, ctx);

    TNQ_KOT_DelKotLspXcInfoNode(image.key, ctx);
    auto* node = TNQ_New<TNQ_KOT_LSPXC_NODE_S>(MemClass::BackupDb, ctx);
    if (!node) {
        TNQ_ERROR(ctx, "Failed alloc mem for kot lsp xc node.");
        return TNQ_OK;
    }
    *node = image;
    node->link = {};
    node->reserved = 0xFFFFFFFF;
    if (!ctx.kot->lspXcNodes.Insert(*node)) {
        TNQ_Delete(node);
        TNQ_REPORT_FAULT();
        return TNQ_OK;
    }
    return TNQ_KOT_CountRecoverResult(kType, TNQ_OK, ctx);
}

// A table that the monitor has given up keeps no nodes: no smoothing request will claim them now.
Result TNQ_KOT_ProcLspXcRecoverQueryEnd(TNQ_LOCAL_S& ctx) {
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "KOT table LSP XC query end, start to smooth for fully recovering LSP XC Info.");
    if (ctx.kot->Table(KotTable::TNQ_LSPXC).recovery != TNQ_KOT_RECOVERY_STATE_E::Ended) {
        TNQ_SLSPM_HA_StartSmoothWithTnq(ctx);
    } else {
        while (TNQ_KOT_LSPXC_NODE_S* left = ctx.kot->lspXcNodes.PopFirst()) TNQ_Delete(left);
    }
    TNQ_BAS_KOT_DiagLogf(ctx, "Recovering LSP XC[recordNum %u]", ctx.kot->warmReset[Raw(KotTable::TNQ_LSPXC)].read);
    return TNQ_OK;
}

bool TNQ_KOT_IsRecoveringLspXc(const TNQ_LOCAL_S& ctx) {
    return TNQ_BAS_KOT_IsSupportSoftreset(ctx) &&
           ctx.kot->Table(KotTable::TNQ_LSPXC).recovery != TNQ_KOT_RECOVERY_STATE_E::Ended;
}

bool TNQ_KOT_IsReadingRingRecords(const TNQ_LOCAL_S& ctx) {
    if (!TNQ_KOT_IsRecoveringLspXc(ctx)) return false;
    return std::ranges::any_of(
        std::array{KotTable::TNQ_RING, KotTable::TNQ_RINGAPS, KotTable::TNQ_RINGOAM},
        [&](KotTable type) { return ctx.kot->Table(type).recovery != TNQ_KOT_RECOVERY_STATE_E::Ended; });
}

Result TNQ_KOT_PreProcLspXcRecoverForSoftReset(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const KeyText text = LspKeyText(request.stLspKey);
    if (!TNQ_BAS_KOT_IsSupportSoftreset(ctx)) {
        TNQ_INFO(ctx, "Not support soft-reset(%s)", text.c_str());
        return TNQ_OK;
    }
    if (ctx.kot->Table(KotTable::TNQ_LSPXC).recovery == TNQ_KOT_RECOVERY_STATE_E::Ended) {
        TNQ_INFO(ctx, "No need pre-process it after finishing soft-reset recover the LSP(%s)", text.c_str());
        return TNQ_OK;
    }
    TNQ_INFO(ctx, "KOT recover smooth pre-process LSP(%s)", text.c_str());
    const Result result = TNQ_ProcSmoothSlspLspXcSoftReset(request, ctx);
    if (result != TNQ_OK) {
        ++ctx.kot->rebuildFailures;
        TNQ_PEER_ERROR(ctx, ErrorType::NotFound, Interface::Tnqi, MSG_TNQI_BATCH_UPDATE, "soft-reset smooth fail(%s).",
                       text.c_str());
    }
    return result;
}

namespace {

// A record written while the bandwidth's release waited for the standby's answer was left by a release that had
// not yet reached the resource manager: the board that wrote it held the bandwidth still. The configuration
// still names the out-segment, so it is taken back as reserved, where a standby's rebuild takes it as released
// by the master; whatever no longer needs it releases it as usual.
uint8_t TakenBackBwState(uint8_t stored) {
    return stored == TNQ_OUT_BW_STATUS_REP_SENT ? uint8_t{TNQ_OUT_BW_STATUS_RESERVED} : stored;
}

// What a rebuild needs of a request: all but its trees and the blocks they own, which the copy has for itself.
void CopyForRebuild(const TNQ_COMMON_LSP_MSG_S& from, TNQ_COMMON_LSP_MSG_S& to) {
    to.ucMsgType = from.ucMsgType;
    to.uiClientPid = from.uiClientPid;
    to.rsvpInstancePid = from.rsvpInstancePid;
    to.uiTransNum = from.uiTransNum;
    to.uiPresentFlags = from.uiPresentFlags;
    to.usLspKind = from.usLspKind;
    to.ucLsrRole = from.ucLsrRole;
    to.ucLspSupportCrc = from.ucLspSupportCrc;
    to.stLspKey = from.stLspKey;
    to.stSubLspKey = from.stSubLspKey;
    to.in = from.in;
    to.out = from.out;
    to.reverseIn = from.reverseIn;
    to.reverseOut = from.reverseOut;
    to.stBwInfo = from.stBwInfo;
    to.uiAttributeFlag = from.uiAttributeFlag;
    to.gmpls = from.gmpls;
    to.gmpls.srlg = {};
    to.ucSrTeLspRole = from.ucSrTeLspRole;
    to.ucSrTeBfdMode = from.ucSrTeBfdMode;
    to.ucWorkingFlag = from.ucWorkingFlag;
    to.ucLocalAllocFlag = from.ucLocalAllocFlag;
    to.usLspId = from.usLspId;
    to.uiStickLabel = from.uiStickLabel;
    to.uiPlspId = from.uiPlspId;
    to.stSrTeLabelStack = from.stSrTeLabelStack;
    to.stSidStack = from.stSidStack;
    to.ring = from.ring;
    to.TnlBwCt0 = from.TnlBwCt0;
    to.bypassFlag = from.bypassFlag;
    to.selfPing = from.selfPing;
    to.smoothSelfPing = from.smoothSelfPing;
    to.selfPingSession = from.selfPingSession;
    to.selfPingInfo = from.selfPingInfo;
    to.LspXcIndex = from.LspXcIndex;
    to.BackupLabelLspXcIndex = from.BackupLabelLspXcIndex;
    to.GfdLspState = from.GfdLspState;
    to.FinalEntropyLabelCap = from.FinalEntropyLabelCap;
    to.initDownFlag = from.initDownFlag;
}

}  // namespace

Result TNQ_ProcSmoothSlspLspXcSoftReset(const TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    TNQ_COMMON_LSP_MSG_S copy{};
    CopyForRebuild(request, copy);
    Result result = TNQ_BuildNewCommLspForSoftReset(copy, ctx);
    if (result == TNQ_OK) result = TNQ_SlaveProcRBUpdLsp(copy, ctx);
    TNQ_SlaveReleaseTempLsp(copy);
    TNQ_KOT_DelKotLspXcInfoNode(request.stLspKey, ctx);
    return result;
}

namespace {

// The LSP of another key that holds one of the node's indexes, as an LSP rebuilt before it does when the
// node's record was written before this board's last promotion: taken over, its segments would be lost.
const TNQ_LSP_CB_S* OtherHolder(const TNQ_COMMON_LSP_MSG_S& request, const TNQ_KOT_LSPXC_NODE_S& node,
                                const TNQ_LOCAL_S& ctx) {
    const auto other = [&](const TNQ_LSP_CB_S* lsp) { return lsp && !(lsp->key == request.stLspKey) ? lsp : nullptr; };
    if (const TNQ_LSP_CB_S* lsp = other(ctx.lsps.byXcIndex.Find(node.uiLspXcIndex))) return lsp;
    if (request.Has(TNQ_TLV_FLAG_IN_SEG)) {
        const TNQ_IN_SEGMENT_CB_S* inSeg = TNQ_FindInSegCbByIndex(node.uiInSegIndex, ctx);
        if (const TNQ_LSP_CB_S* lsp = other(inSeg ? inSeg->lsp : nullptr)) return lsp;
    }
    if (request.Has(TNQ_TLV_FLAG_OUT_SEG)) {
        const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(node.uiOutSegIndex, ctx);
        if (const TNQ_LSP_CB_S* lsp = other(outSeg ? outSeg->lsp : nullptr)) return lsp;
    }
    return nullptr;
}

}  // namespace

Result TNQ_BuildNewCommLspForSoftReset(TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const TNQ_KOT_LSPXC_NODE_S* node = TNQ_KOT_GetKotLspXcInfoNode(request.stLspKey, ctx);
    if (!node) return TNQ_ERR_FAILED;
    if (const TNQ_LSP_CB_S* holder = OtherHolder(request, *node, ctx)) {
        TNQ_ERROR(ctx, "The stored indexes of the LSP(%s) are held by the LSP(%s).[uiLspXcIndex=%u]",
                  LspKeyText(request.stLspKey).c_str(), LspKeyText(holder->key).c_str(), node->uiLspXcIndex);
        return TNQ_ERR_FAILED;
    }
    request.LspXcIndex = node->uiLspXcIndex;
    if (request.Has(TNQ_TLV_FLAG_IN_SEG)) {
        request.in.InSegIndex = node->uiInSegIndex;
        auto* entry = TNQ_New<InSegBackup>(MemClass::InSegment, ctx);
        if (!entry) TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for in segment tlv failed");
        if (entry) {
            entry->seg = request.in;
            entry->ActiveFlag = 1;
        }
        if (!entry || !request.inSegments.Insert(*entry)) {
            TNQ_Delete(entry);
            TNQ_SlaveReleaseTempLsp(request);
            return TNQ_ERR_FAILED;
        }
    }
    if (request.Has(TNQ_TLV_FLAG_OUT_SEG)) {
        request.out.OutSegIndex = node->uiOutSegIndex;
        auto* entry = TNQ_New<OutSegBackup>(MemClass::InSegment, ctx);
        if (!entry) TNQ_LAST_ERROR(ctx, ErrorType::AllocBlock, "Alloc memory for out segment tlv failed");
        if (entry) {
            entry->seg = request.out;
            entry->BwState = TakenBackBwState(node->ucBwState);
            entry->FRROutSegIndex = TNQ_INVALID_INDEX;
        }
        if (!entry || !request.outSegments.Insert(*entry)) {
            TNQ_Delete(entry);
            TNQ_SlaveReleaseTempLsp(request);
            return TNQ_ERR_FAILED;
        }
    }
    TNQ_BuildNewCommLspExtendInfoForSoftReset(request, *node, ctx);
    return TNQ_OK;
}

void TNQ_BuildNewCommLspExtendInfoForSoftReset(TNQ_COMMON_LSP_MSG_S& request, const TNQ_KOT_LSPXC_NODE_S& node,
                                               TNQ_LOCAL_S&) {
    request.ring.BackupLabelState = RingBackupLabelState{node.ucBkpLabelState};
    request.BackupLabelLspXcIndex = node.BackupLabelLspXcIndex;
    request.uiAttributeFlag = node.AttributeFlag;
    request.FinalEntropyLabelCap = node.FinalEntropyLabelCap;
    request.TnlBwCt0 = node.TnlBwCt0;
    request.bypassFlag = node.bypassFlag;
}
