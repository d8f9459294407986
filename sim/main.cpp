// tnq-sim: runs the component in the simulated router.
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <ranges>
#include <sstream>
#include <sys/resource.h>

#include "sim/demo/demo.h"
#include "sim/router/liveness_trace.h"
#include "sim/soak/soak.h"

namespace {

// Each LSP takes an index of each kind from the master's half of a million.
constexpr uint64_t kMostLsps = 900'000;
constexpr uint32_t kLspsInDemo = 1000;

// --help prints this text unchanged, so it starts right behind the opening parenthesis and ends
// with its own line break. Limits, defaults and topic names stand here as plain words: nothing
// ties them to kMostLsps, kLspsInDemo, Options or kDebugTopics, so a change there needs one here
// as well.
constexpr std::string_view kUsage =
    R"(usage: tnq-sim [--lsps N] [--seed S] [--faults [--without-static-lsps] [--without-every-peer]
               [--without-shared-te-links] [--without-field-draws] [--without-events-at-rest]
               [--without-early-look]] [--trace]
               [--debug TOPICS [--debug-file FILE]]

Runs a master, a standby and their simulated peers through set-up, fast reroute, a failover and release.

  --lsps N   how many LSPs, 1 to 900000 (default 1000; with --faults the most at one time, default 24)
  --seed S   the seed of all that is random (default 1)
  --faults   instead, run random requests among lost messages, refusals, restarts and switchovers
  --without-static-lsps
             with --faults, configure no static LSPs and static CR-LSPs, which a run otherwise binds,
             deletes and takes down and up with their interfaces; a seed kept from before the soak drew
             static LSPs replays with it as it ran then (--static-lsps, the default, is still taken)
  --without-every-peer
             with --faults, restart neither RM6 nor the SLA agent, have the tunnel agent refuse no pass,
             and draw none of TEM's egress OAMs, the operator's records beside the static LSPs, the
             OAM states and collects of GTPOAM, the peers kept in the PID table by VR, the CRC errors on
             the LSPs' TE link with the global BFD switch and a BFD agent full of CRC sessions, TEM's
             subscriptions to the LSPs' CRC information, nor the operator's batch delete of the TE links;
             a seed kept from before the soak drew these replays with it as it ran then
             (--every-peer, the default, is still taken)
  --without-shared-te-links
             with --faults, have the operator configure no TE links on the interfaces of the tunnels of
             an outer layer, which the tunnels make TE links of as well; a seed kept from before the soak
             drew these replays with it as it ran then (--shared-te-links, the default, is still taken)
  --without-field-draws
             with --faults, draw none of the changes of values that the forwarding and the detection act
             on: the operator's MPLS MTU on the interfaces of the outer tunnels, static CR-LSPs' own
             MTUs, a tunnel's OAM service type, the kind of its own BFD (one-arm, seamless), its
             reverse tunnel and its StId, which TEM gives anew or to another tunnel, SR-TE remote labels
             with hot-standby slots, the SR-TP fast switch, SRv6 LSPs with SIDs of their own and SIDs
             that TEM changes, LSPs that RSVP moves under the same key, GMPLS UNI bindings over LSPs
             with a bandwidth, the OAM agents' subscriptions to static LSPs, to the branches of
             P2MP LSPs and to the tunnels of associated groups, TEM's memberships named before
             their split tunnels exist and named again once they do, and TEM's deletes of the
             membership of an active/backup group's active member lost at rest, which the aging
             after TEM's second smoothing takes; a seed kept from before the soak drew these
             replays with it as it ran then
             (--field-draws, the default, is still taken)
  --without-events-at-rest
             with --faults, cause at rest after the last round neither the engines' resynchronisation,
             nor a switchover, nor a failover, each of which otherwise is to change no entry that the
             engines, the BFD agent and GTPOAM hold but for the fields that the event may change
             (--events-at-rest, the default, is still taken)
  --without-early-look
             with --faults, cause after the last round no switchover and soft reset with the clients
             held back, which otherwise are to give the engines and the BFD agent, before the clients
             smooth, the fields that the judge can tell (--early-look, the default, is still taken)
  --trace    print each message: time, sender, receiver, interface and type by their names, length
             and a digest of its bytes, and what a BFDI or GFDI message names
  --debug TOPICS
             switch these debug topics on at each board as it is constructed, as the operator would: a
             comma-separated list of lsp, tunnel, fsm, timer, error and info; after the run, print
             each board's debug prints, one a line. error also turns on the component's text log,
             which a board without a root folder writes to ../var/log/TNQ_LOGOUT.log if that folder exists
  --debug-file FILE
             write the debug prints to FILE as they come instead
  --help     print this

A run ends with its cost: the seconds of CPU that it took and the most memory that it held.
Exits with 0 if the peers agreed at every check, 1 if not, and 2 for a bad option.
)";

