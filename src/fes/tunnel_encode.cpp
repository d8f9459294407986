// A tunnel as the forwarding engines see it: which cross-connects carry its traffic, and how it is protected
// and measured. An IPv6 tunnel's key follows in a TLV of its own. Also here is the association of a reverse
// LSP with its forward tunnel.
//
// While the labels of an SR-TE tunnel are "down", which means downloaded ahead of the tunnel coming up, the
// engines are given the cross-connects that were noted then, and not the tunnel's current ones.
#include "display/black_box.h"
#include "fes/feature_encode.h"
#include "fes/pack_steps.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"

namespace {

// Bits that the tunnel manager sets for the engines. They mean nothing here.
constexpr uint16_t kTunnelType80 = 0x0080;
constexpr uint16_t kTunnelType100 = 0x0100;
constexpr uint8_t kTunnelFlag1 = 0x01;
constexpr uint8_t kTunnelFlag4 = 0x04;

constexpr uint8_t kSignalledCrStatic = 2;  // TnlSigProt
constexpr uint8_t kProtocolUp = 1;         // TunnelProtState

// ---- The label-down rule ----

bool HasLabelsDown(const TNQ_TUNNEL_CB_S& tunnel) {
    return tunnel.Is(TNQ_TNNL_TYPE_SRTE) && tunnel.LabelDownInfo.IsLabelDown == 1;
}

bool IsInAssociatedGroup(const TNQ_TUNNEL_CB_S& tunnel) {
    return (tunnel.TunnelFlag & (TNQ_TUNNEL_FLAG_ORIGINAL | TNQ_TUNNEL_FLAG_SPLIT)) != 0;
}

// A tunnel that is up has no use for what was noted before; that it still has the mark is an error.
bool UsesLabelDownInfo(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!HasLabelsDown(tunnel)) return false;
    if (!tunnel.IsUp()) return true;

    const Ipv4Session session = tunnel.TunnelKey.Ipv4();
    TNQ_LAST_ERROR(ctx, ErrorType::WrongHaState, "Tunnel state and label down conflict, Tunnel Key(0x%x %u 0x%x).",
                   session.egress, tunnel.TunnelKey.tunnelId, session.extTunnelId);
    return false;
}

uint8_t TNQ_ConvertTeFlagForSRTE(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    bool up = tunnel.TunnelProtState == kProtocolUp;
    if (tunnel.TnlSigProt == kSignalledCrStatic && ctx.config.ucCrStaticPhyStateFlag == 1) {
        up = true;
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ Convert Te Flag.(ptn set up)");
    }
    if (HasLabelsDown(tunnel) && IsInAssociatedGroup(tunnel)) {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel,
                  "The srte tunnel is label down, and tunnel flag is original tunnel or split tunnel, no need set up.");
    } else if (HasLabelsDown(tunnel)) {
        up = true;
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "The srte tunnel is label down, set up.");
    }
    return FlagIf(up, fesi::kTeProtocolUp);
}

// The engines have 0 and 1 the other way round, and know nothing above 3.
uint8_t PriLspFlagForFes(uint8_t priLspFlag) {
    constexpr std::array<uint8_t, 4> kForFes{1, 0, 2, 3};
    return priLspFlag < kForFes.size() ? kForFes[priLspFlag] : 0;
}

void TNQ_EncodeTlvFesiUpdTnnlL2XcInfoForSRTE(fesi::Tunnel& fields, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    fields.lspXcIndex = tunnel.PriLspXcIndex;
    fields.backLspXcIndex = tunnel.SecLspXcIndex;
    fields.priLspFlag = PriLspFlagForFes(tunnel.PriLspFlag);
    if (!UsesLabelDownInfo(tunnel, ctx)) return;

    const TunnelLabelDownInfo& noted = tunnel.LabelDownInfo;
    fields.lspXcIndex = noted.PriLspXcIndex;
    fields.backLspXcIndex = noted.SecLspXcIndex;
    if (fields.priLspFlag == 0) fields.priLspFlag = noted.IsLabelDown;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "The srte tunnel is label down, refresh xc.(LspXcIndex=%u, BackLspXcIndex=%u, PriLspFlag=%u)",
              noted.PriLspXcIndex, noted.SecLspXcIndex, fields.priLspFlag);
}

