// The static LSP manager's side of the backup: what the standby takes from the master's records, what TEM's
// smoothing backs up, and the order in which the master reports the ends of an interface's jobs.
#include "frame/jobs.h"
#include "ha/backup_pack.h"
#include "slspm/if_jobs.h"
#include "slspm/slsp_data.h"
#include "slspm/static_lsp.h"
#include "tests/ha/backup_test.h"

namespace {

using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

class StaticLspStandby : public BackupTest {
protected:
    // EXPECT is used because the fatal ASSERT macros cannot stand in a constructor. A failure here
    // is reported, but the test body still runs.
    StaticLspStandby() { EXPECT_EQ(TNQ_CreateTnqHaiMmgrInst(partner, ctx), TNQ_OK); }

    // The tables hold references to objects that are locals of the tests, and those are gone by
    // the time this runs. Each test therefore erases its own objects before it returns.
    void TearDown() override {
        while (auto* node = ctx.slspm.reqNodes.First()) ctx.slspm.reqNodes.Erase(*node);
        while (auto* slsp = ctx.slspm.biSlsps.First()) ctx.slspm.biSlsps.Erase(*slsp);
        while (auto* slsp = ctx.slspm.crLsps.First()) ctx.slspm.crLsps.Erase(*slsp);
        while (auto* ifCb = ctx.slspm.interfaces.First()) ctx.slspm.interfaces.Erase(*ifCb);
        BackupTest::TearDown();
    }
};

TEST_F(StaticLspStandby, TheStandbyTakesTheResourceAlarmsAndTheDownReasonAsTheMasterHasThem) {
    TNQ_SLSPM_BISTATICLSP_S bi{};
    bi.LspNameId = 0x11;
    ctx.slspm.biSlsps.Insert(bi);
    TNQ_SLSPM_STATIC_CRLSP_S cr{};
    cr.uiLspNameId = 0x22;
    ctx.slspm.crLsps.Insert(cr);

    // 0x24 = 36 bytes: 28 for the state and 8 for the key. The state comes before the key, so the
    // LSP it belongs to is known only once the whole record has been read. The alarm flag is the
    // third byte after the time.
    const auto biTlv = Hex("0026 0024 0027 0018 00*12 00 00 03 0000000000 00000000 0028 0004 00000011");
    EXPECT_EQ(TNQ_SLSPM_SlaveProcRBUpdBiSLspInfo(TlvAt(biTlv), ctx), TNQ_OK);
    EXPECT_EQ(bi.ResAlarmFlag, 3);

    // The out-interface is 8 and the down reason 7, which is InIfDown. State and alarm flag are
    // zero, so the reason is taken over even for an LSP that is not up.
    const auto crTlv =
        Hex("002c 0030 0038 0004 00000022 0037 0024 00000000 00000008 00000000 00000000 00 00 07 00 "
            "00*12 00000000");
    EXPECT_EQ(TNQ_SLSPM_SlaveProcRBUpdStaticCrLspInfo(TlvAt(crTlv), ctx), TNQ_OK);
    EXPECT_EQ(cr.downReason, CrLspDownReason::InIfDown);

    // The lengths agree with each other here; the sub-TLV's type of 0 is what makes the record
    // unacceptable, and the handler answers with its length error.
    EXPECT_EQ(TNQ_SLSPM_SlaveProcRBUpdStaticCrLspInfo(TlvAt(Hex("002c 0008 0000 0004 00000022")), ctx),
              TNQ_ERR_MSG_LENGTH);
    // The refresh linked the CR-LSP under the out-interface the master backed up.
    TNQ_SLSPM_DelStaticCrLspNodeFromIfTree(cr, cr.uiOutIfIndex, ctx);
    ctx.slspm.biSlsps.Erase(bi);
    ctx.slspm.crLsps.Erase(cr);
}

TEST_F(StaticLspStandby, TemsSmoothingThatMovesABindingToAnotherTunnelBacksItUp) {
    ctx.ha.HaState = HaState::RealTime;
    TNQ_SLSPM_REQ_NODE_S node{.LspNameId = 0x11, .TnlNameId = 0x55};
    ctx.slspm.reqNodes.Insert(node);
    // Sends one smoothing message that holds a single key, tunnel name first and LSP name second,
    // for LSP 0x11. The tunnel is the only thing that varies between the calls.
    const auto smoothing = [&](uint32_t tnlNameId) {
        std::vector<uint8_t> bytes = sim::Compose([&](TlvWriter& out) {
            const auto tlv = out.Open(TLV_TNQI_BATCH_UPDATE_SLSP_REQ_NODE);
            out.AddTlv(TLV_TNQI_SLSP_REQ_KEY, tnqi::SlspReqKey{tnlNameId, 0x11});
        });
        EXPECT_EQ(TNQ_SLSPM_ProcTemSmootSlspReqNode(TlvAt(bytes), ctx), TNQ_OK);
    };
    smoothing(0x55);
    EXPECT_THAT(SentInOutline(), IsEmpty()) << "a binding that TEM confirms as it is needs no backup";
    smoothing(0x66);
    EXPECT_EQ(node.TnlNameId, 0x66U);
    // 35 is 0x23, the type of a binding's update; a delete would be 36. So the move is backed up
    // as one update, with no delete for the old tunnel.
    EXPECT_THAT(SentInOutline(), ElementsAre("1: 35"));
    ctx.slspm.reqNodes.Erase(node);
}

// The standby forgets the first pending flag in the order TE link, up, down, MTU at each end it hears of.
TEST_F(StaticLspStandby, AnMtuJobThatEndsWhileADownJobRunsReportsItsEndAfterThatOnes) {
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
    ctx.ha.HaState = HaState::RealTime;
    TNQ_SLSPM_IF_CB_S ifCb{};
    ifCb.uiIfIndex = 12;
    // Both flags are set before either job runs, as when an MTU change and a down notice for the
    // same interface overlap.
    ifCb.pendingJobs = TNQ_SLSPM_IF_JOB_DOWN | TNQ_SLSPM_IF_JOB_MTU;
    ctx.slspm.interfaces.Insert(ifCb);
    const auto job = [&](TNQ_JOB_TYPE_E type) {
        TNQ_JOB_CB_S cb{};
        cb.stJobKey = {type, 12, ctx.self.TnqCid};
        cb.ucPhase = TNQ_JOB_OPER_NONE;
        return cb;
    };

    TNQ_JOB_CB_S mtu = job(TNQ_JOB_TYPE_SLSPM_IF_MTU_CHANGE);
    // The job finishes and clears its own flag, but its end is held back. Sent now, it would meet
    // a standby that still has both flags, and that one would forget DOWN, which comes first in
    // its order, and keep MTU although the down job is the one still running.
    EXPECT_EQ(TNQ_SLSPM_BkgdProcIfMtuChg(mtu, ctx), TNQ_JOB_DONE);
    EXPECT_EQ(ifCb.pendingJobs, TNQ_SLSPM_IF_JOB_DOWN);
    EXPECT_THAT(SentInOutline(), IsEmpty());

    TNQ_JOB_CB_S down = job(TNQ_JOB_TYPE_SLSPM_IF_DOWN);
    // When the down job ends, its own end goes first and the one held back follows, so the standby
    // drops the flags in the order it expects.
    EXPECT_EQ(TNQ_SLSPM_BkgdProcIfDown(down, ctx), TNQ_JOB_DONE);
    EXPECT_EQ(ifCb.pendingJobs, 0);
    // Both ends follow; the channel may join the second to the first while that is not yet answered.
    EXPECT_THAT(SentInOutline(), AllOf(Not(IsEmpty()), Each("10: 32")));

    // Alone, an MTU job's end goes at once.
    ifCb.pendingJobs = TNQ_SLSPM_IF_JOB_MTU;
    EXPECT_EQ(TNQ_SLSPM_BkgdProcIfMtuChg(mtu, ctx), TNQ_JOB_DONE);
    // Exactly one entry, although ends were sent before: each call to SentInOutline gives what has
    // gone out since the previous call.
    EXPECT_THAT(SentInOutline(), ElementsAre("10: 32"));
    ctx.slspm.interfaces.Erase(ifCb);
}

TEST_F(StaticLspStandby, ATeLinksDeletionLeavesOnlyItsOwnFlagAndIsNotRepeated) {
    TNQ_SLSPM_IF_CB_S ifCb{};
    ifCb.uiIfIndex = 12;
    ifCb.pendingJobs = TNQ_SLSPM_IF_JOB_DOWN | TNQ_SLSPM_IF_JOB_IP_CHANGE | TNQ_SLSPM_IF_JOB_MTU;
    // An MTU end that is still owed from earlier, so that the deletion below has something to
    // cancel.
    ifCb.mtuEndOwed = true;
    ctx.slspm.interfaces.Insert(ifCb);
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;

    // The deletion replaces the three pending flags by its own instead of adding to them, and
    // drops the owed MTU end with them.
    EXPECT_EQ(TNQ_SLSPM_ProcIfTelinkDelete(12, IfmNotice::TeLinkDelete, ctx), TNQ_OK);
    EXPECT_EQ(ifCb.pendingJobs, TNQ_SLSPM_IF_JOB_UNDO_TE);
    EXPECT_FALSE(ifCb.mtuEndOwed);
    // Both notices are answered with success and change nothing while UNDO_TE is pending.
    EXPECT_EQ(TNQ_SLSPM_ProcIfDown(12, ctx), TNQ_OK);
    EXPECT_EQ(TNQ_SLSPM_ProcIfUp(12, ctx), TNQ_OK);
    EXPECT_EQ(ifCb.pendingJobs, TNQ_SLSPM_IF_JOB_UNDO_TE) << "neither state may overtake the TE link's job";
    EXPECT_EQ(TNQ_FindJobCb({TNQ_JOB_TYPE_SLSPM_IF_UNDOTE, 12, ctx.self.TnqCid}, ctx), nullptr)
        << "a standby starts no job";
    ctx.slspm.interfaces.Erase(ifCb);
}

}  // namespace
