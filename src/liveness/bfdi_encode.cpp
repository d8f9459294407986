// Writes BFDI's sessions and answers from the objects as they are at send time. An add of a TE LSP names its
// slot by comparing the LSP with its tunnel's slots now, which may no longer be the slot it was queued for.
//
// An add whose tunnel has gone is refused rather than sent without a body.
#include "display/black_box.h"
#include "display/tunnel_log.h"
#include "liveness/bfd.h"
#include "liveness/bfdi_codec.h"
#include "slspm/static_lsp.h"
#include "store/static_lsp.h"
#include "store/tunnel.h"

using namespace bfdi;

namespace {

// Turns send entries, LSPs and tunnels into BFDI bytes through a TlvWriter. A session's message
// encoder writes the header, calls the TLV encoder for its kind of session and then takes the
// message length from the writer; the packers also call the TLV encoders alone, to append to a
// message. Adds read the live LSP or tunnel, while deletes read the entry, so a delete can still
// be written once the object has gone. A log record has to be created before the TLV encoder that
// fills it. The encoders do not check for room, so the caller must have done that first.
DetectParameters Detect(uint32_t tx, uint32_t rx, uint32_t multiplier, uint32_t mode) {
    return {tx, rx, multiplier, mode, 0, 0, kDetectConstant7, kDetectConstant1, 0, {}};
}

// Sets a bit only where the parameter is exactly 1, so a value such as 2 counts as off. With
// OneArm and Sem both 1 the result is the OR of the two bits. The option and CRC bits also need
// allOptions, which TE LSP adds pass as true and tunnel adds as false.
uint8_t SessionType(const BfdParameters& parameters, bool allOptions) {
    uint8_t type = 0;
    if (parameters.OneArm == 1) type |= BFDI_SESSION_ONE_ARM;
    if (parameters.Sem == 1) type |= BFDI_SESSION_SEAMLESS;
    if (allOptions && parameters.BFDOption == 1) type |= BFDI_SESSION_OPTION;
    if (allOptions && parameters.Crcflag == 1) type |= BFDI_SESSION_CRC;
    return type;
}

// Describes a deleted session for the log from its entry, since the LSP or tunnel may no longer
// exist. The values are positional, so their order must follow the fields of BfdLogSession. The
// cast makes a slot of kNeitherSlot (-1) appear as 255.
BfdLogSession LogSessionOf(const TNQ_BFD_SESSION_ENTRY_S& entry, BfdLogSubject subject, TNQ_LOCAL_S& ctx) {
    return {subject,
            0,
            entry.uiStId,
            entry.uiFtId,
            kProtocolTe,
            0,
            ctx.self.VrIndex,
            entry.uiXcIndex,
            static_cast<uint8_t>(entry.ucPrimaryFlag),
            entry.uiEgressLsrId};
}

// The next hop and out-interface of a P2P LSP's first out-segment.
const TNQ_OUT_SEGMENT_CB_S* FirstOutSegment(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // An LSP without an out-segment gives null and records the error in ctx, but it does not stop
    // the add. The TE LSP add then leaves its next hop and interface unassigned, and the CRC add
    // writes kNoIfIndex and a next hop of 0.
    const TNQ_OUT_SEGMENT_CB_S* out = lsp.outSegs.First();
    if (!out) TNQ_LAST_ERROR(ctx, ErrorType::NotFound, "Can not find the outsegment cb");
    return out;
}

// The primary is compared first, so it wins if both slots hold the same index. For an LSP with
// index 7, a tunnel with primary 7 gives 0, one with primary 5 and secondary 7 gives 1, and one
// with 5 and 6 gives -1.
int8_t SlotOf(const TNQ_LSP_CB_S& lsp, const TNQ_TUNNEL_CB_S& tunnel) {
    if (lsp.LspXcIndex == tunnel.PriLspXcIndex) return kPrimarySlot;
    if (lsp.LspXcIndex == tunnel.SecLspXcIndex) return kSecondarySlot;
    return kNeitherSlot;
}

// Numbers: a batch update carries only its sequence number; some requests carry none at all.
enum class Numbers { TransactionFromSequence, None };

// Places uiMsgSn by message type before it looks at numbers. With uiMsgSn 12, a batch update gets
// transaction 0 and sequence 12 even under Numbers::None; another type gets transaction 12 and
// sequence 0, or 0 and 0 under None.
BFDI_MSG_HEADER_S& AddHeader(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Numbers numbers) {
    const uint8_t msgType = static_cast<uint8_t>(pack.usMsgType);
    if (msgType == MSG_BFDI_TYPE_BATCH_UPDATE) return TNQ_EncodeBfdiHeader(out, msgType, 0, pack.uiMsgSn);
    return TNQ_EncodeBfdiHeader(out, msgType, numbers == Numbers::None ? 0 : pack.uiMsgSn, 0);
}

// Takes the length of everything in the writer, so the message must start at its offset 0 and open
// containers must have ended before this runs. The header reference is held while the body is
// written, which relies on the writer not moving its buffer.
void Close(BFDI_MSG_HEADER_S& header, const TlvWriter& out) { header.usMsgLen = static_cast<uint16_t>(out.Length()); }

}  // namespace

