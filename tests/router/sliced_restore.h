// Stories of a standby that reads part of its stored configuration in slices of a job. Each runs on two routers
// of one kind: one lets every step settle, the other breaks into the standby's restore after a few slices, and
// the peers of both must end with the same tables. The routers derive from SlicedRestoreRouter and give what the
// stories need of them:
//
//     static constexpr size_t kSlicesBeforeTheBreak;  // slices of the standby's jobs before the break
//     Tables Tables();                                // what the peers hold, compared between the two
//     void Change();                                  // the story's changes of the configuration
//     void FailOver();                                // the master fails, and the new one settles
//     static void ExpectEnd(const Tables&);           // what the end must hold besides being the same
//
// and, where the break must fall inside some view, ExpectTheBreakInside().
#pragma once

#include <optional>

#include <gmock/gmock.h>

#include "sim/agreement/agreement.h"
#include "sim/router/router.h"

namespace sliced_restore {

class SlicedRestoreRouter : public sim::Router {
public:
    // Counts the slices of the standby's jobs from now on.
    void CountStandbySlices() {
        bus.observers.push_back([this](const sim::Envelope& message) {
            if (message.to == Standby().id && message.interface == Interface::Job && message.data.size() >= 4 &&
                message.data[3] == kJobTrigger) {
                ++standbySlices_;
            }
        });
    }

    // The standby starts work, and is stopped after `slices` slices of its jobs, or left to settle.
    void StartStandbyFor(std::optional<size_t> slices) {
        if (!Standby().IsConstructed()) {
            ASSERT_EQ(Standby().Construct(), 0);
        }
        standbySlices_ = 0;
        bus.Post(haAgent.Encode(Standby().id, MSG_HA_START_WORK, {Raw(sim::Role::Standby)}));
        if (!slices) return Settle();
        while (standbySlices_ < *slices) {
            ASSERT_TRUE(bus.Step()) << "the standby's restore ended early";
        }
        ExpectTheBreakInside();
    }

protected:
    virtual void ExpectTheBreakInside() {}

private:
    static constexpr uint8_t kJobTrigger = 251;

    size_t standbySlices_ = 0;
};

template <class R>
void ExpectSameEnd(R& sliced, R& atOnce) {
    const auto tables = atOnce.Tables();
    EXPECT_EQ(sliced.Tables(), tables);
    R::ExpectEnd(tables);
    EXPECT_THAT(sim::Disagreements(sliced), testing::IsEmpty());
    EXPECT_THAT(sim::Disagreements(atOnce), testing::IsEmpty());
    EXPECT_THAT(sliced.ShutDown(), testing::IsEmpty());
    EXPECT_THAT(atOnce.ShutDown(), testing::IsEmpty());
}

// The standby reads its restore to the end, the configuration changes, and the master fails.
template <class R>
void ChangeAndFailOverAfterTheRestore(R& atOnce) {
    atOnce.StartStandbyFor(std::nullopt);
    atOnce.Change();
    atOnce.FailOver();
}

// The configuration changes between two slices, then the master fails.
template <class R>
void ChangeThenFailOver() {
    R sliced;
    R atOnce;
    ChangeAndFailOverAfterTheRestore(atOnce);

    sliced.StartStandbyFor(R::kSlicesBeforeTheBreak);
    sliced.Change();
    sliced.FailOver();

    ExpectSameEnd(sliced, atOnce);
}

// The standby is promoted between two slices and reads the rest as master; the configuration changes after.
template <class R>
void FailOverThenChange() {
    R sliced;
    R atOnce;
    atOnce.StartStandbyFor(std::nullopt);
    atOnce.FailOver();
    atOnce.Change();

    sliced.StartStandbyFor(R::kSlicesBeforeTheBreak);
    sliced.FailOver();
    sliced.Change();

    ExpectSameEnd(sliced, atOnce);
}

// The standby is lost between two slices and starts again; then the configuration changes and the master fails.
template <class R>
void LoseTheStandbyThenChangeAndFailOver() {
    R sliced;
    R atOnce;
    ChangeAndFailOverAfterTheRestore(atOnce);

    sliced.StartStandbyFor(R::kSlicesBeforeTheBreak);
    sliced.LoseStandby();
    sliced.StartStandbyFor(std::nullopt);
    sliced.Change();
    sliced.FailOver();

    ExpectSameEnd(sliced, atOnce);
}

}  // namespace sliced_restore
