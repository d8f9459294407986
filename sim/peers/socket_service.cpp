/*
 * Receive is the way in for every message: it parts pipe notices from socket requests, logs each
 * request and uses up a planned refusal before it picks the handler. The requests build up the
 * sockets map, and the pipe code reads from it which boards and sessions a probe may reach.
 * Notices about pipes travel over the bus, but the packets lie in each board's own zok::Pipes,
 * which this code uses directly. A packet sent by a board passes through OnPipeNotice and
 * OnPipeData to Route, which writes it to receive pipes. Pipe numbers are checked by ReceivePipe
 * before use, as they can outlive their pipe.
 */
#include "sim/peers/socket_service.h"

#include "host/pipes.h"
#include "sim/router/router.h"

namespace sim {
namespace {

constexpr uint32_t kRefused = 1;
// Stands in for the socket id in the answers to a refused create, where no socket exists.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kUdp = 2;
constexpr uint32_t kRawIp = 3;

// Where the parts of a request's body lie.
constexpr size_t kCreateParameters = 268;
// These offsets count from the end of SOCK_WIRE_HEAD_S, not from the start of the message. The
// options follow the fixed part of kCreateParameters bytes.
constexpr size_t kLocalPort = 10;
constexpr size_t kLocalAddress = 12;
constexpr size_t kRemotePort = 138;
constexpr size_t kProtocol = 264;

constexpr size_t kOptionHeader = sizeof(SOCK_OPT_HEADER_S);

// What a probe is, as far as the socket service looks at it.
constexpr size_t kIpHeader = 20;
constexpr size_t kUdpHeader = 8;
// Offsets into a packet's control information, not into its data.
constexpr size_t kControlTunnel = 16;
constexpr size_t kControlXc = 20;

}  // namespace

SocketService::SocketService(Router& router)
    : Peer(router.bus, kSocketServicePid, "socket-service", Interface::Socket), router_(router) {}

const SocketService::Socket* SocketService::Find(uint32_t socketId) const {
    const auto found = sockets.find(socketId);
    return found == sockets.end() ? nullptr : &found->second;
}

// Searches in order of socket id, so if sockets share a handle, the one with the lowest id is
// found.
const SocketService::Socket* SocketService::OfHandle(uint32_t handle) const {
    for (const auto& [id, socket] : sockets) {
        if (socket.handle == handle) return &socket;
    }
    return nullptr;
}

bool SocketService::HoldsSession(const Session& session) const {
    for (const auto& [id, socket] : sockets) {
        if (socket.sessions.contains(session)) return true;
    }
    return false;
}

size_t SocketService::SessionCount() const {
    size_t count = 0;
    for (const auto& [id, socket] : sockets) count += socket.sessions.size();
    return count;
}

// Counts refused requests as well, since Receive logs a request before it decides on it. Restart
// does not clear the log.
size_t SocketService::Requests(SOCK_REQUEST_E kind) const {
    return std::ranges::count(requests, uint8_t{kind}, &SOCK_WIRE_HEAD_S::type);
}

// The id counter, the registration numbers, the request log and the probe counts live on, so a
// socket made after a restart never gets the id of one made before it.
void SocketService::Restart() {
    CancelTimers();
    sockets.clear();
    registered.clear();
}

// Sends no close for the board's pipes, because their other end is gone; only the numbers are
// dropped.
void SocketService::Forget(Id board) {
    registered.erase(board);
    for (auto each = sockets.begin(); each != sockets.end();) {
        Socket& socket = each->second;
        // Comes before the tests below, so that attached holds nothing but other boards when they
        // look for an heir.
        socket.attached.erase(board);
        socket.receivePipes.erase(board);
        if (socket.owner == board && socket.attached.empty()) {
            each = sockets.erase(each);
            continue;
        }
        if (socket.owner == board) {
            // The attached board with the lowest id takes over. With owner 1 and boards 2 and 3
            // attached, forgetting 1 leaves owner 2 and only 3 attached. The id is copied to owner
            // first, as the erase needs it.
            socket.owner = *socket.attached.begin();
            socket.attached.erase(socket.owner);
        }
        ++each;
    }
}

// Uses up one refusal for each call, so it must be called once per request. With a count of 2, the
// next two requests of the kind are refused and the third is served.
bool SocketService::TakeRefusal(uint8_t kind) {
    const auto found = refusals.find(kind);
    if (found == refusals.end() || found->second == 0) return false;
    --found->second;
    return true;
}

// Echoes the request's handle, pipe id and verify code, by which the asker can match the answer to
// its request.
void SocketService::Answer(const Envelope& request, const SOCK_WIRE_HEAD_S& head, uint8_t type, uint32_t returnCode,
                           uint32_t socketId) {
    SOCK_WIRE_HEAD_S answer{};
    answer.type = type;
    answer.handle = head.handle;
    answer.socketId = socketId;
    answer.pipeId = head.pipeId;
    answer.value = returnCode;
    answer.verifyCode = head.verifyCode;
    Envelope message{id, request.from, Interface::Socket, SOCK_BuildMsg(answer)};
    if (answerDelay == Duration{}) return bus.Post(std::move(message));
    // Captures the message by value, since the locals it was built from are gone when the timer
    // fires.
    After(answerDelay, [this, message] { bus.Post(message); });
}

void SocketService::Receive(const Envelope& message) {
    // A pipe notice has a different layout, so it must be sorted out before the data is read as a
    // socket request head.
    if (Raw(message.interface) == ZOK_PIPE_NOTICE_KEY) return OnPipeNotice(message);
    const auto head = Load<SOCK_WIRE_HEAD_S>(message.data);
    // The length in the head covers the head itself and the body, and must equal the size of the
    // message exactly.
    if (!Holds<SOCK_WIRE_HEAD_S>(message.data) || head.length != message.data.size()) {
        throw std::runtime_error("the socket service was sent a malformed request");
    }
    const Bytes body = Bytes(message.data).subspan(sizeof(head));
    requests.push_back(head);
    const bool refused = TakeRefusal(head.type);
    switch (head.type) {
        case SOCK_REQ_REGISTER:
            if (!refused) {
                registered.insert(message.from);
                // Registering again gives a new number: if board A registers, then B, then A
                // again, A holds 3 and B holds 2.
                registrations[message.from] = ++registrationCount_;
            }
            return Answer(message, head, SOCK_MSG_REGISTER_ACK, refused ? kRefused : 0, head.socketId);
        case SOCK_REQ_CREATE:
            if (refused) {
                // A successful create brings two messages, so a refused one does too.
                Answer(message, head, SOCK_MSG_CREATE_ACK, kRefused, kNone);
                return Answer(message, head, SOCK_MSG_SOCKET_CREATED, kRefused, kNone);
            }
            return OnCreate(message, head, body);
        case SOCK_REQ_CLOSE: {
            const auto socket = sockets.find(head.socketId);
            const bool known = !refused && socket != sockets.end();
            // The pipes are closed before the socket is erased, because their numbers are kept
            // only in the socket. An unknown socket id is answered with kRefused.
            if (known) {
                for (const auto& [board, pipeId] : socket->second.receivePipes) {
                    CloseReceivePipe(board, head.socketId, pipeId);
                }
                sockets.erase(socket);
            }
            return Answer(message, head, SOCK_MSG_SOCKET_CLOSED, known ? 0 : kRefused, head.socketId);
        }
        case SOCK_REQ_ATTACH: {
            const auto socket = sockets.find(head.socketId);
            const bool known = !refused && socket != sockets.end();
            // A value other than 0 attaches, and 0 detaches.
            if (head.value != 0) {
                if (known) socket->second.attached.insert(message.from);
                Answer(message, head, SOCK_MSG_ATTACHED, known ? 0 : kRefused, head.socketId);
                // Follows the answer, so that with no answer delay the board hears of its
                // attachment before the pipe is offered. Attaching again opens no second pipe
                // while the first is still good.
                if (known) OpenReceivePipe(message.from, head.socketId, socket->second);
                return;
            }
            if (known) {
                socket->second.attached.erase(message.from);
                const auto pipe = socket->second.receivePipes.find(message.from);
                if (pipe != socket->second.receivePipes.end()) {
                    CloseReceivePipe(message.from, head.socketId, pipe->second);
                    socket->second.receivePipes.erase(pipe);
                }
            }
            // A detach is answered with 0 in every case, even when the socket is unknown.
            return Answer(message, head, SOCK_MSG_DETACHED, 0, head.socketId);
        }
        case SOCK_REQ_SET_OPTION:
            if (refused) return Answer(message, head, SOCK_MSG_SET_OPTION_ACK, kRefused, head.socketId);
            return OnSetOption(message, head, body);
        case SOCK_REQ_SYNC_EVENT: {
            // A value that is neither batch start nor batch end is answered as a switch end.
            const uint8_t type = head.value == SOCK_EVENT_BATCH_START ? SOCK_MSG_BATCH_START_ACK
                                 : head.value == SOCK_EVENT_BATCH_END ? SOCK_MSG_BATCH_END_ACK
                                                                      : SOCK_MSG_SWITCH_END_ACK;
            return Answer(message, head, type, 0, 0);
        }
        // Needs no answer; the entry in the request log is all that is kept of it.
        case SOCK_REQ_QUERY_ANSWER: return;
        default: throw std::runtime_error("the socket service was sent an unknown request");
    }
}

void SocketService::OnCreate(const Envelope& request, const SOCK_WIRE_HEAD_S& head, Bytes body) {
    if (body.size() < kCreateParameters || (head.value != kUdp && head.value != kRawIp)) {
        throw std::runtime_error("the socket service was asked to create a socket it cannot make");
    }
    Socket socket{head.handle, head.value, request.from};
    // Gives 0 for a board that never registered, as real numbers start at 1.
    socket.registration = registrations[request.from];
    socket.localPort = Load<be16>(body, kLocalPort);
    socket.localAddr = Load<be32>(body, kLocalAddress);
    socket.remotePort = Load<be16>(body, kRemotePort);
    socket.protocol = Load<be32>(body, kProtocol);
    socket.options.assign(body.begin() + kCreateParameters, body.end());
    const uint32_t socketId = nextSocketId_++;

    // The reference stays good while other sockets come and go, since a std::map does not move its
    // elements.
    Socket& made = sockets.emplace(socketId, std::move(socket)).first->second;
    // The answer to the request, then the report of the socket, then its receive pipe.
    Answer(request, head, SOCK_MSG_CREATE_ACK, 0, socketId);
    Answer(request, head, SOCK_MSG_SOCKET_CREATED, 0, socketId);
    OpenReceivePipe(request.from, socketId, made);
}

// Adds or removes one inet session. The body holds an option header, the session option and, if
// the sender limits the rate, a session-CAR option right behind it.
void SocketService::OnSetOption(const Envelope& request, const SOCK_WIRE_HEAD_S& head, Bytes body) {
    const auto found = sockets.find(head.socketId);
    if (found == sockets.end() || found->second.type != kUdp ||
        body.size() < kOptionHeader + sizeof(SOCK_INET_SESSION_OPT_S)) {
        return Answer(request, head, SOCK_MSG_SET_OPTION_ACK, kRefused, head.socketId);
    }
    Socket& socket = found->second;
    socket.lastOptions.assign(body.begin(), body.end());
    const auto option = Load<SOCK_INET_SESSION_OPT_S>(body, kOptionHeader).head;
    const Session session{option.localAddr, option.remoteAddr, option.localPort, option.remotePort};
    // Action 0 adds the session and any other value removes it. Adding a session that is already
    // there keeps one entry but replaces its rates and time; removing an unknown one is answered
    // with success.
    if (option.action == 0) {
        socket.sessions.insert(session);
        ConfigPeer::SessionRates rates{};
        constexpr size_t kCarAt = kOptionHeader + sizeof(SOCK_INET_SESSION_OPT_S);
        if (body.size() >= kCarAt + sizeof(SOCK_SESSION_CAR_OPT_S)) {
            const auto car = Load<SOCK_SESSION_CAR_OPT_S>(body, kCarAt);
            rates = {car.carPktLen.value(), car.cir.value(), car.cbs.value(), car.pir.value(), car.pbs.value()};
        }
        socket.sessionRates[session] = {rates, bus.clock.NowMs()};
    } else {
        socket.sessions.erase(session);
        socket.sessionRates.erase(session);
    }
    // The answer carries the handle that the socket was created with, whatever handle this request
    // came with. Answer copies the handle from the head, hence the changed copy.
    SOCK_WIRE_HEAD_S answered = head;
    answered.handle = socket.handle;
    Answer(request, answered, SOCK_MSG_SET_OPTION_ACK, 0, head.socketId);
}

// ---- Pipes ----

void SocketService::OnPipeNotice(const Envelope& notice) {
    const auto parsed = Load<ZOK_PIPE_NOTICE_S>(notice.data);
    ControlBoard* board = router_.BoardOf(notice.from);
    if (!board) return;
    // Both ends work on the same pipe object in the board's platform; the messages only tell of
    // changes to it.
    zok::Pipes& pipes = board->Platform().Service<zok::Pipes>();
    zok::Pipe* pipe = pipes.Find(parsed.pipeId);
    switch (parsed.type) {
        case ZOK_PIPE_NOTICE_OPEN: {
            // Only a pipe still waiting to be opened is answered, so a repeated notice for one
            // already open does nothing.
            if (!pipe || pipe->state != zok::Pipe::Opening) return;
            const bool known = sockets.contains(parsed.serviceId);
            if (known) {
                pipe->state = zok::Pipe::Open;
            } else {
                // The board named a socket that is not here, so its pipe is taken away again and
                // the response carries kRefused.
                pipes.all.erase(parsed.pipeId);
            }
            const ZOK_PIPE_RESPONSE_S response{
                ZOK_PIPE_OPEN_RESPONSE, {}, parsed.serviceId, parsed.pipeId, known ? 0U : kRefused};
            const Bytes bytes = BytesOf(response);
            return bus.Post({id, notice.from, Interface{}, Payload(bytes.begin(), bytes.end()), YAX_IID_PIPE});
        }
        case ZOK_PIPE_NOTICE_DATA: return OnPipeData(notice.from, parsed.pipeId);
        default: return;
    }
}

// Offers the board a pipe for incoming datagrams. Raw-IP sockets get none, since Route delivers to
// UDP sockets only.
void SocketService::OpenReceivePipe(Id boardId, uint32_t socketId, Socket& socket) {
    ControlBoard* board = router_.BoardOf(boardId);
    if (!board || socket.type != kUdp) return;
    const auto held = socket.receivePipes.find(boardId);
    // A remembered number counts only if ReceivePipe still accepts the pipe. If the board has
    // started again since, a new pipe is made and its number replaces the old one.
    if (held != socket.receivePipes.end() && ReceivePipe(boardId, socketId, held->second)) return;
    const uint32_t pipeId = board->Platform().Service<zok::Pipes>().Add(id, socketId, zok::Pipe::Offered);
    if (pipeId == ZOK_NO_PIPE) return;
    socket.receivePipes[boardId] = pipeId;
    const ZOK_PIPE_REQUEST_S request{ZOK_PIPE_OPEN_REQUEST, {}, id, socketId, pipeId};
    const Bytes bytes = BytesOf(request);
    bus.Post({id, boardId, Interface{}, Payload(bytes.begin(), bytes.end()), YAX_IID_PIPE});
}

// Only sends the request. The caller drops the number from receivePipes or erases the whole
// socket.
void SocketService::CloseReceivePipe(Id boardId, uint32_t socketId, uint32_t pipeId) {
    if (!ReceivePipe(boardId, socketId, pipeId)) return;
    const ZOK_PIPE_REQUEST_S request{ZOK_PIPE_CLOSE_REQUEST, {}, id, socketId, pipeId};
    const Bytes bytes = BytesOf(request);
    bus.Post({id, boardId, Interface{}, Payload(bytes.begin(), bytes.end()), YAX_IID_PIPE});
}

zok::Pipe* SocketService::ReceivePipe(Id boardId, uint32_t socketId, uint32_t pipeId) {
    ControlBoard* board = router_.BoardOf(boardId);
    zok::Pipe* pipe = board ? board->Platform().Service<zok::Pipes>().Find(pipeId) : nullptr;
    // A board that started again has new pipes under the old numbers.
    if (!pipe || pipe->peerId != id || pipe->serviceId != socketId || pipe->state == zok::Pipe::Opening) return nullptr;
    return pipe;
}

void SocketService::OnPipeData(Id boardId, uint32_t pipeId) {
    ControlBoard* board = router_.BoardOf(boardId);
    if (!board) return;
    for (const MBUF_S& packet : board->Platform().Service<zok::Pipes>().TakeSent(pipeId)) Route(boardId, packet);
}

bool SocketService::EnginesHold(uint32_t tunnelId, uint32_t xcIndex) const {
    const std::vector<ForwardingEngine*>& engines = router_.Engines();
    // Without this, the loop would find nothing amiss in an empty list and report the LSP as held.
    if (engines.empty()) return false;
    for (const ForwardingEngine* engine : engines) {
        // Every engine must have both the tunnel and at least one NHLFE of the cross-connect; one
        // engine that lacks either makes the probe unrouted.
        if (!engine->tables.tunnels.Find(tunnelId) || engine->tables.NhlfesOfXc(xcIndex).empty()) return false;
    }
    return true;
}

// Into the LSP, to the egress, which pops the label and sends the probe back on its destination address.
void SocketService::Route(Id, const MBUF_S& packet) {
    // A packet without control information names no LSP and is passed over without being counted.
    if (!packet.control) return;
    const Bytes control(*packet.control);
    if (!EnginesHold(Load<be32>(control, kControlTunnel), Load<be32>(control, kControlXc))) {
        ++probesUnrouted;
        return;
    }
    ++probesSent;
    // The probe already counts as sent here, so one that is lost or too short for its headers
    // shows up in neither probesReturned nor probesRefused.
    if (dropsProbes || packet.data.size() < kIpHeader + kUdpHeader) return;
    const Bytes bytes(packet.data);
    // In an IPv4 header without options, the source address lies at 12 and the destination at 16;
    // the UDP ports follow at 20 and 22.
    const MBUF_IP_INFO_S addresses{Load<be32>(bytes, 12), Load<be32>(bytes, 16), Load<be16>(bytes, 20),
                                   Load<be16>(bytes, 22)};
    // The session is seen from the receiving socket, so the probe's destination is the local end.
    // A probe from port 5000 to port 6000 needs a session with local port 6000 and remote port
    // 5000.
    const Session session{addresses.destinationAddress, addresses.sourceAddress, addresses.destinationPort,
                          addresses.sourcePort};
    bool delivered = false;
    for (const auto& [socketId, socket] : sockets) {
        if (socket.type != kUdp || !socket.sessions.contains(session)) continue;
        // The owner and each attached board have a pipe of their own, so every one of them gets a
        // copy of the datagram.
        for (const auto& [boardId, pipeId] : socket.receivePipes) {
            if (!ReceivePipe(boardId, socketId, pipeId)) continue;
            ControlBoard& board = *router_.BoardOf(boardId);
            // Only the UDP payload goes into the pipe, from byte 28 on; the addresses and ports
            // travel beside it.
            MBUF_S datagram{{bytes.begin() + kIpHeader + kUdpHeader, bytes.end()}, addresses, std::nullopt};
            // Must come before Write, which is given the datagram by move.
            if (handedBack) handedBack(boardId, datagram);
            if (!board.Platform().Service<zok::Pipes>().Write(pipeId, std::move(datagram))) continue;
            board.PipeData(pipeId);
            delivered = true;
        }
    }
    // Counts once per probe, however many pipes took it.
    ++(delivered ? probesReturned : probesRefused);
    // The payload has to hold two 16-bit fields, so at least 20 + 8 + 4 = 32 bytes are needed. The
    // LSP id comes first, at 28, and the tunnel id at 30, while the set's key has them the other
    // way round.
    if (delivered && bytes.size() >= kIpHeader + kUdpHeader + 2 * sizeof(be16)) {
        probesReturnedFor.insert({addresses.destinationAddress, addresses.sourceAddress,
                                  Load<be16>(bytes, kIpHeader + kUdpHeader + sizeof(be16)),
                                  Load<be16>(bytes, kIpHeader + kUdpHeader)});
    }
}

}  // namespace sim
