// The records of SR-TE LSPs. An SR-TE LSP has no segments: it is its label stack with an NHLFE id, and
// its record holds that stack, the LSP's XC indexes and its bandwidth. After a soft reset a record
// builds the LSP afresh with its XC index and NHLFE id, unless an LSP of that key or XC index is there
// already; TEM's smoothing then confirms or ages what was built. Smoothing of the tables rewrites a
// record that differs from its live LSP and deletes one whose LSP has gone.
//
// A record's TLVs are read only as far as the record holds them: a short value reads as zero-padded,
// and a TLV that runs past the record fails the record.
#include "kot/sr_records.h"

#include "frame/key_text.h"
#include "ha/backup_codec.h"
#include "ha/standby.h"
#include "kot/batch_walk.h"
#include "kot/kot.h"
#include "kot/record_buffers.h"
#include "store/counters.h"
#include "store/index_pool.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/next_hop_index.h"
#include "store/out_segment.h"
#include "store/slot_indexes.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/log.h"
#include "tnq/lsp.h"
#include "tnq/memory.h"
#include "tnq/segment_routing.h"
#include "tnq/wire/tnqhai.h"

namespace {

// One label as the record stores it: four bytes of label, one of type and three reserved, which
// make the eight the assertion below demands. The layout is shared with records written before a
// soft reset, so a field moved or widened here would misread them.
struct KotSrLabel {
    be32 label;
    uint8_t type;
    uint8_t reserved[3];
};
static_assert(sizeof(KotSrLabel) == 8);

// The stored label stack has a fixed size whatever LabelNum says. Eight bytes come before the
// labels and eight after them, so 104 - 16 = 88 bytes hold 11 labels of 8 bytes. Raising
// TNQ_MAX_SRTE_LABELS breaks the assertion below, because it would move BwStart0 and Pir in
// records already stored.
struct KotSrLabelStack {
    uint8_t LabelNum;
    uint8_t IsLabelDown;
    uint8_t reserved[2];
    be32 LabelStackIndex;
    KotSrLabel labels[TNQ_MAX_SRTE_LABELS];
    be32 BwStart0;
    be32 Pir;
};
static_assert(sizeof(KotSrLabelStack) == 104);

constexpr uint16_t kIpv6KeyBits = 0x3000;
// The offset at which DecodeSrValue looks for the label stack. It holds only while the LSP info
// TLV comes first in the value and has exactly the size of KotLspInfo.
constexpr size_t kLspInfoTlvSize = sizeof(TlvHeader) + sizeof(KotLspInfo);
// What the rebuild answers when it leaves a record unrecovered on purpose.
constexpr Result kNotRebuilt = 1;

// Either of the two bits is enough to make the key an IPv6 one.
bool HasIpv6Key(const TNQ_LSP_KEY_S& key) { return (Raw(key.type) & kIpv6KeyBits) != 0; }

// Writes and deletes choose the table from the key's type, whereas a record read back gets its
// table from its key TLV in DecodeSrKey. The two choices must agree, or a record would be written
// to one table and looked for in the other.
KotTable SrTable(const TNQ_LSP_KEY_S& key) { return HasIpv6Key(key) ? KotTable::TNQ_SRLSP6 : KotTable::TNQ_SRLSP; }

// The prefix of this file's logs.
ValueText<256> KeyPrefix(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    ValueText<256> text;
    // The key's type decides which address form is read. Text longer than the 256 characters is
    // cut off and still terminated.
    if (key.IsIpv6()) {
        const Ipv6EndsText ends(key.ipv6, ctx);
        std::snprintf(text.chars.data(), text.chars.size(),
                      "[TNQ][LspKey: IngressLsrId=%s,EgressLsrId=%s,TunnelId=%u,LspType=%u,LspId=%u]", ends.ingress,
                      ends.egress, key.tunnelId, Raw(key.type), key.lspId);
    } else {
        std::snprintf(text.chars.data(), text.chars.size(),
                      "[TNQ][LspKey: IngressLsrId=%s,EgressLsrId=%s,TunnelId=%u,KeyType=%u,LspId=%u]",
                      Ipv4Text(key.ipv4.extTunnelId).c_str(), Ipv4Text(key.ipv4.egress).c_str(), key.tunnelId,
                      Raw(key.type), key.lspId);
    }
    return text;
}

// The record's key as an LSP key, and the table it belongs to; none for a key of another kind.
std::optional<KotTable> DecodeSrKey(const TNQ_KOT_SELECT_REC_S& record, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const std::optional<Tlv> tlv = TlvReader(Bytes(record.key, record.keyLength)).Next();
    // A key too short for one TLV gives type 0, which matches neither branch below and ends in the
    // log and an empty answer.
    const uint16_t type = tlv ? tlv->type : 0;
    // The caller's key is uninitialised, so it is cleared before a decoder fills it.
    key = {};
    if (tlv && type == TLV_TNQHAI_P2P_LSP_KEY && TNQ_SlaveDecTlvLspKey(*tlv, key, ctx)) return KotTable::TNQ_SRLSP;
    if (tlv && type == TLV_TNQHAI_IPV6_LSP_KEY && TNQ_SlaveDecTlvLspKey(*tlv, key, ctx)) {
        // The TLV's type settles the key's type here, since TreeFor and KeyPrefix go by the key
        // alone afterwards.
        key.type = LspKeyType::Ipv6;
        return KotTable::TNQ_SRLSP6;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "unknown tlvType=%u!", type);
    return std::nullopt;
}

// The value of a record decoded: its XC indexes, its label stack and its bandwidth.
struct SrImage {
    KotXcIndexes info;
    TNQ_SRTE_LABEL_STACK_S stack;
    TNQ_LSP_BW_INFO_S bandwidth;
};

Result DecodeSrValue(const TNQ_KOT_SELECT_REC_S& record, SrImage& image, TNQ_LOCAL_S& ctx) {
    // Clearing the image first keeps a failed decode from leaving earlier contents with the
    // caller.
    image = {};
    const Bytes value(record.value, record.valueLength);
    const std::optional<Tlv> info = TlvReader(value).Next();
    // The second reader starts at the fixed offset instead of following the first TLV's length, so
    // the order and size in which the value was encoded matter.
    const std::optional<Tlv> stack = TlvReader(value, kLspInfoTlvSize).Next();
    if (!info || !stack) {
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "Kot sr lsp record runs past its value(%u).", record.valueLength);
        return TNQ_ERR_FAILED;
    }
    // Neither decoder has a failing path, so their results are not looked at; a value that is too
    // short has been turned away above.
    TNQ_COR_KOT_DecodeSrLspInfo(*info, image.info, ctx);
    TNQ_COR_KOT_DecodeSrlspLabelStack(*stack, image.stack, image.bandwidth, ctx);
    return TNQ_OK;
}

