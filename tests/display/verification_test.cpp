// The display of the verifications finished with TEM and RSVP, as the configuration framework asks for it.
#include <gmock/gmock.h>

#include "tests/support/component_test.h"
#include "tnq/log.h"
#include "tnq/wire/display_classes.h"

namespace {

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks what a display query returns for the verification cycles kept with each peer. The tests
// write cycles straight into a peer's log with Finish, choose the current slot through
// verifyLogSlot, and then query with Shown, so the result depends on the logs, that slot and the
// work mode in ctx. VerifyRecord lays out one reply record field by field, and its size has to
// match for the later fields to be read from the right place.
struct VerifyRecord {
    static constexpr uint32_t kClassId = CLASSID_DIMDYN_TNQVEFINFO;
    be32 mark;
    be32 peerKind;
    char ownRole[50];
    be32 ownPid;
    char peerRole[50];
    be32 peerPid;
    be16 beginYear;
    uint8_t begin[5];
    be16 endYear;
    uint8_t endMonth;
    uint8_t end[4];
    be32 tunnels[4];
    be32 groups[4];
    be32 egressOam[4];
    be32 associated[4];
    be32 inSegments[4];
    be32 outSegments[4];
    be32 leaves[4];
    be32 lsps[4];
};
// The fields up to end take 4+4+50+4+50+4+2+5+2+1+4 = 130 bytes, and the eight arrays of four be32
// take 16 each, 128 together. Padding anywhere would change the sum and shift the fields after it.
static_assert(sizeof(VerifyRecord) == 258);

class VerificationDisplay : public WorkingComponentTest {
protected:
    // Starting work smoothed with both clients; those cycles are forgotten.
    VerificationDisplay() {
        // A peer may have no log, hence the check. Only the logs are emptied here; verifyLogSlot
        // keeps its value, so each test sets it itself.
        for (TNQ_COMP_INFO_S* peer : std::array<TNQ_COMP_INFO_S*, 2>{&ctx.peers.tem, &*ctx.peers.rsvp.begin()}) {
            if (peer->verifyLog) *peer->verifyLog = {};
        }
    }

    // A finished cycle in the slot, told apart by its year and its counts.
    static void Finish(TNQ_COMP_INFO_S& peer, size_t slot, uint16_t year) {
        // Needs a peer that has a log. Both tunnels and lsps are filled whatever the peer, so a
        // test can see that the display leaves out the set that does not belong to that peer.
        TNQ_PEER_SMOOTH_RECORD_S& record = peer.verifyLog->slots.at(slot);
        record.begin = {.year = year, .month = 3};
        record.end = {.year = year, .month = 3, .second = 9};
        record.tunnels = {.verified = year, .added = 1, .modified = 2, .deleted = 3};
        record.lsps = {.verified = year, .added = 4, .modified = 5, .deleted = 6};
    }

    std::vector<VerifyRecord> Shown(std::vector<Condition> conditions) {
        return config.Display<VerifyRecord>(Atom::Query(CLASSID_DIMDYN_TNQVEFINFO, std::move(conditions)));
    }

    // Keeps the order of the records, so one comparison covers both which cycles are shown and
    // their order.
    static std::vector<uint32_t> Years(const std::vector<VerifyRecord>& records) {
        std::vector<uint32_t> years;
        for (const VerifyRecord& record : records) years.push_back(record.beginYear);
        return years;
    }
};

TEST_F(VerificationDisplay, ShowsFinishedCyclesNewestFirstWithoutTheCurrentSlot) {
    TNQ_COMP_INFO_S& tem = ctx.peers.tem;
    ASSERT_NE(tem.verifyLog, nullptr);
    for (size_t slot = 0; slot < tem.verifyLog->slots.size(); ++slot) Finish(tem, slot, 2000 + slot);
    tem.verifyLog->slots[1].end.month = 0;  // begun, not ended
    tem.verifyLogSlot = 3;

    // The value is read by its width, whichever that is.
    for (const Condition& condition : {Condition{1, be32{2}}, Condition{1, uint8_t{2}}, Condition{9, be16{2}}}) {
        const std::vector<VerifyRecord> shown = Shown({condition});
        // The log has slots 0 to 10. With slot 3 current, the walk goes back from 2, passes over 1
        // because its end month is 0, shows 0, wraps to 10 and stops at 4.
        EXPECT_THAT(Years(shown), ElementsAre(2002, 2000, 2010, 2009, 2008, 2007, 2006, 2005, 2004));
        ASSERT_FALSE(shown.empty());
        const VerifyRecord& record = shown[0];
        EXPECT_EQ(record.mark, 2U);
        EXPECT_EQ(record.peerKind, 0U);
        EXPECT_EQ(std::string_view(record.ownRole), "LSP Manager");
        EXPECT_EQ(record.ownPid, ctx.self.TnqPid);
        EXPECT_EQ(std::string_view(record.peerRole), "Tunnel Manager");
        EXPECT_EQ(record.peerPid, tem.pid);
        EXPECT_EQ(record.endMonth, 3);
        EXPECT_EQ(record.end[3], 9);
        EXPECT_THAT(record.tunnels, ElementsAre(2002, 1, 2, 3));
        EXPECT_THAT(record.lsps, ElementsAre(0, 0, 0, 0)) << "a TEM record has no RSVP counts";
    }
}

TEST_F(VerificationDisplay, ShowsEachRsvpInstanceAfterTem) {
    TNQ_RSVP_INFO_S& rsvpPeer = *ctx.peers.rsvp.begin();
    ASSERT_NE(rsvpPeer.verifyLog, nullptr);
    rsvpPeer.verifyLogSlot = 0;
    // Slot 10 is the one before slot 0, so this cycle is found only if the walk wraps round.
    Finish(rsvpPeer, 10, 1999);
    Finish(rsvpPeer, 0, 1998);  // the current slot

    const std::vector<VerifyRecord> shown = Shown({{1, be32{2}}});
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].peerKind, 1U);
    EXPECT_EQ(std::string_view(shown[0].peerRole), "RSVP-TE");
    EXPECT_EQ(shown[0].peerPid, rsvpPeer.pid);
    EXPECT_THAT(shown[0].lsps, ElementsAre(1999, 4, 5, 6));
    EXPECT_THAT(shown[0].tunnels, ElementsAre(0, 0, 0, 0));
}

TEST_F(VerificationDisplay, AnswersNothingButToOneConditionOfTwoOnTheMaster) {
    Finish(ctx.peers.tem, 0, 2001);
    ctx.peers.tem.verifyLogSlot = 1;
    // Proves that there is a cycle to show, so the empty answers below come from the query or the
    // work mode.
    ASSERT_EQ(Shown({{1, be32{2}}}).size(), 1U);

    // Another value in a single condition gives an empty answer without an error. No condition and
    // two conditions are each counted as one, which makes kept + 2.
    const uint32_t kept = ctx.diag.errorCounts[Raw(ErrorType::ConfigFramework)];
    EXPECT_THAT(Shown({{1, be32{1}}}), IsEmpty());
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::ConfigFramework)], kept);
    EXPECT_THAT(Shown({}), IsEmpty());
    EXPECT_THAT(Shown({{1, be32{2}}, {1, be32{2}}}), IsEmpty());
    EXPECT_EQ(ctx.diag.errorCounts[Raw(ErrorType::ConfigFramework)], kept + 2);

    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    EXPECT_THAT(Shown({{1, be32{2}}}), IsEmpty());
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
}

}  // namespace
