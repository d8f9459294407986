/*
 * Runs a job scheduler one step at a time on a simulated clock. Invoke only counts the scheduler's
 * requests to be called; Run answers each with one ZOK_JOB_Scheduler call, and TickAfter moves the
 * clock and triggers first. Process adds the type's letter to ran, so the string shows the order
 * in which slices ran.
 */
#include "zok/job.h"

#include "tests/support/platform_test.h"

namespace {

class Jobs : public PlatformTest {
protected:
    static constexpr uint32_t kLight = 'l', kHeavy = 'h', kSlow = 's';

    Jobs() {
        ZOK_JOB_Init_Slow(memory, 0, 1, Invoke, this, -1, Process, lib, Busy, CpuRegion);
        ZOK_JOB_RegisterType(lib, kLight, 1);
        ZOK_JOB_RegisterType(lib, kHeavy, 4);
        ZOK_JOB_RegisterType_Slow(lib, kSlow, 1, {100, 200, 20, 10, 300});
    }

    void TearDown() override {
        ZOK_JOB_Terminate(lib);
        PlatformTest::TearDown();
    }

    static Jobs& Self(void* context) { return *static_cast<Jobs*>(context); }
    static void Busy(void* context, bool busy) { Self(context).busyReports += busy ? '+' : '-'; }
    static int32_t CpuRegion(void* context) { return Self(context).aboveThreshold; }

    static int32_t Invoke(void* context) {
        ++Self(context).triggers;
        return 0;
    }

    static int32_t Process(uint32_t type, void*, void* context, const ZOK_JOB_SLICE_S* slice) {
        Jobs& test = Self(context);
        test.ran += static_cast<char>(type);
        if (test.deleteInSlice) ZOK_JOB_Delete(test.lib, slice->jobId);
        // True asks for another slice. Slices are numbered from 1, so with slicesPerJob at 3 the
        // calls return 1, 1, 0 and the job ends after its third.
        return slice->number < test.slicesPerJob;
    }

    void Start(uint32_t type) {
        ZOK_JOB_ID id = 0;
        ASSERT_EQ(ZOK_JOB_Create(lib, "test", type, nullptr, id), ZOK_OK);
    }

    void Run(size_t most = 1000) {
        for (; triggers != 0 && most != 0; --most) {
            // Taken off before the scheduler runs, so that a trigger raised inside the call counts
            // for the next pass.
            ASSERT_EQ(triggers--, 1) << "one trigger at a time";
            ZOK_JOB_Scheduler(lib);
        }
    }

    void TickAfter(uint64_t ms) {
        bus.clock.MoveTo(bus.clock.NowMs() + ms);
        ZOK_JOB_TriggerSchedule(lib);
        Run();
    }

    ZOK_JOB_LIB lib = nullptr;
    uint32_t slicesPerJob = 3;
    bool aboveThreshold = false;
    bool deleteInSlice = false;
    int triggers = 0;
    std::string ran;
    std::string busyReports;
};

TEST_F(Jobs, ShareSlicesByWeightUntilTheyAreDone) {
    slicesPerJob = 50;
    Start(kLight);
    Start(kHeavy);
    EXPECT_EQ(ran, "");
    Run(50);
    EXPECT_EQ(std::ranges::count(ran, kHeavy), 40);
    Run();
    EXPECT_EQ(ran.size(), 100u);
    EXPECT_EQ(busyReports, "+-");
}

TEST_F(Jobs, OnlySlowOnesPauseAndOnlyUnderLoad) {
    slicesPerJob = 5;
    ZOK_JOB_SetCpuOverloadState(lib, 3);
    Start(kSlow);
    Start(kLight);
    Run();
    // In state 3 the slow job rests 240 ms after its slice: nothing at 239, one slice at 240. The
    // light job has run its five without a rest.
    TickAfter(239);
    EXPECT_EQ(ran, "slllll");
    TickAfter(1);
    EXPECT_EQ(ran, "sllllls");

    aboveThreshold = true;
    ZOK_JOB_SetCpuOverloadState(lib, 0);
    TickAfter(100);
    EXPECT_EQ(ran, "slllllss");

    aboveThreshold = false;
    TickAfter(0);
    EXPECT_EQ(ran, "slllllssss");
}

TEST_F(Jobs, TheTickReplacesALostTrigger) {
    Start(kLight);
    triggers = 0;
    TickAfter(50);
    EXPECT_EQ(ran, "lll");
}

TEST_F(Jobs, ASliceMayDeleteItsOwnJob) {
    // Process still returns 1 after the delete, yet no second slice may follow and the idle report
    // must still come.
    deleteInSlice = true;
    Start(kLight);
    Run();
    EXPECT_EQ(ran, "l");
    EXPECT_EQ(busyReports, "+-");
}

}  // namespace
