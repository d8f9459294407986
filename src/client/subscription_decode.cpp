// The level-1 TLVs of subscriptions, their cancellations and queries, decoded into one record.
//
// Only the low byte of a level-1 type counts, and the sub-TLVs need not fill their value exactly; but
// one that runs past it fails the request, and nothing beyond it is read. A request without user data
// is given an empty user-data TLV, so that every subscriber has one to be echoed.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "frame/debug.h"

namespace {

// A type of 0x0159, for example, is reduced to 0x59, which is 89, and so is handled as the
// alternative CRC subscription below.
constexpr uint16_t kTlvTypeMask = 0xFF;
// Decoded as the CRC subscription is, though nothing acts on it.
constexpr uint8_t kSubscriptionLspCrcInfoAlt = 89;

// A header in wire order: two bytes of type, then a length of 0. The type has to fit in the second
// byte, and a larger constant would not compile in these braces. The array is static, so a request
// may go on pointing at it.
constexpr uint8_t kEmptyUserData[sizeof(TlvHeader)] = {0, TLV_TNQI_SUB_USER_DATA, 0, 0};

struct EgressFilterValue {
    be32 reserved;
    be32 egress;
};
// The size is compared with the length of the received value, so the struct must be exactly as
// long as the TLV's value on the wire.
static_assert(sizeof(EgressFilterValue) == 8);

using SubTlvDecoder = Result(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx);

// Fills the key and marks it as a FtId key. If a request holds several tunnel keys, the last one
// decoded decides the type. The tunnel type stored here goes back to the client through
// TNQ_EncodeSubsFTnnlKeyByKey, while the VRF is answered as 0.
Result TNQ_DecSubTlvFTnnlKey(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::FtunnelKey>();
    TNQ_SUBS_TNNL_KEY_S& key = request.stSubsTnnlKey;
    key.usTnnlKeyType = SubscriptionTunnelKeyType::FtId;
    key.uiVrfId = value.vrfId;
    key.uiTnnlType = value.tunnelType;
    key.uiFTunnelId = value.ftId;
    TNQ_INFO(ctx, "Decode TnnlKey [TunnelType=%d, FtunnelId=%d, VrfId=%d]. ", key.uiTnnlType, key.uiFTunnelId,
             key.uiVrfId);
    return TNQ_OK;
}

// Keeps the header together with the value, because TNQ_EncodeSubsUserData echoes the bytes as a
// complete TLV. The view points into the message, so the message must outlive every use of it
// through the request.
Result TNQ_DecSubTlvSubsUserData(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // The value lies inside the message, and its header just before it.
    request.pstUserData = {tlv.value.data() - sizeof(TlvHeader), tlv.Size()};
    TNQ_INFO(ctx, "Decode UserData.");
    return TNQ_OK;
}

// Both user key TLVs have this layout, so their decoders differ only in the key type that they set
// and in the trace.
UserLspKey UserKeyOf(const Tlv& tlv) {
    const auto value = tlv.As<tnqi::UserLspKey>();
    return {value.tunnelNameId, static_cast<SlotRole>(value.primaryFlag), value.compatibleMode};
}

Result TNQ_DecSubTlvSlaIPv4UserLspKey(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    // The assignment yields the stored key, so the reference and the trace below show what the
    // request now holds, not a temporary.
    const UserLspKey& key = request.stSubsLspKey.unLspKey.user = UserKeyOf(tlv);
    // The type tells later code which member of unLspKey was filled. Ipv4User and User both fill
    // `user`, so only the type keeps them apart.
    request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::Ipv4User;
    TNQ_INFO(ctx, "Decode IPv4 UserLspKey is [uiTunnelNameId=%d, ucPrimaryFlag=%d, ucCompatibleMode=%d]. ",
             key.uiTunnelNameId, key.ucPrimaryFlag, key.ucCompatibleMode);
    return TNQ_OK;
}

Result TNQ_DecSubTlvSlaUserLspKey(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const UserLspKey& key = request.stSubsLspKey.unLspKey.user = UserKeyOf(tlv);
    request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::User;
    TNQ_INFO(ctx, "Decode UserLspKey is [uiTunnelNameId=%d, ucPrimaryFlag=%d, ucCompatibleMode=%d]. ",
             key.uiTunnelNameId, key.ucPrimaryFlag, key.ucCompatibleMode);
    return TNQ_OK;
}

// The wire order and the record's order differ from those of the trace, and the braces fill the
// record by position, so a member moved in FwdLspKey has to be moved here as well.
Result TNQ_DecSubTlvSlaFwdLspKey(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::FwdLspKey>();
    FwdLspKey& key = request.stSubsLspKey.unLspKey.fwd;
    key = {value.vrfId, value.tunnelType, value.ftId, static_cast<SlotRole>(value.primaryFlag)};
    request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::Forward;
    TNQ_INFO(ctx, "Decode FwdLspKey is [ucPrimaryFlag=%d, uiFTunnelId=%d, TunnelType=%d, VrfId=%d]. ",
             key.ucPrimaryFlag, key.uiFTunnelId, key.uiTunnelType, key.uiVrfId);
    return TNQ_OK;
}

Result TNQ_DecSubTlvSlaLspXcIndex(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::XcIndexKey>();
    XcIndexKey& key = request.stSubsLspKey.unLspKey.xc;
    key = {value.vrId, value.vrfId, value.xcIndex};
    request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::XcIndex;
    TNQ_INFO(ctx, "Decode LspXcIndex is [uiLspXcIndex=%d, VrfId=%d, VrId=%d]. ", key.uiLspXcIndex, key.uiVrfId,
             key.uiVrId);
    return TNQ_OK;
}

// The flag and the address are taken even from a value of the wrong length, which then fails.
Result TNQ_DecSubTlvFilterEgrAddr(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    request.uiSubsFlag |= TNQ_SUBS_OPTION_EGRESS_FILTER;
    request.uiFilterEgressAddr = tlv.As<EgressFilterValue>().egress;
    // The length must be exactly 8 bytes. A value of 12, for example, gives TNQ_ERR, and DecodeSet
    // then stops and fails the request.
    if (tlv.value.size() == sizeof(EgressFilterValue)) return TNQ_OK;
    TNQ_ERROR(ctx, "check tlv length failed when decode TLV_TNQI_P2MP_FILTER_EGRESS_ADDR_S");
    return TNQ_ERR;
}

// The tunnel type in the TLV is only traced; the request keeps the key type and the StId.
Result TNQ_DecSubTlvStTnnlKey(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const auto value = tlv.As<tnqi::StaticTunnelKey>();
    request.stSubsTnnlKey.usTnnlKeyType = SubscriptionTunnelKeyType::StId;
    request.stSubsTnnlKey.StId = value.stId;
    TNQ_INFO(ctx, "Decode TnnlKey [KeyType = STUNNEL_KEY, TnnlTypeF = %d, StId = %d] ", uint16_t{value.tunnelType},
             request.stSubsTnnlKey.StId);
    return TNQ_OK;
}

Result TNQ_DecSubTlvSubsTnnlInfo(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    switch (tlv.type) {
        case TLV_TNQI_FTUNNEL_KEY: return TNQ_DecSubTlvFTnnlKey(request, tlv, ctx);
        case TLV_TNQI_STUNNEL_KEY: return TNQ_DecSubTlvStTnnlKey(request, tlv, ctx);
        case TLV_TNQI_SUB_USER_DATA: return TNQ_DecSubTlvSubsUserData(request, tlv, ctx);
        // An unknown sub-TLV is logged and passed over with TNQ_OK, so the ones after it are still
        // decoded.
        default: TNQI_ERROR(ctx, ErrorType::Decode, "Receive unknown [TlvType = 0x%x]", tlv.type); return TNQ_OK;
    }
}

// For options whose mere presence is the message; the TLV's value is not read. The bits add up, so
// a request with both the leaf list and the downstream TLV ends with both set.
Result SetOption(TNQ_SUBSCRIBE_INFO_S& request, SubscriptionOptionBit option) {
    request.uiSubsFlag |= option;
    return TNQ_OK;
}

// The key decoders of other features; each leaves the key's type to the caller.

Result DecodeSlaSrTpRemoteLabel(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_DecSubTlvSlaSrTpRemoteLabel(request, tlv, ctx);
    // The type is set even when the decoder failed, and the failure is still returned, so the
    // caller must go by the result and not by the type.
    request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::RemoteLabel;
    return result;
}

Result DecodeSlaBindingSid(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const Result result = TNQ_DecSubTlvSlaBindingSid(request, tlv, ctx);
    request.stSubsLspKey.usLspKeyType = SubscriptionLspKeyType::BindingSid;
    return result;
}

// Unlike its neighbours, this hands over the whole key record and sets no type itself. It returns
// TNQ_OK in every case, so a fault in the value does not show in the result.
Result DecodeIpv6LspKey(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_DecSubTlvIpv6LspKey(request.stSubsLspKey, tlv, ctx);
    return TNQ_OK;
}

struct LspSubTlvRow {
    uint32_t type;
    SubTlvDecoder* decode;
};

// The sub-TLVs of an LSP subscription that have no case of their own, searched from the first row.
constexpr LspSubTlvRow g_astDecSubTlvSubsLspInfoMapTbl[] = {
    {TLV_TNQI_SRTP_REMOTE_LABEL, DecodeSlaSrTpRemoteLabel},
    {TLV_TNQI_BINDING_SID, DecodeSlaBindingSid},
    {TLV_TNQI_USERLSPKEY, TNQ_DecSubTlvSlaUserLspKey},
    {TLV_TNQI_IPV6_LSPKEY, DecodeIpv6LspKey},
};

// Reached only for types that TNQ_DecSubTlvSubsLspInfo has no case for. A type missing from the
// table too is logged and skipped, and does not fail the request.
Result TNQ_DecSubTlvSubsLspInfoDef(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    const LspSubTlvRow* row = std::ranges::find(g_astDecSubTlvSubsLspInfoMapTbl, tlv.type, &LspSubTlvRow::type);
    if (row == std::end(g_astDecSubTlvSubsLspInfoMapTbl)) {
        TNQI_ERROR(ctx, ErrorType::Decode, "Receive unknown [pstTlvHeader->usTLVType = 0x%x]", tlv.type);
        return TNQ_OK;
    }
    // A row added without a decoder would hold a null pointer; this check turns that into a failed
    // request in place of a call through null.
    if (!TNQ_EXPECT(row->decode)) return TNQ_ERR_FAILED;
    TNQ_INFO(ctx, "Receive sub tlv type = 0x%x", tlv.type);
    return row->decode(request, tlv, ctx);
}

// Each key TLV fills a member of unLspKey and then names it in usLspKeyType. If a request holds
// more than one key, the type set last counts.
Result TNQ_DecSubTlvSubsLspInfo(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, TNQ_LOCAL_S& ctx) {
    TNQ_SUBS_LSP_KEY_S& key = request.stSubsLspKey;
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_LSPKEY:
            // P2P, P2MP and IPv6 SID keys all go into `lsp`, so usLspKeyType is what tells them
            // apart afterwards.
            TNQ_DecSubTlvP2pLspKey(tlv, key.unLspKey.lsp, LspKeyType::P2p, ctx);
            key.usLspKeyType = SubscriptionLspKeyType::P2p;
            return TNQ_OK;
        case TLV_TNQI_P2MP_IPV4_LSPKEY:
            TNQ_DecSubTlvP2mpLspKey(tlv, key.unLspKey.lsp, ctx);
            key.usLspKeyType = SubscriptionLspKeyType::P2mp;
            return TNQ_OK;
        case TLV_TNQI_IPV4_USERLSPKEY: return TNQ_DecSubTlvSlaIPv4UserLspKey(request, tlv, ctx);
        case TLV_TNQI_IPV4_FWDLSPKEY: return TNQ_DecSubTlvSlaFwdLspKey(request, tlv, ctx);
        case TLV_TNQI_LSP_XC_INDEX: return TNQ_DecSubTlvSlaLspXcIndex(request, tlv, ctx);
        case TLV_TNQI_RING_LSP_KEY: {
            // The ring decoder can fail, so its result is kept while the type is set and then
            // passed on, unlike the cases that return TNQ_OK outright.
            const Result result = TNQ_DecSubTlvRingLspKey(tlv, key.unLspKey.ring, ctx);
            key.usLspKeyType = SubscriptionLspKeyType::Ring;
            return result;
        }
        case TLV_TNQI_IPV6_SID_LSPKEY:
            TNQ_DecSubTlvIpv6SIDLspKey(tlv, key.unLspKey.lsp, ctx);
            key.usLspKeyType = SubscriptionLspKeyType::Srh;
            return TNQ_OK;
        case TLV_TNQI_SUB_USER_DATA: return TNQ_DecSubTlvSubsUserData(request, tlv, ctx);
        case TLV_TNQI_P2MP_FILTER_EGRESS_ADDR: return TNQ_DecSubTlvFilterEgrAddr(request, tlv, ctx);
        case TLV_TNQI_P2MP_LEAF_LIST: return SetOption(request, TNQ_SUBS_OPTION_LEAVES);
        case TLV_TNQI_P2MP_LOCAL_LEAF_LIST: return SetOption(request, TNQ_SUBS_OPTION_LOCAL_LEAVES);
        case TLV_TNQI_P2MP_UPDATE_DOWNSTREAM: return SetOption(request, TNQ_SUBS_OPTION_DOWNSTREAM);
        default: return TNQ_DecSubTlvSubsLspInfoDef(request, tlv, ctx);
    }
}

