// The P2MP parts of an LSP's answers: its leaves, the egress filter, one branch's change, and the walk
// over all its branches that a cut answer spreads across messages.
//
// The walk keeps its place as the key of the next branch to be written, and goes on at that key or at
// the next one, so that a branch released between two messages is skipped and none comes twice.
#include "client/subs_codec.h"
#include "store/lsp_lookup.h"
#include "store/ring.h"

namespace {

static_assert(sizeof(TlvHeader) + sizeof(tnqi::SubscriptionP2mpDownstream) == TNQ_SUBS_P2MP_DS_LEN);

struct FragInfo {
    be16 stage;
    be16 number;
};
static_assert(sizeof(TlvHeader) + sizeof(FragInfo) == TNQ_SUBS_FRAG_INFO_LEN);

struct FilterValue {
    be32 status;
    be32 egress;
};
static_assert(sizeof(FilterValue) == 8);

enum FilterStatus : uint32_t { kFilterIsLeaf = 64, kFilterIsNoLeaf = 57 };

void WriteLeaves(TlvWriter& out, uint16_t type, const TNQ_LSP_CB_S& lsp, bool egressOnly, TNQ_LOCAL_S& ctx) {
    auto list = out.Open(type);
    auto& count = out.Add<be32>();
    uint32_t n = 0;
    for (const TNQ_LEAF_CB_S& leaf : lsp.leaves) {
        if (egressOnly && leaf.key.role != NodeRole::Egress) continue;
        out.Add(be32{leaf.key.address});
        ++n;
    }
    count = n;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for leaf:TLV Type=%u, TLV Len =%u, addrNum=%u.", type,
              static_cast<uint32_t>(sizeof(be32) * (n + 1)), n);
}

void TNQ_EncodeSubsLspLeafList(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    WriteLeaves(out, TLV_TNQI_P2MP_LEAF_LIST, lsp, false, ctx);
}

void TNQ_EncodeSubsLspLocalLeafList(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    WriteLeaves(out, TLV_TNQI_P2MP_LOCAL_LEAF_LIST, lsp, true, ctx);
}

void TNQ_EncodeSubsLspFilterLeafList(TlvWriter& out, const TNQ_LSP_CB_S& lsp, Ipv4Addr egress, TNQ_LOCAL_S& ctx) {
    bool isLeaf = false;
    for (const NodeRole role : {NodeRole::Ingress, NodeRole::Transit, NodeRole::Egress}) {
        isLeaf = isLeaf || lsp.leaves.Find({role, egress}) != nullptr;
    }
    const uint32_t status = isLeaf ? kFilterIsLeaf : kFilterIsNoLeaf;
    out.AddTlv(TLV_TNQI_P2MP_FILTER_EGRESS_ADDR, FilterValue{status, egress});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Encode level-2 tlv for FilterLeafList:TLV Type=%u, TLV Len =%u, RetStatus=%u, LeafAddr=0x%x, ",
              TLV_TNQI_P2MP_FILTER_EGRESS_ADDR, uint32_t{sizeof(FilterValue)}, status, egress);
}

void TNQ_EncodeSubsP2mpDownStream(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    auto& downstream = out.AddTlv<tnqi::SubscriptionP2mpDownstream>(TLV_TNQI_P2MP_UPDATE_DOWNSTREAM);
    downstream.nextHop = outSeg.key.NextHopAddr;
    downstream.mtu = outSeg.Mtu;
    downstream.outIfIndex = outSeg.key.OutIfIndex;
    downstream.outLabel = outSeg.key.OutLabel;
    downstream.frrFlag = outSeg.frr && outSeg.frr->FrrSwitched ? 0 : 1;
    if (outSeg.frr) {
        downstream.mpLabel = outSeg.frr->MpLabel;
        return;
    }
    downstream.mpLabel = TNQ_INVALID_LABEL;
    const TNQ_LSP_RING_INFO_S* ring = outSeg.lsp->RingInfo;
    if (!ring) return;
    const TNQ_SUBS_RING_KEY_S key{ring->EnterRingId, static_cast<RingDirection>(ring->EnterRingDirect),
                                  ring->EnterSinkNodeId};
    const TNQ_LSP_CB_S* ringLsp = TNQ_FindRingLspCbBySubsRingKey(key, ctx);
    if (!ringLsp) return;
    downstream.ringFlag = 1;
    downstream.mpLabel = outSeg.key.OutLabel;
    if (const TNQ_OUT_SEGMENT_CB_S* first = ringLsp->outSegs.First()) {
        downstream.outLabel = first->key.OutLabel;
        downstream.nextHop = first->key.NextHopAddr;
    }
}

