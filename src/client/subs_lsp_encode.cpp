// The answers and updates to the subscribers of an LSP, and the answer to an unsubscription.
//
// A found LSP is described as it stands: a fixed part, then the sub-TLVs that its kind has, in a fixed
// order. An empty user data is left out of that answer but counted in every other. The keys that echo
// a subscription carry VRF 0, whatever the client sent.
#include "client/feature_codec.h"
#include "client/subs_codec.h"
#include "liveness/bfd.h"
#include "slspm/static_lsp.h"
#include "store/interface.h"
#include "store/lsp.h"
#include "store/lsp_lookup.h"
#include "store/ring.h"
#include "store/srtp.h"
#include "store/tunnel.h"
#include "tnq/segment_routing.h"

namespace {

// Value of the SRTP6 TTSI TLV, as it goes on the wire. The assertion pins it to 20 bytes: 16 of
// address and 4 of tunnel ID, with no padding between them.
struct Ipv6Ttsi {
    Ipv6Addr lsrId;
    be32 tunnelId;
};
static_assert(sizeof(Ipv6Ttsi) == 20);

// One byte of SrTeTunnelState, filled up to four bytes. The writer initializes the reserved bytes
// to zero.
struct TunnelStatus {
    uint8_t state;
    uint8_t reserved[3];
};
static_assert(sizeof(TunnelStatus) == 4);

// Sent when there is no ring LSP, or when it has no out-segment. The head starts out zeroed, so
// without this value the answer would carry a TTL of 0.
constexpr uint8_t kNoRingTtl = 0xFF;
constexpr uint8_t kBidirectional = 1;
// The mode in an IPv4 user key that has a bidirectional static LSP told by the compatible-mode
// key.
constexpr uint8_t kCompatibleMode = 1;
// A stack of 10 SIDs is still written; one of 11 is reported as a fault and left out whole.
constexpr size_t kMaxSids = 10;

// Wire values for the one-byte lspXcType of the head, so existing numbers must not change.
enum LspXcType : uint8_t { kXcP2p = 3, kXcSrTe = 17, kXcSrh = 22, kXcP2mp = 32, kXcRing = 128 };

// Neither state is 0, so a status byte that was never filled in cannot pass for up or down.
enum SrTeTunnelState : uint8_t { kSrTeTunnelUp = 1, kSrTeTunnelDown = 2 };

// Compares the whole type first and tests the SR-TE bit only when no case matches. So an SR-TE
// type that carries further bits and equals no case still gives 17, while a type without that bit,
// such as a static P2P one, falls through to 3.
uint8_t LspXcTypeOf(uint16_t lspType) {
    switch (lspType) {
        case Raw(LspKeyType::Ring): return kXcRing;
        case TNQ_LSP_TYPE_P2MP: return kXcP2mp;
        case TNQ_LSP_TYPE_SRTE: return kXcSrTe;
        case TNQ_LSP_TYPE_SRH: return kXcSrh;
        default: return (lspType & TNQ_LSP_TYPE_SRTE) != 0 ? kXcSrTe : kXcP2p;
    }
}

// Of a detour only the out-segment that carries its traffic. A static LSP's out-segment that is not up, as one
// that still waits for its bandwidth, carries nothing yet and is no downstream to tell; ring LSPs are static
// LSPs too.
bool IsToldDownstream(const TNQ_LSP_CB_S& lsp, const TNQ_OUT_SEGMENT_CB_S& outSeg, uint32_t activeDetour) {
    // An invalid index means that no detour is active, and then this test holds back no
    // out-segment. Otherwise the one whose index matches goes on and its siblings are dropped.
    if (activeDetour != TNQ_INVALID_INDEX && activeDetour != outSeg.OutSegIndex) return false;
    constexpr uint16_t kStaticP2p = TNQ_LSP_TYPE_STATIC | TNQ_LSP_TYPE_P2P;
    // Both bits have to be set. A test for a nonzero result would take an ordinary P2P LSP for a
    // static one and hide its out-segments while they are not up.
    const bool isStatic = (lsp.LspType & kStaticP2p) == kStaticP2p;
    return !isStatic || outSeg.SegmentState == TNQ_OUT_SEG_STATUS_UP;
}

// The ring LSP of the ring that the LSP enters; the other one of the pair where this one is switched.
const TNQ_LSP_CB_S* RingLspOf(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // An LSP without ring information enters no ring. Callers treat that null like a failed
    // lookup.
    const TNQ_LSP_RING_INFO_S* ring = lsp.RingInfo;
    if (!ring) return nullptr;
    const TNQ_SUBS_RING_KEY_S key{ring->EnterRingId, static_cast<RingDirection>(ring->EnterRingDirect),
                                  ring->EnterSinkNodeId};
    return TNQ_FindRingLspCbBySubsRingKey(key, ctx);
}

// Accepts null, so that the result of a ring LSP lookup can be passed straight in. Null comes back
// both for no LSP and for an LSP without out-segments.
const TNQ_OUT_SEGMENT_CB_S* FirstOutSegOf(const TNQ_LSP_CB_S* lsp) { return lsp ? lsp->outSegs.First() : nullptr; }

// The IPv4 user key and the plain user key share one value layout and differ only in the TLV type,
// so a change here alters both.
void WriteUserLspKey(TlvWriter& out, uint16_t type, const UserLspKey& key) {
    out.AddTlv(type, tnqi::UserLspKey{key.uiTunnelNameId, key.ucPrimaryFlag, key.ucCompatibleMode, 0});
}

void TNQ_EncodeSubsIPv4UserLspKey(TlvWriter& out, const UserLspKey& key, TNQ_LOCAL_S& ctx) {
    WriteUserLspKey(out, TLV_TNQI_IPV4_USERLSPKEY, key);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for IPv4 UserLspKey:TunnelNameId=%u, PrimaryFlag=%u.",
              key.uiTunnelNameId, key.ucPrimaryFlag);
}

