// tnq-fuzz. Besides libFuzzer's own options it knows `--write-seeds=FOLDER`, and `--trace` for an input
// that is given as a file.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "fuzz/arena.h"
#include "fuzz/seeds.h"

namespace {

// Stays null, so that Play gets no stream, unless --trace is given.
std::ostream* g_trace = nullptr;

bool WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return std::ranges::all_of(fuzz::Seeds(), [&](const auto& seed) {
        std::ofstream file(folder / seed.first, std::ios::binary);
        std::ranges::copy(seed.second.Encode(), std::ostreambuf_iterator(file));
        // Buffered bytes may fail only on their way out, so the flush precedes the check; the
        // first failure ends the writing and makes the exit status 1.
        return file.flush().good();
    });
}

}  // namespace

// libFuzzer calls this once before any input, so --write-seeds can exit here without fuzzing.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    constexpr std::string_view kWriteSeeds = "--write-seeds=";
    for (std::string_view option : std::span(*argv, *argc)) {
        if (option == "--trace") g_trace = &std::cerr;
        if (option.starts_with(kWriteSeeds)) std::exit(WriteSeeds(option.substr(kWriteSeeds.size())) ? 0 : 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> findings = fuzz::Play({data, size}, g_trace);
    for (const std::string& finding : findings) std::cerr << "finding: " << finding << '\n';
    // libFuzzer takes the abort for a crash and keeps the input, so the findings are printed
    // first.
    if (!findings.empty()) std::abort();
    return 0;
}
