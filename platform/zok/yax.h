// The message service. Everything reaches a component as a message, and all that it sends goes
// through ZOK_SEND_MSG, which fails while the way to the receiver is congested.
#pragma once

#include <memory>

#include "zok/bytes.h"
#include "zok/zok.h"

// The queue that a message arrives on.
enum YAX_RECV_IID_E : uint32_t { YAX_IID_NORMAL = 0, YAX_IID_TIMER = 3, YAX_IID_DECONGEST = 7, YAX_IID_PIPE = 8 };

// A received message. Its bytes are valid until the entry point returns.
struct YAX_MSG_S {
    YAX_RECV_IID_E recvIid;
    uint16_t key;  // interface << 8 | sub-interface
    uint32_t senderId;
    Bytes data;
};

inline YAX_RECV_IID_E YAX_MsgRecvIidGet(const YAX_MSG_S& message) { return message.recvIid; }
inline uint8_t YAX_ZOK_MSG_GET_INTF(const YAX_MSG_S& message) { return message.key >> 8; }
inline uint8_t YAX_ZOK_MSG_GET_SUB_INTF(const YAX_MSG_S& message) { return message.key & 0xFF; }
inline uint32_t YAX_MsgSendCidGet(const YAX_MSG_S& message) { return message.senderId; }

// How the platform's own control messages begin: HA control, support, backup database, job triggers.
struct ZOK_CTRL_HEADER_S {
    be16 usMsgLen;
    uint8_t ucFlags;
    uint8_t ucMsgType;
};
static_assert(sizeof(ZOK_CTRL_HEADER_S) == 4);
inline constexpr uint8_t ZOK_MSG_FLAG_ACK = 0x80;

// Tells a sender whose send failed that the way to `pid` is free again.
struct YAX_DECONGEST_MSG_S {
    uint8_t ucMsgType;
    uint8_t reserved[7];
    be32 pid;
};
static_assert(sizeof(YAX_DECONGEST_MSG_S) == 12);
inline constexpr uint8_t YAX_MSG_FLOW_RELEASE = 1;

namespace zok {
// Gives a message's buffer back to the message service, which keeps a few of each room for the next messages.
struct GiveMessageBuffer {
    size_t size = 0;
    void operator()(uint8_t* bytes) const;
};

// The room of the largest buffers kept; a larger message has a buffer of its own.
inline constexpr size_t kLargestKeptRoom = size_t{1} << 20;

// Keeps at least one buffer of each room up to `largest`, so that the first message of a room taken inside a
// call does not meet the heap there. Under the address sanitizer, where no buffer is kept, it does nothing.
void KeepMessageBuffers(size_t largest);
// The buffers kept now, of every room.
size_t KeptMessageBuffers();
}  // namespace zok

// A message to fill. Its bytes are not cleared, and may be those of an earlier message: the sender writes every
// byte that it sends. It stays the sender's, sent or not; it is false when none could be had.
class YaxMessage {
public:
    YaxMessage() = default;
    explicit YaxMessage(size_t size);

    explicit operator bool() const { return bytes_ != nullptr; }
    Buffer Data() const { return {bytes_.get(), bytes_ ? bytes_.get_deleter().size : 0}; }

private:
    std::unique_ptr<uint8_t[], zok::GiveMessageBuffer> bytes_;
};

YaxMessage ZOK_MsgAlloc_F(size_t size);
YaxMessage YAX_MsgAllocWithCategory(uint32_t pid, size_t size, uint32_t category);

// Sends the first `length` bytes to a PID or a component id. Messages of one sender arrive in the
// order sent, whatever their priority.
ZOK_RESULT ZOK_SEND_MSG(uint32_t receiver, uint32_t priority, uint16_t key, const YaxMessage& message, size_t length);