bool SameLabels(const TNQ_SRTE_LABEL_STACK_S& stored, const TNQ_SRTE_STACK_CB_S& live) {
    // The stored count comes from the record unchecked, so it is capped before it bounds the
    // comparison: a count of 200 compares 11 labels. Labels of the live stack beyond the count are
    // not looked at, which is why IsCurrent compares the counts first.
    const size_t count = std::min<size_t>(stored.ucLabelNum, TNQ_MAX_SRTE_LABELS);
    return std::equal(stored.labels.begin(), stored.labels.begin() + count, live.labels.begin());
}

bool IsCurrent(const SrImage& image, const TNQ_LSP_CB_S& lsp) {
    const TNQ_SRTE_STACK_CB_S* stack = lsp.SrteLabeStack;
    // An LSP without a label stack matches no record. Of the bandwidth, just the two values that
    // the record carries are compared; a field added to the record must be added here too, or
    // smoothing would not notice that it is stale.
    return stack && image.info.lspXcIndex == lsp.LspXcIndex && image.info.rvsLspXcIndex == lsp.RvsXcIndex &&
           image.stack.ucLabelNum == stack->LabelNum && image.stack.isLabelDown == stack->IsLabelDown &&
           image.stack.stackIndex == stack->LabelStackIndex &&
           image.bandwidth.auiBwStart[0] == lsp.bandwidth.auiBwStart[0] &&
           image.bandwidth.uiPir == lsp.bandwidth.uiPir && SameLabels(image.stack, *stack);
}

