#include "zok/yax.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/board.h"
#include "host/sanitizers.h"

namespace {

// A board's message service hands out buffers from a pool: the same few serve message after message, and a
// message costs no trip through the heap, which the simulated peers share and may have left in pieces. A buffer
// is not cleared: what a message sends, its sender has written.
// Buffers are kept by their room, a power of two from 64 bytes up, and a message takes one of the least room that
// holds it, so that a message of a size not sent before finds one kept: the first response of a new length had
// otherwise met the heap inside its call, and after the peers had freed 400,000 LSPs paid 2.3 ms there. The host
// tops up each room between calls.
// Under the address sanitizer every message has a buffer of its own, so that it sees each one, and its bytes
// are not 0, so that a sender that counted on zeroes it did not write sends something else.
#if defined(ZOK_ADDRESS_SANITIZER)
constexpr size_t kKeptPerClass = 0;
#else
constexpr size_t kKeptPerClass = 4;
#endif
constexpr size_t kSmallestRoom = 64;
constexpr size_t kClasses = std::countr_zero(zok::kLargestKeptRoom / kSmallestRoom) + 1;
constexpr uint8_t kUnwritten = 0xA5;

// The room of a message's buffer. Above the largest room kept, the message's own size.
size_t RoomFor(size_t size) {
    if (size > zok::kLargestKeptRoom) return size;
    return std::max(kSmallestRoom, std::bit_ceil(size));
}

size_t ClassOf(size_t room) { return std::countr_zero(room / kSmallestRoom); }

using KeptBuffers = std::array<std::vector<uint8_t*>, kClasses>;  // by the class of their room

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
    if constexpr (kKeptPerClass == 0) {
        auto* bytes = new uint8_t[size];
        std::fill_n(bytes, size, kUnwritten);
        OwnersOfBuffers()[bytes] = &zok::Board::Current();
        return bytes;
    }
    const size_t room = RoomFor(size);
    if (room > zok::kLargestKeptRoom) return new uint8_t[room];
    std::vector<uint8_t*>& kept = Kept()[ClassOf(room)];
    if (kept.empty()) return new uint8_t[room];
    uint8_t* bytes = kept.back();
    kept.pop_back();
    return bytes;
}

}  // namespace

void zok::GiveMessageBuffer::operator()(uint8_t* bytes) const {
    if constexpr (kKeptPerClass == 0) {
        // One that is not known went with its board.
        if (OwnersOfBuffers().erase(bytes) != 0) delete[] bytes;
        return;
    }
    const size_t room = RoomFor(size);
    if (room > kLargestKeptRoom) {
        delete[] bytes;
        return;
    }
    std::vector<uint8_t*>& kept = Kept()[ClassOf(room)];
    if (kept.size() < kKeptPerClass) {
        kept.push_back(bytes);
    } else {
        delete[] bytes;
    }
}

void zok::KeepMessageBuffers(size_t largest) {
    if constexpr (kKeptPerClass == 0) return;
    KeptBuffers& kept = Kept();
    for (size_t room = kSmallestRoom; room <= std::min(largest, kLargestKeptRoom); room *= 2) {
        std::vector<uint8_t*>& ofClass = kept[ClassOf(room)];
        if (ofClass.empty()) ofClass.push_back(new uint8_t[room]);
    }
}

size_t zok::KeptMessageBuffers() {
    size_t count = 0;
    for (const std::vector<uint8_t*>& ofClass : Kept()) count += ofClass.size();
    return count;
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
