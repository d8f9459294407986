// The encoders of FESI. A message encoder writes a whole message into an empty writer. An L1 encoder
// appends one object TLV, and the L2 encoder of the same name is the operation and the fields inside it.
//
// Unless it says otherwise an encoder does not ask for room: its packer has, so that a refusal leaves
// nothing half written. What was written, and how much, is the writer's to tell.
#pragma once

#include "fes/send_entry.h"
#include "tnq/lsp.h"
#include "tnq/segment_routing.h"
#include "tnq/srh.h"
#include "tnq/tunnel.h"
#include "tnq/tunnel_group.h"

// What a pack callback was asked for.
struct TNQ_FESI_PACK_INFO_S {
    Channel channel;
    uint16_t usMsgType;  // or the object kind
    uint16_t usOper;     // the operation code, or the TLV type of a control message
    uint16_t usBufLen;
    bool ucRspFlag;
    uint32_t uiSeqNum;
};

// ---- Headers (message_encode.cpp) ----

// A message from its header on. Its length is closed when it goes out of scope.
class FesiMessage {
public:
    static constexpr bool kRequest = false;
    static constexpr bool kAnswer = true;

    // A control message of the pack record's type.
    FesiMessage(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, bool answer, TlvWriter& out);
    // A download, with its instance TLV.
    FesiMessage(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out, const TNQ_LOCAL_S& ctx);
    FesiMessage(const FesiMessage&) = delete;
    ~FesiMessage() { header.usMsgLen = static_cast<uint16_t>(out_.Length()); }

    FESI_MSG_HEADER_S& header;

private:
    TlvWriter& out_;
};

void TNQ_EncodeTlvFesiInstVrf(TlvWriter& out, const TNQ_LOCAL_S& ctx);
// Fills in the first fesi::kObjectsOffset bytes of a resynchronisation message whose objects are written.
void TNQ_EncFesCommHeader(Buffer message, uint32_t number, uint16_t tableId, const TNQ_LOCAL_S& ctx);

fesi::Role TNQ_ConvertLsrRoleForFes(NodeRole role);

constexpr fesi::XcType TNQ_FesiXcType(uint16_t lspType) {
    constexpr uint16_t kRingLsp = TNQ_LSP_TYPE_P2P | TNQ_LSP_TYPE_STATIC | TNQ_LSP_TYPE_RING;
    return (lspType & kRingLsp) == kRingLsp ? fesi::kXcRing : fesi::kXcP2p;
}

constexpr FESI_TABLE_ID_E TNQ_FesiTableOfLsp(uint16_t lspType) {
    return lspType & TNQ_LSP_TYPE_P2MP ? FESI_TABLE_P2MP : FESI_TABLE_P2P;
}

// A GMPLS tunnel is in neither.
inline std::optional<FESI_TABLE_ID_E> TNQ_FesiTableOfTunnelKey(const TNQ_TUNNEL_KEY_S& key) {
    if (key.type == TunnelKeyType::P2p || key.IsIpv6()) return FESI_TABLE_P2P;
    if (key.type == TunnelKeyType::P2mp) return FESI_TABLE_P2MP;
    return std::nullopt;
}

constexpr BlackBoxEvent TNQ_FesiBlackBoxEvent(uint16_t oper) {
    if (oper == FESI_OPER_SMOOTH) return BlackBoxEvent::Smooth;
    return oper == FESI_OPER_DELETE ? BlackBoxEvent::Delete : BlackBoxEvent::Update;
}

// The egress of a signalled point-to-point LSP; the other kinds name none.
inline uint32_t TNQ_FesiEgressAddress(const TNQ_LSP_KEY_S& key) {
    return key.type == LspKeyType::P2p ? key.ipv4.egress : fesi::kNone;
}

// The flag if the condition holds, to be joined with others.
constexpr uint8_t FlagIf(bool condition, uint8_t flag) { return condition ? flag : 0; }

// ---- Control messages (message_encode.cpp) ----