void TNQ_EncodeSubsP2mpFrrDownStream(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg,
                                     const TNQ_OUT_SEGMENT_CB_S& bypass) {
    auto& downstream = out.AddTlv<tnqi::SubscriptionP2mpDownstream>(TLV_TNQI_P2MP_UPDATE_DOWNSTREAM);
    TNQ_FillFrrDownstream(downstream, outSeg, bypass);
}

void TNQ_EncodeSubsP2mpDelDownStream(TlvWriter& out, const TNQ_OUT_SEG_KEY_S& key) {
    out.AddTlv(TLV_TNQI_P2MP_DEL_DOWNSTREAM,
               tnqi::SubscriptionGoneDownstream{key.OutIfIndex, key.OutLabel, key.NextHopAddr});
}

// A switched branch is told by its bypass, and not at all while the bypass cannot be found.
void WriteBranch(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg, const char* trace, const char* frrTrace,
                 TNQ_LOCAL_S& ctx) {
    if (outSeg.frr && outSeg.frr->FrrSwitched) {
        const TNQ_OUT_SEGMENT_CB_S* bypass = TNQ_GetBypassTnlOutSegCbByFtid(outSeg.frr->ByPassTnnlFtId, ctx);
        if (!bypass) return;
        TNQ_INFO(ctx, "%s", frrTrace);
        return TNQ_EncodeSubsP2mpFrrDownStream(out, outSeg, *bypass);
    }
    TNQ_INFO(ctx, "%s", trace);
    TNQ_EncodeSubsP2mpDownStream(out, outSeg, ctx);
}

// The texts of a walk's branches; its start has a format of its own, written where it is logged.
struct WalkTexts {
    const char* branch;
    const char* frrBranch;
};

constexpr WalkTexts kNewHead{"[TNQ]P2MP Encode update DS with new head start!",
                             "[TNQ]P2MP Encode update frr DS with new head start!"};
constexpr WalkTexts kOldHead{"[TNQ]P2MP Encode update DS with old head start!",
                             "[TNQ]P2MP Encode update frr DS with old head start!"};

// Writes the fragment information and the branches that fit, with the room tested before each.
void Walk(TlvWriter& out, TNQI_SUBS_UPDATE_ENTRY_S& entry, const TNQ_LSP_CB_S& lsp, const WalkTexts& texts,
          TNQ_LOCAL_S& ctx) {
    auto& frag = out.AddTlv<FragInfo>(TLV_TNQI_P2MP_FRAG_INFO);
    frag = {Raw(entry.fragStage), entry.fragNumber};
    if (!lsp.Is(TNQ_LSP_TYPE_P2MP)) return;

    const TNQ_OUT_SEGMENT_CB_S* at = entry.walkStarted ? lsp.outSegs.FindOrNext(entry.walkNext) : lsp.outSegs.First();
    entry.walkStarted = true;
    for (; at; at = lsp.outSegs.Next(*at)) {
        if (out.Room() < TNQ_SUBS_P2MP_DS_LEN) {
            entry.walkNext = at->key;
            return;
        }
        WriteBranch(out, *at, texts.branch, texts.frrBranch, ctx);
    }

    // The last branch is written: the answer ends here.
    entry.walkStarted = false;
    entry.walkNext = {};
    entry.moreFragments = false;
    entry.packState = SubscriptionPackState::Done;
    if (Raw(entry.fragStage) > Raw(FragStage::First)) {
        entry.fragStage = FragStage::Last;
    } else {
        entry.fragStage = FragStage::Whole;
        entry.fragNumber = 0;
    }
    frag = {Raw(entry.fragStage), entry.fragNumber};
}

}  // namespace

