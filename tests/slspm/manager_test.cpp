// The static LSP manager's own bookkeeping, on a master with every peer: what LSP control's outcomes do to
// an entry, TEM's reports and smoothing, the delete-all's pending flag, and the bounds of the walks.
#include <gmock/gmock.h>

#include "client/send.h"
#include "slspm/crlsp.h"
#include "slspm/lspci.h"
#include "slspm/static_lsp.h"
#include "tests/support/component_test.h"
#include "tnq/memory.h"

namespace {

using testing::IsEmpty;

class StaticLspManager : public WorkingComponentTest {
protected:
    // The entries are made here, not by the configuration, so they are freed here too.
    void TearDown() override {
        while (auto* entry = ctx.slspm.biSlsps.PopFirst()) TNQ_Delete(entry);
        while (auto* node = ctx.slspm.reqNodes.PopFirst()) TNQ_Delete(node);
        WorkingComponentTest::TearDown();
    }

    TNQ_SLSPM_BISTATICLSP_S& AddEntry(uint32_t lspNameId, NodeRole role) {
        auto* entry = TNQ_New<TNQ_SLSPM_BISTATICLSP_S>(MemClass::StaticLsp, ctx);
        entry->LspNameId = lspNameId;
        entry->LsrRole = role;
        for (TNQ_SLSPM_UNISTATICLSP_S* side : {&entry->forward, &entry->backward}) {
            side->InLabel = side->OutLabel = side->OutIfIndex = TNQ_SLSP_UNSET;
        }
        ctx.slspm.biSlsps.Insert(*entry);
        return *entry;
    }

    void Bind(uint32_t lspNameId, uint32_t tnlNameId) {
        auto* node = TNQ_New<TNQ_SLSPM_REQ_NODE_S>(MemClass::StaticLsp, ctx);
        node->LspNameId = lspNameId;
        node->TnlNameId = tnlNameId;
        ctx.slspm.reqNodes.Insert(*node);
    }

    void Up(TNQ_SLSPM_BISTATICLSP_S& entry) {
        entry.ucLspState = entry.forward.ucLspState = entry.backward.ucLspState = 1;
    }

