// The bytes of RMI: the whole messages that the route channels pack, and the decoders of the route TLVs
// that the managers send back.
#pragma once

#include "channels/route.h"
#include "tnq/wire/rmi.h"

// Each gives 0, or 6 with nothing written when the room left is shorter than the message.
Result TNQ_EncRM4ApplyServMsg(uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncRM6ApplyServMsg(uint32_t transNum, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncRM4SubscribeMsg(uint32_t transNum, const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncRM6SubscribeMsg(uint32_t transNum, const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncRM4UnsubscribeMsg(uint32_t transNum, const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
Result TNQ_EncRM6UnsubscribeMsg(uint32_t transNum, const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out,
                                TNQ_LOCAL_S& ctx);
// The message takes the number of the update that it answers, which the request holds.
Result TNQ_EncRM4UpdateRspMsg(uint32_t transNum, const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncRM6UpdateRspMsg(uint32_t transNum, const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx);

// The two TLVs of a subscribe message, without its header.
Result TNQ_EncRM4SubscribeTlv(const TNQ_RM4_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx);
Result TNQ_EncRM6SubscribeTlv(const TNQ_RM6_ROUTE_REQ_S& request, TlvWriter& out, TNQ_LOCAL_S& ctx);

// Each reads one TLV into the record. A field that lies beyond the TLV's end reads as 0.
void TNQ_DecRm4SubscribeRouteTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm4CompActiveRtTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm4UpdateIIDTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm4UpdateIIDExtTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm4SubsResultL2Tlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm4SubsResultTlv(TNQ_RM4_ROUTE_INFO_S& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);

void TNQ_DecRm6SubscribeRouteTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm6ActiveRouteTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm6UpdateIIDTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm6UpdateIIDGTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm6UpdateIIDExtTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm6SubsResultL2Tlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);
void TNQ_DecRm6SubsResultTlv(SidRoute& route, const Tlv& tlv, TNQ_LOCAL_S& ctx);

inline constexpr uint32_t TNQ_RMI_NONE = 0xFFFFFFFF;  // an IID, IIDG or out-interface not reported
