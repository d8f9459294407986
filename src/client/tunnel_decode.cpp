// TEM's requests for a tunnel: add, update, delete, and the update that re-sends a tunnel in smoothing.
// An add and an update accept nearly the same sub-TLVs. Only an update may name LSPs; either may name the
// reverse tunnel's LSPs, whose table the record owns.
#include "client/decode.h"
#include "client/feature_codec.h"
#include "frame/key_text.h"
#include "selfping/self_ping.h"

namespace {

using Request = TNQ_COMMON_LSP_TUNNEL_MSG_S;

// Each sub-TLV's trace names it whole, so that a line of the log leads to its decoder.
void Trace(const char* text, TNQ_LOCAL_S& ctx) { TNQ_DEBUG(ctx, DebugLevel::Tunnel, "%s", text); }

// Gives TNQ_OK so that decoding goes on with the next sub-TLV. The message type is only for the
// error report: the update passes its own, add and delete pass TNQ_NO_MSG_TYPE.
Result SkipUnknown(const Tlv& tlv, uint32_t msgType, TNQ_LOCAL_S& ctx) {
    TNQI_DECODE_ERROR(ctx, msgType, "TNQ receive unknown [usSubTlvType = 0x%x]", tlv.type);
    return TNQ_OK;
}

// Compares the whole type and not one bit of it, so a type with further bits set is not GMPLS. The
// type comes from the head of the TLV, which must therefore be decoded before any sub-TLV.
bool IsGmpls(const Request& request) { return request.usTunnelType == TNQ_TNNL_TYPE_GMPLS; }

// ---- Single sub-TLVs ----

void TNQ_DecSubTlvTnnlWeightInfo(const Tlv& tlv, Request& request) {
    // Reached only from an add; an update carries the weight in its head.
    request.ucTunnelWeight = tlv.As<tnqi::OneByte>().value;
}

void TNQ_DecSubTlvTnlExtInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::TunnelExtInfo>();
    request.ucTunnelProtState = info.protectionState;
    request.ucTnlSigProt = info.signalling;
    request.ucPriLspFlag = info.primaryLspFlag;
    request.uiTnlIfIndex = info.ifIndex;
    TNQ_INFO(ctx, "TNQ dec tnl ext info [TnlProtState = %u,TnlIfIndex = %u]", request.ucTunnelProtState,
             request.uiTnlIfIndex);
}

void TNQ_DecSubTlvTnlMetricInfo(const Tlv& tlv, TunnelMetricInfo& metric, TNQ_LOCAL_S& ctx) {
    const auto info = tlv.As<tnqi::MetricInfo>();
    metric = {info.absoluteMetric, info.inheritIgp};
    TNQ_INFO(ctx, "Decode tnl metric info: AbsoluteMetric[%u], InheritIgpFlag[%u].", metric.uiAbsoluteMetric,
             metric.ucInheritIgpFlag);
}

void TNQ_DecSubTlvTnlIfit(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    // A value of another length is ignored without an error, and the flag keeps what it had.
    if (tlv.value.size() != sizeof(tnqi::OneByte)) return;
    request.ucIfitFlag = tlv.As<tnqi::OneByte>().value;
    TNQ_INFO(ctx, "Decode tunnel ifit flag: ifit:%u.", request.ucIfitFlag);
}

void DecodeSelfPing(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    Trace("Decode level-2 TLV [TLV_TNQI_SELFPING_INFO].", ctx);
    TNQ_DecSubTlvSelfPingInfo(tlv, request.selfPing, ctx);
}

// ---- The LSP of one slot ----

