// Reads of the configuration database, and the restore at the start of work.
#include "config/database.h"
#include "config/views.h"
#include "display/select.h"
#include "frame/jobs.h"
#include "ha/config_restore.h"
#include "tests/config/fixture.h"
#include "tnlc/group.h"

using testing::AnyOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using Fault = zok::ConfigTable::Fault;

constexpr uint32_t kStaticCr = CLASSID_DAMVIEW_TNQVSTATICCRLSP;
constexpr uint32_t kBidirectional = CLASSID_DAMVIEW_TNQVBISCRLSP;
constexpr uint32_t kDirections = CLASSID_DAMVIEW_TNQVUNIBISCRLSP;
constexpr uint32_t kIfProtocol = CLASSID_DAMVIEW_TNQVIFPRTCL;
constexpr uint32_t kRings = CLASSID_DAMVIEW_VRINGBASIC;  // and the four ring views after it
constexpr uint32_t kTeLinks = CLASSID_DAMVIEW_VTELINK;

// The restore has two parts. Most views are read while the start of work is being handled; six
// nodes in stCfgRecoverList stand for what jobs read later. BeginWork stops between the two, so
// that a test can look at the list or finish views by hand, and Settle then runs the jobs. The
// tear-down of ConfigTest checks that no select is left open, so a test that begins work has to
// let its jobs end.
class ConfigRestore : public ConfigTest {
protected:
    // Without settling, so that no job has run yet.
    void BeginWork() { firstBoard.Deliver(haAgent.Encode(firstBoard.id, MSG_HA_START_WORK, {Raw(sim::Role::Master)})); }

    // Keeps the order of the list, which the tests compare too. A view that is finished has left
    // the list and shows up under neither state.
    std::vector<uint32_t> Views(TNQ_CFG_RECOVER_STATE_E state) const {
        std::vector<uint32_t> views;
        for (const auto& node : ctx.config.stCfgRecoverList) {
            if (node.ucState == state) views.push_back(node.uiClassId);
        }
        return views;
    }
};

// The static LSPs' views wait for the TE links, which the job of the ring views reads first.
TEST_F(ConfigRestore, IsFinishedByTheLastOfTheSixViewsReadInTheBackground) {
    // Printed reads the debug reports, so the counts below depend on this switch.
    SwitchDebugOn();
    BeginWork();
    // The ring node stands for its five views, and its job also reads the TE links; that is why
    // these two are started while the other four wait.
    EXPECT_THAT(Views(TNQ_CFG_RECOVER_NODE_STARTED), ElementsAre(kTeLinks, kRings));
    EXPECT_THAT(Views(TNQ_CFG_RECOVER_NODE_WAITING), ElementsAre(kStaticCr, kBidirectional, kDirections, kIfProtocol));
    EXPECT_EQ(Printed("Sync successfully recover table"), 16u);
    EXPECT_EQ(Diagnosed("Cfg recover finished"), 0u);

    Settle();
    EXPECT_FALSE(TNQ_IsCfgRecovering(ctx));
    // One line for each node of the list, whereas the 16 tables above were read before the start
    // returned.
    EXPECT_EQ(Printed("Finish cfg recovering table"), 6u);
    EXPECT_EQ(Printed("Finish cfg recover of VTELINK."), 1u);
    EXPECT_EQ(Printed("Finish cfg recover of VTPMERINGPUB."), 1u);
    EXPECT_EQ(Diagnosed("Cfg recover finished"), 1u);
    EXPECT_THAT(ctx.diag.errorCounts, testing::Each(0u));
}

