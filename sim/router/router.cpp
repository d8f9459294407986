/*
 * Drives the simulated router through its life: it starts, loses, restarts and swaps the two
 * control boards and the peers around them. A peer comes in through an announcement in the
 * configuration and a notice from the HA agent, and is then noted as started. Those notes decide
 * whom GreetNewMaster introduces again once a board has taken over or restarted. master_ says
 * which board is which, and SetMaster keeps the bus's route in step with it. Most steps end in
 * Settle, so that the next one begins with the router at rest.
 */
#include "sim/router/router.h"

#include "host/backup_db.h"
#include "host/sockets.h"
#include "tnq/mpls.h"
#include "tnq/oam.h"
#include "tnq/wire/tnqhai.h"

namespace sim {
namespace {

// An empty result counts as a failure too, since an empty optional compares unequal to 0. Callers
// need no check of their own: any failure leaves as an exception that names the board and the
// step.
void Require(std::optional<int32_t> result, const ControlBoard& board, const std::string& step) {
    if (result != 0) throw std::runtime_error(board.name + " failed at " + step);
}

gfdi::WireState WireStateOf(uint8_t stored) {
    switch (FaultState{stored}) {
        case FaultState::Up: return gfdi::WireState::Up;
        case FaultState::Down: return gfdi::WireState::Down;
        // Any other stored byte ends up here, so a record cannot yield a state outside the three.
        default: return gfdi::WireState::Unknown;
    }
}

// The BFD state that each tunnel's stored record holds, under the key of the tunnel's subscription. The component
// reads it back only for a point-to-point tunnel; any other comes back unknown.
std::map<FaultAgent::SubscriptionKey, gfdi::WireState> StoredTunnelBfdStates(ControlBoard& board) {
    std::map<FaultAgent::SubscriptionKey, gfdi::WireState> stored;
    const zok::BackupDatabase::Database* db = board.Platform().Service<zok::BackupDatabase>().Open();
    // A board without an open database gives an empty map.
    if (!db) return stored;
    for (const auto& [id, table] : db->tables) {
        const bool ipv6 = table.name == "TNQ_TUNNEL6";
        if (table.name != "TNQ_TUNNEL" && !ipv6) continue;
        for (const auto& [key, value] : table.records) {
            const std::optional<Tlv> info = TlvReader(value).Next();
            // Only a record whose first TLV is the tunnel's information, long enough for its fixed
            // part, is read; the others are passed over and get no entry.
            if (!info || info->type != TLV_TNQ_HAI_TNL_INFO || !info->Holds<TLV_TNQHAI_TNL_INFO_S>()) continue;
            const auto fixed = info->As<TLV_TNQHAI_TNL_INFO_S>();
            // A tunnel without a stored BFD state still gets an entry, as unknown. If the record
            // held several states, the last would win.
            gfdi::WireState state = gfdi::WireState::Unknown;
            // The sub-TLVs begin behind the fixed part, hence the offset.
            for (TlvReader subTlvs = info->SubTlvs(sizeof(TLV_TNQHAI_TNL_INFO_S)); const auto sub = subTlvs.Next();) {
                if (sub->type != TLV_TNQHAI_TNL_BFD_STATE || !(fixed.TnnlType & TNQ_TNNL_TYPE_P2P)) continue;
                state = WireStateOf(sub->As<tnqhai::PaddedByte>().value);
            }
            FaultAgent::SubscriptionKey subscription = FaultAgent::TunnelSubscription(fixed.FTunnelId);
            // The key is built for the plain tunnel type first. Its type is replaced for a record
            // of the IPv6 table, as the agent's key must match the subscription's type.
            if (ipv6) subscription.first = gfdi::TLV_GFDI_TYPE_TUNNEL_IPV6;
            stored[subscription] = state;
        }
    }
    return stored;
}

}  // namespace

// The callbacks capture this router's address, so it must stay in place while its peers live. An
// LSP listed anew is reported to the TEM just like one let go.
Router::Router() {
    SetMaster(firstBoard);
    rsvp.onLetGo = [this](const TNQ_LSP_KEY_S& key) { tem.NoteLspWent(key); };
    rsvp.onListedAnew = rsvp.onLetGo;
    rsvp.onGmplsListedOrLetGo = [this](const TNQ_LSP_KEY_S& key) { tem.NoteGmplsLspChanged(key); };
    tpOamAgent.onTunnelNotified = [this](uint16_t type, uint32_t ftId, gfdi::WireState state) {
        bfdAgent.NoteTunnelToldBeside(type, ftId, state);
    };
}

// PIDs count up from the first instance: with kRsvpPid at 0x300, the first added instance gets
// 0x301 and the second 0x302. The callbacks are copied from the first instance, so a later change
// to its own does not reach the added ones. StartClient keeps a pointer to the client, so the
// container must not move its elements.
RsvpClient& Router::AddRsvp() {
    RsvpClient& added = moreRsvp_.emplace_back(bus, kRsvpPid + 1 + moreRsvp_.size());
    added.onLetGo = rsvp.onLetGo;
    added.onListedAnew = rsvp.onListedAnew;
    added.onGmplsListedOrLetGo = rsvp.onGmplsListedOrLetGo;
    return added;
}

// Both boards' components answer to one PID, so the route has to change together with master_;
// otherwise the peers' messages would go on to the old master.
void Router::SetMaster(ControlBoard& board) {
    master_ = &board;
    bus.Route(kTnqPid, board.id);
}

void Router::Start(ControlBoard& board, Role role, const std::function<void()>& meanwhile) {
    // A crash or soft reset replaces the platform and carries over only its databases and
    // capability, so the new one must be told the socket service's PID again before the component
    // is constructed.
    if (socketServiceStarted_) board.Platform().Service<zok::SocketHost>().servicePid = socketService.id;
    if (!board.IsConstructed()) {
        Require(board.Construct(), board, "construction");
        SwitchDebugOn(board);
    }
    Require(haAgent.StartWork(board, role, meanwhile), board, "the start of work");
}

// Each switch is an action of its own, as the operator gives it. The command goes straight to the board, past the
// bus, so that the rest of the router sees no more of it than the action's answer.
void Router::SwitchDebugOn(ControlBoard& board) {
    for (uint32_t rest = debugSwitches; rest != 0; rest &= rest - 1) {
        // Takes the lowest set bit, which the loop's step then clears: switches of 0b1010 give 2,
        // then 8, and then the loop ends.
        const uint32_t bit = rest & -rest;
        const ConfigRequest request{ENUM_MSG_APPCFGI_ACTION_REQ,
                                    {Atom::Of(cfgi::DebugSwitchAction{.switchValue = bit})}};
        board.Deliver(config.Encode(request, board.id));
    }
}

// The crash leaves the board powered on but not constructed, and such a board ignores what it
// receives until Start constructs it again.
void Router::Kill(ControlBoard& board) {
    board.Crash();
    bus.LoseDelayed(board);
    haAgent.Forget(board);
    socketService.Forget(board.id);
}

void Router::PromoteStandby() {
    // Standby() is read before master_ changes; from here on Master() means the board being
    // promoted, and the peers' messages reach it.
    SetMaster(Standby());
    tunnelAgent.LoseContact();
    Require(haAgent.Promote(Master()), Master(), "its promotion");
    GreetNewMaster();
}

// The label agent asks to be smoothed as it learns that the master restarts in place, and again when it is greeted
// once the router has come to rest. A ring LSP that the restarted master lacks is set up again and asks for a
// label that the agent holds for the in-segment that the master had before: the agent refuses it until a
// smoothing has aged that grant, and while a slow link keeps one of the retries on its way the router never
// comes to rest.
void Router::SmoothLabels() {
    if (labelAgentStarted_) labelAgent.RequestSmoothing();
}

void Router::SoftReset() {
    ControlBoard& board = Master();
    bus.LoseDelayed(board);
    haAgent.Forget(board);
    // Read before the reset, while the records are still those of the old life; the new one may
    // rewrite them as it starts work.
    const auto storedTunnelStates = StoredTunnelBfdStates(board);
    board.SoftReset();
    bfdAgent.TakeStoredTunnelStates(storedTunnelStates);
    // The component keeps no RSVP LSP across the reset.
    for (RsvpClient* rsvp : RsvpInstances()) rsvp->NoteLspsLost();
    tunnelAgent.LoseContact();
    // The board is no longer constructed after the reset, so Start runs the construction again.
    // The label agent's smoothing is handed along to be asked for during the start of work.
    Start(board, Role::Master, [this] { SmoothLabels(); });
    // The standby lived through the reset, so the restarted master has to be told of it afresh.
    if (Standby().IsConstructed()) haAgent.NewBackup(Master(), Standby());
    GreetNewMaster();
}

// Only peers noted as started are greeted, with the clients last. There is a single Settle at the
// end, so the greetings are all under way together.
void Router::GreetNewMaster() {
    for (ForwardingEngine* each : startedEngines_) each->Start();
    SmoothLabels();
    if (tunnelAgentStarted_) tunnelAgent.Start();
    if (ifmStarted_) ifm.Greet();
    if (IsStarted(bfdAgent)) bfdAgent.RequestSmoothing();
    for (Client* client : startedClients_) client->Register();
    Settle();
}

void Router::StartMaster() { Start(Master(), Role::Master); }

void Router::StartStandby() {
    Start(Standby(), Role::Standby);
    // The master hears of its backup only after that board has started work.
    haAgent.NewBackup(Master(), Standby());
}

void Router::LoseStandby() {
    Kill(Standby());
    haAgent.BackupGone(Master());
}

// Kill leaves master_ alone, so Standby() still means the surviving board when PromoteStandby
// asks. Afterwards the killed board is the standby, and StartStandby can bring it back.
void Router::Failover() {
    Kill(Master());
    PromoteStandby();
}

void Router::Switchover() {
    // The demotion must come first, while Master() still names the old master. Neither board is
    // torn down, so the demoted one can be introduced as the backup straight away.
    Require(haAgent.Demote(Master()), Master(), "its demotion");
    PromoteStandby();
    haAgent.NewBackup(Master(), Standby());
}

// Servers come before clients. Peers such as the IFM, the fault agents and the route managers are
// not included and have start methods of their own.
void Router::StartAll() {
    StartMaster();
    StartServers();
    StartClients();
}

void Router::Join(cfgi::CompType type, const Endpoint& peer) {
    config.Announce(type, peer.id);
    haAgent.SetAvailable(peer.id);
}

void Router::StartClient(Client& client) {
    // The component type follows from which object this is. Whatever is not the TEM, the SLA
    // client or GFD joins as RSVP, which covers the instances that AddRsvp made.
    Join(&client == &tem   ? cfgi::kTem
         : &client == &sla ? cfgi::kWobex
         : &client == &gfd ? cfgi::kGfd
                           : cfgi::kRsvp,
         client);
    startedClients_.push_back(&client);
    Settle();
    client.Register();
    Settle();
}

void Router::StartClients() {
    StartClient(tem);
    StartClient(rsvp);
}

std::vector<RsvpClient*> Router::RsvpInstances() {
    std::vector instances{&rsvp};
    for (RsvpClient& instance : moreRsvp_) instances.push_back(&instance);
    return instances;
}

// The client stays in startedClients_ from its first start, so it is not added again here. No
// Settle separates the two notices.
void Router::RestartClient(Client& client) {
    client.Stop();
    haAgent.SetUnavailable(client.id);
    haAgent.SetAvailable(client.id);
    Settle();
    client.Restart();
    Settle();
}

void Router::StartEngines() {
    for (ForwardingEngine* each : {&engine, &secondEngine}) {
        Join(cfgi::kFes, *each);
        Settle();
        each->Start();
        // Noted only once it has started, so GreetNewMaster never starts an engine that has not
        // joined.
        startedEngines_.push_back(each);
    }
    Settle();
}

void Router::StartFei() {
    Join(cfgi::kFei, fei);
    Settle();
}

void Router::StartServers() {
    StartEngines();
    StartLabelAgent();
    StartResourceManager();
    StartTunnelAgent();
}

void Router::StartLabelAgent() {
    Join(cfgi::kZoban, labelAgent);
    // From now on SmoothLabels has an effect, also during a master's soft reset.
    labelAgentStarted_ = true;
    Settle();
    labelAgent.RequestSmoothing();
    Settle();
}

void Router::StartResourceManager() {
    Join(cfgi::kResm, resm);
    Settle();
}

void Router::StartTunnelAgent() {
    Join(cfgi::kTnlm, tunnelAgent);
    tunnelAgentStarted_ = true;
    Settle();
    tunnelAgent.Start();
    Settle();
}

void Router::RestartLabelAgent() {
    haAgent.SetUnavailable(labelAgent.id);
    haAgent.SetAvailable(labelAgent.id);
    labelAgent.Restart();
    Settle();
}

void Router::RestartResourceManager() {
    resm.Crash();
    haAgent.SetUnavailable(resm.id);
    haAgent.SetAvailable(resm.id);
    Settle();
}

void Router::StartIfm() {
    Join(cfgi::kIfm, ifm);
    ifmStarted_ = true;
    Settle();
    ifm.Greet();
    Settle();
}

// ifmStarted_ stays set and the announcement stands, so BringBackIfm only has to make the IFM
// available and greet the component.
void Router::LoseIfm() {
    ifm.Restart();
    haAgent.SetUnavailable(ifm.id);
    Settle();
}

void Router::BringBackIfm() {
    haAgent.SetAvailable(ifm.id);
    Settle();
    ifm.Greet();
    Settle();
}

void Router::RestartIfm() {
    LoseIfm();
    BringBackIfm();
}

void Router::RestartTunnelAgent() {
    tunnelAgent.Crash();
    haAgent.SetUnavailable(tunnelAgent.id);
    haAgent.SetAvailable(tunnelAgent.id);
    Settle();
    tunnelAgent.Start();
    Settle();
}

void Router::StartFaultAgent(FaultAgent& agent) {
    agent.completesRegistration = true;
    Join(&agent == &bfdAgent ? cfgi::kGfd : cfgi::kGtpoam, agent);
    // Starting an agent a second time joins it again but does not list it twice.
    if (!IsStarted(agent)) faultAgents_.push_back(&agent);
    Settle();
}

// GFD's OAM part dies with its BFD agent, and comes back with its list.
void Router::RestartFaultAgent(FaultAgent& agent, bool noticed) {
    // Settled before anything restarts: only the BFD agent takes GFD down with it, and only if GFD
    // was started.
    const bool withOamPart = &agent == &bfdAgent && IsStarted(gfd);
    if (withOamPart) gfd.Stop();
    // Without notice the HA agent reports neither loss nor return, and the agent just restarts.
    if (noticed) {
        haAgent.SetUnavailable(agent.id);
        haAgent.SetAvailable(agent.id);
    }
    agent.Restart();
    if (withOamPart) gfd.Restart();
    Settle();
}

void Router::StartRouteManagers() {
    Join(cfgi::kRm4, rm4);
    Join(cfgi::kRm6, rm6);
    routeManagersStarted_ = true;
    Settle();
}

void Router::RestartRouteManager(RouteManager& manager) {
    manager.Restart();
    haAgent.SetUnavailable(manager.id);
    haAgent.SetAvailable(manager.id);
    Settle();
}

void Router::JoinArpAgent(ArpAgent& agent, uint32_t ifGroupId) {
    // Does by hand what Join does, because the record that ties the agent to its interface group
    // has to be given before the agent is reported available.
    config.Announce(cfgi::kArp, agent.id);
    const cfgi::PidByIfGroupRecord record{.compType = Raw(cfgi::kArp), .pid = agent.id, .ifGroupId = ifGroupId};
    config.Update({Atom::Of(record)});
    // The callback holds a reference to the agent, so the agent must outlive it. Calling it has
    // the HA agent report the agent gone and back.
    agent.askToRegister = [this, &agent] {
        haAgent.SetUnavailable(agent.id);
        haAgent.SetAvailable(agent.id);
    };
    haAgent.SetAvailable(agent.id);
    // An agent that joins for a second interface group gets another record but stays in the list
    // once.
    if (std::ranges::count(arpAgents_, &agent) == 0) arpAgents_.push_back(&agent);
    Settle();
}

void Router::RestartArpAgent(ArpAgent& agent) {
    agent.Restart();
    haAgent.SetUnavailable(agent.id);
    haAgent.SetAvailable(agent.id);
    Settle();
}

std::vector<std::string> Router::ShutDown() {
    std::vector<std::string> faults;
    for (ControlBoard* board : {&firstBoard, &secondBoard}) {
        // Destruct comes before TakeFaults because it is what adds a leak to the faults. A board
        // that was never constructed skips the component's tear-down.
        board->Destruct();
        std::ranges::move(board->TakeFaults(), std::back_inserter(faults));
    }
    for (ForwardingEngine* each : {&engine, &secondEngine})
        std::ranges::move(each->TakeFaults(), std::back_inserter(faults));
    std::ranges::move(resm.TakeFaults(), std::back_inserter(faults));
    std::ranges::move(tunnelAgent.TakeFaults(), std::back_inserter(faults));
    return faults;
}

void Router::StartSocketService() {
    socketServiceStarted_ = true;
    // This reaches the platforms that exist now; the flag above has Start do the same for those
    // that replace them.
    for (ControlBoard* board : {&firstBoard, &secondBoard}) {
        board->Platform().Service<zok::SocketHost>().servicePid = socketService.id;
    }
    Join(cfgi::kSocket, socketService);
    Settle();
}

void Router::RestartSocketService() {
    socketService.Restart();
    haAgent.SetUnavailable(socketService.id);
    haAgent.SetAvailable(socketService.id);
    Settle();
}

// Gives null for an id that belongs to neither board, such as a peer's, so callers have to check.
ControlBoard* Router::BoardOf(Id componentId) {
    if (componentId == firstBoard.id) return &firstBoard;
    if (componentId == secondBoard.id) return &secondBoard;
    return nullptr;
}

}  // namespace sim
