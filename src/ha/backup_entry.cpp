// Making and comparing the backup's send entries. Two entries are equal when they are about the same
// thing; whether the newer then replaces the older is the merge callback's business.
#include "ha/backup_entry.h"

#include "ha/backup_tlvs.h"
#include "slspm/static_lsp.h"

namespace {

// Matches nothing, not even itself.
constexpr int kNeverEqual = 1;

constexpr char kNoControlEntry[] = "Alloc use data failed for tnqhai msg.";

// The result is null when the allocation fails, so a caller must test it before filling fields.
// The text goes in as an argument of "%s" and is never read as a format itself.
template <class Entry>
Entry* NewOrReport(Channel channel, HaiKind kind, const char* failure, TNQ_LOCAL_S& ctx) {
    auto* entry = TNQ_NewHaiEntry<Entry>(channel, kind, ctx);
    if (!entry) TNQ_HAI_ERROR(ctx, ErrorType::AllocEntry, "%s", failure);
    return entry;
}

HaiIdEntry* NewIdEntry(Channel channel, HaiKind kind, uint32_t id, const char* failure, TNQ_LOCAL_S& ctx) {
    auto* entry = NewOrReport<HaiIdEntry>(channel, kind, failure, ctx);
    if (entry) entry->key = id;
    return entry;
}

// A segment's index names it by itself. The XC index must then stay out of the comparison, because the
// answer to a release may come when the LSP can no longer be found by its key.
int TNQ_CompareLspXcKey(const HaiLspEntry& a, const HaiLspEntry& b) {
    if (int order = CompareInOrder(a.outSegIndex, b.outSegIndex, a.inSegIndex, b.inSegIndex)) return order;
    // One IPv6 entry is enough to bring in the key type and the XC index, so the result does not
    // depend on which entry comes first. An IPv6 entry therefore never equals one of another key
    // type, even on the same segments.
    if (IsIpv6(a.keyType) || IsIpv6(b.keyType)) return CompareInOrder(a.keyType, b.keyType, a.xcIndex, b.xcIndex);
    // Both entries have the same indexes by now, so looking at `a` is enough. With out segment 7
    // in both, XC indexes 3 and 9 still compare equal; with both segments invalid, 3 and 9 differ.
    const bool namesSegment = a.outSegIndex != TNQ_INVALID_INDEX || a.inSegIndex != TNQ_INVALID_INDEX;
    return namesSegment ? 0 : CompareInOrder(a.xcIndex, b.xcIndex);
}

// Stricter than the comparison for an LSP: the XC index counts even when a segment is named, so
// the same leaf under two XC indexes makes two entries. `leafOwner` takes no part.
int TNQ_CompareLspLeafKey(const HaiLspEntry& a, const HaiLspEntry& b) {
    return CompareInOrder(a.xcIndex, b.xcIndex, a.outSegIndex, b.outSegIndex, a.inSegIndex, b.inSegIndex, a.leaf.role,
                          b.leaf.role, a.leaf.address, b.leaf.address, a.crcRouter, b.crcRouter, a.keyType, b.keyType);
}

// `crcErrType` is left out, so two errors of different type from one router on one LSP count as
// the same thing.
int CompareCrcRouter(const HaiLspEntry& a, const HaiLspEntry& b) {
    return CompareInOrder(a.xcIndex, b.xcIndex, a.crcRouter, b.crcRouter);
}

int CompareXcIndex(const HaiLspEntry& a, const HaiLspEntry& b) { return CompareInOrder(a.xcIndex, b.xcIndex); }

int TNQ_CompareBatchTask(const HaiBatchTaskEntry& a, const HaiBatchTaskEntry& b) {
    return CompareInOrder(a.task.type, b.task.type, a.task.ifIndex, b.task.ifIndex);
}

// Only what the release was about counts. The return code, the release flag and the transaction
// number in `value` may differ between equal entries.
int TNQ_CompareRelLspAckKey(const HaiRelLspAnswerEntry& a, const HaiRelLspAnswerEntry& b) {
    if (int order = TNQ_CompareLspKey(a.answer.key, b.answer.key)) return order;
    return CompareInOrder(a.answer.OutSegIndex, b.answer.OutSegIndex, a.answer.InSegIndex, b.answer.InSegIndex);
}

int TNQ_CompareSyncLspAckKey(const HaiSyncLspAnswerEntry& a, const HaiSyncLspAnswerEntry& b) {
    if (int order = TNQ_CompareLspKey(a.key, b.key)) return order;
    return TNQ_CompareOutSegmentKey(a.outSeg, b.outSeg);
}

int ComparePair(const HaiPairEntry& a, const HaiPairEntry& b) {
    return CompareInOrder(a.key, b.key, a.second, b.second);
}

int CompareSocket(const HaiSocketEntry& a, const HaiSocketEntry& b) {
    return CompareInOrder(a.handle, b.handle, a.socketId, b.socketId);
}

// The cast is unchecked. `Entry` must be the type that the kind's entries are made with, or a base
// of it, and both entries must already be known to have the same kind.
template <class Entry>
int ByEntry(int (*compare)(const Entry&, const Entry&), const HaiEntry& a, const HaiEntry& b) {
    return compare(a.As<Entry>(), b.As<Entry>());
}

template <class Key>
int ByKey(int (*compare)(const Key&, const Key&), const HaiEntry& a, const HaiEntry& b) {
    return compare(a.As<HaiKeyEntry<Key>>().key, b.As<HaiKeyEntry<Key>>().key);
}

// The kinds from binding SIDs on, and any kind that is not known.
int TNQ_MmgrTnqHaiCompareExt(const HaiEntry& a, const HaiEntry& b) {
    switch (a.kind) {
        using enum TNQHAI_SEND_ENTRY_KIND_E;
        case BindingSid: return ByKey(CompareValues<uint32_t>, a, b);
        case RelLspAnswer: return ByEntry(TNQ_CompareRelLspAckKey, a, b);
        case SyncLspAnswer: return ByEntry(TNQ_CompareSyncLspAckKey, a, b);
        case Socket: return ByEntry(CompareSocket, a, b);
        case SelfPingCap:
        case SelfPingResult: return ByKey(TNQ_CompareLspKey, a, b);
        case SelfPingWhiteList: return ByKey(CompareValues<SelfPingWhiteListKey>, a, b);
        // Kind Answer ends up here, so two waiting answers never match, even with the same
        // transaction number. The result is 1 whichever entry comes first, so it means "different"
        // and gives no order.
        default: return kNeverEqual;
    }
}

}  // namespace