TEST_F(ConfigRestore, TheDirectionsWaitForTheirLspsAlone) {
    BeginWork();
    // Finishes the TE links by hand, without running the job. Three of the four waiting views
    // start at once; the directions go on waiting, because they belong to bidirectional LSPs that
    // have to be there first.
    TNQ_FinishTeLinkRestore(ctx);
    EXPECT_THAT(Views(TNQ_CFG_RECOVER_NODE_WAITING), ElementsAre(kDirections));
    // Two finished views that the directions do not depend on must not release them; the
    // bidirectional LSPs then do.
    TNQ_ProcOneTblCfgRecoverComplete(kStaticCr, ctx);
    TNQ_ProcOneTblCfgRecoverComplete(kIfProtocol, ctx);
    EXPECT_THAT(Views(TNQ_CFG_RECOVER_NODE_WAITING), ElementsAre(kDirections));
    TNQ_ProcOneTblCfgRecoverComplete(kBidirectional, ctx);
    EXPECT_THAT(Views(TNQ_CFG_RECOVER_NODE_STARTED), ElementsAre(kDirections, kRings));
    Settle();  // the jobs close their selects
}

TEST_F(ConfigRestore, AFetchErrorEndsTheWalkAndFailsTheStart) {
    TableOf(CLASSID_DAMVIEW_VMPLS).fault = Fault::FailFetch;
    BeginWork();
    // Checked before settling: a table that fails within the start itself gives up the restore at
    // once, including the views meant for the jobs.
    EXPECT_FALSE(TNQ_IsCfgRecovering(ctx));
    Settle();
    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(-1));
    EXPECT_THAT(firstBoard.TakeFaults(), Contains(HasSubstr("index:5, cId: 0x973a757")));
}

// Read by the job, a TE link that fails ends the restore there: the start of work has been answered, and none
// of the views behind the TE links is read.
TEST_F(ConfigRestore, ATeLinkThatFailsInTheJobEndsTheRestoreWithoutTheViewsBehindIt) {
    SwitchDebugOn();
    config.Store(cfgi::TeLinkRecord{.ifIndex = 21, .mainIfIndex = 21, .mplsTeEnable = 1});
    TableOf(CLASSID_DAMVIEW_VTELINK).fault = Fault::FailFetch;
    BeginWork();
    Settle();
    // The start was answered with 0 before the job met the fault, so the failure shows in the
    // fault report and not in the answer. The restore still counts as finished, since otherwise
    // the board would stay in recovery for good.
    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(0));
    EXPECT_FALSE(TNQ_IsCfgRecovering(ctx));
    EXPECT_EQ(Diagnosed("Cfg recover finished"), 1u);
    EXPECT_THAT(firstBoard.TakeFaults(), Contains(HasSubstr("index:7, cId: 0x904a31e")));
    EXPECT_EQ(Printed("Failed to restore te link."), 1u);
    EXPECT_EQ(Printed("Finish cfg recover of VRINGBASIC."), 0u);
    // As many as the views that were waiting for the TE links: static, bidirectional, directions
    // and interface protocol.
    EXPECT_EQ(Printed("Not recovering table"), 4u);
}

TEST_F(ConfigRestore, AStartRepeatedWhileJobsStillRunFinishesOnce) {
    // The table fails when the nodes of the background views are already listed, so the second
    // start meets the jobs of the first.
    TableOf(VSYSVRFC).fault = Fault::FailFetch;
    BeginWork();
    firstBoard.TakeFaults();
    TableOf(VSYSVRFC).fault = Fault::None;
    BeginWork();
    // Six and not twelve: the repeated start takes over the nodes it finds instead of listing the
    // views again. Otherwise the end of the restore would be reported twice or never.
    EXPECT_EQ(ctx.config.stCfgRecoverList.Size(), 6u);

    Settle();
    EXPECT_THAT(haAgent.Results(MSG_HA_START_WORK), ElementsAre(-1, 0));
    EXPECT_FALSE(TNQ_IsCfgRecovering(ctx));
    EXPECT_EQ(Diagnosed("Cfg recover finished"), 1u);
}

