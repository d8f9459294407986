// The table that ends a run: what each benchmark cost the component on the CPU, gathered from the figures that
// every benchmark counts alike (bench/measure.h), so that one run gives every feature's cost side by side. It
// passes each report on to the reporter that prints it, and prints the table once that reporter has finished.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

class SummaryReporter : public benchmark::BenchmarkReporter {
public:
    explicit SummaryReporter(benchmark::BenchmarkReporter& shown);

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& report) override;
    void Finalize() override;

    // The LSP table, then a row for each feature's benchmark at the most objects it ran with.
    void Print(std::ostream& out) const;

private:
    void PrintLongCalls(std::ostream& out) const;

    benchmark::BenchmarkReporter& shown_;
    std::vector<Run> runs_;
};

}  // namespace bench