// Starts the length at the header's own size, so a message with no body, such as the batch begin
// and end that TNQ_PackBfdiMsgSmooth writes, is complete without Close. A message with TLVs must
// overwrite it at the end.
BFDI_MSG_HEADER_S& TNQ_EncodeBfdiHeader(TlvWriter& out, uint8_t msgType, uint32_t transNum, uint32_t seqNum,
                                        bool answer) {
    auto& header = out.Add<BFDI_MSG_HEADER_S>();
    header.ucFlags = answer ? TNQ_MSG_FLAG_ANSWER : 0;
    header.ucMsgType = msgType;
    header.uiTransNum = transNum;
    header.uiSeqNum = seqNum;
    header.usMsgLen = sizeof(BFDI_MSG_HEADER_S);
    return header;
}

// Gives the tunnel's ReverseBindingSid to an SR-TE LSP whose tunnel asks for seamless or one-arm
// BFD, and 0 otherwise. With a SID of 1000 and Sem at 1, an SR-TE LSP gets 1000, while an LSP of
// another type on the same tunnel gets 0.
uint32_t TNQ_GetReverseBsid(const TNQ_LSP_CB_S& lsp, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    const BfdParameters& parameters = tunnel.LspBfdPara;
    const bool wanted = lsp.Is(TNQ_LSP_TYPE_SRTE) && (parameters.Sem == 1 || parameters.OneArm == 1);
    const uint32_t reverse = wanted ? tunnel.ReverseBindingSid : 0;
    TNQ_INFO(ctx, "TNQ_EncodeTlvBfdiGetReverseBsid, reverseBSid=%u.", reverse);
    return reverse;
}

// ---- TE LSPs ----

TNQ_TUNNEL_CB_S* TNQ_FindBfdTnnlCbOfLsp(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // The LSP's own key is tried first and settles the usual case. What follows is a second way
    // for bidirectional static LSPs, whose tunnel may be reachable only through the static LSP
    // request that binds the two names.
    if (TNQ_TUNNEL_CB_S* tunnel = TNQ_FindTnnlCbByLspKey(lsp.key, ctx)) return tunnel;
    // The second way is closed to other key types, to an LSP that has no XC index yet, and to one
    // that has a static LSP node under its key. The index must not be 0, or it would match a
    // tunnel whose primary index is still 0.
    if (lsp.key.type != LspKeyType::BiStatic || lsp.LspXcIndex == 0 || TNQ_FindSlspNodeByLspKey(lsp.key, ctx)) {
        return nullptr;
    }
    const TNQ_SLSPM_REQ_NODE_S* binding = TNQ_SLSPM_GetSlspReqNode(lsp.key.slsp.LspNameId, ctx);
    TNQ_TUNNEL_CB_S* tunnel = binding ? TNQ_GetTunnelCBByStid(binding->TnlNameId, ctx) : nullptr;
    // The binding is by name, so the tunnel it leads to may be running on another LSP. It counts
    // only if its primary index is this LSP's; the secondary slot is not tried here.
    return tunnel && tunnel->PriLspXcIndex == lsp.LspXcIndex ? tunnel : nullptr;
}