// The second attempt finds the job past the TE links, and reads them at once.
TEST_F(ConfigRestore, ASecondAttemptMayListTheViewsInAnotherOrder) {
    // Refuses the fourth node, so the first attempt lists the TE links, kStaticCr and
    // kBidirectional and then fails.
    FailAllocation(4, MemClass::ConfigRestore);
    BeginWork();
    EXPECT_THAT(firstBoard.TakeFaults(), Contains(HasSubstr("Proc Cfg Recover List Node error!")));
    // Takes the TE links and kStaticCr off the list and leaves kBidirectional on it, started.
    TNQ_FinishTeLinkRestore(ctx);
    TNQ_ProcOneTblCfgRecoverComplete(kStaticCr, ctx);
    BeginWork();
    // The node left from the first attempt stays in front, and the views missing from the list are
    // added behind it, kStaticCr among them once more. The directions are absent because they
    // still wait for kBidirectional. Nothing may therefore rely on a fixed order of the list.
    EXPECT_THAT(Views(TNQ_CFG_RECOVER_NODE_STARTED), ElementsAre(kBidirectional, kStaticCr, kIfProtocol, kRings));

    Settle();
    EXPECT_FALSE(TNQ_IsCfgRecovering(ctx));
}

TEST_F(ConfigRestore, WhicheverBufferIsRefusedARepeatedStartSucceeds) {
    config.StorePid(cfgi::kTem, sim::kTemPid);
    // Refuses the first buffer, then the second, and so on, with a board built anew each time so
    // that nothing carries over. The loop ends at the first n for which the start needs fewer than
    // n buffers, seen by the failure still pending. The bound of 80 guards against a start that
    // reads next to nothing and would pass after a few rounds.
    for (uint64_t n = 1;; ++n) {
        sim::ControlBoard& board = secondBoard;
        board.Crash();
        ASSERT_EQ(board.Construct(), 0);
        board.Platform().memory.FailAllocation(n, TNQ_MemHandleId(MemClass::Config));
        const auto answer = haAgent.StartWork(board, sim::Role::Standby);
        if (board.Platform().memory.FailurePending()) {
            EXPECT_GT(n, 80u);
            break;
        }
        // Taken before the repeated start, so that these faults belong to the first attempt alone.
        const std::vector<std::string> faults = board.TakeFaults();
        if (answer != 0) {
            EXPECT_THAT(faults, Contains(HasSubstr("tnq restore fail, ret:12"))) << n;
            // The refusal is used up by now, so the second attempt gets all its buffers and has to
            // succeed on what the first one left behind.
            EXPECT_EQ(haAgent.StartWork(board, sim::Role::Standby), 0) << n;
        } else {
            // The TE links and the ring views are read once the start is answered: a buffer refused there leaves
            // the rest unread.
            EXPECT_THAT(faults, Each(AnyOf(HasSubstr("Proc Cfg AppDb error: classId:0x909af"),
                                           HasSubstr("Proc Cfg AppDb error: classId:0x9c9b146"),
                                           HasSubstr("Proc Cfg AppDb error: classId:0x904a31e"),
                                           HasSubstr("tnq restore fail, ret:12, index:1"),
                                           HasSubstr("tnq restore fail, ret:12, index:7"))))
                << n;
        }
        // Holds whichever buffer was refused and whether the start failed or not: the restore is
        // over, each select is closed and each buffer of this class is given back.
        EXPECT_FALSE(TNQ_IsCfgRecovering(ContextOf(board))) << n;
        EXPECT_EQ(board.Platform().Service<zok::ConfigFramework>().selects.size(), 0u) << n;
        EXPECT_EQ(board.Platform().memory.LiveBlocks(TNQ_MemHandleId(MemClass::Config)), 0u) << n;
    }
}

