// The global switches, verification and SR-TP remote labels, as the configuration sets them.
#include "config/switches.h"

#include "store/srtp.h"
#include "store/tools.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

class GlobalSwitches : public MasterComponentTest {
protected:
    template <class Record>
    void Configure(const Record& record, QOB_OP_E opCode = QOB_OP_ADD) {
        config.Update({Atom::Of(record, opCode)});
        Settle();
    }
};

TEST_F(GlobalSwitches, HealthDiagnosisFollowsTheGlobalSwitchUnlessTnqHasItsOwn) {
    EXPECT_FALSE(TNQ_TAVU_HealthCmdIsOpen(ctx)) << "off after construction";
    Configure(cfgi::TavuSwitchRecord{.on = 5});
    EXPECT_FALSE(TNQ_TAVU_HealthCmdIsOpen(ctx)) << "only a set changes the global switch";
    Configure(cfgi::TavuSwitchRecord{.on = 5}, QOB_OP_SET);
    EXPECT_TRUE(TNQ_TAVU_HealthCmdIsOpen(ctx));
    Configure(cfgi::TavuAppSwitchRecord{.applicationId = 21, .on = 0});
    EXPECT_FALSE(TNQ_TAVU_HealthCmdIsOpen(ctx));
    Configure(cfgi::TavuAppSwitchRecord{.applicationId = 22, .on = 1}, QOB_OP_SET);
    EXPECT_FALSE(TNQ_TAVU_HealthCmdIsOpen(ctx)) << "another application's switch";
    Configure(cfgi::TavuAppSwitchRecord{.applicationId = 21, .on = 0}, QOB_OP_DELETE);
    EXPECT_TRUE(TNQ_TAVU_HealthCmdIsOpen(ctx)) << "a delete follows the global switch again";
}

TEST_F(GlobalSwitches, SelfPingRatesAreTakenFromTheirSessionType) {
    cfgi::CarSpecRecord car{};
    car.type = 51;
    car.cir = 1000;
    Configure(car);
    EXPECT_EQ(ctx.config.uiDefaultCir, 0U);
    car.type = 50;
    car.packetLength = 128;
    car.cbs = 2000;
    car.pir = 3000;
    car.pbs = 4000;
    Configure(car, QOB_OP_SET);
    EXPECT_EQ(ctx.config.uiDefaultCir, 1000U);
    EXPECT_EQ(ctx.config.uiDefaultCbs, 2000U);
    EXPECT_EQ(ctx.config.uiDefaultPir, 3000U);
    EXPECT_EQ(ctx.config.uiDefaultPbs, 4000U);
    EXPECT_EQ(ctx.config.usCarPktLen, 128);
    car.cir = 9;
    Configure(car, QOB_OP_DELETE);
    EXPECT_EQ(ctx.config.uiDefaultCir, 1000U) << "a delete changes nothing";
}

TEST_F(GlobalSwitches, TheTeSiteIsStoredWhateverTheOperation) {
    Configure(cfgi::TeSiteRecord{.loopbackClTime = 7, .FrrSwitchDelayTime = 500});
    EXPECT_EQ(ctx.config.uiLoopbackClTime, 7U);
    EXPECT_TRUE(ctx.config.ucFrrDelayFlag);
    Configure(cfgi::TeSiteRecord{.loopbackClTime = 9, .FrrSwitchDelayTime = 0}, QOB_OP_DELETE);
    EXPECT_EQ(ctx.config.uiLoopbackClTime, 9U);
    EXPECT_EQ(ctx.config.uiFrrSwitchDelayTime, 0U);
    EXPECT_FALSE(ctx.config.ucFrrDelayFlag);
}