void TNQ_EncodeMsgFesiSubsTableState(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiBatchTableState(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiSubsTable(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_FES_REQ_INFO_S& request, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiSubsTableAll(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_FES_REQ_INFO_S& request, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx);
// TNQ_ERR_CANNOT_PACK, and nothing written, when the channel cannot tell the batch's number.
Result TNQ_EncodeMsgFesiSmoothTable(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx);
// Always of the same size. Where the named type has no number, zeros stand in place of the TLV.
void TNQ_EncodeMsgFesiNotify(const TNQ_FESI_PACK_INFO_S& pack, uint16_t namedType, uint16_t tableId, TlvWriter& out,
                             TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiServStateNotify(uint32_t state, TlvWriter& out);
void TNQ_EncodeMsgFesiFastDel(const TNQ_FESI_PACK_INFO_S& pack, TlvWriter& out);
void TNQ_EncodeMsgFesiBlackoutPeriod(const TNQ_FESI_PACK_INFO_S& pack, uint16_t tableId, TlvWriter& out);

// The space in which messages of that type are numbered, for the two types in which an agent looks for gaps.
std::optional<FESI_SEQ_TYPE_E> TNQ_FesiSpaceOfDataMsg(uint16_t msgType);

// ---- Tunnels and reverse LSPs (tunnel_encode.cpp) ----

// Of an update: its TLVs alone, and its whole message.
size_t TNQ_FesiTunnelTlvsSize(const TNQ_TUNNEL_CB_S& tunnel);
size_t TNQ_CalcBufLenForUpdTnnl(const TNQ_TUNNEL_CB_S& tunnel);
// TNQ_ERR_NO_ROOM is kept as a last error.
Result TNQ_CheckBufLenForUpdTnnl(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiUpdTnnl(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out,
                              TNQ_LOCAL_S& ctx);
// Asks for its room itself.
Result TNQ_EncodeMsgFesiDelTnnl(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdTnnlL1(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
// Writes nothing without room, or when the tunnel's key is not an IPv6 one.
void TNQ_EncodeTlvFesiUpdIpv6Tnnl(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelTnnlL1(const FesiTunnelEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelIPv6TnnlL1(const FesiTunnelEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
uint8_t TNQ_ConvertTeFlag(const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);

void TNQ_EncodeMsgFesiUpdReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelReverseLsp(const TNQ_FESI_PACK_INFO_S& pack, const FesiReverseLspEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdReverseLspL1(const FesiReverseLspEntry& entry, uint16_t oper, TlvWriter& out,
                                      TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelReverseLspL1(const FesiReverseLspEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

// ---- Tunnel groups (group_encode.cpp) ----

void TNQ_EncodeMsgFesiUpdTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_GROUP_CB_S& group, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiTunnelGroupEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdTnlGrpL1(const TNQ_TUNNEL_GROUP_CB_S& group, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelTnlGrpL1(const FesiTunnelGroupEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

void TNQ_EncodeMsgFesiUpdAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const AssociTunnelGroupCb& member,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelAssociTnlGrp(const TNQ_FESI_PACK_INFO_S& pack, const FesiAssociatedGroupEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdAssociTnlGrpL1(const AssociTunnelGroupCb& member, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelAssociTnlGrpL1(const FesiAssociatedGroupEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

// ---- ILMs and XC attributes (ilm_encode.cpp) ----

void TNQ_EncodeMsgFesiUpdIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiIlmEntry& entry, TlvWriter& out,
                             TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdIlmL1(const FesiIlmEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelIlmL1(const FesiIlmEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvFesiSmoothIlmL(const TNQ_IN_SEGMENT_CB_S& inSeg, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvFesiSmoothBackupLabelIlm(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);

void TNQ_EncodeMsgFesiUpdXcAttr(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_LSP_CB_S& lsp, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdXcAttr(const TNQ_LSP_CB_S& lsp, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelXcAttr(const FesiXcAttrEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvFesiSmoothXcAttr(const TNQ_LSP_CB_S& lsp, TlvWriter& out, TNQ_LOCAL_S& ctx);

// Leaves `pmoId` alone when the LSP or its session is missing.
void TNQ_EncodePmoIdByXcindex(be32& pmoId, uint32_t xcIndex, TNQ_LOCAL_S& ctx);

// ---- NHLFEs (nhlfe_encode.cpp) ----
// The out-segment is not const because packing its FRR entry may start the delayed-download timer.

void TNQ_EncodeMsgFesiUpdNhlfe(const TNQ_FESI_PACK_INFO_S& pack, TNQ_OUT_SEGMENT_CB_S& outSeg, TlvWriter& out,
                               TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelNhlfe(const TNQ_FESI_PACK_INFO_S& pack, const FesiNhlfeEntry& entry, TlvWriter& out,
                               TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdNhlfeL1(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
// Writes nothing for an out-segment without a bypass.
void TNQ_EncodeTlvFesiUpdFrrNhlfeL1(TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelNhlfeL1(const FesiNhlfeEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvFesiSmoothNhlfe(TNQ_OUT_SEGMENT_CB_S& outSeg, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdP2pNhlfeL2Bw(fesi::ClassBandwidths& bandwidth, const TNQ_OUT_SEGMENT_CB_S& outSeg);

// ---- Segment routing (srte_encode.cpp) ----

// These three look their object up. Without it they write nothing and answer TNQ_ERR_CANNOT_PACK.
Result TNQ_EncodeMsgFesiUpdSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry,
                                          TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncodeMsgFesiUpdSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx);
Result TNQ_EncodeMsgFesiUpdSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                           TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiUpdBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx);

void TNQ_EncodeMsgFesiDelSrTeLabelStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiLabelStackEntry& entry,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelSrTeIlm(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrTeIlmEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelSrTpRemoteLabel(const TNQ_FESI_PACK_INFO_S& pack, const FesiRemoteLabelEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelBindingSid(const TNQ_FESI_PACK_INFO_S& pack, const FesiBindingSidEntry& entry, TlvWriter& out,
                                    TNQ_LOCAL_S& ctx);

void TNQ_EncodeTlvFesiUpdSrTeLabelStackL1(const TNQ_SRTE_STACK_CB_S& stack, uint16_t oper, TlvWriter& out,
                                          TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelSrTeLabelStackL1(const FesiLabelStackEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdSrTeIlmL1(const TNQ_STICK_LABEL_CB_S& stickLabel, uint16_t oper, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelSrTeIlmL1(const FesiSrTeIlmEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdSrTpRemoteLabelL1(const TNQ_SRTP_REMOTE_LABEL_CB_S& label, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelSrTpRemoteLabelL1(const FesiRemoteLabelEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdBindingSidL1(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelBindingSidL1(const FesiBindingSidEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

// The stack that the entry names, or null.
const TNQ_SRTE_STACK_CB_S* TNQ_FindFesiLabelStack(const FesiLabelStackEntry& entry, TNQ_LOCAL_S& ctx);
void TNQ_ProcTavuUpdateSrteLabelStackFailed(const FesiLabelStackEntry& entry, TNQ_LOCAL_S& ctx);

// ---- SRv6 (srh_encode.cpp) ----

// The two update messages write nothing when their object is gone.
void TNQ_EncodeMsgFesiUpdSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelSrhSidStack(const TNQ_FESI_PACK_INFO_S& pack, const FesiSidStackEntry& entry, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiUpdSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelSrhIid(const TNQ_FESI_PACK_INFO_S& pack, const FesiSrhIidEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);

void TNQ_EncodeTlvFesiUpdSrhSidStackL1(const TNQ_SRH_SID_STACK_S& stack, uint16_t oper, TlvWriter& out,
                                       TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelSrhSidStackL1(const FesiSidStackEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdSrhIidL1(const SidRoute& route, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelSrhIidL1(const FesiSrhIidEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);

// The stack of the LSP that the entry names, or null. No stack of a stick SID is ever sent.
const TNQ_SRH_SID_STACK_S* TNQ_FindFesiSidStack(const FesiSidStackEntry& entry, TNQ_LOCAL_S& ctx);
