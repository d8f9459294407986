// The packers of the answers and updates to subscribers. Each finds its tunnel or LSP again by key, so
// that what the subscriber is told is the state at the moment the message leaves.
//
// An LSP answer is measured before it is written, and refused whole where it does not fit. The branches
// of a P2MP LSP that do not fit after the main TLV follow in messages of their own, each with a new
// head; the entry keeps the pack state, the fragment stage and number, and the key of the next branch.
#include "client/feature_codec.h"
#include "client/subs_codec.h"
#include "client/subscription.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/srte.h"
#include "store/tunnel.h"
#include "tnq/segment_routing.h"

namespace {

// Turns a queued subscription entry into bytes in a TlvWriter. Dispatchers at the end choose a
// packer by TLV type, for a message or for a bare TLV. LSP packers meet in PackLspTlv, which parts
// ring LSPs from linear ones; the linear path looks up the LSP, sums its length and only then
// writes. A P2MP answer then goes through Finish or Cut, which record in the entry whether another
// message must follow. That state lives in the entry between calls, so First has to be packed
// before Continued.
constexpr size_t kMaxLabels = 11;
constexpr size_t kMaxSids = 10;
constexpr uint16_t kCrcAnswer = TLV_TNQI_SUBS_LSP_CRC_INFO_RSP;

using Entry = TNQI_SUBS_UPDATE_ENTRY_S;

// These two key types make the unsubscribe answer 16 bytes longer: 72 bytes against 56, before
// user data.
bool IsIpv6Key(SubscriptionLspKeyType type) {
    return type == SubscriptionLspKeyType::Srh || type == SubscriptionLspKeyType::Ipv6;
}

size_t UserDataLength(const Entry& entry) { return TNQ_UserDataValueLength(entry.UserData()); }

// Bounds the count for measuring only. The writer bounds the same stack by TNQ_MAX_SRTE_LABELS, so
// the two limits must agree, or a longer stack would be measured at one size and written at
// another.
size_t LabelCount(const TNQ_SRTE_STACK_CB_S& stack, TNQ_LOCAL_S& ctx) {
    if (stack.LabelNum <= kMaxLabels) return stack.LabelNum;
    TNQ_ERROR(ctx, "Encode for tlv SubsLspAck ucLabelNum is error. (ucLabelNum=%u)", stack.LabelNum);
    TNQ_REPORT_FAULT();
    return kMaxLabels;
}

// An update or change wins over a deletion when operCode holds both bits, so the longer form is
// counted. Keys other than P2MP, and subscribers without the downstream option, add nothing.
size_t TNQ_CalcLenForSubsP2mpDS(const Entry& entry) {
    if (entry.key.usLspKeyType != SubscriptionLspKeyType::P2mp || !(entry.options & TNQ_SUBS_OPTION_DOWNSTREAM))
        return 0;
    if (entry.operCode & (TNQ_OUT_SEG_OPER_UPDATED | TNQ_OUT_SEG_OPER_CHANGED)) return TNQ_SUBS_P2MP_DS_LEN;
    if (entry.operCode & (TNQ_OUT_SEG_OPER_DELETED | TNQ_OUT_SEG_OPER_SECOND_KEY)) return 16;
    return 0;
}

// Each option adds its own part. The leaf lists take two words beyond the leaves themselves: with
// three leaves the first part is 4 * (3 + 2) = 20 bytes, and an egress filter brings the sum to
// 32.
size_t TNQ_CalcLenForSubsP2mpInfo(const Entry& entry, const TNQ_LSP_CB_S& lsp) {
    size_t length = 0;
    if (entry.options & TNQ_SUBS_OPTION_LEAVES) length += sizeof(be32) * (TNQ_CalcLspLeaf(lsp) + 2);
    if (entry.options & TNQ_SUBS_OPTION_EGRESS_FILTER) length += 12;
    if (entry.options & TNQ_SUBS_OPTION_LOCAL_LEAVES) length += sizeof(be32) * (TNQ_CalcLspLocalLeaf(lsp) + 2);
    return length + TNQ_CalcLenForSubsP2mpDS(entry);
}

// The two conditions are independent and may both hold: a P2P LSP at its egress that is also SR-TE
// over IPv6 counts 12 + 24 = 36 bytes.
size_t TNQ_CalcLenForTTSI(const TNQ_LSP_CB_S& lsp) {
    const LspKeyType type = lsp.key.type;
    size_t length = 0;
    if ((type == LspKeyType::P2p || type == LspKeyType::BiStatic || type == LspKeyType::StaticCr) &&
        lsp.LsrRole == NodeRole::Egress) {
        length += 12;
    }
    if (lsp.Is(TNQ_LSP_TYPE_SRTE)) length += lsp.Is(TNQ_LSP_TYPE_IPV6) ? 24 : 12;
    return length;
}

// Eight bytes for the stack and 16 for each label, so three labels take 8 + 48 = 56. An SR-TE LSP
// without a stack takes no room, as no stack TLV is written for it.
size_t TNQ_CalcLenForSubsLabelStack(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_SRTE) || !lsp.SrteLabeStack) return 0;
    return 8 + 16 * LabelCount(*lsp.SrteLabeStack, ctx);
}