TEST_F(ConfigRestore, TablesThatCannotBeReadOrDeliverNothingApplyNothing) {
    SwitchDebugOn();
    // A record that could be applied, so that the absence of any restored record below says
    // something.
    config.StorePid(cfgi::kTem, sim::kTemPid);
    // Three ways for a table to deliver nothing: the select is refused, the select opens but its
    // fetch fails, or the fetch succeeds without a record.
    TableOf(PIDTABLE).fault = Fault::RefuseSelect;
    TableOf(PIDTABLEBYVR).fault = Fault::FailFetch;
    TableOf(PIDTABLEBYLR).fault = Fault::EmptyFetch;
    TableOf(CLASSID_DAMVIEW_VTELINK).fault = Fault::RefuseSelect;
    TableOf(CLASSID_DAMVIEW_VMPLS).fault = Fault::EmptyFetch;
    StartMaster();

    // Searched without a view id, so that a record of any view would be counted.
    EXPECT_EQ(Printed("Restore Record"), 0u);
    EXPECT_EQ(Kept("cannot fetch records in table, [uiRet = 0x202a0002, ViewId = 0xd30a2db]"), 10u);
    EXPECT_EQ(Kept("Failed to fetch record(ErrCode = 1, uiComType = 23)."), 1u);
    EXPECT_EQ(Kept("cannot fetch records in table, uiRet 0x202a0002"), 1u);
}

TEST_F(ConfigRestore, EveryStoredRecordReachesTheDispatcherButAShortOneFailsTheStart) {
    SwitchDebugOn();
    // Two equal records, to show that the restore passes on each one and does not merge them.
    config.Store(QOB_TableOfClass(VMPLSLSRID), Hex("00*21"));
    config.Store(QOB_TableOfClass(VMPLSLSRID), Hex("00*21"));
    config.Store(QOB_TableOfClass(CLASSID_DAMVIEW_VMPLS), Hex("00*17"));
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Master), -1);
    EXPECT_EQ(Printed("Restore Record (ViewId = 0x904a3d2)."), 2u);
    // The same count without the view id: the short record of the other view was turned away
    // before it reached the dispatcher.
    EXPECT_EQ(Printed("Restore Record"), 2u);
    EXPECT_EQ(Printed("Failed to restore mpls site."), 1u);
    EXPECT_EQ(firstBoard.TakeFaults().size(), 2u);
}

TEST_F(ConfigRestore, WithoutADatabaseWorkDoesNotStart) {
    firstBoard.Platform().environment.erase(ZOK_ENV_CONFIG_DB);
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Master), -1);
    EXPECT_EQ(Kept("Failed to get DB while trying to restore config(ErrCode = 1)."), 1u);
    EXPECT_THAT(firstBoard.TakeFaults(), Contains(HasSubstr("index:0")));

    // Starts as 0 and must come back as QOB_DB_NO_SELECT: on failure the output is written too, so
    // a caller can tell that it holds no select.
    QOB_DB_SELECT select = 0;
    EXPECT_NE(TNQ_GetSelectHandleByCond(PIDTABLE, select, {}), TNQ_OK);
    EXPECT_EQ(select, QOB_DB_NO_SELECT);
}

TEST_F(ConfigRestore, TheProductSpecificationIsReadAtTheStart) {
    EXPECT_EQ(ctx.config.uiEgressLspUpLimit, TNQ_NO_EGRESS_LSP_LIMIT);
    // Each record is an id and a value, both in hexadecimal: 0x3e8 comes back below as the limit
    // of 1000 and 0x2000 as 8192.
    for (const char* record : {"08968001 00000100", "09040006 000003e8", "01020304 00000005", "0871001f 00000002",
                               "09040001 00002000", "0904000c 00000302"}) {
        config.Store(1283, Hex(record));
    }
    StartMaster();

    EXPECT_TRUE(ctx.config.ucCpuOverloadEnable);
    EXPECT_EQ(ctx.config.uiEgressLspUpLimit, 1000u);
    EXPECT_TRUE(ctx.config.uiFesFastDelFlag);
    EXPECT_EQ(ctx.config.uiLspSpec, 8192u);
    EXPECT_EQ(ctx.config.ucSrtpPathEternity, 2);
}

