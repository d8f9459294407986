/*
 * Runs a router through start, set-up, reroute, failover, release and stop, and prints a line for
 * each phase. Demo keeps the LSPs and tunnels that it asked for, so that ReleaseAll can take them
 * back, while DemoFeatures does the same for the features. What the peers hold and what the
 * displays show is recorded before the failover and compared after it, so the order of calls in
 * Run matters. A disagreement is printed and clears sound_, but the run goes on, and sound_ is the
 * result.
 */
#include "sim/demo/demo.h"

#include <iomanip>
#include <iostream>
#include <sstream>

#include "sim/agreement/agreement.h"
#include "sim/demo/demo_features.h"
#include "sim/demo/demo_peers.h"

namespace sim {
namespace {

constexpr uint32_t kBypassIfIndex = 13;
constexpr Ipv4Addr kBypassNextHop = 0x0A000D02;
constexpr uint32_t kMergeLabel = 777;

// A line of the demonstration, printed whole once its statement ends: what the statement calls may run the
// router, whose trace would otherwise land inside the line.
class Phase {
public:
    // Only the name is padded, as setw holds for one output: an empty name gives 12 blanks, which
    // puts the lines beneath a phase under its text.
    explicit Phase(const char* name) { text_ << std::left << std::setw(12) << name; }
    Phase(const Phase&) = delete;
    ~Phase() { std::cout << text_.str(); }

    template <class T>
    Phase& operator<<(const T& value) {
        text_ << value;
        return *this;
    }

private:
    std::ostringstream text_;
};

class Demo {
public:
    Demo(Router& router, uint32_t lspCount, uint64_t seed) : router_(router), features_(router) {
        // Half pass through; a quarter start here, each in a tunnel of its own, and a quarter end here.
        constexpr decltype(&Transit) kBuilders[] = {Transit, Ingress, Egress, Transit};
        for (uint32_t n = 1; n <= lspCount; ++n) {
            // The builders repeat every four numbers: of 8 LSPs, 1, 4, 5 and 8 pass through, 2 and
            // 6 start here, and 3 and 7 end here. An LSP n that starts here lies in tunnel n,
            // which ShowForwarding relies on to find the tunnel again.
            lsps_.push_back(kBuilders[(n - 1) % std::size(kBuilders)](n, 1));
            if (lsps_.back().role == NodeRole::Ingress) tunnels_.push_back(P2pTunnel(n));
        }
        shown_.assign(lsps_.begin(), lsps_.begin() + std::min<size_t>(lspCount, std::size(kBuilders)));
        // Shuffled after shown_ is taken, so that the seed changes the order in which the LSPs are
        // asked for, but not which ones are shown or which one Reroute guards.
        Random(seed).Shuffle(lsps_);
    }

    bool Run() {
        Start();
        SetUp();
        AddFeatures();
        Reroute();
        ShowForwarding();
        ShowDisplays();
        Check("before the failover");
        FailOver();
        ShowForwarding();
        CompareDisplays();
        Check("after the failover");
        ReleaseAll();
        Check("at the end");
        Stop();
        return sound_;
    }

private:
    void Start() {
        features_.BeforeStart();
        router_.StartAll();
        features_.StartPeers();
        router_.StartStandby();
        Phase("start") << "master " << router_.Master().name << ", standby " << router_.Standby().name
                       << ", 2 engines, 3 servers, 2 clients, IFM, route managers, ARP, BFD agent, GTPOAM, FEI\n";
    }

    void AddFeatures() {
        for (const std::string& line : features_.SetUp()) Phase("feature") << line << '\n';
        Phase("") << "| " << ServerHoldings() << '\n';
    }

    // Each display shows something of what was set up.
    void ShowDisplays() {
        displays_ = features_.Displays();
        std::vector<std::string> empty;
        for (const DemoFeatures::Shown& shown : displays_) {
            Phase("") << "| " << shown.line << '\n';
            // A display that could not be read has no records either, so it fails here with its
            // reason in the line.
            if (shown.records == 0) empty.push_back("nothing shown: " + shown.line);
        }
        Fail(empty);
    }

