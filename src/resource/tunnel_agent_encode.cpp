// A tunnel as the tunnel agent is told it. The status that it hears is not simply the tunnel's own: a degraded
// tunnel and an SR-TE tunnel that BFD has lost are down, and an associated group speaks through its original.
#include "display/black_box.h"
#include "frame/key_text.h"
#include "liveness/bfd.h"
#include "resource/tunnel_agent_codec.h"
#include "slspm/static_lsp.h"
#include "store/lsp_lookup.h"
#include "store/original_tunnel.h"

using namespace tnlmi;

namespace {

// In a tunnel's CRC state, protocol state and colour switch.
constexpr uint8_t kOn = 1;
// Bit 0 of the bandwidth bitmap, for a TLV that carries the value of class type 0 alone.
constexpr uint8_t kClassType0 = 0x01;

Status UpIf(bool up) { return up ? kUp : kDown; }

bool IsOriginal(const TNQ_TUNNEL_CB_S& tunnel) { return (tunnel.TunnelFlag & TNQ_TUNNEL_FLAG_ORIGINAL) != 0; }
// A degraded member of a group is down to the agent, whatever its own state.
void TNQ_SetTunnelDegradeStatusToTnlm(Status& status, const TNQ_TUNNEL_CB_S& tunnel) {
    // Can only lower the status, so it has to run after every step that might still raise it.
    if (tunnel.Is(TNQ_TNNL_TYPE_P2P) && tunnel.isDegradedDown != 0) status = kDown;
}

// True only for an SR-TE tunnel with a BFD subscription. Such a tunnel also counts as down when it
// is not up itself, and then BFD is not asked.
bool IsDownWithBfd(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // The modes are joined, so a subscription on the tunnel or on either LSP is enough.
    const uint8_t modes = tunnel.Bfd4TunnelReqMode | tunnel.PriLspBfdMode | tunnel.SecLspBfdMode;
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE) || (modes & TNQ_BFD_MODE_SUBSCRIBE) == 0) return false;
    if (tunnel.IsUp() && TNQ_GetSrTeBfdStateForTunnel(tunnel, ctx) != FaultState::Down) return false;
    TNQ_INFO(ctx, "Bfd4TunnelState status is down, set te tunnel state down.");
    return true;
}

// For a tunnel that can only begin or end here.
Role EndRole(const TNQ_TUNNEL_CB_S& tunnel) {
    // The result of the check is not used: any role other than ingress still becomes kNotIngress.
    TNQ_EXPECT(tunnel.LsrRole == NodeRole::Ingress || tunnel.LsrRole == NodeRole::Egress);
    return tunnel.LsrRole == NodeRole::Ingress ? kIngress : kNotIngress;
}

// Reserved takes precedence over bypass. The caller decides what counts as a bypass, which is how
// a split member comes to be marked as one.
BypassKind BypassKindOf(const TNQ_TUNNEL_CB_S& tunnel, bool isBypass) {
    if (tunnel.Is(TNQ_TNNL_TYPE_RESERVED)) return kReserved;
    return isBypass ? kBypass : kNoBypass;
}

TunnelType TNQ_SetTunnelTypeForTnlmiUpdP2pTnl(const TNQ_TUNNEL_CB_S& tunnel) {
    if (!TNQ_EXPECT(!tunnel.Is(TNQ_TNNL_TYPE_GMPLS))) return kGmpls;
    if (tunnel.Is(TNQ_TNNL_TYPE_SRH)) return kSrh;
    return tunnel.Is(TNQ_TNNL_TYPE_IPV6) ? kIpv6Te : kTe;
}

// Works from the key alone, because a delete may be written after the tunnel's block has been
// freed.
TunnelType TypeOf(const TNQ_TUNNEL_KEY_S& key) {
    if (!TNQ_EXPECT(key.type != TunnelKeyType::Gmpls)) return kGmpls;
    switch (key.type) {
        case TunnelKeyType::Srh: return kSrh;
        case TunnelKeyType::Ipv6: return kIpv6Te;
        case TunnelKeyType::P2mp: return kP2mpTe;
        default: return kTe;
    }
}