// Releases an LSP that recovery built and could not complete, if nothing else holds it.
void ReleaseIfEmpty(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The LSP may be gone after this call, so callers return without touching it again.
    if (TNQ_SegmentTreeIsEmptyInLspTree(lsp)) TNQ_ReleaseXC(lsp, ctx);
}

}  // namespace

void TNQ_COR_KOT_EncodeSrlspLabelStack(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S&) {
    const TNQ_SRTE_STACK_CB_S* stack = lsp.SrteLabeStack;
    // The upper limit also keeps the loop below within both label arrays, so a stack with a count
    // out of range is reported and not encoded.
    if (!stack || stack->LabelNum == 0 || stack->LabelNum > TNQ_MAX_SRTE_LABELS) {
        TNQ_REPORT_FAULT("KOT encode Srlsp LabelStack error: [LspXcIndex=%u, LspType=%u, LabelNum=%u, Nhlfeid=%u",
                         lsp.LspXcIndex, lsp.LspType, stack ? stack->LabelNum : 0u,
                         stack ? stack->LabelStackIndex : 0u);
        // Zeros of a header's length stand in for the stack. The function returns nothing, so the
        // backup carries on and writes the record with them.
        out.AddZeros(sizeof(TlvHeader));
        return;
    }
    auto& value = out.AddTlv<KotSrLabelStack>(TLV_TNQ_KOT_SRLSP_LABEL_STACK);
    value.LabelNum = stack->LabelNum;
    value.IsLabelDown = stack->IsLabelDown;
    value.LabelStackIndex = stack->LabelStackIndex;
    value.BwStart0 = lsp.bandwidth.auiBwStart[0];
    value.Pir = lsp.bandwidth.uiPir;
    // Just the first LabelNum entries are filled; the count tells the decoder where to stop.
    for (size_t i = 0; i < stack->LabelNum; ++i) {
        value.labels[i].label = stack->labels[i].uiLabel;
        value.labels[i].type = stack->labels[i].ucLabelType;
    }
}

Result TNQ_COR_KOT_DecodeSrLspInfo(const Tlv& tlv, KotXcIndexes& info, TNQ_LOCAL_S& ctx) {
    const auto stored = tlv.As<KotLspInfo>();
    info = {stored.uiLspXcIndex, stored.uiRvsLspXcIndex};
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Kot decode srlsp info, lspxcindex %d, rsvLspXc %d", info.lspXcIndex,
              info.rvsLspXcIndex);
    return TNQ_OK;
}

