// Self-ping as the peers see it: what TEM was told of each LSP against what the component displays, a
// success against the probes that the socket service handed back, and the socket service's sockets and
// inet sessions against the sockets and runs that the component displays.
#include <set>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "tnq/wire/display_classes.h"

namespace sim {
namespace {

constexpr uint32_t kNoSocket = 0xFFFFFFFF;
constexpr uint32_t kReadySocket = 5;
constexpr uint32_t kUdpSocket = 2;
constexpr uint16_t kReceivePort = 8503;
constexpr uint16_t kSendPort = 49158;

// One socket's record of the socket display.
struct SocketRow {
    be32 handle;
    be32 type;
    be32 state;
    be32 socketId;
    be32 pipeId;
    be32 receivePipeId;
    be32 congested;
    be32 congestions;
    be32 backupVersion;
};
static_assert(sizeof(SocketRow) == 36);

using LspEnds = std::tuple<Ipv4Addr, Ipv4Addr, uint16_t, uint16_t>;  // ingress, egress, tunnel id, LSP id

std::string Named(const LspEnds& ends) {
    std::ostringstream text;
    text << "the LSP " << std::get<2>(ends) << '/' << std::get<3>(ends) << " from 0x" << std::hex << std::get<0>(ends)
         << " to 0x" << std::get<1>(ends);
    return text.str();
}

void ExamineResults(const TemClient& tem, const SocketService& service, const std::vector<SelfPingRow>& rows,
                    std::vector<std::string>& findings) {
    std::map<LspEnds, const TemClient::SelfPingView*> told;
    for (const auto& [key, view] : tem.SelfPings()) {
        const LspEnds ends{key.ipv4.extTunnelId, key.ipv4.egress, key.tunnelId, key.lspId};
        told[ends] = &view;
        if (view.status == TNQ_SELFPING_STATUS_SUCCESS && !service.probesReturnedFor.contains(ends)) {
            findings.push_back("TEM was told that " + Named(ends) + " forwards, but no probe of it came back");
        }
    }
    for (const SelfPingRow& row : rows) {
        const LspEnds ends{row.ingress, row.egress, static_cast<uint16_t>(row.tunnelId),
                           static_cast<uint16_t>(row.lspId)};
        const auto found = told.find(ends);
        const TemClient::SelfPingView* view = found == told.end() ? nullptr : found->second;
        if ((view && view->capability == 1) != (row.capability == 1)) {
            findings.push_back("the component checks " + Named(ends) + (row.capability == 1 ? "" : " not") +
                               " (status " + std::to_string(row.status) + "), TEM asked otherwise" +
                               (view ? "" : " or has forgotten it"));
        } else if (view && view->capability == 1 && view->status != row.status) {
            // A run that a smoothing started on an LSP set up anew is judged by the result that it sends.
            if (view->rerunBySmoothing && row.status == TNQ_SELFPING_STATUS_CHECKING) continue;
            findings.push_back("TEM has " + Named(ends) + " in self-ping status " + std::to_string(view->status) +
                               ", the component in " + std::to_string(row.status));
        }
    }
}

// A demoted master lets go of its sockets without closing them: the standby that attached to one takes it over,
// or closes it, when it is promoted, and one that no board attached to stays at the socket service, since nothing
// asks to close it, until the service restarts or the board goes. A promoted standby registers anew. So of the
// socket service's sockets only those are judged that the master made since it last registered.
void ExamineSockets(const SocketService& service, Id master, const std::vector<SocketRow>& sockets,
                    const std::vector<SelfPingRow>& rows, std::vector<std::string>& findings) {
    std::set<uint32_t> shown;
    const SocketRow* receiver = nullptr;
    for (const SocketRow& socket : sockets) {
        if (socket.socketId == kNoSocket) continue;
        shown.insert(socket.socketId);
        if (!service.Find(socket.socketId)) {
            findings.push_back("the component shows socket " + std::to_string(socket.socketId) +
                               ", which the socket service does not have");
        }
        if (socket.type == kUdpSocket && socket.state == kReadySocket) {
            receiver = &socket;
            if (socket.receivePipeId == 0) findings.push_back("the component's receive socket has no receive pipe");
        }
    }
    for (const auto& [socketId, socket] : service.sockets) {
        const auto registration = service.registrations.find(master);
        if (socket.owner != master || registration == service.registrations.end() ||
            socket.registration != registration->second) {
            continue;
        }
        if (!shown.contains(socketId)) {
            std::ostringstream text;
            text << "the socket service has socket " << socketId << " of board 0x" << std::hex << socket.owner
                 << ", which the component does not show (it shows";
            for (const SocketRow& row : sockets) text << " 0x" << row.socketId << " in state " << row.state;
            text << ')';
            findings.push_back(text.str());
        }
        if (!socket.sessions.empty() && (!receiver || receiver->socketId != socketId)) {
            findings.push_back("socket " + std::to_string(socketId) +
                               " holds inet sessions but is no ready receive socket");
        }
    }
    // A run that goes on needs the pair of its LSP's ingress and egress white-listed on the receive socket. The
    // ingress is the LSP's own: TEM may check an LSP that lost its in-segment and keeps a far end's ingress.
    for (const SelfPingRow& row : rows) {
        if (row.capability != 1 || row.status != TNQ_SELFPING_STATUS_CHECKING) continue;
        const SocketService::Session pair{row.ingress, row.egress, kReceivePort, kSendPort};
        if (!receiver || !service.Find(receiver->socketId) ||
            !service.Find(receiver->socketId)->sessions.contains(pair)) {
            const LspEnds ends{row.ingress, row.egress, static_cast<uint16_t>(row.tunnelId),
                               static_cast<uint16_t>(row.lspId)};
            findings.push_back("the component checks " + Named(ends) + ", whose pair the receive socket does not hold");
        }
    }
}

// A session is given the self-ping rates in force when the master asks for it, and keeps them when the rates
// change later; with all of cir, cbs, pir and pbs 0 it carries no session-CAR option. A change reaches the board a
// little after the operator makes it, so a session that came in that time may carry the rates before it.
void ExamineSessionRates(const SocketService& service, Id master, const ConfigPeer& config,
                         std::vector<std::string>& findings) {
    constexpr uint64_t kReachesTheBoardMs = 10'000;
    using Rates = ConfigPeer::SessionRates;
    // The rates in force at the start of the time, and each that took force within it, the last one last.
    const auto inForceBetween = [&config](uint64_t fromMs, uint64_t toMs) {
        std::vector<Rates> rates{Rates{}};
        for (const auto& [sinceMs, changed] : config.selfPingRates) {
            if (sinceMs <= fromMs) {
                rates.front() = changed;
            } else if (sinceMs <= toMs) {
                rates.push_back(changed);
            }
        }
        return rates;
    };
    const auto text = [](const Rates& rates) {
        const bool car = rates.cir != 0 || rates.cbs != 0 || rates.pir != 0 || rates.pbs != 0;
        if (!car) return std::string("no session CAR");
        std::ostringstream line;
        line << "cir " << rates.cir << " cbs " << rates.cbs << " pir " << rates.pir << " pbs " << rates.pbs
             << " length " << rates.packetLength;
        return line.str();
    };
    const auto registration = service.registrations.find(master);
    if (registration == service.registrations.end()) return;
    for (const auto& [socketId, socket] : service.sockets) {
        if (socket.owner != master || socket.registration != registration->second) continue;
        for (const auto& [session, set] : socket.sessionRates) {
            const auto& [carried, atMs] = set;
            // Without the option the packet length is not given, and alone it gives none.
            const auto wanted = inForceBetween(atMs > kReachesTheBoardMs ? atMs - kReachesTheBoardMs : 0, atMs);
            if (std::ranges::any_of(wanted, [&](const Rates& rates) { return text(rates) == text(carried); })) {
                continue;
            }
            std::ostringstream line;
            line << "the inet session from 0x" << std::hex << session.remoteAddr << std::dec << " on socket "
                 << socketId << " carries " << text(carried) << ", not the self-ping rates in force when it was set ("
                 << text(wanted.back()) << ')';
            findings.push_back(line.str());
        }
    }
}

}  // namespace

void ExamineSelfPing(Router& router, std::vector<std::string>& findings) {
    if (!router.SocketServiceStarted()) return;
    const auto rows = router.config.Display<SelfPingRow>(Atom::Query(CLASSID_DIMDYN_SELFPINGINFO));
    const auto sockets = router.config.Display<SocketRow>(Atom::Query(CLASSID_DIMDYN_TNQSOCKINFO));
    ExamineResults(router.tem, router.socketService, rows, findings);
    ExamineSockets(router.socketService, router.Master().id, sockets, rows, findings);
    ExamineSessionRates(router.socketService, router.Master().id, router.config, findings);
}

}  // namespace sim
