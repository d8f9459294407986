// The interface manager and the TE links, as the manager, the configuration and the standby see them.
#include "channels/ifm.h"

#include <numeric>

#include "config/views.h"
#include "frame/jobs.h"
#include "store/interface.h"
#include "tests/support/component_test.h"
#include "tnq/interface.h"
#include "tnq/state/memory.h"

using namespace sim;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr uint32_t kFirstLink = 21;
constexpr uint32_t kSecondLink = 22;
const std::set<uint16_t> kWithoutCrc{Ifm::kMtu, Ifm::kAddress, Ifm::kState, Ifm::kGroupId};
const std::set<uint16_t> kWithCrc{Ifm::kMtu, Ifm::kAddress, Ifm::kState, Ifm::kGroupId, Ifm::kCrc};

// The information TLVs that a subscribe or an unsubscribe names, in order.
std::vector<uint16_t> NamedTlvs(const std::vector<uint8_t>& message) {
    std::vector<uint16_t> types;
    const uint8_t count = message[IFM_HEAD_LENGTH];
    for (size_t i = 0; i < count; ++i) types.push_back(Load<be16>(message, IFM_HEAD_LENGTH + 4 + 4 * i));
    return types;
}

class InterfaceManager : public RouterTest {
protected:
    InterfaceManager() {
        StartMaster();
        StartIfm();
    }

    TNQ_LOCAL_S& Ctx() { return ContextOf(Master()); }
    const TNQ_IF_CB_S* IfCb(uint32_t ifIndex) { return Ctx().lsps.interfaces.Find(ifIndex); }

    std::vector<std::vector<uint8_t>> SentOfType(uint8_t type) const {
        std::vector<std::vector<uint8_t>> sent;
        for (const auto& message : ifm.received) {
            if (message[3] == type) sent.push_back(message);
        }
        return sent;
    }

    void EnableLinks(uint32_t first, uint32_t count) {
        for (uint32_t done = 0; done < count;) {
            std::vector<Atom> atoms;
            for (; done < count && atoms.size() < 100; ++done) {
                atoms.push_back(Atom::Of(
                    cfgi::TeLinkRecord{.ifIndex = first + done, .mainIfIndex = first + done, .mplsTeEnable = 1}));
            }
            config.Update(atoms);
        }
        Settle();
    }

    size_t LastErrorsWith(std::string_view text) {
        return std::ranges::count_if(Ctx().diag.lastErrors, [&](const LastError& error) {
            return std::string_view(error.text.c_str()).find(text) != std::string_view::npos;
        });
    }
};

TEST_F(InterfaceManager, RegistersBothWaysAndSubscribesTheTeLinksOfEveryPhysicalType) {
    EXPECT_TRUE(ifm.IsRegistered());
    EXPECT_EQ(ifm.registerAnswers, 1U);
    EXPECT_TRUE(ifm.SubscribesTeLinks());
    EXPECT_EQ(Ctx().peers.ifm.state, IFM_STATE_AVAILABLE | IFM_STATE_REGISTERED | IFM_STATE_REGISTER_ANSWERED);

    const auto registers = SentOfType(IFM_MSG_REGISTER);
    ASSERT_EQ(registers.size(), 2U);
    EXPECT_EQ(registers[0][IFM_FLAGS_OFFSET] & IFM_ANSWER_FLAG, 0);
    // The answer to the manager's own registration carries its number.
    EXPECT_EQ(registers[1][IFM_FLAGS_OFFSET] & IFM_ANSWER_FLAG, IFM_ANSWER_FLAG);
    EXPECT_EQ(Load<be32>(registers[1], IFM_TRANS_NUM_OFFSET), ifm.lastGreeting);
}