void TNQ_EncodeSubsUserLspKey(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    WriteUserLspKey(out, TLV_TNQI_USERLSPKEY, key.unLspKey.user);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for UserLspKey:TunnelNameId=%u, PrimaryFlag=%u.",
              key.unLspKey.user.uiTunnelNameId, key.unLspKey.user.ucPrimaryFlag);
}

void TNQ_EncodeSubsFwdLspKey(TlvWriter& out, const FwdLspKey& key, TNQ_LOCAL_S& ctx) {
    out.AddTlv(TLV_TNQI_IPV4_FWDLSPKEY, tnqi::FwdLspKey{0, key.uiTunnelType, key.uiFTunnelId, key.ucPrimaryFlag, {}});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for FwdLspKey:TunnelType=%u, FtunnelId=%u, PrimaryFlag=%u.",
              key.uiTunnelType, key.uiFTunnelId, key.ucPrimaryFlag);
}

void TNQ_EncodeSubsLspXcIndex(TlvWriter& out, const XcIndexKey& key, TNQ_LOCAL_S& ctx) {
    // VR and VRF go out as the key holds them; this writer puts no constant in their place.
    out.AddTlv(TLV_TNQI_LSP_XC_INDEX, tnqi::XcIndexKey{key.uiVrId, key.uiVrfId, key.uiLspXcIndex});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for LspXcIndex:VrId=%u, VrfId=%u, LspXcIndex=%u.",
              key.uiVrId, key.uiVrfId, key.uiLspXcIndex);
}