// Two SIDs take 8 + 2 * 28 = 64 bytes. Unlike the label count, a count above kMaxSids is reported
// but still measured in full.
size_t TNQ_CalcLenForSubsIpv6SIDStack(const TNQ_LSP_CB_S& lsp) {
    if (lsp.key.type != LspKeyType::Srh || !lsp.Ipv6SIDLsp) return 0;
    if (lsp.Ipv6SIDLsp->SIDNum > kMaxSids) TNQ_REPORT_FAULT("SID count %u", lsp.Ipv6SIDLsp->SIDNum);
    return 8 + 28 * size_t{lsp.Ipv6SIDLsp->SIDNum};
}

// The tunnel is the one whose key TLV the answer carries, as the writer finds it; an SR-TP reverse
// LSP's forward tunnel may hold another remote label.
size_t TNQ_CalcLenForSubsRemoteLabel(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_SRTE)) return 0;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx);
    // Zero and TNQ_INVALID_LABEL both stand for no remote label, so neither takes room; nor does
    // an LSP whose tunnel is not found.
    return tunnel && tunnel->RemoteLabel != 0 && tunnel->RemoteLabel != TNQ_INVALID_LABEL ? 8 : 0;
}

size_t TNQ_CalcLenForTunnelStatus(const TNQ_LSP_CB_S& lsp) {
    return lsp.LsrRole == NodeRole::Ingress && lsp.Is(TNQ_LSP_TYPE_SRTE) ? 8 : 0;
}

// As the not-found answer, without its null TLV, and with the label stack where there is one.
size_t TNQ_CalcLenForSubsStickLabel(const Entry& entry, const TNQ_STICK_LABEL_CB_S& stickLabel, TNQ_LOCAL_S& ctx) {
    // The base length has to include at least one TlvHeader, because the subtraction is unsigned
    // and would wrap below zero.
    const size_t base = TNQ_CalcLenForNoFindSubsLspBase(entry.UserData(), entry.key) - sizeof(TlvHeader);
    if (!stickLabel.SrteLabeStack) return base;
    return base + 8 + 16 * LabelCount(*stickLabel.SrteLabeStack, ctx);
}

size_t TNQ_CalcLenForNoFindSubsLsp(const Entry& entry) {
    // Only a deleted branch or a second key can still be told without the LSP, and it takes the
    // same 16 bytes as in TNQ_CalcLenForSubsP2mpDS. An update or change alone adds nothing here.
    const bool withBranch = entry.key.usLspKeyType == SubscriptionLspKeyType::P2mp &&
                            (entry.options & TNQ_SUBS_OPTION_DOWNSTREAM) &&
                            (entry.operCode & (TNQ_OUT_SEG_OPER_DELETED | TNQ_OUT_SEG_OPER_SECOND_KEY));
    return TNQ_CalcLenForNoFindSubsLspBase(entry.UserData(), entry.key) + (withBranch ? 16 : 0);
}

// What the answer holds whatever the LSP is, so that a main TLV may fill its message exactly.
Result TNQ_CheckTlvSubsLinearLspBaseLen(const Entry& entry, const TNQ_LSP_CB_S* lsp, size_t room, size_t& length,
                                        TNQ_LOCAL_S& ctx) {
    // Without an LSP the length is 0 and the check passes; the not-found path then sets its own
    // length in TNQ_CheckTlvSubsNoLspAckLen.
    length = lsp ? TNQ_CalcLenForFindSubsLspBase(entry, entry.key, *lsp, ctx) : 0;
    if (length <= room) return TNQ_OK;
    TNQ_ERROR(ctx, "The buffer is not enough to pack the subs lsp key tlv");
    return TNQ_ERR_NO_ROOM;
}