    // Only what a display shows differently is printed again. The new master's black box is its own.
    void CompareDisplays() {
        const std::vector<DemoFeatures::Shown> now = features_.Displays();
        std::vector<std::string> changed;
        size_t compared = 0;
        // Both lists come from the same fixed sequence of displays, so equal positions hold the
        // same display. Of its 19 entries the 2 of the black box are passed over and 17 compared,
        // by the whole printed line: a different number of pages counts as a change too.
        for (size_t at = 0; at < now.size(); ++at) {
            if (now[at].boardsOwn) continue;
            ++compared;
            if (at >= displays_.size() || now[at].line != displays_[at].line)
                changed.push_back("changed: " + now[at].line);
        }
        if (changed.empty()) {
            Phase("") << "| the " << compared << " displays of state show what they showed; the "
                      << now.size() - compared << " of the black box are " << router_.Master().name << "'s own\n";
        }
        Fail(changed);
    }

    void SetUp() {
        for (const Tunnel& tunnel : tunnels_) router_.tem.AskToAdd(tunnel);
        router_.rsvp.AskToConnect(lsps_);
        router_.Settle();
        // TEM's own entry replaces the one built here, and at() throws if TEM holds no such
        // tunnel. The update that follows tells of the tunnels as up, after their LSPs have been
        // asked for and the router has settled.
        for (Tunnel& tunnel : tunnels_) tunnel = router_.tem.Tunnels().at(tunnel.key).Up();
        router_.tem.Update(tunnels_);
        router_.Settle();

        const auto up = [&](NodeRole role) {
            return std::ranges::count_if(lsps_, [&](const Lsp& lsp) {
                return lsp.role == role && router_.rsvp.Current(lsp).code == AnswerCode::Success;
            });
        };
        const size_t ingress = up(NodeRole::Ingress), transit = up(NodeRole::Transit), egress = up(NodeRole::Egress);
        Phase("set up") << tunnels_.size() << " tunnels; " << ingress << " ingress, " << transit << " transit and "
                        << egress << " egress LSPs; " << ServerHoldings() << '\n';
        if (ingress + transit + egress != lsps_.size()) Fail({"not every LSP came up"});
    }

    void Reroute() {
        // One above the count is a number that no LSP or tunnel of the lists has yet: after 8 LSPs
        // the bypass is tunnel 9. Its LSP and tunnel join the lists, so ReleaseAll takes them back
        // with the rest.
        const uint32_t n = lsps_.size() + 1;
        Lsp detour = Ingress(n);
        detour.outIfIndex = kBypassIfIndex;
        detour.nextHop = kBypassNextHop;
        const Tunnel bypass = router_.tem.Add(P2pTunnel(n)).Up();
        lsps_.push_back(router_.rsvp.Connect(detour));
        tunnels_.push_back(bypass);
        router_.tem.Update(bypass);

        // The first shown LSP is number 1, a transit. Its current state is read for the in-label,
        // as shown_ keeps the LSPs as they were built. The bypass is reported up before the LSP is
        // bound to it, and the LSP is bound before it is switched.
        const Lsp guarded = router_.rsvp.Current(shown_.front());
        router_.rsvp.Bind(guarded, bypass, kMergeLabel);
        router_.rsvp.Switch(guarded);
        router_.Settle();
        Phase("reroute") << "label " << guarded.inLabel << " switched to bypass tunnel " << bypass.ftId << "; "
                         << ServerHoldings() << '\n';
    }

