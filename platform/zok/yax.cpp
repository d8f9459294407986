#include "zok/yax.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/board.h"
#include "host/sanitizers.h"

namespace {

// A board's message service hands out buffers from a pool: the same few serve message after message, and a
// message costs no trip through the heap, which the simulated peers share and may have left in pieces. A buffer
// is not cleared: what a message sends, its sender has written.
// Under the address sanitizer every message has a buffer of its own, so that it sees each one, and its bytes
// are not 0, so that a sender that counted on zeroes it did not write sends something else.
#if defined(ZOK_ADDRESS_SANITIZER)
constexpr size_t kKeptBuffers = 0;
#else
constexpr size_t kKeptBuffers = 16;
#endif
constexpr uint8_t kUnwritten = 0xA5;

using KeptBuffers = std::vector<std::pair<size_t, uint8_t*>>;  // size, bytes

// Under the address sanitizer each buffer is known by the board that took it, so that a board whose component
// restarts in place, unheard, gives back the buffers that the lost component still held.
using Owners = std::unordered_map<uint8_t*, const zok::Board*>;
Owners& OwnersOfBuffers() {
    thread_local auto* owners = new Owners();
    return *owners;
}

// Kept for the life of the thread, so that a message given back at any time finds the pool.
KeptBuffers& Kept() {
    thread_local auto* kept = new KeptBuffers();
    return *kept;
}

uint8_t* TakeBuffer(size_t size) {
    if constexpr (kKeptBuffers == 0) {
        auto* bytes = new uint8_t[size];
        std::fill_n(bytes, size, kUnwritten);
        OwnersOfBuffers()[bytes] = &zok::Board::Current();
        return bytes;
    }
    KeptBuffers& kept = Kept();
    const auto found = std::ranges::find(kept, size, &KeptBuffers::value_type::first);
    if (found == kept.end()) return new uint8_t[size];
    uint8_t* bytes = found->second;
    *found = kept.back();
    kept.pop_back();
    return bytes;
}

}  // namespace

void zok::GiveMessageBuffer::operator()(uint8_t* bytes) const {
    if (kKeptBuffers == 0) {
        // One that is not known went with its board.
        if (OwnersOfBuffers().erase(bytes) != 0) delete[] bytes;
        return;
    }
    KeptBuffers& kept = Kept();
    if (kept.size() < kKeptBuffers) {
        kept.emplace_back(size, bytes);
    } else {
        delete[] bytes;
    }
}

void zok::GiveBackMessageBuffersOf(const Board& board) {
    std::erase_if(OwnersOfBuffers(), [&](const auto& owned) {
        if (owned.second != &board) return false;
        delete[] owned.first;
        return true;
    });
}

YaxMessage::YaxMessage(size_t size) : bytes_(TakeBuffer(size), zok::GiveMessageBuffer{size}) {}

YaxMessage ZOK_MsgAlloc_F(size_t size) {
    return zok::Board::Current().messagesExhausted ? YaxMessage() : YaxMessage(size);
}

YaxMessage YAX_MsgAllocWithCategory(uint32_t, size_t size, uint32_t) { return ZOK_MsgAlloc_F(size); }

ZOK_RESULT ZOK_SEND_MSG(uint32_t receiver, uint32_t, uint16_t key, const YaxMessage& message, size_t length) {
    if (!message || length > message.Data().size()) return ZOK_ERR;
    zok::Board& board = zok::Board::Current();
    return board.transport.Send(board.componentId, receiver, key, message.Data().first(length)) ? ZOK_OK : ZOK_ERR;
}