// Counts every part by the condition under which its writer writes it.
Result TNQ_CheckTlvSubsLineraLspAckLen(const Entry& entry, const TNQ_LSP_CB_S& lsp, size_t room, size_t& length,
                                       TNQ_LOCAL_S& ctx) {
    // Adds to the base length already in `length`, so TNQ_CheckTlvSubsLinearLspBaseLen must run
    // first. The sum is compared with the whole room: a base of 100 and parts of 56 are refused in
    // a room of 150. A part added to the writer needs its term here too.
    length += TNQ_CalcLenForSubsP2pDs(lsp, ctx) + TNQ_CalcLenForSubsP2mpInfo(entry, lsp) + TNQ_CalcLenForTTSI(lsp) +
              TNQ_CalcLenForSubsLabelStack(lsp, ctx) + TNQ_CalcLenForSubsIpv6SIDStack(lsp) +
              TNQ_CalcLenForSubsRemoteLabel(lsp, ctx) + TNQ_ProcCheckLenForReverseBindingSid(entry.key, lsp, ctx) +
              TNQ_CalcLenForTunnelStatus(lsp);
    if (length <= room) return TNQ_OK;
    TNQ_ERROR(ctx, "The buffer is not enough to pack the subs lsp tlv");
    return TNQ_ERR_NO_ROOM;
}

Result TNQ_CheckTlvSubsNoLspAckLen(const Entry& entry, const TNQ_STICK_LABEL_CB_S* stickLabel, size_t room,
                                   size_t& length, TNQ_LOCAL_S& ctx) {
    // Sets the length afresh instead of adding to it, so whatever the earlier base check left does
    // not count.
    length = stickLabel ? TNQ_CalcLenForSubsStickLabel(entry, *stickLabel, ctx) : TNQ_CalcLenForNoFindSubsLsp(entry);
    if (length <= room) return TNQ_OK;
    TNQ_ERROR(ctx, "The buffer is not enough to pack the subs no lsp tlv");
    return TNQ_ERR_NO_ROOM;
}

// The room that the rest of a cut answer takes, counted only as far as the room given.
size_t TNQ_PackForSubsDsCheckLen(const Entry& entry, const TNQ_LSP_CB_S& lsp, size_t fixed, size_t room,
                                 TNQ_LOCAL_S& ctx) {
    size_t needed = fixed;
    // The walk resumes from a key kept in the entry, not from a pointer, since the out segments
    // may change between two messages. Before the walk has started it begins at the first one.
    const TNQ_OUT_SEGMENT_CB_S* at = entry.walkStarted ? lsp.outSegs.FindOrNext(entry.walkNext) : lsp.outSegs.First();
    uint32_t counted = 0;
    // Stops at the first branch that passes the room. A result above `room` therefore means only
    // that the rest does not fit, not how long it is: with room for two branches and five left,
    // three are counted. The logged number is cut short in the same way.
    for (; at && needed <= room; at = lsp.outSegs.Next(*at), ++counted) needed += TNQ_SUBS_P2MP_DS_LEN;
    TNQ_INFO(ctx, "[TNQ] Pack p2mp  Check [Ds Num = 0x%x]", counted);
    return needed;
}

// Whether the fragment information and one branch fit.
Result TNQ_PackHasEnoughBuffer(size_t fixed, size_t room, const char* text, TNQ_LOCAL_S& ctx) {
    // Asking for at least one branch keeps a continued answer moving. A message with fragment
    // information alone would leave the walk where it was and call for another just like it.
    if (fixed + TNQ_SUBS_P2MP_DS_LEN <= room) return TNQ_OK;
    TNQ_INFO(ctx, "%s", text);
    return TNQ_ERR_NO_ROOM;
}

// The answer cannot be whole: count its stage up and say that more is coming.
void Cut(Entry& entry) {
    // An answer in three messages goes through First, Middle and Last. Whole becomes First at the
    // first cut, First becomes Middle at the second, and Middle stays through further cuts, while
    // fragNumber rises by one each time.
    if (entry.fragStage == FragStage::Whole) {
        entry.fragStage = FragStage::First;
    } else if (entry.fragStage == FragStage::First) {
        entry.fragStage = FragStage::Middle;
    }
    entry.moreFragments = true;
    entry.packState = SubscriptionPackState::Continued;
    ++entry.fragNumber;
}

// The rest fits: this is the last message of the answer, or its only one.
void Finish(Entry& entry) {
    // An answer that was never cut stays Whole and its number is not raised, so a single message
    // is not taken for the last of several.
    if (entry.fragStage != FragStage::Whole) {
        entry.fragStage = FragStage::Last;
        ++entry.fragNumber;
    }
    entry.packState = SubscriptionPackState::Done;
    entry.moreFragments = false;
}