using KeyWriter = void(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// Ties a key type to its writer. A type added to the table also needs its size in
// TNQ_CalcLenForSubsKey, and, if a found answer is to echo it, a case in EchoesKey and in
// TNQ_EncodeSubsUserOrFwdLspKey.
struct KeyWriterRow {
    SubscriptionLspKeyType type;
    KeyWriter* write;
};

constexpr KeyWriterRow g_astEncSlaSubLspKeyMapTbl[] = {
    {SubscriptionLspKeyType::RemoteLabel, TNQ_EncodeSubsSrTpRemoteLabel},
    {SubscriptionLspKeyType::BindingSid, TNQ_EncodeSubsBindingSid},
    {SubscriptionLspKeyType::User, TNQ_EncodeSubsUserLspKey},
};

// Writes the key types that have a row in the table. TNQ_EncodeSubsKey comes here with whatever
// its own switch does not name, so an unknown type ends here: it is logged and adds no bytes,
// which agrees with the size of 0 that TNQ_CalcLenForSubsKey gives for it.
void TNQ_EncodeSubsKeyDef(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The search compares the type member of each row. With no match it gives the end of the
    // table, which must be ruled out before the row is read.
    const KeyWriterRow* row = std::ranges::find(g_astEncSlaSubLspKeyMapTbl, key.usLspKeyType, &KeyWriterRow::type);
    if (row == std::end(g_astEncSlaSubLspKeyMapTbl)) {
        return TNQI_PACK_ERROR(ctx, "Receive unknown [keyType = 0x%x]", Raw(key.usLspKeyType));
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode key type = 0x%x", Raw(key.usLspKeyType));
    if (TNQ_EXPECT(row->write)) row->write(out, key, ctx);
}

// The echo of the name by which the client subscribed, for the names that are no LSP key.
void TNQ_EncodeSubsUserOrFwdLspKey(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    switch (key.usLspKeyType) {
        case SubscriptionLspKeyType::XcIndex: return TNQ_EncodeSubsLspXcIndex(out, key.unLspKey.xc, ctx);
        case SubscriptionLspKeyType::Ipv4User: return TNQ_EncodeSubsIPv4UserLspKey(out, key.unLspKey.user, ctx);
        case SubscriptionLspKeyType::Forward: return TNQ_EncodeSubsFwdLspKey(out, key.unLspKey.fwd, ctx);
        // These three share the table lookup, so their writers are named in one place for found
        // and not-found answers.
        case SubscriptionLspKeyType::BindingSid:
        case SubscriptionLspKeyType::User:
        case SubscriptionLspKeyType::RemoteLabel: return TNQ_EncodeSubsKeyDef(out, key, ctx);
        // The found answer asks EchoesKey first, which lets through just the six types handled
        // above. The two lists have to stay alike, or a key is counted and then not written.
        default:
            TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode subs TLV: Unknown TLV Type. Type = %d", Raw(key.usLspKeyType));
    }
}

// Tells the key of the LSP that was found, which need not be the kind of key the client subscribed
// with. The first matching test decides, and LspKeyLength repeats the tests in the same order to
// count the bytes; change both together. An LSP that matches none gets no key TLV.
void TNQ_EncodeSubsLspKeyByLspType(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp,
                                   TNQ_LOCAL_S& ctx) {
    // Tested before the LSP's own type, because a bidirectional static LSP that is also P2P would
    // otherwise be written with the ordinary P2P key.
    if (key.usLspKeyType == SubscriptionLspKeyType::Ipv4User && key.unLspKey.user.ucCompatibleMode == kCompatibleMode &&
        lsp.key.type == LspKeyType::BiStatic) {
        return TNQ_EncodeTlvTnqiSlspP2pLspKeyInCompatibleMode(out, lsp.key, ctx);
    }
    if (lsp.Is(TNQ_LSP_TYPE_P2P)) return TNQ_EncodeTlvTnqiP2pLspKey(out, lsp.key, ctx);
    if (lsp.Is(TNQ_LSP_TYPE_P2MP)) return TNQ_EncodeTlvTnqiP2mpLspKey(out, lsp.key, ctx);
    // Has to come before the plain SR-TE test, which also holds for an IPv6 LSP and would write
    // its key in the P2P form.
    if (lsp.Is(TNQ_LSP_TYPE_SRTE) && lsp.Is(TNQ_LSP_TYPE_IPV6)) return TNQ_EncodeTlvTnqiIpv6LspKey(out, lsp.key, ctx);
    if (lsp.Is(TNQ_LSP_TYPE_SRTE)) {
        // The P2P writer is given a copy whose type is changed to P2P, so the key stored in the
        // LSP keeps its own type.
        TNQ_LSP_KEY_S asP2p = lsp.key;
        asP2p.type = LspKeyType::P2p;
        return TNQ_EncodeTlvTnqiP2pLspKey(out, asP2p, ctx);
    }
    if (lsp.Is(TNQ_LSP_TYPE_SRH)) TNQ_EncodeTlvTnqiIpv6SIDLspKey(out, lsp.key, ctx);
}

void TNQ_EncodeSubsLspDownStreamOutIf(tnqi::SubscriptionDownstream& downstream, const TNQ_OUT_SEGMENT_CB_S& outSeg) {
    downstream.outIfIndex = outSeg.key.OutIfIndex;
}

// The out-interface stands for a tunnel, or for the working tunnel of its group.
void TNQ_EncodeSubsLspDownStreamForOutIfIsTnl(tnqi::SubscriptionDownstream& downstream, uint32_t stId,
                                              TNQ_LOCAL_S& ctx) {
    // Set before the lookups: if the tunnel or the working tunnel of its group is not found, the
    // client still learns that the out-interface is a tunnel, with the tunnel's ID and type left
    // at zero. The next hop taken from the out-segment is overwritten.
    downstream.outIfIsTunnel = 1;
    downstream.nextHop = 0;
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_GetTunnelCBByStid(stId, ctx);
    if (!tunnel) return;
    // For a tunnel in a group, the ID and type told are those of the tunnel now working, not of
    // the one the interface names.
    if (const TNQ_TUNNEL_GROUP_CB_S* group = ctx.tunnels.groups.Find(tunnel->TnlGrpIndex)) {
        tunnel = TNQ_GetTunnelCBByFtid(group->uiWorkingFTunnelId, ctx);
        if (!tunnel) return;
    }
    downstream.stId = tunnel->StId;
    // An SR-TE tunnel is told by the bare SR-TE type even when its type carries more bits; other
    // tunnels are told by their full type.
    downstream.outIfTunnelType = tunnel->Is(TNQ_TNNL_TYPE_SRTE) ? uint32_t{TNQ_TNNL_TYPE_SRTE} : tunnel->TnnlType;
}

void TNQ_EncodeSubsLspDownStreamForOutIfIsRing(tnqi::SubscriptionDownstream& downstream,
                                               const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    // This is also the path for a plain out-interface that leads into no ring. Such a downstream
    // leaves with the merge-point label marked invalid and its other fields as the caller filled
    // them.
    downstream.mpLabel = TNQ_INVALID_LABEL;
    const TNQ_LSP_CB_S* ringLsp = RingLspOf(*outSeg.lsp, ctx);
    if (!ringLsp) return;
    downstream.ringFlag = 1;
    // The LSP's own label moves to the merge-point field, since the ring's label takes its place
    // as out-label. With 100 on the LSP and 200 on the ring LSP, the client gets mpLabel 100 and
    // outLabel 200. If the ring LSP has no out-segment, outLabel stays at 100.
    downstream.mpLabel = outSeg.key.OutLabel;
    if (const TNQ_OUT_SEGMENT_CB_S* first = FirstOutSegOf(ringLsp)) {
        downstream.outLabel = first->key.OutLabel;
        downstream.nextHop = first->key.NextHopAddr;
    }
}

void TNQ_EncodeSubsLspFrrDownStream(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg,
                                    const TNQ_OUT_SEGMENT_CB_S& bypass, TNQ_LOCAL_S& ctx) {
    auto& downstream = out.AddTlv<tnqi::SubscriptionDownstream>(TLV_TNQI_DOWNSTREAM);
    TNQ_FillFrrDownstream(downstream, outSeg, bypass);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for Frr DownStream info:NextHop=%u, OutLabel=%u.",
              uint32_t{downstream.nextHop}, uint32_t{downstream.outLabel});
}

// Writes one downstream TLV for each out-segment to be told, directly followed by that of its
// bypass if one is found. Two told out-segments, one of them with a bypass, give three TLVs.
// TNQ_CalcLenForSubsP2pDs makes the same walk with the same tests, so a condition added here is
// needed there too.
void TNQ_EncodeSubsP2pDS(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_P2P)) return;
    const uint32_t active = TNQ_GetDetourActiveOutSegment(lsp);
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (!IsToldDownstream(lsp, outSeg, active)) continue;
        TNQ_EncodeSubsLspDownStream(out, outSeg, ctx);
        if (!outSeg.frr) continue;
        if (const TNQ_OUT_SEGMENT_CB_S* bypass = TNQ_GetBypassTnlOutSegCbByFtid(outSeg.frr->ByPassTnnlFtId, ctx)) {
            // The two TLVs of a protected out-segment carry opposite FRR flags: 1 and 0 while
            // traffic takes the primary, 0 and 1 once it has switched to the bypass.
            TNQ_EncodeSubsLspFrrDownStream(out, outSeg, *bypass, ctx);
        }
    }
}