// The count is handed on as stored, even above the maximum, and only the label loop is capped.
// With a stored count of 200 the image says 200 and holds 11 labels: TNQ_COR_KOT_ProcSrLspInfo
// then refuses to rebuild from it, and IsCurrent sees a difference from the live count.
Result TNQ_COR_KOT_DecodeSrlspLabelStack(const Tlv& tlv, TNQ_SRTE_LABEL_STACK_S& stack, TNQ_LSP_BW_INFO_S& bandwidth,
                                         TNQ_LOCAL_S& ctx) {
    const auto stored = tlv.As<KotSrLabelStack>();
    stack = {};
    bandwidth = {};
    stack.ucLabelNum = stored.LabelNum;
    stack.isLabelDown = stored.IsLabelDown;
    stack.stackIndex = stored.LabelStackIndex;
    bandwidth.auiBwStart[0] = stored.BwStart0;
    bandwidth.uiPir = stored.Pir;
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Kot decode labelStack info: num %u, isLabelDown %u, index %u !", stack.ucLabelNum,
              stack.isLabelDown, stack.stackIndex);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Kot decode bandwidth info: ct0 %u, pir %u !", bandwidth.auiBwStart[0],
              bandwidth.uiPir);
    for (size_t i = 0; i < std::min<size_t>(stack.ucLabelNum, TNQ_MAX_SRTE_LABELS); ++i) {
        stack.labels[i] = {stored.labels[i].label, stored.labels[i].type};
        TNQ_DEBUG(ctx, DebugLevel::Lsp, "label %u, type %u!", stack.labels[i].uiLabel, stack.labels[i].ucLabelType);
    }
    return TNQ_OK;
}

// Writes the LSP's record from its live state. LSPs that are not SR-TE, and IPv6 ones while those
// are skipped, answer TNQ_OK with nothing written, so callers may pass them without checking
// first.
Result TNQ_COR_KOT_BackupSrLsp(const TNQ_LSP_CB_S& lsp, bool rewrite, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    if (!lsp.Is(TNQ_LSP_TYPE_SRTE)) return TNQ_OK;
    if (TNQ_COR_KOT_SkipsIpv6Obj(ctx) && lsp.Is(TNQ_LSP_TYPE_IPV6)) return TNQ_OK;
    const KotTable table = SrTable(lsp.key);
    TNQ_INFO(ctx, "%sKOT backup sr-lsp info", KeyPrefix(lsp.key, ctx).c_str());
    RecordBuffers record(table, true, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    const bool keyed = TNQ_EncodeTlvLspKey(lsp.key, record.Key(), ctx);
    TNQ_COR_KOT_EncodeLspInfo(lsp, record.Value());
    TNQ_COR_KOT_EncodeSrlspLabelStack(lsp, record.Value(), ctx);
    // The key's result is judged only here, together with the size, so one report covers both.
    // Nothing has been stored yet, and the separate TNQ_KOT_DECLINED lets a caller tell this from
    // a failed write.
    if (!keyed || !record.Fits()) {
        TNQ_REPORT_FAULT("Info: KeyType=%u,lspkey(%s).", Raw(lsp.key.type), LspKeyText(lsp.key).c_str());
        return TNQ_KOT_DECLINED;
    }
    const Result result = record.Write(rewrite);
    if (result != TNQ_OK) TNQ_ERROR(ctx, "%sBackup Sr-lsp info to kot fail.", KeyPrefix(lsp.key, ctx).c_str());
    return result;
}

// Takes a key and not an LSP, so a record can be deleted without the LSP's block at hand.
Result TNQ_COR_KOT_DeleteSrLsp(const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (!TNQ_BAS_KOT_IsNeedBackup(ctx)) return TNQ_OK;
    if (TNQ_COR_KOT_SkipsIpv6Obj(ctx) && (Raw(key.type) & TNQ_LSP_TYPE_IPV6) != 0) return TNQ_OK;
    if (!ctx.kot) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "%sTNQ COR KOT DeleteSrLsp", KeyPrefix(key, ctx).c_str());
    RecordBuffers record(SrTable(key), false, ctx);
    if (!record.Allocated()) return TNQ_ERR_FAILED;
    TNQ_EncodeTlvLspKey(key, record.Key(), ctx);
    const Result result = record.Delete();
    if (result != TNQ_OK) TNQ_ERROR(ctx, "%sDelete sr-lsp from kot fail.", KeyPrefix(key, ctx).c_str());
    return result;
}

