// Send entries into messages. Each kind of object has two packers: one opens a message, and the other adds a
// TLV to a message that another entry has opened. Both look the object up and write it as it is now.
#pragma once

#include "ha/backup_entry.h"
#include "ha/backup_tlvs.h"

using TNQHAI_PACK_PARA_S = TNQ_PACK_MSG_PARA_S;

// TNQ_OK, TNQ_ERR_NO_ROOM, or TNQ_ERR_CANNOT_PACK for an object that is gone.
using HaiPacker = Result(const HaiEntry& entry, const TNQHAI_PACK_PARA_S& pack, TlvWriter& out, TNQ_LOCAL_S& ctx);

// Adds the next objects of its kind, never more than fit, and after the last moves the batch to the next stage.
using HaiStagePacker = void(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx);

// The channel's two callbacks.
Result TNQ_MmgrTnqHaiPackMsg(Channel channel, uint32_t oper, HaiEntry& entry, uint32_t number, TlvWriter& out,
                             TNQ_LOCAL_S& ctx);
Result TNQ_MmgrTnqHaiPackTlv(Channel channel, uint32_t oper, HaiEntry& entry, Buffer messageSoFar, TlvWriter& out,
                             TNQ_LOCAL_S& ctx);

// A message's header. Its length is closed when this goes out of scope.
class HaiMessage {
public:
    HaiMessage(const TNQHAI_PACK_PARA_S& pack, TlvWriter& out) : out_(out), header_(out.Add<TNQHAI_MSG_HEADER_S>()) {
        header_.ucFlags = pack.ucRspFlag ? TNQ_MSG_FLAG_ANSWER : 0;
        header_.ucMsgType = static_cast<uint8_t>(pack.usMsgType);
        header_.uiMsgSn = pack.uiMsgSn;
    }
    HaiMessage(const HaiMessage&) = delete;
    ~HaiMessage() { header_.usMsgLen = static_cast<uint16_t>(out_.Length()); }

private:
    TlvWriter& out_;
    TNQHAI_MSG_HEADER_S& header_;
};

// A packer's result. A shortfall is kept as a last error; the format takes the needed and the available length.
#define TNQ_HAI_CHECK_ROOM(ctx, out, format)                                                                  \
    ((out).Overflowed()                                                                                       \
         ? (TNQ_HAI_ERROR(ctx, ErrorType::Encode, format, (out).Length(), (out).Capacity()), TNQ_ERR_NO_ROOM) \
         : TNQ_OK)

// The same where it is only logged.
#define TNQ_HAI_LOG_ROOM(ctx, out, format) \
    ((out).Overflowed() ? (TNQ_ERROR(ctx, format, (out).Length(), (out).Capacity()), TNQ_ERR_NO_ROOM) : TNQ_OK)

// A batch message holds few objects, so that real-time changes never wait long behind one.
inline constexpr uint32_t TNQ_HAI_OBJECTS_PER_BATCH_MSG = 15;

HaiPacker TNQ_PackMsgRbUpdIfCb, TNQ_PackTlvRbUpdIfCb;
HaiPacker TNQ_PackMsgRbUpdTnnl, TNQ_PackTnqHaiTlvTnnlInfo;
HaiPacker TNQ_PackMsgRbDelTnnl, TNQ_PackTnqHaiTlvDelTnnlInfo;
HaiPacker TNQ_PackMsgRbUpdLsp, TNQ_PackTnqHaiTlvRBLspInfo;
HaiPacker TNQ_PackMsgRbRelLspNoReply, TNQ_PackTnqHaiTlvRelLsp;
HaiPacker TNQ_PackTnqHaiMsgRBUpdSync, TNQ_PackTnqHaiMsgRBUpdSyncAck;
HaiPacker TNQ_PackTnqHaiTlvRBBiSLsp, TNQ_PackTnqHaiTlvRBStaticCrLsp;

HaiStagePacker TNQ_PackTnqHaiMsgBBUpdIfcb, TNQ_PackTnqHaiMsgBBUpdTnl, TNQ_PackTnqHaiMsgBBUpdLsp;

// One message's worth for the stages of bidirectional static LSPs. Each says whether its last object is out.
bool TNQ_PackTnqHaiBBMsgBisLspReq(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx);
bool TNQ_PackTnqHaiBBMsgBisLspInfo(HaiBatchEntry& batch, TlvWriter& out, TNQ_LOCAL_S& ctx);