void TNQ_EncodeSubsLspSIDStack(TlvWriter& out, const TNQ_SRH_SID_STACK_S& stack, TNQ_LOCAL_S& ctx) {
    // Checked before the TLV is opened, so a stack that is too long leaves nothing behind in the
    // answer.
    if (stack.SIDNum > kMaxSids) return TNQ_REPORT_FAULT("SID count %u", stack.SIDNum);
    // The handle is kept in scope while the head and the SIDs are written, so that they are nested
    // in this TLV.
    auto sids = out.Open(TLV_TNQI_IPV6_SIDSTACK);
    out.Add(tnqi::StackHead{stack.SIDNum, {}});
    for (const Srv6Sid& sid : stack.Sids()) out.AddTlv(TLV_TNQI_IPV6_SID, tnqi::Ipv6Sid{sid.sid, 0, sid.ucSidType, {}});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for SidStack info:SidNum=%u.", stack.SIDNum);
}

void TNQ_EncodeSubsIPv6SIDStack(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.Is(TNQ_LSP_TYPE_SRH) && lsp.Ipv6SIDLsp) TNQ_EncodeSubsLspSIDStack(out, *lsp.Ipv6SIDLsp, ctx);
}

void TNQ_EncodeSubsSRLabelStack(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.Is(TNQ_LSP_TYPE_SRTE) && lsp.SrteLabeStack) TNQ_EncodeSubsLspLabelStack(out, *lsp.SrteLabeStack, ctx);
}

// Returns the tunnel it looked up, or null, so that the body writer can go on to read the tunnel's
// remote label.
const TNQ_TUNNEL_CB_S* TNQ_EncodeSubsFTTunnelKeyByLspType(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx);
    if (tunnel) TNQ_EncodeSubsFTnnlKey(out, *tunnel, ctx);
    return tunnel;
}

// Fills in the ingress LSR ID and the tunnel ID, which each key type keeps in a different place.
// The TLV is added first, in zeroed room: if the static LSP's configuration is not found, the TLV
// is still sent, with both fields zero.
void TNQ_EncodeSubsLspTtsi(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    auto& ttsi = out.AddTlv<tnqi::Ttsi>(TLV_TNQI_TTSI);
    switch (lsp.key.type) {
        case LspKeyType::P2p:
            ttsi.lsrId = lsp.key.ipv4.sender;
            ttsi.tunnelId = lsp.key.tunnelId;
            break;
        case LspKeyType::StaticCr:
            // The key of a static LSP gives only a name ID here, so the tunnel's identity has to
            // come from its configuration.
            if (const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(lsp.key.slsp.LspNameId, ctx)) {
                ttsi.lsrId = crLsp->tunnelKey.Ipv4().extTunnelId;
                ttsi.tunnelId = crLsp->tunnelKey.tunnelId;
            }
            break;
        case LspKeyType::BiStatic:
            if (const TNQ_SLSPM_BISTATICLSP_S* biLsp = TNQ_SLSPM_GetBiSlspCb(lsp.key.slsp.LspNameId, ctx)) {
                ttsi.lsrId = biLsp->IngressLsrId;
                ttsi.tunnelId = biLsp->TunnelId;
            }
            break;
        default: break;
    }
}

void TNQ_EncodeSubsSRTP6TTSI(TlvWriter& out, const TNQ_SRTP_REVERSE_ASSOC_S& node) {
    out.AddTlv(TLV_TNQI_SRTP6_TTSI, Ipv6Ttsi{node.remote.ipv6Ingress, node.remote.tunnelId});
}

// Goes from the LSP's key to its IPv6 tunnel, from there to the reverse tunnel configured on it,
// and from that to the association whose identity is written. If a step finds nothing, the answer
// simply has no such TLV.
void TNQ_EncodeSubsSRTP6TTSIByLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const TNQ_TUNNEL_KEY_S tunnelKey = MakeIpv6TunnelKey(TunnelKeyType::Ipv6, key.tunnelId, key.ipv6);
    const TNQ_TUNNEL_CB_S* tunnel = ctx.tunnels.byIpv6Key.Find(tunnelKey);
    if (!tunnel) return TNQ_ERROR(ctx, "Tnq get ipv6 tunnel cb failed.");
    if (!tunnel->ReverseLspInfo) return TNQ_ERROR(ctx, "No reverse LSP is configured on the tunnel.");
    const TNQ_TUNNEL_KEY_S& reverse = tunnel->ReverseLspInfo->stReverseTunnelKey;
    TNQ_SRTP_REMOTE_TUNNEL_KEY_S remote{};
    remote.isIpv6 = true;
    remote.ipv6Ingress = reverse.IsIpv6() ? reverse.ipv6.ingress : Ipv6Addr{};
    remote.tunnelId = reverse.tunnelId;
    if (const TNQ_SRTP_REVERSE_ASSOC_S* node = TNQ_GetSrTpReverseLspAssocNode(remote, ctx)) {
        TNQ_EncodeSubsSRTP6TTSI(out, *node);
    }
}

// The counterpart for SR-TE LSPs that are not IPv6: the association is found directly by the
// forward LSP's key, without going through the tunnel.
void TNQ_EncodeSubsSrTpTtsiByLspKey(TlvWriter& out, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    if (const TNQ_SRTP_REVERSE_ASSOC_S* node = TNQ_GetSrTpReverseLspByForwardLspKey(key, ctx)) {
        TNQ_EncodeSrTpReverseTtsi(out, *node, ctx);
    }
}

// The two parts are independent. An SR-TE LSP at its egress whose key is of one of the three keyed
// types passes both, and can carry a plain TTSI as well as that of its reverse association.
void TNQ_EncodeSubsLspTTSIByLspType(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const LspKeyType type = lsp.key.type;
    const bool keyed = type == LspKeyType::P2p || type == LspKeyType::StaticCr || type == LspKeyType::BiStatic;
    if (keyed && lsp.LsrRole == NodeRole::Egress) TNQ_EncodeSubsLspTtsi(out, lsp, ctx);
    if (!lsp.Is(TNQ_LSP_TYPE_SRTE)) return;
    if (lsp.Is(TNQ_LSP_TYPE_IPV6)) return TNQ_EncodeSubsSRTP6TTSIByLspKey(out, lsp.key, ctx);
    TNQ_EncodeSubsSrTpTtsiByLspKey(out, lsp.key, ctx);
}