// Writes one add TLV and hands the slot it found back through primaryFlag, for the caller to
// compare with the queued one. The TLV is opened before the tunnel is looked up, so a failure
// leaves its beginning in the writer and the caller must not send what is there.
Result TNQ_EncodeTlvBfdiAddDetect(TlvWriter& out, const TNQ_LSP_CB_S& lsp, int8_t& primaryFlag, TNQ_LOCAL_S& ctx) {
    auto tlv = out.Open(TLV_BFDI_TYPE_ADD_TE_LSP);
    const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindBfdTnnlCbOfLsp(lsp, ctx);
    if (!tunnel) return TNQ_ERR_CANNOT_PACK;

    auto& add = out.Add<AddTeLsp>();
    const BfdParameters& parameters = tunnel->LspBfdPara;
    add.detect = Detect(parameters.uiTx, parameters.uiRx, parameters.uiDetectMulti, parameters.uiDetectMode);
    add.detect.sessionType = SessionType(parameters, true);

    primaryFlag = SlotOf(lsp, *tunnel);
    // An LSP in neither slot is logged but still encoded, with -1 as its slot. Refusing it is left
    // to the callers, which do so when the entry was queued for another slot.
    if (primaryFlag == kNeitherSlot)
        TNQ_ERROR(ctx, "the lsp is not primary & secendary, when pack add bfd detect msg!");
    const Ipv4LspId ends = lsp.key.Ipv4();
    // The key is filled by position, so a field added to or moved within the key type must be
    // matched here. Values of the same integer type would change places without a compile error.
    add.key = {0,
               tunnel->StId,
               tunnel->FTunnelId,
               kProtocolTe,
               0,
               ctx.self.VrIndex,
               lsp.LspXcIndex,
               primaryFlag,
               {},
               TNQ_GetReverseBsid(lsp, *tunnel, ctx)};
    add.xcIndex = lsp.LspXcIndex;
    // For a static CR key the egress comes from the tunnel's key, for the other key types from the
    // LSP's own. The sender and extended tunnel ID below come from the LSP's key in both cases.
    add.egressLsrId = lsp.key.type == LspKeyType::StaticCr ? tunnel->TunnelKey.Ipv4().egress : ends.egress;
    add.sender = ends.sender;
    add.tunnelId = lsp.key.tunnelId;
    add.lspId = lsp.key.lspId;
    add.extTunnelId = ends.extTunnelId;
    add.PrimaryFlag = primaryFlag;
    add.lspKind = lsp.Is(TNQ_LSP_TYPE_SRTE) ? kLspKindSrTe : kLspKindTe;
    // Only a P2P LSP gets a next hop and out-interface, taken from its first out-segment. For
    // other LSPs, or when there is no segment, the two fields stay as Add created them and the TLV
    // is still written.
    if (lsp.Is(TNQ_LSP_TYPE_P2P)) {
        if (const TNQ_OUT_SEGMENT_CB_S* outSegment = FirstOutSegment(lsp, ctx)) {
            add.nextHop = outSegment->key.NextHopAddr;
            add.OutIfIndex = outSegment->key.OutIfIndex;
        }
    }
    TNQ_INFO(ctx,
             "Pack bfdi add session tlv, uiSendXCID = 0x%x, PrimaryFlag = %u, Reserve = %u, OutIfIndex = %u, "
             "ReverseBindingSid = %u",
             lsp.LspXcIndex, static_cast<uint8_t>(primaryFlag), add.lspKind, add.OutIfIndex.value(),
             add.key.ReverseBsid.value());
    TNQ_Log_FillAddBfdInfo(lsp, ctx);
    return TNQ_OK;
}

// Names the session by the slot stored in the entry, as there may be no LSP left to compare with a
// tunnel. It writes the key TLV alone; the caller opens the DELETE container around it and adds
// the slow delete.
void TNQ_EncodeTlvBfdiDelDetect(TlvWriter& out, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& key = out.AddTlv<TeLspSessionKey>(TLV_BFDI_TYPE_TE_LSP_KEY);
    key.StId = entry.uiStId;
    key.FTID = entry.uiFtId;
    key.ProtocolType = kProtocolTe;
    key.VrId = ctx.self.VrIndex;
    key.SendXCID = entry.uiXcIndex;
    key.PrimaryFlag = entry.ucPrimaryFlag;
    TNQ_INFO(ctx, "Pack bfdi del session tlv, uiSendXCID = 0x%x, PrimaryFlag = %u", entry.uiXcIndex,
             static_cast<uint8_t>(entry.ucPrimaryFlag));
    TNQ_BfdiMsgOperRecordBlackbox(TNQ_BfdSessionEventOf(entry), BfdiMsgOper::DelEncoded, ctx);
    TNQ_Log_FillDelBfdInfo(LogSessionOf(entry, BfdLogSubject::Lsp, ctx), ctx);
}

// Goes inside the DELETE container, after the key TLV. TE LSP, tunnel and P2MP TE deletes carry it
// in both their message and TLV forms; CRC deletes do not.
void TNQ_EncodeTlvNotifySlowDelete(TlvWriter& out, TNQ_LOCAL_S&) {
    out.AddTlv<SlowDelete>(TLV_BFDI_TYPE_NOTIFY_SLOW_DELETE).value = kSlowDeleteValue;
}