// The road of a TE link: enabled, told its data, changed, given a CRC threshold and deleted.
TEST_F(InterfaceManager, ATeLinkSubscribesItsDataFollowsItAndUnsubscribesAllWhenDeleted) {
    StartStandby();
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    config.ChangeTeLink(kSecondLink, QOB_OP_ADD);
    Settle();

    EXPECT_EQ(ifm.Subscribed(kFirstLink), kWithoutCrc);
    EXPECT_EQ(ifm.Subscribed(kSecondLink), kWithoutCrc);
    const auto subscribes = SentOfType(IFM_MSG_SUBSCRIBE);
    ASSERT_FALSE(subscribes.empty());
    EXPECT_THAT(NamedTlvs(subscribes.back()), ElementsAre(Ifm::kMtu, Ifm::kAddress, Ifm::kState, Ifm::kGroupId));

    const TNQ_IF_CB_S* link = IfCb(kFirstLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Mtu, 1500U);
    EXPECT_EQ(link->IfState, TNQ_IF_STATE_UP);
    for (IfmSubscriptionState state : {link->MtuFsm, link->IpFsm, link->StateFsm, link->GrpIdFsm}) {
        EXPECT_EQ(state, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);
    }
    EXPECT_EQ(link->CrcFsm, TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED);
    // The standby was told of the data.
    const TNQ_IF_CB_S* backup = ContextOf(Standby()).lsps.interfaces.Find(kFirstLink);
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->Mtu, 1500U);

    Ifm::Port down = ifm.At(kFirstLink);
    down.state = 2;
    ifm.Change(kFirstLink, down);
    Settle();
    EXPECT_EQ(ifm.realUpdatesEchoed, 1U);
    EXPECT_EQ(IfCb(kFirstLink)->IfState, 2);
    EXPECT_EQ(LastErrorsWith("Ifm notify intf down"), 1);

    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 5, 8);
    EXPECT_TRUE(ifm.Subscribed(kFirstLink).contains(Ifm::kCrc));
    EXPECT_EQ(IfCb(kFirstLink)->CrcFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);

    config.ChangeTeLink(kSecondLink, QOB_OP_DELETE);
    EXPECT_EQ(IfCb(kSecondLink), nullptr);
    EXPECT_THAT(ifm.Subscribed(kSecondLink), IsEmpty());
    const auto unsubscribes = SentOfType(IFM_MSG_UNSUBSCRIBE);
    ASSERT_EQ(unsubscribes.size(), 1U);
    EXPECT_THAT(NamedTlvs(unsubscribes[0]),
                ElementsAre(Ifm::kCrc, Ifm::kMtu, Ifm::kAddress, Ifm::kState, Ifm::kGroupId));

    // Nothing is left to resend.
    const size_t sent = ifm.received.size();
    Advance(30s);
    EXPECT_EQ(ifm.received.size(), sent);
}

// A value shorter than its field is taken for none, and leaves what was there.
TEST_F(InterfaceManager, ATruncatedValueChangesNothingButIsTakenAsAnAnswer) {
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    Settle();
    for (uint16_t tlv : {Ifm::kMtu, Ifm::kState, Ifm::kGroupId}) {
        ifm.SendRaw(IFM_ComposeRealUpdate(100 + tlv, {{IFM_KEY_IFINDEX, kFirstLink, {tlv, {0x05, 0xDC}}}}));
    }
    Settle();
    const TNQ_IF_CB_S* link = IfCb(kFirstLink);
    EXPECT_EQ(link->Mtu, 1500U);
    EXPECT_EQ(link->IfState, TNQ_IF_STATE_UP);
    EXPECT_EQ(link->IfGroupId, 0U);
    EXPECT_EQ(link->MtuFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);
}

// The echo of a real update copies the stated length, so a message shorter than it says is refused whole.
TEST_F(InterfaceManager, AMessageShorterThanItsLengthIsRefusedAndNotEchoed) {
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    Settle();
    const uint32_t errors = Ctx().peers.ifm.counters.decodeErrors;
    auto update = IFM_ComposeRealUpdate(7, {{IFM_KEY_IFINDEX, kFirstLink, {Ifm::kMtu, {0, 0, 0x23, 0x28}}}});
    Store(Buffer(update), 0, be16(update.size() + 200));
    const size_t echoesBefore = SentOfType(IFM_MSG_REAL_UPDATE).size();
    ifm.SendRaw(update);
    ifm.SendRaw({0x00, 0x10, 0x00});
    Settle();
    EXPECT_EQ(SentOfType(IFM_MSG_REAL_UPDATE).size(), echoesBefore);
    EXPECT_EQ(IfCb(kFirstLink)->Mtu, 1500U);
    EXPECT_EQ(Ctx().peers.ifm.counters.decodeErrors, errors + 2);
}