void TNQ_EncodeSubsSrTpAssignmentRemoteLabel(TlvWriter& out, uint32_t remoteLabel) {
    out.AddTlv(TLV_TNQI_SRTP_ASSIGN_REMOTE_LABEL, be32{remoteLabel});
}

// Rebuilds the key of the tunnel from that of its LSP, for the lookup in
// TNQ_CheckSRTETunnelStates.
TNQ_TUNNEL_KEY_S TunnelKeyOfLsp(const TNQ_LSP_KEY_S& key) {
    switch (key.type) {
        case LspKeyType::P2p:
        case LspKeyType::P2mp:
        case LspKeyType::Gmpls:
            // The LSP key type is cast to a tunnel key type by its number, so the two enumerations
            // must keep equal values for P2P, P2MP and GMPLS.
            return MakeTunnelKey(static_cast<TunnelKeyType>(Raw(key.type)), key.ipv4.egress, key.tunnelId,
                                 key.ipv4.extTunnelId);
        case LspKeyType::Srh: return MakeIpv6TunnelKey(TunnelKeyType::Srh, key.tunnelId, key.ipv6);
        case LspKeyType::Ipv6: return MakeIpv6TunnelKey(TunnelKeyType::Ipv6, key.tunnelId, key.ipv6);
        default: return {};
    }
}

// Decides the state told to the client. The tunnel's own status counts only when BFD is subscribed
// for it: an SR-TE tunnel that is down, but has no subscribe bit in its modes, is still told as
// up. At an ingress, an LSP whose tunnel is not found is told as down.
uint8_t TNQ_CheckSRTETunnelStates(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.LsrRole != NodeRole::Ingress) return kSrTeTunnelUp;
    const TNQ_TUNNEL_KEY_S key = TunnelKeyOfLsp(lsp.key);
    const TNQ_TUNNEL_CB_S* tunnel = ctx.tunnels.TreeOf(key).Find(key);
    if (!tunnel) return kSrTeTunnelDown;
    if (!tunnel->Is(TNQ_TNNL_TYPE_SRTE)) return kSrTeTunnelUp;
    // The modes are merged, so the subscribe bit on the tunnel, the primary LSP or the secondary
    // LSP is enough by itself.
    const uint8_t modes = tunnel->Bfd4TunnelReqMode | tunnel->PriLspBfdMode | tunnel->SecLspBfdMode;
    if ((modes & TNQ_BFD_MODE_SUBSCRIBE) == 0) return kSrTeTunnelUp;
    if (tunnel->TunnelStatus == TunnelState::Down) return kSrTeTunnelDown;
    // Only an explicit Down from BFD takes the tunnel down; any other fault state is told as up.
    return TNQ_GetSrTeBfdStateForTunnel(*tunnel, ctx) == FaultState::Down ? kSrTeTunnelDown : kSrTeTunnelUp;
}

void TNQ_EncodeSubsTnlStatus(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const uint8_t state = TNQ_CheckSRTETunnelStates(lsp, ctx);
    out.AddTlv(TLV_TNQI_TUNNEL_STATUS, TunnelStatus{state, {}});
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode level-2 tlv for TunnelStatus info:State=%u.", state);
}

void TNQ_EncodeSubsTnlStatusByLspCb(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (lsp.LsrRole == NodeRole::Ingress && lsp.Is(TNQ_LSP_TYPE_SRTE)) TNQ_EncodeSubsTnlStatus(out, lsp, ctx);
}

// The subscription types whose key is repeated in a found answer, next to the key of the LSP
// itself. The size calculation and the body writer both ask this function, which keeps them in
// step.
bool EchoesKey(SubscriptionLspKeyType type) {
    switch (type) {
        case SubscriptionLspKeyType::Ipv4User:
        case SubscriptionLspKeyType::Forward:
        case SubscriptionLspKeyType::XcIndex:
        case SubscriptionLspKeyType::RemoteLabel:
        case SubscriptionLspKeyType::BindingSid:
        case SubscriptionLspKeyType::User: return true;
        default: return false;
    }
}

// Narrower than EchoesKey: only clients that subscribed by one of the two user keys are told a
// reverse binding SID.
bool IsByUserKey(SubscriptionLspKeyType type) {
    return type == SubscriptionLspKeyType::Ipv4User || type == SubscriptionLspKeyType::User;
}

// The size of a whole TLV, given that of its value.
constexpr size_t Sized(size_t value) { return sizeof(TlvHeader) + value; }

// The LSP key TLV that TNQ_EncodeSubsLspKeyByLspType writes.
size_t LspKeyLength(const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp) {
    // For example, an IPv6 SR-TE LSP counts an Ipv6LspKey, and any other SR-TE LSP a P2pLspKey,
    // because the writer sends the latter as P2P.
    if (key.usLspKeyType == SubscriptionLspKeyType::Ipv4User && key.unLspKey.user.ucCompatibleMode == kCompatibleMode &&
        lsp.key.type == LspKeyType::BiStatic) {
        return Sized(sizeof(tnqi::P2pLspKey));
    }
    if (lsp.Is(TNQ_LSP_TYPE_P2P)) return Sized(sizeof(tnqi::P2pLspKey));
    if (lsp.Is(TNQ_LSP_TYPE_P2MP)) return Sized(sizeof(tnqi::P2mpLspKey));
    if (lsp.Is(TNQ_LSP_TYPE_SRTE) && lsp.Is(TNQ_LSP_TYPE_IPV6)) return Sized(sizeof(tnqi::Ipv6LspKey));
    if (lsp.Is(TNQ_LSP_TYPE_SRTE)) return Sized(sizeof(tnqi::P2pLspKey));
    return lsp.Is(TNQ_LSP_TYPE_SRH) ? Sized(sizeof(tnqi::Ipv6LspKey)) : 0;
}