int TNQ_MmgrTnqHaiCompare(const HaiEntry& a, const HaiEntry& b) {
    // This must come before the casts below, which rely on both entries having one type. It also
    // keeps a Tunnel and a Session entry with the same tunnel key apart.
    if (a.kind != b.kind) return CompareInOrder(a.kind, b.kind);
    switch (a.kind) {
        using enum TNQHAI_SEND_ENTRY_KIND_E;
        case Batch:
        // Content is ignored, so a zeroed probe is enough to match one of these. A batch start and
        // a batch end are both Header and compare equal here; a cancel tells them apart by the
        // operation word it passes with the probe.
        case Header: return 0;
        case Tunnel:
        case Session: return ByKey(TNQ_CompareTunnelKey, a, b);
        case Lsp: return ByEntry(TNQ_CompareLspXcKey, a, b);
        case Leaf: return ByEntry(TNQ_CompareLspLeafKey, a, b);
        case CrcRouter: return ByEntry(CompareCrcRouter, a, b);
        // These entries are HaiSrTeLspEntry, read here through their base HaiLspEntry; the stack
        // index and the saved LSP are not compared.
        case SrTeLsp: return ByEntry(CompareXcIndex, a, b);
        case Interface:
        case TunnelGroup:
        case BiSlspReqNode:
        case BiSlsp:
        case StaticCrLsp:
        case RingBw:
        case DataLink:
        // BiSlspReqNode entries are pairs, but only their first half, the LSP name id, is
        // compared. Two requests for one LSP name with different tunnel names are equal.
        case StickLabel: return ByKey(CompareValues<uint32_t>, a, b);
        case BatchTaskEnd: return ByEntry(TNQ_CompareBatchTask, a, b);
        case RingAps:
        case RingOam: return ByEntry(ComparePair, a, b);
        case EgressOam: return ByKey(TNQ_CompareLspKey, a, b);
        case SrhIid: return ByKey(TNQ_SRH_CompareSidKey, a, b);
        case AssociatedGroup: return ByKey(TNQ_CompareAssociateTunnelKey, a, b);
        default: return TNQ_MmgrTnqHaiCompareExt(a, b);
    }
}

