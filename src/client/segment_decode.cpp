// The parts of a cross-connect request: its segments, its bandwidth and its leaves. A bidirectional LSP
// sends each segment TLV twice, and the direction byte says which side of the record it fills.
#include "client/decode.h"
#include "tnq/memory.h"

namespace {

constexpr uint64_t kMsPerSecond = 1000;

InSegRequest InSegOf(const tnqi::InLspInfo& info) {
    InSegRequest seg{};
    seg.uiInIfIndex = info.inIfIndex;
    seg.stPrevHopAddr = info.prevHop;
    seg.uiInLabel = info.inLabel;
    seg.ucInDirection = SegDirection{info.direction};
    return seg;
}

OutSegRequest OutSegOf(const tnqi::OutLspInfo& info) {
    OutSegRequest seg{};
    seg.uiOutIfIndex = info.outIfIndex;
    seg.stNextHop = info.nextHop;
    seg.uiOutLabel = info.outLabel;
    seg.ucOutDirection = SegDirection{info.direction};
    return seg;
}

bool IsReverse(uint8_t direction) { return SegDirection{direction} == SegDirection::Reverse; }

void StoreTraffic(const tnqi::TrafficParameters& traffic, TNQ_LSP_BW_INFO_S& bandwidth) {
    bandwidth.uiPir = traffic.pir;
    bandwidth.uiCbs = traffic.cbs;
    bandwidth.uiPbs = traffic.pbs;
}

void TNQ_DecTlvTnqiBw(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bandwidth) {
    bandwidth.ucBwBitmap = tlv.As<tnqi::ClassTypeHead>().bitmap;
    TlvReader words = tlv.SubTlvs(sizeof(tnqi::ClassTypeHead));
    for (size_t classType = 0; classType < TNQ_CLASS_TYPE_COUNT; ++classType) {
        if (bandwidth.HasClassType(classType)) bandwidth.auiBwStart[classType] = words.Take<be32>().value_or(0);
    }
}

Result DecodeDsTeSubTlv(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bandwidth, TNQ_LOCAL_S& ctx) {
    if (tlv.type == 0 || tlv.value.empty()) {
        TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "the tlv type or length is invalid when decode TLV_TNQI_BW_INFO");
        return TNQ_ERR;
    }
    if (tlv.type == TLV_TNQI_BW_INFO) {
        TNQ_DecTlvTnqiBw(tlv, bandwidth);
    } else {
        TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Get unknown TLV type[%d] when decode TLV_TNQI_BW_INFO", tlv.type);
    }
    return TNQ_OK;
}

}  // namespace

void TNQ_DecSubTlvMplsInLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::InLspInfo>();
    if (IsReverse(info.direction)) {
        request.reverseIn = InSegOf(info);
        request.uiPresentFlags |= TNQ_TLV_FLAG_RVS_IN_SEG;
    } else {
        request.in = InSegOf(info);
        request.in.ucInsegmentFlag = info.flags;
        request.uiPresentFlags |= TNQ_TLV_FLAG_IN_SEG;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "The recv [label = 0x%x]", Raw(info.inLabel));
    TNQ_DEBUG(
        ctx, DebugLevel::Lsp,
        "Dec SubTlv Mpls InLsp Info:[uiInIfIndex=0x%x],[stPrevHopAddr=0x%x],[uiInLabel=0x%x],[ucInsegmentFlag=0x%x]",
        Raw(info.inIfIndex), Raw(info.prevHop), Raw(info.inLabel), info.flags);
}

void TNQ_DecSubTlvMplsOutLspInfo(const Tlv& tlv, TNQ_COMMON_LSP_MSG_S& request, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::OutLspInfo>();
    OutSegRequest seg = OutSegOf(info);
    seg.uiMtu = info.mtu;
    if (IsReverse(info.direction)) {
        request.reverseOut = seg;
        request.uiPresentFlags |= TNQ_TLV_FLAG_RVS_OUT_SEG;
    } else {
        request.out = seg;
        request.out.ucOutSegFlag = info.flags;
        request.uiPresentFlags |= TNQ_TLV_FLAG_OUT_SEG;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "Dec SubTlv Mpls OutLsp Info:[uiMtu=0x%x],[uiOutIfIndex=0x%x],[NextHopAddr=0x%x],[uiOutLabel=0x%x]",
              seg.uiMtu, seg.uiOutIfIndex, seg.stNextHop, seg.uiOutLabel);
}

