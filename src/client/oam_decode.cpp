// TEM's OAM and BFD settings of a tunnel, the reverse LSPs of a bidirectional one, and its requests
// for OAM at the egress of an LSP that ends here.
// The fixed layouts read zero-padded when short, so none of them fails on its length. The reverse
// LSP entries are the exception: only those that lie inside the value are taken, whatever the count.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "frame/key_text.h"
#include "tnq/memory.h"

namespace {

using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

// What a decoder gives when the entries of a reverse tunnel find no memory.
constexpr Result kNoMemoryForReverseLsps = 1;

uint8_t LowByte(uint32_t word) { return static_cast<uint8_t>(word & 0xFF); }

// Takes the entries that lie inside `entries`, at most `count` of them, and makes them the request's.
Result StoreReverseLsps(TlvReader entries, Request& request, TNQ_LOCAL_S& ctx) {
    uint16_t& count = request.reverse.usReverseLspCount;
    const size_t present = entries.Rest().size() / sizeof(tnqi::ReverseLsp);
    if (count > present) {
        TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE, "%u reverse lsps do not fit their tlv, %zu taken", count, present);
        count = static_cast<uint16_t>(present);
    }
    TNQ_Delete(std::exchange(request.pReverseLspEntry, nullptr));
    if (count == 0) return TNQ_OK;

    const auto lsps = TNQ_NewArray<ReverseLspEntry>(count, MemClass::TunnelCompanion, ctx);
    if (lsps.size() != count) {
        TNQ_ERROR(ctx, "Failed to allocate reverse lsp key!");
        return kNoMemoryForReverseLsps;
    }
    for (ReverseLspEntry& lsp : lsps) {
        const auto entry = *entries.Take<tnqi::ReverseLsp>();
        lsp = {entry.lspId, entry.role};
    }
    request.pReverseLspEntry = lsps.data();
    return TNQ_OK;
}

void TNQ_DecIPv6ReverseLspInfoSubTlv(const tnqi::Ipv6ReverseLspHead& head, ReverseLspParameters& reverse,
                                     TNQ_LOCAL_S& ctx) {
    reverse.stReverseTunnelKey = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, head.tunnelId, head.ends);
    reverse.usReverseLspCount = head.count;
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    const Ipv6EndsText text(head.ends, ctx);
    TNQ_INFO(ctx, "TNQ Dec Sub Tlv Reverse Lsp Info:EgressAddr=%s,TunnelID=%u,IngressAddr=%s", text.egress,
             reverse.stReverseTunnelKey.tunnelId, text.ingress);
}

Result TNQ_DecIPv6ReverseLspKeySubTlv(TlvReader entries, Request& request, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx, "TNQ Dec IPv6 Sub Tlv Reverse Lsp Key:lsp count is %u", request.reverse.usReverseLspCount);
    return StoreReverseLsps(entries, request, ctx);
}

void TNQ_DecSubTlvIpv6Session(const Tlv& tlv, TNQ_IPV6_TUNNEL_KEY_S& key, TNQ_LOCAL_S& ctx) {
    key = tlv.As<tnqi::Ipv6Session>().Key(TunnelKeyType::Ipv6);
    if (!TNQ_OutputIsOn(DebugLevel::Info, ctx)) return;
    const Ipv6EndsText text(key.ipv6, ctx);
    TNQ_INFO(ctx, "Decode ipv6 session is:[Ingress=%s, Egress=%s, TunnelID=%u].", text.ingress, text.egress,
             key.tunnelId);
}

// The LSP id, and the sender and cross-connect of an IPv4 key, are not the tunnel's and stay.
void TNQ_TransTnqKeyFromTnlKey(TNQ_LSP_KEY_S& lsp, const TNQ_TUNNEL_KEY_S& tunnel) {
    if (lsp.IsIpv6() || lsp.IsStatic()) lsp = TNQ_LSP_KEY_S{.lspId = lsp.lspId};
    lsp.type = static_cast<LspKeyType>(tunnel.type);
    lsp.tunnelId = tunnel.tunnelId;
    lsp.ipv4.egress = tunnel.ipv4.egress;
    lsp.ipv4.extTunnelId = tunnel.ipv4.extTunnelId;
}