// Writes a whole add for one LSP and then checks that the slot encoded is the one the entry was
// queued for. The log record is created first because the TLV encoder fills in the log; if none is
// created, the add goes on without its message type being noted.
Result TNQ_EncodeMsgBfdiAddDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_LSP_CB_S& lsp,
                                  const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& header = AddHeader(out, pack, Numbers::TransactionFromSequence);
    if (TNQ_LOG_BFD_INFO_S* record = TNQ_Log_CreateLspBfdInfo(lsp, nullptr, ctx)) record->msgType = pack.usMsgType;
    int8_t primaryFlag = kNeitherSlot;
    const Result result = TNQ_EncodeTlvBfdiAddDetect(out, lsp, primaryFlag, ctx);
    // The length is set before the result is looked at, so the header matches the bytes written
    // even when the add is refused.
    Close(header, out);
    if (result != TNQ_OK) return result;
    TNQ_BfdiMsgOperRecordBlackbox(TNQ_BfdSessionEventOf(entry), BfdiMsgOper::AddEncoded, ctx);
    // An LSP queued as primary (0) may have become the secondary (1) by now. The message is then
    // complete in the writer, but the result tells the caller not to send it, as the answer would
    // name a slot the entry does not have.
    if (primaryFlag != entry.ucPrimaryFlag) {
        TNQ_ERROR(ctx, "The TLV PrimaryFlag is %u, UserData PrimaryFlag is %u.", static_cast<uint8_t>(primaryFlag),
                  static_cast<uint8_t>(entry.ucPrimaryFlag));
        return TNQ_ERR_CANNOT_PACK;
    }
    return TNQ_OK;
}

void TNQ_EncodeMsgBfdiDelDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                                TNQ_LOCAL_S& ctx) {
    auto& header = AddHeader(out, pack, Numbers::TransactionFromSequence);
    {
        // The inner block ends the container before Close runs, so the DELETE TLV is finished when
        // the message length is taken. Moving Close inside would measure the message while the
        // container is still open.
        auto container = out.Open(TLV_BFDI_TYPE_DELETE);
        TNQ_EncodeTlvBfdiDelDetect(out, entry, ctx);
        TNQ_EncodeTlvNotifySlowDelete(out, ctx);
    }
    Close(header, out);
}

// ---- Tunnels ----

void TNQ_EncodeTlvBfdiAddTunnelDetect(TlvWriter& out, TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // Nothing here can fail, as the caller has already found the tunnel, so no result is returned.
    // The tunnel is not const because its BFD log list is filled at the end.
    auto& add = out.AddTlv<AddTunnel>(TLV_BFDI_TYPE_ADD_TUNNEL);
    const BfdParameters& parameters = tunnel.TnlBfdPara;
    add.detect = Detect(parameters.uiTx, parameters.uiRx, parameters.uiDetectMulti, parameters.uiDetectMode);
    add.detect.sessionType = SessionType(parameters, false);
    const Ipv4Session ends = tunnel.TunnelKey.Ipv4();
    TunnelSessionKey& key = add.key;
    key.StId = tunnel.StId;
    key.FTID = tunnel.FTunnelId;
    key.ProtocolType = kProtocolTe;
    key.DstAddr = ends.egress;
    key.MaskLen = kMaskLen;
    key.VrId = ctx.self.VrIndex;
    // Tunnel sessions carry the reverse SID for one-arm BFD on an SR-TE tunnel alone. Unlike
    // TNQ_GetReverseBsid, the seamless setting does not count here.
    key.revBsid = parameters.OneArm == 1 && tunnel.Is(TNQ_TNNL_TYPE_SRTE) ? tunnel.ReverseBindingSid : 0;
    key.SrcAddr = ends.extTunnelId;
    TNQ_INFO(ctx,
             "Encode tunnel add or update bfd session message:FTID =%u, Ingresslsrid =%u, TunnelID =%u, Egresslsrid "
             "=%u, AssocPst=%u, MinTxInterval =%u, MinRxInterval =%u, DetectMult =%u, DetectMode =%u, sessionType=0x%x",
             tunnel.FTunnelId, ends.extTunnelId, tunnel.TunnelKey.tunnelId, ends.egress, 1u, parameters.uiTx,
             parameters.uiRx, parameters.uiDetectMulti, parameters.uiDetectMode, add.detect.sessionType);
    // The record to fill is the one the caller has just put in this list. The list can be empty if
    // that record could not be created, and the log is then skipped.
    if (!tunnel.TnlBfdLogList.Empty()) TNQ_Log_FillAddBfdTnlInfo(tunnel, ctx);
}