// Returns true when there are no branches to pack, and sets Done so that the entry does not wait
// for another message. This is also how an answer without the downstream option ends, and one
// whose LSP has gone since its main TLV was packed.
bool LacksDownstreams(Entry& entry, const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    if (!(entry.options & TNQ_SUBS_OPTION_DOWNSTREAM)) {
        TNQ_INFO(ctx, "Have not sub p2mp Ds.");
        entry.packState = SubscriptionPackState::Done;
        return true;
    }
    if (!lsp) {
        TNQ_INFO(ctx, "Can not find the lsp cb.");
        entry.packState = SubscriptionPackState::Done;
        return true;
    }
    return false;
}

// Inside the main TLV, after what it holds. Where not even one branch fits, the main TLV leaves alone
// and the branches follow from the first, with a new head.
void TNQ_PackTlvSubsLinearLspAck2WithOldHead(TlvWriter& out, Entry& entry, const TNQ_LSP_CB_S* lsp, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[TNQ] Pack Subs p2mp Ds Begin[EncBufLen = 0x%zx], [LastStagePackLen = 0x%zx]", out.Capacity(),
             out.Length());
    if (LacksDownstreams(entry, lsp, ctx)) return;
    TNQ_INFO(ctx, "[TNQ] Pack p2mp Ds with Old Head Begin.[FragFlag = 0x%x]", Raw(entry.fragStage));
    // Stages are compared by their raw values, so Whole, First and Middle must stay ordered before
    // Last. A stage beyond Middle here means that the answer had already been ended.
    if (Raw(entry.fragStage) > Raw(FragStage::Middle)) TNQ_REPORT_FAULT();

    // Read after the main TLV's contents are written, so this is only what they left over.
    const size_t room = out.Room();
    // Finish or Cut must run before the writer at the end, so that the entry it receives already
    // holds the stage and number of this message.
    if (TNQ_PackForSubsDsCheckLen(entry, *lsp, TNQ_SUBS_FRAG_INFO_LEN, room, ctx) <= room) {
        Finish(entry);
    } else if (TNQ_PackHasEnoughBuffer(TNQ_SUBS_FRAG_INFO_LEN, room,
                                       "The buffer is not enough to pack the frag info tlv", ctx) != TNQ_OK) {
        // Counted as a cut although no branch is written: it moves the entry to Continued, which
        // sends the next call to the new-head packer. With the walk not started, that call begins
        // at the first branch.
        Cut(entry);
        entry.walkStarted = false;
        return;
    } else {
        Cut(entry);
    }
    TNQ_EncTlvFindSubsLsp2WithOldHead(out, entry, *lsp, ctx);
}

// Everything in a new-head message before its first branch, user data included. It must match what
// TNQ_EncTlvFindSubsLsp2WithNewHead writes there, because the choice between finishing and cutting
// rests on it.
size_t NewHeadLength(const Entry& entry) {
    return sizeof(TlvHeader) + 24 + sizeof(TlvHeader) + UserDataLength(entry) + TNQ_SUBS_FRAG_INFO_LEN;
}

Result TNQ_PackTlvSubsLinearLspAck2WithNewHead(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Entry& entry,
                                               TNQ_LOCAL_S& ctx) {
    // Found again by key on each continued message, as no LSP pointer is kept in the entry. If the
    // LSP has gone meanwhile, the answer ends here without an error.
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspInLocalTree(entry.key, 0, ctx);
    TNQ_INFO(ctx, "[TNQ] Pack Subs p2mp Ds Begin[EncBufLen = 0x%zx], [LastStagePackLen = 0x%x]", out.Capacity(), 0U);
    if (LacksDownstreams(entry, lsp, ctx)) return TNQ_OK;
    TNQ_INFO(ctx, "[TNQ] Pack p2mp Ds with New Head Begin.[FragFlag = 0x%x]", Raw(entry.fragStage));
    if (Raw(entry.fragStage) > Raw(FragStage::Middle)) TNQ_REPORT_FAULT();

    const size_t room = out.Room();
    const size_t fixed = NewHeadLength(entry);
    if (TNQ_PackForSubsDsCheckLen(entry, *lsp, fixed, room, ctx) <= room) {
        Finish(entry);
    } else if (TNQ_PackHasEnoughBuffer(fixed, room, "The buffer is not enough to pack the subs & frag info tlv", ctx) !=
               TNQ_OK) {
        // With no main TLV in this message there is nothing to send alone, so it is refused.
        // Neither Finish nor Cut has run, and the entry keeps its stage, number and next branch.
        return TNQ_ERR_NO_ROOM;
    } else {
        Cut(entry);
    }
    TNQ_EncTlvFindSubsLsp2WithNewHead(out, pack, entry, *lsp, ctx);
    return TNQ_OK;
}