// The in segment comes before the out segment here, the reverse of the fields' order, and the
// compiler cannot notice a swap. `leafOwner` and `releasedLsp` are not filled in.
HaiLspEntry* TNQ_CreateRbLspUserData(Channel channel, uint32_t xcIndex, uint32_t inSegIndex, uint32_t outSegIndex,
                                     const TNQ_LEAF_KEY_S* leaf, const TNQ_CRC_ROUTER_INFO_S* router,
                                     LspKeyType keyType, TNQ_LOCAL_S& ctx) {
    auto* entry =
        NewOrReport<HaiLspEntry>(channel, HaiKind::Lsp, "Alloc use data failed for real backup lsp msg.", ctx);
    if (!entry) return nullptr;
    entry->keyType = keyType;
    entry->xcIndex = xcIndex;
    entry->outSegIndex = outSegIndex;
    entry->inSegIndex = inSegIndex;
    // A router with LSR id 0 counts as none, and the entry then stays of kind Lsp unless a leaf is
    // given.
    if (router && router->LsrId != 0) {
        entry->kind = HaiKind::CrcRouter;
        entry->crcRouter = router->LsrId;
        entry->crcErrType = router->CrcErrType;
    }
    // This comes after the router so that a leaf decides the kind when both are given. The
    // router's fields stay filled, and the comparison of leaves takes the router's id into
    // account.
    if (leaf) {
        entry->kind = HaiKind::Leaf;
        entry->leaf = *leaf;
    }
    return entry;
}

// The caller's kind decides how the entry is matched: as Header it equals any other Header entry
// whatever its `value`, as Answer it equals none.
HaiControlEntry* TNQ_CreateTnqHaiHeaderUserData(Channel channel, uint32_t value, HaiKind kind, TNQ_LOCAL_S& ctx) {
    auto* entry = NewOrReport<HaiControlEntry>(channel, kind, kNoControlEntry, ctx);
    if (entry) entry->value = value;
    return entry;
}

HaiBatchTaskEntry* TNQ_CreateBatchTaskEndUserData(Channel channel, const BatchTask& task, TNQ_LOCAL_S& ctx) {
    auto* entry = NewOrReport<HaiBatchTaskEntry>(channel, HaiKind::BatchTaskEnd, kNoControlEntry, ctx);
    // The inherited `value` stays zero here; it has no part in comparing batch tasks.
    if (entry) entry->task = task;
    return entry;
}

HaiIdEntry* TNQ_CreateRbIfCbUserData(Channel channel, uint32_t ifIndex, TNQ_LOCAL_S& ctx) {
    return NewIdEntry(channel, HaiKind::Interface, ifIndex, "Alloc use data failed for real backup if cb msg.", ctx);
}

HaiIdEntry* TNQ_CreateRbBindingSidUserData(Channel channel, uint32_t bindingSid, TNQ_LOCAL_S& ctx) {
    return NewIdEntry(channel, HaiKind::BindingSid, bindingSid, "Alloc use data failed", ctx);
}

HaiIdEntry* TNQ_CreateRbStaticCrLspInfoUserData(Channel channel, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    return NewIdEntry(channel, HaiKind::StaticCrLsp, lspNameId,
                      "Alloc use data failed for real backup static cr-lsp information msg.", ctx);
}

// A static CR-LSP entry may carry the same name id; the kind alone keeps the two apart.
HaiIdEntry* TNQ_CreateRbBiSLspInfoUserData(Channel channel, uint32_t lspNameId, TNQ_LOCAL_S& ctx) {
    return NewIdEntry(channel, HaiKind::BiSlsp, lspNameId,
                      "Alloc use data failed for real backup bistatic lsp information msg.", ctx);
}

HaiPairEntry* TNQ_CreateRbBiSLspReqUserData(Channel channel, const TNQ_SLSPM_REQ_NODE_S& node, TNQ_LOCAL_S& ctx) {
    auto* entry = NewOrReport<HaiPairEntry>(channel, HaiKind::BiSlspReqNode,
                                            "Alloc use data failed for real backup bistatic lsp requery msg.", ctx);
    if (!entry) return nullptr;
    entry->key = node.LspNameId;
    // Carried along with the entry, but not part of what identifies it.
    entry->second = node.TnlNameId;
    return entry;
}

void TNQ_SaveSrTeLspKeyOnUserData(ReleasedLsp& saved, const TNQ_LSP_CB_S& lsp) {
    // Every field is assigned, so nothing of an earlier save remains. The stacks are kept as
    // flags, not pointers, and the SID flag needs both an IPv6 key and `Ipv6SIDLsp`.
    saved = {
        .key = lsp.key,
        .LsrRole = lsp.LsrRole,
        .hasLabelStack = lsp.SrteLabeStack != nullptr,
        .hasSidStack = lsp.key.IsIpv6() && lsp.Ipv6SIDLsp,
    };
}