TEST_F(ConfigRestore, AnInterfacesMtuIsUnknownUnlessItsRecordIsRead) {
    // Interface 0x30 has two records, with 0x5dc = 1500 and 1; the read below gives 1500, so the
    // first match counts. The record of 0x2f in front of them must be passed over.
    for (const char* record : {"0000002f 00002328", "00000030 000005dc", "00000030 00000001"}) {
        config.Store(1059, Hex(record));
    }
    // The interface index is filled in whatever the result, and the MTU is TNQ_MPLS_MTU_UNKNOWN
    // unless a record was read. A caller that ignores the result thus never takes a made-up MTU
    // for a configured one.
    const auto read = [&](uint32_t ifIndex) {
        cfgi::MplsIfRecord mplsIf{};
        const Result result = TNQ_GetMplsIfFromAppdb(ifIndex, mplsIf, ctx);
        EXPECT_EQ(mplsIf.ifIndex, ifIndex);
        return std::pair(result, Raw(mplsIf.mplsMtu));
    };
    EXPECT_EQ(read(0x30), std::pair(TNQ_OK, 1500u));
    EXPECT_EQ(read(0x31), std::pair(QOB_ERR_NO_RECORD, TNQ_MPLS_MTU_UNKNOWN));
    // The read needs more than one buffer. Refusing the first or the second gives TNQ_ERR_FAILED,
    // which keeps a failed read apart from an interface without a record.
    for (uint64_t n : {1, 2}) {
        FailAllocation(n);
        EXPECT_EQ(read(0x30), std::pair(TNQ_ERR_FAILED, TNQ_MPLS_MTU_UNKNOWN));
    }
}

// Fixes the way from a class id to its table number at compile time. If it changed, the restore
// would look in other tables than those where the records are stored.
static_assert(QOB_TableOfClass(CLASSID_DAMVIEW_VTELINK) == 0x031E);
static_assert(QOB_TableOfClass(CLASSID_DAMVIEW_VSRTPEGRMTLBL) == 0x20BB);

// A tunnel of an outer layer that comes while its interface's TE link is still to be read, as TEM's smoothing
// of a promoted standby or of a master started cold may, finds the operator's TE link there: read after the
// tunnel, the record would have taken the block's MTU and main interface from the tunnel's unannounced.
TEST_F(ConfigRestore, AnOuterTunnelBeforeItsTeLinkIsReadFindsTheOperatorsSettings) {
    constexpr uint32_t kIf = 0x30;
    constexpr uint32_t kMainIf = 0x2F;
    config.Store(cfgi::MplsIfRecord::kTable, Hex("00000030 00000578"));  // an MPLS MTU of 1400
    config.Store(cfgi::TeLinkRecord{.ifIndex = kIf, .mainIfIndex = kMainIf, .mplsTeEnable = 1});
    BeginWork();
    // Without this the test would prove nothing, as the tunnel would find a block that the job had
    // already made.
    ASSERT_EQ(ctx.lsps.interfaces.Find(kIf), nullptr) << "the TE links are read in the background";

    TNQ_TUNNEL_CB_S tunnel{};
    tunnel.TunnelKey = MakeTunnelKey(TunnelKeyType::P2p, 0x0A0A0A0A, 5, 0x01010101);
    tunnel.StId = 9;
    tunnel.TnlIfIndex = kIf;
    TNQ_CreateIfCbForOutLayerTunnel(tunnel, ctx);
    // An interface without a block gives zeros, so a missing block shows as a failed comparison
    // and not as a null access.
    const auto settings = [&] {
        const TNQ_IF_CB_S* ifCb = ctx.lsps.interfaces.Find(kIf);
        return ifCb ? std::tuple(ifCb->MplsMtu, ifCb->MainIfIndex, ifCb->ConfiguredTeLinkFlag, ifCb->TunnelNameIndex)
                    : std::tuple(0u, 0u, uint8_t{0}, 0u);
    };
    // The MTU and the main interface come from the stored records, while the 9 is the tunnel's
    // StId: the block joins both sources.
    const auto expected = std::tuple(1400u, kMainIf, uint8_t{1}, 9u);
    EXPECT_EQ(settings(), expected);
    Settle();
    // The job has now come to the same record and must leave the block as it is.
    EXPECT_EQ(settings(), expected);
    EXPECT_FALSE(TNQ_IsCfgRecovering(ctx));
}

