// tnq-bench: Google Benchmark's own report of every benchmark, then one table of what each cost the component.
//
// The simulated peers share the process's heap with the component's board. Small blocks that they free wait in
// the allocator's fast bins until a larger allocation merges them all, which may fall inside a call of the
// component, as when a message is allocated, and count there: after the engine and the label agent drop 300,000
// entries, one such call took 500 to 700 ms. Without fast bins a free is merged at once, on the side that frees.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include "bench/summary.h"

int main(int argc, char** argv) {
    mallopt(M_MXFAST, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::SummaryReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