Result TNQ_COR_KOT_ProcBatchBackupSrLsp(TNQ_KOT_BATCH_NODE_S& node, KotRunCount& count, const ZOK_JOB_SLICE_S&,
                                        TNQ_LOCAL_S& ctx) {
    // The two tables are walked separately, each over the tree of its own address family.
    const LspsByKey& tree = node.type == KotTable::TNQ_SRLSP6 ? ctx.lsps.ipv6ByKey : ctx.lsps.byKey;
    return TNQ_COR_KOT_WalkTree(
        tree, node, count, [](const TNQ_LSP_CB_S& lsp) { return lsp.key; },
        [](const TNQ_LSP_CB_S& lsp) { return lsp.Is(TNQ_LSP_TYPE_SRTE); },
        [&](const TNQ_LSP_CB_S& lsp) { return TNQ_COR_KOT_BackupSrLsp(lsp, true, ctx); });
}

Result TNQ_COR_KOT_RecoverSrLsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "Recovery kot sr lsp info!");
    TNQ_LSP_KEY_S key;
    const std::optional<KotTable> table = DecodeSrKey(record, key, ctx);
    // Without a usable key the table is unknown, so such a record is left out of the recovery
    // counts altogether.
    if (!table) return TNQ_ERR_FAILED;
    // The read is counted before the value is decoded, so a record with a bad value still shows up
    // as read, with its failure as the result.
    TNQ_KOT_CountRecoverRead(*table, ctx);
    SrImage image;
    Result result = DecodeSrValue(record, image, ctx);
    if (result == TNQ_OK) result = TNQ_COR_KOT_ProcSrLspInfo(key, image.info, image.stack, image.bandwidth, ctx);
    TNQ_KOT_CountRecoverResult(*table, result, ctx);
    return result;
}

// Rebuilds one LSP in the order block, NHLFE id, label stack, bandwidth and MTU. Whatever was
// taken has to be given back when a later step fails, and the creation of the block has already
// linked it into the trees.
Result TNQ_COR_KOT_ProcSrLspInfo(const TNQ_LSP_KEY_S& key, const KotXcIndexes& info,
                                 const TNQ_SRTE_LABEL_STACK_S& stack, const TNQ_LSP_BW_INFO_S& bandwidth,
                                 TNQ_LOCAL_S& ctx) {
    // With 11 as the maximum, counts from 1 to 11 go on and 0 or 12 stop here, before anything is
    // allocated or linked.
    if (stack.ucLabelNum == 0 || stack.ucLabelNum > TNQ_MAX_SRTE_LABELS) return kNotRebuilt;
    // An LSP already present under this key is newer than the record or equal to it, and is left
    // untouched.
    if (ctx.lsps.TreeFor(key).Find(key)) return kNotRebuilt;
    TNQ_LSP_CB_S* lsp = TNQ_COR_KOT_SrLspCreate(key, info.lspXcIndex, ctx);
    if (!lsp) {
        TNQ_ERROR(ctx, "Failed to creat the srte lsp cb");
        return kNotRebuilt;
    }
    uint32_t nhlfeId = stack.stackIndex;
    // Remembers whether this function reserves the id itself. An id that counts as a restored
    // partner index is not allocated here, and so must not be freed here either.
    const bool reserves = !TNQ_IsRestoredPartnerIndex(nhlfeId, IndexMode::Given, ctx);
    // Records written before this board's last promotion can name one index of the other half twice. The
    // block read back first keeps it, and TEM's smoothing gives this LSP again.
    if (!reserves && TNQ_IsHeldRestoredPartnerIndex(nhlfeId, ctx)) {
        TNQ_ERROR(ctx, "The out seg index %u of the sr lsp is held by a %s.", nhlfeId,
                  TNQ_NextHopHolderName(TNQ_FindNextHopHolder(nhlfeId, ctx).kind));
        ReleaseIfEmpty(*lsp, ctx);
        return kNotRebuilt;
    }
    if (reserves) {
        const IndexResult reserved = TNQ_AllocOutsegIndex(nhlfeId, IndexMode::Given, ctx);
        if (reserved != TNQ_INDEX_OK) {
            // The report has to come before the release, while the new LSP's failure can still be
            // told together with the present holder of the id.
            TNQ_CheckOutSegmentByOutSegIndex(reserved, key, stack.stackIndex, ctx);
            TNQ_ERROR(ctx, "fail to allocate out seg index![ucIsBackup = 0x%x], [ret = 0x%x]", 1u, Raw(reserved));
            ReleaseIfEmpty(*lsp, ctx);
            return Raw(reserved);
        }
    }
    if (!TNQ_COR_KOT_SrLabelStackCreate(stack, *lsp, ctx)) {
        if (!reserves) return TNQ_OK;
        // The stack would have owned the NHLFE id.
        TNQ_FreeIndex(stack.stackIndex, IndexType::OutSeg, ctx);
        ReleaseIfEmpty(*lsp, ctx);
        return Raw(TNQ_INDEX_OK);
    }
    TNQ_RefreshLspState(*lsp, ctx);
    // These are the same two values that IsCurrent compares, so a later smoothing does not see a
    // difference in bandwidth between the record and the LSP just built from it.
    lsp->bandwidth.auiBwStart[0] = bandwidth.auiBwStart[0];
    lsp->bandwidth.uiPir = bandwidth.uiPir;
    // The record holds no MTU, and the LSP has no out-segment to carry one: as on a new master, it takes that of its
    // tunnel, read back before it, until TEM's smoothing gives it its own.
    if (TNQ_SlaveTakesTunnelsMtu(*lsp)) {
        // Without a tunnel the MTU stays as the new block has it.
        if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp->key, ctx)) lsp->Mtu = tunnel->TnnlMtu;
    }
    return TNQ_OK;
}