void TNQ_DecSubTlvRelInInfo(const Tlv& tlv, TNQ_REL_LSP_MSG_S& request) {
    const auto info = tlv.As<tnqi::InLspInfo>();
    if (IsReverse(info.direction)) {
        request.reverseIn = InSegOf(info);
        request.ucReleaseFlag |= TNQ_REL_FLAG_RVS_IN_SEG;
    } else {
        request.stRelInSeg = InSegOf(info);
        request.ucReleaseFlag |= TNQ_REL_FLAG_IN_SEG;
    }
}

void TNQ_DecSubTlvRelOutInfo(const Tlv& tlv, TNQ_REL_LSP_MSG_S& request) {
    const auto info = tlv.As<tnqi::OutLspInfo>();
    if (IsReverse(info.direction)) {
        request.reverseOut = OutSegOf(info);
        request.ucReleaseFlag |= TNQ_REL_FLAG_RVS_OUT_SEG;
    } else {
        const bool bandwidthOnly = (info.releaseFlags & tnqi::RELEASE_BANDWIDTH_ONLY) != 0;
        request.stRelOutSeg = OutSegOf(info);
        request.ucReleaseFlag |= bandwidthOnly ? TNQ_REL_FLAG_BW_ONLY : TNQ_REL_FLAG_OUT_SEG;
    }
}

Result TNQ_DecSubTlvDsTeBandwith(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bandwidth, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqi::DsTeHead>();
    bandwidth.ucLspSetupPriority = head.setupPriority;
    bandwidth.ucLspHoldingPriority = head.holdingPriority;
    bandwidth.ucResvStyle = head.style == tnqi::STYLE_FIXED_FILTER ? ResvStyle::FixedFilter : ResvStyle::SharedExplicit;
    bandwidth.uiExcludeAny = head.excludeAny;
    bandwidth.uiIncludeAny = head.includeAny;
    bandwidth.uiIncludeAll = head.includeAll;
    StoreTraffic(head.traffic, bandwidth);
    TNQ_INFO(ctx, "Tnq decode pir info  [pir=%u].", bandwidth.uiPir);

    return TNQ_DecodeEach(
        tlv.SubTlvs(sizeof(head)), [&](const Tlv& sub) { return DecodeDsTeSubTlv(sub, bandwidth, ctx); },
        TNQ_NO_MSG_TYPE, "check tlv length failed when decode ENUM_TLV_TNQI_DSTE_BW", ctx);
}

void TNQ_DecSubTlvBandwithExt(const Tlv& tlv, TNQ_LSP_BW_INFO_S& bandwidth, TNQ_LOCAL_S& ctx) {
    StoreTraffic(tlv.As<tnqi::TrafficParameters>(), bandwidth);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ_DecSubTlvBandwithExt Pir=%u,Cbs=%u,Pbs=%u", bandwidth.uiPir, bandwidth.uiCbs,
              bandwidth.uiPbs);
}

Result TNQ_DecSubTlvLeaf(const Tlv& tlv, LeafTree& leaves, TNQ_LOCAL_S& ctx) {
    auto* leaf = TNQ_New<TNQ_LEAF_CB_S>(MemClass::InSegment, ctx);
    if (!leaf) {
        TNQ_PEER_ERROR(ctx, ErrorType::AllocBlock, Interface::Tnqi, TNQ_NO_MSG_TYPE, "Alloc memory for leaf failed! ");
        return TNQ_ERR;
    }
    const auto value = tlv.As<tnqi::Leaf>();
    const uint64_t nowMs = ZOK_SystimeMs();
    leaf->key = {value.role, value.address};
    leaf->LeafUpTime = static_cast<uint32_t>(nowMs / kMsPerSecond);
    if (!leaves.Insert(*leaf)) {
        TNQ_Delete(leaf);
        return TNQ_ERR;
    }
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ decode subTlv for p2mp leaf. [LsrRole = %u, LeafAddress = 0x%x LeafUpTime = %d %d]",
              Raw(leaf->key.role), leaf->key.address, leaf->LeafUpTime, static_cast<int>(nowMs % kMsPerSecond));
    return TNQ_OK;
}
