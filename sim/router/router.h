// A router in one process: the bus, two control boards and the peers of the component.
#pragma once

#include "sim/peers/arp_agent.h"
#include "sim/peers/config_peer.h"
#include "sim/peers/fault_agents/fault_agents.h"
#include "sim/peers/fei_agent.h"
#include "sim/peers/forwarding_engine/forwarding_engine.h"
#include "sim/peers/ha_agent.h"
#include "sim/peers/ifm.h"
#include "sim/peers/label_agent.h"
#include "sim/peers/oam_client.h"
#include "sim/peers/peer.h"
#include "sim/peers/resource_manager.h"
#include "sim/peers/route_manager.h"
#include "sim/peers/rsvp/rsvp.h"
#include "sim/peers/socket_service.h"
#include "sim/peers/tem/tem.h"
#include "sim/peers/tunnel_agent.h"
#include "sim/router/control_board.h"

namespace sim {

class Router {
public:
    Router();

    ControlBoard& Master() { return *master_; }
    const ControlBoard& Master() const { return *master_; }
    ControlBoard& Standby() { return master_ == &firstBoard ? secondBoard : firstBoard; }

    void Settle() { bus.Settle(); }
    void Advance(Duration time) { bus.Advance(time); }

    // These play the platform's part, let the router settle, and throw std::runtime_error when a board
    // refuses. For a single order, or one that may fail, go to `haAgent`.

    // Each constructs its board if need be. The master is told of a standby that starts.
    void StartMaster();
    void StartStandby();
    // The standby dies, and the master is told.
    void LoseStandby();
    // The master dies and the standby takes over. StartStandby() brings the dead board back.
    void Failover();
    // The two exchange their roles.
    void Switchover();
    // The master's component restarts on its own board, unheard and without a tear-down: it finds its backup
    // database as it left it, and every peer greets it as a new master.
    void SoftReset();

    // A whole working router: the master, the servers, the engines, and TEM and RSVP registered and smoothed.
    void StartAll();

    // Configures a peer's PID and reports the peer available.
    void Join(cfgi::CompType type, const Endpoint& peer);
    // Joins both forwarding engines and takes them through their first resynchronisation.
    void StartEngines();
    // Each joins its server and takes it through its first smoothing. They go on with every new master.
    void StartLabelAgent();
    void StartResourceManager();
    void StartTunnelAgent();
    // The server dies, the HA framework says so, and it comes back empty.
    void RestartLabelAgent();
    void RestartResourceManager();
    void RestartTunnelAgent();
    // Joins RM4 and RM6, which grant service to every master that asks.
    void StartRouteManagers();
    // The manager dies, the HA framework says so, and it comes back without its subscriptions.
    void RestartRouteManager(RouteManager& manager);
    // Configures an ARP agent's PID and the interface group that it serves, and reports it available.
    void JoinArpAgent(ArpAgent& agent, uint32_t ifGroupId);
    // The agent dies, the HA framework says so, and it comes back empty.
    void RestartArpAgent(ArpAgent& agent);
    // The interface manager joins, greets the component and is registered with. It greets every new master.
    void StartIfm();
    // It dies, the HA framework says so, and it comes back knowing no subscription.
    void LoseIfm();
    void BringBackIfm();
    void RestartIfm();
    // The BFD agent joins under GFD's PID, or GTPOAM. Each tells all it knows once registered, and the BFD
    // agent asks every new master to smooth it.
    void StartFaultAgent(FaultAgent& agent);
    // The agent dies and comes back empty; with `noticed` the HA framework says so.
    void RestartFaultAgent(FaultAgent& agent, bool noticed = true);
    bool IsStarted(const FaultAgent& agent) const { return std::ranges::count(faultAgents_, &agent) != 0; }
    // The forwarding-engine instance joins; it is asked to smooth once a ring has an APS entry.
    void StartFei();
    // The engines and the three servers: all that a client needs to be told "ready".
    void StartServers();
    // The socket service's location is configured and it is reported available. Every board started from now
    // on finds it.
    void StartSocketService();
    // It dies, the HA framework says so, and it comes back knowing nothing.
    void RestartSocketService();

    // The board of a component id, or null.
    ControlBoard* BoardOf(Id componentId);
    const std::vector<ForwardingEngine*>& Engines() const { return startedEngines_; }

    bool IfmStarted() const { return ifmStarted_; }
    bool RouteManagersStarted() const { return routeManagersStarted_; }
    bool SocketServiceStarted() const { return socketServiceStarted_; }
    // The ARP agents that have joined, each once.
    const std::vector<ArpAgent*>& ArpAgents() const { return arpAgents_; }

    // Joins a client and has it register. Once started, it registers again with every new master.
    bool IsStarted(const Client& client) const {
        return std::ranges::find(startedClients_, &client) != startedClients_.end();
    }
    void StartClient(Client& client);
    void StartClients();
    // The client dies and comes back with its list, less what it was told to Forget.
    void RestartClient(Client& client);
    // A further RSVP instance, not yet started.
    RsvpClient& AddRsvp();
    std::vector<RsvpClient*> RsvpInstances();

    // Destructs both components and gives their assertion reports and leaks, and what they sent the engines amiss.
    std::vector<std::string> ShutDown();

    Bus bus;
    ControlBoard firstBoard{bus, kFirstBoardCid, "board-1"};
    ControlBoard secondBoard{bus, kSecondBoardCid, "board-2"};
    ConfigPeer config{*this};
    HaAgent haAgent{bus};
    ForwardingEngine engine{bus, kEnginePid, "engine-1"};
    ForwardingEngine secondEngine{bus, kEnginePid + 1, "engine-2"};
    LabelAgent labelAgent{bus};
    ResourceManager resm{bus};
    TunnelAgent tunnelAgent{bus};
    TemClient tem{bus};
    RsvpClient rsvp{bus};
    OamClient sla{bus, kSlaPid, "sla"};  // joins only when started
    RouteManager rm4{bus, RMI_AF_IPV4};
    RouteManager rm6{bus, RMI_AF_IPV6};
    ArpAgent arpAgent{bus, kArpAgentPid};
    Ifm ifm{bus};
    FeiAgent fei{bus};  // joins only when started
    // Joined by the soak and the tests that use them.
    BfdAgent bfdAgent{bus};
    TpOamAgent tpOamAgent{bus};
    // The fault-detection process's OAM part: it speaks TNQI under the BFD agent's PID.
    OamClient gfd{bus, kBfdAgentPid, "gfd", true};
    SocketService socketService{*this};  // joins only when started

    // The bits of the debug switch that the operator turns on at each board as it is constructed.
    uint32_t debugSwitches = 0;

private:
    // From now on what the peers send goes to this board.
    void SetMaster(ControlBoard& board);

    void Start(ControlBoard& board, Role role, const std::function<void()>& meanwhile = nullptr);
    void SwitchDebugOn(ControlBoard& board);
    void Kill(ControlBoard& board);
    void PromoteStandby();
    // What the peers do for a new master.
    void GreetNewMaster();
    void SmoothLabels();

    ControlBoard* master_ = nullptr;
    std::deque<RsvpClient> moreRsvp_;
    std::vector<Client*> startedClients_;
    std::vector<ForwardingEngine*> startedEngines_;
    bool labelAgentStarted_ = false;
    bool tunnelAgentStarted_ = false;
    bool ifmStarted_ = false;
    bool routeManagersStarted_ = false;
    bool socketServiceStarted_ = false;
    std::vector<FaultAgent*> faultAgents_;
    std::vector<ArpAgent*> arpAgents_;
};

}  // namespace sim
