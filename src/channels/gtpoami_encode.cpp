// Writes GTPOAMI's messages from the objects as they are at send time. A tunnel session carries the trail
// trace of both ends: the near end is the tunnel's key, the far end comes from the static LSP that the tunnel
// carries, or from its SR-TE record. Each add remembers the far end it named, each delete forgets it.
//
// An IPv6 or SRH tunnel is type 53 in its own session, but an SRH tunnel that is the backward tunnel of an
// egress OAM is type 3 there: the nested form knows only the IPv6 bit.
#include "channels/gtpoami_codec.h"
#include "display/black_box.h"
#include "frame/key_text.h"
#include "slspm/static_lsp.h"
#include "store/oam.h"
#include "store/srte.h"
#include "store/tunnel.h"

using namespace gtpoami;

namespace {

// True when either the IPv6 or the SRH bit is set. The session encoder, both family encoders and
// the IPv6 trail trace share this one test, so the body's tunnel type and the trail trace that
// follows it agree.
bool IsIpv6Form(uint16_t tnnlType) { return (tnnlType & (TNQ_TNNL_TYPE_IPV6 | TNQ_TNNL_TYPE_SRH)) != 0; }

// The IPv6 form is tested first, so it outranks the SR-TE bit: a type with both SRH and SRTE set
// gives kWireTunnelIpv6, one with SRTE alone gives kWireTunnelSrTe, and one with none of the three
// bits gives kWireTunnelTe.
uint8_t SessionTunnelType(uint16_t tnnlType) {
    if (IsIpv6Form(tnnlType)) return kWireTunnelIpv6;
    return (tnnlType & TNQ_TNNL_TYPE_SRTE) != 0 ? kWireTunnelSrTe : kWireTunnelTe;
}

// Differs from SessionTunnelType in leaving the SRH bit out of the first test. With SRH and SRTE
// set but not IPV6, the session form gives kWireTunnelIpv6 and this one gives kWireTunnelSrTe, so
// the two can't be merged without changing what is sent.
uint8_t NestedTunnelType(uint16_t tnnlType) {
    if ((tnnlType & TNQ_TNNL_TYPE_IPV6) != 0) return kWireTunnelIpv6;
    return (tnnlType & TNQ_TNNL_TYPE_SRTE) != 0 ? kWireTunnelSrTe : kWireTunnelTe;
}

// Starts from a zeroed body, so what is not set here, such as VRFIndex, goes out as 0. The answer
// handlers pass over or refuse an add answer whose VRFIndex is not 0.
TunnelBody BodyOf(uint32_t nameIndex, uint8_t tunnelType, uint32_t ftId, const TNQ_LOCAL_S& ctx) {
    TunnelBody body{};
    body.TunnelNameIndex = nameIndex;
    body.VrId = ctx.self.VrIndex;
    body.TunnelType = tunnelType;
    body.FTID = ftId;
    return body;
}

// Session and egress OAM messages start with transaction and sequence numbers of 0. The returned
// reference is kept while the TLVs are appended and is written through again by Close, so the
// writer's storage must not move in between.
GTPOAMI_MSG_HEADER_S& SessionHeader(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack) {
    return TNQ_EncodeGtpoamiHeader(out, static_cast<uint8_t>(pack.usMsgType), 0, 0);
}

// Must run after the last TLV, because it takes the length from everything written so far. Without
// it the length stays at the header's own size, which the header encoder put there.
void Close(GTPOAMI_MSG_HEADER_S& header, const TlvWriter& out) {
    header.usMsgLen = static_cast<uint16_t>(out.Length());
}

// Reads the length back out of the header, so a message with TLVs has to be closed before it is
// logged. Otherwise the log would show the bare header's size.
#define TNQ_GTPOAMI_LOG_SENT(ctx, format, header)                                                               \
    TNQ_INFO(ctx, format, unsigned{(header).ucMsgType}, (header).uiTransNum.value(), (header).uiSeqNum.value(), \
             unsigned{(header).usMsgLen.value()})

// ---- The far end of a tunnel ----

struct FarEnd {
    // Both fields start at 0, which is what goes out when no far end can be found.
    Ipv4Addr lsrId = 0;
    uint32_t tunnelId = 0;
};

// Tries three sources, and a later one overrides an earlier one: the SR-TE record gives a first
// LSR id, a bidirectional static LSP replaces it when the node is its ingress or egress, and
// failing such an LSP a static CR-LSP replaces it. With none of them the result is 0 and 0, and
// the message is still sent.
FarEnd FarEndOf(const TNQ_TUNNEL_CB_S& tunnel, uint32_t slspNameId, TNQ_LOCAL_S& ctx) {
    FarEnd far;
    if (tunnel.Is(TNQ_TNNL_TYPE_SRTE)) {
        if (const auto remote = TNQ_GetSrTeTunnelRemote(tunnel, ctx)) {
            far.lsrId = remote->lsrId;
            TNQ_INFO(ctx, "TNQ Encode level-2 tlv for GTPOAMI_TYPE_TTSI to TPOAM for SR-TE:remote lsrid[%u],",
                     far.lsrId);
        }
    }
    if (const TNQ_SLSPM_BISTATICLSP_S* slsp = TNQ_SLSPM_GetBiSlspCb(slspNameId, ctx)) {
        TNQ_INFO(ctx, "TNQ Encode level-2 tlv for GTPOAMI_TYPE_TTSI to TPOAM:find BiSlspEntry[SLspNameId=%u],",
                 slspNameId);
        // The far end is named by the direction that comes towards this node: at the ingress that
        // is the backward direction, at the egress the forward one. Swapping the two would name
        // the wrong end.
        if (slsp->LsrRole == NodeRole::Ingress) return {slsp->backward.RemoteLsrId, slsp->backward.RemoteTunnelId};
        if (slsp->LsrRole == NodeRole::Egress) return {slsp->forward.RemoteLsrId, slsp->forward.RemoteTunnelId};
        // In any other role neither direction is taken. The LSR id from the SR-TE record stands,
        // or 0 if there was none, and the CR-LSP is not looked at.
        far.tunnelId = 0;
        return far;
    }
    if (const TNQ_SLSPM_STATIC_CRLSP_S* crLsp = TNQ_SLSPM_GetCrSlspCb(slspNameId, ctx)) {
        TNQ_INFO(ctx, "TNQ Encode level-2 tlv for GTPOAMI_TYPE_TTSI to TPOAM:find staticCrlspEntry[SLspNameId=%u],",
                 slspNameId);
        // A static CR-LSP gives only an LSR id, so the tunnel id is 0, and an LSR id found in the
        // SR-TE record is dropped in favour of this one.
        return {crLsp->RemoteLsrId, 0};
    }
    return far;
}

// Sub-TLV 10.
void TNQ_EncodeTlvGtpoamiAddTnlDetectL2(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, uint32_t slspNameId,
                                        TNQ_LOCAL_S& ctx) {
    // Resolved once, so that the black-box record, the TLV and the log line all speak of the same
    // far end.
    const FarEnd far = FarEndOf(tunnel, slspNameId, ctx);
    // The record is filed under the tunnel's StId. The delete encoder clears it by the session
    // entry's uiNumber, which is the number the packers use to look the tunnel up, so both must go
    // on naming the same tunnel.
    TNQ_RecordEventTpoamTtsiInfo(tunnel.StId, slspNameId, far.lsrId, far.tunnelId, ctx);
    const Ipv4Session ends = tunnel.TunnelKey.Ipv4();
    auto tlv = out.Open(TLV_GTPOAMI_TYPE_TUNNEL_TTSI);
    auto& ttsi = out.Add<Ttsi>();
    ttsi.LocalTtsiLsrId = ends.extTunnelId;
    ttsi.LocalTtsiTunnelId = tunnel.TunnelKey.tunnelId;
    ttsi.RemoteTtsiLsrId = far.lsrId;
    // Only the low 16 bits of the tunnel id go into the TLV and the log: 0x10005 would be sent as
    // 5. The record above is handed the number uncut.
    ttsi.RemoteTtsiTunnelId = far.tunnelId & 0xFFFF;
    TNQ_INFO(ctx,
             "TNQ Encode level-2 tlv for GTPOAMI_TYPE_TTSI to TPOAM:[SLspNameId=%u,LsrRole=%u,] "
             "[TlvType=%u,TlvLen=%u,LocalTtsiLsrId=0x%x,LocalTtsiTunnelId=%u,RemoteTtsiLsrId=0x%x,"
             "RemoteTtsiTunnelId=%u]",
             slspNameId, unsigned{Raw(tunnel.LsrRole)}, unsigned{TLV_GTPOAMI_TYPE_TUNNEL_TTSI},
             static_cast<unsigned>(sizeof(Ttsi)), ends.extTunnelId, unsigned{tunnel.TunnelKey.tunnelId}, far.lsrId,
             far.tunnelId & 0xFFFF);
}

// Sub-TLV 12.
void TNQ_EncodeTlvGtpoamiAddTnlDetectL2V6(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, uint32_t slspNameId,
                                          TNQ_LOCAL_S& ctx) {
    // Checked before anything is opened or recorded, so a tunnel of the wrong family leaves
    // neither a half-written sub-TLV nor a black-box entry.
    if (!IsIpv6Form(tunnel.TnnlType)) {
        TNQ_ERROR(ctx, "TNQ Encode level-2 tlv for GTPOAMI_TYPE_TTSIV6 failed, not ipv6, tunnel type is %u.",
                  unsigned{tunnel.TnnlType});
        return;
    }
    Ipv6Addr remote{};
    // The SR-TE record is the one source of the far end here; the static LSP tables that the IPv4
    // form consults are not used. Without a record the address stays all zero and the sub-TLV is
    // still written.
    if (const auto record = TNQ_GetSrTeTunnelRemote(tunnel, ctx)) remote = record->ipv6Address;
    TNQ_RecordEventTpoamTtsiV6Info(tunnel.StId, slspNameId, remote, 0, ctx);
    auto tlv = out.Open(TLV_GTPOAMI_TYPE_TUNNEL_TTSI_V6);
    auto& ttsi = out.Add<TtsiV6>();
    // The near end is the ingress address in the tunnel's own key. The remote tunnel id is not set
    // below, and both the record and the log give it as 0.
    ttsi.LocalTtsiLsrId = tunnel.TunnelKey.ipv6.ingress;
    ttsi.LocalTtsiTunnelId = tunnel.TunnelKey.tunnelId;
    ttsi.RemoteTtsiLsrId = remote;
    TNQ_INFO(ctx,
             "TNQ Encode level-2 tlv for GTPOAMI_TYPE_TTSIV6 to TPOAM for srte6:[SLspNameId=%u,LsrRole=%u,] "
             "[TlvType=%u,TlvLen=%u,LocalTtsiLsrId=%s,LocalTtsiTunnelId=%u,RemoteTtsiLsrId=%s,RemoteTtsiTunnelId=%u]",
             slspNameId, unsigned{Raw(tunnel.LsrRole)}, unsigned{TLV_GTPOAMI_TYPE_TUNNEL_TTSI_V6},
             static_cast<unsigned>(sizeof(TtsiV6)), Ipv6Text(tunnel.TunnelKey.ipv6.ingress).c_str(),
             unsigned{tunnel.TunnelKey.tunnelId}, Ipv6Text(remote).c_str(), 0u);
}

void LogSessionTlv(const TunnelBody& body, TNQ_LOCAL_S& ctx) {
    TNQ_INFO(ctx,
             "TNQ Encode level-1 tlv for add Tunnel_Session to TPOAM:[TunnelNameIndex=%u, TunnelType=%u, FTID=%u],"
             "[VrId=%u, VRFIndex=%u]",
             body.TunnelNameIndex.value(), unsigned{body.TunnelType}, body.FTID.value(), body.VrId.value(),
             body.VRFIndex.value());
}

// The session TLV: the tunnel's body, then the trail trace of its family.
template <auto TrailTrace>
void EncodeSession(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, const TNQ_GTPOAM_SESSION_ENTRY_S& entry,
                   const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // The TLV type comes from the pack parameters and is not fixed here. The guard stays in scope
    // until the trail trace is written, which is what makes the trace a sub-TLV of the session.
    auto tlv = out.Open(pack.usTlvType);
    // The name index is the entry's number, while type and FTID are read from the tunnel now. A
    // change made to the tunnel after the entry was queued is therefore what gets sent.
    const TunnelBody body = BodyOf(entry.uiNumber, SessionTunnelType(tunnel.TnnlType), tunnel.FTunnelId, ctx);
    out.Add(body);
    LogSessionTlv(body, ctx);
    // The trail trace encoder is a template argument, so each family encoder binds its own form
    // when it is compiled. It must match the tunnel type in the body above, which is why the
    // callers test the family first.
    TrailTrace(out, tunnel, entry.uiSLspNameId, ctx);
}

void TNQ_EncodeTlvGtpoamiTnlDetectIPv4(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                       const TNQ_GTPOAM_SESSION_ENTRY_S& entry, const TNQ_TUNNEL_CB_S& tunnel,
                                       TNQ_LOCAL_S& ctx) {
    // The dispatcher TNQ_EncodeTlvGtpoamiTnlDetect has made the same test, so this return matters
    // just for a direct call. It comes before the TLV is opened and leaves the message as it was.
    if (IsIpv6Form(tunnel.TnnlType)) {
        TNQ_INFO(ctx, "TNQ Encode IPv4 level-1 tlv for add Tunnel_Session to TPOAM: do nothing TunnelType=%u",
                 unsigned{tunnel.TnnlType});
        return;
    }
    EncodeSession<TNQ_EncodeTlvGtpoamiAddTnlDetectL2>(pack, out, entry, tunnel, ctx);
}

void TNQ_EncodeTlvGtpoamiTnlDetectIPv6(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                       const TNQ_GTPOAM_SESSION_ENTRY_S& entry, const TNQ_TUNNEL_CB_S& tunnel,
                                       TNQ_LOCAL_S& ctx) {
    // Mirror of the IPv4 guard: between them the two encoders take each tunnel exactly once.
    if (!IsIpv6Form(tunnel.TnnlType)) {
        TNQ_INFO(ctx, "TNQ Encode IPv6 level-1 tlv for add Tunnel_Session to TPOAM: do nothing TunnelType=%u",
                 unsigned{tunnel.TnnlType});
        return;
    }
    EncodeSession<TNQ_EncodeTlvGtpoamiAddTnlDetectL2V6>(pack, out, entry, tunnel, ctx);
}

// ---- Egress OAM ----

EgressOamSubject SubjectOf(const TNQ_LSP_KEY_S& key) {
    // The first member tells the two kinds of subject apart: true goes with an LSR id and tunnel
    // id, false with a static LSP's name id, and the members that don't apply are 0. The receiving
    // side builds its subjects in the same shape, so a notice and its answer are recorded alike.
    if (key.type == LspKeyType::StaticCr) return {false, 0, 0, key.slsp.LspNameId};
    return {true, key.Ipv4().extTunnelId, key.tunnelId, 0};
}

// Anything other than a delete or a batch update is recorded as a create, an add among them.
BlackBoxEvent EventOf(uint16_t msgType) {
    switch (msgType) {
        case MSG_GTPOAMI_TYPE_DELETE: return BlackBoxEvent::Delete;
        case MSG_GTPOAMI_TYPE_BATCH_UPDATE: return BlackBoxEvent::Smooth;
        default: return BlackBoxEvent::Create;
    }
}

// TLV 4 of the backward tunnel with its sub-TLV 11; nothing when the tunnel has gone.
std::optional<uint32_t> TNQ_EncodeTlvGtpoamiTunnel(TlvWriter& out, const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry,
                                                   uint16_t msgType, TNQ_LOCAL_S& ctx) {
    // The entry's number names the backward tunnel, which is looked up at send time. If it is
    // missing, the error is logged but the outer TLV stands, so the message goes out with its
    // trail trace or LSP body alone.
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlByStId(entry.uiNumber, ctx);
    if (!tunnel) {
        TNQ_GTPOAMI_ERROR(ctx, ErrorType::NotFound, msgType,
                          "Tnq do not find tunnel cb when send gtpoami add session msg [stId = 0x%x]", entry.uiNumber);
        return std::nullopt;
    }
    auto tlv = out.Open(TLV_GTPOAMI_TYPE_TUNNEL);
    // Uses the nested rule for the type, not the session rule, so an SRH tunnel without the IPV6
    // bit is not sent as IPv6 here.
    const TunnelBody body = BodyOf(tunnel->StId, NestedTunnelType(tunnel->TnnlType), tunnel->FTunnelId, ctx);
    out.Add(body);
    // Added while the tunnel TLV's guard is still in scope, which places the cross-connect index
    // inside that TLV and not beside it.
    out.AddTlv(TLV_GTPOAMI_TYPE_TUNNEL_XC, be32{tunnel->WorkingLspXcIndex});
    TNQ_INFO(ctx,
             "TNQ Encode level-1 tlv for add egress oam to TPOAM:[TunnelNameIndex=%u,TunnelType=%u,FTID=%u],"
             "[VrId=%u,VRFIndex=%u,TunnelXcIndex=%u]",
             body.TunnelNameIndex.value(), unsigned{body.TunnelType}, body.FTID.value(), body.VrId.value(), 0u,
             tunnel->WorkingLspXcIndex);
    // The caller hands the FTID to the black-box record, and an empty result there means that no
    // tunnel was written.
    return tunnel->FTunnelId;
}

// The trail traces and the static CR-LSP body, from the entry's key; the egress names no local end.
void TNQ_EncodeTlvGtpoamiTtsi(TlvWriter& out, const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    // The ingress end held in the key goes into the remote fields, since from the egress that is
    // the far end. ProbeKey on the receiving side puts the same two fields back into a key to find
    // this entry again, so the mapping has to stay the same in both places.
    const TNQ_LSP_KEY_S& key = entry.key;
    auto& ttsi = out.Add<Ttsi>();
    ttsi.RemoteTtsiLsrId = key.ipv4.extTunnelId;
    ttsi.RemoteTtsiTunnelId = key.tunnelId;
    TNQ_INFO(ctx,
             "TNQ Encode level-2 tlv for GTPOAMI_TYPE_TTSI to TPOAM:[TlvType=%u,TlvLen=%u,RemoteTtsiLsrId=0x%x,"
             "RemoteTtsiTunnelId=%u]",
             unsigned{TLV_GTPOAMI_TYPE_TTSI}, static_cast<unsigned>(sizeof(Ttsi)), key.ipv4.extTunnelId,
             unsigned{key.tunnelId});
}

void TNQ_EncodeTlvGtpoamiTtsiV6(TlvWriter& out, const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    const TNQ_LSP_KEY_S& key = entry.key;
    auto& ttsi = out.Add<TtsiV6>();
    // The same mapping as the IPv4 form with the key's ingress address in place of the extended
    // tunnel id. The local end is not set and is logged as the zero address.
    ttsi.RemoteTtsiLsrId = key.ipv6.ingress;
    ttsi.RemoteTtsiTunnelId = key.tunnelId;
    TNQ_INFO(ctx,
             "TNQ Encode level-2 tlv for GTPOAMI_TYPE_TTSIV6 to TPOAM:[TlvType=%u,TlvLen=%u,LocalTtsiLsrId=%s,"
             "RemoteTtsiLsrId=%s,RemoteTtsiTunnelId=%u]",
             unsigned{TLV_GTPOAMI_TYPE_TTSI_V6}, static_cast<unsigned>(sizeof(TtsiV6)), Ipv6Text(Ipv6Addr{}).c_str(),
             Ipv6Text(key.ipv6.ingress).c_str(), unsigned{key.tunnelId});
}

void TNQ_EncodeTlvGtpoamiTelsp(TlvWriter& out, const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& telsp = out.Add<Telsp>();
    // A static CR-LSP is identified by its name id alone. The answer must bring this id back,
    // because MakeStaticCrLspKey rebuilds the key from it.
    telsp.LspNameIndex = entry.key.slsp.LspNameId;
    telsp.VrId = ctx.self.VrIndex;
    TNQ_INFO(ctx,
             "TNQ Encode level-2 tlv for TLV_GTPOAMI_TYPE_TELSP to TPOAM:[TlvType=%u,TlvLen=%u,LspNameIndex=0x%x,"
             "VrId=%u]",
             unsigned{TLV_GTPOAMI_TYPE_TELSP}, static_cast<unsigned>(sizeof(Telsp)), entry.key.slsp.LspNameId,
             ctx.self.VrIndex);
}

}  // namespace