// A batch update finishes the last interface it names, whatever its key and whether or not its records carry
// information. Finished while its data have not come, the interface asks for them again at once, and the
// manager's answer subscribes it; an interface that a batch does not finish waits for its subscribe to be
// sent again.
TEST_F(InterfaceManager, TheEndOfABatchUpdateFinishesTheLastInterfaceItNames) {
    const std::vector<IFM_INFO_S> none;
    const std::vector<IFM_INFO_S> noTeLink{{Ifm::kTeLink, {}}};
    const struct {
        const char* batch;
        uint16_t keyType;
        std::vector<IFM_RECORD_S> records;
        bool finished;
    } cases[] = {
        {"by ifindex, without information", IFM_KEY_IFINDEX, {{kSecondLink, none}, {kFirstLink, none}}, true},
        {"by physical type", IFM_KEY_PHYTYPE, {{kSecondLink, noTeLink}, {kFirstLink, noTeLink}}, true},
        {"of another interface last", IFM_KEY_IFINDEX, {{kFirstLink, none}, {kSecondLink, none}}, false},
    };
    uint32_t transNum = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        // The manager's own answer to the subscription is lost.
        bus.Drop({.from = ifm.id});
        config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
        Settle();
        ASSERT_EQ(IfCb(kFirstLink)->MtuFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBING);
        const size_t subscribes = SentOfType(IFM_MSG_SUBSCRIBE).size();

        ifm.SendRaw(IFM_ComposeBatchUpdate(++transNum, c.keyType, IFM_PROGRESS_ONLY, c.records));
        Settle();
        EXPECT_EQ(SentOfType(IFM_MSG_SUBSCRIBE).size(), subscribes + (c.finished ? 1 : 0));
        EXPECT_EQ(IfCb(kFirstLink)->MtuFsm,
                  c.finished ? TNQ_IFM_SUBS_STATUS_SUBSCRIBED : TNQ_IFM_SUBS_STATUS_SUBSCRIBING);
        Advance(30s);
        EXPECT_EQ(IfCb(kFirstLink)->MtuFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);

        config.ChangeTeLink(kFirstLink, QOB_OP_DELETE);
        Settle();
        ASSERT_EQ(IfCb(kFirstLink), nullptr);
    }
}

class ManyTeLinks : public InterfaceManager {
protected:
    static constexpr uint32_t kLinks = 1'200;
    static constexpr uint32_t kFirst = 1'000;

    ManyTeLinks() { EnableLinks(kFirst, kLinks); }

    size_t FullySubscribed() const {
        size_t count = 0;
        for (uint32_t ifIndex = kFirst; ifIndex < kFirst + kLinks; ++ifIndex)
            count += ifm.Subscribed(ifIndex) == kWithoutCrc;
        return count;
    }
};

TEST_F(ManyTeLinks, EveryInterfaceIsSubscribedAgainWhenTheManagerComesBack) {
    ASSERT_EQ(FullySubscribed(), kLinks);
    ifm.At(kFirst).mtu = 9000;
    RestartIfm();
    Advance(10s);
    EXPECT_EQ(FullySubscribed(), kLinks);
    EXPECT_EQ(IfCb(kFirst)->Mtu, 9000U);
    EXPECT_EQ(IfCb(kFirst + 1)->IfState, TNQ_IF_STATE_UP);
}

// The manager is lost after job 14 has subscribed a slice of the links, and is back after job 15 has
// cleared a slice of them.
TEST_F(ManyTeLinks, TheManagerLostAndBackDuringEitherJobLeavesEveryInterfaceSubscribed) {
    Ifm::Port changed = ifm.At(kFirst);
    changed.mtu = 9000;
    ifm.Change(kFirst, changed);
    changed = ifm.At(kFirst + 1);
    changed.state = 2;
    ifm.Change(kFirst + 1, changed);
    Settle();
    LoseIfm();

    const auto midway = [&](TNQ_JOB_TYPE_E type) {
        const TNQ_JOB_CB_S* job = TNQ_FindJobCb(TNQ_OwnJobKey(type, Ctx()), Ctx());
        return job && job->cursor.ifIndex > kFirst;
    };
    const auto tell = [&](HA_PARTNER_STATE_E state) {
        bus.Post(haAgent.Encode(Master().id, MSG_HA_PARTNER_STATUS, {ifm.id, state}));
    };
    enum { Subscribing, Clearing, Back } phase = Subscribing;
    bus.observers.push_back([&](const Envelope& message) {
        if (message.interface != Interface::Job || message.to != Master().id) return;
        if (phase == Subscribing && midway(TNQ_JOB_TYPE_SUBSCRIBE_IFM_INFO)) {
            ifm.Restart();
            tell(HA_PARTNER_STATE_UNAVAILABLE);
            phase = Clearing;
        } else if (phase == Clearing && midway(TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO)) {
            tell(HA_PARTNER_STATE_AVAILABLE);
            ifm.Greet();
            phase = Back;
        }
    });
    BringBackIfm();
    Advance(10s);
    ASSERT_EQ(phase, Back);
    EXPECT_EQ(FullySubscribed(), kLinks);
    EXPECT_EQ(IfCb(kFirst)->Mtu, 9000U);
    EXPECT_EQ(IfCb(kFirst + 1)->IfState, 2);
    EXPECT_EQ(IfCb(kFirst + 2)->IfState, TNQ_IF_STATE_UP);
    EXPECT_EQ(IfCb(kFirst + kLinks - 1)->MtuFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);
}