// The two ways differ in who finds the LSP: SameMessage uses the one just written by the main TLV,
// while OwnMessage ignores the argument and looks it up itself, so its caller passes null.
enum class ContinueIn { OwnMessage, SameMessage };

// The branches of a P2MP answer: behind the main TLV in its message, or in a message of their own.
Result TNQ_PackTlvSubsLspAck2(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Entry& entry, const TNQ_LSP_CB_S* lsp,
                              ContinueIn where, TNQ_LOCAL_S& ctx) {
    if (where == ContinueIn::OwnMessage) return TNQ_PackTlvSubsLinearLspAck2WithNewHead(out, pack, entry, ctx);
    TNQ_PackTlvSubsLinearLspAck2WithOldHead(out, entry, lsp, ctx);
    return TNQ_OK;
}

// The answer for an LSP that is not there: a stick label's where the XC index names one.
void TNQ_PackTlvSubsNoLspAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const Entry& entry,
                             const TNQ_STICK_LABEL_CB_S* stickLabel, TNQ_LOCAL_S& ctx) {
    if (stickLabel) {
        TNQ_INFO(ctx, "Find a srte stick label cb[sticklabel = %u, xcindex = %u].", stickLabel->StickLabel,
                 stickLabel->LspXcIndex);
        TNQ_EncTlvFindSubsStickLabel(out, pack, entry.UserData(), entry.key, *stickLabel, ctx);
    } else {
        TNQ_INFO(ctx, "Do not find the lsp cb.");
        auto answer = out.Open(TNQ_SubsLspTlvType(pack.usMsgType));
        TNQ_EncodeNoFindSubsLspBody(out, entry.UserData(), entry.key, ctx);
        // TNQ_CalcLenForNoFindSubsLsp reserves room here only for a deleted branch or a second
        // key, so the writer, called with no LSP, must add nothing for other operations.
        if (entry.key.usLspKeyType == SubscriptionLspKeyType::P2mp && (entry.options & TNQ_SUBS_OPTION_DOWNSTREAM)) {
            TNQ_EncodeSubUpdateOrDelDS(out, entry, nullptr, ctx);
        }
    }
}

// The main TLV of an answer or update; with `goOn` also the first of the branches of a P2MP LSP.
Result TNQ_PackTlvSubsLinearLspAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Entry& entry, bool goOn,
                                   TNQ_LOCAL_S& ctx) {
    // Taken once, before anything is written, so that every check below compares a full length
    // with the same free space. A refusal by these checks leaves both the writer and the entry
    // untouched.
    const size_t room = out.Room();
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspInLocalTree(entry.key, 0, ctx);
    size_t length = 0;
    if (Result result = TNQ_CheckTlvSubsLinearLspBaseLen(entry, lsp, room, length, ctx); result != TNQ_OK) {
        return result;
    }
    if (lsp) {
        TNQ_INFO(ctx, "Encode Start for tlv SubsLspAck!");
        if (Result result = TNQ_CheckTlvSubsLineraLspAckLen(entry, *lsp, room, length, ctx); result != TNQ_OK) {
            return result;
        }
        // With `goOn`, the branch step after the body also settles packState for LSPs without
        // branches, since LacksDownstreams sets Done for them.
        auto answer = out.Open(TNQ_SubsLspTlvType(pack.usMsgType));
        TNQ_EncodeFindSubsLspBody(out, pack, entry, entry.key, *lsp, ctx);
        // A main TLV that ran past the room is refused, and the entry stays as it was for the next try.
        if (goOn && !out.Overflowed()) TNQ_PackTlvSubsLspAck2(out, pack, entry, lsp, ContinueIn::SameMessage, ctx);
        return TNQ_OK;
    }

    TNQ_INFO(ctx, "Encode Start for no lsp cb!");
    // Only an XC index key can name a stick label. With any other key type the pointer stays null
    // and the plain not-found answer is measured and written.
    const TNQ_STICK_LABEL_CB_S* stickLabel =
        entry.key.usLspKeyType == SubscriptionLspKeyType::XcIndex
            ? TNQ_GetSrTeStickLabelCbByXcIndex(entry.key.unLspKey.xc.uiLspXcIndex, ctx)
            : nullptr;
    if (Result result = TNQ_CheckTlvSubsNoLspAckLen(entry, stickLabel, room, length, ctx); result != TNQ_OK) {
        return result;
    }
    TNQ_PackTlvSubsNoLspAck(out, pack, entry, stickLabel, ctx);
    // There is nothing to continue without an LSP. When `goOn` is false the state is left to the
    // caller, as the update packer sets Done itself.
    if (goOn) entry.packState = SubscriptionPackState::Done;
    return TNQ_OK;
}