    Result Notify(const TNQ_SLSPM_BISTATICLSP_S& entry, SlspDirection direction, AnswerCode code) {
        TNQ_NOTIFY_SLSP_INFO_S notice{};
        notice.stLspKey = MakeBiStaticLspKey(entry.LspNameId, direction);
        notice.ucMsgType = SlspNotifyType::Result;
        notice.RetCode = code;
        return TNQ_SLSPM_RecvTnqNotifySlspInfo(notice, ctx);
    }
};

TEST_F(StaticLspManager, AFailedRequestTakesDownTheReportedDirectionInDirectModeAndBothOtherwise) {
    TNQ_SLSPM_BISTATICLSP_S& entry = AddEntry(5, NodeRole::Transit);

    ctx.config.uiDownloadXcType = TNQ_DOWNLOAD_XC_DIRECT;
    Up(entry);
    EXPECT_EQ(Notify(entry, SlspDirection::Backward, AnswerCode::Unavailable), TNQ_OK);
    EXPECT_EQ(entry.ucLspState, 0);
    EXPECT_EQ(entry.forward.ucLspState, 1);
    EXPECT_EQ(entry.backward.ucLspState, 0);

    ctx.config.uiDownloadXcType = 0;
    Up(entry);
    Notify(entry, SlspDirection::Forward, AnswerCode::Failed);
    EXPECT_EQ(entry.forward.ucLspState, 0);
    EXPECT_EQ(entry.backward.ucLspState, 0);

    // A bad request is not the manager's failure, and the standby acts on nothing.
    Up(entry);
    Notify(entry, SlspDirection::Forward, AnswerCode::InvalidData);
    EXPECT_EQ(entry.ucLspState, 1);
    ctx.work.CompWorkMode = TNQ_HA_ROLE_STANDBY;
    Notify(entry, SlspDirection::Forward, AnswerCode::Failed);
    EXPECT_EQ(entry.ucLspState, 1);
    ctx.work.CompWorkMode = TNQ_HA_ROLE_MASTER;
}

TEST_F(StaticLspManager, TemHearsOnlyOfBoundLspsOutsideTransitWithTheStateOfTheDirectionThatLeaves) {
    TNQ_SLSPM_BISTATICLSP_S& ingress = AddEntry(5, NodeRole::Ingress);
    ingress.forward.Mtu = 1400;
    ingress.forward.OutIfIndex = 12;
    Up(ingress);
    TNQ_SLSPM_BISTATICLSP_S& egress = AddEntry(6, NodeRole::Egress);
    egress.backward.Mtu = 1300;
    TNQ_SLSPM_BISTATICLSP_S& shutDown = AddEntry(7, NodeRole::Ingress);
    shutDown.bShutdownState = 1;
    AddEntry(8, NodeRole::Transit);
    AddEntry(9, NodeRole::Ingress);
    for (uint32_t lspNameId : {5, 6, 7, 8}) Bind(lspNameId, 40 + lspNameId);

    for (uint32_t lspNameId : {5, 6, 7, 8, 9}) {
        const NodeRole role = TNQ_SLSPM_GetBiSlspCb(lspNameId, ctx)->LsrRole;
        EXPECT_EQ(TNQ_SLSPM_SendTemSlspReportMsg(lspNameId, LspKeyType::BiStatic, role, ctx), TNQ_OK);
    }
    Settle();
    ASSERT_EQ(tem.slspReports.size(), 2U);
    const sim::SlspReport& up = tem.slspReports.at(5);
    EXPECT_EQ(up.tnlNameId, 45U);
    EXPECT_EQ(up.status, 1);
    EXPECT_EQ(up.mtu, 1400U);
    EXPECT_EQ(up.outIfIndex, 12U);
    EXPECT_EQ(tem.slspReports.at(6).status, 2);
    EXPECT_EQ(tem.slspReports.at(6).mtu, 1300U);

    // A report whose LSP went before it was packed, while TEM still binds it, says that it is down, and names
    // neither MTU nor interface.
    const uint32_t heard = tem.slspReportCount;
    TNQ_SLSPM_SendTemSlspReportMsg(6, LspKeyType::StaticCr, NodeRole::Egress, ctx);
    Settle();
    EXPECT_EQ(tem.slspReportCount, heard + 1);
    const sim::SlspReport& gone = tem.slspReports.at(6);
    EXPECT_EQ(gone.tnlNameId, 46U);
    EXPECT_EQ(gone.status, 2);
    EXPECT_EQ(gone.mtu, 0U);
    EXPECT_EQ(gone.outIfIndex, 0U);
    EXPECT_EQ(gone.downIfAddress, 0U);
}

TEST_F(StaticLspManager, TemsSmoothingResendsTheStateOfEveryBoundLspAcrossMessages) {
    constexpr uint32_t kBound = 1200;  // more than one message holds
    for (uint32_t lspNameId = 1; lspNameId <= kBound + 5; ++lspNameId) {
        AddEntry(lspNameId, NodeRole::Ingress);
        if (lspNameId <= kBound) Bind(lspNameId, 1);
    }
    Settle();
    tem.slspReports.clear();
    tem.RequestData();
    Settle();
    EXPECT_EQ(tem.slspReports.size(), kBound);
    EXPECT_FALSE(tem.slspReports.contains(kBound + 1));
}

TEST_F(StaticLspManager, ADeleteAllWithNothingToDeleteLeavesNoneToRestart) {
    EXPECT_EQ(TNQ_SLSPM_CreateBatchDelStaticCrLspJob(ctx), TNQ_JOB_NO_DATA);
    EXPECT_EQ(ctx.config.slspBatchDeletes & TNQ_BATCH_DELETE_STATICCRLSP, 0);
}

TEST_F(StaticLspManager, AWalkWithNothingToDoVisitsAThousandAndOneOrOneLap) {
    // Without labels nothing can be connected, so no entry is acted on.
    for (uint32_t lspNameId = 1; lspNameId <= 2000; ++lspNameId) AddEntry(lspNameId, NodeRole::Transit);
    TNQ_SLSPM_ProcBiSlspTimer({}, ctx);
    EXPECT_EQ(ctx.slspm.biWalkCursor, 1002U);
    TNQ_SLSPM_ProcBiSlspTimer({}, ctx);
    EXPECT_EQ(ctx.slspm.biWalkCursor, 3U) << "from 1002 to 2000 and round from 1";

    while (TNQ_SLSPM_BISTATICLSP_S* entry = ctx.slspm.biSlsps.FindOrNext(501)) {
        ctx.slspm.biSlsps.Erase(*entry);
        TNQ_Delete(entry);
    }
    ctx.slspm.biWalkCursor = 7;
    TNQ_SLSPM_ProcBiSlspTimer({}, ctx);
    EXPECT_EQ(ctx.slspm.biWalkCursor, 7U) << "a whole lap keeps the cursor";
    EXPECT_EQ(std::string_view(ctx.slspm.biSlsps.First()->downReason), "Loss of configuration");
}

// In direct mode a complete LSP whose out-interface is no TE link is skipped, and skips do not count against
// the visits; a run still stops at ten times as many, and the next goes on from there.
TEST_F(StaticLspManager, AWalkOverSkippedLspsStopsAtItsCeilingAndGoesOnFromThere) {
    ctx.config.uiDownloadXcType = TNQ_DOWNLOAD_XC_DIRECT;
    constexpr uint32_t kLsps = 15'000;
    for (uint32_t lspNameId = 1; lspNameId <= kLsps; ++lspNameId) {
        TNQ_SLSPM_BISTATICLSP_S& entry = AddEntry(lspNameId, NodeRole::Transit);
        for (TNQ_SLSPM_UNISTATICLSP_S* side : {&entry.forward, &entry.backward}) {
            side->InLabel = 1000 + lspNameId;
            side->OutLabel = 2000 + lspNameId;
            side->OutIfIndex = 0x7FFF;  // not a TE link
            side->OutIfCfgFlg = side->NHopCfgFlg = 1;
        }
    }
    TNQ_SLSPM_ProcBiSlspTimer({}, ctx);
    EXPECT_EQ(ctx.slspm.biWalkCursor, 10'011U) << "10,010 visited";
    TNQ_SLSPM_ProcBiSlspTimer({}, ctx);
    EXPECT_EQ(ctx.slspm.biWalkCursor, 10'011U + 10'010U - kLsps) << "the rest and round from 1";
}

// Entries configured after the delete-all was asked for use no budget; a slice still passes over only ten
// times its quota, and the next goes on from there until the end, deleting none of them.
TEST_F(StaticLspManager, ADeleteAllPassesOverWhatCameAfterItABoundedSliceAtATime) {
    constexpr uint32_t kLsps = 50;
    for (uint32_t lspNameId = 1; lspNameId <= kLsps; ++lspNameId) {
        AddEntry(lspNameId, NodeRole::Transit).stamp = {0, 5};
    }
    ctx.jobs.ausJobSchCount[Raw(JobQuota::General)] = 2;
    TNQ_JOB_CB_S job{};
    job.uiCfgSeqLow = 1;
    EXPECT_EQ(TNQ_SLSPM_ProcDelBatchBiSlspJob(job, ctx), TNQ_JOB_CONTINUE);
    EXPECT_EQ(job.cursor.uiSlspCursor, 21U) << "20 passed over";
    EXPECT_EQ(TNQ_SLSPM_ProcDelBatchBiSlspJob(job, ctx), TNQ_JOB_CONTINUE);
    EXPECT_EQ(job.cursor.uiSlspCursor, 41U);
    EXPECT_EQ(TNQ_SLSPM_ProcDelBatchBiSlspJob(job, ctx), TNQ_JOB_DONE);
    EXPECT_EQ(ctx.slspm.biSlsps.Size(), kLsps);
}

}  // namespace