// Identifies the session by the StId, FTID and egress kept in the entry, with the same protocol
// type and mask length as the add. The source address and reverse SID of the add are not set.
void TNQ_EncodeTlvBfdiDelTunnelDetect(TlvWriter& out, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& key = out.AddTlv<TunnelSessionKey>(TLV_BFDI_TYPE_TUNNEL_KEY);
    key.StId = entry.uiStId;
    key.FTID = entry.uiFtId;
    key.ProtocolType = kProtocolTe;
    key.DstAddr = entry.uiEgressLsrId;
    key.MaskLen = kMaskLen;
    key.VrId = ctx.self.VrIndex;
    TNQ_INFO(ctx,
             "Encode delete bfd for Tunnel session message:FTID =%u, IngressLsrID =%u, TunnelID =%u, EgressLsrID =%u",
             entry.uiFtId, entry.uiIngressLsrId, entry.usTunnelId, entry.uiEgressLsrId);
    TNQ_Log_FillDelBfdTnlInfo(LogSessionOf(entry, BfdLogSubject::Tunnel, ctx), ctx);
}

void TNQ_EncodeMsgBfdiAddTunnelDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQ_TUNNEL_CB_S& tunnel,
                                      TNQ_LOCAL_S& ctx) {
    auto& header = AddHeader(out, pack, Numbers::TransactionFromSequence);
    // Must come before the TLV encoder, which writes to the log only if the tunnel's list is not
    // empty.
    if (TNQ_LOG_BFD_INFO_S* record = TNQ_Log_CreateBfdInfo(tunnel.TnlBfdLogList, ctx)) record->msgType = pack.usMsgType;
    TNQ_EncodeTlvBfdiAddTunnelDetect(out, tunnel, ctx);
    Close(header, out);
}

void TNQ_EncodeMsgBfdiDelTunnelDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                      const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& header = AddHeader(out, pack, Numbers::TransactionFromSequence);
    {
        auto container = out.Open(TLV_BFDI_TYPE_DELETE);
        TNQ_EncodeTlvBfdiDelTunnelDetect(out, entry, ctx);
        TNQ_EncodeTlvNotifySlowDelete(out, ctx);
    }
    Close(header, out);
}

// ---- P2MP tunnels ----

void TNQ_EncodeTlvBfdiAddP2mpTeDetect(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx) {
    // Reads the tunnel's P2MP parameters, which are separate from those for its LSPs and for the
    // tunnel itself. They give no session type, so unlike the other two adds this one leaves the
    // value set by Detect.
    auto& add = out.AddTlv<AddP2mpTe>(TLV_BFDI_TYPE_ADD_P2MP_TE);
    const P2mpBfdParameters& parameters = tunnel.P2mpBfdInfo;
    add.detect = Detect(parameters.uiTx, parameters.uiRx, parameters.uiDetectMulti, parameters.uiDetectMode);
    const Ipv4Session ends = tunnel.TunnelKey.Ipv4();
    P2mpTeSessionKey& key = add.key;
    key.StId = tunnel.StId;
    key.FTID = tunnel.FTunnelId;
    // The protocol type is written only when the tunnel's key is a P2MP key, whereas the delete
    // writes it for every entry.
    if (tunnel.TunnelKey.type == TunnelKeyType::P2mp) key.ProtocolType = kProtocolP2mpTe;
    key.VrId = ctx.self.VrIndex;
    key.P2mpId = ends.egress;
    key.TunnelId = tunnel.TunnelKey.tunnelId;
    // The extended tunnel ID and the ingress address are both filled from the same key field. The
    // delete does likewise with the entry's uiIngressLsrId, so add and delete name the session
    // alike.
    key.extTunnelId = ends.extTunnelId;
    key.ingressLsrId = ends.extTunnelId;
    key.P2mpFlag = parameters.ucType;
    TNQ_INFO(ctx,
             "Encode p2mp te bfd add or update message:Tx =%u, Rx =%u, DetectMult =%u, DetectMode =%u,FTID =%u, P2mpID "
             "=%u, TunnelID =%u, P2mpFlag =%u",
             parameters.uiTx, parameters.uiRx, parameters.uiDetectMulti, parameters.uiDetectMode, tunnel.FTunnelId,
             ends.egress, tunnel.TunnelKey.tunnelId, parameters.ucType);
}

