// The order of a FESI channel's entries, and when two of them become one or share a message. An update is
// packed from the object's state at that moment, so of a burst of updates only one needs to stay, and a
// delete makes a waiting update needless.
#include "fes/merge.h"

#include <array>
#include <cstring>

namespace {

// Only the key is compared, not the operation, here as in the comparators below: an update and a
// delete of tunnel 5 compare equal, and that is what puts the pair before TNQ_MmgrFesiMsgMerge.
int TNQ_MmgrFesiMsgGrpTnnl(const FesiTunnelEntry& a, const FesiTunnelEntry& b) {
    return CompareInOrder(a.tunnelID, b.tunnelID);
}
int TNQ_MmgrFesiMsgGrpIlm(const FesiIlmEntry& a, const FesiIlmEntry& b) {
    // The in-label and in-interface belong to the key along with the cross-connect index. An LSP
    // whose in-label goes from 100 to 200 has two separate entries, so the delete of 100 cannot
    // swallow the update for 200.
    return CompareInOrder(a.LspXcIndex, b.LspXcIndex, a.LspType, b.LspType, a.InLabel, b.InLabel, a.InIfIndex,
                          b.InIfIndex);
}
// A P2P and a P2MP out-segment may carry the same indexes, when one LSP takes those that another has just
// freed: the LSP type keeps the one's entry from taking the place of the other's.
int TNQ_CompareFesMsgNhlfeKey(const FesiNhlfeEntry& a, const FesiNhlfeEntry& b) {
    // The FRR entry's id is part of the key too. Two entries for NHLFE 7 of LSP 3, one with FRR id
    // 9 and one with FRR id 0, are different entries and both stay queued, so the engine still
    // hears about id 9.
    return CompareInOrder(a.uiNhlfeID, b.uiNhlfeID, a.LspXcIndex, b.LspXcIndex, a.frrNhlfeId, b.frrNhlfeId, a.LspType,
                          b.LspType);
}
int TNQ_MmgrFesiMsgGrpSmth(const TNQ_FESI_SMOOTH_USER_DATA_S& a, const TNQ_FESI_SMOOTH_USER_DATA_S& b) {
    return CompareInOrder(a.usTableId, b.usTableId);
}
int TNQ_MmgrFesiMsgGrpCtrl(const FesiControlEntry& a, const FesiControlEntry& b) {
    return CompareInOrder(a.usTableId, b.usTableId);
}
// Says "greater" whichever way round the two are given, so one answer cannot replace another: each
// request gets its own reply, even when two replies have the same content.
int TNQ_MmgrFesiMsgGrpAck(const FesiAnswerEntry&, const FesiAnswerEntry&) { return 1; }
int TNQ_MmgrFesiMsgGrpTnnlGrp(const FesiTunnelGroupEntry& a, const FesiTunnelGroupEntry& b) {
    return CompareInOrder(a.groupIndex, b.groupIndex);
}
int TNQ_MmgrFesiMsgGrpRing(const FesiRingEntry& a, const FesiRingEntry& b) {
    return CompareInOrder(a.ringId, b.ringId);
}
int TNQ_MmgrFesiMsgGrpRingLsp(const FesiRingLspEntry& a, const FesiRingLspEntry& b) {
    return CompareInOrder(a.ringId, b.ringId, a.sinkNodeId, b.sinkNodeId);
}
int TNQ_MmgrFesiMsgGrpRingVirtulNde(const FesiRingVirtualNodeEntry& a, const FesiRingVirtualNodeEntry& b) {
    return CompareInOrder(a.ringId, b.ringId, a.virtualNodeId, b.virtualNodeId);
}
int TNQ_CompareFesMsgRingNextNodeKey(const FesiRingNextNodeEntry& a, const FesiRingNextNodeEntry& b) {
    return CompareInOrder(a.ringId, b.ringId, a.direction, b.direction);
}
int TNQ_MmgrFesiMsgGrpStaticLsp(const FesiStaticLspEntry& a, const FesiStaticLspEntry& b) {
    // The key type comes first because a name id is compared only within its own type: id 4 of one
    // type and id 4 of another are different LSPs. The direction keeps the two halves of a
    // bidirectional LSP apart.
    return CompareInOrder(a.keyType, b.keyType, a.id.LspNameId, b.id.LspNameId, a.id.direction, b.id.direction);
}
// The attributes of a P2P and of a P2MP LSP live in tables of their own, and one LSP may take the XC index that
// another has just freed: the XC type keeps the one's delete from taking the place of the other's.
int TNQ_MmgrFesiMsgGrpXcAttr(const FesiXcAttrEntry& a, const FesiXcAttrEntry& b) {
    return CompareInOrder(a.uiLspXcIndex, b.uiLspXcIndex, a.ucLspXcType, b.ucLspXcType);
}
int TNQ_MmgrFesiMsgGrpReverse(const FesiReverseLspEntry& a, const FesiReverseLspEntry& b) {
    return CompareInOrder(a.uiRvsLspXcIndex, b.uiRvsLspXcIndex);
}
int TNQ_MmgrFesiMsgGrpGmplsUni(const FesiGmplsUniEntry& a, const FesiGmplsUniEntry& b) {
    return CompareInOrder(a.uniIfIndex, b.uniIfIndex);
}
int TNQ_CompareFesMsgSrTeLabelStackKey(const FesiLabelStackEntry& a, const FesiLabelStackEntry& b) {
    // The LSP index is part of the key, so one stack index held by two LSPs makes two entries, and
    // the delete for one LSP leaves the other's update in the queue.
    return CompareInOrder(a.uiLabelStackIndex, b.uiLabelStackIndex, a.uiLspXcIndex, b.uiLspXcIndex);
}
int TNQ_CompareFesMsgSrTeIlmKey(const FesiSrTeIlmEntry& a, const FesiSrTeIlmEntry& b) {
    return CompareInOrder(a.uiStickLabel, b.uiStickLabel, a.uiLspXcIndex, b.uiLspXcIndex);
}
int TNQ_CompareFesMsgSrhIidKey(const FesiSrhIidEntry& a, const FesiSrhIidEntry& b) { return CompareIpv6(a.sid, b.sid); }
int TNQ_CompareFesMsgSrhSidStackKey(const FesiSidStackEntry& a, const FesiSidStackEntry& b) {
    return CompareInOrder(a.uiSidStackIndex, b.uiSidStackIndex, a.uiLspXcIndex, b.uiLspXcIndex);
}
int TNQ_MmgrFesiMsgGrpAssTnlGrp(const FesiAssociatedGroupEntry& a, const FesiAssociatedGroupEntry& b) {
    return TNQ_CompareAssociateTunnelKey(a.key, b.key);
}
int TNQ_MmgrFesiMsgGrpSrtpRmtLabel(const FesiRemoteLabelEntry& a, const FesiRemoteLabelEntry& b) {
    return TNQ_CompareSrTpRemoteLabelKey(a.uiRemoteLabel, b.uiRemoteLabel);
}
int TNQ_MmgrFesiMsgGrpBindingSid(const FesiBindingSidEntry& a, const FesiBindingSidEntry& b) {
    return CompareInOrder(a.uiBindingSid, b.uiBindingSid);
}

using AnyComparator = int(const TNQ_FESI_USER_DATA_S& a, const TNQ_FESI_USER_DATA_S& b);

// Declared without a body, as it is used only inside decltype: it lets the compiler read the entry
// type from a comparator's signature, so a comparator need not be listed together with its type.
template <class Entry>
Entry EntryTypeOf(int (*)(const Entry&, const Entry&));

// Gives every comparator the one signature that the table can hold. The downcast is unchecked and
// valid only if both arguments really are of this Entry; TNQ_MmgrFesiCompare ensures that by
// comparing the kinds before it calls.
template <auto Compare, class Entry = decltype(EntryTypeOf(Compare))>
int Typed(const TNQ_FESI_USER_DATA_S& a, const TNQ_FESI_USER_DATA_S& b) {
    return Compare(static_cast<const Entry&>(a), static_cast<const Entry&>(b));
}

// Puts each comparator at the kind of the entries that it takes.
template <auto... Compare>
constexpr auto ByKind() {
    // One slot more than there are comparators, all null at first. The index is the entry's kKind
    // and not its place in the list, so the list may be in any order. Two comparators for one kind
    // would share a slot, and the later one would win.
    std::array<AnyComparator*, sizeof...(Compare) + 1> table{};
    ((table[Raw(decltype(EntryTypeOf(Compare))::kKind)] = Typed<Compare>), ...);
    return table;
}

// Built at compile time, so a kind number beyond the table's end stops the build instead of
// writing out of bounds. A new entry kind needs its comparator in this list and a case in
// TNQ_MmgrFesiHash that agrees with it.
constexpr auto g_TnqMmgrFesiCompareTable =
    ByKind<TNQ_MmgrFesiMsgGrpTnnl, TNQ_MmgrFesiMsgGrpIlm, TNQ_CompareFesMsgNhlfeKey, TNQ_MmgrFesiMsgGrpSmth,
           TNQ_MmgrFesiMsgGrpCtrl, TNQ_MmgrFesiMsgGrpAck, TNQ_MmgrFesiMsgGrpTnnlGrp, TNQ_MmgrFesiMsgGrpRing,
           TNQ_MmgrFesiMsgGrpRingLsp, TNQ_MmgrFesiMsgGrpRingVirtulNde, TNQ_CompareFesMsgRingNextNodeKey,
           TNQ_MmgrFesiMsgGrpStaticLsp, TNQ_MmgrFesiMsgGrpXcAttr, TNQ_MmgrFesiMsgGrpReverse, TNQ_MmgrFesiMsgGrpGmplsUni,
           TNQ_CompareFesMsgSrTeLabelStackKey, TNQ_CompareFesMsgSrTeIlmKey, TNQ_CompareFesMsgSrhIidKey,
           TNQ_CompareFesMsgSrhSidStackKey, TNQ_MmgrFesiMsgGrpAssTnlGrp, TNQ_MmgrFesiMsgGrpSrtpRmtLabel,
           TNQ_MmgrFesiMsgGrpBindingSid>();

// An NHLFE delete may remove only one of the out-segment's two entries. What it leaves in place still
// needs the older entry: the main one its update, and either one its own delete.
bool Supersedes(const FesiNhlfeEntry& deletion, uint16_t oldCode, const FesiNhlfeEntry& older) {
    // The older entry is an update here. If only the FRR entry is deleted, the main one lives on
    // and may still need that update, so both messages go out; if the main entry is deleted, the
    // update can be dropped.
    if (oldCode != FESI_OPER_DELETE) return deletion.DeletesMain();
    // On bools, >= reads as "covers". Older deletes main, newer deletes only FRR: 0 >= 1 is false
    // and both stay. Older deletes main, newer deletes both: 1 >= 1 and 1 >= 0 hold, so the newer
    // one is enough.
    return deletion.DeletesMain() >= older.DeletesMain() && deletion.DeletesFrr() >= older.DeletesFrr();
}

bool LeavesWorkUndone(uint32_t newOper, const TNQ_FESI_USER_DATA_S& newer, uint32_t oldOper,
                      const TNQ_FESI_USER_DATA_S& older) {
    // The operation is tested first, since the casts are valid only for NHLFE entries. The older
    // entry is cast on the strength of the newer one's type, so the two must already have compared
    // equal, which implies the same kind.
    return newOper == MakeOper(FESI_OBJ_NHLFE, FESI_OPER_DELETE) &&
           !Supersedes(static_cast<const FesiNhlfeEntry&>(newer), OperTlvType(oldOper),
                       static_cast<const FesiNhlfeEntry&>(older));
}

template <class Entry>
const Entry& As(const TNQ_FESI_USER_DATA_S& entry) {
    return static_cast<const Entry&>(entry);
}

uint32_t HashSid(FesiEntryKind kind, const Ipv6Addr& sid) {
    std::array<uint32_t, 4> words{};
    // Copied bytewise, as the address need not be aligned for 32-bit reads. Its 16 bytes fill the
    // four words exactly. Byte order does not matter, because the hash is only compared with
    // others made the same way.
    std::memcpy(words.data(), sid.data(), sid.size());
    return HashFields(kind, words[0], words[1], words[2], words[3]);
}

}  // namespace

