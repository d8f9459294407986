// The platform's socket service. It registers applications, makes and closes their sockets, lets a standby
// attach to a socket and detach from it, and keeps the inet sessions that an application sets on a UDP socket;
// a socket's sessions go with the socket. Each request is answered with the message type that the socket
// library names, echoing its verify code.
//
// It plays the far end of the sockets' pipes too. A packet that the component sends on a raw-IP socket goes
// into the LSP that its control information names, which only works while the engines hold that LSP. For each
// board that holds a UDP socket, the board that made it and each one attached, it opens a receive pipe towards
// the board; a probe addressed back to this router arrives on the receive pipes of a UDP socket that holds its
// session. The socket's close and a board's detach close them again.
#pragma once

#include <functional>
#include <map>
#include <set>

#include "sim/peers/config_peer.h"
#include "sim/peers/peer.h"
#include "zok/sock.h"

namespace zok {
struct Pipe;
}

namespace sim {

class Router;

inline constexpr Id kSocketServicePid = 0x716;

class SocketService : public Peer {
public:
    // The inet session that a probe must find on a UDP socket: from the egress back to the ingress.
    struct Session {
        uint32_t localAddr;
        uint32_t remoteAddr;
        uint16_t localPort;
        uint16_t remotePort;

        auto operator<=>(const Session&) const = default;
    };

    struct Socket {
        uint32_t handle;
        uint32_t type;  // 3 raw IP, 2 UDP
        Id owner;       // the board that made it
        std::set<Id> attached;
        std::set<Session> sessions;
        // The rates that each session's last add gave it, all 0 without a session-CAR option, and when it came.
        std::map<Session, std::pair<ConfigPeer::SessionRates, uint64_t>> sessionRates;
        uint32_t localAddr = 0;
        uint16_t localPort = 0;
        uint16_t remotePort = 0;
        uint32_t protocol = 0;
        std::vector<uint8_t> options;         // as given at creation
        std::vector<uint8_t> lastOptions;     // the last option vector set
        std::map<Id, uint32_t> receivePipes;  // by board: the pipe this service opened towards it
        uint64_t registration = 0;            // the owner's, when it made the socket
    };

    explicit SocketService(Router& router);

    void Receive(const Envelope& message) override;

    // Forgets every application, socket and session. Its pipes are gone with them.
    void Restart();
    // The board is gone: its sockets go with it, but for those that another board has attached to, which
    // that board holds on.
    void Forget(Id board);

    const Socket* Find(uint32_t socketId) const;
    // The socket of this handle, or none.
    const Socket* OfHandle(uint32_t handle) const;
    bool HoldsSession(const Session& session) const;
    size_t SessionCount() const;

    // Refuses so many of the next requests of the kind with return code 1.
    std::map<uint8_t, size_t> refusals;
    // Answers are held back so long.
    Duration answerDelay{};
    // Probes that go into an LSP are lost.
    bool dropsProbes = false;

    std::map<uint32_t, Socket> sockets;
    std::set<Id> registered;
    // Each board's last registration, numbered in the order of all.
    std::map<Id, uint64_t> registrations;
    std::vector<SOCK_WIRE_HEAD_S> requests;  // in order
    // How many requests of the kind it has had.
    size_t Requests(SOCK_REQUEST_E kind) const;
    size_t probesSent = 0;      // into an LSP that the engines hold
    size_t probesUnrouted = 0;  // their LSP was not at the engines
    size_t probesReturned = 0;  // handed to a pipe
    size_t probesRefused = 0;   // no UDP socket held their session
    // The LSPs, by ingress, egress, tunnel id and LSP id, of which a probe was handed back.
    std::set<std::tuple<uint32_t, uint32_t, uint16_t, uint16_t>> probesReturnedFor;
    // Told of each datagram handed to a board's pipe.
    std::function<void(Id board, const MBUF_S& datagram)> handedBack;

private:
    void Answer(const Envelope& request, const SOCK_WIRE_HEAD_S& head, uint8_t type, uint32_t returnCode,
                uint32_t socketId);
    bool TakeRefusal(uint8_t kind);
    void OnCreate(const Envelope& request, const SOCK_WIRE_HEAD_S& head, Bytes body);
    void OnSetOption(const Envelope& request, const SOCK_WIRE_HEAD_S& head, Bytes body);
    void OnPipeNotice(const Envelope& notice);
    void OnPipeData(Id board, uint32_t pipeId);
    void OpenReceivePipe(Id boardId, uint32_t socketId, Socket& socket);
    void CloseReceivePipe(Id boardId, uint32_t socketId, uint32_t pipeId);
    // The board's pipe of this id, while it is still the receive pipe that this service opened for the socket.
    zok::Pipe* ReceivePipe(Id boardId, uint32_t socketId, uint32_t pipeId);
    void Route(Id board, const MBUF_S& packet);
    bool EnginesHold(uint32_t tunnelId, uint32_t xcIndex) const;

    Router& router_;
    uint32_t nextSocketId_ = 100;
    uint64_t registrationCount_ = 0;
};

}  // namespace sim