// The StId is not set, since a P2MP TE entry does not keep one; the session is named by its FTID,
// P2MP ID, tunnel ID and ingress address.
void TNQ_EncodeTlvBfdiDelP2mpTeDetect(TlvWriter& out, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& key = out.AddTlv<P2mpTeSessionKey>(TLV_BFDI_TYPE_P2MP_TE_KEY);
    key.FTID = entry.uiFtId;
    key.ProtocolType = kProtocolP2mpTe;
    key.VrId = ctx.self.VrIndex;
    key.P2mpId = entry.uiP2mpId;
    key.TunnelId = entry.usTunnelId;
    key.extTunnelId = entry.uiIngressLsrId;
    key.ingressLsrId = entry.uiIngressLsrId;
    key.P2mpFlag = entry.ucP2mpFlag;
    TNQ_INFO(ctx, "Encode p2mp te bfd delete message:FTID =%u, P2mpID =%u, TunnelID =%u, P2mpFlag =%u", entry.uiFtId,
             entry.uiP2mpId, entry.usTunnelId, entry.ucP2mpFlag);
}

void TNQ_EncodeMsgBfdiAddP2mpTeDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_TUNNEL_CB_S& tunnel,
                                      TNQ_LOCAL_S& ctx) {
    // A plain add goes out with both numbers 0, so its answer cannot be matched by number and has
    // to be matched by session key. In a batch update the sequence number is still written.
    auto& header = AddHeader(out, pack, Numbers::None);
    TNQ_EncodeTlvBfdiAddP2mpTeDetect(out, tunnel, ctx);
    Close(header, out);
}

void TNQ_EncodeMsgBfdiDelP2mpTeDetect(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack,
                                      const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& header = AddHeader(out, pack, Numbers::None);
    {
        auto container = out.Open(TLV_BFDI_TYPE_DELETE);
        TNQ_EncodeTlvBfdiDelP2mpTeDetect(out, entry, ctx);
        TNQ_EncodeTlvNotifySlowDelete(out, ctx);
    }
    Close(header, out);
}

// ---- CRC sessions ----

