// Reads the route TLVs that RM4 and RM6 send. The managers place their fields at fixed offsets, and a
// later TLV overrides what an earlier one wrote. Every read is bounded by the TLV: a field that lies past
// its end reads as 0, and a nested TLV is used only when it lies inside.
#include "channels/route_codec.h"
#include "tnq/log.h"

namespace {

enum NestedActiveRoute : uint16_t {
    kListOf12 = 23,  // more than one entry is a group of routes
    kListOf16 = 24,
    kGroup1 = 21,
    kGroup2 = 22,
    kGroup3 = 53,
    kGroup4 = 54,
};

// The first next hop of a list, or none.
template <class Hop>
std::optional<Hop> FirstHop(const Tlv& list, size_t& count) {
    count = list.value.size() / sizeof(Hop);
    if (count == 0) return std::nullopt;
    return list.As<Hop>();
}

void FourWords(const Ipv6Addr& address, uint32_t (&words)[4]) {
    for (size_t i = 0; i < 4; ++i) words[i] = Load<be32>(address, 4 * i);
}

std::optional<uint32_t> Rm4OutIfOfNextHops(const Tlv& nested, TNQ_LOCAL_S& ctx) {
    size_t count = 0;
    const auto hop = FirstHop<RMI_NEXT_HOP_S>(nested, count);
    TNQ_INFO(ctx, "Decode update iid tlv:(hopnum: %d).", static_cast<int>(count));
    if (!hop) return std::nullopt;
    TNQ_INFO(ctx, "Decoding found one route:(outif: 0x%x, nexthop: 0x%x).", Raw(hop->OutIfIndex), Raw(hop->NextHop));
    return Raw(hop->OutIfIndex);
}

std::optional<uint32_t> Rm6OutIfOfNextHops(const Tlv& nested, TNQ_LOCAL_S& ctx) {
    size_t count = 0;
    const auto hop = FirstHop<RMI_NEXT_HOP6_S>(nested, count);
    if (!hop) return std::nullopt;
    uint32_t words[4];
    FourWords(hop->NextHop, words);
    TNQ_INFO(ctx, "Decoding rm6 next hop: hopnum = %u, outif = 0x%x, nexthop = 0x%08x %08x %08x %08x).",
             static_cast<unsigned>(count), Raw(hop->OutIfIndex), words[0], words[1], words[2], words[3]);
    return Raw(hop->OutIfIndex);
}

// The out-interface of an IID's TLFA, if it has one.
std::optional<uint32_t> OutIfOfTlfa(const Tlv& nested) {
    if (nested.value.empty()) return std::nullopt;
    return nested.As<be32>();
}

// The one nested TLV of an IID TLV.
std::optional<Tlv> NestedOf(const Tlv& iid) { return iid.SubTlvs(RMI_IID_NESTED_OFFSET).Next(); }

// Calls `each` for the nested TLVs of an extended IID TLV up to the first that does not lie inside.
template <class Each>
void WalkNested(const Tlv& iid, Each each) {
    TlvReader nested = iid.SubTlvs(RMI_IID_NESTED_OFFSET);
    while (auto tlv = nested.Next()) each(*tlv);
}

// A second-level walk: it goes on while more than a TLV header remains.
template <class Each>
void WalkResult(const Tlv& result, Each each) {
    TlvReader tlvs = result.SubTlvs();
    while (tlvs.Rest().size() > sizeof(TlvHeader)) {
        auto tlv = tlvs.Next();
        if (!tlv) break;
        each(*tlv);
    }
}

}  // namespace

void TNQ_DecRm4SubscribeRouteTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<RMI_SUBSCRIBE_ROUTE_S>();
    route.destination = value.DestAddr;
    route.maskLength = value.ucMaskLen;
    route.ProtocolID = value.ProtocolID;
    TNQ_INFO(ctx, "Decode subs route tlv:(desaddr: 0x%x, masklen: %d).", route.destination, route.maskLength);
}

void TNQ_DecRm4CompActiveRtTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    route.cost = tlv.As<be32>(RMI_ACTIVE_ROUTE_COST_OFFSET);
    TNQ_INFO(ctx, "Decode complete active route tlv:(cost: 0x%x).", route.cost);
}

// Only a direct route has an out-interface that counts, so the route TLV has to come first.
void TNQ_DecRm4UpdateIIDTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    if (route.ProtocolID != RMI_PROTOCOL_DIRECT) {
        TNQ_INFO(ctx, "The protocal is not direct, no need to update OutIfIndex.");
        return;
    }
    const auto nested = NestedOf(tlv);
    if (!nested) return;
    std::optional<uint32_t> outIf;
    if (nested->type == TLV_RMI_NEXT_HOP) outIf = Rm4OutIfOfNextHops(*nested, ctx);
    if (nested->type == TLV_RMI_IID_TLFA) {
        outIf = OutIfOfTlfa(*nested);
        if (outIf) TNQ_INFO(ctx, "Decode rm4 next hop, TLVType(TLV_RMI_IID_TLFA), outIfIndex[%u].", *outIf);
    }
    if (outIf) route.outIfIndex = *outIf;
}

void TNQ_DecRm4UpdateIIDExtTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    WalkNested(tlv, [&](const Tlv& nested) {
        if (nested.type != TLV_RMI_NEXT_HOP) return;
        if (auto outIf = Rm4OutIfOfNextHops(nested, ctx)) route.outIfIndex = *outIf;
    });
}