// The static CR-LSP test comes first, so the address family is asked only of the other keys. The
// result selects the case in TNQ_EncodeTlvGtpoamiEgressOam and, in the packer, how much room is
// asked for.
uint16_t TNQ_GtpoamEgressOamTlvType(const TNQ_LSP_KEY_S& key) {
    if (key.type == LspKeyType::StaticCr) return TLV_GTPOAMI_TYPE_TELSP;
    return key.IsIpv6() ? TLV_GTPOAMI_TYPE_TTSI_V6 : TLV_GTPOAMI_TYPE_TTSI;
}

GTPOAMI_MSG_HEADER_S& TNQ_EncodeGtpoamiHeader(TlvWriter& out, uint8_t msgType, uint32_t transNum, uint32_t seqNum,
                                              bool answer) {
    auto& header = out.Add<GTPOAMI_MSG_HEADER_S>();
    // A message that is just a header is complete as it stands. One with TLVs has this overwritten
    // by Close.
    header.usMsgLen = sizeof(GTPOAMI_MSG_HEADER_S);
    header.ucFlags = answer ? TNQ_MSG_FLAG_ANSWER : 0;
    header.ucMsgType = msgType;
    header.uiTransNum = transNum;
    header.uiSeqNum = seqNum;
    header.fixedOne = kHeaderFixedOne;
    return header;
}

