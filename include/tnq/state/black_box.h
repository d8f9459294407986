// The black box: a bounded ring of the latest messages to and from the BFD, GFD, tunnel-agent,
// forwarding, OAM and socket peers. Every download writes to it and hardly anyone reads it, so a
// record keeps the values of its event and makes the text only when asked.
#pragma once

#include <new>

#include "tnq/keys.h"
#include "tnq/text.h"
#include "zok/avl.h"

enum class TNQ_BLACKBOX_MSG_TYPE : uint8_t { Bfd = 1, Gfd = 2, Tnlm = 3, Fes = 4, Oam = 5, Sock = 6 };
using BlackBoxMsgType = TNQ_BLACKBOX_MSG_TYPE;

enum class BlackBoxDirection : uint8_t { Notify = 1, Receive = 2 };

enum class BlackBoxEvent : uint8_t { Invalid, Create, Delete, Update, Subscribe, Unsubscribe, Smooth, Notify, Encode };

// What the display filters by. A recorder fills the fields that its event has.
struct TNQ_BLACKBOX_KEY_S {
    BlackBoxMsgType msgType;
    BlackBoxDirection direction;
    Ipv4Addr ingressLsrId;
    uint16_t tunnelId;
    uint16_t lspId;
    uint32_t inLabel;    // or the first word of a GFD key
    uint32_t inIfIndex;  // or the second
    uint32_t xcIndex;
    uint32_t lspNameIndex;
    uint32_t tnlNameIndex;
};

using BlackBoxText = FixedText<180>;

// Holds a function that writes a text, with the values that it captured.
class DeferredText {
public:
    // `write` outlives the call: it must capture by value, and no pointer to anything that can go.
    template <class Write>
    void Set(const Write& write) {
        static_assert(std::is_trivially_copyable_v<Write> && sizeof(Write) <= sizeof(captured_));
        new (captured_) Write(write);
        call_ = [](const void* captured, BlackBoxText& text) {
            (*std::launder(static_cast<const Write*>(captured)))(text);
        };
    }

    BlackBoxText Make() const {
        BlackBoxText text;
        call_(captured_, text);
        return text;
    }

private:
    void (*call_)(const void* captured, BlackBoxText& text);
    alignas(std::max_align_t) std::byte captured_[sizeof(BlackBoxText)];
};

struct TNQ_BLACKBOX_RECORD_S {
    TreeLink link;
    uint32_t slot;  // kept when the record is reused
    BlackBoxEvent event;
    uint64_t timeMs;
    TNQ_BLACKBOX_KEY_S key;
    DeferredText text;
};

constexpr int TNQ_CompareBlackBoxKey(uint32_t a, uint32_t b) { return CompareInOrder(a, b); }

struct TNQ_BLACKBOX_RING_S {
    Tree<&TNQ_BLACKBOX_RECORD_S::link, &TNQ_BLACKBOX_RECORD_S::slot, TNQ_CompareBlackBoxKey> records;
    uint32_t cursor;  // the slot written last
    bool RecordMaxCntFlag;
    TNQ_BLACKBOX_RECORD_S* newest = nullptr;  // the record of that slot, if it was written; spares a search

    uint32_t Capacity() const { return RecordMaxCntFlag ? 20000 : 256; }
};
