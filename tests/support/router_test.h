// The fixture of tests that drive the component from outside. It is the simulated router, so a test
// speaks of `bus`, `Master()` and the peers directly.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/board_capability.h"
#include "sim/router/router.h"
#include "tests/support/hex.h"

using namespace std::chrono_literals;

// Nothing is constructed yet. Fails a test that ends with an assertion report it did not take
// (ControlBoard::TakeFaults), or with blocks left in a memory handle after destruction.
class RouterTest : public testing::Test, public sim::Router {
protected:
    void TearDown() override { EXPECT_THAT(ShutDown(), testing::IsEmpty()); }

    // Both boards can restart the component in place, so a master keeps a backup database. Ask before starting.
    void SupportSoftReset() {
        for (sim::ControlBoard* board : {&firstBoard, &secondBoard}) {
            board->Platform().Service<zok::BoardCapability>() = {.hasSoftResetQuery = true, .supportsSoftReset = true};
        }
    }
};

enum class SoftReset : bool { Unsupported = false, Supported = true };

// The first board works as the master. It knows no peer yet.
class MasterTest : public RouterTest {
protected:
    MasterTest() { StartMaster(); }
};

// Every peer is there and in step, and the clients may ask. There is no standby until StartStandby().
class WorkingRouterTest : public RouterTest {
protected:
    explicit WorkingRouterTest(::SoftReset softReset = ::SoftReset::Unsupported) {
        if (softReset == ::SoftReset::Supported) SupportSoftReset();
        StartAll();
    }
};