void TNQ_DecRm4SubsResultL2Tlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_RMI_SUBSCRIBE_ROUTE: return TNQ_DecRm4SubscribeRouteTlv(route, tlv, ctx);
        case TLV_RMI_COMP_ACTIVE_ROUTE: return TNQ_DecRm4CompActiveRtTlv(route, tlv, ctx);
        case TLV_RMI_IID: return TNQ_DecRm4UpdateIIDTlv(route, tlv, ctx);
        case TLV_RMI_IID_EXT: return TNQ_DecRm4UpdateIIDExtTlv(route, tlv, ctx);
        default: return;
    }
}

void TNQ_DecRm4SubsResultTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    WalkResult(tlv, [&](const Tlv& l2) { TNQ_DecRm4SubsResultL2Tlv(route, l2, ctx); });
}

void TNQ_DecRm6SubscribeRouteTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    route.Sid = tlv.As<RMI_SUBSCRIBE_ROUTE6_S>().DestAddr;
    route.MaskLen = 128;
    uint32_t words[4];
    FourWords(route.Sid, words);
    TNQ_INFO(ctx, "Decode rm6 subs route tlv [desaddr: 0x%08x %08x %08x %08x, masklen: %u].", words[0], words[1],
             words[2], words[3], route.MaskLen);
}

// Whether the forwarding engines are to use the IIDG: the manager says so by the kind of its nested list.
void TNQ_DecRm6ActiveRouteTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Decode rm6 complete active router tlv.");
    if (tlv.value.size() <= RMI_ACTIVE_ROUTE_NESTED_OFFSET) {
        route.Flag = 0;
        return;
    }
    const auto nested = tlv.As<TlvHeader>(RMI_ACTIVE_ROUTE_NESTED_OFFSET);
    const uint16_t length = nested.usTlvLen;
    switch (Raw(nested.usTlvType)) {
        case kListOf12:
            if (length / 12 > 1) route.Flag = 1;
            break;
        case kListOf16:
            if (length / 16 > 1) route.Flag = 1;
            break;
        case kGroup1:
        case kGroup2:
        case kGroup3:
        case kGroup4: route.Flag = 1; break;
        default: route.Flag = 0; break;
    }
    TNQ_INFO(ctx, "Decode Rm6 ActiveRoute tlv. IIDG flag = 0x%x.", route.Flag);
}

void TNQ_DecRm6UpdateIIDTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    route.IID = tlv.As<be32>(RMI_IID_OFFSET);
    TNQ_INFO(ctx, "Decode update rm6 iid tlv: iid = %u.", route.IID);
    const auto nested = NestedOf(tlv);
    if (!nested) return;
    std::optional<uint32_t> outIf;
    if (nested->type == TLV_RMI_NEXT_HOP) outIf = Rm6OutIfOfNextHops(*nested, ctx);
    if (nested->type == TLV_RMI_IID_TLFA) {
        outIf = OutIfOfTlfa(*nested);
        if (outIf) TNQ_INFO(ctx, "Decode rm6 next hop, TLVType(TLV_RMI_IID_TLFA), outIfIndex[%u].", *outIf);
    }
    if (outIf) route.OutIfIndex = *outIf;
}

void TNQ_DecRm6UpdateIIDGTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    route.IIDG = tlv.As<be32>(RMI_IID_OFFSET);
    TNQ_INFO(ctx, "Decode update rm6 iidg tlv. IIDG index = 0x%x.", route.IIDG);
}

void TNQ_DecRm6UpdateIIDExtTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    route.IID = tlv.As<be32>(RMI_IID_OFFSET);
    WalkNested(tlv, [&](const Tlv& nested) {
        if (nested.type != TLV_RMI_NEXT_HOP) return;
        if (auto outIf = Rm6OutIfOfNextHops(nested, ctx)) route.OutIfIndex = *outIf;
    });
}

void TNQ_DecRm6SubsResultL2Tlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "Decode rm6 subscribe L2 tlv. TlvType = %u, TlvLen = %u.", tlv.type,
             static_cast<unsigned>(tlv.value.size()));
    switch (tlv.type) {
        case TLV_RMI_SUBSCRIBE_ROUTE: return TNQ_DecRm6SubscribeRouteTlv(route, tlv, ctx);
        case TLV_RMI_COMP_ACTIVE_ROUTE: return TNQ_DecRm6ActiveRouteTlv(route, tlv, ctx);
        case TLV_RMI_IID: return TNQ_DecRm6UpdateIIDTlv(route, tlv, ctx);
        case TLV_RMI_IIDG: return TNQ_DecRm6UpdateIIDGTlv(route, tlv, ctx);
        case TLV_RMI_IID_EXT: return TNQ_DecRm6UpdateIIDExtTlv(route, tlv, ctx);
        default:
            TNQ_INFO(ctx, "Decode unknown tlv. TlvType = %u, TlvLen = %u.", tlv.type,
                     static_cast<unsigned>(tlv.value.size()));
            return;
    }
}

void TNQ_DecRm6SubsResultTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    WalkResult(tlv, [&](const Tlv& l2) { TNQ_DecRm6SubsResultL2Tlv(route, l2, ctx); });
}