Result TNQ_DecSubTlvHsbLspInfoSubTlv(const Tlv& tlv, Request& request, SlotIndex slot, TNQ_LOCAL_S& ctx) {
    // The sub-TLVs fill the key of the slot that the head's role selected. They arrive as separate
    // TLVs, so the slot's key keeps its earlier content if none of them brings one.
    TNQ_LSP_KEY_S& key = request.astHsbLspKey[slot];
    switch (tlv.type) {
        case TLV_TNQI_P2P_IPV4_LSPKEY: TNQ_DecSubTlvP2pLspKey(tlv, key, LspKeyType::P2p, ctx); break;
        case TLV_TNQI_GMPLS_LSPKEY:
            // A GMPLS key under a tunnel of another type fails the request, while an unknown type,
            // further down, is only logged.
            if (!IsGmpls(request)) return TNQ_ERR_FAILED;
            TNQ_DecSubTlvP2pLspKey(tlv, key, LspKeyType::Gmpls, ctx);
            break;
        case TLV_TNQI_P2P_IPV4_SLSP_KEY: {
            // The static key TLV does not settle the kind of LSP. The bidirectional bit of the
            // tunnel's type does: set gives BiStatic, clear gives StaticCr.
            const bool bidirectional = (request.usTunnelType & TNQ_TNNL_TYPE_BIDIRECTIONAL) != 0;
            TNQ_DecSubTlvP2pSlspKey(tlv, key, bidirectional ? LspKeyType::BiStatic : LspKeyType::StaticCr, ctx);
            break;
        }
        // The CRC decoder is not given the slot, although it is called from within a slot's
        // sub-TLVs.
        case TLV_TNQI_LSP_CRC_INFO: TNQ_DecSubTlvLspCrcInfo(tlv, request, ctx); break;
        // Returned directly because the SRLG decoder can fail; most cases here fall through to the
        // TNQ_OK at the end.
        case TLV_TNQI_LSP_SRLG: return TNQ_GMPLS_DecSubTlvLspSrlg(tlv, request.astSrlg[slot], ctx);
        case TLV_TNQI_BFD_WTR: TNQ_DecSubTlvBfdWtr(tlv, request, slot, ctx); break;
        default: TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "Receive unknown [usSubTlvType = 0x%x]", tlv.type);
    }
    return TNQ_OK;
}

// Decodes the fixed head first, since its role selects the slot, and then the sub-TLVs into that
// slot. A second TLV with the same role replaces the slot's information.
Result TNQ_DecSubTlvHsbLspInfo(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqi::HsbLspHead>();
    const SlotIndex slot = SlotOfRole(head.role);
    request.ucPresentFlags |= TNQ_TNNL_FLAG_HSB_LSP_INFO;
    // One bit for each slot received: slot 1 gives 1 << 1 = 2, and slots 0 and 1 together give 3.
    // The bits are added here and cleared only by the head of an update.
    request.ucHsbLspMask |= 1U << slot;
    // The whole record is replaced, so members not named here are reset and nothing remains from
    // an earlier TLV for the slot.
    request.astHsbLspInfo[slot] = {
        .ucCurBfdMode = head.bfdMode,
        .ucInitDown = head.initDown,
        .ucLspSlotFlag = head.slotFlag,
        .ucWorkingFlag = head.workingFlag,
        .ucLspRole = head.role,
        .usLspId = head.lspId,
    };
    // The sub-TLVs begin behind the head, so its size is passed as their offset.
    return TNQ_DecodeEach(
        tlv.SubTlvs(sizeof(head)),
        [&](const Tlv& sub) { return TNQ_DecSubTlvHsbLspInfoSubTlv(sub, request, slot, ctx); }, MSG_TNQI_UPDATE,
        "check tlv length failed when decode ENUM_TLV_TNQI_HSB_LSP_INFO", ctx);
}

// ---- The sub-TLVs of both an add and an update ----

