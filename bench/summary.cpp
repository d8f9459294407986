#include "bench/summary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace bench {
namespace {

// Slices and calls are meant to end within this on a processor of their own.
constexpr double kLongestCallMs = 2.0;
// A call longer than this on the wall is named with what its thread met: a loaded machine, page faults.
constexpr double kSlowCallMs = 5.0;

// The router's benchmarks of transit LSPs, in the order of the LSP table's columns.
constexpr std::array<std::pair<const char*, const char*>, 5> kLspColumns = {{{"setup", "set-up"},
                                                                             {"release", "release"},
                                                                             {"resync", "engine resync"},
                                                                             {"backup", "backup"},
                                                                             {"switchover", "switchover"}}};

std::optional<double> Counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
    const auto found = run.counters.find(name);
    if (found == run.counters.end()) return std::nullopt;
    return found->second.value;
}

// Three figures at most: 0.664, 6.93, 16.2, 754.
std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : "%.3g", value);
    return text;
}

std::string Thousands(double value) {
    std::string digits = std::to_string(static_cast<unsigned long long>(value));
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits;
}

bool IsLspRun(const benchmark::BenchmarkReporter::Run& run) {
    return std::ranges::any_of(kLspColumns,
                               [&](const auto& column) { return run.run_name.function_name == column.first; });
}

// What went wrong in a run, or what the peers disagreed on.
std::string Trouble(const benchmark::BenchmarkReporter::Run& run) {
    if (run.error_occurred) return "error: " + run.error_message;
    if (Counter(run, "disagreements").value_or(0) != 0) return "disagrees: " + run.report_label;
    return "";
}

void PrintRow(std::ostream& out, const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        line += cells[i];
        if (i + 1 < cells.size()) line.append(widths[i] > cells[i].size() ? widths[i] - cells[i].size() + 2 : 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
}

void PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows) PrintRow(out, row, widths);
}

}  // namespace

SummaryReporter::SummaryReporter(benchmark::BenchmarkReporter& shown) : shown_(shown) {}

bool SummaryReporter::ReportContext(const Context& context) { return shown_.ReportContext(context); }

void SummaryReporter::ReportRuns(const std::vector<Run>& report) {
    shown_.ReportRuns(report);
    for (const Run& run : report) {
        if (run.run_type == Run::RT_Iteration) runs_.push_back(run);
    }
}

void SummaryReporter::Finalize() {
    shown_.Finalize();
    // Another format than the console's is read by programs, which the table would disturb.
    if (dynamic_cast<benchmark::ConsoleReporter*>(&shown_) != nullptr) Print(shown_.GetOutputStream());
}