Result TNQ_EncodeTlvBfdiAddCrc(TlvWriter& out, uint32_t oldXcIndex, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    // Without a local LSR ID the add is refused, as the ID is part of its body. This and the later
    // refusals come before the TLV is written, because the whole add is built in a local first.
    if (ctx.self.LsrID == 0) return TNQ_ERR_CANNOT_PACK;
    uint8_t coefficient = 0;
    uint8_t power = 0;
    uint8_t flag = 0;
    if (TNQ_GetCrcRateForCBfdCreateByLspCb(lsp, coefficient, power, flag, ctx) != TNQ_OK) return TNQ_ERR_CANNOT_PACK;

    AddCrc add{};
    add.LsrId = ctx.self.LsrID;
    add.CrcerrFlag = flag;
    add.Coefficient = coefficient;
    add.Power = power;
    add.LsrRole = Raw(lsp.LsrRole);
    CrcSessionKey& key = add.key;
    // An LSP that does not start at this node has no tunnel here, so it keeps kNoFtId and a
    // value-initialised name index and slot. For an ingress LSP the tunnel's values replace them
    // below.
    key.FTID = kNoFtId;
    key.SendXCID = lsp.LspXcIndex;
    if (lsp.LsrRole == NodeRole::Ingress) {
        const TNQ_TUNNEL_CB_S* tunnel = TNQ_FindBfdTnnlCbOfLsp(lsp, ctx);
        if (!tunnel) return TNQ_ERR_CANNOT_PACK;
        key.TunnelNameIndex = tunnel->StId;
        key.FTID = tunnel->FTunnelId;
        // Being in a slot is not enough: the slot's mode must also have the CRC bit. If LSP 7 is
        // the primary but CRC has been turned off for that slot since the add was queued, the add
        // is refused, unless the secondary slot also holds 7 with CRC on.
        if (lsp.LspXcIndex == tunnel->PriLspXcIndex && (tunnel->PriLspBfdMode & TNQ_BFD_MODE_CRC) != 0) {
            key.PrimaryFlag = kPrimarySlot;
        } else if (lsp.LspXcIndex == tunnel->SecLspXcIndex && (tunnel->SecLspBfdMode & TNQ_BFD_MODE_CRC) != 0) {
            key.PrimaryFlag = kSecondarySlot;
        } else {
            TNQ_ERROR(ctx, "the lsp is not primary & secendary, when pack add bfd crc msg!");
            return TNQ_ERR_CANNOT_PACK;
        }
    }
    const Ipv4LspId ends = lsp.key.Ipv4();
    key.ProtocolType = kProtocolTe;
    key.VrId = ctx.self.VrIndex;
    key.OldSendXCID = oldXcIndex;
    key.TunnelId = lsp.key.tunnelId;
    key.LSPID = lsp.key.lspId;
    key.IngressLsrId = ends.extTunnelId;
    // A missing segment does not refuse the add: the interface becomes kNoIfIndex and the next hop
    // 0. A missing out-segment is also recorded as an error by FirstOutSegment, a missing
    // in-segment is not.
    if (lsp.Is(TNQ_LSP_TYPE_P2P)) {
        const TNQ_IN_SEGMENT_CB_S* in = lsp.inSegs.First();
        key.InIfIndex = in ? in->key.InIfIndex : kNoIfIndex;
        const TNQ_OUT_SEGMENT_CB_S* outSegment = FirstOutSegment(lsp, ctx);
        key.OutIfIndex = outSegment ? outSegment->key.OutIfIndex : kNoIfIndex;
        key.NextHop = outSegment ? outSegment->key.NextHopAddr : 0;
    }
    // The first write of this encoder. Keep new checks above it, so that a refused add leaves no
    // part of a TLV behind.
    out.AddTlv(TLV_BFDI_TYPE_ADD_CRC, add);
    TNQ_INFO(ctx,
             "Encode lsp session create crc bfd message to bfd:\r\n TunnelNameIndex=%u, FTID=%u, ProtocolType=%u, \r\n "
             "IngressLsrId=0x%x, TunnelId=%u, LSPID=%u, \r\n SendXCID=0x%x, OldSendXCID=0x%x, \r\n InIfIndex=0x%x, "
             "OutIfIndex=0x%x, NextHop=%x, PrimaryFlag=%u.",
             key.TunnelNameIndex.value(), key.FTID.value(), kProtocolTe, ends.extTunnelId, lsp.key.tunnelId,
             lsp.key.lspId, lsp.LspXcIndex, oldXcIndex, key.InIfIndex.value(), key.OutIfIndex.value(),
             key.NextHop.value(), key.PrimaryFlag);
    TNQ_INFO(ctx, "\r\n CrcErr Info: LsrId=0x%x, CrcerrFlag=%u, Coefficient=%u, Power=%u, LsrRole=%u.", ctx.self.LsrID,
             flag, coefficient, power, add.LsrRole);
    TNQ_NotifyBfdCrcInfoRecoredBlackBox(
        BlackBoxDirection::Notify, BlackBoxEvent::Create,
        {ends.extTunnelId, lsp.key.tunnelId, lsp.key.lspId, key.FTID, lsp.LspXcIndex, 0}, ctx);
    return TNQ_OK;
}

// Writes the bare key TLV, with neither a DELETE container nor a slow delete around it. The entry
// holds no LSP identity for a CRC session, so the logs show 0 for the ingress, tunnel and LSP IDs.
void TNQ_EncodeTlvBfdiDelCrc(TlvWriter& out, const TNQ_BFD_SESSION_ENTRY_S& entry, TNQ_LOCAL_S& ctx) {
    auto& key = out.AddTlv<CrcSessionKey>(TLV_BFDI_TYPE_CRC_KEY);
    key.TunnelNameIndex = entry.uiStId;
    key.FTID = entry.uiFtId;
    key.ProtocolType = kProtocolTe;
    key.VrId = ctx.self.VrIndex;
    key.SendXCID = entry.uiXcIndex;
    TNQ_INFO(ctx,
             "Encode lsp session delete crc bfd message to bfd:\r\n TunnelNameIndex=%u, FTID=%u, ProtocolType=%u, \r\n "
             "IngressLsrId=0x%x, TunnelId=%u, LSPID=%u, \r\n SendXCID=0x%x, OldSendXCID=0x%x.",
             entry.uiStId, entry.uiFtId, kProtocolTe, 0u, 0u, 0u, entry.uiXcIndex, 0u);
    TNQ_NotifyBfdCrcInfoRecoredBlackBox(BlackBoxDirection::Notify, BlackBoxEvent::Delete,
                                        {0, 0, 0, entry.uiFtId, entry.uiXcIndex, 0}, ctx);
}