// Which of the two slots holds the working LSP, if either does.
std::optional<fesi::WorkLsp> WorkingSide(const auto& slots, TNQ_LOCAL_S& ctx) {
    if (slots.WorkingLspXcIndex == 0) {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "FES ucWorkLspIndex=%d, PriLspIndex=%d, SecLspIndex=%d.",
                  slots.WorkingLspXcIndex, slots.PriLspXcIndex, slots.SecLspXcIndex);
        return std::nullopt;
    }
    if (slots.WorkingLspXcIndex == slots.PriLspXcIndex) return fesi::kWorkPrimary;
    if (slots.WorkingLspXcIndex == slots.SecLspXcIndex) return fesi::kWorkBackup;
    return std::nullopt;
}

fesi::WorkLsp TNQ_EncodeTlvFesiUpdTnnlL2WorkXcInfoForSRTE(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const auto current = WorkingSide(tunnel, ctx);
    if (!UsesLabelDownInfo(tunnel, ctx)) return current.value_or(fesi::kWorkPrimary);

    const auto noted = WorkingSide(tunnel.LabelDownInfo, ctx);
    const bool differ = current && noted && *current != *noted;
    const fesi::WorkLsp side = differ ? fesi::kWorkBoth : current.value_or(noted.value_or(fesi::kWorkPrimary));
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "The srte tunnel is label down, refresh work xc.(WorkLspFlag=%u)", side);
    return side;
}

uint8_t TNQ_EncodeTlvFesiUpdTnnlL2TeFlag1ForSRTE(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    uint8_t flags = FlagIf(tunnel.Is(TNQ_TNNL_TYPE_SRTE), fesi::kTeSrTe) | FlagIf(tunnel.IsUp(), fesi::kTeServiceUp);
    if (IsInAssociatedGroup(tunnel)) {
        TNQ_DEBUG(ctx, DebugLevel::Tunnel,
                  "The tunnel flag is original tunnel or split tunnel, no need set tunnel service up.");
    } else if (UsesLabelDownInfo(tunnel, ctx)) {
        flags |= FlagIf(tunnel.LabelDownInfo.TunnelStatus == TunnelState::Up, fesi::kTeServiceUp);
        TNQ_DEBUG(ctx, DebugLevel::Tunnel, "The srte tunnel is label down, refresh te flag 1.(TeFlag1=%u)", flags);
    }
    return flags;
}

// ---- The tunnel's fields ----

uint8_t TNQ_SetTeFlag1ForFesiUpdTnnl(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return TNQ_EncodeTlvFesiUpdTnnlL2TeFlag1ForSRTE(tunnel, ctx) |
           FlagIf(tunnel.TunnelFlag & kTunnelFlag4, fesi::kTeTunnelFlag4) |
           FlagIf(tunnel.Is(TNQ_TNNL_TYPE_SRH), fesi::kTeSrv6) |
           FlagIf(tunnel.TnlOutLayerFlag == 1, fesi::kTeOutLayer) |
           FlagIf(tunnel.TunnelFlag & TNQ_TUNNEL_FLAG_ORIGINAL, fesi::kTeOriginal) |
           FlagIf(tunnel.TunnelFlag & TNQ_TUNNEL_FLAG_SPLIT, fesi::kTeSplit);
}

fesi::TunnelType TypeOfUpdate(const TNQ_TUNNEL_CB_S& tunnel) {
    if (tunnel.Is(TNQ_TNNL_TYPE_SRH)) return fesi::kTunnelSrv6;
    return tunnel.Is(TNQ_TNNL_TYPE_IPV6) ? fesi::kTunnelIpv6 : fesi::kTunnelTe;
}

// Unlike an update, a delete says SRv6 only when the type has no other bit.
fesi::TunnelType TypeOfDelete(const FesiTunnelEntry& entry) {
    if (entry.usTableId == FESI_TABLE_P2MP) {
        return entry.tunnelType & TNQ_TNNL_TYPE_P2MP ? fesi::kTunnelP2mp : fesi::kTunnelNone;
    }
    if (entry.tunnelType == TNQ_TNNL_TYPE_SRH) return fesi::kTunnelSrv6;
    return entry.tunnelType & TNQ_TNNL_TYPE_IPV6 ? fesi::kTunnelIpv6 : fesi::kTunnelTe;
}