constexpr size_t kStaticLspKeyLength = Sized(sizeof(be32));

}  // namespace

// Counts the head, user data, LSP key, forwarding tunnel key, static LSP key and echoed key. The
// downstreams, label and SID stacks, P2MP part, TTSIs, remote label, reverse binding SID and
// tunnel status are not in the sum, so the caller has to add room for them.
size_t TNQ_CalcLenForFindSubsLspBase(const TNQI_SUBS_UPDATE_ENTRY_S& entry, const TNQ_SUBS_LSP_KEY_S& key,
                                     const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    const size_t userData = TNQ_UserDataValueLength(entry.UserData());
    // The user data's length is taken without its header, which Sized adds back. Empty user data
    // counts as nothing, since TNQ_EncodeFindSubsLspBody leaves it out as well.
    size_t length = Sized(sizeof(SubscriptionLspHead)) + (userData != 0 ? Sized(userData) : 0) + LspKeyLength(key, lsp);
    if (TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) length += Sized(sizeof(tnqi::FtunnelKey));
    // Must stay the same condition as the one before TNQ_EncodeSubsSlspKey in the body writer.
    if ((lsp.key.type == LspKeyType::BiStatic && lsp.LsrRole == NodeRole::Transit) ||
        (lsp.key.type == LspKeyType::StaticCr && lsp.LsrRole == NodeRole::Egress)) {
        length += kStaticLspKeyLength;
    }
    return EchoesKey(key.usLspKeyType) ? length + TNQ_CalcLenForSubsKey(key) : length;
}

size_t TNQ_CalcLenForSubsP2pDs(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    if (!lsp.Is(TNQ_LSP_TYPE_P2P)) return 0;
    const uint32_t active = TNQ_GetDetourActiveOutSegment(lsp);
    size_t length = 0;
    for (const TNQ_OUT_SEGMENT_CB_S& outSeg : lsp.outSegs) {
        if (!IsToldDownstream(lsp, outSeg, active)) continue;
        length += Sized(sizeof(tnqi::SubscriptionDownstream));
        // A bypass is counted only if it is found now, just as the writer looks it up again before
        // adding its TLV.
        if (outSeg.frr && TNQ_GetBypassTnlOutSegCbByFtid(outSeg.frr->ByPassTnnlFtId, ctx)) {
            length += Sized(sizeof(tnqi::SubscriptionDownstream));
        }
    }
    return length;
}

size_t TNQ_CalcLenForNoFindSubsLspBase(Bytes userData, const TNQ_SUBS_LSP_KEY_S& key) {
    // User data counts a header even when it is empty, because the not-found body writes that TLV
    // regardless. The last header is the empty closing TLV. Without user data, an XC index key
    // thus gives four headers, the 24 bytes of the head and the key's value.
    return Sized(sizeof(SubscriptionLspHead)) + Sized(TNQ_UserDataValueLength(userData)) + TNQ_CalcLenForSubsKey(key) +
           sizeof(TlvHeader);
}

// Writes the fixed part of a found answer. What a lookup does not find is not an error: the
// in-label and tunnel ID then stay at the zero of the fresh room.
void TNQ_EncodeSubsLspInfoAck(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    auto& head = out.Add<SubscriptionLspHead>();
    head.lspXcIndex = lsp.LspXcIndex;
    head.rvsXcIndex = TNQ_FindXcIndexByLspKey(lsp, ctx);
    if (const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First()) head.inLabel = inSeg->key.InLabel;
    if (const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) head.stId = tunnel->StId;
    // Set first and replaced only if the LSP enters a ring whose ring LSP has an out-segment.
    head.ringTtl = kNoRingTtl;
    if (const TNQ_OUT_SEGMENT_CB_S* first = FirstOutSegOf(RingLspOf(lsp, ctx))) head.ringTtl = first->Ttl;
    if (lsp.key.type == LspKeyType::BiStatic) head.bidirectional = kBidirectional;
    head.lspXcType = LspXcTypeOf(lsp.LspType);
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Encode Lever-1 TLV for SubsLspInfoAck info:TLV Type=%u, TLV Len =%u, LspXcIndex=%u, InLabel=%u, "
              "StId=%u, RingTTL=%u, LspXcType=%u",
              TLV_TNQI_SUBS_LSP_INFO_RSP, uint32_t{sizeof(SubscriptionLspHead)}, lsp.LspXcIndex, uint32_t{head.inLabel},
              uint32_t{head.stId}, head.ringTtl, head.lspXcType);
}

// The head for a ring LSP itself. Here the reverse index is read from the LSP instead of being
// looked up, and a missing in-segment gives the invalid label, not zero. The tunnel ID, the
// bidirectional flag and the XC type are not filled in and go out as zero.
void TNQ_EncodeSubsRingLspInfoAck(TlvWriter& out, const TNQ_RING_CB_S& ring, const TNQ_LSP_CB_S& lsp,
                                  TNQ_LOCAL_S& ctx) {
    auto& head = out.Add<SubscriptionLspHead>();
    head.lspXcIndex = lsp.LspXcIndex;
    head.rvsXcIndex = lsp.RvsXcIndex;
    const TNQ_IN_SEGMENT_CB_S* inSeg = lsp.inSegs.First();
    head.inLabel = inSeg ? inSeg->key.InLabel : TNQ_INVALID_LABEL;
    head.ringState = ring.state;
    const TNQ_OUT_SEGMENT_CB_S* first = lsp.outSegs.First();
    head.ringTtl = first ? first->Ttl : kNoRingTtl;
    TNQ_DEBUG(ctx, DebugLevel::Tunnel, "Encode Lever-1 TLV for SubsRingLspInfoAck info:LspXcIndex=%u, RingState=%u",
              lsp.LspXcIndex, ring.state);
}

