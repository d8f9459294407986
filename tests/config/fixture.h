// The fixture of tests of the configuration's way in, and what they look for in a board's reports.
#pragma once

#include "tests/support/component_test.h"
#include "tnq/log.h"

// Also fails a test that leaves a select or a response open.
class ConfigTest : public ComponentTest {
protected:
    void TearDown() override {
        EXPECT_EQ(framework.selects.size(), 0u);
        EXPECT_EQ(framework.openResponses, 0u);
        ComponentTest::TearDown();
    }

    zok::ConfigTable& TableOf(uint32_t classId) { return framework.tables[QOB_TableOfClass(classId)]; }

    void FailAllocation(uint64_t n, MemClass memClass = MemClass::Config) {
        firstBoard.Platform().memory.FailAllocation(n, TNQ_MemHandleId(memClass));
    }

    void SwitchDebugOn() { ctx.debug.TnqDbgSwitch = Raw(DebugLevel::Error) | Raw(DebugLevel::Info); }

    size_t Printed(std::string_view text) { return Count(firstBoard.Reports().debug, text); }
    size_t Diagnosed(std::string_view text) { return Count(firstBoard.Reports().diagnostics, text); }

    size_t Kept(std::string_view text) const {
        return std::ranges::count_if(ctx.diag.lastErrors, [&](const LastError& error) {
            return std::string_view(error.text.c_str()).find(text) != std::string_view::npos;
        });
    }

    zok::ConfigFramework& framework = firstBoard.Platform().Service<zok::ConfigFramework>();

private:
    static size_t Count(const auto& records, std::string_view text) {
        return std::ranges::count_if(records, [&](const auto& record) { return record.text.find(text) != text.npos; });
    }
};