// The batch delete of every TE link, a slice at a time.
class TeLinkBatchDelete : public ManyTeLinks {
protected:
    static constexpr uint32_t kLast = kFirst + kLinks - 1;

    // Past its first interface, so that a message sent now arrives midway.
    static bool Midway(TNQ_LOCAL_S& ctx) {
        const TNQ_JOB_CB_S* job = TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_DELETE_TELINK, ctx), ctx);
        return job && job->cursor.ifIndex > kFirst;
    }

    static size_t Interfaces(const TNQ_LOCAL_S& ctx) {
        size_t count = 0;
        for ([[maybe_unused]] const TNQ_IF_CB_S& ifCb : ctx.lsps.interfaces) ++count;
        return count;
    }

    static Atom LinkAtom(uint32_t ifIndex, QOB_OP_E opCode, uint8_t coefficient = 0, uint8_t power = 0) {
        return Atom::Of(cfgi::TeLinkRecord{.ifIndex = ifIndex,
                                           .mainIfIndex = ifIndex,
                                           .crcCoefficient = coefficient,
                                           .crcPower = power,
                                           .mplsTeEnable = 1},
                        opCode);
    }
};

// The manager hears each link withdrawn once and in interface order, as from one long delete of them all.
TEST_F(TeLinkBatchDelete, WithdrawsEveryLinkOnceInOrderOverSeveralSlices) {
    size_t slices = 0;
    bus.observers.push_back([&](const Envelope& message) {
        if (message.interface != Interface::Job || message.to != Master().id) return;
        slices += TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_DELETE_TELINK, Ctx()), Ctx()) != nullptr;
    });
    ifm.withdrawn.clear();
    config.DeleteAllTeLinks();
    Settle();

    EXPECT_GE(slices, 3U);
    EXPECT_EQ(Interfaces(Ctx()), 0U);
    EXPECT_THAT(ifm.SubscribedInterfaces(), IsEmpty());
    std::vector<uint32_t> inOrder(kLinks);
    std::iota(inOrder.begin(), inOrder.end(), kFirst);
    EXPECT_EQ(ifm.withdrawn, inOrder);
    EXPECT_EQ(TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_BATCH_DELETE_TELINK, Ctx()), Ctx()), nullptr);
}

// What is configured while the job runs acts as it would after the whole batch: a link enabled meanwhile
// stays, one of the batch that is set again is deleted first and made anew, and the manager's news of a
// link of the batch is not heard.
TEST_F(TeLinkBatchDelete, ConfigurationArrivingMidwayActsAsAfterTheWholeBatch) {
    const uint32_t added = kLast + 10;
    const uint32_t setAgain = kLast;
    const uint32_t changed = kLast - 1;
    bool sent = false;
    bus.observers.push_back([&](const Envelope& message) {
        if (sent || message.interface != Interface::Job || message.to != Master().id || !Midway(Ctx())) return;
        sent = true;
        bus.Post(config.Encode(
            {ENUM_MSG_APPCFGI_CFG_UPDATE_REQ, {LinkAtom(added, QOB_OP_ADD), LinkAtom(setAgain, QOB_OP_SET, 5, 8)}}));
        Ifm::Port down = ifm.At(changed);
        down.state = 2;
        ifm.Change(changed, down);
    });
    ifm.withdrawn.clear();
    const size_t downNotices = LastErrorsWith("Ifm notify intf down");
    config.DeleteAllTeLinks();
    Settle();

    ASSERT_TRUE(sent);
    EXPECT_EQ(Interfaces(Ctx()), 2U);
    EXPECT_THAT(ifm.SubscribedInterfaces(), ElementsAre(setAgain, added));
    EXPECT_EQ(ifm.Subscribed(added), kWithoutCrc);
    EXPECT_TRUE(ifm.Subscribed(setAgain).contains(Ifm::kMtu));
    EXPECT_EQ(std::ranges::count(ifm.withdrawn, setAgain), 1);
    EXPECT_EQ(std::ranges::count(ifm.withdrawn, added), 0);
    EXPECT_EQ(std::ranges::count(ifm.withdrawn, changed), 1);
    EXPECT_EQ(LastErrorsWith("Ifm notify intf down"), downNotices);
}