// None for a type that is not one of them.
std::optional<Result> DecodeCommon(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    // Must come before TNQ_DecAnySession, which would otherwise be offered the GMPLS session of a
    // tunnel of another type. The error is returned inside the optional, so the caller sees a
    // handled type that failed, and does not go on looking for a decoder.
    if (tlv.type == TLV_TNQI_GMPLS_SESSION && !IsGmpls(request)) return TNQ_ERR_FAILED;
    // Tries the tunnel's session in its several forms and writes the tunnel key. Only a TLV that
    // is no session goes on to the switch.
    if (TNQ_DecAnySession(tlv, request.stTunnelKey, ctx)) return TNQ_OK;
    switch (tlv.type) {
        case TLV_TNQI_FTUNNEL_KEY:
            Trace("Decode level-2 TLV [TLV_TNQI_FTUNNEL_KEY].", ctx);
            // Takes only the FtId; the VRF and the tunnel type in this TLV are left unread.
            TNQ_DecSubTlvFTnnlKeyForVCTunnl(tlv, request, ctx);
            break;
        case TLV_TNQI_BFD_INFO:
            Trace("Decode level-2 TLV [TLV_TNQI_BFD_INFO].", ctx);
            TNQ_DecSubTlvBfdInfo(tlv, request, ctx);
            break;
        case TLV_TNQI_TUNNEL_BFD_INFO:
            Trace("Decode level-2 TLV [TLV_TNQI_TUNNEL_BFD_INFO].", ctx);
            TNQ_DecSubTlvTunnelBfdInfo(tlv, request, ctx);
            break;
        case TLV_TNQI_TUNNEL_BFD_REQ_INFO:
            Trace("Decode level-2 TLV [TLV_TNQI_TUNNEL_BFD_REQ_INFO].", ctx);
            TNQ_DecSubTlvBfdForTnlReqInfo(tlv, request, ctx);
            break;
        case TLV_TNQI_ATTRIUBTE_FLAG:
            Trace("Decode level-2 TLV [TLV_TNQI_ATTRIUBTE_FLAG].", ctx);
            TNQ_DecSubTlvAttributeFlag(tlv, request.uiAttributeFlag, ctx);
            break;
        case TLV_TNQI_TNL_METRIC_INFO:
            Trace("Decode level-2 TLV [TLV_TNQI_TNL_METRIC_INFO].", ctx);
            TNQ_DecSubTlvTnlMetricInfo(tlv, request.metric, ctx);
            break;
        case TLV_TNQI_OAM_INFO:
            // The flag records that the TLV came, so that later code can tell missing OAM
            // information from information that is all zeros.
            request.ucPresentFlags |= TNQ_TNNL_FLAG_OAM_INFO;
            TNQ_DecSubTlvOamInfo(tlv, request.stOamInfo, ctx);
            break;
        case TLV_TNQI_P2MP_TE_BFD_INFO: TNQ_DecSubTlvP2mpTeBfdInfo(tlv, request, ctx); break;
        case TLV_TNQI_GMPLS_BINDING_INFO: TNQ_DecSubTlvGmplsBindingInfo(tlv, request, ctx); break;
        case TLV_TNQI_SELFPING_INFO: DecodeSelfPing(tlv, request, ctx); break;
        // An add may name the reverse tunnel too, and the trail trace of the tunnel's TP-OAM session needs it.
        case TLV_TNQI_REVERSE_LSP_INFO: return TNQ_DecSubTlvReverseLspInfo(tlv, request, ctx);
        case TLV_TNQI_IPV6_REVERSE_LSP_INFO:
            Trace("Decode level-2 TLV [TLV_TNQI_IPV6_REVERSE_LSP_INFO].", ctx);
            // The reverse LSP decoders can fail, so their result goes back to the caller in place
            // of the common TNQ_OK.
            return TNQ_DecIPv6ReverseLspInfoTlv(tlv, request, ctx);
        default: return std::nullopt;
    }
    return TNQ_OK;
}

// These too, but the two requests report them differently.
struct ExtensionDecoder {
    uint16_t type;
    const char* trace;
    // These decoders return nothing, so an extension cannot fail a request; both callers return
    // TNQ_OK after the call.
    void (*decode)(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx);
};

// A new extension needs one row here, and both the add and the update then accept it. The texts in
// the table are traced by the add only.
constexpr ExtensionDecoder g_astDecSubTlvUpdateTnlMapTbl[] = {
    {TLV_TNQI_SRTE_EXT_INFO, "Decode level-2 TLV [TLV_TNQI_SRTE_EXT_INFO].", TNQ_DecSubTlvSrTeExtInfo},
    {TLV_TNQI_TNL_BINDINGSID_INFO, "Decode level-2 TLV [TLV_TNQI_TNL_BINDINGSID_INFO].",
     TNQ_DecSubTlvTnlBindingSidInfo},
    {TLV_TNQI_TNL_REVERSELABEL, "Decode level-2 TLV [TLV_TNQI_TNL_REVERSELABEL].", TNQ_DecSubTlvTnlReverseLabelInfo},
    {TLV_TNQI_TNL_COLOR_INFO, "Decode level-2 TLV [TLV_TNQI_TNL_COLOR_INFO].", TNQ_DecSubTlvTnlColorInfo},
    {TLV_TNQI_TNL_IFIT, "Decode level-2 TLV [TLV_TNQI_TNL_IFIT].", TNQ_DecSubTlvTnlIfit},
};

// Null means that the type is not in the table. Otherwise the pointer leads into the static table,
// so it stays valid and needs no release.
const ExtensionDecoder* FindExtension(uint16_t type) {
    const auto* row = std::ranges::find(g_astDecSubTlvUpdateTnlMapTbl, type, &ExtensionDecoder::type);
    return row == std::end(g_astDecSubTlvUpdateTnlMapTbl) ? nullptr : row;
}

// ---- Add ----

