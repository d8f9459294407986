// tnq-sim: runs the component in the simulated router.
#include <charconv>
#include <iostream>

#include "sim/demo.h"
#include "sim/liveness_trace.h"
#include "sim/soak.h"

namespace {

// Each LSP takes an index of each kind from the master's half of a million.
constexpr uint64_t kMostLsps = 900'000;
constexpr uint32_t kLspsInDemo = 1000;

constexpr std::string_view kUsage =
    R"(usage: tnq-sim [--lsps N] [--seed S] [--faults [--without-static-lsps] [--without-every-peer]] [--trace]

Runs a master, a standby and their simulated peers through set-up, fast reroute, a failover and release.

  --lsps N   how many LSPs, 1 to 900000 (default 1000; with --faults the most at one time, default 24)
  --seed S   the seed of all that is random (default 1)
  --faults   instead, run random requests among lost messages, refusals, restarts and switchovers
  --without-static-lsps
             with --faults, configure no static LSPs and static CR-LSPs, which a run otherwise binds,
             deletes and takes down and up with their interfaces, as seeds found before they were drawn
             ask (--static-lsps, the default, is still taken)
  --without-every-peer
             with --faults, restart neither RM6 nor the SLA agent, have the tunnel agent refuse no pass,
             and draw none of TEM's egress OAMs, the operator's records beside the static LSPs, the
             OAM states and collects of GTPOAM, the peers kept in the PID table by VR, the CRC errors on
             the LSPs' TE link with the global BFD switch and a BFD agent full of CRC sessions, TEM's
             subscriptions to the LSPs' CRC information, nor the operator's batch delete of the TE links,
             as seeds found before they were drawn ask
             (--every-peer, the default, is still taken)
  --trace    print each message: time, sender, receiver, type, length and a digest of its bytes,
             and what a BFDI or GFDI message names
  --help     print this

Exits with 0 if the peers agreed at every check, 1 if not, and 2 for a bad option.
)";

struct Options {
    std::optional<uint32_t> lsps;
    uint64_t seed = 1;
    bool faults = false;
    bool staticLsps = true;
    bool everyPeer = true;
    bool trace = false;
    bool help = false;
};

uint64_t ParseNumber(std::string_view option, std::string_view text, uint64_t least, uint64_t most) {
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size() && number >= least && number <= most) return number;
    throw std::invalid_argument(std::string(option) + " takes a number from " + std::to_string(least) + " to " +
                                std::to_string(most) + ", not '" + std::string(text) + "'");
}

// Throws std::invalid_argument.
Options ParseOptions(std::span<char*> arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        const auto value = [&] { return ++i < arguments.size() ? arguments[i] : ""; };
        if (option == "--lsps") {
            options.lsps = ParseNumber(option, value(), 1, kMostLsps);
        } else if (option == "--seed") {
            options.seed = ParseNumber(option, value(), 0, UINT64_MAX);
        } else if (option == "--faults") {
            options.faults = true;
        } else if (option == "--static-lsps" || option == "--without-static-lsps") {
            options.staticLsps = option == "--static-lsps";
        } else if (option == "--every-peer" || option == "--without-every-peer") {
            options.everyPeer = option == "--every-peer";
        } else if (option == "--trace") {
            options.trace = true;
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
    // Flushed, so that a run that crashes has also named its seed.
    std::cout << "faults from seed " << soak.seed << ", among at most " << soak.lsps << " LSPs" << std::endl;
    const std::vector<std::string> findings = sim::RunSoak(router, soak);
    for (const std::string& finding : findings) std::cout << "! " << finding << '\n';
    return findings.empty();
}

bool Run(const Options& options) {
    sim::Router router;
    if (options.trace) {
        router.bus.observers.push_back([&](const sim::Envelope& message) {
            std::cout << sim::Describe(message, router.bus) << sim::DescribeLiveness(message) << '\n';
        });
    }
    if (options.faults) return RunFaults(router, options);
    return sim::RunDemo(router, options.lsps.value_or(kLspsInDemo), options.seed);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(std::span(argv, argc).subspan(1));
    } catch (const std::invalid_argument& error) {
        std::cerr << "tnq-sim: " << error.what() << "\nTry 'tnq-sim --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }

    try {
        if (Run(options)) return 0;
    } catch (const std::exception& error) {
        std::cerr << "tnq-sim: " << error.what() << '\n';
    }
    std::cerr << "tnq-sim: failed with seed " << options.seed << '\n';
    return 1;
}
