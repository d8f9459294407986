// The answers and updates to the subscribers of tunnels and LSPs, written when the channel sends.
//
// Every writer appends to a writer that hands out zeroed room, so a reserved byte is zero and a TLV that
// a writer decides against is simply not there. The packers have checked the room before they call.
#pragma once

#include "client/pack.h"

struct TNQ_RING_CB_S;

// The fixed part of TLV 53 and 54.
struct SubscriptionLspHead {
    be32 lspXcIndex;
    be32 rvsXcIndex;
    be32 inLabel;
    be32 stId;
    uint8_t reserved1;
    uint8_t ringState;
    uint8_t ringTtl;
    uint8_t bidirectional;
    uint8_t lspXcType;
    uint8_t reserved2[3];
};
static_assert(sizeof(SubscriptionLspHead) == 24);

// 53 in the answer to a subscription or a query, 54 in an update.
constexpr uint16_t TNQ_SubsLspTlvType(uint16_t msgType) {
    return msgType == MSG_TNQI_UPDATE ? TLV_TNQI_SUBS_LSP_UPDATE : TLV_TNQI_SUBS_LSP_INFO_RSP;
}

// The user-data TLV that the subscriber sent; an empty one when it sent none.
void TNQ_EncodeSubsUserData(TlvWriter& out, Bytes userData, TNQ_LOCAL_S& ctx);
inline size_t TNQ_UserDataValueLength(Bytes userData) {
    return userData.size() > sizeof(TlvHeader) ? userData.size() - sizeof(TlvHeader) : 0;
}

// Tunnels (subs_tunnel_encode.cpp).

