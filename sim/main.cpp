// tnq-sim: runs the component in the simulated router.
#include <cstdio>

#include "sim/router.h"

int main() {
    sim::Router router;
    const int32_t result = router.Master().Construct();
    router.Settle();
    const auto faults = router.ShutDown();
    for (const std::string& fault : faults) std::puts(fault.c_str());
    std::printf("construction gave %d; %zu faults\n", result, faults.size());
    return result == 0 && faults.empty() ? 0 : 1;
}