void SummaryReporter::Print(std::ostream& out) const {
    size_t troubled = 0;

    // Transit LSPs by their number, a column a benchmark: us an LSP (longest call ms), and the floor's ratio.
    std::map<long long, std::array<std::string, kLspColumns.size()>> lspRows;
    for (const Run& run : runs_) {
        if (!IsLspRun(run)) continue;
        const auto column = std::ranges::find_if(
            kLspColumns, [&](const auto& each) { return run.run_name.function_name == each.first; });
        std::string cell = Trouble(run);
        if (cell.empty()) {
            const double longest = Counter(run, "longest_call_cpu_ms").value_or(0);
            cell = Figure(Counter(run, "cpu_us_per_lsp").value_or(0)) + " (" + Figure(longest) + ")";
            if (const auto ratio = Counter(run, "cpu_floor_ratio")) cell += " " + Figure(*ratio) + "x";
        } else {
            ++troubled;
        }
        lspRows[std::stoll(run.run_name.args)][static_cast<size_t>(column - kLspColumns.begin())] = cell;
    }

    // Each feature benchmark at the most objects that it ran with, in the order of the first run of its name:
    // a benchmark registered once for each size is one family a size.
    std::map<std::string, int64_t> families;
    std::map<int64_t, const Run*> features;
    for (const Run& run : runs_) {
        if (IsLspRun(run) || !Counter(run, "cpu_us_per_object") || !Counter(run, "longest_call_cpu_ms")) continue;
        const int64_t family = families.emplace(run.run_name.function_name, run.family_index).first->second;
        const Run*& kept = features[family];
        if (kept == nullptr || Counter(run, "objects").value_or(0) > Counter(*kept, "objects").value_or(0)) kept = &run;
    }

    out << "\nTime inside the component on the CPU, in microseconds for each object, with the longest single call\n"
           "in milliseconds on the CPU; for a set-up and a backup of transit LSPs, the ratio to their floor.\n\n";
    if (!lspRows.empty()) {
        std::vector<std::vector<std::string>> rows{{"transit LSPs"}};
        for (const auto& column : kLspColumns) rows.front().push_back(column.second);
        for (const auto& [lsps, cells] : lspRows) {
            rows.push_back({Thousands(static_cast<double>(lsps))});
            for (const std::string& cell : cells) rows.back().push_back(cell.empty() ? "-" : cell);
        }
        PrintTable(out, rows);
        out << '\n';
    }
    if (!features.empty()) {
        std::vector<std::vector<std::string>> rows{{"feature", "objects", "us an object", "longest call ms", ""}};
        for (const auto& [family, run] : features) {
            std::string name = run->run_name.function_name;
            if (!run->run_name.args.empty()) name += "/" + run->run_name.args;
            const double longest = *Counter(*run, "longest_call_cpu_ms");
            std::string note = Trouble(*run);
            if (!note.empty()) {
                ++troubled;
            } else if (longest > kLongestCallMs) {
                note = "over " + Figure(kLongestCallMs) + " ms";
            }
            rows.push_back({name, Thousands(Counter(*run, "objects").value_or(0)),
                            Figure(*Counter(*run, "cpu_us_per_object")), Figure(longest), note});
        }
        PrintTable(out, rows);
        out << '\n';
    }
    PrintLongCalls(out);
    out << "Runs with errors or disagreements: " << troubled << '\n';
}

// Every run at every size whose longest call passed the limit on the CPU, and every run whose slowest call on
// the wall passed the slow call's, with that call's time on the CPU and what its thread met.
void SummaryReporter::PrintLongCalls(std::ostream& out) const {
    std::vector<std::string> overCpu, overWall;
    for (const Run& run : runs_) {
        if (!Trouble(run).empty()) continue;
        const double longest = Counter(run, "longest_call_cpu_ms").value_or(0);
        if (longest > kLongestCallMs) overCpu.push_back(run.benchmark_name() + " " + Figure(longest) + " ms");
        const double slowest = Counter(run, "slowest_call_ms").value_or(0);
        if (slowest <= kSlowCallMs) continue;
        overWall.push_back(run.benchmark_name() + ": " + Figure(slowest) + " ms on the wall, " +
                           Figure(Counter(run, "slowest_call_cpu_ms").value_or(0)) + " on the CPU, " +
                           Thousands(Counter(run, "slowest_call_faults").value_or(0)) + " page faults (" +
                           Thousands(Counter(run, "slowest_call_major_faults").value_or(0)) + " major), " +
                           Thousands(Counter(run, "slowest_call_switches").value_or(0)) + " involuntary switches; " +
                           Thousands(Counter(run, "slow_calls").value_or(0)) + " calls over " + Figure(kSlowCallMs) +
                           " ms with " + Thousands(Counter(run, "slow_calls_faults").value_or(0)) + " faults and " +
                           Thousands(Counter(run, "slow_calls_switches").value_or(0)) + " switches");
    }
    out << "Calls over " << Figure(kLongestCallMs) << " ms of CPU: " << overCpu.size() << '\n';
    for (const std::string& line : overCpu) out << "  " << line << '\n';
    out << "Calls over " << Figure(kSlowCallMs) << " ms of the wall: " << overWall.size() << '\n';
    for (const std::string& line : overWall) out << "  " << line << '\n';
}

}  // namespace bench