// ---- Sub-TLVs ----

template <class Value>
void AddBandwidth(TlvWriter& out, uint8_t bitmap, const std::array<Value, TNQ_CLASS_TYPE_COUNT>& values) {
    // The returned object is held until the function ends, so that the bitmap and the values land
    // inside this TLV.
    auto tlv = out.Open(TLV_TNLMI_BANDWIDTH);
    out.Add<be32>(bitmap);
    for (size_t classType = 0; classType < values.size(); ++classType) {
        // Only values whose bit is set are written, in rising order, so the bitmap is needed to
        // tell them apart. With 0x05 the values of class types 0 and 2 follow, and nothing marks
        // the gap.
        if (bitmap >> classType & 1) out.Add<be64>(values[classType] * kBandwidthScale);
    }
}

// Of the working LSP, if there is one.
void TNQ_EncodeTlvTnlmiBw(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_CB_S* lsp = TNQ_GetLspCbByXcIndex(tunnel.WorkingLspXcIndex, ctx);
    if (!lsp) return;
    // A ring's bandwidth, when it is not zero, replaces that of the LSP. The list sets only the
    // first value, which fits the bitmap with its single bit; the others are zero and are not
    // written.
    if (lsp->RingInfo && lsp->RingInfo->RingBwCt0 != 0) {
        return AddBandwidth<uint32_t>(out, kClassType0, {lsp->RingInfo->RingBwCt0});
    }
    AddBandwidth(out, lsp->bandwidth.ucBwBitmap, lsp->bandwidth.auiBwStart);
}

void TNQ_EncodeTlvTnlmiExtBw(TlvWriter& out, const OriginalTunnelInfo& group) {
    AddBandwidth(out, group.ucBwBitmap, group.bandwidth);
}

// More leaves than the count can hold are also more than a message can.
void TNQ_EncodeTlvTnlmiLeaf(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel) {
    // A tunnel without leaves gets no TLV at all, not one with a count of zero.
    if (tunnel.P2mpLeafList.Empty()) return;
    const auto count = static_cast<uint16_t>(tunnel.P2mpLeafList.Size());
    auto tlv = out.Open(TLV_TNLMI_LEAF);
    out.Add<LeafList>({count, count});
    for (const TunnelLeaf& leaf : tunnel.P2mpLeafList) {
        out.Add<Leaf>({.role = Raw(leaf.key.role), .address = leaf.key.address});
    }
}

void TNQ_EncodeTlvTnlmiSessionKey(TlvWriter& out, const TNQ_TUNNEL_KEY_S& key) {
    // Reads the key as IPv4, so it is meant for P2MP tunnels only.
    out.AddTlv<SessionKey>(TLV_TNLMI_SESSION_KEY, {key.Ipv4().egress, 0, key.tunnelId, key.Ipv4().extTunnelId});
}

void TNQ_EncodeTlvTnlmiExtInfo(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    out.AddTlv<ExtInfo>(TLV_TNLMI_EXT_INFO,
                        {tunnel.OamInfo.OamAisEnable, TNQ_SLSPM_IsHardPipe(tunnel.PriSLspNameId, ctx)});
}

void TNQ_EncodeTlvTnlCrcState(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel) {
    out.AddTlv<OneByte>(TLV_TNLMI_CRC_STATE, {tunnel.TunnelCrcState == kOn});
}

// `liveness` is what BFD says, or for an original tunnel what its group does.
Status TNQ_EncodeTlvTunnelIfState(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, Status liveness, TNQ_LOCAL_S& ctx) {
    Status state = UpIf(tunnel.TunnelProtState == kOn);
    if (tunnel.Is(TNQ_TNNL_TYPE_SRTE) && liveness == kDown) {
        state = kDown;
        TNQ_INFO(ctx, "TNQ_DEBUG Send TNLM tunnelif protocol state is down, because bfd is down\r\n Tunnel: %s.",
                 TunnelKeyText(tunnel.TunnelKey).c_str());
    }
    // Replaces the state and does not merely lower it: an original tunnel whose group is up is
    // sent as up even if its own protocol state is off.
    if (IsOriginal(tunnel)) state = liveness;
    // Comes last, so that a degraded P2P tunnel stays down whatever was worked out before.
    TNQ_SetTunnelDegradeStatusToTnlm(state, tunnel);
    out.AddTlv<OneByte>(TLV_TNLMI_TUNNEL_IF_STATE, {state});
    return state;
}

