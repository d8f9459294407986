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

// These two write a whole object TLV.
void TNQ_EncTlvFesiSmoothP2mpIlmL(const TNQ_IN_SEGMENT_CB_S& inSeg, TlvWriter& out, TNQ_LOCAL_S& ctx);
void TNQ_EncodeTlvFesiUpdGmplsUni(const TNQ_TUNNEL_CB_S& tunnel, uint16_t oper, TlvWriter& out, TNQ_LOCAL_S& ctx);