void TNQ_EncodeSubsSTnnlKey(TlvWriter& out, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsSTnnlKeyByTnnl(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsFTnnlKey(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsFTnnlKeyByKey(TlvWriter& out, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx);
// The session of a P2P tunnel; nothing for any other.
void TNQ_EncodeSubsTnnlKey(TlvWriter& out, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsTnnlKeyByKey(TlvWriter& out, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx);

void TNQ_EncTlvFindSubsTnnlAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_TNNL_ENTRY_S& entry,
                               const TNQ_SUBS_TNNL_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvNofindSubsTnnlAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_TNNL_ENTRY_S& entry,
                                 const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvUnsubsTnl(TlvWriter& out, Bytes userData, const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx);
// The size of what the TLV writers above write, header included.
size_t TNQ_CalcLenForFindSubsTnnl(Bytes userData, const TNQ_SUBS_TNNL_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel,
                                  TNQ_LOCAL_S& ctx);
size_t TNQ_CalcLenForNofindSubsTnnl(const TNQI_SUBS_TNNL_ENTRY_S& entry, const TNQ_SUBS_TNNL_KEY_S& key,
                                    TNQ_LOCAL_S& ctx);
size_t TNQ_CalcLenForUnsubsTnnl(Bytes userData, const TNQ_SUBS_TNNL_KEY_S& key);

// Whole messages: each checks the room itself, and writes nothing where it is short.
Result TNQ_EncMsgFindSubsTnnlAck(const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, const TNQI_SUBS_TNNL_ENTRY_S& entry,
                                 const TNQ_SUBS_TNNL_KEY_S& key, const TNQ_TUNNEL_CB_S& tunnel, TNQ_LOCAL_S& ctx);
Result TNQ_EncMsgNofindSubsTnnlAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_TNNL_ENTRY_S& entry,
                                   const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_EncodeUnsubsTnnlAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Bytes userData,
                               const TNQ_SUBS_TNNL_KEY_S& key, TNQ_LOCAL_S& ctx);

// LSPs (subs_lsp_encode.cpp). The bodies are what follows the header of TLV 53 or 54.

void TNQ_EncodeSubsLspInfoAck(TlvWriter& out, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_EncodeSubsRingLspInfoAck(TlvWriter& out, const TNQ_RING_CB_S& ring, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_EncodeFindSubsLspBody(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_UPDATE_ENTRY_S& entry,
                               const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_EncodeNoFindSubsLspBody(TlvWriter& out, Bytes userData, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvFindSubsLsp(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, const TNQI_SUBS_UPDATE_ENTRY_S& entry,
                           const TNQ_SUBS_LSP_KEY_S& key, const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvNoFindSubsLsp(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Bytes userData,
                             const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvUnsubsLsp(TlvWriter& out, Bytes userData, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
Result TNQ_EncodeUnsubsLspAck(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, Bytes userData,
                              const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
// The key by its type; nothing for a type that no writer knows.
void TNQ_EncodeSubsKey(TlvWriter& out, const TNQ_SUBS_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
size_t TNQ_CalcLenForSubsKey(const TNQ_SUBS_LSP_KEY_S& key);
// The sizes, header included, of what the writers above write: the found answer without the parts
// that its packer counts, its downstreams, and the not-found answer without a branch.
size_t TNQ_CalcLenForFindSubsLspBase(const TNQI_SUBS_UPDATE_ENTRY_S& entry, const TNQ_SUBS_LSP_KEY_S& key,
                                     const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
size_t TNQ_CalcLenForSubsP2pDs(const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
size_t TNQ_CalcLenForNoFindSubsLspBase(Bytes userData, const TNQ_SUBS_LSP_KEY_S& key);
void TNQ_EncodeSubsLspDownStream(TlvWriter& out, const TNQ_OUT_SEGMENT_CB_S& outSeg, TNQ_LOCAL_S& ctx);
// The downstream of an out-segment that a bypass protects, told as the bypass: its MTU, interface, label and next
// hop, no merge-point label, and the FRR flag while the traffic takes the bypass. P2P and P2MP answers alike.
template <class Downstream>
void TNQ_FillFrrDownstream(Downstream& downstream, const TNQ_OUT_SEGMENT_CB_S& outSeg,
                           const TNQ_OUT_SEGMENT_CB_S& bypass) {
    downstream.frrFlag = outSeg.frr && outSeg.frr->FrrSwitched ? 1 : 0;
    downstream.mtu = bypass.Mtu;
    downstream.outIfIndex = bypass.key.OutIfIndex;
    downstream.outLabel = bypass.key.OutLabel;
    downstream.nextHop = bypass.key.NextHopAddr;
    downstream.mpLabel = TNQ_INVALID_LABEL;
}

// The segment-routing parts (subs_srte_encode.cpp) are declared with the features.

// The P2MP parts (subs_p2mp_encode.cpp).

void TNQ_EncodeSubsP2mpInfo(TlvWriter& out, const TNQ_LSP_CB_S& lsp, const TNQI_SUBS_UPDATE_ENTRY_S& entry,
                            TNQ_LOCAL_S& ctx);
// A branch's update or deletion; without an LSP only a deletion.
void TNQ_EncodeSubUpdateOrDelDS(TlvWriter& out, const TNQI_SUBS_UPDATE_ENTRY_S& entry, const TNQ_LSP_CB_S* lsp,
                                TNQ_LOCAL_S& ctx);
// The size of one branch's TLV 112.
inline constexpr size_t TNQ_SUBS_P2MP_DS_LEN = 28;
inline constexpr size_t TNQ_SUBS_FRAG_INFO_LEN = 8;
// Append the fragment information and then as many branches as the room holds, from the entry's walk
// position on, and move the position. When the last branch is written the answer is done.
void TNQ_EncTlvFindSubsLsp2WithNewHead(TlvWriter& out, const TNQ_PACK_MSG_PARA_S& pack, TNQI_SUBS_UPDATE_ENTRY_S& entry,
                                       const TNQ_LSP_CB_S& lsp, TNQ_LOCAL_S& ctx);
void TNQ_EncTlvFindSubsLsp2WithOldHead(TlvWriter& out, TNQI_SUBS_UPDATE_ENTRY_S& entry, const TNQ_LSP_CB_S& lsp,
                                       TNQ_LOCAL_S& ctx);
