// Pipes and the packets in them.
#include <algorithm>
#include <utility>

#include "host/board.h"
#include "host/pipes.h"

using zok::Pipe;
using zok::Pipes;

namespace {

Pipes& BoardPipes() { return zok::Service<Pipes>(); }

ZOK_RESULT Remove(uint32_t pipeId) { return BoardPipes().all.erase(pipeId) != 0 ? ZOK_OK : ZOK_ERR; }

void Tell(const Pipe& pipe, ZOK_PIPE_NOTICE_E type, uint32_t pipeId) {
    zok::Board& board = zok::Board::Current();
    const ZOK_PIPE_NOTICE_S notice{type, {}, pipe.serviceId, pipeId};
    board.transport.Send(board.componentId, pipe.peerId, ZOK_PIPE_NOTICE_KEY, BytesOf(notice));
}

}  // namespace

uint32_t Pipes::Add(uint32_t peerId, uint32_t serviceId, Pipe::State state) {
    if (all.size() >= limits.maxPipes) return ZOK_NO_PIPE;
    all[++lastId] = {peerId, serviceId, state};
    return lastId;
}

Pipe* Pipes::Find(uint32_t pipeId) {
    const auto found = all.find(pipeId);
    return found == all.end() ? nullptr : &found->second;
}

bool Pipes::Write(uint32_t pipeId, MBUF_S packet) {
    Pipe* pipe = Find(pipeId);
    if (!pipe || pipe->state != Pipe::Open || pipe->packets.size() >= limits.queueLimit) return false;
    pipe->packets.push_back(std::move(packet));
    return true;
}

std::deque<MBUF_S> Pipes::TakeSent(uint32_t pipeId) {
    Pipe* pipe = Find(pipeId);
    return pipe ? std::exchange(pipe->sent, {}) : std::deque<MBUF_S>{};
}

ZOK_RESULT WUN_PipeMsgProcessFuncRegister(uint32_t, WUN_PIPE_FUNC receive) {
    BoardPipes().receive = receive;
    return receive ? ZOK_OK : ZOK_ERR;
}

ZOK_RESULT KEW_PipePTInit(ZOK_MEM_HANDLE memory, const KEW_PIPE_PARA_S& parameters) {
    if (!memory) return ZOK_ERR;
    BoardPipes().limits = parameters;
    return ZOK_OK;
}

ZOK_RESULT ZOK_PipeLowPrioSchAreaSchNumUpdate(uint32_t, uint32_t area, uint32_t turns) {
    if (BoardPipes().limits.maxPipes == 0 || turns == 0) return ZOK_ERR;
    BoardPipes().turnsByArea[area] = turns;
    return ZOK_OK;
}

uint32_t ZOK_PipeOpen(uint32_t, uint32_t peerId, uint32_t serviceId) {
    const uint32_t pipeId = BoardPipes().Add(peerId, serviceId, Pipe::Opening);
    if (const Pipe* pipe = BoardPipes().Find(pipeId)) Tell(*pipe, ZOK_PIPE_NOTICE_OPEN, pipeId);
    return pipeId;
}

ZOK_RESULT ZOK_PipeClose(uint32_t pipeId) {
    if (const Pipe* pipe = BoardPipes().Find(pipeId)) Tell(*pipe, ZOK_PIPE_NOTICE_CLOSE, pipeId);
    return Remove(pipeId);
}
ZOK_RESULT ZOK_PipeCloseLocal(uint32_t pipeId) { return Remove(pipeId); }
ZOK_RESULT ZOK_PipeCloseRsp(uint32_t pipeId) { return Remove(pipeId); }

ZOK_RESULT ZOK_PipeOpenRsp(uint32_t pipeId, bool accept) {
    Pipe* pipe = BoardPipes().Find(pipeId);
    if (!pipe || pipe->state != Pipe::Offered) return ZOK_ERR;
    if (!accept) return Remove(pipeId);
    pipe->state = Pipe::Open;
    return ZOK_OK;
}

ZOK_RESULT ZOK_PipeTokenSet(uint32_t pipeId, const ZOK_PIPE_TOKEN_S& token) {
    Pipe* pipe = BoardPipes().Find(pipeId);
    if (!pipe) return ZOK_ERR;
    pipe->token = token;
    return ZOK_OK;
}

int32_t SOCK_RecvMbuf_fl(uint32_t pipeId, uint32_t, MBUF_S*& packet, uint32_t&, SOCK_RECV_AREA area) {
    packet = nullptr;
    Pipe* pipe = BoardPipes().Find(pipeId);
    if (!pipe || pipe->state != Pipe::Open || area.empty()) return SOCK_ERROR;
    if (pipe->packets.empty()) return SOCK_NO_DATA;
    packet = new MBUF_S(std::move(pipe->packets.front()));
    pipe->packets.pop_front();
    return SOCK_RECEIVED;
}

const MBUF_IP_INFO_S* MBUF_GetControlInfo(const MBUF_S& packet, MBUF_INFO_E kind) {
    return kind == MBUF_INFO_IP && packet.addresses ? &*packet.addresses : nullptr;
}

size_t MBUF_GetTotalDataLength(const MBUF_S& packet) { return packet.data.size(); }

Bytes MBUF_MakeMemoryContinuous_fl(MBUF_S& packet, size_t offset, size_t length, ZOK_MEM_HANDLE) {
    const Bytes piece = Slice(packet.data, offset, length);
    return piece.size() == length && length <= MBUF_MAX_CONTINUOUS ? piece : Bytes{};
}

void MBUF_Destroy_fl(MBUF_S* packet) { delete packet; }

// ---- Sending ----

int32_t SOCK_MBufAlloc_fl(const SOCK_ID_PAIR_S&, uint32_t length, MBUF_S*& packet, ZOK_MEM_HANDLE memory) {
    packet = nullptr;
    if (!memory || length == 0) return SOCK_NO_MBUF;
    packet = new MBUF_S{std::vector<uint8_t>(length), std::nullopt, std::nullopt};
    return 0;
}

ZOK_RESULT MBUF_CopyDataFromBufferToMBuf(MBUF_S& packet, uint32_t offset, uint32_t length, const uint8_t* data,
                                         ZOK_MEM_HANDLE) {
    if (!data || size_t{offset} + length > packet.data.size()) return ZOK_ERR;
    std::copy_n(data, length, packet.data.begin() + offset);
    return ZOK_OK;
}

int32_t MBUF_TokenAlloc_fl(uint32_t pipeId, MBUF_S&, ZOK_MEM_HANDLE) {
    Pipes& pipes = BoardPipes();
    Pipe* pipe = pipes.Find(pipeId);
    if (!pipe || pipe->state != Pipe::Open) return ZOK_ERR;
    return pipe->sent.size() >= pipes.limits.queueLimit ? MBUF_PIPE_CONGESTED : 0;
}

ZOK_RESULT SOCK_SetMbufCtlInfo_fl(MBUF_S& packet, const SOCK_CTL_INFO_S& control) {
    packet.control = control;
    return ZOK_OK;
}

ZOK_RESULT MBUF_Send_fl(uint32_t pipeId, MBUF_S* packet, SOCK_SEND_AREA area) {
    Pipe* pipe = BoardPipes().Find(pipeId);
    if (!packet || !pipe || pipe->state != Pipe::Open || area.empty()) return ZOK_ERR;
    pipe->sent.push_back(std::move(*packet));
    delete packet;
    Tell(*pipe, ZOK_PIPE_NOTICE_DATA, pipeId);
    return ZOK_OK;
}