// With a thousand TE links still to be read, a tunnel of an outer layer and a change of one TE link each have
// only their own interface's TE link read, and the job passes over it later: the tunnel keeps the operator's
// settings, a threshold set stays, and a link deleted is not brought back by its record stored before.
TEST_F(ConfigRestore, ATunnelOrAChangeOfOneTeLinkHasOnlyItsOwnReadAhead) {
    constexpr uint32_t kFirstIf = 0x100;
    constexpr uint32_t kLinks = 1000;
    // The three interfaces lie at places 700, 800 and 900 of the thousand, well behind what one
    // slice of the job reads, and apart from each other.
    constexpr uint32_t kTunnelIf = kFirstIf + 700;
    constexpr uint32_t kSetIf = kFirstIf + 800;
    constexpr uint32_t kDeletedIf = kFirstIf + 900;
    for (uint32_t ifIndex = kFirstIf; ifIndex < kFirstIf + kLinks; ++ifIndex) {
        // The main interface is one below the interface itself, so each record can be told from
        // its neighbours.
        config.Store(cfgi::TeLinkRecord{.ifIndex = ifIndex, .mainIfIndex = ifIndex - 1, .mplsTeEnable = 1});
    }
    BeginWork();
    // One slice, so that the job's select holds the records as they were before the changes.
    TNQ_JOB_CB_S* job = TNQ_FindJobCb(TNQ_OwnJobKey(TNQ_JOB_TYPE_CFG_RECOVER_RING, ctx), ctx);
    ASSERT_NE(job, nullptr);
    // TNQ_JOB_CONTINUE means that links remain to be read, and the assertion below makes sure that
    // the job has not come as far as the first of the three.
    ASSERT_EQ(TNQ_ProcRingViewRestoreJob(*job, ctx), TNQ_JOB_CONTINUE);
    const auto& interfaces = ctx.lsps.interfaces;
    const uint32_t readBefore = interfaces.Size();
    ASSERT_LT(readBefore, kTunnelIf - kFirstIf);

    TNQ_TUNNEL_CB_S tunnel{};
    tunnel.TunnelKey = MakeTunnelKey(TunnelKeyType::P2p, 0x0A0A0A0A, 5, 0x01010101);
    tunnel.StId = 9;
    tunnel.TnlIfIndex = kTunnelIf;
    TNQ_CreateIfCbForOutLayerTunnel(tunnel, ctx);
    // One more block and not 701: the tunnel has its own link read and none of those before it.
    EXPECT_EQ(interfaces.Size(), readBefore + 1);

    auto& stored = TableOf(kTeLinks).records;
    // Changes a link as the configuration does: first the stored record is replaced, or removed
    // for a delete, and then the change is handed to TNQ_ProcCfgInfo. The node and its data are
    // locals, which is enough because the change is processed within the call and not queued.
    const auto change = [&](uint32_t ifIndex, QOB_OP_E op, uint8_t coefficient, uint8_t power) {
        stored.EraseIf([&](const auto& record) { return Load<cfgi::TeLinkRecord>(record).ifIndex == ifIndex; });
        const cfgi::TeLinkRecord record{.ifIndex = ifIndex,
                                        .mainIfIndex = ifIndex - 1,
                                        .crcCoefficient = coefficient,
                                        .crcPower = power,
                                        .mplsTeEnable = 1};
        if (op != QOB_OP_DELETE) stored.push_back(sim::PayloadOf(record));
        TNQ_CFG_TELINK_S teLink{.uiIfIndex = ifIndex,
                                .uiMainIfIndex = ifIndex - 1,
                                .uiMplsMtu = TNQ_MPLS_MTU_UNKNOWN,
                                .ucCrcCoefficient = coefficient,
                                .ucCrcPower = power,
                                .ucMplsTeEnable = 1};
        const TNQ_CFG_INFO_NODE_S node{.CfgInfoType = TNQ_CFG_INFO_TELINK, .usOpCode = op, .data = &teLink};
        EXPECT_EQ(TNQ_ProcCfgInfo(node, ctx), TNQ_OK);
    };
    change(kSetIf, QOB_OP_SET, 5, 8);
    change(kDeletedIf, QOB_OP_DELETE, 0, 0);
    // The tunnel's and the set link's blocks. The deleted link leaves none, although its record is
    // still in the job's select.
    EXPECT_EQ(interfaces.Size(), readBefore + 2);

    const auto settings = [&](uint32_t ifIndex) {
        const TNQ_IF_CB_S* ifCb = interfaces.Find(ifIndex);
        return ifCb ? std::tuple(ifCb->MainIfIndex, ifCb->ConfiguredTeLinkFlag, ifCb->Coefficient, ifCb->Power,
                                 ifCb->TunnelNameIndex)
                    : std::tuple(0u, uint8_t{0}, uint8_t{0}, uint8_t{0}, 0u);
    };
    Settle();
    EXPECT_FALSE(TNQ_IsCfgRecovering(ctx));
    // All thousand but the deleted one. Had the job applied its older record of that link, there
    // would be 1000.
    EXPECT_EQ(interfaces.Size(), kLinks - 1);
    EXPECT_EQ(interfaces.Find(kDeletedIf), nullptr);
    EXPECT_EQ(settings(kTunnelIf), std::tuple(kTunnelIf - 1, uint8_t{1}, uint8_t{0}, uint8_t{0}, 9u));
    // The threshold of 5 and 8 came with the set; the record in the job's select has zeros there
    // and would have cleared it. The last 0 says that no tunnel uses this interface.
    EXPECT_EQ(settings(kSetIf), std::tuple(kSetIf - 1, uint8_t{1}, uint8_t{5}, uint8_t{8}, 0u));
    // What was read ahead is remembered only until the job has passed it, so nothing of it
    // outlasts the restore.
    EXPECT_EQ(ctx.config.teLinksReadAhead.Size(), 0u);
}