// Stops at the first sub-TLV that fails, and at one that runs past the value.
Result DecodeSet(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, uint8_t msgType, SubTlvDecoder decode,
                 TNQ_LOCAL_S& ctx) {
    // A TLV without a value is accepted, and the request is left without a key.
    if (tlv.value.empty()) return TNQ_OK;
    TlvReader subTlvs = tlv.SubTlvs();
    while (auto subTlv = subTlvs.Next()) {
        // What earlier sub-TLVs have stored stays in the request after a failure, so a failed
        // request may be partly filled.
        if (const Result result = decode(request, *subTlv, ctx); result != TNQ_OK) return result;
    }
    // Next gives nothing both when the sub-TLVs are used up and when one runs past the value;
    // AtEnd tells the two apart.
    if (subTlvs.AtEnd()) return TNQ_OK;
    TNQI_DECODE_ERROR(ctx, msgType, "Decode subscribe sub tlv length error. [TlvType = 0x%x, Offset = %zu]", tlv.type,
                      subTlvs.Offset());
    return TNQ_ERR_MSG_LENGTH;
}

Result TNQ_DecTlvSubsTnnlInfo(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    return DecodeSet(request, tlv, msgType, TNQ_DecSubTlvSubsTnnlInfo, ctx);
}

Result TNQ_DecTlvSubsLspInfo(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, uint8_t msgType, TNQ_LOCAL_S& ctx) {
    return DecodeSet(request, tlv, msgType, TNQ_DecSubTlvSubsLspInfo, ctx);
}

}  // namespace