// No Close is needed, as nothing follows the header. The transaction number passed in goes back
// with the answer flag set.
void TNQ_EncodeMsgGtpoamiCollectAck(TlvWriter& out, uint32_t transNum, TNQ_LOCAL_S& ctx) {
    const auto& header = TNQ_EncodeGtpoamiHeader(out, MSG_GTPOAMI_TYPE_COLLECT, transNum, 0, true);
    TNQ_GTPOAMI_LOG_SENT(ctx, "TNQ send CollectAck msg to TPOAM:[MsgType=%u, TransNum=%u, SeqNum=%u, MsgLen=%u]",
                         header);
}

void TNQ_EncodeMsgGtpoamiSmoothReqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx) {
    auto& header = TNQ_EncodeGtpoamiHeader(out, static_cast<uint8_t>(pack.usMsgType), pack.uiMsgSn, 0, true);
    // The one code sent is 0. The message comes to 28 bytes, which the packer has checked there is
    // room for.
    constexpr uint32_t kCode = 0;
    out.AddTlv(TLV_GTPOAMI_TYPE_SMOOTH_CODE, be32{kCode});
    Close(header, out);
    TNQ_GTPOAMI_LOG_SENT(
        ctx, "TNQ send msg smooth request ack to TPOAM:[MsgType=%u, TransNum=%u, SeqNum=%u, MsgLen=%u].", header);
    TNQ_INFO(ctx, "TNQ Encode level-1 tlv for smooth code:[uiRtnCode=%u]", kCode);
}