// The board demoted midway stops every job, but still deletes what its batch had marked; the board
// promoted after it, which ran the batch too, subscribes none of them.
TEST_F(TeLinkBatchDelete, ABoardDemotedMidwayStillDeletesWhatItHadMarked) {
    StartStandby();
    Settle();
    ControlBoard& demoted = Master();
    bool demoting = false;
    bus.observers.push_back([&](const Envelope& message) {
        if (demoting || message.interface != Interface::Job || message.to != demoted.id) return;
        if (!Midway(ContextOf(demoted))) return;
        bus.Post(haAgent.Encode(demoted.id, MSG_HA_STOP_PRIMARY, {}));
        demoting = true;
    });
    config.DeleteAllTeLinks();
    ASSERT_TRUE(demoting);
    EXPECT_TRUE(TNQ_IsStandby(ContextOf(demoted)));
    EXPECT_EQ(Interfaces(ContextOf(demoted)), 0U);

    Failover();
    Advance(30s);
    EXPECT_EQ(Interfaces(ContextOf(Master())), 0U);
    EXPECT_THAT(ifm.SubscribedInterfaces(), IsEmpty());
}

// A board told to stop work midway ends every job too, but its batch is still carried out to the end: no
// link stays marked, and the manager is told that each has gone.
TEST_F(TeLinkBatchDelete, ABoardStoppedMidwayStillDeletesWhatItHadMarked) {
    bool stopping = false;
    bus.observers.push_back([&](const Envelope& message) {
        if (stopping || message.interface != Interface::Job || message.to != Master().id || !Midway(Ctx())) return;
        bus.Post(haAgent.Encode(Master().id, MSG_HA_STOP_WORK));
        stopping = true;
    });
    config.DeleteAllTeLinks();
    Advance(10s);
    ASSERT_TRUE(stopping);
    EXPECT_THAT(haAgent.Results(MSG_HA_STOP_WORK), ElementsAre(0));
    EXPECT_EQ(Interfaces(Ctx()), 0U);
    EXPECT_THAT(ifm.SubscribedInterfaces(), IsEmpty());
}

TEST_F(InterfaceManager, ThePromotedMasterRegistersAndSubscribesEveryInterface) {
    StartStandby();
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    config.ChangeTeLink(kSecondLink, QOB_OP_ADD, 5, 8);
    Settle();
    const size_t registrations = ifm.registrations;
    ifm.Restart();

    Switchover();
    Settle();
    EXPECT_EQ(ifm.registrations, registrations + 1);
    for (uint32_t ifIndex : {kFirstLink, kSecondLink}) {
        // The second link's CRC trigger is read again from the configuration when it is enabled.
        EXPECT_EQ(ifm.Subscribed(ifIndex), ifIndex == kSecondLink ? kWithCrc : kWithoutCrc) << ifIndex;
        const TNQ_IF_CB_S* ifCb = IfCb(ifIndex);
        ASSERT_NE(ifCb, nullptr);
        EXPECT_EQ(ifCb->MtuFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);
        EXPECT_EQ(ifCb->Mtu, 1500U);
    }
}

// The manager restarts while the former master is the standby, which hears nothing of it.
TEST_F(InterfaceManager, AFormerMasterSubscribesAfreshWhenPromotedAgain) {
    StartStandby();
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    Settle();
    Switchover();
    RestartIfm();
    EXPECT_EQ(ifm.Subscribed(kFirstLink), kWithoutCrc);

    Switchover();
    Settle();
    EXPECT_EQ(ifm.Subscribed(kFirstLink), kWithoutCrc);
    EXPECT_EQ(IfCb(kFirstLink)->MtuFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);
}