const TNQ_TUNNEL_KEY_S* ReverseKey(const TNQ_TUNNEL_CB_S& tunnel) {
    return tunnel.ReverseLspInfo ? &tunnel.ReverseLspInfo->stReverseTunnelKey : nullptr;
}

void TNQ_EncodeTlvFesiTnlKeyAndRvs(fesi::Tunnel& fields, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (!tunnel.TunnelKey.IsIpv6()) {
        fields.sessionId = tunnel.TunnelKey.tunnelId;
        fields.ingress = tunnel.TunnelKey.ipv4.extTunnelId;
        fields.egress = tunnel.TunnelKey.ipv4.egress;
    }

    if (const TNQ_LSP_CB_S* primary = TNQ_GetLspCbByXcIndex(tunnel.PriLspXcIndex, ctx)) {
        fields.reverseFlag = primary->key.type == LspKeyType::BiStatic;
        if (const TNQ_LSP_CB_S* reverse = TNQ_GetBiSlspRvsLspCb(primary->key, ctx)) {
            fields.reverseXcIndex = reverse->LspXcIndex;
        }
        if (primary->key.IsStatic() && primary->LsrRole == NodeRole::Egress) fields.egress = ctx.self.LsrID;
    }

    if (const TNQ_TUNNEL_KEY_S* reverse = ReverseKey(tunnel); reverse && !reverse->IsIpv6()) {
        fields.reverseIngress = reverse->ipv4.extTunnelId;
        fields.reverseTunnelId = reverse->tunnelId;
    }
    fields.reverseSlspNameId = tunnel.ReverseSlspNameId;
    if (tunnel.ReverseSlspNameId == 0) return;
    if (const TNQ_SLSPM_STATIC_CRLSP_S* reverse = TNQ_SLSPM_GetCrSlspCb(tunnel.ReverseSlspNameId, ctx)) {
        fields.reverseIngress = reverse->tunnelKey.ipv4.extTunnelId;
        fields.reverseTunnelId = reverse->tunnelKey.tunnelId;
    }
}

void TNQ_Debug4EncFesiUpdTnnlL2(const fesi::Tunnel& fields, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "FES ucWorkLspFlag = %u", fields.ucWorkLspFlag);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "TNQ pack updata p2p-tunnel to fes.[tunnelID=0x%x, tunnelType=0x%x, LspXcIndex=0x%x, TrafficPid = 0x%x, "
              "BackLspXcIndex=0x%x, TnlGrpIndex=0x%x, ucTunnelWeight=0x%x, protState=%u, ucTnlOamLmTaps=0x%x, "
              "sessid=%u, ingress=0x%x, egress=0x%x, teFlag=0x%x, teFlag1=0x%x, extendteflag=%x]",
              Raw(fields.tunnelId), fields.tunnelType, Raw(fields.lspXcIndex), Raw(fields.trafficPid),
              Raw(fields.backLspXcIndex), Raw(fields.tnlGrpIndex), fields.ucTunnelWeight, tunnel.TunnelProtState,
              fields.ucTnlOamLmTaps, Raw(fields.sessionId), Raw(fields.ingress), Raw(fields.egress), fields.teFlag,
              fields.teFlag1, Raw(fields.extendTeFlag));
}

void TNQ_EncodeTlvFesiUpdTnnlL2(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& fields = out.AddTlv<fesi::Tunnel>(oper);
    fields.tunnelId = tunnel.FTunnelId;
    fields.tunnelType = TypeOfUpdate(tunnel);
    fields.teFlag = TNQ_ConvertTeFlag(tunnel, ctx);
    TNQ_EncodeTlvFesiUpdTnnlL2XcInfoForSRTE(fields, tunnel, ctx);
    TNQ_EncodeTlvFesiTnlKeyAndRvs(fields, tunnel, ctx);
    fields.ucWorkLspFlag = TNQ_EncodeTlvFesiUpdTnnlL2WorkXcInfoForSRTE(tunnel, ctx);
    fields.teFlag1 = TNQ_SetTeFlag1ForFesiUpdTnnl(tunnel, ctx);
    fields.trafficPid = ctx.peers.tem.pid;
    fields.trafficPeriod = tunnel.TrafficPeriod;
    fields.wtrTime = tunnel.WtrTimeValue;
    fields.tnlGrpIndex = tunnel.TnlGrpIndex;
    fields.ucTunnelWeight = tunnel.TunnelWeight;
    fields.ucTnlOamLmTaps = tunnel.TnlOamLmTaps;
    fields.extendTeFlag = FlagIf(tunnel.IfitFlag == 1, fesi::kTeExtendIfit);
    TNQ_Debug4EncFesiUpdTnnlL2(fields, tunnel, ctx);
}