void TNQ_TransIpv6TnqKeyFromTnlKey(TNQ_EGRESS_OAM_NODE_S& image, const TNQ_IPV6_TUNNEL_KEY_S& tunnel) {
    const uint16_t lspId = image.key.IsIpv6() ? image.key.lspId : 0;
    image.key = MakeIpv6LspKey(LspKeyType::Ipv6, tunnel.tunnelId, lspId, tunnel.ipv6);
}

Result TNQ_DecSubTlvEgressOam(const Tlv& tlv, TNQ_EGRESS_OAM_NODE_S& image, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_OAM_INFO: TNQ_DecSubTlvOamInfo(tlv, image.OamInfo, ctx); return TNQ_OK;
        case TLV_TNQI_P2P_IPV4_SESSION: {
            TNQ_TUNNEL_KEY_S tunnel{};
            TNQ_DecSubTlvP2pSession(tlv, TunnelKeyType::P2p, tunnel, ctx);
            TNQ_TransTnqKeyFromTnlKey(image.key, tunnel);
            return TNQ_OK;
        }
        case TLV_TNQI_IPV6_SESSION: {
            TNQ_IPV6_TUNNEL_KEY_S tunnel{};
            TNQ_DecSubTlvIpv6Session(tlv, tunnel, ctx);
            TNQ_TransIpv6TnqKeyFromTnlKey(image, tunnel);
            return TNQ_OK;
        }
        case TLV_TNQI_P2P_IPV4_SLSP_KEY:
            TNQ_DecSubTlvP2pSlspKey(tlv, image.key, LspKeyType::StaticCr, ctx);
            return TNQ_OK;
        default:
            TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE, "TNQ receive unknown [TlvType = 0x%x]", tlv.type);
            return TNQ_ERR;
    }
}

}  // namespace

void TNQ_DecSubTlvOamInfo(const Tlv& tlv, OamParameters& oam, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::OamRequest>();
    oam = {info.oamType, info.reqMode, info.aisEnable, info.serviceType, info.backwardTnlNameId};
    TNQ_INFO(ctx, "Decode oam-info is:[Oamtype=%u, OamReqMode=%u, AisEnable=%u, uiBackwardTnlNameID=%u].", oam.OamType,
             oam.OamReqMode, oam.OamAisEnable, oam.OamBackwardTnlNameID);
}

void TNQ_DecSubTlvBfdInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::BfdInfo>();
    request.ucPresentFlags |= TNQ_TNNL_FLAG_BFD_INFO;
    BfdParameters& bfd = request.stBfdInfo;
    bfd = {
        .uiTx = info.tx,
        .uiRx = info.rx,
        .uiDetectMulti = info.detectMulti,
        .uiDetectMode = info.detectMode,
        .OneArm = LowByte(info.oneArm),
        .BFDOption = LowByte(info.option),
        .Sem = LowByte(info.sem),
        .Crcflag = info.crcFlag,
    };
    TNQ_INFO(ctx, "[TEM-TNQ]<INFO>TNQ receive bfd info: Tx=%u, Rx=%u, DetMode=%u, DetMult=%u, OneArm=%u, CrcDetect=%u",
             bfd.uiTx, bfd.uiRx, bfd.uiDetectMode, bfd.uiDetectMulti, bfd.OneArm, bfd.Crcflag);
}

void TNQ_DecSubTlvTunnelBfdInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::TunnelBfdInfo>();
    request.ucPresentFlags |= TNQ_TNNL_FLAG_TUNNEL_BFD_INFO;
    BfdParameters& bfd = request.stTunnelBfdInfo;
    bfd = {
        .uiTx = info.tx,
        .uiRx = info.rx,
        .uiDetectMulti = info.detectMulti,
        .uiDetectMode = info.detectMode,
        .OneArm = LowByte(info.oneArm),
        .Sem = LowByte(info.seam),
    };
    TNQ_INFO(ctx, "[TEM-TNQ]<INFO>TNQ receive bfd tunnel info: Tx=%u, Rx=%u, DetMode=%u, DetMult=%u, OneArm=%u",
             bfd.uiTx, bfd.uiRx, bfd.uiDetectMode, bfd.uiDetectMulti, bfd.OneArm);
}

void TNQ_DecSubTlvBfdForTnlReqInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S&) {
    request.ucPresentFlags |= TNQ_TNNL_FLAG_TUNNEL_BFD_INFO;
    request.ucBfd4TunnelReqMode = tlv.As<tnqi::OneByte>().value;
}

// Only the two main slots have a wait-to-restore.
void TNQ_DecSubTlvBfdWtr(const Tlv& tlv, Request& request, SlotIndex slot, TNQ_LOCAL_S&) {
    if (slot >= request.aucBfdWtr.size()) return;
    request.aucBfdWtr[slot] = tlv.As<tnqi::OneByte>().value;
}

Result TNQ_DecSubTlvReverseLspInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqi::ReverseLspHead>();
    request.ucPresentFlags |= TNQ_TNNL_FLAG_REVERSE_LSP_INFO;
    request.reverse = {
        .stReverseTunnelKey = MakeTunnelKey(TunnelKeyType::None, head.egress, head.tunnelId, head.extTunnelId),
        .usReverseLspCount = head.count,
        .ucReverseLspIpv4Flag = 1,
    };
    if (!tlv.Holds<tnqi::ReverseLspHead>()) {
        request.reverse.usReverseLspCount = 0;
        return TNQ_OK;
    }
    return StoreReverseLsps(tlv.SubTlvs(sizeof(head)), request, ctx);
}

// Unlike the IPv4 form this leaves the IPv4 flag alone: the tunnel keeps no copy of the block for it.
Result TNQ_DecIPv6ReverseLspInfoTlv(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    request.ucPresentFlags |= TNQ_TNNL_FLAG_REVERSE_LSP_INFO;
    TNQ_DecIPv6ReverseLspInfoSubTlv(tlv.As<tnqi::Ipv6ReverseLspHead>(), request.reverse, ctx);
    if (!tlv.Holds<tnqi::Ipv6ReverseLspHead>()) {
        request.reverse.usReverseLspCount = 0;
        return TNQ_OK;
    }
    return TNQ_DecIPv6ReverseLspKeySubTlv(tlv.SubTlvs(sizeof(tnqi::Ipv6ReverseLspHead)), request, ctx);
}

Result TNQ_DecMsgEgressOam(const Tlv& tlv, TNQ_EGRESS_OAM_NODE_S& image, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvEgressOam(sub, image, ctx); }, TNQ_NO_MSG_TYPE,
        "Check tlv length failed when decode TLV_TNQI_EGRESS_OAM", ctx);
}

// An acknowledgement echoes the notification, whose LSP info, state and mismatches a request never carries: only its
// key is read, and the rest is passed over.
Result TNQ_DecEgressOamAckKey(const Tlv& tlv, TNQ_EGRESS_OAM_NODE_S& image, TNQ_LOCAL_S& ctx) {
    const auto decodeKey = [&](const Tlv& sub) {
        const bool key = sub.type == TLV_TNQI_P2P_IPV4_SESSION || sub.type == TLV_TNQI_IPV6_SESSION ||
                         sub.type == TLV_TNQI_P2P_IPV4_SLSP_KEY;
        return key ? TNQ_DecSubTlvEgressOam(sub, image, ctx) : TNQ_OK;
    };
    return TNQ_DecodeEach(tlv.SubTlvs(), decodeKey, TNQ_NO_MSG_TYPE,
                          "Check tlv length failed when decode TLV_TNQI_EGRESS_OAM", ctx);
}