Result TNQ_DecSubTlvAddTnnl_Ext(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const ExtensionDecoder* extension = FindExtension(tlv.type);
    if (!extension) return SkipUnknown(tlv, TNQ_NO_MSG_TYPE, ctx);
    Trace(extension->trace, ctx);
    extension->decode(tlv, request, ctx);
    return TNQ_OK;
}

Result TNQ_DecSubTlvAddTnnl(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    // Tests whether the optional holds a result, not whether the result is good: a TNQ_OK inside
    // it still ends the search here, and so does an error.
    if (auto result = DecodeCommon(tlv, request, ctx)) return *result;
    // The weight is the one sub-TLV that only an add has. Those that only an update has, such as
    // the HSB LSP information, end up in SkipUnknown here: they are logged and not stored.
    if (tlv.type != TLV_TNQI_TNNL_WEIGHT_INFO) return TNQ_DecSubTlvAddTnnl_Ext(tlv, request, ctx);
    TNQ_DecSubTlvTnnlWeightInfo(tlv, request);
    return TNQ_OK;
}

// The head has to be read before the sub-TLVs, because DecodeCommon looks at the tunnel type to
// accept or refuse a GMPLS session.
Result TNQ_DecTlvAddTnnl(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqi::AddTunnelHead>();
    request.usTunnelType = head.tunnelType;
    request.ucTunnelStatus = TunnelState{head.status};
    request.ucTunnelFlag = head.tunnelFlag;
    request.uiStId = head.stId;
    request.uiWtrTimeValue = head.wtrTime;
    request.uiTnlIfIndex = head.ifIndex;
    request.ucTnlOutLayerFlag = head.outLayerFlag;
    TNQ_INFO(ctx, "Dec tunnel type is %u", request.usTunnelType);

    return TNQ_DecodeEach(
        tlv.SubTlvs(sizeof(head)), [&](const Tlv& sub) { return TNQ_DecSubTlvAddTnnl(sub, request, ctx); },
        TNQ_NO_MSG_TYPE, "Check tlv length failed when decode ENUM_TLV_TNQI_P2P_ADD_LSP_TUNNEL", ctx);
}

// ---- Update ----

Result TNQ_DecSubTlvUpdTnlDef(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    // Same search as for an add, but here a match is logged by its number, and an unknown type is
    // reported under the update message.
    const ExtensionDecoder* extension = FindExtension(tlv.type);
    if (!extension) return SkipUnknown(tlv, MSG_TNQI_UPDATE, ctx);
    TNQ_INFO(ctx, "Receive sub tlv type = 0x%x", tlv.type);
    extension->decode(tlv, request, ctx);
    return TNQ_OK;
}

// The common sub-TLVs come first, then those of an update alone, then the extension table. The HSB
// LSP case returns its result because its nested sub-TLVs can fail.
Result TNQ_DecSubTlvUpdTnnl(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    if (auto result = DecodeCommon(tlv, request, ctx)) return *result;
    switch (tlv.type) {
        case ENUM_TLV_TNQI_HSB_LSP_INFO: return TNQ_DecSubTlvHsbLspInfo(tlv, request, ctx);
        case TLV_TNQI_TUNNEL_CRC_INFO: TNQ_DecSubTlvTunnelCrcInfo(tlv, request, ctx); return TNQ_OK;
        case TLV_TNQI_SLSP_MAMEID_INFO: TNQ_DecSubTlvSlspNameIdInfo(tlv, request, ctx); return TNQ_OK;
        case TLV_TNQI_TNL_EXT_INFO: TNQ_DecSubTlvTnlExtInfo(tlv, request, ctx); return TNQ_OK;
        default: return TNQ_DecSubTlvUpdTnlDef(tlv, request, ctx);
    }
}