void TNQ_EncodeTlvTunnelIfIndex(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel) {
    out.AddTlv<IfIndex>(TLV_TNLMI_TUNNEL_IF_INDEX, {tunnel.TnlIfIndex});
}

void TNQ_EncodeSrTeSubTlv(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel) {
    if (!tunnel.Is(TNQ_TNNL_TYPE_SRTE)) return;
    SubType subType = tunnel.ColorEnable == kOn ? kColoredSrTe : kSrTe;
    // IPv6 overrides the colour: an IPv6 SR-TE tunnel with its colour switched on is sent as
    // kIpv6SrTe, and without a colour TLV.
    if (tunnel.TunnelKey.IsIpv6()) subType = kIpv6SrTe;
    out.AddTlv<OneByte>(TLV_TNLMI_TUNNEL_SUB_TYPE, {subType});
    if (subType == kColoredSrTe) out.AddTlv<be32>(TLV_TNLMI_COLOR, tunnel.Color);
}

// ---- Tunnels ----

void AddP2pHead(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, P2pTunnel head) {
    const TNQ_TUNNEL_KEY_S& key = tunnel.TunnelKey;
    head.ftId = tunnel.FTunnelId;
    head.stId = tunnel.StId;
    head.metric = tunnel.MetricCost;
    // Covers the struct and the egress address, whose length depends on the family, but not the
    // sub-TLVs. The address must therefore be written directly behind the head.
    head.fixedSize = sizeof(head) + (key.IsIpv6() ? sizeof(Ipv6Addr) : sizeof(Ipv4Addr));
    out.Add(head);
    key.IsIpv6() ? out.Add(key.ipv6.egress) : out.Add<be32>(key.ipv4.egress);
}

// A tunnel that did not fit will be written again, and is logged then.
void FinishP2pTunnel(TlvWriter& out, TNQ_TUNNEL_CB_S& tunnel, Status status, Status liveness, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeTlvTnlmiExtInfo(out, tunnel, ctx);
    TNQ_EncodeTlvTnlCrcState(out, tunnel);
    const Status ifState = TNQ_EncodeTlvTunnelIfState(out, tunnel, liveness, ctx);
    TNQ_EncodeTlvTunnelIfIndex(out, tunnel);
    TNQ_EncodeSrTeSubTlv(out, tunnel);
    if (out.Overflowed()) return;

    TNQ_NotifyTnlmCrcInfoRecoredBlackBox(BlackBoxEvent::Update, tunnel, status, ifState, ctx);
}

bool IsBypass(const TNQ_TUNNEL_CB_S& tunnel) {
    return tunnel.Is(TNQ_TNNL_TYPE_BYPASS) || tunnel.Is(TNQ_TNNL_TYPE_AUTO_BYPASS);
}

void TNQ_EncodeTlvTnlmiUpdP2pOriginalTnl(TlvWriter& out, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    OriginalTunnelInfo group;
    // The result tells only whether there is bandwidth to send. Status and MTU are taken from the
    // group either way.
    const bool hasBandwidth = TNQ_GetOriginalTunnelFinalInfo(tunnel, group, ctx);
    const Status status = UpIf(group.status == TunnelState::Up);

    auto tlv = out.Open(TLV_TNLMI_P2P_TUNNEL);
    AddP2pHead(out, tunnel,
               {.type = kTe,
                .role = EndRole(tunnel),
                .status = status,
                .bypass = BypassKindOf(tunnel, IsBypass(tunnel)),
                .mtu = group.mtu});
    if (hasBandwidth) TNQ_EncodeTlvTnlmiExtBw(out, group);
    // The group's status also serves as the liveness, which for an original tunnel becomes the
    // interface state, so the head and the sub-TLV agree unless the tunnel is degraded.
    FinishP2pTunnel(out, tunnel, status, status, ctx);
}