// The CRC-error data are followed while the TE link has a threshold, by whichever board is master. The
// standby is not told the trigger, only the threshold, and takes the one from the other.
TEST_F(InterfaceManager, TheCrcDataAreFollowedAsTheThresholdIsConfigured) {
    StartStandby();
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 5, 9);
    ASSERT_TRUE(ifm.Subscribed(kFirstLink).contains(Ifm::kCrc));
    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 0, 0);
    EXPECT_EQ(ifm.Subscribed(kFirstLink), kWithoutCrc) << "a threshold taken away";
    EXPECT_EQ(IfCb(kFirstLink)->CrcFsm, TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED);

    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 5, 8);
    Switchover();
    EXPECT_TRUE(ifm.Subscribed(kFirstLink).contains(Ifm::kCrc)) << "the promoted standby";
    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 0, 0);
    Switchover();
    EXPECT_EQ(ifm.Subscribed(kFirstLink), kWithoutCrc) << "the former master, promoted again";
}

// The backup of a threshold does not reach the standby before the master fails; the configuration did.
TEST_F(InterfaceManager, AThresholdSetJustBeforeAFailoverIsFollowed) {
    StartStandby();
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    bus.Drop({.from = Master().id, .to = Standby().id}, SIZE_MAX);
    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 5, 8);
    Failover();
    EXPECT_TRUE(ifm.Subscribed(kFirstLink).contains(Ifm::kCrc));
}

// A TE link enabled while the manager is away has its trigger from the configuration but no threshold yet,
// which only the manager reports. Its backup carries none, and the standby must keep the trigger all the same.
TEST_F(InterfaceManager, AStandbyKeepsTheTriggerOfALinkWhoseThresholdTheMasterHasNotHeard) {
    LoseIfm();
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD, 5, 8);
    StartStandby();
    Settle();
    const TNQ_IF_CB_S& backedUp = *ContextOf(Standby()).lsps.interfaces.Find(kFirstLink);
    ASSERT_EQ(backedUp.Coefficient, 0) << "the master had no threshold to back up";
    EXPECT_EQ(backedUp.CrcCfgFlag, 1);
    Failover();
    BringBackIfm();
    Settle();
    EXPECT_TRUE(ifm.Subscribed(kFirstLink).contains(Ifm::kCrc));
}

// The standby hears of a delete from the configuration before a backup of the interface that the master
// sent before it heard of it.
TEST_F(InterfaceManager, ABackupOvertakenByTheDeleteDoesNotBringTheInterfaceBack) {
    StartStandby();
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    config.ChangeTeLink(kSecondLink, QOB_OP_ADD);
    const Link toStandby{.from = Master().id, .to = Standby().id};
    bus.Hold(toStandby);
    Ifm::Port changed = ifm.At(kFirstLink);
    changed.mtu = 9000;
    ifm.Change(kFirstLink, changed);
    Settle();
    config.ChangeTeLink(kFirstLink, QOB_OP_DELETE);
    bus.Resume(toStandby);
    Settle();
    EXPECT_EQ(ContextOf(Standby()).lsps.interfaces.Find(kFirstLink), nullptr);

    Switchover();
    EXPECT_THAT(ifm.Subscribed(kFirstLink), IsEmpty());
    EXPECT_EQ(ifm.Subscribed(kSecondLink), kWithoutCrc);
}

// The withdrawal of a deleted TE link names its CRC-error data too. A subscription of the link enabled
// again overtakes the withdrawal, and still leaves those data unsubscribed.
TEST_F(InterfaceManager, ALinkEnabledAgainBeforeItsWithdrawalWithdrawsTheCrcData) {
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 5, 8);
    ASSERT_TRUE(ifm.Subscribed(kFirstLink).contains(Ifm::kCrc));
    bus.Drop({.to = ifm.id, .type = IFM_MSG_UNSUBSCRIBE});
    config.ChangeTeLink(kFirstLink, QOB_OP_DELETE);
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    Advance(30s);
    EXPECT_EQ(ifm.Subscribed(kFirstLink), kWithoutCrc);
    EXPECT_EQ(IfCb(kFirstLink)->CrcFsm, TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED);
    for (IfmSubscriptionState state : {IfCb(kFirstLink)->MtuFsm, IfCb(kFirstLink)->StateFsm}) {
        EXPECT_EQ(state, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);
    }
}