void TNQ_EncodeTlvFesiDelTnnlL2(const FesiTunnelEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    const fesi::TunnelType type = TypeOfDelete(entry);
    out.AddTlv<fesi::TunnelKey>(FESI_OPER_DELETE, {entry.tunnelID, type});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ RB pack delete tunnel to fes.[tunnelID=0x%x, tunnelType=0x%x]",
              entry.tunnelID, type);
}

void TNQ_EncodeTlvFesiUpdReverseLspL2(const FesiReverseLspEntry& entry, uint16_t oper, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx) {
    out.AddTlv<fesi::ReverseLsp>(oper, {entry.uiRvsLspXcIndex, entry.uiFTunnelId});
    TNQ_DEBUG(ctx, DebugLevel::Lsp,
              "TNQ pack updata reverse association info to fes.[uiRvsLspXcIndex=0x%x, uiFTunnelId=0x%x]",
              entry.uiRvsLspXcIndex, entry.uiFTunnelId);
}

void TNQ_EncodeTlvFesiDelReverseLspL2(const FesiReverseLspEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    out.AddTlv<be32>(FESI_OPER_DELETE, entry.uiRvsLspXcIndex);
    TNQ_DEBUG(ctx, DebugLevel::Lsp, "TNQ pack del reverse association info to fes.[uiRvsLspXcIndex=0x%x]",
              entry.uiRvsLspXcIndex);
}

}  // namespace

// An SR-TE tunnel is sent its statistics period too, but not the flag.
uint8_t TNQ_ConvertTeFlag(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    return fesi::kTeAlways | FlagIf(tunnel.TrafficLockFlag == 1, fesi::kTeTrafficLocked) |
           TNQ_ConvertTeFlagForSRTE(tunnel, ctx) | FlagIf(tunnel.TnnlType & kTunnelType100, fesi::kTeType100) |
           FlagIf(tunnel.TnnlType & kTunnelType80, fesi::kTeType80) |
           FlagIf(tunnel.TrafficPeriod != 0 && !tunnel.Is(TNQ_TNNL_TYPE_SRTE), fesi::kTeStatistics) |
           FlagIf(tunnel.TunnelFlag & kTunnelFlag1, fesi::kTeTunnelFlag1);
}

void TNQ_EncodeTlvFesiUpdTnnlL1(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_P2MP)) {
        auto tlv = out.Open(TLV_FESI_P2MP_TUNNEL);
        TNQ_EncodeTlvFesiUpdP2mpTnnlL2(tunnel, oper, out, ctx);
    } else {
        auto tlv = out.Open(TLV_FESI_TUNNEL);
        TNQ_EncodeTlvFesiUpdTnnlL2(tunnel, oper, out, ctx);
    }
}

void TNQ_EncodeTlvFesiUpdIpv6Tnnl(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    constexpr size_t kSize = fesi::kObjectTlvSize<fesi::Ipv6Tunnel>;
    if (out.Room() < kSize) {
        TNQ_ERROR(ctx, "<ERROR>TNQ pack updata ipv6 tunnel to fes, no mem[maxlen=%d, len=%d]", int(out.Room()),
                  int(kSize));
        return;
    }
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    if (!(Raw(key.type) & TNQ_TNNL_TYPE_IPV6)) return;

    auto tlv = out.Open(TLV_FESI_IPV6_TUNNEL);
    auto& fields = out.AddTlv<fesi::Ipv6Tunnel>(oper);
    fields.tunnelId = tunnel.FTunnelId;
    fields.ingress = key.ipv6.ingress;
    fields.egress = key.ipv6.egress;
    fields.sessionId = key.tunnelId;
    if (const TNQ_TUNNEL_KEY_S* reverse = ReverseKey(tunnel); reverse && reverse->IsIpv6()) {
        fields.reverseTunnelId = reverse->tunnelId;
        fields.reverseIngress = reverse->ipv6.ingress;
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "TNQ pack updata ipv6 tunnel to fes.[tunnelID=0x%x, sessionid=0x%x]",
              tunnel.FTunnelId, key.tunnelId);
}