// Fills in the out-segment's own values, then lets one of three cases adjust them: FRR protection,
// an out-interface that is a tunnel, or the ring and plain case. The order matters, as a protected
// out-segment is told as such even if its interface is a tunnel.
void TNQ_EncodeSubsLspDownStream(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx) {
    auto& downstream = out.AddTlv<tnqi::SubscriptionDownstream>(TLV_TNQI_DOWNSTREAM);
    downstream.nextHop = outSeg.key.NextHopAddr;
    downstream.mtu = outSeg.Mtu;
    downstream.outLabel = outSeg.key.OutLabel;
    TNQ_EncodeSubsLspDownStreamOutIf(downstream, outSeg);
    const TNQ_IF_CB_S* interface = TNQ_GetIfCbByIfIndex(outSeg.key.OutIfIndex, ctx);
    // On a primary downstream, 1 means that it carries the traffic. It is cleared only after a
    // switch to the bypass, and an unprotected out-segment keeps it.
    downstream.frrFlag = 1;
    if (outSeg.frr) {
        if (outSeg.frr->FrrSwitched) downstream.frrFlag = 0;
        downstream.mpLabel = outSeg.frr->MpLabel;
    } else if (interface && interface->TunnelNameIndex != 0) {
        TNQ_EncodeSubsLspDownStreamForOutIfIsTnl(downstream, interface->TunnelNameIndex, ctx);
    } else {
        // Also reached when the interface is not found, so the pointer must not be used here.
        TNQ_EncodeSubsLspDownStreamForOutIfIsRing(downstream, outSeg, ctx);
    }
    TNQ_DEBUG(ctx, DebugLevel::Tunnel,
              "Encode level-2 tlv for DownStream info:TLV Type=%u, TLV Len =%u, NextHop=%u, FrrFlag=%u, RingFlag=%u, "
              "MPLabel=%u, Mtu=%u, OutIfIndex=%u, OutLabel=%u, OutIfIsTnlFlag=%u,uiStId=%u,OutIfTunnelType=%u",
              TLV_TNQI_DOWNSTREAM, uint32_t{sizeof(tnqi::SubscriptionDownstream)}, uint32_t{downstream.nextHop},
              downstream.frrFlag, downstream.ringFlag, uint32_t{downstream.mpLabel}, uint32_t{downstream.mtu},
              uint32_t{downstream.outIfIndex}, uint32_t{downstream.outLabel}, downstream.outIfIsTunnel,
              uint32_t{downstream.stId}, uint32_t{downstream.outIfTunnelType});
}

// Writes the sub-TLVs of a found LSP. Most steps test for themselves whether the LSP has that part
// and otherwise add nothing, so they can be called for any kind of LSP. A new step also needs its
// size counted, here in the base or by the packer.
void TNQ_EncodeFindSubsLspBody(TlvWriter& out, const TNQ_PACK_MSG_PARA_S&, const TNQI_SUBS_UPDATE_ENTRY_S& entry,
                               const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    TNQ_EncodeSubsLspInfoAck(out, lsp, ctx);
    if (TNQ_UserDataValueLength(entry.UserData()) != 0) TNQ_EncodeSubsUserData(out, entry.UserData(), ctx);
    TNQ_EncodeSubsLspKeyByLspType(out, key, lsp, ctx);
    TNQ_EncodeSubsP2pDS(out, lsp, ctx);
    TNQ_EncodeSubsSRLabelStack(out, lsp, ctx);
    TNQ_EncodeSubsIPv6SIDStack(out, lsp, ctx);
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_EncodeSubsFTTunnelKeyByLspType(out, lsp, ctx);
    if ((lsp.key.type == LspKeyType::BiStatic && lsp.LsrRole == NodeRole::Transit) ||
        (lsp.key.type == LspKeyType::StaticCr && lsp.LsrRole == NodeRole::Egress)) {
        TNQ_EncodeSubsSlspKey(out, lsp.key, ctx);
    }
    if (EchoesKey(key.usLspKeyType)) TNQ_EncodeSubsUserOrFwdLspKey(out, key, ctx);
    TNQ_EncodeSubsP2mpInfo(out, lsp, entry, ctx);
    TNQ_EncodeSubsLspTTSIByLspType(out, lsp, ctx);
    // Both 0 and the invalid label stand for no remote label assigned. The tunnel may be null, so
    // it is tested before its label is read.
    if (lsp.Is(TNQ_LSP_TYPE_SRTE) && tunnel && tunnel->RemoteLabel != 0 && tunnel->RemoteLabel != TNQ_INVALID_LABEL) {
        TNQ_EncodeSubsSrTpAssignmentRemoteLabel(out, tunnel->RemoteLabel);
    }
    // This tunnel comes from another lookup than the one above and may be null even where that one
    // found a tunnel, so it gets its own test.
    const TNQ_TUNNEL_CB_S* own = TNQ_GetFTunnelIdByLspCb(lsp, ctx);
    if (IsByUserKey(key.usLspKeyType) && own && own->ReverseBindingSid != 0) {
        TNQ_EncodeSubsReverseBindingSid(out, *own, ctx);
    }
    TNQ_EncodeSubsTnlStatusByLspCb(out, lsp, ctx);
}