// Measured by what it writes: the ring head and its parts, or the not-found answer.
Result TNQ_PackTlvSubsRingLspAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Entry& entry, TNQ_LOCAL_S& ctx) {
    constexpr size_t kRingAnswer = 44;
    constexpr size_t kPerOutSegment = 40;
    constexpr size_t kNotFound = 48;
    const TNQ_RING_CB_S* ring = ctx.tunnels.rings.Find(entry.key.unLspKey.ring.RingId);
    const TNQ_LSP_CB_S* lsp = TNQ_FindLspInLocalTree(entry.key, 0, ctx);
    // Both the ring and its LSP are needed; if either is missing, the subscriber gets the
    // not-found answer.
    const bool found = ring && lsp;
    const size_t needed =
        UserDataLength(entry) + (found ? kRingAnswer + kPerOutSegment * lsp->outSegs.Size() : kNotFound);
    if (needed > out.Room()) {
        TNQ_ERROR(ctx, "The buffer is not enough to pack the subs lsp tlv");
        return TNQ_ERR_NO_ROOM;
    }
    if (found) {
        TNQ_INFO(ctx, "Encode Start for tlv SubsLspAck!");
        TNQ_EncTlvFindSubsRingLsp(out, pack, entry, entry.key, *ring, *lsp, ctx);
    } else {
        TNQ_EncTlvNoFindSubsLsp(out, pack, entry.UserData(), entry.key, ctx);
    }
    entry.packState = SubscriptionPackState::Done;
    return TNQ_OK;
}

Result PackLspTlv(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Entry& entry, bool goOn, TNQ_LOCAL_S& ctx) {
    // Kept so that the length logged below is that of this TLV alone, without the message header
    // before it.
    const size_t start = out.Length();
    const Result result = entry.key.usLspKeyType == SubscriptionLspKeyType::Ring
                              ? TNQ_PackTlvSubsRingLspAck(out, pack, entry, ctx)
                              : TNQ_PackTlvSubsLinearLspAck(out, pack, entry, goOn, ctx);
    // An overflow is not turned into an error here: the result may be TNQ_OK although the writer
    // ran out of room. The message packers therefore test both.
    if (result == TNQ_OK && !out.Overflowed()) {
        TNQ_INFO(ctx, "Encode Finish for tlv SubsLspAck![EncBufLen: %zu]", out.Length() - start);
    }
    return result;
}

// The channel is told how far the packer got, and nothing of the message is sent.
enum Short { kShortAnswer, kShortUpdate };

Result Refuse(Entry& entry, TlvWriter& out, Short kind, TNQ_LOCAL_S& ctx) {
    // Relies on entry.channel, which TNQ_SendSubsLspInfo fills when it queues the entry. The pack
    // state is not changed here.
    QWIXT_SetSendEntryFlags(entry.channel, &entry, QWIXT_ENTRY_FLAG_E{}, static_cast<uint16_t>(out.Length()));
    const auto reached = static_cast<uint32_t>(out.Length());
    const auto capacity = static_cast<uint32_t>(out.Capacity());
    // The two texts differ only in the space before the first bracket.
    if (kind == kShortAnswer) {
        TNQI_PACK_ERROR(ctx,
                        "The buffer is not enough to pack the subs lsp rsp msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                        reached, capacity);
    } else {
        TNQI_PACK_ERROR(ctx,
                        "The buffer is not enough to pack the subs lsp rsp msg[usMsgLen = 0x%x], [usBufferLen = 0x%x]",
                        reached, capacity);
    }
    return TNQ_ERR_NO_ROOM;
}

bool IsAnswer(const TNQ_PACK_MSG_PARA_S& pack) { return pack.usMsgType != MSG_TNQI_UPDATE; }

// Makes one message for each call. A cut P2MP answer leaves the entry Continued, and later calls
// add messages until Finish sets Done; a call in state Done writes no TLV after the header.
Result TNQ_PackTnqiSubsLspMsg(TnqiEntry& base, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& entry = base.As<Entry>();
    // Has to come before the message is opened, since opening it needs room for the header.
    if (out.Room() < sizeof(TNQI_MSG_HEADER_S)) return Refuse(entry, out, kShortAnswer, ctx);
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, IsAnswer(pack));
    Result result = TNQ_OK;
    switch (entry.packState) {
        case SubscriptionPackState::First: result = PackLspTlv(out, pack, entry, true, ctx); break;
        case SubscriptionPackState::Continued:
            result = TNQ_PackTlvSubsLspAck2(out, pack, entry, nullptr, ContinueIn::OwnMessage, ctx);
            break;
        case SubscriptionPackState::Done: break;
    }
    if (result == TNQ_ERR_NO_ROOM || out.Overflowed()) return Refuse(entry, out, kShortAnswer, ctx);
    return result;
}

