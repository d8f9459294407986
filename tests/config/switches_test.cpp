// The global switches, verification and SR-TP remote labels, as the configuration sets them.
#include "config/switches.h"

#include "store/srtp.h"
#include "store/tools.h"
#include "tests/support/component_test.h"

using namespace sim;

namespace {

// Sends configuration records to the component and checks what they leave in ctx: switches,
// default rates, verification timers and SR-TP remote labels. Configure sends one record under an
// operation code and settles, and the expectations then read ctx directly. Within a test the state
// carries over from step to step, so the steps cannot be reordered. Where the answer itself
// matters, Answered returns the result of each atom instead. The standby test uses neither and
// calls the handler itself, after setting the role.
class GlobalSwitches : public MasterComponentTest {
protected:
    template <class Record>
    void Configure(const Record& record, QOB_OP_E opCode = QOB_OP_ADD) {
        // The answer is dropped here, so a refused record shows up only through the state that the
        // test checks next.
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
    // An add is enough for the switch of application 21, while the global one needed a set. Its 0
    // wins over the global 5.
    Configure(cfgi::TavuAppSwitchRecord{.applicationId = 21, .on = 0});
    EXPECT_FALSE(TNQ_TAVU_HealthCmdIsOpen(ctx));
    Configure(cfgi::TavuAppSwitchRecord{.applicationId = 22, .on = 1}, QOB_OP_SET);
    EXPECT_FALSE(TNQ_TAVU_HealthCmdIsOpen(ctx)) << "another application's switch";
    // The deleted record carries on = 0, yet diagnosis is open afterwards: the delete drops the
    // application's own switch and does not store its value.
    Configure(cfgi::TavuAppSwitchRecord{.applicationId = 21, .on = 0}, QOB_OP_DELETE);
    EXPECT_TRUE(TNQ_TAVU_HealthCmdIsOpen(ctx)) << "a delete follows the global switch again";
}

TEST_F(GlobalSwitches, SelfPingRatesAreTakenFromTheirSessionType) {
    cfgi::CarSpecRecord car{};
    // Type 51 leaves the default rates at 0, while type 50 below stores them. The record is
    // reused, so the cir of 1000 set here is the value expected after the type 50 set.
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
    // A value unlike the stored one is needed to tell an ignored delete from one that stores its
    // record again.
    car.cir = 9;
    Configure(car, QOB_OP_DELETE);
    EXPECT_EQ(ctx.config.uiDefaultCir, 1000U) << "a delete changes nothing";
}

TEST_F(GlobalSwitches, TheTeSiteIsStoredWhateverTheOperation) {
    Configure(cfgi::TeSiteRecord{.loopbackClTime = 7, .FrrSwitchDelayTime = 500});
    EXPECT_EQ(ctx.config.uiLoopbackClTime, 7U);
    EXPECT_TRUE(ctx.config.ucFrrDelayFlag);
    // The delete carries new values, and they are stored as an add would store them. The flag
    // follows the delay: 500 raises it and 0 clears it.
    Configure(cfgi::TeSiteRecord{.loopbackClTime = 9, .FrrSwitchDelayTime = 0}, QOB_OP_DELETE);
    EXPECT_EQ(ctx.config.uiLoopbackClTime, 9U);
    EXPECT_EQ(ctx.config.uiFrrSwitchDelayTime, 0U);
    EXPECT_FALSE(ctx.config.ucFrrDelayFlag);
}

TEST_F(GlobalSwitches, RepeatedPeriodsKeepOneTimer) {
    Configure(cfgi::PeriodVerifyRecord{.enable = 1, .periodSeconds = 100});
    const HOZUN_TIMER timer = ctx.timers.verify;
    // A handle of 0 means no timer. Without this assertion the later comparison could pass as 0
    // equal to 0.
    ASSERT_NE(timer, 0U);
    EXPECT_NE(ctx.timers.delayedVerify, 0U);
    Configure(cfgi::PeriodVerifyRecord{.enable = 1, .periodSeconds = 50}, QOB_OP_SET);
    EXPECT_EQ(ctx.timers.verify, timer);
    EXPECT_EQ(ctx.config.uiVerifyPeriod, 50U);
    // Enable 2 stops the periodic timer and clears the period, although the record still says 50
    // seconds. The enable value itself is kept as received.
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
    // The state is 0 here, so a delete handled like an add would clear the flag and be noticed.
    Configure(cfgi::SysVerifyRecord{.ProducerType = cfgi::kTem, .ConsumerType = cfgi::kTnq, .CurrentState = 0},
              QOB_OP_DELETE);
    EXPECT_EQ(ctx.peers.tem.ucSubVerifyFlag, 1) << "a delete changes nothing";
}

TEST_F(GlobalSwitches, GlobalBfdStoresItsSwitch) {
    Configure(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_SET);
    EXPECT_EQ(ctx.config.uiGlobalBfdEnable, 1U);
    // The record still says 1, but a delete stores 0 whatever value it carries.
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
    // The IPv6 address is partly filled on purpose: with tnltype 0 the label has to stay IPv4 even
    // so.
    record.ipv6IngressLsrId[0] = 0x20;
    Configure(record);
    const TNQ_SRTP_REMOTE_LABEL_CB_S* label = TNQ_SRTP_GetRemoteLabelCb(4000, ctx);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->remote.isIpv6);
    EXPECT_EQ(label->remote.ipv4Ingress, 0x02020202U);
    EXPECT_EQ(label->remote.tunnelId, 12U);
    record.RemoteTnlId = 13;
    Configure(record, QOB_OP_UPDATE);
    // The label is looked up again after the change, so the test does not rely on the earlier
    // pointer still being valid.
    EXPECT_EQ(TNQ_SRTP_GetRemoteLabelCb(4000, ctx)->remote.tunnelId, 13U) << "an update sets";
    Configure(record, QOB_OP_DELETE);
    EXPECT_EQ(TNQ_SRTP_GetRemoteLabelCb(4000, ctx), nullptr);
}

cfgi::SrTpRemoteLabelRecord Remote(uint32_t label, uint32_t tunnelId) {
    // The ingress address is the same for all labels, so the tunnel id alone decides whether two
    // of them name the same remote tunnel.
    return {.RemoteLabel = label, .ingressLsrId = 0x05050505, .RemoteTnlId = tunnelId};
}

// What each atom of one update is answered with.
std::vector<int32_t> Answered(ConfigPeer& config, std::vector<Atom> atoms) {
    // A missing answer gives an empty list. Each caller expects at least one result, so it fails
    // instead of passing unnoticed.
    const std::optional<ConfigAnswer> answer = config.Update(std::move(atoms));
    std::vector<int32_t> results;
    if (answer) {
        for (const ConfigAnswer::Outcome& outcome : answer->outcomes) results.push_back(outcome.result);
    }
    return results;
}

// A change of a remote label that would be refused is refused in the answer, so that the configuration does not
// keep it, and it changes nothing. It is judged against the labels as the changes before it in the same update
// leave them.
TEST_F(GlobalSwitches, ARemoteLabelThatWouldBeRefusedIsRefusedInTheAnswer) {
    const auto tunnelOf = [&](uint32_t label) -> std::optional<uint32_t> {
        // The tunnel id is copied out, and a label that is not held becomes nullopt, so one
        // comparison covers both cases.
        const TNQ_SRTP_REMOTE_LABEL_CB_S* held = TNQ_SRTP_GetRemoteLabelCb(label, ctx);
        return held ? std::optional(held->remote.tunnelId) : std::nullopt;
    };
    // Label 100 on tunnel 1 is what several refused changes below collide with.
    ASSERT_EQ(Answered(config, {Atom::Of(Remote(100, 1))}), std::vector{0});

    // The rows share one store and run in order. Accepted atoms stay in force, so 102 on tunnel 3,
    // 103 on 4 and 105 on 6 are still there for the checks after the loop. A new row must not
    // reuse these labels or tunnels by accident.
    const struct {
        const char* what;
        std::vector<Atom> atoms;
        std::vector<int32_t> answered;
    } kRefused[] = {
        {"label 0", {Atom::Of(Remote(0, 2))}, {1}},
        {"label all ones", {Atom::Of(Remote(TNQ_INVALID_LABEL, 2), QOB_OP_SET)}, {1}},
        {"a second label of a remote tunnel", {Atom::Of(Remote(101, 1))}, {1}},
        {"a second label of a remote tunnel, by an update", {Atom::Of(Remote(101, 1), QOB_OP_UPDATE)}, {1}},
        {"a delete through another remote tunnel", {Atom::Of(Remote(100, 2), QOB_OP_DELETE)}, {1}},
        {"a label moved onto a remote tunnel that another holds",
         {Atom::Of(Remote(102, 3)), Atom::Of(Remote(102, 1), QOB_OP_SET)},
         {0, 1}},
        {"a remote tunnel that a change before holds", {Atom::Of(Remote(103, 4)), Atom::Of(Remote(104, 4))}, {0, 1}},
        {"a delete through the remote tunnel that a change before left",
         {Atom::Of(Remote(105, 5)), Atom::Of(Remote(105, 6), QOB_OP_SET), Atom::Of(Remote(105, 5), QOB_OP_DELETE)},
         {0, 0, 1}},
    };
    for (const auto& refused : kRefused) {
        EXPECT_EQ(Answered(config, refused.atoms), refused.answered) << refused.what;
    }
    EXPECT_EQ(tunnelOf(100), 1U);
    EXPECT_EQ(tunnelOf(101), std::nullopt);
    EXPECT_EQ(tunnelOf(102), 3U);
    EXPECT_EQ(tunnelOf(104), std::nullopt);
    // Label 105 was added on tunnel 5 and set to 6, then its delete through 5 was refused. A
    // refusal does not undo the accepted atoms before it.
    EXPECT_EQ(tunnelOf(105), 6U);
    // Labels are indexed by label and by remote tunnel. Here both should hold 100, 102, 103 and
    // 105; a difference would mean that a change reached only one index.
    EXPECT_EQ(ctx.lsps.remoteLabelsByLabel.Size(), ctx.lsps.remoteLabelsByTunnel.Size());

    // Changes that free a remote tunnel before another label takes it, in one update.
    EXPECT_EQ(Answered(config, {Atom::Of(Remote(100, 1), QOB_OP_DELETE), Atom::Of(Remote(101, 1))}),
              (std::vector{0, 0}));
    // Each atom needs the one before it: 101 leaves tunnel 1 for 7, 103 then moves from 4 to 1,
    // and 106 takes the freed 4.
    EXPECT_EQ(Answered(config, {Atom::Of(Remote(101, 7), QOB_OP_SET), Atom::Of(Remote(103, 1), QOB_OP_SET),
                                Atom::Of(Remote(106, 4))}),
              (std::vector{0, 0, 0}));
    EXPECT_EQ(tunnelOf(100), std::nullopt);
    EXPECT_EQ(tunnelOf(101), 7U);
    EXPECT_EQ(tunnelOf(103), 1U);
    EXPECT_EQ(tunnelOf(106), 4U);
    // Label 100 went in the earlier update and tunnel 1 now belongs to 103, yet deleting it again
    // is answered with 0.
    EXPECT_EQ(Answered(config, {Atom::Of(Remote(100, 1), QOB_OP_DELETE)}), std::vector{0})
        << "a label that is not there is deleted";
}

class GlobalSwitchesOnStandby : public ComponentTest {};

// The promoted master runs the delete job then.
TEST_F(GlobalSwitchesOnStandby, AStandbyRemembersAGlobalBfdDelete) {
    // The role has to be set before the handler runs: the same delete on a master leaves the
    // pending flag false.
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    EXPECT_EQ(TNQ_ProcGlobalBfdCfg(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_ADD, ctx), TNQ_OK);
    EXPECT_FALSE(ctx.config.uiGlobalBfdDelPending);
    EXPECT_EQ(TNQ_ProcGlobalBfdCfg(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1}, QOB_OP_DELETE, ctx), TNQ_OK);
    EXPECT_TRUE(ctx.config.uiGlobalBfdDelPending);
    // The switch is cleared at once on the standby too; only the delete job is left pending.
    EXPECT_EQ(ctx.config.uiGlobalBfdEnable, 0U);
}

}  // namespace