void TNQ_EncodeSubsP2mpInfo(TlvWriter& out, const TNQ_LSP_CB_S& lsp, const TNQI_SUBS_UPDATE_ENTRY_S& entry,
                            TNQ_LOCAL_S& ctx) {
    if (entry.options & TNQ_SUBS_OPTION_LEAVES) TNQ_EncodeSubsLspLeafList(out, lsp, ctx);
    if (entry.options & TNQ_SUBS_OPTION_EGRESS_FILTER)
        TNQ_EncodeSubsLspFilterLeafList(out, lsp, entry.filterEgress, ctx);
    if (entry.options & TNQ_SUBS_OPTION_LOCAL_LEAVES) TNQ_EncodeSubsLspLocalLeafList(out, lsp, ctx);
    if (entry.key.usLspKeyType == SubscriptionLspKeyType::P2mp && (entry.options & TNQ_SUBS_OPTION_DOWNSTREAM)) {
        TNQ_EncodeSubUpdateOrDelDS(out, entry, &lsp, ctx);
    }
}

void TNQ_EncodeSubUpdateOrDelDS(TlvWriter& out, const TNQI_SUBS_UPDATE_ENTRY_S& entry, const TNQ_LSP_CB_S* lsp,
                                TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[TNQ]P2MP Encode Update  DS Begin!");
    if (lsp && (entry.operCode & (TNQ_OUT_SEG_OPER_UPDATED | TNQ_OUT_SEG_OPER_CHANGED)) != 0) {
        const TNQ_OUT_SEGMENT_CB_S* outSeg = lsp->outSegs.Find(entry.outSeg);
        if (!outSeg) return;
        WriteBranch(out, *outSeg, "[TNQ]P2MP Encode Update DS with sub update start!",
                    "[TNQ]P2MP Encode Update frr DS with sub update start!", ctx);
    } else if (entry.operCode & TNQ_OUT_SEG_OPER_SECOND_KEY) {
        TNQ_INFO(ctx, "[TNQ]P2MP Encode Del frr DS start!");
        TNQ_EncodeSubsP2mpDelDownStream(out, entry.secondOutSeg);
    } else if (entry.operCode & TNQ_OUT_SEG_OPER_DELETED) {
        TNQ_INFO(ctx, "[TNQ]P2MP Encode Del DS start!");
        TNQ_EncodeSubsP2mpDelDownStream(out, entry.outSeg);
    }
}

void TNQ_EncTlvFindSubsLsp2WithNewHead(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQI_SUBS_UPDATE_ENTRY_S& entry,
                                       const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    auto answer = out.Open(TNQ_SubsLspTlvType(pack.usMsgType));
    TNQ_EncodeSubsLspInfoAck(out, lsp, ctx);
    TNQ_INFO(ctx, "[TNQ] Encode p2mp Ds with New Head Start.[TLV1 Len = 0x%x ]",
             static_cast<uint32_t>(sizeof(TlvHeader) + 24));
    TNQ_EncodeSubsUserData(out, entry.UserData(), ctx);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for UserData info in Frag: TLV Type=%u, TLV Len =%u.",
              TLV_TNQI_SUB_USER_DATA, static_cast<uint32_t>(TNQ_UserDataValueLength(entry.UserData())));
    Walk(out, entry, lsp, kNewHead, ctx);
}

void TNQ_EncTlvFindSubsLsp2WithOldHead(TlvWriter& out, TNQI_SUBS_UPDATE_ENTRY_S& entry, const TNQ_LSP_CB_S& lsp,
                                       TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "[TNQ] Encode p2mp Ds with Old Head Start.[TLV1 Len = 0x%x ]", static_cast<uint32_t>(out.Length()));
    Walk(out, entry, lsp, kOldHead, ctx);
}