int TNQ_MmgrFesiCompare(const TNQ_FESI_USER_DATA_S& a, const TNQ_FESI_USER_DATA_S& b) {
    // Kinds are ordered before keys, so entries of one kind stand together, and the typed
    // comparators below see only pairs of their own type.
    if (a.uiKind != b.uiKind) return a.uiKind < b.uiKind ? -1 : 1;
    const uint32_t kind = Raw(a.uiKind);
    // A kind outside the table, or one whose slot is empty, has no comparator. Entries of such a
    // kind all count as equal, which agrees with the default case of the hash.
    AnyComparator* compare = kind < g_TnqMmgrFesiCompareTable.size() ? g_TnqMmgrFesiCompareTable[kind] : nullptr;
    return compare ? compare(a, b) : 0;
}

// Of fields that each kind's order looks at, so that entries that compare equal hash alike. An answer is equal
// to nothing and never looked up.
uint32_t TNQ_MmgrFesiHash(const TNQ_FESI_USER_DATA_S& entry) {
    const FesiEntryKind kind = entry.uiKind;
    switch (kind) {
        case FesiEntryKind::Tunnel: return HashFields(kind, As<FesiTunnelEntry>(entry).tunnelID);
        case FesiEntryKind::Ilm: {
            const auto& ilm = As<FesiIlmEntry>(entry);
            // Leaves out the LSP type and the in-interface. That is allowed: two entries that
            // differ only there land on the same hash, and the comparator then tells them apart.
            // The reverse, hashing a field that the comparator ignores, would make equal entries
            // miss each other.
            return HashFields(kind, ilm.LspXcIndex, ilm.InLabel);
        }
        case FesiEntryKind::Nhlfe: {
            const auto& nhlfe = As<FesiNhlfeEntry>(entry);
            return HashFields(kind, nhlfe.uiNhlfeID, nhlfe.LspXcIndex);
        }
        case FesiEntryKind::Smooth:
        case FesiEntryKind::Control: return HashFields(kind, entry.usTableId);
        case FesiEntryKind::TunnelGroup: return HashFields(kind, As<FesiTunnelGroupEntry>(entry).groupIndex);
        case FesiEntryKind::Ring: return HashFields(kind, As<FesiRingEntry>(entry).ringId);
        case FesiEntryKind::RingLsp: return HashFields(kind, As<FesiRingLspEntry>(entry).ringId);
        case FesiEntryKind::RingVirtualNode: return HashFields(kind, As<FesiRingVirtualNodeEntry>(entry).ringId);
        case FesiEntryKind::RingNextNode: return HashFields(kind, As<FesiRingNextNodeEntry>(entry).ringId);
        case FesiEntryKind::StaticLsp: {
            const auto& lsp = As<FesiStaticLspEntry>(entry);
            return HashFields(kind, lsp.keyType, lsp.id.LspNameId, lsp.id.direction);
        }
        // The XC type is not hashed, so a P2P and a P2MP entry with the same index collide and are
        // separated by the comparator.
        case FesiEntryKind::XcAttr: return HashFields(kind, As<FesiXcAttrEntry>(entry).uiLspXcIndex);
        case FesiEntryKind::ReverseLsp: return HashFields(kind, As<FesiReverseLspEntry>(entry).uiRvsLspXcIndex);
        case FesiEntryKind::GmplsUni: return HashFields(kind, As<FesiGmplsUniEntry>(entry).uniIfIndex);
        case FesiEntryKind::SrTeLabelStack: {
            const auto& stack = As<FesiLabelStackEntry>(entry);
            return HashFields(kind, stack.uiLabelStackIndex, stack.uiLspXcIndex);
        }
        case FesiEntryKind::SrTeIlm: {
            const auto& ilm = As<FesiSrTeIlmEntry>(entry);
            return HashFields(kind, ilm.uiStickLabel, ilm.uiLspXcIndex);
        }
        case FesiEntryKind::SrhIid: return HashSid(kind, As<FesiSrhIidEntry>(entry).sid);
        case FesiEntryKind::SrhSidStack: {
            const auto& stack = As<FesiSidStackEntry>(entry);
            return HashFields(kind, stack.uiSidStackIndex, stack.uiLspXcIndex);
        }
        case FesiEntryKind::AssociatedGroup: {
            const TNQ_ASSOCI_TNL_GRP_KEY_S& key = As<FesiAssociatedGroupEntry>(entry).key;
            return HashFields(kind, key.OriginalFtid, key.SplitFtid);
        }
        case FesiEntryKind::SrTpRemoteLabel: return HashFields(kind, As<FesiRemoteLabelEntry>(entry).uiRemoteLabel);
        case FesiEntryKind::BindingSid: return HashFields(kind, As<FesiBindingSidEntry>(entry).uiBindingSid);
        // Answers end up here, as do kinds without a case of their own, so all entries of such a
        // kind share one hash.
        default: return HashFields(kind);
    }
}