TNQ_LSP_CB_S* TNQ_COR_KOT_SrLspCreate(const TNQ_LSP_KEY_S& key, uint32_t xcIndex, TNQ_LOCAL_S& ctx) {
    // An XC index can name one LSP only. The LSP that has it stays, and the record's LSP is not
    // built.
    if (const TNQ_LSP_CB_S* old = ctx.lsps.byXcIndex.Find(xcIndex)) {
        TNQ_REPORT_FAULT("old lsp id %d tunnel id %d, new lsp id %d tunnel id %d", old->key.lspId, old->key.tunnelId,
                         key.lspId, key.tunnelId);
        return nullptr;
    }
    // As with the NHLFE id, this decides who gives the index back: every failure path below frees
    // it only when it was reserved or taken over here.
    const bool reserves = !TNQ_IsRestoredPartnerIndex(xcIndex, IndexMode::Given, ctx);
    // A tunnel read back before the LSP holds the index of its slot for it, and the LSP takes it over.
    if (reserves && !TNQ_TakeOverHeldXcIndex(xcIndex, key.type, ctx)) {
        uint32_t index = xcIndex;
        const IndexResult reserved = TNQ_AllocLspXcIndex(index, IndexMode::Given, ctx);
        if (reserved != TNQ_INDEX_OK) {
            TNQ_REPORT_FAULT("ret %u, xc %u", Raw(reserved), xcIndex);
            TNQ_ERROR(ctx, "TNQ KOT Fail to allocate lsp_xc_index,[ret = 0x%x, xc=%u]", Raw(reserved), xcIndex);
            return nullptr;
        }
    }
    auto* lsp = TNQ_New<TNQ_LSP_CB_S>(MemClass::LspAndTunnel, ctx);
    if (!lsp) {
        if (reserves) TNQ_FreeIndex(xcIndex, IndexType::LspXc, ctx);
        return nullptr;
    }
    // The key and XC index are set before the links further down, because both trees find the
    // block by them.
    lsp->key = key;
    lsp->LspType = TNQ_LSP_TYPE_SRTE;
    lsp->LspXcIndex = xcIndex;
    lsp->LsrRole = NodeRole::Ingress;
    // The reverse index comes from the live reverse LSP and not from the record. If this LSP has
    // index 40 and its reverse 41, this one gets 41 and the reverse gets 40; without a reverse LSP
    // the field keeps its initial value.
    if (TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(key, ctx)) {
        lsp->RvsXcIndex = reverse->LspXcIndex;
        reverse->RvsXcIndex = xcIndex;
    }
    // If linking by key fails, the insert by XC index is not tried, so the block may be in neither
    // tree or in one. The clean-up therefore tests each tree on its own.
    if (!ctx.lsps.LinkByKey(*lsp) || !ctx.lsps.byXcIndex.Insert(*lsp)) {
        TNQ_REPORT_FAULT("ret %u", TNQ_ERR_FAILED);
        TNQ_COR_KOT_SrLspCreateAfter(*lsp, ctx);
        if (reserves) TNQ_FreeIndex(xcIndex, IndexType::LspXc, ctx);
        return nullptr;
    }
    // Counted only after both links hold, so the failure path above has no LSP counts to take
    // back.
    TNQ_IncreaseP2pLspCountAndLspCount(ctx);
    TNQ_IncreaseIngressLspCount(lsp->LspType, ctx);
    TNQ_RecountLspForDisplays(*lsp, ctx);
    // The time of the rebuild, since the record carries no creation time.
    lsp->LspCbCreateTime = KEW_SecondNow();
    return lsp;
}