// An update is not spread over messages: `goOn` is false, so the branch walk is not entered, and
// an entry past First gets no TLV.
Result TNQ_PackTnqiSubsNotifyLspMsg(TnqiEntry& base, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    auto& entry = base.As<Entry>();
    TNQ_INFO(ctx, "[TNQ]P2MP Encode sub notify start!");
    if (out.Room() < sizeof(TNQI_MSG_HEADER_S)) return Refuse(entry, out, kShortUpdate, ctx);
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, IsAnswer(pack));
    if (entry.packState != SubscriptionPackState::First) return TNQ_OK;
    const Result result = PackLspTlv(out, pack, entry, false, ctx);
    if (result == TNQ_ERR_NO_ROOM || out.Overflowed()) return Refuse(entry, out, kShortUpdate, ctx);
    // Set only after success, so that a refused update stays in First and would be packed in full
    // on another call.
    if (result == TNQ_OK) entry.packState = SubscriptionPackState::Done;
    return result;
}

// Writes the TLV without a message header. A linear LSP leaves packState as it was, while a ring
// LSP sets Done.
Result TNQ_PackTlvSubsLspAck(TnqiEntry& base, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    return PackLspTlv(out, pack, base.As<Entry>(), false, ctx);
}

// ---- Tunnels ----

const TNQ_TUNNEL_CB_S* FindTunnel(const TNQI_SUBS_TNNL_ENTRY_S& entry, const TNQ_LOCAL_S& ctx) {
    // Must come before TreeOf, which picks a tree by the key; a key of type None names no tunnel
    // and leads to the not-found answer.
    if (entry.tunnelKey.type == TunnelKeyType::None) return nullptr;
    return ctx.tunnels.TreeOf(entry.tunnelKey).Find(entry.tunnelKey);
}

// Unlike the LSP message packer, this opens no message and checks no room itself. Both are left to
// the encoders, whose result is returned as it is.
Result TNQ_PackTnqiSubsTnnlMsg(TnqiEntry& base, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& entry = base.As<TNQI_SUBS_TNNL_ENTRY_S>();
    if (const TNQ_TUNNEL_CB_S* tunnel = FindTunnel(entry, ctx)) {
        return TNQ_EncMsgFindSubsTnnlAck(pack, out, entry, entry.key, *tunnel, ctx);
    }
    TNQ_INFO(ctx, "No tunnel found in subscribe tunnel cb.");
    return TNQ_EncMsgNofindSubsTnnlAck(out, pack, entry, entry.key, ctx);
}

Result TNQ_PackTlvSubsTnlAck(TnqiEntry& base, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& entry = base.As<TNQI_SUBS_TNNL_ENTRY_S>();
    // One size serves the found and the not-found form, so neither writer may put out more than
    // 116 bytes besides the user data. With 12 bytes of user data the TLV is refused below a room
    // of 128.
    constexpr size_t kTunnelTlv = 116;
    if (TNQ_UserDataValueLength(entry.UserData()) + kTunnelTlv > out.Room()) {
        TNQ_ERROR(ctx, "The buffer is not enough to pack the subs tnnl tlv");
        return TNQ_ERR_NO_ROOM;
    }
    if (const TNQ_TUNNEL_CB_S* tunnel = FindTunnel(entry, ctx)) {
        TNQ_EncTlvFindSubsTnnlAck(out, pack, entry, entry.key, *tunnel, ctx);
    } else {
        TNQ_INFO(ctx, "No tunnel found in subscribe tunnel cb.");
        TNQ_EncTlvNofindSubsTnnlAck(out, pack, entry, entry.key, ctx);
    }
    return TNQ_OK;
}

// Gives an error of its own, apart from TNQ_ERR_NO_ROOM, because more room would not help.
Result RefuseTlvType(const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S& ctx) {
    TNQI_PACK_ERROR(ctx, "TNQ unknow [usTlvType = 0x%x]", pack.usTlvType);
    return TNQ_ERR_CANNOT_PACK;
}

}  // namespace

