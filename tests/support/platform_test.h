// The fixture of the platform's own tests: a current board with a memory handle, and no component.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/reports.h"
#include "sim/router/bus.h"
#include "tests/support/hex.h"

class PlatformTest : public testing::Test {
protected:
    static constexpr uint32_t kComponentId = 0x8101;
    static constexpr uint32_t kHandleId = 7;

    // As a host does before the first call, the board's first region is mapped before the first handle.
    PlatformTest() {
        board.memory.MapRegionAhead();
        ZOK_HandleInitialize_Ex(kComponentId, kHandleId, 0, 0, memory);
    }

    void TearDown() override {
        EXPECT_EQ(board.memory.DescribeLive(), "");
        EXPECT_THAT(board.Service<zok::Reports>().assertions, testing::IsEmpty());
    }

    sim::Bus bus;
    zok::Board board{kComponentId, bus.clock, bus};
    const zok::Board::Scope scope{board};
    ZOK_MEM_HANDLE memory = nullptr;
};