void TNQ_COR_KOT_SrLspCreateAfter(TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // Compares the block itself and not just its key: when linking failed because another LSP has
    // this key or index, that LSP is what the lookup finds, and it must stay linked.
    if (ctx.lsps.TreeFor(lsp.key).Find(lsp.key) == &lsp) ctx.lsps.UnlinkByKey(lsp);
    if (ctx.lsps.byXcIndex.Find(lsp.LspXcIndex) == &lsp) ctx.lsps.byXcIndex.Erase(lsp);
    TNQ_RecountLspForDisplays(lsp, ctx);
    // The block goes last, after the recount has read it. The XC index is not freed here; that is
    // left to the caller, who knows whether it was reserved.
    TNQ_Delete(&lsp);
}

TNQ_SRTE_STACK_CB_S* TNQ_COR_KOT_SrLabelStackCreate(const TNQ_SRTE_LABEL_STACK_S& image, TNQ_LSP_CB_S& lsp,
                                                    TNQ_LOCAL_S& ctx) {
    // The old stack is released before the new one is allocated, so a failed allocation does not
    // bring it back.
    if (lsp.SrteLabeStack) TNQ_ReleaseSrTeLspCb(&lsp, nullptr, *lsp.SrteLabeStack, ctx);
    auto* stack = TNQ_New<TNQ_SRTE_STACK_CB_S>(MemClass::OutSegment, ctx);
    if (!stack) return nullptr;
    stack->LabelStackIndex = image.stackIndex;
    stack->lsp = &lsp;
    // Caps the count again so that the copy below stays within the array even for a caller that
    // has not checked it.
    stack->LabelNum = std::min<uint8_t>(image.ucLabelNum, TNQ_MAX_SRTE_LABELS);
    stack->Flag = TNQ_STACK_OF_LSP;
    // Any nonzero value becomes 1. A record that holds 2 therefore differs from the stack built
    // from it, and smoothing rewrites the record.
    stack->IsLabelDown = image.isLabelDown != 0;
    std::copy_n(image.labels.begin(), stack->LabelNum, stack->labels.begin());
    TNQ_AttachSrTeLspStack(lsp, *stack, ctx);
    // Linked by its index last, when the stack is filled in and attached, so that a lookup by
    // NHLFE id finds it complete.
    TNQ_LinkByIndex(*stack, ctx);
    TNQ_INFO(ctx, "TNQ KOT label state.FLAG=%u)", image.isLabelDown);
    return stack;
}