// The manager repeats a CRC report that the component has not echoed. The component withdraws the CRC-error
// data and asks for them again, and that ask is lost. A repeat coming before the ask is sent again must not
// tell the data that were withdrawn, or the component takes it for the answer and never asks again.
TEST_F(InterfaceManager, AReportRepeatedAfterTheWithdrawalLeavesTheLostAskForTheCrcDataToBeSentAgain) {
    config.ChangeTeLink(kFirstLink, QOB_OP_ADD);
    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 5, 8);
    ASSERT_TRUE(ifm.Subscribed(kFirstLink).contains(Ifm::kCrc));
    bus.Drop({.from = ifm.id, .type = IFM_MSG_REAL_UPDATE});
    Ifm::Port errors = ifm.At(kFirstLink);
    errors.crc = {1, 8, 5};
    ifm.Change(kFirstLink, errors);
    Settle();
    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 0, 0);
    ASSERT_FALSE(ifm.Subscribed(kFirstLink).contains(Ifm::kCrc));
    Advance(3s);
    bus.Drop({.to = ifm.id, .type = IFM_MSG_SUBSCRIBE});
    config.ChangeTeLink(kFirstLink, QOB_OP_SET, 1, 6);
    Advance(30s);
    EXPECT_EQ(ifm.Subscribed(kFirstLink), kWithCrc);
    EXPECT_EQ(IfCb(kFirstLink)->CrcFsm, TNQ_IFM_SUBS_STATUS_SUBSCRIBED);
}

class TeLinkConfiguration : public MasterComponentTest {};

// A TE link that could not be made is not reported as made, neither to a restore nor to a set.
TEST_F(TeLinkConfiguration, AFailedEnableIsPassedOn) {
    const cfgi::TeLinkRecord record{.ifIndex = kFirstLink, .mainIfIndex = kFirstLink, .mplsTeEnable = 1};
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::Interface));
    EXPECT_EQ(TNQ_ProcRestoreTelink(record, ctx), TNQ_ERR);
    firstBoard.Platform().memory.FailAllocation(1, TNQ_MemHandleId(MemClass::Interface));
    EXPECT_EQ(TNQ_ProcCfgSetTelink({.uiIfIndex = kSecondLink, .ucMplsTeEnable = 1}, ctx), TNQ_ERR);
    EXPECT_TRUE(ctx.lsps.interfaces.Empty());

    EXPECT_EQ(TNQ_ProcRestoreTelink(record, ctx), TNQ_OK);
    EXPECT_NE(ctx.lsps.interfaces.Find(kFirstLink), nullptr);
}

// A withdrawal that meets the manager's return half-way still clears what it has left, so that the
// subscribing job that waits for it subscribes every interface afresh.
TEST_F(TeLinkConfiguration, TheWithdrawalClearsEveryInterfaceThoughTheManagerComesBackMidway) {
    constexpr uint32_t kLinks = 1'200;
    for (uint32_t ifIndex = 1; ifIndex <= kLinks; ++ifIndex) {
        TNQ_IF_CB_S* ifCb = TNQ_CreateIfCb(ifIndex, ctx);
        ASSERT_NE(ifCb, nullptr);
        ifCb->MtuFsm = ifCb->IpFsm = ifCb->StateFsm = ifCb->GrpIdFsm = TNQ_IFM_SUBS_STATUS_SUBSCRIBED;
    }
    ctx.peers.ifm.state = IFM_STATE_PID_KNOWN;
    TNQ_JOB_CB_S job{};
    job.stJobKey = TNQ_OwnJobKey(TNQ_JOB_TYPE_UNSUBSCRIBE_IFM_INFO, ctx);
    job.cursor.ifIndex = 1;
    EXPECT_EQ(TNQ_ProcGlobalIfmSubScribeJob(job, ctx), TNQ_JOB_CONTINUE);
    EXPECT_EQ(job.cursor.ifIndex, 501U);

    ctx.peers.ifm.state = IFM_STATE_AVAILABLE | IFM_STATE_REGISTERED;
    EXPECT_EQ(TNQ_ProcGlobalIfmSubScribeJob(job, ctx), TNQ_JOB_CONTINUE);
    EXPECT_EQ(job.cursor.ifIndex, 1001U);
    EXPECT_EQ(TNQ_ProcGlobalIfmSubScribeJob(job, ctx), TNQ_JOB_DONE);
    for (const TNQ_IF_CB_S& ifCb : ctx.lsps.interfaces) {
        ASSERT_EQ(ifCb.MtuFsm, TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED) << ifCb.IfIndex;
    }
}

}  // namespace