// Each view takes effect at a restore as its rules say: a TE link comes back without its CRC threshold, the
// health switches are taken as sets (which alone change them), and the others as adds.
TEST_F(ConfigRestore, TheSwitchesAndTeLinksTakeEffectByTheirRestoreRules) {
    constexpr std::array<uint8_t, 16> kTeIpv6RouterId{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Stored with a CRC threshold of 5 and 8, so that the cleared flag checked below comes from
    // the restore rule and not from an empty record.
    config.Store(
        cfgi::TeLinkRecord{.ifIndex = 21, .mainIfIndex = 21, .crcCoefficient = 5, .crcPower = 8, .mplsTeEnable = 1});
    config.Store(cfgi::TavuSwitchRecord{1});
    config.Store(cfgi::TavuAppSwitchRecord{.applicationId = 21, .on = 0});
    config.Store(cfgi::PeriodVerifyRecord{.enable = 1, .periodSeconds = 90});
    config.Store(cfgi::GlobalBfdRecord{.GlobalBfdEnable = 1});
    config.Store(cfgi::TeSiteRecord{.loopbackClTime = 7, .FrrSwitchDelayTime = 300});
    config.Store(cfgi::CarSpecRecord{.type = 50, .packetLength = 64, .cir = 1000});
    config.Store(cfgi::MplsSiteRecord{.lsrId = 0x0A000001, .mtuIndependent = 1});
    config.Store(cfgi::TeIpv6GlobalRecord{.routerId = kTeIpv6RouterId});
    config.Store(cfgi::MplsDefaultRecord{.enAttribute = 2, .uiDefaultValue = 3});
    // 0x101 does not fit the one-byte flag; its low byte gives the 1 checked at the end.
    config.Store(cfgi::MplsDefaultRecord{.enAttribute = 14, .uiDefaultValue = 0x101});
    StartMaster();

    const TNQ_IF_CB_S* link = ctx.lsps.interfaces.Find(21);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->CrcCfgFlag, 0) << "no CRC threshold";
    EXPECT_EQ(link->CrcFsm, TNQ_IFM_SUBS_STATUS_UNSUBSCRIBED);
    const ConfigState& restored = ctx.config;
    EXPECT_TRUE(restored.ucTavuGlobalSwitch);
    EXPECT_EQ(restored.ucTavuAppSwitch, HealthSwitch::Off);
    EXPECT_EQ(restored.uiVerifyPeriod, 90U);
    // The stored period has to start the timer as well, or the 90 seconds would be set without a
    // verification ever running.
    EXPECT_NE(ctx.timers.verify, 0U);
    EXPECT_EQ(restored.ucPeriodVerifyEnable, 1);
    EXPECT_EQ(restored.uiGlobalBfdEnable, 1U);
    EXPECT_EQ(restored.uiLoopbackClTime, 7U);
    EXPECT_EQ(restored.uiFrrSwitchDelayTime, 300U);
    // No record holds this flag; it follows from the delay of 300 being set.
    EXPECT_TRUE(restored.ucFrrDelayFlag);
    EXPECT_EQ(restored.uiDefaultCir, 1000U);
    EXPECT_EQ(restored.usCarPktLen, 64);
    EXPECT_EQ(ctx.self.LsrID, 0x0A000001U);
    EXPECT_EQ(restored.ucMtuIndependentFlag, 1);
    EXPECT_EQ(restored.aucTeIpv6LsrId, kTeIpv6RouterId);
    EXPECT_EQ(restored.uiDownloadXcType, 3U);
    EXPECT_EQ(restored.ucCrStaticPhyStateFlag, 1) << "the low byte";
}