// Picks the family encoder from the tunnel itself and writes the TLV without a header, so it
// serves both a whole message and a TLV packed on its own.
void TNQ_EncodeTlvGtpoamiTnlDetect(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                   const TNQ_GTPOAM_SESSION_ENTRY_S& entry, const TNQ_TUNNEL_CB_S& tunnel,
                                   TNQ_LOCAL_S& ctx) {
    if (IsIpv6Form(tunnel.TnnlType)) return TNQ_EncodeTlvGtpoamiTnlDetectIPv6(pack, out, entry, tunnel, ctx);
    TNQ_EncodeTlvGtpoamiTnlDetectIPv4(pack, out, entry, tunnel, ctx);
}

void TNQ_EncodeMsgGtpoamiTnlDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                   const TNQ_GTPOAM_SESSION_ENTRY_S& entry, const TNQ_TUNNEL_CB_S& tunnel,
                                   TNQ_LOCAL_S& ctx) {
    // Header, TLV, Close, log: the order matters, since Close measures what the TLV encoder wrote
    // and the log reads what Close stored.
    auto& header = SessionHeader(out, pack);
    TNQ_EncodeTlvGtpoamiTnlDetect(pack, out, entry, tunnel, ctx);
    Close(header, out);
    TNQ_GTPOAMI_LOG_SENT(ctx, "TNQ send msg to TPOAM:[MsgType=%u, TransNum=%u, SeqNum=%u, MsgLen=%u]", header);
}