void TNQ_EncodeTlvFesiDelTnnlL1(const FesiTunnelEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(entry.usTableId == FESI_TABLE_P2MP ? TLV_FESI_P2MP_TUNNEL : TLV_FESI_TUNNEL);
    TNQ_EncodeTlvFesiDelTnnlL2(entry, out, ctx);
}

void TNQ_EncodeTlvFesiDelIPv6TnnlL1(const FesiTunnelEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_IPV6_TUNNEL);
    TNQ_EncodeTlvFesiDelTnnlL2(entry, out, ctx);
}

size_t TNQ_FesiTunnelTlvsSize(const TNQ_TUNNEL_CB_S& tunnel) {
    const size_t size = tunnel.Is(TNQ_TNNL_TYPE_P2MP) ? fesi::kP2mpTunnelTlvSize : fesi::kObjectTlvSize<fesi::Tunnel>;
    return size + (tunnel.Is(TNQ_TNNL_TYPE_IPV6) ? fesi::kObjectTlvSize<fesi::Ipv6Tunnel> : 0);
}

size_t TNQ_CalcBufLenForUpdTnnl(const TNQ_TUNNEL_CB_S& tunnel) {
    return fesi::kObjectsOffset + TNQ_FesiTunnelTlvsSize(tunnel);
}

Result TNQ_CheckBufLenForUpdTnnl(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const bool fits =
        TNQ_FESI_FITS(pack, TNQ_CalcBufLenForUpdTnnl(tunnel),
                      "The buffer is not enough to pack update tnnl msg [usMsgLen = 0x%x], [usBufferLen = 0x%x]", ctx);
    return fits ? TNQ_OK : TNQ_ERR_NO_ROOM;
}

void TNQ_EncodeMsgFesiUpdTnnl(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out,
                              TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, tunnel.Is(TNQ_TNNL_TYPE_P2MP) ? FESI_TABLE_P2MP : FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdTnnlL1(tunnel, pack.usOper, out, ctx);
    if (tunnel.Is(TNQ_TNNL_TYPE_IPV6)) TNQ_EncodeTlvFesiUpdIpv6Tnnl(tunnel, pack.usOper, out, ctx);
    TNQ_NotifyFesTnlRecoredBlackBox(BlackBoxEvent::Update, tunnel, ctx);
}

Result TNQ_EncodeMsgFesiDelTnnl(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx) {
    const bool ipv6 = entry.tunnelType & TNQ_TNNL_TYPE_IPV6;
    const uint32_t needed = fesi::kObjectMsgSize<fesi::TunnelKey> + (ipv6 ? fesi::kObjectTlvSize<fesi::TunnelKey> : 0);
    if (pack.usBufLen < needed) {
        TNQ_FESI_ERROR(ctx, ErrorType::Encode,
                       "The buffer is not enough to pack update tnnl msg [MsgLen = 0x%x], [BufferLen = 0x%x]", needed,
                       pack.usBufLen);
        return TNQ_ERR_NO_ROOM;
    }
    FesiMessage message(pack, entry.usTableId, out, ctx);
    TNQ_EncodeTlvFesiDelTnnlL1(entry, out, ctx);
    if (ipv6) TNQ_EncodeTlvFesiDelIPv6TnnlL1(entry, out, ctx);
    return TNQ_OK;
}

void TNQ_EncodeTlvFesiUpdReverseLspL1(const FesiReverseLspEntry& entry, uint16_t oper, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_REVERSE_LSP);
    TNQ_EncodeTlvFesiUpdReverseLspL2(entry, oper, out, ctx);
}

void TNQ_EncodeTlvFesiDelReverseLspL1(const FesiReverseLspEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_FESI_REVERSE_LSP);
    TNQ_EncodeTlvFesiDelReverseLspL2(entry, out, ctx);
}

void TNQ_EncodeMsgFesiUpdReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiUpdReverseLspL1(entry, pack.usOper, out, ctx);
}

void TNQ_EncodeMsgFesiDelReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx) {
    FesiMessage message(pack, FESI_TABLE_P2P, out, ctx);
    TNQ_EncodeTlvFesiDelReverseLspL1(entry, out, ctx);
}