// Answers and updates share a packer for tunnels but not for LSPs, since only the LSP answer may
// continue in further messages.
Result TNQ_PackTnqiSubscribeMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_TNQI_SUBS_TUNNEL_INFO_RSP:
        case TLV_TNQI_SUBS_TUNNEL_UPDATE:
            TNQ_INFO(ctx, "Encode pack for notify tunnel-info[TlvType=%d]!", pack.usTlvType);
            return TNQ_PackTnqiSubsTnnlMsg(entry, pack, out, ctx);
        case TLV_TNQI_SUBS_LSP_INFO_RSP:
            TNQ_INFO(ctx, "Encode pack for RSP lsp-info[TlvType=%d]!", pack.usTlvType);
            return TNQ_PackTnqiSubsLspMsg(entry, pack, out, ctx);
        case TLV_TNQI_SUBS_LSP_UPDATE:
            TNQ_INFO(ctx, "Encode pack for notify lsp-info[TlvType=%d]!", pack.usTlvType);
            return TNQ_PackTnqiSubsNotifyLspMsg(entry, pack, out, ctx);
        case kCrcAnswer:
            TNQ_INFO(ctx, "Encode pack for notify tunnel-info[TlvType=%d]!", pack.usTlvType);
            return TNQ_PackTnqiSubsLspCrcAckMsg(entry, pack, out, ctx);
        default: return RefuseTlvType(pack, ctx);
    }
}

// LSP answers and updates can share a packer here because neither is continued in this form. The
// CRC answer has no case and is refused.
Result TNQ_PackTlvTnqiSubscribe(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_TNQI_SUBS_TUNNEL_INFO_RSP:
        case TLV_TNQI_SUBS_TUNNEL_UPDATE:
            TNQ_INFO(ctx, "Encode tlv for notify tunnel-info[TlvType=%d]!", pack.usTlvType);
            return TNQ_PackTlvSubsTnlAck(entry, pack, out, ctx);
        case TLV_TNQI_SUBS_LSP_INFO_RSP:
        case TLV_TNQI_SUBS_LSP_UPDATE:
            TNQ_INFO(ctx, "Encode tlv for notify lsp-info[TlvType=%d]!", pack.usTlvType);
            return TNQ_PackTlvSubsLspAck(entry, pack, out, ctx);
        default: return RefuseTlvType(pack, ctx);
    }
}

// These answers are built from the user data and the key alone, with no lookup, so they can be
// packed after the tunnel or LSP has gone. The TLV type decides how the entry is cast and must
// match the type it was queued as.
Result TNQ_PackTnqiUnsubscribeMsg(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    switch (pack.usTlvType) {
        case TLV_TNQI_UNSUBS_TUNNEL_INFO_RSP: {
            TNQ_INFO(ctx, "Encode pack for unsubscribe tunnel-info rsp! ");
            const auto& answer = entry.As<TNQI_SUBS_TNNL_ENTRY_S>();
            return TNQ_EncodeUnsubsTnnlAck(out, pack, answer.UserData(), answer.key, ctx);
        }
        case TLV_TNQI_UNSUBS_LSP_INFO_RSP: {
            TNQ_INFO(ctx, "Encode pack for unsubscribe lsp-info rsp!");
            const auto& answer = entry.As<Entry>();
            return TNQ_EncodeUnsubsLspAck(out, pack, answer.UserData(), answer.key, ctx);
        }
        default: return RefuseTlvType(pack, ctx);
    }
}

Result TNQ_PackTlvUnsubsLspAck(TnqiEntry& base, const TNQ_PACK_MSG_PARA_S&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& entry = base.As<Entry>();
    // With 8 bytes of user data, an Srh or IPv6 key needs 80 bytes and any other key 64.
    const size_t needed = UserDataLength(entry) + (IsIpv6Key(entry.key.usLspKeyType) ? 72 : 56);
    if (needed > out.Room()) {
        TNQ_ERROR(ctx, "The buffer is not enough to pack the subs lsp tlv");
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncodeTlvUnsubsLsp(out, entry.UserData(), entry.key, ctx);
    return TNQ_OK;
}

Result TNQ_PackTlvUnsubsTnlAck(TnqiEntry& base, const TNQ_PACK_MSG_PARA_S&, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const auto& entry = base.As<TNQI_SUBS_TNNL_ENTRY_S>();
    // The calculated length already includes the user data, so nothing is added to it.
    if (TNQ_CalcLenForUnsubsTnnl(entry.UserData(), entry.key) > out.Room()) {
        TNQ_ERROR(ctx, "The buffer is not enough to pack the subs tnl tlv");
        return TNQ_ERR_NO_ROOM;
    }
    TNQ_EncTlvUnsubsTnl(out, entry.UserData(), entry.key, ctx);
    return TNQ_OK;
}
