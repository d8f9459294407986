// Bandwidth, from the resource manager.
#pragma once

#include "tnq/context.h"
#include "tnq/wire/tebwi.h"

Result TNQ_ProcRecvTebwiMsg(const YAX_MSG_S& message, TNQ_LOCAL_S& ctx);

Result TNQ_CreateMmgrResmInstance(TNQ_LOCAL_S& ctx);

// The key sub-TLVs of the resource manager's messages. A short value reads as zero-padded.
void TNQ_DecTlvTebwiP2pLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecTlvTebwiP2mpLspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecTlvTebwiSlspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecTlvTebwiBiSlspKey(const Tlv& tlv, TNQ_LSP_KEY_S& key, TNQ_LOCAL_S& ctx);
void TNQ_DecTlvTebwiRingKey(const Tlv& tlv, TNQ_SUBS_RING_KEY_S& key, TNQ_LOCAL_S& ctx);
