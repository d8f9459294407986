// What the ARP channel's callbacks, senders and receiver share.
#pragma once

#include "channels/arp.h"
#include "channels/arpi_entry.h"

// The pack callbacks of the channel (arp_send.cpp).
Result TNQ_MmgrArpiPackMsg(Channel channel, uint32_t oper, ArpiEntry& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx);
Result TNQ_MmgrArpiPackTlv(Channel channel, uint32_t oper, ArpiEntry& entry, Buffer messageSoFar, TlvWriter& out,
                           TNQ_LOCAL_S& ctx);

// Writes one next-hop TLV; nothing for a type other than an add or a delete.
void TNQ_EncodeNhpTlv(TlvWriter& out, uint16_t tlvType, const TNQ_NHP_KEY_S& key, TNQ_LOCAL_S& ctx);

// The agent's acknowledgement of its last next-hop TLV (arp_send.cpp).
void TNQ_DecodeArpRealPushDataAck(Bytes message, uint32_t& outIfIndex, Ipv4Addr& nextHop, TNQ_LOCAL_S& ctx);
Result TNQ_ReplyAckMsgToArp(Bytes message, uint32_t pid, TNQ_LOCAL_S& ctx);

#define TNQ_ARPI_ERROR(ctx, type, msgType, ...) TNQ_PEER_ERROR(ctx, type, Interface::Arpi, msgType, __VA_ARGS__)