// The bits of the debug switch that a debug command may set.
struct DebugTopic {
    std::string_view name;
    uint32_t bit;
};
// The bits are single powers of two, so any set of topics can be joined by OR: lsp and timer give
// 1 | 8 = 9. A name must hold no comma, since ParseDebugTopics splits its list there, and it
// matches only when written exactly as here, in lower case.
constexpr DebugTopic kDebugTopics[] = {
    {"lsp", 1}, {"tunnel", 2}, {"fsm", 4}, {"timer", 8}, {"error", 16}, {"info", 32},
};

// What the command line asked for; each default is what a run without that option gets. The
// switches from staticLsps to fieldDraws reach only the soak, through RunFaults, and the demo
// doesn't look at them.
struct Options {
    // Empty unless --lsps was given, because the default depends on the mode: Run falls back to
    // kLspsInDemo, RunFaults to the figure that sim::SoakOptions starts with.
    std::optional<uint32_t> lsps;
    uint64_t seed = 1;
    bool faults = false;
    bool staticLsps = true;
    bool everyPeer = true;
    bool sharedTeLinks = true;
    bool eventsAtRest = true;
    bool earlyLook = true;
    bool fieldDraws = true;
    bool trace = false;
    uint32_t debugSwitches = 0;
    std::string debugFile;
    bool help = false;
};

// Takes decimal digits and nothing else. std::from_chars skips no blanks and, for an unsigned
// type, accepts no sign, and it reports a value beyond 64 bits as an error; the check on end
// refuses leftovers, such as the x in 12x. An empty text fails too, which is how an option at the
// end of the line without its number is caught. Both bounds are allowed values.
uint64_t ParseNumber(std::string_view option, std::string_view text, uint64_t least, uint64_t most) {
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size() && number >= least && number <= most) return number;
    throw std::invalid_argument(std::string(option) + " takes a number from " + std::to_string(least) + " to " +
                                std::to_string(most) + ", not '" + std::string(text) + "'");
}

// Each name adds its bit, so repeating a topic changes nothing. The comparison is with whole
// names, and an empty name between two commas or after the last one is refused as unknown.
uint32_t ParseDebugTopics(std::string_view text) {
    uint32_t switches = 0;
    for (const auto part : std::views::split(text, ',')) {
        const std::string_view name(part.begin(), part.end());
        const auto topic = std::ranges::find(kDebugTopics, name, &DebugTopic::name);
        if (topic == std::end(kDebugTopics))
            throw std::invalid_argument("unknown debug topic '" + std::string(name) + "'");
        switches |= topic->bit;
    }
    return switches;
}

// Throws std::invalid_argument.
Options ParseOptions(std::span<char*> arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        // Steps on to the next argument and returns it, so it must be called at most once for an
        // option, or it would swallow the one that follows. At the end of the line it gives an
        // empty string and leaves i past the last argument, which ends the loop.
        const auto value = [&] { return ++i < arguments.size() ? arguments[i] : ""; };
        if (option == "--lsps") {
            // The narrowing to 32 bits loses nothing, because ParseNumber lets no more than
            // kMostLsps through.
            options.lsps = ParseNumber(option, value(), 1, kMostLsps);
        } else if (option == "--seed") {
            options.seed = ParseNumber(option, value(), 0, UINT64_MAX);
        } else if (option == "--faults") {
            options.faults = true;
        } else if (option == "--static-lsps" || option == "--without-static-lsps") {
            // Either spelling sets the switch by comparing with the positive one, so the last of
            // the two on the line wins. The other pairs below work the same way.
            options.staticLsps = option == "--static-lsps";
        } else if (option == "--every-peer" || option == "--without-every-peer") {
            options.everyPeer = option == "--every-peer";
        } else if (option == "--shared-te-links" || option == "--without-shared-te-links") {
            options.sharedTeLinks = option == "--shared-te-links";
        } else if (option == "--events-at-rest" || option == "--without-events-at-rest") {
            options.eventsAtRest = option == "--events-at-rest";
        } else if (option == "--early-look" || option == "--without-early-look") {
            options.earlyLook = option == "--early-look";
        } else if (option == "--field-draws" || option == "--without-field-draws") {
            options.fieldDraws = option == "--field-draws";
        } else if (option == "--trace") {
            options.trace = true;
        } else if (option == "--debug") {
            options.debugSwitches = ParseDebugTopics(value());
        } else if (option == "--debug-file") {
            options.debugFile = value();
        } else if (option == "--help") {
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option '" + std::string(option) + "'");
        }
    }
    return options;
}

