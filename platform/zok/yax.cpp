#include "zok/yax.h"

#include "host/board.h"

YaxMessage ZOK_MsgAlloc_F(size_t size) {
    return zok::Board::Current().messagesExhausted ? YaxMessage() : YaxMessage(size);
}

YaxMessage YAX_MsgAllocWithCategory(uint32_t, size_t size, uint32_t) { return ZOK_MsgAlloc_F(size); }

ZOK_RESULT ZOK_SEND_MSG(uint32_t receiver, uint32_t, uint16_t key, const YaxMessage& message, size_t length) {
    if (!message || length > message.Data().size()) return ZOK_ERR;
    zok::Board& board = zok::Board::Current();
    return board.transport.Send(board.componentId, receiver, key, message.Data().first(length)) ? ZOK_OK : ZOK_ERR;
}
