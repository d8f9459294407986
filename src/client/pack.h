// Send-time packing: the channel's pack callbacks, and what a packer looks like.
#pragma once

#include "client/encode.h"

// Writes one entry: as a whole message, or as one more TLV of the message that is open.
using TnqiPacker = Result(TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);

// A packer's result. Where `needed` bytes are too many it records `format` with them and the buffer's length.
#define TNQI_CHECK_ROOM(ctx, needed, out, format) \
    ((needed) <= (out).Capacity() ? TNQ_OK : (TNQI_PACK_ERROR(ctx, format, needed, (out).Capacity()), TNQ_ERR_NO_ROOM))

// The callbacks (pack_dispatch.cpp).

Result TNQ_MmgrTnqiPackMsg(Channel channel, uint32_t oper, TnqiEntry& entry, uint32_t number, TlvWriter& out,
                           TNQ_LOCAL_S& ctx);
Result TNQ_MmgrTnqiPackTlv(Channel channel, uint32_t oper, TnqiEntry& entry, Buffer messageSoFar, TlvWriter& out,
                           TNQ_LOCAL_S& ctx);
Verdict TNQ_MmgrTnqiIsNeedPackTlv(uint32_t nextOper, const TnqiEntry& next, uint32_t firstOper, const TnqiEntry& first,
                                  TNQ_LOCAL_S& ctx);

// The packers of answers, notifications and smoothing data (pack.cpp).

TnqiPacker TNQ_PackTnqiRspNsrStateMsg;
TnqiPacker TNQ_PackTnqiLspAckMsg, TNQ_PackTlvLspAck;
TnqiPacker TNQ_PackTnqiAddAckMsg, TNQ_PackTnqiAddAckTlv;
TnqiPacker TNQ_PackTnqiServiceMsg, TNQ_PackTlvServiceNotify;
TnqiPacker TNQ_PackTnqiMsgSmoothData;
Result TNQ_PackPreemptLspMsg(Channel channel, TnqiEntry& entry, const TNQ_PACK_MSG_PARA_S& pack, TlvWriter& out,
                             TNQ_LOCAL_S& ctx);
