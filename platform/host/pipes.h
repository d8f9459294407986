// A board's pipes as the host sees them: `board.Service<Pipes>()`. The host plays their far ends.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "host/service_slot.h"
#include "zok/mbuf.h"
#include "zok/pipe.h"

struct MBUF_S {
    std::vector<uint8_t> data;
    std::optional<MBUF_IP_INFO_S> addresses;
    std::optional<SOCK_CTL_INFO_S> control;  // of a packet that the component sends
};

namespace zok {

struct Pipe {
    enum State { Offered, Opening, Open };  // offered by the peer, or being opened by the component

    uint32_t peerId;
    uint32_t serviceId;
    State state;
    ZOK_PIPE_TOKEN_S token;
    std::deque<MBUF_S> packets;
    std::deque<MBUF_S> sent;  // by the component, for the host's end
};

struct Pipes {
    static constexpr ServiceSlot kSlot = ServiceSlot::Pipes;

    // The id of the new pipe, or ZOK_NO_PIPE.
    uint32_t Add(uint32_t peerId, uint32_t serviceId, Pipe::State state);
    Pipe* Find(uint32_t pipeId);

    // False when the pipe is not open, or full.
    bool Write(uint32_t pipeId, MBUF_S packet);
    // What the component has sent on the pipe since this was last asked.
    std::deque<MBUF_S> TakeSent(uint32_t pipeId);

    WUN_PIPE_FUNC receive = nullptr;
    KEW_PIPE_PARA_S limits{};
    std::map<uint32_t, uint32_t> turnsByArea;
    std::map<uint32_t, Pipe> all;
    uint32_t lastId = 0;
};

}  // namespace zok