void TNQ_EncodeTlvGtpoamiDelTnlDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                      const TNQ_GTPOAM_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(pack.usTlvType);
    // Needs no tunnel, just the entry's number and the VrId, so a session can still be withdrawn
    // after its tunnel has gone. The remaining fields of the body are left alone.
    auto& body = out.Add<TunnelBody>();
    body.TunnelNameIndex = entry.uiNumber;
    body.VrId = ctx.self.VrIndex;
    // Without the tunnel the family is not known here, so the number is cleared from both the IPv4
    // and the IPv6 records.
    TNQ_DeleteEventTpoamTtsiInfo(entry.uiNumber, ctx);
    TNQ_DeleteEventTpoamTtsiV6Info(entry.uiNumber, ctx);
    TNQ_INFO(ctx, "TNQ Encode level-1 tlv for Delete_Tunnel_Session:[uiTunnelNameIndex=%u, uiVrId=%u]", entry.uiNumber,
             ctx.self.VrIndex);
}

void TNQ_EncodeMsgGtpoamiDelTnlDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                      const TNQ_GTPOAM_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& header = SessionHeader(out, pack);
    TNQ_EncodeTlvGtpoamiDelTnlDetect(out, pack, entry, ctx);
    Close(header, out);
    TNQ_GTPOAMI_LOG_SENT(ctx, "TNQ send msg delete Tunnel to TPOAM:[MsgType=%u, TransNum=%u, SeqNum=%u, MsgLen=%u]",
                         header);
}

