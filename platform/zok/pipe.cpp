// Pipes and the packets in them.
#include "host/board.h"
#include "host/pipes.h"

using zok::Pipe;
using zok::Pipes;

namespace {

Pipes& BoardPipes() { return zok::Service<Pipes>(); }

ZOK_RESULT Remove(uint32_t pipeId) { return BoardPipes().all.erase(pipeId) != 0 ? ZOK_OK : ZOK_ERR; }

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
    return BoardPipes().Add(peerId, serviceId, Pipe::Opening);
}

ZOK_RESULT ZOK_PipeClose(uint32_t pipeId) { return Remove(pipeId); }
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