// Subscriptions and cancellations are decoded in the same way, and ucTlvType is what lets the
// caller tell them apart afterwards. An unknown level-1 type is logged and counted but still gives
// TNQ_OK, so success does not prove that a key was decoded.
Result TNQ_DecMsgSubscribeInfo(TNQ_SUBSCRIBE_INFO_S& request, const Tlv& tlv, uint32_t transNum, uint32_t pid,
                               uint8_t msgType, TNQ_LOCAL_S& ctx) {
    request.uiTransNum = transNum;
    request.uiSubsPid = pid;
    request.ucTlvType = static_cast<uint8_t>(tlv.type & kTlvTypeMask);

    Result result = TNQ_OK;
    switch (request.ucTlvType) {
        case TLV_TNQI_SUBS_TUNNEL_INFO:
        case TLV_TNQI_UNSUBS_TUNNEL_INFO:
            TNQ_INFO(ctx, "Decode level-1 TLV for subscribe tunnl info[TlvType=%d].", request.ucTlvType);
            result = TNQ_DecTlvSubsTnnlInfo(request, tlv, msgType, ctx);
            break;
        case TLV_TNQI_SUBS_LSP_INFO:
        case TLV_TNQI_UNSUBS_LSP_INFO:
            TNQ_INFO(ctx, "Decode level-1 TLV for subscribe lsp info[TlvType=%d].", request.ucTlvType);
            result = TNQ_DecTlvSubsLspInfo(request, tlv, msgType, ctx);
            break;
        case TLV_TNQI_SUBS_LSP_CRC_INFO:
        case kSubscriptionLspCrcInfoAlt:
            TNQ_INFO(ctx, "Decode level-1 TLV for subscribe lsp info[TlvType=%d].", request.ucTlvType);
            // Returns without reading the value, and also without the default user data that is
            // set below.
            return TNQ_OK;
        default:
            TNQI_ERROR(ctx, ErrorType::Decode, "Unknown [TlvType=0x%x]", request.ucTlvType);
            // The message type is the index into the counters, so it is checked against both ends
            // first; a type outside the range is logged but not counted.
            if (msgType >= MSG_TNQI_HEADER && msgType < TNQI_MSG_TYPE_COUNT) ++ctx.client.unknownTlvs[msgType];
            return TNQ_OK;
    }
    // Done before the result is returned, so a request whose sub-TLVs failed has user data to echo
    // as well. The default is as long as a header, so the encoder copies it unchanged and the
    // client receives a user-data TLV of length 0.
    if (request.pstUserData.empty()) request.pstUserData = kEmptyUserData;
    return result;
}

// Of the forwarding tunnel key of a tunnel's request, only the FtId counts.
void TNQ_DecSubTlvFTnnlKeyForVCTunnl(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    request.uiFtid = tlv.As<tnqi::FtunnelKey>().ftId;
    TNQ_INFO(ctx, "Decode TnnlKey [FtunnelId=%d]. ", request.uiFtid);
}
