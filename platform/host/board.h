// The host's side of the platform. All of the platform's state belongs to a board, so that a master
// and a standby can live in one process. The services' calls name no board: the host makes one
// current, with a Board::Scope, around each entry into its component.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/memory.h"
#include "host/service_slot.h"
#include "zok/bytes.h"

namespace zok {

class Clock {
public:
    // Milliseconds since 1970. It never goes back.
    virtual uint64_t NowMs() const = 0;

protected:
    ~Clock() = default;
};

class Transport {
public:
    // False while the way is congested; the sender is then owed a decongestion message.
    virtual bool Send(uint32_t sender, uint32_t receiver, uint16_t key, Bytes data) = 0;

protected:
    ~Transport() = default;
};

class Board {
public:
    Board(uint32_t componentId, const Clock& clock, Transport& transport);
    Board(const Board&) = delete;

    class Scope {
    public:
        explicit Scope(Board& board);
        Scope(const Scope&) = delete;
        ~Scope();

    private:
        Board* outer_;
    };

    static Board& Current();

    // The state of one service on this board, made on first use: `board.Service<Reports>().events`. Each
    // service names its slot (`host/service_slot.h`).
    template <class State>
    State& Service() {
        std::shared_ptr<void>& state = services_[static_cast<size_t>(State::kSlot)];
        if (!state) state = std::make_shared<State>();
        return *static_cast<State*>(state.get());
    }

    // What ZOK_CompLocalCreate made, or null.
    void* ComponentContext() const { return context_; }
    void* CreateComponentContext(size_t size);

    const uint32_t componentId;
    const Clock& clock;
    Transport& transport;
    const uint64_t bootTimeMs;
    uint32_t life = 0;  // how often the board was powered on before

    Memory memory;
    std::map<uint32_t, uint32_t> environment;
    std::string rootPath;  // empty: not known
    bool messagesExhausted = false;

private:
    void* context_ = nullptr;  // from the board's memory
    std::array<std::shared_ptr<void>, static_cast<size_t>(ServiceSlot::Count)> services_;
};

// The state of a service on the current board.
template <class State>
State& Service() {
    return Board::Current().Service<State>();
}

// A component restarted in place is lost without a tear-down: under the address sanitizer the buffers of the
// messages that it still held are given back with it, as its memory is. Elsewhere it does nothing.
void GiveBackMessageBuffersOf(const Board& board);

}  // namespace zok