// Only writes debug output and leaves the request as it is.
void TNQ_DebugUpdTnlMsg(const Request& request, TNQ_LOCAL_S& ctx) {
    constexpr DebugLevel level = DebugLevel::Tunnel;
    // Asked first so that the key is not formatted and the LSPs are not walked when nothing would
    // be printed.
    if (!TNQ_OutputIsOn(level, ctx)) return;

    KeyText key;
    TNQ_FormTunnelKeyStringForDbg(key.chars, request.stTunnelKey, ctx);
    TNQ_DEBUG(ctx, level, "TNQ receive TEM update tunnel msg :\r\n Tunnel: %s, tunnelProtState=%u.", key.c_str(),
              request.ucTunnelProtState);

    // The binding works only while astLspCrcInfo has exactly two elements; with a third slot this
    // line would stop compiling.
    const auto& [primary, standby] = request.astLspCrcInfo;
    TNQ_DEBUG(ctx, level,
              "TNQ receive TEM update tunnel crc info :\r\n Tunnel EnableCrcFlag=%u, TunnelCrcState=%u.\r\n"
              " PriLspCrcState: LspRole=%u, LspCrcState=%u,\r\n"
              "                 ReverseLspCrcCoe=%u, ReverseLspCrcPow=%u.\r\n"
              " HsbLspCrcState: LspRole=%u, LspCrcState=%u,\r\n"
              "                 ReverseLspCrcCoe=%u, ReverseLspCrcPow=%u.",
              request.ucCrcEnableFlag, request.ucTunnelCrcState, primary.LspRole, primary.LspCrcState,
              primary.ReverseLspCrcCoe, primary.ReverseLspCrcPow, standby.LspRole, standby.LspCrcState,
              standby.ReverseLspCrcCoe, standby.ReverseLspCrcPow);

    const ReverseLspParameters& reverse = request.reverse;
    const Ipv4Session session = reverse.stReverseTunnelKey.Ipv4();
    // The session's extTunnelId is what the log shows as the ingress LSR id.
    TNQ_DEBUG(ctx, level,
              "TNQ receive TEM update reverse lsp info : isConfigFlag = %u\r\n"
              " Reverse Lsp Tunnel key: IngresslsrId=0x%x, EgressLsrId=0x%x, tunnelId=%u.",
              reverse.ucReverseLspIpv4Flag, session.extTunnelId, session.egress, reverse.stReverseTunnelKey.tunnelId);
    TNQ_DEBUG(ctx, level, "Reverse Lsp count: %u.", reverse.usReverseLspCount);
    // Without a table there is nothing to list, whatever the count printed above says.
    if (!request.pReverseLspEntry) return;
    uint32_t index = 0;
    // The span trusts usReverseLspCount, so whoever fills the table must keep the count no larger
    // than the number of entries.
    for (const ReverseLspEntry& entry : std::span(request.pReverseLspEntry, reverse.usReverseLspCount)) {
        // The index is raised before it is printed, so the list starts at 1.
        TNQ_DEBUG(ctx, level, "\r\n  Index=%u, LspId=%u, LspRole=%u.", ++index, entry.LspId, Raw(entry.LspRole));
    }
}

Result TNQ_DecTlvUpdTnnl(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    const auto head = tlv.As<tnqi::UpdateTunnelHead>();
    request.usTunnelType = head.tunnelType;
    request.ucTunnelStatus = TunnelState{head.status};
    request.ucTrafficLock = head.trafficLock;
    request.ucLsrRole = head.role;
    request.ucLspProtectType = head.protectType;
    request.ucTunnelFlag = head.tunnelFlag;
    request.ucTunnelWeight = head.weight;
    request.uiTnnlMtu = head.mtu;
    request.uiWtrTimeValue = head.wtrTime;
    request.uiTrafficPeriod = head.trafficPeriod;
    request.ucTnlOamLmTaps = head.oamLmTaps;
    request.ucTnlOutLayerFlag = head.outLayerFlag;
    request.uiStId = head.stId;
    request.ucIsDegradedDown = head.degradedDown;
    // Cleared before the sub-TLVs, because each HSB LSP TLV only adds its bit. In smoothing,
    // several updates can be decoded into one request: if the first sets mask 3 and the second
    // names only slot 0, the mask must end as 1.
    request.ucHsbLspMask = 0;
    TNQ_INFO(ctx, "Dec tunnel type is %u", request.usTunnelType);

    const Result result = TNQ_DecodeEach(
        tlv.SubTlvs(sizeof(head)), [&](const Tlv& sub) { return TNQ_DecSubTlvUpdTnnl(sub, request, ctx); },
        [&] {
            TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE,
                              "check tlv length failed when decode ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL");
            TNQ_DebugUpdTnlMsg(request, ctx);
        });
    // The request is printed after success here and after a length error above. A failure that a
    // sub-TLV's own decoder returns comes back without this print.
    if (result == TNQ_OK) TNQ_DebugUpdTnlMsg(request, ctx);
    return result;
}

// ---- Smoothing ----