TEST_F(GlobalSwitches, RepeatedPeriodsKeepOneTimer) {
    Configure(cfgi::PeriodVerifyRecord{.enable = 1, .periodSeconds = 100});
    const HOZUN_TIMER timer = ctx.timers.verify;
    ASSERT_NE(timer, 0U);
    EXPECT_NE(ctx.timers.delayedVerify, 0U);
    Configure(cfgi::PeriodVerifyRecord{.enable = 1, .periodSeconds = 50}, QOB_OP_SET);
    EXPECT_EQ(ctx.timers.verify, timer);
    EXPECT_EQ(ctx.config.uiVerifyPeriod, 50U);
    Configure(cfgi::PeriodVerifyRecord{.enable = 2, .periodSeconds = 50}, QOB_OP_SET);
    EXPECT_EQ(ctx.timers.verify, 0U);
    EXPECT_EQ(ctx.config.uiVerifyPeriod, 0U);
    EXPECT_EQ(ctx.config.ucPeriodVerifyEnable, 2);
}

TEST_F(GlobalSwitches, SystemVerificationIsRecordedForItsProducer) {
    Configure(cfgi::SysVerifyRecord{.ProducerType = cfgi::kTem, .ConsumerType = cfgi::kResm, .CurrentState = 1});
    EXPECT_EQ(ctx.peers.tem.ucSubVerifyFlag, 0) << "TNQ is not the consumer";
    EXPECT_EQ(ctx.timers.delayedVerify, 0U);
    Configure(cfgi::SysVerifyRecord{.ProducerType = cfgi::kTem, .ConsumerType = cfgi::kTnq, .CurrentState = 1});
    EXPECT_EQ(ctx.peers.tem.ucSubVerifyFlag, 1);
    EXPECT_NE(ctx.timers.delayedVerify, 0U) << "a verification follows";
    Configure(cfgi::SysVerifyRecord{.ProducerType = cfgi::kTem, .ConsumerType = cfgi::kTnq, .CurrentState = 0},
              QOB_OP_DELETE);
    EXPECT_EQ(ctx.peers.tem.ucSubVerifyFlag, 1) << "a delete changes nothing";
}

TEST_F(GlobalSwitches, GlobalBfdStoresItsSwitch) {
    Configure(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_SET);
    EXPECT_EQ(ctx.config.uiGlobalBfdEnable, 1U);
    Configure(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_DELETE);
    EXPECT_EQ(ctx.config.uiGlobalBfdEnable, 0U);
    EXPECT_FALSE(ctx.config.uiGlobalBfdDelPending) << "the master acts at once";
}

TEST_F(GlobalSwitches, AnSrTpRemoteLabelKeepsTheAddressOfItsFamily) {
    cfgi::SrTpRemoteLabelRecord record{};
    record.RemoteLabel = 4000;
    record.ingressLsrId = 0x02020202;
    record.RemoteTnlId = 12;
    record.tnltype = 0;
    record.ipv6IngressLsrId[0] = 0x20;
    Configure(record);
    const TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_GetRemoteLabelCb(4000, ctx);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->remote.isIpv6);
    EXPECT_EQ(label->remote.ipv4Ingress, 0x02020202U);
    EXPECT_EQ(label->remote.tunnelId, 12U);
    record.RemoteTnlId = 13;
    Configure(record, QOB_OP_UPDATE);
    EXPECT_EQ(TNQ_SRTP_GetRemoteLabelCb(4000, ctx)->remote.tunnelId, 13U) << "an update sets";
    Configure(record, QOB_OP_DELETE);
    EXPECT_EQ(TNQ_SRTP_GetRemoteLabelCb(4000, ctx), nullptr);
}

class GlobalSwitchesOnStandby : public ComponentTest {};

// The promoted master runs the delete job then.
TEST_F(GlobalSwitchesOnStandby, AStandbyRemembersAGlobalBfdDelete) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    EXPECT_EQ(TNQ_ProcGlobalBfdCfg(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_ADD, ctx), TNQ_OK);
    EXPECT_FALSE(ctx.config.uiGlobalBfdDelPending);
    EXPECT_EQ(TNQ_ProcGlobalBfdCfg(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_DELETE, ctx), TNQ_OK);
    EXPECT_TRUE(ctx.config.uiGlobalBfdDelPending);
    EXPECT_EQ(ctx.config.uiGlobalBfdEnable, 0U);
}

}  // namespace