    void FailOver() {
        const auto removals = [&] { return router_.engine.tables.Removals() + router_.secondEngine.tables.Removals(); };
        // Taken before the failover, like the values below, since these totals run on and only
        // their difference tells what the takeover caused.
        const uint64_t removed = removals();
        const size_t grants = router_.labelAgent.grants;
        const PeerTables held(router_);
        const DemoFeatures::SessionRequests asked = features_.SessionsAsked();
        const std::string& dead = router_.Master().name;
        router_.Failover();
        router_.Advance(1min);

        // With the agents' sessions as they were, each that the new master deleted it made again.
        const size_t recreated = features_.SessionsAsked().deletes - asked.deletes;
        const size_t askedAgain = features_.SessionsAsked().adds - asked.adds;
        const std::string which = askedAgain == 0 ? "" : ": " + features_.AskedForSince(asked);
        const std::vector<std::string> changed = PeerTables(router_).ChangedSince(held);
        Phase("failover") << dead << " killed, " << router_.Master().name << " took over; " << removals() - removed
                          << " entries deleted, " << router_.labelAgent.grants - grants << " new labels, " << recreated
                          << " sessions re-created (" << askedAgain << " asked for again" << which
                          << "), the tables of " << held.Peers() << " peers "
                          << (changed.empty() ? "unchanged" : "CHANGED") << '\n';
        Fail(changed);
        // Adds without deletes do not fail the run: they are printed with what they asked for,
        // while a single delete is enough to fail it.
        if (recreated != 0) Fail({"sessions were deleted and made again"});
        Phase("") << "| " << features_.AfterFailover() << '\n';
    }

    void ReleaseAll() {
        features_.Release();
        // LSPs go before their tunnels, and Remains is asked last, when the features and the LSPs
        // of SetUp have both been released and the router has settled.
        router_.rsvp.Release(lsps_);
        router_.tem.Delete(tunnels_);
        router_.Settle();
        Phase("release") << lsps_.size() << " LSPs, " << tunnels_.size() << " tunnels and every feature; "
                         << ServerHoldings() << '\n';
        Fail(features_.Remains());
    }

    void Stop() {
        if (router_.haAgent.StopWork(router_.Master()) != 0) Fail({"the master did not stop"});
        // What the boards asserted and left behind, and what the engines and servers were sent amiss.
        const std::vector<std::string> reports = router_.ShutDown();
        Phase("stop") << reports.size() << " reports of assertions, leaks or broken protocol, "
                      << router_.Master().Platform().memory.LiveBlocks() << " blocks left\n";
        Fail(reports);
    }

    void ShowForwarding() const {
        const ForwardingTables& tables = router_.engine.tables;
        for (const Lsp& lsp : shown_) {
            const bool labelled = lsp.HasIn();
            const uint32_t id = labelled ? router_.rsvp.Current(lsp).inLabel
                                         : router_.tem.Tunnels().at(P2pTunnel(lsp.key.tunnelId).key).ftId;
            Phase("") << "| " << (labelled ? "label  " : "tunnel ") << std::setw(8) << id
                      << (labelled ? tables.ForwardLabel(id) : tables.ForwardIntoTunnel(id)) << '\n';
        }
    }

    // An engine out of service is not judged, so each must be in step as well.
    void Check(const char* when) {
        std::vector<std::string> disagreements = Disagreements(router_);
        for (const ForwardingEngine* engine : {&router_.engine, &router_.secondEngine}) {
            if (!engine->IsInStep()) disagreements.push_back(engine->name + " is not in step");
        }
        Phase("check") << "the peers " << (disagreements.empty() ? "agree " : "DISAGREE ") << when << ": "
                       << router_.engine.tables << '\n';
        Fail(disagreements);
    }

    void Fail(const std::vector<std::string>& reasons) {
        for (const std::string& reason : reasons) Phase("") << "! " << reason << '\n';
        if (!reasons.empty()) sound_ = false;
    }

    std::string ServerHoldings() const {
        return std::to_string(router_.labelAgent.Count()) + " labels, " +
               std::to_string(router_.resm.Reservations().size()) + " reservations";
    }

    Router& router_;
    DemoFeatures features_;
    std::vector<DemoFeatures::Shown> displays_;  // as shown before the failover
    std::vector<Lsp> lsps_;
    std::vector<Lsp> shown_;
    std::vector<Tunnel> tunnels_;
    bool sound_ = true;
};

}  // namespace

// lspCount must be at least 1, as Reroute guards the first LSP shown. The demonstration starts the
// router and shuts it down itself.
bool RunDemo(Router& router, uint32_t lspCount, uint64_t seed) { return Demo(router, lspCount, seed).Run(); }

}  // namespace sim
