// The MPLS identity of the router and the MPLS default data, as the configuration sets them.
#include "config/views.h"
#include "frame/jobs.h"
#include "store/crc.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

constexpr uint32_t kLsrId = 0x0a000001;

class MplsSite : public MasterComponentTest {
protected:
    // A CRC interface gives the CRC-BFD job something to do, so that it is created when asked for.
    MplsSite() { TNQ_CreateCrcIfCb(7, ctx); }

    Result Update(uint32_t lsrId, uint8_t mtuIndependent) {
        return TNQ_ProcMplsSiteUpdate({.uiMplsLsrId = lsrId, .ucMtuIndependentFlag = mtuIndependent}, ctx);
    }
    bool CrcBfdJobRuns() { return TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_CREATE_CRC_BFD, ctx), ctx) != nullptr; }
    void EndCrcBfdJob() { TNQ_DelJobByKey(TNQ_OwnJobKey(TNQ_JOB_TYPE_CREATE_CRC_BFD, ctx), ctx); }

    template <class Record>
    void Configure(const Record& record, QOB_OP_E opCode) {
        config.Update({Atom::Of(record, opCode)});
        Settle();
    }
};

// Only an LSR id that is new and not 0 starts the CRC-BFD job; every one is stored.
TEST_F(MplsSite, ANewLsrIdStartsTheCrcBfdJob) {
    EXPECT_EQ(ctx.self.LsrID, 0xFFFFFFFFU) << "none after construction";
    EXPECT_EQ(Update(kLsrId, 0), TNQ_OK);
    EXPECT_EQ(ctx.self.LsrID, kLsrId);
    EXPECT_TRUE(CrcBfdJobRuns());
    EndCrcBfdJob();

    Update(kLsrId, 0);
    EXPECT_FALSE(CrcBfdJobRuns()) << "the same LSR id";
    Update(0, 0);
    EXPECT_EQ(ctx.self.LsrID, 0U);
    EXPECT_FALSE(CrcBfdJobRuns()) << "LSR id 0";
}

// A delete ends the job, clears the flag without marking a change, and takes the record's LSR id.
TEST_F(MplsSite, ADeleteTakesTheLsrIdOfItsRecord) {
    Update(kLsrId, 1);
    ASSERT_TRUE(CrcBfdJobRuns());
    ASSERT_EQ(ctx.config.ucMtuIndependentChgFlag, MtuFlagChange::Pending);
    ctx.config.ucMtuIndependentChgFlag = MtuFlagChange::Applied;

    EXPECT_EQ(TNQ_ProcMplsSiteDelete({.uiMplsLsrId = 0x0b000001, .ucMtuIndependentFlag = 1}, ctx), TNQ_OK);
    EXPECT_FALSE(CrcBfdJobRuns());
    EXPECT_EQ(ctx.self.LsrID, 0x0b000001U);
    EXPECT_EQ(ctx.config.ucMtuIndependentFlag, 0);
    EXPECT_EQ(ctx.config.ucMtuIndependentChgFlag, MtuFlagChange::Applied);
}

// The standby keeps the identity and marks a changed flag, but starts nothing.
TEST_F(MplsSite, TheStandbyKeepsTheIdentityButStartsNothing) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    Update(kLsrId, 1);
    EXPECT_EQ(ctx.self.LsrID, kLsrId);
    EXPECT_EQ(ctx.config.ucMtuIndependentFlag, 1);
    EXPECT_EQ(ctx.config.ucMtuIndependentChgFlag, MtuFlagChange::Pending);
    EXPECT_FALSE(CrcBfdJobRuns());

    const std::array<uint8_t, 16> routerId{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    EXPECT_EQ(TNQ_ProcTEIpv6GlobalUpdate({.aucTeIpv6LsrId = routerId}, ctx), TNQ_OK);
    EXPECT_EQ(ctx.config.aucTeIpv6LsrId, routerId);
    EXPECT_EQ(ctx.self.LsrID, kLsrId) << "the IPv6 router id leaves the IPv4 one";
    EXPECT_EQ(ctx.config.ucMtuIndependentFlag, 1);
}

// The three attributes kept take the value, or its low byte for the flags; a delete clears them.
TEST_F(MplsSite, DefaultDataKeepsItsThreeAttributes) {
    Configure(cfgi::MplsDefaultRecord{.enAttribute = 2, .uiDefaultValue = 0x102}, QOB_OP_ADD);
    Configure(cfgi::MplsDefaultRecord{.enAttribute = 14, .uiDefaultValue = 0x101}, QOB_OP_SET);
    Configure(cfgi::MplsDefaultRecord{.enAttribute = 16, .uiDefaultValue = 0x201}, QOB_OP_UPDATE);
    Configure(cfgi::MplsDefaultRecord{.enAttribute = 3, .uiDefaultValue = 9}, QOB_OP_ADD);
    EXPECT_EQ(ctx.config.uiDownloadXcType, 0x102U);
    EXPECT_EQ(ctx.config.ucCrStaticPhyStateFlag, 1);
    EXPECT_EQ(ctx.config.ucTransitStatisticFlag, 1);

    Configure(cfgi::MplsDefaultRecord{.enAttribute = 14, .uiDefaultValue = 0x101}, QOB_OP_DELETE);
    EXPECT_EQ(ctx.config.ucCrStaticPhyStateFlag, 0);
    EXPECT_EQ(ctx.config.uiDownloadXcType, 0x102U);

    EXPECT_EQ(TNQ_ProcRestoreMplsDefaultData({.enAttribute = 14, .uiDefaultValue = 0x301}, ctx), TNQ_OK);
    EXPECT_EQ(ctx.config.ucCrStaticPhyStateFlag, 1) << "at restore too";
}

}  // namespace
