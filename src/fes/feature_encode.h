// The FESI encoders of point-to-multipoint objects. Each writes the operation and the fields inside an
// object TLV that the point-to-point encoder of the same object has opened.
#pragma once

#include "fes/encode.h"

void TNQ_EncodeTlvFesiUpdP2mpTnnlL2(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdP2mpIlmL2(const FesiIlmEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelP2mpIlmL2(const FesiIlmEntry& entry, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdP2mpNhlfeL2(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdFrrP2mpNhlfeL2(const TNQ_OUT_SEGMENT_CB_S& outSeg, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelP2mpNhlfeL2(uint32_t xcIndex, uint32_t nhlfeId, uint16_t lspType, TlvWriter& out,
                                     TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdP2mpNhlfeL2Bw(fesi::ClassBandwidths& bandwidth, const TNQ_OUT_SEGMENT_CB_S& outSeg);
// The FtId of the ingress P2MP tunnel that a P2MP LSP key names. Left as it is when there is none.
void TNQ_EncodePmoIdForIngress(be32& pmoId, const TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);

// These write a whole object TLV.
void TNQ_EncTlvFesiSmoothP2mpIlmL(const TNQ_IN_SEGMENT_CB_S& inSeg, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdGmplsUni(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelGmplsUni(uint32_t uniIfIndex, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdStaticLsp(const TNQ_LSP_CB_S& lsp, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelStaticLsp(uint32_t lspNameId, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);

// Whole messages of the same objects, in table 10.
void TNQ_EncodeMsgFesiUpdGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_TUNNEL_CB_S& tunnel, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelGmplsUni(const TNQ_FESI_PACK_INFO_S& pack, uint32_t uniIfIndex, TlvWriter& out,
                                  TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiUpdStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, const TNQ_LSP_CB_S& lsp, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelStaticLsp(const TNQ_FESI_PACK_INFO_S& pack, uint32_t lspNameId, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx);

// ---- Protection rings, in table 10 ----

struct TNQ_SLSPM_RING_ENTRY_S;
// The XC index of a ring LSP, 0 when there is none (TNQ_ERR).
Result TNQ_GetRingXcIndexByLSPDirect(uint32_t ringId, uint8_t sinkNodeId, RingLspType type, uint32_t& xcIndex,
                                     TNQ_LOCAL_S& ctx);

// The level-2 encoders write inside an object TLV that their level-1 encoder opens.
void TNQ_EncodeTlvFesiUpdRingL1(const TNQ_SLSPM_RING_ENTRY_S& ring, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdRingL2(const TNQ_SLSPM_RING_ENTRY_S& ring, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelRingL1(const FesiRingEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelRingL2(const FesiRingEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdRingLSPL1(uint32_t ringId, uint8_t sinkNodeId, uint16_t oper, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdRingLSPL2(uint32_t ringId, uint8_t sinkNodeId, uint16_t oper, TlvWriter& out,
                                   TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelRingLSPL1(const FesiRingLspEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelRingLSPL2(const FesiRingLspEntry& entry, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdRingVirtualNodeL1(const FesiRingVirtualNodeEntry& node, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdRingVirtualNodeL2(const FesiRingVirtualNodeEntry& node, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelRingVirtualNodeL1(const FesiRingVirtualNodeEntry& node, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelRingVirtualNodeL2(const FesiRingVirtualNodeEntry& node, uint16_t oper, TlvWriter& out,
                                           TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdRingNextNodeL1(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, uint16_t oper,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdRingNextNodeL2(const TNQ_SLSPM_RING_ENTRY_S& ring, uint8_t direction, uint16_t oper,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelRingNextNodeL1(const FesiRingNextNodeEntry& entry, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiDelRingNextNodeL2(const FesiRingNextNodeEntry& entry, uint16_t oper, TlvWriter& out,
                                        TNQ_LOCAL_S& ctx);

// Whole messages. The updates of the ring and of a next node write nothing, and fail, when the ring is gone.
Result TNQ_EncodeMsgFesiUpdRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelRing(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingEntry& entry, TlvWriter& out,
                              TNQ_LOCAL_S& ctx);
Result TNQ_EncodeMsgFesiUpdRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry,
                                        TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelRingNextNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingNextNodeEntry& entry,
                                      TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiUpdRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelRingVirtualNode(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingVirtualNodeEntry& entry,
                                         TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiUpdRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
void TNQ_EncodeMsgFesiDelRingLSP(const TNQ_FESI_PACK_INFO_S& pack, const FesiRingLspEntry& entry, TlvWriter& out,
                                 TNQ_LOCAL_S& ctx);
