// Period verification, as TEM and RSVP see it.
#include "tests/support/router_test.h"

using namespace sim;

namespace {

// TEM and RSVP take part in verification as the system-verification view says: one at a time in state 1,
// all together at each period in state 2.
class PeriodVerification : public WorkingRouterTest {
protected:
    explicit PeriodVerification(uint8_t clientState = 1) {
        for (auto producer : {cfgi::kTem, cfgi::kRsvp}) {
            config.Update({Atom::Of(cfgi::SysVerifyRecord{
                .ProducerType = producer, .ConsumerType = cfgi::kTnq, .CurrentState = clientState})});
        }
        Settle();
        Advance(40s);
    }

    size_t Verifications() const { return tem.verifications + rsvp.verifications; }

    void Configure(uint32_t enable, uint32_t periodSeconds, QOB_OP_E opCode = QOB_OP_ADD) {
        config.Update({Atom::Of(cfgi::PeriodVerifyRecord{.enable = enable, .periodSeconds = periodSeconds}, opCode)});
        Settle();
    }
};

TEST_F(PeriodVerification, TheClientsAreVerified30sAfterItIsOnAndThenOnceAPeriod) {
    const size_t before = Verifications();
    Configure(1, 100);
    Advance(29s);
    const size_t early = Verifications();
    Advance(2s);
    EXPECT_GT(Verifications(), early) << "30 s after it is on";
    EXPECT_LE(early, before + 1) << "at most the periodic one, at random in the first period";

    const size_t tem1 = tem.verifications;
    const size_t rsvp1 = rsvp.verifications;
    Advance(1000s);
    // Each period starts one, and the end of each gives the next client its turn 30 s later.
    EXPECT_GE(tem.verifications + rsvp.verifications, tem1 + rsvp1 + 10);
    EXPECT_GT(tem.verifications, tem1);
    EXPECT_GT(rsvp.verifications, rsvp1) << "each client has its turn";

    Configure(0, 100, QOB_OP_SET);
    const size_t off = Verifications();
    Advance(500s);
    EXPECT_EQ(Verifications(), off) << "switched off";
}

TEST_F(PeriodVerification, ADeleteStopsIt) {
    Configure(1, 60);
    Advance(31s);
    config.Update({Atom::Of(cfgi::PeriodVerifyRecord{}, QOB_OP_DELETE)});
    Settle();
    const size_t deleted = Verifications();
    Advance(600s);
    EXPECT_EQ(Verifications(), deleted);
}

// A period of 0 seconds re-arms the timer after a second, not at once: the router comes to rest between.
TEST_F(PeriodVerification, APeriodOfNoSecondsVerifiesOnceASecondAtMost) {
    const size_t before = Verifications();
    Configure(1, 0);
    EXPECT_NO_THROW(Advance(60s));
    EXPECT_GT(Verifications(), before);
    EXPECT_LE(Verifications(), before + 60);
}

class WholeVerification : public PeriodVerification {
protected:
    WholeVerification() : PeriodVerification(2) {}
};

// The first period ends at random within it; each later one a period after the one before.
TEST_F(WholeVerification, EachPeriodAsksEveryClientOnce) {
    const size_t tem0 = tem.verifications, rsvp0 = rsvp.verifications;
    Configure(1, 45);
    Advance(45s);
    EXPECT_EQ(tem.verifications, tem0 + 1);
    EXPECT_EQ(rsvp.verifications, rsvp0 + 1) << "both in the same period, and not again 30 s after it was on";
    Advance(450s);
    EXPECT_EQ(tem.verifications, tem0 + 11);
    EXPECT_EQ(rsvp.verifications, rsvp0 + 11);

    // The running timer is kept and takes the new period at its next expiry.
    Configure(1, 200);
    Advance(45s);
    const size_t tem1 = tem.verifications;
    Advance(1000s);
    EXPECT_EQ(tem.verifications, tem1 + 5);
    EXPECT_EQ(rsvp.verifications - rsvp0, tem.verifications - tem0);
}

}  // namespace