// A configuration that stored remote labels that the labels refuse, as one that did not hear the refusal may
// have: work starts without them, and with the others.
TEST_F(ConfigRestore, StoredRemoteLabelsThatAreRefusedAreLeftOut) {
    SwitchDebugOn();
    const auto remote = [](uint32_t label, uint32_t tunnelId) {
        return cfgi::SrTpRemoteLabelRecord{.RemoteLabel = label, .ingressLsrId = 0x05050505, .RemoteTnlId = tunnelId};
    };
    // Label 0 and the invalid label are refused for their values, and 101 because tunnel 1 already
    // has label 100. That 102 is taken shows that the refused label before it did not use up
    // tunnel 2.
    for (const cfgi::SrTpRemoteLabelRecord& record :
         {remote(0, 1), remote(100, 1), remote(101, 1), remote(TNQ_INVALID_LABEL, 2), remote(102, 2)}) {
        config.Store(record);
    }
    // In contrast to a short record or a failed fetch, a refused label does not fail the start.
    EXPECT_EQ(haAgent.StartWork(firstBoard, sim::Role::Master), 0);
    EXPECT_TRUE(ctx.work.HadStartWork);
    std::vector<std::pair<uint32_t, uint32_t>> restored;
    for (const TNQ_SRTP_REMOTE_LABEL_CB_S& label : ctx.lsps.remoteLabelsByLabel) {
        restored.emplace_back(label.RemoteLabel, label.remote.tunnelId);
    }
    // The index runs in the order of the labels. Of two labels for one tunnel the one read first
    // stays.
    EXPECT_THAT(restored, ElementsAre(std::pair(100u, 1u), std::pair(102u, 2u)));
    // One line for each refused record: 0, 101 and the invalid label. The view is still finished
    // as a whole, as the next count shows.
    EXPECT_EQ(Printed("Faild to restore sr-tp egress remote label cfg."), 3u);
    EXPECT_EQ(Printed("Finish cfg recover of VSRTPEGRMTLBL."), 1u);
}

}  // namespace