void TNQ_EncodeTlvGtpoamiEgressOam(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                                   const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    // A delete names only the egress OAM. An add or a batch update also describes the backward
    // tunnel.
    const bool withTunnel = pack.usMsgType != MSG_GTPOAMI_TYPE_DELETE;
    std::optional<uint32_t> ftId;
    switch (pack.usTlvType) {
        case TLV_GTPOAMI_TYPE_TTSI: {
            auto tlv = out.Open(TLV_GTPOAMI_TYPE_TTSI);
            TNQ_EncodeTlvGtpoamiTtsi(out, entry, ctx);
            // Runs while the trail trace's guard is still in scope, so the tunnel TLV is nested in
            // it. NestedTunnel reads it back from just behind the fixed part, so the trail trace
            // must be written first.
            if (withTunnel) ftId = TNQ_EncodeTlvGtpoamiTunnel(out, entry, pack.usMsgType, ctx);
            break;
        }
        case TLV_GTPOAMI_TYPE_TTSI_V6: {
            auto tlv = out.Open(TLV_GTPOAMI_TYPE_TTSI_V6);
            TNQ_EncodeTlvGtpoamiTtsiV6(out, entry, ctx);
            if (withTunnel) TNQ_EncodeTlvGtpoamiTunnel(out, entry, pack.usMsgType, ctx);
            // The IPv6 form keeps no black-box record.
            return;
        }
        case TLV_GTPOAMI_TYPE_TELSP: {
            auto tlv = out.Open(TLV_GTPOAMI_TYPE_TELSP);
            TNQ_EncodeTlvGtpoamiTelsp(out, entry, ctx);
            if (withTunnel) ftId = TNQ_EncodeTlvGtpoamiTunnel(out, entry, pack.usMsgType, ctx);
            break;
        }
        // Any other type writes nothing and leaves no black-box record.
        default: return;
    }
    // Reached by the IPv4 and static CR-LSP forms. The FTID is empty for a delete, and also when
    // the tunnel was not found, yet the event is recorded in both cases.
    TNQ_RecordGtpoamEgressOamInfoBlackBox(SubjectOf(entry.key), ftId, BlackBoxDirection::Notify,
                                          EventOf(pack.usMsgType), ctx);
}

void TNQ_EncodeMsgGtpoamiEgressOam(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                   const TNQ_GTPOAM_EGRESS_OAM_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& header = SessionHeader(out, pack);
    TNQ_EncodeTlvGtpoamiEgressOam(pack, out, entry, ctx);
    Close(header, out);
    TNQ_GTPOAMI_LOG_SENT(ctx, "TNQ send msg to TPOAM:[MsgType=%u, TransNum=%u, SeqNum=%u, MsgLen=%u]", header);
}