void TNQ_EncodeNoFindSubsLspBody(TlvWriter& out, Bytes userData, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    // The head is kept, all zero, so that the sub-TLVs start at the same offset as in a found
    // answer. Its ring TTL is therefore 0 here and not kNoRingTtl.
    out.AddZeros(sizeof(SubscriptionLspHead));
    TNQ_EncodeSubsUserData(out, userData, ctx);
    TNQ_EncodeSubsKey(out, key, ctx);
    // An empty TLV closes the answer; TNQ_CalcLenForNoFindSubsLspBase counts its header last.
    out.Add(TlvHeader{TLV_TNQI_NULL, 0});
}

void TNQ_EncTlvFindSubsLsp(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_UPDATE_ENTRY_S& entry,
                           const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    auto answer = out.Open(TNQ_SubsLspTlvType(pack.usMsgType));
    TNQ_EncodeFindSubsLspBody(out, pack, entry, key, lsp, ctx);
}

void TNQ_EncTlvNoFindSubsLsp(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Bytes userData,
                             const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    auto answer = out.Open(TNQ_SubsLspTlvType(pack.usMsgType));
    TNQ_EncodeNoFindSubsLspBody(out, userData, key, ctx);
}

// Repeats the key as the client gave it, for answers that have no LSP to describe: not found, and
// unsubscribed. The key type decides which member of unLspKey may be read.
void TNQ_EncodeSubsKey(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const auto& body = key.unLspKey;
    switch (key.usLspKeyType) {
        case SubscriptionLspKeyType::P2p: return TNQ_EncodeTlvTnqiP2pLspKey(out, body.lsp, ctx);
        case SubscriptionLspKeyType::P2mp: return TNQ_EncodeTlvTnqiP2mpLspKey(out, body.lsp, ctx);
        case SubscriptionLspKeyType::Ipv4User: return TNQ_EncodeSubsIPv4UserLspKey(out, body.user, ctx);
        case SubscriptionLspKeyType::Forward: return TNQ_EncodeSubsFwdLspKey(out, body.fwd, ctx);
        case SubscriptionLspKeyType::XcIndex: return TNQ_EncodeSubsLspXcIndex(out, body.xc, ctx);
        case SubscriptionLspKeyType::Ring: return TNQ_EncodeTlvTnqiRingLspKey(out, body.ring, ctx);
        case SubscriptionLspKeyType::Srh: return TNQ_EncodeTlvTnqiIpv6SIDLspKey(out, body.lsp, ctx);
        case SubscriptionLspKeyType::Ipv6: return TNQ_EncodeTlvTnqiIpv6LspKey(out, body.lsp, ctx);
        default: return TNQ_EncodeSubsKeyDef(out, key, ctx);
    }
}

// Must give what TNQ_EncodeSubsKey writes for the same type, as room is reserved by it. A type
// without a case counts 0.
size_t TNQ_CalcLenForSubsKey(const TNQ_SUBS_LSP_KEY_S& key) {
    const auto tlv = [](size_t value) { return sizeof(TlvHeader) + value; };
    switch (key.usLspKeyType) {
        case SubscriptionLspKeyType::P2p: return tlv(sizeof(tnqi::P2pLspKey));
        case SubscriptionLspKeyType::P2mp: return tlv(sizeof(tnqi::P2mpLspKey));
        case SubscriptionLspKeyType::Ipv4User:
        case SubscriptionLspKeyType::User: return tlv(sizeof(tnqi::UserLspKey));
        case SubscriptionLspKeyType::Forward: return tlv(sizeof(tnqi::FwdLspKey));
        case SubscriptionLspKeyType::XcIndex: return tlv(sizeof(tnqi::XcIndexKey));
        case SubscriptionLspKeyType::Ring: return tlv(sizeof(tnqi::UserLspKey));
        case SubscriptionLspKeyType::Srh:
        case SubscriptionLspKeyType::Ipv6: return tlv(sizeof(tnqi::Ipv6LspKey));
        case SubscriptionLspKeyType::RemoteLabel:
        case SubscriptionLspKeyType::BindingSid: return tlv(sizeof(be32));
        default: return 0;
    }
}

// Unlike the answers to a subscription, this one has no fixed head and no closing empty TLV: just
// the user data, even if empty, and the key.
void TNQ_EncodeTlvUnsubsLsp(TlvWriter& out, Bytes userData, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    auto answer = out.Open(TLV_TNQI_UNSUBS_LSP_INFO_RSP);
    TNQ_EncodeSubsUserData(out, userData, ctx);
    TNQ_EncodeSubsKey(out, key, ctx);
}

Result TNQ_EncodeUnsubsLspAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Bytes userData,
                              const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx) {
    const bool ipv6 =
        key.usLspKeyType == SubscriptionLspKeyType::Srh || key.usLspKeyType == SubscriptionLspKeyType::Ipv6;
    // The constant stands for all but the user data's value, with 16 bytes more for the two IPv6
    // key types. Ten bytes of user data need 94 bytes with an IPv6 key and 78 with another. The
    // constants do not follow the structures, so a larger key or header means raising them by
    // hand.
    const size_t needed = TNQ_UserDataValueLength(userData) + (ipv6 ? 84 : 68);
    // Tested before the message is opened, so on a short buffer the caller gets the error with
    // nothing written.
    if (needed > out.Room()) {
        TNQI_PACK_ERROR(ctx,
                        "The buffer is not enough to pack the unsubs lsp rsp msg[usMsgLen = 0x%x], "
                        "[usBufferLen = 0x%x]",
                        static_cast<uint32_t>(needed), static_cast<uint32_t>(out.Room()));
        return TNQ_ERR_NO_ROOM;
    }
    // Stays in scope until the return, so that the answer TLV is written inside the message.
    const OpenTnqiMessage message(out, pack.usMsgType, pack.uiMsgSn, true);
    TNQ_EncodeTlvUnsubsLsp(out, userData, key, ctx);
    return TNQ_OK;
}