// On failure the writer holds a header with no body. The packer rewinds it before it deals with
// the old session.
Result TNQ_EncodeMsgBfdiAddCrc(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, uint32_t oldXcIndex,
                               const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx) {
    auto& header = AddHeader(out, pack, Numbers::None);
    const Result result = TNQ_EncodeTlvBfdiAddCrc(out, oldXcIndex, lsp, ctx);
    Close(header, out);
    return result;
}

void TNQ_EncodeMsgBfdiDelCrc(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQ_BFD_SESSION_ENTRY_S& entry,
                             TNQ_LOCAL_S& ctx) {
    auto& header = AddHeader(out, pack, Numbers::None);
    TNQ_EncodeTlvBfdiDelCrc(out, entry, ctx);
    Close(header, out);
}

// ---- Answers ----

void TNQ_EncodeMsgBfdiCollectAck(TlvWriter& out, TNQ_LOCAL_S&) {
    auto& header = TNQ_EncodeBfdiHeader(out, MSG_BFDI_TYPE_COLLECT, 0, 0, true);
    // Sends one TLV for each entry of kCapabilities and then an empty end TLV. The packer works
    // out its room from the same array, so the two must change together.
    for (uint8_t msgType : kCapabilities) out.AddTlv(TLV_BFDI_TYPE_CAPABILITY, Capability{msgType, kCapabilityValue});
    { auto end = out.Open(TLV_BFDI_TYPE_CAPABILITY_END); }
    Close(header, out);
}

// Takes the message type from pack and returns its number as the transaction, whereas the NOTIFY
// answers below fix their type.
void TNQ_EncodeMsgBfdiSmoothReqAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S&) {
    auto& header = TNQ_EncodeBfdiHeader(out, static_cast<uint8_t>(pack.usMsgType), pack.uiMsgSn, 0, true);
    out.AddTlv(TLV_BFDI_TYPE_SMOOTH_CODE, be32{kSmoothCodeOk});
    Close(header, out);
}

void TNQ_EncodeMsgBfdiNotifyFullAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S& ctx) {
    auto& header = TNQ_EncodeBfdiHeader(out, MSG_BFDI_TYPE_NOTIFY, pack.uiMsgSn, 0, true);
    auto& full = out.AddTlv<be32>(pack.usTlvType);
    // The flag is read when the answer is sent, so it tells the state at that moment and not the
    // one when the answer was queued. The TLV type chooses between the LSP sessions and the CRC
    // sessions, which are blocked separately.
    const GfdPeer& bfd = ctx.peers.gfd;
    if (pack.usTlvType == TLV_BFDI_TYPE_NOTIFY_FULL) {
        full = bfd.blockedLspSessions.fullFlag;
    } else if (pack.usTlvType == TLV_BFDI_TYPE_NOTIFY_CRC_FULL) {
        full = bfd.blockedCrcSessions.fullFlag;
    } else {
        TNQ_ERROR(ctx, "Tnq Encode unknown TLV Type for Full release tlvType=0x%x,", pack.usTlvType);
    }
    Close(header, out);
}

void TNQ_EncocdeMsgBfdiNotifySeqAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S&) {
    auto& header = TNQ_EncodeBfdiHeader(out, MSG_BFDI_TYPE_NOTIFY, pack.uiMsgSn, 0, true);
    out.AddTlv<be32>(TLV_BFDI_TYPE_NOTIFY_SEQ);
    Close(header, out);
}

// The TLV has a header and no value, so this answer needs one be32 less room than the other NOTIFY
// answers.
void TNQ_EncocdeMsgBfdiVerifyCancelAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQ_LOCAL_S&) {
    auto& header = TNQ_EncodeBfdiHeader(out, MSG_BFDI_TYPE_NOTIFY, pack.uiMsgSn, 0, true);
    { auto cancel = out.Open(TLV_BFDI_TYPE_NOTIFY_VERIFY_CANCEL); }
    Close(header, out);
}

// Gathers the identity that the black box records for TE LSP adds and deletes. A slot of
// kNeitherSlot becomes 255 through the cast.
BfdSessionEvent TNQ_BfdSessionEventOf(const TNQ_BFD_SESSION_ENTRY_S& entry) {
    return {entry.uiXcIndex,
            entry.uiStId,
            entry.uiFtId,
            entry.uiIngressLsrId,
            entry.usTunnelId,
            entry.usLspType,
            static_cast<uint8_t>(entry.ucPrimaryFlag)};
}