Merge TNQ_MmgrFesiMsgMerge(uint32_t newOper, TNQ_FESI_USER_DATA_S& newer, uint32_t oldOper, TNQ_FESI_USER_DATA_S& older,
                           TNQ_LOCAL_S& ctx) {
    const uint16_t type = OperMsgType(newOper);
    bool merges = false;
    if (newOper == oldOper) {
        // The same operation twice: for an object the newer entry is enough, as the two name the
        // same object. Other messages must also be about the same table, or one table's message
        // would stand in for another's.
        merges = fesi::IsObject(type) || newer.usTableId == older.usTableId;
    } else if (fesi::IsObject(type) && type != FESI_OBJ_GMPLS_UNI) {
        // Only a delete after an update merges. An update after a delete must keep both, because
        // the engine has to drop the old object before it gets the new one.
        merges = OperTlvType(newOper) == FESI_OPER_DELETE && OperTlvType(oldOper) == FESI_OPER_UPDATE;
    } else {
        // Reached when the operations differ and the message is not about an object, or is about a
        // GMPLS UNI. There even a delete leaves an earlier update in the queue.
        return Merge::KeepBoth;
    }

    // The NHLFE check can only veto a merge that the rules above allow; it cannot bring one about.
    const Merge verdict = MergeIf(merges && !LeavesWorkUndone(newOper, newer, oldOper, older));
    TNQ_INFO(ctx, "The msg need to be %s, [uiRet = %d], [uiCurrOper = 0x%x], [uiPrevOper = 0x%x].",
             verdict == Merge::KeepNewer ? "merger" : "unmerged", Raw(verdict), newOper, oldOper);
    return verdict;
}

Verdict TNQ_MmgrFesiIsNeedPackTlv(uint32_t nextOper, const TNQ_FESI_USER_DATA_S& next, uint32_t firstOper,
                                  const TNQ_FESI_USER_DATA_S& first, TNQ_LOCAL_S& ctx) {
    // The message header has room for a single table id, so TLVs share a message only within one
    // table. Object types may be mixed, such as an ILM and an NHLFE of the same table, but a
    // control message travels alone.
    const Verdict verdict = YesIf(fesi::IsObject(OperMsgType(nextOper)) && fesi::IsObject(OperMsgType(firstOper)) &&
                                  next.usTableId == first.usTableId);
    TNQ_INFO(ctx, "This msg pack tlv(uiCurrOper:0x%x, uiPrevOper:0x%x, uiRet:0x%x)", nextOper, firstOper, Raw(verdict));
    return verdict;
}