void TNQ_DecTlvBatchUpdTnnl(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    // An update nested in the smoothing TLV sets the StId and the tunnel type again from its own
    // head. The FtId from here stays unless that update carries a forwarding key TLV.
    const auto head = tlv.As<tnqi::SmoothTunnelHead>();
    request.uiStId = head.stId;
    request.usTunnelType = head.tunnelType;
    request.uiFtid = head.ftId;
    TNQ_INFO(ctx, "TunnelType is %u FtId is %u.", request.usTunnelType, request.uiFtid);
}

Result TNQ_DecTlvSmoothTnnl(const Tlv& tlv, Request& request, TNQ_LOCAL_S& ctx) {
    TNQ_DecTlvBatchUpdTnnl(tlv, request, ctx);
    // Each nested TLV is decoded as a complete update. One of an unknown type is logged by
    // TNQ_DecMsgUpdTnnl and passed over, so it does not stop the rest.
    return TNQ_DecodeEach(
        tlv.SubTlvs(sizeof(tnqi::SmoothTunnelHead)),
        [&](const Tlv& update) { return TNQ_DecMsgUpdTnnl(update, request, ctx); }, MSG_TNQI_BATCH_UPDATE,
        "check msg length failed when decode smooth tunnel msg", ctx);
}

// ---- Delete ----

Result TNQ_DecSubTlvDelTnnl(const Tlv& tlv, TNQ_DEL_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // A delete needs only the session that names the tunnel; other sub-TLVs are logged and
    // skipped. So TNQ_OK does not prove that a key was received.
    return TNQ_DecAnySession(tlv, request.stTunnelKey, ctx) ? TNQ_OK : SkipUnknown(tlv, TNQ_NO_MSG_TYPE, ctx);
}

}  // namespace

void TNQ_DecSubTlvAttributeFlag(const Tlv& tlv, uint32_t& flags, TNQ_LOCAL_S& ctx) {
    // Replaces the whole word, so bits from an earlier attribute TLV do not remain.
    flags = tlv.As<be32>();
    TNQ_INFO(ctx, "Decode attribute flag: 0x%x.", flags);
}

Result TNQ_DecMsgAddTnnl(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type == ENUM_TLV_TNQI_P2P_ADD_LSP_TUNNEL) return TNQ_DecTlvAddTnnl(tlv, request, ctx);
    TNQI_DECODE_ERROR(ctx, TNQ_NO_MSG_TYPE, "TNQ receive unknown [usTlvType = %d]", tlv.type);
    ++ctx.client.unknownTlvs[MSG_TNQI_ADD];
    // An unknown type fails an add and is counted, whereas the update and the smoothing below log
    // it and return TNQ_OK.
    return TNQ_ERR;
}

// Serves update messages and also each update nested in a smoothing TLV. For an unknown type the
// request is left untouched and the result is still TNQ_OK, so the caller cannot tell the two
// apart by the result.
Result TNQ_DecMsgUpdTnnl(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    if (tlv.type == ENUM_TLV_TNQI_P2P_MODIFY_LSP_TUNNEL) return TNQ_DecTlvUpdTnnl(tlv, request, ctx);
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_UPDATE, "TNQ receive unknown [TlvType = 0x%x]", tlv.type);
    return TNQ_OK;
}

Result TNQ_DecMsgSmoothTnnl(const Tlv& tlv, TNQ_COMMON_LSP_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    // Set before the type is checked, so the request is marked as smoothing even when the TLV
    // turns out to be unknown and nothing else is filled.
    request.ucMsgType = TNQ_TNNL_MSG_SMOOTH;
    if (tlv.type == TLV_TNQI_BATCH_UPDATE_TUNNEL) return TNQ_DecTlvSmoothTnnl(tlv, request, ctx);
    TNQI_DECODE_ERROR(ctx, MSG_TNQI_BATCH_UPDATE, "TNQ: unknow [TlvType = 0x%x]", tlv.type);
    return TNQ_OK;
}

// A delete has no head, so the sub-TLVs start at the first byte of the value. The type of the TLV
// itself is not looked at here, so the caller must have chosen it.
Result TNQ_DecTlvDelTnnl(const Tlv& tlv, TNQ_DEL_TUNNEL_MSG_S& request, TNQ_LOCAL_S& ctx) {
    return TNQ_DecodeEach(
        tlv.SubTlvs(), [&](const Tlv& sub) { return TNQ_DecSubTlvDelTnnl(sub, request, ctx); }, TNQ_NO_MSG_TYPE,
        "Check tlv length failed when decode ENUM_TLV_TNQI_DEL_LSP_TUNNEL", ctx);
}