void TNQ_CheckOutSegmentByOutSegIndex(ZOBAN_POOL_RESULT result, const TNQ_LSP_KEY_S& key, uint32_t nhlfeId,
                                      TNQ_LOCAL_S& ctx) {
    const TNQ_OUT_SEGMENT_CB_S* outSeg = TNQ_FindOutSegCbByIndex(nhlfeId, ctx);
    // The id may be held by something other than an out-segment, or by an out-segment with no LSP;
    // then the shorter report names the new LSP alone.
    const TNQ_LSP_CB_S* owner = outSeg ? outSeg->lsp : nullptr;
    const Ipv4LspId given = key.Ipv4();
    if (!owner) {
        TNQ_REPORT_FAULT("ret=%u, index=%u, new Type[%u] [0x%x:%u:%u]", Raw(result), nhlfeId, Raw(key.type),
                         given.egress, key.tunnelId, key.lspId);
        return;
    }
    const TNQ_LSP_KEY_S& old = owner->key;
    // The old key's type decides which of its fields have meaning, so each case prints its own
    // set. The function only reports and changes nothing.
    switch (old.type) {
        case LspKeyType::P2p:
            TNQ_REPORT_FAULT("ret=%u, index=%u, old Type[%u] [0x%x:%u:%u], new Type[%u] [0x%x:%u:%u]", Raw(result),
                             nhlfeId, Raw(old.type), old.ipv4.egress, old.tunnelId, old.lspId, Raw(key.type),
                             given.egress, key.tunnelId, key.lspId);
            break;
        case LspKeyType::Ring:
            TNQ_REPORT_FAULT("ret=%u, index=%u, old Type[%u] Ring[%u:%u:%u], new Type[%u] [0x%x:%u:%u]", Raw(result),
                             nhlfeId, Raw(old.type), old.ring.RingId, old.ring.SinkNodeId, Raw(old.ring.lspType),
                             Raw(key.type), given.egress, key.tunnelId, key.lspId);
            break;
        default:
            TNQ_REPORT_FAULT("ret=%u, index=%u, old Type[%u] Bi[%u:%u] Static[%u], new Type[%u] [0x%x:%u:%u]",
                             Raw(result), nhlfeId, Raw(old.type), old.slsp.LspNameId, Raw(old.slsp.direction),
                             old.slsp.LspNameId, Raw(key.type), given.egress, key.tunnelId, key.lspId);
    }
}

Result TNQ_COR_KOT_SmoothSrLsp(const TNQ_KOT_SELECT_REC_S& record, TNQ_LOCAL_S& ctx) {
    TNQ_LSP_KEY_S key;
    const std::optional<KotTable> table = DecodeSrKey(record, key, ctx);
    if (!table) return TNQ_ERR_FAILED;
    const TNQ_LSP_CB_S* lsp = ctx.lsps.TreeFor(key).Find(key);
    if (!lsp) {
        TNQ_INFO(ctx, "%sCan not find srlsp, aging kot data.", KeyPrefix(key, ctx).c_str());
        // Deletes by the record's own key bytes, so the very record that was read is the one
        // removed, with no need to encode the key again.
        TNQ_BAS_KOT_DeleteRec(*table, record.keyLength, record.key, ctx);
        return TNQ_OK;
    }
    SrImage image;
    // A value that cannot be decoded is treated like one that differs: the live LSP is the
    // authority, and the record is written again from it.
    if (DecodeSrValue(record, image, ctx) == TNQ_OK && IsCurrent(image, *lsp)) return TNQ_OK;
    TNQ_INFO(ctx, "SR lsp kot and local data is not same, aging kot data");
    // The record is overwritten under the same key and not deleted, so no moment passes in which a
    // live LSP has no record because of this step.
    TNQ_COR_KOT_BackupSrLsp(*lsp, false, ctx);
    return TNQ_OK;
}