void TNQ_EncodeTlvTnlmiUpdP2pTnl(TlvWriter& out, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (IsOriginal(tunnel)) return TNQ_EncodeTlvTnlmiUpdP2pOriginalTnl(out, tunnel, ctx);

    // Kept apart from the status because the interface state needs it alone. A plain tunnel that
    // is down has liveness kUp and status kDown; an SR-TE tunnel that is up but lost by its
    // subscribed BFD has kDown for both.
    const Status liveness = UpIf(!IsDownWithBfd(tunnel, ctx));
    Status status = UpIf(tunnel.IsUp() && liveness == kUp);
    TNQ_SetTunnelDegradeStatusToTnlm(status, tunnel);
    // Services must not be put on a group's member by itself, any more than on a bypass.
    const bool isSplit = (tunnel.TunnelFlag & TNQ_TUNNEL_FLAG_SPLIT) != 0;

    auto tlv = out.Open(TLV_TNLMI_P2P_TUNNEL);
    AddP2pHead(out, tunnel,
               {.type = TNQ_SetTunnelTypeForTnlmiUpdP2pTnl(tunnel),
                .role = tunnel.LsrRole == NodeRole::Ingress ? kIngress : kNotIngress,
                .status = status,
                .bypass = BypassKindOf(tunnel, IsBypass(tunnel) || isSplit),
                .mtu = tunnel.TnnlMtu});
    TNQ_EncodeTlvTnlmiBw(out, tunnel, ctx);
    FinishP2pTunnel(out, tunnel, status, liveness, ctx);
}

// The status is the tunnel's own here, since neither BFD nor degrading applies to a P2MP tunnel.
// Only an automatic bypass is marked as a bypass.
void TNQ_EncodeTlvTnlmiL1UpdP2mpTnl(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel) {
    out.Add<P2mpTunnel>({.ftId = tunnel.FTunnelId,
                         .stId = tunnel.StId,
                         .role = EndRole(tunnel),
                         .status = UpIf(tunnel.IsUp()),
                         .bypass = BypassKindOf(tunnel, tunnel.Is(TNQ_TNNL_TYPE_AUTO_BYPASS)),
                         .mtu = tunnel.TnnlMtu});
}

// The fixed part must come first, with the sub-TLVs behind it. Leaves and bandwidth may be absent,
// but the session key is always written.
void TNQ_EncodeTlvTnlmiUpdP2mpTnl(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_TNLMI_P2MP_TUNNEL);
    TNQ_EncodeTlvTnlmiL1UpdP2mpTnl(out, tunnel);
    TNQ_EncodeTlvTnlmiLeaf(out, tunnel);
    TNQ_EncodeTlvTnlmiBw(out, tunnel, ctx);
    TNQ_EncodeTlvTnlmiSessionKey(out, tunnel.TunnelKey);
}

}  // namespace

// Everything that is not P2MP is written as a P2P tunnel. Nothing is returned, so the caller has
// to ask the writer whether it overflowed and rewind if so.
void TNQ_EncodeTlvSmoothTnlm(TlvWriter& out, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    if (tunnel.Is(TNQ_TNNL_TYPE_P2MP)) return TNQ_EncodeTlvTnlmiUpdP2mpTnl(out, tunnel, ctx);
    TNQ_EncodeTlvTnlmiUpdP2pTnl(out, tunnel, ctx);
}

// Uses only what the entry holds, namely the FtId and the key, and never looks up the tunnel,
// which may already be gone or made again under a new FtId.
void TNQ_EncodeTlvTnlmiDelTnnl(TlvWriter& out, const DeleteEntry& deleted) {
    out.AddTlv<DeletedTunnel>(TLV_TNLMI_DEL_TUNNEL, {.ftId = deleted.FTunnelId, .type = TypeOf(deleted.key)});
}