bool RunFaults(sim::Router& router, const Options& options) {
    sim::SoakOptions soak{.seed = options.seed, .report = &std::cout, .trace = options.trace ? &std::cout : nullptr};
    soak.lsps = options.lsps.value_or(soak.lsps);
    soak.staticLsps = options.staticLsps;
    soak.everyPeer = options.everyPeer;
    soak.sharedTeLinks = options.sharedTeLinks;
    soak.eventsAtRest = options.eventsAtRest;
    soak.earlyLook = options.earlyLook;
    soak.fieldDraws = options.fieldDraws;
    // Flushed, so that a run that crashes has also named its seed.
    std::cout << "faults from seed " << soak.seed << ", among at most " << soak.lsps << " LSPs" << std::endl;
    const std::vector<std::string> findings = sim::RunSoak(router, soak);
    for (const std::string& finding : findings) std::cout << "! " << finding << '\n';
    return findings.empty();
}

// A print's text opens with the line break of the platform's debug output.
std::string_view PrintedLine(const zok::DebugPrint& print) {
    std::string_view text = print.text;
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
    return text;
}

// Writes each board's prints to the file, or keeps them for stdout after the run. It outlives the router, whose
// boards still print as their components are destructed.
class DebugCapture {
public:
    // Opening the file empties one that exists already, even if no debug topic is on. A file that
    // can't be opened throws before the router is built, and main then reports it and exits with
    // 1.
    explicit DebugCapture(const Options& options) {
        if (options.debugFile.empty()) return;
        file_.open(options.debugFile);
        if (!file_) throw std::runtime_error("cannot write " + options.debugFile);
    }
    // Prints what was kept, which is nothing if a file took the prints. This runs also when an
    // exception leaves Run, so the prints come out before main names the error.
    ~DebugCapture() { std::cout << kept_.str() << std::flush; }

    // Goes before the run, so that the prints are caught from its start. The handlers hold this
    // object's address, so it must stay in place for as long as the boards can print.
    void Attach(sim::Router& router, const Options& options) {
        if (options.debugSwitches == 0) return;
        router.debugSwitches = options.debugSwitches;
        for (sim::ControlBoard* board : {&router.firstBoard, &router.secondBoard}) {
            board->onDebugPrint = [this, board](const zok::DebugPrint& print) {
                std::ostream& out = file_.is_open() ? static_cast<std::ostream&>(file_) : kept_;
                out << board->name << ' ' << PrintedLine(print) << '\n';
            };
        }
    }

private:
    std::ofstream file_;
    std::ostringstream kept_;
};

bool Run(const Options& options) {
    // The order of these two declarations matters: locals are destructed in reverse, so the router
    // goes first.
    DebugCapture capture(options);
    sim::Router router;
    capture.Attach(router, options);
    if (options.trace) {
        router.bus.observers.push_back([&](const sim::Envelope& message) {
            std::cout << sim::Describe(message, router.bus) << sim::DescribeLiveness(message) << '\n';
        });
    }
    if (options.faults) return RunFaults(router, options);
    return sim::RunDemo(router, options.lsps.value_or(kLspsInDemo), options.seed);
}

// The run's own cost, so that a soak of many seeds can tell which took longest: the CPU time of this
// process, user and system, and the most memory that it ever held.
void ReportCost() {
    rusage usage{};
    // A failed call leaves the cost out and doesn't affect the exit code.
    if (getrusage(RUSAGE_SELF, &usage) != 0) return;
    constexpr double kMicrosecondsInSecond = 1e6;
    constexpr long kKilobytesInMegabyte = 1024;  // ru_maxrss counts kilobytes
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / kMicrosecondsInSecond; };
    // The memory is divided as whole numbers, which rounds down: 2047 KB print as 1 MB.
    std::cout << "cost: " << std::fixed << std::setprecision(2) << seconds(usage.ru_utime) + seconds(usage.ru_stime)
              << " s of CPU, " << usage.ru_maxrss / kKilobytesInMegabyte << " MB of memory at most" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        // Skips the program's own name. The whole line is parsed before anything else happens, so
        // a bad option next to --help still exits with 2.
        options = ParseOptions(std::span(argv, argc).subspan(1));
    } catch (const std::invalid_argument& error) {
        std::cerr << "tnq-sim: " << error.what() << "\nTry 'tnq-sim --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }

    // Stays false if Run throws, so an exception ends in exit code 1 as a disagreement does.
    bool agreed = false;
    try {
        agreed = Run(options);
    } catch (const std::exception& error) {
        // Standard output is buffered and standard error isn't: flushing first keeps the error
        // behind the output that led to it when both go to one place.
        std::cout.flush();
        std::cerr << "tnq-sim: " << error.what() << '\n';
    }
    std::cout.flush();
    ReportCost();
    if (agreed) return 0;
    // Names the seed even if it is the default, so that the failed run can be repeated with
    // --seed.
    std::cerr << "tnq-sim: failed with seed " << options.seed << '\n';
    return 1;
}
